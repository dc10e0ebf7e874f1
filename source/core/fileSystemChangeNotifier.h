// File-change notification. Code registers a callback for a file; the
// notifier asks the platform to watch the file's folder and, once per
// process tick (order 1.0) while active, calls the callbacks of files whose
// modification time has moved on. A derived class supplies the platform part
// (watching folders, noticing that one changed). Main thread only.
#pragma once

#include <cstdint>

#include "core/util/delegate.h"
#include "core/util/path.h"
#include "core/util/tDictionary.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "core/util/timeClass.h"

namespace Quenor::FS
{
class FileSystem;

class FileSystemChangeNotifier
{
public:
    using ChangeDelegate = Delegate<void(const Path&)>;

    /// owner is the volume that owns (and deletes) this notifier.
    explicit FileSystemChangeNotifier(FileSystem* owner);
    FileSystemChangeNotifier(const FileSystemChangeNotifier&) = delete;
    FileSystemChangeNotifier& operator=(const FileSystemChangeNotifier&) = delete;
    /// Leaves the process tick and forgets every registration.
    virtual ~FileSystemChangeNotifier();

    /// Registers callback for changes of path (as the caller gives it). The
    /// platform is asked to watch a folder only for its first registration;
    /// false when it refused (the registration stays recorded) or when the
    /// path has no volume.
    virtual bool addNotification(const Path& path, ChangeDelegate callback);
    /// Withdraws callback; a folder left without callbacks is no longer
    /// watched. True while other files of the folder stay registered.
    virtual bool removeNotification(const Path& path, ChangeDelegate callback);

    /// Refreshes the recorded times (changes made while inactive are not
    /// reported) and subscribes to the process tick.
    void startNotification();
    /// Leaves the process tick; registrations are kept.
    void stopNotification();
    bool isActive() const { return mActive; }

    /// The platform part's report that the folder dir (a directory key)
    /// changed: fires the callbacks of its files whose time moved on.
    void internalNotifyDirChanged(const Path& dir);

    /// The directory key of a file path: the volume-relative folder without
    /// root ("/scripts" for game:/scripts/main.cs); empty without a volume.
    static Path getDirectoryKey(const Path& path);

protected:
    /// Looks for changed folders and calls internalNotifyDirChanged for each.
    virtual void internalProcessOnce() = 0;
    /// Starts watching a folder (a directory key).
    virtual bool internalAddNotification(const Path& dir) = 0;
    /// Stops watching a folder.
    virtual bool internalRemoveNotification(const Path& dir) = 0;

    FileSystem* getOwner() const { return mOwner; }

private:
    using ChangeSignal = Signal<void(const Path&)>;

    /// The callbacks of one file. The signal is reached through this small
    /// subclass so that delivery can copy its delegates.
    struct WatchSignal : ChangeSignal
    {
        void copyDelegates(Vector<ChangeDelegate>& out) const;
    };

    struct ChangeWatch
    {
        /// Exactly as the registering caller gave it.
        Path path;
        /// As last seen; 0 when the file did not exist.
        Time lastModified;
        WatchSignal changed;
    };

    /// Keys are equal when their full texts are equal with case; the bucket
    /// comes from the hash of the lower-cased text.
    struct KeyTraits
    {
        static std::uint32_t hash(const Path& key) { return key.getFullPath().getHashCaseInsensitive(); }
        static bool equal(const Path& a, const Path& b) { return a.getFullPath() == b.getFullPath(); }
    };
    using WatchList = Vector<ChangeWatch*>;

    void processOnce() { internalProcessOnce(); }
    static Time readModifiedTime(const Path& path);

    FileSystem* mOwner;
    HashTable<Path, WatchList, KeyTraits> mWatched;
    bool mActive = false;
};
} // namespace Quenor::FS
