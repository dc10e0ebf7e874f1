// The splash datablock (fields, network form, preload) and the splash
// itself: its emitters and explosion, its rings and its lifetime.
#include "qnr/fx/splash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameConnection.h"

namespace
{
// Plays a short client-side water effect from a datablock that travels over the network.
// SplashData is packed with block ids in place of pointers, and preload turns those ids back into
// datablocks once they can be looked up. Splash::onAdd then draws a random lifetime, starts the
// emitters and an optional explosion, and joins the scene. Two clocks drive it from there:
// processTick counts milliseconds to decide when the splash is dead and when it is deleted, while
// advanceTime moves, colours and ejects rings by frame time. They meet in mDead, which stops new
// rings and changes how the remaining ones move.
constexpr const char* kSplashDataDoc =
    "@brief Acts as the physical point in space in white a Splash is created from.\n@ingroup FX\n";
constexpr const char* kSplashDoc = "@brief Manages the ring used for a Splash effect.\n@ingroup FX\n";

// Added to each ring point's vertical velocity per second, so negative means down along z.
constexpr float kSplashGravity = -9.8f;

/// A value in [base - variance, base + variance] from the global generator.
std::int32_t drawSplashVariance(std::int32_t base, std::int32_t variance)
{
    // Drawn before the variance is tested, so a call uses up one random number even when the
    // result is fixed, and later draws do not shift with the variance.
    const std::uint32_t r = globalRandom.nextInt();
    if (variance <= 0)
        return base;
    // With base 100 and variance 10 the span is 21, the remainder is 0 to 20 and the result 90 to
    // 110. Doubling in unsigned arithmetic keeps the largest variance within 32 bits.
    const auto span = static_cast<std::uint32_t>(variance) * 2u + 1u;
    // In 64 bits: a received base and variance near the int range's ends
    // would overflow the sum.
    const std::int64_t value = std::int64_t{base} + std::int64_t{r % span} - std::int64_t{variance};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

/// A colour channel as the byte the network form carries.
std::int32_t splashColorByte(float channel)
{
    // A NaN or infinite channel becomes 0, because converting it to an integer would be undefined.
    const float clamped = std::isfinite(channel) ? std::clamp(channel, 0.0f, 1.0f) : 0.0f;
    // Adding a half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, which unpackData
    // reads back as about 0.502.
    return static_cast<std::int32_t>(clamped * 255.0f + 0.5f);
}

// Sends a datablock by id, since a pointer means nothing on the other machine. A null block is a
// single false bit. A present one must have an id inside the datablock range, because only that
// range is encoded.
void writeSplashBlockRef(BitStream* stream, const SimObject* block)
{
    if (stream->writeFlag(block != nullptr))
        stream->writeRangedValue(block->getId(), Sim::DataBlockObjectIdFirst, Sim::DataBlockObjectIdLast);
}

// Leaves id untouched when the flag is false. preload takes an id of 0 to mean that no block was
// named.
void readSplashBlockRef(BitStream* stream, std::int32_t& id)
{
    if (stream->readFlag())
        id = static_cast<std::int32_t>(
            stream->readRangedValue(Sim::DataBlockObjectIdFirst, Sim::DataBlockObjectIdLast));
}
} // namespace

std::int32_t TypeSplashDataRef = -1;
std::int32_t TypeSplashRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SplashData> gTypeSplashDataRef(&TypeSplashDataRef, "TypeSplashDataRef");
SimObjectRefConsoleBaseType<Splash> gTypeSplashRef(&TypeSplashRef, "TypeSplashRef");
} // namespace

// ---- SplashData ---------------------------------------------------------------------

