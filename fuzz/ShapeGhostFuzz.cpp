// Feeds arbitrary bytes, as a server's ghost updates and the controlling
// client's packet data, to a client item and a client player, then runs a
// few ticks and interpolations. Hostile updates must never be read past
// their end, never leave a position or velocity that is not a number, and
// never name a ghost that is not there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/item.h"
#include "qnr/player.h"

namespace
{
/// Client copies, as a connection makes them.
class GhostItem : public Item
{
public:
    GhostItem() { mNetFlags |= ClientGhost; }
};

class GhostPlayer : public Player
{
public:
    GhostPlayer() { mNetFlags |= ClientGhost; }
};

bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct GhostWorld
{
    GhostWorld()
    {
        Con::initScriptEngine();
        Sim::init();
    }
    ItemData itemData;
    PlayerData playerData;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GhostWorld* world = new GhostWorld;
    std::vector<std::uint8_t> bytes(data, data + size);
    {
        GhostItem item;
        (void)item.onNewDataBlock(&world->itemData, false);
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        item.unpackUpdate(nullptr, &stream);
        for (std::int32_t i = 0; i < 3; ++i)
        {
            item.processTick(nullptr);
            item.interpolateTick(0.5f);
        }
        if (!finite(item.getPosition()) || !finite(item.getVelocity()))
            std::abort();
    }
    {
        GhostPlayer player;
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        player.unpackUpdate(nullptr, &stream);
        player.processTick(nullptr);
        player.interpolateTick(0.5f);
        BitStream packet(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        player.readPacketData(nullptr, &packet);
        if (!finite(player.getPosition()) || !finite(player.getVelocity()))
            std::abort();
    }
    return 0;
}
