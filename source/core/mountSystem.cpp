// The mount system: root names to volumes, path completion against the
// current directory, and the path-level operations with their refusals.
#include "core/mountSystem.h"

#include <cstring>

#include "core/fileSystemChangeNotifier.h"
#include "core/log/log.h"
#include "core/process.h"
#include "core/redirectVolume.h"
#include "core/strings/stringFunctions.h"

namespace Quenor::FS
{
namespace
{
bool sameRoot(const String& a, const String& b)
{
    return a.equal(b, String::NoCase);
}

/// Appends with geometric growth: results of a large tree would otherwise
/// be copied again every sixteen entries.
void appendResult(Vector<String>& out, String&& text)
{
    if (out.size() == out.capacity())
        out.reserve(out.capacity() < 16 ? 16 : out.capacity() * 2);
    out.push_back(std::move(text));
}

/// A path holding only root and directory part.
Path rootAndDirectory(const String& root, const String& directory)
{
    Path dir;
    dir.setRoot(root);
    dir.setPath(directory);
    return dir;
}
} // namespace

// ---- Mounting --------------------------------------------------------------

MountSystem::~MountSystem() = default;

bool MountSystem::mountRedirect(const String& root, const Path& target)
{
    // The target is completed here, at mount time, so a later setCwd does not change where the
    // redirect leads.
    return mount(root, FileSystemRef(new FileSystemRedirect(this, makeAbsolute(target))));
}

bool MountSystem::mount(const String& root, FileSystemRef fs)
{
    // A root that is already mounted is not refused: the new volume goes behind the earlier ones.
    // Lookup in this class takes the first match, so the earlier mount keeps serving the root.
    mMountList.push_back(MountFS{root, String("/"), fs});
    return true;
}

bool MountSystem::unmountFileSystem(FileSystemRef fs)
{
    if (fs.isNull())
        return false;
    bool removed = false;
    // Volumes are compared by identity, so the volume goes from each root it was mounted on.
    // Counting down keeps the indices still to be visited valid after an erase.
    for (std::uint32_t i = mMountList.size(); i-- > 0;)
    {
        if (mMountList[i].fileSystem.getPointer() == fs.getPointer())
        {
            mMountList.erase(i);
            removed = true;
        }
    }
    return removed;
}

FileSystemRef MountSystem::unmountRoot(const String& root)
{
    FileSystemRef first = removeFirstMount(root);
    if (first.isNull())
        return first;
    // One root may carry several volumes. Each call takes one away until none is left; the caller
    // gets back only the one mounted first.
    while (!removeFirstMount(root).isNull())
    {
    }
    return first;
}

FileSystemRef MountSystem::removeFirstMount(const String& root)
{
    for (std::uint32_t i = 0; i < mMountList.size(); ++i)
    {
        if (sameRoot(mMountList[i].root, root))
        {
            // The reference is copied before the erase, since the list entry may hold the last
            // one.
            FileSystemRef fs = mMountList[i].fileSystem;
            mMountList.erase(i);
            return fs;
        }
    }
    return FileSystemRef();
}

FileSystemRef MountSystem::getFileSystem(const Path& path)
{
    for (const MountFS& mount : mMountList)
        if (sameRoot(mount.root, path.getRoot()))
            return mount.fileSystem;
    return FileSystemRef();
}

void MountSystem::log(const String& message)
{
    // The message goes through "%s" because it can contain a path, and a percent sign in it must
    // not be read as a format.
    Log::warnLine("%s", (String("MountSystem: ") + message).c_str());
}

// ---- Paths and nodes -------------------------------------------------------

namespace
{
/// The path with "." and ".." resolved inside its root: a ".." at the root
/// of the mount stays there, so no path names a file above a mounted folder.
Path confinedToRoot(Path path)
{
    String folder = path.getPath();
    // A final ".." reads as the name "." without extension ("." alone as nothing).
    const bool dotName = path.getFileName() == String(".") && path.getExtension().isEmpty();
    // The final ".." is moved into the folder part, so that it is resolved with the other segments
    // instead of staying behind as a file name.
    if (dotName)
        folder = Path::join(folder, '/', String(".."));
    const char* text = folder.c_str();
    // Paths without dot segments leave here unchanged. The test may also let through a folder name
    // that merely ends or begins with a dot; that costs a collapse but cuts nothing off.
    if (!dotName && !std::strstr(text, "./") && !std::strstr(text, "/.") && std::strcmp(text, ".") != 0 &&
        std::strcmp(text, "..") != 0)
        return path;
    // Remembered now, because the next step puts a slash in front of relative folders as well.
    // Example: "../x" becomes "/../x", loses its leading "/..", and ends as "x" again without a
    // slash. The fourth character is checked in the loop so that a folder such as "/..data" is not
    // cut.
    const bool anchored = text[0] == '/';
    String collapsed = Path::collapseRelativeSegments(String("/") + folder);
    // What is left over is a run of "/.." at the front: the root's parent is the root.
    while (std::strncmp(collapsed.c_str(), "/..", 3) == 0 &&
           (collapsed.c_str()[3] == '/' || collapsed.c_str()[3] == '\0'))
        collapsed = collapsed.substr(3);
    // A folder made only of parents is used up completely: "/.." becomes empty and then "/". A
    // relative ".." takes the same way, but loses the slash in the next step and ends empty.
    if (collapsed.isEmpty())
        collapsed = String("/");
    if (!anchored && collapsed.c_str()[0] == '/')
        collapsed = collapsed.substr(1);
    path.setPath(collapsed);
    if (dotName)
    {
        // The dot name now lives in the collapsed folder; left in place, it would be appended to
        // the result a second time.
        path.setFileName(String());
        path.setExtension(String());
    }
    return path;
}
} // namespace

Path MountSystem::makeAbsolute(const Path& path) const
{
    Path result = path;
    if (result.getRoot().isEmpty())
        result.setRoot(mCwd.getRoot());
    // The current directory belongs to one root. A relative path on another root is not joined to
    // it, and neither is a path that starts with a slash.
    if (!sameRoot(result.getRoot(), mCwd.getRoot()) || result.getPath().c_str()[0] == '/')
        return confinedToRoot(result);
    // With the current folder "/levels", the folder "maps" becomes "/levels/maps". Too many
    // parents, as in "../../x", leave "/../x" after the collapse, which confinedToRoot turns into
    // "/x". The file name is not touched.
    result.setPath(Path::collapseRelativeSegments(Path::join(mCwd.getPath(), '/', result.getPath())));
    return confinedToRoot(result);
}

FileNodeRef MountSystem::getFileNode(const Path& path)
{
    const Path absolute = makeAbsolute(path);
    FileSystemRef fs = getFileSystem(absolute);
    if (fs.isNull())
        return FileNodeRef();
    return fs->resolve(absolute);
}

FileSystemRef MountSystem::getFileSystemFor(const Path& path)
{
    return getFileSystem(makeAbsolute(path));
}

bool MountSystem::getFileAttributes(const Path& path, FileNodeInfo* info)
{
    FileNodeRef node = getFileNode(path);
    return !node.isNull() && node->getAttributes(info);
}

bool MountSystem::isFile(const Path& path)
{
    FileNodeInfo info;
    return getFileAttributes(path, &info) && (info.flags & NodeAttributes::File) != 0;
}

bool MountSystem::isDirectory(const Path& path, FileSystemRef fs)
{
    // With a volume given, the path goes to it as it stands, without completion against the
    // current directory or a root lookup.
    FileNodeRef node = fs.isNull() ? getFileNode(path) : fs->resolve(path);
    FileNodeInfo info;
    return !node.isNull() && node->getAttributes(&info) && (info.flags & NodeAttributes::Directory) != 0;
}

// The volume's own flag decides first and covers paths that do not exist yet. A path on no mounted
// volume, or a missing node on a writable one, gives false.
bool MountSystem::isReadOnly(const Path& path)
{
    FileSystemRef fs = getFileSystemFor(path);
    if (fs.isNull())
        return false;
    if (fs->isReadOnly())
        return true;
    FileNodeInfo info;
    return getFileAttributes(path, &info) && (info.flags & NodeAttributes::ReadOnly) != 0;
}

// ---- Creating, opening, removing -------------------------------------------

FileRef MountSystem::createFile(const Path& path)
{
    const Path absolute = makeAbsolute(path);
    FileSystemRef fs = getFileSystem(absolute);
    if (fs.isNull())
        return FileRef();
    if (fs->isReadOnly())
    {
        log(String::format("Cannot create file %s, filesystem is read-only", path.getFullPath().c_str()));
        return FileRef();
    }
    return asFile(fs->create(absolute, NodeAttributes::File));
}

DirectoryRef MountSystem::createDirectory(const Path& path, FileSystemRef fs)
{
    const Path absolute = makeAbsolute(path);
    // A volume passed in wins over the one the path's root would choose; the path handed to it is
    // still the absolute form.
    if (fs.isNull())
        fs = getFileSystem(absolute);
    if (fs.isNull())
        return DirectoryRef();
    if (fs->isReadOnly())
    {
        log(String::format("Cannot create directory %s, filesystem is read-only",
                           path.getFullPath().c_str()));
        return DirectoryRef();
    }
    return asDirectory(fs->create(absolute, NodeAttributes::Directory));
}

bool MountSystem::createPath(const Path& path, FileSystemRef fs)
{
    if (path.getPath().isEmpty())
        return true;
    // The prefixes come from the path as given; only the volume comes from
    // its absolute form.
    if (fs.isNull())
        fs = getFileSystem(makeAbsolute(path));
    // Only the directory part counts; a file name in the path is never created as a folder.
    // Testing the whole folder first spares the walk over its prefixes when it already exists.
    Path dir = rootAndDirectory(path.getRoot(), path.getPath());
    if (isDirectory(dir, fs))
        return true;

    dir.setPath(path.getPath().c_str()[0] == '/' ? String("/") : String());
    const std::uint32_t count = path.getDirectoryCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // For "a/b/c" this visits "a", "a/b" and "a/b/c" in turn, creating those that are missing.
        // If one fails, the folders made before it stay.
        dir.setPath(Path::collapseRelativeSegments(Path::join(dir.getPath(), '/', path.getDirectory(i))));
        if (isDirectory(dir, fs))
            continue;
        if (createDirectory(dir, fs).isNull())
            return false;
    }
    return true;
}

