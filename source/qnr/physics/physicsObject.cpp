// Physics objects' delayed callbacks and the body-state record.
#include "qnr/physics/physicsObject.h"

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"

// Runs a physics object's single delayed callback, and blends body states or turns them into
// transforms. The event holds a pointer to its owner's sequence number: queueCallback stores the
// number there and process zeroes it when the event comes due. The destructor cancels an event
// still waiting, which would otherwise write into a deleted owner.
void SimDelegateEvent::process(SimObject*)
{
    *mPendingSequence = 0;
    // The number is already zero here, so the callback may queue a successor whose number is kept,
    // or delete the owner without cancelling the running event.
    if (mCallback.isCallable())
        mCallback();
}

PhysicsObject::~PhysicsObject()
{
    if (mQueuedEvent)
        Sim::cancelQueuedEvent(mQueuedEvent);
    mQueuedEvent = 0;
}

void PhysicsObject::queueCallback(const Delegate<void()>& callback)
{
    if (mQueuedEvent)
        Sim::cancelQueuedEvent(mQueuedEvent);
    mQueuedEvent = 0;
    mQueuedEvent = Sim::queueEvent(Sim::getRootGroup(), new SimDelegateEvent(callback, &mQueuedEvent),
                                   Sim::getCurrentTime() + kCallbackDelay);
}

PhysicsBodyState PhysicsBodyState::interpolate(const PhysicsBodyState& a, const PhysicsBodyState& b, float t)
{
    PhysicsBodyState out = a;
    const float s = 1.0f - t;
    // Weights add up to 1: with t = 0.25, positions 0 and 8 blend to 2.
    out.position = a.position * s + b.position * t;
    out.momentum = a.momentum * s + b.momentum * t;
    out.angularMomentum = a.angularMomentum * s + b.angularMomentum * t;
    out.orientation.interpolate(a.orientation, b.orientation, t);
    return out;
}

MatrixF& PhysicsBodyState::getTransform(MatrixF* out) const
{
    orientation.setMatrix(*out);
    out->setPosition(position);
    return *out;
}
