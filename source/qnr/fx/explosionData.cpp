// The explosion datablock: fields, validation, resolution of received ids,
// the network form and the loading of the shape, sound and burst emitter.
#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "qnr/shapes/debris.h"
#include "qnr/fx/effectStream.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/dataBlockId.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Passed to both the console class rep and the engine type below, so the two describe the class
// with the same text.
constexpr const char* kExplosionDataDoc = "@brief Defines the attributes of an Explosion: particleEmitters, "
                                          "debris, lighting and camera shake effects.\n@ingroup FX\n";

// Widths of the network form.
constexpr std::int32_t kBurstDensityBits = 14;
// (1 << 14) - 1 = 16383, the largest burst the 14 bits can hold. clampToWireWidths limits
// particleDensity to it, so changing the bit width moves the limit as well.
constexpr std::int32_t kMaxBurstDensity = (1 << kBurstDensityBits) - 1;
// Scale components travel in hundredths, so 16 bits reach 65535 / 100 = 655.35.
constexpr std::int32_t kExplosionScaleBits = 16;
// The play speed travels in twentieths. The minimum of 0.05 that validate enforces is therefore
// one step, the smallest speed that does not arrive as 0.
constexpr std::int32_t kExplosionPlaySpeedBits = 14;
// Whole degrees: 8 bits reach 255, enough for the 180 that validate allows as the largest tilt.
constexpr std::int32_t kDebrisThetaBits = 8;
// One bit wider than the tilt, because a turn may be 360 and 8 bits stop at 255.
constexpr std::int32_t kDebrisPhiBits = 9;
// 10 bits reach 1023, which covers the limit of 1000 that validate puts on the debris count and
// its variance. Raising that limit past 1023 needs a wider field here.
constexpr std::int32_t kExplosionDebrisCountBits = 10;
// Speeds travel in tenths, so the largest permitted variance, 1000, is sent as 10000 and fits
// below 16383.
constexpr std::int32_t kExplosionDebrisVelocityBits = 14;
// Used for the delay, the lifetime and their variances, each sent in units of 32 ms.
constexpr std::int32_t kExplosionTimeBits = 16;
// The count runs up to KeyCount = 4, which is binary 100 and so takes three bits. The field can
// also express 5 to 7, which is why the reader limits it.
constexpr std::int32_t kExplosionKeyCountBits = 3;
// Key times from 0 to 1 map onto 0 .. 255, so both ends of the life survive the trip exactly.
constexpr std::int32_t kExplosionKeyTimeBits = 8;
// Key sizes travel in hundredths, like the shape scale but in two bits less.
constexpr std::int32_t kExplosionKeySizeBits = 14;
constexpr std::int32_t kExplosionLightBits = 8;
// A colour channel from 0 to 1 maps onto 0 .. 127, the full range of 7 bits.
constexpr std::int32_t kExplosionColorBits = 7;
/// Light radii and brightness travel in steps of this / 255.
constexpr float kExplosionLightRange = 20.0f;

// The name goes into "%s" arguments, where a null pointer would be undefined behaviour, so an
// object without a name string yields "".
const char* explosionDataName(const SimObject* object)
{
    const char* name = object->getName().c_str();
    return name ? name : "";
}

// Drops the fraction toward zero and does not round, so a value sent in steps arrives equal or
// slightly nearer to zero: 12.75 becomes 12.
std::int32_t truncatedValue(float value)
{
    return static_cast<std::int32_t>(value);
}

// Maps 0 .. 20 onto 0 .. 255. The value must already lie in that range, which clampToWireWidths
// sees to for the two radii and the two brightnesses. A brightness of 1.0 gives 1 / 20 * 255 =
// 12.75 and is sent as 12.
void writeLightValue(BitStream* stream, float value)
{
    stream->writeInt(truncatedValue(value / kExplosionLightRange * 255.0f), kExplosionLightBits);
}

// Inverse of writeLightValue up to the truncation: 12 comes back as 12 * 20 / 255 = 0.941, while 0
// and 255 give exactly 0 and 20.
float readLightValue(BitStream* stream)
{
    return static_cast<float>(stream->readInt(kExplosionLightBits)) * kExplosionLightRange / 255.0f;
}

