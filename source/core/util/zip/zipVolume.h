// A zip archive presented as a read-only volume of the virtual file system,
// so that it can be mounted under a root and its members opened like any
// other files. With zipNameIsDir the archive shows as a directory named after
// its file.
#pragma once

#include <cstdint>

#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/zip/zipArchive.h"
#include "core/volume.h"

class FileStream;
class Stream;
class IStreamByteCount;

namespace Quenor
{
/// The archive is opened at the first resolve. Every resolve of a member
/// opens a fresh member stream, so nodes of one member read independently.
class ZipFileSystem : public FS::FileSystem
{
public:
    /// Opens zipFileName for reading through the mount system.
    explicit ZipFileSystem(const String& zipFileName, bool zipNameIsDir = false);
    ~ZipFileSystem() override;

    String getTypeName() const override { return String("Zip"); }
    /// Null for a missing member, a member that cannot be opened, or an
    /// archive that could not be opened at all.
    FS::FileNodeRef resolve(const Path& path) override;
    FS::FileNodeRef create(const Path&, std::uint32_t) override { return FS::FileNodeRef(); }
    bool remove(const Path&) override { return false; }
    bool rename(const Path&, const Path&) override { return false; }
    Path mapTo(const Path& path) override { return path; }
    Path mapFrom(const Path& path) override { return path; }

    /// Opens the archive now unless a resolve did; true when its whole
    /// central directory was read.
    bool isArchiveOpen();
    /// The archive, null until the first resolve or when it cannot be read.
    StrongRef<Zip::ZipArchive> getArchive() const { return mArchive; }
    const String& getFakeRootName() const { return mFakeRootName; }
    const String& getZipFileName() const { return mZipFileName; }
    /// The central record of the file member a path names, as resolve
    /// reads the path (its stored and inflated sizes, before any byte is
    /// inflated); null for a directory, a missing member or an unreadable
    /// archive. Valid while the archive lives.
    const Zip::CentralDir* memberRecord(const Path& path);

private:
    void initArchive();
    /// The member's name in the archive for a path as resolve is given it.
    String memberName(const Path& path) const;

    bool mInitialized = false;
    bool mArchiveOpen = false;
    bool mZipNameIsDir;
    String mZipFileName;
    /// The archive path's directory part and file name joined, without a
    /// leading slash: the directory the archive shows as.
    String mFakeRootName;
    FileStream* mZipStream = nullptr;
    StrongRef<Zip::ZipArchive> mArchive;
};

/// A member, read through its own member stream.
class ZipFileNode : public FS::File
{
public:
    ZipFileNode(Stream* memberStream, Zip::ZipArchive* archive, Zip::ZipArchive::ArchiveEntry* entry,
                const String& name);
    /// Hands a stream still held back to the archive.
    ~ZipFileNode() override;

    Path getName() const override { return Path(mName); }
    FS::NodeStatus getStatus() const override;
    bool getAttributes(FS::FileNodeInfo* info) override;
    /// The CRC-32 the central record holds, in the form native files give
    /// theirs (without the final inversion), so equal content checksums
    /// alike wherever it lies; nothing is read.
    std::uint32_t calculateChecksum() override;
    std::uint32_t getPosition() override;
    /// Only from the start (SeekMode::Begin).
    std::uint32_t setPosition(std::int32_t offset, FS::SeekMode mode) override;
    /// Read only; any other mode prints a denial.
    bool open(FS::AccessMode mode) override;
    bool close() override;
    std::uint32_t read(void* buffer, std::uint32_t size) override;
    std::uint32_t write(const void* buffer, std::uint32_t size) override;

private:
    Stream* mMemberStream;
    StrongRef<Zip::ZipArchive> mArchive;
    Zip::ZipArchive::ArchiveEntry* mEntry;
    String mName;
    IStreamByteCount* mByteCount;
    /// The last read gave fewer bytes than asked.
    bool mShortRead = false;
};

/// A directory of the archive's entry tree.
class ZipDirectoryNode : public FS::Directory
{
public:
    ZipDirectoryNode(const Path& path, Zip::ZipArchive* archive, Zip::ZipArchive::ArchiveEntry* entry);

    Path getName() const override { return mPath; }
    FS::NodeStatus getStatus() const override { return FS::NodeStatus::Open; }
    bool getAttributes(FS::FileNodeInfo* info) override;
    std::uint32_t calculateChecksum() override { return 0; }
    bool open() override;
    bool close() override;
    /// Children in the order of the entry's hash map, not sorted; size 0.
    bool read(FS::FileNodeInfo* info) override;

private:
    using ChildMap = HashTable<String, Zip::ZipArchive::ArchiveEntry*, StringNoCaseKeyTraits>;

    Path mPath;
    ChildMap::iterator mIterator{nullptr, 0, nullptr};
    bool mIterating = false;
    StrongRef<Zip::ZipArchive> mArchive;
    Zip::ZipArchive::ArchiveEntry* mEntry;
};

/// The directory above the archive's root: its single entry is the archive,
/// named by the volume's fake root name.
class ZipFakeRootNode : public FS::Directory
{
public:
    ZipFakeRootNode(const Path& path, Zip::ZipArchive* archive, const String& fakeRootName);

    Path getName() const override { return mPath; }
    FS::NodeStatus getStatus() const override { return FS::NodeStatus::Open; }
    bool getAttributes(FS::FileNodeInfo* info) override;
    std::uint32_t calculateChecksum() override { return 0; }
    bool open() override;
    bool close() override;
    bool read(FS::FileNodeInfo* info) override;

private:
    Path mPath;
    StrongRef<Zip::ZipArchive> mArchive;
    bool mListed = false;
    String mFakeRootName;
};
} // namespace Quenor
