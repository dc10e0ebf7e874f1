// A small deterministic physics back-end for tests: worlds of bodies with a
// pose, a velocity and gravity that step by a fixed time, rays against the
// bodies' boxes, and store and restore of every body's pose and velocity.
// Bodies record the impulses they are given.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "qnr/physics/physicsWorld.h"
#include "support/tsCollisionFixture.h"

namespace test
{
// Bodies and worlds hold raw pointers to each other: a body's init enters it in its world, and
// whichever goes first clears the other's side. The plug-in owns the worlds under lower-cased
// names and also enters them in the base class's lookup, which getWorld callers go through.
// ActiveTestPhysics puts the plug-in in place and makes its worlds; time then passes for a world's
// bodies when its step is called. A snapshot from storeBodies has to exist before restoreState can
// put any pose back.
class TestPhysicsWorld;

struct RecordedImpulse
{
    Point3F origin;
    Point3F impulse;
};

class TestPhysicsBody : public PhysicsBody
{
public:
    // Defined after TestPhysicsWorld, because it reaches into the world's members and needs the
    // complete type.
    ~TestPhysicsBody() override;

    bool init(PhysicsCollisionShape* shape, float mass, std::uint32_t bodyFlags, SceneObject* owner,
              PhysicsWorld* world) override;
    void setTransform(const MatrixF& mat) override { transform = mat; }
    MatrixF& getTransform(MatrixF* out) override
    {
        *out = transform;
        return *out;
    }
    // The box is centred on the position and ignores rotation: at (1, 2, 3) with half extents of
    // 0.5 it runs from (0.5, 1.5, 2.5) to (1.5, 2.5, 3.5).
    Box3F getWorldBounds() override
    {
        const Point3F p = transform.getPosition();
        return Box3F(p - halfExtents, p + halfExtents);
    }
    void enableSimulation(bool enabled) override { simulated = enabled; }
    bool isSimulationEnabled() override { return simulated; }
    // Mass 0 means static. The mass test also guards the division in applyImpulse.
    bool isDynamic() const override { return mass > 0.0f && !(flags & BF_KINEMATIC); }
    PhysicsCollisionShape* getCollision() override { return collision.getPointer(); }
    void setSleepThresholds(float, float) override {}
    void setDamping(float linear, float angular) override
    {
        linearDamping = linear;
        angularDamping = angular;
    }
    void getState(PhysicsBodyState* out) override
    {
        *out = PhysicsBodyState();
        out->position = transform.getPosition();
        out->orientation = QuaternionF(transform);
        out->linVelocity = velocity;
        out->angVelocity = angularVelocity;
        out->momentum = velocity * mass;
        out->sleeping = sleeping;
    }
    float getMass() const override { return mass; }
    Point3F getCenterOfMass() override { return transform.getPosition(); }
    void setLinearVelocity(const Point3F& v) override { velocity = v; }
    void setAngularVelocity(const Point3F& v) override { angularVelocity = v; }
    Point3F getLinearVelocity() override { return velocity; }
    void setSleeping(bool value) override { sleeping = value; }
    void setMaterial(float, float, float) override {}
    // Places the body as setTransform does, but counts the call, so a test can tell a correction
    // from a plain move.
    void correctTransform(const MatrixF& mat) override
    {
        transform = mat;
        ++corrections;
    }
    void applyImpulse(const Point3F& origin, const Point3F& impulse) override
    {
        // Recorded before the check, so static and kinematic bodies keep the impulse too, though
        // their velocity stays. For a dynamic body of mass 2, an impulse of (0, 0, 10) adds (0, 0,
        // 5); the origin causes no spin.
        impulses.push_back({origin, impulse});
        if (isDynamic())
            velocity += impulse / mass;
    }

    /// Moves a dynamic, simulated body by its velocity, then adds gravity.
    void step(float dt, const Point3F& gravity)
    {
        if (!isDynamic() || !simulated)
            return;
        // The move uses the velocity from before this step's gravity. From rest with gravity (0,
        // 0, -10) and dt 0.1, the first step moves nothing and leaves z velocity -1; the second
        // lowers the body by 0.1.
        Point3F p = transform.getPosition() + velocity * dt;
        transform.setPosition(p);
        velocity += gravity * dt;
    }