ConcreteClassRep<SplashData> SplashData::sClassRep("SplashData", "TypeSplashData", &GameBaseData::sClassRep,
                                                   "", kSplashDataDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* SplashData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SplashData, _Private::_ConcreteClassBase<SplashData>>>
        sType("SplashData", &EngineExportScope::root(), kSplashDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SplashData::getType() const
{
    return staticGetType();
}

SplashData::SplashData()
{
    // Colour keys that a script leaves unset stay opaque white, so they do not tint or hide a
    // ring.
    for (ColorF& color : colors)
        color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
}

void SplashData::initPersistFields()
{
    using D = SplashData;
    // Held as a weak reference to the track: a sound datablock deleted while
    // the splash datablock lives must not leave it pointing at freed memory.
    addTypedField("soundProfile", TypeSFXTrackName, fieldOffset(&D::soundProfile),
                  "SFXProfile effect to play.\n");
    addTypedField("scale", TypePoint3F, fieldOffset(&D::scale),
                  "The scale of this splashing effect, defined as the F32 points X, Y, Z.\n");
    // Scripts fill these pointers directly. On a receiving client they arrive as ids in
    // emitterIdList instead, and preload fills the pointers from there.
    addTypedField("emitter", ConcreteClassRep<ParticleEmitterData>::getTypeId(), fieldOffset(&D::emitterList),
                  NumEmitters, "List of particle emitters to create at the point of this Splash effect.\n");
    addTypedField("delayMS", TypeS32, fieldOffset(&D::delayMS),
                  "Time to delay, in milliseconds, before actually starting this effect.\n");
    addTypedField("delayVariance", TypeS32, fieldOffset(&D::delayVariance), "Time variance for delayMS.\n");
    addTypedField("lifetimeMS", TypeS32, fieldOffset(&D::lifetimeMS),
                  "Lifetime for this effect, in milliseconds.\n");
    addTypedField("lifetimeVariance", TypeS32, fieldOffset(&D::lifetimeVariance),
                  "Time variance for lifetimeMS.\n");
    addTypedField("width", TypeF32, fieldOffset(&D::width),
                  "Width for the X and Y coordinates to create this effect within.");
    addTypedField("numSegments", TypeS32, fieldOffset(&D::numSegments),
                  "Number of ejection points in the splash ring.\n");
    addTypedField("velocity", TypeF32, fieldOffset(&D::velocity),
                  "Velocity for the splash effect to travel.\n");
    addTypedField("height", TypeF32, fieldOffset(&D::height), "Height for the splash to reach.\n");
    addTypedField("acceleration", TypeF32, fieldOffset(&D::acceleration),
                  "Constant acceleration value to place upon the splash effect.\n");
    addTypedField(
        "times", TypeF32, fieldOffset(&D::times), NumTimeKeys,
        "Times to transition through the splash effect. Up to 4 allowed. Values are 0.0 - 1.0, and "
        "corrispond to the life of the particle where 0 is first created and 1 is end of lifespace.\n");
    // Channels outside 0 to 1 can be stored here, but packData clamps them, so a client that
    // receives the datablock sees the clamped colour.
    addTypedField(
        "colors", TypeColorF, fieldOffset(&D::colors), NumTimeKeys,
        "Color values to set the splash effect, rgba. Up to 4 allowed. Will transition through colors "
        "based on values set in the times value. Example: colors[0] = \"0.6 1.0 1.0 0.5\".\n");
    addTypedField("texture", TypeFilename, fieldOffset(&D::textureName), NumTextures,
                  "Imagemap file to use as the texture for the splash effect.\n");
    addTypedField("texWrap", TypeF32, fieldOffset(&D::texWrap),
                  "Amount to wrap the texture around the splash ring, 0.0f - 1.0f.\n");
    addTypedField("texFactor", TypeF32, fieldOffset(&D::texFactor),
                  "Factor in which to apply the texture to the splash ring, 0.0f - 1.0f.\n");
    addTypedField("ejectionFreq", TypeF32, fieldOffset(&D::ejectionFreq),
                  "Frequency in which to emit splash rings.\n");
    addTypedField("ejectionAngle", TypeF32, fieldOffset(&D::ejectionAngle),
                  "Rotational angle to create a splash ring.\n");
    addTypedField("ringLifetime", TypeF32, fieldOffset(&D::ringLifetime),
                  "Lifetime, in milliseconds, for a splash ring.\n");
    addTypedField("startRadius", TypeF32, fieldOffset(&D::startRadius),
                  "Starting radius size of a splash ring.\n");
    addTypedField("explosion", ConcreteClassRep<ExplosionData>::getTypeId(), fieldOffset(&D::explosion),
                  "ExplosionData object to create at the creation position of this splash effect.\n");
    Parent::initPersistFields();
}

// Resolves what unpackData could only store as ids. Emitters and textures are needed for display
// alone and are handled on the client, while the explosion is looked up on both sides. A reference
// that cannot be resolved is logged and left null, and loading still succeeds, so later code must
// test these pointers.
bool SplashData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    if (!server)
    {
        for (std::int32_t i = 0; i < NumEmitters; ++i)
        {
            // A pointer already set wins over the id, so a repeated preload does no second lookup.
            if (emitterList[i] || emitterIdList[i] == 0)
                continue;
            // The cast turns an id that belongs to another kind of object into null, so it is
            // reported like a missing one.
            emitterList[i] =
                dynamic_cast<ParticleEmitterData*>(Sim::lookupObjectById(SimObjectId(emitterIdList[i])));
            if (!emitterList[i])
                Con::errorLine("SplashData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x%x",
                               static_cast<std::uint32_t>(emitterIdList[i]));
        }
        for (std::int32_t i = 0; i < NumTextures; ++i)
        {
            // Unnamed textures are skipped, and so is loading as a whole when there is no graphics
            // device.
            if (textureName[i].isNull() || !*textureName[i].c_str() || !GFXDevice::get())
                continue;
            char description[128];
            std::snprintf(description, sizeof(description), "%s() - textureHandle[%d] (line %d)",
                          "SplashData::preload", static_cast<int>(i), 285);
            (void)textureHandle[i].setFromFile(textureName[i].c_str(), &GFXDefaultStaticDiffuseProfile,
                                               description);
        }
    }
    if (!explosion && explosionId != 0)
    {
        explosion = dynamic_cast<ExplosionData*>(Sim::lookupObjectById(SimObjectId(explosionId)));
        if (!explosion)
            Con::errorLine("SplashData::preload: Invalid packet, bad datablockId(explosion): %d",
                           explosionId);
    }
    return true;
}

// The order and width of these writes are the format: unpackData must read the same fields in the
// same order, so a change here needs its twin there.
void SplashData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(scale.x);
    stream->write(scale.y);
    stream->write(scale.z);
    stream->write(delayMS);
    stream->write(delayVariance);
    stream->write(lifetimeMS);
    stream->write(lifetimeVariance);
    stream->write(width);
    stream->write(numSegments);
    for (float value : {velocity, height, acceleration, texWrap, texFactor, ejectionFreq, ejectionAngle,
                        ringLifetime, startRadius})
        stream->write(value);
    // The explosion goes before the emitters, and each emitter slot writes its flag even when
    // empty, so the reader can keep slot numbers aligned.
    writeSplashBlockRef(stream, explosion);
    for (const ParticleEmitterData* emitter : emitterList)
        writeSplashBlockRef(stream, emitter);
    // Four channels of 8 bits make 32 bits per key, at the price of rounding to steps of 1/255.
    for (const ColorF& color : colors)
        for (float channel : {color.red, color.green, color.blue, color.alpha})
            stream->writeInt(splashColorByte(channel), 8);
    for (float time : times)
        stream->write(time);
    // A null name is sent as an empty string so that each texture slot still takes its place in
    // the stream.
    for (const InternedString& name : textureName)
        stream->writeString(name.isNull() ? "" : name.c_str());
}

