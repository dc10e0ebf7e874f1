// The image datablock's class record, fields, enumerations, callbacks and
// light, and the slot record.
#include "qnr/shapeImage.h"

#include <cmath>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "lighting/lightManager.h"
#include "qnr/shapeBase.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Describes mountable images to the console and the engine's type system, and works out how bright
// an image's light is at a given moment. The value tables feed the engineEnumType overloads, which
// in turn feed the console type objects, and initPersistFields uses the resulting light type id
// beside the built-in ones. getLightBrightness depends only on the datablock's fields and the two
// times passed in, so it keeps no state between calls. onMount and onUnmount hand their arguments
// on to the script callbacks declared just above them.
constexpr const char* kShapeBaseImageDataDoc =
    "@brief Represents geometry to be mounted to a ShapeBase object.\n\n@ingroup gameObjects\n";

// Names fixed by datablock scripts.
constexpr EnumTable::Value kLoadedStateValues[] = {
    {ShapeBaseImageData::StateData::IgnoreLoaded, "Ignore", "Ignore the loaded state.\n"},
    {ShapeBaseImageData::StateData::Loaded, "Loaded", "ShapeBaseImage is loaded.\n"},
    {ShapeBaseImageData::StateData::NotLoaded, "Empty", "ShapeBaseImage is not loaded.\n"},
};
// The strings are what scripts write and can differ from the enumerator names: NoSpin is "Stop"
// and FullSpin is "FullSpeed". Renaming a string breaks datablocks that use it.
constexpr EnumTable::Value kSpinStateValues[] = {
    {ShapeBaseImageData::StateData::IgnoreSpin, "Ignore", "No changes to the spin sequence.\n"},
    {ShapeBaseImageData::StateData::NoSpin, "Stop", "Stops the spin sequence at its current position\n"},
    {ShapeBaseImageData::StateData::SpinUp, "SpinUp",
     "Increase spin sequence timeScale from 0 (on state entry) to 1 (after stateTimeoutValue seconds).\n"},
    {ShapeBaseImageData::StateData::SpinDown, "SpinDown",
     "Decrease spin sequence timeScale from 1 (on state entry) to 0 (after stateTimeoutValue seconds).\n"},
    {ShapeBaseImageData::StateData::FullSpin, "FullSpeed",
     "Resume the spin sequence playback at its current position with timeScale = 1.\n"},
};
constexpr EnumTable::Value kRecoilStateValues[] = {
    {ShapeBaseImageData::StateData::NoRecoil, "NoRecoil", "No recoil occurs.\n"},
    {ShapeBaseImageData::StateData::LightRecoil, "LightRecoil", "A light recoil occurs.\n"},
    {ShapeBaseImageData::StateData::MediumRecoil, "MediumRecoil", "A medium recoil occurs.\n"},
    {ShapeBaseImageData::StateData::HeavyRecoil, "HeavyRecoil", "A heavy recoil occurs.\n"},
};
constexpr EnumTable::Value kLightTypeValues[] = {
    {ShapeBaseImageData::NoLight, "NoLight", "No light is attached.\n"},
    {ShapeBaseImageData::ConstantLight, "ConstantLight", "A constant emitting light is attached.\n"},
    {ShapeBaseImageData::SpotLight, "SpotLight", "A spotlight is attached.\n"},
    {ShapeBaseImageData::PulsingLight, "PulsingLight", "A pusling light is attached.\n"},
    {ShapeBaseImageData::WeaponFireLight, "WeaponFireLight",
     "Light emits when the weapon is fired, then dissipates.\n"},
};
// The counts are written by hand and must equal the number of entries in each array. After adding
// an entry, raise its count here: too small a count hides the last entries, too large a one
// reaches past the array.
constexpr EnumTable kLoadedStateTable{3, kLoadedStateValues};
constexpr EnumTable kSpinStateTable{5, kSpinStateValues};
constexpr EnumTable kRecoilStateTable{4, kRecoilStateValues};
constexpr EnumTable kLightTypeTable{5, kLightTypeValues};
} // namespace

// The parameter only selects the overload and its value is not used. The description is a
// function-local static, so it is built on first use; the console type objects further down call
// this while globals are still being initialised, and the constexpr tables are ready by then.
const EngineTypeInfo& engineEnumType(ShapeBaseImageData::StateData::LoadedState)
{
    static EngineSimpleTypeInfo<ShapeBaseImageData::StateData::LoadedState> sType(
        "ShapeBaseImageLoadedState", &EngineExportScope::root(),
        "@brief The loaded state of this ShapeBaseImage.\n\n@ingroup gameObjects\n\n", EngineTypeKindEnum,
        &kLoadedStateTable);
    return sType;
}

const EngineTypeInfo& engineEnumType(ShapeBaseImageData::StateData::SpinState)
{
    static EngineSimpleTypeInfo<ShapeBaseImageData::StateData::SpinState> sType(
        "ShapeBaseImageSpinState", &EngineExportScope::root(),
        "@brief How the spin animation should be played.\n\n@ingroup gameObjects\n\n", EngineTypeKindEnum,
        &kSpinStateTable);
    return sType;
}

