// ModuleMergeDefinition: the root object of "module.merge", the file beside
// the executable that names a folder of modules waiting to be merged.
#pragma once

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"

class ModuleMergeDefinition : public SimObject
{
public:
    static ConcreteClassRep<ModuleMergeDefinition> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then MergePath.
    static void registerFields();

    ModuleMergeDefinition();

    InternedString getModuleMergePath() const { return mMergePath; }
    void setModuleMergePath(const char* path) { mMergePath = StringTable::get().insert(path ? path : ""); }

private:
    InternedString mMergePath;
};