FileRef MountSystem::openFile(const Path& path, AccessMode mode)
{
    // Reading never creates anything: a missing volume gives null, and the rest is left to the
    // volume's openForReading. The other modes fall through and create the file when no node is
    // there.
    if (mode == AccessMode::Read)
    {
        const Path absolute = makeAbsolute(path);
        FileSystemRef fs = getFileSystem(absolute);
        return fs.isNull() ? FileRef() : fs->openForReading(absolute);
    }
    FileNodeRef node = getFileNode(path);
    if (!node.isNull())
    {
        FileRef file = asFile(node);
        // An existing node that is no file, or that will not open, gives null. A newly created
        // file is returned even if its open failed, so callers that write must check the status as
        // well as the reference.
        if (file.isNull() || !file->open(mode))
            return FileRef();
        return file;
    }
    FileRef file = createFile(path);
    if (!file.isNull())
        file->open(mode); // a failure shows in the file's status
    return file;
}

DirectoryRef MountSystem::openDirectory(const Path& path)
{
    DirectoryRef dir = asDirectory(getFileNode(path));
    if (!dir.isNull())
        dir->open(); // a failure shows in the directory's status
    return dir;
}

bool MountSystem::removePath(const Path& path)
{
    const Path absolute = makeAbsolute(path);
    FileSystemRef fs = getFileSystem(absolute);
    if (fs.isNull())
        return false;
    if (fs->isReadOnly())
    {
        log(String::format("Cannot remove path %s, filesystem is read-only", path.getFullPath().c_str()));
        return false;
    }
    return fs->remove(absolute);
}

