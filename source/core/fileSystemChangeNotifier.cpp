// The generic half of file-change notification: the registrations per
// folder, the process-tick subscription and the delivery of changes. The
// platform half (watching folders) lives in the derived classes.
#include "core/fileSystemChangeNotifier.h"

#include "core/log/log.h"
#include "core/mountSystem.h"
#include "core/process.h"

namespace Quenor::FS
{
// Walks the signal's ring of links, which closes on mList itself: reaching it again ends the loop,
// so a signal without callbacks adds nothing. The delegates are appended in link order behind
// whatever out already holds.
void FileSystemChangeNotifier::WatchSignal::copyDelegates(Vector<ChangeDelegate>& out) const
{
    for (const DelegateLink* link = mList.mNext; link != &mList; link = link->mNext)
        out.push_back(static_cast<const DelegateLinkImpl*>(link)->mDelegate);
}

FileSystemChangeNotifier::FileSystemChangeNotifier(FileSystem* owner) : mOwner(owner) {}

FileSystemChangeNotifier::~FileSystemChangeNotifier()
{
    // The process signal holds a delegate bound to this object, so that has to go first. The
    // watches are held through plain pointers, which clearing the table would not free.
    stopNotification();
    for (auto& entry : mWatched)
        for (ChangeWatch* watch : entry.value)
            delete watch;
    mWatched.clear();
}

Path FileSystemChangeNotifier::getDirectoryKey(const Path& path)
{
    MountSystem& mounts = getMountSystem();
    FileSystemRef fs = mounts.getFileSystem(mounts.makeAbsolute(path));
    if (fs.isNull())
        return Path();
    // Mapping to the volume's native form and back drops the root; clearing name and extension
    // then leaves the folder, so the files of one folder share one key.
    Path key(fs->mapFrom(fs->mapTo(path)).getFullPath());
    key.setFileName(String());
    key.setExtension(String());
    return key;
}

Time FileSystemChangeNotifier::readModifiedTime(const Path& path)
{
    FileNodeInfo info;
    // A file that does not exist yet gets the default time, so its later appearance counts as a
    // change.
    return getMountSystem().getFileAttributes(path, &info) ? info.modifiedTime : Time();
}

bool FileSystemChangeNotifier::addNotification(const Path& path, ChangeDelegate callback)
{
    if (path.getFullPath().isEmpty())
        return false;
    const Path key = getDirectoryKey(path);
    if (key.getFullPath().isEmpty())
        return false;
    const Time modified = readModifiedTime(path);

    auto* node = mWatched.find(key);
    if (node)
    {
        for (ChangeWatch* watch : node->value)
        {
            if (watch->path.getFullPath() == path.getFullPath())
            {
                // One watch serves all callbacks of a file, so a new registration also moves the
                // recorded time for the earlier ones.
                watch->lastModified = modified;
                watch->changed.subscribe(callback, 0.5f);
                return true;
            }
        }
    }

    auto* watch = new ChangeWatch;
    watch->path = path;
    watch->lastModified = modified;
    watch->changed.subscribe(callback, 0.5f);
    if (node)
    {
        // The folder is already watched (or the platform refused it before):
        // the platform is not asked again.
        node->value.push_back(watch);
        return true;
    }
    mWatched.insertUnique(key, WatchList()).first->value.push_back(watch);
    return internalAddNotification(key);
}

bool FileSystemChangeNotifier::removeNotification(const Path& path, ChangeDelegate callback)
{
    if (path.getFullPath().isEmpty() || mWatched.isEmpty())
        return false;
    const Path key = getDirectoryKey(path);
    if (key.getFullPath().isEmpty())
        return false;
    auto* node = mWatched.find(key);
    if (!node)
        return false;

    WatchList& list = node->value;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        ChangeWatch* watch = list[i];
        if (watch->path.getFullPath() != path.getFullPath())
            continue;
        watch->changed.removeDelegate(callback);
        if (watch->changed.isEmpty())
        {
            list.erase(i);
            delete watch;
        }
        // addNotification keeps at most one watch per path, so the search can stop at the first
        // match.
        break;
    }
    if (!list.empty())
        return true;
    // key is a copy of its own, so it still names the folder for the platform after the node is
    // gone.
    mWatched.erase(node);
    return internalRemoveNotification(key);
}

void FileSystemChangeNotifier::startNotification()
{
    for (auto& entry : mWatched)
        for (ChangeWatch* watch : entry.value)
            watch->lastModified = readModifiedTime(watch->path);
    // A second start refreshes the times above but keeps the subscription single, matching the one
    // removal in stopNotification.
    if (!mActive)
        Process::notifyProcess(
            Process::ProcessSignal::DelegateSig::fromMethod<&FileSystemChangeNotifier::processOnce>(this),
            1.0f);
    mActive = true;
}

void FileSystemChangeNotifier::stopNotification()
{
    if (mActive)
        Process::processSignal().removeDelegate(
            Process::ProcessSignal::DelegateSig::fromMethod<&FileSystemChangeNotifier::processOnce>(this));
    mActive = false;
}

void FileSystemChangeNotifier::internalNotifyDirChanged(const Path& dir)
{
    auto* node = mWatched.find(dir);
    if (!node)
        return;

    // Delivery works on copies, so callbacks that register or withdraw
    // (even this folder's last file) do not disturb the round in progress.
    struct Changed
    {
        Path path;
        Vector<ChangeDelegate> delegates;
    };
    Vector<Changed> changed;
    for (ChangeWatch* watch : node->value)
    {
        FileNodeInfo info;
        // Only a strictly later time counts: with 100 recorded, 100 is skipped and 105 is
        // reported. A deleted file is skipped too and keeps its recorded time.
        if (!getMountSystem().getFileAttributes(watch->path, &info) ||
            !(info.modifiedTime > watch->lastModified))
            continue;
        // Recorded before the callbacks run, so a second report of the same change finds nothing
        // new.
        watch->lastModified = info.modifiedTime;
        Changed copy;
        copy.path = watch->path;
        watch->changed.copyDelegates(copy.delegates);
        changed.push_back(std::move(copy));
    }
    // The round is fixed from here on: a callback registered by an earlier one waits for a later
    // change, and one withdrawn meanwhile still gets this call.
    for (const Changed& copy : changed)
    {
        Log::warnLine("    : file changed [%s]", copy.path.getFullPath().c_str());
        for (const ChangeDelegate& delegate : copy.delegates)
            delegate(copy.path);
    }
}
} // namespace Quenor::FS
