// The image datablock's class record, fields, enumerations, callbacks and
// light, and the slot record.
#include "qnr/shapes/shapeImage.h"

#include <cmath>

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "lighting/lightManager.h"
#include "math/mathTypes.h"
#include "qnr/shapes/debris.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/shapes/shapeBase.h"
#include "sfx/sfxSource.h"
#include "ts/tsShapeInstance.h"

namespace
{
// One text for two places: the class record for the console and the type information for the
// engine's exports.
constexpr const char* kShapeBaseImageDataDoc =
    "@brief Represents geometry to be mounted to a ShapeBase object.\n\n@ingroup gameObjects\n";

// Names fixed by datablock scripts.
constexpr EnumTable::Value kLoadedStateValues[] = {
    {ShapeBaseImageData::StateData::IgnoreLoaded, "Ignore", "Ignore the loaded state.\n"},
    {ShapeBaseImageData::StateData::Loaded, "Loaded", "ShapeBaseImage is loaded.\n"},
    {ShapeBaseImageData::StateData::NotLoaded, "Empty", "ShapeBaseImage is not loaded.\n"},
};
// The quoted words are what datablocks write, and some differ from the enumerators: "Stop" is
// NoSpin and "FullSpeed" is FullSpin. Renaming an enumerator leaves scripts alone, while changing
// a word breaks the datablocks that use it.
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
// These choose the branch in ShapeBaseImageData::getLightBrightness, so a new kind of light needs
// an entry here and a case there. Without the case it would give no light.
constexpr EnumTable::Value kLightTypeValues[] = {
    {ShapeBaseImageData::NoLight, "NoLight", "No light is attached.\n"},
    {ShapeBaseImageData::ConstantLight, "ConstantLight", "A constant emitting light is attached.\n"},
    {ShapeBaseImageData::SpotLight, "SpotLight", "A spotlight is attached.\n"},
    {ShapeBaseImageData::PulsingLight, "PulsingLight", "A pusling light is attached.\n"},
    {ShapeBaseImageData::WeaponFireLight, "WeaponFireLight",
     "Light emits when the weapon is fired, then dissipates.\n"},
};
// The counts are written by hand and must match the arrays above. After adding a sixth spin state,
// for example, a count still at 5 would hide it from scripts, and a count above the array's length
// would read past its end.
constexpr EnumTable kLoadedStateTable{3, kLoadedStateValues};
constexpr EnumTable kSpinStateTable{5, kSpinStateValues};
constexpr EnumTable kRecoilStateTable{4, kRecoilStateValues};
constexpr EnumTable kLightTypeTable{5, kLightTypeValues};
} // namespace

// The unnamed parameter serves to pick the overload by its type; its value is not used. The record
// is a function-local static, built on the first call, so the global console types below can ask
// for it while they are being constructed, whatever the order of initialisation.
const EngineTypeInfo& engineEnumType(ShapeBaseImageData::StateData::LoadedState)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ShapeBaseImageData::StateData::LoadedState>> sType(
        "ShapeBaseImageLoadedState", &EngineExportScope::root(),
        "@brief The loaded state of this ShapeBaseImage.\n\n@ingroup gameObjects\n\n", EngineTypeKindEnum,
        &kLoadedStateTable);
    return *sType;
}

// Uses the same pattern as the loaded state. The table handed over here must be the one for this
// enumeration, because the compiler cannot tell one EnumTable from another.
const EngineTypeInfo& engineEnumType(ShapeBaseImageData::StateData::SpinState)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ShapeBaseImageData::StateData::SpinState>> sType(
        "ShapeBaseImageSpinState", &EngineExportScope::root(),
        "@brief How the spin animation should be played.\n\n@ingroup gameObjects\n\n", EngineTypeKindEnum,
        &kSpinStateTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(ShapeBaseImageData::StateData::RecoilState)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ShapeBaseImageData::StateData::RecoilState>> sType(
        "ShapeBaseImageRecoilState", &EngineExportScope::root(),
        "@brief What kind of recoil this ShapeBaseImage should emit when fired.\n\n@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kRecoilStateTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(ShapeBaseImageData::LightType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ShapeBaseImageData::LightType>> sType(
        "ShapeBaseImageLightType", &EngineExportScope::root(),
        "@brief The type of light to attach to this ShapeBaseImage.\n\n@ingroup gameObjects\n\n",
        EngineTypeKindEnum, &kLightTypeTable);
    return *sType;
}

