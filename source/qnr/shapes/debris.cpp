// Debris: its datablock (fields, validation, network form, shape loading)
// and the client-only flying piece (random draws, flight, bounces, emitters,
// explosion, fade and removal).
#include "qnr/shapes/debris.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "math/mMatrix.h"
#include "math/mRandom.h"
#include "math/mathUtils.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/dataBlockId.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/physics/physicsDebris.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// The same text goes to both the class rep and the engine type info below, so an edit here changes
// the description in both registrations.
constexpr const char* kDebrisDataDoc =
    "@brief Stores properties for an individual debris type.\n\n"
    "DebrisData defines the base properties for a Debris object.  Typically you'll want a Debris object to "
    "consist of a shape and possibly up to two particle emitters.  The DebrisData datablock provides the "
    "definition for these items, along with physical properties and how a Debris object will react to "
    "other game objects, such as water and terrain.\n"
    "@tsexample\n"
    "datablock DebrisData(GrenadeDebris)\n"
    "{\n"
    "   shapeFile = \"art/shapes/weapons/ramrifle/debris.dts\";\n"
    "   emitters[0] = GrenadeDebrisFireEmitter;\n"
    "   elasticity = 0.4;\n"
    "   friction = 0.25;\n"
    "   numBounces = 3;\n"
    "   bounceVariance = 1;\n"
    "   explodeOnMaxBounce = false;\n"
    "   staticOnMaxBounce = false;\n"
    "   snapOnMaxBounce = false;\n"
    "   minSpinSpeed = 200;\n"
    "   maxSpinSpeed = 600;\n"
    "   lifetime = 4;\n"
    "   lifetimeVariance = 1.5;\n"
    "   velocity = 15;\n"
    "   velocityVariance = 5;\n"
    "   fade = true;\n"
    "   useRadiusMass = true;\n"
    "   baseRadius = 0.3;\n"
    "   gravModifier = 1.0;\n"
    "   terminalVelocity = 20;\n"
    "   ignoreWater = false;\n"
    "};\n"
    "@endtsexample\n"
    "@see Debris\n"
    "@ingroup FX\n";
constexpr const char* kDebrisDoc =
    "@brief Base debris class. Uses the DebrisData datablock for properties of individual debris objects.\n\n"
    "Debris is typically made up of a shape and up to two particle emitters.  In most cases Debris objects "
    "are not created directly.  They are usually produced automatically by other means, such as through "
    "the Explosion class.  When an explosion goes off, its ExplosionData datablock determines what Debris "
    "to emit.\n"
    "@see DebrisData\n"
    "@note Debris are client side only objects.";

/// Every component's square is at most 0.0001.
bool negligible(const Point3F& v)
{
    // Comparing squares ignores the sign: a component passes while its size is at most about 0.01.
    // A NaN component makes its comparison false, so such a vector counts as not negligible.
    return v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f;
}

// Gives exactly 0 for a vector whose components are all within about 0.01, so (0.005, 0.005,
// 0.005) measures 0 and not 0.0087.
float safeLength(const Point3F& v)
{
    return negligible(v) ? 0.0f : v.length();
}

// A negligible vector comes back unchanged and not at unit length, which avoids dividing by a
// length near zero. Callers that scale the result by a speed therefore get a tiny vector in that
// case, not one of that speed.
Point3F safeNormalized(const Point3F& v)
{
    if (negligible(v))
        return v;
    Point3F n = v;
    n.normalize();
    return n;
}

/// The masks the bounce ray stops at.
constexpr std::uint32_t kBounceMask = StaticObjectType | TerrainObjectType | StaticShapeObjectType;

// Change of vertical velocity per second, negative because Z points up. advanceTime multiplies it
// by the datablock's gravModifier, so a modifier of 0 makes a piece float and a negative one makes
// it rise.
constexpr float kDebrisGravity = -9.81f;

// Reads one name for unpackData. The buffer lives only for this call, so the text is put in the
// string table before the function returns.
InternedString readStreamName(BitStream* stream)
{
    // Zeroed because the result of the read is ignored: if nothing is written to the buffer, the
    // name is empty rather than stray stack bytes.
    char buffer[256] = {};
    (void)stream->readString(buffer);
    return StringTable::get().insert(buffer);
}

// Sends a flag as a whole byte, 1 or 0. It must stay paired with readByte: changing one side to a
// single bit would shift every value that follows in the stream.
void writeByte(BitStream* stream, bool value)
{
    stream->write(static_cast<std::uint8_t>(value ? 1 : 0));
}

// Any nonzero byte counts as true. When the read fails, value keeps what it held, so the
// datablock's earlier setting stays.
void readByte(BitStream* stream, bool& value)
{
    std::uint8_t byte = 0;
    if (stream->read(&byte))
        value = byte != 0;
}

