/*
 * Tests the server browser, and the server side that answers it, with real UDP datagrams over
 * loopback and a clock moved by hand. The fixture opens the engine's game port, clears the query
 * state and sets the script variables that replies are made from. A test then sends datagrams from
 * a Peer or starts a query from script, lets the engine work through run or Net::process, and
 * reads what reached the peer or the script. The answer functions play the master and the game
 * servers, and they copy the key of the request because the browser matches replies by it.
 */
#include "app/net/serverQuery.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"
#include "support/logCapture.h"

namespace
{
/// A UDP socket of the test on 127.0.0.x, playing a client, a game server
/// or a master server against the engine's game port.
class Peer
{
public:
    explicit Peer(std::uint8_t host = 1)
    {
        mSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7F000000u | host);
        socklen_t length = sizeof(address);
        if (::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            mPort = ntohs(address.sin_port);
        mHost = host;
    }
    // The peer owns its socket. A copy would hold the same descriptor and close it as well, so
    // peers are not to be copied, and a vector of them needs its room reserved before it is
    // filled.
    ~Peer() { ::close(mSocket); }
    std::uint16_t port() const { return mPort; }
    std::string addressText() const
    {
        // The form in which the engine's script commands take an address and its log lines print
        // one, so tests can compare it directly.
        return "IP:127.0.0." + std::to_string(mHost) + ":" + std::to_string(mPort);
    }

    void sendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::sendto(mSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                       sizeof(address));
    }
    /// One datagram, or nothing within the wait; the sender's port goes to from.
    std::vector<std::uint8_t> receive(int waitMs = 0, std::uint16_t* from = nullptr) const
    {
        // With a wait of 0 this only looks whether something has arrived. A time-out and an error
        // both give an empty vector, which callers read as no answer.
        pollfd entry{mSocket, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0)
            return {};
        // Larger than the 10000 bytes a reply may have, so a reply that is too long shows its real
        // size and is not cut here.
        std::uint8_t buffer[16384];
        sockaddr_in sender{};
        socklen_t length = sizeof(sender);
        const ssize_t count =
            ::recvfrom(mSocket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (from)
            *from = ntohs(sender.sin_port);
        return count > 0 ? std::vector<std::uint8_t>(buffer, buffer + count) : std::vector<std::uint8_t>{};
    }

private:
    int mSocket = -1;
    std::uint16_t mPort = 0;
    std::uint8_t mHost = 1;
};

/// A datagram built with the engine's bit stream.
class Datagram
{
public:
    Datagram() : mStream(mBuffer, sizeof(mBuffer)) {}
    BitStream& stream() { return mStream; }
    std::vector<std::uint8_t> bytes() const
    {
        // Only the part written so far, up to the stream's position, not the whole buffer.
        return std::vector<std::uint8_t>(mBuffer, mBuffer + mStream.getPosition());
    }

private:
    // The buffer is declared before the stream so that it is zeroed before the stream is set up
    // over it.
    std::uint8_t mBuffer[4096] = {};
    BitStream mStream;
};

// The start shared by the requests: type, flags and key, 1 + 1 + 4 = 6 bytes.
std::vector<std::uint8_t> header(std::uint8_t type, std::uint8_t flags, std::uint32_t key)
{
    Datagram datagram;
    datagram.stream().write(type);
    datagram.stream().write(flags);
    datagram.stream().write(key);
    return datagram.bytes();
}

/// The engine with its game port on 127.0.0.1 and the program's interface,
/// on a hand-driven clock.
class ServerQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Net::init());
        for (std::int32_t attempt = 0; attempt < 20 && !mPortOpen; ++attempt)
        {
            // The port depends on the process id, so test programs running side by side tend to
            // start at different ones, and a taken port moves the next try on by 131. Process 1000
            // tries 37000, then 37131. The remainder keeps the result between 30000 and 49999,
            // which fits 16 bits.
            mPort = static_cast<std::uint16_t>(30000 + (getpid() * 7 + attempt * 131) % 20000);
            mPortOpen = Net::openPort(mPort);
        }
        ASSERT_TRUE(mPortOpen);
        mNet = new DemoNetInterface;
        ServerQuery::reset();
        // Each status call adds "status/message/value|" to the log. Tests compare its start and
        // end, or search it for a step in between.
        Con::evaluateText("$statusLog = \"\";"
                          "function onServerQueryStatus(%status, %message, %value) {"
                          "  $statusLog = $statusLog @ %status @ \"/\" @ %message @ \"/\" @ %value @ \"|\"; }"
                          "function onServerInfoQuery() { return \"in the lobby\"; }");
        Con::setVariable("$Server::ServerType", "MultiPlayer");
        Con::setVariable("$pref::Server::Name", "Test Server");
        Con::setVariable("$Server::GameType", "Duel");
        Con::setVariable("$Server::MissionType", "Arena");
        Con::setVariable("$Server::MissionName", "pit.mis");
        Con::setVariable("$Server::PlayerCount", "3");
        Con::setVariable("$pref::Server::MaxPlayers", "8");
        Con::setVariable("$pref::Server::Info", "welcome");
        // With all ten settings empty, a query asks only the master that a test sets itself.
        for (int n = 0; n < 10; ++n)
            Con::setVariable(("$pref::Master" + std::to_string(n)).c_str(), "");
    }
    void TearDown() override
    {
        // The reverse of the order in SetUp: the query state goes first, while the interface and
        // the port still exist.
        ServerQuery::reset();
        delete mNet;
        Net::closePort();
        Net::shutdown();
    }

    /// Advances the platform and simulation clocks, handling datagrams on the way.
    void run(std::uint32_t ms, std::uint32_t step = 10)
    {
        // Datagrams are handled before the clocks move and again after, so an answer to something
        // a timer just sent can be taken in the same step. A time that is no multiple of the step
        // is rounded up: 25 ms makes three steps of 10.
        for (std::uint32_t passed = 0; passed < ms; passed += step)
        {
            Net::process();
            Platform::advanceTime(step);
            Sim::advanceTime(step);
            Net::process();
        }
    }
    static std::string statusLog() { return Con::getVariableText("$statusLog"); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    // Owned by the fixture. It is null until SetUp gets that far, so TearDown can delete it even
    // when SetUp stopped early.
    DemoNetInterface* mNet = nullptr;
    std::uint16_t mPort = 0;
    bool mPortOpen = false;
};

