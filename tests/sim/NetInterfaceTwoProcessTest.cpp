// The handshake and ordered commands between two processes on 127.0.0.1:
// the test forks a server that answers through its own network interface,
// while this process drives its virtual time by hand (or, over the lossy
// link, both follow real time). The child obeys one-byte commands from a
// pipe and reports its own events on another; an alarm bounds its life.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "console/simTestSupport.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"
#include "sim/netInterfaceTestSupport.h"

namespace
{
constexpr char kReady = 'R';
constexpr char kServerEstablished = 'E';
constexpr char kGoSilent = 'S';
constexpr char kRefuse = 'N';
constexpr char kReportChallenges = 'C';
constexpr char kQuit = 'Q';

/// Counts the challenge requests that reach it.
class ChallengeCountingInterface : public DemoNetInterface
{
public:
    void processPacket(const NetAddress& address, const RawData& data) override
    {
        if (data.size > 0 && static_cast<std::uint8_t>(data.data[0]) == ConnectChallengeRequest)
            ++challenges;
        DemoNetInterface::processPacket(address, data);
    }
    std::uint8_t challenges = 0;
};

// The server process: answers until told to go silent, to refuse
// connections (and listen again), to report the challenges it saw or to quit.
[[noreturn]] void runHandshakeServer(std::uint16_t port, int commands, int reports)
{
    alarm(30);
    if (!Net::openPort(port))
        _exit(1);
    ChallengeCountingInterface net;
    const char ready = kReady;
    (void)!write(reports, &ready, 1);
    bool silent = false;
    bool reported = false;
    while (true)
    {
        pollfd entry{commands, POLLIN, 0};
        if (::poll(&entry, 1, 1) == 1)
        {
            char command = 0;
            if (read(commands, &command, 1) != 1 || command == kQuit)
                break;
            if (command == kGoSilent)
                silent = true;
            if (command == kRefuse)
            {
                silent = false;
                net.setAllowsConnections(false);
                net.challenges = 0;
            }
            if (command == kReportChallenges)
                (void)!write(reports, &net.challenges, 1);
        }
        if (!silent)
            Net::process();
        if (!reported && !handshakeHookLog().empty() && handshakeHookLog().front() == "established server")
        {
            const char established = kServerEstablished;
            (void)!write(reports, &established, 1);
            reported = true;
        }
    }
    // No destructors or exit handlers of the test program run in the child.
    _exit(0);
}

// ---- Ordered commands over a lossy link -----------------------------------

constexpr std::int32_t kCommands = 3000;
constexpr char kAllInOrder = 'D';
constexpr char kOutOfOrder = 'X';
/// Both processes run their clocks at this many times real time: a process
/// the system holds back for a while loses that while, the other process
/// does not race ahead of it by a fixed step per pass.
constexpr std::int64_t kClockSpeed = 16;

/// Advances the virtual clock by the real time since the last call, sped up.
class ScaledClock
{
public:
    void advance()
    {
        const auto now = std::chrono::steady_clock::now();
        const std::int64_t micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now - mLast).count() * kClockSpeed + mCarry;
        mLast = now;
        Platform::advanceTime(static_cast<std::uint32_t>(micros / 1000));
        mCarry = micros % 1000;
    }

private:
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
    std::int64_t mCarry = 0;
};

/// The share of its packets each end loses; set before the server is forked.
float gLoss = 0.0f;
std::int32_t gNextCommand = 0;
bool gOutOfOrder = false;
/// Virtual times on the server: the last command's arrival and the longest
/// time between two arrivals.
std::uint32_t gLastArrival = 0;
std::uint32_t gLongestGap = 0;

/// One numbered command; the receiving side checks the order.
class LossyCommandEvent : public NetEvent
{
public:
    static ConcreteClassRep<LossyCommandEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    explicit LossyCommandEvent(std::int32_t index = 0) : mIndex(index) { mGuaranteeType = GuaranteedOrdered; }
    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection*, BitStream* stream) override { stream->writeInt(mIndex, 16); }
    void unpack(NetConnection*, BitStream* stream) override { mIndex = stream->readInt(16); }
    void process(NetConnection*) override
    {
        const std::uint32_t now = Platform::getVirtualMilliseconds();
        if (gNextCommand > 0)
            gLongestGap = std::max(gLongestGap, now - gLastArrival);
        gLastArrival = now;
        gOutOfOrder = gOutOfOrder || mIndex != gNextCommand;
        ++gNextCommand;
    }

private:
    std::int32_t mIndex;
};

