// The projectile datablock and the projectile: class records, the
// datablock's callbacks and the script interface.
#include "qv/units/projectileData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "qnr/decal/decalData.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/splash.h"
#include "qnr/lights/lightDescription.h"
#include "qnr/shapes/shapeBase.h"
#include "qv/datablockShape.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Defines how projectile types and projectiles are described to scripts, sent over the network and
// prepared for use. A ProjectileData travels through packData and unpackData, which must agree on
// every field and its order; references to other datablocks go as ids, and a client's preload
// turns them into pointers. A Projectile sends its start values in one update block and its
// bounces in another, and each receiving step mirrors the sending one. Times are milliseconds in
// scripts but ticks of 32 ms in memory and in the stream, with scaleValue as the one place that
// converts.
constexpr const char* kProjectileDataDoc =
    "@brief Stores properties for an individual projectile type.\n"
    "@zirazuzaz\n"
    "datablock ProjectileData(GrenadeLauncherProjectile)\n"
    "{\n"
    "   projectileShapeName = \"art/shapes/weapons/SwarmGun/rocket.dts\";\n"
    "   directDamage = 30;\n"
    "   radiusDamage = 30;\n"
    "   damageRadius = 5;\n"
    "   areaImpulse = 2000;\n"
    "   explosion = GrenadeLauncherExplosion;\n"
    "   waterExplosion = GrenadeLauncherWaterExplosion;\n"
    "   decal = ScorchRXDecal;\n"
    "   splash = GrenadeSplash;\n"
    "   particleEmitter = GrenadeProjSmokeTrailEmitter;\n"
    "   particleWaterEmitter = GrenadeTrailWaterEmitter;\n"
    "   muzzleVelocity = 30;\n"
    "   velInheritFactor = 0.3;\n"
    "   armingDelay = 2000;\n"
    "   lifetime = 10000;\n"
    "   fadeDelay = 4500;\n"
    "   bounceElasticity = 0.4;\n"
    "   bounceFriction = 0.3;\n"
    "   isBallistic = true;\n"
    "   gravityMod = 0.9;\n"
    "   lightDesc = GrenadeLauncherLightDesc;\n"
    "   damageType = \"GrenadeDamage\";\n"
    "};\n"
    "@zirazuzaz\n"
    "@ingroup gameObjects\n";
constexpr const char* kProjectileDoc =
    "@brief Base projectile class. Uses the ProjectileData class for properties of individual projectiles.\n"
    "@ingroup gameObjects\n";
constexpr const char* kPresimulateDoc =
    "@brief Updates the projectile's positional and collision information.\n\n"
    "This function will first delete the projectile if it is a server object and is outside it's "
    "ProjectileData::lifetime. Also responsible for applying gravity, determining collisions, triggering "
    "explosions, emitting trail particles, and calculating bounces if necessary.\n\n"
    "@param seconds Amount of time, in seconds since the simulation's start, to advance.\n\n"
    "@tsexample\n"
    "// Tell the projectile to process a simulation event, and provide the amount of time\n"
    "// that has passed since the simulation began.\n"
    "%seconds = 2.0;\n"
    "%projectile.presimulate(%seconds);\n"
    "@endtsexample\n\n"
    "@note This function is not called if the SimObject::hidden is true.";
constexpr const char* kOnExplodeDoc =
    "@brief Called when a projectile explodes.\n\nThis function is only called on server objects.\n"
    "@param proj The exploding projectile.\n@param pos The position of the explosion.\n"
    "@param fade The current fadeValue of the projectile, affects its visibility.\n\n@see Projectile\n";
constexpr const char* kOnCollisionDoc =
    "@brief Called when a projectile collides with another object.\n\nThis function is only called on "
    "server objects.@param proj The projectile colliding with SceneObject col.\n@param col The SceneObject "
    "hit by the projectile.\n@param fade The current fadeValue of the projectile, affects its visibility.\n"
    "@param pos The position of the collision.\n@param normal The normal of the collision.\n@see "
    "Projectile\n";
} // namespace

