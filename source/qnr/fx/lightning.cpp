// Lightning: the datablock, the storm object on both sides, the strike
// event and the drawing of the strikes.
#include "qnr/fx/lightning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineExports.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/shapeBase.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sim/netConnection.h"
#include "terrain/terrData.h"

namespace
{
constexpr const char* kLightningDoc =
    "@brief An emitter for lightning bolts.\n\nLightning strike events are created on the server and "
    "transmitted to all clients to render the bolt. The strike may be followed by a random thunder sound. "
    "Player or Vehicle objects within the Lightning strike range can be hit and damaged by bolts.\n@see "
    "LightningData\n@ingroup FX\n@ingroup Atmosphere\n";
constexpr const char* kLightningDataDoc =
    "@brief Common data for a Lightning emitter object.\n@see Lightning\n"
    "@ingroup FX\n@ingroup Atmosphere\n@ingroup Datablocks\n";
constexpr const char* kLightningStrikeEventDoc =
    "@brief Network event that triggers a lightning strike on the client when it is received.\n\nThis event "
    "is sent to all clients when the warningFlashes(), strikeRandomPoint() or strikeObject() methods are "
    "invoked on the Lightning object on the server.\n@see Lightning, LightningData\n@ingroup FX\n@ingroup "
    "Atmosphere\n";

// The two sides look for different things: the server searches the first mask for objects to
// damage, while the client casts its ray against the second to find where the bolt meets the
// ground.
constexpr std::uint32_t kStrikeTargetMask = PlayerObjectType | VehicleObjectType;
constexpr std::uint32_t kStrikeGroundMask = TerrainObjectType | WaterObjectType | StaticShapeObjectType;
// pack and unpack must use the same range here and the same bit count below; otherwise the fields
// that follow would be read out of step.
constexpr std::uint32_t kStrikeMaxGhostIndex = 262144;
// Ten bits hold 0 to 1023, which is why pack and unpack scale by 1023 and pack masks with 0x3FF.
// The three change together.
constexpr std::int32_t kStrikeStartBits = 10;
/// How far sound travels in a second, in world units.
constexpr float kSpeedOfSound = 330.0f;

/// The thunder choice has a generator of its own, seeded once.
MRandomLCG& thunderRandom()
{
    // Created on the first call, so a seed is drawn from the sequence only once a thunder sound is
    // chosen. Picks made here do not advance globalRandom, which places the strikes and bolts.
    static MRandomLCG sRandom(static_cast<std::int32_t>(nextSeedFromSequence()));
    return sRandom;
}

float uniformFromGlobal(float low, float high)
{
    // Each call takes one number from globalRandom. From -20 to 20, a draw of 0.75 gives 10.
    return low + (high - low) * globalRandom.nextFloat();
}

/// The low 8 bits of the integer part of channel x 255, as the bolt colour wants.
std::uint8_t boltColorByte(float channel)
{
    // Out of range channels wrap instead of being clamped: 1.5 becomes 382.5, then 382, and its
    // low byte is 126. Callers that want a limit must apply it first.
    const double scaled = static_cast<double>(channel) * 255.0;
    if (!std::isfinite(scaled))
        return 0;
    // fmod brings a huge value into the range of the integer type before the cast, which would
    // otherwise be undefined.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::fmod(scaled, 4294967296.0)) & 0xFF);
}

void playLightningSound(SFXTrack* track, const MatrixF* transform)
{
    // Having no sound system or no track is normal and passes silently. The strike sound hands in
    // a transform at the point of impact, whereas thunder hands in null.
    SFXSystem* sfx = SFXSystem::getSingleton();
    if (!sfx || !track)
        return;
    (void)sfx->playOnce(track, transform, -1.0f);
}

/// Finds the candidate the object search hands over.
void collectStrikeCandidate(SceneObject* object, void* key)
{
    // The key must be the address of a Vector<SceneObject*>, as strikeRandomPoint passes it; the
    // cast cannot check that.
    static_cast<Vector<SceneObject*>*>(key)->push_back(object);
}
} // namespace

/// A vector argument of a callback as script text ("x y z"); found by
/// argument-dependent lookup from the callback raiser below.
static String callbackArgText(const Point3F& value)
{
    // Three %g numbers with their separators fit easily in 96 characters. %g keeps six significant
    // digits, so script sees 1234.5678 as 1234.57.
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g", static_cast<double>(value.x), static_cast<double>(value.y),
                  static_cast<double>(value.z));
    return String(text);
}

// Defines the callback object that Lightning::applyDamage raises. The argument types listed last
// must match that call.
ENGINE_CALLBACK(Lightning, applyDamage, void,
                "void applyDamage( Point3F hitPosition, Point3F hitNormal, SceneObject* hitObject )",
                "Informs an object that it was hit by a lightning bolt and needs to take damage.\n"
                "@param hitPosition World position hit by the lightning bolt.\n"
                "@param hitNormal Surface normal at @a hitPosition.\n"
                "@param hitObject Player or Vehicle object that was hit.\n"
                "@tsexample\nfunction Lightning::applyDamage( %this, %hitPosition, %hitNormal, %hitObject )\n"
                "{\n   // apply damage to the player\n   %hitObject.applyDamage( 25 );\n}\n@endtsexample\n",
                Point3F, Point3F, SceneObject*);

