#include "app/net/tcpObject.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

    void receive(std::string bytes)
    {
        std::uint32_t position = 0;
        const auto size = static_cast<std::uint32_t>(bytes.size());
        while (position < size)
            position += receiveBytes(bytes.data() + position, size - position);
    }
};

struct SplitCase
{
    std::vector<std::string> receives;
    bool peerCloses;
    std::vector<std::string> expected;
};

TEST(TCPObject, SplitsReceivedBytesIntoLines)
{
    using namespace std::string_literals;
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
    adopted->deleteObject();
    EXPECT_EQ(TCPObject::find(77), nullptr);
}

// ---------------------------------------------------------------------------
// Over real sockets on 127.0.0.1

class TCPObjectSockets : public ::testing::Test
{
protected:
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
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(test::pumpUntil([] { return std::string(Con::getVariableText("$tcpLog")) == "connected|"; }));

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
    const std::string request = Con::getVariableText("$tcpRequest");
    EXPECT_TRUE(request.starts_with("IP:127.0.0.1:")) << request;

    client.sendText("ping\n");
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
    server.send("short\n" + std::string(150, 'x'));
    ASSERT_TRUE(test::pumpUntil(
        [] { return std::string(Con::getVariableText("$tcpLog")).ends_with("disconnect|"); }));
    EXPECT_STREQ(Con::getVariableText("$tcpLog"), "line|disconnect|");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "TCPObject::receiveBytes - a line longer than 100 bytes; closing the connection."));
    Con::setVariableInt("$pref::Net::TCPMaxLineLength",
                        static_cast<std::int32_t>(TCPObject::DefaultMaxLineLength));
}

TEST_F(TCPObjectSockets, DataForASocketNoObjectHoldsIsDropped)
{
    RecordingTCPObject listening; // handlers are linked while an object lives
    test::LogCapture log;
    const char bytes[] = "x\n";
    RawData data(const_cast<char*>(bytes), 2, false);
    Net::connectionReceived.trigger(4242, data);
    EXPECT_TRUE(log.contains("Got bad connected receive event."));
}
} // namespace
