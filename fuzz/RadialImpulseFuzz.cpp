// Feeds arbitrary bytes, as a peer's radial impulse event, to the event and
// applies what it accepts to a client object. An accepted event carries only
// finite values; a refused one pushes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/physics/radialImpulseEvent.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"

namespace
{
bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// A client object over the whole world that checks every push it gets.
class CheckedObject : public SceneObject
{
public:
    CheckedObject()
    {
        setTypeMask(StaticObjectType);
        setObjBox(Box3F(-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f));
        setTransform(MatrixF(true));
        gClientContainer.addObject(this);
    }
    ~CheckedObject() override { gClientContainer.removeObject(this); }
    void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) override
    {
        if (!finite(origin) || !std::isfinite(radius) || !std::isfinite(magnitude))
            std::abort();
        ++pushes;
    }
    int pushes = 0;
};

struct ImpulseWorld
{
    ImpulseWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        object = new CheckedObject;
    }
    ~ImpulseWorld() { delete object; }
    CheckedObject* object = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ImpulseWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    RadialImpulseEvent event;
    NetConnection::setLastErrorText("%s", "");
    event.unpack(nullptr, &stream);
    const bool refused = NetConnection::getLastErrorText()[0] != '\0';
    const int before = world.object->pushes;
    event.process(nullptr);
    if (refused && world.object->pushes != before)
        std::abort();
    if (!refused && (!finite(event.getPosition()) || !std::isfinite(event.getRadius()) ||
                     !std::isfinite(event.getMagnitude())))
        std::abort();
    fuzz::reachedReader();
    return 0;
}
