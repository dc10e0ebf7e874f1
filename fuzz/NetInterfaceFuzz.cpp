// Feeds arbitrary datagrams to the network interface while it holds a
// pending client connection and an established server connection made by a
// genuine handshake: handshake fields, connection packets and the periodic
// pass must all be range-checked, so bad bytes are ignored or end in an
// error text, never a crash, an overrun or a large allocation.
//
// Input: records of [sender (1 byte)] [length (2 bytes)] [datagram]; the
// sender picks the pending connection's address, the established one's,
// a stranger's, or (with the top bit) a pass of the time-out check after
// that many seconds of virtual time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

namespace
{
/// Establishes like the game's connection, but keeps running after a bad
/// packet, so one object takes every input.
class NetInterfaceFuzzConnection : public NetConnection
{
public:
    static ConcreteClassRep<NetInterfaceFuzzConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
        enableStringTable();
    }
};

NetAddress fuzzAddress(std::uint8_t last, std::uint16_t port)
{
    NetAddress address;
    address.ip[0] = 10;
    address.ip[3] = last;
    address.port = port;
    return address;
}

void deliver(NetInterface& net, const NetAddress& from, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> copy(bytes);
    RawData data(reinterpret_cast<char*>(copy.data()), static_cast<std::uint32_t>(copy.size()));
    net.processPacket(from, data);
}

/// A connect request with the right key, as a client would send it.
std::vector<std::uint8_t> validConnectRequest(NetInterface& net, const NetAddress& from)
{
    std::vector<std::uint8_t> buffer(512);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    std::uint32_t key[4];
    net.computeConnectKey(from, 1, key);
    stream.write(std::uint8_t(NetInterface::ConnectRequest));
    stream.write(std::uint32_t(1));
    for (const std::uint32_t word : key)
        stream.write(word);
    stream.writeString("NetInterfaceFuzzConnection");
    NetInterfaceFuzzConnection packer;
    packer.packConnectRequest(&stream);
    buffer.resize(stream.getPosition());
    return buffer;
}
} // namespace

ConcreteClassRep<NetInterfaceFuzzConnection>
    NetInterfaceFuzzConnection::sClassRep("NetInterfaceFuzzConnection", "TypeNetInterfaceFuzzConnection",
                                          &NetConnection::sClassRep);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DemoNetInterface* net = []
    {
        Con::initScriptEngine();
        Sim::init();
        return new DemoNetInterface();
    }();
    if (size > 64 * 1024)
        return 0;

    const NetAddress pendingAddress = fuzzAddress(1, 28000);
    const NetAddress serverAddress = fuzzAddress(2, 28001);
    const NetAddress strangerAddress = fuzzAddress(3, 28002);

    // Fresh connections per input, so no run's state leaks into the next.
    auto* client = new NetInterfaceFuzzConnection();
    if (!client->addToSim())
        return 0;
    client->setNetAddress(pendingAddress);
    net->addPendingConnection(client);
    // A fixed sequence keeps every input reproducible.
    client->setHandshakeSequence(1);
    const SimObjectId clientId = client->getId();
    deliver(*net, serverAddress, validConnectRequest(*net, serverAddress));

    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const std::uint8_t sender = data[at];
        const std::size_t length = std::size_t(data[at + 1]) | std::size_t(data[at + 2]) << 8;
        at += 3;
        if (sender & 0x80)
        {
            Platform::advanceTime(std::uint32_t(sender & 0x7F) * 1000);
            net->checkTimeouts();
            continue;
        }
        const std::size_t take = length < size - at ? length : size - at;
        const std::vector<std::uint8_t> datagram(data + at, data + at + take);
        at += take;
        const NetAddress& from = sender % 3 == 0   ? pendingAddress
                                 : sender % 3 == 1 ? serverAddress
                                                   : strangerAddress;
        deliver(*net, from, datagram);
    }

    if (SimObject* pending = Sim::lookupObjectById(clientId))
        pending->deleteObject();
    while (NetConnection* connection = NetConnection::getConnectionList())
        connection->deleteObject();
    // Deletions a connection scheduled for itself run now.
    Sim::advanceTime(1000);
    fuzz::reachedReader();
    return 0;
}