// These ids start at -1, meaning not yet registered, and the console type objects below are given
// their addresses. Constant initialisation happens before any constructor runs, so an id written
// by a constructor is not reset to -1 afterwards.
std::int32_t TypeShapeBaseImageDataRef = -1;
std::int32_t TypeShapeBaseImageLoadedState = -1;
std::int32_t TypeShapeBaseImageSpinState = -1;
std::int32_t TypeShapeBaseImageRecoilState = -1;
std::int32_t TypeShapeBaseImageLightType = -1;

namespace
{
// Connects an id variable, its name, the script-side name and the type information. The empty
// braces make a throwaway value whose type selects the matching engineEnumType overload.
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
// Registers the console type for fields that refer to an image datablock, with its own id beside
// those of the enumerations.
SimObjectRefConsoleBaseType<ShapeBaseImageData> gTypeShapeBaseImageDataRef(&TypeShapeBaseImageDataRef,
                                                                           "TypeShapeBaseImageDataRef");
} // namespace

// The parent's record is passed by address, which is valid even if that record has not been
// constructed yet, so the order between source files does not matter here.
ConcreteClassRep<ShapeBaseImageData>
    ShapeBaseImageData::sClassRep("ShapeBaseImageData", "TypeShapeBaseImageData", &GameBaseData::sClassRep,
                                  "", kShapeBaseImageDataDoc, AbstractClassRep::GameGroupMask,
                                  AbstractClassRep::DataBlockKind);

