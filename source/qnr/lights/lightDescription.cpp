// The light description datablock: fields, reference resolution, light
// submission and the network form.
#include "qnr/lights/lightDescription.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "lighting/lightManager.h"
#include "qnr/gamebase/dataBlockId.h"
#include "qnr/lights/lightFlareData.h"

namespace
{
// A description holds one set of light settings that many objects can share, while each object
// passes in its own DescribedLightState to be filled. Settings come from script fields or from
// packData and unpackData, and the network path carries the animation and flare as ids. preload
// turns those ids into pointers, so it has to run after unpackData before a received animation or
// flare can take effect. From then on, submitToLightManager and prepareFlare copy the current
// settings into the caller's state on each call, so an edited value shows the next time they run.
constexpr const char* kLightDescriptionDoc =
    "@brief A helper datablock used by classes (such as shapebase) that submit lights to the scene but do "
    "not use actual \"LightBase\" objects.\n\n@ingroup Lighting\n";

// Fills an empty reference from its id. T is deduced from the pointer, so the same code checks for
// the right class in both uses; what only labels the log line.
template <class T>
void resolve(T*& reference, std::int32_t id, const char* what)
{
    // A reference that is already set wins over the id, so a caller that wants a fresh lookup must
    // null the pointer first, as inspectPostApply does. An id of 0 means no datablock was named
    // and is not an error.
    if (reference || id == 0)
        return;
    // dynamic_cast gives null both for an unknown id and for an object of another class, so one
    // test covers the two failures and a wrongly typed pointer is not stored.
    reference = dynamic_cast<T*>(Sim::lookupObjectById(static_cast<SimObjectId>(id)));
    if (!reference)
        Con::errorLine("LightDescription::onAdd: Invalid packet, bad datablockId(%s): %d", what, id);
}
} // namespace

// The -1 is a constant initialiser, in place before any constructor runs, so it cannot overwrite
// an id stored through the pointer handed to the object below.
std::int32_t TypeLightDescriptionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<LightDescription> gTypeLightDescriptionRef(&TypeLightDescriptionRef,
                                                                       "TypeLightDescriptionRef");
} // namespace

ConcreteClassRep<LightDescription> LightDescription::sClassRep("LightDescription", "TypeLightDescription",
                                                               &SimDataBlock::sClassRep, "",
                                                               kLightDescriptionDoc,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::DataBlockKind);

