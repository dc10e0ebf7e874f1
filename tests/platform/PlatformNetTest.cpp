// The socket layer: addresses, UDP and TCP over 127.0.0.1, name lookups on
// the GLOBAL pool, and its behaviour while a journal plays.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/bitStream.h"
#include "core/util/journal/journal.h"
#include "platform/netAsync.h"
#include "platform/platformNet.h"
#include "platform/posixVolume.h"
#include "platform/threads/threadPool.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
// Turns every network event into one line of text, in order of arrival, so tests can compare whole
// sequences. The fixture subscribes its methods to the four network signals.
struct Events
{
    std::vector<std::string> log;
    // Handles of accepted connections; a test learns the server's end of a connection only from
    // here.
    std::vector<NetSocket> accepted;

    void packet(const NetAddress& from, const RawData& data)
    {
        char text[256];
        Net::addressToString(from, text);
        // Built from pointer and size, as the payload is not a terminated string.
        log.push_back(std::string("packet ") + text + " " + std::string(data.data, data.size));
    }
    void received(NetSocket socket, const RawData& data)
    {
        log.push_back("received " + std::to_string(socket) + " " + std::string(data.data, data.size));
    }
    void accept(NetSocket listening, NetSocket socket, const NetAddress&)
    {
        accepted.push_back(socket);
        log.push_back("accepted " + std::to_string(listening) + " " + std::to_string(socket));
    }
    void notify(NetSocket socket, ConnectionEvent state)
    {
        log.push_back("notify " + std::to_string(socket) + " " + std::to_string(std::uint32_t(state)));
    }
    // Counts exact matches of the whole line, so a test can tell one event from a repeated one.
    std::size_t count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
};

// Must build the same text as Events::notify, since count compares whole lines.
std::string notifyLine(NetSocket socket, ConnectionEvent state)
{
    return "notify " + std::to_string(socket) + " " + std::to_string(std::uint32_t(state));
}

// A port nothing listens on right now.
std::uint16_t freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    // The port stays zero from the braces, so bind lets the system choose a free one and
    // getsockname reads it back. The socket is closed again so that the engine can bind the port
    // itself.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t length = sizeof(local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(fd);
    return ntohs(local.sin_port);
}

// Starts the network layer with a thread pool of its own and records all events. Handles, signals
// and the global pool are shared by the process, so TearDown undoes each step.
class PlatformNet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Net::init();
        // Host names are looked up on the global pool, so it has to be set before a test connects
        // by name.
        ThreadPool::setGlobal(&mPool);
        Net::packetReceived.subscribe(PacketReceiveEvent::DelegateSig::fromMethod<&Events::packet>(&mEvents));
        Net::connectionReceived.subscribe(
            ConnectionReceiveEvent::DelegateSig::fromMethod<&Events::received>(&mEvents));
        Net::connectionAccepted.subscribe(
            ConnectionAcceptedEvent::DelegateSig::fromMethod<&Events::accept>(&mEvents));
        Net::connectionNotify.subscribe(
            ConnectionNotifyEvent::DelegateSig::fromMethod<&Events::notify>(&mEvents));
    }
    // Delegates are removed by building the same pairing of method and object again. This comes
    // before Net::shutdown, so closing sockets adds no events, and before mEvents is destroyed, so
    // no signal keeps a pointer to it.
    void TearDown() override
    {
        Net::connectionNotify.removeDelegate(
            ConnectionNotifyEvent::DelegateSig::fromMethod<&Events::notify>(&mEvents));
        Net::connectionAccepted.removeDelegate(
            ConnectionAcceptedEvent::DelegateSig::fromMethod<&Events::accept>(&mEvents));
        Net::connectionReceived.removeDelegate(
            ConnectionReceiveEvent::DelegateSig::fromMethod<&Events::received>(&mEvents));
        Net::packetReceived.removeDelegate(
            PacketReceiveEvent::DelegateSig::fromMethod<&Events::packet>(&mEvents));
        // The network layer stops before its pool is taken away.
        Net::shutdown();
        ThreadPool::setGlobal(nullptr);
        mPool.shutdown();
        // Console variables outlast the test, so a bind address set here would change the next
        // one.
        Con::setVariableText("$pref::Net::BindAddress", "");
    }

    // Runs frames until done() holds, for at most three seconds.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // The condition is tested before the first frame, so one that already holds returns true
        // without processing anything.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Events are delivered from this call, on the test's own thread, so the log needs no
            // lock.
            Net::process();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    ThreadPool mPool{"GLOBAL", 2};
    Events mEvents;
};
} // namespace