/// Reads "%f %f %f"; components the text does not give keep fallback's.
Point3F readPoint(const char* text, const Point3F& fallback)
{
    // Starting from the fallback makes partial text work: with a fallback of (1, 1, 1), "5 6"
    // gives (5, 6, 1). Null text, or text that does not begin with a number, returns the fallback
    // whole.
    Point3F p = fallback;
    if (text)
        (void)std::sscanf(text, "%f %f %f", &p.x, &p.y, &p.z);
    return p;
}
} // namespace

// These ids hold -1 at first; the console type objects below are given their addresses.
std::int32_t TypeDebrisDataRef = -1;
std::int32_t TypeDebrisRef = -1;

namespace
{
SimObjectRefConsoleBaseType<DebrisData> gTypeDebrisDataRef(&TypeDebrisDataRef, "TypeDebrisDataRef");
SimObjectRefConsoleBaseType<Debris> gTypeDebrisRef(&TypeDebrisRef, "TypeDebrisRef");
} // namespace

// ---- DebrisData ---------------------------------------------------------------------

ConcreteClassRep<DebrisData> DebrisData::sClassRep("DebrisData", "TypeDebrisData", &GameBaseData::sClassRep,
                                                   "", kDebrisDataDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

// The type info is a local static, built on the first call. Its constructor arguments call
// GameBaseData::staticGetType, so the parent's type exists before this one whatever order the
// callers come in.
const EngineTypeInfo* DebrisData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<DebrisData, _Private::_ConcreteClassBase<DebrisData>>>
        sType("DebrisData", &EngineExportScope::root(), kDebrisDataDoc, GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DebrisData::getType() const
{
    return staticGetType();
}

// shapeName is copied from textureName, and members initialise in the order the class declares
// them, so textureName has to stay declared ahead of shapeName.
DebrisData::DebrisData() : textureName(StringTable::get().getEmptyName()), shapeName(textureName) {}

// Binds each script field name to a member offset. The names are what datablock scripts use, and
// some differ from the member, as "emitters" does from emitterList. The id members filled by
// unpackData are not exposed here.
void DebrisData::initPersistFields()
{
    using D = DebrisData;
    beginFieldGroup("Display");
    addTypedField("texture", TypeString, fieldOffset(&D::textureName),
                  "@brief Texture imagemap to use for this debris object.\n\nNot used any more.\n");
    addTypedField("shapeFile", TypeShapeFilename, fieldOffset(&D::shapeName),
                  "@brief Object model to use for this debris object.\n\nThis shape is optional.  You could "
                  "have Debris made up of only particles.\n");
    endFieldGroup("Display");

    beginFieldGroup("Datablocks");
    // An array field with EmitterCount entries, written in script as emitters[0], emitters[1].
    // Debris::onAdd turns each entry that is set into an emitter of its own and gives the first
    // two different size keys.
    addTypedField("emitters", ConcreteClassRep<ParticleEmitterData>::getTypeId(),
                  fieldOffset(&D::emitterList), EmitterCount,
                  "@brief List of particle emitters to spawn along with this debris object.\n\nThese are "
                  "optional.  You could have Debris made up of only a shape.\n");
    addTypedField("explosion", ConcreteClassRep<ExplosionData>::getTypeId(), fieldOffset(&D::explosion),
                  "@brief ExplosionData to spawn along with this debris object.\n\nThis is optional as not "
                  "all Debris explode.\n");
    endFieldGroup("Datablocks");

    // Limits named in these descriptions are not applied when a field is set. They are checked in
    // validate, when the datablock registers, and a bad value is replaced there with a warning.
    beginFieldGroup("Physical Properties");
    addTypedField("elasticity", TypeF32, fieldOffset(&D::elasticity),
                  "@brief A floating-point value specifying how 'bouncy' this object is.\n\nMust be in the "
                  "range of -10 to 10.\n");
    addTypedField("friction", TypeF32, fieldOffset(&D::friction),
                  "@brief A floating-point value specifying how much velocity is lost to impact and sliding "
                  "friction.\n\nMust be in the range of -10 to 10.\n");
    addTypedField("numBounces", TypeS32, fieldOffset(&D::numBounces),
                  "@brief How many times to allow this debris object to bounce until it either explodes, "
                  "becomes static or snaps (defined in explodeOnMaxBounce, staticOnMaxBounce, "
                  "snapOnMaxBounce).\n\nMust be within the range of 0 to 10000.\n@see bounceVariance\n");
    addTypedField(
        "bounceVariance", TypeS32, fieldOffset(&D::bounceVariance),
        "@brief Allowed variance in the value of numBounces.\n\nMust be less than numBounces.\n@see "
        "numBounces\n");
    addTypedField(
        "minSpinSpeed", TypeF32, fieldOffset(&D::minSpinSpeed),
        "@brief Minimum speed that this debris object will rotate.\n\nMust be in the range of -10000 "
        "to 1000, and must be less than maxSpinSpeed.\n@see maxSpinSpeed\n");
    addTypedField(
        "maxSpinSpeed", TypeF32, fieldOffset(&D::maxSpinSpeed),
        "@brief Maximum speed that this debris object will rotate.\n\nMust be in the range of -10000 "
        "to 10000.\n@see minSpinSpeed\n");
    addTypedField("gravModifier", TypeF32, fieldOffset(&D::gravModifier), "How much gravity affects debris.");
    addTypedField("terminalVelocity", TypeF32, fieldOffset(&D::terminalVelocity), "Max velocity magnitude.");
    addTypedField("velocity", TypeF32, fieldOffset(&D::velocity),
                  "@brief Speed at which this debris object will move.\n\n@see velocityVariance\n");
    addTypedField("velocityVariance", TypeF32, fieldOffset(&D::velocityVariance),
                  "@brief Allowed variance in the value of velocity\n\nMust be less than velocity.\n@see "
                  "velocity\n");
    addTypedField("lifetime", TypeF32, fieldOffset(&D::lifetime),
                  "@brief Amount of time until this debris object is destroyed.\n\nMust be in the range of 0 "
                  "to 1000.\n@see lifetimeVariance");
    addTypedField("lifetimeVariance", TypeF32, fieldOffset(&D::lifetimeVariance),
                  "@brief Allowed variance in the value of lifetime.\n\nMust be less than lifetime.\n@see "
                  "lifetime\n");
    addTypedField(
        "useRadiusMass", TypeBool, fieldOffset(&D::useRadiusMass),
        "@brief Use mass calculations based on radius.\n\nAllows for the adjustment of elasticity and "
        "friction based on the Debris size.\n@see baseRadius\n");
    addTypedField("baseRadius", TypeF32, fieldOffset(&D::baseRadius),
                  "@brief Radius at which the standard elasticity and friction apply.\n\nOnly used when "
                  "useRaduisMass is true.\n@see useRadiusMass.\n");
    endFieldGroup("Physical Properties");

    beginFieldGroup("Behavior");
    addTypedField(
        "explodeOnMaxBounce", TypeBool, fieldOffset(&D::explodeOnMaxBounce),
        "@brief If true, this debris object will explode after it has bounced max times.\n\nBe sure "
        "to provide an ExplosionData datablock for this to take effect.\n@see explosion\n");
    addTypedField("staticOnMaxBounce", TypeBool, fieldOffset(&D::staticOnMaxBounce),
                  "If true, this debris object becomes static after it has bounced max times.");
    addTypedField("snapOnMaxBounce", TypeBool, fieldOffset(&D::snapOnMaxBounce),
                  "If true, this debris object will snap into a resting position on the last bounce.");
    addTypedField("fade", TypeBool, fieldOffset(&D::fade),
                  "@brief If true, this debris object will fade out when destroyed.\n\nThis fade occurs over "
                  "the last second of the Debris' lifetime.\n");
    addTypedField("ignoreWater", TypeBool, fieldOffset(&D::ignoreWater),
                  "If true, this debris object will not collide with water, acting as if the water is not "
                  "there.");
    endFieldGroup("Behavior");

    Parent::registerFields();
}

// Turns the ids that came over the network into pointers, then repairs field values. A bad id is
// logged and leaves its pointer null, but the datablock still registers, so users of emitterList
// and explosion must test for null.
bool DebrisData::onAdd()
{
    if (!SimDataBlock::onAdd())
        return false;
    for (std::int32_t i = 0; i < EmitterCount; ++i)
    {
        // A pointer that is already set wins over an id, and an id of 0 means no emitter in that
        // entry.
        if (emitterList[i] || emitterIdList[i] == 0)
            continue;
        // The cast also gives null when the id names an object of another class, so a wrong class
        // and an unknown id end in the same error message.
        emitterList[i] =
            dynamic_cast<ParticleEmitterData*>(Sim::lookupObjectById(SimObjectId(emitterIdList[i])));
        if (!emitterList[i])
            Con::errorLine("DebrisData::onAdd: Invalid packet, bad datablockId(emitter): 0x%x",
                           emitterIdList[i]);
    }
    if (!explosion && explosionId != 0)
    {
        explosion = dynamic_cast<ExplosionData*>(Sim::lookupObjectById(SimObjectId(explosionId)));
        if (!explosion)
            Con::errorLine("DebrisData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x%x",
                           explosionId);
    }
    validate();
    return true;
}

// Repairs bad values in place and never refuses the datablock. Lifetime and numBounces are checked
// ahead of their variances because each variance is compared with the repaired value: a lifetime
// of 2000 becomes 3, and a variance of 5 then exceeds it and becomes 0.
void DebrisData::validate()
{
    const char* name = getName().isNull() ? "" : getName().c_str();
    // The variance is lowered to the velocity rather than cleared: velocity 3 with variance 5
    // becomes 3 and 3, so speeds are drawn from 0 to 6.
    if (velocityVariance > velocity)
    {
        Con::warnLine("DebrisData(%s)::onAdd: velocityVariance invalid", name);
        velocityVariance = velocity;
    }
    // The negated tests also catch NaN.
    if (!(friction >= -10.0f && friction <= 10.0f))
    {
        Con::warnLine("DebrisData(%s)::onAdd: friction invalid", name);
        friction = 0.2f;
    }
    if (!(elasticity >= -10.0f && elasticity <= 10.0f))
    {
        Con::warnLine("DebrisData(%s)::onAdd: elasticity invalid", name);
        elasticity = 0.2f;
    }
    if (!(lifetime >= 0.0f && lifetime <= 1000.0f))
    {
        Con::warnLine("DebrisData(%s)::onAdd: lifetime invalid", name);
        lifetime = 3.0f;
    }
    if (!(lifetimeVariance >= 0.0f && lifetimeVariance <= lifetime))
    {
        Con::warnLine("DebrisData(%s)::onAdd: lifetimeVariance invalid", name);
        lifetimeVariance = 0.0f;
    }
    // The unsigned cast lets one comparison reject both ends: -1 turns into 4294967295, which is
    // above 10000. Zero is allowed.
    if (static_cast<std::uint32_t>(numBounces) > 10000u)
    {
        Con::warnLine("DebrisData(%s)::onAdd: numBounces invalid", name);
        numBounces = 3;
    }
    // The same cast catches a negative variance. A variance equal to numBounces passes, which lets
    // the draw in Debris::onAdd reach 0 bounces.
    if (static_cast<std::uint32_t>(bounceVariance) > static_cast<std::uint32_t>(numBounces))
    {
        Con::warnLine("DebrisData(%s)::onAdd: bounceVariance invalid", name);
        bounceVariance = 0;
    }
    if (!(minSpinSpeed >= -10000.0f && minSpinSpeed <= 10000.0f && minSpinSpeed <= maxSpinSpeed))
    {
        Con::warnLine("DebrisData(%s)::onAdd: minSpinSpeed invalid", name);
        minSpinSpeed = maxSpinSpeed - 1.0f;
    }
    if (!(maxSpinSpeed >= -10000.0f && maxSpinSpeed <= 10000.0f))
    {
        Con::warnLine("DebrisData(%s)::onAdd: maxSpinSpeed invalid", name);
        maxSpinSpeed = 0.0f;
    }
}

// Writes the fields with no names or tags, so the order and width of each value are the whole
// format. A field added, moved or resized here needs the same change in unpackData, or everything
// after it is misread.
void DebrisData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(elasticity);
    stream->write(friction);
    stream->write(numBounces);
    stream->write(bounceVariance);
    stream->write(minSpinSpeed);
    stream->write(maxSpinSpeed);
    writeByte(stream, explodeOnMaxBounce);
    writeByte(stream, staticOnMaxBounce);
    writeByte(stream, snapOnMaxBounce);
    stream->write(lifetime);
    stream->write(lifetimeVariance);
    stream->write(velocity);
    stream->write(velocityVariance);
    writeByte(stream, fade);
    writeByte(stream, useRadiusMass);
    stream->write(baseRadius);
    stream->write(gravModifier);
    stream->write(terminalVelocity);
    writeByte(stream, ignoreWater);
    // A null name is sent as an empty string, because the reader expects two strings here in every
    // packet.
    stream->writeString(textureName.isNull() ? "" : textureName.c_str());
    stream->writeString(shapeName.isNull() ? "" : shapeName.c_str());
    // Each entry is written even when it is null, since unpackData reads a fixed number of ids and
    // would otherwise take the explosion's id for an emitter's.
    for (ParticleEmitterData* emitter : emitterList)
        writeDataBlockId(stream, emitter);
    writeDataBlockId(stream, explosion);
}

// Mirrors packData value for value. References are kept only as ids at this stage; onAdd looks up
// the objects. No range checks happen here, so values stay as received until validate runs.
void DebrisData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    (void)stream->read(&elasticity);
    (void)stream->read(&friction);
    (void)stream->read(&numBounces);
    (void)stream->read(&bounceVariance);
    (void)stream->read(&minSpinSpeed);
    (void)stream->read(&maxSpinSpeed);
    readByte(stream, explodeOnMaxBounce);
    readByte(stream, staticOnMaxBounce);
    readByte(stream, snapOnMaxBounce);
    (void)stream->read(&lifetime);
    (void)stream->read(&lifetimeVariance);
    (void)stream->read(&velocity);
    (void)stream->read(&velocityVariance);
    readByte(stream, fade);
    readByte(stream, useRadiusMass);
    (void)stream->read(&baseRadius);
    (void)stream->read(&gravModifier);
    (void)stream->read(&terminalVelocity);
    readByte(stream, ignoreWater);
    textureName = readStreamName(stream);
    shapeName = readStreamName(stream);
    // The id passes through a signed temporary because readDataBlockId takes a signed reference.
    // The entry is overwritten only when the call returns true.
    for (std::uint32_t& id : emitterIdList)
    {
        std::int32_t value = static_cast<std::int32_t>(id);
        if (readDataBlockId(stream, value))
            id = static_cast<std::uint32_t>(value);
    }
    std::int32_t value = 0;
    // Unlike the emitter ids, this one is reset to 0 when no id is read, and onAdd takes 0 to mean
    // no explosion.
    explosionId = readDataBlockId(stream, value) ? static_cast<std::uint32_t>(value) : 0;
}