bool MountSystem::renamePath(const Path& from, const Path& to)
{
    const Path absoluteFrom = makeAbsolute(from);
    const Path absoluteTo = makeAbsolute(to);
    FileSystemRef fromFs = getFileSystem(absoluteFrom);
    FileSystemRef toFs = getFileSystem(absoluteTo);
    if (fromFs.isNull() || toFs.isNull())
        return false;
    // The volumes are compared, not the root names, so two roots mounted on the same volume pass
    // this test.
    if (fromFs.getPointer() != toFs.getPointer())
    {
        log(String::format("Cannot rename path %s to a different filesystem", from.getFullPath().c_str()));
        return false;
    }
    if (fromFs->isReadOnly())
    {
        log(String::format("Cannot rename path %s; source or target filesystem is read-only",
                           from.getFullPath().c_str()));
        return false;
    }
    return fromFs->rename(absoluteFrom, absoluteTo);
}

bool MountSystem::setCwd(const Path& path)
{
    if (path.getPath().isEmpty())
        return false;
    // The file name is dropped and the folder is stored as given, without a check that it exists.
    // A path with an empty directory part was refused above and leaves the current directory
    // unchanged.
    mCwd = rootAndDirectory(path.getRoot(), path.getPath());
    return true;
}

void MountSystem::startFileChangeNotifications()
{
    for (const MountFS& mount : mMountList)
    {
        FileSystemChangeNotifier* notifier = mount.fileSystem->getChangeNotifier();
        // The same volume can be mounted on several roots and is then met several times; the
        // isActive test keeps it from being started twice. A volume may have no notifier at all.
        if (notifier && !notifier->isActive())
            notifier->startNotification();
    }
}

