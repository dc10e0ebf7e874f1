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

FileRef FileSystem::createNewFile(const Path& path)
{
    if (resolve(path))
        return FileRef();
    FileRef file = asFile(create(path, NodeAttributes::File));
    if (!file || !file->open(AccessMode::Write))
        return FileRef();
    return file;
}
} // namespace Quenor::FS
