#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/remote/telnetDebugger.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "console/telnetTestClient.h"
#include "support/logCapture.h"

namespace
{
// Line 4 holds no code; the next breakable line is 5.
const char* const kScript = "// debugger test\n"
                            "function telnetDbgAdd(%a, %b)\n"
                            "{\n"
                            "\n"
                            "   %sum = %a + %b;\n"
                            "   return %sum;\n"
                            "}\n";
const char* const kFile = "dbgtest/telnetDbgAdd.cs";

const char* const kStepScript = "function telnetDbgInner(%x)\n" // 1
                                "{\n"                           // 2
                                "   return %x * 2;\n"           // 3
                                "}\n"                           // 4
                                "function telnetDbgOuter(%y)\n" // 5
                                "{\n"                           // 6
                                "   %v = telnetDbgInner(%y);\n" // 7
                                "   %w = %v + 1;\n"             // 8
                                "   return %w;\n"               // 9
                                "}\n";
const char* const kStepFile = "dbgtest/telnetDbgStep.cs";

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class TelnetDebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TelnetDebugger::create();
        mDebugger = TelnetDebugger::get();
        mPort = test::freeLoopbackPort();
        ASSERT_GT(mPort, 0);
        mDebugger->setDebugParameters(mPort, "pw", false);
        ASSERT_TRUE(mDebugger->isListening());
        Con::evaluateText(kScript, false, kFile);
    }
    void TearDown() override
    {
        if (mClientThread.joinable())
            mClientThread.join();
        TelnetDebugger::destroy();
    }

    /// Services the debugger on this thread until done or five seconds passed.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            mDebugger->process();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    /// Runs the client's side of a dialogue on a second thread; it always
    /// closes its connection at the end, so a stopped script runs on.
    void startClient(std::function<void(test::TcpTestClient&)> dialogue)
    {
        mClientThread = std::thread(
            [this, dialogue]
            {
                test::TcpTestClient client;
                if (client.connectTo(mPort) && client.sendText("pw\n") &&
                    client.readUntil("PASS Connected.\r\n"))
                {
                    mConnected = true;
                    dialogue(client);
                }
                mTranscript = client.received();
                client.close();
                mClientDone = true;
            });
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    TelnetDebugger* mDebugger = nullptr;
    std::int32_t mPort = -1;
    std::thread mClientThread;
    std::atomic<bool> mConnected{false};
    std::atomic<bool> mReady{false};
    std::atomic<bool> mScriptDone{false};
    std::atomic<bool> mClientDone{false};
    std::atomic<bool> mStepInArmed{false};
    std::atomic<bool> mFirstRunDone{false};
    std::string mTranscript;
};

// Records what the debugger sends, without sockets.
std::string gDebuggerSent;
NetError debuggerRecordSend(NetSocket, const std::uint8_t* data, std::int32_t size)
{
    gDebuggerSent.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return NetError::Ok;
}
NetError debuggerRecordClose(NetSocket)
{
    return NetError::Ok;
}
} // namespace

// Scripts and tools read the protocol version as a number: it is set as a
// script assignment of the number would set it.
TEST_F(TelnetDebuggerTest, PublishesItsProtocolVersionAsANumber)
{
    test::LogCapture log;
    Con::evaluateText("export(\"$dbgVersion\");");
    EXPECT_TRUE(log.contains("$dbgVersion = 2;"));
}

