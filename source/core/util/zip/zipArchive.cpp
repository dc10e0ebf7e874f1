// The zip archive: reading the central directory into an entry tree, member
// stream chains, and rebuilding the archive with its changes.
#include "core/util/zip/zipArchive.h"

#include <cstdlib>
#include <cstring>

#include "core/log/log.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/filterStream.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/zip/compressor.h"
#include "core/util/zip/zipCryptStream.h"
#include "core/util/zip/zipSettings.h"
#include "core/util/zip/zipStatFilter.h"
#include "core/util/zip/zipTempStream.h"
#include "platform/platformTime.h"

namespace Zip
{
namespace
{
/// Member paths are handled in a buffer of this size, longer ones cut.
constexpr std::uint32_t MaxMemberPath = 1024;
/// The value a zip64 archive stores in a 32-bit field it moved to its extra data.
constexpr std::uint32_t Zip64Marker32 = 0xFFFFFFFFu;
constexpr std::uint16_t Zip64Marker16 = 0xFFFF;
/// The zip64 end record locator stands right before the end record.
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t Zip64LocatorSize = 20;

/// At most MaxMemberPath - 1 characters, with backslashes turned into slashes.
String normalizedPath(const char* name)
{
    const std::size_t length = name ? strnlen(name, MaxMemberPath - 1) : 0;
    String path(name ? name : "", std::uint32_t(length));
    return path.replace('\\', '/');
}

/// A member path that could leave a folder it is joined to: absolute, with a
/// drive, or with a ".." component.
bool isUnsafeMemberPath(const String& path)
{
    const char* text = path.c_str();
    if (text[0] == '/')
        return true;
    const char* firstSlash = std::strchr(text, '/');
    const std::size_t firstLength = firstSlash ? std::size_t(firstSlash - text) : std::strlen(text);
    if (std::memchr(text, ':', firstLength))
        return true;
    for (const char* component = text; *component;)
    {
        const char* end = std::strchr(component, '/');
        const std::size_t length = end ? std::size_t(end - component) : std::strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.')
            return true;
        if (!end)
            break;
        component = end + 1;
    }
    return false;
}

void stampCurrentTime(CentralDir& record)
{
    Platform::LocalTime local;
    Platform::getLocalTime(local);
    Time now;
    now.set(local.year + 1900, local.month + 1, local.monthday, local.hour, local.min, local.sec, 0);
    const std::uint32_t packed = packDosDateTime(now);
    record.mModDate = std::uint16_t(packed >> 16);
    record.mModTime = std::uint16_t(packed);
}

template <class T>
bool removeFirst(Vector<T>& vector, const T& value)
{
    for (std::uint32_t i = 0; i < vector.size(); ++i)
        if (vector[i] == value)
        {
            vector.erase(i);
            return true;
        }
    return false;
}

template <class T>
bool contains(const Vector<T>& vector, const T& value)
{
    for (const T& element : vector)
        if (element == value)
            return true;
    return false;
}

ZipArchive::ArchiveEntry* makeDirectoryEntry(const String& name, ZipArchive::ArchiveEntry* parent,
                                             const String& recordName)
{
    auto* directory = new ZipArchive::ArchiveEntry;
    directory->mName = name;
    directory->mParent = parent;
    directory->mIsDirectory = true;
    directory->mCD.mFilename = recordName;
    return directory;
}
} // namespace

// ---- Entries ----------------------------------------------------------------

ZipArchive::ArchiveEntry::~ArchiveEntry()
{
    for (auto& node : mChildren)
        delete node.value;
}

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    closeArchive();
}

namespace
{
ZipArchive::VerboseQuery gVerboseQuery = nullptr;
} // namespace

bool ZipArchive::isVerbose()
{
    bool verbose = false;
    if (gVerboseQuery != nullptr && gVerboseQuery(verbose))
        return verbose;
    return verboseSetting();
}

void ZipArchive::setVerboseQuery(VerboseQuery query)
{
    gVerboseQuery = query;
}

const char* ZipArchive::archiveName() const
{
    return mFilename ? mFilename : "<no filename>";
}

void ZipArchive::setArchiveName(const char* name)
{
    Zip::replaceOwnedText(mFilename, name);
}

CentralDir* ZipArchive::recordAt(std::uint32_t index)
{
    return index < mEntries.size() ? &mEntries[index]->mCD : nullptr;
}