TEST_F(ServerQueryTest, PingRequestsAreAnsweredByTheirFlags)
{
    Peer client;
    struct Case
    {
        std::uint8_t flags;
        bool answered;
        bool shortTexts;
    };
    // Flag 2 asks for short texts and flag 1 suppresses the answer. With 3 both are set, and the
    // suppression wins.
    const Case cases[] = {{0, true, false}, {2, true, true}, {1, false, false}, {3, false, false}};
    for (const Case& c : cases)
    {
        client.sendTo(mPort, header(ServerQuery::GamePingRequest, c.flags, 0x00050007));
        run(20);
        const std::vector<std::uint8_t> reply = client.receive(50);
        ASSERT_EQ(!reply.empty(), c.answered) << int(c.flags);
        if (reply.empty())
            continue;
        // The stream takes a pointer to writable bytes, though the test only reads from it. It
        // also keeps no copy of its own here, so the reply has to live as long as the stream is
        // read.
        BitStream stream(const_cast<std::uint8_t*>(reply.data()), static_cast<std::int32_t>(reply.size()));
        std::uint8_t type = 0, flags = 0;
        std::uint32_t key = 0, protocol = 0, minProtocol = 0, build = 0;
        ASSERT_TRUE(stream.read(&type) && stream.read(&flags) && stream.read(&key));
        EXPECT_EQ(type, ServerQuery::GamePingResponse);
        // Flags and key come back unchanged, which is how a client can tell which of its requests
        // a reply belongs to.
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(key, 0x00050007u);
        char version[256] = {}, name[256] = {};
        if (c.shortTexts)
        {
            // A short text is one length byte and the characters with no terminator. The zeroed
            // array supplies the end that the comparison needs.
            std::uint8_t length = 0;
            ASSERT_TRUE(stream.read(&length) && length == 4 && stream.read(4, version));
        }
        else
            ASSERT_TRUE(stream.readString(version));
        EXPECT_STREQ(version, "VER1");
        ASSERT_TRUE(stream.read(&protocol) && stream.read(&minProtocol) && stream.read(&build));
        EXPECT_EQ(protocol, 12u);
        EXPECT_EQ(minProtocol, 12u);
        EXPECT_EQ(build, 3630u);
        if (!c.shortTexts)
        {
            ASSERT_TRUE(stream.readString(name));
            EXPECT_STREQ(name, "Test Server");
        }
    }
}

TEST_F(ServerQueryTest, SinglePlayerServersAnswerInfoButNotPings)
{
    // The server type is what changes here: the ping stays unanswered while the info request still
    // gets its reply.
    Con::setVariable("$Server::ServerType", "singleplayer");
    Peer client;
    client.sendTo(mPort, header(ServerQuery::GamePingRequest, 0, 1));
    run(20);
    EXPECT_TRUE(client.receive(50).empty());
    client.sendTo(mPort, header(ServerQuery::GameInfoRequest, 0, 2));
    run(20);
    const std::vector<std::uint8_t> reply = client.receive(50);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], ServerQuery::GameInfoResponse);

    // Nothing is answered while the interface refuses connections.
    mNet->setAllowsConnections(false);
    // The same kind of request was answered just before, so the silence now comes from the
    // interface's setting.
    client.sendTo(mPort, header(ServerQuery::GameInfoRequest, 0, 3));
    run(20);
    EXPECT_TRUE(client.receive(50).empty());
}

