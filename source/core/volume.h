// The virtual file system's contracts: a volume (FileSystem) turns an engine
// path into a node; a node is a File (opened, read, written, positioned) or a
// Directory (listed). Every concrete volume (native, memory, zip, redirect)
// implements these classes, and the mount system routes each path to one.
//
// Nodes and volumes are reference counted (StrongRef); the last release
// destroys them. Nothing throws: nodes report through results and getStatus,
// volumes through null and false. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/path.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/timeClass.h"

namespace Quenor::FS
{
class FileSystemChangeNotifier;

/// Bits of FileNodeInfo::flags. File and Directory also name the kind of
/// node a volume's create makes.
struct NodeAttributes
{
    enum : std::uint32_t
    {
        File = 0x01,
        Directory = 0x02,
        ReadOnly = 0x10,
        /// The node lives inside an archive.
        Archived = 0x20,
        /// The entry is a symbolic link (volumes that have links set it with
        /// File or Directory). Recursive walks list such an entry but never
        /// descend through it, so a link loop cannot trap them and a walk
        /// never leaves its tree.
        Link = 0x40,
    };
};

/// What getStatus reports.
enum class NodeStatus : std::uint32_t
{
    /// Open and usable (directories: listing may proceed).
    Open = 0,
    /// Not open; the state of every new node.
    Closed = 1,
    /// The last read returned fewer bytes than asked, or the listing ended.
    EndOfFile = 2,
    /// Any other failure, including a failed seek.
    UnknownError = 3,
    FileSystemFull = 4,
    NoSuchFile = 5,
    AccessDenied = 6,
    /// The operation is not allowed on this node.
    IllegalCall = 7,
    /// Another process holds the file.
    SharingViolation = 8,
};

/// How File::open opens. Where WriteAppend starts is the volume's choice.
enum class AccessMode : std::uint32_t
{
    Read = 0,
    Write = 1,
    ReadWrite = 2,
    WriteAppend = 3,
};

/// The origin of File::setPosition.
enum class SeekMode : std::uint32_t
{
    Begin = 0,
    Current = 1,
    End = 2,
};

/// Why a volume would not make or replace a file, for a writer to tell.
enum class WriteRefusal : std::uint32_t
{
    None = 0,
    /// A file, folder or link of that name is there already.
    NameTaken,
    /// A link leads the name out of the volume's folder, or nowhere.
    LeadsOutside,
    /// The volume, the folder or the file takes no writes.
    ReadOnly,
    /// The folder the file would go in does not exist.
    NoFolder,
    /// The disk (or the user's quota) has no room.
    DiskFull,
    /// A folder or another thing that is no plain file holds the name.
    NotAFile,
    /// Any other failure.
    Other,
};

/// The attribute record of a node (getAttributes) or a directory entry
/// (Directory::read). name is the node's full engine path for its own
/// attributes, the entry's plain name in a listing (the memory volume lists
/// full paths).
struct FileNodeInfo
{
    std::uint32_t flags = 0;
    String name;
    Time modifiedTime;
    Time lastAccessTime;
    std::uint64_t size = 0;
};

class FileBase : public StrongRefBase
{
};

class FileNode : public FileBase
{
public:
    /// The engine path the node was resolved or created under.
    virtual Path getName() const = 0;
    virtual NodeStatus getStatus() const = 0;
    /// Fills info; false when the node no longer exists or cannot be queried.
    virtual bool getAttributes(FileNodeInfo* info) = 0;
    /// From getAttributes; 0 when they cannot be read.
    virtual Time getModifiedTime();
    /// From getAttributes; 0 when unknown.
    virtual std::uint64_t getSize();
    /// The checksum cached until the modification time moves past the time
    /// it was computed; 0 when none can be computed (then the next call
    /// computes again).
    virtual std::uint32_t getChecksum();
    /// Computes the checksum of the content now (a CRC-32 for files); 0 means
    /// none. Directories return 0.
    virtual std::uint32_t calculateChecksum() = 0;

private:
    std::uint32_t mChecksum = 0;
    Time mLastChecksum;
};

class File : public FileNode
{
public:
    /// Read, write and the position calls do nothing and return 0 unless the
    /// status is Open or EndOfFile.
    virtual std::uint32_t getPosition() = 0;
    /// Returns the new position; success makes the status Open, failure
    /// UnknownError with a result of 0.
    virtual std::uint32_t setPosition(std::int32_t offset, SeekMode mode) = 0;
    /// Opening an open file closes it first. True with the status Open; on
    /// failure the status tells why.
    virtual bool open(AccessMode mode) = 0;
    /// The status becomes Closed; always true.
    virtual bool close() = 0;
    /// Bytes read; fewer than asked sets EndOfFile.
    virtual std::uint32_t read(void* buffer, std::uint32_t size) = 0;
    /// Bytes written.
    virtual std::uint32_t write(const void* buffer, std::uint32_t size) = 0;
};

class File;
using FileRef = StrongRef<File>;

class Directory : public FileNode
{
public:
    /// True when the folder exists (status Open); else false, NoSuchFile.
    virtual bool open() = 0;
    virtual bool close() = 0;
    /// The next entry; false at the end or when not open. "." and ".." are
    /// never returned.
    virtual bool read(FileNodeInfo* info) = 0;
    /// The entry of that plain name, opened for reading; null when it cannot
    /// be. A volume may open it through the folder it resolved (and checked)
    /// already, so that many files of one folder cost one resolution of it;
    /// an entry that is itself a link is resolved and checked as any path.
    /// This one opens the folder's path and the name through the mount system.
    virtual FileRef openEntry(const String& name);
};

using FileNodeRef = StrongRef<FileNode>;
using DirectoryRef = StrongRef<Directory>;

/// A volume. Paths handed to it are absolute engine paths (the mount system
/// completes them); it reads the directory part and file name and ignores
/// the root, which only selected it.
class FileSystem : public FileBase
{
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    /// Deletes the change notifier.
    ~FileSystem() override;