// Loads the shape on the client. It returns false with errorText filled when a named shape cannot
// be had, while a datablock with no shape name succeeds, since debris may consist of particles
// alone.
bool DebrisData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // The server stops here because debris exists only on clients, so it has no use for the shape.
    if (server)
        return true;
    // The last test keeps a shape that is already loaded, so a repeated preload does no work.
    if (shapeName.isNull() || !*shapeName.c_str() || !shape.isNull())
        return true;
    // A client loads only a file inside the mounted roots, whatever name the
    // server sent.
    const Quenor::Path path(shapeName.c_str());
    if (Quenor::FS::getFileSystem(path) != nullptr)
        shape = ResourceManager::get().load(path);
    // Reached with a null shape in two cases: no mounted file system covers the path, or the load
    // itself failed. Both give the same error.
    if (shape.isNull())
    {
        errorText = String::format("DebrisData::load: Couldn't load shape \"%s\"", shapeName.c_str());
        return false;
    }
    // Makes the shape's materials before the first debris draws.
    TSShapeInstance warmUp(shape, true);
    return true;
}

ENGINE_EXPORT_CREATE(DebrisData);
ENGINE_EXPORT_STATIC_GET_TYPE(DebrisData);

// ---- Debris ---------------------------------------------------------------------------

ConcreteClassRep<Debris> Debris::sClassRep("Debris", "TypeDebris", &GameBase::sClassRep, "", kDebrisDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Debris::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Debris, _Private::_ConcreteClassBase<Debris>>> sType(
        "Debris", &EngineExportScope::root(), kDebrisDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Debris::getType() const
{
    return staticGetType();
}

void Debris::initPersistFields()
{
    beginFieldGroup("Debris");
    addTypedField("lifetime", TypeF32, fieldOffset(&Debris::mLifetime),
                  "@brief Length of time for this debris object to exist. When expired, the object will be "
                  "deleted.\n\nThe initial lifetime value comes from the DebrisData datablock.\n@see "
                  "DebrisData::lifetime\n@see DebrisData::lifetimeVariance\n");
    endFieldGroup("Debris");
    Parent::registerFields();
}

// The random lifetime (1 to 10 seconds) and bounce count (0 or 1) set here are only starting
// values; onAdd replaces both with draws from the datablock.
Debris::Debris()
{
    setTypeMask(getTypeMask() | DebrisObjectType | DynamicShapeObjectType);
    // A client object from the start: debris is never ghosted.
    mNetFlags |= ClientGhost;
    mLifetime = 1.0f + 9.0f * globalRandom.nextFloat();
    mBouncesLeft = static_cast<std::int32_t>(globalRandom.nextInt() & 1u);
    mLastPosition = getPosition();
}

Debris::~Debris() = default;

// A datablock of another class is refused before anything changes, so mDebrisData keeps its old
// value. It is set ahead of the parent's call, so code run from there already sees the new
// datablock.
bool Debris::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* debrisData = dynamic_cast<DebrisData*>(data);
    if (!debrisData)
        return false;
    mDebrisData = debrisData;
    return Parent::onNewDataBlock(data, reload);
}

// Builds the piece from its datablock: emitters, random draws, shape and bounds, starting
// velocity, radius scaling, then the scene. Position, velocity direction, radius and particle size
// are read as they stand, so a creator must set them before registering the object.
bool Debris::onAdd()
{
    // The debris belongs to the connection to the server; without one
    // nothing would ever delete it, so it is refused.
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!connection)
        return false;
    if (!mDebrisData)
    {
        Con::errorLine("Debris::onAdd - Fail - No datablock");
        return false;
    }
    if (!Parent::onAdd())
        return false;

    for (std::int32_t i = 0; i < DebrisData::EmitterCount; ++i)
    {
        ParticleEmitterData* emitterData = mDebrisData->emitterList[i];
        if (!emitterData)
            continue;
        auto* emitter = new ParticleEmitter();
        (void)emitter->setDataBlock(emitterData);
        // An emitter that cannot register is still owned here and must be deleted. Its entry in
        // mEmitters stays null, and the debris carries on without it.
        if (!emitter->addToSim())
        {
            Con::warnLine("Could not register emitter for particle of class: %s",
                          emitterData->getName().isNull() ? "" : emitterData->getName().c_str());
            delete emitter;
            continue;
        }
        mEmitters[i] = emitter;
    }
    // With a particle size of 2 the first emitter gets keys 1, 2, 3, 1 and the second gets 0, 1,
    // 2, 1, so the second starts from nothing and stays smaller over the first three keys.
    const float s = mParticleSize;
    // The fourth key keeps the emitter's own default size.
    const float sizes0[ParticleData::KeyCount] = {0.5f * s, s, 1.5f * s, 1.0f};
    const float sizes1[ParticleData::KeyCount] = {0.0f, 0.5f * s, s, 1.0f};
    if (ParticleEmitter* emitter = mEmitters[0].getPointer())
        emitter->setSizeKeys(sizes0);
    if (ParticleEmitter* emitter = mEmitters[1].getPointer())
        emitter->setSizeKeys(sizes1);

    const DebrisData& d = *mDebrisData;
    // Number of equally spaced outcomes around numBounces. With numBounces 3 and bounceVariance 1
    // the span is 3, the remainder is 0 to 2, and the count comes out as 2, 3 or 4.
    const std::uint32_t span = 2u * static_cast<std::uint32_t>(d.bounceVariance) + 1u;
    // In 64 bits, and a negative draw counts as spent (the first bounce ends
    // it): a datablock the server sends again skips the registration checks,
    // and the count only falls from here.
    const std::int64_t bounces = std::int64_t{d.numBounces} + std::int64_t{globalRandom.nextInt() % span} -
                                 std::int64_t{d.bounceVariance};
    mBouncesLeft = static_cast<std::int32_t>(std::clamp<std::int64_t>(bounces, -1, INT32_MAX));
    mLifetime = d.lifetime + 2.0f * d.lifetimeVariance * (2.0f * globalRandom.nextFloat() - 1.0f) -
                d.lifetimeVariance;
    // X takes the full range and Z only a tenth to a half of its own draw, so pieces tumble mostly
    // about X. With speeds of 200 to 600 degrees per second, X gets 200 to 600 and Z gets 20 to
    // 300. Y does not spin.
    mSpinRates.x = d.minSpinSpeed + globalRandom.nextFloat() * (d.maxSpinSpeed - d.minSpinSpeed);
    const float zSpin = d.minSpinSpeed + globalRandom.nextFloat() * (d.maxSpinSpeed - d.minSpinSpeed);
    mSpinRates.z = zSpin * (0.1f + 0.4f * globalRandom.nextFloat());
    mSpinRates.y = 0.0f;
    // Copied into the object because the radius scaling below changes them for this piece alone;
    // the shared datablock must stay as it is.
    mElasticity = d.elasticity;
    mFriction = d.friction;

    if (!d.shape.isNull())
    {
        setObjBox(d.shape->bounds);
        mShapeInstance = std::make_unique<TSShapeInstance>(d.shape, true);
    }
    else
        setObjBox(Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f)));

    // Only the direction of the velocity set beforehand is kept; its length is replaced by the
    // draw. With velocity 15 and variance 5 the speed is 10 to 20. A datablock velocity of 0
    // leaves the given velocity untouched.
    if (d.velocity != 0.0f)
    {
        const float speed =
            d.velocity - d.velocityVariance + globalRandom.nextFloat() * 2.0f * d.velocityVariance;
        mVelocity = safeNormalized(mVelocity) * speed;
    }
    if (d.useRadiusMass)
    {
        // Raising the radius to at least baseRadius keeps the factor from exceeding 1 for positive
        // radii, so larger pieces bounce, slide and spin less. With baseRadius 0.3 and radius 0.6
        // the factor is 0.5, and an elasticity of 0.4 becomes 0.2.
        mRadius = std::max(mRadius, d.baseRadius);
        const float k = d.baseRadius / mRadius;
        mElasticity *= k;
        mFriction *= k;
        mSpinRates *= k;
    }

    // Comes after setObjBox in either branch above, so the object enters the scene with its final
    // bounds.
    addToScene();
    connection->addObject(this);
    return true;
}