TEST_F(ServerQueryTest, SixByteRequestsAreAnsweredWhole)
{
    // A status text longer than a datagram holds is cut to what it holds.
    Con::evaluateText("function onServerInfoQuery() { return strrepeat(\"s\", 20000, \"\"); }");
    Peer client;
    // A response type is its request type plus 2, for pings and info alike. Only the info reply
    // carries the long status text, so only its size is checked: near the limit of 10000 bytes but
    // not past it.
    for (const std::uint8_t type : {ServerQuery::GamePingRequest, ServerQuery::GameInfoRequest})
    {
        SCOPED_TRACE(int(type));
        const std::vector<std::uint8_t> request = header(type, 0, 5);
        ASSERT_EQ(request.size(), 6u);
        client.sendTo(mPort, request);
        run(20);
        const std::vector<std::uint8_t> reply = client.receive(50);
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(reply[0], type + 2);
        if (type == ServerQuery::GameInfoRequest)
        {
            EXPECT_GT(reply.size(), 9000u);
            EXPECT_LE(reply.size(), 10000u);
        }
    }
}

TEST_F(ServerQueryTest, RepliesToOneSenderAreRateLimited)
{
    Peer client;
    for (int i = 0; i < 30; ++i)
        client.sendTo(mPort, header(ServerQuery::GameInfoRequest, 0, static_cast<std::uint32_t>(i)));
    // The clock stands still during both calls, so all 30 requests fall into one rate window and
    // at most 8 of them are answered.
    Net::process();
    Net::process();
    int replies = 0;
    while (!client.receive(20).empty())
        ++replies;
    EXPECT_GT(replies, 0);
    EXPECT_LE(replies, 8);
    // 1100 ms take the clock into the next window, where the count of replies starts afresh.
    run(1100);
    client.sendTo(mPort, header(ServerQuery::GameInfoRequest, 0, 99));
    run(20);
    EXPECT_FALSE(client.receive(50).empty()) << "a new window answers again";
}

// Info requests from many hosts, each within its reply budget, make a few
// lines a second, not one a request.
TEST_F(ServerQueryTest, InfoRequestsFromManyHostsMakeAFewLines)
{
    std::vector<Peer> peers;
    // The room is reserved for all 40 peers, since growing the vector would copy them and close
    // their sockets.
    peers.reserve(40);
    // Hosts 2 to 41 give each peer an address of its own. The limit on replies goes by sender, so
    // peers on one host could use up each other's budget.
    for (int i = 0; i < 40; ++i)
        peers.emplace_back(static_cast<std::uint8_t>(2 + i));
    test::LogCapture log;
    for (Peer& peer : peers)
        for (int i = 0; i < 8; ++i)
            peer.sendTo(mPort, header(ServerQuery::GameMasterInfoRequest, 0, 9));
    // Net::process alone moves no clock, so all 320 requests are handled at one reading.
    for (int i = 0; i < 50; ++i)
        Net::process();
    std::size_t answered = 0;
    for (Peer& peer : peers)
        while (!peer.receive(20).empty())
            ++answered;
    EXPECT_GT(answered, 40u) << "every host is answered within its budget";
    std::size_t lines = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0
    // to the count.
    for (const test::LoggedLine& line : log.lines())
        lines += line.text.rfind("Received info request from ", 0) == 0;
    // More than 40 requests were answered, yet they may leave no more than four lines in the log.
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 4u);
}