void SplashData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    (void)stream->read(&scale.x);
    (void)stream->read(&scale.y);
    (void)stream->read(&scale.z);
    (void)stream->read(&delayMS);
    (void)stream->read(&delayVariance);
    (void)stream->read(&lifetimeMS);
    (void)stream->read(&lifetimeVariance);
    (void)stream->read(&width);
    (void)stream->read(&numSegments);
    // The ring size decides an allocation per ring: a hostile value stays bounded.
    if (numSegments < 0 || numSegments > MaxSegments)
    {
        Con::warnLine("SplashData::unpackData: numSegments %d outside 0..%d, clamped", numSegments,
                      MaxSegments);
        // Limits the received count before anything uses it. makeRing clamps again, because a
        // value set by script does not pass through here.
        numSegments = std::clamp(numSegments, 0, MaxSegments);
    }
    for (float* value : {&velocity, &height, &acceleration, &texWrap, &texFactor, &ejectionFreq,
                         &ejectionAngle, &ringLifetime, &startRadius})
        (void)stream->read(value);
    // Only ids are stored at this point. The blocks they name may not have arrived yet, so the
    // lookup is left to preload.
    readSplashBlockRef(stream, explosionId);
    for (std::int32_t& id : emitterIdList)
        readSplashBlockRef(stream, id);
    for (ColorF& color : colors)
        for (float* channel : {&color.red, &color.green, &color.blue, &color.alpha})
            *channel = static_cast<float>(stream->readInt(8) & 0xFF) / 255.0f;
    for (float& time : times)
        (void)stream->read(&time);
    for (InternedString& name : textureName)
    {
        // Zeroed for each name, so a read that yields nothing leaves an empty string instead of
        // the previous texture's name.
        char text[256] = {};
        (void)stream->readString(text);
        name = StringTable::get().insert(text);
    }
}

