// Feeds arbitrary bits, as a server's ghost updates, to a client's shape on
// a local connection pair, with an image datablock and a shape datablock
// registered so that image ids may name an image, another datablock or
// nothing. Bad bits must end in an error text, never a crash, a hang or an
// allocation sized by the packet.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapeBase.h"
#include "qnr/shapeImage.h"
#include "sim/netConnection.h"

namespace
{
/// A shape that counts as the client's copy.
class FuzzShape : public ShapeBase
{
public:
    FuzzShape() { mNetFlags |= ClientGhost; }
};

struct ShapeGhostFuzzWorld
{
    GameConnection* client = nullptr;
    FuzzShape* shape = nullptr;
};

ShapeGhostFuzzWorld* startWorld()
{
    Con::initScriptEngine();
    Sim::init();
    auto* world = new ShapeGhostFuzzWorld;
    auto* data = new ShapeBaseData;
    auto* image = new ShapeBaseImageData;
    if (!data->addToSim(3) || !image->addToSim(4))
        return nullptr;
    world->client = new GameConnection;
    if (!world->client->addToSim() || *world->client->connectLocal() != '\0')
        return nullptr;
    world->shape = new FuzzShape;
    if (!world->shape->onNewDataBlock(data, false) || !world->shape->addToSim())
        return nullptr;
    return world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ShapeGhostFuzzWorld* const world = startWorld();
    if (!world || size > 2048)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.resize(bytes.size() + 80, 0); // the reader may run past short inputs
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    world->shape->unpackUpdate(world->client, &stream);
    NetConnection::setLastErrorText("%s", "");
    // Each frame of the copy must still run.
    world->shape->advanceTime(0.032f);
    if (world->shape->getMeshHiddenCount() != 0)
        __builtin_trap();
    return 0;
}
