/*
 * These tests drive the console's output paths from outside: the consumers that receive printed
 * lines, the lines said once, the script-bound switches, the in-memory log list and the log file.
 * Most of them print through Con and then compare what a LogCapture collected, or what bytes stand
 * in the file. The console's state is shared by the whole process, so tests put back the switches,
 * path and consumers they change, and later ones rely on finding the defaults. The take helpers
 * parse text from a moving position, because headers and timestamps vary from run to run and
 * cannot be compared as fixed strings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "platform/platformAssert.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
// Counts the runs of printingConsumer; tests using it reset it to 0 first, since it outlives each
// test.
int gNestedCalls = 0;

// Prints from inside a consumer. It relies on the console dropping that inner print; if the print
// came back here, the calls would recurse without end.
void printingConsumer(std::uint32_t, const char*)
{
    ++gNestedCalls;
    Con::printLine("nested");
}

// Binary mode keeps "\r\n" as it stands on disk, so tests can check line ends on every platform. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads n digits at pos (n 0: one or two digits without a leading zero).
bool takeDigits(const std::string& text, std::size_t& pos, int n)
{
    // The whole run of digits is consumed before its length is judged, so "123" fails for n 2
    // rather than matching its first two digits. With n 0, "7" and "12" pass while "07" and "0"
    // fail. The position moves even on failure, so callers must stop at the first false.
    const std::size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    const std::size_t count = pos - start;
    if (n == 0)
        return (count == 1 || count == 2) && text[start] != '0';
    return count == static_cast<std::size_t>(n);
}

// Moves the position only on a match. If fewer characters remain than expected, compare sees the
// shorter rest and reports a difference, so the end of the text is a plain mismatch.
bool takeText(const std::string& text, std::size_t& pos, const char* expected)
{
    const std::size_t length = std::strlen(expected);
    if (text.compare(pos, length, expected) != 0)
        return false;
    pos += length;
    return true;
}

// Takes the log header ("month/day/year -- hh:mm:ss") at pos.
bool takeHeader(const std::string& text, std::size_t& pos)
{
    // The && chain runs left to right, and each step starts where the one before stopped. Month
    // and day must have no leading zero, while the time parts need two digits: month 3 is "3", but
    // hour 9 is "09".
    return takeText(text, pos, "//-------------------------- ") && takeDigits(text, pos, 0) &&
           takeText(text, pos, "/") && takeDigits(text, pos, 0) && takeText(text, pos, "/") &&
           takeDigits(text, pos, 4) && takeText(text, pos, " -- ") && takeDigits(text, pos, 2) &&
           takeText(text, pos, ":") && takeDigits(text, pos, 2) && takeText(text, pos, ":") &&
           takeDigits(text, pos, 2) && takeText(text, pos, " -----\r\n");
}

// "[+" then the whole seconds right-aligned in at least 4 places, '.', three
// digits of milliseconds and ']'.
bool takeTimestamp(const std::string& text, std::size_t& pos)
{
    if (!takeText(text, pos, "[+"))
        return false;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    // Padding is allowed only to fill up to four places. "[+   5.042]" passes with three spaces
    // and one digit, and "[+12345.000]" passes with five digits and no space, but a space before
    // 12345 makes the field six wide and fails.
    const std::size_t digitsStart = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos == digitsStart || pos - start < 4 || (pos - start > 4 && digitsStart != start))
        return false;
    return takeText(text, pos, ".") && takeDigits(text, pos, 3) && takeText(text, pos, "]");
}

// Sends the log to a fresh folder of its own and switches logging off again
// afterwards.
class ConsoleLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's name goes into the folder name, so tests of this fixture do not share
        // a log file.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = test::freshFolder(std::string("quenor-console-") + info->name());
        Con::setUserDataPathForTesting(mFolder.c_str());
        // The list bit writes the log list: start it empty.
        Con::clearLog();
    }

    void TearDown() override
    {
        // Logging goes off before the path is reset and the folder deleted, so no later print is
        // written to a folder that is going away.
        Con::setLogMode(0);
        Con::clearLog();
        Con::setUserDataPathForTesting("");
        std::filesystem::remove_all(mFolder);
    }

    std::filesystem::path logPath() const { return mFolder / "console.log"; }

    // The log file's text with its header (checked) taken off the front.
    std::string bodyAfterHeader(const std::string& prefix = "") const
    {
        const std::string text = readFile(logPath());
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        std::size_t pos = prefix.size();
        if (!takeHeader(text, pos))
        {
            // The failure is recorded without leaving the test, because the ASSERT macros return
            // no value and cannot be used in a function that returns a string. The unparsed text
            // is handed back so that the caller's comparison shows it.
            ADD_FAILURE() << "no header in: " << text;
            return text.substr(prefix.size());
        }
        return text.substr(pos);
    }

    // As a member it exists before SetUp and until after TearDown, so it covers the whole test
    // body.
    test::LogCapture mLog;
    std::filesystem::path mFolder;
};
} // namespace

TEST(Console, ConsumersReceiveFormattedTextAtItsLevel)
{
    test::LogCapture log;
    Con::printLine("a %d", 1);
    Con::warnLine("b %s", "x");
    Con::errorLine("c");
    Con::warnLineOfType(ConsoleLogEntry::Script, "d");
    Con::errorLineOfType(1, "e %u", 5u);
    // The exact count rules out extra lines, which the contains checks below would not notice.
    ASSERT_EQ(log.lines().size(), 5u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "a 1"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "b x"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "c"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "d"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "e 5"));
}

// A line said once a run: the first print of a text at its level goes out,
// the same text again is dropped, another text or level is its own line, and
// forgetting makes each one say again.
TEST(Console, ALineSaidOnceIsSaidOnceForEachTextAndLevel)
{
    // What has been said is remembered across tests, so the test forgets it both here and at its
    // end.
    Con::forgetLinesSaidOnce();
    test::LogCapture log;
    // Twelve calls must leave four lines. Rain and Snow share one format string, so the formatted
    // text is what counts, and Rain at two levels makes two lines.
    for (int round = 0; round < 3; ++round)
    {
        Con::errorLineOnce("no shader '%s'", "Rain");
        Con::errorLineOnce("no shader '%s'", "Snow");
        Con::warnLineOnce("no shader '%s'", "Rain");
        Con::warnLineOnce("plain");
    }
    struct Row
    {
        ConsoleLogEntry::Level level;
        const char* text;
    };
    const Row rows[] = {{ConsoleLogEntry::Error, "no shader 'Rain'"},
                        {ConsoleLogEntry::Error, "no shader 'Snow'"},
                        {ConsoleLogEntry::Warning, "no shader 'Rain'"},
                        {ConsoleLogEntry::Warning, "plain"}};
    ASSERT_EQ(log.lines().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(log.lines()[i].level, rows[i].level) << i;
        EXPECT_EQ(log.lines()[i].text, rows[i].text) << i;
    }
    Con::forgetLinesSaidOnce();
    Con::errorLineOnce("no shader '%s'", "Rain");
    Con::errorLineOnce("no shader '%s'", "Rain");
    // After forgetting, the first Rain goes out again and the second is dropped: 4 + 1 = 5 lines.
    EXPECT_EQ(log.lines().size(), std::size(rows) + 1);
    Con::forgetLinesSaidOnce();
}

TEST(Console, PrintFromInsideConsumerIsDropped)
{
    test::LogCapture log;
    gNestedCalls = 0;
    Con::addConsumer(printingConsumer);
    Con::printLine("outer");
    Con::removeConsumer(printingConsumer);
    // One call means that the inner print did not reach the consumer again. The console must also
    // still be active afterwards, so that dropping the inner line does not silence later ones.
    EXPECT_EQ(gNestedCalls, 1);
    EXPECT_TRUE(log.contains("outer"));
    EXPECT_FALSE(log.contains("nested"));
    EXPECT_TRUE(Con::isActive());
}

TEST(Console, OutputOutsideInitAndShutdownIsDropped)
{
    {
        test::LogCapture log;
        // The capture stays in place across shutdown and init, and the same one must receive the
        // line printed after init. Calling init again also leaves the console active for the tests
        // that follow.
        Con::shutdown();
        EXPECT_FALSE(Con::isActive());
        Con::printLine("after shutdown");
        EXPECT_TRUE(log.lines().empty());
        Con::initConsole();
        EXPECT_TRUE(Con::isActive());
        Con::printLine("after init");
        EXPECT_TRUE(log.contains("after init"));
    }
}

// A consumer added twice is called twice a line, so the counter goes to 2 after "x". One removal
// leaves one call, giving 3 after "y". The third removal finds nothing to remove and must do no
// harm, and "z" leaves the counter at 3.
TEST(Console, RemoveConsumerTakesTheFirstOccurrenceOnly)
{
    test::LogCapture log;
    gNestedCalls = 0;
    Con::addConsumer(printingConsumer);
    Con::addConsumer(printingConsumer);
    Con::printLine("x");
    EXPECT_EQ(gNestedCalls, 2);
    Con::removeConsumer(printingConsumer);
    Con::printLine("y");
    EXPECT_EQ(gNestedCalls, 3);
    Con::removeConsumer(printingConsumer);
    Con::removeConsumer(printingConsumer);
    Con::printLine("z");
    EXPECT_EQ(gNestedCalls, 3);
}

TEST(Console, LongTextIsCutToTheBuffer)
{
    test::LogCapture log;
    const std::string longText(10000, 'x');
    Con::printLine("%s", longText.c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    // The excess is dropped, not carried over to a second line: of 10000 characters the first 8191
    // arrive, in a single line.
    EXPECT_EQ(log.lines()[0].text, std::string(8191, 'x'));
}

TEST(Console, TimestampPrefixShowsElapsedSecondsAndMilliseconds)
{
    test::LogCapture log;
    Con::setUseTimestamp(true);
    Con::printLine("first");
    Con::printLine("second");
    // The switch goes back before the first ASSERT, which would end the test early and leave
    // timestamps on for the tests after it.
    Con::setUseTimestamp(false);
    Con::printLine("plain");
    ASSERT_EQ(log.lines().size(), 3u);
    std::size_t pos = 0;
    // takeTimestamp moves the position before the right side of && reads it, so substr starts just
    // behind the bracket. The text must follow with no space between, as in "[+   0.012]first".
    EXPECT_TRUE(takeTimestamp(log.lines()[0].text, pos) && log.lines()[0].text.substr(pos) == "first")
        << log.lines()[0].text;
    pos = 0;
    EXPECT_TRUE(takeTimestamp(log.lines()[1].text, pos) && log.lines()[1].text.substr(pos) == "second")
        << log.lines()[1].text;
    EXPECT_EQ(log.lines()[2].text, "plain");
}

// These values hold only if the tests that ran earlier in this process restored every switch they
// changed.
TEST(Console, OutputSwitchesStartAtTheirDefaults)
{
    EXPECT_TRUE(Con::getLogBufferEnabled());
    EXPECT_FALSE(Con::getUseTimestamp());
    EXPECT_EQ(Con::getPrintLevel(), 10);
    EXPECT_EQ(Con::getLogMode(), 0);
    Con::setPrintLevel(3);
    EXPECT_EQ(Con::getPrintLevel(), 3);
    Con::setPrintLevel(10);
}

TEST(Console, OutputSwitchesAreBoundToScriptVariables)
{
    test::LogCapture log;
    Con::initConsole();
    EXPECT_STREQ(Con::getVariableText("$Con::logBufferEnabled"), "1");
    EXPECT_STREQ(Con::getVariableText("$Con::printLevel"), "10");
    EXPECT_STREQ(Con::getVariableText("$Con::useTimestamp"), "0");
    Con::evaluateText("$Con::logBufferEnabled = 0; $Con::printLevel = 3; $Con::useTimestamp = true;");
    EXPECT_FALSE(Con::getLogBufferEnabled());
    EXPECT_EQ(Con::getPrintLevel(), 3);
    EXPECT_TRUE(Con::getUseTimestamp());
    Con::setUseTimestamp(false);
    Con::setLogBufferEnabled(true);
    Con::setPrintLevel(10);
    // The values set from C++ must show in the script variables, just as the script's assignments
    // showed in the getters: the binding works both ways and is not a copy taken once.
    EXPECT_STREQ(Con::getVariableText("$Con::useTimestamp"), "0");
    EXPECT_STREQ(Con::getVariableText("$Con::logBufferEnabled"), "1");
    EXPECT_STREQ(Con::getVariableText("$Con::printLevel"), "10");
    for (const char* name : {"$Con::logBufferEnabled", "$Con::printLevel", "$Con::useTimestamp"})
        EXPECT_TRUE(Con::removeVariable(name));
    Con::shutdownScriptEngine();
}

TEST(Console, LockedLogIsNotCleared)
{
    // Earlier prints of this program may have filled the list.
    Con::clearLog();
    ConsoleLogEntry* entries = nullptr;
    // Starting from 99 shows that lockLog writes the count even when the list has no entries.
    std::uint32_t count = 99;
    Con::lockLog(entries, count);
    EXPECT_EQ(count, 0u);
    Con::clearLog();
    Con::unlockLog();
    Con::clearLog();
    Con::lockLog(entries, count);
    EXPECT_EQ(count, 0u);
    Con::unlockLog();
}

TEST(Console, TwoThreadsPrintingAtOnceCorruptNothing)
{
    struct Collected
    {
        std::mutex lock;
        std::vector<std::string> texts;
    };
    // A lambda can use a static variable without capturing it, so the consumer below can be passed
    // as a plain function like printingConsumer. Being static, it also keeps its texts when the
    // test is repeated in one process, hence the clear.
    static Collected collected;
    collected.texts.clear();
    auto consumer = [](std::uint32_t, const char* text)
    {
        // Both printing threads can end up in this consumer, so the vector has a lock of its own
        // and does not depend on how the console orders its calls.
        std::lock_guard guard(collected.lock);
        collected.texts.emplace_back(text);
    };
    const test::TempFolder folder("quenor-console-threads");
    Con::setUserDataPathForTesting(folder.c_str());

    test::LogCapture log;
    Con::addConsumer(consumer);
    Con::setLogMode(2);
    constexpr int kLines = 2000;
    auto printer = [](char name)
    {
        for (int i = 0; i < kLines; ++i)
            Con::printLine("thread %c line %d\twith a tab", name, i);
    };
    std::thread a(printer, 'a');
    std::thread b(printer, 'b');
    a.join();
    b.join();
    Con::setLogMode(0);
    Con::removeConsumer(consumer);

    EXPECT_TRUE(Con::isActive());
    ASSERT_FALSE(collected.texts.empty());
    // Fewer than 4000 lines are accepted, as a print may be dropped while another is under way.
    // What does arrive must be whole and must match the file.
    EXPECT_LE(collected.texts.size(), 2u * kLines);
    std::string expectedFile;
    for (const std::string& text : collected.texts)
    {
        char name = 0;
        int number = -1;
        int consumed = 0;
        const bool parsed = std::sscanf(text.c_str(), "thread %c line %d%n", &name, &number, &consumed) == 2;
        EXPECT_TRUE(parsed && (name == 'a' || name == 'b') && number >= 0 && number < kLines &&
                    text.substr(static_cast<std::size_t>(consumed)) == "\twith a tab")
            << text;
        // The expected file is built from the lines in the order the consumer saw them, so the
        // file must hold the same lines in the same order. In the file a tab is written as '^' and
        // each line ends in "\r\n".
        std::string line = text;
        line[line.find('\t')] = '^';
        expectedFile += line + "\r\n";
    }
    const std::string file = readFile(folder / "console.log");
    std::size_t pos = 0;
    ASSERT_TRUE(takeHeader(file, pos)) << file.substr(0, 80);
    EXPECT_EQ(file.substr(pos), expectedFile);

    Con::setUserDataPathForTesting("");
}

TEST_F(ConsoleLogFileTest, ModeZeroWritesNoFileAndConsumersKeepTabs)
{
    ASSERT_TRUE(Con::getLogBufferEnabled());
    Con::printLine("a\tb");
    // Consumers get the tab unchanged; replacing it with '^' belongs to writing the file.
    EXPECT_TRUE(mLog.contains("a\tb"));
    EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(ConsoleLogFileTest, KeepOpenModeEmptiesTheFileThenWritesHeaderAndLines)
{
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the mode is set.
    std::ofstream(logPath(), std::ios::binary) << "earlier run\r\n";
    Con::setLogMode(2);
    // Setting the mode empties the file at once, but the header waits for the first printed line.
    EXPECT_EQ(readFile(logPath()), "");

    Con::printLine("a\tb\nc");
    EXPECT_TRUE(mLog.contains("a\tb\nc"));
    Con::printLine("d\n");
    Con::closeLogFile();
    // Each "\n" in a text becomes a line end, and the print adds one more. So "a\tb\nc" gives two
    // lines, and "d\n" gives "d" followed by an empty line.
    EXPECT_EQ(bodyAfterHeader(), "a^b\r\nc\r\nd\r\n\r\n");
}

TEST_F(ConsoleLogFileTest, OpenPerLineModeKeepsEarlierLinesAndWritesOneHeader)
{
    std::ofstream(logPath(), std::ios::binary) << "earlier run\r\n";
    Con::setLogMode(1);
    Con::printLine("x");
    Con::warnLine("y");
    // Mode 1 appends, so the old text stays in front and the header comes after it, once for both
    // lines.
    EXPECT_EQ(bodyAfterHeader("earlier run\r\n"), "x\r\ny\r\n");
}

TEST_F(ConsoleLogFileTest, SwitchingBetweenFileModesWritesNoNewHeader)
{
    Con::setLogMode(1);
    Con::printLine("x");
    EXPECT_EQ(bodyAfterHeader(), "x\r\n");
    Con::setLogMode(2);
    Con::printLine("y");
    Con::setLogMode(1);
    Con::printLine("z");
    // Going to mode 2 empties the file, taking "x" and the header with it. No new header follows,
    // because logging was never switched off in between, and going back to mode 1 appends "z"
    // after "y".
    EXPECT_EQ(readFile(logPath()), "y\r\nz\r\n");
}

TEST_F(ConsoleLogFileTest, SwitchingOnAgainFromModeZeroWritesANewHeader)
{
    Con::setLogMode(1);
    Con::printLine("x");
    // Passing through mode 0 ends the logging session, so the next line logged gets a second
    // header after the kept "x". The line printed in between must not appear.
    Con::setLogMode(0);
    Con::printLine("not logged");
    Con::setLogMode(1);
    Con::printLine("y");
    const std::string afterFirst = bodyAfterHeader();
    ASSERT_EQ(afterFirst.compare(0, 3, "x\r\n"), 0) << afterFirst;
    std::size_t pos = 3;
    ASSERT_TRUE(takeHeader(afterFirst, pos)) << afterFirst;
    EXPECT_EQ(afterFirst.substr(pos), "y\r\n");
}

TEST_F(ConsoleLogFileTest, SameFileModeWithTheListBitChangesNothing)
{
    Con::setLogMode(2);
    // 6 is file mode 2 plus the list bit, 4. As file mode 2 is already set, the call is ignored
    // and the bit is not taken up; coming from mode 0, the same value is accepted.
    Con::setLogMode(6);
    EXPECT_EQ(Con::getLogMode(), 2);
    Con::setLogMode(0);
    EXPECT_EQ(Con::getLogMode(), 0);
    Con::setLogMode(6);
    EXPECT_EQ(Con::getLogMode(), 6);
    Con::printLine("line");
    EXPECT_EQ(Con::getLogMode(), 2) << "the list is written once, after the header";
    Con::closeLogFile();
    // The list was empty when it was written, and the line being printed was not yet part of it,
    // so "line" stands in the file once.
    EXPECT_EQ(bodyAfterHeader(), "line\r\n");
}

TEST_F(ConsoleLogFileTest, LinesAreLoggedWhenTheLogBufferIsOffButTheModeIsSet)
{
    // The buffer switch alone must not stop the file output; the mode decides that.
    Con::setLogBufferEnabled(false);
    Con::setLogMode(1);
    Con::printLine("a\tb");
    Con::setLogBufferEnabled(true);
    EXPECT_EQ(bodyAfterHeader(), "a^b\r\n");
}

TEST_F(ConsoleLogFileTest, UnwritableFolderLosesTheLinesQuietly)
{
    Con::setUserDataPathForTesting((mFolder / "missing").c_str());
    Con::setLogMode(1);
    Con::printLine("lost");
    EXPECT_TRUE(mLog.contains("lost"));
    // A single captured line shows that the failed write prints no error of its own, and the check
    // after it shows that the console does not create the folder.
    EXPECT_EQ(mLog.lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "missing"));
}

TEST_F(ConsoleLogFileTest, ShutdownClosesTheLogFile)
{
    Con::setLogMode(2);
    Con::printLine("kept");
    // Shutdown stands in for closeLogFile here: the line must be on disk by the time it returns.
    // Init afterwards makes the console active again for TearDown and later tests.
    Con::shutdown();
    EXPECT_EQ(bodyAfterHeader(), "kept\r\n");
    Con::initConsole();
}

TEST_F(ConsoleLogFileTest, PrintsOfThisThreadFillTheLogListLineByLine)
{
    Con::warnLine("first\nsecond");
    // A line from another thread reaches the consumers but not the list. Joining before the next
    // print fixes the order of the lines.
    std::thread other([] { Con::printLine("elsewhere"); });
    other.join();
    Con::errorLine("third");
    ConsoleLogEntry* entries = nullptr;
    std::uint32_t count = 0;
    Con::lockLog(entries, count);
    // "first\nsecond" takes two entries, both at the level of the one print, and "third" makes
    // three. The entries are read before unlockLog.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(entries[0].mText, "first");
    EXPECT_STREQ(entries[1].mText, "second");
    EXPECT_EQ(entries[1].mLevel, ConsoleLogEntry::Warning);
    EXPECT_STREQ(entries[2].mText, "third");
    EXPECT_EQ(entries[2].mLevel, ConsoleLogEntry::Error);
    Con::unlockLog();
    EXPECT_TRUE(mLog.contains("elsewhere"));
}

// A registration record of no kind stops the start-up at its assertion, in
// every build: the answer to the assertion is Abort here, as it is by
// default where no one can answer in debug and test builds.
TEST(ConsoleDeathTest, AMalformedRegistrationRecordIsAFatalAssertion)
{
    // In this style the child process runs the test program anew up to the death test, instead of
    // going on from a copy of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so neither the bad record nor the changed answer reaches other
    // tests. The script engine is shut down first so that initScriptEngine goes through its
    // start-up with the new record. Reaching _Exit(0) means that the assertion did not stop the
    // start-up, and code 0 then fails the check for 1.
    EXPECT_EXIT(
        {
            Con::shutdownScriptEngine();
            auto* record = new ConsoleConstructor("MalformedRecordClass", "usage");
            record->mNamespaceUsage = false;
            PlatformAssert::create();
            PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Abort);
            Con::initScriptEngine();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        "Fatal: \\(console @ 134\\): Found a ConsoleConstructor with an indeterminate type!");
}
