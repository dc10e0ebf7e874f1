// The placed lights' shared part: fields, submission, animation control,
// mount following, the editor shape and the network update.
#include "qnr/lights/lightBase.h"

#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/typeValidators.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxUtil.h"
#include "lighting/lightManager.h"
#include "qnr/gamebase/dataBlockId.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"

namespace
{
// Serves as the description in both the class rep and the engine type info.
constexpr const char* kLightBaseDoc =
    "@brief This is the base class for light objects.\n\n@ingroup Lighting\n";

/// False (with the connection's error) when the id names no T.
template <class T>
bool readLightDataBlock(BitStream* stream, T*& reference, const char* error)
{
    // An id that cannot be read leaves the reference as it was, and an id of 0 clears it and
    // counts as success. An id that finds nothing suitable leaves it null and fails.
    std::int32_t id = 0;
    if (!readDataBlockId(stream, id))
        return false;
    if (id == 0)
    {
        reference = nullptr;
        return true;
    }
    // A missing object and an object of another type both come out of the cast as null, so one
    // test covers the two.
    reference = dynamic_cast<T*>(Sim::lookupObjectById(static_cast<SimObjectId>(id)));
    if (!reference)
    {
        NetConnection::setLastErrorText("%s", error);
        return false;
    }
    return true;
}

// The lower limit keeps the period above 0: the animation divides by it, and submitLights does not
// animate at all for a period of 0.
FRangeValidator gAnimationPeriodValidator(0.0001f, std::numeric_limits<float>::max());
} // namespace

// Both switches are static, so one console variable acts on every light at once.
bool LightBase::smRenderViz = false;
bool LightBase::smRenderLightFrustums = false;

std::int32_t TypeLightBaseRef = -1;

namespace
{
SimObjectRefConsoleBaseType<LightBase> gTypeLightBaseRef(&TypeLightBaseRef, "TypeLightBaseRef");
} // namespace

