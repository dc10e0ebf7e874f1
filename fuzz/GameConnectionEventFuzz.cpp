// Feeds arbitrary bits to the game connection's server-to-client events on
// the client of an established in-process pair, and to the reader of a
// demo's start state: the first byte picks the datablock, mission CRC, 2D
// or 3D sound event or the start state, the rest is what it reads; an
// event that unpacks without an error is processed. Class ids,
// object ids and flags are the peer's, so bad bits end in an error text or
// in nothing happening, never a crash, an overrun or a large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/gameConnectionEvents.h"
#include "sim/netConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    if (!started || size < 1 || size > BitStream::PacketBufferSize)
        return 0;
    const std::uint8_t target = data[0] % 5;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");

    if (target == 4)
    {
        WeakRefPtr<GameConnection> player = new GameConnection();
        if (player->addToSim())
            (void)player->readDemoState(&stream);
        if (player.getPointer())
            player->deleteObject();
        NetConnection::setLastErrorText("%s", "");
        return 0;
    }

    // A fresh pair per input, so nothing one input leaves is read by the next.
    WeakRefPtr<GameConnection> client = new GameConnection();
    if (!client->addToSim())
        return 0;
    if (*client->connectLocal() == '\0')
    {
        WeakRefPtr<NetConnection> server = client->getRemoteConnection();
        NetEvent* event = nullptr;
        switch (target)
        {
        case 0:
            event = new SimDataBlockEvent();
            break;
        case 1:
            event = new SetMissionCRCEvent();
            break;
        case 2:
            event = new Sim2DAudioEvent();
            break;
        default:
            event = new Sim3DAudioEvent();
            break;
        }
        event->addRef();
        event->unpack(client.getPointer(), &stream);
        if (NetConnection::getLastErrorText()[0] == '\0' && !stream.hasError())
            event->process(client.getPointer());
        event->release();
        if (server.getPointer())
            server->deleteObject();
    }
    if (client.getPointer())
        client->deleteObject();
    NetConnection::setLastErrorText("%s", "");
    fuzz::reachedReader();
    return 0;
}
