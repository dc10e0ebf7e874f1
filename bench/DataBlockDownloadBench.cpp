// The datablock download before a level against ENet: 2,000 datablocks of 200
// bytes each go from a server connection to its client through
// transmitDataBlocks, with the download's window of 16 events in flight,
// between two game connections of this process over 127.0.0.1; ENet sends
// the same 2,000 payloads reliably between two hosts on 127.0.0.1. Time per
// whole download; items are datablocks.
//
// The engine's one game socket cannot hear itself, so the client talks to
// relay A, which hands each datagram to the game port from relay B; the
// server's answers to B go back through A. The relays are plain ENet sockets
// and forward in the same loop that runs the game socket.
#include <benchmark/benchmark.h>

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "enetPair.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netInterface.h"

namespace
{
constexpr std::size_t kDataBlocks = 2000;
constexpr std::uint32_t kPayloadBytes = 200;
} // namespace

/// A datablock whose network form is 200 bytes of payload.
class DownloadBenchData : public SimDataBlock
{
public:
    static ConcreteClassRep<DownloadBenchData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    void packData(BitStream* stream) override { stream->write(kPayloadBytes, payload); }
    void unpackData(BitStream* stream) override
    {
        if (!stream->read(kPayloadBytes, payload))
            std::abort();
    }
    std::uint8_t payload[kPayloadBytes] = {};
};
ConcreteClassRep<DownloadBenchData> DownloadBenchData::sClassRep("DownloadBenchData", "TypeDownloadBenchData",
                                                                 &SimDataBlock::sClassRep, "", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::DataBlockKind);

namespace
{
/// A non-blocking UDP socket on 127.0.0.1 with the port it got.
struct RelaySocket
{
    ENetSocket socket = ENET_SOCKET_NULL;
    ENetAddress address{};

    RelaySocket()
    {
        socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        if (socket == ENET_SOCKET_NULL || enet_socket_bind(socket, &address) != 0 ||
            enet_socket_get_address(socket, &address) != 0 ||
            enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) != 0)
            std::abort();
    }
    ~RelaySocket() { enet_socket_destroy(socket); }
    RelaySocket(const RelaySocket&) = delete;
    RelaySocket& operator=(const RelaySocket&) = delete;

    /// Sends every datagram waiting here to the port from the other socket.
    /// The relays are the harness, not the engine: they move the datagrams
    /// in batches of one system call each way, so that their cost stays
    /// small beside the connections' own sends and receives.
    void forwardTo(const RelaySocket& other, std::uint16_t port) const
    {
        constexpr unsigned kBatch = 64;
        static std::uint8_t bytes[kBatch][2048];
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = address.host; // this socket's own 127.0.0.1, in network order
        for (;;)
        {
            mmsghdr messages[kBatch]{};
            iovec parts[kBatch];
            for (unsigned i = 0; i < kBatch; ++i)
            {
                parts[i] = {bytes[i], sizeof(bytes[i])};
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int received = recvmmsg(socket, messages, kBatch, MSG_DONTWAIT, nullptr);
            if (received <= 0)
                return;
            for (int i = 0; i < received; ++i)
            {
                parts[i].iov_len = messages[i].msg_len;
                messages[i].msg_hdr.msg_name = &to;
                messages[i].msg_hdr.msg_namelen = sizeof(to);
            }
            (void)sendmmsg(other.socket, messages, static_cast<unsigned>(received), 0);
            if (received < static_cast<int>(kBatch))
                return;
        }
    }
};

/// A client and a server game connection of this process joined over
/// 127.0.0.1, with the datablocks in the datablock group.
struct DownloadWorld
{
    NetInterface* net = nullptr;
    std::uint16_t port = 0;
    RelaySocket* relayA = nullptr;
    RelaySocket* relayB = nullptr;
    GameConnection* client = nullptr;
    GameConnection* server = nullptr;
    std::uint32_t sequence = 0;
    std::int64_t passes = 0;

