/*
 * Drives a MessageVector through console script and through its C++ interface, with the script
 * engine and Sim running around each test. A vector is created by evaluating script and then found
 * by name, so the text results of script calls can be compared with the state read from C++.
 * Spectators append what they are told to one shared log, which turns the order of notices, also
 * between spectators, into a plain list comparison. Failures are checked in captured log output,
 * and dumps by reading the written bytes back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gui/utility/messageVector.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// GoogleTest builds a new fixture for each test, so the engine is up before the body runs and goes
// down after it, even when an ASSERT leaves the body early.
class MessageVectorTest : public ::testing::Test
{
protected:
    MessageVectorTest()
    {
        Con::initScriptEngine();
        Sim::init();
    }
    ~MessageVectorTest() override
    {
        // The reverse of the constructor's order: Sim goes while the script engine it was started
        // after is still running.
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // The name is pasted into the script unquoted, so it must be a plain identifier. The result is
    // null when the lookup finds nothing or an object of another class.
    static MessageVector* make(const char* name)
    {
        Con::evaluateText((std::string("new MessageVector(") + name + ");").c_str());
        return dynamic_cast<MessageVector*>(Sim::lookupObject(name));
    }
    // Copies the result text into a string, so it no longer depends on the console's value. A
    // script has to say "return ...;" for its value to arrive here.
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
};

// A spectator writing what it was told into a shared log, and optionally
// leaving the vector at its first notice.
struct Spectator
{
    std::string name;
    std::vector<std::string>* log = nullptr;
    MessageVector* leaveFrom = nullptr;

    // Static, so its address can be registered as the callback; the object itself comes back
    // through user. kind is used as an index and must be 0, 1 or 2.
    static void notice(void* user, std::uint32_t kind, std::uint32_t index)
    {
        auto* self = static_cast<Spectator*>(user);
        static const char* const kinds[] = {"added", "removed", "destroyed"};
        self->log->push_back(self->name + " " + kinds[kind] + " " + std::to_string(index));
        if (MessageVector* vector = self->leaveFrom)
        {
            // Cleared before the call, because unregistering sends removal notices to this same
            // spectator, and a nested notice must not unregister it again.
            self->leaveFrom = nullptr;
            vector->unregisterSpectator(self);
        }
    }
};

std::string fileText(const std::filesystem::path& path)
{
    // Binary mode keeps the "\r\n" pairs as they were written; text mode on Windows would fold
    // them into "\n".
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(MessageVectorTest, InsertAndDeleteCheckTheirBounds)
{
    MessageVector* vector = make("mvBounds");
    ASSERT_NE(vector, nullptr);
    // The rows run in order on one vector, so each count includes the work of the rows before it.
    // A refused insert or delete gives "0" and leaves the count at 2.
    const struct
    {
        const char* call;
        const char* result;
        std::uint32_t linesAfter;
    } cases[] = {
        {"mvBounds.insertLine(0, \"first\", 1)", "1", 1},
        {"mvBounds.insertLine(1, \"second\", 2)", "1", 2}, // at the count: appends
        {"mvBounds.insertLine(3, \"far\", 3)", "0", 2},    // count + 1
        {"mvBounds.insertLine(-1, \"neg\", 3)", "0", 2},
        {"mvBounds.deleteLine(-1)", "0", 2},
        {"mvBounds.deleteLine(2)", "0", 2},
        {"mvBounds.getLineText(1)", "second", 2},
        {"mvBounds.getLineIndexByTag(7)", "-1", 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(eval(std::string("return ") + c.call + ";"), c.result) << c.call;
        EXPECT_EQ(vector->getNumLines(), c.linesAfter) << c.call;
    }
    eval("mvBounds.pushFrontLine(\"zero\", 2);");
    EXPECT_EQ(eval("return mvBounds.getLineIndexByTag(2);"), "0");
    EXPECT_EQ(eval("return mvBounds.getLineTextByTag(2);"), "zero");
}

TEST_F(MessageVectorTest, UnderflowAndOutOfRangeReadsAreLogged)
{
    make("mvErrors");
    test::LogCapture log;
    const struct
    {
        const char* call;
        const char* result;
        const char* message;
    } cases[] = {
        {"mvErrors.popFrontLine()", "0", "MessageVector::popFrontLine(): underflow"},
        {"mvErrors.popBackLine()", "0", "MessageVector::popBackLine(): underflow"},
        {"mvErrors.getLineText(0)", "", "MessageVector::getLineText(con): out of bounds line"},
        {"mvErrors.getLineTag(5)", "0", "MessageVector::getLineTag(con): out of bounds line"},
    };
    for (const auto& c : cases)
    {
        // Emptied for each row, so a message from an earlier call cannot satisfy this one.
        log.clear();
        EXPECT_EQ(eval(std::string("return ") + c.call + ";"), c.result) << c.call;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.message)) << c.call;
    }
}

TEST_F(MessageVectorTest, SpectatorsHearEveryChangeInOrder)
{
    MessageVector* vector = make("mvNotice");
    std::vector<std::string> log;
    Spectator a{"A", &log};
    Spectator b{"B", &log};
    eval("mvNotice.pushBackLine(\"x\", 0); mvNotice.pushBackLine(\"y\", 0);");
    // Registering replays the lines already there: A hears "added" for 0 and 1 although both were
    // pushed before it joined.
    vector->registerSpectator(&Spectator::notice, &a);
    vector->registerSpectator(&Spectator::notice, &a); // again: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"A added 0", "A added 1"}));
    eval("mvNotice.pushBackLine(\"z\", 0);");
    log.clear();
    eval("mvNotice.clear();");
    EXPECT_EQ(log, (std::vector<std::string>{"A removed 2", "A removed 1", "A removed 0"}));

    eval("mvNotice.pushBackLine(\"x\", 0); mvNotice.pushBackLine(\"y\", 0);");
    vector->registerSpectator(&Spectator::notice, &b);
    log.clear();
    // Each line's removal reaches both spectators before the next line goes, from the last line to
    // the first, and "destroyed" comes after all removals. The pointer must not be used from here
    // on.
    vector->deleteObject();
    EXPECT_EQ(log, (std::vector<std::string>{"A removed 1", "B removed 1", "A removed 0", "B removed 0",
                                             "A destroyed 0", "B destroyed 0"}));
}

TEST_F(MessageVectorTest, ASpectatorLeavingDuringANoticeEndsTheWalkSafely)
{
    MessageVector* vector = make("mvLeave");
    std::vector<std::string> log;
    Spectator a{"A", &log};
    Spectator b{"B", &log};
    vector->registerSpectator(&Spectator::notice, &a);
    vector->registerSpectator(&Spectator::notice, &b);
    // Set after both registrations. The vector is still empty, so neither caused a notice and A's
    // first one comes from the push below.
    a.leaveFrom = vector;
    eval("mvLeave.pushBackLine(\"x\", 0);");
    // A leaves at its first notice (hearing its own removal of line 0); B
    // still hears the addition.
    EXPECT_EQ(log, (std::vector<std::string>{"A added 0", "A removed 0", "B added 0"}));
    EXPECT_FALSE(vector->isSpectator(&a));
    test::LogCapture errors;
    vector->unregisterSpectator(&a);
    EXPECT_TRUE(errors.contains(
        ConsoleLogEntry::Error,
        "MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!"));
    // B is a local that ends before the fixture shuts Sim down, so it leaves first and no notice
    // can reach a dead object.
    vector->unregisterSpectator(&b);
}

TEST_F(MessageVectorTest, DumpWritesTheHeaderCountAndEscapedLines)
{
    test::MountedFolder folder("mvdump");
    make("mvDump");
    eval("mvDump.pushBackLine(\"hello\", 3); mvDump.pushBackLine(\"bye\", 0);");
    eval("mvDump.dump(\"log.txt\", \"Log\");");
    EXPECT_EQ(fileText(folder.native("log.txt")), "Log\r\n2\r\n3 hello\r\n0 bye\r\n");
    // Without a header argument the header line is still written, but empty, so the count stays on
    // the second line.
    eval("mvDump.dump(\"plain.txt\");");
    EXPECT_EQ(fileText(folder.native("plain.txt")), "\r\n2\r\n3 hello\r\n0 bye\r\n");
    // Script turns the escapes into a real tab and quote; the dump writes them as escapes again,
    // which keeps the message on one line.
    eval("mvDump.clear(); mvDump.pushBackLine(\"a\\tb\\\"c\", 1);");
    eval("mvDump.dump(\"escaped.txt\");");
    EXPECT_EQ(fileText(folder.native("escaped.txt")), "\r\n1\r\n1 a\\tb\\\"c\r\n");
}

TEST_F(MessageVectorTest, ADumpThatCannotOpenItsFileIsLogged)
{
    test::MountedFolder folder("mvdumpfail");
    make("mvDumpFail");
    // A folder already holds the name, so opening it as a file for writing fails.
    std::filesystem::create_directories(folder.native("taken"));
    test::LogCapture log;
    eval("mvDumpFail.dump(\"taken\");");
    EXPECT_TRUE(log.contains("Dumping message vector mvDumpFail to taken..."));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "MessageVector::dump - cannot open \"taken\" for writing"));
    log.clear();
    eval("mvDumpFail.dump(\"/etc/passwd-of-nobody/x.txt\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "MessageVector::dump - cannot open \"/etc/passwd-of-nobody/x.txt\" for writing"));
}