TEST_F(ServerQueryTest, MasterInfoReplyCarriesThePlayerIds)
{
    Peer client;
    // The peer is entered as a master server, which changes the log line: its request is reported
    // as one from a master server, with its address.
    Con::setVariable("$pref::Master0", ("2:" + client.addressText()).c_str());
    struct Case
    {
        const char* guids;
        std::vector<std::uint32_t> expected;
    };
    // The list is fitted to the player count of 3 set by the fixture. Two ids are filled up with a
    // 0, and of five ids the first three are sent.
    const Case cases[] = {{"11\t22", {11, 22, 0}}, {"1\t2\t3\t4\t5", {1, 2, 3}}};
    for (const Case& c : cases)
    {
        Con::setVariable("$Server::GuidList", c.guids);
        test::LogCapture log;
        client.sendTo(mPort, header(ServerQuery::GameMasterInfoRequest, 0, 9));
        run(20);
        const std::vector<std::uint8_t> reply = client.receive(50);
        ASSERT_FALSE(reply.empty());
        EXPECT_TRUE(
            log.contains("Received info request from a master server [" + client.addressText() + "]."));
        BitStream stream(const_cast<std::uint8_t*>(reply.data()), static_cast<std::int32_t>(reply.size()));
        std::uint8_t byte = 0;
        std::uint32_t word = 0;
        char text[256];
        // Type, flags and key are read only to move the stream on. The fields have no names in the
        // datagram, so each read has to follow the order in which they were written.
        ASSERT_TRUE(stream.read(&byte) && stream.read(&byte) && stream.read(&word));
        for (const char* expected : {"Duel", "Arena"})
        {
            ASSERT_TRUE(stream.read(&byte) && stream.read(byte, text));
            // The text comes without a terminator. The length is one byte, at most 255, so the
            // index stays within the 256 characters.
            text[byte] = 0;
            EXPECT_STREQ(text, expected);
        }
        // Only the last value read is looked at: the second word is the build number, the same
        // 3630 as in a ping reply.
        ASSERT_TRUE(stream.read(&byte) && stream.read(&word) && stream.read(&word));
        EXPECT_EQ(word, 3630u);
        // The last byte is the player count, and it says how many ids follow.
        ASSERT_TRUE(stream.read(&byte) && stream.read(&byte) && stream.read(&word) && stream.read(&byte));
        EXPECT_EQ(byte, 3);
        for (std::uint32_t guid : c.expected)
        {
            ASSERT_TRUE(stream.read(&word));
            EXPECT_EQ(word, guid);
        }
    }
}

TEST_F(ServerQueryTest, ShortTextsAreCutAt255Bytes)
{
    Datagram datagram;
    ServerQuery::writeShortString(&datagram.stream(), std::string(300, 'x').c_str());
    const std::vector<std::uint8_t> bytes = datagram.bytes();
    // One length byte and 255 characters. A length of 300 would not fit the byte, so the text is
    // cut before its length is written.
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes[0], 255);
}

TEST_F(ServerQueryTest, MasterServerSettingsAreCheckedOneByOne)
{
    test::LogCapture log;
    Con::setVariable("$pref::Master0", "2:IP:127.0.0.1:28002");
    Con::setVariable("$pref::Master1", "0:IP:127.0.0.1:28002");
    Con::setVariable("$pref::Master2", "no colon");
    Con::setVariable("$pref::Master3", "IP:127.0.0.1:28003");
    const std::vector<ServerQuery::MasterServer> masters = ServerQuery::getMasterServerList();
    // Region 0 and a text without an address are each reported and passed over, and the rest move
    // up, so the second entry comes from $pref::Master3.
    ASSERT_EQ(masters.size(), 2u);
    EXPECT_EQ(masters[0].region, 2u);
    EXPECT_EQ(masters[1].region, 1u) << "a value without a number is region 1";
    EXPECT_EQ(masters[1].address.port, 28003);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Bad master server address: 0:IP:127.0.0.1:28002"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Bad master server address: no colon"));
}

TEST_F(ServerQueryTest, ASingleServerQueryFillsTheServerInfo)
{
    // The socket layer drops datagrams from its own port, so a relay on
    // another port bounces every datagram back: the browser's requests reach
    // this process's server side, and its replies reach the browser, both
    // coming from the relay's address.
    Peer relay;
    auto runWithRelay = [&](std::uint32_t ms)
    {
        for (std::uint32_t passed = 0; passed < ms; passed += 10)
        {
            run(10);
            // All waiting datagrams are bounced in each step, and the engine handles them in the
            // next run. What it sends in return is therefore picked up one step later, and the
            // inner loop comes to an end.
            for (std::vector<std::uint8_t> bytes = relay.receive(); !bytes.empty(); bytes = relay.receive())
                relay.sendTo(mPort, bytes);
        }
    };
    const std::string address = relay.addressText();
    Con::evaluateFormatted("querySingleServer(\"%s\");", address.c_str());
    // Both the ping and the info exchange have to pass through the relay in this time, each as a
    // request and a reply that are bounced once.
    runWithRelay(2000);
    EXPECT_TRUE(statusLog().starts_with("start/Refreshing server.../0|")) << statusLog();
    EXPECT_TRUE(statusLog().ends_with("done/One server found./1|")) << statusLog();
    EXPECT_STREQ(Con::evaluateText("return getServerCount();").getText(), "1");
    EXPECT_STREQ(Con::evaluateText("return setServerInfo(0);").getText(), "1");
    // With one server listed, index 1 is refused. The call comes after the one for index 0, so the
    // values checked below also show that a refused index leaves them alone.
    EXPECT_STREQ(Con::evaluateText("return setServerInfo(1);").getText(), "0");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::Name"), "Test Server");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::GameType"), "Duel");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::MissionType"), "Arena");
    // The fixture sets "pit.mis"; the extension is dropped on the way to the browser.
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::MissionName"), "pit");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::State"), "in the lobby");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::Info"), "welcome");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::PlayerCount"), "3");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::MaxPlayers"), "8");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::Version"), "3630");
    EXPECT_EQ(std::string(Con::getVariableText("$ServerInfo::Address")), address);

    // A refresh takes changed texts and no filter removes the server.
    Con::setVariable("$pref::Server::Info", "changed");
    Con::evaluateText("function onServerInfoQuery() { return \"playing\"; }");
    // The same address is queried again, and its one entry takes the new texts. The script
    // variables only show them once setServerInfo has copied the entry again.
    Con::evaluateFormatted("querySingleServer(\"%s\");", address.c_str());
    runWithRelay(2000);
    EXPECT_STREQ(Con::evaluateText("return setServerInfo(0);").getText(), "1");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::Info"), "changed");
    EXPECT_STREQ(Con::getVariableText("$ServerInfo::State"), "playing");
}

