#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/remote/telnetConsole.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "console/telnetTestClient.h"
#include "support/logCapture.h"

namespace
{
const std::string kGreeting("Quenor Telnet Remote Console\r\n\r\nEnter Password:\0", 48);
const std::string kNope = "Nope... try agian.\r\nEnter Password:";

/// The console module's instance for one test, with the simulation and the
/// script engine that typed commands run in.
class TelnetConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TelnetConsole::create();
        mConsole = TelnetConsole::get();
        mPort = test::freeLoopbackPort();
        ASSERT_GT(mPort, 0);
    }
    void TearDown() override { TelnetConsole::destroy(); }

    test::TcpTestClient::Pump pump()
    {
        return [this] { mConsole->process(); };
    }

    /// A client past the greeting.
    void connect(test::TcpTestClient& client)
    {
        ASSERT_TRUE(client.connectTo(mPort));
        ASSERT_TRUE(client.readUntil(kGreeting, pump()));
        EXPECT_EQ(client.received(), kGreeting);
        client.received().clear();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::LogCapture mLog;
    TelnetConsole* mConsole = nullptr;
    std::int32_t mPort = -1;
};

// Records what the console sends, without sockets.
std::vector<std::string> gSent;
std::vector<NetSocket> gClosed;

NetError recordSend(NetSocket, const std::uint8_t* data, std::int32_t size)
{
    gSent.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return NetError::Ok;
}

NetError recordClose(NetSocket socket)
{
    gClosed.push_back(socket);
    return NetError::Ok;
}

std::uint32_t gNow = 0;
std::uint32_t fakeClock()
{
    return gNow;
}

std::string sentText()
{
    std::string all;
    for (const std::string& piece : gSent)
        all += piece;
    return all;
}
} // namespace

TEST_F(TelnetConsoleTest, ThreeWrongPasswordsEndTheConnection)
{
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    ASSERT_TRUE(mConsole->isListening());
    test::TcpTestClient client;
    connect(client);
    EXPECT_TRUE(mLog.contains("Telnet connection from 127.0.0.1"));

    client.sendText("wrong\n");
    ASSERT_TRUE(client.readUntil(kNope, pump()));
    client.sendText("full \n");
    ASSERT_TRUE(client.readUntil(kNope + kNope, pump()));
    client.sendText("ful\n");
    EXPECT_TRUE(client.waitClosed(pump()));
    EXPECT_EQ(client.received(), kNope + kNope + "Too many tries... cya.");
    EXPECT_EQ(mConsole->getClients(), nullptr);
}

TEST_F(TelnetConsoleTest, FullAccessRunsTypedCommandsAtTheNextEventProcessing)
{
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    test::TcpTestClient client;
    connect(client);
    client.sendText("full\n");
    ASSERT_TRUE(client.readUntil("\r\n% ", pump()));

    Con::setVariable("$telnetConsoleTestValue", "");
    client.sendText("$telnetConsoleTestValue = 6 * 7;\n");
    // The line end echoes with the characters of its own chunk, even with echo off.
    const std::string expected = "\r\n% $telnetConsoleTestValue = 6 * 7;\r\n% ";
    ASSERT_TRUE(client.readUntil(expected, pump())) << client.received();
    EXPECT_EQ(client.received(), expected);
    EXPECT_STREQ(Con::getVariableText("$telnetConsoleTestValue"), "");
    Sim::advanceTime(0);
    EXPECT_STREQ(Con::getVariableText("$telnetConsoleTestValue"), "42");
}

TEST_F(TelnetConsoleTest, ReadOnlyClientReadsConsoleLinesAndChangesNothing)
{
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    test::TcpTestClient client;
    connect(client);
    client.sendText("read\r\n");
    ASSERT_TRUE(client.readUntil("\r\nConnected.\r\n", pump()));
    client.received().clear();

    Con::printLine("for every reader");
    const std::string line("for every reader\0\r\n", 19);
    ASSERT_TRUE(client.readUntil(line, pump()));

    Con::setVariable("$telnetConsoleTestValue", "kept");
    client.sendText("$telnetConsoleTestValue = 1;\n");
    client.drain(pump());
    Sim::advanceTime(0);
    EXPECT_STREQ(Con::getVariableText("$telnetConsoleTestValue"), "kept");
}

TEST_F(TelnetConsoleTest, PortZeroStopsListeningAndKeepsClients)
{
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    test::TcpTestClient client;
    connect(client);
    client.sendText("read\n");
    ASSERT_TRUE(client.readUntil("Connected.\r\n", pump()));

    mConsole->setTelnetParameters(0, "", "", false);
    EXPECT_FALSE(mConsole->isListening());
    test::TcpTestClient late;
    EXPECT_FALSE(late.connectTo(mPort));

    Con::printLine("still here");
    EXPECT_TRUE(client.readUntil(std::string("still here\0\r\n", 13), pump()));
}