ENGINE_EXPORT_CREATE(SplashData);
ENGINE_EXPORT_STATIC_GET_TYPE(SplashData);

// ---- Splash -------------------------------------------------------------------------

ConcreteClassRep<Splash> Splash::sClassRep("Splash", "TypeSplash", &GameBase::sClassRep, "", kSplashDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Splash::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Splash, _Private::_ConcreteClassBase<Splash>>> sType(
        "Splash", &EngineExportScope::root(), kSplashDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Splash::getType() const
{
    return staticGetType();
}

Splash::Splash()
{
    // A client object, never ghosted.
    mNetFlags |= ClientGhost;
}

Splash::~Splash() = default;

// Only stores the values. Rings, emitters and the explosion start from getPosition(), so the
// caller must also place the object itself. The velocity is passed on to the emitters in
// advanceTime.
void Splash::setInitialState(const Point3F& position, const Point3F& velocity, float fade)
{
    mInitialPosition = position;
    mInitialVelocity = velocity;
    mFade = fade;
}

// Returns null for an index out of range, for a slot onAdd left empty and for an emitter that has
// since been deleted.
ParticleEmitter* Splash::getEmitter(std::int32_t index) const
{
    return index >= 0 && index < SplashData::NumEmitters ? mEmitters[index].getPointer() : nullptr;
}

bool Splash::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Tested before the parent is called, so a null or foreign datablock is refused with nothing
    // changed. mSplashData is set only once the parent has accepted the block too.
    auto* splashData = dynamic_cast<SplashData*>(data);
    if (!splashData || !Parent::onNewDataBlock(data, reload))
        return false;
    mSplashData = splashData;
    return true;
}

// Needs a datablock set beforehand and a connection to a server. The connection is checked first,
// so without one the parent never registers the object. Everything that can make the splash fail
// comes before the emitters and explosion are created, so a refused splash leaves none of them
// behind.
bool Splash::onAdd()
{
    GameConnection* toServer = GameConnection::getConnectionToServer();
    if (!toServer || !Parent::onAdd())
        return false;
    if (!mSplashData)
    {
        Con::errorLine("Splash::onAdd - Fail - No datablock");
        return false;
    }
    const SplashData& data = *mSplashData;
    mDelayMS = drawSplashVariance(data.delayMS, data.delayVariance);
    // A large variance can draw a negative lifetime. It is raised to 0 before the cast, since -5
    // as an unsigned number would keep the splash going for weeks.
    mEndingMS =
        static_cast<std::uint32_t>(std::max(0, drawSplashVariance(data.lifetimeMS, data.lifetimeVariance)));
    // Starts with one full period saved up, so the first frame ejects a ring at once. At a
    // frequency of 5 that is 0.2 seconds, and 5 * 0.2 is already 1.
    mEjectionAccumulator = data.ejectionFreq > 0.0f ? 1.0f / data.ejectionFreq : 0.0f;

    for (std::int32_t i = 0; i < SplashData::NumEmitters; ++i)
    {
        if (!data.emitterList[i])
            continue;
        // The emitter gets its datablock before it is registered. If registration fails it is
        // still owned here and is deleted, its slot stays empty and the splash goes on without it.
        auto* emitter = new ParticleEmitter;
        (void)emitter->onNewDataBlock(data.emitterList[i], false);
        if (!emitter->addToSim())
        {
            const char* name = data.getName().c_str();
            Con::warnLine("Could not register emitter for particle of class: %s", name ? name : "");
            delete emitter;
            continue;
        }
        // Only a weak reference is kept, so an emitter that goes away on its own reads back as
        // null.
        mEmitters[i] = emitter;
    }

    if (data.explosion)
    {
        // Placed and given its initial state before it is registered, so it is already in position
        // when it starts. No pointer to it is kept: once registered it lives independently of the
        // splash, and only a failed registration is cleaned up here.
        auto* explosion = new Explosion;
        (void)explosion->onNewDataBlock(data.explosion, false);
        MatrixF transform = getTransform();
        transform.setPosition(getPosition());
        explosion->setTransform(transform);
        explosion->setPosition(getPosition());
        explosion->setInitialState(getPosition(), Point3F(0.0f, 0.0f, 1.0f), 1.0f);
        if (!explosion->addToSim())
            delete explosion;
    }

    // The object box must be set before the world box is updated from it, and both before the
    // splash enters the scene.
    setObjBox(Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f)));
    updateWorldBox();
    addToScene();
    toServer->addObject(this);
    return true;
}

