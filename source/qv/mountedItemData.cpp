// The mounted-item datablock's class record and its light-type enumeration.
#include "qv/mountedItemData.h"

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Each row pairs an enumerator with its script name and help text. NumLightTypes has no row, so it
// cannot be chosen by name.
constexpr EnumTable::Value kMountedLightTypeValues[] = {
    {MountedItemData::NoLight, "NoLight", "No light is attached.\n"},
    {MountedItemData::ConstantLight, "ConstantLight", "A constant emitting light is attached.\n"},
    {MountedItemData::SpotLight, "SpotLight", "A spotlight is attached.\n"},
    {MountedItemData::PulsingLight, "PulsingLight", "A pusling light is attached.\n"},
    {MountedItemData::WeaponFireLight, "WeaponFireLight",
     "Light emits when the weapon is fired, then dissipates.\n"},
};
// The 5 must match the number of rows above; adding a light type means changing the enumeration,
// the rows and this count together.
constexpr EnumTable kMountedLightTypeTable{5, kMountedLightTypeValues};
} // namespace

// The unnamed parameter only selects the overload for this enumeration; its value is ignored.
const EngineTypeInfo& engineEnumType(MountedItemData::LightType)
{
    // Built on the first call, so it is ready when the initialiser of gTypeMountedItemLightType
    // below asks for it.
    static EngineSimpleTypeInfo<MountedItemData::LightType> sType(
        "MountedItemLightType", &EngineExportScope::root(),
        "@brief The type of light to attach to this MountedItem.\n\n@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kMountedLightTypeTable);
    return sType;
}

// Both ids are constant-initialised to -1, before the console type objects below are constructed
// with their addresses.
std::int32_t TypeMountedItemDataRef = -1;
std::int32_t TypeMountedItemLightType = -1;

namespace
{
EnumConsoleBaseType gTypeMountedItemLightType(&TypeMountedItemLightType, "TypeMountedItemLightType",
                                              "MountedItemLightType",
                                              &engineEnumType(MountedItemData::LightType{}));
SimObjectRefConsoleBaseType<MountedItemData> gTypeMountedItemDataRef(&TypeMountedItemDataRef,
                                                                     "TypeMountedItemDataRef");
} // namespace

ConcreteClassRep<MountedItemData> MountedItemData::sClassRep("MountedItemData", "TypeMountedItemData",
                                                             &GameBaseData::sClassRep, "", "",
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::DataBlockKind);

// Calls the parent's staticGetType while building its own record, so the parent's record is
// obtained first. Later calls return the same object.
const EngineTypeInfo* MountedItemData::staticGetType()
{
    static EngineClassTypeInfo<MountedItemData, _Private::_ConcreteClassBase<MountedItemData>> sType(
        "MountedItemData", &EngineExportScope::root(), "", GameBaseData::staticGetType());
    return &sType;
}

// Being virtual, this yields the MountedItemData record even when called through a base pointer.
const EngineTypeInfo* MountedItemData::getType() const
{
    return staticGetType();
}

void MountedItemData::initPersistFields()
{
    // The field is tied to the member by its offset and to the enumeration by its console type id,
    // so lightType must keep the type LightType.
    addTypedField("lightType", TypeMountedItemLightType, fieldOffset(&MountedItemData::lightType),
                  "@brief The type of light this Image emits.\n\n@see ShapeBaseImageLightType");
    // The inherited fields come from this call and follow lightType; without it only lightType
    // would be registered here.
    Parent::registerFields();
}

ENGINE_EXPORT_CREATE(MountedItemData);
ENGINE_EXPORT_STATIC_GET_TYPE(MountedItemData);
