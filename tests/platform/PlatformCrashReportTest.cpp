/*
 * Checks that the crash reporter leaves a readable report behind and that signal handlers are put
 * back on uninstall. The crashes happen in forked children, because the signal ends the process;
 * the parent waits, checks how the child died and then reads the files it left. A report is a
 * subfolder of crash_reports that holds crash.txt and, when the user folder has them, copies of
 * console.log and prefs.cs. The handler tests run in the test process itself, so each must
 * uninstall what it installed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platformCrashReport.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Binary mode and the stream buffer copy keep every byte, including line ends, so the result can
// be compared with what was written. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(PlatformCrashReport, AChildThatCrashesLeavesAReport)
{
    const fs::path user = test::freshFolder("crash_report_user");
    // 20000 bytes do not fit in one small buffer, so a copy that stopped after a single short read
    // would be noticed.
    const std::string log(20000, 'L');
    test::writeFile(user / "console.log", log.c_str());
    test::writeFile(user / "prefs.cs", "$pref::x = 1;\n");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child leaves through _exit, which skips the exit handlers and stream flushes
        // inherited from the test program. Code 3 means the install failed and 4 that the signal
        // did not end the process; both fail the WIFSIGNALED check, which prints the status.
        if (!Platform::installCrashReporter((user.string() + "/").c_str()))
            _exit(3);
        ::raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // After writing the report the process must still die of the original signal, so that a shell
    // or parent sees a crash and not a normal exit.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // Iterating over a missing folder throws, so its existence is asserted first.
    ASSERT_TRUE(fs::is_directory(user / "crash_reports"));
    std::int32_t reports = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(user / "crash_reports"))
    {
        ++reports;
        EXPECT_EQ(readAll(entry.path() / "console.log"), log);
        EXPECT_EQ(readAll(entry.path() / "prefs.cs"), "$pref::x = 1;\n");
        const std::string text = readAll(entry.path() / "crash.txt");
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // size check after it requires at least some text below the Backtrace heading.
        EXPECT_EQ(text.rfind("Signal 11 (SIGSEGV)\nBacktrace:\n", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string("Signal 11 (SIGSEGV)\nBacktrace:\n").size()) << text;
    }
    EXPECT_EQ(reports, 1);
    fs::remove_all(user);
}

namespace
{
// Internal linkage: no loader table holds this name, only the program's own
// symbol table does.
[[gnu::noinline]] void crashInAFrameOnlyTheSymbolTableNames()
{
    ::raise(SIGSEGV);
    // Keeps the call above from being a tail call (the frame must stay on the stack).
    asm volatile("");
}
} // namespace

TEST(PlatformCrashReport, AFrameOfTheProgramIsNamedFromItsSymbolTable)
{
    const fs::path user = test::freshFolder("crash_report_names");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (!Platform::installCrashReporter((user.string() + "/").c_str()))
            _exit(3);
        // The crash is raised inside a function with internal linkage, so its name can reach the
        // report only through the program's symbol table.
        crashInAFrameOnlyTheSymbolTableNames();
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    std::int32_t reports = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(user / "crash_reports"))
    {
        ++reports;
        const std::string text = readAll(entry.path() / "crash.txt");
        // "<program>(<mangled name>+0x<offset>)[0x<address>]", as the C library writes a named frame.
        const std::size_t named = text.find("crashInAFrameOnlyTheSymbolTableNames");
        ASSERT_NE(named, std::string::npos) << text;
        // Cuts out the one line holding the name. If that were the first line, rfind would return
        // npos, and npos + 1 wraps to 0, the start of the text.
        const std::size_t lineStart = text.rfind('\n', named) + 1;
        const std::string line = text.substr(lineStart, text.find('\n', named) - lineStart);
        // Mangled C++ names begin with _Z, so this shows that the name was written undecoded,
        // right after the opening bracket.
        EXPECT_NE(line.find("(_Z"), std::string::npos) << line;
        EXPECT_NE(line.find("+0x"), std::string::npos) << line;
        EXPECT_NE(line.find(")[0x"), std::string::npos) << line;
        EXPECT_EQ(line.back(), ']') << line;
    }
    EXPECT_EQ(reports, 1);
    fs::remove_all(user);
}

TEST(PlatformCrashReport, InstallAndUninstallRestoreTheHandlers)
{
    struct sigaction before = {};
    // A null new action only reads the current handler and changes nothing.
    sigaction(SIGSEGV, nullptr, &before);
    // A folder path of 2000 characters is refused, and the refusal must leave the reporter
    // uninstalled.
    EXPECT_FALSE(Platform::installCrashReporter(std::string(2000, 'x').c_str()));
    EXPECT_FALSE(Platform::isCrashReporterInstalled());
    ASSERT_TRUE(Platform::installCrashReporter("/tmp/"));
    EXPECT_TRUE(Platform::isCrashReporterInstalled());
    Platform::uninstallCrashReporter();
    EXPECT_FALSE(Platform::isCrashReporterInstalled());
    struct sigaction after = {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(PlatformQuitSignals, InstallAndUninstallRestoreTheHandlers)
{
    for (const int signal : {SIGINT, SIGTERM})
    {
        struct sigaction before = {};
        sigaction(signal, nullptr, &before);
        Platform::installQuitSignals();
        struct sigaction during = {};
        sigaction(signal, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler) << signal;
        // No signal has been raised, so installing the handlers must not by itself look like a
        // request to quit.
        EXPECT_FALSE(Platform::takeQuitRequest());
        Platform::uninstallQuitSignals();
        struct sigaction after = {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << signal;
    }
}
