// The level settings object: its fields, how it applies them to the scene
// and the process, and its ghost update.
#include "qnr/level/levelInfo.h"

#include <cmath>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/lightManager.h"
#include "math/mathTypes.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

// Script fields fill the settings members, and applyToScene pushes them into the scene manager of
// the object's own side and into the two globals here. onAdd, inspectPostApply and, once the
// object is added, unpackUpdate all go through it. Sound takes a separate path: a client copy
// claims the global ambience slot in onAdd, and setGlobalAmbience changes it from then on. The
// subscription made in the constructor passes the lightmap setting on when the lighting is
// switched later. packUpdate and unpackUpdate must list the fields in the same order, as the
// stream carries no names.
ColorI gCanvasClearColor(255, 0, 255, 255);
float gDecalBias = 0.0015f;

namespace
{
constexpr const char* kLevelInfoDoc =
    "@brief Stores and controls the rendering and status information for a game level.\n\n"
    "@tsexample\n"
    "new LevelInfo(theLevelInfo)\n"
    "{\n"
    "   visibleDistance = \"1000\";\n"
    "   fogColor = \"0.6 0.6 0.7 1\";\n"
    "   fogDensity = \"0\";\n"
    "   fogDensityOffset = \"700\";\n"
    "   fogAtmosphereHeight = \"0\";\n"
    "   canvasClearColor = \"0 0 0 255\";\n"
    "   desc0 = \"A repurposed level.\";\n"
    "   levelName = \"Empty Room\";\n"
    "};\n"
    "@endtsexample\n"
    "@ingroup enviroMisc\n";

// Stands in for a near distance that is zero, negative or not a number. A perspective projection
// with its near plane at zero loses all depth resolution, so the value has to stay above it.
constexpr float kSmallestNearClip = 0.001f;
} // namespace

// A constant initialiser, so the value is in place before the object below is constructed with its
// address and cannot overwrite what that constructor stores.
std::int32_t TypeLevelInfoRef = -1;

namespace
{
SimObjectRefConsoleBaseType<LevelInfo> gTypeLevelInfoRef(&TypeLevelInfoRef, "TypeLevelInfoRef");

using LightActivationDelegate = LightManager::ActivationSignal::DelegateSig;
} // namespace

