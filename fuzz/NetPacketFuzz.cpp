// Feeds arbitrary bytes as packets to an established connection that knows
// string, remote-command and connection events: every header and event field
// must be range-checked, so bad bytes end in an error text at worst, never a
// crash, an overrun or a large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"
#include "sim/remoteCommandEvent.h"

namespace
{
/// Establishes like the game's connection, but keeps running after a bad
/// packet, so one object takes every input.
class NetPacketFuzzConnection : public NetConnection
{
public:
    static ConcreteClassRep<NetPacketFuzzConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
        enableStringTable();
    }
};
} // namespace

ConcreteClassRep<NetPacketFuzzConnection> NetPacketFuzzConnection::sClassRep("NetPacketFuzzConnection",
                                                                             "TypeNetPacketFuzzConnection",
                                                                             &NetConnection::sClassRep);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    if (!started || size > BitStream::PacketBufferSize)
        return 0;
    // A fresh pair per input: events left waiting in one run's window are
    // released with its connection, never carried into the next input.
    auto* client = new NetPacketFuzzConnection();
    if (!client->addToSim())
        return 0;
    if (*client->connectLocal() == '\0')
    {
        std::vector<std::uint8_t> bytes(data, data + size);
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        client->getRemoteConnection()->receivePacket(stream);
        client->getRemoteConnection()->deleteObject();
    }
    client->deleteObject();
    fuzz::reachedReader();
    return 0;
}
