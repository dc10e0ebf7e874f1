// The projectile datablock and the projectile: class records, the
// datablock's callbacks and the script interface.
#include "qv/projectileData.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "math/mathTypes.h"
#include "scene/sceneObject.h"

namespace
{
// The class record and the engine type info below both take this one text, so an edit here changes
// both descriptions together.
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
// Shared by the callback definition and by the console record for onExplode. The parameter names
// here follow the signature strings, so renaming a parameter means changing all three places.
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

// A constant initialiser: the id already holds -1 before any constructor at namespace scope runs,
// in this file or another. Code that reads it during start-up therefore sees -1 or a later value,
// not garbage.
std::int32_t TypeProjectileDataRef = -1;
std::int32_t TypeProjectileRef = -1;

namespace
{
// The type object is given the address of the id, not its value, so the variable has to stay a
// writable global for the whole run.
SimObjectRefConsoleBaseType<ProjectileData> gTypeProjectileDataRef(&TypeProjectileDataRef,
                                                                   "TypeProjectileDataRef");
SimObjectRefConsoleBaseType<Projectile> gTypeProjectileRef(&TypeProjectileRef, "TypeProjectileRef");
} // namespace

// ---- ProjectileData ------------------------------------------------------------------------

ConcreteClassRep<ProjectileData> ProjectileData::sClassRep("ProjectileData", "TypeProjectileData",
                                                           &GameBaseData::sClassRep, "", kProjectileDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

// Function-local static: the type info is built on the first call, and its arguments ask the base
// class for its own type first. The parent therefore exists before the child, whatever order the
// source files are initialised in.
const EngineTypeInfo* ProjectileData::staticGetType()
{
    static EngineClassTypeInfo<ProjectileData, _Private::_ConcreteClassBase<ProjectileData>> sType(
        "ProjectileData", &EngineExportScope::root(), kProjectileDataDoc, GameBaseData::staticGetType());
    return &sType;
}

// Virtual, so a call through a base pointer reports the object's own class. A subclass that does
// not override it is reported as ProjectileData.
const EngineTypeInfo* ProjectileData::getType() const
{
    return staticGetType();
}

void ProjectileData::initPersistFields()
{
    // The field is bound by its offset in the object, so scripts write straight into isBallistic;
    // no setter runs when the value changes.
    addTypedField("isBallistic", TypeBool, fieldOffset(&ProjectileData::isBallistic),
                  "Whether the projectile falls under gravity.");
    // These registration functions are static, so nothing dispatches to the base by itself.
    // Without this explicit call the base's registration would not run from here.
    GameBaseData::registerFields();
}

// Points reach scripts in their field form, "x y z".
static String callbackArgText(const Point3F& point)
{
    return String(toScriptText(point));
}

// Defines the ProjectileData_onExplode_callback object that raiseOnExplode uses. The type list
// leaves out the datablock, which raise takes as its first argument, and its order must match both
// the signature text and the raise call.
ENGINE_CALLBACK(ProjectileData, onExplode, void,
                "virtual void onExplode( Projectile* proj, Point3F pos, F32 fade )", kOnExplodeDoc,
                Projectile*, Point3F, float);
// Here fade comes before the two points, unlike onExplode, where it comes last. Position and
// normal have the same type, so the compiler would accept them swapped; keep the order pos, normal
// in every place that lists them.
ENGINE_CALLBACK(
    ProjectileData, onCollision, void,
    "virtual void onCollision( Projectile* proj, SceneObject* col, F32 fade, Point3F pos, Point3F normal )",
    kOnCollisionDoc, Projectile*, SceneObject*, float, Point3F, Point3F);

namespace
{
// Scripts define these; they are documented, not callable.
const ConsoleFunctionHeader kOnExplodeHeader{"void", "( Projectile* proj, Point3F pos, F32 fade )", ""};
// This signature is plain text that the compiler does not compare with the callback's types.
// Change it by hand together with the ENGINE_CALLBACK line above.
const ConsoleFunctionHeader kOnCollisionHeader{
    "void", "( Projectile* proj, SceneObject* col, F32 fade, Point3F pos, Point3F normal )", ""};
// The record receives the header's address. The header is a namespace-scope object defined earlier
// in this file, so it is initialised before the record and lives as long as the program.
const ConsoleConstructor gOnExplodeRecord("ProjectileData", "onExplode", kOnExplodeDoc, &kOnExplodeHeader);
const ConsoleConstructor gOnCollisionRecord("ProjectileData", "onCollision", kOnCollisionDoc,
                                            &kOnCollisionHeader);
} // namespace

// The callback is raised on the datablock, with the projectile as an argument, so projectiles that
// share a datablock share the handler. A handler tells them apart by proj.
void ProjectileData::raiseOnExplode(Projectile* projectile, const Point3F& position, float fade)
{
    ProjectileData_onExplode_callback.raise(this, projectile, position, fade);
}

// The parameters already stand in the callback's order, so they pass straight through. A call such
// as (projectile, hit, 1.0, position, normal) reaches the script as proj, col, fade, pos, normal.
void ProjectileData::raiseOnCollision(Projectile* projectile, SceneObject* hit, float fade,
                                      const Point3F& position, const Point3F& normal)
{
    ProjectileData_onCollision_callback.raise(this, projectile, hit, fade, position, normal);
}

ENGINE_EXPORT_CREATE(ProjectileData);
ENGINE_EXPORT_STATIC_GET_TYPE(ProjectileData);

// ---- Projectile ------------------------------------------------------------------------------

ConcreteClassRep<Projectile> Projectile::sClassRep("Projectile", "TypeProjectile", &GameBase::sClassRep, "",
                                                   kProjectileDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

// Same first-use construction as for the datablock, but with GameBase as the parent, since a
// projectile is a game object and not a datablock.
const EngineTypeInfo* Projectile::staticGetType()
{
    static EngineClassTypeInfo<Projectile, _Private::_ConcreteClassBase<Projectile>> sType(
        "Projectile", &EngineExportScope::root(), kProjectileDoc, GameBase::staticGetType());
    return &sType;
}

const EngineTypeInfo* Projectile::getType() const
{
    return staticGetType();
}

// Leaves mAttack alone: it is a plain pointer, so destroying a projectile neither deletes the
// attack nor tells it that the projectile has gone.
Projectile::~Projectile() = default;

void Projectile::presimulate(float seconds)
{
    (void)seconds;
}

namespace
{
// Adapter for the script binding, which is given a plain function taking the object first. The
// call through the pointer is virtual, so a subclass's presimulate runs when a script calls the
// method on one.
void projectilePresimulate(Projectile* projectile, float seconds)
{
    projectile->presimulate(seconds);
}
} // namespace

ENGINE_SCRIPT_METHOD(Projectile, presimulate, projectilePresimulate, "virtual void presimulate(F32 seconds)",
                     kPresimulateDoc, 1.0f);
ENGINE_EXPORT_CREATE(Projectile);
ENGINE_EXPORT_STATIC_GET_TYPE(Projectile);
