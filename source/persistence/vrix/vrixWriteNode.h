// The compiled form of an object tree about to be written: one write node per
// occurrence of an object, with the texts the writers print. Made by
// Vrix::compileObject and owned by the writing Vrix object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings/stringTable.h"
#include "persistence/vrix/vrixCustomNodes.h"

class SimObject;
class VrixCallbacks;

struct VrixWriteField
{
    InternedString mName;
    std::string mValue;
};

struct VrixWriteNode
{
    /// 0, or the id under which later occurrences refer to this object.
    std::uint32_t mRefId = 0;
    /// The first node of the same object; this node is then only a reference.
    VrixWriteNode* mReferencedNode = nullptr;
    SimObject* mObject = nullptr;
    VrixCallbacks* mCallbacks = nullptr;
    /// Null when the object has no name.
    InternedString mObjectName;
    std::vector<VrixWriteField> mFields;
    /// Made only when the object has at least one child; the nodes are owned
    /// by the compiling Vrix object.
    std::unique_ptr<std::vector<VrixWriteNode*>> mChildren;
    VrixCustomNodes mCustomNodes;
};
