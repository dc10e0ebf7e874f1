/*
 * Finds the settings file, reads it whole and picks out the values of one key. Opening a key loads
 * the text and hands it to the parser, which walks it line by line and stores the pairs of each
 * matching section in the caller's SettingsKey; queries then search that copy and never touch the
 * file. The path comes from a shared override when one is set, else from the environment at each
 * call.
 */
#include "platform/platformSettingsFile.h"

#include <strings.h>

#include <cstdlib>
#include <fstream>

#include "core/strings/stringFunctions.h"

namespace
{
std::string& overridePath()
{
    static std::string path;
    return path;
}

// A file larger than this is no settings file of ours.
constexpr std::streamoff kMaxSettingsBytes = 1 << 20;
} // namespace

namespace Platform
{
bool SettingsKey::queryValue(const char* name, std::string& value) const
{
    const char* wanted = name && *name ? name : "@";
    // Pairs stay in file order and the first match wins: after "a=1" and "A=2", asking for "a"
    // gives 1. On a miss value is left untouched.
    for (const auto& [valueName, text] : mValues)
        if (strcasecmp(valueName.c_str(), wanted) == 0)
        {
            value = text;
            return true;
        }
    return false;
}

bool openSettingsKey(const char* keyName, SettingsKey& key)
{
    // Cleared before the first possible failure, so a reused key never shows values of an earlier
    // open.
    key.mValues.clear();
    if (!keyName)
        return false;
    std::ifstream file(getSettingsFilePath(), std::ios::binary);
    if (!file)
        return false;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory. A
    // failed tellg gives -1 and is refused by the same test.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxSettingsBytes)
        return false;
    file.seekg(0);
    std::string text(std::size_t(size), '\0');
    if (!file.read(text.data(), size))
        return false;
    return parseSettingsKey(text, keyName, key);
}

bool parseSettingsKey(const std::string& text, const char* keyName, SettingsKey& key)
{
    key.mValues.clear();
    if (!keyName)
        return false;
    bool found = false, inKey = false;
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmedLine(text.substr(at, end - at));
        // For a last line without a newline this lands past the end of the text, which ends the
        // loop.
        at = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2)
        {
            // A key named twice keeps the values of both parts.
            inKey = strcasecmp(line.substr(1, line.size() - 2).c_str(), keyName) == 0;
            found = found || inKey;
            continue;
        }
        // Only the first '=' splits, so "a=b=c" is the value "b=c" under "a". Lines before the
        // first section, or without '=', are dropped.
        const std::size_t equals = line.find('=');
        if (inKey && equals != std::string::npos)
            key.mValues.emplace_back(trimmedLine(line.substr(0, equals)), trimmedLine(line.substr(equals + 1)));
    }
    return found;
}

void setSettingsFilePath(const std::string& path)
{
    overridePath() = path;
}

std::string getSettingsFilePath()
{
    if (!overridePath().empty())
        return overridePath();
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME, so the place does not depend on
    // the current folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/quenor/settings.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config/quenor/settings.ini";
}
} // namespace Platform