std::int32_t TypeLightningDataRef = -1;
std::int32_t TypeLightningRef = -1;

namespace
{
SimObjectRefConsoleBaseType<LightningData> gTypeLightningDataRef(&TypeLightningDataRef,
                                                                 "TypeLightningDataRef");
SimObjectRefConsoleBaseType<Lightning> gTypeLightningRef(&TypeLightningRef, "TypeLightningRef");
} // namespace

// ---- LightningData --------------------------------------------------------------------

ConcreteClassRep<LightningData> LightningData::sClassRep("LightningData", "TypeLightningData",
                                                         &GameBaseData::sClassRep, "", kLightningDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* LightningData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<LightningData, _Private::_ConcreteClassBase<LightningData>>>
        sType("LightningData", &EngineExportScope::root(), kLightningDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LightningData::getType() const
{
    return staticGetType();
}

void LightningData::initPersistFields()
{
    using D = LightningData;
    addTypedField("strikeSound", TypeSFXTrackName, fieldOffset(&D::strikeSound),
                  "Sound profile to play when a lightning strike occurs.");
    addTypedField(
        "thunderSounds", TypeSFXTrackName, fieldOffset(&D::thunderSounds), MaxThunders,
        "@brief List of thunder sound effects to play.\n\nA random one of these sounds will be played "
        "shortly after each strike occurs.");
    addTypedField("strikeTextures", TypeString, fieldOffset(&D::strikeTextures), MaxTextures,
                  "List of textures to use to render lightning strikes.");
    Parent::initPersistFields();
}

bool LightningData::preload(bool server, String& errorText)
{
    // Both sides order and count the thunder slots, and only a client goes on to resolve sounds
    // and load textures. numThunders has to be right before any strike, since queueThunder and
    // playThunder use it to decide whether there is a sound and to bound the choice.
    if (!Parent::preload(server, errorText))
        return false;
    // Filled slots first, in descending order of the datablock each names,
    // so that the filled ones can be counted from the front. The id stands
    // for what the slot holds: a slot's own value would be an address for a
    // resolved track and order the slots differently each run. A name that
    // finds no datablock ranks after every id.
    struct Slot
    {
        // The track and its pending reference travel as a pair, so that after sorting each slot
        // still resolves to the sound it names.
        WeakRefPtr<SFXTrack> track;
        SFXPendingReference pending;
        bool filled = false;
        std::uint32_t id = 0;
    };
    Slot slots[MaxThunders];
    for (std::int32_t i = 0; i < MaxThunders; ++i)
    {
        Slot& slot = slots[i];
        slot.track = thunderSounds[i];
        slot.pending = pendingThunderSounds[i];
        slot.filled = slot.track.getPointer() != nullptr || slot.pending.isPending();
        if (SFXTrack* track = slot.track.getPointer())
            slot.id = track->getId();
        else if (slot.pending.id != 0)
            slot.id = slot.pending.id;
        else if (!slot.pending.name.isNull())
            if (SimObject* named = Sim::lookupObject(slot.pending.name.c_str()))
                slot.id = named->getId();
    }
    // Slots holding track 12, nothing, an unknown name and track 40 end up as 40, 12, the unknown
    // name, then the empty one, with numThunders at 3. The stable sort keeps slots of equal rank,
    // such as two unknown names, in their declared order.
    std::stable_sort(std::begin(slots), std::end(slots), [](const Slot& a, const Slot& b)
                     { return a.filled != b.filled ? a.filled : a.id > b.id; });
    numThunders = 0;
    for (std::int32_t i = 0; i < MaxThunders; ++i)
    {
        thunderSounds[i] = slots[i].track;
        pendingThunderSounds[i] = slots[i].pending;
        // Counts only while the filled slots run on from the front, so that every index below
        // numThunders refers to a filled slot.
        if (slots[i].filled && numThunders == static_cast<std::uint32_t>(i))
            ++numThunders;
    }
    // The server stops here because what follows serves playback and drawing on a client.
    if (server)
        return true;

    // A sound that cannot be resolved is logged and does not fail the preload. Its slot was
    // counted before, so playThunder may still pick it; if its pointer is null, playLightningSound
    // plays nothing.
    const auto resolve = [](WeakRefPtr<SFXTrack>& slot, SFXPendingReference& pending)
    {
        String message;
        if (!sfxResolve(slot, pending, message))
            Con::errorLine("LightningData::preload: Invalid packet: %s", message.c_str());
    };
    for (std::int32_t i = 0; i < MaxThunders; ++i)
        resolve(thunderSounds[i], pendingThunderSounds[i]);
    resolve(strikeSound, pendingStrikeSound);

    for (std::int32_t i = 0; i < MaxTextures; ++i)
    {
        // Unnamed slots are skipped, and so is all texture loading where there is no graphics
        // device.
        if (strikeTextures[i].isNull() || !*strikeTextures[i].c_str() || !GFXDevice::get())
            continue;
        char description[128];
        std::snprintf(description, sizeof(description), "%s() - strikeTextures[%d] (line %d)",
                      "LightningData::preload", static_cast<int>(i), 303);
        (void)strikeTextureHandles[i].setFromFile(strikeTextures[i].c_str(), &GFXDefaultStaticDiffuseProfile,
                                                  description);
    }
    return true;
}

void LightningData::packData(BitStream* stream)
{
    // The order is the parent's data, all thunder slots, all texture names, then the strike sound,
    // and unpackData must read it the same way. Empty slots are written too, because no count or
    // slot number is sent.
    Parent::packData(stream);
    for (const WeakRefPtr<SFXTrack>& thunder : thunderSounds)
        sfxWrite(stream, thunder.getPointer());
    for (const InternedString& texture : strikeTextures)
        stream->writeString(texture.isNull() ? "" : texture.c_str());
    sfxWrite(stream, strikeSound.getPointer());
}

void LightningData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // A sound may arrive as a pending reference rather than a track, which is why preload has to
    // run after this and resolve the slots.
    for (std::int32_t i = 0; i < MaxThunders; ++i)
        sfxRead(stream, thunderSounds[i], pendingThunderSounds[i]);
    for (InternedString& texture : strikeTextures)
    {
        // Zeroed first, so that a read which stores nothing still leaves a terminated string to
        // insert.
        char text[256] = {};
        (void)stream->readString(text);
        texture = StringTable::get().insert(text);
    }
    sfxRead(stream, strikeSound, pendingStrikeSound);
}

ENGINE_EXPORT_CREATE(LightningData);
ENGINE_EXPORT_STATIC_GET_TYPE(LightningData);

// ---- LightningStrikeEvent -------------------------------------------------------------

ConcreteClassRep<LightningStrikeEvent>
    LightningStrikeEvent::sClassRep("LightningStrikeEvent", "TypeLightningStrikeEvent", nullptr, "",
                                    kLightningStrikeEventDoc, AbstractClassRep::GameGroupMask,
                                    AbstractClassRep::NetEventKind, NetEvent::DirServerToClient);

const EngineTypeInfo* LightningStrikeEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<LightningStrikeEvent, _Private::_ConcreteClassBase<LightningStrikeEvent>>>
        sType("LightningStrikeEvent", &EngineScopes::net(), kLightningStrikeEventDoc,
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LightningStrikeEvent::getType() const
{
    return staticGetType();
}

void LightningStrikeEvent::write(NetConnection* connection, BitStream* stream)
{
    // Shares the code of pack, so both entry points produce the same layout.
    pack(connection, stream);
}

void LightningStrikeEvent::pack(NetConnection* connection, BitStream* stream)
{
    Lightning* lightning = mLightning.getPointer();
    // Ghost indices belong to one connection, so the lookup waits until the event is packed for
    // it. If the storm has been deleted or has no ghost there, a single false flag is sent and the
    // receiving event does nothing.
    const std::int32_t index = lightning && connection ? connection->getGhostIndexOf(lightning) : -1;
    if (!stream->writeFlag(index >= 0))
        return;
    stream->writeRangedValue(static_cast<std::uint32_t>(index), 0, kStrikeMaxGhostIndex);
    for (float fraction : {mStart.x, mStart.y})
    {
        // A fraction of 0.5 becomes 511 and is read back as about 0.4995. Across a storm 512 units
        // wide one step is about half a unit, so the client's bolt can land that far from the
        // point the server searched.
        const double scaled = static_cast<double>(fraction) * 1023.0;
        // A non-finite value is sent as 0, and the clamp keeps the cast defined; the mask then
        // keeps the ten bits that are written.
        const auto value =
            std::isfinite(scaled) ? static_cast<std::int64_t>(std::clamp(scaled, -1e9, 1e9)) : 0;
        stream->writeInt(static_cast<std::int32_t>(value & 0x3FF), kStrikeStartBits);
    }
    SceneObject* target = mTarget.getPointer();
    // The connection cannot be null here, because the storm's index was found through it. A target
    // without a ghost on this client is left out, and the bolt then falls at the start point.
    const std::int32_t targetIndex = target ? connection->getGhostIndexOf(target) : -1;
    if (stream->writeFlag(targetIndex >= 0))
        stream->writeRangedValue(static_cast<std::uint32_t>(targetIndex), 0, kStrikeMaxGhostIndex);
}

void LightningStrikeEvent::unpack(NetConnection* connection, BitStream* stream)
{
    // Both references are cleared first, so each early return leaves an event that process can
    // handle.
    mLightning = nullptr;
    mTarget = nullptr;
    if (!stream->readFlag())
        return;
    const auto index = static_cast<std::int32_t>(stream->readRangedValue(0, kStrikeMaxGhostIndex));
    // After a stream error the index means nothing, so it is not looked up. The cast turns a ghost
    // of another class into null.
    if (connection && !stream->hasError())
        mLightning = dynamic_cast<Lightning*>(connection->localGhostAt(index));
    // Read even if the storm was not found, because the target's flag and index follow in the
    // stream and must be reached in step.
    mStart.x = static_cast<float>(stream->readInt(kStrikeStartBits)) / 1023.0f;
    mStart.y = static_cast<float>(stream->readInt(kStrikeStartBits)) / 1023.0f;
    if (!stream->readFlag())
        return;
    const auto targetIndex = static_cast<std::int32_t>(stream->readRangedValue(0, kStrikeMaxGhostIndex));
    if (connection && !stream->hasError())
        mTarget = dynamic_cast<SceneObject*>(connection->localGhostAt(targetIndex));
    // Only reported: the event stays usable, and processStrikeEvent places the bolt by mStart
    // instead.
    if (!mTarget.getPointer())
        Con::errorLine("LightningStrikeEvent::unpack: could not resolve target ghost properly");
}

void LightningStrikeEvent::process(NetConnection*)
{
    // The storm may not have resolved, or may be gone by the time the event runs; either way the
    // strike is dropped.
    if (Lightning* lightning = mLightning.getPointer())
        lightning->processStrikeEvent(this);
}

ENGINE_EXPORT_CREATE(LightningStrikeEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(LightningStrikeEvent);

// ---- Lightning ------------------------------------------------------------------------

ConcreteClassRep<Lightning> Lightning::sClassRep("Lightning", "TypeLightning", &GameBase::sClassRep, "",
                                                 kLightningDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Lightning::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Lightning, _Private::_ConcreteClassBase<Lightning>>> sType(
        "Lightning", &EngineExportScope::root(), kLightningDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Lightning::getType() const
{
    return staticGetType();
}

Lightning::Lightning()
{
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType);
    // Strike events name the storm by its ghost index, so ScopeAlways matters: a client without
    // the ghost would receive no strikes from pack.
    mNetFlags |= Ghostable | ScopeAlways;
    setScale(Point3F(512.0f, 512.0f, 300.0f));
}

Lightning::~Lightning()
{
    // The storm owns both lists. The head moves on before each node is deleted, so no link is read
    // from freed memory.
    while (LightningStrike* strike = mStrikeListHead)
    {
        mStrikeListHead = strike->next;
        delete strike;
    }
    while (PendingThunder* thunder = mThunderListHead)
    {
        mThunderListHead = thunder->next;
        delete thunder;
    }
}

void Lightning::initPersistFields()
{
    using L = Lightning;
    beginFieldGroup("Strikes");
    addTypedField("strikesPerMinute", TypeS32, fieldOffset(&L::strikesPerMinute),
                  "@brief Number of lightning strikes to perform per minute.\n\nAutomatically invokes "
                  "strikeRandomPoint() at regular intervals.");
    addTypedField("strikeWidth", TypeF32, fieldOffset(&L::strikeWidth), "Width of a lightning bolt.");
    addTypedField("strikeRadius", TypeF32, fieldOffset(&L::strikeRadius),
                  "@brief Horizontal size (XY plane) of the search box used to find and damage Player or "
                  "Vehicle objects within range of the strike.\n\nOnly the object at highest altitude with a "
                  "clear line of sight to the bolt will be hit.");
    endFieldGroup("Strikes");
    beginFieldGroup("Colors");
    addTypedField("color", TypeColorF, fieldOffset(&L::color), "Color to blend the strike texture with.");
    addTypedField("fadeColor", TypeColorF, fieldOffset(&L::fadeColor),
                  "@brief Color to blend the strike texture with when the bolt is fading away.\n\nBolts fade "
                  "away automatically shortly after the strike occurs.");
    endFieldGroup("Colors");
    beginFieldGroup("Bolts");
    addTypedField("chanceToHitTarget", TypeF32, fieldOffset(&L::chanceToHitTarget),
                  "Percentage chance (0-1) that a given lightning bolt will hit something.");
    addTypedField("boltStartRadius", TypeF32, fieldOffset(&L::boltStartRadius),
                  "@brief Radial distance from the center of the Lightning object for the start point of the "
                  "bolt.\n\nThe actual start point will be a random point within this radius.");
    addTypedField("useFog", TypeBool, fieldOffset(&L::useFog),
                  "Controls whether lightning bolts are affected by fog when they are rendered.");
    endFieldGroup("Bolts");
    Parent::initPersistFields();
}

bool Lightning::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A unit cube centred on the origin, so the object's scale is the storm's size in world units,
    // 512 by 512 by 300 by default. The strike code relies on this when it takes the position plus
    // or minus half the scale as the edges.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    updateWorldBox();
    // The parent may have put the object in the scene already, and it must not be added twice.
    if (!getSceneManager())
        addToScene();
    return true;
}

void Lightning::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

bool Lightning::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The type is checked before the parent is called, so a datablock of another class is refused
    // before the parent can take it.
    auto* lightningData = dynamic_cast<LightningData*>(data);
    if (!lightningData || !Parent::onNewDataBlock(data, reload))
        return false;
    mLightningData = lightningData;
    if (isServerObject())
        mLightningData->onNewDataBlock(this);
    return true;
}

Point3F Lightning::worldBoxCenter(const SceneObject* object)
{
    // The box centre is scaled by hand before the transform moves it into the world. With a local
    // centre of (0, 0, 1), a scale of 2 and an unrotated object at (10, 0, 5), the result is (10,
    // 0, 7).
    const Point3F& scale = object->getScale();
    Point3F center = object->getObjBox().getCenter();
    center = Point3F(center.x * scale.x, center.y * scale.y, center.z * scale.z);
    object->getTransform().mulP(center);
    return center;
}

// ---- Server side ------------------------------------------------------------------

void Lightning::processTick(const Move*)
{
    // Strikes are started by the server alone; clients wait for the event. No time is counted
    // while the storm is hidden.
    if (isClientObject() || isHidden())
        return;
    // mLastThink counts milliseconds, 32 for each tick.
    mLastThink += 32;
    const auto perMinute = static_cast<std::uint32_t>(strikesPerMinute);
    if (perMinute == 0)
        return;
    const auto interval = static_cast<std::uint32_t>(60.0 / static_cast<double>(perMinute) * 1000.0);
    // Twelve strikes a minute give an interval of 5000 ms. The first tick past it is at 5024, and
    // subtracting the interval rather than resetting to zero keeps the remaining 24, so the
    // average rate holds although ticks do not divide the interval evenly. At most one strike is
    // made per tick.
    if (mLastThink > interval)
    {
        strikeRandomPoint();
        mLastThink -= interval;
    }
}

void Lightning::postStrike(const Point2F& start, SceneObject* target)
{
    // Without a ClientGroup there is nobody to tell, so no event is created.
    auto* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup"));
    if (!clients)
        return;
    for (std::uint32_t i = 0; i < clients->size(); ++i)
    {
        auto* connection = dynamic_cast<NetConnection*>(clients->at(i));
        if (!connection)
            continue;
        // Each connection gets an event object of its own, since pack fills in ghost indices that
        // differ between clients. The start is a pair of fractions of the storm's width and depth,
        // not a world position.
        auto* event = new LightningStrikeEvent;
        event->mLightning = this;
        event->mStart = start;
        event->mTarget = target;
        (void)connection->queueNetEvent(event);
    }
}

void Lightning::warningFlashes()
{
    if (isClientObject())
        return;
    // A point drawn as a random strike draws it, so that clients place it.
    const float r1 = globalRandom.nextFloat();
    // The first draw is used for y and the second for x, the same as in strikeRandomPoint. No
    // object is searched for and applyDamage is not called, so the flash harms nothing.
    const float r2 = globalRandom.nextFloat();
    postStrike(Point2F(r2, r1), nullptr);
}

void Lightning::strikeRandomPoint()
{
    if (isClientObject())
        return;
    // Draws a point in the storm's area, looks around it for players and vehicles, picks the
    // highest one open to the sky, and rolls for a hit. The event is posted whether or not
    // anything was hit, so every call shows a bolt.
    const float r1 = globalRandom.nextFloat();
    const float r2 = globalRandom.nextFloat();
    const Point3F p = getPosition();
    const Point3F& s = getScale();
    // For a storm at x = 100 and 512 wide, r2 = 0.25 gives 100 + 128 - 256 = -28.
    // processStrikeEvent repeats this formula with the fractions it receives, so both must change
    // together.
    const Point3F strikePoint(p.x + s.x * r2 - s.x / 2.0f, p.y + s.y * r1 - s.y / 2.0f, p.z);

    SceneObject* best = nullptr;
    float bestHeight = 0.0f;
    if (SceneContainer* container = getContainer())
    {
        // Half sizes: strikeRadius to each side of the point and the storm's full height, so a
        // target is found at any altitude within it.
        const Point3F extent(strikeRadius, strikeRadius, s.z / 2.0f);
        Vector<SceneObject*> candidates;
        container->findObjects(Box3F(strikePoint - extent, strikePoint + extent), kStrikeTargetMask,
                               &collectStrikeCandidate, &candidates);
        for (SceneObject* candidate : candidates)
        {
            const Point3F center = worldBoxCenter(candidate);
            RayHitInfo hit;
            const Point3F top(center.x, center.y, p.z + s.z / 2.0f);
            const Point3F bottom(center.x, center.y, p.z - s.z / 2.0f);
            // The ray falls from the storm's top through the candidate's centre against objects of
            // every type. If anything else is hit first, such as a roof or another object, the
            // candidate is sheltered and passed over.
            if (!gServerContainer.castRay(top, bottom, 0xFFFFFFFFu, &hit) || hit.object != candidate)
                continue;
            // The first exposed candidate is accepted at any height; without that test, one whose
            // centre lies below zero could never beat the starting value of 0.
            if (!best || center.z > bestHeight)
            {
                best = candidate;
                bestHeight = center.z;
            }
        }
    }

    SceneObject* target = nullptr;
    if (best)
    {
        // Scales the integer by 2 to the power of -31: a draw of 1073741824 gives 0.5, so a chance
        // of 0.5 hits and one of 0.4 misses.
        const float u = static_cast<float>(globalRandom.nextInt()) * (1.0f / 2147483648.0f);
        if (chanceToHitTarget >= u)
        {
            const Point3F center = worldBoxCenter(best);
            auto* player = dynamic_cast<Player*>(best);
            // A player that no client controls is spared, while a vehicle needs no controlling
            // client. When the target is spared or the roll fails, target stays null and the bolt
            // goes to the random point.
            if (!player || player->getControllingClient())
            {
                WeakRefPtr<SceneObject> hit(best);
                applyDamage(center, Point3F(0.0f, 0.0f, 1.0f), best);
                // Script may delete the target in the callback.
                target = hit.getPointer();
            }
        }
    }
    postStrike(Point2F(r2, r1), target);
}

void Lightning::applyDamage(const Point3F& hitPosition, const Point3F& hitNormal, SceneObject* hitObject)
{
    // Nothing is subtracted here; script decides what the hit costs the object.
    Lightning_applyDamage_callback.raise(this, hitPosition, hitNormal, hitObject);
}

// ---- Client side ------------------------------------------------------------------

void Lightning::processStrikeEvent(LightningStrikeEvent* event)
{
    // Builds the visible strike on the client: it finds the point of impact, links a new strike
    // into the list, shapes its bolts, and sets off the thunder and the strike sound. Damage was
    // dealt on the server before the event was sent.
    const Point3F p = getPosition();
    const Point3F& s = getScale();
    auto* strike = new LightningStrike;

    Point3F strikePoint;
    // Uses the target's position as this client has it now. Without a target the fractions are
    // turned back into a world point; its height of 0 is only a placeholder.
    if (SceneObject* target = event->mTarget.getPointer())
        strikePoint = worldBoxCenter(target);
    else
        strikePoint =
            Point3F(event->mStart.x * s.x + p.x - s.x / 2.0f, event->mStart.y * s.y + p.y - s.y / 2.0f, 0.0f);
    RayHitInfo hit;
    const Point3F top(strikePoint.x, strikePoint.y, p.z + s.z / 2.0f);
    const Point3F bottom(strikePoint.x, strikePoint.y, p.z - s.z / 2.0f);
    // The height is replaced for targets as well. The mask holds no players or vehicles, so a bolt
    // aimed at one runs on to the ground, water or static shape under the top of the storm. If the
    // ray finds nothing, the terrain height is used.
    if (gClientContainer.castRay(top, bottom, kStrikeGroundMask, &hit))
        strikePoint.z = hit.point.z;
    else
        strikePoint.z = findGroundHeight(strikePoint);

    // Kept for queueThunder, which measures its distance from these two values.
    strike->xVal = strikePoint.x;
    strike->yVal = strikePoint.y;
    // Pushed at the head of the list, which owns the strike from here on; advanceTime deletes it
    // once its age passes deathAge.
    strike->next = mStrikeListHead;
    mStrikeListHead = strike;

    for (Bolt& bolt : strike->bolt)
    {
        // The two offsets are independent, so the upper ends scatter over a square with sides of
        // twice boltStartRadius, while all bolts of the strike meet at one point.
        const float a = uniformFromGlobal(-boltStartRadius, boltStartRadius);
        const float b = uniformFromGlobal(-boltStartRadius, boltStartRadius);
        bolt.startPoint = Point3F(strikePoint.x + b, strikePoint.y + a, p.z + s.z / 2.0f);
        bolt.endPoint = strikePoint;
        bolt.width = strikeWidth;
        bolt.numMajorNodes = 10;
        bolt.maxMajorAngle = 30.0f;
        bolt.numMinorNodes = 4;
        bolt.maxMinorAngle = 15.0f;
        // generate takes no arguments, so the end points, width, node counts and angles must
        // already be in the bolt. Branches come last because they grow from a bolt that has its
        // shape.
        bolt.generate();
        bolt.spawnBranches();
        bolt.lifetime = 1.0f;
        bolt.fadeTime = 0.2f;
        // A random value for each bolt keeps those of one strike from running in step.
        bolt.renderTime = uniformFromGlobal(0.0f, 0.25f);
    }

    queueThunder(strike);

    // Played at once and at the point of impact, whatever the distance; only the thunder is
    // delayed.
    if (mLightningData && mLightningData->strikeSound.getPointer())
    {
        MatrixF at(true);
        at.setPosition(strikePoint);
        playLightningSound(mLightningData->strikeSound.getPointer(), &at);
    }
}

void Lightning::queueThunder(const LightningStrike* strike)
{
    if (!mLightningData || mLightningData->numThunders == 0)
        return;
    GameConnection* connection = GameConnection::getConnectionToServer();
    MatrixF camera(true);
    // The delay depends on where the listener is, so without a server connection or a control
    // camera there is no thunder for this strike.
    if (!connection || !connection->computeControlCameraTransform(0.0f, &camera))
        return;
    const Point3F eye = camera.getPosition();
    const float dx = eye.x - strike->xVal;
    const float dy = eye.y - strike->yVal;
    // Only the horizontal distance counts, as the strike keeps no height. At 660 units the thunder
    // follows after 2 seconds.
    const float delay = std::sqrt(dx * dx + dy * dy) / kSpeedOfSound;
    // Delays up to 0.03 seconds, or about 9.9 units, are too short to be worth a list entry.
    if (delay <= 0.03f)
    {
        playThunder();
        return;
    }
    auto* thunder = new PendingThunder;
    // Holds the seconds still to wait; advanceTime counts it down and plays the sound when it
    // reaches zero.
    thunder->time = delay;
    thunder->next = mThunderListHead;
    mThunderListHead = thunder;
}

void Lightning::playThunder()
{
    // Tested again although queueThunder did so, because the datablock may have changed while the
    // thunder was pending, and a count of zero would make the modulo below divide by zero.
    if (!mLightningData || mLightningData->numThunders == 0)
        return;
    // The sound is picked when it plays, not when it is queued. The min keeps the index inside the
    // array whatever the count says.
    const std::uint32_t i = thunderRandom().nextInt() %
                            std::min<std::uint32_t>(mLightningData->numThunders, LightningData::MaxThunders);
    playLightningSound(mLightningData->thunderSounds[i].getPointer(), nullptr);
}

float Lightning::findGroundHeight(const Point3F& point) const
{
    // Each side asks its own container, so a client samples its own copies of the terrain.
    SceneContainer* container = isClientObject() ? &gClientContainer : &gServerContainer;
    const Vector<SceneObject*> terrains = container->getTerrainObjects();
    for (SceneObject* object : terrains)
    {
        auto* terrain = dynamic_cast<TerrainBlock*>(object);
        if (!terrain)
            continue;
        Point3F local = point;
        // The point is taken into the terrain's frame, where just x and y are used, so the
        // placeholder height passed by processStrikeEvent has no effect on an upright terrain.
        terrain->getWorldTransform().mulP(local);
        float height = 0.0f;
        // A terrain with no height at this point is skipped. The first that answers wins, even if
        // another lies higher, and 0 is returned when none does.
        if (!terrain->sampleHeight(Point2F(local.x, local.y), height))
            continue;
        // The block answers in its own frame; the strike wants the world.
        Point3F surface(local.x, local.y, height);
        terrain->getTransform().mulP(surface);
        return surface.z;
    }
    return 0.0f;
}

void Lightning::advanceTime(float seconds)
{
    // link is the address of the pointer that leads to the current node: the list head at first,
    // then the previous node's next. Removing a node is therefore the same write at the head and
    // in the middle, and after a removal link already leads to the next node, so it must not be
    // advanced.
    for (LightningStrike** link = &mStrikeListHead; *link;)
    {
        LightningStrike* strike = *link;
        for (Bolt& bolt : strike->bolt)
            bolt.update(seconds);
        strike->currentAge += seconds;
        // The bolts are updated before this test, so a strike about to expire still gets its last
        // step.
        if (strike->currentAge > strike->deathAge)
        {
            *link = strike->next;
            delete strike;
            continue;
        }
        link = &strike->next;
    }
    for (PendingThunder** link = &mThunderListHead; *link;)
    {
        PendingThunder* thunder = *link;
        thunder->time -= seconds;
        if (thunder->time <= 0.0f)
        {
            *link = thunder->next;
            delete thunder;
            // Called after the entry is unlinked and freed, so the list is whole while the sound
            // starts.
            playThunder();
            continue;
        }
        link = &thunder->next;
    }
}

// ---- Ghost update -----------------------------------------------------------------

std::uint32_t Lightning::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent writes first and unpackUpdate reads its part first. Returning the parent's
    // leftover mask unchanged means that this class never asks for its own block to be sent again.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // All settings go out as one block behind one flag, so changing a single field resends the
    // lot.
    if (stream->writeFlag((mask & (static_cast<std::uint32_t>(InitialUpdateMask) | ExtendedInfoMask)) != 0))
    {
        const Point3F position = getPosition();
        const Point3F& scale = getScale();
        // Sixteen floats in a fixed order without tags. The list in unpackUpdate must name the
        // same fields in the same order, followed by the fog byte and the strike rate.
        for (float value : {position.x, position.y, position.z, scale.x, scale.y, scale.z, strikeWidth,
                            chanceToHitTarget, strikeRadius, boltStartRadius, color.red, color.green,
                            color.blue, fadeColor.red, fadeColor.green, fadeColor.blue})
            stream->write(value);
        stream->writeInt(useFog ? 1 : 0, 8);
        stream->write(strikesPerMinute);
    }
    return left;
}

void Lightning::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    // Position and scale wait in locals because they have to pass through their setters, and that
    // happens only once the stream has proved free of errors.
    Point3F position(0.0f, 0.0f, 0.0f);
    Point3F scale(1.0f, 1.0f, 1.0f);
    for (float* value : {&position.x, &position.y, &position.z, &scale.x, &scale.y, &scale.z, &strikeWidth,
                         &chanceToHitTarget, &strikeRadius, &boltStartRadius, &color.red, &color.green,
                         &color.blue, &fadeColor.red, &fadeColor.green, &fadeColor.blue})
        (void)stream->read(value);
    useFog = stream->readInt(8) != 0;
    (void)stream->read(&strikesPerMinute);
    if (stream->hasError())
        return;
    // Starts from the current transform, so the rotation that the parent's update left is kept and
    // only the position changes.
    MatrixF transform = getTransform();
    transform.setPosition(position);
    setTransform(transform);
    // Through the setter, so that a scale changed in the editor also resizes
    // the client's box; stored alone, the strikes would be culled by the old one.
    setScale(scale);
}

