// Feeds arbitrary bits, as a server's ghost updates, to the client copy of a
// building (on a local connection pair, its datablock without a shape), then
// shows a floor and asks for its boxes. Bad bits must end in an error text or
// be taken as they come, never a crash, an overrun or a read past the update.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/virtualShapes.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netConnection.h"

namespace
{
class GhostBuilding : public GameBuilding
{
public:
    GhostBuilding() { mNetFlags |= ClientGhost; }
};

struct BuildingGhostWorld
{
    GameConnection* client = nullptr;
    GameBuildingData* data = nullptr;
};

BuildingGhostWorld* startBuildingWorld()
{
    Con::initScriptEngine();
    Sim::init();
    auto* world = new BuildingGhostWorld;
    world->data = new GameBuildingData;
    if (!world->data->addToSim(3))
        return nullptr;
    world->data->mCollisionType = GameBuildingData::CollisionSegments;
    world->data->mFloorSegments[0] = {{Point3F(0, 0, 0), Point3F(1, 1, 1)}};
    world->client = new GameConnection;
    if (!world->client->addToSim() || *world->client->connectLocal() != '\0')
        return nullptr;
    return world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static BuildingGhostWorld* world = startBuildingWorld();
    if (!world || size > (1u << 16))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.resize(bytes.size() + 80, 0); // the reader may run past short inputs
    GhostBuilding ghost;
    if (!ghost.onNewDataBlock(world->data, false))
        std::abort();
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    ghost.unpackUpdate(world->client, &stream);
    NetConnection::setLastErrorText("%s", "");
    ghost.showFloor(ghost.renderVcoFloor);
    VirtualShapes shapes = ghost.buildFloorVirtualShapes(0);
    if (shapes.size() != 1)
        std::abort();
    fuzz::reachedReader();
    return 0;
}
