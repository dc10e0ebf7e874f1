/*
 * Checks a disk folder served as a volume: reading, writing, listing, checksums, links, change
 * reports and path mapping. Tests build a small tree with std::filesystem, wrap it with
 * nativeVolume, then either hand the volume made-up "v:" paths directly or mount it and go through
 * the mount system. readFile looks at the disk behind the volume's back, while readStream and
 * expectReads go through the engine. The mount system and its current folder are shared by the
 * tests, so a test that changes them in its own process puts them back before it ends. A failed
 * ASSERT leaves the test at once and skips that cleanup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/fileSystemChangeNotifier.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/process.h"
#include "core/stream/fileStream.h"
#include "platform/posixVolume.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

using namespace Quenor;
using namespace Quenor::FS;

namespace
{
namespace fs = std::filesystem;

// Bypasses the engine, so it shows what really reached the disk. A file that can't be opened reads
// as an empty string, the same as an empty file.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes through FileStream, so the path may be relative to the mount system's current folder.
// Failures come back as marker texts, which makes a failed EXPECT_EQ show which step went wrong.
std::string readStream(const char* path)
{
    FileStream stream;
    if (!stream.open(String(path), AccessMode::Read))
        return "<unreadable>";
    std::string text(stream.getStreamSize(), '\0');
    // An empty file skips the read, so it gives "" and not the short-read marker.
    if (!text.empty() && !stream.read(std::uint32_t(text.size()), text.data()))
        return "<short>";
    return text;
}

FileSystemRef nativeVolume(const fs::path& folder)
{
    return Platform::createNativeFS(String(folder.c_str()));
}

// Pushes a file's modification time forward so a change is seen whatever
// the clock's granularity.
void touchLater(const fs::path& path)
{
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info
    {
    };
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked failed
    // but runs on.
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The access time is passed back as it was, because utimensat sets both times; only the second
    // entry, the modification time, moves by 10 seconds.
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec += 10;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Folder listings come in no fixed order, so results are sorted before they are compared with a
// literal list.
std::vector<std::string> sorted(const Vector<String>& list)
{
    std::vector<std::string> out;
    for (const String& s : list)
        out.emplace_back(s.c_str());
    std::sort(out.begin(), out.end());
    return out;
}

/// A name read through the mount system: the text it reads, or null where it
/// is refused, and a line said of the refusal, or null.
struct ReadRow
{
    std::string name;
    const char* text;
    const char* line;
};

// Opens each name through the mount system and checks its row. A null text means the open must
// give no file; a null line means the log is not looked at, so such a row does not claim that
// nothing was logged.
void expectReads(const std::vector<ReadRow>& rows)
{
    for (const auto& row : rows)
    {
        // One capture per row, so a refusal logged for an earlier name can't satisfy a later row.
        test::LogCapture log;
        FileRef file = getMountSystem().openFile(Path(row.name.c_str()), AccessMode::Read);
        EXPECT_EQ(!file.isNull(), row.text != nullptr) << row.name;
        // EXPECT does not stop the loop, so both sides are tested again here: a file opened
        // against expectation has no text to compare with, and a missing one can't be read.
        if (!file.isNull() && row.text)
        {
            std::string text(std::size_t(file->getSize()), '\0');
            EXPECT_EQ(file->read(text.data(), std::uint32_t(text.size())), text.size()) << row.name;
            EXPECT_EQ(text, row.text) << row.name;
        }
        if (row.line)
        {
            // Looks for the wanted words anywhere within a logged line, so a row needs to give
            // only the telling part of the message.
            EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                                    [&](const test::LoggedLine& line)
                                    { return line.text.find(row.line) != std::string::npos; }))
                << row.name;
        }
    }
}
} // namespace

// Walks one mounted root through a whole session. The steps build on each other: the log file
// written first is appended to, edited in place, renamed and removed, so an early failure brings
// later ones with it.
TEST(PosixVolume, GameRootEndToEnd)
{
    const fs::path first = test::freshFolder("pv_game1");
    const fs::path second = test::freshFolder("pv_game2");
    test::writeFile(first / "scripts" / "main.cs", "main");
    test::writeFile(first / "scripts" / "ai" / "brain.cs", "brain");
    test::writeFile(first / "scripts" / "notes.txt", "notes");
    test::writeFile(first / "art" / "a.dts", "shape");
    test::writeFile(first / "shared.txt", "first");
    test::writeFile(second / "shared.txt", "second");

    MountSystem& mounts = getMountSystem();
    const Path oldCwd = mounts.getCwd();
    FileSystemRef volume = nativeVolume(first);
    ASSERT_TRUE(mount(String("game"), volume));
    // From here a relative name such as data/log.txt means game:/data/log.txt, which is
    // data/log.txt below the first folder on disk.
    ASSERT_TRUE(setCwd(Path("game:/")));

    // Write, read, append, read-write, all through relative paths.
    {
        FileStream out;
        // The setup makes no data folder, so opening for writing through the stream has to make
        // it. A file node made by the volume's own create does not do this, as
        // ResolveGivesNodesByKind shows.
        ASSERT_TRUE(out.open(String("data/log.txt"), AccessMode::Write));
        ASSERT_TRUE(out.writeText("one"));
        ASSERT_TRUE(out.close());
    }
    // Read only after close, since the stream buffers its writes and the bytes need not be on disk
    // earlier.
    EXPECT_EQ(readFile(first / "data" / "log.txt"), "one");
    {
        FileStream out;
        ASSERT_TRUE(out.open(String("game:/data/log.txt"), AccessMode::WriteAppend));
        ASSERT_TRUE(out.writeText(",two"));
        ASSERT_TRUE(out.close());
    }
    EXPECT_EQ(readStream("data/log.txt"), "one,two");
    {
        // Reading and writing share one position. The file holds "one,two": reading 3 bytes leaves
        // the position at 3, "+" replaces the comma, and after going back to 0 "ONE" replaces
        // "one", giving "ONE+two". The write right after the read also checks that bytes read
        // ahead into the buffer don't shift where it lands.
        FileStream io;
        ASSERT_TRUE(io.open(String("data/log.txt"), AccessMode::ReadWrite));
        char head[3];
        ASSERT_TRUE(io.read(3, head));
        ASSERT_TRUE(io.writeText("+"));
        ASSERT_TRUE(io.setPosition(0));
        ASSERT_TRUE(io.writeText("ONE"));
        ASSERT_TRUE(io.close());
    }
    EXPECT_EQ(readFile(first / "data" / "log.txt"), "ONE+two");

    // Case-blind names reach the file on disk.
    EXPECT_EQ(readStream("Art/A.DTS"), "shape");
    EXPECT_TRUE(isFile(Path("game:/ART/a.DTS")));

    // Rename and remove.
    EXPECT_TRUE(renamePath(Path("game:/data/log.txt"), Path("game:/data/kept.txt")));
    EXPECT_TRUE(fs::exists(first / "data" / "kept.txt"));
    EXPECT_FALSE(fs::exists(first / "data" / "log.txt"));
    EXPECT_TRUE(removePath(Path("game:/data/kept.txt")));
    EXPECT_FALSE(fs::exists(first / "data" / "kept.txt"));

    // Recursive pattern search.
    Vector<String> found;
    // The search goes down into scripts/ai, leaves out notes.txt, and gives full names with their
    // root.
    findByPattern(Path("game:/"), String("*.cs"), true, found);
    EXPECT_EQ(sorted(found),
              (std::vector<std::string>{"game:/scripts/ai/brain.cs", "game:/scripts/main.cs"}));

    // The later of two volumes under one root serves a file both hold.
    FileSystemRef later = nativeVolume(second);
    ASSERT_TRUE(mount(String("game"), later));
    EXPECT_EQ(readStream("game:/shared.txt"), "second");
    // The second volume has no scripts folder, so the lookup falls back to the first one.
    EXPECT_EQ(readStream("game:/scripts/main.cs"), "main");
    // Unmounted by its reference and not by root name, since the first volume is mounted under the
    // same root and must stay.
    mounts.unmountFileSystem(later);
    EXPECT_EQ(readStream("game:/shared.txt"), "first");

    // A touched file reports on the next frame, directly and through a redirect.
    FileSystemChangeNotifier* notifier = volume->getChangeNotifier();
    ASSERT_NE(notifier, nullptr);
    std::vector<std::string> changes;
    // The delegate below is built from this lambda's address, so the lambda and the changes list
    // must outlive both registrations; they are removed before the test ends.
    auto onChange = [&changes](const Path& path) { changes.emplace_back(path.getFullPath().c_str()); };
    const auto callback = FileSystemChangeNotifier::ChangeDelegate::fromCallable(&onChange);
    ASSERT_TRUE(notifier->addNotification(Path("game:/scripts/main.cs"), callback));

    ASSERT_TRUE(mountRedirect(String("redir"), Path("game:/art/")));
    FileSystemRef redirect = getFileSystem(Path("redir:/a.dts"));
    ASSERT_FALSE(redirect.isNull());
    ASSERT_NE(redirect->getChangeNotifier(), nullptr);
    // Registered under the redir name, but the report expected below carries the target's name,
    // game:/art/a.dts. Code that compares the reported path with the one it registered must allow
    // for that.
    EXPECT_TRUE(redirect->getChangeNotifier()->addNotification(Path("redir:/a.dts"), callback));
    startFileChangeNotifications();

    {
        test::LogCapture log;
        // A frame run before anything is touched must report nothing: starting the notifications
        // is not itself a change.
        Process::processEvents();
        EXPECT_TRUE(changes.empty());
        touchLater(first / "scripts" / "main.cs");
        touchLater(first / "art" / "a.dts");
        Process::processEvents();
    }
    // The two reports may come in either order within the frame.
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"game:/art/a.dts", "game:/scripts/main.cs"}));
    changes.clear();
    {
        test::LogCapture log;
        // A further frame without a new touch must stay silent, which shows that a change is
        // reported once and not on each frame.
        Process::processEvents();
    }
    EXPECT_TRUE(changes.empty());

    // Undone in reverse: reports stop, the callbacks are removed while both notifiers are still
    // reachable, the redirect goes before the volume it points into, and the old current folder is
    // restored for the tests that follow.
    stopFileChangeNotifications();
    notifier->removeNotification(Path("game:/scripts/main.cs"), callback);
    redirect->getChangeNotifier()->removeNotification(Path("redir:/a.dts"), callback);
    unmount(String("redir"));
    mounts.unmountFileSystem(volume);
    mounts.setCwd(oldCwd);
    fs::remove_all(first);
    fs::remove_all(second);
}

// Uses a file size limit to make real disk writes fail. The child can't report through gtest, as
// its results would stay in its own copy of the process, so it answers with an exit code: 10 to 13
// for the failure at close, 20 to 23 for the one mid-stream, 0 for success.
TEST(PosixVolume, FailedWritesAreReported)
{
    const fs::path folder = test::freshFolder("pv_full");
    // The size limit stays in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
        // call fails with an error instead, which is what the stream has to notice.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit in bytes. An unprivileged process can't raise a hard limit again,
        // one more reason to set it in the child.
        rlimit limit{10000, 10000};
        setrlimit(RLIMIT_FSIZE, &limit);
        getMountSystem().mount(String("full"), nativeVolume(folder));
        int failures = 0;

        // Ends inside the limit's last block: only close can notice.
        FileStream atClose;
        // _exit leaves without running exit handlers or static destructors, so the child never
        // carries on as a second copy of the test run.
        if (!atClose.open(String("full:/close.bin"), AccessMode::Write))
            _exit(10);
        // Writes 12000 bytes, 2000 more than the limit lets through, yet each single write must
        // succeed because the excess is still in the buffer.
        for (int i = 0; i < 12000; ++i)
            if (!atClose.write(std::uint8_t(i)))
                _exit(11);
        {
            test::LogCapture log;
            if (atClose.close())
                _exit(12);
            if (!log.contains(ConsoleLogEntry::Error,
                              "FileStream::close - could not write buffered data to full:/close.bin"))
                _exit(13);
        }

        // Crosses the limit mid-stream: the write that has to flush fails.
        FileStream midway;
        if (!midway.open(String("full:/mid.bin"), AccessMode::Write))
            _exit(20);
        // Stops at the first refused byte. With 20000 bytes against a limit of 10000 a flush has
        // to fail along the way; reaching the end without a failure is exit code 21.
        for (int i = 0; i < 20000 && failures == 0; ++i)
            if (!midway.write(std::uint8_t(i)))
                ++failures;
        if (failures == 0 || midway.getStatus() != Stream::IOError)
            _exit(21);
        // The stream still holds bytes it could not write, so flush, and close after it, must go
        // on reporting failure and not drop them silently.
        if (midway.flush())
            _exit(22);
        test::LogCapture log;
        if (midway.close())
            _exit(23);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove_all(folder);
}

// The volume is called directly and never mounted, so the "v" root is only a placeholder in the
// paths.
TEST(PosixVolume, ResolveGivesNodesByKind)
{
    const fs::path folder = test::freshFolder("pv_resolve");
    test::writeFile(folder / "f.txt", "x");
    fs::create_directory(folder / "dir");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    FileSystemRef volume = nativeVolume(folder);
    EXPECT_EQ(volume->getTypeName(), String("Win32"));
    EXPECT_FALSE(asFile(volume->resolve(Path("v:/f.txt"))).isNull());
    EXPECT_FALSE(asDirectory(volume->resolve(Path("v:/dir"))).isNull());
    // A pipe is there on disk but is neither a regular file nor a folder, so it resolves to null
    // just like a name that does not exist.
    EXPECT_TRUE(volume->resolve(Path("v:/pipe")).isNull());
    EXPECT_TRUE(volume->resolve(Path("v:/none.txt")).isNull());

    // Creating a file node touches nothing on disk, so it succeeds even in a missing folder. The
    // error comes at open, which does not make the folder. A directory node differs: its folder
    // exists as soon as create returns.
    FileRef inMissing = asFile(volume->create(Path("v:/nowhere/x.txt"), NodeAttributes::File));
    ASSERT_FALSE(inMissing.isNull());
    EXPECT_FALSE(inMissing->open(AccessMode::Write));
    EXPECT_EQ(inMissing->getStatus(), NodeStatus::NoSuchFile);
    EXPECT_FALSE(volume->create(Path("v:/made/"), NodeAttributes::Directory).isNull());
    EXPECT_TRUE(fs::is_directory(folder / "made"));
    EXPECT_TRUE(volume->create(Path("v:/x"), 0x100).isNull());
    fs::remove_all(folder);
}

// A file may be freed on another thread (a streaming sound's), so its name
// must share no buffer, and so no reference count, with the caller's path.
TEST(PosixVolume, AFileSharesNoTextWithThePathItWasMadeFrom)
{
    const fs::path folder = test::freshFolder("pv_unshared");
    fs::create_directory(folder / "sub");
    test::writeFile(folder / "sub" / "tone.wav", "x");
    FileSystemRef volume = nativeVolume(folder);
    const Path path("v:/sub/tone.wav");
    // Covers both ways a file node comes about, since either could keep hold of the caller's text.
    const FileRef files[] = {asFile(volume->resolve(path)),
                             asFile(volume->create(path, NodeAttributes::File))};
    for (const FileRef& file : files)
    {
        ASSERT_FALSE(file.isNull());
        const Path name = file->getName();
        EXPECT_EQ(name.getFullPath(), path.getFullPath());
        // Compares addresses, not text: the full names were just found equal, so different
        // pointers mean separate buffers. The local copy called name keeps its own strings alive
        // while they are compared.
        EXPECT_NE(name.getRoot().c_str(), path.getRoot().c_str());
        EXPECT_NE(name.getPath().c_str(), path.getPath().c_str());
        EXPECT_NE(name.getFileName().c_str(), path.getFileName().c_str());
        EXPECT_NE(name.getExtension().c_str(), path.getExtension().c_str());
        ASSERT_TRUE(file->open(AccessMode::Read));
        file->close();
    }
    fs::remove_all(folder);
}

TEST(PosixVolume, FileOperationsSetStatus)
{
    const fs::path folder = test::freshFolder("pv_fileops");
    test::writeFile(folder / "hundred.bin", std::string(100, 'a'));
    FileSystemRef volume = nativeVolume(folder);

    // Nothing exists under this name yet: opening it for reading fails and leaves the disk alone,
    // while opening the same node for reading and writing makes the file.
    FileRef missing = asFile(volume->create(Path("v:/new.bin"), NodeAttributes::File));
    EXPECT_FALSE(missing->open(AccessMode::Read));
    EXPECT_EQ(missing->getStatus(), NodeStatus::NoSuchFile);
    EXPECT_TRUE(missing->open(AccessMode::ReadWrite));
    EXPECT_TRUE(fs::exists(folder / "new.bin"));
    EXPECT_EQ(missing->write("x", 0), 0u);
    missing->close();

    FileRef file = asFile(volume->resolve(Path("v:/hundred.bin")));
    ASSERT_TRUE(file->open(AccessMode::Read));
    // 30 bytes back from the end of 100 is position 70, so the request for 100 bytes below gets
    // the 30 that are left and sets EndOfFile.
    EXPECT_EQ(file->setPosition(-30, SeekMode::End), 70u);
    char buffer[100];
    EXPECT_EQ(file->read(buffer, 100), 30u);
    EXPECT_EQ(file->getStatus(), NodeStatus::EndOfFile);
    EXPECT_EQ(file->setPosition(0, SeekMode::Begin), 0u);
    // Moving the position clears EndOfFile; otherwise a file read to its end could not be read
    // again without reopening it.
    EXPECT_EQ(file->getStatus(), NodeStatus::Open);
    EXPECT_EQ(file->getSize(), 100u);
    file->close();
    EXPECT_EQ(file->getPosition(), 0u);

    // Append mode starts at the end so nothing is overwritten.
    ASSERT_TRUE(file->open(AccessMode::WriteAppend));
    EXPECT_EQ(file->getPosition(), 100u);
    file->close();

    FileNodeInfo info;
    ASSERT_TRUE(file->getAttributes(&info));
    // Masked to the two kind bits, so other flags the system may add, such as read-only, don't
    // matter here.
    EXPECT_EQ(info.flags & (NodeAttributes::File | NodeAttributes::Directory), NodeAttributes::File);
    EXPECT_EQ(info.size, 100u);
    // Attributes give the full name with its root, unlike a folder listing, which gives the bare
    // entry name.
    EXPECT_EQ(info.name, String("v:/hundred.bin"));
    fs::remove_all(folder);
}

TEST(PosixVolume, Checksum)
{
    const fs::path folder = test::freshFolder("pv_crc");
    test::writeFile(folder / "digits.txt", "123456789");
    test::writeFile(folder / "empty.txt", "");
    FileSystemRef volume = nativeVolume(folder);
    // CRC-32 of "123456789" is 0xCBF43926; the volume leaves out the final inversion.
    EXPECT_EQ(asFile(volume->resolve(Path("v:/digits.txt")))->calculateChecksum(), ~0xCBF43926u);
    // No byte is fed in, so the starting value of all ones comes back unchanged; with the usual
    // final inversion it would be 0.
    EXPECT_EQ(asFile(volume->resolve(Path("v:/empty.txt")))->calculateChecksum(), 0xFFFFFFFFu);
    fs::remove_all(folder);
}

TEST(PosixVolume, ListingSkipsDotsAndEnds)
{
    const fs::path folder = test::freshFolder("pv_listing");
    test::writeFile(folder / "a.txt", "1");
    fs::create_directory(folder / "sub");
    fs::create_directory_symlink(folder / "sub", folder / "link");
    FileSystemRef volume = nativeVolume(folder);
    DirectoryRef dir = asDirectory(volume->resolve(Path("v:/")));
    ASSERT_FALSE(dir.isNull());
    FileNodeInfo info;
    // A folder that has not been opened gives no entries, and read says so by returning false.
    EXPECT_FALSE(dir->read(&info));
    ASSERT_TRUE(dir->open());
    std::vector<std::string> names;
    while (dir->read(&info))
    {
        names.emplace_back(info.name.c_str());
        if (names.back() == "link")
        {
            // A link to a folder is listed as what it points to, with the Link flag added, so code
            // that walks folders can tell it apart and avoid going round in circles.
            EXPECT_EQ(info.flags, NodeAttributes::Directory | NodeAttributes::Link);
        }
    }
    // The loop ends on any false read; the status tells the plain end of the listing from an
    // error.
    EXPECT_EQ(dir->getStatus(), NodeStatus::EndOfFile);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "link", "sub"}));
    EXPECT_TRUE(dir->close());
    // Closing twice is reported as a failure and not ignored.
    EXPECT_FALSE(dir->close());
    fs::remove_all(folder);
}

// A folder's entries open through the folder itself; an entry that is a
// link is resolved and checked as any path, so one leading out of the
// volume is refused, and what is no regular file is never opened (a pipe
// would hang the reader).
TEST(PosixVolume, EntriesOpenThroughTheirFolder)
{
    const fs::path folder = test::freshFolder("pv_entries");
    const fs::path outside = test::freshFolder("pv_entries_outside");
    test::writeFile(folder / "a.txt", "inside");
    test::writeFile(outside / "b.txt", "outside");
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "a.txt", folder / "inside.txt");
    fs::create_symlink(outside / "b.txt", folder / "out.txt");
    fs::create_symlink(folder / "none.txt", folder / "dangling.txt");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    FileSystemRef volume = nativeVolume(folder);
    ASSERT_TRUE(getMountSystem().mount(String("pventries"), volume));
    {
        DirectoryRef dir = getMountSystem().openDirectory(Path("pventries:/"));
        ASSERT_FALSE(dir.isNull());
        // The last name leads back to a file that does exist in this same folder, yet is refused:
        // an entry must be a plain name, not a path.
        const struct
        {
            const char* name;
            const char* text; // null: not opened
        } rows[] = {{"a.txt", "inside"},   {"inside.txt", "inside"},
                    {"out.txt", nullptr},  {"dangling.txt", nullptr},
                    {"sub", nullptr},      {"pipe", nullptr},
                    {"none.txt", nullptr}, {"../pv_entries/a.txt", nullptr}};
        // One capture spans all rows here, so the check after the loop asks only that the refusal
        // of out.txt was logged at some point.
        test::LogCapture log;
        for (const auto& row : rows)
        {
            FileStream stream;
            const bool opened = stream.openEntry(*dir, String(row.name));
            EXPECT_EQ(opened, row.text != nullptr) << row.name;
            if (!opened || !row.text)
                continue;
            std::string text(stream.getStreamSize(), '\0');
            ASSERT_TRUE(stream.read(std::uint32_t(text.size()), text.data())) << row.name;
            EXPECT_EQ(text, row.text) << row.name;
        }
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                                [](const test::LoggedLine& line) {
                                    return line.text.find("out.txt' is refused: a link leads it out") !=
                                           std::string::npos;
                                }));
    }
    getMountSystem().unmountFileSystem(volume);
    fs::remove_all(folder);
    fs::remove_all(outside);
}

// A file read by its name opens folder by folder without following a link;
// whatever that does not open (a link, a name in other letters, "..") goes
// the general way, so links inside are followed, links leading out are
// refused with their line, and what is no regular file is never opened.
TEST(PosixVolume, FilesReadByNameKeepToTheVolume)
{
    const fs::path folder = test::freshFolder("pv_byname");
    const fs::path outside = test::freshFolder("pv_byname_outside");
    fs::create_directories(folder / "sub" / "deeper");
    test::writeFile(folder / "a.txt", "top");
    test::writeFile(folder / "sub" / "deeper" / "b.txt", "deep");
    test::writeFile(folder / "sub" / "Mixed.TXT", "mixed");
    test::writeFile(outside / "secret.txt", "outside");
    fs::create_symlink(folder / "a.txt", folder / "sub" / "toA.txt");
    fs::create_symlink(folder / "sub" / "deeper", folder / "innerLink");
    fs::create_symlink(outside / "secret.txt", folder / "out.txt");
    fs::create_symlink(outside, folder / "outFolder");
    fs::create_symlink(folder / "none.txt", folder / "dangling.txt");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    FileSystemRef volume = nativeVolume(folder);
    ASSERT_TRUE(getMountSystem().mount(String("pvbyname"), volume));
    // The rows after the plain names cover a doubled slash, other letter case, links that stay
    // inside and "..". Of the refused names only those whose link leads outside name a log line;
    // dangling.txt points inside the volume, to a file that is not there.
    const std::vector<ReadRow> rows = {
        {"pvbyname:/a.txt", "top", nullptr},
        {"pvbyname:/sub/deeper/b.txt", "deep", nullptr},
        {"pvbyname:/sub//deeper/b.txt", "deep", nullptr},
        {"pvbyname:/sub/mixed.txt", "mixed", nullptr},
        {"pvbyname:/SUB/deeper/B.txt", "deep", nullptr},
        {"pvbyname:/sub/toA.txt", "top", nullptr},
        {"pvbyname:/innerLink/b.txt", "deep", nullptr},
        {"pvbyname:/sub/../a.txt", "top", nullptr},
        {"pvbyname:/out.txt", nullptr, "out.txt' is refused: a link leads it out"},
        {"pvbyname:/outFolder/secret.txt", nullptr, "secret.txt' is refused: a link leads it out"},
        {"pvbyname:/dangling.txt", nullptr, nullptr},
        {"pvbyname:/sub", nullptr, nullptr},
        {"pvbyname:/pipe", nullptr, nullptr},
        {"pvbyname:/none.txt", nullptr, nullptr},
        {"pvbyname:/sub/none/b.txt", nullptr, nullptr},
    };
    expectReads(rows);
    getMountSystem().unmountFileSystem(volume);
    // A volume whose own folder is reached through a link reads through it,
    // right in it and below, and still refuses a link that leads out.
    const fs::path linked = outside.parent_path() / "pv_byname_linked";
    // create_symlink throws if the name is taken, so a link left by an interrupted run goes first.
    // fs::remove takes away the link itself, not the folder it points to.
    fs::remove(linked);
    fs::create_symlink(folder, linked);
    FileSystemRef throughLink = nativeVolume(linked);
    ASSERT_TRUE(getMountSystem().mount(String("pvbylink"), throughLink));
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"pvbylink:/a.txt", "top"},
                                     {"pvbylink:/sub/deeper/b.txt", "deep"},
                                     {"pvbylink:/out.txt", nullptr}})
    {
        test::LogCapture log;
        FileRef file = getMountSystem().openFile(Path(name), AccessMode::Read);
        ASSERT_EQ(!file.isNull(), text != nullptr) << name;
        if (!text)
            continue;
        std::string read(std::size_t(file->getSize()), '\0');
        EXPECT_EQ(file->read(read.data(), std::uint32_t(read.size())), read.size()) << name;
        EXPECT_EQ(read, text) << name;
    }
    getMountSystem().unmountFileSystem(throughLink);
    fs::remove(linked);
    fs::remove_all(folder);
    fs::remove_all(outside);
}

// A file read by its name tells the size it was opened at until it is read
// (readers that take a whole file ask at once); from then on its handle tells.
TEST(PosixVolume, AFileReadByNameTellsItsSizeAtOpenUntilItIsRead)
{
    const fs::path folder = test::freshFolder("pv_sizeatopen");
    test::writeFile(folder / "grows.txt", "four");
    FileSystemRef volume = nativeVolume(folder);
    ASSERT_TRUE(getMountSystem().mount(String("pvsize"), volume));
    {
        FileRef file = getMountSystem().openFile(Path("pvsize:/grows.txt"), AccessMode::Read);
        ASSERT_FALSE(file.isNull());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the file is already 8 bytes long when the size is asked for below.
        std::ofstream(folder / "grows.txt", std::ios::app) << "more";
        EXPECT_EQ(file->getSize(), 4u);
        char first = 0;
        EXPECT_EQ(file->read(&first, 1), 1u);
        // The first read ends the use of the remembered size: the handle now tells 4 + 4 = 8.
        EXPECT_EQ(file->getSize(), 8u);
    }
    getMountSystem().unmountFileSystem(volume);
    fs::remove_all(folder);
}

// Works on path text: the test makes none of these folders. mapTo puts the volume's folder in
// place of the root, and mapFrom takes the folder off again, giving a path without a root, or an
// empty one if the name is not below the folder.
TEST(PosixVolume, MapToAndFrom)
{
    FileSystemRef game = Platform::createNativeFS(String("/opt/Games/Demo"));
    EXPECT_EQ(game->mapTo(Path("game:/scripts/main.cs")).getFullPath(),
              String("/opt/Games/Demo/scripts/main.cs"));
    // The folder is matched without regard to case, as file names are.
    EXPECT_EQ(game->mapFrom(Path("/opt/games/demo/scripts/main.cs")).getFullPath(),
              String("/scripts/main.cs"));
    // Whole components only: a sibling folder whose name starts alike is outside.
    EXPECT_TRUE(game->mapFrom(Path("/opt/Games/DemoX/a.txt")).getFullPath().isEmpty());
    EXPECT_TRUE(game->mapFrom(Path("/opt/Games/Demo.old")).getFullPath().isEmpty());
    // The volume's own folder maps to an empty path, so an empty result does not by itself mean
    // the name lies elsewhere.
    EXPECT_TRUE(game->mapFrom(Path("/opt/Games/Demo")).getFullPath().isEmpty());
    EXPECT_EQ(game->mapFrom(Path("/opt/Games/Demo/a.txt")).getFullPath(), String("/a.txt"));
    EXPECT_TRUE(game->mapFrom(Path("/elsewhere/a.txt")).getFullPath().isEmpty());

    FileSystemRef drive = Platform::createNativeFS(String("C:/"));
    EXPECT_EQ(drive->mapTo(Path("C:/tmp/x.txt")).getFullPath(), String("C:/tmp/x.txt"));
    EXPECT_EQ(drive->mapFrom(Path("C:/tmp/x.txt")).getFullPath(), String("/tmp/x.txt"));
}

TEST(PosixVolume, DriveMountServesAbsolutePaths)
{
    const fs::path folder = test::freshFolder("pv_drive");
    test::writeFile(folder / "x.txt", "drive");
    MountSystem& mounts = getMountSystem();
    // Saved before mountDrives, which moves the current folder to the C root.
    const Path oldCwd = mounts.getCwd();
    ASSERT_TRUE(Platform::mountDrives());
    EXPECT_EQ(mounts.getCwd().getRoot(), String("C"));
    // The folder must be absolute, since its text directly follows the drive name, as in
    // c:/some/folder/X.TXT. Both the lower-case drive and the upper-case file name have to find
    // their match.
    const std::string path = "c:" + folder.string() + "/X.TXT";
    EXPECT_EQ(readStream(path.c_str()), "drive");
    // The test holds no reference to the drive's volume, so it is taken down by its root name.
    mounts.unmountRoot(String("C"));
    mounts.setCwd(oldCwd);
    fs::remove_all(folder);
}

// The drive reads full names at once where no link is on the way, and keeps
// every mounted folder's link check for the names that have one.
TEST(PosixVolume, TheDriveReadsFullNamesAndKeepsMountedFoldersLinkChecks)
{
    const fs::path folder = test::freshFolder("pv_drivenames");
    const fs::path outside = test::freshFolder("pv_drivenames_outside");
    fs::create_directories(folder / "sub");
    test::writeFile(folder / "a.txt", "top");
    test::writeFile(folder / "sub" / "b.txt", "deep");
    test::writeFile(outside / "secret.txt", "outside");
    fs::create_symlink(folder / "a.txt", folder / "sub" / "toA.txt");
    fs::create_symlink(outside / "secret.txt", folder / "out.txt");
    fs::create_symlink(outside, folder / "outFolder");
    // This link lies in a folder that is not mounted as a volume of its own, so the drive may
    // follow it. It is the counterpart to out.txt, whose folder is mounted below.
    fs::create_symlink(outside / "secret.txt", outside / "toSecret.txt");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    MountSystem& mounts = getMountSystem();
    const Path oldCwd = mounts.getCwd();
    ASSERT_TRUE(Platform::mountDrives());
    FileSystemRef volume = nativeVolume(folder);
    // No name is read through this root. Mounting the folder is what makes the drive refuse links
    // that lead out of it.
    ASSERT_TRUE(mounts.mount(String("pvdrivenames"), volume));
    const std::string in = "c:" + folder.string();
    const std::string out = "c:" + outside.string();
    const std::vector<ReadRow> rows = {
        {in + "/a.txt", "top", nullptr},
        {in + "/sub/b.txt", "deep", nullptr},
        {in + "/SUB/B.TXT", "deep", nullptr},
        {in + "/sub/../a.txt", "top", nullptr},
        {in + "/sub/toA.txt", "top", nullptr},
        {out + "/secret.txt", "outside", nullptr},
        {out + "/toSecret.txt", "outside", nullptr},
        {in + "/out.txt", nullptr, "out.txt' is refused: a link leads it out"},
        {in + "/outFolder/secret.txt", nullptr, "secret.txt' is refused: a link leads it out"},
        {in + "/pipe", nullptr, nullptr},
        {in + "/none.txt", nullptr, nullptr},
    };
    expectReads(rows);
    mounts.unmountFileSystem(volume);
    mounts.unmountRoot(String("C"));
    mounts.setCwd(oldCwd);
    fs::remove_all(folder);
    fs::remove_all(outside);
}

// The probe must clean up after itself both where writing works and where it is denied, so the
// leftover check is made twice.
TEST(PosixVolume, WriteTestLeavesNothingBehind)
{
    const fs::path folder = test::freshFolder("pv_writetest");
    EXPECT_TRUE(Platform::verifyWriteAccess(Path(String(folder.c_str()))));
    EXPECT_FALSE(fs::exists(folder / "quenor_writetest.tmp"));
    // Root is not held back by permission bits, so the denied case would wrongly succeed there and
    // is left out.
    if (geteuid() != 0)
    {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(Platform::verifyWriteAccess(Path(String(folder.c_str()))));
        // Runs even if the check above fails, because EXPECT goes on, so the folder does not stay
        // read-only for later runs.
        fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_FALSE(fs::exists(folder / "quenor_writetest.tmp"));
    EXPECT_FALSE(Platform::getStartupDirectory().isEmpty());
    fs::remove_all(folder);
}

// A new file is made only where no file (or link) of that name is: the
// second caller of one name gets none, a link is never written through.
TEST(PosixVolume, ANewFileIsMadeOnlyWhereNoneIs)
{
    const fs::path folder = test::freshFolder("pv_newfile");
    const FileSystemRef volume = nativeVolume(folder);
    FileRef first = volume->createNewFile(Path("made.txt"));
    ASSERT_FALSE(first.isNull());
    // The node comes back already open for writing; calling open again is not needed.
    EXPECT_EQ(first->write("abc", 3), 3u);
    EXPECT_TRUE(first->close());
    EXPECT_EQ(readFile(folder / "made.txt"), "abc");
    EXPECT_TRUE(volume->createNewFile(Path("made.txt")).isNull()) << "the name is taken";
    // The refused second call must not have emptied the file either.
    EXPECT_EQ(readFile(folder / "made.txt"), "abc");

    std::ofstream(folder / "target.txt") << "kept";
    fs::create_symlink(folder / "target.txt", folder / "link.txt");
    // The link's target exists and could be written, but the link itself takes the name, so the
    // call gives null and the target keeps its text.
    EXPECT_TRUE(volume->createNewFile(Path("link.txt")).isNull());
    EXPECT_EQ(readFile(folder / "target.txt"), "kept");
    EXPECT_TRUE(volume->createNewFile(Path("absent/x.txt")).isNull()) << "no folder is made";
    fs::remove_all(folder);
}
