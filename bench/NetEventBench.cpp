// Small guaranteed-ordered events through a local connection pair against
// the same messages through ENet's reliable channel between two hosts on
// 127.0.0.1. Reported: events per second, bytes on the wire per event, and
// heap allocations (malloc included) per event once the pair is warm. The
// local pair hands packets over in memory; ENet goes through the sockets.
#include <benchmark/benchmark.h>

#include <enet/enet.h>

#include <cstdint>
#include <cstdlib>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "countingAllocator.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

namespace
{
// Events per iteration in both benchmarks. 100,000 is 1,562 batches of 64 plus 32 left over, so
// the last 32 events are queued without a pump and depend on the drain loops that follow.
constexpr std::int64_t kEvents = 100000;
// Raised by BenchEvent::process and set back to zero at the start of every iteration. The drain
// loop of the local benchmark ends on this count alone. It is a plain integer, so events have to
// be processed on the thread that pumps.
std::int64_t gProcessed = 0;
} // namespace

/// One small message: a 32-bit number.
class BenchEvent : public NetEvent
{
public:
    static ConcreteClassRep<BenchEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // The default value lets an event be built without arguments, with unpack supplying the number
    // afterwards. The guarantee type has to be set here, because the drain loop waits for every
    // single event to arrive.
    explicit BenchEvent(std::int32_t value = 0) : mValue(value) { mGuaranteeType = GuaranteedOrdered; }
    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    // Must stay the mirror of unpack: both move exactly 32 bits. With different widths the reader
    // would stop at the wrong bit, and whatever follows in the stream would be misread.
    void pack(NetConnection*, BitStream* stream) override { stream->writeInt(mValue, 32); }
    void unpack(NetConnection*, BitStream* stream) override { mValue = stream->readInt(32); }
    void process(NetConnection*) override { ++gProcessed; }

private:
    std::int32_t mValue;
};
ConcreteClassRep<BenchEvent> BenchEvent::sClassRep("NetEventBenchEvent", "TypeNetEventBenchEvent", nullptr,
                                                   "", nullptr, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetEventKind, NetEvent::DirAny);

class BenchConnection : public NetConnection
{
public:
    static ConcreteClassRep<BenchConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
    }
    // Ends the process at once, since after a connection error the drain loop could wait forever
    // for events that no longer arrive.
    void onConnectionError(const char*) override { std::abort(); }
};
ConcreteClassRep<BenchConnection> BenchConnection::sClassRep("NetEventBenchConnection",
                                                             "TypeNetEventBenchConnection",
                                                             &NetConnection::sClassRep);

namespace
{
/// Bytes of the packets the client sent while pumping.
std::int64_t pumpOnce(NetConnection* client, NetConnection* server)
{
    Platform::advanceTime(8);
    // The statistic is cleared just before the client sends and read before the server does, so
    // the server's packets stay out of the result. Moving the server's send above the read would
    // mix both directions.
    Con::setVariableInt("$Stats::netBitsSent", 0);
    client->trySendPacket(true);
    const std::int64_t sent = Con::getVariableInt("$Stats::netBitsSent");
    server->trySendPacket(true);
    return sent;
}

void BM_LocalPairOrderedEvents(benchmark::State& state)
{
    // The benchmark library may call this function several times while it settles on an iteration
    // count. The static initialiser runs the engine setup on the first call only.
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)started;
    auto* client = new BenchConnection();
    // An empty string from connectLocal means success, so only its first character is tested. The
    // connection is registered first, and a failed registration skips the connect.
    if (!client->addToSim() || client->connectLocal()[0] != '\0')
        std::abort();
    NetConnection* server = client->getRemoteConnection();
    // Warm-up: 40 rounds move the platform clock on by 320. Their byte counts are dropped and no
    // allocations are recorded yet, so the cost of starting the connection stays out of the
    // figures.
    for (int i = 0; i < 40; ++i)
        pumpOnce(client, server);

    std::int64_t bytes = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        gProcessed = 0;
        const std::uint64_t before = gAllocations.load();
        for (std::int64_t i = 0; i < kEvents; ++i)
        {
            client->queueNetEvent(new BenchEvent(static_cast<std::int32_t>(i)));
            // Keep the window fed without letting the queue grow without end.
            if (i % 64 == 63)
                bytes += pumpOnce(client, server);
        }
        // Pumps until the server side has caught up, covering the last 32 events and any still on
        // their way. Bytes sent here count as well, and so do allocations, because the second
        // reading is taken after this loop.
        while (gProcessed < kEvents)
            bytes += pumpOnce(client, server);
        allocations += gAllocations.load() - before;
    }
    client->deleteObject();
    server->deleteObject();
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/event"] =
        static_cast<double>(bytes) / static_cast<double>(kEvents * state.iterations());
    // Every heap allocation, malloc included: the events on either side and
    // their notes come from the connection's pools, so a warm pair needs none.
    state.counters["allocs/event"] =
        static_cast<double>(allocations) / static_cast<double>(kEvents * state.iterations());
}
BENCHMARK(BM_LocalPairOrderedEvents)->Unit(benchmark::kMillisecond);

void BM_ENetReliableMessages(benchmark::State& state)
{
    if (enet_initialize() != 0)
        std::abort();
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    // Port 0 lets the system pick a free port. The address is then read back from the server's
    // socket below, because the client needs the real port to connect to.
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!server || !client || enet_socket_get_address(server->socket, &address) != 0)
        std::abort();
    ENetPeer* toServer = enet_host_connect(client, &address, 1, 0);
    bool connected = false;
    ENetEvent event;
    // Both hosts live on this thread, so the handshake advances only if each is serviced in turn.
    // The server is polled without waiting and the client waits up to 1 ms, which gives up after
    // roughly two seconds.
    for (int i = 0; i < 2000 && !connected; ++i)
    {
        while (enet_host_service(server, &event, 0) > 0)
        {
        }
        while (enet_host_service(client, &event, 1) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!connected)
        std::abort();

    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        std::int64_t received = 0;
        const std::uint64_t before = gAllocations.load();
        for (std::int64_t i = 0; i < kEvents; ++i)
        {
            const std::int32_t value = static_cast<std::int32_t>(i);
            // ENet copies the four bytes into the packet, so the local value may go out of scope.
            // Once queued, the packet belongs to ENet; on the receiving side the caller owns it
            // and has to destroy it.
            enet_peer_send(toServer, 0, enet_packet_create(&value, sizeof(value), ENET_PACKET_FLAG_RELIABLE));
            if (i % 64 == 63)
            {
                enet_host_flush(client);
                while (enet_host_service(server, &event, 0) > 0)
                    if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        ++received;
                        enet_packet_destroy(event.packet);
                    }
            }
        }
        while (received < kEvents)
        {
            // The client must still be serviced although its events are discarded: this is where
            // it takes in acknowledgements and sends or resends what is queued. Without it the
            // server could wait for messages that never leave.
            while (enet_host_service(client, &event, 0) > 0)
            {
            }
            while (enet_host_service(server, &event, 1) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    enet_packet_destroy(event.packet);
                }
        }
        allocations += gAllocations.load() - before;
    }
    // Read before the host is destroyed. The total runs from the host's creation, so it includes
    // the handshake and protocol overhead.
    const double sent = static_cast<double>(client->totalSentData);
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/event"] = sent / static_cast<double>(kEvents * state.iterations());
    // ENet allocates with malloc, which the counter does not see.
    state.counters["allocs/event"] =
        static_cast<double>(allocations) / static_cast<double>(kEvents * state.iterations());
}
BENCHMARK(BM_ENetReliableMessages)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
