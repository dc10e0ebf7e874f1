/*
 * Gives two sibling classes one shared set of folder fields and makes each known to the console
 * and the engine API. The base class holds the values and registers the fields, and both
 * subclasses forward their registerFields to it. It has no class record or engine type of its own,
 * so both subclasses name SimObject as their parent in either system.
 */
#include "assets/declaredAssets.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Each id stays at -1 until something writes through the address handed to the matching reference
// type further down.
std::int32_t gTypeDeclaredAssetsRefId = -1;
std::int32_t gTypeReferencedAssetsRefId = -1;
} // namespace

// The two strings start as the string table's empty name, while mRecurse takes its false from the
// header.
AssetFolderDeclaration::AssetFolderDeclaration()
    : mPath(StringTable::get().getEmptyName()), mExtension(StringTable::get().getEmptyName())
{
}

void AssetFolderDeclaration::registerFolderFields()
{
    // The inherited fields go in first, so the three folder fields follow them.
    SimObject::registerFields();
    using Self = AssetFolderDeclaration;
    // The members are private to this class, so the subclasses could not take these offsets
    // themselves.
    addTypedField("Path", TypeString, fieldOffset(&Self::mPath), 1);
    addTypedField("Extension", TypeString, fieldOffset(&Self::mExtension), 1);
    addTypedField("Recurse", TypeBool, fieldOffset(&Self::mRecurse), 1);
}

const EngineTypeInfo* DeclaredAssets::staticGetType()
{
    // Built on the first call and reused afterwards. The SimObject type is fetched as an argument,
    // so the parent exists before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<DeclaredAssets, _Private::_ConcreteClassBase<DeclaredAssets>>>
        sType("DeclaredAssets", &EngineExportScope::root(), nullptr, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DeclaredAssets::getType() const
{
    return staticGetType();
}

void DeclaredAssets::registerFields()
{
    registerFolderFields();
}

const EngineTypeInfo* ReferencedAssets::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ReferencedAssets, _Private::_ConcreteClassBase<ReferencedAssets>>>
        sType("ReferencedAssets", &EngineExportScope::root(), nullptr, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ReferencedAssets::getType() const
{
    return staticGetType();
}

void ReferencedAssets::registerFields()
{
    registerFolderFields();
}

// Registrations, class by class: the exports, then the reference type just
// ahead of the class record, so each reference type's id precedes its class's.
ENGINE_EXPORT_CREATE(DeclaredAssets);
ENGINE_EXPORT_STATIC_GET_TYPE(DeclaredAssets);
namespace
{
SimObjectRefConsoleBaseType<DeclaredAssets> gTypeDeclaredAssetsRef(&gTypeDeclaredAssetsRefId,
                                                                   "TypeDeclaredAssetsRef");
}
ConcreteClassRep<DeclaredAssets> DeclaredAssets::sClassRep("DeclaredAssets", "TypeDeclaredAssets",
                                                           &SimObject::sClassRep);

ENGINE_EXPORT_CREATE(ReferencedAssets);
ENGINE_EXPORT_STATIC_GET_TYPE(ReferencedAssets);
namespace
{
SimObjectRefConsoleBaseType<ReferencedAssets> gTypeReferencedAssetsRef(&gTypeReferencedAssetsRefId,
                                                                       "TypeReferencedAssetsRef");
}
ConcreteClassRep<ReferencedAssets> ReferencedAssets::sClassRep("ReferencedAssets", "TypeReferencedAssets",
                                                               &SimObject::sClassRep);