// Sends red, green and blue in the order readLightColor takes them. A channel of 0.5 gives 63.5,
// is sent as 63 and is read back as 0.496; 1.0 is sent as 127 and returns as 1.0.
void writeLightColor(BitStream* stream, const ColorF& color)
{
    stream->writeInt(truncatedValue(color.red * 127.0f), kExplosionColorBits);
    stream->writeInt(truncatedValue(color.green * 127.0f), kExplosionColorBits);
    stream->writeInt(truncatedValue(color.blue * 127.0f), kExplosionColorBits);
}

/// The alpha is not sent and stays.
void readLightColor(BitStream* stream, ColorF& color)
{
    color.red = static_cast<float>(stream->readInt(kExplosionColorBits)) / 127.0f;
    color.green = static_cast<float>(stream->readInt(kExplosionColorBits)) / 127.0f;
    color.blue = static_cast<float>(stream->readInt(kExplosionColorBits)) / 127.0f;
}

// Replaces id when readDataBlockId reports that it read one and otherwise leaves the old value in
// place. The burst emitter's id is read differently in unpackData: there a missing id resets the
// field to 0.
void readDataBlockIdInto(BitStream* stream, std::uint32_t& id)
{
    std::int32_t value = static_cast<std::int32_t>(id);
    if (readDataBlockId(stream, value))
        id = static_cast<std::uint32_t>(value);
}

/// Looks up a received id as a T when the pointer is empty; an id naming
/// nothing of that class is an error and leaves the pointer empty.
template <class T>
void resolveReceivedId(T*& pointer, std::uint32_t id, const char* kind)
{
    // A pointer that is already set wins over the received id, so a datablock whose fields were
    // filled in directly passes through untouched. An id of 0 stands for no reference and is not
    // an error.
    if (pointer || id == 0)
        return;
    // The cast gives null both when the lookup finds no object and when the object is of another
    // class, so one test below covers both cases.
    pointer = dynamic_cast<T*>(Sim::lookupObjectById(SimObjectId(id)));
    if (!pointer)
        Con::errorLine("ExplosionData::onAdd: Invalid packet, bad datablockId(%s): 0x%x", kind, id);
}
} // namespace

// Constant initialization sets the -1 before any constructor of a static object runs, so the
// reference type object below can be given this address during start-up.
std::int32_t TypeExplosionDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ExplosionData> gTypeExplosionDataRef(&TypeExplosionDataRef,
                                                                 "TypeExplosionDataRef");
} // namespace