// Both ids start as constants, so they hold -1 before the static constructors below are handed
// their addresses.
std::int32_t TypeProjectileDataRef = -1;
std::int32_t TypeProjectileRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ProjectileData> gTypeProjectileDataRef(&TypeProjectileDataRef,
                                                                   "TypeProjectileDataRef");
SimObjectRefConsoleBaseType<Projectile> gTypeProjectileRef(&TypeProjectileRef, "TypeProjectileRef");
} // namespace

// ---- ProjectileData ------------------------------------------------------------------------

ConcreteClassRep<ProjectileData> ProjectileData::sClassRep("ProjectileData", "TypeProjectileData",
                                                           &GameBaseData::sClassRep, "", kProjectileDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ProjectileData::staticGetType()
{
    // Built on first use, and asks GameBaseData for its record on the way, so the parent's record
    // is ready whatever the order of static construction between source files.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ProjectileData, _Private::_ConcreteClassBase<ProjectileData>>>
        sType("ProjectileData", &EngineExportScope::root(), kProjectileDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ProjectileData::getType() const
{
    return staticGetType();
}

// Converts milliseconds to ticks with down set, and ticks to milliseconds without it. The range
// check is made on the tick figure in both directions, so a value out of range is logged and
// clamped whether it is being set or read.
std::int32_t ProjectileData::scaleValue(std::int32_t value, bool down)
{
    // The division drops the remainder: 10000 ms is stored as 312 ticks and reads back as 9984 ms.
    // It also rounds towards zero, so -20 ms becomes 0 without an error, while -64 ms becomes -2
    // and is reported and clamped to 0.
    std::int32_t ticks = down ? value / 32 : value;
    if (ticks < 0 || ticks > MaxLivingTicks)
    {
        Con::errorLine("ProjectileData::scaleValue(S32 value = %d, bool down = %d) - Scaled value must be "
                       "between %d and %d",
                       ticks, down ? 1 : 0, 0, MaxLivingTicks);
        ticks = ticks < 0 ? 0 : MaxLivingTicks;
    }
    // The ticks have been clamped before this multiplication, so the product cannot overflow: the
    // help text's limit of 4095 ticks gives 131040 ms.
    return down ? ticks : ticks * 32;
}

namespace
{
using D = ProjectileData;

// The three times are stored in ticks and seen in milliseconds.
template <std::int32_t D::*Field>
bool setProjectileTime(void* object, const char*, const char* data)
{
    // Null or non-numeric text gives 0. strtol returns a long, which is wider than 32 bits on some
    // platforms, so the value is brought into range before the cast. A text like 99999999999 would
    // otherwise wrap to an unrelated number; here it ends as the highest tick count, with an error
    // line.
    const long value = std::strtol(data ? data : "", nullptr, 10);
    const auto clamped = static_cast<std::int32_t>(value < -2147483647L  ? -2147483647L
                                                   : value > 2147483647L ? 2147483647L
                                                                         : value);
    static_cast<D*>(object)->*Field = ProjectileData::scaleValue(clamped, true);
    return false;
}

template <std::int32_t D::*Field>
const char* getProjectileTime(void* object, const char*)
{
    // Sixteen characters are enough, because scaleValue limits the result to the range from 0 to
    // MaxLivingTicks times 32.
    char* text = Con::reserveReturnText(16);
    if (!text)
        return "";
    std::snprintf(text, 16, "%d", ProjectileData::scaleValue(static_cast<D*>(object)->*Field, false));
    return text;
}

bool writeProjectileTime(void*, InternedString)
{
    return true;
}

// The member pointer is a template argument, so each field gets its own setter and getter. That
// lets plain function pointers, which cannot carry any state, know which of the three times they
// serve.
template <std::int32_t D::*Field>
void addProjectileTime(const char* name, const char* docs)
{
    ProjectileData::addGuardedField(name, TypeS32, fieldOffset(Field), &setProjectileTime<Field>,
                                    &getProjectileTime<Field>, &writeProjectileTime, 1, docs);
}

std::int32_t blockId(const SimObject* object, std::int32_t pending)
{
    // A resolved pointer wins; otherwise the id that was received is used. A datablock whose
    // references have not been looked up yet can therefore still be packed with the right ids, and
    // 0 stands for no reference.
    return object ? static_cast<std::int32_t>(object->getId()) : pending;
}

void writeBlockId(BitStream* stream, std::int32_t id)
{
    // An id of 0 costs one bit. Any other id has to lie in the datablock id range, because it is
    // written relative to that range and readBlockId uses the same two bounds.
    if (stream->writeFlag(id != 0))
        stream->writeRangedValue(static_cast<std::uint32_t>(id), Sim::DataBlockObjectIdFirst,
                                 Sim::DataBlockObjectIdLast);
}

std::int32_t readBlockId(BitStream* stream)
{
    if (!stream->readFlag())
        return 0;
    return static_cast<std::int32_t>(
        stream->readRangedValue(Sim::DataBlockObjectIdFirst, Sim::DataBlockObjectIdLast));
}

/// A client turns a received id into the datablock; one that names no
/// datablock of the class is reported and left empty.
template <class T>
void resolveBlock(T*& object, std::int32_t& id, const char* fieldName)
{
    // Does nothing for a pointer that is already set, so it can be called again without harm to
    // the result. This is also why unpackData has to clear the old pointers first.
    if (object || id == 0)
        return;
    // The cast turns an object of the wrong class into null, which is reported just like an
    // unknown id. The id itself is kept, so blockId can still pass it on.
    object = dynamic_cast<T*>(Sim::lookupObjectById(SimObjectId(id)));
    if (object)
        return;
    // The light's line has always spelt "datablockid" in lower case.
    if (std::strcmp(fieldName, "lightDesc") == 0)
        Con::errorLine("ProjectileData::preload: Invalid packet, bad datablockid(%s): %d", fieldName, id);
    else
        Con::errorLine("ProjectileData::preload: Invalid packet, bad datablockId(%s): %d", fieldName, id);
}

void readInt32(BitStream* stream, std::int32_t& value)
{
    std::uint32_t raw = 0;
    // A failed read leaves the old value in place, and the value is taken over in one step only.
    if (stream->read(&raw))
        value = static_cast<std::int32_t>(raw);
}
} // namespace

void ProjectileData::initPersistFields()
{
    addTypedField(
        "particleEmitter", ConcreteClassRep<ParticleEmitterData>::getTypeId(),
        fieldOffset(&D::particleEmitter),
        "@brief Particle emitter datablock used to generate particles while the projectile is outside "
        "of water.\n\n@note If datablocks are defined for both particleEmitter and "
        "particleWaterEmitter, both effects will play as the projectile enters or leaves water.\n\n"
        "@see particleWaterEmitter\n");
    addTypedField("particleWaterEmitter", ConcreteClassRep<ParticleEmitterData>::getTypeId(),
                  fieldOffset(&D::particleWaterEmitter),
                  "@brief Particle emitter datablock used to generate particles while the projectile is "
                  "submerged in water.\n\n@note If datablocks are defined for both particleWaterEmitter and "
                  "particleEmitter , both effects will play as the projectile enters or leaves water.\n\n"
                  "@see particleEmitter\n");
    // Neither this index nor the next is written by packData. The server's own projectile copies
    // them in onNewDataBlock, and a ghost takes them from its server object in Projectile::onAdd
    // when both live in the same process.
    addTypedField("charDamageEmitterIdx", TypeS32, fieldOffset(&D::charDamageEmitterIdx));
    addTypedField("charImpactEmitterIdx", TypeS32, fieldOffset(&D::charImpactEmitterIdx));
    addTypedField("projectileShapeName", TypeFilename, fieldOffset(&D::projectileShapeName),
                  "@brief File path to the model of the projectile.\n\n");
    // Applied in Projectile::prepareRender on top of the object's own scale. packData sends it
    // only when one of the three factors differs from 1.
    addTypedField("scale", TypePoint3F, fieldOffset(&D::scale),
                  "@brief Scale to apply to the projectile's size.\n\n@note This is applied after "
                  "SceneObject::scale\n");
    addTypedField("sound", TypeSFXTrackName, fieldOffset(&D::sound),
                  "@brief SFXTrack datablock used to play sounds while in flight.\n\n");
    addTypedField("explosion", ConcreteClassRep<ExplosionData>::getTypeId(), fieldOffset(&D::explosion),
                  "@brief Explosion datablock used when the projectile explodes outside of water.\n\n");
    addTypedField("waterExplosion", ConcreteClassRep<ExplosionData>::getTypeId(),
                  fieldOffset(&D::waterExplosion),
                  "@brief Explosion datablock used when the projectile explodes underwater.\n\n");
    addTypedField("splash", ConcreteClassRep<SplashData>::getTypeId(), fieldOffset(&D::splash),
                  "@brief Splash datablock used to create splash effects as the projectile enters or leaves "
                  "water\n\n");
    addTypedField("decal", ConcreteClassRep<DecalData>::getTypeId(), fieldOffset(&D::decal),
                  "@brief Decal datablock used for decals placed at projectile explosion points.\n\n");
    addTypedField("lightDesc", ConcreteClassRep<LightDescription>::getTypeId(), fieldOffset(&D::lightDesc),
                  "@brief LightDescription datablock used for lights attached to the projectile.\n\n");
    addTypedField("isBallistic", TypeBool, fieldOffset(&D::isBallistic),
                  "@brief Detetmines if the projectile should be affected by gravity and whether or not it "
                  "bounces before exploding.\n\n");
    addTypedField(
        "velInheritFactor", TypeF32, fieldOffset(&D::velInheritFactor),
        "@brief Amount of velocity the projectile recieves from the source that created it.\n\nUse "
        "an amount between 0 and 1 for the best effect. This value is never modified by the "
        "engine.\n@note This value by default is not transmitted between the server and the client.");
    // Not part of packData either, like velInheritFactor above. Projectile::onNewDataBlock copies
    // it, and onAdd uses it as the length of the start velocity on the server.
    addTypedField(
        "muzzleVelocity", TypeF32, fieldOffset(&D::muzzleVelocity),
        "@brief Amount of velocity the projectile recieves from the \"muzzle\" of the gun.\n\nUsed "
        "with velInheritFactor to determine the initial velocity of the projectile. This value is "
        "never modified by the engine.\n\n@note This value by default is not transmitted between the "
        "server and the client.\n\n@see velInheritFactor");
    addTypedField("impactForce", TypeF32, fieldOffset(&D::impactForce));
    // Set in milliseconds, stored in ticks. Projectile code compares the stored figure directly
    // with its tick count, so code that writes the member must use ticks.
    addProjectileTime<&D::lifetime>(
        "lifetime",
        "@brief Amount of time, in milliseconds, before the projectile is removed from the simulation.\n\n"
        "Used with fadeDelay to determine the transparency of the projectile at a given time. A projectile "
        "may exist up to a maximum of 131040ms (or 4095 ticks) as defined by Projectile::MaxLivingTicks in "
        "the "
        "source code.@see fadeDelay");
    addProjectileTime<&D::armingDelay>(
        "armingDelay", "@brief Amount of time, in milliseconds, before the projectile will cause damage or "
                       "explode on impact.\n\nThis value must be equal to or less than the projectile's "
                       "lifetime.\n\n@see lifetime");
    addProjectileTime<&D::fadeDelay>(
        "fadeDelay", "@brief Amount of time, in milliseconds, before the projectile begins to fade out.\n\n"
                     "This value must be smaller than the projectile's lifetime to have an affect.");
    addTypedField(
        "bounceElasticity", TypeF32, fieldOffset(&D::bounceElasticity),
        "@brief Influences post-bounce velocity of a projectile that does not explode on contact.\n\n"
        "Scales the velocity from a bounce after friction is taken into account. A value of 1.0 will "
        "leave it's velocity unchanged while values greater than 1.0 will increase it.\n");
    addTypedField(
        "bounceFriction", TypeF32, fieldOffset(&D::bounceFriction),
        "@brief Factor to reduce post-bounce velocity of a projectile that does not explode on "
        "contact.\n\nReduces bounce velocity by this factor and a multiple of the tangent to impact. "
        "Used to simulate surface friction.\n");
    // Projectile::onAdd multiplies this by 9.81 on the server and sends the result with the
    // projectile's initial update.
    addTypedField(
        "gravityMod", TypeF32, fieldOffset(&D::gravityMod),
        "@brief Scales the influence of gravity on the projectile.\n\nThe larger this value is, the "
        "more that gravity will affect the projectile. A value of 1.0 will assume \"normal\" "
        "influence upon it.\nThe magnitude of gravity is assumed to be 9.81 m/s/s\n\n@note "
        "ProjectileData::isBallistic must be true for this to have any affect.");
    // Names the base class on purpose, so that the inherited fields are added instead of this
    // class's own registration being entered again.
    GameBaseData::registerFields();
}

void ProjectileData::packData(BitStream* stream)
{
    Parent::packData(stream);
    // The null test is needed because an unset name has no text to point at. The reader expects a
    // string in this place in either case.
    stream->writeString(projectileShapeName.isNull() ? "" : projectileShapeName.c_str());
    stream->writeFlag(faceViewer);
    // The comparison with 1 is exact, so any other factor, however close, sends all three numbers.
    // With the default scale a single bit is written.
    if (stream->writeFlag(scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f))
    {
        stream->write(scale.x);
        stream->write(scale.y);
        stream->write(scale.z);
    }
    // The references are sent in a fixed order that unpackData repeats. The reader cannot tell
    // which id it is holding, so swapping two of these lines on one side would attach the wrong
    // effects or fail the lookup by class.
    writeBlockId(stream, blockId(particleEmitter, particleEmitterId));
    writeBlockId(stream, blockId(particleWaterEmitter, particleWaterEmitterId));
    writeBlockId(stream, blockId(explosion, explosionId));
    writeBlockId(stream, blockId(waterExplosion, waterExplosionId));
    writeBlockId(stream, blockId(splash, splashId));
    writeBlockId(stream, blockId(decal, decalId));
    // Three cases: a resolved track goes through sfxWrite, an unresolved reference is written by
    // hand, and no sound is a single false flag. The handwritten form has to match the layout that
    // sfxRead expects, as the receiver reads all three with that one call.
    if (sound)
        sfxWrite(stream, sound.getPointer());
    else if (stream->writeFlag(pendingSound.isPending()))
    {
        // A received reference not yet resolved travels on as it came.
        if (stream->writeFlag(pendingSound.id == 0))
            stream->writeString(pendingSound.name.c_str());
        else
            stream->writeRangedValue(pendingSound.id, Sim::DataBlockObjectIdFirst,
                                     Sim::DataBlockObjectIdLast);
    }
    // Sent after the sound, apart from the other references, and read at the same place in
    // unpackData.
    writeBlockId(stream, blockId(lightDesc, lightDescId));
    stream->write(impactForce);
    // The three times are sent as ticks, without converting them back. The unsigned cast loses
    // nothing, since scaleValue keeps values set from scripts at 0 or above.
    stream->write(static_cast<std::uint32_t>(lifetime));
    stream->write(static_cast<std::uint32_t>(armingDelay));
    stream->write(static_cast<std::uint32_t>(fadeDelay));
    // The gravity and bounce figures follow only for a ballistic projectile, and the same flag
    // tells the reader whether to expect them.
    if (stream->writeFlag(isBallistic))
    {
        stream->write(gravityMod);
        stream->write(bounceElasticity);
        stream->write(bounceFriction);
    }
}

void ProjectileData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    projectileShapeName = readDatablockText(stream);
    faceViewer = stream->readFlag();
    // Set to 1 first because a clear flag sends no numbers. A datablock received again would
    // otherwise keep a scale that the server has since taken back.
    scale.set(1.0f, 1.0f, 1.0f);
    if (stream->readFlag())
    {
        (void)stream->read(&scale.x);
        (void)stream->read(&scale.y);
        (void)stream->read(&scale.z);
    }
    // The old pointers must go before the new ids are read. resolveBlock skips a pointer that is
    // set, so a datablock received a second time would otherwise keep its former effects and
    // ignore the new ids.
    particleEmitter = particleWaterEmitter = nullptr;
    explosion = waterExplosion = nullptr;
    splash = nullptr;
    decal = nullptr;
    lightDesc = nullptr;
    particleEmitterId = readBlockId(stream);
    particleWaterEmitterId = readBlockId(stream);
    explosionId = readBlockId(stream);
    waterExplosionId = readBlockId(stream);
    splashId = readBlockId(stream);
    decalId = readBlockId(stream);
    // Fills either the track or the pending reference; preload hands both to sfxResolve to finish
    // the job.
    sfxRead(stream, sound, pendingSound);
    lightDescId = readBlockId(stream);
    (void)stream->read(&impactForce);
    readInt32(stream, lifetime);
    readInt32(stream, armingDelay);
    readInt32(stream, fadeDelay);
    isBallistic = stream->readFlag();
    // For a projectile that is not ballistic, nothing is read here and the three figures keep the
    // values they had.
    if (isBallistic)
    {
        (void)stream->read(&gravityMod);
        (void)stream->read(&bounceElasticity);
        (void)stream->read(&bounceFriction);
    }
}

bool ProjectileData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // Only a client looks up references; on the server the script fields have set the pointers
    // directly. The lookup is made here rather than in unpackData, because a datablock referred to
    // by id may not have arrived when this one is unpacked.
    if (!server)
    {
        resolveBlock(particleEmitter, particleEmitterId, "particleEmitter");
        resolveBlock(particleWaterEmitter, particleWaterEmitterId, "particleWaterEmitter");
        resolveBlock(explosion, explosionId, "explosion");
        resolveBlock(waterExplosion, waterExplosionId, "waterExplosion");
        resolveBlock(splash, splashId, "splash");
        resolveBlock(decal, decalId, "decal");
        String soundError;
        // A sound that cannot be resolved is logged and, like the other references, does not fail
        // the preload. The projectile then flies without that effect.
        if (!sfxResolve(sound, pendingSound, soundError))
            Con::errorLine("ProjectileData::preload: Invalid packet: %s", soundError.c_str());
        resolveBlock(lightDesc, lightDescId, "lightDesc");
    }
    // A projectile without a model is valid. Projectile::onAdd then makes no shape instance and
    // uses an empty box, and prepareRender stops after the light's flare.
    if (datablockTextEmpty(projectileShapeName))
        return true;
    projectileShape = loadDatablockShape(projectileShapeName, server);
    // Unlike an unresolved effect, a model that was named but cannot be loaded fails the whole
    // preload, with the reason in errorText.
    if (projectileShape.isNull())
    {
        errorText =
            String::format("ProjectileData::load: Couldn't load shape \"%s\"", projectileShapeName.c_str());
        return false;
    }
    // Looked up once per datablock so that each projectile can start its animation by index. The
    // projectile code treats -1 as "no such sequence" and skips that animation.
    activateSeq = projectileShape->getSequenceIndex(String("activate"));
    maintainSeq = projectileShape->getSequenceIndex(String("maintain"));
    // Makes the model's materials before the first projectile draws.
    TSShapeInstance warmUp(projectileShape, !server);
    return true;
}

// Points reach scripts in their field form, "x y z".
static String callbackArgText(const Point3F& point)
{
    return String(toScriptText(point));
}

// Declares the callback object that raiseOnExplode uses below. The argument types here, the
// signature text and the order in the raise call must agree.
ENGINE_CALLBACK(ProjectileData, onExplode, void,
                "virtual void onExplode( Projectile* proj, Point3F pos, F32 fade )", kOnExplodeDoc,
                Projectile*, Point3F, float);
ENGINE_CALLBACK(
    ProjectileData, onCollision, void,
    "virtual void onCollision( Projectile* proj, SceneObject* col, F32 fade, Point3F pos, Point3F normal )",
    kOnCollisionDoc, Projectile*, SceneObject*, float, Point3F, Point3F);

namespace
{
// Scripts define these; they are documented, not callable.
const ConsoleFunctionHeader kOnExplodeHeader{"void", "( Projectile* proj, Point3F pos, F32 fade )", ""};
const ConsoleFunctionHeader kOnCollisionHeader{
    "void", "( Projectile* proj, SceneObject* col, F32 fade, Point3F pos, Point3F normal )", ""};
const ConsoleConstructor gOnExplodeRecord("ProjectileData", "onExplode", kOnExplodeDoc, &kOnExplodeHeader);
const ConsoleConstructor gOnCollisionRecord("ProjectileData", "onCollision", kOnCollisionDoc,
                                            &kOnCollisionHeader);
} // namespace

// Lets projectile code in other source files raise the script callback without naming the callback
// object, which is declared here.
void ProjectileData::raiseOnExplode(Projectile* projectile, const Point3F& position, float fade)
{
    ProjectileData_onExplode_callback.raise(this, projectile, position, fade);
}

void ProjectileData::raiseOnCollision(Projectile* projectile, SceneObject* hit, float fade,
                                      const Point3F& position, const Point3F& normal)
{
    // The fade comes before the position here, while onExplode takes the position first. Both
    // orders are fixed by the signatures that scripts see.
    ProjectileData_onCollision_callback.raise(this, projectile, hit, fade, position, normal);
}

ENGINE_EXPORT_CREATE(ProjectileData);
ENGINE_EXPORT_STATIC_GET_TYPE(ProjectileData);

// ---- Projectile ------------------------------------------------------------------------------

ConcreteClassRep<Projectile> Projectile::sClassRep("Projectile", "TypeProjectile", &GameBase::sClassRep, "",
                                                   kProjectileDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Projectile::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Projectile, _Private::_ConcreteClassBase<Projectile>>>
        sType("Projectile", &EngineExportScope::root(), kProjectileDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Projectile::getType() const
{
    return staticGetType();
}

void Projectile::initPersistFields()
{
    using P = Projectile;
    beginFieldGroup("Physics");
    // Scripts set the current position; on the server, onAdd then copies it to mStartPosition and
    // aims from there. It therefore has to be set before the object is registered.
    addTypedField("initialPosition", TypePoint3F, fieldOffset(&P::mCurrPosition),
                  "@brief Starting position for the projectile.\n\n");
    addTypedField("targetPosition", TypePoint3F, fieldOffset(&P::mTargetPosition));
    endFieldGroup("Physics");
    beginFieldGroup("Source");
    // On the server this is an object id that onAdd looks up, with -1 for none. On a client,
    // unpackUpdate stores the source's ghost index in the same member, so the number means
    // something different there.
    addTypedField(
        "sourceObject", TypeS32, fieldOffset(&P::mSourceObjectId),
        "@brief ID number of the object that fired the projectile.\n\n@note If the projectile was fired "
        "by a WeaponImage, sourceObject will be the object that owns the WeaponImage. This is usually "
        "the player.");
    addTypedField("sourceSlot", TypeS32, fieldOffset(&P::mSourceObjectSlot),
                  "@brief The sourceObject's weapon slot that the projectile originates from.\n\n");
    endFieldGroup("Source");
    GameBase::registerFields();
}

namespace
{
void writePoint(BitStream* stream, const Point3F& point)
{
    stream->write(point.x);
    stream->write(point.y);
    stream->write(point.z);
}

/// A point that does not arrive whole leaves the old one.
void readPoint(BitStream* stream, Point3F& point)
{
    Point3F read;
    // Read into a local first, so a read that fails part of the way cannot leave a mix of old and
    // new coordinates in the member.
    if (stream->readFinite(&read))
        point = read;
}
} // namespace

// Writes two optional blocks, each behind its own flag, and returns the mask bits that still have
// to be sent on this connection. A bit added to the result makes the same block go out again
// later.
std::uint32_t Projectile::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    std::uint32_t stillDirty = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & InitialUpdateMask) != 0))
    {
        writePoint(stream, mStartPosition);
        stream->write(mStartTime);
        writePoint(stream, mTargetPosition);
        stream->write(mGravity);
        // The source is sent as its ghost index on this connection, since an object id of the
        // server means nothing to a client. The index is -1 when there is no source or no
        // connection.
        const std::int32_t ghostIndex =
            mSourceObject && connection ? connection->getGhostIndexOf(mSourceObject.getPointer()) : -1;
        if (stream->writeFlag(ghostIndex >= 0))
        {
            stream->writeRangedValue(static_cast<std::uint32_t>(ghostIndex), 0, MaxGhostIndex);
            const std::int32_t slot = mSourceObjectSlot;
            // A slot outside the range is sent as 0, so that the ranged write always gets a value
            // it can hold. A slot of -1, for example, arrives as 0.
            stream->writeRangedValue(slot >= 0 && std::uint32_t(slot) <= MaxSourceSlot ? std::uint32_t(slot)
                                                                                       : 0,
                                     0, MaxSourceSlot);
        }
        else if (mSourceObject)
        {
            // The client could not name the source yet: the block goes again.
            stillDirty |= InitialUpdateMask;
        }
        mTickCount = 0;
    }
    // Position and velocity travel together, because the client restarts its flight from this pair
    // after a bounce.
    if (stream->writeFlag((mask & BounceMask) != 0))
    {
        writePoint(stream, mCurrPosition);
        writePoint(stream, mCurrVelocity);
    }
    return stillDirty;
}

