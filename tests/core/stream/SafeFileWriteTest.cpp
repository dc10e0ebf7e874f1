// Files replaced whole or not at all: on a full disk, through links, with
// their modes, and never over a read-only file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/safeFileWrite.h"
#include "platform/posixVolume.h"
#include "support/fullDisk.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
namespace fs = std::filesystem;

// Takes the default folder policy and passes no failure slot, so a caller learns only whether the
// write succeeded. The length comes from the string and not from a terminator, so zero bytes in
// the text would count too.
bool writeText(const std::string& path, const std::string& text)
{
    return SafeFileWrite::writeFile(String(path.c_str()), text.data(),
                                    static_cast<std::uint32_t>(text.size()));
}

// Asks with lstat, so a link would report its own mode and not that of the file it names. A path
// that cannot be read gives 0, which matches none of the modes expected below.
mode_t modeOf(const fs::path& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}
} // namespace

TEST(SafeFileWrite, ReplacesWholeAndKeepsModeLinkAndReadOnlyFiles)
{
    test::MountedFolder folder("sfwkeep");
    test::LogCapture log;
    // The folder "fresh" is not laid out beforehand, so this success also shows that the default
    // policy makes missing folders.
    ASSERT_TRUE(writeText(folder.path("fresh/a.txt"), "fresh"));
    EXPECT_EQ(folder.read("fresh/a.txt"), "fresh");

    folder.write("private.txt", "old");
    // Mode 0600 is narrower than what a new file gets under a common umask (0644 with 022), so a
    // replacement that did not carry the old mode over would show up.
    fs::permissions(folder.native("private.txt"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeText(folder.path("private.txt"), "new private"));
    EXPECT_EQ(folder.read("private.txt"), "new private");
    // The mask 07777 drops the file type bits that st_mode also holds and keeps the permission
    // bits to compare.
    EXPECT_EQ(modeOf(folder.native("private.txt")) & 07777, 0600u);

    // The link stays a link; the file it names gets the text.
    fs::create_directories(folder.native("elsewhere"));
    folder.write("elsewhere/target.txt", "old target");
    // The link text is relative, so it resolves against the folder that holds the link and not
    // against the current directory of the process.
    fs::create_symlink("elsewhere/target.txt", folder.native("link.txt"));
    ASSERT_TRUE(writeText(folder.path("link.txt"), "through the link"));
    // A rename straight onto link.txt would put a regular file where the link was. This check
    // catches that, and the next one proves the text reached the target.
    EXPECT_TRUE(fs::is_symlink(folder.native("link.txt")));
    EXPECT_EQ(folder.read("elsewhere/target.txt"), "through the link");

    // No write bit for anyone: refused even for root, left as it was.
    folder.write("locked.txt", "locked");
    // Renaming over a file needs write permission on its folder, not on the file, so the system
    // alone would let this replacement through. The refusal has to come from a look at the file's
    // own mode.
    fs::permissions(folder.native("locked.txt"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(writeText(folder.path("locked.txt"), "changed"));
    EXPECT_EQ(folder.read("locked.txt"), "locked");
    EXPECT_EQ(modeOf(folder.native("locked.txt")) & 07777, 0440u);

    // Temporary files carry the extension .saving and lie beside their target, so the search goes
    // down into "fresh" and "elsewhere" too. One left by a success or by the refusal fails the
    // test.
    for (const auto& entry : fs::recursive_directory_iterator(folder.native("")))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
}

TEST(SafeFileWrite, MakesMissingFoldersOnlyWhenAsked)
{
    test::MountedFolder folder("sfwfolders");
    test::LogCapture log;
    const std::string text = "text";
    // With MustExist the missing folder is a reason to fail, and the check after it proves that
    // the failed attempt did not make the folder on the way.
    EXPECT_FALSE(SafeFileWrite::writeFile(String(folder.path("absent/a.txt").c_str()), text.data(),
                                          std::uint32_t(text.size()), SafeFileWrite::Folders::MustExist));
    EXPECT_FALSE(fs::exists(folder.native("absent")));
    // The message names the native path although the caller passed the mounted one.
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SafeFileWrite - cannot create a temporary file beside '" +
                                                 folder.native("absent/a.txt").string() +
                                                 "' (its folder does not exist)"));
    // Same path and same text with only the policy changed, so the refusal above came from the
    // policy and not from the path.
    EXPECT_TRUE(SafeFileWrite::writeFile(String(folder.path("absent/a.txt").c_str()), text.data(),
                                         std::uint32_t(text.size()), SafeFileWrite::Folders::Create));
    EXPECT_EQ(folder.read("absent/a.txt"), text);
}

TEST(SafeFileWrite, AFullDiskLeavesTheOldFileByteForByte)
{
    test::FullDisk disk("sfwfull");
    // Without the mount there is no small disk to fill, so the test counts as skipped and not as
    // failed.
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String(disk.folder().c_str()));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("sfwdisk"), volume));
    // The old text is 3000 bytes, a length and letter that neither the 20000 bytes of 'n' nor the
    // single "x" below could be mistaken for.
    const std::string old(3000, 'o');
    ASSERT_TRUE(writeText("sfwdisk:/kept.txt", old));
    // Filling comes after the first write: the old file must already be whole on the disk, so that
    // only its replacements run out of room.
    ASSERT_TRUE(disk.fill());
    {
        // The inner block ends before the folder is searched below. Leaving it destroys the
        // uncommitted SafeFileWrite, whose temporary file must be gone by then.
        test::LogCapture log;
        const std::string bigger(20000, 'n');
        EXPECT_FALSE(writeText("sfwdisk:/kept.txt", bigger));
        // Even one byte is refused, though the old file occupies 3000. The new text goes to a
        // temporary file first, while the old file still holds its space.
        EXPECT_FALSE(writeText("sfwdisk:/kept.txt", "x"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SafeFileWrite - could not write '" +
                                                             (disk.folder() / "kept.txt").string() +
                                                             "' whole (the disk is full); it is left as it was"));
        // Starts as None, so the DiskFull expected below can only have been stored by the call.
        SafeFileWrite::Failure failure = SafeFileWrite::Failure::None;
        EXPECT_FALSE(SafeFileWrite::writeFile(String("sfwdisk:/kept.txt"), bigger.data(),
                                              std::uint32_t(bigger.size()), SafeFileWrite::Folders::Create,
                                              &failure));
        EXPECT_EQ(failure, SafeFileWrite::Failure::DiskFull) << "the reason a player can be told";
        // The same words stand in brackets in the log line above, so a change to them breaks both
        // checks.
        EXPECT_STREQ(SafeFileWrite::describe(failure), "the disk is full");
        // A stream that reported a failed write is never committed.
        SafeFileWrite file(String("sfwdisk:/kept.txt"));
        // Opening still works on the full disk; it is the write of data that fails. The result of
        // that write is dropped on purpose, so commit has to notice the failure from the stream
        // itself.
        ASSERT_TRUE(file.open());
        (void)file.stream().write(static_cast<std::uint32_t>(bigger.size()), bigger.data());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failure(), SafeFileWrite::Failure::DiskFull);
    }
    // Reads by the native path and in binary mode, past the mounted volume, so the comparison sees
    // the bytes that are really on the disk.
    std::ifstream in(disk.folder() / "kept.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), old);
    for (const auto& entry : fs::directory_iterator(disk.folder()))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
    // This volume was mounted by hand, so it is also unmounted by hand, before the disk under it
    // goes away at the end of the test.
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}