ConcreteClassRep<ExplosionData> ExplosionData::sClassRep("ExplosionData", "TypeExplosionData",
                                                         &GameBaseData::sClassRep, "", kExplosionDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

// The type object is built on the first call and reused afterwards. Its arguments include
// GameBaseData::staticGetType(), so the parent's type is obtained before this one is constructed,
// whatever the order in which callers ask for them.
const EngineTypeInfo* ExplosionData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ExplosionData, _Private::_ConcreteClassBase<ExplosionData>>>
        sType("ExplosionData", &EngineExportScope::root(), kExplosionDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ExplosionData::getType() const
{
    return staticGetType();
}

// Defaulted here, where tsShape.h makes TSShape a complete type; the header only forward declares
// it, although the class holds a Resource<TSShape>.
ExplosionData::ExplosionData() = default;
// The emitters, debris and sub-explosions are plain pointers to other datablocks. The datablock
// does not own them, and destroying it leaves them alone.
ExplosionData::~ExplosionData() = default;

// Binds script field names to member offsets, so each type id must match the member's real type
// and each array field must pass the member's element count. The received ids and pendingSound are
// not registered: they are filled by unpackData and turned into pointers later, in onAdd or
// preload.
void ExplosionData::initPersistFields()
{
    using D = ExplosionData;
    // Type id of a reference to a ParticleEmitterData, shared by the burst emitter field and the
    // emitter array.
    const std::int32_t emitterType = ConcreteClassRep<ParticleEmitterData>::getTypeId();
    addTypedField("explosionShape", TypeShapeFilename, fieldOffset(&D::explosionShape),
                  "@brief Optional shape placed at the centre of the explosion.\n\nIts \"ambient\" sequence "
                  "plays when the explosion starts.");
    addTypedField("explosionScale", TypePoint3F, fieldOffset(&D::explosionScale),
                  "Scale applied to the explosion shape when it starts (each component at least 0.01).");
    addTypedField("playSpeed", TypeF32, fieldOffset(&D::playSpeed),
                  "Time scale of the shape's \"ambient\" sequence (at least 0.05).");
    // Held as a weak reference to the track: a sound datablock deleted while
    // the explosion datablock lives must not leave it pointing at freed memory.
    addTypedField("soundProfile", TypeSFXTrackName, fieldOffset(&D::soundProfile),
                  "Non-looping sound played once when the explosion starts.");
    addTypedField("faceViewer", TypeBool, fieldOffset(&D::faceViewer),
                  "Controls whether the explosion shape always faces the camera.");
    // Separate from the "emitter" array in loading as well: its received id is resolved in preload
    // on a client, whereas the array's ids are resolved in onAdd.
    addTypedField("particleEmitter", emitterType, fieldOffset(&D::particleEmitter),
                  "Emitter used for the single burst of particles when the explosion starts.");
    addTypedField("particleDensity", TypeS32, fieldOffset(&D::particleDensity),
                  "Number of particles in the burst.");
    addTypedField("particleRadius", TypeF32, fieldOffset(&D::particleRadius),
                  "Radius of the cloud the burst's particles start in.");
    addTypedField("emitter", emitterType, fieldOffset(&D::emitterList), EmitterCount,
                  "Emitters that emit for the whole life of the explosion.");
    // Registered as an array although DebrisCount is 1. packData, unpackData and onAdd address
    // element 0 directly, so a larger count would need changes in all three.
    addTypedField("debris", ConcreteClassRep<DebrisData>::getTypeId(), fieldOffset(&D::debrisList),
                  DebrisCount, "Debris thrown out when the explosion starts.");
    addTypedField("debrisThetaMin", TypeF32, fieldOffset(&D::debrisThetaMin),
                  "Smallest tilt, in degrees, of a debris direction away from the explosion normal.");
    addTypedField("debrisThetaMax", TypeF32, fieldOffset(&D::debrisThetaMax),
                  "Largest tilt, in degrees, of a debris direction away from the explosion normal.");
    addTypedField("debrisPhiMin", TypeF32, fieldOffset(&D::debrisPhiMin),
                  "Smallest turn, in degrees, of a debris direction about the explosion normal.");
    addTypedField("debrisPhiMax", TypeF32, fieldOffset(&D::debrisPhiMax),
                  "Largest turn, in degrees, of a debris direction about the explosion normal.");
    addTypedField("debrisNum", TypeS32, fieldOffset(&D::debrisNum),
                  "Number of debris pieces (at most 1000).");
    addTypedField("debrisNumVariance", TypeS32, fieldOffset(&D::debrisNumVariance),
                  "Random variation of the number of debris pieces, from 0 to debrisNum.");
    addTypedField("debrisVelocity", TypeF32, fieldOffset(&D::debrisVelocity),
                  "Launch speed of the debris (at least 0.1).");
    addTypedField("debrisVelocityVariance", TypeF32, fieldOffset(&D::debrisVelocityVariance),
                  "Random variation of the debris launch speed (at most 1000).");
    // The field refers to this same class, so explosions can nest. The received ids are looked up
    // while this datablock is being added, which means a sub-explosion must be registered before
    // the datablock that names it.
    addTypedField("subExplosion", ConcreteClassRep<ExplosionData>::getTypeId(),
                  fieldOffset(&D::explosionList), SubExplosionCount,
                  "Further explosions created when this one starts.");
    addTypedField("delayMS", TypeS32, fieldOffset(&D::delayMS),
                  "Delay, in milliseconds, from the creation of the explosion to the start of its effect.");
    addTypedField("delayVariance", TypeS32, fieldOffset(&D::delayVariance),
                  "Random variation of the delay, in milliseconds.");
    addTypedField("lifetimeMS", TypeS32, fieldOffset(&D::lifetimeMS),
                  "Lifetime of the explosion in milliseconds; a shape's ambient sequence replaces it.");
    addTypedField("lifetimeVariance", TypeS32, fieldOffset(&D::lifetimeVariance),
                  "Random variation of the lifetime, in milliseconds.");
    addTypedField("offset", TypeF32, fieldOffset(&D::offset),
                  "Distance of the explosion centre from the object position, on the normal's side.");
    // packData stops at the first key whose time is 1 or more, so later times and sizes are not
    // sent. With times 0, 0.5, 1, 1 the fourth key stays behind.
    addTypedField("times", TypeF32, fieldOffset(&D::times), KeyCount,
                  "Key times, from 0 to 1 over the lifetime, in increasing order.");
    addTypedField("sizes", TypePoint3F, fieldOffset(&D::sizes), KeyCount, "Shape scale at each key time.");
    addTypedField("shakeCamera", TypeBool, fieldOffset(&D::shakeCamera),
                  "Controls whether the explosion shakes the camera.");
    addTypedField("camShakeFreq", TypePoint3F, fieldOffset(&D::camShakeFreq),
                  "Camera shake frequency per axis.");
    addTypedField("camShakeAmp", TypePoint3F, fieldOffset(&D::camShakeAmp),
                  "Camera shake amplitude per axis; 0 turns an axis off.");
    addTypedField("camShakeDuration", TypeF32, fieldOffset(&D::camShakeDuration),
                  "Camera shake duration in seconds.");
    addTypedField("camShakeRadius", TypeF32, fieldOffset(&D::camShakeRadius),
                  "The camera's control object must be nearer than this to the explosion to be shaken.");
    addTypedField("camShakeFalloff", TypeF32, fieldOffset(&D::camShakeFalloff),
                  "Falloff of the camera shake.");
    addTypedField("lightStartRadius", TypeF32, fieldOffset(&D::lightStartRadius),
                  "Range of the explosion's light at the start.");
    addTypedField("lightEndRadius", TypeF32, fieldOffset(&D::lightEndRadius),
                  "Range of the explosion's light at the end.");
    addTypedField("lightStartColor", TypeColorF, fieldOffset(&D::lightStartColor),
                  "Colour of the explosion's light at the start.");
    addTypedField("lightEndColor", TypeColorF, fieldOffset(&D::lightEndColor),
                  "Colour of the explosion's light at the end.");
    addTypedField("lightStartBrightness", TypeF32, fieldOffset(&D::lightStartBrightness),
                  "Brightness of the explosion's light at the start.");
    addTypedField("lightEndBrightness", TypeF32, fieldOffset(&D::lightEndBrightness),
                  "Brightness of the explosion's light at the end.");
    addTypedField("lightNormalOffset", TypeF32, fieldOffset(&D::lightNormalOffset),
                  "Distance of the light from the explosion centre along the explosion normal.");
    // The base class's fields are added after the ones above.
    Parent::registerFields();
}

// ---- Validation ------------------------------------------------------------------

bool ExplosionData::onAdd()
{
    // When the base step fails, the values are left as they were and no id is looked up.
    if (!Parent::onAdd())
        return false;
    // Both range checks run before the ids are resolved and before the datablock counts as added.
    // They apply to received values as well as to values set by script.
    validate();
    clampToWireWidths();
    // Resolution does not affect the result: an id that finds nothing is logged, its pointer stays
    // empty and the datablock is still added.
    resolveReceivedId(debrisList[0], debrisIdList[0], "debris");
    for (std::int32_t i = 0; i < EmitterCount; ++i)
        resolveReceivedId(emitterList[i], emitterIdList[i], "particle emitter");
    for (std::int32_t i = 0; i < SubExplosionCount; ++i)
        resolveReceivedId(explosionList[i], explosionIdList[i], "explosion");
    return true;
}

// Corrects out-of-range values in place with a warning instead of refusing the datablock. The
// order matters for pairs: each limit is applied to the single values first, and the comparison
// between the two comes after, so it works on corrected numbers.
void ExplosionData::validate()
{
    const char* name = explosionDataName(this);
    // One warning covers all three axes, and each axis is then raised on its own: (0, 2, 0.5)
    // becomes (0.01, 2, 0.5).
    if (explosionScale.x < 0.01f || explosionScale.y < 0.01f || explosionScale.z < 0.01f)
    {
        Con::warnLine("ExplosionData(%s)::onAdd: ExplosionScale components must be >= 0.01", name);
        explosionScale.x = std::max(explosionScale.x, 0.01f);
        explosionScale.y = std::max(explosionScale.y, 0.01f);
        explosionScale.z = std::max(explosionScale.z, 0.01f);
    }
    if (debrisThetaMin < 0.0f)
    {
        Con::warnLine("ExplosionData(%s) debrisThetaMin < 0.0", name);
        debrisThetaMin = 0.0f;
    }
    if (debrisThetaMax > 180.0f)
    {
        Con::warnLine("ExplosionData(%s) debrisThetaMax > 180.0", name);
        debrisThetaMax = 180.0f;
    }
    // Comes after the upper limit so that lowering the maximum cannot leave the minimum above it.
    // With 200 and 270, the maximum drops to 180 and the minimum then follows to 180.
    if (debrisThetaMin > debrisThetaMax)
    {
        Con::warnLine("ExplosionData(%s) debrisThetaMin > debrisThetaMax", name);
        debrisThetaMin = debrisThetaMax;
    }
    if (debrisPhiMin < 0.0f)
    {
        Con::warnLine("ExplosionData(%s) debrisPhiMin < 0.0", name);
        debrisPhiMin = 0.0f;
    }
    if (debrisPhiMax > 360.0f)
    {
        Con::warnLine("ExplosionData(%s) debrisPhiMax > 360.0", name);
        debrisPhiMax = 360.0f;
    }
    // Same order as for the tilt: 400 and 500 end as 360 and 360, a range with a single direction.
    if (debrisPhiMin > debrisPhiMax)
    {
        Con::warnLine("ExplosionData(%s) debrisPhiMin > debrisPhiMax", name);
        debrisPhiMin = debrisPhiMax;
    }
    if (debrisNum > 1000)
    {
        Con::warnLine("ExplosionData(%s) debrisNum > 1000", name);
        debrisNum = 1000;
    }
    if (debrisNumVariance > 1000)
    {
        Con::warnLine("ExplosionData(%s) debrisNumVariance > 1000", name);
        debrisNumVariance = 1000;
    }
    // 0.1 is also one step of the network form, which carries speeds in tenths.
    if (debrisVelocity < 0.1f)
    {
        Con::warnLine("ExplosionData(%s) debrisVelocity < 0.1", name);
        debrisVelocity = 0.1f;
    }
    if (debrisVelocityVariance > 1000.0f)
    {
        Con::warnLine("ExplosionData(%s) debrisVelocityVariance > 1000", name);
        debrisVelocityVariance = 1000.0f;
    }
    if (playSpeed < 0.05f)
    {
        Con::warnLine("ExplosionData(%s) playSpeed < 0.05", name);
        playSpeed = 0.05f;
    }
    // Matters on a receiving client too: a lifetime of 20 ms is sent as 20 >> 5 = 0 and is raised
    // to 1 here.
    if (lifetimeMS < 1)
    {
        Con::warnLine("ExplosionData(%s) lifetimeMS < 1", name);
        lifetimeMS = 1;
    }
    // Keeps lifetimeMS - lifetimeVariance from going below 0. It has to follow the check above: a
    // lifetime of 0 with a variance of 50 becomes 1 and 1.
    if (lifetimeVariance > lifetimeMS)
    {
        Con::warnLine("ExplosionData(%s) lifetimeVariance > lifetimeMS", name);
        lifetimeVariance = lifetimeMS;
    }
    if (delayMS < 0)
    {
        Con::warnLine("ExplosionData(%s) delayMS < 0", name);
        delayMS = 0;
    }
    // Keeps delayMS - delayVariance from going below 0, using the delay already corrected above: a
    // delay of -10 with a variance of 30 ends as 0 and 0.
    if (delayVariance > delayMS)
    {
        Con::warnLine("ExplosionData(%s) delayVariance > delayMS", name);
        delayVariance = delayMS;
    }
    if (offset < 0.0f)
    {
        Con::warnLine("ExplosionData(%s) offset < 0.0", name);
        offset = 0.0f;
    }
}

/// Values the network form cannot carry are brought into its range here,
/// so that every client receives what the server uses.
void ExplosionData::clampToWireWidths()
{
    const char* name = explosionDataName(this);
    // The 14-bit field is unsigned, so a negative density has to be stopped as well as one that is
    // too large: -5 becomes 0 and 20000 becomes 16383.
    if (particleDensity < 0 || particleDensity > kMaxBurstDensity)
    {
        Con::warnLine("ExplosionData(%s) particleDensity must be between 0 and %d", name, kMaxBurstDensity);
        particleDensity = std::clamp(particleDensity, 0, kMaxBurstDensity);
    }
    // The test is written as a negated range so that NaN, which fails both comparisons, is caught
    // too. NaN is then not greater than 1 and becomes 0, as a negative time does; 1.5 becomes 1.
    for (std::int32_t i = 0; i < KeyCount; ++i)
        if (!(times[i] >= 0.0f && times[i] <= 1.0f))
        {
            Con::warnLine("ExplosionData(%s) times[%d] must be between 0 and 1", name, i);
            times[i] = times[i] > 1.0f ? 1.0f : 0.0f;
        }
    // Pairs each light value with the field name for its warning. The const applies to the table
    // entries, not to the floats they point at, so the loop can write corrections through the
    // pointers into this datablock.
    const struct
    {
        float* value;
        const char* field;
    } lights[] = {{&lightStartRadius, "lightStartRadius"},
                  {&lightEndRadius, "lightEndRadius"},
                  {&lightStartBrightness, "lightStartBrightness"},
                  {&lightEndBrightness, "lightEndBrightness"}};
    // Negated for the same reason as the key times: NaN enters the branch and ends as 0. A radius
    // of 35 becomes 20, the top of the range writeLightValue can express.
    for (const auto& light : lights)
        if (!(*light.value >= 0.0f && *light.value <= kExplosionLightRange))
        {
            // The 20 in the text repeats kExplosionLightRange and has to be changed along with it.
            Con::warnLine("ExplosionData(%s) %s must be between 0 and 20", name, light.field);
            *light.value = *light.value > kExplosionLightRange ? kExplosionLightRange : 0.0f;
        }
}

// ---- Network form ------------------------------------------------------------------

void ExplosionData::packData(BitStream* stream)
{
    // The stream carries no field names, so the order and bit widths from here on are the format
    // itself. Any change must be made at the same place in unpackData, or everything read after it
    // is shifted.
    Parent::packData(stream);
    stream->writeString(explosionShape.isNull() ? "" : explosionShape.c_str());
    sfxWrite(stream, soundProfile.getPointer());
    // References are sent from the pointers, not from the received id fields.
    writeDataBlockId(stream, particleEmitter);
    stream->writeInt(particleDensity, kBurstDensityBits);
    stream->write(particleRadius);
    stream->writeFlag(faceViewer);
    // An unscaled shape costs a single bit. The comparison is exact, so a scale of 1.001 still
    // takes the long form, although it is then sent as 100 and arrives as 1.0.
    if (stream->writeFlag(explosionScale.x != 1.0f || explosionScale.y != 1.0f || explosionScale.z != 1.0f))
    {
        stream->writeInt(truncatedValue(explosionScale.x * 100.0f), kExplosionScaleBits);
        stream->writeInt(truncatedValue(explosionScale.y * 100.0f), kExplosionScaleBits);
        stream->writeInt(truncatedValue(explosionScale.z * 100.0f), kExplosionScaleBits);
    }
    // A speed of 1.0 is sent as 20 and returns unchanged; 0.99 gives 19.8, is sent as 19 and
    // returns as 0.95.
    stream->writeInt(truncatedValue(playSpeed * 20.0f), kExplosionPlaySpeedBits);
    // Angles lose their fraction: a tilt of 22.7 degrees arrives as 22.
    stream->writeInt(truncatedValue(debrisThetaMin), kDebrisThetaBits);
    stream->writeInt(truncatedValue(debrisThetaMax), kDebrisThetaBits);
    stream->writeInt(truncatedValue(debrisPhiMin), kDebrisPhiBits);
    stream->writeInt(truncatedValue(debrisPhiMax), kDebrisPhiBits);
    stream->writeInt(debrisNum, kExplosionDebrisCountBits);
    stream->writeInt(debrisNumVariance, kExplosionDebrisCountBits);
    stream->writeInt(truncatedValue(debrisVelocity * 10.0f), kExplosionDebrisVelocityBits);
    stream->writeInt(truncatedValue(debrisVelocityVariance * 10.0f), kExplosionDebrisVelocityBits);
    // Dropping the low five bits rounds down to a multiple of 32 ms: a delay of 100 is sent as 3
    // and arrives as 96. Four time values share this form.
    stream->writeInt(delayMS >> 5, kExplosionTimeBits);
    stream->writeInt(delayVariance >> 5, kExplosionTimeBits);
    stream->writeInt(lifetimeMS >> 5, kExplosionTimeBits);
    stream->writeInt(lifetimeVariance >> 5, kExplosionTimeBits);
    stream->write(offset);
    stream->writeFlag(shakeCamera);
    // These nine values travel as full floats, and unpackData lists its targets in the same
    // sequence. Reordering one list without the other would swap settings without any error.
    for (float value : {camShakeFreq.x, camShakeFreq.y, camShakeFreq.z, camShakeAmp.x, camShakeAmp.y,
                        camShakeAmp.z, camShakeDuration, camShakeRadius, camShakeFalloff})
        stream->write(value);
    writeDataBlockId(stream, debrisList[0]);
    for (ParticleEmitterData* emitter : emitterList)
        writeDataBlockId(stream, emitter);
    for (ExplosionData* explosion : explosionList)
        writeDataBlockId(stream, explosion);

    // Finds how many keys need sending: up to and including the first one at time 1 or later,
    // since the life ends there. The default times 0, 1, 1, 1 give 2; if no key reaches 1, all
    // four are sent.
    std::int32_t keys = KeyCount;
    for (std::int32_t i = 0; i < KeyCount; ++i)
        if (times[i] >= 1.0f)
        {
            keys = i + 1;
            break;
        }
    stream->writeInt(keys, kExplosionKeyCountBits);
    // All the times come first and all the sizes after them, so the reader also needs two loops.
    for (std::int32_t i = 0; i < keys; ++i)
        stream->writeInt(truncatedValue(times[i] * 255.0f), kExplosionKeyTimeBits);
    for (std::int32_t i = 0; i < keys; ++i)
    {
        stream->writeInt(truncatedValue(sizes[i].x * 100.0f), kExplosionKeySizeBits);
        stream->writeInt(truncatedValue(sizes[i].y * 100.0f), kExplosionKeySizeBits);
        stream->writeInt(truncatedValue(sizes[i].z * 100.0f), kExplosionKeySizeBits);
    }
    writeLightValue(stream, lightStartRadius);
    writeLightValue(stream, lightEndRadius);
    writeLightColor(stream, lightStartColor);
    writeLightColor(stream, lightEndColor);
    writeLightValue(stream, lightStartBrightness);
    writeLightValue(stream, lightEndBrightness);
    stream->write(lightNormalOffset);
}

// Reads exactly what packData wrote, in the same order and widths. References arrive as ids, which
// onAdd turns into pointers for debris, emitters and sub-explosions and preload for the sound and
// the burst emitter, so this has to run before both.
void ExplosionData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Zeroed so that the name is an empty string if the read stores nothing; its result is
    // deliberately ignored.
    char text[256] = {};
    (void)stream->readString(text);
    explosionShape = StringTable::get().insert(text);
    sfxRead(stream, soundProfile, pendingSound);
    std::int32_t burst = 0;
    // Sets the id to 0 when none was sent, so an earlier id does not survive a new packet.
    particleEmitterId = readDataBlockId(stream, burst) ? static_cast<std::uint32_t>(burst) : 0;
    particleDensity = stream->readInt(kBurstDensityBits);
    readFiniteFloat(stream, particleRadius);
    faceViewer = stream->readFlag();
    // Without the flag the scale is set back to 1 rather than left alone, so a datablock that is
    // unpacked again does not keep an older scale.
    if (stream->readFlag())
    {
        explosionScale.x = static_cast<float>(stream->readInt(kExplosionScaleBits)) / 100.0f;
        explosionScale.y = static_cast<float>(stream->readInt(kExplosionScaleBits)) / 100.0f;
        explosionScale.z = static_cast<float>(stream->readInt(kExplosionScaleBits)) / 100.0f;
    }
    else
        explosionScale.set(1.0f, 1.0f, 1.0f);
    playSpeed = static_cast<float>(stream->readInt(kExplosionPlaySpeedBits)) / 20.0f;
    debrisThetaMin = static_cast<float>(stream->readInt(kDebrisThetaBits));
    debrisThetaMax = static_cast<float>(stream->readInt(kDebrisThetaBits));
    debrisPhiMin = static_cast<float>(stream->readInt(kDebrisPhiBits));
    debrisPhiMax = static_cast<float>(stream->readInt(kDebrisPhiBits));
    debrisNum = stream->readInt(kExplosionDebrisCountBits);
    debrisNumVariance = stream->readInt(kExplosionDebrisCountBits);
    debrisVelocity = static_cast<float>(stream->readInt(kExplosionDebrisVelocityBits)) / 10.0f;
    debrisVelocityVariance = static_cast<float>(stream->readInt(kExplosionDebrisVelocityBits)) / 10.0f;
    // Restores the 32 ms units: 3 << 5 = 96.
    delayMS = stream->readInt(kExplosionTimeBits) << 5;
    delayVariance = stream->readInt(kExplosionTimeBits) << 5;
    lifetimeMS = stream->readInt(kExplosionTimeBits) << 5;
    lifetimeVariance = stream->readInt(kExplosionTimeBits) << 5;
    readFiniteFloat(stream, offset);
    shakeCamera = stream->readFlag();
    // Takes pointers because the values must be stored in the members; a list of floats would hold
    // copies.
    for (float* value : {&camShakeFreq.x, &camShakeFreq.y, &camShakeFreq.z, &camShakeAmp.x, &camShakeAmp.y,
                         &camShakeAmp.z, &camShakeDuration, &camShakeRadius, &camShakeFalloff})
        readFiniteFloat(stream, *value);
    readDataBlockIdInto(stream, debrisIdList[0]);
    for (std::uint32_t& id : emitterIdList)
        readDataBlockIdInto(stream, id);
    for (std::uint32_t& id : explosionIdList)
        readDataBlockIdInto(stream, id);

    // A count past the four keys reads only the four.
    const std::int32_t keys = std::min(stream->readInt(kExplosionKeyCountBits), KeyCount);
    // Keys beyond the count keep the values they had, which in a new datablock are time 1 and size
    // 1. Times 0, 0.5, 1, 1 are sent as three keys, 0, 127 and 255, and read back as 0, 0.498 and
    // 1.
    for (std::int32_t i = 0; i < keys; ++i)
        times[i] = static_cast<float>(stream->readInt(kExplosionKeyTimeBits)) / 255.0f;
    for (std::int32_t i = 0; i < keys; ++i)
    {
        sizes[i].x = static_cast<float>(stream->readInt(kExplosionKeySizeBits)) / 100.0f;
        sizes[i].y = static_cast<float>(stream->readInt(kExplosionKeySizeBits)) / 100.0f;
        sizes[i].z = static_cast<float>(stream->readInt(kExplosionKeySizeBits)) / 100.0f;
    }
    lightStartRadius = readLightValue(stream);
    lightEndRadius = readLightValue(stream);
    readLightColor(stream, lightStartColor);
    readLightColor(stream, lightEndColor);
    lightStartBrightness = readLightValue(stream);
    lightEndBrightness = readLightValue(stream);
    readFiniteFloat(stream, lightNormalOffset);
}

// ---- Loading -------------------------------------------------------------------------

bool ExplosionData::preload(bool server, String& errorText)
{
    // Base class first; when it fails, its error text is passed on and nothing is loaded here.
    if (!Parent::preload(server, errorText))
        return false;
    // Skipped on a server. A failure in this block is logged but does not fail the datablock: the
    // explosion does without its sound or its burst.
    if (!server)
    {
        String soundError;
        if (!sfxResolve(soundProfile, pendingSound, soundError))
            Con::errorLine("Error, unable to load sound profile for explosion datablock: %s",
                           soundError.c_str());
        // Looks the id up only when no emitter is set yet, so a pointer that is already there is
        // kept.
        if (!particleEmitter && particleEmitterId != 0)
        {
            particleEmitter =
                dynamic_cast<ParticleEmitterData*>(Sim::lookupObjectById(SimObjectId(particleEmitterId)));
            if (!particleEmitter)
                Con::errorLine("Error, unable to load particle emitter for explosion datablock");
        }
    }
    // A shape is optional, so an empty name counts as success. The resource and the sequence index
    // are cleared together, so that nothing from an earlier preload remains and the index does not
    // refer to a shape that is gone.
    if (explosionShape.isNull() || !explosionShape.c_str()[0])
    {
        explosionShapeResource = Resource<TSShape>();
        explosionAnimation = -1;
        return true;
    }
    // Only files inside the mounted roots load, whatever name was received.
    const Quenor::Path path(explosionShape.c_str());
    if (Quenor::FS::getFileSystem(path) != nullptr)
        explosionShapeResource = ResourceManager::get().load(path);
    else
        explosionShapeResource = Resource<TSShape>();
    // Reached with an empty resource both when no file system serves the path and when the load
    // itself fails. Either case fails the datablock with the same message, on a server as on a
    // client.
    if (explosionShapeResource.isNull())
    {
        errorText = String::format("ExplosionData: Couldn't load shape \"%s\"", explosionShape.c_str());
        return false;
    }
    // Must follow the null check above, because it reads through the resource.
    explosionAnimation = explosionShapeResource->getSequenceIndex(String("ambient"));
    // Leaves the shape's materials made before the first explosion draws.
    TSShapeInstance warmUp(explosionShapeResource, !server);
    // The warm-up instance is destroyed on return, while explosionShapeResource keeps holding the
    // shape.
    return true;
}

ENGINE_EXPORT_CREATE(ExplosionData);
ENGINE_EXPORT_STATIC_GET_TYPE(ExplosionData);
