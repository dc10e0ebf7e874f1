// The little behaviour the node and volume bases carry themselves: the
// attribute-based size and time queries and the cached checksum.
#include "core/volume.h"

#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"

namespace Quenor::FS
{
Time FileNode::getModifiedTime()
{
    FileNodeInfo info;
    return getAttributes(&info) ? info.modifiedTime : Time();
}

std::uint64_t FileNode::getSize()
{
    FileNodeInfo info;
    return getAttributes(&info) ? info.size : 0;
}

std::uint32_t FileNode::getChecksum()
{
    // One full read per change of the modification time.
    if (mLastChecksum == Time() || getModifiedTime() > mLastChecksum)
        mChecksum = calculateChecksum();
    // A checksum of 0 counts as none, so the next call computes again.
    if (mChecksum == 0)
        return 0;
    mLastChecksum = Time::getCurrentTime();
    return mChecksum;
}

FileRef Directory::openEntry(const String& name)
{
    return getMountSystem().openFile(Path(Path::join(getName().getFullPath(), '/', name)), AccessMode::Read);
}

FileSystem::~FileSystem()
{
    delete mChangeNotifier;
}

FileRef FileSystem::createNewFile(const Path& path, WriteRefusal* why)
{
    WriteRefusal refusal = WriteRefusal::None;
    FileRef file;
    if (resolve(path))
        refusal = WriteRefusal::NameTaken;
    else if (mReadOnly)
        refusal = WriteRefusal::ReadOnly;
    else
    {
        file = asFile(create(path, NodeAttributes::File));
        if (!file || !file->open(AccessMode::Write))
        {
            refusal = file && file->getStatus() == NodeStatus::FileSystemFull ? WriteRefusal::DiskFull
                                                                               : WriteRefusal::Other;
            file = FileRef();
        }
    }
    if (why)
        *why = refusal;
    return file;
}

WriteRefusal FileSystem::refusesReplacing(const Path& path)
{
    if (mReadOnly)
        return WriteRefusal::ReadOnly;
    FileNodeInfo info;
    const FileNodeRef existing = resolve(path);
    if (existing && existing->getAttributes(&info))
    {
        if ((info.flags & NodeAttributes::File) == 0)
            return WriteRefusal::NotAFile;
        if (info.flags & NodeAttributes::ReadOnly)
            return WriteRefusal::ReadOnly;
    }
    return WriteRefusal::None;
}
} // namespace Quenor::FS
