/*
 * Checks the file functions of Platform against real folders and, in one test, against a volume
 * mounted in memory. Most tests make a fresh folder, fill it, call the functions with full paths,
 * compare the results with the disk through std::filesystem, and delete the folder at the end.
 * Listings are compared as sets, since a folder's entries come in no fixed order. Path expandos,
 * excluded directories and mounted volumes are state shared by the whole process, so a test that
 * adds one has to see it gone before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "console/runtime/consolePaths.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "platform/platformFile.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Joins folder and name with '|', which shows where the function split the path:
// "/x/sub|inner.txt" differs from "/x|sub/inner.txt". Entries that are equal collapse into one.
std::set<std::string> fileNames(const Vector<Platform::FileInfo>& files)
{
    std::set<std::string> names;
    for (const Platform::FileInfo& file : files)
        names.insert(std::string(file.path.c_str()) + "|" + file.fileName.c_str());
    return names;
}

// Copies the characters out, so interned strings are compared and ordered by their text.
std::set<std::string> texts(const Vector<InternedString>& list)
{
    std::set<std::string> out;
    for (const InternedString& text : list)
        out.insert(text.c_str());
    return out;
}
} // namespace

TEST(PlatformFile, KindTestsFollowDriveAndCase)
{
    const fs::path root = test::freshFolder("pf_kind");
    // The names on disk mix upper and lower case on purpose, so that the differently spelled paths
    // below match only through the case-insensitive lookup.
    test::writeFile(root / "Art" / "A.dts", "x");
    const std::string base = root.string();
    // The rows combine three habits of Windows paths: a drive prefix in either case, backslashes,
    // and names whose case differs from the disk. All of them must reach the same file.
    struct Case
    {
        std::string path;
        bool file;
        bool directory;
    } cases[] = {
        {base + "/Art/A.dts", true, false},          {"c:" + base + "/art/a.DTS", true, false},
        {"C:" + base + "\\ART\\a.dts", true, false}, {base + "/art", false, true},
        {base + "/missing.txt", false, false},       {"", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Platform::isFile(c.path.c_str()), c.file) << c.path;
        EXPECT_EQ(Platform::isDirectory(c.path.c_str()), c.directory) << c.path;
    }
    // A null path is accepted and answers false, like the empty path in the table.
    EXPECT_FALSE(Platform::isFile(nullptr));
    EXPECT_EQ(Platform::getFileSize((base + "/art/a.dts").c_str()), 1u);
    // A directory has no file size, so it gives the same all-ones value as an empty path. Callers
    // have to test for it before they use the number.
    EXPECT_EQ(Platform::getFileSize((base + "/art").c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(Platform::getFileSize(""), 0xFFFFFFFFu);
    fs::remove_all(root);
}

TEST(PlatformFile, SystemPathsMatchEachMissingNameWithoutCase)
{
    const fs::path root = test::freshFolder("pf_find");
    test::writeFile(root / "Art" / "A.dts", "x");
    const std::string base = root.string();
    // Each name that does not exist as given is replaced by an entry that differs only in case.
    // With Art on disk, "/art/new.txt" becomes "/Art/new.txt": the folder is corrected and the
    // missing file name is kept, which lets the result serve for creating a file. A doubled '/'
    // shrinks to one, while a "." part stays.
    const std::pair<std::string, std::string> cases[] = {
        {base + "/Art/A.dts", base + "/Art/A.dts"},
        {base + "/Art/a.DTS", base + "/Art/A.dts"},
        {base + "/ART/a.dts", base + "/Art/A.dts"},
        {base + "//Art/a.DTS", base + "/Art/A.dts"},
        {base + "/Art/new.txt", base + "/Art/new.txt"},
        {base + "/art/new.txt", base + "/Art/new.txt"},
        {base + "/none/new.txt", base + "/none/new.txt"},
        {base + "/Art/./a.dts", base + "/Art/./A.dts"},
    };
    for (const auto& [given, found] : cases)
        EXPECT_EQ(Platform::findSystemPath(given.c_str()), found) << given;
    fs::remove_all(root);
}

TEST(PlatformFile, ListFilesByDepth)
{
    const fs::path root = test::freshFolder("pf_list");
    test::writeFile(root / "top.txt", "1234");
    test::writeFile(root / "sub" / "inner.txt", "1");
    test::writeFile(root / "sub" / "deep" / "deepest.txt", "1");
    const std::string base = root.string();

    Vector<Platform::FileInfo> files;
    // Depth 0 lists only the files directly in the folder, and -1 below goes down without a limit.
    ASSERT_TRUE(Platform::listFiles(base.c_str(), files, 0));
    EXPECT_EQ(fileNames(files), (std::set<std::string>{base + "|top.txt"}));
    EXPECT_EQ(files[0].fileSize, 4u);

    // Emptied between calls so that the comparison sees the results of one listing only.
    files.clear();
    ASSERT_TRUE(Platform::listFiles(base.c_str(), files, -1));
    EXPECT_EQ(fileNames(files), (std::set<std::string>{base + "|top.txt", base + "/sub|inner.txt",
                                                       base + "/sub/deep|deepest.txt"}));
    files.clear();
    // A folder that does not exist is a failure, not an empty listing.
    EXPECT_FALSE(Platform::listFiles((base + "/nothing").c_str(), files, -1));
    fs::remove_all(root);
}

TEST(PlatformFile, WalksNeverFollowDirectoryLinks)
{
    const fs::path root = test::freshFolder("pf_links");
    const fs::path outside = test::freshFolder("pf_links_outside");
    test::writeFile(root / "a" / "f.txt", "1");
    test::writeFile(outside / "secret.txt", "1");
    // Two kinds of link are planted: one leads out of the tree, the other back to its root.
    // Following the first would list or delete foreign files, and following the second would never
    // come to an end.
    fs::create_directory_symlink(outside, root / "a" / "out");
    fs::create_directory_symlink(root, root / "a" / "loop");
    const std::string base = root.string();

    Vector<Platform::FileInfo> files;
    ASSERT_TRUE(Platform::listFiles(base.c_str(), files, -1));
    EXPECT_EQ(fileNames(files), (std::set<std::string>{base + "/a|f.txt"}));

    Vector<InternedString> folders;
    ASSERT_TRUE(Platform::listDirectoryTree(base.c_str(), folders, -1, false));
    // With the last argument false the paths are full and the starting folder itself is part of
    // the result.
    EXPECT_EQ(texts(folders), (std::set<std::string>{base, base + "/a"}));

    // Both links have to be removed as links, or their parent folder would not be empty and could
    // not be deleted.
    ASSERT_TRUE(Platform::deleteDirectory(base.c_str()));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(outside / "secret.txt"));
    fs::remove_all(outside);
}

// The link named itself is removed as a link, with or without a final '/',
// and its target keeps every file.
TEST(PlatformFile, DeleteDirectoryOfALinkRemovesOnlyTheLink)
{
    const fs::path root = test::freshFolder("pf_dellink");
    const fs::path target = test::freshFolder("pf_dellink_target");
    test::writeFile(target / "keep.txt", "1");
    test::writeFile(target / "sub" / "deep.txt", "1");
    // The trailing '/' is the harder case, because the system resolves "link/" to the target
    // folder instead of the link.
    for (const char* suffix : {"", "/"})
    {
        // Made anew on each pass, since the previous pass deleted it.
        fs::create_directory_symlink(target, root / "link");
        const std::string link = (root / "link").string() + suffix;
        EXPECT_TRUE(Platform::deleteDirectory(link.c_str())) << link;
        // symlink_status looks at the link itself. A plain exists on the path would follow it and
        // could not tell a removed link from a dangling one.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link"))) << link;
        EXPECT_TRUE(fs::exists(target / "keep.txt")) << link;
        EXPECT_TRUE(fs::exists(target / "sub" / "deep.txt")) << link;
    }
    fs::remove_all(root);
    fs::remove_all(target);
}

// Completed paths that do not fit are refused: nothing is listed or copied
// through a cut name.
TEST(PlatformFile, TreeOperationsRefusePathsThatDoNotFit)
{
    const fs::path root = test::freshFolder("pf_long");
    test::writeFile(root / "f.txt", "1");
    // A single name of 1100 characters makes the completed path too long for these functions,
    // although the root folder itself is fine.
    const std::string longName = root.string() + "/" + std::string(1100, 'x');
    test::LogCapture log;
    Vector<Platform::FileInfo> files;
    EXPECT_FALSE(Platform::listFiles(longName.c_str(), files, 0));
    EXPECT_TRUE(files.empty());
    const fs::path copy = test::freshFolder("pf_long_copy");
    const std::string deepTarget = copy.string() + "/" + std::string(1100, 'y');
    EXPECT_FALSE(Platform::pathCopy(root.string().c_str(), deepTarget.c_str()));
    // The refusal must come before anything is created, so the target's parent stays empty.
    EXPECT_TRUE(fs::is_empty(copy));
    fs::remove_all(root);
    fs::remove_all(copy);
}

TEST(PlatformFile, DirectoryTreeAndExclusionsApplyOnce)
{
    const fs::path root = test::freshFolder("pf_tree");
    fs::create_directories(root / "a" / "b");
    fs::create_directories(root / "skip" / "c");
    const std::string base = root.string();

    Vector<InternedString> folders;
    ASSERT_TRUE(Platform::listDirectoryTree(base.c_str(), folders, -1, true));
    // With the last argument true the paths are relative to the starting folder, begin with '/',
    // and leave out the starting folder itself.
    EXPECT_EQ(texts(folders), (std::set<std::string>{"/a", "/a/b", "/skip", "/skip/c"}));

    Platform::addExcludedDirectory("skip");
    EXPECT_TRUE(Platform::isExcludedDirectory("skip"));
    // Excluded names are compared with their case, unlike the path lookups tested above.
    EXPECT_FALSE(Platform::isExcludedDirectory("Skip"));
    folders.clear();
    ASSERT_TRUE(Platform::listDirectoryTree((base + "/").c_str(), folders, -1, false));
    // Excluding "skip" also drops "/skip/c", as the walk does not enter it. The starting folder
    // keeps the '/' it was given, but its children do not get a second one.
    EXPECT_EQ(texts(folders), (std::set<std::string>{base + "/", base + "/a", base + "/a/b"}));
    // One listing uses up the exclusions, so they have to be added again before each call that
    // needs them. The next listing shows skip once more.
    EXPECT_FALSE(Platform::isExcludedDirectory("skip"));

    folders.clear();
    ASSERT_TRUE(Platform::listDirectoryTree(base.c_str(), folders, 0, false));
    // Depth 0 still names the direct subfolders; it only stops the walk from going into them.
    EXPECT_EQ(texts(folders), (std::set<std::string>{base, base + "/a", base + "/skip"}));

    EXPECT_TRUE(Platform::hasSubDirectory(base.c_str()));
    EXPECT_FALSE(Platform::hasSubDirectory((base + "/a/b").c_str()));
    fs::remove_all(root);
}

TEST(PlatformFile, DeleteDirectoryRefusesAFile)
{
    const fs::path root = test::freshFolder("pf_delfile");
    test::writeFile(root / "f.txt", "1");
    const std::string file = (root / "f.txt").string();
    test::LogCapture log;
    EXPECT_FALSE(Platform::deleteDirectory(file.c_str()));
    // The refusal is reported as a warning that quotes the path, and the file is left in place.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Cannot delete directory '" + file + "' as it specifies a file."));
    EXPECT_TRUE(fs::exists(file));
    fs::remove_all(root);
}

TEST(PlatformFile, DeleteDirectoryExpandsItsPath)
{
    const fs::path root = test::freshFolder("pf_delexpand");
    test::writeFile(root / "tree" / "sub" / "f.txt", "1");
    // Registers a name that stands for the root folder, so "^pfDeleteRoot/tree" becomes the full
    // path of tree.
    Con::addPathExpando("pfDeleteRoot", root.string().c_str());
    EXPECT_TRUE(Platform::deleteDirectory("^pfDeleteRoot/tree"));
    // The table of expandos outlives the test, so the entry is removed before the checks.
    Con::removePathExpando("pfDeleteRoot");
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_TRUE(fs::exists(root));
    fs::remove_all(root);
}

TEST(PlatformFile, PathCopyBuildsTheDestinationTree)
{
    const fs::path root = test::freshFolder("pf_copy");
    test::writeFile(root / "src" / "one.txt", "one");
    test::writeFile(root / "src" / "x" / "y" / "two.txt", "two");
    fs::create_directories(root / "src" / "empty");
    const std::string source = (root / "src").string();
    // Neither new nor dst exists yet, so the copy has to create the parents of the destination as
    // well.
    const std::string destination = (root / "new" / "dst").string();

    ASSERT_TRUE(Platform::pathCopy(source.c_str(), destination.c_str()));
    // A folder without files must be copied too, which a copy driven only by the list of files
    // would miss.
    EXPECT_TRUE(fs::is_directory(root / "new" / "dst" / "empty"));
    std::ifstream two(root / "new" / "dst" / "x" / "y" / "two.txt");
    std::string text;
    two >> text;
    EXPECT_EQ(text, "two");
    EXPECT_TRUE(fs::exists(root / "new" / "dst" / "one.txt"));

    // A file replaces an existing destination.
    test::writeFile(root / "other.txt", "old content");
    ASSERT_TRUE(Platform::pathCopy((root / "src" / "one.txt").c_str(), (root / "other.txt").c_str()));
    // The 3 bytes of "one" replace the 11 of "old content". A larger size would mean that the tail
    // of the old file had survived.
    EXPECT_EQ(fs::file_size(root / "other.txt"), 3u);
    EXPECT_FALSE(Platform::pathCopy((root / "none").c_str(), (root / "n2").c_str()));
    fs::remove_all(root);
}

TEST(PlatformFile, CreatePathStopsBeforeTheFileName)
{
    const fs::path root = test::freshFolder("pf_create");
    // Everything after the last '/' is taken as a file name and is not created. To create the last
    // folder too, a path has to end in '/'.
    EXPECT_TRUE(Platform::createPath((root.string() + "/a/b/c.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_FALSE(fs::exists(root / "a" / "b" / "c.txt"));
    fs::remove_all(root);
}

TEST(PlatformFile, ModifiedTimesCompare)
{
    const fs::path root = test::freshFolder("pf_times");
    test::writeFile(root / "a", "1");
    test::writeFile(root / "b", "1");
    // The clock is read once and used for both files, because two readings could differ and the
    // equal case needs identical times.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(root / "a", now);
    fs::last_write_time(root / "b", now);
    const std::string a = (root / "a").string(), b = (root / "b").string();
    EXPECT_EQ(Platform::compareModifiedTimes(a.c_str(), b.c_str()), 0);
    fs::last_write_time(root / "b", now - std::chrono::seconds(10));
    // 1 means that the first file is newer and -1 that it is older; b is now 10 seconds behind a.
    EXPECT_EQ(Platform::compareModifiedTimes(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(Platform::compareModifiedTimes(b.c_str(), a.c_str()), -1);
    // A missing second file also gives -1, so that answer alone does not prove that both files
    // exist.
    EXPECT_EQ(Platform::compareModifiedTimes(a.c_str(), (root / "none").c_str()), -1);

    Platform::FileTime created = 0, modified = 0;
    // The address of a variable receives each time. Null is accepted for both, as the failing call
    // below shows.
    ASSERT_TRUE(Platform::getFileTimes(a.c_str(), &created, &modified));
    EXPECT_GT(modified, 116444736000000000ull); // after 1970
    EXPECT_FALSE(Platform::getFileTimes((root / "none").c_str(), nullptr, nullptr));
    fs::remove_all(root);
}

TEST(PlatformFile, CloseReportsStatus)
{
    Platform::File none;
    // Closing a file that was never opened counts as closed and is not an error.
    EXPECT_EQ(none.close(), Platform::File::Closed);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // This is the system's close, applied to the write end. Only the read end is handed to the
    // File object.
    close(fds[1]);
    Platform::File file(fds[0]);
    EXPECT_EQ(file.close(), Platform::File::Closed);
    // The handle is reset to -1 after closing, so a second close cannot hit a descriptor number
    // that the system has since given to someone else.
    EXPECT_EQ(file.getHandle(), -1);
    EXPECT_EQ(file.close(), Platform::File::Closed);
}

TEST(PlatformFile, IsFileFallsBackToMountedVolumes)
{
    Quenor::FS::FileSystemRef volume(new Quenor::Mem::MemFileSystem(String("pfmem:/")));
    // The name given here is what stands before the ':' in the paths below, so "pfmem:/packed.txt"
    // leads to this volume and to nothing on disk.
    Quenor::FS::getMountSystem().mount(String("pfmem"), volume);
    Quenor::FS::FileRef file = Quenor::FS::asFile(
        volume->create(Quenor::Path("pfmem:/packed.txt"), Quenor::FS::NodeAttributes::File));
    ASSERT_FALSE(file.isNull());
    ASSERT_TRUE(file->open(Quenor::FS::AccessMode::Write));
    file->write("x", 1);
    // The node is written and closed before the lookup, so the test asks about a finished file
    // with no open handle.
    file->close();
    EXPECT_TRUE(Platform::isFile("pfmem:/packed.txt"));
    EXPECT_FALSE(Platform::isDirectory("pfmem:/packed.txt"));
    EXPECT_FALSE(Platform::isFile("pfmem:/other.txt"));
    // The mount system is shared by the process, so the volume is taken out again to keep its
    // paths from resolving in later tests.
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}
