// AppNode: one node of a source scene as a format back end hands it to the
// shape loader (TSShapeLoader), with its meshes and child nodes.
//
// Contract: a node owns its meshes and children (deleting a node deletes its
// subtree). The lists are filled lazily through collectMeshes and
// collectChildren, asked again while a list is empty. Times are scene times;
// -1.0 is the default pose. Used by one loading thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "math/mMatrix.h"

class AppMesh;
class AppSequence;

class AppNode
{
public:
    AppNode() = default;
    AppNode(const AppNode&) = delete;
    AppNode& operator=(const AppNode&) = delete;

    /// Fills meshes (owned by the node).
    virtual void collectMeshes() = 0;
    /// Fills children (owned by the node).
    virtual void collectChildren() = 0;
    /// Deletes every child, then every mesh.
    virtual ~AppNode();

    /// The node's transform in scene space at the time.
    virtual MatrixF getTransformAt(float time) = 0;
    /// The channels of the clip set active that the node's own transform
    /// and visibility at one time evaluate; 0 for a source without them.
    virtual std::int64_t activeChannelCount() { return 0; }
    /// Whether other stands for the same source node.
    virtual bool isSameNode(AppNode* other) = 0;
    virtual bool hasTransformAnimation(const AppSequence* sequence) = 0;
    virtual const char* getName() = 0;
    virtual const char* getParentName() = 0;
    /// The property getters replace value with the node's user property of
    /// that name when there is one and leave it otherwise.
    virtual bool getFloatProperty(const char* propName, float& value) = 0;
    virtual bool getIntProperty(const char* propName, std::int32_t& value) = 0;
    virtual bool getBoolProperty(const char* propName, bool& value) = 0;

    /// Name starts with "BB::" or "BB_", or isZBillboard.
    virtual bool isBillboard();
    /// Name starts with "BBZ::" or "BBZ_".
    virtual bool isZBillboard();
    virtual bool isParentRoot() = 0;
    /// Name starts with "dummy".
    virtual bool isDummy();
    /// Name is "bounds" (any case).
    virtual bool isBounds();
    /// Name starts with "Sequence".
    virtual bool isSequenceMarker();
    virtual bool isSceneRoot() { return false; }

    std::int32_t getMeshCount();
    /// Null for an index outside the list.
    AppMesh* getMesh(std::int32_t index);
    std::int32_t getChildCount();
    AppNode* getChild(std::int32_t index);

    /// The parent's index in the loader's node list (the shape's node
    /// index), -1 under a subshape; written by the loader.
    std::int32_t parentIndex = -1;
    std::vector<AppMesh*> meshes;
    std::vector<AppNode*> children;
    /// Set by the back end.
    String name;
    String parentName;
};

namespace AppNames
{
/// The name tests shared by nodes and meshes; all without regard to case.
bool isBillboardName(const char* name);
bool isZBillboardName(const char* name);
} // namespace AppNames
