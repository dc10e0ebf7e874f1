// Feeds arbitrary bytes, as a server's ghost updates and the controlling
// client's packet data, to a client item, player and rigid shape, then runs
// a few ticks and interpolations. Hostile updates must never be read past
// their end, never leave a position, velocity or body state that is not a
// number (or an orientation that is not a unit), and never name a ghost that
// is not there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/item.h"
#include "qnr/player.h"
#include "qnr/rigidShape.h"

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

void checkBody(const RigidBody& body)
{
    const QuaternionF& q = body.orientation;
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!finite(body.position) || !finite(body.linearMomentum) || !finite(body.angularMomentum) ||
        std::fabs(length - 1.0f) > 1e-3f)
        std::abort();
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
    {
        RigidShape ghost;
        ghost.setNetFlags(ghost.getNetFlags() | NetObject::ClientGhost);
        BitStream update(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        ghost.unpackUpdate(nullptr, &update);
        checkBody(ghost.getBody());

        RigidShape controlled;
        BitStream packet(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        controlled.readPacketData(nullptr, &packet);
        checkBody(controlled.getBody());
    }
    return 0;
}
