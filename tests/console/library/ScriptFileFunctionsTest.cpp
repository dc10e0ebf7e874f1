// The file-system script functions over a scratch folder mounted as "sfn".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "platform/platformPaths.h"
#include "platform/posixVolume.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Gives each test a fresh folder tree on disk, mounted as sfn and made the engine's current
// directory, so that relative names resolve inside it. Functions that work on disk paths instead
// of mounts get their names from native().
class ScriptFileFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = test::freshFolder("script_file_functions");
        test::writeFile(root / "main.cs", "// main");
        test::writeFile(root / "scripts/a.cs", "// a");
        test::writeFile(root / "scripts/b.cs", "// b");
        test::writeFile(root / "scripts/sub/c.cs", "// c");
        test::writeFile(root / "scripts/.hidden.cs", "// hidden");
        test::writeFile(root / "art/x.dts", "x");
        test::writeFile(root / "art/y.dae", "y");
        test::writeFile(root / "art/z.png", "z");
        test::writeFile(root / "abc.txt", "abc");
        test::writeFile(root / "empty.txt", "");
        // An empty folder named like a script. It shows that searches match folders too, and it
        // serves as the empty folder in the delete test.
        fs::create_directories(root / "match.cs");

        // Read before setCwd changes it, because TearDown puts this value back.
        mSavedCwd = Quenor::FS::getCwd();
        // The mount has to come before setCwd, whose path names it. ASSERT in SetUp keeps the test
        // body from running against a tree that was not mounted.
        ASSERT_TRUE(Quenor::FS::mount(
            String("sfn"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(root.string().c_str())))));
        ASSERT_TRUE(Quenor::FS::setCwd(Quenor::Path("sfn:/")));
    }
    void TearDown() override
    {
        // The volume is unmounted before its folder is deleted from disk, so the engine never has
        // a mount whose root is gone.
        Quenor::FS::unmount(String("sfn"));
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        fs::remove_all(root);
        // The search state belongs to the engine; its shutdown ends the search.
        Con::shutdownScriptEngine();
    }

    static std::string call(const char* name, std::initializer_list<const char*> args)
    {
        return test::callScriptFunction(name, args);
    }

    // The first match and every further one until the empty text, sorted.
    static std::vector<std::string> walk(const char* first, const char* next, const char* pattern,
                                         const char* recurse = "1")
    {
        // Files arrive in whatever order the search lists them, so the names are sorted before a
        // test compares them with a fixed list.
        std::vector<std::string> found;
        // The next function gets no arguments: the engine itself remembers the search between
        // calls. An empty text marks the end, so a search without matches gives an empty list.
        for (std::string f = call(first, {pattern, recurse}); !f.empty(); f = call(next, {}))
            found.push_back(f);
        std::sort(found.begin(), found.end());
        return found;
    }

    // Makes the full disk path of a name in the tree. An empty name gives the root with a
    // separator at its end, which is how std::filesystem joins an empty part.
    std::string native(const char* relative) const { return (root / relative).string(); }

    fs::path root;

private:
    Quenor::Path mSavedCwd;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(ScriptFileFunctions, FindNextBeforeAnySearchIsEmpty)
{
    // This holds whatever test ran earlier in the process, because TearDown shuts the script
    // engine down and the search state goes with it.
    EXPECT_EQ(call("findNextFile", {}), "");
    EXPECT_EQ(call("findNextFileMultiExpr", {""}), "");
}

TEST_F(ScriptFileFunctions, RelativePatternsGiveRelativeResults)
{
    // The pattern names only the scripts folder, yet sub/c.cs is found as well, since walk asks
    // for recursion unless told otherwise.
    EXPECT_EQ(walk("findFirstFile", "findNextFile", "scripts/*.cs"),
              (Names{"scripts/a.cs", "scripts/b.cs", "scripts/sub/c.cs"}));
    // The search ended: further calls stay empty.
    EXPECT_EQ(call("findNextFile", {}), "");
    EXPECT_EQ(call("findNextFile", {}), "");
}