void ZipArchive::destroyTree()
{
    mEntries.clear();
    for (ArchiveEntry* entry : mUnsafeEntries)
        delete entry;
    mUnsafeEntries.clear();
    for (ArchiveEntry* entry : mShadowedEntries)
        delete entry;
    mShadowedEntries.clear();
    delete mRoot;
    mRoot = nullptr;
}

// ---- Opening and reading the directory --------------------------------------

bool ZipArchive::openArchive(const char* fileName, AccessMode mode)
{
    if (std::uint32_t(mode) > std::uint32_t(AccessMode::ReadWrite) || String::isEmpty(fileName))
        return false;
    closeArchive();
    // A new archive is written whole at its close; the file it replaces
    // stays untouched until then, so nothing is opened now.
    Stream* stream = nullptr;
    if (mode == AccessMode::Write)
        stream = mWriteStandIn = new MemStream(1);
    else
    {
        mDiskStream = new FileStream;
        if (!mDiskStream->open(String(fileName), mode))
        {
            closeArchive();
            return false;
        }
        stream = mDiskStream;
    }
    setArchiveName(fileName);
    if (!openArchive(stream, mode))
    {
        closeArchive();
        return false;
    }
    return true;
}

bool ZipArchive::openArchive(Stream* stream, AccessMode mode)
{
    if (std::uint32_t(mode) > std::uint32_t(AccessMode::ReadWrite) || !stream)
        return false;
    mStream = stream;
    mMode = mode;
    switch (mode)
    {
    case AccessMode::Read:
        return readCentralDirectory();
    case AccessMode::ReadWrite:
        // A new (empty) file opens as an empty archive. A file that holds
        // something the directory reader refuses is not taken as empty: the
        // rebuild at close would replace its contents.
        if (stream->getStreamSize() == 0)
        {
            destroyTree();
            mRoot = makeDirectoryEntry(String(), nullptr, String());
            return true;
        }
        if (readCentralDirectory())
            return true;
        // Without a stream there is nothing to rebuild when it closes.
        mStream = nullptr;
        return false;
    default:
        destroyTree();
        mRoot = makeDirectoryEntry(String(), nullptr, String());
        return true;
    }
}

// directory -> centralEntry{entriesOnDisk} endRecord
bool ZipArchive::readCentralDirectory()
{
    destroyTree();
    mRoot = makeDirectoryEntry(String(), nullptr, String());

    // Not a zip at all: the caller hears it from the result.
    if (!mEOCD.locate(mStream) || !mEOCD.read(mStream))
        return false;
    const std::uint32_t endRecordPos =
        mStream->getPosition() - EndOfCentralDir::FixedSize - mEOCD.mCommentSize;

    if (mEOCD.mDiskNum != mEOCD.mStartCDDiskNum || mEOCD.mNumEntriesInThisCD != mEOCD.mTotalEntriesInCD ||
        mEOCD.mDiskNum != 0)
    {
        if (isVerbose())
            Log::errorLine(
                "ZipArchive::readCentralDirectory - %s: Zips that span multiple disks are not supported.",
                archiveName());
        return false;
    }

    // A zip64 archive keeps its true numbers elsewhere; the ones here would
    // be taken at face value and point at the wrong bytes.
    std::uint32_t locatorSignature = 0;
    const bool hasZip64Locator =
        endRecordPos >= Zip64LocatorSize && mStream->setPosition(endRecordPos - Zip64LocatorSize) &&
        mStream->read(&locatorSignature) && locatorSignature == Zip64LocatorSignature;
    // The refusals below of what cannot be read safely (zip64 records, a
    // directory or member past the end) are said whatever the verbose
    // setting: the archive is bad input, and quiet, a damaged game archive
    // would leave its files missing with no word of why.
    if (hasZip64Locator || mEOCD.mCDOffset == Zip64Marker32 || mEOCD.mCDSize == Zip64Marker32)
    {
        Log::errorLine("ZipArchive::readCentralDirectory - %s: Zip64 archives are not supported.",
                       archiveName());
        return false;
    }
    if (std::uint64_t(mEOCD.mCDOffset) + mEOCD.mCDSize > endRecordPos ||
        std::uint64_t(mEOCD.mNumEntriesInThisCD) * CentralDir::FixedSize > mEOCD.mCDSize)
    {
        Log::errorLine(
            "ZipArchive::readCentralDirectory - %s: The central directory lies beyond the end of the "
            "archive.",
            archiveName());
        return false;
    }

    if (!mStream->setPosition(mEOCD.mCDOffset))
        return false;

    for (std::uint32_t i = 0; i < mEOCD.mNumEntriesInThisCD; ++i)
    {
        auto* entry = new ArchiveEntry;
        if (!entry->mCD.read(mStream) || mStream->getPosition() > endRecordPos)
        {
            delete entry;
            if (isVerbose())
                Log::errorLine("ZipArchive::readCentralDirectory - %s: Error reading central directory.",
                               archiveName());
            return false;
        }
        const CentralDir& record = entry->mCD;
        if (record.mCompressedSize == Zip64Marker32 || record.mUncompressedSize == Zip64Marker32 ||
            record.mLocalHeadOffset == Zip64Marker32 || record.mDiskNumberStart == Zip64Marker16)
        {
            Log::errorLine("ZipArchive::readCentralDirectory - %s: Zip64 archives are not supported.",
                           archiveName());
            delete entry;
            return false;
        }
        // The local header and the data must lie before the central directory.
        if (std::uint64_t(record.mLocalHeadOffset) + FileHeader::FixedSize + record.mCompressedSize >
            mEOCD.mCDOffset)
        {
            Log::errorLine(
                "ZipArchive::readCentralDirectory - %s: Member %s lies beyond the end of the archive.",
                archiveName(), record.mFilename.c_str());
            delete entry;
            return false;
        }
        addEntryToTree(entry);
    }
    return true;
}

