// The zip volume and its file, directory and fake-root nodes.
#include "core/util/zip/zipVolume.h"

#include "core/log/log.h"
#include "core/stream/fileStream.h"
#include "core/stream/filterStream.h"
#include "core/stream/safeFileWrite.h"

namespace Quenor
{
namespace
{
using Zip::ZipArchive;

// The record supplies a single date and time, so the access time simply repeats the modification
// time.
void fillTimes(FS::FileNodeInfo* info, const Zip::CentralDir& record)
{
    info->modifiedTime = Zip::unpackDosDateTime(record.mModDate, record.mModTime);
    info->lastAccessTime = info->modifiedTime;
}

// At most one slash is removed: "/data/a.txt" gives "data/a.txt", and a text without a leading
// slash comes back unchanged.
String withoutLeadingSlash(const String& text)
{
    return text.startsWith("/") ? text.substr(1) : text;
}
} // namespace

// ---- Volume -----------------------------------------------------------------

ZipFileSystem::ZipFileSystem(const String& zipFileName, bool zipNameIsDir)
    : mZipNameIsDir(zipNameIsDir), mZipFileName(zipFileName)
{
    // Without zipNameIsDir the fake root name stays empty, and paths are matched against the
    // archive's own member names.
    if (mZipNameIsDir)
    {
        const Path path(zipFileName);
        mFakeRootName = withoutLeadingSlash(Path::join(path.getPath(), '/', path.getFileName()));
    }
    // A failed open is not reported here. initArchive checks the stream's status and then leaves
    // mArchive null, so each resolve answers with a null node.
    mZipStream = new FileStream;
    (void)mZipStream->open(zipFileName, FS::AccessMode::Read);
    mReadOnly = true;
}

ZipFileSystem::~ZipFileSystem()
{
    // The volume's hold on the archive is dropped first. A stream still held below was never
    // handed over: either nothing asked for the archive, or the file did not open.
    mArchive = nullptr;
    if (mZipStream)
    {
        mZipStream->close();
        delete mZipStream;
    }
}

void ZipFileSystem::initArchive()
{
    // Set before anything can fail, so the archive is tried once; after a failure later calls
    // answer from the stored state and do not retry.
    mInitialized = true;
    if (!mZipStream || mZipStream->getStatus() != Stream::Ok)
        return;
    mArchive = new ZipArchive;
    mArchive->setArchiveName(mZipFileName.c_str());
    const bool opened = mArchive->openArchive(mZipStream, FS::AccessMode::Read);
    // The archive owns the stream either way: its nodes may outlive this volume.
    mArchive->adoptDiskStream(mZipStream);
    mZipStream = nullptr;
    // A failed open still leaves mArchive set, so a non-null archive proves nothing. Lookups
    // therefore test getRoot() as well, and isArchiveOpen reports this flag.
    mArchiveOpen = opened;
    if (!opened)
        Log::errorLine("ZipFileSystem: failed to open zip archive %s", SafeFileWrite::shownPath(mZipFileName).c_str());
}

bool ZipFileSystem::isArchiveOpen()
{
    if (!mInitialized)
        initArchive();
    return mArchiveOpen;
}

String ZipFileSystem::memberName(const Path& path) const
{
    String name = withoutLeadingSlash(Path::join(path.getPath(), '/', path.getFullFileName()));
    if (mZipNameIsDir && !name.isEmpty())
    {
        // Only the whole fake root name counts as its prefix: data2/x is not
        // inside data. Names ignore case like every lookup in the archive.
        const std::uint32_t length = mFakeRootName.length();
        // With the fake root "data", "data/a.txt" becomes "/a.txt" and then "a.txt", and "data"
        // alone becomes empty, which stands for the archive's root. "data2/x" has '2' after the
        // prefix and stays whole. The length is tested first so that the character after the
        // prefix is looked at only in a name long enough.
        if (name.length() >= length && name.compare(mFakeRootName, length, String::NoCase) == 0 &&
            (name.length() == length || name.c_str()[length] == '/'))
            name = name.substr(length);
        name = withoutLeadingSlash(name);
    }
    return name;
}

// Follows the same steps as resolve up to the entry lookup but opens no member stream. An empty
// name, meaning the root, gives null like any directory. The pointer goes into the archive's own
// entry, so nothing is copied for the caller.
const Zip::CentralDir* ZipFileSystem::memberRecord(const Path& path)
{
    if (!mInitialized)
        initArchive();
    if (mArchive.isNull() || !mArchive->getRoot())
        return nullptr;
    const String name = memberName(path);
    ZipArchive::ArchiveEntry* entry = name.isEmpty() ? nullptr : mArchive->lookupEntry(name.c_str());
    return entry && !entry->mIsDirectory ? &entry->mCD : nullptr;
}

FS::FileNodeRef ZipFileSystem::resolve(const Path& path)
{
    if (!mInitialized)
        initArchive();
    if (mArchive.isNull() || !mArchive->getRoot())
        return FS::FileNodeRef();

    // This looks at the path before the fake root is stripped, because memberName gives an empty
    // name for two different places. With the fake root "data", an empty path is the level above
    // the archive and gets the fake root node, while "data" falls through to the archive's root
    // directory.
    if (mZipNameIsDir &&
        withoutLeadingSlash(Path::join(path.getPath(), '/', path.getFullFileName())).isEmpty())
        return FS::FileNodeRef(new ZipFakeRootNode(path, mArchive, mFakeRootName));

    const String name = memberName(path);
    if (name.isEmpty())
        return FS::FileNodeRef(new ZipDirectoryNode(path, mArchive, mArchive->getRoot()));

    ZipArchive::ArchiveEntry* entry = mArchive->lookupEntry(name.c_str());
    if (!entry)
        return FS::FileNodeRef();
    if (entry->mIsDirectory)
        return FS::FileNodeRef(new ZipDirectoryNode(path, mArchive, entry));
    // Directories have been answered by now, so a stream is opened only for file members. The node
    // takes charge of it and gives it back through closeFile, and the node's own reference keeps
    // the archive alive for that.
    Stream* stream = mArchive->openFile(name.c_str(), entry, FS::AccessMode::Read);
    if (!stream)
        return FS::FileNodeRef();
    return FS::FileNodeRef(new ZipFileNode(stream, mArchive, entry, name));
}

// ---- Member file ------------------------------------------------------------

ZipFileNode::ZipFileNode(Stream* memberStream, ZipArchive* archive, ZipArchive::ArchiveEntry* entry,
                         const String& name)
    : mMemberStream(memberStream), mArchive(archive), mEntry(entry), mName(name),
      mByteCount(dynamic_cast<IStreamByteCount*>(memberStream))
{
}

ZipFileNode::~ZipFileNode()
{
    close();
}

FS::NodeStatus ZipFileNode::getStatus() const
{
    if (!mMemberStream)
        return FS::NodeStatus::Closed;
    switch (mMemberStream->getStatus())
    {
    case Stream::Ok:
        // A stream that delivered fewer bytes than asked may still report Ok, so the short read is
        // what marks the end here. An error status of the stream takes precedence over mShortRead.
        return mShortRead ? FS::NodeStatus::EndOfFile : FS::NodeStatus::Open;
    case Stream::EOS:
        return FS::NodeStatus::EndOfFile;
    default:
        return FS::NodeStatus::UnknownError;
    }
}

bool ZipFileNode::getAttributes(FS::FileNodeInfo* info)
{
    if (!info || !mEntry)
        return false;
    info->flags = FS::NodeAttributes::File | FS::NodeAttributes::ReadOnly | FS::NodeAttributes::Archived;
    info->name = mName;
    fillTimes(info, mEntry->mCD);
    info->size = mEntry->mCD.mUncompressedSize;
    return true;
}

std::uint32_t ZipFileNode::calculateChecksum()
{
    return mEntry ? ~mEntry->mCD.mCRC32 : 0;
}

std::uint32_t ZipFileNode::getPosition()
{
    return mMemberStream ? mMemberStream->getPosition() : 0;
}

// The result is the new position, and 0 also stands for a refused seek. A caller that seeks to the
// start cannot tell the two apart by the result alone.
std::uint32_t ZipFileNode::setPosition(std::int32_t offset, FS::SeekMode mode)
{
    if (!mMemberStream || mode != FS::SeekMode::Begin || offset < 0)
        return 0;
    // The end-of-file mark belongs to the last read. Left set, it would make getStatus report the
    // end of the file after a successful seek back.
    mShortRead = false;
    if (!mMemberStream->setPosition(std::uint32_t(offset)))
        return 0;
    return mMemberStream->getPosition();
}

bool ZipFileNode::open(FS::AccessMode mode)
{
    if (mode != FS::AccessMode::Read)
    {
        Log::errorLine("ZipFileSystem: Write access denied for file %s", mName.c_str());
        return false;
    }
    // The member stream was opened by resolve, so nothing is opened here. Once close has given the
    // stream back, this returns false and the path has to be resolved again.
    return mMemberStream != nullptr;
}

bool ZipFileNode::close()
{
    // Clearing the pointer makes a second close, such as the one from the destructor, do nothing.
    // mByteCount is the same stream object seen through another interface, so it must go at the
    // same moment.
    if (mMemberStream && !mArchive.isNull())
        mArchive->closeFile(mMemberStream);
    mMemberStream = nullptr;
    mByteCount = nullptr;
    return true;
}

std::uint32_t ZipFileNode::read(void* buffer, std::uint32_t size)
{
    if (!mMemberStream || size == 0)
        return 0;
    // A failed read counts as 0 bytes, even if the stream had produced some before it failed.
    if (!mMemberStream->read(size, buffer))
    {
        mShortRead = true;
        return 0;
    }
    // With 1000 bytes left, a request for 4096 returns 1000 and sets mShortRead, so getStatus then
    // gives EndOfFile. A stream without the counting interface is taken to have filled the whole
    // request.
    const std::uint32_t count = mByteCount ? mByteCount->getLastBytesRead() : size;
    mShortRead = count < size;
    return count;
}

std::uint32_t ZipFileNode::write(const void* buffer, std::uint32_t size)
{
    if (!mMemberStream || !mMemberStream->write(size, buffer))
        return 0;
    return mByteCount ? mByteCount->getLastBytesWritten() : 0;
}

// ---- Archive directory ------------------------------------------------------

ZipDirectoryNode::ZipDirectoryNode(const Path& path, ZipArchive* archive, ZipArchive::ArchiveEntry* entry)
    : mPath(path), mArchive(archive), mEntry(entry)
{
}

bool ZipDirectoryNode::getAttributes(FS::FileNodeInfo* info)
{
    if (!info || !mEntry)
        return false;
    info->flags = FS::NodeAttributes::Directory | FS::NodeAttributes::ReadOnly | FS::NodeAttributes::Archived;
    info->name = mPath.getFullPath();
    fillTimes(info, mEntry->mCD);
    info->size = mEntry->mCD.mUncompressedSize;
    return true;
}

bool ZipDirectoryNode::open()
{
    if (!mEntry)
        return false;
    // Opening again starts the listing over from the first child.
    mIterator = mEntry->mChildren.begin();
    mIterating = true;
    return !mArchive.isNull();
}

bool ZipDirectoryNode::close()
{
    mIterating = false;
    return true;
}

bool ZipDirectoryNode::read(FS::FileNodeInfo* info)
{
    // mIterating is tested before the iterator because, until open has run, mIterator is only a
    // null placeholder that must not be compared or followed.
    if (!info || !mEntry || !mIterating || mIterator == mEntry->mChildren.end())
        return false;
    const ZipArchive::ArchiveEntry* child = mIterator->value;
    info->flags = (child->mIsDirectory ? FS::NodeAttributes::Directory : FS::NodeAttributes::File) |
                  FS::NodeAttributes::Archived;
    // Children carry their bare name, while getAttributes gives a directory's full path; a caller
    // has to join the two to resolve a child.
    info->name = child->mName;
    fillTimes(info, child->mCD);
    info->size = 0;
    ++mIterator;
    return true;
}

// ---- Fake root --------------------------------------------------------------

ZipFakeRootNode::ZipFakeRootNode(const Path& path, ZipArchive* archive, const String& fakeRootName)
    : mPath(path), mArchive(archive), mFakeRootName(fakeRootName)
{
}

bool ZipFakeRootNode::getAttributes(FS::FileNodeInfo* info)
{
    if (!info || mArchive.isNull() || !mArchive->getRoot())
        return false;
    info->flags = FS::NodeAttributes::Directory | FS::NodeAttributes::ReadOnly | FS::NodeAttributes::Archived;
    info->name = mPath.getFullPath();
    // The fake root has no record of its own, so its times and size are taken from the archive's
    // root entry.
    fillTimes(info, mArchive->getRoot()->mCD);
    info->size = mArchive->getRoot()->mCD.mUncompressedSize;
    return true;
}

bool ZipFakeRootNode::open()
{
    // Rewinds the listing, so that the single entry is given once more.
    mListed = false;
    return !mArchive.isNull();
}

bool ZipFakeRootNode::close()
{
    mListed = false;
    return true;
}

bool ZipFakeRootNode::read(FS::FileNodeInfo* info)
{
    if (!info || mListed || mArchive.isNull() || !mArchive->getRoot())
        return false;
    info->flags = FS::NodeAttributes::Directory | FS::NodeAttributes::Archived;
    info->name = mFakeRootName;
    fillTimes(info, mArchive->getRoot()->mCD);
    info->size = 0;
    // The first read gives the archive's entry and the next returns false, which ends the listing
    // until open or close clears the mark.
    mListed = true;
    return true;
}
} // namespace Quenor
