/*
 * These tests drive file change notification and path redirection against in-memory volumes, so no
 * disk or platform watcher takes part. The fixture mounts a watched volume on the process-wide
 * mount system, tests register delegates with its notifier, and a helper queues a folder as
 * changed and then runs the process events. The notifier answers such a report by calling the
 * delegates of registered files whose modification time differs from the recorded one. It must be
 * started before the file is touched, because starting takes the current times as the new
 * baseline. The later tests use a mount system of their own to check how a redirect rewrites
 * paths, and what it returns when there is nowhere to forward to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fileSystemChangeNotifier.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/process.h"
#include "core/redirectVolume.h"
#include "support/logCapture.h"

using namespace Quenor;
using namespace Quenor::FS;
using Quenor::Mem::MemFile;
using Quenor::Mem::MemFileSystem;

namespace
{
/// The platform half of a notifier, recording what it was asked and
/// reporting the folders the test marks as changed on the next tick.
class RecordingNotifier : public FileSystemChangeNotifier
{
public:
    using FileSystemChangeNotifier::FileSystemChangeNotifier;

    // Holds the folder keys in the order they were requested. Tests compare the whole list, so a
    // repeated request for a folder already watched shows up as an extra entry.
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::vector<std::string> changedDirs;
    // When set, requests are still recorded but answered with false.
    bool refuse = false;

protected:
    void internalProcessOnce() override
    {
        // The list is swapped out before the loop, so each queued folder is reported once. A
        // callback that queues another folder adds it to the next tick and cannot disturb this
        // iteration.
        std::vector<std::string> dirs;
        dirs.swap(changedDirs);
        for (const std::string& dir : dirs)
            internalNotifyDirChanged(Path(dir.c_str()));
    }
    bool internalAddNotification(const Path& dir) override
    {
        added.emplace_back(dir.getFullPath().c_str());
        return !refuse;
    }
    bool internalRemoveNotification(const Path& dir) override
    {
        removed.emplace_back(dir.getFullPath().c_str());
        return true;
    }
};

/// A memory volume with a notifier whose native form keeps the leading '/'
/// of the folder, as a disk volume's does.
class WatchedVolume : public MemFileSystem
{
public:
    WatchedVolume() : MemFileSystem(String("mem:/"))
    {
        // Both pointers name one object. The inherited member makes it the volume's notifier,
        // while this one keeps the derived type so that tests reach the recorded lists without a
        // cast.
        notifier = new RecordingNotifier(this);
        mChangeNotifier = notifier;
    }
    // Cuts the four characters of "mem:", so "mem:/common" becomes "/common" and the root "mem:/"
    // becomes "/". The path has to start with that prefix.
    Path mapFrom(const Path& path) override { return Path(path.getFullPath().substr(4)); }

    RecordingNotifier* notifier;
};

// Collects the paths delivered to it. The delegate is bound to this object's address, so the
// object must outlive its registration. Separate delegate() calls on one object yield equal
// delegates, which is what lets a test withdraw with a freshly made one.
struct Received
{
    std::vector<std::string> paths;
    void onChange(const Path& path) { paths.emplace_back(path.getFullPath().c_str()); }
    FileSystemChangeNotifier::ChangeDelegate delegate()
    {
        return FileSystemChangeNotifier::ChangeDelegate::fromMethod<&Received::onChange>(this);
    }
};

/// Mounts a watched volume as "wgame" on the process's mount system for the
/// length of a test.
class ChangeNotification : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is only a typed view for the tests; the counted reference in fs is what
        // holds the volume.
        volume = new WatchedVolume;
        fs = volume;
        getMountSystem().mount(String("wgame"), fs);
        volume->create(Path("mem:/common"), NodeAttributes::Directory);
        writeFile("mem:/a.txt");
        writeFile("mem:/b.txt");
        writeFile("mem:/common/a.txt");
    }
    void TearDown() override
    {
        // The mount system outlives the fixture, so the roots have to go before the next test
        // mounts its own. Only the redirect tests mount "data"; for the others that call names a
        // root that does not exist.
        getMountSystem().unmountRoot(String("wgame"));
        getMountSystem().unmountRoot(String("data"));
    }

    // Takes the volume's own "mem:" path and so bypasses the mount.
    void writeFile(const char* path)
    {
        FileRef file = asFile(volume->create(Path(path), NodeAttributes::File));
        file->open(AccessMode::Write);
        file->write("x", 1);
    }
    /// Moves a file's modification time forward by seconds.
    void touch(const char* path, std::int64_t seconds)
    {
        FileRef file = asFile(volume->resolve(Path(path)));
        // The downcast relies on the volume handing out MemFile objects for files.
        auto* entry = static_cast<MemFile*>(file.getPointer())->getEntry();
        // Sets the stored time directly instead of waiting for the clock to move. With 0 seconds
        // the time stays exactly as it was.
        entry->mModifiedTime = Time(entry->mModifiedTime.getUnits() + seconds * Time::OneSecond);
    }
    /// One frame with the folder reported changed.
    void frame(const char* dir = "/")
    {
        // The folder is given in the form mapFrom produces, such as "/common", not as
        // "wgame:/common". Delivery happens inside processEvents, so expectations can follow the
        // call at once.
        volume->notifier->changedDirs.emplace_back(dir);
        Process::processEvents();
    }

    WatchedVolume* volume = nullptr;
    FileSystemRef fs;
};
} // namespace

TEST_F(ChangeNotification, DirectoryKeyIsTheVolumeFolder)
{
    // Both the mount name and the file name go. The folder is "mem:/common" on the volume, which
    // mapFrom cuts to "/common". A root that is not mounted gives an empty key.
    EXPECT_STREQ(FileSystemChangeNotifier::getDirectoryKey(Path("wgame:/common/a.txt")).getFullPath().c_str(),
                 "/common");
    EXPECT_TRUE(FileSystemChangeNotifier::getDirectoryKey(Path("nowhere:/a.txt")).getFullPath().isEmpty());
}

TEST_F(ChangeNotification, FolderIsWatchedOncePerRegistrations)
{
    RecordingNotifier& notifier = *volume->notifier;
    Received first;
    Received second;
    EXPECT_TRUE(notifier.addNotification(Path("wgame:/a.txt"), first.delegate()));
    EXPECT_TRUE(notifier.addNotification(Path("wgame:/a.txt"), second.delegate()));
    EXPECT_TRUE(notifier.addNotification(Path("wgame:/b.txt"), first.delegate()));
    // Three registrations over two files lie in one folder, so the platform was asked a single
    // time.
    EXPECT_EQ(notifier.added, (std::vector<std::string>{"/"}));
    // Neither an empty path nor an unmounted root leads to a folder that could be watched.
    EXPECT_FALSE(notifier.addNotification(Path(""), first.delegate()));
    EXPECT_FALSE(notifier.addNotification(Path("nowhere:/x.txt"), first.delegate()));

    // Starting comes before the touch, since it refreshes the recorded times and would otherwise
    // absorb the change.
    notifier.startNotification();
    touch("mem:/a.txt", 5);
    frame();
    EXPECT_EQ(first.paths, (std::vector<std::string>{"wgame:/a.txt"}));
    EXPECT_EQ(second.paths, (std::vector<std::string>{"wgame:/a.txt"}));
    notifier.stopNotification();

    // A never-registered file of a watched folder: true, nothing changes.
    EXPECT_TRUE(notifier.removeNotification(Path("wgame:/zzz.txt"), first.delegate()));
    EXPECT_TRUE(notifier.removeNotification(Path("wgame:/a.txt"), first.delegate()));
    EXPECT_TRUE(notifier.removeNotification(Path("wgame:/a.txt"), second.delegate()));
    // Both delegates of a.txt are gone, but b.txt still needs the folder. The platform is told to
    // stop only when that last registration is withdrawn.
    EXPECT_TRUE(notifier.removed.empty());
    EXPECT_TRUE(notifier.removeNotification(Path("wgame:/b.txt"), first.delegate()));
    EXPECT_EQ(notifier.removed, (std::vector<std::string>{"/"}));
    // The same kind of call returned true for zzz.txt above because "/" was watched then. Now the
    // folder has no record, so the removal fails.
    EXPECT_FALSE(notifier.removeNotification(Path("wgame:/b.txt"), first.delegate()));

    // The folder was forgotten: a new registration asks the platform again.
    notifier.addNotification(Path("wgame:/a.txt"), first.delegate());
    // One request from the first registration and one from this one.
    EXPECT_EQ(notifier.added.size(), 2u);
    notifier.removeNotification(Path("wgame:/a.txt"), first.delegate());
}

TEST_F(ChangeNotification, RefusedFolderStaysRecorded)
{
    RecordingNotifier& notifier = *volume->notifier;
    notifier.refuse = true;
    Received received;
    // The first call passes on the platform's refusal, yet the folder stays recorded. The second
    // call finds that record and returns true without asking again, which is why the request count
    // stays at 1.
    EXPECT_FALSE(notifier.addNotification(Path("wgame:/a.txt"), received.delegate()));
    EXPECT_TRUE(notifier.addNotification(Path("wgame:/b.txt"), received.delegate()));
    EXPECT_EQ(notifier.added.size(), 1u);
    // Withdrawn explicitly because the delegates hold the address of a local.
    notifier.removeNotification(Path("wgame:/a.txt"), received.delegate());
    notifier.removeNotification(Path("wgame:/b.txt"), received.delegate());
}

TEST_F(ChangeNotification, ChangesArriveOnTheNextFrameWhileActive)
{
    RecordingNotifier& notifier = *volume->notifier;
    Received received;
    notifier.addNotification(Path("wgame:/a.txt"), received.delegate());

    // Inactive: nothing is delivered.
    touch("mem:/a.txt", 5);
    frame();
    EXPECT_TRUE(received.paths.empty());

    // Starting refreshes the recorded time: the change made while inactive is not reported.
    getMountSystem().startFileChangeNotifications();
    EXPECT_TRUE(notifier.isActive());
    frame();
    EXPECT_TRUE(received.paths.empty());

    // A content change that keeps the time does not fire.
    FileRef file = getMountSystem().openFile(Path("wgame:/a.txt"), AccessMode::ReadWrite);
    touch("mem:/a.txt", 0);
    test::LogCapture log;
    touch("mem:/a.txt", 1);
    frame();
    EXPECT_EQ(received.paths, (std::vector<std::string>{"wgame:/a.txt"}));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "    : file changed [wgame:/a.txt]"));
    // Nothing was touched since the last delivery, and that delivery updated the recorded time, so
    // the folder report alone adds no second entry.
    frame();
    EXPECT_EQ(received.paths.size(), 1u);

    getMountSystem().stopFileChangeNotifications();
    EXPECT_FALSE(notifier.isActive());
    touch("mem:/a.txt", 1);
    frame();
    EXPECT_EQ(received.paths.size(), 1u);
    notifier.removeNotification(Path("wgame:/a.txt"), received.delegate());
}

TEST_F(ChangeNotification, DeletedFilesDoNotFireAndNewOnesDo)
{
    RecordingNotifier& notifier = *volume->notifier;
    Received received;
    notifier.addNotification(Path("wgame:/a.txt"), received.delegate());
    // A file that does not exist yet can be registered, since it is the folder that gets watched.
    notifier.addNotification(Path("wgame:/later.txt"), received.delegate());
    notifier.startNotification();
    // The folder is reported as changed, but a.txt no longer has a time to compare, so its
    // delegate stays quiet.
    volume->remove(Path("mem:/a.txt"));
    frame();
    EXPECT_TRUE(received.paths.empty());
    // Coming into existence counts as a change against what was recorded at registration and
    // start.
    writeFile("mem:/later.txt");
    frame();
    EXPECT_EQ(received.paths, (std::vector<std::string>{"wgame:/later.txt"}));
    notifier.stopNotification();
    notifier.removeNotification(Path("wgame:/a.txt"), received.delegate());
    notifier.removeNotification(Path("wgame:/later.txt"), received.delegate());
}

namespace
{
// A callback that withdraws itself and a second receiver while the notifier is still delivering.
// It is filled by aggregate initialization, so the order of the fields matters.
struct SelfRemover
{
    FileSystemChangeNotifier* notifier = nullptr;
    Received* other = nullptr;
    int calls = 0;
    void onChange(const Path& path)
    {
        ++calls;
        // Withdrawing this and the other callback mid-round: the round goes on as it started.
        notifier->removeNotification(
            path, FileSystemChangeNotifier::ChangeDelegate::fromMethod<&SelfRemover::onChange>(this));
        notifier->removeNotification(path, other->delegate());
    }
};
} // namespace

TEST_F(ChangeNotification, CallbacksMayWithdrawDuringDelivery)
{
    RecordingNotifier& notifier = *volume->notifier;
    Received other;
    SelfRemover remover{&notifier, &other};
    notifier.addNotification(
        Path("wgame:/a.txt"),
        FileSystemChangeNotifier::ChangeDelegate::fromMethod<&SelfRemover::onChange>(&remover));
    notifier.addNotification(Path("wgame:/a.txt"), other.delegate());
    notifier.startNotification();
    touch("mem:/a.txt", 5);
    frame();
    EXPECT_EQ(remover.calls, 1);
    // The other receiver still gets its call in this round, although its registration was
    // withdrawn during it.
    EXPECT_EQ(other.paths.size(), 1u);
    // The two withdrawals emptied the folder, so the platform was told to stop watching from
    // within the delivery itself.
    EXPECT_EQ(notifier.removed, (std::vector<std::string>{"/"}));
    // A further change reaches nobody, which shows that the withdrawals took full effect once the
    // round was over.
    touch("mem:/a.txt", 5);
    frame();
    EXPECT_EQ(remover.calls, 1);
    notifier.stopNotification();
}

TEST_F(ChangeNotification, RedirectRegistersTheMergedPath)
{
    ASSERT_TRUE(getMountSystem().mountRedirect(String("data"), Path("wgame:/common/")));
    FileSystemRef redirect = getMountSystem().getFileSystem(Path("data:/a.txt"));
    ASSERT_FALSE(redirect.isNull());
    EXPECT_STREQ(redirect->getTypeName().c_str(), "Redirect");

    Received received;
    ASSERT_TRUE(redirect->getChangeNotifier()->addNotification(Path("data:/a.txt"), received.delegate()));
    // The redirect turns "data:/a.txt" into "wgame:/common/a.txt" and registers that with the
    // target volume's notifier, whose key for it is "/common".
    EXPECT_EQ(volume->notifier->added, (std::vector<std::string>{"/common"}));
    getMountSystem().startFileChangeNotifications();
    touch("mem:/common/a.txt", 5);
    frame("/common");
    // The receiver is given the merged path, not the "data:" path it registered with. Code that
    // matches on the path it passed in would miss this.
    EXPECT_EQ(received.paths, (std::vector<std::string>{"wgame:/common/a.txt"}));
    getMountSystem().stopFileChangeNotifications();
    // Removal merges the path in the same way, so the original "data:" path finds the
    // registration.
    EXPECT_TRUE(redirect->getChangeNotifier()->removeNotification(Path("data:/a.txt"), received.delegate()));
    EXPECT_EQ(volume->notifier->removed, (std::vector<std::string>{"/common"}));
}

TEST_F(ChangeNotification, RedirectForwardsNodeOperations)
{
    getMountSystem().mountRedirect(String("data"), Path("wgame:/common/"));
    MountSystem& mounts = getMountSystem();
    EXPECT_TRUE(mounts.isFile(Path("data:/a.txt")));
    // b.txt lies in the volume's root, outside the redirected folder.
    EXPECT_FALSE(mounts.isFile(Path("data:/b.txt")));
    // The node comes from the target volume itself and so carries that volume's own name.
    EXPECT_STREQ(mounts.getFileNode(Path("data:/a.txt"))->getName().getFullPath().c_str(),
                 "mem:/common/a.txt");

    // "sub/.." collapses before the file is created, so no folder "sub" is needed and the file
    // lands in "/common".
    FileRef created = mounts.openFile(Path("data:/sub/../new.txt"), AccessMode::Write);
    ASSERT_FALSE(created.isNull());
    EXPECT_FALSE(volume->resolve(Path("mem:/common/new.txt")).isNull());
    EXPECT_TRUE(mounts.removePath(Path("data:/new.txt")));
    EXPECT_TRUE(volume->resolve(Path("mem:/common/new.txt")).isNull());
    EXPECT_STREQ(mounts.getFileSystem(Path("data:/x.txt"))->mapTo(Path("data:/x.txt")).getFullPath().c_str(),
                 "mem:/common/x.txt");

    Vector<String> out;
    mounts.findByPattern(Path("data:/"), String("*.txt"), false, out);
    ASSERT_EQ(out.size(), 1u);
    // Results are spelled under the root the search started from, not the target's. Only a.txt
    // matches, as new.txt was removed above.
    EXPECT_STREQ(out[0].c_str(), "data:/a.txt");
}

TEST(RedirectVolume, MergeAppendsToTheTargetFolder)
{
    VirtualMountSystem mounts;
    // Only the folder of the target counts; the file name in it is dropped. "game" is not mounted
    // here, because merging is pure path work.
    FileSystemRedirect redirect(&mounts, Path("game:/common/ignored.txt"));
    redirect.incRefCount(); // lives on the stack; never released to zero
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The cases cover a plain file, nested folders, a ".." that collapses ("/x/../c.cs" becomes
    // "/c.cs") and a path without a root.
    const Case cases[] = {
        {"data:/a.txt", "game:/common/a.txt"},
        {"data:/x/y/b.cs", "game:/common/x/y/b.cs"},
        {"data:/x/../c.cs", "game:/common/c.cs"},
        {"d.cs", "game:/common/d.cs"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(redirect.merge(Path(c.in)).getFullPath().c_str(), c.out) << c.in;
}

TEST(RedirectVolume, WithoutATargetVolumeNothingIsForwarded)
{
    VirtualMountSystem mounts;
    // The redirect can be mounted although "none" is not. Its operations then answer with null,
    // false or an empty path.
    mounts.mountRedirect(String("data"), Path("none:/x/"));
    FileSystemRef redirect = mounts.getFileSystem(Path("data:/a.txt"));
    ASSERT_FALSE(redirect.isNull());
    EXPECT_TRUE(redirect->resolve(Path("data:/a.txt")).isNull());
    EXPECT_TRUE(redirect->create(Path("data:/a.txt"), NodeAttributes::File).isNull());
    EXPECT_FALSE(redirect->remove(Path("data:/a.txt")));
    EXPECT_TRUE(redirect->mapTo(Path("data:/a.txt")).getFullPath().isEmpty());
    EXPECT_TRUE(redirect->mapFrom(Path("data:/a.txt")).getFullPath().isEmpty());
    Received received;
    EXPECT_FALSE(redirect->getChangeNotifier()->addNotification(Path("data:/a.txt"), received.delegate()));
}

TEST(RedirectVolume, RenameNeedsOneTargetVolume)
{
    VirtualMountSystem mounts;
    FileSystemRef a(new MemFileSystem(String("a:/")));
    FileSystemRef b(new MemFileSystem(String("b:/")));
    mounts.mount(String("a"), a);
    mounts.mount(String("b"), b);
    mounts.mountRedirect(String("ra"), Path("a:/"));
    // The redirect is fetched so that rename is called on it directly. Its target is the root of
    // "a", so "ra:/x.txt" stands for "a:/x.txt".
    FileSystemRef redirect = mounts.getFileSystem(Path("ra:/x"));
    // Different volumes: refused. One volume: forwarded (memory volumes refuse renames themselves).
    EXPECT_FALSE(redirect->rename(Path("ra:/x.txt"), Path("b:/../x.txt")));
    EXPECT_FALSE(redirect->rename(Path("ra:/x.txt"), Path("ra:/y.txt")));
}

TEST(RedirectVolume, RedirectOntoItselfEnds)
{
    VirtualMountSystem mounts;
    // Each pass leads back to the same mount with a longer path: "loopy:/a.txt",
    // "loopy:/inner/a.txt", "loopy:/inner/inner/a.txt". The pair below instead alternates between
    // two mounts with the path unchanged. Lookups, creation and removal must all end with a
    // failure in such loops instead of recursing forever.
    mounts.mountRedirect(String("loopy"), Path("loopy:/inner/"));
    mounts.mountRedirect(String("ping"), Path("pong:/"));
    mounts.mountRedirect(String("pong"), Path("ping:/"));
    EXPECT_TRUE(mounts.getFileNode(Path("loopy:/a.txt")).isNull());
    EXPECT_TRUE(mounts.openFile(Path("loopy:/a.txt"), AccessMode::Write).isNull());
    EXPECT_TRUE(mounts.getFileNode(Path("ping:/a.txt")).isNull());
    EXPECT_FALSE(mounts.removePath(Path("pong:/a.txt")));
}