TEST_F(ServerQueryTest, ASilentMasterGetsThreeRequests)
{
    Peer master;
    Con::setVariable("$pref::Master0", ("2:" + master.addressText()).c_str());
    test::LogCapture log;
    Con::evaluateText("queryMasterServer(0, \"Any\", \"Any\", 0, 255, 16, -1, 0, 0, 0);");
    std::uint32_t requests = 0;
    // 100 rounds of 100 ms make 10 seconds, longer than three requests 2000 ms apart and their
    // time-outs take, so a fourth request would be counted too.
    for (int i = 0; i < 100; ++i)
    {
        run(100);
        while (!master.receive().empty())
            ++requests;
    }
    EXPECT_EQ(requests, 3u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "There are no more master servers to try!"));
    EXPECT_TRUE(statusLog().ends_with("done/No master servers found./0|")) << statusLog();
    EXPECT_NE(statusLog().find("update/Retrying the master server.../0|"), std::string::npos);
}

/// Sets the platform clock to the reading given; it runs only forward, so it goes round.
void setClock(std::uint32_t reading)
{
    // The difference is taken in unsigned 32-bit arithmetic and so is right across the wrap: from
    // 4294967290 to 50 the clock advances by 56.
    Platform::advanceTime(reading - Platform::getVirtualMilliseconds());
}

