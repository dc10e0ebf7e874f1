// Radial impulses on both sides and their network event.
#include "qnr/physics/radialImpulseEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "math/mathIO.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"

namespace
{
// Carries a radial push from the server to its clients and applies it on both sides. A script call
// goes through scriptSend to send, which runs impulse on the server's container and then queues a
// separate event for each client connection. On arrival unpack reads what pack wrote and records
// whether the event is usable, and process runs the same impulse on the client container only if
// it is. On a received event unpack therefore has to run before process, while an event built
// locally starts out valid.
constexpr const char* kRadialImpulseDoc =
    "@brief Applies a radial impulse to every scene object around a point.\n\n";

// Bundles the values for the container search, whose callback takes one untyped pointer;
// applyToObject casts it back, so the two must agree on this type.
struct ImpulseArgs
{
    Point3F position;
    float radius;
    float magnitude;
};

void applyToObject(SceneObject* object, void* key)
{
    const auto* args = static_cast<const ImpulseArgs*>(key);
    object->applyRadialImpulse(args->position, args->radius, args->magnitude);
}
} // namespace

// Only the server pushes objects around: the same event from a client is
// refused as a bad packet, so a client cannot push the host's own view.
ConcreteClassRep<RadialImpulseEvent>
    RadialImpulseEvent::sClassRep("RadialImpulseEvent", "TypeRadialImpulseEvent", nullptr, "",
                                  kRadialImpulseDoc, AbstractClassRep::GameGroupMask,
                                  AbstractClassRep::NetEventKind, NetEvent::DirServerToClient);

const EngineTypeInfo* RadialImpulseEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RadialImpulseEvent, _Private::_ConcreteClassBase<RadialImpulseEvent>>>
        sType("RadialImpulseEvent", &EngineExportScope::root(), kRadialImpulseDoc, NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RadialImpulseEvent::getType() const
{
    return staticGetType();
}

// The order position, radius, magnitude is the wire format; unpack must read the same fields in
// the same order.
void RadialImpulseEvent::pack(NetConnection*, BitStream* stream)
{
    (void)MathIO::writePoint3F(*stream, mPosition);
    (void)stream->write(mRadius);
    (void)stream->write(mMagnitude);
}

void RadialImpulseEvent::unpack(NetConnection*, BitStream* stream)
{
    // Reading stops at the first failure, so the members may be only partly updated; mValid is
    // what tells process not to use them.
    const bool read =
        MathIO::readPoint3F(*stream, mPosition) && stream->read(&mRadius) && stream->read(&mMagnitude);
    mValid = read && std::isfinite(mPosition.x) && std::isfinite(mPosition.y) && std::isfinite(mPosition.z) &&
             std::isfinite(mRadius) && std::isfinite(mMagnitude);
    if (!mValid)
        NetConnection::setLastErrorText("Invalid packet. (radial impulse with a non-finite value)");
}

void RadialImpulseEvent::process(NetConnection*)
{
    if (mValid)
        impulse(&gClientContainer, mPosition, mRadius, mMagnitude);
}

void RadialImpulseEvent::impulse(SceneContainer* container, const Point3F& position, float radius,
                                 float magnitude)
{
    if (!container)
        return;
    // Both corners are computed and then sorted per axis, so a negative radius still gives an
    // ordered box: x = 1 with radius -2 gives a.x = 3 and b.x = -1, and the box runs from -1 to 3.
    const Point3F a = position - Point3F(radius, radius, radius);
    const Point3F b = position + Point3F(radius, radius, radius);
    const Box3F box(Point3F(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                    Point3F(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)));
    // The arguments live on this stack frame, so the pointer is good only while findObjects runs.
    ImpulseArgs args{position, radius, magnitude};
    container->findObjects(box, 0xFFFFFFFFu, &applyToObject, &args);
}

void RadialImpulseEvent::send(const Point3F& position, float radius, float magnitude)
{
    // The server's objects are pushed before the client group is looked up, so they have moved
    // even when the lookup fails and no event goes out.
    impulse(&gServerContainer, position, radius, magnitude);
    auto* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup"));
    if (!clients)
    {
        Con::errorLine("globalRadialImpulse() - Client group not found!");
        return;
    }
    // Members of the group that are not connections are skipped by the cast.
    for (std::uint32_t i = 0; i < clients->size(); ++i)
        if (auto* connection = dynamic_cast<NetConnection*>(clients->at(i)))
            connection->queueNetEvent(new RadialImpulseEvent(position, radius, magnitude));
}

namespace
{
void scriptSend(const char* positionText, float radius, float magnitude)
{
    // Components that do not parse stay zero: "5 6" gives (5, 6, 0), and null text gives the
    // origin.
    Point3F position(0.0f, 0.0f, 0.0f);
    if (positionText)
        (void)std::sscanf(positionText, "%f %f %f", &position.x, &position.y, &position.z);
    RadialImpulseEvent::send(position, radius, magnitude);
}
} // namespace

ENGINE_SCRIPT_STATIC_FUNCTION(
    RadialImpulseEvent, send, *EngineAPI::scopeOf<RadialImpulseEvent>(), scriptSend,
    "void send(const char* inPosition, F32 radius, F32 magnitude)",
    "Applies a radial impulse to the server's objects and sends it to every client.", "1.0 1.0 1.0", 10.0f,
    20.0f);
ENGINE_EXPORT_CREATE(RadialImpulseEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(RadialImpulseEvent);
