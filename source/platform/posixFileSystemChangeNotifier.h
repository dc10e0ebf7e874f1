// The platform half of file-change notification for native volumes: one
// inotify watch per watched folder, polled without waiting from the process
// tick.
#pragma once

#include "core/fileSystemChangeNotifier.h"
#include "core/util/tVector.h"

namespace Quenor::Posix
{
class PosixFileSystemChangeNotifier : public FS::FileSystemChangeNotifier
{
public:
    explicit PosixFileSystemChangeNotifier(FS::FileSystem* owner);
    /// Closing the inotify descriptor drops every watch.
    ~PosixFileSystemChangeNotifier() override;

protected:
    /// Reports each folder with pending events once.
    void internalProcessOnce() override;
    /// Watches names, attributes and writes of the folder (not its
    /// sub-folders). False when already watched or refused (with an error line).
    bool internalAddNotification(const Path& dir) override;
    bool internalRemoveNotification(const Path& dir) override;

private:
    std::int32_t findWatch(const Path& dir) const;

    int mInotify = -1;
    /// Parallel arrays: entry i of one belongs to entry i of the other.
    Vector<Path> mWatchedDirectories;
    Vector<int> mWatchHandles;
};
} // namespace Quenor::Posix
