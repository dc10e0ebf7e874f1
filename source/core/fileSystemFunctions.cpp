// The engine-wide file-system calls over the process's mount system.
#include "core/fileSystemFunctions.h"

#include <new>
#include <strings.h>

#include "core/mountSystem.h"
#include "platform/platformPaths.h"
#include "platform/posixVolume.h"

namespace Quenor::FS
{
// ---- Forwarding ------------------------------------------------------------

FileRef openFile(const Path& path, AccessMode mode)
{
    return getMountSystem().openFile(path, mode);
}
bool removePath(const Path& path)
{
    return getMountSystem().removePath(path);
}
bool renamePath(const Path& from, const Path& to)
{
    return getMountSystem().renamePath(from, to);
}
bool mount(const String& root, FileSystemRef fs)
{
    return getMountSystem().mount(root, fs);
}
bool mountRedirect(const String& root, const Path& target)
{
    return getMountSystem().mountRedirect(root, target);
}
FileSystemRef unmount(const String& root)
{
    return getMountSystem().unmountRoot(root);
}
bool setCwd(const Path& path)
{
    return getMountSystem().setCwd(path);
}
Path getCwd()
{
    return getMountSystem().getCwd();
}
FileSystemRef getFileSystem(const Path& path)
{
    return getMountSystem().getFileSystemFor(path);
}
FileSystemRef getServingFileSystem(const Path& path)
{
    MountSystem& mounts = getMountSystem();
    const Path absolute = mounts.makeAbsolute(path);
    FileSystemRef fs = mounts.getFileSystem(absolute);
    // Only the drive root has this fallback, in either case of the letter; another root that is
    // not mounted stays null. The volume is not mounted here, so it lives through the returned
    // reference.
    if (fs.isNull() && strcasecmp(absolute.getRoot().c_str(), "c") == 0)
        fs = Platform::createNativeFS(String("C:/"));
    return fs;
}
Path nativeDrivePath(const char* name)
{
    char full[1024];
    // The null test must come before the first character is read. A name that makeFullPath cannot
    // complete within the buffer ends as an empty path, which getNativeNode turns into a null
    // node.
    if (!name || name[0] == '\0' || !Platform::makeFullPath(name, full, sizeof(full)))
        return Path();
    return Path(full);
}
FileNodeRef getNativeNode(const char* name)
{
    const Path path = nativeDrivePath(name);
    if (path.getFullPath().isEmpty())
        return FileNodeRef();
    // Asking the serving volume directly, not the mount system's getFileNode, lets this work
    // without a mounted drive root.
    const FileSystemRef fs = getServingFileSystem(path);
    return fs ? fs->resolve(path) : FileNodeRef();
}
FileRef openNativeFileForRead(const char* name)
{
    FileRef file = asFile(getNativeNode(name));
    return file && file->open(AccessMode::Read) ? file : FileRef();
}
FileNodeRef getFileNode(const Path& path)
{
    return getMountSystem().getFileNode(path);
}
bool getFileAttributes(const Path& path, FileNodeInfo* info)
{
    return getMountSystem().getFileAttributes(path, info);
}
bool isFile(const Path& path)
{
    return getMountSystem().isFile(path);
}
bool isDirectory(const Path& path)
{
    return getMountSystem().isDirectory(path);
}
bool isReadOnly(const Path& path)
{
    return getMountSystem().isReadOnly(path);
}
bool createPath(const Path& path)
{
    return getMountSystem().createPath(path);
}

std::int32_t findByPattern(const Path& base, const String& pattern, bool recursive, Vector<String>& out,
                           bool multiplePatterns)
{
    // The fixed false and multiplePatterns are neighbouring bools, so swapping them would compile
    // without complaint.
    return getMountSystem().findByPattern(base, pattern, recursive, out, false, multiplePatterns);
}

void startFileChangeNotifications()
{
    getMountSystem().startFileChangeNotifications();
}
void stopFileChangeNotifications()
{
    getMountSystem().stopFileChangeNotifications();
}

// ---- With logic of their own -----------------------------------------------

bool readFile(const Path& path, void*& buffer, std::uint32_t& size)
{
    // Cleared first, so that each early return below leaves the outputs in their failure state.
    buffer = nullptr;
    size = 0;
    FileRef file = openFile(path, AccessMode::Read);
    if (file.isNull())
        return false;
    const std::uint64_t fileSize = file->getSize();
    // Files are read whole into one 32-bit-sized buffer; larger ones cannot be.
    if (fileSize >= 0xFFFFFFFFull)
        return false;
    // The size was checked as 64 bits, so the cast loses nothing. The largest accepted length is
    // 0xFFFFFFFE, which leaves room for the extra byte without length + 1 wrapping to 0.
    const auto length = static_cast<std::uint32_t>(fileSize);
    if (length == 0)
        return true;
    // The nothrow form turns a lack of memory into a false result. The array is made of char, so a
    // caller holding the void pointer casts it back before delete[].
    auto* bytes = new (std::nothrow) char[length + 1];
    if (!bytes)
        return false;
    // A short read counts as failure; the outputs are still null and 0 because they are set only
    // after the whole content has arrived.
    if (file->read(bytes, length) < length)
    {
        delete[] bytes;
        return false;
    }
    bytes[length] = 0;
    buffer = bytes;
    size = length;
    return true;
}

bool getNativePath(const Path& path, Path& out)
{
    FileSystemRef fs = getMountSystem().getFileSystemFor(path);
    if (fs.isNull())
        return false;
    out = fs->mapTo(path);
    return true;
}

std::int32_t compareModifiedTimes(const Path& a, const Path& b)
{
    FileNodeInfo infoA;
    FileNodeInfo infoB;
    // Two unreadable files also give -1, not 0, so swapping the arguments does not always reverse
    // the sign.
    if (!getFileAttributes(a, &infoA) || !getFileAttributes(b, &infoB))
        return -1;
    if (infoA.modifiedTime < infoB.modifiedTime)
        return -1;
    return infoA.modifiedTime == infoB.modifiedTime ? 0 : 1;
}

bool isFileOrCompiled(const Path& path)
{
    if (isFile(path))
        return true;
    // The suffix goes behind the full text, extension included: main.cs is looked for as
    // main.cs.dso, not main.dso.
    return isFile(Path(path.getFullPath() + ".dso"));
}

namespace
{
bool isTaken(const Path& path)
{
    // Only a file takes a name; a folder of the same name does not count.
    return isFile(path);
}
} // namespace

String makeUniquePath(const char* folder, const char* name, const char* extension)
{
    Path path;
    path.setPath(Path::toForwardSlashes(String(folder)));
    path.setFileName(String(name));
    path.setExtension(String(extension));
    if (!isTaken(path))
        return path.getFullPath();

    const String baseName(name);
    // Each probe leaves its number in path, so path names the last candidate tried and not
    // necessarily the free one.
    auto numbered = [&](std::uint32_t n)
    {
        path.setFileName(String::format("%s%u", baseName.c_str(), n));
        return isTaken(path);
    };

    // The first number probed is 2. The bound on n stops the doubling at 0x80000000, since one
    // more step would wrap to 0.
    std::uint32_t n = 1;
    do
        n *= 2;
    while (numbered(n) && n < 0x80000000u);

    // low is a taken number, or 1, which is not probed; high is the number at which the doubling
    // stopped. With 2 to 5 taken, 2 and 4 are taken and 8 is free, so the search starts with 4 and
    // 8, tries 6 (free), then 5 (taken), and ends with high at 6.
    std::uint32_t low = n / 2;
    std::uint32_t high = n;
    while (high - low > 1)
    {
        const std::uint32_t mid = low + (high - low) / 2;
        if (numbered(mid))
            low = mid;
        else
            high = mid;
    }
    // The last probe may have been a taken number, 5 in that example, so the name is set again. No
    // file is created: until the caller creates one, another call gives the same path.
    path.setFileName(String::format("%s%u", baseName.c_str(), high));
    return path.getFullPath();
}
} // namespace Quenor::FS