    MatrixF transform = MatrixF(true);
    Point3F velocity{0, 0, 0};
    Point3F angularVelocity{0, 0, 0};
    /// Half the size of the body's box: the first box part, else 0.5.
    Point3F halfExtents{0.5f, 0.5f, 0.5f};
    float mass = 0.0f;
    // Both damping values are only kept for reading back; step does not apply them.
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    std::uint32_t flags = 0;
    bool simulated = true;
    bool sleeping = false;
    int corrections = 0;
    SceneObject* owner = nullptr;
    // Null until init is given a world, and again once that world is destroyed.
    TestPhysicsWorld* world = nullptr;
    StrongRef<PhysicsCollisionShape> collision;
    std::vector<RecordedImpulse> impulses;
};

class TestPhysicsWorld : public PhysicsWorld
{
public:
    /// Bodies that outlive their world keep no pointer to it.
    ~TestPhysicsWorld() override
    {
        // The world does not delete its bodies. Without this reset, a body destroyed later would
        // erase itself from the containers of a dead world.
        for (TestPhysicsBody* body : bodies)
            body->world = nullptr;
    }
    void debugDraw(const SceneRenderState*) override { ++debugDraws; }
    bool isEnabled() const override { return enabled; }
    PhysicsBody* castRayForBody(const Point3F& start, const Point3F& end, std::uint32_t bodyTypes) override
    {
        TestPhysicsBody* best = nullptr;
        // A first hit needs a t below 2, and a later one must be strictly nearer, so on a tie the
        // body listed first wins.
        float bestT = 2.0f;
        for (TestPhysicsBody* body : bodies)
        {
            if ((bodyTypes & BT_Dynamic) && !body->isDynamic())
                continue;
            float t = 0.0f;
            Point3F normal;
            if (body->getWorldBounds().collideLine(start, end, &t, &normal) && t < bestT)
            {
                bestT = t;
                best = body;
            }
        }
        return best;
    }
    void step(float dt)
    {
        for (TestPhysicsBody* body : bodies)
            body->step(dt, gravity);
    }

    struct Stored
    {
        MatrixF transform;
        Point3F velocity;
    };
    // Not owned, and in the order of the init calls.
    std::vector<TestPhysicsBody*> bodies;
    // Filled by storeBodies. A body's destructor removes its entry, so restoreState does not write
    // to a deleted body.
    std::map<TestPhysicsBody*, Stored> stored;
    bool enabled = false;
    int debugDraws = 0;
};

inline TestPhysicsBody::~TestPhysicsBody()
{
    if (world)
    {
        // Takes out all entries of this body, even if init ran twice for the same world.
        world->bodies.erase(std::remove(world->bodies.begin(), world->bodies.end(), this),
                            world->bodies.end());
        world->stored.erase(this);
    }
}

inline bool TestPhysicsBody::init(PhysicsCollisionShape* shape, float bodyMass, std::uint32_t bodyFlags,
                                  SceneObject* bodyOwner, PhysicsWorld* bodyWorld)
{
    collision = shape;
    mass = bodyMass;
    flags = bodyFlags;
    owner = bodyOwner;
    // The cast is unchecked, so the world must be a TestPhysicsWorld or null. With null the body
    // is in no list: no world steps it and no ray finds it.
    world = static_cast<TestPhysicsWorld*>(bodyWorld);
    // The first box sets the size: a sphere followed by a box of half extents (1, 2, 3) gives (1,
    // 2, 3). A null shape, another class or a shape without a box leaves the extents as they were.
    if (auto* recording = dynamic_cast<RecordingCollision*>(shape))
        for (const RecordedPart& part : recording->parts)
            if (part.kind == "box")
            {
                halfExtents = part.halfExtents;
                break;
            }
    if (world)
        world->bodies.push_back(this);
    return true;
}

class TestPhysics : public PhysicsPlugin
{
public:
    PhysicsCollisionShape* createCollision() override { return new RecordingCollision; }
    PhysicsBody* createBody() override { return new TestPhysicsBody; }
    bool isSimulationEnabled() const override
    {
        for (const auto& [name, world] : mWorlds)
            if (world->enabled)
                return true;
        return false;
    }
    void setSimulationEnabled(const String& name, bool enabled) override
    {
        if (TestPhysicsWorld* world = testWorld(name))
            world->enabled = enabled;
    }
    void setTimeScale(float scale) override { mTimeScale = scale; }
    float getTimeScale() const override { return mTimeScale; }
    bool initWorld(const String& name) override
    {
        // Names differing only in case are the same world: after "Server", a call with "server"
        // returns false and keeps the existing world and its bodies.
        const std::string key = name.toLower().c_str();
        if (mWorlds.count(key))
            return false;
        mWorlds[key] = std::make_unique<TestPhysicsWorld>();
        mPhysicsWorldLookup[key] = mWorlds[key].get();
        return true;
    }
    void destroyWorld(const String& name) override
    {
        const std::string key = name.toLower().c_str();
        // The base class runs while the world still exists; the erase then destroys it, which
        // detaches its bodies.
        PhysicsPlugin::destroyWorld(name);
        mWorlds.erase(key);
    }
    void onDebugDrawEnabled(bool enabled) override { debugDrawEnabled = enabled; }
    /// Also stores the pose and velocity of every body, for restoreState.
    void storeBodies()
    {
        for (auto& [name, world] : mWorlds)
            for (TestPhysicsBody* body : world->bodies)
                world->stored[body] = {body->transform, body->velocity};
    }
    void restoreState() override
    {
        // Bodies that joined after the snapshot are left alone. The entries stay, so the same
        // snapshot can be restored again.
        for (auto& [name, world] : mWorlds)
            for (auto& [body, stored] : world->stored)
            {
                body->transform = stored.transform;
                body->velocity = stored.velocity;
            }
        PhysicsPlugin::restoreState();
    }
    TestPhysicsWorld* testWorld(const String& name) { return static_cast<TestPhysicsWorld*>(getWorld(name)); }
    static PhysicsPlugin* create() { return new TestPhysics; }
    // Null when there is no active plug-in or it is of another class.
    static TestPhysics* active() { return dynamic_cast<TestPhysics*>(PhysicsPlugin::getSingleton()); }