// The emitters are separate objects and are not deleted with the piece. Each is asked to retire
// once empty, then the handle is dropped, so particles already in the air need not vanish along
// with the debris.
void Debris::onRemove()
{
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
    {
        if (ParticleEmitter* e = emitter.getPointer())
            e->retireWhenEmpty();
        emitter = nullptr;
    }
    removeFromScene();
    Parent::onRemove();
}

// The one place where a spent piece is deleted. advanceTime and the explosion only bring the
// lifetime to 0, so the object stays valid until the next tick. Nothing may touch members after
// deleteObject.
void Debris::processTick(const Move*)
{
    if (mLifetime <= 0.0f)
        deleteObject();
}

// Moves the piece by dt seconds: age, spin, velocity, then either a bounce or a free step, and
// last the particle trail. A piece whose lifetime runs out is held at 0 and neither moves nor
// emits again.
void Debris::advanceTime(float dt)
{
    mLifetime -= dt;
    if (mLifetime <= 0.0f)
    {
        mLifetime = 0.0f;
        return;
    }
    // Taken before any movement, because the emitters below fill the path from this point to the
    // new position.
    mLastPosition = getPosition();

    if (!mIsStatic && mDebrisData)
    {
        const Point3F position = getPosition();
        MatrixF spun = getTransform();
        // The rotation is worked out about the origin and the saved position put back afterwards,
        // so spinning never shifts the piece.
        spun.setPosition(Point3F(0.0f, 0.0f, 0.0f));
        // Spin rates are in degrees per second and the matrix takes radians: 360 over a step of
        // 0.1 s gives about 0.628.
        const MatrixF spin(mSpinRates * (dt * 3.1415927f / 180.0f));
        spun.mul(spin);
        spun.setPosition(position);
        setTransform(spun);

        // Above the limit the velocity is scaled back and gravity skipped for this step; otherwise
        // gravity is added. With a limit of 20, a speed of 25 becomes 20, and one of 19 gains
        // 0.981 downward in 0.1 s at modifier 1. A limit of 0 turns the cap off.
        const float terminal = mDebrisData->terminalVelocity;
        const float speed = safeLength(mVelocity);
        if (terminal > 0.0001f && speed > terminal)
            mVelocity = safeNormalized(mVelocity) * terminal;
        else
            mVelocity.z += mDebrisData->gravModifier * kDebrisGravity * dt;
        const Point3F next = position + mVelocity * dt;

        // On a hit collideAndBounce has already placed the piece and changed its velocity, so only
        // the else branch may move it to next.
        if (collideAndBounce(next, dt))
        {
            // A count of 3 ends on the third bounce, while counts of 1, 0 and -1 all end on the
            // first. With none of the three flags set the piece simply keeps bouncing until its
            // lifetime runs out.
            if (--mBouncesLeft <= 0)
            {
                // The three endings are independent and may combine. The explosion runs first, so
                // it appears at the bounce position and not at the raised position the snap
                // produces.
                if (mDebrisData->explodeOnMaxBounce)
                {
                    spawnExplosion();
                    mLifetime = 0.0f;
                }
                if (mDebrisData->snapOnMaxBounce)
                {
                    const MatrixF current = getTransform();
                    Point3F forward;
                    // Column 1 is the piece's forward (Y) axis. Dropping its Z part makes the
                    // snapped piece lie level while keeping its heading; it is then raised by 0.1
                    // units.
                    current.getColumn(1, forward);
                    forward.z = 0.0f;
                    MatrixF snapped(true);
                    MathUtils::orientationFromDirection(snapped, forward);
                    snapped.setPosition(current.getPosition() + Point3F(0.0f, 0.0f, 0.1f));
                    setTransform(snapped);
                }
                // From now on the movement block is skipped, but the piece still ages and its
                // emitters still run, from a path that starts and ends at the same point.
                if (mDebrisData->staticOnMaxBounce)
                    mIsStatic = true;
            }
        }
        else
        {
            MatrixF moved = getTransform();
            moved.setPosition(next);
            setTransform(moved);
        }
    }

    // Particles leave against the direction of travel. A piece that is almost at rest has no
    // usable direction, so straight up is used instead.
    Point3F axis = -mVelocity;
    if (negligible(axis) || axis.length() == 0.0f)
        axis.set(0.0f, 0.0f, 1.0f);
    if (safeLength(axis) > 0.0001f)
        axis.normalize();
    // The fraction is cut off: a step of 0.0165 s passes 16 milliseconds, and one under a
    // millisecond passes 0.
    const auto milliseconds = static_cast<std::uint32_t>(dt * 1000.0f);
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
        if (ParticleEmitter* e = emitter.getPointer())
            e->emitAlongPath(mLastPosition, getPosition(), axis, mVelocity, milliseconds);
}