TEST_F(TelnetConsoleTest, QuickReconnectsAndPeersThatLeave)
{
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    for (int i = 0; i < 20; ++i)
    {
        test::TcpTestClient client;
        ASSERT_TRUE(client.connectTo(mPort));
        client.sendText(i % 2 ? "rea" : "read\n");
        mConsole->process();
    }
    // Every one of them is found gone, and lines to them go nowhere.
    for (int i = 0; i < 200 && mConsole->getClients(); ++i)
    {
        Con::printLine("to nobody");
        mConsole->process();
    }
    EXPECT_EQ(mConsole->getClients(), nullptr);

    test::TcpTestClient client;
    connect(client);
    client.sendText("full\n");
    EXPECT_TRUE(client.readUntil("% ", pump()));
}

TEST_F(TelnetConsoleTest, SamePortKeepsTheOldPasswords)
{
    mConsole->setTelnetParameters(mPort, "first", "", false);
    mConsole->setTelnetParameters(mPort, "second", "", false);
    test::TcpTestClient client;
    connect(client);
    client.sendText("first\n");
    EXPECT_TRUE(client.readUntil("% ", pump()));
}

TEST_F(TelnetConsoleTest, PasswordsAreComparedWhole)
{
    const std::string longPassword(40, 'p');
    mConsole->setTelnetParameters(mPort, longPassword.c_str(), "", false);
    test::TcpTestClient client;
    connect(client);
    // The first 32 characters alone are not the password.
    client.sendText(longPassword.substr(0, 32) + "\n");
    ASSERT_TRUE(client.readUntil(kNope, pump()));
    client.sendText(longPassword + "\n");
    EXPECT_TRUE(client.readUntil(kNope + "\r\n% ", pump()));
}

TEST_F(TelnetConsoleTest, AnEmptyPasswordTurnsItsAccessOff)
{
    struct Step
    {
        std::string typed;
        std::string answer;
    };
    struct Case
    {
        const char* full;
        const char* read;
        std::vector<Step> steps;
        std::vector<std::string> warnings;
    };
    const std::string off = "TelnetConsole - no console password is set: full access is off.";
    const std::string readOff = "TelnetConsole - no listen password is set: read-only access is off.";
    // Each step is its own receive, answered before the next is typed.
    const std::vector<Case> cases = {
        {"", "read", {{"", kNope}, {"read", "\r\nConnected.\r\n"}}, {off}},
        {"full", "", {{"", kNope}, {"full", "\r\n% "}}, {readOff}},
        {"", "", {{"", kNope}, {"", kNope}, {"", "Too many tries... cya."}}, {off, readOff}},
    };
    for (const Case& c : cases)
    {
        mLog.clear();
        mConsole->setTelnetParameters(0, "", "", false);
        mConsole->setTelnetParameters(mPort, c.full, c.read, false);
        ASSERT_TRUE(mConsole->isListening());
        for (const std::string& warning : c.warnings)
            EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Warning, warning)) << warning;
        test::TcpTestClient client;
        connect(client);
        std::string expected;
        for (const Step& step : c.steps)
        {
            client.sendText(step.typed + "\n");
            expected += step.answer;
            EXPECT_TRUE(client.readUntil(expected, pump())) << client.received();
        }
        EXPECT_EQ(client.received(), expected);
    }
}

TEST(TelnetConsoleLines, TypedZeroByteStaysPartOfThePassword)
{
    gSent.clear();
    TelnetConsole console;
    console.setSocketOps({&recordSend, &recordClose});
    console.setTelnetParameters(0, "full", "read", false);
    TelnetConsole::TelnetClient* client = console.addClient(79);
    const std::string typed("full\0junk\n", 10);
    console.processBytes(*client, reinterpret_cast<const std::uint8_t*>(typed.data()),
                         static_cast<std::int32_t>(typed.size()));
    EXPECT_EQ(client->state, TelnetConsole::PasswordTry2);
    EXPECT_EQ(sentText(), kNope);
}

TEST_F(TelnetConsoleTest, SilentClientsAtThePromptAreCappedAndDropped)
{
    gNow = 1000;
    mConsole->setClock(&fakeClock);
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    std::vector<std::unique_ptr<test::TcpTestClient>> silent;
    for (int i = 0; i < TelnetConsole::MaxPasswordClients + 8; ++i)
    {
        silent.push_back(std::make_unique<test::TcpTestClient>());
        ASSERT_TRUE(silent.back()->connectTo(mPort));
        // The greeting arrives, or the connection is closed at once.
        silent.back()->readUntil(kGreeting, pump(), 2000);
    }
    int kept = 0;
    for (const auto* client = mConsole->getClients(); client; client = client->next)
        ++kept;
    EXPECT_EQ(kept, TelnetConsole::MaxPasswordClients);
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Warning,
                      "Telnet connection from 127.0.0.1 refused: too many clients at the password prompt"));

    // A client that speaks keeps its place; the silent ones go.
    test::TcpTestClient& speaker = *silent.front();
    ASSERT_EQ(speaker.received(), kGreeting);
    gNow += TelnetConsole::PasswordSilenceMs - 1;
    speaker.sendText("fu");
    speaker.drain(pump(), 50);
    gNow += 1;
    mConsole->process();
    ASSERT_NE(mConsole->getClients(), nullptr);
    EXPECT_EQ(mConsole->getClients()->next, nullptr);
    speaker.sendText("ll\n");
    EXPECT_TRUE(speaker.readUntil("\r\n% ", pump()));

    // Past the prompt, silence is no reason to go.
    gNow += 10 * TelnetConsole::PasswordSilenceMs;
    mConsole->process();
    EXPECT_NE(mConsole->getClients(), nullptr);
}

