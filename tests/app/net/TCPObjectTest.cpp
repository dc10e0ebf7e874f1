/*
 * Exercises TCPObject first without a network, by handing bytes straight to its line splitter,
 * then over loopback connections. Script handlers or an overriding subclass record the events
 * raised, and each test compares that record with the expected text. In the socket tests nothing
 * arrives by itself: Net::process has to run, so waits go through pumpUntil or a loop that calls
 * it. Objects created by script are found again by name through Sim, and the script globals they
 * write to are reset at the start of the tests that read them.
 */
#include "app/net/tcpObject.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "../../console/simTestSupport.h"
#include "../../console/telnetTestClient.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "loopbackServer.h"
#include "support/logCapture.h"

namespace
{
// Records what a TCPObject raises instead of calling scripts.
class RecordingTCPObject : public TCPObject
{
public:
    void onLine(const char* line) override { events.push_back(std::string("line:") + line); }
    void onDisconnect() override { events.emplace_back("disconnect"); }
    std::vector<std::string> events;

    // Plays the part of the socket layer for one arriving block. receiveBytes may consume only
    // part of what it is given and returns how much it took, so the rest is offered again from the
    // new position. Each call has to consume at least one byte or the loop would not end. An empty
    // block makes no call at all.
    void receive(std::string bytes)
    {
        std::uint32_t position = 0;
        const auto size = static_cast<std::uint32_t>(bytes.size());
        while (position < size)
            position += receiveBytes(bytes.data() + position, size - position);
    }
};

// One row of the splitting table: the blocks in arrival order, whether the peer then closes, and
// the exact event sequence wanted. Block boundaries matter, since a line may span several.
struct SplitCase
{
    std::vector<std::string> receives;
    bool peerCloses;
    std::vector<std::string> expected;
};

TEST(TCPObject, SplitsReceivedBytesIntoLines)
{
    using namespace std::string_literals;
    // Only a carriage return directly before the newline is dropped: "ab\r\r\n" keeps one and
    // gives "ab\r", while "a\rb\n" keeps its own. That holds even when "\r" and "\n" arrive in
    // separate blocks. A zero byte ends a line too, so "ab\0cd\n" gives two; its s suffix keeps
    // the literal from stopping at the zero. An unfinished "tail" is delivered on close, before
    // the disconnect, but "x\n" leaves nothing over and adds no empty line.
    const SplitCase cases[] = {
        {{"abc\r\ndef\n"}, false, {"line:abc", "line:def"}},
        {{"ab", "c\n"}, false, {"line:abc"}},
        {{"\n\n"}, false, {"line:", "line:"}},
        {{"a\rb\n"}, false, {"line:a\rb"}},
        {{"ab\r\r\n"}, false, {"line:ab\r"}},
        {{"a", "b\r", "\n"}, false, {"line:ab"}},
        {{"ab\0cd\n"s}, false, {"line:ab", "line:cd"}},
        {{"tail"}, true, {"line:tail", "disconnect"}},
        {{"x\n", ""}, true, {"line:x", "disconnect"}},
    };
    for (const SplitCase& c : cases)
    {
        RecordingTCPObject object;
        for (const std::string& bytes : c.receives)
            object.receive(bytes);
        if (c.peerCloses)
            object.notifyDisconnected();
        EXPECT_EQ(object.events, c.expected) << c.receives.front();
    }
}

TEST(TCPObject, CreationTakesAtMostOneSocketId)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // Zero, one and two arguments after the name. The single argument is taken as an existing
    // socket id; 77 is just a number here, no socket is opened for it. Two arguments make creation
    // fail, so the third name is not found below.
    Con::evaluateText("$tcpA = new TCPObject(TcpCreateA); $tcpB = new TCPObject(TcpCreateB, 77);"
                      "$tcpC = new TCPObject(TcpCreateC, 1, 2);");
    auto* plain = dynamic_cast<TCPObject*>(Sim::lookupObject("TcpCreateA"));
    auto* adopted = dynamic_cast<TCPObject*>(Sim::lookupObject("TcpCreateB"));
    ASSERT_TRUE(plain && adopted);
    EXPECT_EQ(plain->getSocket(), InvalidNetSocket);
    EXPECT_EQ(adopted->getSocket(), 77);
    EXPECT_EQ(TCPObject::find(77), adopted);
    EXPECT_EQ(Sim::lookupObject("TcpCreateC"), nullptr);
    EXPECT_EQ(static_cast<SimObject*>(plain->getGroup()), Sim::lookupObject("TCPGroup"));
    // Deleting the object must also remove its entry from the lookup by socket id, or find would
    // return a dangling pointer.
    adopted->deleteObject();
    EXPECT_EQ(TCPObject::find(77), nullptr);
}

// ---------------------------------------------------------------------------
// Over real sockets on 127.0.0.1