bool ZipArchive::addEntryToTree(ArchiveEntry* entry)
{
    const String path = normalizedPath(entry->mCD.mFilename.c_str());
    if (isUnsafeMemberPath(path))
    {
        Log::errorLine("ZipArchive::addEntryToTree - %s: Ignoring member %s: its name leaves the archive.",
                       archiveName(), path.c_str());
        mUnsafeEntries.push_back(entry);
        mEntries.push_back(entry);
        return false;
    }

    ArchiveEntry* directory = mRoot;
    std::uint32_t start = 0;
    for (std::uint32_t slash = path.find('/'); slash != String::NPos; slash = path.find('/', start))
    {
        const String component = path.substr(start, slash - start);
        start = slash + 1;
        // "a//b" names a/b: a folder without a name would hold itself to
        // anything that walks the tree by names.
        if (component.isEmpty())
            continue;
        auto* node = directory->mChildren.find(component);
        if (!node)
        {
            ArchiveEntry* created = makeDirectoryEntry(component, directory, path.substr(0, slash));
            node = directory->mChildren.insertUnique(component, created).first;
        }
        else if (!node->value->mIsDirectory)
        {
            // Below a file the entry would die with that file when it is
            // replaced, while the list of entries still held it.
            Log::errorLine(
                "ZipArchive::addEntryToTree - %s: Ignoring member %s: a file holds its folder's name.",
                archiveName(), path.c_str());
            mUnsafeEntries.push_back(entry);
            mEntries.push_back(entry);
            return false;
        }
        directory = node->value;
    }

    if (start >= path.length())
    {
        // Directories exist only through the paths of the files in them.
        delete entry;
        return true;
    }

    entry->mName = path.substr(start);
    entry->mParent = directory;
    entry->mIsDirectory = false;
    auto* node = directory->mChildren.find(entry->mName);
    if (node)
    {
        // A later entry of an equal name takes the name; the earlier one
        // keeps its place in the archive.
        mShadowedEntries.push_back(node->value);
        node->value->mParent = nullptr;
        node->value = entry;
    }
    else
        directory->mChildren.insertUnique(entry->mName, entry);
    mEntries.push_back(entry);
    return true;
}

ZipArchive::ArchiveEntry* ZipArchive::lookupEntry(const char* fileName)
{
    if (!mRoot || !fileName)
        return nullptr;
    const String path = normalizedPath(fileName);
    if (path.startsWith("/"))
        return nullptr;
    ArchiveEntry* directory = mRoot;
    std::uint32_t start = 0;
    for (std::uint32_t slash = path.find('/'); slash != String::NPos; slash = path.find('/', start))
    {
        const String component = path.substr(start, slash - start);
        start = slash + 1;
        // Doubled slashes inside the path are read as one, as the tree was built.
        if (component.isEmpty())
            continue;
        auto* node = directory->mChildren.find(component);
        if (!node)
            return nullptr;
        directory = node->value;
    }
    if (start >= path.length())
        return nullptr;
    auto* node = directory->mChildren.find(path.substr(start));
    return node ? node->value : nullptr;
}

