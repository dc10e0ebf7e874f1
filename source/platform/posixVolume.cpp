// Native volumes over POSIX files and folders.
#include "platform/posixVolume.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <typeinfo>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log/log.h"
#include "core/mountSystem.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/util/crc.h"
#include "platform/platformCommandLine.h"
#include "platform/platformFile.h"
#include "platform/posixFileSystemChangeNotifier.h"

namespace Quenor::Posix
{
namespace
{
std::string systemName(const String& nativeName)
{
    return Platform::findSystemPath(nativeName.c_str());
}

/// The name of a file that is made new, never opened: its folder found
/// without case as for any file, its own name as given. No folder is
/// searched for another file of that name in other letters, which a file
/// made with O_EXCL under a name of its own could not take anyway.
std::string newFileSystemName(const String& nativeName)
{
    const std::string given = nativeName.c_str();
    const std::size_t slash = given.find_last_of('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == given.size())
        return systemName(nativeName);
    const std::string folder = Platform::findSystemPath(given.substr(0, slash).c_str());
    return folder + given.substr(slash);
}

// An open file may be handed to another thread and freed there (a sound
// streams its file on the sound update thread). String counts the sharers of
// a buffer with a plain integer, and the paths files are resolved from share
// their parts with the caller's (the current directory's root, a mount's
// folder), so a file keeps texts of its own.
String unsharedText(const String& text)
{
    return String(text.c_str(), text.length());
}

Path unsharedPath(const Path& path)
{
    Path copy;
    copy.setRoot(unsharedText(path.getRoot()));
    copy.setPath(unsharedText(path.getPath()));
    copy.setFileName(unsharedText(path.getFileName()));
    copy.setExtension(unsharedText(path.getExtension()));
    return copy;
}

Time toTime(const timespec& time)
{
    // Seconds from 1601-01-01 to 1970-01-01, then file-time units (100 ns)
    // to the engine's 10 µs units counted from 0001-01-01.
    constexpr std::int64_t EpochDifference = 11644473600LL;
    constexpr std::int64_t FileTimeToEngine = 5049120960000000LL;
    const std::int64_t fileTime =
        (std::int64_t(time.tv_sec) + EpochDifference) * 10000000LL + time.tv_nsec / 100;
    return Time(fileTime / 100 + FileTimeToEngine);
}

// Attribute record of a native entry. Only regular files are File: devices,
// pipes and sockets are neither File nor Directory.
bool readAttributes(const std::string& path, FS::FileNodeInfo* info)
{
    struct stat linkInfo
    {
    };
    if (lstat(path.c_str(), &linkInfo) != 0)
        return false;
    struct stat target = linkInfo;
    if (S_ISLNK(linkInfo.st_mode) && stat(path.c_str(), &target) != 0)
        target = linkInfo;
    info->flags = 0;
    if (S_ISDIR(target.st_mode))
        info->flags |= FS::NodeAttributes::Directory;
    else if (S_ISREG(target.st_mode))
        info->flags |= FS::NodeAttributes::File;
    if (S_ISLNK(linkInfo.st_mode))
        info->flags |= FS::NodeAttributes::Link;
    if (access(path.c_str(), W_OK) != 0)
        info->flags |= FS::NodeAttributes::ReadOnly;
    info->modifiedTime = toTime(target.st_mtim);
    info->lastAccessTime = toTime(target.st_atim);
    info->size = std::uint64_t(target.st_size);
    return true;
}

FS::NodeStatus fileStatusFromError(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return FS::NodeStatus::NoSuchFile;
    case EACCES:
    case EPERM:
    case EROFS:
        return FS::NodeStatus::AccessDenied;
    case EBUSY:
    case ETXTBSY:
        return FS::NodeStatus::SharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FS::NodeStatus::FileSystemFull;
    default:
        return FS::NodeStatus::UnknownError;
    }
}

FS::NodeStatus directoryStatusFromError(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return FS::NodeStatus::NoSuchFile;
    case EACCES:
    case EPERM:
        return FS::NodeStatus::AccessDenied;
    case EBUSY:
        return FS::NodeStatus::SharingViolation;
    default:
        return FS::NodeStatus::UnknownError;
    }
}
/// path with every link resolved, also where its last components do not
/// exist yet (a file about to be made): the deepest existing folder
/// resolved, the missing names appended. Empty when that cannot be told: a
/// dangling link (it names a file anywhere), or ".." among the missing names.
std::string withLinksResolved(const std::string& path)
{
    if (char* real = realpath(path.c_str(), nullptr))
    {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    struct stat info
    {
    };
    if (errno != ENOENT || lstat(path.c_str(), &info) == 0)
        return std::string();
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "..")
        return std::string();
    const std::string parent =
        slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string base = withLinksResolved(parent);
    if (base.empty() || name.empty() || name == ".")
        return base;
    return base == "/" ? "/" + name : base + "/" + name;
}

/// Whether path is root or lies below it, by whole components.
bool liesWithin(const std::string& path, const std::string& root)
{
    if (root == "/" || path == root)
        return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

/// An absolute path with its "." and ".." parts and doubled '/' folded, as
/// text only (links are not looked at): where the name says it lies.
std::string foldedPath(const std::string& path)
{
    std::string folded;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
        {
            const std::size_t slash = folded.find_last_of('/');
            folded.resize(slash == std::string::npos ? 0 : slash);
        }
        else if (!part.empty() && part != ".")
            folded += "/" + part;
        start = end + 1;
    }
    return folded.empty() ? std::string("/") : folded;
}
} // namespace

