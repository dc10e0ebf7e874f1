// Native file and directory operations over POSIX calls.
#include "platform/platformFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fileSystemFunctions.h"
#include "core/log/log.h"
#include "core/mountSystem.h"
#include "core/util/str.h"
#include "platform/platformPaths.h"

namespace Platform
{
bool copyFileData(int from, int to)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(from, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = ::write(to, buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

namespace
{
// Folder names hidden from the next tree listing. Copies, so callers may
// pass temporaries.
Vector<String>& excludedDirectories()
{
    static Vector<String> list;
    return list;
}

InternedString internPath(const std::string& text)
{
    return StringTable::get().insert(text.c_str(), true);
}

bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Kinds of a directory entry as the listings see it: a link is never a
// folder to descend into, but a link to a file reads as that file.
enum class EntryKind
{
    Directory,
    File,
    Other,
};

EntryKind entryKind(const std::string& path, struct stat* fileInfo = nullptr)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
        return EntryKind::Other;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Directory;
    if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0)
        return EntryKind::Other;
    if (!S_ISREG(info.st_mode))
        return EntryKind::Other;
    if (fileInfo)
        *fileInfo = info;
    return EntryKind::File;
}

std::string joinPath(const std::string& a, const char* b)
{
    if (a.empty() || a.back() == '/')
        return a + b;
    return a + "/" + b;
}

FileTime toFileTime(const timespec& time)
{
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::int64_t EpochDifference = 11644473600LL;
    return FileTime((std::int64_t(time.tv_sec) + EpochDifference) * 10000000LL + time.tv_nsec / 100);
}

// Closes the folder listing on every way out.
struct DirHandle
{
    explicit DirHandle(const std::string& path) : dir(opendir(path.c_str())) {}
    ~DirHandle()
    {
        if (dir)
            closedir(dir);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* dir;
};

bool copyFile(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info
    {
    };
    fstat(in, &info);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, (info.st_mode & 0777) | 0600);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    bool ok = copyFileData(in, out);
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    return ok;
}

PathExpander gPathExpander = nullptr;

// Empty when the completed path does not fit (makeFullPath reports it).
String fullPathOf(const char* name, const char* directory = nullptr)
{
    char buffer[1024];
    if (!makeFullPath(name, buffer, sizeof(buffer), directory))
        return String();
    return String(buffer);
}
} // namespace

std::string toSystemPath(const char* path)
{
    if (!path)
        return {};
    // A drive letter is dropped and a bare drive names the root. Built in
    // one pass: erasing the drive in place and then assigning "/" made GCC
    // warn about overlapping copies that cannot happen.
    const bool hadDrive = path[0] != '\0' && path[1] == ':';
    const char* rest = hadDrive ? path + 2 : path;
    if (hadDrive && *rest == '\0')
        return std::string(1, '/');
    std::string text;
    text.reserve(std::strlen(rest));
    for (const char* c = rest; *c != '\0'; ++c)
        text.push_back(*c == '\\' ? '/' : *c);
    return text;
}

std::string findSystemPath(const char* path)
{
    const std::string exact = toSystemPath(path);
    struct stat info
    {
    };
    if (exact.empty() || lstat(exact.c_str(), &info) == 0)
        return exact;

    // Most often only the last name is missing (a file about to be made):
    // when its folder exists as given, so does every folder on the way, and
    // only that folder is searched. (The walk below also drops empty names.)
    const std::size_t lastSlash = exact.find_last_of('/');
    if (lastSlash != std::string::npos && lastSlash > 0 && lastSlash + 1 < exact.size() &&
        exact.find("//") == std::string::npos &&
        lstat(exact.substr(0, lastSlash).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    {
        const std::string name = exact.substr(lastSlash + 1);
        if (name != "." && name != "..")
        {
            DirHandle folder(exact.substr(0, lastSlash));
            if (folder.dir)
                while (dirent* entry = readdir(folder.dir))
                    if (strcasecmp(entry->d_name, name.c_str()) == 0)
                        return exact.substr(0, lastSlash + 1) + entry->d_name;
            return exact;
        }
    }

    // Walk the components, keeping each one that exists and replacing a
    // missing one by the first entry of its folder equal without case.
    std::string resolved = exact[0] == '/' ? "/" : "";
    std::size_t start = exact[0] == '/' ? 1 : 0;
    while (start <= exact.size())
    {
        std::size_t end = exact.find('/', start);
        if (end == std::string::npos)
            end = exact.size();
        const std::string part = exact.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        std::string candidate = resolved + part;
        if (lstat(candidate.c_str(), &info) != 0)
        {
            DirHandle folder(resolved.empty() ? std::string(".") : resolved);
            if (!folder.dir)
                return resolved + exact.substr(end - part.size());
            bool found = false;
            while (dirent* entry = readdir(folder.dir))
            {
                if (strcasecmp(entry->d_name, part.c_str()) == 0)
                {
                    candidate = resolved + entry->d_name;
                    found = true;
                    break;
                }
            }
            // Nothing to match from here on: the rest stays as given, so a
            // file about to be created lands in the matched folder.
            if (!found)
                return resolved + exact.substr(end - part.size());
        }
        resolved = candidate;
        if (end < exact.size())
            resolved += '/';
    }
    return resolved;
}

bool isFile(const char* path)
{
    if (String::isEmpty(path))
        return false;
    struct stat info
    {
    };
    if (stat(findSystemPath(path).c_str(), &info) == 0)
        return S_ISREG(info.st_mode);

    Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(Quenor::Path(path));
    Quenor::FS::FileNodeInfo nodeInfo;
    return !node.isNull() && node->getAttributes(&nodeInfo) &&
           (nodeInfo.flags & Quenor::FS::NodeAttributes::File);
}

bool isDirectory(const char* path)
{
    if (String::isEmpty(path))
        return false;
    struct stat info
    {
    };
    return stat(findSystemPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool hasSubDirectory(const char* path)
{
    if (!path)
        return false;
    const std::string folder = findSystemPath(path);
    DirHandle listing(folder.empty() ? std::string(".") : folder);
    if (!listing.dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(listing.dir))
    {
        if (isDotEntry(entry->d_name) || entryKind(joinPath(folder, entry->d_name)) != EntryKind::Directory)
            continue;
        if (!isExcludedDirectory(entry->d_name))
        {
            found = true;
            break;
        }
    }
    clearExcludedDirectories();
    return found;
}

bool listFiles(const char* path, Vector<FileInfo>& out, std::int32_t depth)
{
    if (!path)
        return false;
    const String full = fullPathOf(path);
    if (full.isEmpty())
        return false;
    const std::string folder = findSystemPath(full.c_str());
    DirHandle listing(folder);
    if (!listing.dir)
        return false;
    InternedString given;
    while (dirent* entry = readdir(listing.dir))
    {
        if (isDotEntry(entry->d_name))
            continue;
        struct stat info
        {
        };
        const EntryKind kind = entryKind(joinPath(folder, entry->d_name), &info);
        if (kind == EntryKind::Directory)
        {
            if (isExcludedDirectory(entry->d_name) || depth == 0)
                continue;
            const std::string child = std::string(path) + "/" + entry->d_name;
            listFiles(child.c_str(), out, depth > 0 ? depth - 1 : -1);
        }
        else if (kind == EntryKind::File)
        {
            if (given == nullptr)
                given = internPath(path);
            FileInfo record;
            record.path = given;
            record.fileName = internPath(entry->d_name);
            record.fileSize = std::uint32_t(info.st_size);
            out.push_back(record);
        }
    }
    return true;
}

bool listDirectories(const char* path, const char* subPath, Vector<InternedString>& out,
                     std::int32_t currentDepth, std::int32_t depthLimit, bool withoutBase)
{
    if (!path)
        return false;
    const std::string base(path);
    const std::string sub(subPath ? subPath : "");
    const bool baseEndsInSlash = !base.empty() && base.back() == '/';
    const bool subEndsInSlash = !sub.empty() && sub.back() == '/';

    // Child sub-paths carry their own leading separator, so the folder is
    // the plain concatenation.
    const std::string listed = findSystemPath((base + sub).c_str());
    DirHandle listing(listed);
    if (!listing.dir)
        return false;

    if (!isExcludedDirectory(sub.c_str()))
    {
        if (withoutBase)
        {
            if (!sub.empty())
                out.push_back(internPath(sub));
        }
        else if (sub.empty())
            out.push_back(internPath(base));
        else if (!baseEndsInSlash && sub.front() != '/')
            out.push_back(internPath(base + "/" + sub));
        else
            out.push_back(internPath(base + sub));
    }

    while (dirent* entry = readdir(listing.dir))
    {
        if (isDotEntry(entry->d_name) || isExcludedDirectory(entry->d_name) ||
            entryKind(joinPath(listed, entry->d_name)) != EntryKind::Directory)
            continue;
        std::string child;
        if (!sub.empty())
            child = subEndsInSlash ? sub + entry->d_name : sub + "/" + entry->d_name;
        else
            child = baseEndsInSlash ? std::string(entry->d_name) : std::string("/") + entry->d_name;
        if (currentDepth < depthLimit || depthLimit == -1)
            listDirectories(path, child.c_str(), out, currentDepth + 1, depthLimit, withoutBase);
    }
    return true;
}

bool listDirectoryTree(const char* path, Vector<InternedString>& out, std::int32_t depthLimit,
                       bool withoutBase)
{
    const bool result = listDirectories(path, "", out, -1, depthLimit, withoutBase);
    clearExcludedDirectories();
    return result;
}

void addExcludedDirectory(const char* name)
{
    if (name)
        excludedDirectories().push_back(String(name));
}

bool isExcludedDirectory(const char* name)
{
    if (!name)
        return false;
    for (const String& excluded : excludedDirectories())
        if (std::strcmp(excluded.c_str(), name) == 0)
            return true;
    return false;
}

void clearExcludedDirectories()
{
    Vector<String>& list = excludedDirectories();
    while (!list.empty())
        list.pop_back();
}

bool renamePath(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    return ::rename(findSystemPath(from).c_str(), toSystemPath(to).c_str()) == 0;
}

bool deletePath(const char* path)
{
    if (!path)
        return false;
    std::string named = findSystemPath(path);
    while (named.size() > 1 && named.back() == '/')
        named.pop_back();
    struct stat info
    {
    };
    if (lstat(named.c_str(), &info) != 0)
        return false;
    return (S_ISDIR(info.st_mode) ? rmdir(named.c_str()) : unlink(named.c_str())) == 0;
}

void setPathExpander(PathExpander expander)
{
    gPathExpander = expander;
}

bool deleteDirectory(const char* given)
{
    if (!given)
        return false;
    if (isFile(given))
    {
        Log::warnLine("Cannot delete directory '%s' as it specifies a file.", given);
        return false;
    }
    char expanded[1024];
    const char* path = given;
    if (gPathExpander)
    {
        // A failed expansion leaves the path as given in the buffer.
        (void)gPathExpander(expanded, given);
        path = expanded;
    }
    // A link to a folder is removed as the link it is: followed, it would
    // empty its target, which lies outside the tree being deleted.
    std::string named = findSystemPath(path);
    while (named.size() > 1 && named.back() == '/')
        named.pop_back();
    struct stat linkInfo
    {
    };
    if (lstat(named.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
    {
        if (unlink(named.c_str()) != 0)
        {
            Log::warnLine("Could not delete directory '%s'.", path);
            return false;
        }
        return true;
    }

    Vector<InternedString> folders;
    if (!listDirectoryTree(path, folders, 0, false))
    {
        Log::warnLine("Could not retrieve sub-directories of '%s'.", path);
        return false;
    }
    for (std::uint32_t i = 0; i < folders.size(); ++i)
    {
        if (i == 0 && std::strcmp(folders[i].c_str(), path) == 0)
            continue;
        if (!deleteDirectory(folders[i].c_str()))
            return false;
    }

    Vector<FileInfo> files;
    if (!listFiles(path, files, 0))
    {
        Log::warnLine("Could not retrieve files for directory '%s'.", path);
        return false;
    }
    for (const FileInfo& file : files)
    {
        const std::string name = std::string(file.path.c_str()) + "/" + file.fileName.c_str();
        if (name.size() >= PATH_MAX || unlink(findSystemPath(name.c_str()).c_str()) != 0)
        {
            Log::warnLine("Could not delete file '%s'.", name.c_str());
            return false;
        }
    }

    // Links to folders (and dangling links) are neither files nor folders to
    // the listings; they are removed themselves, their targets untouched.
    const std::string folder = findSystemPath(path);
    {
        DirHandle listing(folder);
        Vector<String> links;
        while (dirent* entry = listing.dir ? readdir(listing.dir) : nullptr)
        {
            struct stat info
            {
            };
            const std::string entryPath = joinPath(folder, entry->d_name);
            if (!isDotEntry(entry->d_name) && lstat(entryPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                links.push_back(String(entryPath.c_str()));
        }
        for (const String& link : links)
        {
            if (unlink(link.c_str()) != 0)
            {
                Log::warnLine("Could not delete file '%s'.", link.c_str());
                return false;
            }
        }
    }

    if (std::strlen(path) >= PATH_MAX || rmdir(folder.c_str()) != 0)
    {
        Log::warnLine("Could not delete directory '%s'.", path);
        return false;
    }
    return true;
}

bool pathCopy(const char* source, const char* destination)
{
    if (!source || !destination)
        return false;
    if (isFile(source))
        return copyFile(findSystemPath(source), toSystemPath(destination));
    if (!isDirectory(source))
        return false;

    Vector<InternedString> folders;
    listDirectories(source, "", folders, -1, -1, false);
    clearExcludedDirectories();
    Vector<FileInfo> files;
    listFiles(source, files, -1);
    clearExcludedDirectories();

    const std::size_t sourceLength = std::strlen(source);
    // The part of a listed folder below the source, completed against the
    // destination, with a final '/'.
    auto destinationOf = [&](const char* folder)
    {
        const char* rest = "";
        if (strcasecmp(folder, source) != 0 && std::strlen(folder) > sourceLength)
            rest = folder + sourceLength + (folder[sourceLength] == '/' ? 1 : 0);
        std::string target = fullPathOf(rest, destination).c_str();
        if (target.empty())
            return target;
        for (char& c : target)
            if (c == '\\')
                c = '/';
        if (target.empty() || target.back() != '/')
            target += '/';
        return target;
    };

    for (const InternedString& folder : folders)
    {
        const std::string target = destinationOf(folder.c_str());
        if (target.empty())
            return false;
        createPath(target.c_str());
    }
    for (const FileInfo& file : files)
    {
        const std::string from = std::string(file.path.c_str()) + "/" + file.fileName.c_str();
        const std::string folder = destinationOf(file.path.c_str());
        if (folder.empty() ||
            !copyFile(findSystemPath(from.c_str()), toSystemPath((folder + file.fileName.c_str()).c_str())))
            return false;
    }
    return true;
}

bool createPath(const char* path)
{
    const std::string target = toSystemPath(path);
    for (std::size_t slash = target.find('/', 1); slash != std::string::npos;
         slash = target.find('/', slash + 1))
        mkdir(target.substr(0, slash).c_str(), 0777);
    return true;
}

bool getFileTimes(const char* path, FileTime* createTime, FileTime* modifyTime)
{
    if (!path)
        return false;
    const std::string target = findSystemPath(path);
    struct statx info
    {
    };
    if (statx(AT_FDCWD, target.c_str(), 0, STATX_BTIME | STATX_CTIME | STATX_MTIME, &info) != 0)
        return false;
    auto toSpec = [](const struct statx_timestamp& t) { return timespec{time_t(t.tv_sec), long(t.tv_nsec)}; };
    if (createTime)
        *createTime = toFileTime(toSpec((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime));
    if (modifyTime)
        *modifyTime = toFileTime(toSpec(info.stx_mtime));
    return true;
}

bool touchFile(const char* path)
{
    if (String::isEmpty(path))
        return false;
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    return utimensat(AT_FDCWD, findSystemPath(path).c_str(), times, 0) == 0;
}

std::int32_t compareModifiedTimes(const char* first, const char* second)
{
    FileTime firstTime = 0;
    if (!getFileTimes(first, nullptr, &firstTime))
        return Quenor::FS::compareModifiedTimes(Quenor::Path(first), Quenor::Path(second));
    FileTime secondTime = 0;
    if (!getFileTimes(second, nullptr, &secondTime))
        return -1;
    return firstTime > secondTime ? 1 : firstTime == secondTime ? 0 : -1;
}

std::uint32_t getFileSize(const char* path)
{
    if (String::isEmpty(path))
        return 0xFFFFFFFFu;
    struct stat info
    {
    };
    if (stat(findSystemPath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0xFFFFFFFFu;
    return std::uint32_t(info.st_size);
}

File::Status File::close()
{
    if (mHandle < 0)
        return mStatus = Closed;
    // The handle is given up even when the system refuses: the descriptor is
    // released either way, and a second close could end a file opened since.
    const int handle = mHandle;
    mHandle = -1;
    if (::close(handle) != 0)
    {
        switch (errno)
        {
        case ENOENT:
        case EMFILE:
        case EBADF:
        case EACCES:
        case EBUSY:
        case ENOSPC:
        case EDQUOT:
            return mStatus = IOError;
        default:
            return mStatus = UnknownError;
        }
    }
    return mStatus = Closed;
}
} // namespace Platform
