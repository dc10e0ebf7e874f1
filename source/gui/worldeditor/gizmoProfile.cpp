// The gizmo profile's class records, enumerations, fields and font.
#include "gui/worldeditor/gizmoProfile.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Used for both the console class record and the engine type info, so the two descriptions of the
// class stay identical.
constexpr const char* kGizmoProfileDoc =
    "@brief This class contains behavior and rendering properties used by the Gizmo class\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";

// The names are the words scripts read and write for the mode field, so renaming a row changes the
// script interface even though the enum stays the same.
constexpr EnumTable::Value kGizmoModeValues[] = {
    {NoneMode, "None", nullptr},
    {MoveMode, "Move", nullptr},
    {RotateMode, "Rotate", nullptr},
    {ScaleMode, "Scale", nullptr},
};
// The leading number is the row count and must grow together with the array; a row added without
// raising it lies beyond the stated length.
constexpr EnumTable kGizmoModeTable{4, kGizmoModeValues};

constexpr EnumTable::Value kGizmoAlignmentValues[] = {
    {World, "World", "Align the gizmo with the world.\n"},
    {Object, "Object", "Align the gizmo with the object.\n"},
};
constexpr EnumTable kGizmoAlignmentTable{2, kGizmoAlignmentValues};
} // namespace

// The argument's value is never read; its type alone picks the overload, so callers pass a dummy
// such as GizmoMode{}. The type info is a function-local static built on the first call, which
// lets the console type objects below ask for it while static objects are still being constructed.
// The table it points to is constexpr and therefore ready by then.
const EngineTypeInfo& engineEnumType(GizmoMode)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GizmoMode>> sType(
        "GizmoMode", &EngineExportScope::root(), "@internal", EngineTypeKindEnum, &kGizmoModeTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(GizmoAlignment)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GizmoAlignment>> sType(
        "GizmoAlignment", &EngineExportScope::root(),
        "Whether the gizmo should be aligned with the world, or with the object.\n@internal\n\n",
        EngineTypeKindEnum, &kGizmoAlignmentTable);
    return *sType;
}

// These ids start at -1, and the console type objects below are given their addresses.
// registerFields hands the first two on, so they must hold their real ids before it runs.
std::int32_t TypeGizmoMode = -1;
std::int32_t TypeGizmoAlignment = -1;
std::int32_t TypeGizmoProfileRef = -1;

namespace
{
EnumConsoleBaseType gTypeGizmoMode(&TypeGizmoMode, "TypeGizmoMode", "GizmoMode",
                                   &engineEnumType(GizmoMode{}));
EnumConsoleBaseType gTypeGizmoAlignment(&TypeGizmoAlignment, "TypeGizmoAlignment", "GizmoAlignment",
                                        &engineEnumType(GizmoAlignment{}));
SimObjectRefConsoleBaseType<GizmoProfile> gTypeGizmoProfileRef(&TypeGizmoProfileRef, "TypeGizmoProfileRef");

struct GizmoFlagConstant
{
    const char* name;
    std::int32_t value;
};

// The table needs static lifetime because the console is given the address of each value, not a
// copy. The values are single bits that scripts can combine, for instance CanRotate with
// CanRotateZ as 1 + 8 = 9.
const GizmoFlagConstant kGizmoFlagConstants[] = {
    {"$GizmoFlag::CanRotate", GizmoProfile::CanRotate},
    {"$GizmoFlag::CanRotateX", GizmoProfile::CanRotateX},
    {"$GizmoFlag::CanRotateY", GizmoProfile::CanRotateY},
    {"$GizmoFlag::CanRotateZ", GizmoProfile::CanRotateZ},
    {"$GizmoFlag::CanRotateScreen", GizmoProfile::CanRotateScreen},
    {"$GizmoFlag::CanRotateUniform", GizmoProfile::CanRotateUniform},
    {"$GizmoFlag::CanScale", GizmoProfile::CanScale},
    {"$GizmoFlag::CanScaleX", GizmoProfile::CanScaleX},
    {"$GizmoFlag::CanScaleY", GizmoProfile::CanScaleY},
    {"$GizmoFlag::CanScaleZ", GizmoProfile::CanScaleZ},
    {"$GizmoFlag::CanScaleUniform", GizmoProfile::CanScaleUniform},
    {"$GizmoFlag::CanTranslate", GizmoProfile::CanTranslate},
    {"$GizmoFlag::CanTranslateX", GizmoProfile::CanTranslateX},
    {"$GizmoFlag::CanTranslateY", GizmoProfile::CanTranslateY},
    {"$GizmoFlag::CanTranslateZ", GizmoProfile::CanTranslateZ},
    {"$GizmoFlag::CanTranslateUniform", GizmoProfile::CanTranslateUniform},
    {"$GizmoFlag::PlanarHandlesOn", GizmoProfile::PlanarHandlesOn},
};
} // namespace

