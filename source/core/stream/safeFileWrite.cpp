// The one way files are replaced: a partial file beside the target, put in
// its place by the volume once complete.
#include "core/stream/safeFileWrite.h"

#include <strings.h>

#include "core/fileSystemFunctions.h"
#include "core/log/log.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"

SafeFileWrite::SafeFileWrite(const String& path, Folders folders) : mPath(path), mFolders(folders) {}

SafeFileWrite::~SafeFileWrite()
{
    if (!mOpened || mCommitted)
        return;
    (void)mStream.close();
    mVolume->remove(mTemporary);
}

bool SafeFileWrite::open()
{
    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    mTarget = mounts.makeAbsolute(Quenor::Path(mPath));
    if (mPath.isEmpty() || mTarget.getFullFileName().isEmpty())
    {
        Log::errorLine("SafeFileWrite - no file name in '%s'", mPath.c_str());
        return false;
    }
    mTemporary = Quenor::Path(mTarget.getFullPath() + ".saving");
    mVolume = mounts.getFileSystem(mTarget);
    // Native names ("c:/...") reach the disk also where nothing is mounted
    // over the drive (tools and tests that mount only their own folders).
    const bool drive = strcasecmp(mTarget.getRoot().c_str(), "c") == 0;
    if (mVolume.isNull() && drive)
        mVolume = Platform::createNativeFS(String("C:/"));
    else if (!mVolume.isNull() && mFolders == Folders::Create)
        mounts.createPath(mTarget);
    if (mVolume.isNull())
    {
        Log::errorLine("SafeFileWrite - no volume serves '%s'", mPath.c_str());
        return false;
    }

    Quenor::FS::FileNodeInfo info;
    const Quenor::FS::FileNodeRef existing = mVolume->resolve(mTarget);
    if (mVolume->isReadOnly() ||
        (existing && existing->getAttributes(&info) && (info.flags & Quenor::FS::NodeAttributes::ReadOnly)))
    {
        Log::errorLine("SafeFileWrite - '%s' is read-only; it is left as it was", mPath.c_str());
        return false;
    }
    Quenor::FS::FileRef file =
        Quenor::FS::asFile(mVolume->create(mTemporary, Quenor::FS::NodeAttributes::File));
    if (!file || !file->open(Quenor::FS::AccessMode::Write) ||
        !mStream.adoptOpenFile(file, Quenor::FS::AccessMode::Write))
    {
        Log::errorLine("SafeFileWrite - cannot create '%s'", mTemporary.getFullPath().c_str());
        if (file)
            file->close();
        mVolume->remove(mTemporary);
        return false;
    }
    mOpened = true;
    return true;
}

bool SafeFileWrite::commit()
{
    if (!mOpened || mCommitted)
        return mCommitted;
    const bool written = mStream.getStatus() == Stream::Ok && mStream.flush();
    const bool closed = mStream.close();
    if (!written || !closed)
    {
        Log::errorLine("SafeFileWrite - could not write '%s' whole; it is left as it was", mPath.c_str());
        return false;
    }
    if (!mVolume->replace(mTemporary, mTarget))
    {
        Log::errorLine("SafeFileWrite - could not replace '%s'; it is left as it was", mPath.c_str());
        return false;
    }
    mCommitted = true;
    return true;
}

bool SafeFileWrite::writeFile(const String& path, const void* data, std::uint32_t size, Folders folders)
{
    SafeFileWrite file(path, folders);
    if (!file.open())
        return false;
    if (size > 0 && !file.stream().write(size, data))
    {
        Log::errorLine("SafeFileWrite - could not write '%s' whole; it is left as it was", path.c_str());
        return false;
    }
    return file.commit();
}