const EngineTypeInfo* LightDescription::staticGetType()
{
    // Built on the first call rather than at program start, so the parent's type info, requested
    // in the arguments, exists by the time this one is constructed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<LightDescription, _Private::_ConcreteClassBase<LightDescription>>>
        sType("LightDescription", &EngineExportScope::root(), kLightDescriptionDoc,
              SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LightDescription::getType() const
{
    return staticGetType();
}

// Fields are bound by member offset, so a script assignment writes straight into the object. The
// two id members are not registered: script sets the pointers, and ids arrive through unpackData.
void LightDescription::initPersistFields()
{
    using D = LightDescription;
    beginFieldGroup("Light");
    addTypedField("color", TypeColorF, fieldOffset(&D::mColor), "Changes the base color hue of the light.");
    addTypedField("brightness", TypeF32, fieldOffset(&D::mBrightness),
                  "Adjusts the lights power, 0 being off "
                  "completely.");
    addTypedField("range", TypeF32, fieldOffset(&D::mRange), "Controls the size (radius) of the light");
    addTypedField("castShadows", TypeBool, fieldOffset(&D::mCastShadows),
                  "Enables/disabled shadow casts by "
                  "this light.");
    addTypedField("staticRefreshFreq", TypeS32, fieldOffset(&D::mStaticRefreshFreq),
                  "static shadow refresh rate "
                  "(milliseconds)");
    addTypedField("dynamicRefreshFreq", TypeS32, fieldOffset(&D::mDynamicRefreshFreq),
                  "dynamic shadow refresh rate (milliseconds)");
    endFieldGroup("Light");
    beginFieldGroup("Light Animation");
    addTypedField("animationType", ConcreteClassRep<LightAnimData>::getTypeId(),
                  fieldOffset(&D::mAnimationData),
                  "Datablock containing light animation information (LightAnimData)");
    addTypedField("animationPeriod", TypeF32, fieldOffset(&D::mAnimationPeriod),
                  "The length of time in "
                  "seconds for a single playback "
                  "of the light animation");
    addTypedField("animationPhase", TypeF32, fieldOffset(&D::mAnimationPhase),
                  "The phase used to offset the "
                  "animation start time to vary "
                  "the animation of nearby "
                  "lights.");
    endFieldGroup("Light Animation");
    beginFieldGroup("Misc");
    addTypedField("flareType", ConcreteClassRep<LightFlareData>::getTypeId(), fieldOffset(&D::mFlareData),
                  "Datablock containing light flare information (LightFlareData)");
    addTypedField("flareScale", TypeF32, fieldOffset(&D::mFlareScale),
                  "Globally scales all features of the "
                  "light flare");
    endFieldGroup("Misc");
    LightManager::addAllLightFields();
    // The parent's fields are registered last, after this class's own groups are closed.
    Parent::registerFields();
}

// Returns true even when a lookup fails. A bad id is logged and leaves a null pointer, which the
// submit and flare methods treat as no animation or no flare, so the datablock stays usable.
bool LightDescription::resolveDatablocks()
{
    resolve(mAnimationData, mAnimationDataId, "animationData");
    resolve(mFlareData, mFlareDataId, "flareData");
    return true;
}

// A parent failure stops the load before any lookup. After that the result is true, whatever the
// ids were.
bool LightDescription::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    return resolveDatablocks();
}

void LightDescription::inspectPostApply()
{
    Parent::inspectPostApply();
    // Only references that came by id are cleared and found again. One set
    // by name (id 0, the server's copy and the inspector's own edit) would
    // otherwise be lost the moment it is applied, with no id to bring it
    // back.
    if (mAnimationDataId != 0)
        mAnimationData = nullptr;
    // Each reference is judged by its own id. With an animation id of 42 and a flare id of 0, the
    // animation is cleared and looked up again while the flare pointer stays as it is.
    if (mFlareDataId != 0)
        mFlareData = nullptr;
    resolveDatablocks();
}

// Does nothing without a state, a light or a manager. The light and the playback data belong to
// the caller's state because the description is shared; keeping them here would make its users
// overwrite one another.
void LightDescription::submitToLightManager(DescribedLightState* state, const MatrixF& transform,
                                            LightManager* manager, SceneObject* object)
{
    if (!state || !state->lightInfo || !manager)
        return;
    LightInfo* light = state->lightInfo;
    light->setRange(mRange);
    light->setColor(mColor);
    light->setCastShadows(mCastShadows);
    light->setStaticRefreshInterval(mStaticRefreshFreq);
    light->setDynamicRefreshInterval(mDynamicRefreshFreq);
    light->setTransform(transform);
    if (mAnimationData)
    {
        // Only these five values are refreshed. Whatever else the animation state holds carries
        // over from call to call.
        LightAnimationState& animation = state->animationState;
        animation.brightness = mBrightness;
        animation.transform = transform;
        animation.color = mColor;
        animation.animationPeriod = mAnimationPeriod;
        animation.animationPhase = mAnimationPhase;
        // Runs after the plain setters, so nothing here overwrites what the animation writes to
        // the light, and before the light is handed to the manager.
        mAnimationData->animate(light, &animation);
    }
    manager->addFrameLight(light, object);
}

// Needs both a flare datablock and a state. The flare state is refilled on each call and passed by
// address, so anything prepareRender keeps in it stays with this object.
void LightDescription::prepareFlare(SceneRenderState* renderState, DescribedLightState* state,
                                    const MatrixF& transform)
{
    if (!mFlareData || !state)
        return;
    FlareState& flare = state->flareState;
    flare.fullBrightness = mBrightness;
    flare.scale = mFlareScale;
    flare.lightMat = transform;
    flare.lightInfo = state->lightInfo;
    mFlareData->prepareRender(renderState, &flare);
}

// The order and types here are the wire format, and unpackData must read them in the same
// sequence.
void LightDescription::packData(BitStream* stream)
{
    stream->writeColorF(mColor);
    stream->write(mBrightness);
    stream->write(mRange);
    stream->writeFlag(mCastShadows);
    stream->write(mStaticRefreshFreq);
    stream->write(mDynamicRefreshFreq);
    stream->write(mAnimationPeriod);
    stream->write(mAnimationPhase);
    stream->write(mFlareScale);
    // The ids are made from the pointers, not from mAnimationDataId and mFlareDataId, so a
    // reference set by name on the sending side is sent too.
    writeDataBlockId(stream, mAnimationData);
    writeDataBlockId(stream, mFlareData);
}

// Reads into locals and assigns at the end, so a short stream changes no member. Only the ids are
// stored; the pointers are left for resolveDatablocks.
void LightDescription::unpackData(BitStream* stream)
{
    ColorF color(0.0f, 0.0f, 0.0f, 0.0f);
    float brightness = 0.0f, range = 0.0f, period = 0.0f, phase = 0.0f, flareScale = 0.0f;
    std::int32_t staticFreq = 0, dynamicFreq = 0;
    if (!stream->readColorF(&color) || !stream->read(&brightness) || !stream->read(&range))
        return;
    const bool castShadows = stream->readFlag();
    std::int32_t animationId = mAnimationDataId;
    std::int32_t flareId = mFlareDataId;
    // The || chain reads left to right and stops at the first failure, which keeps the reads in
    // packData's order. The closing hasError also covers the castShadows flag, whose result is a
    // value and cannot report a failed read.
    if (!stream->read(&staticFreq) || !stream->read(&dynamicFreq) || !stream->read(&period) ||
        !stream->read(&phase) || !stream->read(&flareScale) || !readDataBlockId(stream, animationId) ||
        !readDataBlockId(stream, flareId) || stream->hasError())
        return;
    mColor = color;
    mBrightness = brightness;
    mRange = range;
    mCastShadows = castShadows;
    mStaticRefreshFreq = staticFreq;
    mDynamicRefreshFreq = dynamicFreq;
    mAnimationPeriod = period;
    mAnimationPhase = phase;
    mFlareScale = flareScale;
    mAnimationDataId = animationId;
    mFlareDataId = flareId;
}

namespace
{
// A plain function for the script method below to bind to. The call is virtual, so a derived
// class's override runs.
void lightDescriptionApply(LightDescription* data)
{
    data->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_METHOD0(LightDescription, apply, lightDescriptionApply, "virtual void apply()",
                      "Force an inspectPostApply call for the benefit of tweaking via the console.\n");
ENGINE_EXPORT_CREATE(LightDescription);
ENGINE_EXPORT_STATIC_GET_TYPE(LightDescription);
