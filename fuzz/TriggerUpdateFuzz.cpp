// Feeds arbitrary bytes, as a server's ghost updates and datablock data, to
// client copies of a trigger and a physical zone and to a trigger datablock.
// An update must never be read past its end, allocate without bound or
// leave a copy whose shape cannot be printed or tested.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/level/physicalZone.h"
#include "qnr/level/trigger.h"
#include "qnr/level/triggerPolyhedron.h"
#include "scene/sceneManager.h"

namespace
{
template <class T>
class ClientCopy : public T
{
public:
    ClientCopy() { this->mNetFlags |= NetObject::ClientGhost; }
};

struct TriggerWorld
{
    TriggerWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
    }
};

void checkShape(const PolyhedronImpl& polyhedron)
{
    if (polyhedron.getNumPoints() > TriggerPolyhedron::MaxWireCount ||
        polyhedron.getNumPlanes() > TriggerPolyhedron::MaxWireCount ||
        polyhedron.getNumEdges() > TriggerPolyhedron::MaxWireCount)
        std::abort();
    char text[1024];
    TriggerPolyhedron::formatText(polyhedron, text, sizeof(text));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TriggerWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);

    {
        ClientCopy<Trigger> trigger;
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        trigger.unpackUpdate(nullptr, &stream);
        checkShape(trigger.getPolyhedron());
        if (trigger.mEnterCommand.length() > Trigger::MaxCommandLength ||
            trigger.mLeaveCommand.length() > Trigger::MaxCommandLength ||
            trigger.mTickCommand.length() > Trigger::MaxCommandLength)
            std::abort();
        RayHitInfo hit;
        (void)trigger.intersectRay(Point3F(-1, -1, -1), Point3F(1, 1, 1), &hit);
    }
    {
        ClientCopy<PhysicalZone> zone;
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        zone.unpackUpdate(nullptr, &stream);
        checkShape(zone.getPolyhedron());
    }
    {
        TriggerData datablock;
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        datablock.unpackData(&stream);
        if (datablock.tickPeriodMS < 0)
            std::abort();
    }
    fuzz::reachedReader();
    return 0;
}
