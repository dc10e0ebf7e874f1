// Feeds arbitrary bytes as the body of a data packet (events, then the ghost
// part) to the ghost-receiving side of a connection: ghost entries, ghost-
// always objects, connection messages and file chunks must all be checked
// field by field, so bad bytes end in an error text, never a crash, an
// overrun or a large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "sim/netConnection.h"
#include "sim/simpleNetObject.h"

namespace
{
/// Receives ghosts on the connecting side and keeps running after a bad packet.
class GhostStreamFuzzConnection : public NetConnection
{
public:
    static ConcreteClassRep<GhostStreamFuzzConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
        {
            setIsConnectionToServer();
            enableGhostReceiving(true);
        }
        enableStringTable();
    }
};
} // namespace

ConcreteClassRep<GhostStreamFuzzConnection>
    GhostStreamFuzzConnection::sClassRep("GhostStreamFuzzConnection", "TypeGhostStreamFuzzConnection",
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
    // A fresh pair per input: ghosts and waiting events go with it.
    auto* client = new GhostStreamFuzzConnection();
    if (!client->addToSim())
        return 0;
    if (*client->connectLocal() == '\0')
    {
        std::vector<std::uint8_t> bytes(data, data + size);
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        NetConnection::setLastErrorText("%s", "");
        client->readPacket(&stream);
        NetConnection::setLastErrorText("%s", "");
        client->getRemoteConnection()->deleteObject();
    }
    client->deleteObject();
    fuzz::reachedReader();
    return 0;
}