// Two processes replacing one file, each many times over: the file is
// always whole, one writer's bytes or the other's, and each writer's every
// commit succeeds, as each writes a temporary file of its own.
TEST(SafeFileWrite, TwoProcessesCommittingOneFileNeverMixOrFail)
{
    test::MountedFolder folder("sfwrace");
    const std::string target = folder.path("shared.sav");
    // The two texts differ in letter and in length. If 50000 bytes of 'c' were written in place
    // over 70000 of 'p', a tail of 20000 'p' would remain and match neither text.
    const std::string mine(70000, 'p');
    const std::string theirs(50000, 'c');
    // The file exists before the fork, so the first read in the parent cannot find it missing.
    ASSERT_TRUE(writeText(target, mine));
    constexpr int kCommits = 200;
    // The child inherits the mount made above, so the same target name leads both processes to the
    // same file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors, so it does not take down the
    // folder the parent is still using. Its checks would be lost with it, so it counts failures
    // and reports them by its exit status.
    if (child == 0)
    {
        int failed = 0;
        int kind = 0;
        for (int i = 0; i < kCommits; ++i)
        {
            // Declared anew in each round, so the kind noted below belongs to the write that has
            // just failed.
            SafeFileWrite::Failure failure = SafeFileWrite::Failure::None;
            if (!SafeFileWrite::writeFile(String(target.c_str()), theirs.data(), std::uint32_t(theirs.size()),
                                          SafeFileWrite::Folders::Create, &failure))
            {
                ++failed;
                // Later failures overwrite earlier ones, so the status tells the kind of the last.
                // Adding 10 keeps it apart from 0, the status for no failure: a kind with the
                // value 3 would exit as 13.
                kind = int(failure);
            }
        }
        ::_exit(failed == 0 ? 0 : 10 + kind);
    }
    int failed = 0;
    int mixed = 0;
    for (int i = 0; i < kCommits; ++i)
    {
        failed += writeText(target, mine) ? 0 : 1;
        // Reads while the other process may be in the middle of a commit, which is when a file
        // that is not replaced in one step would be seen half written.
        const std::string now = folder.read("shared.sav");
        // The conditional binds looser than ||, so this adds 0 when the content is either whole
        // text and 1 otherwise.
        mixed += now == mine || now == theirs ? 0 : 1;
    }
    int status = -1;
    // Waiting comes before the last read and the search for .saving files: while the child still
    // runs, a temporary file of its own could rightly be there.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child exited by itself. After a death by signal
    // the message shows the raw status negated, so the two cases can be told apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a commit of the other process failed: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -status);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(mixed, 0);
    // Either process may have committed last, so both texts are accepted.
    const std::string last = folder.read("shared.sav");
    EXPECT_TRUE(last == mine || last == theirs);
    for (const auto& entry : fs::directory_iterator(folder.native("")))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
}

