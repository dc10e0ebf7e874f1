/*
 * Writes keys to the master end of a pseudo-terminal, lets WinConsole read them from the slave
 * end, and checks the echo that comes back and the lines handed over through the console input
 * signal. The fixture opens the pair, points the console at the slave and collects finished lines
 * in gLines; type() follows a write with one process() call, so a test decides when input is
 * handled. The last two tests fork children that die by a signal, to inspect the terminal they
 * leave behind, and try to enable the console on a pipe.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "platform/platformCrashReport.h"
#include "shim/win32/winConsole.h"
#include "support/tempFolder.h"

namespace
{
std::vector<std::string> gLines;
void collectLine(const RawData& data)
{
    // Builds a string of its own, so the line stays readable after the signal call returns.
    gLines.emplace_back(data.data);
}

// The console on the far side of a pseudo-terminal.
class WinConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Con::initConsole();
        Con::setVariableText("$Con::Prompt", "% ");
        // O_NOCTTY keeps the pair from becoming this process's controlling terminal. The slave can
        // be opened only after grantpt and unlockpt.
        mMaster = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(mMaster, 0);
        ASSERT_EQ(grantpt(mMaster), 0);
        ASSERT_EQ(unlockpt(mMaster), 0);
        mSlave = open(ptsname(mMaster), O_RDWR | O_NOCTTY);
        ASSERT_GE(mSlave, 0);
        WinConsole::create();
        // The terminal is set before enabling, because enable(true) leaves the console off when
        // its descriptors are no terminal.
        WinConsole::get()->setTerminal(mSlave, mSlave);
        WinConsole::get()->enable(true);
        ASSERT_TRUE(WinConsole::isEnabled());
        gLines.clear();
        getConsoleInputSignal().subscribe(ConsoleInputSignal::DelegateSig(&collectLine));
        // Drops what starting up printed, so a test's first readOutput sees only its own text.
        readOutput();
    }
    void TearDown() override
    {
        getConsoleInputSignal().removeDelegate(ConsoleInputSignal::DelegateSig(&collectLine));
        WinConsole::destroy();
        close(mSlave);
        close(mMaster);
        Con::shutdown();
    }
    void type(const std::string& keys)
    {
        ASSERT_EQ(write(mMaster, keys.data(), keys.size()), ssize_t(keys.size()));
        // Raw mode makes even "ec" without a Return readable on the slave at once; a line-buffered
        // terminal would hold it back and this wait would time out after a second.
        pollfd wait{mSlave, POLLIN, 0};
        ASSERT_EQ(poll(&wait, 1, 1000), 1);
        WinConsole::get()->process();
    }
    // Gathers output until the terminal has been quiet for 100 ms, so a normal call takes at least
    // that long.
    std::string readOutput()
    {
        std::string text;
        char buffer[4096];
        pollfd wait{mMaster, POLLIN, 0};
        while (poll(&wait, 1, 100) == 1)
        {
            const ssize_t count = read(mMaster, buffer, sizeof(buffer));
            if (count <= 0)
                break;
            text.append(buffer, std::size_t(count));
        }
        return text;
    }

    int mMaster = -1;
    int mSlave = -1;
};
} // namespace

TEST_F(WinConsoleTest, BackspaceAndReturnHandTheLineOver)
{
    // 0x7f is what the Backspace key sends: it takes the c off, and Return submits "ab".
    type("abc\x7f\r");
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0], "ab");
    EXPECT_STREQ(WinConsole::get()->getHistory(0), "ab");
    // "\b \b" steps back, blanks the c and steps back again. The doubled carriage return is the
    // console's "\r\n" after the terminal has expanded its line feed.
    const std::string shown = readOutput();
    EXPECT_NE(shown.find("abc\b \b\r\r\n% "), std::string::npos) << shown;
}

TEST_F(WinConsoleTest, LogLineKeepsTheHalfTypedInputAfterThePrompt)
{
    type("ec");
    // Clears the echo of "ec", so the text read below comes from the log line alone.
    readOutput();
    // The tab is shown as ^, and the prompt and "ec" are drawn again below the line.
    Con::printLine("a\tb");
    const std::string shown = readOutput();
    // The terminal turns the line feed into a carriage return and line feed.
    EXPECT_NE(shown.find("\ra^b\r\n% ec"), std::string::npos) << shown;
}

TEST_F(WinConsoleTest, HistoryUpAndDown)
{
    type("one\r");
    type("two\r");
    // Cursor up twice from an empty line passes "two" and lands on "one", which Return submits as
    // the third line.
    type("\x1b[A");
    type("\x1b[A");
    type("\r");
    ASSERT_EQ(gLines.size(), 3u);
    EXPECT_EQ(gLines[2], "one");
}

TEST_F(WinConsoleTest, TabCompletesWithinTheRoomLeftInTheLine)
{
    Con::setVariableText("$winConsoleTabProbe", "1");
    struct Case
    {
        std::size_t filler;
        bool completes;
    };
    // The line holds 511 bytes; "$winConsoleTabP" needs 4 more to complete,
    // which a line of 492 bytes before it lacks.
    for (const Case c : {Case{0, true}, Case{300, true}, Case{491, true}, Case{492, false}})
    {
        gLines.clear();
        // With 491 filler bytes the line is 491 + 1 + 15 = 507 long and the 4 missing letters fill
        // it to exactly 511; with 492 it would need 512.
        const std::string typed = std::string(c.filler, 'x') + (c.filler ? " " : "") + "$winConsoleTabP";
        // The console reads 64 bytes at a time.
        for (std::size_t at = 0; at < typed.size(); at += 60)
            type(typed.substr(at, 60));
        type("\t");
        type("\r");
        readOutput();
        ASSERT_EQ(gLines.size(), 1u) << c.filler;
        EXPECT_LE(gLines[0].size(), 511u);
        // Cutting the 15 typed letters leaves the filler and its space. Where the name does not
        // fit, only the filler is checked, not what Tab did with the rest.
        if (c.completes)
            EXPECT_EQ(gLines[0], typed.substr(0, typed.size() - 15) + "$winConsoleTabProbe") << c.filler;
        else
            EXPECT_EQ(gLines[0].compare(0, c.filler, std::string(c.filler, 'x')), 0) << c.filler;
    }
}

TEST_F(WinConsoleTest, ACrashOrAForcedStopGivesTheTerminalItsEchoBack)
{
    const auto user = test::freshFolder("winConsoleCrash");
    struct Case
    {
        bool crash;
        int signal;
    };
    for (const Case c : {Case{true, SIGSEGV}, Case{false, SIGINT}, Case{false, SIGTERM}})
    {
        termios raw{};
        ASSERT_EQ(tcgetattr(mSlave, &raw), 0);
        ASSERT_EQ(raw.c_lflag & ECHO, 0u) << "the console runs the terminal raw";
        // The child inherits the enabled console and the same slave, so what it does to the
        // terminal as it dies is visible to the parent.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            if (c.crash)
            {
                if (!Platform::installCrashReporter((user.string() + "/").c_str()))
                    _exit(3);
                ::raise(c.signal);
            }
            else
            {
                // The first asks to quit; a script that never returns gets the second.
                Platform::installQuitSignals();
                ::raise(c.signal);
                // One signal must leave exactly one request: the first take gets it, the second
                // finds none.
                if (!Platform::takeQuitRequest() || Platform::takeQuitRequest())
                    _exit(4);
                ::raise(c.signal);
            }
            // Reached only if the signal did not kill the child. _exit keeps it from running the
            // parent's test cleanup, and the code shows up in the status message below.
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.signal << " status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        termios after{};
        ASSERT_EQ(tcgetattr(mSlave, &after), 0);
        EXPECT_NE(after.c_lflag & ECHO, 0u) << c.signal;
        EXPECT_NE(after.c_lflag & ICANON, 0u) << c.signal;
        // This process's console still runs it raw.
        ASSERT_EQ(tcsetattr(mSlave, TCSANOW, &raw), 0);
    }
    std::filesystem::remove_all(user);
}

TEST(WinConsoleOff, StaysOffWithoutATerminal)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    WinConsole::create();
    // A pipe is no terminal, so enabling has to be refused.
    WinConsole::get()->setTerminal(pipeFds[0], pipeFds[1]);
    WinConsole::get()->enable(true);
    EXPECT_FALSE(WinConsole::isEnabled());
    WinConsole::destroy();
    close(pipeFds[0]);
    close(pipeFds[1]);
}
