// RadialImpulseEvent: pushes every scene object around a point, for
// explosions and the like. send applies the push to the server's objects and
// queues one event per client connection, which applies it to that side's
// client objects on arrival.
//
// Contract: main thread only. A received event with a non-finite value makes
// the packet invalid and pushes nothing.
#pragma once

#include "math/mPoint3.h"
#include "sim/netEvent.h"

class SceneContainer;

class RadialImpulseEvent : public NetEvent
{
public:
    static ConcreteClassRep<RadialImpulseEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    RadialImpulseEvent() = default;
    RadialImpulseEvent(const Point3F& position, float radius, float magnitude)
        : mPosition(position), mRadius(radius), mMagnitude(magnitude)
    {
    }

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    /// Calls applyRadialImpulse of every object of the container inside the
    /// box of position +- radius.
    static void impulse(SceneContainer* container, const Point3F& position, float radius, float magnitude);
    /// Pushes the server's objects, then queues an event on every client
    /// connection.
    static void send(const Point3F& position, float radius, float magnitude);

    const Point3F& getPosition() const { return mPosition; }
    float getRadius() const { return mRadius; }
    float getMagnitude() const { return mMagnitude; }

private:
    Point3F mPosition{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    float mMagnitude = 0.0f;
    /// Set when the last unpack read a complete, finite event.
    bool mValid = true;
};
