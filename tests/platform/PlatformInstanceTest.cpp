/*
 * Tests the guard that keeps a second instance out, the wait for a relaunched program and the
 * folder lock. The instance locks belong to the process as a whole, so each test that takes one
 * ends with releaseInstanceLock to leave the next test a clean start. The relaunch and folder
 * tests use real child processes, which they reap themselves unless the code under test has done
 * so.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/platformInstance.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

extern char** environ;

namespace
{
// Starts the script in a shell without waiting for it and returns its process id, or -1 when it
// could not be started. The caller has to see that the child is reaped.
pid_t spawnShell(const char* script)
{
    const char* argv[] = {"/bin/sh", "-c", script, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    return child;
}
} // namespace

TEST(PlatformInstance, IdentifiersThatAreNoPlainNameAreRefused)
{
    // Covers the empty name, a path separator, two dots alone or inside a name, and control
    // characters. Each must fail and name the identifier in the error.
    for (const char* identifier : {"", "a/b", "..", "x..y", "line\nbreak", "tab\there"})
    {
        test::LogCapture log;
        EXPECT_FALSE(Platform::excludeOtherInstances(identifier)) << identifier;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, std::string("Platform::excludeOtherInstances - "
                                                                     "invalid application identifier [") +
                                                             identifier + "]"))
            << identifier;
    }
    EXPECT_FALSE(Platform::excludeOtherInstances(nullptr));
    EXPECT_TRUE(Platform::excludeOtherInstances("QuenorInstanceTest"));
    Platform::releaseInstanceLock();
}

// Every lock the process took stays held until releaseInstanceLock: a second
// guard, failing or for another identifier, lets none go.
TEST(PlatformInstance, ASecondGuardKeepsTheFirstLock)
{
    // The process id in the names keeps test runs going on at the same time from locking each
    // other out.
    const std::string first = "QuenorGuardFirst-" + std::to_string(getpid());
    const std::string second = "QuenorGuardSecond-" + std::to_string(getpid());
    ASSERT_TRUE(Platform::excludeOtherInstances(first.c_str()));
    // A lock already held by this very process also counts as taken. The repeat shows that the
    // failed attempt did not release it.
    EXPECT_FALSE(Platform::excludeOtherInstances(first.c_str()));
    EXPECT_FALSE(Platform::excludeOtherInstances(first.c_str()));
    EXPECT_TRUE(Platform::excludeOtherInstances(second.c_str()));
    // Taking the second lock must not have given up the first, so both names are refused now.
    EXPECT_FALSE(Platform::excludeOtherInstances(first.c_str()));
    EXPECT_FALSE(Platform::excludeOtherInstances(second.c_str()));
    Platform::releaseInstanceLock();
    // Both names can be taken again only if the one release call let go of both locks.
    EXPECT_TRUE(Platform::excludeOtherInstances(first.c_str()));
    EXPECT_TRUE(Platform::excludeOtherInstances(second.c_str()));
    Platform::releaseInstanceLock();
}

TEST(PlatformInstance, RelaunchWaitsForTheNewProgramToSettle)
{
    struct Case
    {
        const char* script;
        bool settled;
        const char* error;
        bool stillRunning;
    };
    // A program settles by ending with status 0 or by still running after a while; any other end
    // is a failure. A death by signal is reported as 128 plus the signal number, so kill -9 gives
    // 128 + 9 = 137. The exec replaces the shell with sleep, so the child's id is that of sleep
    // itself.
    const Case cases[] = {
        {"exit 3", false, "Platform::restartInstance - the relaunched program ended at once with status 3",
         false},
        {"kill -9 $$", false,
         "Platform::restartInstance - the relaunched program ended at once with status 137", false},
        {"exit 0", true, nullptr, false},
        {"exec sleep 30", true, nullptr, true},
    };
    for (const Case& c : cases)
    {
        const pid_t child = spawnShell(c.script);
        ASSERT_GT(child, 0);
        test::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        // The limit is 5000 ms, so the check for under four seconds below fails if the wait runs
        // to its end.
        EXPECT_EQ(Platform::waitForRelaunch(child, 5000), c.settled) << c.script;
        // A program that settles ends the wait well before the limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.script;
        if (c.error)
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.script;
        else
            EXPECT_TRUE(log.lines().empty()) << c.script;
        // The wait reaped a program that ended; one still running is ended here.
        if (c.stillRunning)
        {
            // The kill alone would leave a zombie, so waitpid collects the child as well.
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
}

// One holder of a folder at a time, in this process or another; a holder
// that lets go (or ends) frees it. A folder that cannot hold the lock file
// is a failure, not a folder in use.
TEST(PlatformFolderLock, OneHolderAtATime)
{
    const std::filesystem::path folder = test::freshFolder("folderlock");
    // The lock takes a name with a drive prefix; the check on folder / "saves" below shows that
    // the prefix is dropped and the missing folder created.
    const std::string name = "C:" + (folder / "saves").string();
    Platform::FolderLock first;
    ASSERT_EQ(first.acquire(name.c_str()), Platform::FolderLock::Result::Held);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "saves"));
    {
        Platform::FolderLock second;
        EXPECT_EQ(second.acquire(name.c_str()), Platform::FolderLock::Result::InUse);
        EXPECT_FALSE(second.held());
        // The forked child tries with a lock object of its own, which covers refusal across
        // processes.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child reports through its exit status and leaves with _exit, so it neither runs
            // the remaining tests nor the exit handlers it inherited from the parent.
            Platform::FolderLock other;
            ::_exit(other.acquire(name.c_str()) == Platform::FolderLock::Result::InUse ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process is refused too";
        // The same object that was refused before can take the folder once the first holder lets
        // go.
        first.release();
        EXPECT_EQ(second.acquire(name.c_str()), Platform::FolderLock::Result::Held);
    }
    // A regular file stands where the folder should be, so no lock file can be placed inside it.
    std::ofstream(folder / "plain") << "x";
    Platform::FolderLock third;
    EXPECT_EQ(third.acquire((folder / "plain").c_str()), Platform::FolderLock::Result::Failed);
    EXPECT_EQ(third.acquire(""), Platform::FolderLock::Result::Failed);
    std::filesystem::remove_all(folder);
}