void MountSystem::stopFileChangeNotifications()
{
    for (const MountFS& mount : mMountList)
    {
        FileSystemChangeNotifier* notifier = mount.fileSystem->getChangeNotifier();
        if (notifier && notifier->isActive())
            notifier->stopNotification();
    }
}

// ---- Pattern search --------------------------------------------------------

std::int32_t MountSystem::findByPattern(const Path& base, const String& pattern, bool recursive,
                                        Vector<String>& out, bool includeDirectories, bool multiplePatterns)
{
    return findByPatternBase(base, pattern, recursive, out, includeDirectories, multiplePatterns);
}

std::int32_t MountSystem::findByPatternBase(const Path& base, const String& pattern, bool recursive,
                                            Vector<String>& out, bool includeDirectories,
                                            bool multiplePatterns)
{
    // A forced volume is set by VirtualMountSystem while it searches one mount at a time. The base
    // is then resolved in that volume alone, because the usual lookup would pick a single volume
    // for the root.
    if (mForcedFileSystem.isNull() && !base.isDirectory())
        return -1;

    DirectoryRef dir;
    if (!mForcedFileSystem.isNull())
    {
        dir = asDirectory(mForcedFileSystem->resolve(base));
        if (!dir.isNull())
            dir->open();
    }
    else
        dir = openDirectory(base);
    if (dir.isNull())
        return -1;

    // The marker carries the folder without its root. Each sub-folder walked adds its own, since
    // the flag is passed down.
    if (includeDirectories)
        appendResult(out, String("DIR:") + base.getPath());

    const String& basePath = base.getFullPath();
    Vector<String> subFolders;
    FileNodeInfo info;
    while (dir->read(&info))
    {
        // An entry must be one name below base: an empty name, or one that
        // holds a separator, would lead the walk back into base (or elsewhere)
        // and never end.
        const char* text = info.name.c_str();
        if (text[0] == '.' || text[0] == '\0' || std::strpbrk(text, "/\\"))
            continue;
        String name = info.name;
        // Entries that are links are listed but never walked through, so a
        // link loop cannot trap the search and it never leaves base's tree.
        if ((info.flags & NodeAttributes::Directory) != 0 && recursive)
        {
            // The slash makes Path read the last name as a folder when the walk goes down into it,
            // and it also shows in the result. The pattern is matched against info.name, which has
            // no slash.
            name += '/';
            if ((info.flags & NodeAttributes::Link) == 0)
                subFolders.push_back(Path::join(basePath, '/', name));
        }
        const bool matches = multiplePatterns ? matchAnyPattern(pattern.c_str(), info.name.c_str(), false)
                                              : matchWildcard(pattern.c_str(), info.name.c_str(), false);
        if (matches)
            appendResult(out, Path::join(basePath, '/', name));
    }
    // The listing is closed and its handle dropped before the sub-folders are walked, so a deep
    // tree does not keep one open listing per level.
    dir->close();
    dir = DirectoryRef();

    // The call goes through findByPattern, which VirtualMountSystem overrides. Its result is
    // ignored: a sub-folder that cannot be opened adds nothing and does not stop the search.
    // Matches of a folder come before those of its sub-folders.
    if (recursive)
        for (const String& sub : subFolders)
            findByPattern(Path(sub), pattern, true, out, includeDirectories, multiplePatterns);
    // This is the size of the whole list, including what the caller had in it before; it is not
    // the number of new matches.
    return static_cast<std::int32_t>(out.size());
}