ConcreteClassRep<GizmoProfile> GizmoProfile::sClassRep("GizmoProfile", "TypeGizmoProfile",
                                                       &SimObject::sClassRep, "", kGizmoProfileDoc);

// Building the static evaluates SimObject::staticGetType() first, so the parent's type info exists
// before this class refers to it.
const EngineTypeInfo* GizmoProfile::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GizmoProfile, _Private::_ConcreteClassBase<GizmoProfile>>>
        sType("GizmoProfile", &EngineExportScope::root(), kGizmoProfileDoc, SimObject::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GizmoProfile);
ENGINE_EXPORT_STATIC_GET_TYPE(GizmoProfile);

// Binds script names to members by offset, so the type id on a line must match the member's C++
// type. The colours of the handles, the font, hideDisabledHandles and uniformScaleAllAxes are not
// registered here and are reached from C++ alone.
void GizmoProfile::registerFields()
{
    using C = GizmoProfile;
    Parent::registerFields();
    addTypedField("alignment", TypeGizmoAlignment, fieldOffset(&C::alignment));
    addTypedField("mode", TypeGizmoMode, fieldOffset(&C::mode));
    addTypedField("snapToGrid", TypeBool, fieldOffset(&C::snapToGrid));
    addTypedField("allowSnapRotations", TypeBool, fieldOffset(&C::allowSnapRotations));
    addTypedField("rotationSnap", TypeF32, fieldOffset(&C::rotationSnap));
    addTypedField("allowSnapScale", TypeBool, fieldOffset(&C::allowSnapScale));
    addTypedField("scaleSnap", TypeF32, fieldOffset(&C::scaleSnap));
    addTypedField("renderWhenUsed", TypeBool, fieldOffset(&C::renderWhenUsed));
    addTypedField("renderInfoText", TypeBool, fieldOffset(&C::renderInfoText));
    addTypedField("renderPlane", TypeBool, fieldOffset(&C::renderPlane));
    addTypedField("renderPlaneHashes", TypeBool, fieldOffset(&C::renderPlaneHashes));
    addTypedField("renderSolid", TypeBool, fieldOffset(&C::renderSolid));
    addTypedField("renderMoveGrid", TypeBool, fieldOffset(&C::renderMoveGrid));
    addTypedField("gridColor", TypeColorI, fieldOffset(&C::gridColor));
    addTypedField("planeDim", TypeF32, fieldOffset(&C::planeDim));
    addTypedField("gridSize", TypePoint3F, fieldOffset(&C::gridSize));
    addTypedField("screenLength", TypeS32, fieldOffset(&C::screenLength));
    addTypedField("rotateScalar", TypeF32, fieldOffset(&C::rotateScalar));
    addTypedField("scaleScalar", TypeF32, fieldOffset(&C::scaleScalar));
    // Exposed as a signed number: the default, every bit but CanRotateUniform, reads as ~32 = -33
    // in a script.
    addTypedField("flags", TypeS32, fieldOffset(&C::flags));
    // The loop variable has to be a reference. A copy would hand the console the address of a
    // local that is gone after the iteration.
    for (const GizmoFlagConstant& constant : kGizmoFlagConstants)
        Con::addConstant(constant.name, &constant.value);
}

// The parent's registration comes first and its failure ends the call before a font is requested.
bool GizmoProfile::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // An undefined cache folder variable reads as the empty text.
    const char* cacheFolder = Con::getVariableText("$GUI::fontCacheDirectory");
    font = GFont::create("Arial", 10, cacheFolder ? cacheFolder : "");
    // Without a font the profile refuses registration, since the axis labels are drawn with it.
    if (font.isNull())
    {
        Con::errorLine("GizmoProfile::onAdd - failed to load font!");
        return false;
    }
    return true;
}
