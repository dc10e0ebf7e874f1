// The native volume: a folder of the operating system served through the
// virtual file system's interfaces, with its file and directory nodes, and
// the platform calls that mount the drives and the start-up folder.
//
// The drive model maps "c:" (root "C") to "/". A volume's native path is its
// folder joined with the engine path's directories and file name (the root
// only selected the volume). A name missing exactly is resolved without
// regard to case. Nodes report failures through getStatus; volumes through
// null and false. Main thread only.
#pragma once

#include <cstdint>
#include <dirent.h>
#include <string>

#include "core/volume.h"

namespace Quenor::Posix
{
class PosixFileSystem : public FS::FileSystem
{
public:
    /// volume: the native folder, '/' separators ("C:/" for the drive, a
    /// game folder without a final '/'). Owns a change notifier.
    explicit PosixFileSystem(const String& volume);

    /// "Win32": the name other code and scripts know native volumes by.
    String getTypeName() const override { return String("Win32"); }
    /// A file node for a regular file, a directory node for a folder, else null.
    FS::FileNodeRef resolve(const Path& path) override;
    /// A name of plain folders under the volume's folder, and a regular file
    /// there, is opened folder by folder from the volume's folder without
    /// following any link, so that nothing on the way needs resolving or
    /// checking; a link on the way, a name to find without case, "." or
    /// ".." and anything else go through resolve and its link check, as do
    /// all names of a volume derived from this one. The drive's volume opens
    /// a whole name with no link on its way at once, and any other name
    /// through resolve.
    FS::FileRef openForReading(const Path& path) override;
    /// A File node touches nothing (opening for writing creates the file);
    /// a Directory is made on the spot. Null for other kinds and failures.
    FS::FileNodeRef create(const Path& path, std::uint32_t kind) override;
    /// A file, or an empty folder.
    bool remove(const Path& path) override;
    bool rename(const Path& from, const Path& to) override;
    /// The new file reaches the disk (fsync) before the rename and takes the
    /// old one's mode and owner; a link's target is replaced through a copy
    /// beside it. A target without any write permission bit is refused, for
    /// every user (root included).
    bool replace(const Path& temporary, const Path& target) override;
    /// Created with O_EXCL, never through a link.
    FS::FileRef createNewFile(const Path& path, FS::WriteRefusal* why = nullptr) override;
    /// A link leading out (or dangling), a target without any write
    /// permission bit (which replace refuses), a folder at the name.
    FS::WriteRefusal refusesReplacing(const Path& path) override;
    /// The native path as a Path.
    Path mapTo(const Path& path) override;
    /// The rest of path after the volume's folder (matched without case, by
    /// whole components); an empty Path outside the volume.
    Path mapFrom(const Path& path) override;

    const String& getVolume() const { return mVolume; }
    /// The native name of an engine path, '/' separators, drive kept.
    String getNativeName(const Path& path) const;
    /// Whether a native path, its links resolved, lies outside the volume's
    /// folder (its links resolved too), or cannot be told to lie inside (a
    /// dangling link): an error line, and every node, write, rename and
    /// removal there is refused. Links that stay inside are followed. The
    /// drive's volume holds every path, but a path it serves that is named
    /// inside the folder of another mounted native volume (the game's) keeps
    /// to that folder as the volume itself would: a name completed to its
    /// drive form ("c:/home/.../game/art/x") leaves the game folder through a
    /// link no more than "game:/art/x" does.
    bool leadsOutside(const std::string& native) const;

private:
    /// The volume's folder, its links resolved (empty while it is not there).
    std::string resolvedRoot() const;
    /// leadsOutside against a root resolved once for several paths; quiet,
    /// without its error line (for a caller that tells why itself).
    bool leadsOutsideOf(const std::string& root, const std::string& native, bool quiet = false) const;
    /// For the drive's volume: whether native, named inside a mounted native
    /// volume's folder, leads out of it.
    bool leadsOutOfMountedFolder(const std::string& native, bool quiet) const;
    /// The drive volume's open of a file by its whole name (openForReading).
    FS::FileRef openByPlainName(const Path& path);