TEST_F(ScriptFileFunctions, RootedPatternsGiveRootedResults)
{
    // With recursion off, sub/c.cs drops out. The results keep the sfn:/ root because the pattern
    // had one.
    EXPECT_EQ(walk("findFirstFile", "findNextFile", "sfn:/scripts/*.cs", "0"),
              (Names{"sfn:/scripts/a.cs", "sfn:/scripts/b.cs"}));
}

TEST_F(ScriptFileFunctions, BarePatternSearchesTheWorkingDirectoryAndFoldersMatchLikeFiles)
{
    const Names top = walk("findFirstFile", "findNextFile", "*.cs", "0");
    // ASSERT, because the next lines index both entries.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], "main.cs");
    // Only the beginning is compared, so anything the search may append to a folder's name does
    // not matter here.
    EXPECT_EQ(top[1].rfind("match.cs", 0), 0u);
    // recurse defaults to true.
    EXPECT_EQ(call("getFileCount", {"*.cs"}), "5");
    // Without recursion main.cs and the match.cs folder remain. The 5 above adds a.cs, b.cs and
    // sub/c.cs.
    EXPECT_EQ(call("getFileCount", {"*.cs", "false"}), "2");
}

TEST_F(ScriptFileFunctions, MultiplePatternsSkipEmptyPieces)
{
    // The two tabs enclose an empty piece, which adds no matches. The folder of the first piece
    // serves the later ones too: *.dae names no folder but still finds art/y.dae.
    EXPECT_EQ(walk("findFirstFileMultiExpr", "findNextFileMultiExpr", "art/*.dts\t\t*.dae"),
              (Names{"art/x.dts", "art/y.dae"}));
    // Counts z.png and x.dts together, one match for each piece.
    EXPECT_EQ(call("getFileCountMultiExpr", {"art/*.png\t*.dts"}), "2");
}

TEST_F(ScriptFileFunctions, CountBetweenFirstAndNextReplacesResultsButKeepsTheCursor)
{
    // This search has three results, x.dts, y.dae and z.png, and returning the first moves the
    // cursor on to the second.
    ASSERT_NE(call("findFirstFile", {"art/*.*"}), "");
    EXPECT_EQ(call("getFileCount", {"scripts/*.cs"}), "3");
    // The count above put its own three results in place of the art ones and left the cursor
    // alone, so this call gives the second of the scripts files.
    const std::string second = call("findNextFile", {});
    EXPECT_EQ(second.rfind("scripts/", 0), 0u) << second;
}

TEST_F(ScriptFileFunctions, SearchFailuresAreReported)
{
    {
        // Each block has its own capture, so the line counts cover just the call made in that
        // block.
        test::LogCapture log;
        EXPECT_EQ(call("findFirstFile", {""}), "");
        // An empty pattern is reported twice: once for the missing pattern, and again because the
        // search goes on and finds no directory to start from.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].text, "findFirstFile() requires a search pattern");
        EXPECT_EQ(log.lines()[1].text, "findFirstFile() search directory not found: ''");
        EXPECT_EQ(log.lines()[1].level, ConsoleLogEntry::Error);
    }
    {
        test::LogCapture log;
        // A pattern that ends in a slash has a folder but no expression, which is an error of its
        // own.
        EXPECT_EQ(call("findFirstFileMultiExpr", {"scripts/"}), "");
        EXPECT_TRUE(log.contains("findFirstFile() requires a search expression: 'scripts/'"));
        EXPECT_TRUE(log.contains("findFirstFileMultiExpr() search directory not found: 'scripts/'"));
    }
    {
        test::LogCapture log;
        EXPECT_EQ(call("getFileCount", {"nothere/*.cs"}), "0");
        ASSERT_EQ(log.lines().size(), 1u);
        // The message shows the path completed with the mount, though the script passed a relative
        // one. Only its beginning is compared.
        EXPECT_EQ(log.lines()[0].text.rfind("findFirstFile() invalid initial search directory: 'sfn:", 0), 0u)
            << log.lines()[0].text;
    }
    // A failed search leaves nothing to step through.
    EXPECT_EQ(call("findNextFile", {}), "");
}