TEST(NetAddressText, ParsesAndFormats)
{
    // Prefixes are read without regard to case, and a missing port becomes 28000. The refused
    // ports are 65536, one above the highest, as well as a word, an empty text and a negative
    // number.
    const struct
    {
        const char* text;
        bool ok;
        std::uint8_t ip[4];
        std::uint16_t port;
    } cases[] = {
        {"ip:10.0.0.5:4000", true, {10, 0, 0, 5}, 4000},
        {"IP:10.0.0.5", true, {10, 0, 0, 5}, 28000},
        {"broadcast", true, {255, 255, 255, 255}, 28000},
        {"Broadcast:99", true, {255, 255, 255, 255}, 99},
        {"ipx:00000000:0102030405:80", false, {}, 0},
        {"IPX:1.2.3.4", false, {}, 0},
        {"1.2.3.4:65536", false, {}, 0},
        {"1.2.3.4:port", false, {}, 0},
        {"1.2.3.4:", false, {}, 0},
        {"1.2.3.4:-1", false, {}, 0},
    };
    // Always fails, so no case in the table depends on a real name lookup.
    auto noResolver = [](const char*, std::uint8_t*) { return false; };
    for (const auto& entry : cases)
    {
        NetAddress address;
        // A wrong type set beforehand shows that parsing really writes 0 for an IP address.
        address.type = 7;
        EXPECT_EQ(Net::stringToAddress(entry.text, &address, noResolver), entry.ok) << entry.text;
        // After a refusal the address is not looked at, so nothing is promised about its contents.
        if (!entry.ok)
            continue;
        EXPECT_EQ(address.type, 0u);
        EXPECT_EQ(std::memcmp(address.ip, entry.ip, 4), 0) << entry.text;
        EXPECT_EQ(address.port, entry.port) << entry.text;
    }

    // Names far longer than a host name may be have to fail cleanly instead of overrunning a
    // buffer.
    const std::string longName(300, 'a');
    NetAddress address;
    EXPECT_FALSE(Net::stringToAddress(longName.c_str(), &address));
    const std::string hugeName(5000, 'b');
    EXPECT_FALSE(Net::stringToAddress(("ip:" + hugeName + ":80").c_str(), &address));

    // The broadcast address is written as a word, and a type other than 0 gives an empty text.
    const struct
    {
        NetAddress address;
        const char* text;
    } formats[] = {
        {NetAddress{0, {255, 255, 255, 255}, {}, 28000}, "IP:Broadcast:28000"},
        {NetAddress{0, {1, 2, 3, 4}, {}, 80}, "IP:1.2.3.4:80"},
        {NetAddress{1, {1, 2, 3, 4}, {}, 80}, ""},
    };
    for (const auto& entry : formats)
    {
        char text[256];
        Net::addressToString(entry.address, text);
        EXPECT_STREQ(text, entry.text);
    }

    NetAddress a{0, {1, 2, 3, 4}, {9}, 80};
    NetAddress b{0, {1, 2, 3, 4}, {8}, 80};
    EXPECT_TRUE(Net::compareAddresses(a, b)); // node is not part of an IP address
    // The same pair matched as type 0; as type 1 it no longer does.
    a.type = b.type = 1;
    EXPECT_FALSE(Net::compareAddresses(a, b));
}

TEST(NetAddressText, ErrorNames)
{
    // System error numbers are given the names that Winsock uses for them; a number without one
    // gives "Unknown".
    EXPECT_STREQ(Net::errorName(EADDRINUSE), "WSAEADDRINUSE");
    EXPECT_STREQ(Net::errorName(EWOULDBLOCK), "WSAEWOULDBLOCK");
    EXPECT_STREQ(Net::errorName(0), "Unknown");
}

