// Temporary member files: generated names, positioning only by rewind, and
// removal through the volume that holds them.
#include "core/util/zip/zipTempStream.h"

#include "core/mountSystem.h"

namespace Zip
{
namespace
{
std::uint32_t gTempFileCounter = 0;
} // namespace

ZipTempStream::~ZipTempStream()
{
    close();
}

bool ZipTempStream::open()
{
    return open(String(), Quenor::FS::AccessMode::ReadWrite);
}

bool ZipTempStream::open(const String& path, Quenor::FS::AccessMode mode)
{
    mFilename = path;
    mDeleteOnClose = false;
    if (mFilename.isEmpty())
    {
        mFilename = String::format("_ZipTempStream_tempfile%u", gTempFileCounter++);
        mDeleteOnClose = true;
    }
    return FileStream::open(mFilename, mode);
}

bool ZipTempStream::close()
{
    const bool closed = FileStream::close();
    if (!mDeleteOnClose)
        return closed;
    mDeleteOnClose = false;
    Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
    const Quenor::Path path = mounts.makeAbsolute(Quenor::Path(mFilename));
    Quenor::FS::FileSystemRef volume = mounts.getFileSystem(path);
    if (volume.isNull())
        return closed;
    if (volume->isReadOnly())
        mounts.log(
            String::format("Cannot remove path %s, filesystem is read-only", path.getFullPath().c_str()));
    else
        volume->remove(path);
    return closed;
}

bool ZipTempStream::setPosition(std::uint32_t)
{
    return false;
}

bool ZipTempStream::hasCapability(std::uint32_t bits) const
{
    return FileStream::hasCapability(bits & ~std::uint32_t(CanPosition));
}

bool ZipTempStream::rewind()
{
    return FileStream::setPosition(0);
}
} // namespace Zip
