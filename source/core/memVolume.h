// A volume whose files and folders live only in memory: mounted like any
// other, so streams, resources and scripts reach it by path; its content is
// lost with the volume. Paths compare case-sensitively inside it.
//
// Entries are shared with the handles made on them, so a handle on a file or
// folder that was removed (or whose volume went) keeps working on its own
// orphaned copy and never reaches freed storage.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "core/volume.h"

namespace Quenor::Mem
{
class MemFileEntry;
class MemDirectoryEntry;
using MemFileEntryRef = StrongRef<MemFileEntry>;
using MemDirectoryEntryRef = StrongRef<MemDirectoryEntry>;

/// One file's bytes and times, shared by every handle on it.
class MemFileEntry : public StrongRefBase
{
public:
    explicit MemFileEntry(const Path& path);
    ~MemFileEntry() override;
    MemFileEntry(const MemFileEntry&) = delete;
    MemFileEntry& operator=(const MemFileEntry&) = delete;

    static constexpr std::uint32_t InitialCapacity = 1024;

    Path mPath;
    std::uint8_t* mBuffer = nullptr;
    std::uint32_t mCapacity = 0;
    std::uint32_t mSize = 0;
    Time mModifiedTime;
    Time mAccessTime;
};

class MemDirectoryEntry : public StrongRefBase
{
public:
    explicit MemDirectoryEntry(const Path& path) : mPath(path) {}

    /// A new handle on the entry whose full path text equals path's, searched
    /// from this entry down; null when none.
    FS::FileNodeRef resolve(const Path& path);

    Path mPath;
    /// In creation order, except that removal moves the last into the hole.
    Vector<MemFileEntryRef> mFiles;
    Vector<MemDirectoryEntryRef> mDirectories;
};

class MemFileSystem : public FS::FileSystem
{
public:
    /// volumeText is the volume's own root, such as "shadergen:/".
    explicit MemFileSystem(const String& volumeText);

    String getTypeName() const override { return String("Mem"); }
    /// Paths are taken relative to the volume: their root only chose it.
    FS::FileNodeRef resolve(const Path& path) override;
    /// An existing node of either kind is returned as it is; a new one needs
    /// its parent folder.
    FS::FileNodeRef create(const Path& path, std::uint32_t kind) override;
    /// A folder goes with its whole subtree.
    bool remove(const Path& path) override;
    /// Memory volumes cannot rename: always false.
    bool rename(const Path& from, const Path& to) override;
    /// The target's entry (made when missing) takes the temporary file's
    /// bytes, and the temporary file goes: handles on the target then read
    /// the new bytes. False when the temporary file is not there.
    bool replace(const Path& temporary, const Path& target) override;
    /// path re-rooted onto the volume text.
    Path mapTo(const Path& path) override;
    /// The rest of path behind the volume text (case ignored there); empty
    /// when path lies outside the volume.
    Path mapFrom(const Path& path) override;

    /// The folder entry that would hold path; null when there is none.
    MemDirectoryEntry* findParentDirectory(const Path& path);

private:
    String mVolumeText;
    MemDirectoryEntryRef mRoot;
};

class MemFile : public FS::File
{
public:
    explicit MemFile(MemFileEntry* entry) : mEntry(entry) {}

    Path getName() const override { return mEntry->mPath; }
    FS::NodeStatus getStatus() const override { return mStatus; }
    bool getAttributes(FS::FileNodeInfo* info) override;
    /// CRC-32 from 0xFFFFFFFF without the final inversion.
    std::uint32_t calculateChecksum() override;

    std::uint32_t getPosition() override;
    /// The position stays within the file: a target before the start or
    /// past the end is bounded to it.
    std::uint32_t setPosition(std::int32_t offset, FS::SeekMode mode) override;
    /// Always true. Write empties the file (its capacity is kept);
    /// WriteAppend starts at the end.
    bool open(FS::AccessMode mode) override;
    bool close() override;
    std::uint32_t read(void* buffer, std::uint32_t size) override;
    /// A write that cannot grow the buffer returns 0 with FileSystemFull and
    /// leaves the content as it was.
    std::uint32_t write(const void* buffer, std::uint32_t size) override;

    MemFileEntry* getEntry() const { return mEntry; }

private:
    bool isUsable() const { return mStatus == FS::NodeStatus::Open || mStatus == FS::NodeStatus::EndOfFile; }

    MemFileEntryRef mEntry;
    FS::NodeStatus mStatus = FS::NodeStatus::Closed;
    std::uint32_t mPosition = 0xFFFFFFFF;
};

class MemDirectory : public FS::Directory
{
public:
    explicit MemDirectory(MemDirectoryEntry* entry) : mEntry(entry) {}

    Path getName() const override { return mEntry->mPath; }
    FS::NodeStatus getStatus() const override { return mStatus; }
    /// Flags and name only; the times and size are left as they were.
    bool getAttributes(FS::FileNodeInfo* info) override;
    std::uint32_t calculateChecksum() override { return 0; }

    bool open() override;
    /// Ends the listing.
    bool close() override;
    /// Sub-folders first, then files, each in list order; names are the
    /// plain entry names.
    bool read(FS::FileNodeInfo* info) override;

    MemDirectoryEntry* getEntry() const { return mEntry; }

private:
    MemDirectoryEntryRef mEntry;
    FS::NodeStatus mStatus = FS::NodeStatus::Closed;
    std::uint32_t mIndex = 0;
};
} // namespace Quenor::Mem