// Tests the step to next with a ray and, on a hit, reflects and damps the velocity, places the
// piece and slows its spin. A false return means nothing was changed and the caller must do the
// move. It needs mDebrisData to be set.
bool Debris::collideAndBounce(const Point3F& next, float dt)
{
    const Point3F cur = getPosition();
    const Point3F d = next - cur;
    // A step this small is not tested and counts as no hit. Leaving early also keeps the direction
    // and the division by total below from working with zero.
    if (negligible(d) || d.length() == 0.0f)
        return false;
    const Point3F dir = safeNormalized(d);
    // The ray runs one radius past the target, so the piece meets a surface with its edge and not
    // its centre.
    const Point3F end = next + dir * mRadius;
    const float total = safeLength(end - cur);
    const float move = d.length();

    std::uint32_t mask = kBounceMask;
    if (!mDebrisData->ignoreWater)
        mask |= WaterObjectType;
    SceneContainer* container = getContainer();
    if (!container)
        return false;
    RayHitInfo hit;
    if (!container->castRay(cur, end, mask, &hit))
        return false;

    const Point3F& n = hit.normal;
    // Mirrors the velocity about the surface, then friction takes from the part along it and
    // elasticity scales the whole. With normal (0, 0, 1), friction 0.25 and elasticity 0.4, (3, 0,
    // -4) becomes (3, 0, 4), then (2.25, 0, 4), then (0.9, 0, 1.6).
    mVelocity -= n * (2.0f * mDot(mVelocity, n));
    const Point3F tangent = mVelocity - n * mDot(mVelocity, n);
    mVelocity -= tangent * mFriction;
    mVelocity *= mElasticity;

    MatrixF moved = getTransform();
    moved.setPosition(cur + dir * (hit.t * (move / total)) + mVelocity * dt);
    setTransform(moved);
    mSpinRates *= mElasticity;
    return true;
}

