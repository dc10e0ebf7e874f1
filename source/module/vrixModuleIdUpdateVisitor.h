// Rewrites a module id at the start of the root properties of a Vrix file:
// "A" and "A:asset" become "B" and "B:asset", "^A/data" becomes "^B/data".
// The source id is compared without regard to case.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "persistence/vrix/vrixParser.h"

class VrixModuleIdUpdateVisitor : public VrixVisitor
{
public:
    void setSourceModuleId(const char* moduleId);
    void setTargetModuleId(const char* moduleId);

    bool needsPropertyChanges() override { return true; }
    bool visitsRootOnly() override { return true; }
    /// Always true, so that the parse goes on.
    bool visitProperty(VrixParser& parser, VrixPropertyState& state) override;

private:
    InternedString mSourceModuleId = StringTable::get().getEmptyName();
    InternedString mTargetModuleId = StringTable::get().getEmptyName();
    std::uint32_t mSourceLength = 0;
    std::uint32_t mTargetLength = 0;
};