// Reads the two blocks in the order in which packUpdate writes them. Failed reads keep the old
// values, and the reading goes on with the next field.
void Projectile::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        readPoint(stream, mStartPosition);
        (void)stream->read(&mStartTime);
        readPoint(stream, mTargetPosition);
        float gravity = 0.0f;
        if (stream->read(&gravity))
            mGravity = gravity;
        // A clear flag means that the server has no source or could not name it yet. In the second
        // case the whole initial block comes again, and this branch then fills in the source.
        if (stream->readFlag())
        {
            const std::uint32_t index = stream->readRangedValue(0, MaxGhostIndex);
            mSourceObjectId = static_cast<std::int32_t>(index);
            mSourceObjectSlot = static_cast<std::int32_t>(stream->readRangedValue(0, MaxSourceSlot));
            // An index past the connection's table names no ghost.
            NetObject* ghost =
                connection ? connection->localGhostAt(static_cast<std::int32_t>(index)) : nullptr;
            if (auto* source = dynamic_cast<ShapeBase*>(ghost))
                mSourceObject = source;
        }
        else
        {
            // All three members are reset together, so that an index and slot from an earlier
            // block do not outlive their object.
            mSourceObjectId = -1;
            mSourceObjectSlot = -1;
            mSourceObject = nullptr;
        }
    }
    if (stream->readFlag())
    {
        // Starts from the current position, so that if the point does not arrive whole the
        // projectile stays where it is and the back delta becomes zero.
        Point3F position = mCurrPosition;
        readPoint(stream, position);
        readPoint(stream, mCurrVelocity);
        mDeltaBase = position;
        // Has to be taken before mCurrPosition is overwritten on the next line. With an old x of 4
        // and a received x of 6, the base is 6 and the back delta -2, so interpolateTick starts at
        // 4 for a delta of 1 and slides to 6 instead of jumping.
        mBackDelta = mCurrPosition - position;
        mCurrPosition = position;
        MatrixF transform(true);
        transform.setPosition(mCurrPosition);
        setTransform(transform);
    }
}

namespace
{
// A plain function that takes the object as its first argument, which is the form handed to the
// script method macro below.
void projectilePresimulate(Projectile* projectile, float seconds)
{
    projectile->presimulate(seconds);
}
} // namespace

ENGINE_SCRIPT_METHOD(Projectile, presimulate, projectilePresimulate, "virtual void presimulate(F32 seconds)",
                     kPresimulateDoc, 1.0f);
ENGINE_EXPORT_CREATE(Projectile);
ENGINE_EXPORT_STATIC_GET_TYPE(Projectile);