CentralDir* ZipArchive::lookupRecord(const char* fileName)
{
    ArchiveEntry* entry = lookupEntry(fileName);
    return entry ? &entry->mCD : nullptr;
}

void ZipArchive::dropEntry(ArchiveEntry* entry)
{
    if (!entry || entry == mRoot)
        return;
    for (std::uint32_t i = 0; i < mTempFiles.size(); ++i)
        if (mTempFiles[i]->getCentralDir() == &entry->mCD)
        {
            delete mTempFiles[i];
            mTempFiles.erase(i);
            break;
        }
    removeFirst(mEntries, entry);
    if (entry->mParent)
    {
        auto* node = entry->mParent->mChildren.find(entry->mName);
        if (node && node->value == entry)
            entry->mParent->mChildren.erase(node);
    }
    else if (!removeFirst(mShadowedEntries, entry))
        removeFirst(mUnsafeEntries, entry);
    delete entry;
}

// ---- Member streams ---------------------------------------------------------

Stream* ZipArchive::openFile(const char* fileName, AccessMode mode)
{
    return openFile(fileName, lookupEntry(fileName), mode);
}

Stream* ZipArchive::openFile(const char* fileName, ArchiveEntry* entry, AccessMode mode)
{
    Stream* stream = nullptr;
    if (mode == AccessMode::Read)
        stream = entry ? openFileForRead(&entry->mCD) : nullptr;
    else if (mode == AccessMode::Write)
    {
        // A member written into an archive that will not be rebuilt would be
        // lost without a word at close.
        if (mMode == AccessMode::Read || !mRoot)
        {
            Log::errorLine(
                "ZipArchive::openFile - %s: Cannot write %s, the archive is open for reading only.",
                archiveName(), fileName ? fileName : "");
            return nullptr;
        }
        if (entry && entry->mCD.hasInternalFlag(CentralDir::OpenForWrite))
        {
            if (isVerbose())
                Log::errorLine("ZipArchive::openFile - File %s is already open", fileName ? fileName : "");
            return nullptr;
        }
        if (entry)
            dropEntry(entry);
        stream = beginMemberWrite(fileName, Compressor::findByMethod(8));
    }
    else if (isVerbose())
        Log::errorLine(
            "ZipArchive::openFile - Files within zips can only be opened as read or write, but not both "
            "at the same time.");
    if (stream)
        mOpenStreams.push_back(stream);
    return stream;
}

Stream* ZipArchive::beginMemberWrite(const char* fileName, Compressor* compressor)
{
    if (!compressor || String::isEmpty(fileName))
        return nullptr;
    const String path = normalizedPath(fileName);
    if (isUnsafeMemberPath(path) || path.endsWith("/"))
    {
        Log::errorLine("ZipArchive::openFile - %s: %s is not a valid member name.", archiveName(), fileName);
        return nullptr;
    }

    auto* entry = new ArchiveEntry;
    entry->mCD.mFilename = String(fileName);
    addEntryToTree(entry);

    // A member that cannot be written leaves no entry behind: it would reach
    // the rebuilt archive without a local header.
    auto* temp = new ZipTempStream(&entry->mCD);
    if (!temp->open())
    {
        Log::errorLine("ZipArchive::openFile - %s: Could not create a temporary file for %s.", archiveName(),
                       fileName);
        delete temp;
        dropEntry(entry);
        return nullptr;
    }
    Stream* writer = compressor->openWriter(entry->mCD, temp);
    auto* stats = new ZipStatFilter(&entry->mCD);
    if (!writer || !stats->attachStream(writer))
    {
        delete stats;
        if (writer != temp)
            delete writer;
        delete temp;
        dropEntry(entry);
        return nullptr;
    }
    // The temporary stream is filed only once the chain closes; until then
    // it is reached through the chain.
    entry->mCD.mInternalFlags |= CentralDir::OpenForWrite;
    entry->mCD.mCompressMethod = std::uint16_t(compressor->getMethod());
    return stats;
}