TEST_F(TelnetConsoleTest, ListensAgainAtOnceAfterDroppingAClient)
{
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    test::TcpTestClient client;
    connect(client);
    client.sendText("a\nb\nc\n");
    ASSERT_TRUE(client.waitClosed(pump()));
    mConsole->setTelnetParameters(0, "", "", false);
    mConsole->setTelnetParameters(mPort, "full", "read", false);
    EXPECT_TRUE(mConsole->isListening());
}

TEST_F(TelnetConsoleTest, PortsOutsideTheirRangeAreRefused)
{
    for (const std::int32_t port : {-2, 65536, 70000})
    {
        mConsole->setTelnetParameters(port, "full", "read", false);
        EXPECT_FALSE(mConsole->isListening()) << port;
        EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Error, "TelnetConsole::setTelnetParameters - the port " +
                                                              std::to_string(port) + " is outside 1-65535"));
    }
}

TEST_F(TelnetConsoleTest, ListenerThatCannotBindIsReported)
{
    mConsole->setTelnetParameters(mPort, "a", "b", false);
    ASSERT_TRUE(mConsole->isListening());
    TelnetConsole second;
    second.setTelnetParameters(mPort, "a", "b", false);
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Error, "TelnetConsole::setTelnetParameters - could not bind to port " +
                                                  std::to_string(mPort) + "."));
}

TEST(TelnetConsoleLines, EchoAndLineAssembly)
{
    struct Case
    {
        std::int32_t state;
        bool echo;
        std::string input;
        std::string expectSent;
        std::string expectLine; // the line as left in the client after the bytes
    };
    const std::vector<Case> cases = {
        // Full access with echo: characters, a backspace (three bytes), the line end.
        {TelnetConsole::FullAccessConnected, true, "ab\bc", "ab\b \bc", "ac"},
        // Without echo nothing comes back before a line end.
        {TelnetConsole::FullAccessConnected, false, "abc", "", "abc"},
        // Lone CRs and zero bytes: CR is ignored, a zero byte is kept as a character.
        {TelnetConsole::ReadOnlyConnected, true, std::string("x\ry\0z", 5), "", std::string("xy\0z", 4)},
        // Password typing is never echoed.
        {TelnetConsole::PasswordTry1, true, "secret", "", "secret"},
    };
    for (const Case& c : cases)
    {
        gSent.clear();
        TelnetConsole console;
        console.setSocketOps({&recordSend, &recordClose});
        console.setTelnetParameters(0, "pw", "ro", c.echo);
        TelnetConsole::TelnetClient* client = console.addClient(77);
        client->state = c.state;
        console.processBytes(*client, reinterpret_cast<const std::uint8_t*>(c.input.data()),
                             static_cast<std::int32_t>(c.input.size()));
        EXPECT_EQ(sentText(), c.expectSent) << c.input;
        EXPECT_EQ(std::string(client->curLine, static_cast<std::size_t>(client->curPos)), c.expectLine)
            << c.input;
    }
}

TEST(TelnetConsoleLines, LongLinesAreCutAt511)
{
    gSent.clear();
    gClosed.clear();
    TelnetConsole console;
    console.setSocketOps({&recordSend, &recordClose});
    console.setTelnetParameters(0, "pw", "ro", true);
    TelnetConsole::TelnetClient* client = console.addClient(78);
    client->state = TelnetConsole::ReadOnlyConnected;
    const std::string chunk(TelnetConsole::ReceiveSize, 'q');
    for (int i = 0; i < 40; ++i) // 10,240 bytes
        console.processBytes(*client, reinterpret_cast<const std::uint8_t*>(chunk.data()),
                             static_cast<std::int32_t>(chunk.size()));
    EXPECT_EQ(client->curPos, TelnetConsole::MaxLineLength);
    console.processBytes(*client, reinterpret_cast<const std::uint8_t*>("\n"), 1);
    EXPECT_EQ(client->curPos, 0);
    EXPECT_EQ(std::string(client->curLine).size(), 511u);
    EXPECT_EQ(client->socket, 78);

    // A chunk of backspaces echoes three bytes each in full access.
    gSent.clear();
    client->state = TelnetConsole::FullAccessConnected;
    const std::string typed(TelnetConsole::ReceiveSize / 2, 'w');
    const std::string erased(TelnetConsole::ReceiveSize / 2, '\b');
    console.processBytes(*client, reinterpret_cast<const std::uint8_t*>((typed + erased).data()),
                         TelnetConsole::ReceiveSize);
    EXPECT_EQ(sentText().size(), typed.size() + 3 * erased.size());
}