/// Both ends lose the given share of the packets they send.
class LossyCommandConnection : public NetConnection
{
public:
    static ConcreteClassRep<LossyCommandConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool) override { setSimulatedNetParams(gLoss, 0); }
};

// The server process: runs its clock and its connections until all the
// commands arrived (or one came out of order), then reports that and the
// longest wait between two commands, and runs until told to quit.
[[noreturn]] void runLossyServer(std::uint16_t port, int commands, int reports)
{
    alarm(60);
    if (!Net::openPort(port))
        _exit(1);
    DemoNetInterface net;
    const char ready = kReady;
    (void)!write(reports, &ready, 1);
    bool reported = false;
    ScaledClock clock;
    while (true)
    {
        pollfd entry{commands, POLLIN, 0};
        if (::poll(&entry, 1, 0) == 1)
            break;
        Net::process();
        clock.advance();
        net.sendServerPackets();
        if (!reported && (gOutOfOrder || gNextCommand == kCommands))
        {
            char done[1 + sizeof(gLongestGap)] = {gOutOfOrder ? kOutOfOrder : kAllInOrder};
            std::memcpy(done + 1, &gLongestGap, sizeof(gLongestGap));
            (void)!write(reports, done, sizeof(done));
            reported = true;
        }
        usleep(200);
    }
    _exit(0);
}

bool awaitReport(int reports, char expected, std::int32_t milliseconds = 5000)
{
    return nettest::pumpUntil(
        [&]
        {
            pollfd entry{reports, POLLIN, 0};
            char report = 0;
            return ::poll(&entry, 1, 0) == 1 && read(reports, &report, 1) == 1 && report == expected;
        },
        milliseconds);
}

void endChild(pid_t child, int commands)
{
    const char quit = kQuit;
    (void)!write(commands, &quit, 1);
    for (std::int32_t i = 0; i < 500; ++i)
    {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}
} // namespace

ConcreteClassRep<LossyCommandEvent> LossyCommandEvent::sClassRep("LossyCommandEvent", "TypeLossyCommandEvent",
                                                                 nullptr, "", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::NetEventKind,
                                                                 NetEvent::DirAny);
ConcreteClassRep<LossyCommandConnection> LossyCommandConnection::sClassRep("LossyCommandConnection",
                                                                           "TypeLossyCommandConnection",
                                                                           &NetConnection::sClassRep);

/// A server forked from this process, the pipes to it, and this side's
/// socket layer; the server is ended and everything closed afterwards.
class NetInterfaceTwoProcess : public ::testing::Test
{
protected:
    using ServerBody = void (*)(std::uint16_t port, int commands, int reports);