TEST_F(ServerQueryTest, RequestTimersHoldAcrossTheClockWrap)
{
    struct Case
    {
        const char* what;
        std::uint32_t start; // the clock when the queries start
    };
    // 0u - 100u is the reading 4294967196, 100 ms before the clock returns to 0. From 0u - 2050u
    // the second list request, 2000 ms later, is sent 50 ms before the wrap and its time-out ends
    // after it. At 50 the reading is smaller than either time-out, so taking the time-out from it
    // would go below zero.
    const Case cases[] = {
        {"the first request just before the wrap", 0u - 100u},
        {"the second request across the wrap", 0u - 2050u},
        {"a reading below the time-outs, just after the wrap", 50u},
    };
    // When each request reached the peer, in ms after the start (10 ms steps).
    auto requestTimes = [&](const Peer& peer, std::uint32_t ms)
    {
        // The times are counted by the loop and not read from the clock, so they keep growing over
        // the wrap. The peer is read before each step, so a request sent by the script call itself
        // counts as time 0.
        std::vector<std::uint32_t> times;
        for (std::uint32_t passed = 0; passed < ms; passed += 10)
        {
            for (std::vector<std::uint8_t> bytes = peer.receive(); !bytes.empty(); bytes = peer.receive())
                times.push_back(passed);
            run(10);
        }
        return times;
    };
    auto expectSpaced = [](const std::vector<std::uint32_t>& times, std::size_t count, std::uint32_t gap)
    {
        // The exact count also catches a request too many, and it has to hold before times[0] is
        // read. A failed ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(times.size(), count);
        EXPECT_LE(times[0], 10u) << "the first request goes at once";
        for (std::size_t i = 1; i < times.size(); ++i)
        {
            EXPECT_GE(times[i] - times[i - 1], gap) << "request " << i;
            // The 30 ms of leeway allow for the 10 ms steps in which both the timers and the reads
            // move.
            EXPECT_LE(times[i] - times[i - 1], gap + 30) << "request " << i;
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The query of the case before must be gone before the clock jumps, or its timers would
        // run on into this one.
        ServerQuery::reset();
        // A silent master gets three list requests 2,000 ms apart.
        Peer master;
        Con::setVariable("$pref::Master0", ("2:" + master.addressText()).c_str());
        setClock(c.start);
        Con::evaluateText("queryMasterServer(0, \"Any\", \"Any\", 0, 255, 16, -1, 0, 0, 0);");
        // 7000 ms is more than three waits of 2000, so the count is final when the loop ends.
        expectSpaced(requestTimes(master, 7000), 3, 2000);
        Con::setVariable("$pref::Master0", "");

        // A silent server gets four pings 800 ms apart.
        Peer server;
        setClock(c.start);
        Con::evaluateFormatted("querySingleServer(\"%s\");", server.addressText().c_str());
        // Four waits of 800 ms end at 3200, within the 4000 ms watched.
        expectSpaced(requestTimes(server, 4000), 4, 800);
        EXPECT_TRUE(statusLog().ends_with("done/No servers found./1|")) << statusLog();
    }
}

TEST_F(ServerQueryTest, APingAcrossTheClockWrapIsMeasured)
{
    // The relay bounces the browser's ping to this process's server side and
    // the answer back, as in the single-server query above.
    Peer relay;
    // The clock reads 4294967291, so the first 10 ms step already crosses the wrap and the answer
    // comes after it. Sent at that reading and answered at 15, a ping would measure 20 ms.
    setClock(0u - 5u);
    Con::evaluateFormatted("querySingleServer(\"%s\");", relay.addressText().c_str());
    for (std::uint32_t passed = 0; passed < 2000; passed += 10)
    {
        run(10);
        for (std::vector<std::uint8_t> bytes = relay.receive(); !bytes.empty(); bytes = relay.receive())
            relay.sendTo(mPort, bytes);
    }
    ASSERT_STREQ(Con::evaluateText("return setServerInfo(0);").getText(), "1");
    const std::int32_t ping = Con::getVariableInt("$ServerInfo::Ping");
    // A difference taken wrongly over the wrap would come out negative or huge, so a wide range is
    // enough to show it.
    EXPECT_GT(ping, 0);
    EXPECT_LT(ping, 100);
}

/// Answers list requests with the given servers and pings for some of them.
struct FakeNetwork
{
    Peer master{1};
    // Borrowed pointers: the peers belong to the test and must stay where they are as long as
    // lists are answered.
    std::vector<Peer*> servers;

    void answerListRequest(std::uint16_t enginePort, const std::vector<std::uint8_t>& request)
    {
        BitStream in(const_cast<std::uint8_t*>(request.data()), static_cast<std::int32_t>(request.size()));
        std::uint8_t type = 0, flags = 0;
        std::uint32_t key = 0;
        // Other datagrams are passed over without a reply, so a caller may hand in whatever the
        // master received.
        if (!in.read(&type) || type != ServerQuery::MasterServerListRequest || !in.read(&flags) ||
            !in.read(&key))
            return;
        Datagram reply;
        reply.stream().write(std::uint8_t(ServerQuery::MasterServerListResponse));
        reply.stream().write(flags);
        // The key of the request goes back with the reply, as a game server's answers do it too.
        reply.stream().write(key);
        reply.stream().write(std::uint8_t(0));
        reply.stream().write(std::uint8_t(1));
        // The count comes first, then six bytes for each server: four of address and two of port.
        reply.stream().write(static_cast<std::uint16_t>(servers.size()));
        for (Peer* server : servers)
        {
            for (std::uint8_t byte : {std::uint8_t(127), std::uint8_t(0), std::uint8_t(0), std::uint8_t(1)})
                reply.stream().write(byte);
            reply.stream().write(server->port());
        }
        master.sendTo(enginePort, reply.bytes());
    }
};

void answerPing(const Peer& server, std::uint16_t enginePort, const std::vector<std::uint8_t>& request)
{
    BitStream in(const_cast<std::uint8_t*>(request.data()), static_cast<std::int32_t>(request.size()));
    std::uint8_t type = 0, flags = 0;
    std::uint32_t key = 0;
    // Only ping requests are answered; a request of another type leaves the function here.
    if (!in.read(&type) || type != ServerQuery::GamePingRequest || !in.read(&flags) || !in.read(&key))
        return;
    Datagram reply;
    reply.stream().write(std::uint8_t(ServerQuery::GamePingResponse));
    reply.stream().write(flags);
    reply.stream().write(key);
    // These are the version values that the engine sends in its own ping reply, so the browser
    // finds the fake server as compatible as itself.
    reply.stream().writeString("VER1");
    reply.stream().write(std::uint32_t(12));
    reply.stream().write(std::uint32_t(12));
    reply.stream().write(std::uint32_t(3630));
    reply.stream().writeString("fake");
    server.sendTo(enginePort, reply.bytes());
}

/// The info reply to a request; a key other than the request's makes it stale.
void answerInfo(const Peer& server, std::uint16_t enginePort, const std::vector<std::uint8_t>& request,
                std::uint32_t keyOffset = 0)
{
    BitStream in(const_cast<std::uint8_t*>(request.data()), static_cast<std::int32_t>(request.size()));
    std::uint8_t type = 0, flags = 0;
    std::uint32_t key = 0;
    if (!in.read(&type) || type != ServerQuery::GameInfoRequest || !in.read(&flags) || !in.read(&key))
        return;
    Datagram reply;
    BitStream& out = reply.stream();
    out.write(std::uint8_t(ServerQuery::GameInfoResponse));
    out.write(flags);
    // With an offset of 0 the reply is valid. The sum is what the browser compares, so 1 is enough
    // to make it a reply to some other request.
    out.write(key + keyOffset);
    out.writeString("Duel");
    out.writeString("Arena");
    out.writeString("pit.mis");
    out.write(std::uint8_t(0));
    out.write(std::uint8_t(1));
    out.write(std::uint8_t(8));
    out.write(std::uint8_t(0));
    out.write(std::uint16_t(2000));
    out.writeString("info");
    // The status text is written as a 16-bit length and its plain bytes, unlike the writeString
    // texts before it. The length must agree with the bytes that follow.
    out.write(std::uint16_t(2));
    out.write(std::uint32_t(2), "ok");
    server.sendTo(enginePort, reply.bytes());
}

TEST_F(ServerQueryTest, ProgressCountsAnsweredServers)
{
    // Eight listed servers on 127.0.0.1; four answer pings.
    FakeNetwork network;
    std::vector<Peer> peers;
    // The network keeps pointers to the elements, so the vector must not move them when it grows.
    peers.reserve(8);
    for (int i = 0; i < 8; ++i)
        peers.emplace_back(1);
    for (Peer& peer : peers)
        network.servers.push_back(&peer);
    Con::setVariable("$pref::Master0", ("2:" + network.master.addressText()).c_str());
    Con::evaluateText("queryMasterServer(0, \"Any\", \"Any\", 0, 255, 16, -1, 0, 0, 0);");
    std::vector<std::uint8_t> request;
    // The first request waits until the clock passes the request time-out.
    for (int i = 0; i < 300 && request.empty(); ++i)
    {
        run(10);
        request = network.master.receive();
    }
    ASSERT_FALSE(request.empty());
    network.answerListRequest(mPort, request);
    run(20);
    // The log is emptied once the list has arrived, so the progress found below belongs to the
    // pings and queries.
    Con::setVariable("$statusLog", "");
    for (int i = 0; i < 4; ++i)
    {
        std::vector<std::uint8_t> ping;
        // The pings need not all go out in one step, so each peer gets up to 20 steps to receive
        // its own.
        for (int attempt = 0; attempt < 20 && ping.empty(); ++attempt)
        {
            run(10);
            ping = peers[static_cast<std::size_t>(i)].receive(5);
        }
        answerPing(peers[static_cast<std::size_t>(i)], mPort, ping);
    }
    run(30);
    // Four of eight servers have answered and the pings fill the first half of the progress: 4 / 8
    // * 0.5 = 0.25.
    EXPECT_NE(statusLog().find("ping/Pinging servers: 4 left.../0.25|"), std::string::npos) << statusLog();

    // The silent four time out; then the four that answered are queried, two
    // at a time, and two of them answer.
    std::uint32_t answered = 0;
    for (int step = 0; step < 600 && answered < 2; ++step)
    {
        run(10);
        for (std::size_t i = 0; i < 4 && answered < 2; ++i)
        {
            const std::vector<std::uint8_t> info = peers[i].receive();
            // A peer may still hold a ping, so the type byte decides whether this is an info
            // request.
            if (!info.empty() && info[0] == ServerQuery::GameInfoRequest)
            {
                answerInfo(peers[i], mPort, info);
                ++answered;
            }
        }
    }
    run(20);
    EXPECT_EQ(answered, 2u);
    // Here the second half runs, over the four servers that answered: 0.5 + 2 / 4 * 0.5 = 0.75.
    // The four silent ones no longer count.
    EXPECT_NE(statusLog().find("query/Querying servers: 2 left.../0.75|"), std::string::npos) << statusLog();
}
} // namespace

