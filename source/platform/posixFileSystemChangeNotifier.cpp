// inotify-backed folder watches for native volumes.
#include "platform/posixFileSystemChangeNotifier.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

#include "core/log/log.h"
#include "core/volume.h"
#include "platform/platformFile.h"

namespace Quenor::Posix
{
namespace
{
// File names, attributes and writes: what makes a file's modification time
// or existence change.
constexpr std::uint32_t WatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                    IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
} // namespace

PosixFileSystemChangeNotifier::PosixFileSystemChangeNotifier(FS::FileSystem* owner)
    : FileSystemChangeNotifier(owner), mInotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

PosixFileSystemChangeNotifier::~PosixFileSystemChangeNotifier()
{
    if (mInotify >= 0)
        ::close(mInotify);
}

std::int32_t PosixFileSystemChangeNotifier::findWatch(const Path& dir) const
{
    for (std::uint32_t i = 0; i < mWatchedDirectories.size(); ++i)
        if (mWatchedDirectories[i].getFullPath() == dir.getFullPath())
            return std::int32_t(i);
    return -1;
}

bool PosixFileSystemChangeNotifier::internalAddNotification(const Path& dir)
{
    if (findWatch(dir) >= 0)
        return false;
    const std::string native = Platform::findSystemPath(getOwner()->mapTo(dir).getFullPath().c_str());
    const int handle = mInotify < 0 ? -1 : inotify_add_watch(mInotify, native.c_str(), WatchMask);
    if (handle < 0)
    {
        // The folder as the system names it, and this class's own name.
        Log::errorLine("[PosixFileSystemChangeNotifier::internalAddNotification] : failed on [%s] [%d]",
                       native.c_str(), mInotify < 0 ? EBADF : errno);
        return false;
    }
    mWatchedDirectories.push_back(dir);
    mWatchHandles.push_back(handle);
    return true;
}

bool PosixFileSystemChangeNotifier::internalRemoveNotification(const Path& dir)
{
    const std::int32_t index = findWatch(dir);
    if (index < 0)
        return false;
    const int handle = mWatchHandles[std::uint32_t(index)];
    mWatchedDirectories.erase(std::uint32_t(index));
    mWatchHandles.erase(std::uint32_t(index));
    // Two keys may name one folder (they differ only by case): inotify hands
    // both the same watch, which stays while either is watched.
    bool shared = false;
    for (int other : mWatchHandles)
        shared = shared || other == handle;
    if (!shared)
        inotify_rm_watch(mInotify, handle);
    return true;
}

void PosixFileSystemChangeNotifier::internalProcessOnce()
{
    if (mInotify < 0 || mWatchHandles.empty())
        return;
    Vector<int> changed;
    alignas(inotify_event) char buffer[8192];
    for (;;)
    {
        const ssize_t length = ::read(mInotify, buffer, sizeof(buffer));
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            bool known = false;
            for (int handle : changed)
                known = known || handle == event->wd;
            if (!known)
                changed.push_back(event->wd);
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (changed.empty())
        return;

    // Callbacks may register or withdraw folders: work on a copy of the keys.
    Vector<Path> folders;
    for (std::uint32_t i = 0; i < mWatchHandles.size(); ++i)
        for (int handle : changed)
            if (mWatchHandles[i] == handle)
                folders.push_back(mWatchedDirectories[i]);
    for (const Path& folder : folders)
        internalNotifyDirChanged(folder);
}
} // namespace Quenor::Posix
