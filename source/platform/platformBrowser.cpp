#include "platform/platformBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "console/console.h"

extern char** environ;

namespace
{
std::string& browserProgram()
{
    static std::string program = "xdg-open";
    return program;
}
} // namespace

namespace Platform
{
void setWebBrowserProgram(const std::string& program)
{
    browserProgram() = program;
}

const std::string& getWebBrowserProgram()
{
    return browserProgram();
}

bool openWebBrowser(const char* address)
{
    if (!address || !*address)
        return false;
    std::string program = browserProgram();
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    {
        Con::errorLine("Platform::openWebBrowser - could not start %s", program.c_str());
        return false;
    }
    // The browser outlives the call; reap it when it ends so it leaves no zombie.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}
} // namespace Platform
