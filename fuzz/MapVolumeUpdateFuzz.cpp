// Feeds arbitrary bits, as a server's ghost updates, to the client copies of
// an interactive volume, a teleporter, a container and a trap on a local
// connection pair, and as a trap datablock's stream. Bad bits must end in a
// failed stream or be taken as they come: never a crash, a read past the
// update, or a script buffer sized from a length the packet cannot hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/trapObject.h"
#include "krn_common/virtualObjectCollision.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netConnection.h"

namespace
{
class GhostVolume : public VirtualObjectCollision
{
public:
    GhostVolume() { mNetFlags |= ClientGhost; }
};

class GhostTeleporter : public MapTeleporter
{
public:
    GhostTeleporter() { mNetFlags |= ClientGhost; }
};

class GhostContainer : public ItemContainer
{
public:
    GhostContainer() { mNetFlags |= ClientGhost; }
};

class GhostTrap : public TrapObject
{
public:
    GhostTrap() { mNetFlags |= ClientGhost; }
};

template <class Ghost>
void unpackInto(GameConnection* client, std::vector<std::uint8_t>& bytes)
{
    Ghost ghost;
    BitStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");
    ghost.unpackUpdate(client, &stream);
    NetConnection::setLastErrorText("%s", "");
    (void)ghost.getCursorText();
}

GameConnection* startVolumeWorld()
{
    Con::initScriptEngine();
    Sim::init();
    auto* client = new GameConnection;
    if (!client->addToSim() || *client->connectLocal() != '\0')
        return nullptr;
    return client;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GameConnection* client = startVolumeWorld();
    if (!client || size > (1u << 16))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    unpackInto<GhostVolume>(client, bytes);
    unpackInto<GhostTeleporter>(client, bytes);
    unpackInto<GhostContainer>(client, bytes);
    unpackInto<GhostTrap>(client, bytes);
    {
        TrapObjectData trapData;
        BitStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<std::int32_t>(bytes.size()));
        trapData.unpackData(&stream);
    }
    fuzz::reachedReader();
    return 0;
}