TEST_F(PlatformNet, UdpDatagramsAreExchangedAndOwnBroadcastsDropped)
{
    test::LogCapture log;
    const std::uint16_t enginePort = freePort(SOCK_DGRAM);
    ASSERT_TRUE(Net::openPort(enginePort));
    // No bind address is configured here, so the message for the default is expected.
    EXPECT_TRUE(log.contains("Binding server port to default IP"));
    EXPECT_TRUE(log.contains("UDP initialized on port " + std::to_string(enginePort)));

    // A plain system socket plays the other side, so the engine's sending and receiving are each
    // checked against something independent of it.
    const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
    socklen_t length = sizeof(local);
    ::getsockname(peer, reinterpret_cast<sockaddr*>(&local), &length);
    const std::uint16_t peerPort = ntohs(local.sin_port);

    // Engine to peer.
    const NetAddress peerAddress{0, {127, 0, 0, 1}, {}, peerPort};
    const std::uint8_t hello[] = {'h', 'i'};
    EXPECT_EQ(Net::sendTo(peerAddress, hello, 2), NetError::Ok);
    char reply[16] = {};
    // The timeout turns a lost datagram into a failed check after two seconds instead of a test
    // that hangs.
    timeval wait{2, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    EXPECT_EQ(::recv(peer, reply, sizeof(reply), 0), 2);

    // The packet stream goes out as its whole bytes: 12 bits make 2.
    BitStream* packet = BitStream::getPacketStream();
    // Bits are packed from the lowest up: 0xABC leaves 0xBC in the first byte and 0xA in the low
    // half of the second.
    packet->writeInt(0xABC, 12);
    EXPECT_EQ(BitStream::sendPacketStream(peerAddress), NetError::Ok);
    EXPECT_EQ(::recv(peer, reply, sizeof(reply), 0), 2);
    EXPECT_EQ(std::uint8_t(reply[0]), 0xBC);
    // Only the low four bits were written, so the unused upper half is masked out.
    EXPECT_EQ(std::uint8_t(reply[1]) & 0x0F, 0x0A);

    // The engine's own datagram to itself, then the peer's and a too-long one.
    const NetAddress self{0, {127, 0, 0, 1}, {}, enginePort};
    // A datagram that comes from the engine's own port must not be reported as a packet.
    EXPECT_EQ(Net::sendTo(self, hello, 2), NetError::Ok);
    sockaddr_in engine{};
    engine.sin_family = AF_INET;
    engine.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    engine.sin_port = htons(enginePort);
    // With 10001 bytes this datagram is over the accepted length and must be dropped whole.
    const std::vector<char> big(10001, 'x');
    ::sendto(peer, big.data(), big.size(), 0, reinterpret_cast<sockaddr*>(&engine), sizeof(engine));
    ::sendto(peer, "pong", 4, 0, reinterpret_cast<sockaddr*>(&engine), sizeof(engine));

    const std::string expected = "packet IP:127.0.0.1:" + std::to_string(peerPort) + " pong";
    // The wanted datagram is sent last, so its line being the only one shows that the two before
    // it were dropped. One more pass gives a stray packet the chance to show up.
    EXPECT_TRUE(pumpUntil([&] { return !mEvents.log.empty(); }));
    Net::process();
    EXPECT_EQ(mEvents.log, std::vector<std::string>{expected});
    ::close(peer);
}

TEST_F(PlatformNet, TcpConnectsDeliversAndNoticesTheClose)
{
    const std::uint16_t port = freePort(SOCK_STREAM);
    // The listener enters the polled set at once, before any frame has run.
    const NetSocket listener = Net::openListenPort(port);
    ASSERT_NE(listener, InvalidNetSocket);
    PolledSocketState state;
    ASSERT_TRUE(Net::findPolledSocket(listener, &state));
    EXPECT_EQ(state, PolledSocketState::Listening);

    const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
    ASSERT_NE(client, InvalidNetSocket);
    // The two ends report their connection in no fixed order, so the wait covers both. The size is
    // tested first because accepted[0] does not exist until then.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return mEvents.accepted.size() == 1 &&
                   mEvents.count(notifyLine(mEvents.accepted[0], ConnectionEvent::EvConnected)) == 1 &&
                   mEvents.count(notifyLine(client, ConnectionEvent::EvConnected)) == 1;
        }));
    const NetSocket server = mEvents.accepted[0];
    // The accept event names the listener as well as the new socket.
    EXPECT_EQ(mEvents.count("accepted " + std::to_string(listener) + " " + std::to_string(server)), 1u);

    const std::uint8_t data[] = {'a', 'b', 'c'};
    EXPECT_EQ(Net::sendtoSocket(client, data, 3), NetError::Ok);
    ASSERT_TRUE(pumpUntil([&] { return mEvents.count("received " + std::to_string(server) + " abc") == 1; }));

    // Further passes announce no second connection.
    for (int i = 0; i < 3; ++i)
        Net::process();
    EXPECT_EQ(mEvents.count(notifyLine(client, ConnectionEvent::EvConnected)), 1u);
    EXPECT_EQ(mEvents.count(notifyLine(server, ConnectionEvent::EvConnected)), 1u);

    // Closing takes the socket out of the polled set at once. The state pointer may be null when
    // only its presence matters.
    Net::closeConnectTo(client);
    EXPECT_FALSE(Net::findPolledSocket(client, nullptr));
    // The far end learns of the close while polling; it is reported as disconnected and then no
    // longer polled.
    ASSERT_TRUE(
        pumpUntil([&] { return mEvents.count(notifyLine(server, ConnectionEvent::EvDisconnected)) == 1; }));
    EXPECT_FALSE(Net::findPolledSocket(server, nullptr));
}

