// Temporary member files: private, exclusively created files, positioning
// only by rewind while the member is written, and removal after use.
#include "core/util/zip/zipTempStream.h"

#include "core/mountSystem.h"
#include "core/util/zip/zipHeaders.h"
#include "platform/platformPaths.h"
#include "platform/posixVolume.h"

namespace Zip
{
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
    close();
    mFilename = path;
    mDeleteOnClose = false;
    mTempVolume = Quenor::FS::FileSystemRef();
    if (!mFilename.isEmpty())
        return FileStream::open(mFilename, mode);

    // A generated file is made new, by this call alone, in the user's
    // private temporary folder: a file another run (or another user) left
    // or planted under a foreseeable name never becomes a member's content.
    const String native(Platform::getTemporaryFileName().c_str());
    if (native.isEmpty())
        return false;
    const Quenor::Path nativePath(native);
    mTempVolume = Platform::createNativeFS(nativePath.getRootAndPath());
    mFilename = nativePath.getFullFileName();
    mDeleteOnClose = true;
    Quenor::FS::FileRef file = Quenor::FS::asFile(mTempVolume->resolve(Quenor::Path(mFilename)));
    if (file && !file->open(mode))
        file = Quenor::FS::FileRef();
    return adoptOpenFile(file, mode);
}

bool ZipTempStream::close()
{
    const bool closed = FileStream::close();
    if (!mDeleteOnClose)
        return closed;
    mDeleteOnClose = false;
    if (mTempVolume)
    {
        mTempVolume->remove(Quenor::Path(mFilename));
        mTempVolume = Quenor::FS::FileSystemRef();
    }
    return closed;
}

bool ZipTempStream::setPosition(std::uint32_t position)
{
    // Only while the member is written: readers of the finished member share
    // the file and each goes to its own place in it.
    if (mRecord && mRecord->hasInternalFlag(CentralDir::OpenForWrite))
        return false;
    return FileStream::setPosition(position);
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