TEST_F(TelnetDebuggerTest, StopsEvaluatesAndContinues)
{
    startClient(
        [this](test::TcpTestClient& client)
        {
            client.sendText(std::string("BRKSET ") + kFile + " 4 false 0 true\n");
            if (!client.readUntil(std::string("BRKMOV ") + kFile + " 4 5\r\n"))
                return;
            mReady = true;
            if (!client.readUntil("<none>\r\n"))
                return;
            client.sendText("EVAL first 0 %a + %b\n");
            client.readUntil("EVALOUT first 5\r\n");
            client.sendText("EVAL second 7 \"\"\n");
            client.readUntil("EVALOUT second \"\"\r\n");
            client.sendText("HELLO there\n");
            client.readUntil("DBGERR Invalid command(HELLO there\n)!\r\n");
            client.sendText("CONTINUE\n");
            client.readUntil("RUNNING\r\n");
            while (!mScriptDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    ASSERT_TRUE(pumpUntil([this] { return mReady || mClientDone; }));
    ASSERT_TRUE(mReady);
    EXPECT_TRUE(mDebugger->isConnected());

    Con::evaluateText("$telnetDbgResult = telnetDbgAdd(2, 3);");
    mScriptDone = true;
    mClientThread.join();
    EXPECT_STREQ(Con::getVariableText("$telnetDbgResult"), "5");
    EXPECT_NE(mTranscript.find(std::string("BREAK ") + kFile + " 5 telnetDbgAdd <none> 1 <none>\r\n"),
              std::string::npos)
        << mTranscript;
    EXPECT_NE(mTranscript.find("EVALOUT first 5\r\n"), std::string::npos) << mTranscript;
    EXPECT_NE(mTranscript.find("EVALOUT second \"\"\r\n"), std::string::npos) << mTranscript;
    EXPECT_NE(mTranscript.find("DBGERR Invalid command(HELLO there\n)!\r\n"), std::string::npos)
        << mTranscript;
    EXPECT_NE(mTranscript.find("RUNNING\r\n"), std::string::npos) << mTranscript;
}

TEST_F(TelnetDebuggerTest, PassCountStopsEveryThirdTrueCondition)
{
    startClient(
        [this](test::TcpTestClient& client)
        {
            client.sendText(std::string("BRKSET ") + kFile + " 5 false 3 %a > 0\n");
            client.sendText("FILELIST\n");
            if (!client.readUntil("FILELISTOUT "))
                return;
            mReady = true;
            for (std::size_t stops = 1; stops <= 3; ++stops)
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (occurrences(client.received(), "BREAK ") < stops &&
                       std::chrono::steady_clock::now() < end)
                    client.drain({}, 5);
                client.sendText("CONTINUE\n");
            }
            while (!mScriptDone)
                client.drain({}, 5);
        });
    ASSERT_TRUE(pumpUntil([this] { return (mReady && mDebugger->getBreakpoints()) || mClientDone; }));
    ASSERT_NE(mDebugger->getBreakpoints(), nullptr);

    // Nine calls with a true condition and three with a false one.
    for (int i = 0; i < 12; ++i)
        Con::evaluateText(i % 4 == 3 ? "telnetDbgAdd(-1, 1);" : "telnetDbgAdd(1, 1);");
    mScriptDone = true;
    mClientThread.join();
    EXPECT_EQ(occurrences(mTranscript, "BREAK "), 3u) << mTranscript;
    EXPECT_EQ(occurrences(mTranscript, "RUNNING\r\n"), 3u) << mTranscript;
}

TEST_F(TelnetDebuggerTest, ClientLeavingWhilePausedLetsTheScriptRunOn)
{
    startClient(
        [this](test::TcpTestClient& client)
        {
            client.sendText(std::string("BRKSET ") + kFile + " 6 false 0 true\n");
            client.sendText("BRKVARSET x 1 y\n");
            if (!client.readUntil("addVariableBreakpoint\r\n"))
                return;
            mReady = true;
            client.readUntil("BREAK ");
        });
    ASSERT_TRUE(pumpUntil([this] { return (mReady && mDebugger->getBreakpoints()) || mClientDone; }));

    Con::evaluateText("$telnetDbgResult = telnetDbgAdd(4, 5);");
    EXPECT_STREQ(Con::getVariableText("$telnetDbgResult"), "9");
    EXPECT_EQ(mDebugger->getBreakpoints(), nullptr);
    EXPECT_FALSE(mDebugger->isConnected());
    EXPECT_FALSE(mDebugger->isPaused());
    // Nothing stops any more.
    Con::evaluateText("$telnetDbgResult = telnetDbgAdd(1, 2);");
    EXPECT_STREQ(Con::getVariableText("$telnetDbgResult"), "3");
}

TEST_F(TelnetDebuggerTest, StepOverRunsCallsAndStepOutReturnsToTheCaller)
{
    Con::evaluateText(kStepScript, false, kStepFile);
    const std::string at7 = std::string("BREAK ") + kStepFile + " 7 telnetDbgOuter";
    const std::string at8 = std::string("BREAK ") + kStepFile + " 8 telnetDbgOuter";
    const std::string at3 = std::string("BREAK ") + kStepFile + " 3 telnetDbgInner";
    startClient(
        [&](test::TcpTestClient& client)
        {
            client.sendText(std::string("BRKSET ") + kStepFile + " 7 true 0 true\n");
            client.sendText("FILELIST\n");
            if (!client.readUntil("FILELISTOUT "))
                return;
            mReady = true;
            // First run: stop at 7, step over the call, stop at 8.
            if (!client.readUntil(at7))
                return;
            client.sendText("STEPOVER\n");
            if (!client.readUntil(at8))
                return;
            client.sendText("CONTINUE\n");
            // Second run: stop at the next statement, step into the callee, step out again.
            while (!mFirstRunDone)
                client.drain({}, 5);
            client.sendText("BRKNEXT\n");
            mStepInArmed = true;
            const auto waitCount = [&client](const std::string& what, std::size_t count)
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (occurrences(client.received(), what) < count && std::chrono::steady_clock::now() < end)
                    client.drain({}, 5);
                return occurrences(client.received(), what) >= count;
            };
            if (!waitCount(at7, 2))
                return;
            client.sendText("STEPIN\n");
            if (!client.readUntil(at3))
                return;
            client.sendText("STEPOUT\n");
            if (!waitCount(at8, 2))
                return;
            client.sendText("CONTINUE\n");
            while (!mScriptDone)
                client.drain({}, 5);
        });
    ASSERT_TRUE(pumpUntil([this] { return (mReady && mDebugger->getBreakpoints()) || mClientDone; }));
    Con::evaluateText("$telnetDbgResult = telnetDbgOuter(20);");
    EXPECT_STREQ(Con::getVariableText("$telnetDbgResult"), "41");
    mFirstRunDone = true;
    // The one-shot breakpoint is gone.
    EXPECT_EQ(mDebugger->getBreakpoints(), nullptr);

    ASSERT_TRUE(pumpUntil([this] { return mStepInArmed || mClientDone; }));
    // BRKNEXT is handled by the frame's processing.
    for (int i = 0; i < 20; ++i)
    {
        mDebugger->process();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Con::evaluateText("$telnetDbgResult = telnetDbgOuter(1);");
    mScriptDone = true;
    mClientThread.join();
    EXPECT_STREQ(Con::getVariableText("$telnetDbgResult"), "3");
    EXPECT_EQ(occurrences(mTranscript, at7), 2u) << mTranscript;
    EXPECT_EQ(occurrences(mTranscript, at8), 2u) << mTranscript;
    EXPECT_EQ(occurrences(mTranscript, at3), 1u) << mTranscript;
}

TEST_F(TelnetDebuggerTest, SecondClientIsClosedAtOnce)
{
    test::LogCapture log;
    test::TcpTestClient first;
    ASSERT_TRUE(first.connectTo(mPort));
    ASSERT_TRUE(pumpUntil([this] { return mDebugger->getState() == TelnetDebugger::PasswordTry; }));
    EXPECT_TRUE(log.contains("Debugger connection from 127.0.0.1"));

    test::TcpTestClient second;
    ASSERT_TRUE(second.connectTo(mPort));
    EXPECT_TRUE(second.waitClosed([this] { mDebugger->process(); }));

    first.sendText("wrong\n");
    EXPECT_TRUE(first.readUntil("PASS WrongPassword.\r\n", [this] { mDebugger->process(); }));
    EXPECT_TRUE(first.waitClosed([this] { mDebugger->process(); }));
    EXPECT_EQ(mDebugger->getState(), TelnetDebugger::NotConnected);
}

TEST_F(TelnetDebuggerTest, PasswordsAreWholeAndAnEmptyOneWaitsForNoClient)
{
    struct Case
    {
        const char* password;
        std::string typed;
    };
    const Case cases[] = {
        {"pw", std::string("pw\0x\n", 5)}, // cut at the zero byte it would read "pw"
        {"", "anything\n"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        const bool empty = *c.password == '\0';
        mDebugger->setDebugParameters(0, "", false);
        // Waiting for a client with an empty password would never end: it returns at once.
        mDebugger->setDebugParameters(mPort, c.password, empty);
        ASSERT_TRUE(mDebugger->isListening());
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning,
                               "TelnetDebugger - no password is set: debug clients are refused."),
                  empty);
        test::TcpTestClient client;
        ASSERT_TRUE(client.connectTo(mPort));
        client.sendText(c.typed);
        EXPECT_TRUE(client.readUntil("PASS WrongPassword.\r\n", [this] { mDebugger->process(); }))
            << c.password;
        EXPECT_TRUE(client.waitClosed([this] { mDebugger->process(); }));
        EXPECT_EQ(mDebugger->getState(), TelnetDebugger::NotConnected);
    }
}

TEST_F(TelnetDebuggerTest, WaitingForTheClientReturnsOnceItContinues)
{
    std::atomic<bool> passed{false};
    std::atomic<bool> continued{false};
    mClientThread = std::thread(
        [&]
        {
            test::TcpTestClient client;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!passed && std::chrono::steady_clock::now() < end)
            {
                client.received().clear();
                if (client.connectTo(mPort) && client.sendText("pw\n") &&
                    client.readUntil("PASS Connected.\r\n", {}, 500))
                    passed = true;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continued = true;
            client.sendText("CONTINUE\n");
            client.drain({}, 100);
            mTranscript = client.received();
        });
    mDebugger->setDebugParameters(mPort, "pw", true);
    EXPECT_TRUE(passed);
    EXPECT_TRUE(continued);
    EXPECT_TRUE(mDebugger->isConnected());
    mClientThread.join();
    // Leaving the wait is no run of the script: nothing answers it.
    EXPECT_EQ(mTranscript, "PASS Connected.\r\n");
}

TEST_F(TelnetDebuggerTest, QuickReconnects)
{
    for (int i = 0; i < 10; ++i)
    {
        test::TcpTestClient client;
        ASSERT_TRUE(client.connectTo(mPort));
        if (i % 2)
            client.sendText("pw\nBRKSET " + std::string(kFile) + " 5 false 0 true\n");
        ASSERT_TRUE(pumpUntil([this] { return mDebugger->getState() != TelnetDebugger::NotConnected; }));
        client.close();
        ASSERT_TRUE(pumpUntil([this] { return mDebugger->getState() == TelnetDebugger::NotConnected; }));
        EXPECT_EQ(mDebugger->getBreakpoints(), nullptr);
    }
    test::TcpTestClient client;
    ASSERT_TRUE(client.connectTo(mPort));
    client.sendText("pw\n");
    EXPECT_TRUE(client.readUntil("PASS Connected.\r\n", [this] { mDebugger->process(); }));
}

TEST_F(TelnetDebuggerTest, BreakpointsOfFilesNotYetLoadedArePlacedOnLoad)
{
    gDebuggerSent.clear();
    mDebugger->setSocketOps({&debuggerRecordSend, &debuggerRecordClose});
    mDebugger->attachClient(4242);
    const std::string commands = "pw\n"
                                 "BRKSET dbgtest/telnetDbgLater.cs 2 false 0 false\n"
                                 "BRKSET dbgtest/telnetDbgLater.cs 40 false 0 false\n"
                                 "BREAKLIST dbgtest/telnetDbgLater.cs\n";
    mDebugger->feedBytes(reinterpret_cast<const std::uint8_t*>(commands.data()),
                         static_cast<std::int32_t>(commands.size()));
    EXPECT_EQ(gDebuggerSent, "PASS Connected.\r\nDBGERR No such file!\r\n");

    gDebuggerSent.clear();
    Con::evaluateText("// later\n\nfunction telnetDbgLater()\n{\n   return 1;\n}\n", false,
                      "dbgtest/telnetDbgLater.cs");
    EXPECT_NE(gDebuggerSent.find("BRKMOV dbgtest/telnetDbgLater.cs 2 5\r\n"), std::string::npos)
        << gDebuggerSent;
    EXPECT_NE(gDebuggerSent.find("BRKCLR dbgtest/telnetDbgLater.cs 40\r\n"), std::string::npos)
        << gDebuggerSent;
    ASSERT_NE(mDebugger->getBreakpoints(), nullptr);
    EXPECT_EQ(mDebugger->getBreakpoints()->lineNumber, 5);
    EXPECT_EQ(mDebugger->getBreakpoints()->next, nullptr);

    gDebuggerSent.clear();
    const std::string more = "BRKCLRALL\nFILELIST\nBREAKLIST dbgtest/telnetDbgLater.cs\n";
    mDebugger->feedBytes(reinterpret_cast<const std::uint8_t*>(more.data()),
                         static_cast<std::int32_t>(more.size()));
    EXPECT_EQ(mDebugger->getBreakpoints(), nullptr);
    EXPECT_EQ(gDebuggerSent.rfind("FILELISTOUT ", 0), 0u);
    EXPECT_NE(gDebuggerSent.find("dbgtest/telnetDbgLater.cs"), std::string::npos);
    // The file's break list: its pair count, then the pairs.
    const std::size_t list = gDebuggerSent.find("BREAKLISTOUT dbgtest/telnetDbgLater.cs ");
    ASSERT_NE(list, std::string::npos) << gDebuggerSent;
    std::istringstream words(gDebuggerSent.substr(list + 39));
    int pairs = 0;
    words >> pairs;
    int value = 0;
    int values = 0;
    while (words >> value)
        ++values;
    EXPECT_GT(pairs, 0);
    EXPECT_EQ(values, 2 * pairs);
    mDebugger->disconnect();
}

TEST_F(TelnetDebuggerTest, BadInputFromTheClient)
{
    gDebuggerSent.clear();
    mDebugger->setSocketOps({&debuggerRecordSend, &debuggerRecordClose});
    struct Case
    {
        std::string input;
        bool staysConnected;
    };
    const std::string longFile(2000, 'f');
    const std::vector<Case> cases = {
        // A zero byte inside a line becomes '_'.
        {std::string("pw\nFO\0O\r", 9), true},
        // Over-long tokens stay within their fields.
        {"pw\nBRKSET " + longFile + " 3 " + std::string(30, '1') + " 2 true\n", true},
        {"pw\nEVAL " + std::string(1500, 't') + " 99999999999 " + std::string(500, 'e') + "\n", true},
        // A full buffer without a line end ends the connection.
        {"pw\n" + std::string(2048, 'x'), false},
        {"pw\n" + std::string(10000, 'y'), false},
        // Lone CRs end lines; empty lines are skipped.
        {"pw\r\r\rSTEPIN\r", true},
    };
    mDebugger->setEvaluator([](const std::string&, std::int32_t) { return std::string(); });
    for (const Case& c : cases)
    {
        mDebugger->attachClient(4343);
        mDebugger->feedBytes(reinterpret_cast<const std::uint8_t*>(c.input.data()),
                             static_cast<std::int32_t>(c.input.size()));
        EXPECT_EQ(mDebugger->getState() != TelnetDebugger::NotConnected, c.staysConnected)
            << c.input.substr(0, 40);
        mDebugger->disconnect();
    }
    EXPECT_NE(gDebuggerSent.find("DBGERR Invalid command(FO_O\n)!\r\n"), std::string::npos);
    EXPECT_NE(gDebuggerSent.find("EVALOUT " + std::string(1500, 't') + " \"\"\r\n"), std::string::npos);
}