TEST_F(PlatformNet, EverySocketIsCloseOnExec)
{
    ASSERT_TRUE(Net::openPort(freePort(SOCK_DGRAM)));
    const std::uint16_t port = freePort(SOCK_STREAM);
    ASSERT_NE(Net::openListenPort(port), InvalidNetSocket);
    const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
    ASSERT_NE(client, InvalidNetSocket);
    // The accepted socket exists only after this wait, and it is one of the four to be checked.
    ASSERT_TRUE(pumpUntil([&] { return mEvents.accepted.size() == 1; }));

    // The UDP port, the listener, the outgoing and the accepted connection.
    int sockets = 0;
    // Linux lists the open descriptors of the process here as links named by number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // The error code form does not throw if an entry cannot be read; such an entry is skipped.
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // The link of a socket reads "socket:" followed by its inode, which tells it from files
        // and pipes.
        if (error || target.rfind("socket:", 0) != 0)
            continue;
        const int fd = std::stoi(entry.path().filename().string());
        ++sockets;
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
    }
    // At least four, because the process may hold sockets that do not come from this test.
    EXPECT_GE(sockets, 4);
}

TEST_F(PlatformNet, PortsOutsideTheirRangeAreRefused)
{
    test::LogCapture log;
    // Cut to 16 bits, 65536 would turn into 0 and 70000 into 4464, so the check has to be made on
    // the full number.
    for (const std::int32_t port : {-1, 0, 65536, 70000})
    {
        // Cleared for each port, so a message from an earlier round cannot satisfy the check.
        log.clear();
        EXPECT_EQ(Net::openListenPort(port), InvalidNetSocket) << port;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Net::openListenPort - the port " +
                                                             std::to_string(port) + " is outside 1-65535"))
            << port;
    }
    const NetSocket socket = Net::openSocket();
    ASSERT_NE(socket, InvalidNetSocket);
    // Binding allows port 0, where the system chooses one, so its range starts lower than that for
    // listening.
    EXPECT_EQ(Net::bindToPort(socket, 70000), NetError::Failed);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Net::bindToPort - the port 70000 is outside 0-65535"));
    // A socket from openSocket is closed by the test that opened it.
    Net::closeSocket(socket);
}

