// PhysicsForce: attaching by ray, the per-tick pull and the script methods.
#include "qnr/physics/physicsForce.h"

#include <cmath>
#include <cstdio>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/processList.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "qnr/physics/physicsWorld.h"

namespace
{
// Drags a dynamic body towards this object by replacing its velocity on each signalled tick. On
// being added, the object looks up the world of its own side and subscribes to that side's process
// list, whose pre-tick signal raises a flag. processTick first moves the object to its mount, then
// uses up the flag to give one impulse to the held body. attach fills the body reference from a
// ray cast; detach, removal, and a body that stops being dynamic or simulated empty it. The script
// wrappers at the end parse points from text and forward to these methods.
constexpr const char* kPhysicsForceDoc =
    "@brief Helper object for gameplay physical forces.\n\n"
    "%force = new PhysicsForce();\n%force.attach( %start, %dir, %dist );\n\n@ingroup Physics\n";
} // namespace

std::int32_t TypePhysicsForceRef = -1;

namespace
{
SimObjectRefConsoleBaseType<PhysicsForce> gTypePhysicsForceRef(&TypePhysicsForceRef, "TypePhysicsForceRef");
} // namespace

ConcreteClassRep<PhysicsForce> PhysicsForce::sClassRep("PhysicsForce", "TypePhysicsForce",
                                                       &SceneObject::sClassRep, "", kPhysicsForceDoc, 0,
                                                       AbstractClassRep::NotNetworked);