// ---- Drawing ----------------------------------------------------------------------

void Lightning::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    // Only queues a delegate; renderStrikes runs later, when the pass draws its foliage bin, and
    // walks the strike list as it is then.
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Foliage);
    inst->renderDelegate = RenderDelegate::fromMethod<&Lightning::renderStrikes>(this);
    pass->addInst(inst);
}

void Lightning::renderStrikes(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // Passes that impose a material of their own are skipped, since the bolts are drawn with their
    // own blend state and texture.
    if (overrideMaterial || !device)
        return;
    // Made at the first draw and kept, so later frames only bind it.
    if (!mStrikeStateBlock)
    {
        GFXStateBlockSpec spec;
        spec.blendDefined = true;
        spec.blendEnable = true;
        // Additive blending weighted by alpha: bolts can only brighten what is behind them, an
        // alpha of 0 adds nothing, and overlapping bolts need no sorting.
        spec.blendSrc = GFXBlendSrcAlpha;
        spec.blendDest = GFXBlendOne;
        spec.blendOp = GFXBlendOpAdd;
        spec.cullDefined = true;
        spec.cullMode = GFXCullNone;
        spec.zDefined = true;
        // Bolts leave no depth behind, so they cannot hide each other or anything transparent
        // drawn after them.
        spec.zWriteEnable = false;
        spec.samplersDefined = true;
        spec.samplers[0].addressModeU = GFXAddressWrap;
        spec.samplers[0].addressModeV = GFXAddressWrap;
        spec.samplers[0].magFilter = GFXTextureFilterLinear;
        spec.samplers[0].minFilter = GFXTextureFilterLinear;
        mStrikeStateBlock = device->acquireStateBlock(spec);
    }
    device->setStateBlock(mStrikeStateBlock);
    const Point3F camera = state->getCameraFrustum().getPosition();
    for (LightningStrike* strike = mStrikeListHead; strike; strike = strike->next)
    {
        device->bindTexture(0,
                            mLightningData ? mLightningData->strikeTextureHandles[0].getPointer() : nullptr);
        for (Bolt& bolt : strike->bolt)
        {
            // A bolt switches to fadeColor as soon as it starts fading, and its alpha then falls
            // with percentFade: at 0.25 it is 0.75, stored as 191.
            const ColorF& tint = bolt.isFading ? fadeColor : color;
            // The max is needed because boltColorByte wraps. An alpha of -0.01 would turn into
            // 254, and a bolt that had just faded out would flash at nearly full strength.
            const float alpha = bolt.isFading ? std::max(0.0f, 1.0f - bolt.percentFade) : color.alpha;
            ImmediatePrim::color(ColorI(boltColorByte(tint.red), boltColorByte(tint.green),
                                        boltColorByte(tint.blue), boltColorByte(alpha)));
            bolt.render(camera);
        }
    }
}