namespace
{
/// A folder's volume whose first temporary files are refused for a reason
/// given, and that counts the names tried.
class RefusingVolume : public Quenor::Posix::PosixFileSystem
{
public:
    RefusingVolume(const String& folder, Quenor::FS::WriteRefusal refusal, int refusals)
        : PosixFileSystem(folder), mRefusal(refusal), mRefusals(refusals)
    {
    }
    // Counts the call before deciding, so granted names count as well. With two refusals, tries 1
    // and 2 are turned away and try 3 reaches the real folder, leaving tries() at 3.
    Quenor::FS::FileRef createNewFile(const Quenor::Path& path, Quenor::FS::WriteRefusal* why) override
    {
        if (++mTries > mRefusals)
            return PosixFileSystem::createNewFile(path, why);
        // The caller may pass null when it does not want the reason.
        if (why)
            *why = mRefusal;
        // An empty reference is what tells the caller that no file was made.
        return {};
    }
    // The flag is inherited from the base class, so this changes how the volume itself behaves and
    // not the counting here.
    void setReadOnly() { mReadOnly = true; }
    int tries() const { return mTries; }

private:
    Quenor::FS::WriteRefusal mRefusal;
    int mRefusals;
    int mTries = 0;
};
} // namespace

// One refused write says so in one line, with the reason the volume gave,
// and leaves the file (and whatever a link names) as it was. Another
// temporary name is tried only when the one tried was taken.
TEST(SafeFileWrite, ARefusedWriteSaysWhyInOneLine)
{
    using Quenor::FS::WriteRefusal;
    // One refusal to provoke and what must come of it: how the folder is laid out, how the volume
    // behaves, and the failure, log line and number of names expected.
    struct Row
    {
        const char* name;
        /// Lays out the folder (folder) and the one outside it (outside).
        void (*layOut)(const fs::path& folder, const fs::path& outside);
        // Relative to the folder. It is joined to the mount name for the write and to the native
        // folder for the expected message.
        const char* target;
        SafeFileWrite::Folders folders;
        WriteRefusal volumeRefusal; ///< what the volume refuses its first names with
        // 0 never refuses, and 100 lies beyond the 16 names tried at most, so it amounts to
        // always.
        int volumeRefusals;
        bool readOnlyVolume;
        SafeFileWrite::Failure failure; ///< None: the write succeeds, silently
        const char* line;               ///< with "%s" for the target's native path
        int namesTried;                 ///< -1: not counted
    };
    // The layout lambdas capture nothing, which lets them convert to plain function pointers. The
    // last rows fix the retry rule: ReadOnly and DiskFull end the attempt after 1 name, NameTaken
    // goes on to the next, and after 16 taken names the write gives up with CannotCreate.
    const Row rows[] = {
        {"a link to a file outside",
         [](const fs::path& folder, const fs::path& outside)
         { fs::create_symlink(outside / "kept.txt", folder / "out.txt"); },
         "out.txt", SafeFileWrite::Folders::Create, WriteRefusal::None, 0, false, SafeFileWrite::Failure::LeadsOutside,
         "SafeFileWrite - could not write '%s' (a link leads it out of its folder); it is left as it was", -1},
        {"a folder linked outside",
         [](const fs::path& folder, const fs::path& outside) { fs::create_symlink(outside, folder / "linked"); },
         "linked/kept.txt", SafeFileWrite::Folders::Create, WriteRefusal::None, 0, false,
         SafeFileWrite::Failure::LeadsOutside,
         "SafeFileWrite - could not write '%s' (a link leads it out of its folder); it is left as it was", -1},
        {"a dangling link",
         [](const fs::path& folder, const fs::path& outside)
         { fs::create_symlink(outside / "none.txt", folder / "dangling.txt"); },
         "dangling.txt", SafeFileWrite::Folders::Create, WriteRefusal::None, 0, false,
         SafeFileWrite::Failure::LeadsOutside,
         "SafeFileWrite - could not write '%s' (a link leads it out of its folder); it is left as it was", -1},
        {"a file without any write bit",
         [](const fs::path& folder, const fs::path&)
         {
             // The text has to go in first, as the next statement takes the last write bit away.
             test::writeFile(folder / "locked.txt", "locked");
             fs::permissions(folder / "locked.txt", fs::perms::owner_read);
         },
         "locked.txt", SafeFileWrite::Folders::Create, WriteRefusal::None, 0, false, SafeFileWrite::Failure::ReadOnly,
         "SafeFileWrite - could not write '%s' (the file is read-only); it is left as it was", -1},
        {"a read-only volume", [](const fs::path&, const fs::path&) {}, "new.txt", SafeFileWrite::Folders::Create,
         WriteRefusal::None, 0, true, SafeFileWrite::Failure::ReadOnly,
         "SafeFileWrite - could not write '%s' (the file is read-only); it is left as it was", -1},
        {"a folder at the name",
         [](const fs::path& folder, const fs::path&) { fs::create_directories(folder / "taken"); }, "taken",
         SafeFileWrite::Folders::Create, WriteRefusal::None, 0, false, SafeFileWrite::Failure::NotAFile,
         "SafeFileWrite - could not write '%s' (a folder holds its name); it is left as it was", -1},
        {"a missing folder not to be made", [](const fs::path&, const fs::path&) {}, "absent/new.txt",
         SafeFileWrite::Folders::MustExist, WriteRefusal::None, 0, false, SafeFileWrite::Failure::NoFolder,
         "SafeFileWrite - cannot create a temporary file beside '%s' (its folder does not exist)", -1},
        {"a folder that takes no file", [](const fs::path&, const fs::path&) {}, "new.txt",
         SafeFileWrite::Folders::Create, WriteRefusal::ReadOnly, 100, false, SafeFileWrite::Failure::ReadOnly,
         "SafeFileWrite - cannot create a temporary file beside '%s' (the file is read-only)", 1},
        {"a full disk", [](const fs::path&, const fs::path&) {}, "new.txt", SafeFileWrite::Folders::Create,
         WriteRefusal::DiskFull, 100, false, SafeFileWrite::Failure::DiskFull,
         "SafeFileWrite - cannot create a temporary file beside '%s' (the disk is full)", 1},
        {"names always taken", [](const fs::path&, const fs::path&) {}, "new.txt", SafeFileWrite::Folders::Create,
         WriteRefusal::NameTaken, 100, false, SafeFileWrite::Failure::CannotCreate,
         "SafeFileWrite - cannot create a temporary file beside '%s' (the folder takes no new file)", 16},
        {"two names taken, then one free", [](const fs::path&, const fs::path&) {}, "new.txt",
         SafeFileWrite::Folders::Create, WriteRefusal::NameTaken, 2, false, SafeFileWrite::Failure::None, nullptr, 3},
    };
    for (const Row& row : rows)
    {
        const test::TempFolder folder("sfwwhy");
        const test::TempFolder outside("sfwwhy_outside");
        // This is the file the link rows lead to. It is laid out for the other rows too, so the
        // check at the end of the loop holds for the whole table.
        test::writeFile(outside.path() / "kept.txt", "outside");
        row.layOut(folder.path(), outside.path());
        // The plain pointer is kept because setReadOnly and tries belong to this class and not to
        // the general file system type. Ownership passes to the reference "held", which keeps the
        // volume alive until the count is read after unmounting.
        auto* volume = new RefusingVolume(String(folder.path().c_str()), row.volumeRefusal, row.volumeRefusals);
        if (row.readOnlyVolume)
            volume->setReadOnly();
        const Quenor::FS::FileSystemRef held(volume);
        ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("sfwwhy"), held));
        const std::string target = std::string("sfwwhy:/") + row.target;
        SafeFileWrite::Failure failure = SafeFileWrite::Failure::None;
        bool written = false;
        // Capturing starts after the layout and the mount, so their messages cannot add to the
        // single line expected.
        test::LogCapture log;
        {
            written = SafeFileWrite::writeFile(String(target.c_str()), "new", 3, row.folders, &failure);
        }
        // Unmounted before the checks, since a failing ASSERT leaves the test at once and would
        // otherwise leave the name "sfwwhy" mounted.
        Quenor::FS::getMountSystem().unmountFileSystem(held);
        EXPECT_EQ(written, row.failure == SafeFileWrite::Failure::None) << row.name;
        EXPECT_EQ(failure, row.failure) << row.name;
        if (row.line)
        {
            std::string expected = row.line;
            // Puts the path in place of the two characters "%s". For a link row this is the path
            // of the link itself, not of the place it leads to.
            expected.replace(expected.find("%s"), 2, (folder.path() / row.target).string());
            // Has to be an ASSERT, because the next check takes the first line and there may be
            // none.
            ASSERT_EQ(log.lines().size(), 1u) << row.name;
            EXPECT_EQ(log.lines()[0].text, expected) << row.name;
        }
        else
        {
            EXPECT_TRUE(log.lines().empty()) << row.name;
        }
        if (row.namesTried >= 0)
        {
            EXPECT_EQ(volume->tries(), row.namesTried) << row.name;
        }
        std::ifstream in(outside.path() / "kept.txt", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "outside")
            << row.name;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            EXPECT_NE(entry.path().extension(), ".saving") << row.name << " " << entry.path();
    }
}