const EngineTypeInfo* PhysicsForce::staticGetType()
{
    // Built on the first call, which asks SceneObject for its type in turn, so the parent's
    // description exists before this one whatever the order of static initialisation.
    static EngineAPI::Lasting<EngineClassTypeInfo<PhysicsForce, _Private::_ConcreteClassBase<PhysicsForce>>>
        sType("PhysicsForce", &EngineExportScope::root(), kPhysicsForceDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PhysicsForce::getType() const
{
    return staticGetType();
}

bool PhysicsForce::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
        mWorld = plugin->getWorld(isClientObject() ? "client" : "server");
    enableTicking(true);
    // The chosen list is remembered so that onRemove unsubscribes from the same one. With no list
    // the flag is never raised, and an attached body is held but not pulled.
    mTickList = isClientObject() ? gClientProcessList : gServerProcessList;
    if (mTickList)
        mTickList->getPreTickSignal().subscribe(
            Delegate<void()>::fromMethod<&PhysicsForce::onPhysicsTick>(this), 0.5f);
    return true;
}

void PhysicsForce::onRemove()
{
    mWorld = nullptr;
    mBody.release();
    // The delegate carries a plain pointer to this object, so it has to leave the signal before
    // the object goes away.
    if (mTickList)
        mTickList->getPreTickSignal().removeDelegate(
            Delegate<void()>::fromMethod<&PhysicsForce::onPhysicsTick>(this));
    mTickList = nullptr;
    enableTicking(false);
    Parent::onRemove();
}

// Copies the mount point's transform to this object; an unmounted force keeps the transform it was
// given.
void PhysicsForce::followMount()
{
    SceneObject* parent = getMountObject();
    if (!parent)
        return;
    MatrixF mount(true);
    parent->computeMountTransform(getMountNode(), getMountTransform(), &mount);
    setTransform(mount);
}

void PhysicsForce::onMount(SceneObject* mountParent, std::int32_t node)
{
    Parent::onMount(mountParent, node);
    // Ticking after the mount parent lets processTick read the pose the parent has reached in the
    // same tick. The followMount call below places the force at once instead of waiting for that
    // tick.
    tickAfter(mountParent);
    followMount();
}

void PhysicsForce::onUnmount(SceneObject* mountParent, std::int32_t node)
{
    clearTickAfter();
    Parent::onUnmount(mountParent, node);
}

// Moves to the mount before pulling, so the target is this tick's position. The flag allows one
// impulse per pre-tick signal, and it is left raised while no body is held, so a body attached
// later can be pulled at the next processTick.
void PhysicsForce::processTick(const Move*)
{
    followMount();
    PhysicsBody* body = mBody.getPointer();
    if (!body || !mPhysicsTicked)
        return;
    mPhysicsTicked = false;
    if (!body->isDynamic() || !body->isSimulationEnabled())
    {
        // Called without a force, so the body is let go with no parting push.
        detach();
        return;
    }
    const Point3F p = body->getCenterOfMass();
    const Point3F t = getPosition();
    const float m = body->getMass();
    const Point3F v = body->getLinearVelocity();
    // The first term alone gives the velocity that covers the gap in one tick; subtracting v * m
    // cancels the motion the body already has. On one axis, with mass 2, a gap of 0.5 and velocity
    // 3, the impulse is about 31.25 - 6 = 25.25, a change of 12.625. The new velocity of 15.625
    // covers 0.5 in 0.032 s.
    body->applyImpulse(p, (t - p) * m * kTicksPerSecond - v * m);
}

// The old body is dropped before any check, so a ray that misses leaves the force detached.
void PhysicsForce::attach(const Point3F& start, const Point3F& direction, float maxDist)
{
    detach();
    if (!mWorld)
        return;
    // The direction is not normalised, so its length scales the reach: (0, 0, 2) with maxDist 5
    // ends 10 units above the start.
    const Point3F end = start + direction * maxDist;
    // A ray of non-finite numbers hits nothing.
    if (!std::isfinite(end.x) || !std::isfinite(end.y) || !std::isfinite(end.z) || !std::isfinite(start.x) ||
        !std::isfinite(start.y) || !std::isfinite(start.z))
        return;
    if (PhysicsBody* body = mWorld->castRayForBody(start, end, PhysicsWorld::BT_Dynamic))
        mBody = body;
}

// Pushes the body only if some component of the force is larger than about 0.01 in size: (0.005,
// 0, 0) is ignored, while (0, 0, 0.02) is applied. The reference is emptied either way.
void PhysicsForce::detach(const Point3F& force)
{
    PhysicsBody* body = mBody.getPointer();
    const double x = force.x, y = force.y, z = force.z;
    if (body && !(x * x <= 0.0001 && y * y <= 0.0001 && z * z <= 0.0001))
    {
        const float m = body->getMass();
        // Scaling by mass makes the velocity change the same for light and heavy bodies. It is the
        // force times the tick rate: (0, 0, 1) on mass 2 is an impulse of about 62.5, which adds
        // about 31.25 to the upward velocity.
        body->applyImpulse(body->getCenterOfMass(), force * m * kTicksPerSecond);
    }
    mBody.release();
}

// ---- Script methods -------------------------------------------------------------

namespace
{
// Components that cannot be read stay 0, so "1 2" gives (1, 2, 0) and null text gives the origin.
Point3F readPoint(const char* text)
{
    Point3F p(0.0f, 0.0f, 0.0f);
    if (text)
        (void)std::sscanf(text, "%f %f %f", &p.x, &p.y, &p.z);
    return p;
}

void scriptAttach(PhysicsForce* self, const char* start, const char* direction, float maxDist)
{
    if (self)
        self->attach(readPoint(start), readPoint(direction), maxDist);
}

void scriptDetach(PhysicsForce* self, const char* force)
{
    if (self)
        self->detach(readPoint(force));
}

bool scriptIsAttached(PhysicsForce* self)
{
    return self && self->isAttached();
}
} // namespace

ENGINE_SCRIPT_METHOD(
    PhysicsForce, attach, scriptAttach,
    "virtual void attach( Point3F start, Point3F direction, F32 maxDist )",
    "Attempts to associate the PhysicsForce with a PhysicsBody.\n"
    "Performs a physics ray cast of the provided length and direction. The PhysicsForce will "
    "attach itself to the first dynamic PhysicsBody the ray collides with. On every tick "
    "the PhysicsForce will attempt to pull its attached body toward its own position.");
// The default text parses to a zero force, so a detach without an argument releases the body
// unpushed.
ENGINE_SCRIPT_METHOD(PhysicsForce, detach, scriptDetach, "virtual void detach( Point3F force )",
                     "Disassociates the PhysicsForce from any attached PhysicsBody.\n"
                     "@param force Optional force to apply to the attached PhysicsBody before detaching.",
                     "0 0 0");
ENGINE_SCRIPT_METHOD0(PhysicsForce, isAttached, scriptIsAttached, "virtual bool isAttached()",
                      "Returns true if the PhysicsForce is currently attached to an object.");
ENGINE_EXPORT_CREATE(PhysicsForce);
ENGINE_EXPORT_STATIC_GET_TYPE(PhysicsForce);