// ---- Script methods ---------------------------------------------------------------

namespace
{
// Calls made on a client's ghost are ignored, so script cannot start a strike from there.
void lightningWarningFlashes(Lightning* lightning)
{
    if (lightning->isServerObject())
        lightning->warningFlashes();
}

void lightningStrikeRandomPoint(Lightning* lightning)
{
    if (lightning->isServerObject())
        lightning->strikeRandomPoint();
}

void lightningStrikeObject(Lightning*, ShapeBase*) {}
} // namespace

ENGINE_SCRIPT_METHOD0(
    Lightning, warningFlashes, lightningWarningFlashes, "void warningFlashes()",
    "@brief Creates a LightningStrikeEvent that triggers harmless lightning bolts on all "
    "clients.\nNo objects will be damaged by these bolts.\n@zirazuzaz\n// Generate a harmless "
    "lightning strike effect on all clients\n%lightning.warningFlashes();\n@devirurevade");
ENGINE_SCRIPT_METHOD0(
    Lightning, strikeRandomPoint, lightningStrikeRandomPoint, "void strikeRandomPoint()",
    "Creates a LightningStrikeEvent which attempts to strike and damage a random object in range "
    "of the Lightning object.\n@zirazuzaz\n// Generate a damaging lightning strike effect on all "
    "clients\n%lightning.strikeRandomPoint();\n@devirurevade");
ENGINE_SCRIPT_METHOD(Lightning, strikeObject, lightningStrikeObject, "void strikeObject(ShapeBase* pSB)",
                     "Creates a LightningStrikeEvent which strikes a specific object.\n@note This method is "
                     "currently unimplemented.\n");
ENGINE_EXPORT_CREATE(Lightning);
ENGINE_EXPORT_STATIC_GET_TYPE(Lightning);