    String mVolume;
    /// The volume's folder as the system names it, made once for every file
    /// read by its name.
    std::string mSystemRoot;
};

/// Made on the main thread; from then on one thread at a time may use and
/// free it (sounds stream on the sound update thread), as it shares no text
/// with the paths it was made from.
class PosixFile : public FS::File
{
public:
    PosixFile(const Path& path, const String& nativeName);
    ~PosixFile() override;

    Path getName() const override { return mPath; }
    FS::NodeStatus getStatus() const override { return mStatus; }
    bool getAttributes(FS::FileNodeInfo* info) override;
    /// The open file's size, else the size on disk; 0 when unknown.
    std::uint64_t getSize() override;
    /// CRC-32 of the content without the final inversion (an empty file
    /// gives 0xFFFFFFFF); 0 when it cannot be read. Leaves the file closed.
    std::uint32_t calculateChecksum() override;

    std::uint32_t getPosition() override;
    std::uint32_t setPosition(std::int32_t offset, FS::SeekMode mode) override;
    /// Write empties or creates the file; ReadWrite creates it when missing
    /// and starts at 0; WriteAppend creates it when missing and starts at its
    /// end, so appended bytes never overwrite what the file holds.
    bool open(FS::AccessMode mode) override;
    /// Makes the file and opens it for writing; false, with the status set
    /// (and the system's error number in error, when given), when it exists
    /// already or cannot be made.
    bool openNew(int* error = nullptr);
    bool close() override;
    /// Opens the entry name of the open folder (or, with AT_FDCWD, the whole
    /// name) for reading, never through a link at its end: 0, or the error
    /// (ELOOP for a link, EISDIR for anything but a regular file), with the
    /// status set. Until the first read the size is the one it was opened at.
    int openInFolder(int folder, const char* name);
    /// The same for a whole name, refused (ELOOP) where a link is anywhere
    /// on its way; ENOSYS where the system cannot tell.
    int openWithoutLinks(const char* name);
    std::uint32_t read(void* buffer, std::uint32_t size) override;
    std::uint32_t write(const void* buffer, std::uint32_t size) override;

private:
    bool isUsable() const { return mStatus == FS::NodeStatus::Open || mStatus == FS::NodeStatus::EndOfFile; }
    /// Takes handle, just opened for reading (or -1 with errno set), as the
    /// open file when it is a regular file: 0, or the error.
    int takeOpened(int handle);

    Path mPath;
    String mNativeName;
    int mHandle = -1;
    FS::NodeStatus mStatus = FS::NodeStatus::Closed;
    /// The size found when the file was opened for reading, until the handle
    /// is read, moved or closed; -1 otherwise.
    std::int64_t mSizeAtOpen = -1;
};

class PosixDirectory : public FS::Directory
{
public:
    PosixDirectory(const Path& path, const String& nativeName);
    ~PosixDirectory() override;

    Path getName() const override { return mPath; }
    FS::NodeStatus getStatus() const override { return mStatus; }
    bool getAttributes(FS::FileNodeInfo* info) override;
    std::uint32_t calculateChecksum() override { return 0; }

    bool open() override;
    /// True when a listing was open.
    bool close() override;
    /// Entries with their plain names; links carry the Link flag.
    bool read(FS::FileNodeInfo* info) override;
    /// Through the folder's own handle, with no new resolution or link check
    /// of the folder; an entry that is a link goes the mount system's way.
    FS::FileRef openEntry(const String& name) override;

private:
    Path mPath;
    String mNativeName;
    /// The folder's name on the system while a listing is open.
    std::string mSystemName;
    DIR* mHandle = nullptr;
    FS::NodeStatus mStatus = FS::NodeStatus::Closed;
};
} // namespace Quenor::Posix

namespace Platform
{
/// A new native volume for the folder.
Quenor::FS::FileSystemRef createNativeFS(const String& volume);
/// Mounts "/" under the root "C" and makes the process's current folder the
/// mount system's current directory. Always true.
bool mountDrives();
/// The folder of the executable, '/' separators, no final '/'.
String getStartupDirectory();
/// Writes, reads back and deletes "quenor_writetest.tmp" in folder; true
/// when the bytes came back. Leaves no file behind.
bool verifyWriteAccess(const Quenor::Path& folder);
} // namespace Platform