namespace
{
TEST_F(ServerQueryTest, MasterQueryFiltersByGameType)
{
    struct Case
    {
        const char* filterGameType;
        bool kept;
    };
    // The fake server always plays "Duel". Upper and lower case do not matter, neither in the word
    // Any, which keeps every type, nor in the type itself.
    for (const Case c : {Case{"CTF", false}, Case{"aNY", true}, Case{"duel", true}})
    {
        FakeNetwork network;
        Peer server;
        network.servers.push_back(&server);
        Con::setVariable("$pref::Master0", ("2:" + network.master.addressText()).c_str());
        test::LogCapture log;
        Con::evaluateFormatted("queryMasterServer(0, \"%s\", \"Any\", 0, 255, 16, -1, 0, 0, 0);",
                               c.filterGameType);
        bool listed = false;
        for (int step = 0; step < 600; ++step)
        {
            run(10);
            const std::vector<std::uint8_t> request = network.master.receive();
            // The list is sent once; a repeated list request gets no second answer.
            if (!request.empty() && !listed)
            {
                network.answerListRequest(mPort, request);
                listed = true;
            }
            const std::vector<std::uint8_t> query = server.receive();
            if (query.empty())
                continue;
            if (query[0] == ServerQuery::GamePingRequest)
                answerPing(server, mPort, query);
            else if (query[0] == ServerQuery::GameInfoRequest)
            {
                answerInfo(server, mPort, query);
                // The reply has to be handled before the loop is left, since the filter is applied
                // to what it says.
                run(20);
                break;
            }
        }
        EXPECT_EQ(ServerQuery::getServerList().size(), c.kept ? 1u : 0u) << c.filterGameType;
        const std::string filtered =
            "Server " + server.addressText() + " filtered out by rules set. (CTF:Duel)";
        // The message names the type asked for and then the type found. For the kept cases the
        // same CTF text is searched for and must be absent.
        EXPECT_EQ(log.contains(filtered), !c.kept) << c.filterGameType;
        // The three cases share one fixture, so the query is ended here before the next case
        // starts its own.
        Con::evaluateText("cancelServerQuery();");
    }
}

TEST_F(ServerQueryTest, AnInfoReplyCountsOnlyWithTheKeyOfItsRequest)
{
    Peer server;
    Con::evaluateFormatted("querySingleServer(\"%s\");", server.addressText().c_str());
    bool staleSent = false;
    bool answered = false;
    for (int step = 0; step < 600 && !answered; ++step)
    {
        run(10);
        const std::vector<std::uint8_t> query = server.receive();
        if (query.empty())
            continue;
        if (query[0] == ServerQuery::GamePingRequest)
        {
            answerPing(server, mPort, query);
        }
        else if (query[0] == ServerQuery::GameInfoRequest && !staleSent)
        {
            // The key is one higher than the request's, as if the reply belonged to another query.
            answerInfo(server, mPort, query, 1);
            run(20);
            // The answered ping has already put the server on the list. It stays there, and its
            // empty game type shows that nothing was taken from the stale reply.
            ASSERT_EQ(ServerQuery::getServerList().size(), 1u);
            EXPECT_TRUE(ServerQuery::getServerList()[0].gameType.empty());
            staleSent = true;
        }
        else if (query[0] == ServerQuery::GameInfoRequest)
        {
            // The query was sent again; its own key is taken.
            answerInfo(server, mPort, query);
            run(20);
            answered = true;
        }
    }
    // The loop also ends after 600 steps without an answer, which must not pass as a success.
    ASSERT_TRUE(answered);
    ASSERT_EQ(ServerQuery::getServerList().size(), 1u);
    EXPECT_EQ(ServerQuery::getServerList()[0].gameType, "Duel");
    Con::evaluateText("cancelServerQuery();");
}

TEST_F(ServerQueryTest, LanQueryReadsTheFavourites)
{
    // A negative count is not used: it is set to 0 and written back to the script variable.
    Con::setVariable("$pref::Client::ServerFavoriteCount", "-1");
    Con::evaluateFormatted("queryLanServers(%u, 0, \"\", \"\", 0, 255, 16, -1, 0, 0, 0);", mPort);
    EXPECT_STREQ(Con::getVariableText("$pref::Client::ServerFavoriteCount"), "0");
    EXPECT_TRUE(ServerQuery::getServerList().empty());
    EXPECT_TRUE(statusLog().starts_with("start/Querying LAN servers/0|")) << statusLog();

    Con::setVariable("$pref::Client::ServerFavoriteCount", "3");
    // A favourite is a name, a tab and an address. The first entry has no tab and the second no
    // name, so both are passed over and only the third is listed.
    Con::setVariable("$pref::Client::ServerFavorite0", "no tab here");
    Con::setVariable("$pref::Client::ServerFavorite1", "\tIP:127.0.0.1:1");
    Con::setVariable("$pref::Client::ServerFavorite2",
                     "A favourite with a very long name indeed\tIP:127.0.0.1:28500");
    Con::evaluateFormatted("queryLanServers(%u, 0, \"\", \"\", 0, 255, 16, -1, 0, 0, 0);", mPort);
    // No step has run since the query was started, so the favourite is on the list at once, before
    // any server has answered.
    ASSERT_EQ(ServerQuery::getServerList().size(), 1u);
    // Names are cut to 24 characters, and the space after "very" is the 24th.
    EXPECT_EQ(ServerQuery::getServerList()[0].name, "A favourite with a very ");
    EXPECT_TRUE(ServerQuery::getServerList()[0].isFavorite);
    Con::evaluateText("cancelServerQuery();");
}
} // namespace
