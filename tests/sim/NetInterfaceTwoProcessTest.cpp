// The handshake between two processes on 127.0.0.1: the test forks a server
// that answers through its own network interface, while this process drives
// its virtual time by hand. The child obeys one-byte commands from a pipe
// and reports its own events on another; an alarm bounds its life.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>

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
constexpr float kLoss = 0.9f;
constexpr char kAllInOrder = 'D';
constexpr char kOutOfOrder = 'X';
std::int32_t gNextCommand = 0;
bool gOutOfOrder = false;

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
    void onEstablished(bool) override { setSimulatedNetParams(kLoss, 0); }
};

// The server process: runs its clock and its connections until all the
// commands arrived (or one came out of order), then until told to quit.
[[noreturn]] void runLossyServer(std::uint16_t port, int commands, int reports)
{
    alarm(60);
    if (!Net::openPort(port))
        _exit(1);
    DemoNetInterface net;
    const char ready = kReady;
    (void)!write(reports, &ready, 1);
    bool reported = false;
    while (true)
    {
        pollfd entry{commands, POLLIN, 0};
        if (::poll(&entry, 1, 0) == 1)
            break;
        Net::process();
        Platform::advanceTime(NetConnection::getServerUpdateDelay());
        net.sendServerPackets();
        if (!reported && (gOutOfOrder || gNextCommand == kCommands))
        {
            const char done = gOutOfOrder ? kOutOfOrder : kAllInOrder;
            (void)!write(reports, &done, 1);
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

        // Both clocks run at the packet pace; a stalled window would never end.
        char result = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!result && std::chrono::steady_clock::now() < end)
        {
            Net::process();
            Platform::advanceTime(NetConnection::getServerUpdateDelay());
            net.sendClientPackets();
            pollfd entry{mReports[0], POLLIN, 0};
            if (::poll(&entry, 1, 0) == 1 && read(mReports[0], &result, 1) != 1)
                break;
            usleep(200);
        }
        EXPECT_EQ(result, kAllInOrder);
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
