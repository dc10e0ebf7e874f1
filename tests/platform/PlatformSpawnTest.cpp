// Starting other programs: words passed as they are, the working folder, a
// redirected output, and none of our descriptors in the child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platformSpawn.h"
#include "support/tempFolder.h"

namespace
{
/// Runs the request with its output into a pipe; the output and the exit status.
std::string runForOutput(Platform::SpawnRequest request, int* status)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "no pipe";
    request.standardOutput = ends[1];
    pid_t child = 0;
    const int error = Platform::spawnProcess(request, &child);
    close(ends[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; error == 0 && (got = read(ends[0], buffer, sizeof(buffer))) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    *status = -1;
    if (error == 0)
        waitpid(child, status, 0);
    return error == 0 ? output : "spawn error " + std::to_string(error);
}
} // namespace

TEST(PlatformSpawn, ChildHoldsOnlyItsStandardDescriptors)
{
    // Opened the way a library might, without close-on-exec.
    const int leaky = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(leaky, 0);
    Platform::SpawnRequest request;
    request.argv = {"/bin/sh", "-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done; true"};
    int status = 0;
    const std::string output = runForOutput(request, &status);
    ::close(leaky);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("pipe:"), std::string::npos) << output; // its standard output
    EXPECT_EQ(output.find("socket:"), std::string::npos) << output;
}

TEST(PlatformSpawn, WordsFolderAndInput)
{
    const test::TempFolder folder("platformSpawn");
    Platform::SpawnRequest request;
    // Shell text in a word stays text; the folder and /dev/null are the child's.
    request.argv = {"sh", "-c", "printf '%s|' \"$1\" \"$(pwd)\"; cat", "sh", "; rm -rf x $(id)"};
    request.searchPath = true;
    request.directory = folder.c_str();
    request.standardInputFromNull = true;
    int status = 0;
    EXPECT_EQ(runForOutput(request, &status), "; rm -rf x $(id)|" + folder.string() + "|");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PlatformSpawn, FailuresStartNothing)
{
    struct Case
    {
        std::vector<std::string> argv;
        bool searchPath;
        int error;
    };
    const Case cases[] = {
        {{}, false, EINVAL},
        {{""}, true, EINVAL},
        {{"/nonexistent/program"}, false, ENOENT},
        {{"no-such-program-anywhere"}, true, ENOENT},
    };
    for (const Case& c : cases)
    {
        Platform::SpawnRequest request;
        request.argv = c.argv;
        request.searchPath = c.searchPath;
        pid_t child = 0;
        EXPECT_EQ(Platform::spawnProcess(request, &child), c.error) << (c.argv.empty() ? "" : c.argv[0]);
    }
}