Stream* ZipArchive::openFileForRead(const CentralDir* record)
{
    if (mMode != AccessMode::Read && mMode != AccessMode::ReadWrite)
        return nullptr;
    if (!mStream || record->hasInternalFlag(CentralDir::Deleted) ||
        record->hasInternalFlag(CentralDir::OpenForWrite))
        return nullptr;

    Stream* source = nullptr;
    if (record->hasInternalFlag(CentralDir::Dirty))
    {
        ZipTempStream* temp = nullptr;
        for (ZipTempStream* candidate : mTempFiles)
            if (candidate->getCentralDir() == record)
            {
                temp = candidate;
                break;
            }
        if (!temp)
        {
            if (isVerbose())
                Log::errorLine("ZipArchive::openFile - %s: %s is dirty, but no temporary file found?",
                               archiveName(), record->mFilename.c_str());
            return nullptr;
        }
        if (!temp->rewind())
        {
            if (isVerbose())
                Log::errorLine("ZipArchive::openFile - %s: %s is dirty, but could not rewind temporary file?",
                               archiveName(), record->mFilename.c_str());
            return nullptr;
        }
        source = temp;
    }
    else
    {
        if (!mStream->setPosition(record->mLocalHeadOffset))
        {
            if (isVerbose())
                Log::errorLine("ZipArchive::openFile - %s: Could not locate local header for file %s",
                               archiveName(), record->mFilename.c_str());
            return nullptr;
        }
        FileHeader local;
        if (!local.read(mStream))
        {
            if (isVerbose())
                Log::errorLine("ZipArchive::openFile - %s: Could not read local header for file %s",
                               archiveName(), record->mFilename.c_str());
            return nullptr;
        }
        // The local header's own lengths decide where the data starts; the
        // data must still end inside the archive.
        if (std::uint64_t(mStream->getPosition()) + record->mCompressedSize > mStream->getStreamSize())
        {
            Log::errorLine("ZipArchive::openFile - %s: Data of file %s runs past the end of the archive.",
                           archiveName(), record->mFilename.c_str());
            return nullptr;
        }
        source = mStream;
    }

    ZipCryptRStream* crypt = nullptr;
    if (record->isEncrypted())
    {
        if (record->mCompressMethod == 99)
            Log::errorLine(
                "ZipArchive::openFile - %s: File %s is AES encrypted, but AES is not supported in this "
                "version.",
                archiveName(), record->mFilename.c_str());
        else
        {
            crypt = new ZipCryptRStream;
            crypt->setPassword(getDecryptionPassword().c_str());
            crypt->setFileEndPosition(source->getPosition() + record->mCompressedSize);
            if (!crypt->attachStream(source))
            {
                delete crypt;
                return nullptr;
            }
            source = crypt;
        }
    }

    Compressor* compressor = Compressor::findByMethod(record->mCompressMethod);
    if (!compressor)
    {
        if (isVerbose())
            Log::errorLine("ZipArchive::openFile - %s: Unsupported compression method (%d) for file %s",
                           archiveName(), int(record->mCompressMethod), record->mFilename.c_str());
        delete crypt;
        return nullptr;
    }
    Stream* reader = compressor->openReader(*record, source);
    if (!reader)
    {
        Log::errorLine("ZipArchive::openFile - %s: Data of file %s runs past the end of the archive.",
                       archiveName(), record->mFilename.c_str());
        delete crypt;
        return nullptr;
    }
    return reader;
}

void ZipArchive::forgetOpenStream(Stream* stream)
{
    removeFirst(mOpenStreams, stream);
}