    /// packetSize: both sides' largest packet ($pref::Net::PacketSize), so
    /// the negotiated size of the pair.
    explicit DownloadWorld(std::int32_t packetSize)
    {
        static const bool started = []
        {
            Con::initScriptEngine();
            Sim::init();
            Con::evaluateText(
                "function GameConnection::onConnectRequest(%this) { return \"\"; }\n"
                "function GameConnection::onConnect(%this) {}\n"
                "function GameConnection::onDrop(%this, %reason) {}\n"
                "function GameConnection::onConnectionAccepted(%this) {}\n"
                "function GameConnection::setLagIcon(%this, %on) {}\n"
                "function onDataBlockObjectReceived(%index, %total) {}\n"
                "function GameConnection::onDataBlocksDone(%this, %seq) { $benchDone = %seq; }\n");
            for (std::size_t i = 0; i < kDataBlocks; ++i)
            {
                auto* block = new DownloadBenchData();
                for (std::uint32_t b = 0; b < kPayloadBytes; ++b)
                    block->payload[b] = static_cast<std::uint8_t>(i + b);
                if (!block->assignId() || !block->addToSim())
                    std::abort();
            }
            return enet_initialize() == 0;
        }();
        if (!started || !Net::init())
            std::abort();
        Con::setVariableInt("$pref::Net::PacketSize", packetSize);
        relayA = new RelaySocket();
        relayB = new RelaySocket();
        // A free port for the game socket: bind, read it, let it go.
        {
            RelaySocket probe;
            port = probe.address.port;
        }
        if (!Net::openPort(port))
            std::abort();
        net = new NetInterface();
        client = new GameConnection();
        if (!client->addToSim())
            std::abort();
        char address[64];
        std::snprintf(address, sizeof(address), "IP:127.0.0.1:%u", unsigned(relayA->address.port));
        if (!client->connect(address))
            std::abort();
        auto* clients = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
        for (int pass = 0; pass < 100000 && !(client->isEstablished() && clients && clients->size() == 1);
             ++pass)
            pump(false);
        if (!clients || clients->size() != 1)
            std::abort();
        server = dynamic_cast<GameConnection*>(clients->at(0));
        if (!server)
            std::abort();
    }
    ~DownloadWorld()
    {
        client->deleteObject();
        if (auto* clients = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup")))
            while (clients->size() > 0)
                clients->at(0)->deleteObject();
        delete net;
        Net::closePort();
        Net::shutdown();
        delete relayA;
        delete relayB;
    }

    /// One pass: the game socket, packets both ways (one virtual tick of
    /// 32 ms lets each side send), then the relays.
    void pump(bool sendPackets)
    {
        Net::process();
        if (sendPackets)
        {
            Platform::advanceTime(32);
            net->sendServerPackets();
            net->sendClientPackets();
        }
        relayA->forwardTo(*relayB, port);
        relayB->forwardTo(*relayA, port);
    }

    /// The whole download of every datablock, to the server's done callback.
    void download()
    {
        // Every datablock counts as changed since the client's last download.
        server->setDataBlockModifiedKey(0);
        ++sequence;
        server->transmitDataBlocks(sequence);
        while (Con::getVariableInt("$benchDone") != static_cast<std::int32_t>(sequence))
        {
            pump(true);
            ++passes;
        }
    }
};

void BM_DataBlockDownload(benchmark::State& state)
{
    DownloadWorld world(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        world.download();
    // Packet rounds (one packet each way at most) per download.
    state.counters["rounds"] = static_cast<double>(world.passes) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDataBlocks));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBlocks * kPayloadBytes));
}
// At the preference's default of 508 bytes, and at ENet's datagram size
// (its default MTU of 1400 bytes).
BENCHMARK(BM_DataBlockDownload)->ArgName("packetSize")->Arg(508)->Arg(1400)->Unit(benchmark::kMillisecond);

/// The same payloads, one reliable ENet packet each, serviced until every
/// one has arrived and the acknowledgements are back. ENet talks directly;
/// the engine's pair pays for the relays' second send of every datagram.
void BM_ENetReliableDownload(benchmark::State& state)
{
    ENetPair pair(static_cast<std::uint32_t>(state.range(0)));
    std::vector<std::vector<std::uint8_t>> payloads(kDataBlocks, std::vector<std::uint8_t>(kPayloadBytes));
    for (std::size_t i = 0; i < kDataBlocks; ++i)
        for (std::uint32_t b = 0; b < kPayloadBytes; ++b)
            payloads[i][b] = static_cast<std::uint8_t>(i + b);
    for (auto _ : state)
        pair.sendAll(payloads);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDataBlocks));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBlocks * kPayloadBytes));
}
// At the same two datagram sizes.
BENCHMARK(BM_ENetReliableDownload)->ArgName("mtu")->Arg(508)->Arg(1400)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