void Splash::onRemove()
{
    for (WeakRefPtr<ParticleEmitter>& emitter : mEmitters)
    {
        // Emitters are told to retire once empty rather than deleted, so particles already in the
        // air can finish after the splash has gone.
        if (ParticleEmitter* live = emitter.getPointer())
            live->retireWhenEmpty();
        emitter = nullptr;
    }
    mRings.clear();
    removeFromScene();
    Parent::onRemove();
}

void Splash::processTick(const Move*)
{
    // One tick stands for 32 milliseconds. With a lifetime of 100 the splash turns dead on the
    // fourth tick, at 128.
    mCurrentMS += 32;
    if (mCurrentMS < mEndingMS)
        return;
    mDead = true;
    // ringLifetime is in seconds, so it is scaled to milliseconds here. The object stays for about
    // one ring lifetime more, so that late rings can play out: ending at 100 with a ring lifetime
    // of 1 gives 1100, reached at tick 35 (1120). Doubles keep a large ring lifetime from wrapping
    // round.
    const double ringsOver = static_cast<double>(mEndingMS) +
                             (mSplashData ? static_cast<double>(mSplashData->ringLifetime) * 1000.0 : 0.0);
    if (static_cast<double>(mCurrentMS) >= ringsOver)
        deleteObject();
}