void ZipArchive::closeFile(Stream* stream)
{
    if (!stream)
        return;
    if (!contains(mOpenStreams, stream))
    {
        Log::errorLine("ZipArchive::closeFile - %s: The stream was not opened by this archive.",
                       archiveName());
        return;
    }
    forgetOpenStream(stream);

    // Detaching finishes each filter: the statistics filter its CRC, the
    // compressing writer the compressed tail.
    Stream* current = stream;
    while (auto* filter = dynamic_cast<FilterStream*>(current))
    {
        Stream* inner = filter->getStream();
        filter->detachStream();
        delete filter;
        current = inner;
    }

    auto* temp = dynamic_cast<ZipTempStream*>(current);
    if (!temp || contains(mTempFiles, temp))
        return;
    CentralDir* record = temp->getCentralDir();
    if (!record || !record->hasInternalFlag(CentralDir::OpenForWrite))
        return;

    ArchiveEntry* entry = nullptr;
    for (ArchiveEntry* candidate : mEntries)
        if (&candidate->mCD == record)
            entry = candidate;

    const Stream::Status status = temp->getStatus();
    if (status != Stream::Ok && status != Stream::EOS)
    {
        Log::errorLine("ZipArchive::closeFile - %s: Could not write file %s.", archiveName(),
                       record->mFilename.c_str());
        delete temp;
        if (entry)
            dropEntry(entry);
        return;
    }

    record->mCompressedSize = temp->getStreamSize();
    record->mInternalFlags &= ~std::uint32_t(CentralDir::OpenForWrite);
    record->mInternalFlags |= CentralDir::Dirty;
    record->mVersionMadeBy = 36;
    record->mExtractVersion = 20;
    stampCurrentTime(*record);
    mTempFiles.push_back(temp);
}

// ---- Whole-member operations ------------------------------------------------

bool ZipArchive::addFile(const char* fileName, const char* pathInZip, bool replace)
{
    FileStream source;
    if (String::isEmpty(fileName) || !source.open(String(fileName), AccessMode::Read))
        return false;
    ArchiveEntry* existing = lookupEntry(pathInZip);
    if (!replace && existing && !existing->mCD.hasInternalFlag(CentralDir::Deleted))
        return false;
    Stream* member = openFile(pathInZip, existing, AccessMode::Write);
    if (!member)
        return false;
    const bool copied = member->copyFrom(&source);
    closeFile(member);
    source.close();
    return copied;
}

bool ZipArchive::extractFile(const char* pathInZip, const char* fileName, bool* crcFail)
{
    if (crcFail)
        *crcFail = false;
    ArchiveEntry* entry = lookupEntry(pathInZip);
    if (!entry || String::isEmpty(fileName))
        return false;

    // The file is replaced only by a member that came out whole and true to
    // its checksum.
    SafeFileWrite file{String(fileName)};
    if (!file.open())
        return false;
    FileStream& output = file.stream();
    Stream* member = openFile(pathInZip, entry, AccessMode::Read);
    if (!member)
        return false;

    CentralDir scratch;
    bool copied = true;
    {
        ZipStatFilter stats(&scratch);
        copied = stats.attachStream(member);
        std::uint8_t buffer[1024];
        std::uint32_t remaining = member->getStreamSize() - member->getPosition();
        while (copied && remaining > 0)
        {
            const std::uint32_t piece =
                remaining < sizeof(buffer) ? remaining : std::uint32_t(sizeof(buffer));
            const std::uint32_t before = scratch.mUncompressedSize;
            // A member that ends before its recorded size is a failed read.
            copied = stats.read(piece, buffer) && scratch.mUncompressedSize - before == piece &&
                     output.write(piece, buffer);
            remaining -= piece;
        }
        stats.detachStream();
    }

    if (copied && scratch.mCRC32 != entry->mCD.mCRC32)
    {
        if (isVerbose())
            Log::errorLine("ZipArchive::extractFile - CRC failure extracting file %s", pathInZip);
        if (crcFail)
            *crcFail = true;
        copied = false;
    }
    closeFile(member);
    return copied && file.commit();
}

bool ZipArchive::deleteFile(const char* fileName)
{
    if (mMode != AccessMode::Write && mMode != AccessMode::ReadWrite)
        return false;
    ArchiveEntry* entry = lookupEntry(fileName);
    if (!entry)
        return false;
    entry->mCD.mInternalFlags |= CentralDir::Deleted;
    return true;
}

// ---- Closing and rebuilding -------------------------------------------------

bool ZipArchive::closeArchive()
{
    // Streams still open would point into what is released below.
    while (!mOpenStreams.empty())
        closeFile(mOpenStreams.last());

    bool written = true;
    if (mStream && (mMode == AccessMode::Write || mMode == AccessMode::ReadWrite))
    {
        written = rebuildArchive();
        // Said here because the callers close without looking: unsaid, the
        // lost changes would pass for written ones.
        if (!written)
            Log::errorLine(
                "ZipArchive::closeArchive - %s: Could not write the archive; its changes are lost.",
                archiveName());
    }

    for (ZipTempStream* temp : mTempFiles)
        delete temp;
    mTempFiles.clear();
    if (mDiskStream)
    {
        mDiskStream->close();
        delete mDiskStream;
        mDiskStream = nullptr;
    }
    delete mWriteStandIn;
    mWriteStandIn = nullptr;
    mStream = nullptr;
    delete[] mFilename;
    mFilename = nullptr;
    destroyTree();
    return written;
}