class TCPObjectSockets : public ::testing::Test
{
protected:
    // The socket layer starts after the engine and kernel members are built and shuts down before
    // they are destroyed, because the fixture's constructor and destructor enclose SetUp and
    // TearDown.
    void SetUp() override { ASSERT_TRUE(Net::init()); }
    void TearDown() override { Net::shutdown(); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

TEST_F(TCPObjectSockets, ConnectsReceivesLinesAndSeesThePeerClose)
{
    test::LoopbackServer server;
    ASSERT_GT(server.port(), 0);
    Con::evaluateText("$tcpLog = \"\";"
                      "function TcpClientT::onConnected(%this) { $tcpLog = $tcpLog @ \"connected|\"; }"
                      "function TcpClientT::onLine(%this, %line) { $tcpLog = $tcpLog @ %line @ \"|\"; }"
                      "function TcpClientT::onDisconnect(%this) { $tcpLog = $tcpLog @ \"disconnect|\"; }"
                      "new TCPObject(TcpClientT);");
    Con::evaluateFormatted("TcpClientT.connect(\"127.0.0.1:%d\");", server.port());
    // This accept blocks without pumping Net::process, so the script's connect call must already
    // have started the connection.
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(test::pumpUntil([] { return std::string(Con::getVariableText("$tcpLog")) == "connected|"; }));

    // Line ends and sends deliberately disagree: "de" waits for the "f\n" of the next send to
    // become "def", and "tail" has no newline, so only the close releases it.
    server.send("abc\r\nde");
    server.send("f\ntail");
    server.closePeer();
    ASSERT_TRUE(test::pumpUntil(
        [] { return std::string(Con::getVariableText("$tcpLog")).ends_with("disconnect|"); }));
    EXPECT_STREQ(Con::getVariableText("$tcpLog"), "connected|abc|def|tail|disconnect|");

    auto* object = dynamic_cast<TCPObject*>(Sim::lookupObject("TcpClientT"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getSocket(), InvalidNetSocket);
    EXPECT_EQ(object->getState(), TCPObject::Disconnected);
    object->disconnect(); // closes nothing a second time
}

// The listener's script callback receives an address and a socket id and creates a second object
// from that id. The adopted object then gets its own onConnected and onLine and can answer on the
// same connection.
TEST_F(TCPObjectSockets, ListenerHandsAcceptedConnectionsToNewObjects)
{
    const std::int32_t port = test::freeLoopbackPort();
    ASSERT_GT(port, 0);
    Con::evaluateText(
        "$tcpRequest = \"\"; $tcpAdopted = \"\";"
        "function TcpListenT::onConnectionRequest(%this, %address, %id) {"
        "  $tcpRequest = %address; new TCPObject(TcpAdoptedT, %id); }"
        "function TcpAdoptedT::onConnected(%this) { $tcpAdopted = \"connected\"; }"
        "function TcpAdoptedT::onLine(%this, %line) { $tcpAdopted = %line; %this.send(\"pong\\n\"); }"
        "new TCPObject(TcpListenT);");
    Con::evaluateFormatted("TcpListenT.listen(%d);", port);

    test::TcpTestClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(
        test::pumpUntil([] { return std::string(Con::getVariableText("$tcpAdopted")) == "connected"; }));
    // Only the prefix is compared, since the client's own port differs from run to run.
    const std::string request = Con::getVariableText("$tcpRequest");
    EXPECT_TRUE(request.starts_with("IP:127.0.0.1:")) << request;

    client.sendText("ping\n");
    // The callback pumps the engine while the client waits; otherwise "ping" would not be read nor
    // "pong" sent.
    ASSERT_TRUE(client.readUntil("pong\n", [] { Net::process(); }));
    EXPECT_STREQ(Con::getVariableText("$tcpAdopted"), "ping");
}

TEST_F(TCPObjectSockets, OverlongLineEndsTheConnection)
{
    test::LoopbackServer server;
    ASSERT_GT(server.port(), 0);
    Con::setVariableInt("$pref::Net::TCPMaxLineLength", 100);
    Con::evaluateText("$tcpLog = \"\";"
                      "function TcpLongT::onLine(%this, %line) { $tcpLog = $tcpLog @ \"line|\"; }"
                      "function TcpLongT::onDisconnect(%this) { $tcpLog = $tcpLog @ \"disconnect|\"; }"
                      "new TCPObject(TcpLongT);");
    Con::evaluateFormatted("TcpLongT.connect(\"127.0.0.1:%d\");", server.port());
    ASSERT_TRUE(server.accept());
    test::LogCapture log;
    // The limit applies to a single line: "short" passes, then 150 bytes without a newline exceed
    // 100. Unlike an ordinary unfinished tail, the overlong piece is not delivered as a line
    // before the disconnect.
    server.send("short\n" + std::string(150, 'x'));
    ASSERT_TRUE(test::pumpUntil(
        [] { return std::string(Con::getVariableText("$tcpLog")).ends_with("disconnect|"); }));
    EXPECT_STREQ(Con::getVariableText("$tcpLog"), "line|disconnect|");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "TCPObject::receiveBytes - a line longer than 100 bytes; closing the connection."));
    // The limit is a console variable outside the object, so the default is put back once the
    // checks are done.
    Con::setVariableInt("$pref::Net::TCPMaxLineLength",
                        static_cast<std::int32_t>(TCPObject::DefaultMaxLineLength));
}

TEST_F(TCPObjectSockets, FiveMegabytesReachASlowReaderWhole)
{
    // A reader on 127.0.0.1 that takes 16 KB a millisecond at most and
    // checks every byte against the lines it expects.
    constexpr std::int32_t kLines = 400000; // "line 0000000\n": 13 bytes each, 5.2 MB
    // The script prints its port first and its verdict last, so the parent reads exactly two
    // lines. Its small receive buffer and the sleep after each read force the sender to hold back
    // data.
    const std::string script = "import socket, sys, time\n"
                               "n = int(sys.argv[1])\n"
                               "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)\n"
                               "print(s.getsockname()[1], flush=True)\n"
                               "s.settimeout(60); c, _ = s.accept(); c.settimeout(60)\n"
                               "c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)\n"
                               "got = bytearray()\n"
                               "while True:\n"
                               "    d = c.recv(16384)\n"
                               "    if not d: break\n"
                               "    got += d; time.sleep(0.001)\n"
                               "want = b''.join(b'line %07d\\n' % i for i in range(n))\n"
                               "print('ok' if got == want else 'bad', len(got), flush=True)\n";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0)
    {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        const std::string count = std::to_string(kLines);
        execlp("python3", "python3", "-c", script.c_str(), count.c_str(), static_cast<char*>(nullptr));
        // Reached only if python3 could not be started. _exit leaves without running the exit
        // handlers or flushing the stdio buffers copied from the parent.
        _exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    // The reader's output so far, pumping the sockets meanwhile.
    auto readOutput = [&](std::size_t lines, std::int32_t seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')) < lines &&
               std::chrono::steady_clock::now() < end)
        {
            Net::process();
            pollfd entry{pipeFds[0], POLLIN, 0};
            if (::poll(&entry, 1, 2) == 1)
            {
                char buffer[256];
                const ssize_t count = ::read(pipeFds[0], buffer, sizeof(buffer));
                if (count <= 0)
                    break;
                output.append(buffer, static_cast<std::size_t>(count));
            }
        }
    };
    readOutput(1, 30);
    // With no output atoi gives 0, so a reader that failed to start skips the transfer and leaves
    // sent false.
    const std::int32_t port = std::atoi(output.c_str());
    bool sent = false;
    if (port > 0)
    {
        auto* client = new RecordingTCPObject();
        ASSERT_TRUE(client->addToSim());
        client->connect(("127.0.0.1:" + std::to_string(port)).c_str());
        std::string chunk;
        char line[16];
        for (std::int32_t i = 0; i < kLines; ++i)
        {
            std::snprintf(line, sizeof(line), "line %07d\n", i);
            chunk += line;
            // Far more than the socket takes at once, sent before it even connects.
            if (chunk.size() >= 65000 || i + 1 == kLines)
            {
                client->send(reinterpret_cast<const std::uint8_t*>(chunk.data()),
                             static_cast<std::uint32_t>(chunk.size()));
                chunk.clear();
            }
        }
        // Closed as soon as it connects: what waits still goes.
        ASSERT_TRUE(test::pumpUntil([&] { return client->getState() == TCPObject::Connected; }));
        client->disconnect();
        // The object is gone while most of the data may still be queued, so delivery must not
        // depend on it; the pumping in readOutput carries the rest to the reader.
        client->deleteObject();
        sent = true;
        readOutput(2, 60);
    }
    ::close(pipeFds[0]);
    kill(reader, SIGTERM);
    int status = 0;
    // Collects the child before the final assertions, so a failure there leaves no zombie process.
    waitpid(reader, &status, 0);
    ASSERT_TRUE(sent) << "python3 did not start: " << output;
    // Skips the port line; the verdict must be "ok 5200000", that is 13 * 400000.
    EXPECT_EQ(output.substr(output.find('\n') + 1), "ok " + std::to_string(13 * kLines) + "\n");
}

TEST_F(TCPObjectSockets, DataForASocketNoObjectHoldsIsDropped)
{
    RecordingTCPObject listening; // handlers are linked while an object lives
    test::LogCapture log;
    const char bytes[] = "x\n";
    RawData data(const_cast<char*>(bytes), 2, false);
    // Raises the receive event directly with an id no object has; the size of 2 leaves out the
    // string's terminator. The logged message shows the handler ran and found no owner.
    Net::connectionReceived.trigger(4242, data);
    EXPECT_TRUE(log.contains("Got bad connected receive event."));
}
} // namespace
