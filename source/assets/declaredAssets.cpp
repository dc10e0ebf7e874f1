#include "assets/declaredAssets.h"

#include "console/consoleTypes.h"
#include "console/consoleTypesSim.h"
#include "console/engineAPI.h"
#include "console/engineTypeInfo.h"

namespace
{
constexpr const char* kDeclaredAssetsDoc = "A folder of asset declaration files of a module.";
constexpr const char* kReferencedAssetsDoc = "A folder of files of a module that may refer to assets.";

std::int32_t gTypeDeclaredAssetsRefId = -1;
SimObjectRefConsoleBaseType<DeclaredAssets> gTypeDeclaredAssetsRef(&gTypeDeclaredAssetsRefId,
                                                                   "TypeDeclaredAssetsRef");
std::int32_t gTypeReferencedAssetsRefId = -1;
SimObjectRefConsoleBaseType<ReferencedAssets> gTypeReferencedAssetsRef(&gTypeReferencedAssetsRefId,
                                                                       "TypeReferencedAssetsRef");
} // namespace

AssetFolderDeclaration::AssetFolderDeclaration()
    : mPath(StringTable::get().getEmptyName()), mExtension(StringTable::get().getEmptyName())
{
}

void AssetFolderDeclaration::registerFolderFields()
{
    SimObject::registerFields();
    using Self = AssetFolderDeclaration;
    addTypedField("Path", TypeString, fieldOffset(&Self::mPath), 1);
    addTypedField("Extension", TypeString, fieldOffset(&Self::mExtension), 1);
    addTypedField("Recurse", TypeBool, fieldOffset(&Self::mRecurse), 1);
}

ConcreteClassRep<DeclaredAssets> DeclaredAssets::sClassRep("DeclaredAssets", "TypeDeclaredAssets",
                                                           &SimObject::sClassRep, "Assets",
                                                           kDeclaredAssetsDoc);

const EngineTypeInfo* DeclaredAssets::staticGetType()
{
    static EngineClassTypeInfo<DeclaredAssets, _Private::_ConcreteClassBase<DeclaredAssets>> sType(
        "DeclaredAssets", &EngineExportScope::root(), kDeclaredAssetsDoc, SimObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* DeclaredAssets::getType() const
{
    return staticGetType();
}

void DeclaredAssets::registerFields()
{
    registerFolderFields();
}

ConcreteClassRep<ReferencedAssets> ReferencedAssets::sClassRep("ReferencedAssets", "TypeReferencedAssets",
                                                               &SimObject::sClassRep, "Assets",
                                                               kReferencedAssetsDoc);

const EngineTypeInfo* ReferencedAssets::staticGetType()
{
    static EngineClassTypeInfo<ReferencedAssets, _Private::_ConcreteClassBase<ReferencedAssets>> sType(
        "ReferencedAssets", &EngineExportScope::root(), kReferencedAssetsDoc, SimObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* ReferencedAssets::getType() const
{
    return staticGetType();
}

void ReferencedAssets::registerFields()
{
    registerFolderFields();
}

ENGINE_EXPORT_CREATE(DeclaredAssets);
ENGINE_EXPORT_STATIC_GET_TYPE(DeclaredAssets);
ENGINE_EXPORT_CREATE(ReferencedAssets);
ENGINE_EXPORT_STATIC_GET_TYPE(ReferencedAssets);