    bool debugDrawEnabled = false;

private:
    std::map<std::string, std::unique_ptr<TestPhysicsWorld>> mWorlds;
    float mTimeScale = 1.0f;
};

/// Registers and activates the test back-end for its lifetime, with the
/// given worlds; the registry and the active plug-in are as they were
/// afterwards.
class ActiveTestPhysics
{
public:
    explicit ActiveTestPhysics(const char* name,
                               std::initializer_list<const char*> worlds = {"client", "server"})
        : mName(name)
    {
        // The order matters: activation looks the plug-in up by its registered name, and initWorld
        // needs the active instance.
        PhysicsPlugin::registerPlugin(String(name), &TestPhysics::create);
        PhysicsPlugin::activate(String(name));
        for (const char* world : worlds)
            PhysicsPlugin::getSingleton()->initWorld(world);
    }
    ~ActiveTestPhysics()
    {
        // The check covers a test that has already destroyed the plug-in.
        if (PhysicsPlugin::getSingleton())
            PhysicsPlugin::getSingleton()->destroy();
        PhysicsPlugin::getRegistry().erase(String(mName.c_str()).toLower().c_str());
    }
    // A copy would tear down the plug-in and its registry entry a second time.
    ActiveTestPhysics(const ActiveTestPhysics&) = delete;
    ActiveTestPhysics& operator=(const ActiveTestPhysics&) = delete;
    TestPhysics& plugin() { return *TestPhysics::active(); }
    TestPhysicsWorld& world(const char* name) { return *plugin().testWorld(name); }

private:
    std::string mName;
};

/// The recorded collision of the one static body (mass 0, no flags) that
/// owner has in the bodies, or null (with a test failure) when it has not
/// exactly one such body of one part.
inline RecordingCollision* soleStaticBodyCollision(const std::vector<TestPhysicsBody*>& bodies,
                                                   const SceneObject* owner)
{
    EXPECT_EQ(bodies.size(), 1u);
    // EXPECT_EQ records a failure but carries on, so this return is what keeps bodies[0] from
    // being read in an empty list.
    if (bodies.size() != 1)
        return nullptr;
    // A wrong owner, mass or flags fails the test here but does not make the result null.
    EXPECT_EQ(bodies[0]->owner, owner);
    EXPECT_FLOAT_EQ(bodies[0]->mass, 0.0f);
    EXPECT_EQ(bodies[0]->flags, 0u);
    auto* collision = dynamic_cast<RecordingCollision*>(bodies[0]->collision.getPointer());
    EXPECT_NE(collision, nullptr);
    if (collision)
    {
        EXPECT_EQ(collision->parts.size(), 1u);
    }
    return collision && collision->parts.size() == 1 ? collision : nullptr;
}
} // namespace test