// Runs the visible part of the effect once per frame. The datablock test here covers updateColors,
// updateRings and ejectRings, which use mSplashData without testing it. New rings are ejected
// after the existing ones have moved, because ejectRings gives them their own share of the frame
// and they would otherwise move twice.
void Splash::advanceTime(float seconds)
{
    if (seconds == 0.0f || !mSplashData)
        return;
    mElapsedTime += seconds;
    updateColors();
    const Point3F position = getPosition();
    // Fractions are cut off, so a frame of 0.0167 seconds counts as 16. Negative time becomes 0,
    // as it could not be converted to an unsigned number.
    const auto milliseconds = static_cast<std::uint32_t>(std::max(0.0f, seconds * 1000.0f));
    for (WeakRefPtr<ParticleEmitter>& emitter : mEmitters)
        if (ParticleEmitter* live = emitter.getPointer())
            live->emitAlongPath(position, position, mInitialVelocity, Point3F(0.0f, 0.0f, 0.0f),
                                milliseconds);
    updateRings(seconds);
    if (!mDead)
        ejectRings(seconds);
}

// Blends each ring's colour between the two time keys around its age, taken as a fraction of its
// lifetime. The age is the one from before this frame's step, as updateRings runs afterwards. A
// ring older than the last key keeps the colour it had.
void Splash::updateColors()
{
    const SplashData& data = *mSplashData;
    for (Ring& ring : mRings)
    {
        // Written as a negated test so that a NaN lifetime is skipped along with zero and negative
        // ones, before the division below.
        if (!(ring.lifetime > 0.0f))
            continue;
        const float a = ring.elapsed / ring.lifetime;
        for (std::int32_t i = 1; i < SplashData::NumTimeKeys; ++i)
        {
            // The first key at or past the age ends the search, so the times are expected in
            // ascending order.
            if (!(data.times[i] >= a))
                continue;
            const float span = data.times[i] - data.times[i - 1];
            // Two keys at the same time would divide by zero. In that case the later key's colour
            // is taken outright.
            if (span > 0.0f)
            {
                // With keys at 0 and 0.5 and an age of 0.25, f is 0.5 and the ring shows an even
                // mix of both colours.
                const float f = (a - data.times[i - 1]) / span;
                const ColorF& from = data.colors[i - 1];
                const ColorF& to = data.colors[i];
                ring.color =
                    ColorF(from.red * (1.0f - f) + to.red * f, from.green * (1.0f - f) + to.green * f,
                           from.blue * (1.0f - f) + to.blue * f, from.alpha * (1.0f - f) + to.alpha * f);
            }
            else
                ring.color = data.colors[i];
            break;
        }
    }
}

void Splash::updateRings(float seconds)
{
    for (auto it = mRings.begin(); it != mRings.end();)
    {
        it->elapsed += seconds;
        // A ring is removed as soon as its age reaches its lifetime. The negated form also removes
        // one whose lifetime is NaN, which would otherwise stay for good.
        if (!(it->elapsed < it->lifetime))
        {
            // erase returns the element after the removed one, so the loop must not step forward
            // as well or it would skip a ring.
            it = mRings.erase(it);
            continue;
        }
        advanceRing(*it, seconds);
        ++it;
    }
}

// Turns saved-up time into whole rings. The accumulator carries the unused fraction to the next
// frame, which keeps the average rate independent of the frame rate.
void Splash::ejectRings(float seconds)
{
    const float frequency = mSplashData->ejectionFreq;
    if (!(frequency > 0.0f))
        return;
    mEjectionAccumulator += seconds;
    const double due = static_cast<double>(frequency) * static_cast<double>(mEjectionAccumulator);
    // A frame's rings past the cap are dropped with their time, so an
    // enormous or infinite frequency stays a bounded step.
    if (!(due >= 1.0))
        return;
    // Capped while still a double, because converting an infinite or huge count to an integer
    // would be undefined.
    const double capped = std::min(due, static_cast<double>(MaxRings));
    const auto count = static_cast<std::int32_t>(capped);
    // At frequency 10 with 0.25 seconds saved, due is 2.5: two rings are made and 0.25 - 2 / 10 =
    // 0.05 seconds carry over.
    mEjectionAccumulator = due > capped ? 0.0f : mEjectionAccumulator - static_cast<float>(count) / frequency;
    // The rings of one frame are spread over it: the earliest made is the
    // furthest along.
    for (std::int32_t k = count - 1; k >= 0 && mRings.size() < MaxRings; --k)
    {
        Ring ring = makeRing();
        // Continuing that case with a frame of 0.2 seconds, the first ring is moved on by 1/2 *
        // 0.2 + 0.05 = 0.15 seconds and the second by 0.05. Only the points move: the age of both
        // starts at 0.
        advanceRing(ring, static_cast<float>(k) / static_cast<float>(count) * seconds + mEjectionAccumulator);
        mRings.push_back(std::move(ring));
    }
}