// ---- The refinement --------------------------------------------------------

VirtualMountSystem::~VirtualMountSystem()
{
    mRootIndex.clear();
    mForcedFileSystem = FileSystemRef();
}

bool VirtualMountSystem::mount(const String& root, FileSystemRef fs)
{
    MountSystem::mount(root, fs);
    // The index repeats the base's mount list, grouped by root and in mount order. Both must
    // change together, since getFileSystem reads the index while the pattern search walks the
    // list.
    mRootIndex.findOrInsert(root.toLower())->value.push_back(fs);
    return true;
}

bool VirtualMountSystem::unmountFileSystem(FileSystemRef fs)
{
    if (!MountSystem::unmountFileSystem(fs))
        return false;
    // The volume is taken out of the list of each root. A list may end up empty while its key
    // stays, a case getFileSystem handles.
    for (auto& entry : mRootIndex)
    {
        Vector<FileSystemRef>& list = entry.value;
        for (std::uint32_t i = list.size(); i-- > 0;)
            if (list[i].getPointer() == fs.getPointer())
                list.erase(i);
    }
    return true;
}

FileSystemRef VirtualMountSystem::unmountRoot(const String& root)
{
    FileSystemRef first = MountSystem::unmountRoot(root);
    mRootIndex.erase(root);
    return first;
}

FileSystemRef VirtualMountSystem::removeFirstMount(const String& root)
{
    return MountSystem::removeFirstMount(root);
}

void VirtualMountSystem::log(const String& message)
{
    Log::warnLine("%s", (String("VirtualMountSystem: ") + message).c_str());
}

FileSystemRef VirtualMountSystem::getFileSystem(const Path& path)
{
    auto* entry = mRootIndex.find(path.getRoot());
    if (!entry)
        return FileSystemRef();
    const Vector<FileSystemRef>& list = entry->value;
    // A single mount is returned without asking whether it holds the path. Only layered roots pay
    // for the lookups below, which may resolve the path in each volume.
    if (list.size() == 1)
        return list[0];
    if (list.empty())
        return MountSystem::getFileSystem(path);

    // The latest mount that holds the file serves it; new files go to the first.
    String rel = Path::join(path.getPath(), '/', path.getFullFileName()).toLower();
    // The volumes are asked with a path that has neither root nor leading slash: folder "/maps"
    // and file "a.txt" give "maps/a.txt".
    if (rel.c_str()[0] == '/')
        rel = rel.substr(1);
    const Path relative(rel);
    for (std::uint32_t i = list.size(); i-- > 0;)
        if (!list[i]->resolve(relative).isNull())
            return list[i];
    return list[0];
}

std::int32_t VirtualMountSystem::findByPattern(const Path& base, const String& pattern, bool recursive,
                                               Vector<String>& out, bool includeDirectories,
                                               bool multiplePatterns)
{
    // The recursion in findByPatternBase comes back here for each sub-folder. While the flag is
    // set it stays in the forced volume; otherwise each sub-folder would start a new search over
    // all mounts.
    if (mInPatternSearch)
        return findByPatternBase(base, pattern, recursive, out, includeDirectories, multiplePatterns);

    mInPatternSearch = true;
    // The list is copied: a volume's listing must not see mounts change
    // under the walk.
    const Vector<MountFS> mounts = mMountList;
    for (const MountFS& mount : mounts)
    {
        if (!sameRoot(mount.root, base.getRoot()))
            continue;
        mForcedFileSystem = mount.fileSystem;
        // Results of all volumes on the root are appended in mount order without merging, so a
        // file present in two of them is listed twice. A volume that lacks the base folder adds
        // nothing, and its -1 is dropped: with an empty list the caller gets 0.
        findByPatternBase(base, pattern, recursive, out, includeDirectories, multiplePatterns);
        mForcedFileSystem = FileSystemRef();
    }
    mInPatternSearch = false;
    return static_cast<std::int32_t>(out.size());
}

VirtualMountSystem& getMountSystem()
{
    // The process object must outlive the mount system: notifiers leave the
    // process tick when their volumes go at exit.
    Process::get();
    // Built on the first call and destroyed at exit. Statics go in reverse order of their
    // construction, which is why the call above has to come first.
    static VirtualMountSystem sMountSystem;
    return sMountSystem;
}
} // namespace Quenor::FS
