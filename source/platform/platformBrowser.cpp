/*
 * Builds an argument vector for a browser and starts it as a child process that a detached thread
 * reaps. openWebBrowser takes the command from the settings key when that key opens, else the
 * stored program name; a key that opens but yields no words fails the call instead of falling
 * back. The address is appended after the splitting, so blanks or quotes in it cannot divide it.
 */
#include "platform/platformBrowser.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "core/log/log.h"
#include "platform/platformSettingsFile.h"
#include "platform/platformSpawn.h"

namespace
{
// Built on first use, so static initialisers elsewhere can call it. getWebBrowserProgram returns a
// reference to this same string, so a later set shows through it.
std::string& browserProgram()
{
    static std::string program = "xdg-open";
    return program;
}

constexpr const char* kOpenCommandKey = "\\http\\shell\\open\\command";
constexpr const char* kEngineKey = "SOFTWARE\\Pellworth\\Quenor";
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

std::vector<std::string> splitBrowserCommand(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : command)
    {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ' ' || c == '\t'))
        {
            if (any && !word.empty())
                words.push_back(word);
            word.clear();
            any = false;
            continue;
        }
        else
            word += c;
        any = true;
    }
    if (any && !word.empty())
        words.push_back(word);
    return words;
}

bool openWebBrowser(const char* address)
{
    if (!address || !*address)
        return false;
    std::vector<std::string> words;
    SettingsKey key;
    if (openSettingsKey(kOpenCommandKey, key))
    {
        std::string command;
        if (!key.queryValue("@", command))
        {
            Log::errorLine("Platform::openWebBrowser - Failed to query the open command registry key!!!");
            return false;
        }
        // The cut can leave an open quote: "/opt/b" "%1" becomes "/opt/b" ", and the splitter
        // drops the empty word that the last quote starts.
        if (const std::size_t marker = command.find("%1"); marker != std::string::npos)
            command.resize(marker);
        words = splitBrowserCommand(command);
        if (words.empty())
        {
            Log::errorLine("Platform::openWebBrowser - Failed to query the open command registry key!!!");
            return false;
        }
    }
    else
        words.push_back(browserProgram());
    // The address is one argument whatever it holds.
    words.push_back(address);
    SpawnRequest request;
    request.argv = std::move(words);
    request.searchPath = true;
    pid_t child = 0;
    // A browser that does not start is said and answered false: answering
    // true would tell the script a page opened that nobody will see.
    if (spawnProcess(request, &child) != 0)
    {
        Log::errorLine("Platform::openWebBrowser - could not start %s", request.argv[0].c_str());
        return false;
    }
    // The browser outlives the call; reap it when it ends so it leaves no zombie.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

bool isKoreanSystem()
{
    SettingsKey key;
    std::string text;
    if (!openSettingsKey(kEngineKey, key) || !key.queryValue("Korean", text) || text.empty())
        return false;
    // strtoull sets errno on overflow but does not clear it, so an older error would reject a good
    // value.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // strtoull accepts a minus sign and wraps the result, hence the separate test. For "12x" it
    // stops at the x, which reads as false.
    if (errno != 0 || *end != '\0' || text[0] == '-' || value > 0xFFFFFFFFull)
        return false;
    return value != 0;
}
} // namespace Platform