// ---- Volume

PosixFileSystem::PosixFileSystem(const String& volume)
    : mVolume(Path::toForwardSlashes(volume)), mSystemRoot(Platform::toSystemPath(mVolume.c_str()))
{
    mChangeNotifier = new PosixFileSystemChangeNotifier(this);
}

String PosixFileSystem::getNativeName(const Path& path) const
{
    return Path::join(Path::join(mVolume, '/', path.getPath()), '/', path.getFullFileName());
}

bool PosixFileSystem::leadsOutside(const std::string& native) const
{
    return leadsOutsideOf(resolvedRoot(), native);
}

std::string PosixFileSystem::resolvedRoot() const
{
    // The drive's root is itself whatever links lie below it.
    if (mSystemRoot == "/")
        return mSystemRoot;
    return withLinksResolved(systemName(mVolume));
}

bool PosixFileSystem::leadsOutsideOf(const std::string& root, const std::string& native, bool quiet) const
{
    // A folder that is not there yet holds nothing a link could lead out of.
    if (root.empty())
        return false;
    if (root == "/")
        return leadsOutOfMountedFolder(native, quiet);
    const std::string resolved = withLinksResolved(native);
    if (!resolved.empty() && liesWithin(resolved, root))
        return false;
    if (!quiet)
        Log::errorLine("'%s' is refused: a link leads it out of '%s'", native.c_str(), root.c_str());
    return true;
}

bool PosixFileSystem::leadsOutOfMountedFolder(const std::string& native, bool quiet) const
{
    if (native.empty() || native[0] != '/')
        return false;
    // A name with no link, "." or ".." on its way lies where it says, and so
    // does every folder it names on the way: no link leads it out of one.
    if (withLinksResolved(native) == native)
        return false;
    const std::string named = foldedPath(native);
    const FS::MountSystem& mounts = FS::getMountSystem();
    for (std::uint32_t i = 0; i < mounts.getMountCount(); ++i)
    {
        const FS::FileSystemRef mounted = mounts.getMountedFileSystem(i);
        const auto* volume = dynamic_cast<const PosixFileSystem*>(mounted.getPointer());
        if (!volume || volume == this)
            continue;
        // The folder as its volume names it and as its links resolve: a
        // name may reach it either way.
        const std::string system = systemName(volume->mVolume);
        const std::string folder = foldedPath(system);
        const std::string resolved = withLinksResolved(system);
        if (folder == "/" || resolved == "/" || resolved.empty())
            continue;
        if ((liesWithin(named, folder) || liesWithin(named, resolved)) &&
            volume->leadsOutsideOf(resolved, native, quiet))
            return true;
    }
    return false;
}

FS::FileNodeRef PosixFileSystem::resolve(const Path& path)
{
    const String native = getNativeName(path);
    struct stat info
    {
    };
    const std::string system = systemName(native);
    if (stat(system.c_str(), &info) != 0 || leadsOutside(system))
        return FS::FileNodeRef();
    if (S_ISREG(info.st_mode))
        return FS::FileNodeRef(new PosixFile(path, native));
    if (S_ISDIR(info.st_mode))
        return FS::FileNodeRef(new PosixDirectory(path, native));
    return FS::FileNodeRef();
}