    void SetUp() override
    {
        handshakeHookLog().clear();
        Net::init();
        mServerPort = nettest::freeUdpPort();
        mClientPort = nettest::freeUdpPort();
        ASSERT_EQ(pipe(mCommands), 0);
        ASSERT_EQ(pipe(mReports), 0);
    }
    void TearDown() override
    {
        if (mChild > 0)
            endChild(mChild, mCommands[1]);
        close(mCommands[1]);
        close(mReports[0]);
        Net::closePort();
        Net::shutdown();
    }
    void startServer(ServerBody body)
    {
        mChild = fork();
        ASSERT_GE(mChild, 0);
        if (mChild == 0)
            body(mServerPort, mCommands[0], mReports[1]);
        close(mCommands[0]);
        close(mReports[1]);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::uint16_t mServerPort = 0;
    std::uint16_t mClientPort = 0;
    int mCommands[2] = {-1, -1};
    int mReports[2] = {-1, -1};
    pid_t mChild = -1;
};

TEST_F(NetInterfaceTwoProcess, OrderedCommandsCrossALossyLinkWhole)
{
    // Each end loses four packets in five.
    gLoss = 0.8f;
    ASSERT_NO_FATAL_FAILURE(startServer(runLossyServer));
    {
        ASSERT_TRUE(Net::openPort(mClientPort));
        DemoNetInterface net;
        EXPECT_TRUE(awaitReport(mReports[0], kReady));
        auto* client = new LossyCommandConnection();
        ASSERT_TRUE(client->addToSim());
        ASSERT_TRUE(client->connect(nettest::addressText(mServerPort).c_str()));
        ASSERT_TRUE(nettest::pumpUntil([&] { return client->isEstablished(); }));
        for (std::int32_t i = 0; i < kCommands; ++i)
            client->queueNetEvent(new LossyCommandEvent(i));

        // A stalled window would never end.
        ScaledClock clock;
        char result[1 + sizeof(std::uint32_t)] = {};
        std::size_t got = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
        while (got < sizeof(result) && std::chrono::steady_clock::now() < end)
        {
            Net::process();
            clock.advance();
            net.sendClientPackets();
            pollfd entry{mReports[0], POLLIN, 0};
            if (::poll(&entry, 1, 0) == 1)
            {
                const ssize_t count = read(mReports[0], result + got, sizeof(result) - got);
                if (count <= 0)
                    break;
                got += static_cast<std::size_t>(count);
            }
            usleep(200);
        }
        std::uint32_t longestGap = 0;
        std::memcpy(&longestGap, result + 1, sizeof(longestGap));
        // A lost command goes again once an acknowledgement from the peer
        // shows the loss, and those come at the server's pace of ten packets
        // a second, one in five arriving: waits of ten or twenty seconds
        // happen, longer on a loaded machine. A link that stalled would not
        // deliver them all: the keep-alive time-out (fifteen pings 4.5 s
        // apart) would end it first, as it did once the window was full.
        EXPECT_EQ(result[0], kAllInOrder) << "longest wait between two commands " << longestGap << " ms";
        RecordProperty("longest_wait_ms", static_cast<int>(longestGap));
        client->deleteObject();
    }
}

TEST_F(NetInterfaceTwoProcess, HandshakeKeepAliveAndTimeOuts)
{
    ASSERT_NO_FATAL_FAILURE(startServer(runHandshakeServer));
    {
        ASSERT_TRUE(Net::openPort(mClientPort));
        DemoNetInterface net;
        EXPECT_TRUE(awaitReport(mReports[0], kReady));

        auto* client = new HandshakeTestConnection();
        ASSERT_TRUE(client->addToSim());
        ASSERT_TRUE(client->connect(nettest::addressText(mServerPort).c_str()));
        EXPECT_TRUE(nettest::pumpUntil([&] { return client->isEstablished(); }));
        EXPECT_TRUE(awaitReport(mReports[0], kServerEstablished));
        EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"established client"});
        EXPECT_EQ(NetConnection::lookupByAddress(nettest::loopback(mServerPort)), client);

        // A live server answers the ping, which resets the count.
        Platform::advanceTime(4600);
        net.checkTimeouts();
        EXPECT_EQ(client->getPingSendCount(), 1u);
        EXPECT_TRUE(nettest::pumpUntil([&] { return client->getPingSendCount() == 0; }));

        // A silent one is given up after 15 unanswered pings.
        const char silent = kGoSilent;
        (void)!write(mCommands[1], &silent, 1);
        const SimObjectId id = client->getId();
        std::uint32_t pings = 0;
        for (std::int32_t pass = 0; pass < 20 && Sim::lookupObjectById(id); ++pass)
        {
            Platform::advanceTime(4600);
            net.checkTimeouts();
            if (Sim::lookupObjectById(id))
                pings = client->getPingSendCount();
        }
        EXPECT_EQ(pings, 15u);
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
        EXPECT_EQ(handshakeHookLog(), (std::vector<std::string>{"established client", "timed out"}));

        // A server that refuses connections never answers: five challenge
        // requests reach it, then the attempt times out.
        const char refuse = kRefuse;
        (void)!write(mCommands[1], &refuse, 1);
        nettest::pumpUntil([] { return false; }, 50);
        handshakeHookLog().clear();
        auto* second = new HandshakeTestConnection();
        ASSERT_TRUE(second->addToSim());
        ASSERT_TRUE(second->connect(nettest::addressText(mServerPort).c_str()));
        const SimObjectId secondId = second->getId();
        for (std::int32_t pass = 0; pass < 10 && Sim::lookupObjectById(secondId); ++pass)
        {
            Platform::advanceTime(2600);
            net.checkTimeouts();
            nettest::pumpUntil([] { return false; }, 20);
        }
        EXPECT_EQ(Sim::lookupObjectById(secondId), nullptr);
        EXPECT_EQ(handshakeHookLog(), std::vector<std::string>{"attempt timed out"});
        nettest::pumpUntil([] { return false; }, 100);
        const char report = kReportChallenges;
        (void)!write(mCommands[1], &report, 1);
        std::uint8_t challenges = 0;
        pollfd entry{mReports[0], POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 5000), 1);
        ASSERT_EQ(read(mReports[0], &challenges, 1), 1);
        EXPECT_EQ(challenges, 5);
    }
}