ConcreteClassRep<LightBase> LightBase::sClassRep("LightBase", "TypeLightBase", &SceneObject::sClassRep, "",
                                                 kLightBaseDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* LightBase::staticGetType()
{
    // Made on the first call and kept for later ones; asking for the parent's type info here makes
    // sure that it exists first.
    static EngineAPI::Lasting<EngineClassTypeInfo<LightBase, _Private::_ConcreteClassBase<LightBase>>> sType(
        "LightBase", &EngineExportScope::root(), kLightBaseDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LightBase::getType() const
{
    return staticGetType();
}

// Alpha-blended and depth-tested without writing depth, so the shape is hidden by nearer geometry
// but hides nothing drawn after it. Culling is off so that it can also be seen from inside, where
// the camera often is with a large radius.
GFXStateBlockSpec lightVizStateBlock()
{
    GFXStateBlockSpec spec;
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    spec.setDepth(true, false);
    spec.setCulling(GFXCullNone);
    return spec;
}

ColorI lightVizColor(const ColorF& color)
{
    // Adding 0.5 before the cut to a whole number rounds to the nearest step: 0.5 * 255 + 0.5 =
    // 128. The fixed alpha of 16 out of 255 leaves the shape barely tinted.
    const auto channel = [](float value)
    { return static_cast<std::uint8_t>(truncatedChannelBits(value * 255.0 + 0.5, 8)); };
    return ColorI(channel(color.red), channel(color.green), channel(color.blue), 16);
}

// ---- Life --------------------------------------------------------------------------

LightBase::LightBase() : mLight(LightManager::newLightInfo())
{
    // ScopeAlways keeps the light ghosted to clients wherever they are, rather than only while it
    // is in their view.
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(EnvironmentObjectType | LightObjectType);
    // A placed light starts its animation a whole phase in; the colour is
    // empty until the first animated frame fills it.
    mAnimState.animationPhase = 1.0f;
    mAnimState.color = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
}

LightBase::~LightBase()
{
    // The light info was made in the constructor and belongs to this object.
    delete mLight;
    mFlareState.reset();
}

void LightBase::initPersistFields()
{
    using L = LightBase;
    beginFieldGroup("Light");
    addTypedField("isEnabled", TypeBool, fieldOffset(&L::mIsEnabled),
                  "Enables/Disables the object rendering and "
                  "functionality in the scene.");
    addTypedField("color", TypeColorF, fieldOffset(&L::mColor), "Changes the base color hue of the light.");
    addTypedField("brightness", TypeF32, fieldOffset(&L::mBrightness),
                  "Adjusts the lights power, 0 being off "
                  "completely.");
    addTypedField("castShadows", TypeBool, fieldOffset(&L::mCastShadows),
                  "Enables/disabled shadow casts by this "
                  "light.");
    addTypedField("staticRefreshFreq", TypeS32, fieldOffset(&L::mStaticRefreshFreq),
                  "static shadow refresh rate (milliseconds)");
    addTypedField("dynamicRefreshFreq", TypeS32, fieldOffset(&L::mDynamicRefreshFreq),
                  "dynamic shadow refresh rate (milliseconds)");
    addTypedField("castStaticTypeShadows", TypeBool, fieldOffset(&L::mCastStaticTypeShadows),
                  "Objects other than player-type objects cast shadows from this light.");
    addTypedField("castDynamicTypeShadows", TypeBool, fieldOffset(&L::mCastDynamicTypeShadows),
                  "Player-type objects cast shadows from this light.");
    addTypedField("priority", TypeF32, fieldOffset(&L::mPriority),
                  "Used for sorting of lights by the light "
                  "manager. Priority determines if a light "
                  "has a stronger effect than, those with "
                  "a lower value");
    endFieldGroup("Light");
    beginFieldGroup("Light Animation");
    // The animation settings live inside mAnimState, so each offset is that of the struct plus
    // that of its member.
    addTypedField("animate", TypeBool, fieldOffset(&L::mAnimState) + offsetof(LightAnimationState, active),
                  "Toggles animation for the light on and off");
    addTypedField("animationType", ConcreteClassRep<LightAnimData>::getTypeId(),
                  fieldOffset(&L::mAnimationData),
                  "Datablock containing light animation information (LightAnimData)");
    addValidatedField("animationPeriod", TypeF32,
                      fieldOffset(&L::mAnimState) + offsetof(LightAnimationState, animationPeriod),
                      &gAnimationPeriodValidator,
                      "The length of time in seconds for a single playback of the "
                      "light animation (must be > 0)");
    addTypedField("animationPhase", TypeF32,
                  fieldOffset(&L::mAnimState) + offsetof(LightAnimationState, animationPhase),
                  "The phase used to offset the animation start time to vary the animation of nearby "
                  "lights.");
    endFieldGroup("Light Animation");
    beginFieldGroup("Misc");
    addTypedField("flareType", ConcreteClassRep<LightFlareData>::getTypeId(), fieldOffset(&L::mFlareData),
                  "Datablock containing light flare information (LightFlareData)");
    addTypedField("flareScale", TypeF32, fieldOffset(&L::mFlareScale),
                  "Globally scales all features of the light "
                  "flare");
    endFieldGroup("Misc");
    LightManager::addAllLightFields();
    Parent::initPersistFields();

    // Ties the console variables directly to the static switches, so a change from script is seen
    // the next time a light prepares to render.
    Con::addVariable("$Light::renderViz", TypeBool, &smRenderViz,
                     "Toggles visualization of light object's "
                     "radius or cone.\n@ingroup Lighting");
    Con::addVariable("$Light::renderLightFrustums", TypeBool, &smRenderLightFrustums,
                     "Toggles rendering of light frustums when the light is selected in the editor.\n"
                     "@ingroup Lighting");
}

bool LightBase::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The light info is brought up to date before the object joins the scene, so the first frame
    // that submits it finds its settings in place.
    updateLightInfo();
    addToScene();
    return true;
}

void LightBase::onRemove()
{
    // Undoes onAdd in reverse: the light leaves the scene while it is still a registered object.
    removeFromScene();
    Parent::onRemove();
}

void LightBase::inspectPostApply()
{
    // The scene object's own step is not run: these bits carry everything.
    updateLightInfo();
    // Each of these bits decides what the next packUpdate sends. The cast is there because
    // MountedMask belongs to a different enumeration from the others.
    markDirtyBits(static_cast<std::uint32_t>(MountedMask) | EnabledMask | TransformMask | UpdateMask |
                  DatablockMask);
}

void LightBase::setTransform(const MatrixF& transform)
{
    // Marks the transform for sending. Code that moves the light on one side only, such as
    // advanceTime, calls the parent's version to avoid this.
    markDirtyBits(TransformMask);
    Parent::setTransform(transform);
}

void LightBase::setRenderEnabled(bool enabled)
{
    Parent::setRenderEnabled(enabled);
    // Switching rendering off also switches the light itself off, and the other way round.
    setLightEnabled(enabled);
}

void LightBase::setLightEnabled(bool enabled)
{
    // Setting the same value again sends nothing.
    if (mIsEnabled == enabled)
        return;
    mIsEnabled = enabled;
    // packUpdate writes the enabled flag in every update, so this bit has no block of its own
    // there; it only has to cause an update.
    markDirtyBits(EnabledMask);
}

void LightBase::copyCommonSettings()
{
    // Copies only the settings that do not depend on the kind of light; the transform is not among
    // them.
    mLight->setColor(mColor);
    mLight->setBrightness(mBrightness);
    mLight->setCastShadows(mCastShadows);
    mLight->setStaticRefreshInterval(mStaticRefreshFreq);
    mLight->setDynamicRefreshInterval(mDynamicRefreshFreq);
    // The mask names the types that cast no shadow, the reverse of the two settings, so a setting
    // that is off adds its bit. With static types off and dynamic types on the mask is 256; with
    // both off it is 768.
    mLight->setShadowFreeTypes((mCastStaticTypeShadows ? 0u : 256u) | (mCastDynamicTypeShadows ? 0u : 512u));
    mLight->setPriority(mPriority);
}

void LightBase::refreshWorldBox()
{
    // Sets the transform the object already has, so that the scene object works out its world box
    // again after the object box has changed.
    markDirtyBits(TransformMask);
    Parent::setTransform(getTransform());
}

// ---- Frames ------------------------------------------------------------------------

void LightBase::submitLights(LightManager* manager, bool staticLighting)
{
    // A disabled light is not submitted, and neither is any light during a static lighting run.
    if (!mIsEnabled || staticLighting || !manager)
        return;
    // When paused, or without an animation datablock, nothing is written here and the light info
    // keeps what was last put into it.
    if (mAnimState.active && mAnimState.animationPeriod > 0.0f && mAnimationData)
    {
        // The base values are taken afresh every frame because the animation only reads them; a
        // changed colour, brightness or position therefore shows in the next frame.
        mAnimState.brightness = mBrightness;
        mAnimState.transform = getRenderTransform();
        mAnimState.color = mColor;
        mAnimationData->animate(mLight, &mAnimState);
    }
    manager->addFrameLight(mLight, this);
}

void LightBase::advanceTime(float)
{
    // Only a mounted light has anything to do here; others stay where setTransform put them.
    SceneObject* mount = getMountObject();
    if (!mount)
        return;
    MatrixF transform;
    mount->computeRenderMountTransform(0.0f, getMountNode(), getMountTransform(), &transform);
    // The light info is moved separately, because the parent's setTransform knows nothing of it.
    mLight->setTransform(transform);
    // Calls the parent's version on purpose: the one in this class would mark TransformMask and
    // have the followed position sent again each frame.
    Parent::setTransform(transform);
}

void LightBase::prepareRender(SceneRenderState* state)
{
    if (mIsEnabled && mFlareData)
    {
        // The flare state is refilled for each call, so the flare follows the light's current
        // brightness, position and scale.
        mFlareState.fullBrightness = mBrightness;
        mFlareState.lightMat = getRenderTransform();
        mFlareState.scale = mFlareScale;
        mFlareState.lightInfo = mLight;
        mFlareData->prepareRender(state, &mFlareState);
    }
    // The shape is drawn in the diffuse pass only, either for all lights through the console
    // switch or for a selected light while the mission is being edited.
    if (!state->isDiffusePass() || !(smRenderViz || (gEditingMission && isSelected())))
        return;
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Editor);
    // The delegate calls back into this object later, when the pass draws its instances; nothing
    // is drawn here.
    inst->renderDelegate = RenderDelegate::fromMethod<&LightBase::renderViz>(this);
    pass->addInst(inst);
}

void LightBase::renderViz(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance* overrideMaterial)
{
    // A pass that imposes its own material is left out, since the shape is drawn with its own
    // state.
    if (!overrideMaterial)
        renderVisualization(state);
}

// ---- Animation ---------------------------------------------------------------------

void LightBase::playAnimation()
{
    // Returning early keeps a repeated call from sending the settings again; pauseAnimation does
    // the same.
    if (mAnimState.active)
        return;
    mAnimState.active = true;
    markDirtyBits(UpdateMask);
}

void LightBase::pauseAnimation()
{
    if (!mAnimState.active)
        return;
    mAnimState.active = false;
    markDirtyBits(UpdateMask);
}

void LightBase::playAnimation(LightAnimData* data)
{
    // Resumes first, so a paused light starts again even when the datablock is the one it already
    // has. The two changes use separate bits, so the datablock ids are sent only when the
    // datablock really changed. A null datablock is stored too, and submitLights then stops
    // animating.
    playAnimation();
    if (data == mAnimationData)
        return;
    mAnimationData = data;
    markDirtyBits(DatablockMask);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t LightBase::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's part comes first, and unpackUpdate must read everything in this exact order.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    stream->writeFlag(mIsEnabled);
    // writeFlag returns the flag it wrote, so one expression both tells the reader whether the
    // block follows and decides whether to write it.
    if (stream->writeFlag((mask & TransformMask) != 0))
        stream->writeTransform(getTransform());
    if (stream->writeFlag((mask & UpdateMask) != 0))
    {
        stream->writeColorF(mColor);
        stream->write(mBrightness);
        stream->writeFlag(mCastShadows);
        stream->write(mStaticRefreshFreq);
        stream->write(mDynamicRefreshFreq);
        stream->writeFlag(mCastStaticTypeShadows);
        stream->writeFlag(mCastDynamicTypeShadows);
        stream->write(mPriority);
        // The extension data has no flag or length of its own here, so unpackExtensions has to be
        // called at the same point of the block.
        mLight->packExtensions(stream);
        stream->writeFlag(mAnimState.active);
        stream->write(mAnimState.animationPeriod);
        stream->write(mAnimState.animationPhase);
        stream->write(mFlareScale);
    }
    if (stream->writeFlag((mask & DatablockMask) != 0))
    {
        writeDataBlockId(stream, mAnimationData);
        writeDataBlockId(stream, mFlareData);
    }
    // Only the parent can leave bits for later; the bits of this class are always sent in full.
    return left;
}

void LightBase::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    mIsEnabled = stream->readFlag();
    if (stream->readFlag())
    {
        // Read into a local first, so a bad transform leaves the light where it was; all 16
        // elements are checked because one bad value would spoil the world box.
        MatrixF transform(true);
        stream->readTransform(&transform);
        // A transform that is not a number is not taken.
        bool finite = !stream->hasError();
        for (std::uint32_t i = 0; i < 16 && finite; ++i)
            finite = std::isfinite(transform[i]);
        if (finite)
            setTransform(transform);
    }
    if (stream->readFlag())
    {
        // The settings go into locals and are copied to the members only after the last read has
        // succeeded, so a stream cut short never leaves half of them changed.
        ColorF color = mColor;
        float brightness = 0.0f, priority = 0.0f, period = 0.0f, phase = 0.0f, flareScale = 0.0f;
        std::int32_t staticFreq = 0, dynamicFreq = 0;
        if (!stream->readColorF(&color) || !stream->read(&brightness))
            return;
        const bool castShadows = stream->readFlag();
        if (!stream->read(&staticFreq) || !stream->read(&dynamicFreq))
            return;
        const bool staticTypes = stream->readFlag();
        const bool dynamicTypes = stream->readFlag();
        if (!stream->read(&priority))
            return;
        mLight->unpackExtensions(stream);
        const bool active = stream->readFlag();
        // Reading a flag gives back only the flag and cannot report a failure, so the stream's
        // error state is asked as well before any value is taken.
        if (!stream->read(&period) || !stream->read(&phase) || !stream->read(&flareScale) ||
            stream->hasError())
            return;
        mColor = color;
        mBrightness = brightness;
        mCastShadows = castShadows;
        mStaticRefreshFreq = staticFreq;
        mDynamicRefreshFreq = dynamicFreq;
        mCastStaticTypeShadows = staticTypes;
        mCastDynamicTypeShadows = dynamicTypes;
        mPriority = priority;
        mAnimState.active = active;
        mAnimState.animationPeriod = period;
        mAnimState.animationPhase = phase;
        mFlareScale = flareScale;
    }
    if (stream->readFlag())
    {
        // A failure here ends the update before the light info is refreshed; the settings read
        // above have been taken by then.
        if (!readLightDataBlock(stream, mAnimationData, "Light::unpackUpdate() - invalid LightAnimData!"))
            return;
        if (!readLightDataBlock(stream, mFlareData, "Light::unpackUpdate() - invalid LightCoronaData!"))
            return;
    }
    // Before the object is added this is skipped, as onAdd makes the same call itself.
    if (isProperlyAdded())
        updateLightInfo();
}

