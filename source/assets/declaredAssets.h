// The two asset-folder declarations a module definition may hold as
// children: DeclaredAssets names a folder of asset declaration files,
// ReferencedAssets a folder of files that may refer to assets.
#pragma once

#include "console/sim/simObject.h"

class AssetFolderDeclaration : public SimObject
{
public:
    AssetFolderDeclaration();
    InternedString getPath() const { return mPath; }
    InternedString getExtension() const { return mExtension; }
    bool getRecurse() const { return mRecurse; }
    void setPath(const char* path) { mPath = StringTable::get().insert(path ? path : ""); }
    void setExtension(const char* extension)
    {
        mExtension = StringTable::get().insert(extension ? extension : "");
    }
    void setRecurse(bool recurse) { mRecurse = recurse; }

protected:
    /// SimObject's fields, then "Path", "Extension" and "Recurse".
    static void registerFolderFields();

private:
    InternedString mPath;
    InternedString mExtension;
    bool mRecurse = false;
};

class DeclaredAssets : public AssetFolderDeclaration
{
public:
    static ConcreteClassRep<DeclaredAssets> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
};

class ReferencedAssets : public AssetFolderDeclaration
{
public:
    static ConcreteClassRep<ReferencedAssets> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
};