bool ZipArchive::writeArchiveTo(Stream* target)
{
    Compressor* stored = Compressor::findByMethod(0);
    if (!stored)
        return false;

    // Unchanged members first, in directory order, copied as they are.
    for (ArchiveEntry* entry : mEntries)
    {
        CentralDir& record = entry->mCD;
        if (entry->mIsDirectory ||
            record.mInternalFlags & (CentralDir::Dirty | CentralDir::Deleted | CentralDir::OpenForWrite))
            continue;
        FileHeader local;
        if (!mStream->setPosition(record.mLocalHeadOffset) || !local.read(mStream))
            return false;
        // A member written as a stream left its CRC and sizes to a data
        // descriptor behind its data, which is not copied: the header gets
        // them from the central record instead. Encrypted members keep the
        // flag, since it decides what their password check byte is, and get
        // a descriptor of their own.
        const bool descriptor = (record.mFlags & FileHeader::FlagDataDescriptor) != 0 && record.isEncrypted();
        if (!descriptor)
            record.mFlags &= std::uint16_t(~FileHeader::FlagDataDescriptor);
        local.mFlags = record.mFlags;
        local.mCRC32 = record.mCRC32;
        local.mCompressedSize = record.mCompressedSize;
        local.mUncompressedSize = record.mUncompressedSize;
        record.mLocalHeadOffset = target->getPosition();
        if (!local.write(target))
            return false;
        CentralDir raw(record);
        raw.mFlags = 0;
        raw.mCompressMethod = 0;
        Stream* data = stored->openReader(raw, mStream);
        if (!data)
            return false;
        const bool copied = target->copyFrom(data);
        delete data;
        if (!copied)
            return false;
        if (descriptor &&
            !(target->write(FileHeader::DataDescriptorSignature) && target->write(record.mCRC32) &&
              target->write(record.mCompressedSize) && target->write(record.mUncompressedSize)))
            return false;
    }

    // Then the new and rewritten members, in the order their streams closed.
    while (!mTempFiles.empty())
    {
        ZipTempStream* temp = mTempFiles.first();
        CentralDir& record = *temp->getCentralDir();
        if (record.hasInternalFlag(CentralDir::Deleted))
        {
            mTempFiles.erase(0);
            delete temp;
            continue;
        }
        FileHeader local(record);
        record.mLocalHeadOffset = target->getPosition();
        if (!local.write(target) || !temp->rewind() || !target->copyFrom(temp))
            return false;
        record.mInternalFlags &= ~std::uint32_t(CentralDir::Dirty);
        mTempFiles.erase(0);
        delete temp;
    }

    mEOCD.mCDOffset = target->getPosition();
    std::uint32_t count = 0;
    for (ArchiveEntry* entry : mEntries)
    {
        CentralDir& record = entry->mCD;
        if (entry->mIsDirectory || record.mInternalFlags & (CentralDir::Deleted | CentralDir::OpenForWrite))
            continue;
        if (count == 0xFFFF || !record.write(target))
            return false;
        ++count;
    }
    mEOCD.mNumEntriesInThisCD = mEOCD.mTotalEntriesInCD = std::uint16_t(count);
    mEOCD.mCDSize = target->getPosition() - mEOCD.mCDOffset;
    mEOCD.mDiskNum = mEOCD.mStartCDDiskNum = 0;
    return mEOCD.write(target);
}

bool ZipArchive::rebuildArchive()
{
    if (!mFilename)
        return false;
    // Both a new archive and a changed one are written beside the file and
    // take its place whole: a full disk, a crash or another writer of the
    // same file leaves the old archive as it was.
    SafeFileWrite target{String(mFilename)};
    if (!target.open())
        return false;
    // The changed archive's members are still read from the old file.
    const bool written = writeArchiveTo(&target.stream());
    if (mDiskStream)
    {
        mDiskStream->close();
        delete mDiskStream;
        mDiskStream = nullptr;
    }
    mStream = nullptr;
    return written && target.commit();
}
} // namespace Zip