TEST_F(PlatformNet, AListenerTakesItsPortAgainAtOnce)
{
    const std::uint16_t port = freePort(SOCK_STREAM);
    NetSocket listener = Net::openListenPort(port);
    ASSERT_NE(listener, InvalidNetSocket);
    const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
    // Without an accepted connection there would be nothing to leave behind on the port.
    ASSERT_TRUE(pumpUntil([&] { return mEvents.accepted.size() == 1; }));
    // This side closes first, so its end of the connection waits out TIME_WAIT on the port.
    Net::closeConnectTo(mEvents.accepted[0]);
    Net::closeConnectTo(listener);
    Net::closeConnectTo(client);
    // Linux refuses to bind a port with a connection in TIME_WAIT unless the socket allows address
    // reuse, so this open succeeds only with that option set.
    listener = Net::openListenPort(port);
    EXPECT_NE(listener, InvalidNetSocket);
    Net::closeConnectTo(listener);
}

TEST_F(PlatformNet, HostNamesAreLookedUpOnTheGlobalPool)
{
    const std::uint16_t port = freePort(SOCK_STREAM);
    const NetSocket listener = Net::openListenPort(port);
    ASSERT_NE(listener, InvalidNetSocket);

    // A name, unlike the numeric address in the other tests, has to go through the lookup.
    const NetSocket client = Net::openConnectTo(("localhost:" + std::to_string(port)).c_str());
    ASSERT_NE(client, InvalidNetSocket);
    PolledSocketState state;
    ASSERT_TRUE(Net::findPolledSocket(client, &state));
    // No frame has run yet, so the socket is still waiting even if the lookup has already finished
    // on the pool.
    EXPECT_EQ(state, PolledSocketState::AwaitingLookup);
    ASSERT_TRUE(
        pumpUntil([&] { return mEvents.count(notifyLine(client, ConnectionEvent::EvConnected)) == 1; }));
    for (int i = 0; i < 3; ++i)
        Net::process();

    // Keeps only this client's events, as the server's end reports its own. The space after the
    // number keeps handle 1 from matching 12.
    std::vector<std::string> clientEvents;
    for (const auto& line : mEvents.log)
        if (line.rfind("notify " + std::to_string(client) + " ", 0) == 0)
            clientEvents.push_back(line);
    // Connecting to the local machine may finish at once or take another pass, so the resolved
    // event may or may not come first. Either way the connection is announced once.
    const std::vector<std::string> resolvedThenConnected = {notifyLine(client, ConnectionEvent::EvResolved),
                                                            notifyLine(client, ConnectionEvent::EvConnected)};
    const std::vector<std::string> connectedAtOnce = {notifyLine(client, ConnectionEvent::EvConnected)};
    EXPECT_TRUE(clientEvents == resolvedThenConnected || clientEvents == connectedAtOnce);
}

TEST_F(PlatformNet, AnUnknownNameFailsTheLookup)
{
    test::LogCapture log;
    // The ending .invalid is reserved and never resolves. The call still returns a socket, because
    // the failure is known only later and arrives as an event.
    const NetSocket client = Net::openConnectTo("nonexistent.invalid:80");
    ASSERT_NE(client, InvalidNetSocket);
    ASSERT_TRUE(
        pumpUntil([&] { return mEvents.count(notifyLine(client, ConnectionEvent::EvResolveFailed)) == 1; }));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "DNS lookup failed: nonexistent.invalid"));
    // A failed lookup also removes the socket from the polled set.
    EXPECT_FALSE(Net::findPolledSocket(client, nullptr));
}

TEST_F(PlatformNet, AClosedSocketsLookupIsDropped)
{
    // Queued twice for one socket: one lookup.
    NetAsync::queueLookup("localhost", 1234);
    NetAsync::queueLookup("localhost", 1234);
    // The count goes by socket, so the repeated request adds nothing.
    EXPECT_EQ(NetAsync::getPendingCount(), 1u);
    NetAsync::cancelLookup(1234);
    EXPECT_EQ(NetAsync::getPendingCount(), 0u);
    std::uint8_t address[4096];
    std::int32_t length = 0;
    // After the cancel there is no result to fetch, even if a worker has already resolved the
    // name.
    EXPECT_FALSE(NetAsync::checkLookup(1234, address, &length));
    // The lookup's work item may still be in the pool, so it is flushed before TearDown.
    mPool.flushWorkItems();
}

