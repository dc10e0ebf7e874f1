// Path completion and special folders on Linux.
#include "platform/platformPaths.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log/log.h"
#include "core/strings/stringTable.h"
#include "platform/platformCommandLine.h"
#include "platform/platformFile.h"
#include "platform/platformTime.h"

namespace Platform
{
namespace
{
// Null means not worked out yet: getExecutablePath fills the first two together,
// ensureBaseDirectory the third.
InternedString gExecutableDirectory;
InternedString gExecutableName;
InternedString gBaseDirectory;

InternedString intern(const char* text)
{
    return StringTable::get().insert(text, true);
}

DefaultGameQuery gDefaultGameQuery = nullptr;

// The folder "~" stands for; empty without scripts to name it.
const char* defaultGame()
{
    return gDefaultGameQuery ? gDefaultGameQuery() : "";
}

// Appends text after a '/' (unless the buffer ends in one), cut to fit size.
// False when it had to be cut.
bool appendComponent(char* buffer, std::uint32_t size, const char* text)
{
    // With "c:/a" in a buffer of 8, adding "bcd" writes the '/', finds room for two more
    // characters, leaves "c:/a/bc" and answers false. An empty text just makes sure of the closing
    // '/'.
    std::size_t length = std::strlen(buffer);
    bool fits = true;
    if (length == 0 || buffer[length - 1] != '/')
    {
        if (length + 1 < size)
        {
            buffer[length++] = '/';
            buffer[length] = '\0';
        }
        else
            fits = false;
    }
    std::size_t count = std::strlen(text);
    if (length + count >= size)
    {
        count = size - 1 - length;
        fits = false;
    }
    std::memcpy(buffer + length, text, count);
    buffer[length + count] = '\0';
    return fits;
}

// False when text had to be cut.
bool copyCut(char* buffer, std::uint32_t size, const char* text)
{
    if (size == 0)
        return false;
    std::size_t count = std::strlen(text);
    const bool fits = count < size;
    if (!fits)
        count = size - 1;
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
    return fits;
}

// collapsePath works in place and never lengthens its text, so the copy's own storage is enough;
// the resize then drops what lies behind the new terminator.
std::string collapsed(std::string text)
{
    std::string copy = text;
    collapsePath(copy.data());
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

// A folder only this user can reach: made 0700 when missing, refused when it
// is a link, belongs to someone else or lets others in.
bool isPrivateFolder(const std::string& path)
{
    // An existing entry is no failure yet; the check below decides whether it will do.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a link is seen as a link and not as the folder it points
    // to. The mask 077 covers every group and other permission: 0700 passes, 0755 leaves 055 and
    // is refused.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}
} // namespace

void setDefaultGameQuery(DefaultGameQuery query)
{
    gDefaultGameQuery = query;
}

// Any first character followed by ':' counts as a drive, with or without a '/' after it.
bool isFullPath(const char* path)
{
    return path && (path[0] == '/' || (path[0] != '\0' && path[1] == ':'));
}

// "c:/home/x" gives "/home/x", a pointer into the same text, and "c:" gives the literal "/". Other
// texts, such as "d:/x" or "c:x", come back as the same pointer, which callers compare to learn
// whether a drive was dropped.
const char* skipDefaultDrive(const char* path)
{
    if (path && (path[0] == 'c' || path[0] == 'C') && path[1] == ':' && (path[2] == '/' || path[2] == '\0'))
        return path[2] == '\0' ? "/" : path + 2;
    return path;
}

// Works in place and needs two spare characters. Without them the end is cut: "/home" in a buffer
// of 6 becomes "c:/ho". makeFullPath therefore checks the length before it calls.
void addDefaultDrive(char* path, std::uint32_t size)
{
    if (!path || path[0] != '/' || size < 3)
        return;
    std::size_t length = std::strlen(path);
    if (length + 2 >= size)
        length = size - 3;
    // The text moves first, terminator apart, because the drive then overwrites its first two
    // places; the ranges overlap, hence memmove.
    std::memmove(path + 2, path, length);
    path[length + 2] = '\0';
    path[0] = 'c';
    path[1] = ':';
}

// An absolute name gets the default drive and a name with a drive is copied; neither has its "."
// or ".." parts resolved. Any other name is applied to directory, or to the current one, part by
// part: "../x/./a.txt" in "/home/u" goes through "c:/home/u", "c:/home" and "c:/home/x" to
// "c:/home/x/a.txt". On refusal the result is null and the buffer is empty.
char* makeFullPath(const char* name, char* buffer, std::uint32_t size, const char* directory)
{
    if (!buffer || size == 0)
        return nullptr;
    // A cut path names another file or folder than the one meant (a prefix
    // of it, or its parent): it is refused, never handed on.
    auto refuse = [&]() -> char*
    {
        Log::errorLine("Platform::makeFullPath - the path does not fit in %u characters: %s", size - 1,
                       name ? name : "");
        buffer[0] = '\0';
        return nullptr;
    };
    // A name of 1,024 characters or more is refused, however large the caller's buffer is.
    char work[1024];
    if (!copyCut(work, sizeof(work), name ? name : ""))
        return refuse();
    backslashToSlash(work);

    if (work[0] == '/')
    {
        // The same limit at which addDefaultDrive would start to cut, tested first so that it
        // never does here.
        if (std::strlen(work) + 2 >= sizeof(work))
            return refuse();
        addDefaultDrive(work, sizeof(work));
        return copyCut(buffer, size, work) ? buffer : refuse();
    }
    if (work[0] != '\0' && work[1] == ':')
        return copyCut(buffer, size, work) ? buffer : refuse();

    if (!copyCut(buffer, size, directory ? directory : getCurrentDirectory().c_str()))
        return refuse();
    // A native folder ("/home/x") is written as the drive the file layer
    // mounts over it ("c:/home/x"), as an absolute name already is.
    if (buffer[0] == '/')
    {
        if (std::strlen(buffer) + 2 >= size)
            return refuse();
        addDefaultDrive(buffer, size);
    }
    // Stands in for a part that is exactly "~". When it is empty, the append adds at most a '/',
    // which the next part does not double.
    const char* game = defaultGame();

    // Every component before the last; a ".." with nothing left to undo
    // stops all further appends.
    bool stuck = false;
    const char* component = work;
    for (const char* slash = std::strchr(component, '/'); slash; slash = std::strchr(component, '/'))
    {
        const std::string part(component, std::size_t(slash - component));
        component = slash + 1;
        if (part == "..")
        {
            // From "c:/home" one ".." leaves "c:"; the next finds no '/' and sets stuck.
            char* last = std::strrchr(buffer, '/');
            if (last)
                *last = '\0';
            else
                stuck = true;
        }
        else if (part == "." || stuck)
            continue;
        else if (!appendComponent(buffer, size, part == "~" ? game : part.c_str()))
            return refuse();
    }
    // The last part is appended as it stands. It is empty when the name is empty or ends in '/',
    // and the result then ends in '/'.
    if (!stuck && !appendComponent(buffer, size, component))
        return refuse();
    return buffer;
}

// Rewrites the path in place: write never overtakes read, so unread text stays intact. "a/b/../c"
// becomes "a/c", and "/../x" becomes "/x", since nothing lies above an anchor.
void collapsePath(char* path)
{
    if (!path)
        return;
    // The anchor, "/" or "c:/", stays in front of start and is never removed.
    std::size_t start = 0;
    if (path[0] == '/')
        start = 1;
    else if (path[0] != '\0' && path[1] == ':' && path[2] == '/')
        start = 3;
    const bool anchored = start > 0;

    // floor: where removable components begin (after the anchor and any
    // "../" kept in a relative path).
    std::size_t write = start;
    std::size_t floor = start;
    std::uint32_t components = 0;
    for (std::size_t read = start; path[read] != '\0';)
    {
        const char c = path[read];
        if (c == '.' && path[read + 1] == '/')
        {
            // A whole "./" segment goes; a name's final dot goes alone.
            const bool segmentStart = write == start || path[write - 1] == '/';
            read += segmentStart ? 2 : 1;
            continue;
        }
        // Needs the '/' behind the dots, so a closing ".." stays as text: "a/.." is left
        // unchanged. Callers that want it resolved add a '/' first, as makeRelativePath does for
        // its base.
        if (c == '.' && path[read + 1] == '.' && path[read + 2] == '/')
        {
            read += 3;
            if (components > 0)
            {
                // Back over the last component and its '/'.
                write -= 1;
                while (write > floor && path[write - 1] != '/')
                    --write;
                --components;
            }
            else if (!anchored)
            {
                // A relative path keeps a ".." it cannot resolve, and floor moves behind it so
                // that later steps back stop there: "../a/../../b" becomes "../../b".
                std::memmove(path + write, "../", 3);
                write += 3;
                floor = write;
            }
            continue;
        }
        path[write++] = c;
        if (c == '/')
            ++components;
        ++read;
    }
    path[write] = '\0';
}

// Finds the part both paths share, writes one "../" for each base folder below it and adds the
// rest of path. With base "/g/scripts/ui", "/g/art/a.png" shares "/g/" and gives
// "../../art/a.png". Relative arguments are first taken from the main script folder, and the
// comparison ignores case.
InternedString makeRelativePath(const char* path, const char* base)
{
    const std::string executable = getMainScriptFolder().c_str();
    std::string baseDir;
    if (!base)
        baseDir = executable + "/";
    else if (!isFullPath(base))
        baseDir = collapsed(executable + "/" + base + "/");
    else
    {
        baseDir = std::string(base).substr(0, 2046);
        if (baseDir.empty() || baseDir.back() != '/')
            baseDir += '/';
    }

    // Null and empty paths both give an empty string, not ".".
    if (!path || path[0] == '\0')
        return intern(path ? path : "");
    const std::string full = isFullPath(path) ? std::string(path) : collapsed(executable + "/" + path);

    // "c:/x" and "/x" name one file: both are compared in the native form.
    const char* p = full.c_str();
    const char* b = baseDir.c_str();
    if (skipDefaultDrive(p) != p || skipDefaultDrive(b) != b)
    {
        p = skipDefaultDrive(p);
        b = skipDefaultDrive(b);
    }
    const std::size_t pathLength = std::strlen(p);
    // lastSlash marks the last shared folder boundary. A match may end inside a name, as with
    // "art" and "arc", and the result has to restart at that boundary.
    std::size_t i = 0;
    std::size_t lastSlash = std::string::npos;
    while (p[i] && b[i] && std::tolower((unsigned char)p[i]) == std::tolower((unsigned char)b[i]))
    {
        if (p[i] == '/')
            lastSlash = i;
        ++i;
    }
    // Nothing is shared, as between "d:/x" and "/home/": no relative form exists, so the full path
    // is returned.
    if (i == 0)
        return intern(full.c_str());

    const bool pathAtEnd = p[i] == '\0' || (p[i] == '/' && p[i + 1] == '\0');
    const bool baseAtEnd = b[i] == '\0' || (b[i] == '/' && b[i + 1] == '\0');
    // Both name the same folder; the answer ends in '/' when the path did.
    if (pathAtEnd && baseAtEnd)
        return intern(p[i] == '/' || p[i - 1] == '/' ? "./" : ".");
    // The whole base matched, so the rest of the path is already relative to it.
    if (b[i] == '\0' && b[i - 1] == '/')
        return intern(p + i);

    // The path ends where a base folder's name ends, so that '/' is the shared boundary. For "/g"
    // against "/g/s/" this gives "..", where the earlier boundary would give "../../g".
    if (p[i] == '\0' && b[i] == '/')
        lastSlash = i;
    std::string result;
    if (lastSlash != std::string::npos)
    {
        for (std::size_t k = lastSlash; b[k] != '\0'; ++k)
            if (b[k] == '/' && b[k + 1] != '\0')
                result += "../";
    }
    const std::size_t restStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    // With nothing left of the path, the result is made of "../" steps alone and loses its last
    // '/'.
    if (restStart < pathLength)
        result += p + restStart;
    else if (!result.empty())
        result.pop_back();
    return intern(result.c_str());
}

// Null means that path does not start with prefix, and callers then try their next one. The
// comparison ignores case. An empty prefix matches every path and takes off at most one leading
// '/'.
InternedString stripPrefixDirectory(const char* path, const char* prefix)
{
    if (!path || !prefix)
        return InternedString();
    if (skipDefaultDrive(path) != path || skipDefaultDrive(prefix) != prefix)
    {
        path = skipDefaultDrive(path);
        prefix = skipDefaultDrive(prefix);
    }
    const std::size_t length = std::strlen(prefix);
    if (strncasecmp(path, prefix, length) != 0)
        return InternedString();
    const char* rest = path + length;
    if (*rest == '/')
        ++rest;
    return intern(rest);
}

// Tries the base directory, then the current one. The closing "" matches whatever is left, so a
// path outside both loses just its default drive and leading '/': "c:/x/y" gives "x/y".
InternedString trimBaseDirectory(const char* path)
{
    if (!path)
        return InternedString();
    ensureBaseDirectory();
    for (const char* prefix : {gBaseDirectory.c_str(), getCurrentDirectory().c_str(), ""})
    {
        if (!prefix)
            continue;
        InternedString rest = stripPrefixDirectory(path, prefix);
        if (rest != nullptr)
            return rest;
    }
    return InternedString();
}

// Measures against the executable's folder, not the folder setBaseDirectory sets. Unlike
// trimBaseDirectory, it returns a path outside both folders unchanged.
InternedString relativeToBasePath(const char* path)
{
    if (!path)
        return InternedString();
    for (const InternedString& prefix : {getExecutableDirectory(), getCurrentDirectory()})
    {
        // An empty prefix would match every path and strip its leading '/'.
        if (prefix == nullptr || !*prefix.c_str())
            continue;
        InternedString rest = stripPrefixDirectory(path, prefix.c_str());
        if (rest != nullptr)
            return rest;
    }
    return intern(path);
}

// Hands out the one shared list for callers to fill. Entries need their dot, as
// stripValidExtension compares from the dot on: ".png" matches, "png" does not.
Vector<String>& getValidExtensions()
{
    static Vector<String> extensions;
    return extensions;
}

String stripValidExtension(const String& path)
{
    const char* dot = std::strrchr(path.c_str(), '.');
    if (!dot)
        return path;
    const String extension(dot);
    for (const String& valid : getValidExtensions())
        if (extension.equal(valid, String::NoCase))
            return path.substr(0, std::uint32_t(dot - path.c_str()));
    return path;
}

void getExecutablePath(InternedString* directory, InternedString* fileName)
{
    // The folder decides whether the executable is looked up; later calls answer from the stored
    // pair.
    if (gExecutableDirectory == nullptr)
    {
        char buffer[PATH_MAX];
        const std::string path = runningExecutablePath();
        std::snprintf(buffer, sizeof(buffer), "%s", path.c_str());
        backslashToSlash(buffer);
        char* slash = std::strrchr(buffer, '/');
        if (slash)
        {
            *slash = '\0';
            gExecutableDirectory = intern(buffer);
            gExecutableName = intern(slash + 1);
        }
        else
        {
            gExecutableDirectory = intern("");
            gExecutableName = intern(buffer);
        }
    }
    if (directory)
        *directory = gExecutableDirectory;
    if (fileName)
        *fileName = gExecutableName;
}

// Null forgets the folder, so the next query looks up the running executable again.
void setExecutableDirectory(const char* directory)
{
    if (!directory)
    {
        gExecutableDirectory = InternedString();
        return;
    }
    // The name is read first, so that a later call does not overwrite the folder.
    getExecutablePath(nullptr, nullptr);
    gExecutableDirectory = intern(directory);
}

InternedString getExecutableDirectory()
{
    InternedString directory;
    getExecutablePath(&directory, nullptr);
    return directory;
}

namespace
{
InternedString& recordedMainScriptFolder()
{
    static InternedString folder;
    return folder;
}
} // namespace

void setMainScriptFolder(const char* folder)
{
    std::string recorded(folder ? folder : "");
    // Kept without a trailing slash, as scripts join "%s/%s".
    while (recorded.size() > 1 && recorded.back() == '/')
        recorded.pop_back();
    // Null, not an empty text, marks "none recorded" and sends getMainScriptFolder back to the
    // executable's folder.
    recordedMainScriptFolder() = recorded.empty() ? InternedString() : intern(recorded.c_str());
}

InternedString getMainScriptFolder()
{
    const InternedString recorded = recordedMainScriptFolder();
    return recorded.isNull() ? getExecutableDirectory() : recorded;
}

InternedString getExecutableName()
{
    InternedString name;
    getExecutablePath(nullptr, &name);
    return name;
}

// The first call without a base fixes it: a later setExecutableDirectory no longer changes it.
void ensureBaseDirectory()
{
    if (gBaseDirectory == nullptr)
        gBaseDirectory = getExecutableDirectory();
}

InternedString setBaseDirectory(const char* directory)
{
    gBaseDirectory = intern(directory ? directory : "");
    return gBaseDirectory;
}

InternedString getCurrentDirectory()
{
    char buffer[4097];
    // A failure, such as a current folder that has been removed, gives an empty string.
    if (!getcwd(buffer, sizeof(buffer)))
        buffer[0] = '\0';
    backslashToSlash(buffer);
    return intern(buffer);
}

bool setCurrentDirectory(const char* path)
{
    return path && chdir(findSystemPath(path).c_str()) == 0;
}

InternedString getTemporaryDirectory()
{
    const char* system = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would change with the current directory.
    std::string folder = system && system[0] == '/' ? system : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // A folder that does not exist is replaced by the current directory, so the result need not be
    // a temporary folder.
    if (!isDirectory(folder.c_str()))
        return getCurrentDirectory();
    return intern(folder.c_str());
}

// The file is created empty and closed, and its name is returned; removing it is left to the
// caller. An empty string means failure, and an error line has been written.
InternedString getTemporaryFileName()
{
    // The shared temporary folder lets anyone create names in it; the files
    // go into the user's own sub-folder instead, and each is created
    // exclusively so a name is never handed out twice.
    const std::string folder =
        std::string(getTemporaryDirectory().c_str()) + "/quenor-" + std::to_string(geteuid());
    if (!isPrivateFolder(folder))
    {
        Log::errorLine("Platform::getTemporaryFileName - no private folder at %s", folder.c_str());
        return intern("");
    }
    for (std::uint32_t attempt = 0; attempt < 1000; ++attempt)
    {
        std::uint8_t random = 0;
        // Without a random byte the attempt number takes its place, so that retries within one
        // millisecond still differ.
        if (getrandom(&random, 1, 0) != 1)
            random = std::uint8_t(attempt);
        char name[4200];
        // Clock and random byte in hexadecimal: 123456 and 31 give "qrx.0001e240.1f.tmp".
        const int length = std::snprintf(name, sizeof(name), "%s/qrx.%08x.%02x.tmp", folder.c_str(),
                                         getRealMilliseconds(), unsigned(random % 255));
        if (length < 0 || std::size_t(length) >= sizeof(name))
            break;
        // O_EXCL makes the check and the creation one step: an existing file or link fails with
        // EEXIST, and two processes cannot get the same name.
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            close(fd);
            return intern(name);
        }
        // Just a taken name is worth another try; a full disk or a missing permission would fail
        // for the next name too.
        if (errno != EEXIST)
            break;
    }
    Log::errorLine("Platform::getTemporaryFileName - cannot create a file in %s", folder.c_str());
    return intern("");
}

// Changes the text in place and accepts null. UTF-8 text stays intact, because the bytes of its
// multi-byte characters never equal '\\'.
void backslashToSlash(char* text)
{
    for (; text && *text; ++text)
        if (*text == '\\')
            *text = '/';
}

void backslashToSlash(char16_t* text)
{
    for (; text && *text; ++text)
        if (*text == u'\\')
            *text = u'/';
}

void slashToBackslash(char* text)
{
    for (; text && *text; ++text)
        if (*text == '/')
            *text = '\\';
}
} // namespace Platform