// Builds the type record on first use. Its last argument calls the parent's staticGetType, so the
// parent's record exists before this one is made.
const EngineTypeInfo* ShapeBaseImageData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ShapeBaseImageData, _Private::_ConcreteClassBase<ShapeBaseImageData>>>
        sType("ShapeBaseImageData", &EngineExportScope::root(), kShapeBaseImageDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

// Leads from an object to the class-wide record, so both ways of asking return the same pointer.
const EngineTypeInfo* ShapeBaseImageData::getType() const
{
    return staticGetType();
}

// Ties script field names to members by byte offset and a console type id. The type must fit the
// member's real layout, because a raw offset carries no type of its own. Several fields depend on
// array layouts or on ids that must be registered by the time this runs.
void ShapeBaseImageData::initPersistFields()
{
    using D = ShapeBaseImageData;
    addTypedField("emap", TypeBool, fieldOffset(&D::emap), "Environment mapping on the image.");
    addTypedField("shapeFile", TypeShapeFilename, fieldOffset(&D::shapeName),
                  "The image's model, seen in third person.");
    // shapeName holds two strings: the first is the third-person model, set by shapeFile, and the
    // second is the first-person one. Adding the size of one string to the offset reaches the
    // second element.
    addTypedField("shapeFileFP", TypeShapeFilename,
                  fieldOffset(&D::shapeName) + static_cast<std::int32_t>(sizeof(InternedString)),
                  "The image's first-person model, used with an eye offset or the eye node.");
    addTypedField("imageAnimPrefix", TypeCaseString, fieldOffset(&D::imageAnimPrefix),
                  "Prefix of the carrier's third-person sequences while the image is mounted.");
    addTypedField("imageAnimPrefixFP", TypeCaseString, fieldOffset(&D::imageAnimPrefixFP),
                  "Prefix of the carrier's first-person sequences while the image is mounted.");
    addTypedField("animateAllShapes", TypeBool, fieldOffset(&D::animateAllShapes),
                  "Animate the first- and third-person shapes together, not only the one shown.");
    addTypedField("animateOnServer", TypeBool, fieldOffset(&D::animateOnServer),
                  "The server runs the image's animations too.");
    addTypedField("scriptAnimTransitionTime", TypeF32, fieldOffset(&D::scriptAnimTransitionTime),
                  "Seconds of blend when the slot's script animation prefix changes.");
    // The projectile's type comes through a hook, so this file needs no projectile class. If the
    // hook has not been set when the fields are registered, the image has no projectile field at
    // all.
    if (smProjectiles.dataType)
        addTypedField("projectile", smProjectiles.dataType(), fieldOffset(&D::projectile),
                      "The projectile the image fires.");
    addTypedField("cloakable", TypeBool, fieldOffset(&D::cloakable), "The image can be cloaked.");
    addTypedField("mountPoint", TypeS32, fieldOffset(&D::mountPoint),
                  "The carrier's mount node the image attaches to.");
    // This field and rotation share one matrix. Their console types handle the position and the
    // rotation part, so a datablock can give either one or both in any order.
    addTypedField("offset", TypeMatrixPosition, fieldOffset(&D::mountOffset),
                  "Position of the image's mount point relative to the carrier's mount node.");
    addTypedField("rotation", TypeMatrixRotation, fieldOffset(&D::mountOffset),
                  "Rotation of the image's mount point relative to the carrier's mount node.");
    // eyeOffset and eyeRotation likewise share a single matrix, separate from the one used on the
    // mount node.
    addTypedField("eyeOffset", TypeMatrixPosition, fieldOffset(&D::eyeOffset),
                  "Position of the image relative to the carrier's eye node in first person.");
    addTypedField("eyeRotation", TypeMatrixRotation, fieldOffset(&D::eyeOffset),
                  "Rotation of the image relative to the carrier's eye node in first person.");
    addTypedField("useEyeNode", TypeBool, fieldOffset(&D::useEyeNode),
                  "In first person the image sits on the carrier's eye node by its own eyeMount node.");
    addTypedField("correctMuzzleVector", TypeBool, fieldOffset(&D::correctMuzzleVector),
                  "In first person the muzzle aims where the camera looks.");
    addTypedField("correctMuzzleVectorTP", TypeBool, fieldOffset(&D::correctMuzzleVectorTP),
                  "In third person the muzzle aims where the camera looks.");
    addTypedField("firstPerson", TypeBool, fieldOffset(&D::firstPerson),
                  "The image is drawn in first person.");
    addTypedField("mass", TypeF32, fieldOffset(&D::mass), "Added to the carrier's mass while mounted.");
    addTypedField("usesEnergy", TypeBool, fieldOffset(&D::usesEnergy),
                  "The image runs on the carrier's energy instead of ammo.");
    addTypedField("minEnergy", TypeF32, fieldOffset(&D::minEnergy), "Minimum energy for operation.");
    addTypedField("accuFire", TypeBool, fieldOffset(&D::accuFire), "Accurate fire.");
    // Uses the id filled in by the console type above, so that type must be registered before this
    // runs; otherwise the field would get -1 as its type.
    addTypedField("lightType", TypeShapeBaseImageLightType, fieldOffset(&D::lightType),
                  "The kind of light the image gives.");
    addTypedField("lightColor", TypeColorF, fieldOffset(&D::lightColor), "The light's colour.");
    // The unit is milliseconds, unlike the state times further down, which are in seconds. A
    // pulsing light with 1000 takes two seconds for a full cycle, and with 0 or less neither a
    // pulsing nor a fire light shines.
    addTypedField("lightDuration", TypeS32, fieldOffset(&D::lightDuration),
                  "Milliseconds: half the period of a pulsing light, the fade time of a fire light.");
    addTypedField("lightRadius", TypeF32, fieldOffset(&D::lightRadius), "The light's range.");
    // getLightBrightness reads this for the fire light alone. Constant and spot lights shine at 1,
    // and the pulsing light keeps to its own range.
    addTypedField("lightBrightness", TypeF32, fieldOffset(&D::lightBrightness),
                  "The brightness a fire light starts at.");
    addTypedField("casing", ConcreteClassRep<DebrisData>::getTypeId(), fieldOffset(&D::casing),
                  "Debris thrown out as a shell casing.");
    addTypedField("shellExitDir", TypePoint3F, fieldOffset(&D::shellExitDir),
                  "Direction casings leave in, in the eject node's space.");
    addTypedField("shellExitVariance", TypeF32, fieldOffset(&D::shellExitVariance),
                  "Degrees of random deviation from shellExitDir.");
    addTypedField("shellVelocity", TypeF32, fieldOffset(&D::shellVelocity), "Speed casings leave at.");

    // The group opened here must be closed under the same name below; the fields added in between
    // belong to it.
    beginFieldGroup("States");
    // Each state property is an array of its own with MaxStates entries, and index i in all of
    // them describes the same state. These are the fields scripts write; hasImageState searches
    // the separate state array and not this one.
    addTypedField("stateName", TypeCaseString, fieldOffset(&D::fieldStateName), MaxStates,
                  "Name of the state.");
    // Pairs a script field name with a row of fieldTransition, so that the transition fields can
    // be registered in one loop.
    struct Transition
    {
        const char* name;
        // The row number within fieldTransition, not a byte offset and not a state number.
        std::int32_t field;
    };
    // The generic triggers take eight neighbouring rows, with Out and In alternating: trigger n
    // has Out at OnGenericOut + 2n and In one row later. Trigger 2 thus uses + 4 for Out and + 5
    // for In. Reordering the enumerators without changing this table would connect fields to the
    // wrong transitions.
    static constexpr Transition kTransitions[] = {
        {"stateTransitionOnLoaded", OnLoaded},
        {"stateTransitionOnNotLoaded", OnNotLoaded},
        {"stateTransitionOnAmmo", OnAmmo},
        {"stateTransitionOnNoAmmo", OnNoAmmo},
        {"stateTransitionOnTarget", OnTarget},
        {"stateTransitionOnNoTarget", OnNoTarget},
        {"stateTransitionOnWet", OnWet},
        {"stateTransitionOnNotWet", OnNotWet},
        {"stateTransitionOnMotion", OnMotion},
        {"stateTransitionOnNoMotion", OnNoMotion},
        {"stateTransitionOnTriggerUp", OnTriggerUp},
        {"stateTransitionOnTriggerDown", OnTriggerDown},
        {"stateTransitionOnAltTriggerUp", OnAltTriggerUp},
        {"stateTransitionOnAltTriggerDown", OnAltTriggerDown},
        {"stateTransitionOnTimeout", OnTimeout},
        {"stateTransitionGeneric0In", OnGenericOut + 1},
        {"stateTransitionGeneric1In", OnGenericOut + 3},
        {"stateTransitionGeneric2In", OnGenericOut + 5},
        {"stateTransitionGeneric3In", OnGenericOut + 7},
        {"stateTransitionGeneric0Out", OnGenericOut},
        {"stateTransitionGeneric1Out", OnGenericOut + 2},
        {"stateTransitionGeneric2Out", OnGenericOut + 4},
        {"stateTransitionGeneric3Out", OnGenericOut + 6},
    };
    // fieldTransition is laid out row by row, one row per kind of transition with MaxStates
    // strings in it. Row 3 therefore starts 3 * MaxStates strings into the array, and the entry
    // for state s lies s strings further on. The value is a state's name and not its number.
    for (const Transition& t : kTransitions)
        addTypedField(t.name, TypeString,
                      fieldOffset(&D::fieldTransition) +
                          t.field * static_cast<std::int32_t>(sizeof(InternedString)) * MaxStates,
                      MaxStates, "Name of the state this transition leads to.");
    // Given in seconds. The scaling fields below relate to this length, as do the SpinUp and
    // SpinDown settings of stateSpinThread.
    addTypedField("stateTimeoutValue", TypeF32, fieldOffset(&D::fieldTimeoutValue), MaxStates,
                  "Seconds the state lasts before its timeout transition may be taken.");
    addTypedField("stateWaitForTimeout", TypeBool, fieldOffset(&D::fieldWaitForTimeout), MaxStates,
                  "No transition is taken before the timeout has run out.");
    addTypedField("stateFire", TypeBool, fieldOffset(&D::fieldFire), MaxStates,
                  "Entering the state counts as firing.");
    addTypedField("stateAlternateFire", TypeBool, fieldOffset(&D::fieldAltFire), MaxStates,
                  "Entering the state counts as alternate fire.");
    addTypedField("stateReload", TypeBool, fieldOffset(&D::fieldReload), MaxStates,
                  "Entering the state counts as reloading.");
    addTypedField("stateEjectShell", TypeBool, fieldOffset(&D::fieldEjectShell), MaxStates,
                  "A shell casing is thrown out on entering the state.");
    addTypedField("stateEnergyDrain", TypeF32, fieldOffset(&D::fieldEnergyDrain), MaxStates,
                  "Energy drained per tick in the state.");
    addTypedField("stateAllowImageChange", TypeBool, fieldOffset(&D::fieldAllowImageChange), MaxStates,
                  "A newly requested image may replace this one in the state.");
    addTypedField("stateScaleAnimation", TypeBool, fieldOffset(&D::fieldScaleAnimation), MaxStates,
                  "Scale the third-person state sequence to the state's length.");
    addTypedField("stateScaleAnimationFP", TypeBool, fieldOffset(&D::fieldScaleAnimationFP), MaxStates,
                  "Scale the first-person state sequence to the state's length.");
    addTypedField("stateSequenceTransitionIn", TypeBool, fieldOffset(&D::fieldSequenceTransitionIn),
                  MaxStates, "Blend into the state's sequence on entry.");
    addTypedField("stateSequenceTransitionOut", TypeBool, fieldOffset(&D::fieldSequenceTransitionOut),
                  MaxStates, "Blend out of the state's sequence when leaving it.");
    addTypedField("stateSequenceNeverTransition", TypeBool, fieldOffset(&D::fieldSequenceNeverTransition),
                  MaxStates, "Never blend into the state's sequence.");
    addTypedField("stateSequenceTransitionTime", TypeF32, fieldOffset(&D::fieldSequenceTransitionTime),
                  MaxStates, "Blend time in seconds.");
    addTypedField("stateDirection", TypeBool, fieldOffset(&D::fieldDirection), MaxStates,
                  "Play the state sequence forward.");
    // Takes the words Ignore, Loaded and Empty. Ignore leaves the slot's flag as it is, so a state
    // need not decide on loading.
    addTypedField("stateLoadedFlag", TypeShapeBaseImageLoadedState, fieldOffset(&D::fieldLoaded), MaxStates,
                  "Sets or clears the slot's loaded flag on entry.");
    addTypedField("stateSpinThread", TypeShapeBaseImageSpinState, fieldOffset(&D::fieldSpin), MaxStates,
                  "What the spin sequence does in the state.");
    addTypedField("stateRecoil", TypeShapeBaseImageRecoilState, fieldOffset(&D::fieldRecoil), MaxStates,
                  "Recoil reported to the carrier on entry.");
    addTypedField("stateSequence", TypeString, fieldOffset(&D::fieldSequence), MaxStates,
                  "Sequence of the image played on entry.");
    addTypedField("stateSequenceRandomFlash", TypeBool, fieldOffset(&D::fieldSequenceRandomFlash), MaxStates,
                  "Also play the sequence's _vis flash and start the sequence at a random position.");
    addTypedField("stateShapeSequence", TypeString, fieldOffset(&D::fieldShapeSequence), MaxStates,
                  "Sequence the carrier plays on entry.");
    addTypedField("stateScaleShapeSequence", TypeBool, fieldOffset(&D::fieldScaleShapeSequence), MaxStates,
                  "Scale the carrier's sequence to the state's length.");
    addTypedField("stateSound", TypeSFXTrackName, fieldOffset(&D::fieldSound), MaxStates,
                  "Sound played on entry.");
    addTypedField("stateScript", TypeCaseString, fieldOffset(&D::fieldScript), MaxStates,
                  "Method called on the datablock on entry.");
    // The type id comes from the emitter datablock's class record, as it does for casing with
    // debris, so a field accepts the kind of datablock it is meant for.
    addTypedField("stateEmitter", ConcreteClassRep<ParticleEmitterData>::getTypeId(),
                  fieldOffset(&D::fieldEmitter), MaxStates, "Particle emitter started on entry.");
    addTypedField("stateEmitterTime", TypeF32, fieldOffset(&D::fieldEmitterTime), MaxStates,
                  "Seconds the emitter emits.");
    addTypedField("stateEmitterNode", TypeString, fieldOffset(&D::fieldEmitterNode), MaxStates,
                  "Node of the image to emit from; the muzzle when empty.");
    addTypedField("stateIgnoreLoadedForReady", TypeBool, fieldOffset(&D::fieldIgnoreLoadedForReady),
                  MaxStates, "Prefer the ready transition when the state is both ready and loaded.");
    // Closes the group opened above; the fields after this line stand outside it.
    endFieldGroup("States");

    addTypedField("computeCRC", TypeBool, fieldOffset(&D::computeCRC),
                  "Clients compare the image shapes' file checksums with the server's.");
    addTypedField("maxConcurrentSounds", TypeS32, fieldOffset(&D::maxConcurrentSounds),
                  "Most state sounds a slot keeps playing; 0 or less for no limit.");
    addTypedField("useRemainderDT", TypeBool, fieldOffset(&D::useRemainderDT),
                  "Carry the time left when a state ends into the next state.");
    // The inherited fields are added last. Without this call, datablocks of this class would not
    // accept the fields that the base class declares.
    Parent::registerFields();
}

// Works out the light's strength at time now, in milliseconds. False means that no light shines at
// the moment, and *brightness is then left untouched, so callers must check the result before
// using it.
bool ShapeBaseImageData::getLightBrightness(std::uint32_t now, std::uint32_t start, float* brightness) const
{
    switch (lightType)
    {
    // Constant and spot lights share the same steady strength; lightBrightness and lightDuration
    // are not consulted.
    case ConstantLight:
    case SpotLight:
        *brightness = 1.0f;
        return true;
    case PulsingLight:
    {
        // Protects the division below: a duration of 0 or less means no light.
        if (lightDuration <= 0)
            return false;
        // The sine swings the light between 0.15 and 1, so it never goes fully dark. With a
        // duration of 1000 and start 0, now = 0 gives 0.575, 500 gives 1, 1500 gives 0.15, and at
        // 2000 the cycle begins again. Here start merely shifts the phase, in radians.
        const float phase = static_cast<float>(now) * 3.1415927f / static_cast<float>(lightDuration) +
                            static_cast<float>(start);
        *brightness = 0.15f + 0.85f * (0.5f + 0.5f * std::sin(phase));
        return true;
    }
    case WeaponFireLight:
    {
        // Subtracting unsigned values gives the right distance even when the clock has wrapped:
        // with start 4294967290 and now 10 the result is 16.
        const auto elapsed = static_cast<std::int32_t>(now - start);
        // The fade is over once elapsed exceeds the duration. At exactly the duration the light
        // still counts as present, with strength 0. The test for 0 or less also guards the
        // division that follows.
        if (lightDuration <= 0 || elapsed > lightDuration)
            return false;
        // The light falls in a straight line from lightBrightness to 0. With a duration of 200 and
        // 50 ms gone, share is 0.25 and three quarters of lightBrightness remain.
        const float share = static_cast<float>(elapsed) / static_cast<float>(lightDuration);
        *brightness =
            static_cast<float>((1.0 - static_cast<double>(share)) * static_cast<double>(lightBrightness));
        return true;
    }
    // NoLight ends here, as does any value without a case of its own.
    default:
        return false;
    }
}

// Declares the script callback and the callback object that ShapeBaseImageData::onMount raises.
// The types at the end must match the arguments of that call in number and order.
ENGINE_CALLBACK(
    ShapeBaseImageData, onMount, void, "virtual void onMount( ShapeBase* obj, S32 slot, F32 dt )",
    "@brief Called when the Image is first mounted to the object.\n\n@param obj object that this Image "
    "has been mounted to\n@param slot Image mount slot on the object\n@param dt time remaining in this "
    "Image update\n",
    ShapeBase*, std::int32_t, float);
ENGINE_CALLBACK(
    ShapeBaseImageData, onUnmount, void, "virtual void onUnmount( ShapeBase* obj, S32 slot, F32 dt )",
    "@brief Called when the Image is unmounted from the object.\n\n@param obj object that this Image "
    "has been unmounted from\n@param slot Image mount slot on the object\n@param dt time remaining in "
    "this Image update\n",
    ShapeBase*, std::int32_t, float);

// Passes the mounting on to the datablock's script method of the same name. The datablock is
// shared by its users, so the object and slot are passed along to tell the script which mounting
// is meant.
void ShapeBaseImageData::onMount(ShapeBase* obj, std::int32_t slot, float dt)
{
    ShapeBaseImageData_onMount_callback.raise(this, obj, slot, dt);
}

// The counterpart of onMount, with the same arguments, so a script can undo per slot what it set
// up there.
void ShapeBaseImageData::onUnmount(ShapeBase* obj, std::int32_t slot, float dt)
{
    ShapeBaseImageData_onUnmount_callback.raise(this, obj, slot, dt);
}

ENGINE_EXPORT_CREATE(ShapeBaseImageData);
ENGINE_EXPORT_STATIC_GET_TYPE(ShapeBaseImageData);

// Reads a slot without creating storage. While nothing has been allocated, every slot reads as the
// same empty record, so callers get a valid reference and can test its dataBlock. The slot number
// is not checked here and has to lie below Count.
const MountedImage& MountedImageSlots::operator[](std::int32_t slot) const
{
    // One record shared by all objects, which is why it is handed out as const. Writers have to go
    // through make.
    static const MountedImage empty;
    return mSlots ? mSlots[slot] : empty;
}

// The way to get a slot for writing. The first call allocates all Count slots together, and later
// calls reuse them, so references from make stay valid across further calls. A reference read
// earlier may still point to the shared empty record and must be fetched again.
MountedImage& MountedImageSlots::make(std::int32_t slot)
{
    if (!mSlots)
        mSlots = std::make_unique<MountedImage[]>(Count);
    return mSlots[slot];
}

// Defaulting the constructor outside the class makes it count as user-provided, which lets the
// const empty record above be declared without an initialiser.
MountedImage::MountedImage() = default;

// Sounds and emitters are objects of their own and would outlive the slot record, so they are let
// go here.
MountedImage::~MountedImage()
{
    releaseEffects();
}

// Ends the slot's sounds and emitters. Both lists are left without references, so a second call,
// such as the one from the destructor after an earlier release, finds nothing to do.
void MountedImage::releaseEffects()
{
    // The list holds plain pointers and each is used without a test, so null must not be stored in
    // it.
    for (SFXSource* source : stateSounds)
    {
        // The source is stopped first, since it may not be touched once it has been deleted.
        source->stop();
        source->deleteObject();
    }
    // The pointers refer to deleted sources by now, so they have to go before anything walks the
    // list again.
    stateSounds.clear();
    for (EmitterSlot& slot : emitters)
    {
        // An emitter slot may be unused, hence the test. The emitter is told to retire and is not
        // deleted here, so particles already in the air can finish their lives.
        if (ParticleEmitter* emitter = slot.emitter.getPointer())
            emitter->retireWhenEmpty();
        // Drops the slot's reference while the emitter winds down on its own; the slot is then
        // free for a new emitter.
        slot.emitter = nullptr;
    }
}