ConcreteClassRep<LevelInfo> LevelInfo::sClassRep("LevelInfo", "TypeLevelInfo", &NetObject::sClassRep, "",
                                                 kLevelInfoDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* LevelInfo::staticGetType()
{
    // Built on the first call, so the type is ready whichever static initialiser asks for it
    // first. The base type is requested in the arguments and therefore exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<LevelInfo, _Private::_ConcreteClassBase<LevelInfo>>> sType(
        "LevelInfo", &EngineExportScope::root(), kLevelInfoDoc, NetObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LevelInfo::getType() const
{
    return staticGetType();
}

LevelInfo::LevelInfo()
{
    // Or-ed in, so flags the base constructor has set are kept.
    mNetFlags |= ScopeAlways | Ghostable;
    // The delegate holds a bare pointer to this object, and the handler can run before onAdd. That
    // works because it reads only advancedLightmapSupport, which already has its default.
    LightManager::activationSignal().subscribe(
        LightActivationDelegate::fromMethod<&LevelInfo::handleLightManagerActivation>(this), 0.01f);
}

LevelInfo::~LevelInfo()
{
    // The delegate must name the same method and object as the one subscribed in the constructor,
    // or it would not match and the signal would go on calling a destroyed object.
    LightManager::activationSignal().removeDelegate(
        LightActivationDelegate::fromMethod<&LevelInfo::handleLightManagerActivation>(this));
}

// Fields are bound by byte offset with no setter attached, so changing one on a live object does
// not reach the scene or the clients until apply or inspectPostApply runs.
void LevelInfo::initPersistFields()
{
    using L = LevelInfo;
    beginFieldGroup("Grid");
    addTypedField("qel_w", TypeS32, fieldOffset(&L::qel_w));
    addTypedField("qel_h", TypeS32, fieldOffset(&L::qel_h));
    addTypedField("qel_z", TypeS32, fieldOffset(&L::qel_z));
    endFieldGroup("Grid");

    beginFieldGroup("Visibility");
    addTypedField("nearClip", TypeF32, fieldOffset(&L::nearClip),
                  "Closest distance from the camera's position to render the world.");
    addTypedField("visibleDistance", TypeF32, fieldOffset(&L::visibleDistance),
                  "Furthest distance from the camera's position to render the world.");
    addTypedField("visibleGhostDistance", TypeF32, fieldOffset(&L::visibleGhostDistance),
                  "Furthest distance from the camera's position to render players. Defaults to "
                  "visibleDistance.");
    addTypedField("decalBias", TypeF32, fieldOffset(&L::decalBias),
                  "NearPlane bias used when rendering Decal and DecalRoad. This should be tuned to the "
                  "visibleDistance in your level.");
    endFieldGroup("Visibility");

    beginFieldGroup("Fog");
    // The fog values sit inside a nested struct. Adding the offset within FogData to that of the
    // fog member lets script see them as four flat fields.
    const std::int32_t fogAt = fieldOffset(&L::fog);
    addTypedField("fogColor", TypeColorF, fogAt + offsetof(FogData, color),
                  "The default color for the scene fog.");
    addTypedField("fogDensity", TypeF32, fogAt + offsetof(FogData, density),
                  "The 0 to 1 density value for the exponential fog falloff.");
    addTypedField("fogDensityOffset", TypeF32, fogAt + offsetof(FogData, densityOffset),
                  "An offset from the camera in meters for moving the start of the fog effect.");
    addTypedField("fogAtmosphereHeight", TypeF32, fogAt + offsetof(FogData, atmosphereHeight),
                  "A height in meters for altitude fog falloff.");
    endFieldGroup("Fog");

    beginFieldGroup("LevelInfo");
    addTypedField("canvasClearColor", TypeColorI, fieldOffset(&L::canvasClearColor),
                  "The color used to clear the background before the scene or any GUIs are rendered.");
    endFieldGroup("LevelInfo");

    beginFieldGroup("Lighting");
    addTypedField("ambientLightBlendPhase", TypeF32, fieldOffset(&L::ambientLightBlendPhase),
                  "Number of seconds it takes to blend from one ambient light color to a different one.");
    addTypedField("ambientLightBlendCurve", TypeEaseF, fieldOffset(&L::ambientLightBlendCurve),
                  "Interpolation curve to use for blending from one ambient light color to a different one.");
    addTypedField("advancedLightmapSupport", TypeBool, fieldOffset(&L::advancedLightmapSupport),
                  "Enable expanded support for mixing static and dynamic lighting (more costly)");
    endFieldGroup("Lighting");

    beginFieldGroup("Sound");
    addTypedField("soundAmbience", TypeSFXAmbienceName, fieldOffset(&L::soundAmbience),
                  "The global ambient sound environment.");
    addTypedField("soundDistanceModel", TypeSFXDistanceModel, fieldOffset(&L::soundDistanceModel),
                  "The distance attenuation model to use.");
    endFieldGroup("Sound");

    // The Parent qualifier matters: this class's own registerFields calls initPersistFields, so an
    // unqualified call would recurse without end.
    Parent::registerFields();
}

// ---- Applying the settings --------------------------------------------------------

void LevelInfo::applyToScene()
{
    // "Not a number" fails every comparison, so it is caught explicitly.
    if (!(nearClip > 0.0f))
        nearClip = kSmallestNearClip;

    // Either scene manager may be null. The scene calls are then skipped, while the process-wide
    // values are still set.
    SceneManager* scene = isClientObject() ? gClientSceneGraph : gServerSceneGraph;
    if (scene)
    {
        scene->setNearClip(nearClip);
        scene->setVisibleDistance(visibleDistance);
        scene->setVisibleGhostDistance(visibleGhostDistance);
    }
    gDecalBias = decalBias;
    if (scene)
    {
        // Truncation toward zero; a phase beyond what milliseconds hold
        // (or not a number) gives no transition time.
        const float milliseconds = ambientLightBlendPhase * 1000.0f;
        // The default phase of 1.0 gives 1000 ms and 0.0015 gives 1 ms, while -0.5 gives 0. The
        // limit is the largest float below 2 to the power 32; converting a float outside the
        // target's range is undefined behaviour, so the test must come before the cast.
        const bool fits = milliseconds >= 0.0f && milliseconds < 4294967040.0f;
        scene->getAmbientFade().setDuration(fits ? static_cast<std::uint32_t>(milliseconds) : 0u);
        scene->getAmbientFade().setCurve(ambientLightBlendCurve);
        scene->getFogData() = fog;
    }
    if (isClientObject())
    {
        // The manager may have become active before this copy existed or before its values
        // arrived, and that signal will not come again. Calling the handler by hand makes up for
        // it.
        if (LightManager* active = LightManager::findActive())
            handleLightManagerActivation(active->getId(), true);
    }
    gCanvasClearColor = canvasClearColor;
}

// Reached from the activation signal and from applyToScene. Deactivation and other managers are
// ignored, so the bin keeps the last value it was given. The null test has to precede strcmp,
// which may not be handed a null pointer.
void LevelInfo::handleLightManagerActivation(const char* managerId, bool activated)
{
    if (!activated || !managerId || std::strcmp(managerId, "ADVLM") != 0)
        return;
    // Through the bin's own switch: it refuses a device of one render target
    // and has the materials rebuilt for the new pre-pass.
    if (AdvancedLightBinManager* bin = AdvancedLightBinManager::find())
        bin->setLightmapsInPrePass(advancedLightmapSupport);
}

// ---- Life ----------------------------------------------------------------------------

SFXAmbience* LevelInfo::defaultAmbience = nullptr;

void LevelInfo::createDefaultAmbience()
{
    // A second call keeps the existing object, so pointers already handed to the ambience slot
    // stay valid.
    if (!defaultAmbience)
        defaultAmbience = new SFXAmbience;
}

void LevelInfo::destroyDefaultAmbience()
{
    // Deleting null does nothing, so this also works when nothing was created. Clearing the
    // pointer afterwards turns a later onRemove's fallback into a no-op instead of a use of freed
    // memory.
    delete defaultAmbience;
    defaultAmbience = nullptr;
}

// The stored pointer serves mainly as a mark that this copy claimed the slot in onAdd. The address
// returned is fetched anew from the sound system on each call, as the stored one may have died
// with it.
SFXAmbienceStackEntry* LevelInfo::liveGlobalAmbientSlot()
{
    // A server copy stops here, since onAdd claims the slot only on clients. So does a client copy
    // that was added while there was no sound system.
    if (!globalAmbientSlot)
        return nullptr;
    SFXSystem* sound = SFXSystem::getSingleton();
    // With the sound system gone this stores null, so later calls end at the first test even if
    // another system is created.
    globalAmbientSlot = sound ? sound->getGlobalAmbientSlot() : nullptr;
    return globalAmbientSlot;
}

// Does nothing on a copy without a claimed slot, which is why onRemove and unpackUpdate can call
// it without checking the side.
void LevelInfo::setGlobalAmbience(SFXAmbience* ambience)
{
    // The default is gone at shutdown; the slot then keeps what it holds.
    if (!ambience)
        return;
    if (SFXAmbienceStackEntry* slot = liveGlobalAmbientSlot())
        slot->setAmbience(ambience);
}

bool LevelInfo::onAdd()
{
    // If the base refuses the object, nothing has been applied and no slot is claimed, so there is
    // nothing to undo.
    if (!Parent::onAdd())
        return false;
    if (!soundAmbience.getPointer())
    {
        // The cast gives null both when no object has that name and when it is of another class;
        // the field then stays empty. A fallback that is found is stored in the field, so
        // packUpdate sends it as well.
        if (auto* fallback = dynamic_cast<SFXAmbience*>(Sim::lookupObject("AudioAmbienceDefault")))
            soundAmbience = fallback;
    }
    if (isClientObject())
    {
        if (SFXSystem* sound = SFXSystem::getSingleton())
        {
            sound->setDistanceModel(soundDistanceModel);
            // Must precede setGlobalAmbience, which finds no slot and does nothing until this
            // pointer is set.
            globalAmbientSlot = sound->getGlobalAmbientSlot();
            if (SFXAmbience* ambience = soundAmbience.getPointer())
                setGlobalAmbience(ambience);
        }
    }
    // An unpackUpdate that ran before the object was added only stored its values; this call puts
    // them to use.
    applyToScene();
    return true;
}

void LevelInfo::onRemove()
{
    // Has to run before the slot pointer is cleared, or the fallback would find no slot. The fog,
    // the distances and the two globals are not restored and stay until another copy applies its
    // own.
    setGlobalAmbience(defaultAmbience);
    globalAmbientSlot = nullptr;
    Parent::onRemove();
}

void LevelInfo::inspectPostApply()
{
    applyToScene();
    // packUpdate ignores the mask, so which bits are set makes no difference to what is sent.
    markDirtyBits(0xFFFFFFFFu);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t LevelInfo::packUpdate(NetConnection*, std::uint32_t, BitStream* stream)
{
    // Values follow one another without names or lengths. A field added or moved here needs the
    // same place and type in unpackUpdate, or everything after it is misread.
    stream->write(nearClip);
    stream->write(visibleDistance);
    stream->write(decalBias);
    stream->write(fog.density);
    stream->write(fog.densityOffset);
    stream->write(fog.atmosphereHeight);
    stream->writeColorF(fog.color);
    stream->writeColorI(canvasClearColor);
    stream->write(reservedFloat);
    stream->writeFlag(advancedLightmapSupport);
    stream->write(ambientLightBlendPhase);
    stream->write(ambientLightBlendCurve.mDir);
    stream->write(ambientLightBlendCurve.mType);
    stream->write(ambientLightBlendCurve.mParam[0]);
    stream->write(ambientLightBlendCurve.mParam[1]);
    sfxWrite(stream, soundAmbience.getPointer());
    // One bit carries the model: set is read back as logarithmic, clear as linear. A third model
    // would need a wider field on both ends.
    stream->writeFlag((soundDistanceModel & 1) != 0);
    stream->write(qel_w);
    stream->write(qel_h);
    stream->write(qel_z);
    return 0;
}

void LevelInfo::unpackUpdate(NetConnection*, BitStream* stream)
{
    (void)stream->read(&nearClip);
    (void)stream->read(&visibleDistance);
    (void)stream->read(&decalBias);
    (void)stream->read(&fog.density);
    (void)stream->read(&fog.densityOffset);
    (void)stream->read(&fog.atmosphereHeight);
    (void)stream->readColorF(&fog.color);
    (void)stream->readColorI(&canvasClearColor);
    (void)stream->read(&reservedFloat);
    advancedLightmapSupport = stream->readFlag();
    (void)stream->read(&ambientLightBlendPhase);
    (void)stream->read(&ambientLightBlendCurve.mDir);
    (void)stream->read(&ambientLightBlendCurve.mType);
    (void)stream->read(&ambientLightBlendCurve.mParam[0]);
    (void)stream->read(&ambientLightBlendCurve.mParam[1]);
    SFXPendingReference pendingAmbience;
    sfxRead(stream, soundAmbience, pendingAmbience);
    String error;
    // A failure is logged and reading goes on, because the bits that follow must still be consumed
    // in order.
    if (!sfxResolve(soundAmbience, pendingAmbience, error))
        Con::errorLine("%s", error.c_str());
    soundDistanceModel = stream->readFlag() ? SFXDistanceModelLogarithmic : SFXDistanceModelLinear;
    // Before the object is added the values are only stored, and onAdd applies them. The grid
    // sizes come after this block to match the write order, and nothing in the block uses them.
    if (isProperlyAdded())
    {
        applyToScene();
        SFXAmbience* ambience = soundAmbience.getPointer();
        // An empty ambience resets the slot to the default here, whereas onAdd leaves the slot as
        // it is in that case.
        setGlobalAmbience(ambience ? ambience : defaultAmbience);
        if (SFXSystem* sound = SFXSystem::getSingleton())
            sound->setDistanceModel(soundDistanceModel);
    }
    (void)stream->read(&qel_w);
    (void)stream->read(&qel_h);
    (void)stream->read(&qel_z);
}

// ---- Script interface ----------------------------------------------------------------

ConsoleMethod(LevelInfo, apply, void, 2, 2, "")
{
    // Goes through inspectPostApply rather than applyToScene, so values edited by script also
    // reach the clients.
    static_cast<LevelInfo*>(object)->inspectPostApply();
}

namespace _LevelInfo
{
// Ties the default ambience to the module's start and stop. A level object removed after shutdown
// finds null and leaves the slot alone.
struct _ModuleInst final : Module
{
    const char* getName() const override { return "LevelInfo"; }
    void initialize() override { LevelInfo::createDefaultAmbience(); }
    void shutdown() override { LevelInfo::destroyDefaultAmbience(); }
} gModuleInst;
} // namespace _LevelInfo

ENGINE_EXPORT_CREATE(LevelInfo);
ENGINE_EXPORT_STATIC_GET_TYPE(LevelInfo);
