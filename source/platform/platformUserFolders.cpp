// User folders from the environment and the password database.
#include "platform/platformUserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// reads as no folder.
bool isFolder(const std::string& path)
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

// HOME comes first, so the environment can move the home folder; the password database serves when
// HOME is unset or relative. Empty when neither gives an absolute path.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return home;

    // sysconf answers -1 when the system names no size, and 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, with found left null, so both are
    // tested. pw_dir points into buffer; the returned string is a copy made before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// mkdir -p: each missing folder on the way is made private to the user.
bool makeFolders(const std::string& path)
{
    // Starting at 1 skips the root slash. For "/a/b" the passes make "/a" and then, with no slash
    // left, the whole "/a/b".
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        // EEXIST is no failure, since the upper folders are normally there. It is also reported
        // for a plain file of that name, which is why the end result is checked with isFolder.
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isFolder(path);
}

// The Documents entry of the desktop's user-folder settings, or the empty
// text. The file is the user's own but is still read within a fixed size and
// only in the two forms the desktop writes: "$HOME/..." or an absolute path.
std::string configuredDocumentsFolder(const std::string& home)
{
    std::string settings;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (isAbsolute(configHome))
        settings = std::string(configHome) + "/user-dirs.dirs";
    else
        settings = home + "/.config/user-dirs.dirs";

    std::FILE* file = std::fopen(settings.c_str(), "rb");
    if (!file)
        return {};
    constexpr std::size_t kMaxSettingsSize = 64 * 1024;
    std::string text(kMaxSettingsSize, '\0');
    // Shrinks the text to the bytes actually read, so the search below never runs into the zero
    // padding.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);

    // The key includes the opening quote, so the value begins right after it and a line with
    // blanks around '=' does not match.
    static const std::string key = "XDG_DOCUMENTS_DIR=\"";
    std::string found;
    for (std::size_t start = 0; start < text.size();)
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0)
            continue;
        const std::size_t valueStart = first + key.size();
        const std::size_t quote = line.find('"', valueStart);
        if (quote == std::string::npos)
            continue;
        std::string value = line.substr(valueStart, quote - valueStart);
        // With home "/h", "$HOME/Docs" becomes "/h/Docs" and a bare "$HOME" becomes "/h".
        // "$HOMER/x" fails the test on the sixth character, is not absolute either, and is
        // skipped.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        else if (!isAbsolute(value.c_str()))
            continue;
        found = value; // the last entry wins, as for shell assignments
    }
    // Drops trailing slashes but keeps a lone "/", which would otherwise turn into the empty text
    // that means no entry.
    while (found.size() > 1 && found.back() == '/')
        found.pop_back();
    return found;
}

// The result belongs to the string table, so it outlives the caller's local string.
InternedString internFolder(const std::string& path)
{
    return StringTable::get().insert(path.c_str(), true);
}
} // namespace

namespace Platform
{
// Looks only for a folder literally named "Documents" under home and ignores the desktop's
// settings, unlike getUserDocumentsDirectory.
InternedString getUserHomeDirectory()
{
    const std::string home = homeFolder();
    if (home.empty())
        return StringTable::get().getEmptyName();
    const std::string documents = home + "/Documents";
    return internFolder(isFolder(documents) ? documents : home);
}

InternedString getUserDocumentsDirectory()
{
    const std::string home = homeFolder();
    if (home.empty())
        return StringTable::get().getEmptyName();
    const std::string documents = configuredDocumentsFolder(home);
    // A configured folder that does not exist is not created; home stands in for it.
    return internFolder(!documents.empty() && isFolder(documents) ? documents : home);
}

bool makeWritableDirectory(const char* path)
{
    if (!path || path[0] == '\0')
        return false;
    // Trailing slashes go first, so makeFolders does not see an empty last component.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // access also succeeds for a plain file, so the folder test decides.
    if (access(folder.c_str(), R_OK | W_OK) == 0)
        return isFolder(folder);
    // Only a missing path is created. Something that exists but refuses access, or a path leading
    // through a plain file, is a failure. errno still belongs to the access call above, so no
    // other call may come between.
    if (errno != ENOENT)
        return false;
    return makeFolders(folder) && access(folder.c_str(), R_OK | W_OK) == 0;
}

// Creates the folder when it is missing, so asking for it can change the disk. A relative
// XDG_DATA_HOME is ignored and the usual place under home is used.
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
    // The empty name covers both no home folder and a folder that could not be made, so callers
    // must test for it before appending a file name.
    if (folder.empty() || !makeFolders(folder))
        return StringTable::get().getEmptyName();
    return internFolder(folder);
}
} // namespace Platform