// ---- Script methods ----------------------------------------------------------------

namespace
{
void lightBaseSetLightEnabled(LightBase* light, bool state)
{
    light->setLightEnabled(state);
}
} // namespace

ENGINE_SCRIPT_METHOD(LightBase, setLightEnabled, lightBaseSetLightEnabled,
                     "virtual void setLightEnabled( bool state )",
                     "@brief Toggles the light on and off\n\n@param state Turns the light on (true) or off "
                     "(false)\n");

ConsoleMethod(
    LightBase, playAnimation, void, 2, 3,
    "( [LightAnimData anim] )\nPlays a light animation on the light.  If no LightAnimData is passed "
    "the existing one is played.")
{
    auto* light = static_cast<LightBase*>(object);
    // The first two arguments are the method name and the object, so the optional datablock is the
    // third; this is why the method accepts 2 to 3 arguments.
    const char* name = argc > 2 ? argv[2].getText() : "";
    if (!name || !name[0])
    {
        light->playAnimation();
        return;
    }
    // Looks the datablock up by name or id. If it is not found, or is of another type, an error is
    // printed and the animation goes on as it was.
    auto* data = dynamic_cast<LightAnimData*>(Sim::lookupObject(name));
    if (!data)
    {
        Con::errorLine("LightBase::playAnimation() - Invalid LightAnimData '%s'.", name);
        return;
    }
    light->playAnimation(data);
}

ConsoleMethod(LightBase, pauseAnimation, void, 2, 2, "Stops the light animation.")
{
    static_cast<LightBase*>(object)->pauseAnimation();
}

ENGINE_EXPORT_CREATE(LightBase);
ENGINE_EXPORT_STATIC_GET_TYPE(LightBase);