// Messages name a file as the system does: its drive form and its name on a
// mounted native folder (by root, or relative to the current folder) become
// the native path; names of other volumes stay as they are.
TEST(SafeFileWrite, ShownPathsAreTheSystemsNames)
{
    test::MountedFolder folder("sfwshown");
    const Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("sfwmem:/")));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("sfwmem"), memory));
    const std::string native = folder.native("").string();
    // Drops one closing slash, so that base + "/saves/a.sav" does not get a double one: "/tmp/x/"
    // becomes "/tmp/x".
    const std::string base = native.back() == '/' ? native.substr(0, native.size() - 1) : native;
    // The drive letter goes in either case, a mounted name without a slash gains one
    // ("sfwshown:bomb.qel"), and a closing slash survives. The memory volume has no native path
    // and "nomount" is not mounted, so both names come back unchanged, as does the empty one.
    const struct
    {
        std::string given;
        std::string shown;
    } rows[] = {
        {"c:/home/ann/My Games/Vorlith/quick1.sav", "/home/ann/My Games/Vorlith/quick1.sav"},
        {"C:/home/ann/My Games/Vorlith/", "/home/ann/My Games/Vorlith/"},
        {"sfwshown:/saves/a.sav", base + "/saves/a.sav"},
        {"sfwshown:bomb.qel", base + "/bomb.qel"},
        {"saves/b.sav", base + "/saves/b.sav"},
        {"sfwshown:/saves/", base + "/saves/"},
        {"sfwmem:/kept.txt", "sfwmem:/kept.txt"},
        {"nomount:/x.txt", "nomount:/x.txt"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(SafeFileWrite::shownPath(String(row.given.c_str())).c_str()), row.shown)
            << row.given;
    Quenor::FS::getMountSystem().unmountFileSystem(memory);
}