TEST_F(PlatformNet, BadAddressTextsGiveNoSocket)
{
    test::LogCapture log;
    // All four fail while the text is parsed: a foreign protocol, broadcast, which TCP cannot
    // connect to, a port above 65535 and an overlong name. Hence there is no socket and no later
    // event.
    EXPECT_EQ(Net::openConnectTo("ipx:1.2.3.4:80"), InvalidNetSocket);
    EXPECT_EQ(Net::openConnectTo("broadcast:80"), InvalidNetSocket);
    EXPECT_EQ(Net::openConnectTo("127.0.0.1:99999"), InvalidNetSocket);
    EXPECT_EQ(Net::openConnectTo(("ip:" + std::string(4096, 'h') + ":80").c_str()), InvalidNetSocket);
}

TEST_F(PlatformNet, AConfiguredBindAddressIsUsed)
{
    test::LogCapture log;
    Con::setVariableText("$pref::Net::BindAddress", "127.0.0.1");
    ASSERT_TRUE(Net::openPort(freePort(SOCK_DGRAM)));
    EXPECT_TRUE(log.contains("Binding server port to 127.0.0.1"));
    Con::setVariableText("$pref::Net::BindAddress", "not-an-address");
    // An address that cannot be read only causes a warning; the port is opened all the same.
    ASSERT_TRUE(Net::openPort(freePort(SOCK_DGRAM)));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "inet_addr() failed for not-an-address while binding!"));
}

TEST_F(PlatformNet, WhileAJournalPlaysNothingIsSentAndResultsAreReplayed)
{
    namespace fs = std::filesystem;
    const fs::path root = test::freshFolder("platform_net_journal");
    // The journal is written through the engine's file system, so the temporary folder is mounted
    // under a name of its own.
    ASSERT_TRUE(Quenor::FS::mount(String("pnj"), Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(
                                                     String(root.string().c_str())))));

    const std::uint16_t port = freePort(SOCK_STREAM);
    // Opened before recording starts, so that of the network calls only the connect falls within
    // the journal.
    const NetSocket listener = Net::openListenPort(port);
    ASSERT_NE(listener, InvalidNetSocket);
    // Canvases of other tests lock the journal of the run.
    Journal::undoDisableForTests();
    Journal::Record("pnj:/net.jrn");
    const NetSocket recorded = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
    Journal::Stop();
    ASSERT_NE(recorded, InvalidNetSocket);

    const std::uint16_t udpPort = freePort(SOCK_DGRAM);
    // Gives sendTo a real open port, so that an empty inbox at the peer is due to the playing
    // journal.
    ASSERT_TRUE(Net::openPort(udpPort));
    const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(peer, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t length = sizeof(local);
    ::getsockname(peer, reinterpret_cast<sockaddr*>(&local), &length);

    Journal::Play("pnj:/net.jrn");
    // The address differs from the recorded one, yet the recorded handle comes back: the result is
    // read from the journal and no connection is tried.
    EXPECT_EQ(Net::openConnectTo("127.0.0.1:1"), recorded);
    const std::uint8_t data[] = {'x'};
    // The caller is told the send worked, so code under replay takes the same path as on success.
    EXPECT_EQ(Net::sendTo(NetAddress{0, {127, 0, 0, 1}, {}, ntohs(local.sin_port)}, data, 1), NetError::Ok);
    Journal::Stop();

    char buffer[4];
    // Does not wait; a datagram sent over loopback would already be in the peer's queue.
    EXPECT_LT(::recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT), 0); // nothing was sent
    ::close(peer);
    // The volume is unmounted before its folder is deleted.
    Quenor::FS::unmount(String("pnj"));
    fs::remove_all(root);
}
