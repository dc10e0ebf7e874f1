// Ghost updates against ENet: each tick marks a share of the objects in scope
// dirty, and the connection writes ghost packets (1,024-byte packets of a
// local pair) until every change is out. Measured:
// - the ghost writer alone, per packet, with 1,000 and 100,000 objects in
//   scope and the same or a proportional number of dirty objects (the cost per
//   packet must not grow with clean objects);
// - the whole local pair (write, hand-over, read into the ghosts, ack);
// - the same update payloads (the bytes of one object's update each, packed
//   into packets of the same size) sent reliably by ENet between two hosts on
//   127.0.0.1, one tick at a time.
#include <benchmark/benchmark.h>

#include <enet/enet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "countingAllocator.h"
#include "enetPair.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

namespace
{
constexpr std::uint32_t kPacketBytes = 1024;
} // namespace

/// One moving object: a position of three floats.
class GhostBenchObject : public NetObject
{
public:
    static ConcreteClassRep<GhostBenchObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    GhostBenchObject() { mNetFlags |= Ghostable; }
    std::uint32_t packUpdate(NetConnection*, std::uint32_t, BitStream* stream) override
    {
        stream->write(sizeof(mPosition), mPosition);
        return 0;
    }
    void unpackUpdate(NetConnection*, BitStream* stream) override
    {
        if (!stream->read(sizeof(mPosition), mPosition))
            std::abort();
    }
    void move()
    {
        mPosition[0] += 1.0f;
        markDirtyBits(1);
    }

    float mPosition[3] = {0.0f, 0.0f, 0.0f};
};
ConcreteClassRep<GhostBenchObject> GhostBenchObject::sClassRep("GhostBenchObject", "TypeGhostBenchObject",
                                                               &NetObject::sClassRep, "", nullptr,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::NetObjectKind);

/// A connection class the local pair may create on its server side.
class GhostBenchConnection : public NetConnection
{
public:
    static ConcreteClassRep<GhostBenchConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
        {
            setIsConnectionToServer();
            enableGhostReceiving(true);
        }
        else
        {
            enableGhostSending(true);
        }
    }
    void onConnectionError(const char*) override { std::abort(); }
};
ConcreteClassRep<GhostBenchConnection> GhostBenchConnection::sClassRep("GhostBenchConnection",
                                                                       "TypeGhostBenchConnection",
                                                                       &NetConnection::sClassRep);

namespace
{
/// A local pair ghosting a number of objects, every one already on the client.
struct GhostWorld
{
    GhostBenchConnection* client = nullptr;
    NetConnection* server = nullptr;
    std::vector<GhostBenchObject*> objects;
    std::size_t next = 0;

    explicit GhostWorld(std::size_t count)
    {
        static const bool started = []
        {
            Con::initScriptEngine();
            Sim::init();
            Con::evaluateText("function onGhostAlwaysStarted(%n) {}"
                              "function onGhostAlwaysObjectReceived() {}"
                              "function GhostBenchConnection::onGhostAlwaysObjectsReceived(%this) {}");
            return true;
        }();
        (void)started;
        client = new GhostBenchConnection();
        if (!client->addToSim() || client->connectLocal()[0] != '\0')
            std::abort();
        server = client->getRemoteConnection();
        for (int i = 0; i < 40; ++i)
            exchange();
        server->activateGhosting();
        exchange();
        exchange();
        if (!server->isGhostingActive() || server->getCurrentPacketSize() != kPacketBytes)
            std::abort();
        for (std::size_t i = 0; i < count; ++i)
        {
            auto* object = new GhostBenchObject();
            if (!object->addToSim())
                std::abort();
            Sim::getRootGroup()->addObject(object);
            // Forced scope: no scope object walks the world each packet.
            server->forceInScope(object);
            objects.push_back(object);
        }
        while (server->getGhostUpdateEnd() != 0)
            exchange();
        exchange();
    }
    ~GhostWorld()
    {
        client->deleteObject();
        server->deleteObject();
        for (GhostBenchObject* object : objects)
            object->deleteObject();
    }

    void exchange()
    {
        Platform::advanceTime(8);
        server->trySendPacket(true);
        client->trySendPacket(true);
    }

    void markDirty(std::size_t dirty)
    {
        for (std::size_t i = 0; i < dirty; ++i)
        {
            objects[next]->move();
            next = (next + 1) % objects.size();
        }
        NetObject::flushDirtyList();
    }
};

/// The ghost writer alone: packets are written and at once reported delivered.
void BM_GhostWritePacket(benchmark::State& state)
{
    GhostWorld world(static_cast<std::size_t>(state.range(0)));
    const auto dirty = static_cast<std::size_t>(state.range(1));
    std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
    std::int64_t packets = 0;
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        world.markDirty(dirty);
        while (world.server->getGhostUpdateEnd() != 0)
        {
            BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
            PacketNote note;
            world.server->writeGhostStream(&stream, &note);
            world.server->notifyGhostsDelivered(&note);
            bytes += stream.getPosition();
            ++packets;
        }
    }
    // Time per packet: the time per tick divided by packets/tick.
    state.counters["packets/tick"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
    state.counters["bytes/update"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations() * dirty);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dirty));
}
BENCHMARK(BM_GhostWritePacket)
    ->Args({1000, 10})
    ->Args({100000, 10})
    ->Args({100000, 1000})
    ->Args({100000, 8000});

/// The whole local pair: data packets each way until every change is out.
void BM_GhostLocalPairTick(benchmark::State& state)
{
    GhostWorld world(static_cast<std::size_t>(state.range(0)));
    const auto dirty = static_cast<std::size_t>(state.range(1));
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = gAllocations.load();
        world.markDirty(dirty);
        while (world.server->getGhostUpdateEnd() != 0)
            world.exchange();
        allocations += gAllocations.load() - before;
    }
    // Every heap allocation, malloc included, per object update.
    state.counters["allocs/update"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * dirty);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dirty));
}
BENCHMARK(BM_GhostLocalPairTick)
    ->Args({1000, 10})
    ->Args({100000, 10})
    ->Args({100000, 1000})
    ->Args({100000, 8000});

/// The same update payloads (12 bytes and a 2-byte index per object, packed
/// into packets of the same size) sent reliably by ENet.
void BM_ENetReliableTick(benchmark::State& state)
{
    ENetPair pair;
    const auto dirty = static_cast<std::size_t>(state.range(1));
    const std::size_t perPacket = kPacketBytes / 14;
    std::vector<std::vector<std::uint8_t>> packets;
    std::size_t remaining = dirty;
    float position[3] = {1.0f, 2.0f, 3.0f};
    while (remaining > 0)
    {
        const std::size_t count = remaining < perPacket ? remaining : perPacket;
        std::vector<std::uint8_t> bytes(count * 14);
        for (std::size_t i = 0; i < count; ++i)
        {
            bytes[i * 14] = static_cast<std::uint8_t>(i);
            std::memcpy(&bytes[i * 14 + 2], position, sizeof(position));
        }
        packets.push_back(std::move(bytes));
        remaining -= count;
    }
    for (auto _ : state)
        pair.sendAll(packets);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dirty));
}
BENCHMARK(BM_ENetReliableTick)
    ->Args({1000, 10})
    ->Args({100000, 10})
    ->Args({100000, 1000})
    ->Args({100000, 8000});
} // namespace

BENCHMARK_MAIN();
