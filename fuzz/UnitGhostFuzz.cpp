// Feeds arbitrary bits, as a server's ghost updates, to a client copy of a
// unit on a local connection pair, then runs its frame, interpolation and
// tick. Bad bits must end in an error text or be ignored, never a crash, a
// hang, an allocation sized by the packet, a sequence the shape lacks, or a
// position or facing that is not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/gamebase/gameConnection.h"
#include "qv/units/rtsUnit.h"
#include "sim/netConnection.h"

namespace
{
/// A client copy, as a connection makes it.
class GhostUnit : public RTSUnit
{
public:
    GhostUnit() { mNetFlags |= ClientGhost; }
};

struct UnitWorld
{
    GameConnection* client = nullptr;
};

UnitWorld* startWorld()
{
    Con::initScriptEngine();
    Sim::init();
    // Datablock ids the update may name: a unit datablock (no shape, so it
    // never takes) and nothing else.
    auto* data = new RTSUnitData;
    if (!data->addToSim(3))
        return nullptr;
    auto* world = new UnitWorld;
    world->client = new GameConnection;
    if (!world->client->addToSim() || *world->client->connectLocal() != '\0')
        return nullptr;
    return world;
}

bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static UnitWorld* const world = startWorld();
    if (!world || size > 2048)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.resize(bytes.size() + 80, 0); // the reader may run past short inputs
    GhostUnit unit;
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    unit.unpackUpdate(world->client, &stream);
    NetConnection::setLastErrorText("%s", "");
    unit.advanceTime(0.032f);
    unit.interpolateTick(0.5f);
    unit.processTick(nullptr);
    if (unit.mPrimarySequence != -1 || !finite(unit.getPosition()))
        std::abort();
    for (std::int32_t i = 0; i < ShapeBase::MaxScriptThreads; ++i)
        if (unit.getScriptThread(i).sequence != -1)
            std::abort();
    fuzz::reachedReader();
    return 0;
}
