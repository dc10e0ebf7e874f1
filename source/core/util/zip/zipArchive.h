// Random access to the members of a zip archive held in a file of the
// virtual file system (or in any Stream), and adding, replacing and deleting
// members. Reading is done in place through member stream chains; changes
// wait in temporary files and are written in one pass when the archive
// closes, into a new file that replaces the old one.
//
// Diagnostics are console error lines, most of them only while
// Zip::verboseSetting() ("$pref::Zip::Verbose") is true; damaged archives and
// lost writes are always reported. Main thread only; nothing is locked.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "core/util/tVector.h"
#include "core/util/zip/endOfCentralDir.h"
#include "core/util/zip/zipHeaders.h"
#include "core/volume.h"

class FileStream;
class Stream;

namespace Zip
{
class Compressor;
class ZipTempStream;

class ZipArchive : public StrongRefBase
{
public:
    using AccessMode = Quenor::FS::AccessMode;

    /// One node of the entry tree. The tree owns its nodes; destroying one
    /// destroys the nodes below it.
    struct ArchiveEntry
    {
        ArchiveEntry() = default;
        ArchiveEntry(const ArchiveEntry&) = delete;
        ArchiveEntry& operator=(const ArchiveEntry&) = delete;
        ~ArchiveEntry();

        ArchiveEntry* mParent = nullptr;
        /// The last path component.
        String mName;
        bool mIsDirectory = false;
        CentralDir mCD;
        /// Keys compare and hash without case.
        HashTable<String, ArchiveEntry*, StringNoCaseKeyTraits> mChildren;
    };

    ZipArchive();
    /// Closes the archive, which writes the changes of a writable one.
    ~ZipArchive() override;

    /// Opens the archive on stream, which stays the caller's. Read fails
    /// unless the central directory is read whole; ReadWrite accepts an
    /// empty stream as a new archive; Write starts an empty one.
    virtual bool openArchive(Stream* stream, AccessMode mode = AccessMode::Read);
    /// Opens the file through the mount system in the same mode (Write
    /// leaves the file as it is and replaces it whole at the close;
    /// ReadWrite opens or creates it).
    virtual bool openArchive(const char* fileName, AccessMode mode = AccessMode::Read);
    /// The archive takes stream as its disk stream: it is closed and deleted
    /// with the archive. For the owner of a stream the archive was opened on.
    void adoptDiskStream(FileStream* stream) { mDiskStream = stream; }
    /// The name the archive's lines give it, for one opened on a stream.
    void setArchiveName(const char* name);
    /// Writes the changes of a Write or ReadWrite archive, then releases
    /// everything. Member streams still open are ended. False, with an error
    /// line, when the changes could not be written (the old file then stays).
    virtual bool closeArchive();

    /// A member's outermost stream: Read gives the reader chain, Write a new
    /// member's writer chain (replacing an existing member). Null on failure.
    /// Close it with closeFile.
    virtual Stream* openFile(const char* fileName, ArchiveEntry* entry, AccessMode mode = AccessMode::Read);
    virtual Stream* openFile(const char* fileName, AccessMode mode = AccessMode::Read);
    /// Ends a stream chain this archive opened; a finished write waits for
    /// the rebuild. Streams of other archives are refused.
    virtual void closeFile(Stream* stream);

    /// Copies a disk file into the archive as pathInZip; without replace an
    /// existing live member is kept and the result is false.
    bool addFile(const char* fileName, const char* pathInZip, bool replace = true);
    /// Writes the member into fileName; false when it is missing, cannot be
    /// read, or its CRC does not match (the output then stays as written).
    bool extractFile(const char* pathInZip, const char* fileName, bool* crcFail = nullptr);
    /// Marks a member deleted; only in Write and ReadWrite mode.
    bool deleteFile(const char* fileName);

    /// Case-insensitive; backslashes are read as slashes. Directories are
    /// found by their path without a trailing slash.
    ArchiveEntry* lookupEntry(const char* path);
    CentralDir* lookupRecord(const char* path);

    /// File entries in central directory order, new ones appended.
    std::uint32_t entryCount() const { return mEntries.size(); }
    CentralDir* recordAt(std::uint32_t index);

    ArchiveEntry* getRoot() const { return mRoot; }
    AccessMode getMode() const { return mMode; }
    const EndOfCentralDir& getEndRecord() const { return mEOCD; }

    static bool isVerbose();
    /// Asked first by isVerbose: true with the answer in verbose when it has
    /// one (the script library answers from "$pref::Zip::Verbose" when that
    /// holds a value). None until one is set; without an answer the
    /// program's setting decides.
    using VerboseQuery = bool (*)(bool& verbose);
    static void setVerboseQuery(VerboseQuery query);

protected:
    bool readCentralDirectory();
    /// Files the entry under its record's path; false when the path is not
    /// safe to use (the entry is then kept out of the tree).
    bool addEntryToTree(ArchiveEntry* entry);
    void dropEntry(ArchiveEntry* entry);
    Stream* beginMemberWrite(const char* fileName, Compressor* compressor);
    Stream* openFileForRead(const CentralDir* record);
    bool rebuildArchive();
    bool writeArchiveTo(Stream* target);
    void destroyTree();
    void forgetOpenStream(Stream* stream);
    const char* archiveName() const;

    Stream* mStream = nullptr;
    FileStream* mDiskStream = nullptr;
    /// Owned: what a new archive of a file is "opened" on until its close
    /// writes the file whole.
    Stream* mWriteStandIn = nullptr;
    AccessMode mMode = AccessMode::Read;
    EndOfCentralDir mEOCD;
    ArchiveEntry* mRoot = nullptr;
    /// Not owning: the tree, mUnsafeEntries and mShadowedEntries own them.
    Vector<ArchiveEntry*> mEntries;
    char* mFilename = nullptr;
    Vector<ZipTempStream*> mTempFiles;

private:
    /// Members whose names may not be used as paths: kept for the rebuild,
    /// never reachable by name.
    Vector<ArchiveEntry*> mUnsafeEntries;
    /// Entries displaced from the tree by a later entry of an equal name.
    Vector<ArchiveEntry*> mShadowedEntries;
    /// The outermost streams handed out and not yet closed.
    Vector<Stream*> mOpenStreams;
};
} // namespace Zip
