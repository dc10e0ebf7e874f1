// One name space over many volumes. A path game:/scripts/main.cs names a root
// (game), a directory part and a file name; the mount system keeps the
// volumes mounted under each root name, completes relative paths against the
// current directory, picks the volume that serves a path and performs the
// path-level operations with their checks and messages. Root names ignore
// case. The process has one, a VirtualMountSystem (getMountSystem). Main
// thread only; refusals are console warnings and null or false results.
#pragma once

#include <cstdint>

#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "core/util/tVector.h"
#include "core/volume.h"

namespace Quenor::FS
{
class MountSystem
{
public:
    MountSystem() = default;
    MountSystem(const MountSystem&) = delete;
    MountSystem& operator=(const MountSystem&) = delete;
    virtual ~MountSystem();

    /// Makes every missing folder of the path's directory part, on fs when
    /// given (a volume no root serves), else on the path's own volume.
    virtual bool createPath(const Path& path, FileSystemRef fs = FileSystemRef());
    /// Mounts under root a redirect onto the absolute form of target.
    virtual bool mountRedirect(const String& root, const Path& target);
    /// Appends (root, fs); always true.
    virtual bool mount(const String& root, FileSystemRef fs);
    /// Removes every mount of fs; true when one went, false for null.
    virtual bool unmountFileSystem(FileSystemRef fs);
    /// Removes every mount of root; the first volume removed, or null.
    virtual FileSystemRef unmountRoot(const String& root);
    /// Appends the paths under base whose names match pattern (a tab-separated
    /// list with multiplePatterns); "DIR:" plus base's directory part first
    /// when includeDirectories. Sub-folders match with a '/' added. Returns
    /// the number of strings in out, or -1 when base cannot be listed.
    virtual std::int32_t findByPattern(const Path& base, const String& pattern, bool recursive,
                                       Vector<String>& out, bool includeDirectories = false,
                                       bool multiplePatterns = false);
    /// A console warning with this class's prefix.
    virtual void log(const String& message);
    /// Removes the first mount of root and returns its volume; null when none.
    virtual FileSystemRef removeFirstMount(const String& root);
    /// The volume that serves an absolute path; null when none.
    virtual FileSystemRef getFileSystem(const Path& path);

    /// path completed against the current directory: a path without root
    /// takes the cwd's root, and a relative directory part on the cwd's root
    /// is joined to the cwd's and collapsed. Other roots and absolute
    /// directory parts stay as given.
    Path makeAbsolute(const Path& path) const;
    FileNodeRef getFileNode(const Path& path);
    FileSystemRef getFileSystemFor(const Path& path);
    bool getFileAttributes(const Path& path, FileNodeInfo* info);
    bool isFile(const Path& path);
    /// With fs the path goes to fs as given; otherwise through getFileNode.
    bool isDirectory(const Path& path, FileSystemRef fs = FileSystemRef());
    bool isReadOnly(const Path& path);
    FileRef createFile(const Path& path);
    DirectoryRef createDirectory(const Path& path, FileSystemRef fs = FileSystemRef());
    /// An existing file opened with mode (null when that fails), or for a
    /// missing file and any mode but Read a new one, returned whatever its
    /// open reported (its status tells).
    FileRef openFile(const Path& path, AccessMode mode);
    /// The opened directory, whatever open reported; null when path is not one.
    DirectoryRef openDirectory(const Path& path);
    bool removePath(const Path& path);
    /// Only within one writable volume.
    bool renamePath(const Path& from, const Path& to);
    /// The cwd takes path's root and directory part; false when that part is empty.
    bool setCwd(const Path& path);
    const Path& getCwd() const { return mCwd; }
    /// The number of mounts, and the volume of each, in mount order.
    std::uint32_t getMountCount() const { return mMountList.size(); }
    FileSystemRef getMountedFileSystem(std::uint32_t index) const
    {
        return index < mMountList.size() ? mMountList[index].fileSystem : FileSystemRef();
    }
    /// Starts every mounted volume's notifier that is not running.
    void startFileChangeNotifications();
    /// Stops every running notifier; registrations are kept.
    void stopFileChangeNotifications();

protected:
    struct MountFS
    {
        /// As the caller gave it.
        String root;
        /// Always "/".
        String path;
        FileSystemRef fileSystem;
    };

    /// The base listing of one directory, recursing through the virtual slot.
    std::int32_t findByPatternBase(const Path& base, const String& pattern, bool recursive,
                                   Vector<String>& out, bool includeDirectories, bool multiplePatterns);

    /// In mount order.
    Vector<MountFS> mMountList;
    Path mCwd;
    /// Set only while the refinement runs a pattern search over one volume.
    FileSystemRef mForcedFileSystem;
};

/// The mount system the process uses: indexes the volumes of each root so
/// that a file several volumes hold is served by the latest mount, and new
/// files go to the first.
class VirtualMountSystem : public MountSystem
{
public:
    VirtualMountSystem() = default;
    ~VirtualMountSystem() override;

    bool mount(const String& root, FileSystemRef fs) override;
    bool unmountFileSystem(FileSystemRef fs) override;
    FileSystemRef unmountRoot(const String& root) override;
    /// Searches every volume of base's root in mount order (a file two
    /// volumes hold is listed twice); never -1.
    std::int32_t findByPattern(const Path& base, const String& pattern, bool recursive, Vector<String>& out,
                               bool includeDirectories = false, bool multiplePatterns = false) override;
    void log(const String& message) override;
    FileSystemRef removeFirstMount(const String& root) override;
    FileSystemRef getFileSystem(const Path& path) override;

private:
    /// Lower-cased keys; lookups ignore case.
    HashTable<String, Vector<FileSystemRef>, StringNoCaseKeyTraits> mRootIndex;
    bool mInPatternSearch = false;
};

/// The process's mount system, created on first use.
VirtualMountSystem& getMountSystem();
} // namespace Quenor::FS