FS::FileRef PosixFileSystem::openForReading(const Path& path)
{
    // The drive's volume holds names of other volumes' folders to their
    // checks, and a volume made from this one may serve names its own way
    // (its resolve): their names always go the general way.
    const std::string& root = mSystemRoot;
    if (root == "/" && typeid(*this) == typeid(PosixFileSystem))
        return openByPlainName(path);
    if (root.empty() || root == "/" || typeid(*this) != typeid(PosixFileSystem))
        return FileSystem::openForReading(path);
    const String& folders = path.getPath();
    const String name = path.getFullFileName();
    const char* fileName = name.c_str();
    if (fileName[0] == '\0' || std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0 ||
        std::strpbrk(fileName, "/\\"))
        return FileSystem::openForReading(path);
    // The volume's own folder may be reached through links: they are what
    // the volume is, and its link check resolves them too. It is opened as
    // a folder only to go down from it: a file right in it is opened by its
    // whole name, which follows the same links and no others.
    int folder = -1;
    const char* at = folders.c_str();
    char part[NAME_MAX + 1];
    bool plain = true;
    while (plain && *at)
    {
        const char* end = std::strchr(at, '/');
        const std::size_t length = end ? std::size_t(end - at) : std::strlen(at);
        if (length > NAME_MAX || std::memchr(at, '\\', length) ||
            (length == 1 && at[0] == '.') || (length == 2 && at[0] == '.' && at[1] == '.'))
            plain = false;
        else if (length > 0)
        {
            if (folder < 0 && (folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0)
                return FileSystem::openForReading(path);
            std::memcpy(part, at, length);
            part[length] = '\0';
            // A link in a folder's place fails here, as not a folder.
            const int inner = ::openat(folder, part, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = inner;
            plain = folder >= 0;
        }
        at += length;
        if (*at == '/')
            ++at;
    }
    if (!plain)
    {
        if (folder >= 0)
            ::close(folder);
        return FileSystem::openForReading(path);
    }
    auto* file = new PosixFile(path, getNativeName(path));
    FS::FileRef held(file);
    int error = 0;
    if (folder >= 0)
    {
        error = file->openInFolder(folder, fileName);
        ::close(folder);
    }
    else
        error = file->openInFolder(AT_FDCWD, (root + "/" + fileName).c_str());
    // A link, a name in other letters, a device or a pipe: as any path is.
    return error == 0 ? held : FileSystem::openForReading(path);
}

FS::FileRef PosixFileSystem::openByPlainName(const Path& path)
{
    // A full name with no link, ".", ".." or doubled '/' on its way lies
    // where it says, and so does every folder it names: no link leads it
    // out of a mounted folder, and the general way's check of every mounted
    // folder has nothing to find. The system refuses the open when a link
    // is on the way; that name, one in other letters, anything but a
    // regular file, or a system without that refusal, goes the general way.
    const String native = getNativeName(path);
    const std::string system = Platform::toSystemPath(native.c_str());
    if (system.size() < 2 || system[0] != '/' || system.back() == '/' || system.find("//") != std::string::npos ||
        system.find("/./") != std::string::npos || system.find("/../") != std::string::npos ||
        system.ends_with("/.") || system.ends_with("/.."))
        return FileSystem::openForReading(path);
    auto* file = new PosixFile(path, native);
    FS::FileRef held(file);
    return file->openWithoutLinks(system.c_str()) == 0 ? held : FileSystem::openForReading(path);
}

FS::FileNodeRef PosixFileSystem::create(const Path& path, std::uint32_t kind)
{
    const String native = getNativeName(path);
    if (leadsOutside(systemName(native)))
        return FS::FileNodeRef();
    if (kind == FS::NodeAttributes::File)
        return FS::FileNodeRef(new PosixFile(path, native));
    if (kind == FS::NodeAttributes::Directory && mkdir(systemName(native).c_str(), 0777) == 0)
        return FS::FileNodeRef(new PosixDirectory(path, native));
    return FS::FileNodeRef();
}

namespace
{
FS::WriteRefusal refusalFromError(int error)
{
    switch (error)
    {
    case EEXIST:
    case ELOOP: // a link at the name, which O_NOFOLLOW does not open
        return FS::WriteRefusal::NameTaken;
    case ENOENT:
    case ENOTDIR:
        return FS::WriteRefusal::NoFolder;
    case EACCES:
    case EPERM:
    case EROFS:
        return FS::WriteRefusal::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return FS::WriteRefusal::DiskFull;
    default:
        return FS::WriteRefusal::Other;
    }
}
} // namespace

FS::FileRef PosixFileSystem::createNewFile(const Path& path, FS::WriteRefusal* why)
{
    if (why)
        *why = FS::WriteRefusal::None;
    if (leadsOutsideOf(resolvedRoot(), newFileSystemName(getNativeName(path)), why != nullptr))
    {
        if (why)
            *why = FS::WriteRefusal::LeadsOutside;
        return FS::FileRef();
    }
    auto* file = new PosixFile(path, getNativeName(path));
    FS::FileRef held(file);
    int error = 0;
    if (file->openNew(&error))
        return held;
    if (why)
        *why = refusalFromError(error);
    return FS::FileRef();
}

FS::WriteRefusal PosixFileSystem::refusesReplacing(const Path& path)
{
    if (isReadOnly())
        return FS::WriteRefusal::ReadOnly;
    const std::string named = systemName(getNativeName(path));
    if (leadsOutsideOf(resolvedRoot(), named, true))
        return FS::WriteRefusal::LeadsOutside;
    struct stat info
    {
    };
    if (stat(named.c_str(), &info) != 0)
        return FS::WriteRefusal::None;
    if (!S_ISREG(info.st_mode))
        return FS::WriteRefusal::NotAFile;
    // As replace judges it: no write bit for anyone is read-only for root too.
    if ((info.st_mode & 0222) == 0 || access(named.c_str(), W_OK) != 0)
        return FS::WriteRefusal::ReadOnly;
    return FS::WriteRefusal::None;
}

bool PosixFileSystem::remove(const Path& path)
{
    const std::string native = systemName(getNativeName(path));
    struct stat info
    {
    };
    // A link itself may go; what it names must lie inside.
    if (lstat(native.c_str(), &info) != 0 ||
        leadsOutside(S_ISLNK(info.st_mode) ? native.substr(0, native.find_last_of('/') + 1) : native))
        return false;
    return S_ISDIR(info.st_mode) ? rmdir(native.c_str()) == 0 : unlink(native.c_str()) == 0;
}

bool PosixFileSystem::rename(const Path& from, const Path& to)
{
    const std::string source = systemName(getNativeName(from));
    const std::string target = systemName(getNativeName(to));
    const std::string root = resolvedRoot();
    return !leadsOutsideOf(root, source) && !leadsOutsideOf(root, target) &&
           ::rename(source.c_str(), target.c_str()) == 0;
}

namespace
{
/// Copies the file from into a file to that does not exist yet (never
/// through a link), every write checked; to is removed again on failure.
bool copyNativeFile(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0 && Platform::copyFileData(in, out);
    ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (!ok && out >= 0)
        unlink(to.c_str());
    return ok;
}
} // namespace

bool PosixFileSystem::replace(const Path& temporary, const Path& target)
{
    const std::string written = systemName(getNativeName(temporary));
    const std::string named = systemName(getNativeName(target));
    // Through a link, the file it names is replaced: only one inside.
    const std::string root = resolvedRoot();
    if (leadsOutsideOf(root, written) || leadsOutsideOf(root, named))
        return false;
    std::string destination = named;
    // What the name itself is tells of the old file too, unless it is a link.
    struct stat old
    {
    };
    bool existed = lstat(named.c_str(), &old) == 0;
    if (existed && S_ISLNK(old.st_mode))
    {
        char* resolved = realpath(named.c_str(), nullptr);
        if (!resolved)
            return false; // a dangling link names no file to replace
        destination = resolved;
        std::free(resolved);
        existed = stat(destination.c_str(), &old) == 0;
    }
    if (existed && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0))
        return false;

    // Through a link the new file is made beside the file it names, so that
    // the rename stays within one folder (and one file system).
    std::string incoming = written;
    if (destination != named)
    {
        // A name of this writer's own: another process may be replacing the
        // same file at this moment.
        static unsigned sCopies = 0;
        bool copied = false;
        for (int attempt = 0; attempt < 8 && !copied; ++attempt)
        {
            char suffix[48];
            std::snprintf(suffix, sizeof(suffix), ".%d.%u.saving", int(getpid()), ++sCopies);
            incoming = destination + suffix;
            copied = copyNativeFile(written, incoming);
            if (!copied && errno != EEXIST)
                return false;
        }
        if (!copied)
            return false;
    }
    // The new file takes the old one's mode and owner, through a handle of
    // its own so that no link put in its place is followed, and reaches the
    // disk before the rename: renamed unsynced, a power cut could leave an
    // empty file where the player's good save stood.
    const int handle = open(incoming.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    bool ok = handle >= 0;
    if (ok && existed)
    {
        ok = fchmod(handle, old.st_mode & 07777) == 0;
        // Only root may give a file away; anyone else keeps their own.
        if (ok && (old.st_uid != geteuid() || old.st_gid != getegid()))
            (void)!fchown(handle, old.st_uid, old.st_gid);
    }
    if (ok)
        ok = fsync(handle) == 0;
    if (handle >= 0 && ::close(handle) != 0)
        ok = false;
    ok = ok && ::rename(incoming.c_str(), destination.c_str()) == 0;
    if (!ok && incoming != written)
        unlink(incoming.c_str());
    if (ok && incoming != written)
        unlink(written.c_str());
    return ok;
}

Path PosixFileSystem::mapTo(const Path& path)
{
    return Path(getNativeName(path));
}

Path PosixFileSystem::mapFrom(const Path& path)
{
    // A volume's final '/' ("C:/") belongs to the rest, which stays absolute.
    std::uint32_t length = mVolume.length();
    if (length > 0 && mVolume.c_str()[length - 1] == '/')
        --length;
    const String& text = path.getFullPath();
    if (text.length() < length || strncasecmp(text.c_str(), mVolume.c_str(), length) != 0)
        return Path();
    // Whole components only: /x/demoX is not inside the volume /x/demo.
    if (text.length() > length && text.c_str()[length] != '/')
        return Path();
    return Path(text.substr(length));
}

// ---- Files

PosixFile::PosixFile(const Path& path, const String& nativeName)
    : mPath(unsharedPath(path)), mNativeName(unsharedText(nativeName))
{
}

PosixFile::~PosixFile()
{
    close();
}

bool PosixFile::getAttributes(FS::FileNodeInfo* info)
{
    if (!info || !readAttributes(systemName(mNativeName), info))
        return false;
    info->name = mPath.getFullPath();
    return true;
}

std::uint64_t PosixFile::getSize()
{
    // Open, at its end or not: the handle tells, with no path looked up again.
    if (mHandle >= 0 && mSizeAtOpen >= 0)
        return std::uint64_t(mSizeAtOpen);
    if (mHandle >= 0)
    {
        struct stat info
        {
        };
        return fstat(mHandle, &info) == 0 ? std::uint64_t(info.st_size) : 0;
    }
    FS::FileNodeInfo info;
    return getAttributes(&info) ? info.size : 0;
}

std::uint32_t PosixFile::calculateChecksum()
{
    constexpr std::uint32_t BlockSize = 4194304;
    if (!open(FS::AccessMode::Read))
        return 0;
    std::uint64_t remaining = getSize();
    FrameScratchTemp<std::uint8_t> block(BlockSize);
    std::uint32_t crc = 0xFFFFFFFF;
    while (remaining > 0)
    {
        const std::uint32_t count = remaining < BlockSize ? std::uint32_t(remaining) : BlockSize;
        if (read(block, count) != count)
        {
            close();
            return 0;
        }
        crc = calculateCrc32(block, count, crc);
        remaining -= count;
    }
    close();
    return crc;
}

std::uint32_t PosixFile::getPosition()
{
    if (!isUsable())
        return 0;
    const off_t position = lseek(mHandle, 0, SEEK_CUR);
    return position < 0 ? 0 : std::uint32_t(position);
}

std::uint32_t PosixFile::setPosition(std::int32_t offset, FS::SeekMode mode)
{
    if (!isUsable())
        return 0;
    mSizeAtOpen = -1;
    const int whence = mode == FS::SeekMode::Current ? SEEK_CUR
                       : mode == FS::SeekMode::End   ? SEEK_END
                                                     : SEEK_SET;
    const off_t position = lseek(mHandle, offset, whence);
    if (position < 0)
    {
        mStatus = FS::NodeStatus::UnknownError;
        return 0;
    }
    mStatus = FS::NodeStatus::Open;
    return std::uint32_t(position);
}

bool PosixFile::open(FS::AccessMode mode)
{
    close();
    int flags = O_CLOEXEC;
    switch (mode)
    {
    case FS::AccessMode::Read:
        flags |= O_RDONLY;
        break;
    case FS::AccessMode::Write:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case FS::AccessMode::ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    case FS::AccessMode::WriteAppend:
        flags |= O_WRONLY | O_CREAT;
        break;
    default:
        mStatus = FS::NodeStatus::IllegalCall;
        return false;
    }
    const std::string native = systemName(mNativeName);
    mHandle = ::open(native.c_str(), flags, 0666);
    if (mHandle < 0)
    {
        mStatus = fileStatusFromError(errno);
        return false;
    }
    struct stat info
    {
    };
    if (fstat(mHandle, &info) == 0 && S_ISDIR(info.st_mode))
    {
        ::close(mHandle);
        mHandle = -1;
        mStatus = FS::NodeStatus::AccessDenied;
        return false;
    }
    // As a file opened in its folder: the size just found stands until
    // the file is read.
    if (mode == FS::AccessMode::Read && S_ISREG(info.st_mode))
        mSizeAtOpen = std::int64_t(info.st_size);
    if (mode == FS::AccessMode::WriteAppend)
        lseek(mHandle, 0, SEEK_END);
    mStatus = FS::NodeStatus::Open;
    return true;
}

bool PosixFile::openNew(int* error)
{
    close();
    mHandle = ::open(newFileSystemName(mNativeName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0666);
    if (mHandle < 0)
    {
        if (error)
            *error = errno;
        mStatus = fileStatusFromError(errno);
        return false;
    }
    mStatus = FS::NodeStatus::Open;
    return true;
}

int PosixFile::openInFolder(int folder, const char* name)
{
    close();
    // Not blocking: a pipe put in the file's place must not hang the reader.
    return takeOpened(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

int PosixFile::openWithoutLinks(const char* name)
{
    close();
    open_how how{};
    how.flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return takeOpened(int(::syscall(SYS_openat2, AT_FDCWD, name, &how, sizeof(how))));
}

int PosixFile::takeOpened(int handle)
{
    mHandle = handle;
    if (mHandle < 0)
    {
        const int error = errno;
        mStatus = fileStatusFromError(error);
        return error;
    }
    struct stat info
    {
    };
    if (fstat(mHandle, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(mHandle);
        mHandle = -1;
        mStatus = FS::NodeStatus::AccessDenied;
        return EISDIR;
    }
    // Asked for at once by readers that take the whole file: the size just
    // found stands for it until the file is read.
    mSizeAtOpen = std::int64_t(info.st_size);
    mStatus = FS::NodeStatus::Open;
    return 0;
}

bool PosixFile::close()
{
    // A failed close may be the first report of written data that did not
    // reach the disk.
    const bool closed = mHandle < 0 || ::close(mHandle) == 0;
    mHandle = -1;
    mSizeAtOpen = -1;
    mStatus = FS::NodeStatus::Closed;
    return closed;
}

std::uint32_t PosixFile::read(void* buffer, std::uint32_t size)
{
    if (!isUsable())
        return 0;
    mSizeAtOpen = -1;
    std::uint32_t done = 0;
    while (done < size)
    {
        const ssize_t got = ::read(mHandle, static_cast<char*>(buffer) + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            mStatus = fileStatusFromError(errno);
            return done;
        }
        if (got == 0)
            break;
        done += std::uint32_t(got);
    }
    if (done < size)
        mStatus = FS::NodeStatus::EndOfFile;
    return done;
}

std::uint32_t PosixFile::write(const void* buffer, std::uint32_t size)
{
    if (!isUsable() || size == 0)
        return 0;
    std::uint32_t done = 0;
    while (done < size)
    {
        const ssize_t put = ::write(mHandle, static_cast<const char*>(buffer) + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
        {
            mStatus = put < 0 ? fileStatusFromError(errno) : FS::NodeStatus::UnknownError;
            break;
        }
        done += std::uint32_t(put);
    }
    return done;
}

// ---- Directories

PosixDirectory::PosixDirectory(const Path& path, const String& nativeName)
    : mPath(path), mNativeName(nativeName)
{
}

PosixDirectory::~PosixDirectory()
{
    close();
}

bool PosixDirectory::getAttributes(FS::FileNodeInfo* info)
{
    if (!info)
        return false;
    if (!readAttributes(systemName(mNativeName), info))
    {
        mStatus = directoryStatusFromError(errno);
        return false;
    }
    info->name = mPath.getFullPath();
    return true;
}

bool PosixDirectory::open()
{
    struct stat info
    {
    };
    if (stat(systemName(mNativeName).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    {
        mStatus = FS::NodeStatus::Open;
        return true;
    }
    mStatus = FS::NodeStatus::NoSuchFile;
    return false;
}

bool PosixDirectory::close()
{
    if (!mHandle)
        return false;
    closedir(mHandle);
    mHandle = nullptr;
    return true;
}

bool PosixDirectory::read(FS::FileNodeInfo* info)
{
    if (mStatus != FS::NodeStatus::Open || !info)
        return false;
    // The folder's name on the system is looked up once a listing.
    if (!mHandle)
        mSystemName = systemName(mNativeName);
    const std::string& folder = mSystemName;
    if (!mHandle)
    {
        mHandle = opendir(folder.c_str());
        if (!mHandle)
        {
            mStatus = directoryStatusFromError(errno);
            return false;
        }
    }
    for (;;)
    {
        errno = 0;
        const dirent* entry = readdir(mHandle);
        if (!entry)
        {
            mStatus = errno == 0 ? FS::NodeStatus::EndOfFile : directoryStatusFromError(errno);
            return false;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string entryPath =
            folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        if (!readAttributes(entryPath, info))
            continue; // vanished since it was listed
        info->name = String(name);
        return true;
    }
}
FS::FileRef PosixDirectory::openEntry(const String& name)
{
    const char* text = name.c_str();
    if (mStatus == FS::NodeStatus::Closed || text[0] == '\0' || std::strcmp(text, ".") == 0 ||
        std::strcmp(text, "..") == 0 || std::strchr(text, '/'))
        return Directory::openEntry(name);
    if (!mHandle)
    {
        mSystemName = systemName(mNativeName);
        mHandle = opendir(mSystemName.c_str());
    }
    if (!mHandle)
        return FS::FileRef();
    auto* file =
        new PosixFile(Path(Path::join(mPath.getFullPath(), '/', name)), Path::join(mNativeName, '/', name));
    FS::FileRef held(file);
    const int error = file->openInFolder(dirfd(mHandle), text);
    if (error == 0)
        return held;
    // A link may lead anywhere: it is resolved, and checked, as any path is.
    return error == ELOOP ? Directory::openEntry(name) : FS::FileRef();
}
} // namespace Quenor::Posix

namespace Platform
{
Quenor::FS::FileSystemRef createNativeFS(const String& volume)
{
    return Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(volume));
}

bool mountDrives()
{
    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    mounts.mount(String("C"), createNativeFS(String("C:/")));

    char buffer[4097];
    if (getcwd(buffer, sizeof(buffer)))
    {
        Quenor::Path cwd(String("C:") + buffer + "/");
        if (!cwd.getPath().isEmpty())
            mounts.setCwd(cwd);
    }
    return true;
}

String getStartupDirectory()
{
    const std::string path = Platform::runningExecutablePath();
    const std::size_t slash = path.rfind('/');
    return String(slash == std::string::npos ? path.c_str() : path.substr(0, slash).c_str());
}

bool verifyWriteAccess(const Quenor::Path& folder)
{
    const std::string test = toSystemPath((folder.getFullPath() + "/quenor_writetest.tmp").c_str());
    unlink(test.c_str());
    const std::uint32_t written = std::uint32_t(std::time(nullptr));
    // O_NOFOLLOW: a link planted under the name is not written through.
    int handle = open(test.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    const bool wrote = ::write(handle, &written, sizeof(written)) == ssize_t(sizeof(written));
    const bool closed = ::close(handle) == 0;
    if (!wrote || !closed)
    {
        unlink(test.c_str());
        return false;
    }
    handle = open(test.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
    {
        unlink(test.c_str());
        return false;
    }
    std::uint32_t read = 0;
    const bool gotBytes = ::read(handle, &read, sizeof(read)) == ssize_t(sizeof(read));
    ::close(handle);
    unlink(test.c_str());
    return gotBytes && read == written;
}
} // namespace Platform
