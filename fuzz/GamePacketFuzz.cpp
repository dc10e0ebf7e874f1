// Feeds arbitrary bytes to the game connection: the first byte picks the
// server's packet reader, the client's packet reader (both on an
// established in-process pair whose client holds the ghost of its control
// object, at ghost index 0) or the server's check of a connect request; the
// rest is the input. Every count, index and text must be checked, so
// bad bytes end in an error text or a refusal, never a crash, an overrun,
// a hang or a large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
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
    const std::uint8_t target = data[0] % 3;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    NetConnection::setLastErrorText("%s", "");

    if (target == 2)
    {
        auto* server = new GameConnection();
        if (server->addToSim())
        {
            const char* error = "";
            (void)server->acceptConnectRequest(&stream, &error);
        }
        server->deleteObject();
        return 0;
    }

    // A fresh pair per input, so nothing one input leaves is read by the next.
    WeakRefPtr<GameConnection> client = new GameConnection();
    if (!client->addToSim())
        return 0;
    if (*client->connectLocal() == '\0')
    {
        WeakRefPtr<NetConnection> server = client->getRemoteConnection();
        auto* gameServer = dynamic_cast<GameConnection*>(server.getPointer());
        WeakRefPtr<GameBase> control = new GameBase();
        if (gameServer && control->addToSim())
        {
            gameServer->activateGhosting();
            gameServer->setControlObject(control.getPointer());
            for (std::int32_t round = 0; round < 8 && server.getPointer() && client.getPointer(); ++round)
            {
                Platform::advanceTime(128);
                NetObject::flushDirtyList();
                server->trySendPacket();
                if (client.getPointer())
                    client->trySendPacket();
            }
        }
        NetConnection::setLastErrorText("%s", "");
        NetConnection* reader = target == 0 ? server.getPointer() : client.getPointer();
        if (reader)
            reader->readPacket(&stream);
        if (server.getPointer())
            server->deleteObject();
        if (control.getPointer())
            control->deleteObject();
    }
    if (client.getPointer())
        client->deleteObject();
    NetConnection::setLastErrorText("%s", "");
    fuzz::reachedReader();
    return 0;
}
