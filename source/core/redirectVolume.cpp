// The redirect volume and its forwarding notifier.
#include "core/redirectVolume.h"

#include "core/mountSystem.h"

namespace Quenor
{
using FS::FileNodeRef;
using FS::FileSystemRef;

/// Marks the redirect busy for the length of one forwarded call.
class ForwardScope
{
public:
    // Reads the flag before the body sets it, so a scope nested inside a forward of the same
    // redirect gets mEntered false.
    explicit ForwardScope(FileSystemRedirect* redirect)
        : mRedirect(redirect), mEntered(!redirect->mForwarding)
    {
        redirect->mForwarding = true;
    }
    ~ForwardScope()
    {
        // Only the scope that found the flag clear resets it. If an inner scope cleared it, the
        // outer call would go on unguarded.
        if (mEntered)
            mRedirect->mForwarding = false;
    }
    ForwardScope(const ForwardScope&) = delete;
    ForwardScope& operator=(const ForwardScope&) = delete;
    /// False when the redirect was already forwarding: a cycle.
    bool entered() const { return mEntered; }

private:
    FileSystemRedirect* mRedirect;
    bool mEntered;
};

// Copies only the root and directory of target; a file name or extension given there is dropped.
FileSystemRedirect::FileSystemRedirect(FS::MountSystem* mountSystem, const Path& target)
    : mMountSystem(mountSystem)
{
    mTarget.setRoot(target.getRoot());
    mTarget.setPath(target.getPath());
    mChangeNotifier = new FileSystemRedirectChangeNotifier(this);
}

// The root of path is ignored. With target game:/common/, data:/maps/a.txt becomes
// game:/common/maps/a.txt.
Path FileSystemRedirect::merge(const Path& path) const
{
    Path merged = mTarget;
    merged.setPath(Path::collapseRelativeSegments(Path::join(mTarget.getPath(), '/', path.getPath())));
    merged.setFileName(path.getFileName());
    merged.setExtension(path.getExtension());
    return merged;
}

// Call this before building a ForwardScope on the same redirect: the scope sets mForwarding, and
// the lookup would then return null.
FileSystemRef FileSystemRedirect::getTargetFileSystem(const Path& merged)
{
    if (mForwarding)
        return FileSystemRef();
    return mMountSystem->getFileSystem(mMountSystem->makeAbsolute(merged));
}

// If data:/ redirects to game:/ and game:/ back to data:/, the second entry here finds mForwarding
// set, gets a null volume and returns a null node, which passes back out through both redirects.
FileNodeRef FileSystemRedirect::resolve(const Path& path)
{
    const Path merged = merge(path);
    FileSystemRef fs = getTargetFileSystem(merged);
    ForwardScope scope(this);
    return fs.isNull() ? FileNodeRef() : fs->resolve(merged);
}

FileNodeRef FileSystemRedirect::create(const Path& path, std::uint32_t kind)
{
    const Path merged = merge(path);
    FileSystemRef fs = getTargetFileSystem(merged);
    ForwardScope scope(this);
    return fs.isNull() ? FileNodeRef() : fs->create(merged, kind);
}

bool FileSystemRedirect::remove(const Path& path)
{
    const Path merged = merge(path);
    FileSystemRef fs = getTargetFileSystem(merged);
    ForwardScope scope(this);
    return !fs.isNull() && fs->remove(merged);
}

bool FileSystemRedirect::forwardPair(const Path& from, const Path& to,
                                     bool (FS::FileSystem::*operation)(const Path&, const Path&))
{
    const Path mergedFrom = merge(from);
    const Path mergedTo = merge(to);
    FileSystemRef fromFs = getTargetFileSystem(mergedFrom);
    FileSystemRef toFs = getTargetFileSystem(mergedTo);
    // A null toFs needs no test of its own, since it differs from the non-null fromFs. The volumes
    // compared are the ones directly serving the merged paths, so two different redirects count as
    // different even if both lead to one volume.
    if (fromFs.isNull() || fromFs.getPointer() != toFs.getPointer())
        return false;
    ForwardScope scope(this);
    // The member pointer names a virtual method, so the call reaches the serving volume's own
    // override.
    return (fromFs.getPointer()->*operation)(mergedFrom, mergedTo);
}

bool FileSystemRedirect::rename(const Path& from, const Path& to)
{
    return forwardPair(from, to, &FS::FileSystem::rename);
}

bool FileSystemRedirect::replace(const Path& temporary, const Path& target)
{
    return forwardPair(temporary, target, &FS::FileSystem::replace);
}

// The result is passed on as the target volume gives it, not translated back to this redirect's
// root.
Path FileSystemRedirect::mapTo(const Path& path)
{
    const Path merged = merge(path);
    FileSystemRef fs = getTargetFileSystem(merged);
    ForwardScope scope(this);
    return fs.isNull() ? Path() : fs->mapTo(merged);
}

Path FileSystemRedirect::mapFrom(const Path& path)
{
    const Path merged = merge(path);
    FileSystemRef fs = getTargetFileSystem(merged);
    ForwardScope scope(this);
    return fs.isNull() ? Path() : fs->mapFrom(merged);
}

// ---- Notifier --------------------------------------------------------------

FileSystemRedirectChangeNotifier::FileSystemRedirectChangeNotifier(FileSystemRedirect* redirect)
    : FileSystemChangeNotifier(redirect), mRedirect(redirect)
{
}

FS::FileSystemChangeNotifier* FileSystemRedirectChangeNotifier::getTargetNotifier(const Path& merged)
{
    FileSystemRef fs = mRedirect->getTargetFileSystem(merged);
    return fs.isNull() ? nullptr : fs->getChangeNotifier();
}

// The registration is held by the target's notifier under the merged path, with the callback
// unchanged; nothing is recorded here.
bool FileSystemRedirectChangeNotifier::addNotification(const Path& path, ChangeDelegate callback)
{
    const Path merged = mRedirect->merge(path);
    FS::FileSystemChangeNotifier* notifier = getTargetNotifier(merged);
    ForwardScope scope(mRedirect);
    return notifier && notifier->addNotification(merged, callback);
}

// Merges the path and looks up the notifier afresh, so it reaches the earlier registration only
// while the merged path is still served by the same volume.
bool FileSystemRedirectChangeNotifier::removeNotification(const Path& path, ChangeDelegate callback)
{
    const Path merged = mRedirect->merge(path);
    FS::FileSystemChangeNotifier* notifier = getTargetNotifier(merged);
    ForwardScope scope(mRedirect);
    return notifier && notifier->removeNotification(merged, callback);
}
} // namespace Quenor