    /// The kind of volume ("Win32", "Mem", "Redirect", ...).
    virtual String getTypeName() const = 0;
    /// A new node for an existing file or folder; null when there is none.
    virtual FileNodeRef resolve(const Path& path) = 0;
    /// A new file (kind NodeAttributes::File) or a newly made folder (kind
    /// NodeAttributes::Directory); null on failure.
    virtual FileNodeRef create(const Path& path, std::uint32_t kind) = 0;
    /// Deletes a file or an empty folder.
    virtual bool remove(const Path& path) = 0;
    /// Renames within the volume.
    virtual bool rename(const Path& from, const Path& to) = 0;
    /// Puts the complete file temporary in the place of target (both in this
    /// volume) in one step: the new file takes the old one's permissions, a
    /// link at target keeps its place and the file it names is replaced, and
    /// a target without write permission is refused and left as it was.
    /// False when nothing was replaced (temporary is left for the caller).
    virtual bool replace(const Path& temporary, const Path& target) { return rename(temporary, target); }
    /// Makes a file that does not exist yet and opens it for writing; null
    /// when the name is taken or the file cannot be made, and then why, when
    /// why is given (a volume that tells why says nothing itself). A volume
    /// other processes share makes it in one step, so two callers never get
    /// the same file; the default checks and then creates.
    virtual FileRef createNewFile(const Path& path, WriteRefusal* why = nullptr);
    /// Why a file written whole could not be put at path (replace), as far
    /// as the volume can tell before anything is written: None when nothing
    /// stands in the way. Says nothing itself. The default knows a
    /// read-only volume and a read-only file.
    virtual WriteRefusal refusesReplacing(const Path& path);
    /// The volume's own (native) form of an engine path.
    virtual Path mapTo(const Path& path) = 0;
    /// The engine path of a native path under the volume; empty outside it.
    virtual Path mapFrom(const Path& path) = 0;

    /// May be null for volumes that cannot watch files.
    FileSystemChangeNotifier* getChangeNotifier() const { return mChangeNotifier; }
    bool isReadOnly() const { return mReadOnly; }

protected:
    /// Owned: deleted with the volume.
    FileSystemChangeNotifier* mChangeNotifier = nullptr;
    bool mReadOnly = false;
};

using FileSystemRef = StrongRef<FileSystem>;

/// The node as a file or directory, or null when it is the other kind.
inline FileRef asFile(const FileNodeRef& node)
{
    return FileRef(dynamic_cast<File*>(node.getPointer()));
}
inline DirectoryRef asDirectory(const FileNodeRef& node)
{
    return DirectoryRef(dynamic_cast<Directory*>(node.getPointer()));
}
} // namespace Quenor::FS