// Does nothing when the datablock has no explosion, though advanceTime still ends the piece's
// life. The explosion always faces straight up, whatever the slope of the surface hit.
void Debris::spawnExplosion()
{
    if (!mDebrisData->explosion)
        return;
    auto* explosion = new Explosion();
    (void)explosion->setDataBlock(mDebrisData->explosion);
    MatrixF at(true);
    at.setPosition(getPosition());
    explosion->setTransform(at);
    explosion->setInitialState(getPosition(), Point3F(0.0f, 0.0f, 1.0f), 1.0f);
    // Until it is registered the explosion belongs to this function, so a failed registration has
    // to delete it here.
    if (!explosion->addToSim())
        delete explosion;
}

// Fades over the last second by using the remaining lifetime directly as the opacity: 0.4 s left
// gives 0.4. Without the fade flag the piece stays fully visible until it is removed.
float Debris::getFade() const
{
    if (mDebrisData && mDebrisData->fade && mLifetime < 1.0f)
        return mLifetime;
    return 1.0f;
}

void Debris::prepareRender(SceneRenderState* state)
{
    // Debris made only of particles has no shape instance; its emitters are objects of their own
    // and do not depend on this draw.
    if (!mShapeInstance)
        return;
    // A negative detail level means there is nothing to draw at this distance, so the piece is
    // skipped for the frame.
    const std::int32_t detail = mShapeInstance->chooseDetailForPosition(state, getPosition(), getScale());
    if (detail < 0)
        return;
    PhysicsGameObjects::drawShape(this, mShapeInstance.get(), state, getFade());
}