const EngineTypeInfo& engineEnumType(ShapeBaseImageData::StateData::RecoilState)
{
    static EngineSimpleTypeInfo<ShapeBaseImageData::StateData::RecoilState> sType(
        "ShapeBaseImageRecoilState", &EngineExportScope::root(),
        "@brief What kind of recoil this ShapeBaseImage should emit when fired.\n\n@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kRecoilStateTable);
    return sType;
}

const EngineTypeInfo& engineEnumType(ShapeBaseImageData::LightType)
{
    static EngineSimpleTypeInfo<ShapeBaseImageData::LightType> sType(
        "ShapeBaseImageLightType", &EngineExportScope::root(),
        "@brief The type of light to attach to this ShapeBaseImage.\n\n@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kLightTypeTable);
    return sType;
}

// -1 means no id has been assigned yet. The type objects below are given the addresses of these
// variables, so code that needs a real id has to run after the console types are registered.
std::int32_t TypeShapeBaseImageDataRef = -1;
std::int32_t TypeShapeBaseImageLoadedState = -1;
std::int32_t TypeShapeBaseImageSpinState = -1;
std::int32_t TypeShapeBaseImageRecoilState = -1;
std::int32_t TypeShapeBaseImageLightType = -1;

namespace
{
// The empty braces make a zero value of the enumeration just to pick the matching engineEnumType
// overload; they do not set a default state.
EnumConsoleBaseType gTypeImageLoadedState(&TypeShapeBaseImageLoadedState, "TypeShapeBaseImageLoadedState",
                                          "ShapeBaseImageLoadedState",
                                          &engineEnumType(ShapeBaseImageData::StateData::LoadedState{}));
EnumConsoleBaseType gTypeImageSpinState(&TypeShapeBaseImageSpinState, "TypeShapeBaseImageSpinState",
                                        "ShapeBaseImageSpinState",
                                        &engineEnumType(ShapeBaseImageData::StateData::SpinState{}));
EnumConsoleBaseType gTypeImageRecoilState(&TypeShapeBaseImageRecoilState, "TypeShapeBaseImageRecoilState",
                                          "ShapeBaseImageRecoilState",
                                          &engineEnumType(ShapeBaseImageData::StateData::RecoilState{}));
EnumConsoleBaseType gTypeImageLightType(&TypeShapeBaseImageLightType, "TypeShapeBaseImageLightType",
                                        "ShapeBaseImageLightType",
                                        &engineEnumType(ShapeBaseImageData::LightType{}));
// Fields of this type refer to another datablock object, so there is no value table to pass,
// unlike the four enumerations above.
SimObjectRefConsoleBaseType<ShapeBaseImageData> gTypeShapeBaseImageDataRef(&TypeShapeBaseImageDataRef,
                                                                           "TypeShapeBaseImageDataRef");
} // namespace

ConcreteClassRep<ShapeBaseImageData>
    ShapeBaseImageData::sClassRep("ShapeBaseImageData", "TypeShapeBaseImageData", &GameBaseData::sClassRep,
                                  "", kShapeBaseImageDataDoc, AbstractClassRep::GameGroupMask,
                                  AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ShapeBaseImageData::staticGetType()
{
    // The parent's description is requested while this one is being built, so it exists first
    // whichever class is asked about first.
    static EngineClassTypeInfo<ShapeBaseImageData, _Private::_ConcreteClassBase<ShapeBaseImageData>> sType(
        "ShapeBaseImageData", &EngineExportScope::root(), kShapeBaseImageDataDoc,
        GameBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* ShapeBaseImageData::getType() const
{
    return staticGetType();
}

// Ties each script name to a member by its offset, so a member can be moved within the class
// freely, but renaming a string changes what datablock scripts must write. The parent's fields
// follow last.
void ShapeBaseImageData::initPersistFields()
{
    addTypedField("animateAllShapes", TypeBool, fieldOffset(&ShapeBaseImageData::animateAllShapes),
                  "Animate the first- and third-person shapes together, not only the one shown.");
    addTypedField("animateOnServer", TypeBool, fieldOffset(&ShapeBaseImageData::animateOnServer),
                  "The server runs the image's animations too.");
    addTypedField("mountPoint", TypeS32, fieldOffset(&ShapeBaseImageData::mountPoint),
                  "The carrier's mount node the image attaches to.");
    addTypedField("useEyeNode", TypeBool, fieldOffset(&ShapeBaseImageData::useEyeNode),
                  "In first person the image sits on the carrier's eye node by its own eyeMount node.");
    addTypedField("correctMuzzleVector", TypeBool, fieldOffset(&ShapeBaseImageData::correctMuzzleVector),
                  "In first person the muzzle aims where the camera looks.");
    addTypedField("correctMuzzleVectorTP", TypeBool, fieldOffset(&ShapeBaseImageData::correctMuzzleVectorTP),
                  "In third person the muzzle aims where the camera looks.");
    addTypedField("mass", TypeF32, fieldOffset(&ShapeBaseImageData::mass),
                  "Added to the carrier's mass while mounted.");
    addTypedField("usesEnergy", TypeBool, fieldOffset(&ShapeBaseImageData::usesEnergy),
                  "The image runs on the carrier's energy instead of ammo.");
    // Uses the enumeration's own type, so scripts give a name such as "PulsingLight" rather than a
    // number.
    addTypedField("lightType", TypeShapeBaseImageLightType, fieldOffset(&ShapeBaseImageData::lightType),
                  "The kind of light the image gives.");
    addTypedField("lightColor", TypeColorF, fieldOffset(&ShapeBaseImageData::lightColor),
                  "The light's colour.");
    addTypedField("lightDuration", TypeS32, fieldOffset(&ShapeBaseImageData::lightDuration),
                  "Milliseconds: half the period of a pulsing light, the fade time of a fire light.");
    addTypedField("lightRadius", TypeF32, fieldOffset(&ShapeBaseImageData::lightRadius),
                  "The light's range.");
    addTypedField("lightBrightness", TypeF32, fieldOffset(&ShapeBaseImageData::lightBrightness),
                  "The brightness a fire light starts at.");
    Parent::registerFields();
}

// Returns whether the image gives light now and, if so, stores the brightness. On false the output
// is left untouched, so callers must check the result before using it. The pointer is written
// without a null check. Both times are in milliseconds, and what start does depends on the light
// type.
bool ShapeBaseImageData::getLightBrightness(std::uint32_t now, std::uint32_t start, float* brightness) const
{
    switch (lightType)
    {
    // Steady lights ignore both times, and also the lightBrightness field, which only the fire
    // light uses.
    case ConstantLight:
    case SpotLight:
        *brightness = 1.0f;
        return true;
    case PulsingLight:
    {
        // A zero or negative duration means no light; this also keeps the division below from
        // dividing by zero.
        if (lightDuration <= 0)
            return false;
        // The sine advances by pi per lightDuration, so a full cycle takes twice that. With a
        // duration of 1000 and start 0, the brightness is 0.575 at 0 ms, peaks at 1.0 at 500 ms
        // and falls to its floor of 0.15 at 1500 ms. The floor keeps a pulsing light from going
        // fully dark. start is added to the phase, so lights with different starts pulse out of
        // step.
        const float phase = static_cast<float>(now) * 3.1415927f / static_cast<float>(lightDuration) +
                            static_cast<float>(start);
        *brightness = 0.15f + 0.85f * (0.5f + 0.5f * std::sin(phase));
        return true;
    }
    case WeaponFireLight:
    {
        // The unsigned subtraction stays right when the millisecond counter wraps between the two
        // times: start 4294967291 and now 5 give 10.
        const auto elapsed = static_cast<std::int32_t>(now - start);
        // The end is inclusive: at exactly lightDuration the light still counts as on, with
        // brightness 0, and one millisecond later the result is false.
        if (lightDuration <= 0 || elapsed > lightDuration)
            return false;
        // Fades in a straight line from lightBrightness to zero. With brightness 2 and duration
        // 400, 100 ms after the shot the share is 0.25 and the result 1.5.
        const float share = static_cast<float>(elapsed) / static_cast<float>(lightDuration);
        *brightness =
            static_cast<float>((1.0 - static_cast<double>(share)) * static_cast<double>(lightBrightness));
        return true;
    }
    // NoLight ends up here, as does a value outside the enumeration.
    default:
        return false;
    }
}

// Defines the callback object that onMount raises. The signature text is for the script side,
// while the types at the end are the ones the compiler uses, so a changed parameter has to be
// changed in both and in the method.
ENGINE_CALLBACK(ShapeBaseImageData, onMount, void, "virtual void onMount( ShapeBase* obj, S32 slot, F32 dt )",
                "Raised when the image is mounted in a slot of obj.\n", ShapeBase*, std::int32_t, float);
ENGINE_CALLBACK(ShapeBaseImageData, onUnmount, void,
                "virtual void onUnmount( ShapeBase* obj, S32 slot, F32 dt )",
                "Raised when the image leaves a slot of obj.\n", ShapeBase*, std::int32_t, float);

// Does nothing but notify scripts; the mounting itself is not done here. The datablock is the
// callback's subject, and as one datablock can serve many carriers, obj and slot tell which mount
// is meant.
void ShapeBaseImageData::onMount(ShapeBase* obj, std::int32_t slot, float dt)
{
    ShapeBaseImageData_onMount_callback.raise(this, obj, slot, dt);
}

void ShapeBaseImageData::onUnmount(ShapeBase* obj, std::int32_t slot, float dt)
{
    ShapeBaseImageData_onUnmount_callback.raise(this, obj, slot, dt);
}

ENGINE_EXPORT_CREATE(ShapeBaseImageData);
ENGINE_EXPORT_STATIC_GET_TYPE(ShapeBaseImageData);

// Defaulted here rather than in the class, so the code that builds and destroys the members is
// generated where the shape instance and light headers are included. Moving these into the header
// would require the members' types to be complete there.
MountedImage::MountedImage() = default;
MountedImage::~MountedImage() = default;