// Builds a ring at the splash's present position without adding it to mRings. The caller moves it
// to its place in the frame and stores it.
Splash::Ring Splash::makeRing() const
{
    const SplashData& data = *mSplashData;
    Ring ring;
    // One more than the segment count, so there is at least one point and the division for phi
    // cannot be by zero. With 3 segments there are 4 points, 90 degrees apart, and the first is
    // not repeated at the end.
    const std::int32_t points = std::clamp(data.numSegments, 0, SplashData::MaxSegments) + 1;
    const float theta = data.ejectionAngle * std::numbers::pi_v<float> / 180.0f;
    const Point3F center = getPosition();
    ring.points.resize(static_cast<std::size_t>(points));
    for (std::int32_t i = 0; i < points; ++i)
    {
        const float phi =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(points);
        RingPoint& point = ring.points[static_cast<std::size_t>(i)];
        point.position = center + Point3F(-std::cos(phi), std::sin(phi), 0.0f) * data.startRadius;
        // The direction has length 1, so data.velocity is the launch speed. An ejection angle of 0
        // sends the points straight up, and 90 leaves no upward part.
        point.velocity =
            Point3F(-std::sin(phi) * std::sin(theta), -std::cos(phi) * std::sin(theta), std::cos(theta)) *
            data.velocity;
    }
    ring.color = data.colors[0];
    ring.lifetime = data.ringLifetime;
    ring.elapsed = 0.0f;
    // Uses the fraction of the current second, so the value varies from ring to ring over time: at
    // 2.25 seconds with a factor of 0.5 it is 0.125. Rings made in the same frame share it.
    ring.v = std::fmod(mElapsedTime, 1.0f) * data.texFactor;
    return ring;
}

// Moves a ring's points and leaves its age alone, which updateRings keeps. It serves both the
// per-frame step and the head start of new rings.
void Splash::advanceRing(Ring& ring, float seconds) const
{
    const float acceleration = mSplashData->acceleration;
    for (RingPoint& point : ring.points)
    {
        // The datablock's acceleration acts only once the splash is dead, along each point's
        // present direction of travel. A negative value slows the points.
        if (mDead)
        {
            Point3F direction = point.velocity;
            // A point at rest has no direction, and normalizing a zero vector would have no
            // meaningful result.
            if (direction.lenSquared() > 0.0f)
            {
                direction.normalize();
                point.velocity += direction * (acceleration * seconds);
            }
        }
        // Gravity changes the velocity before the position uses it. Rising at 5 for 0.1 seconds, a
        // point slows to 4.02 and climbs 0.402.
        point.velocity.z += kSplashGravity * seconds;
        point.position += point.velocity * seconds;
    }
}

// The start position goes out with the initial update only. Any later update adds one false bit to
// what the parent writes. The initial velocity and fade are not sent.
std::uint32_t Splash::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & InitialUpdateMask) != 0))
    {
        stream->write(mInitialPosition.x);
        stream->write(mInitialPosition.y);
        stream->write(mInitialPosition.z);
    }
    return left;
}

void Splash::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        (void)stream->read(&mInitialPosition.x);
        (void)stream->read(&mInitialPosition.y);
        (void)stream->read(&mInitialPosition.z);
        // Moves the object as well as storing the value, since rings and emitters work from
        // getPosition().
        setPosition(mInitialPosition);
    }
}

ENGINE_EXPORT_CREATE(Splash);
ENGINE_EXPORT_STATIC_GET_TYPE(Splash);