TEST_F(ScriptFileFunctions, ChecksumsOfMountedFiles)
{
    // This is the CRC-32 of the three bytes without its usual final inversion, read as a signed
    // 32-bit number: the usual value is 891568578, and its bitwise complement is -891568579.
    EXPECT_EQ(call("getFileCRC", {"abc.txt"}), "-891568579");
    // A backslash after the mount name works like a slash and leads to the same file.
    EXPECT_EQ(call("getFileCRC", {"sfn:\\abc.txt"}), "-891568579");
    {
        // With no bytes to add, the checksum stays at its start value, all bits set, which reads
        // as -1. Failures return -1 too, so the empty log is what tells the two apart.
        test::LogCapture log;
        EXPECT_EQ(call("getFileCRC", {"empty.txt"}), "-1");
        EXPECT_TRUE(log.lines().empty());
    }
    test::LogCapture log;
    EXPECT_EQ(call("getFileCRC", {"sfn:/missing.txt"}), "-1");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "getFileCRC() - could not access file: [sfn:/missing.txt]"));
}

namespace
{
// A file that is there but cannot be read, whoever runs the test (the owner
// of the process may read files whatever their permissions say).
class UnreadableFile : public Quenor::Posix::PosixFile
{
public:
    using PosixFile::PosixFile;
    // Every access mode is refused, so the file can be found but not opened.
    bool open(Quenor::FS::AccessMode) override { return false; }
};

// A volume over an ordinary folder that finds everything as usual but hands out its files as
// UnreadableFile.
class UnreadableVolume : public Quenor::Posix::PosixFileSystem
{
public:
    using PosixFileSystem::PosixFileSystem;
    Quenor::FS::FileNodeRef resolve(const Quenor::Path& path) override
    {
        Quenor::FS::FileNodeRef node = PosixFileSystem::resolve(path);
        // Whatever is not a file goes back just as the base class answered it, so folders still
        // resolve normally.
        if (!Quenor::FS::asFile(node))
            return node;
        // The replacement keeps both the mounted path and the disk name of the file it stands in
        // for.
        return Quenor::FS::FileNodeRef(new UnreadableFile(path, getNativeName(path)));
    }
};
} // namespace

