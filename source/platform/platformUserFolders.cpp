// User folders from the environment and the password database.
#include "platform/platformUserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
bool isDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only absolute folders count: a relative one would move with the current directory.
bool isAbsolute(const char* path)
{
    return path && path[0] == '/';
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return home;

    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// mkdir -p: each missing folder on the way is made private to the user.
bool makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isDirectory(path);
}

InternedString intern(const std::string& path)
{
    return StringTable::get().insert(path.c_str(), true);
}
} // namespace

namespace Platform
{
InternedString getUserHomeDirectory()
{
    const std::string home = homeFolder();
    if (home.empty())
        return StringTable::get().getEmptyName();
    const std::string documents = home + "/Documents";
    return intern(isDirectory(documents) ? documents : home);
}

InternedString getUserDataDirectory()
{
    std::string folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (isAbsolute(dataHome))
        folder = dataHome;
    else
    {
        const std::string home = homeFolder();
        if (!home.empty())
            folder = home + "/.local/share";
    }
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || !makeFolders(folder))
        return StringTable::get().getEmptyName();
    return intern(folder);
}
} // namespace Platform
