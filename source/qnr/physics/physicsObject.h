// PhysicsObject and PhysicsBody: the objects of a physics back-end that game
// objects place in a world; PhysicsBodyState, a body's state after a step;
// SimDelegateEvent, the delayed call queueCallback posts.
//
// Contract: main thread only. Users may hold weak references to objects.
// A body is owned by the caller of createBody and deleted through its
// virtual destructor.
#pragma once

#include <cstdint>

#include "console/sim/simEvents.h"
#include "core/util/delegate.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"

class PhysicsCollisionShape;
class PhysicsWorld;
class SceneObject;

/// The back-end's own bookkeeping carried by every physics object.
struct PhysicsUserData
{
    Signal<void(PhysicsUserData*)> contactSignal;
    void* object = nullptr;
    void* body = nullptr;
};

/// Calls a delegate when it comes due, after clearing its owner's pending
/// sequence number.
class SimDelegateEvent : public SimEvent
{
public:
    SimDelegateEvent(const Delegate<void()>& callback, std::uint32_t* pendingSequence)
        : mCallback(callback), mPendingSequence(pendingSequence)
    {
    }
    void process(SimObject* object) override;

private:
    Delegate<void()> mCallback;
    std::uint32_t* mPendingSequence;
};

class PhysicsObject : public WeakRefBase
{
public:
    /// How long queueCallback waits, in milliseconds of simulation time.
    static constexpr SimTime kCallbackDelay = 500;

    PhysicsObject() = default;
    /// Cancels the pending delayed callback.
    ~PhysicsObject() override;
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;

    virtual void setTransform(const MatrixF& mat) = 0;
    /// The current pose, without scale.
    virtual MatrixF& getTransform(MatrixF* out) = 0;
    virtual Box3F getWorldBounds() = 0;
    /// A disabled object neither moves nor collides.
    virtual void enableSimulation(bool enabled) = 0;
    virtual bool isSimulationEnabled() = 0;

    /// Replaces any pending callback with one that runs the delegate
    /// kCallbackDelay ms from now.
    void queueCallback(const Delegate<void()>& callback);
    std::uint32_t getQueuedEvent() const { return mQueuedEvent; }

    PhysicsUserData& getUserData() { return mUserData; }

protected:
    PhysicsUserData mUserData;
    std::uint32_t mQueuedEvent = 0;
};

/// A body's state after a simulation step.
struct PhysicsBodyState
{
    Point3F position{0, 0, 0};
    Point3F momentum{0, 0, 0};
    QuaternionF orientation{0, 0, 0, 1};
    Point3F angularMomentum{0, 0, 0};
    bool sleeping = false;
    Point3F linVelocity{0, 0, 0};
    Point3F angVelocity{0, 0, 0};

    /// Position, momenta and orientation blended by t; the sleeping flag and
    /// velocities are a's.
    static PhysicsBodyState interpolate(const PhysicsBodyState& a, const PhysicsBodyState& b, float t);
    MatrixF& getTransform(MatrixF* out) const;
};

class PhysicsBody : public PhysicsObject
{
public:
    enum BodyFlags : std::uint32_t
    {
        BF_TRIGGER = 1,
        BF_KINEMATIC = 2,
        BF_DEBRIS = 4,
    };

    virtual bool init(PhysicsCollisionShape* shape, float mass, std::uint32_t bodyFlags, SceneObject* owner,
                      PhysicsWorld* world) = 0;
    /// Simulated with a positive mass.
    virtual bool isDynamic() const = 0;
    virtual PhysicsCollisionShape* getCollision() = 0;
    virtual void setSleepThresholds(float linear, float angular) = 0;
    virtual void setDamping(float linear, float angular) = 0;
    virtual void getState(PhysicsBodyState* out) = 0;
    virtual float getMass() const = 0;
    /// World position of the centre of mass.
    virtual Point3F getCenterOfMass() = 0;
    virtual void setLinearVelocity(const Point3F& v) = 0;
    virtual void setAngularVelocity(const Point3F& v) = 0;
    virtual Point3F getLinearVelocity() = 0;
    virtual void setSleeping(bool sleeping) = 0;
    virtual void setMaterial(float restitution, float friction, float staticFriction) = 0;
    /// Moves a dynamic body to a corrected pose and lets it go on from there.
    virtual void correctTransform(const MatrixF& mat) = 0;
    /// An instantaneous impulse at a world point.
    virtual void applyImpulse(const Point3F& origin, const Point3F& impulse) = 0;
};