TEST_F(ScriptFileFunctions, ChecksumOfAnUnreadableFileIsMinusOne)
{
    // Both mounts cover the same folder, so sfnlocked:/abc.txt and sfn:/abc.txt are one file on
    // disk and only the volume decides whether it opens.
    ASSERT_TRUE(Quenor::FS::mount(
        String("sfnlocked"), Quenor::FS::FileSystemRef(new UnreadableVolume(String(root.string().c_str())))));
    {
        test::LogCapture log;
        EXPECT_EQ(call("getFileCRC", {"sfnlocked:/abc.txt"}), "-1");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "getFileCRC() - could not access file: [sfnlocked:/abc.txt]"));
    }
    // TearDown unmounts only sfn, so this mount has to be removed here.
    Quenor::FS::unmount(String("sfnlocked"));
    // Root can read a file whatever its permission bits say, so taking them away proves something
    // only for other users.
    if (geteuid() != 0)
    {
        fs::permissions(root / "abc.txt", fs::perms::none);
        EXPECT_EQ(call("getFileCRC", {"abc.txt"}), "-1");
        fs::permissions(root / "abc.txt", fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(ScriptFileFunctions, MountedFileAndFolderTests)
{
    // A folder and a missing name both give 0: isFile needs a file that is there.
    EXPECT_EQ(call("isFile", {"scripts/a.cs"}), "1");
    EXPECT_EQ(call("isFile", {"scripts"}), "0");
    EXPECT_EQ(call("isFile", {"scripts/zz.cs"}), "0");
    EXPECT_EQ(call("IsDirectory", {"sfn:/scripts/sub"}), "1");
    EXPECT_EQ(call("IsDirectory", {"main.cs"}), "0");
    // new.cs does not exist, so the question concerns the name and its mount, not a file. The name
    // below has no mount and gives 0.
    EXPECT_EQ(call("isWriteableFileName", {"sfn:/scripts/new.cs"}), "1");
    EXPECT_EQ(call("isWriteableFileName", {"nomount:/new.cs"}), "0");
}

TEST_F(ScriptFileFunctions, NativeSizes)
{
    // Sizes are asked for by disk path, not through the mount. A folder, a missing name and an
    // empty name all give -1, which no file of 0 bytes can be mistaken for.
    EXPECT_EQ(call("fileSize", {native("abc.txt").c_str()}), "3");
    EXPECT_EQ(call("fileSize", {native("art").c_str()}), "-1");
    EXPECT_EQ(call("fileSize", {native("missing").c_str()}), "-1");
    EXPECT_EQ(call("fileSize", {""}), "-1");
    // A wildcard name is answered by its first match.
    EXPECT_EQ(call("fileSize", {native("ab?.TXT").c_str()}), "3");
    // A wildcard without a match is treated like a missing file. The match above also shows that
    // case is ignored, since TXT finds abc.txt.
    EXPECT_EQ(call("fileSize", {native("nomatch*").c_str()}), "-1");
    // Only the low 32 bits of the size come back.
    {
        std::ofstream big(root / "big.bin", std::ios::binary);
    }
    // The stream above is closed by its block before the file is stretched to its size, so nothing
    // has to write five billion bytes.
    fs::resize_file(root / "big.bin", 5000000000ull);
    // 5000000000 less 4294967296, which is 2 to the power 32, leaves 705032704.
    EXPECT_EQ(call("fileSize", {native("big.bin").c_str()}), "705032704");
}

TEST_F(ScriptFileFunctions, NativeTimesAreDateTabTime)
{
    // The text depends on the clock and the time zone, so just the tab between date and time is
    // checked.
    const std::string modified = call("fileModifiedTime", {native("abc.txt").c_str()});
    EXPECT_NE(modified.find('\t'), std::string::npos) << modified;
    EXPECT_NE(call("fileCreatedTime", {native("abc.txt").c_str()}).find('\t'), std::string::npos);
    // A missing file formats the zero time rather than failing.
    EXPECT_NE(call("fileModifiedTime", {native("missing").c_str()}).find('\t'), std::string::npos);
}

TEST_F(ScriptFileFunctions, DeletingFilesAndEmptyFolders)
{
    EXPECT_EQ(call("fileDelete", {native("abc.txt").c_str()}), "1");
    EXPECT_FALSE(fs::exists(root / "abc.txt"));
    // art still holds files, so it stays. The match.cs folder below is empty and can go.
    EXPECT_EQ(call("fileDelete", {native("art").c_str()}), "0");
    EXPECT_TRUE(fs::exists(root / "art/x.dts"));
    EXPECT_EQ(call("fileDelete", {native("match.cs").c_str()}), "1");
    EXPECT_FALSE(fs::exists(root / "match.cs"));
    EXPECT_EQ(call("fileDelete", {native("missing").c_str()}), "0");
}

TEST_F(ScriptFileFunctions, CopyingAFileMakesItsFoldersAndReplacesWhatWasThere)
{
    // Neither kept nor kept/away exists yet; the copy creates both.
    EXPECT_EQ(call("fileCopy", {native("abc.txt").c_str(), native("kept/away/abc.txt").c_str()}), "1");
    ASSERT_TRUE(fs::exists(root / "kept/away/abc.txt"));
    EXPECT_EQ(fs::file_size(root / "kept/away/abc.txt"), fs::file_size(root / "abc.txt"));
    // The target now holds three bytes. Copying the empty file over it must bring it down to 0, so
    // old content may not remain behind.
    EXPECT_EQ(call("fileCopy", {native("empty.txt").c_str(), native("kept/away/abc.txt").c_str()}), "1");
    EXPECT_EQ(fs::file_size(root / "kept/away/abc.txt"), 0u);
    // Neither a folder, a missing file nor a file onto itself is copied.
    for (const char* from : {"art", "match.cs", "missing", "abc.txt"})
        EXPECT_EQ(call("fileCopy", {native(from).c_str(), native(std::strcmp(from, "abc.txt") == 0 ? "abc.txt"
                                                                                                   : "kept/x")
                                                               .c_str()}),
                  "0")
            << from;
    // The two folders and the missing file were all aimed at kept/x, so a refused copy must not
    // leave a target behind either.
    EXPECT_FALSE(fs::exists(root / "kept/x"));
}

TEST_F(ScriptFileFunctions, DirectoryLists)
{
    // The list comes as one text with tabs between names, in no promised order, so it is split and
    // sorted before comparing.
    auto sortedFields = [](const std::string& text)
    {
        Names names;
        std::size_t start = 0;
        // The text never changes, so this test only keeps an empty one from becoming a single
        // empty name. The break ends the loop for the others.
        while (!text.empty())
        {
            const std::size_t tab = text.find('\t', start);
            // For the last name tab is npos. Less start that is still a count far past the end,
            // and substr stops at the end of the text.
            names.push_back(text.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // Depth 0 lists just the top folders, -1 goes all the way down and adds scripts/sub, and -2
    // gives an empty text.
    EXPECT_EQ(sortedFields(call("getDirectoryList", {native("").c_str(), "0"})),
              (Names{"art", "match.cs", "scripts"}));
    EXPECT_EQ(sortedFields(call("getDirectoryList", {native("").c_str(), "-1"})),
              (Names{"art", "match.cs", "scripts", "scripts/sub"}));
    EXPECT_EQ(call("getDirectoryList", {native("").c_str(), "-2"}), "");
    EXPECT_EQ(call("getDirectoryList", {native("missing").c_str()}), "");
}

TEST_F(ScriptFileFunctions, PathTexts)
{
    struct Case
    {
        const char* function;
        const char* argument;
        const char* expected;
    };
    // The extension begins at the last dot even when that dot is in a folder name, so a.d/file
    // gives .d/file. The base name loses its last extension only, and b.c.d becomes b.c. filePath
    // returns slashes where it was given backslashes, and a file directly under the root has an
    // empty path.
    const Case cases[] = {
        {"fileExt", "a/b.txt", ".txt"},     {"fileExt", "noext", ""},
        {"fileExt", "a.d/file", ".d/file"}, {"fileBase", "a/b.c.d", "b.c"},
        {"fileBase", "x\\y\\z.cs", "z"},    {"fileBase", "plain", "plain"},
        {"fileName", "a/b/", ""},           {"fileName", "a\\b.cs", "b.cs"},
        {"fileName", "b.cs", "b.cs"},       {"filePath", "b.cs", ""},
        {"filePath", "/b.cs", ""},          {"filePath", "a/b/c.cs", "a/b"},
        {"filePath", "a\\b\\c.cs", "a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(c.function, {c.argument}), c.expected) << c.function << "(" << c.argument << ")";
}

// A name that does not fit once completed against the current folder is
// refused: cut, it would name a shorter file, or the current folder itself.
TEST_F(ScriptFileFunctions, DeletingRefusesNamesThatDoNotFit)
{
    // A current folder deep enough that a 200-character name still fits
    // after it and a 250-character one does not.
    fs::path deep = root / "deep";
    // Each round adds a separator and at most 100 letters, since a single folder name has its own
    // length limit. Starting from a short root, deep ends at 790 or 791 characters, so a
    // 200-character name completes to at most 992 and a 250-character one to at least 1041.
    while (deep.string().size() < 790)
        deep /= std::string(std::min<std::size_t>(100, 790 - deep.string().size()), 'd');
    fs::create_directories(deep / "empty");
    const std::string shortName(200, 'n');
    const std::string longName(250, 'n');
    test::writeFile(deep / shortName, "keep");
    // This is the working directory of the process, not the engine's mounted one, and TearDown
    // does not restore it. Up to the line that puts it back only EXPECT is used, as a failed
    // ASSERT would return with the process still inside the folder about to be deleted.
    const fs::path savedCwd = fs::current_path();
    fs::current_path(deep);
    {
        test::LogCapture log;
        EXPECT_EQ(call("fileDelete", {longName.c_str()}), "0");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "fileDelete() - cannot complete the path: '" + longName + "'"));
    }
    EXPECT_TRUE(fs::exists(deep / shortName));

    // An empty folder is something fileDelete would really remove, so its survival below shows
    // that the refused name was not taken for the current folder.
    fs::current_path(deep / "empty");
    const std::string huge(2000, 'b');
    EXPECT_EQ(call("fileDelete", {huge.c_str()}), "0");
    // The two functions that only build paths refuse in the same way, with an empty text and not a
    // shortened path.
    EXPECT_EQ(call("makeFullPath", {huge.c_str()}), "");
    EXPECT_EQ(call("pathConcat", {(deep / "empty").string().c_str(), longName.c_str()}), "");
    fs::current_path(savedCwd);
    EXPECT_TRUE(fs::is_directory(deep / "empty"));
    // What fits is still deleted.
    EXPECT_EQ(call("fileDelete", {(deep / shortName).string().c_str()}), "1");
}

TEST_F(ScriptFileFunctions, PathCompletion)
{
    const std::string cwd = static_cast<const char*>(Platform::getCurrentDirectory());
    EXPECT_EQ(call("getWorkingDirectory", {}), cwd);
    EXPECT_EQ(call("makeFullPath", {"x/y.cs", "/"}), call("makeFullPath", {"x/y.cs"}));
    const std::string joined = call("pathConcat", {"/base/dir", "../f.cs"});
    // Ten characters is the length of /base/f.cs. Comparing just the end allows for a prefix in
    // front of it; the .. has taken dir away.
    EXPECT_EQ(joined.substr(joined.size() - 10), "/base/f.cs") << joined;
    EXPECT_EQ(call("makeRelativePath", {"/base/dir/f.cs", "/base"}), "dir/f.cs");
    EXPECT_FALSE(call("getExecutableName", {}).empty());
    // Until a main script folder is set, the executable's folder is the answer.
    EXPECT_EQ(call("getMainDotCsDir", {}), static_cast<const char*>(Platform::getExecutableDirectory()));

    // Once the main script's folder is known, it is both getMainDotCsDir and
    // the base relative paths are made from.
    Con::setMainScriptFolder("/cbmain/game");
    EXPECT_EQ(call("getMainDotCsDir", {}), "/cbmain/game");
    EXPECT_EQ(call("makeRelativePath", {"/cbmain/game/art/a.png"}), "art/a.png");
    // A path that is already relative comes back unchanged. One outside the folder, as on the next
    // line, climbs out with ...
    EXPECT_EQ(call("makeRelativePath", {"art/a.png"}), "art/a.png");
    EXPECT_EQ(call("makeRelativePath", {"/cbmain/other/b.png"}), "../other/b.png");
    Con::setMainScriptFolder("");
}

TEST_F(ScriptFileFunctions, RegisteredWithTheirArgumentLimits)
{
    const ConsoleConstructor* first = test::findConsoleFunction("findFirstFile");
    ASSERT_NE(first, nullptr);
    // The limits count the function name as an argument: getFileCRC takes one file name and has a
    // minimum of 2. A minimum of 1 therefore means that even the pattern may be left out.
    EXPECT_EQ(first->mMinArgs, 1);
    EXPECT_EQ(first->mMaxArgs, 3);
    EXPECT_EQ(test::findConsoleFunction("findNextFile")->mMaxArgs, 2);
    EXPECT_EQ(test::findConsoleFunction("getFileCRC")->mMinArgs, 2);
    EXPECT_EQ(test::findConsoleFunction("getWorkingDirectory")->mMaxArgs, 0);
    EXPECT_STREQ(first->mHeader->mArguments, "( const char* pattern, bool recurse )");
}