namespace
{
// Either text may be partial: a position of "5" gives (5, 1, 1). When called before registration,
// onAdd keeps only the direction of this velocity if the datablock sets a speed.
bool scriptDebrisInit(Debris* self, const char* inputPosition, const char* inputVelocity)
{
    self->setPosition(readPoint(inputPosition, Point3F(1.0f, 1.0f, 1.0f)));
    self->setVelocity(readPoint(inputVelocity, Point3F(1.0f, 0.0f, 0.0f)));
    return true;
}
} // namespace

// The default argument strings repeat the fallback points in scriptDebrisInit. Change them
// together, or a missing argument and a malformed one will give different results.
ENGINE_SCRIPT_METHOD(
    Debris, init, scriptDebrisInit,
    "virtual bool init( string inputPosition=\"1.0 1.0 1.0\", string inputVelocity=\"1.0 0.0 "
    "0.0\" )",
    "@brief Manually set this piece of debris at the given position with the given velocity.\n\n"
    "Usually used by the Explosion class when creating debris.\n\n"
    "@param inputPosition Position to place the debris.\n"
    "@param inputVelocity Velocity to move the debris after it has been placed.\n"
    "@return Always returns true.\n",
    "1.0 1.0 1.0", "1.0 0.0 0.0");
ENGINE_EXPORT_CREATE(Debris);
ENGINE_EXPORT_STATIC_GET_TYPE(Debris);
