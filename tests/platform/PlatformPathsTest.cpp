/*
 * Checks the Platform path helpers against tables of inputs and expected strings, covering
 * joining, collapsing, relative names, prefix stripping, the working folder and temporary files.
 * Several helpers accept both a native path such as /game and its drive form c:/game. The base
 * directory, main script folder, working folder, extension list and script globals outlive a
 * single call, so a test that changes one puts a usual value back before it ends. Those resets are
 * plain statements at the end of a test, so code added before them must not return early.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "console/runtime/scriptEvalState.h"
#include "platform/platformPaths.h"
#include "support/logCapture.h"

// The name is joined to the folder, backslashes become '/', and a name with its own drive ignores
// the folder. A rooted name such as /data gains c: and ignores the folder too. An empty name gives
// the folder with a trailing '/'. A final ".." stays as text (c:/game/..), while "../x" under
// /game climbs to c:/x.
TEST(PlatformPaths, MakeFullPath)
{
    struct Case
    {
        const char* name;
        const char* directory;
        const char* expected;
    } cases[] = {
        {"art\\x.png", "c:/game", "c:/game/art/x.png"},
        {"/data", "c:/game", "c:/data"},
        {"d:/x/y", "c:/game", "d:/x/y"},
        {"a/../b/./c", "c:/game", "c:/game/b/c"},
        {"..", "c:/game", "c:/game/.."},
        {"", "c:/game", "c:/game/"},
        {"x", "c:/game/", "c:/game/x"},
        {"../../a/b", "game", "game"},
        // A native folder is written on the drive mounted over "/".
        {"x", "/game", "c:/game/x"},
        {"../x", "/game", "c:/x"},
    };
    for (const Case& c : cases)
    {
        char buffer[1024];
        EXPECT_STREQ(Platform::makeFullPath(c.name, buffer, sizeof(buffer), c.directory), c.expected)
            << c.name;
    }
}

// A cut path names another file (a prefix of the one meant, or its folder):
// whatever does not fit is refused with an error line and an empty buffer.
TEST(PlatformPaths, MakeFullPathRefusesWhatDoesNotFit)
{
    const std::string longName(250, 'n');
    const std::string deepFolder = "c:/" + std::string(900, 'd');
    struct Case
    {
        std::string name;
        std::string directory;
        // The size counts the terminator, so 12 leaves room for 11 characters and c:/game/sub/x,
        // with 13, is refused. The rooted name of 1,023 characters would fit in 1,024 by itself,
        // but the added "c:" makes it 1,025.
        std::uint32_t size;
    } cases[] = {
        {"abcdef", "c:/game", 8},
        {"sub/x", "c:/game", 12},
        {longName, deepFolder, 1024},
        {std::string(2000, 'b'), "c:/game", 1024},
        {"x", deepFolder, 512},
        {"/" + std::string(1022, 'a'), "c:/game", 1024},
        {"d:/" + std::string(600, 'a'), "c:/game", 512},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps an earlier refusal's message from satisfying this
        // check.
        test::LogCapture log;
        char buffer[1024];
        // Filling the buffer with 'z' leaves no terminator in it, so the empty string found later
        // must have been written by the call.
        std::memset(buffer, 'z', sizeof(buffer));
        EXPECT_EQ(Platform::makeFullPath(c.name.c_str(), buffer, c.size, c.directory.c_str()), nullptr)
            << c.name.size() << " in " << c.size;
        EXPECT_STREQ(buffer, "");
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "Platform::makeFullPath - the path does not fit in " +
                                                     std::to_string(c.size - 1) + " characters: " + c.name));
    }
    // Exactly filling the buffer still fits.
    char exact[13];
    // c:/game/abcd has 12 characters, and the terminator takes the thirteenth byte.
    EXPECT_STREQ(Platform::makeFullPath("abcd", exact, sizeof(exact), "c:/game"), "c:/game/abcd");
}

// The text is rewritten in place. An absolute path cannot climb above its root, so /a/b/../../../x
// gives /x, while a relative one keeps the steps it cannot resolve: a/../../x gives ../x. A dot
// ending a folder name is dropped, as in name./x.
TEST(PlatformPaths, CollapsePath)
{
    struct Case
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"c:/a/./b/../c", "c:/a/c"}, {"/a/b/../../../x", "/x"}, {"a/../../x", "../x"},
        {"../a/../b", "../b"},       {"name./x", "name/x"},     {"c:/", "c:/"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.path;
        Platform::collapsePath(text.data());
        EXPECT_STREQ(text.c_str(), c.expected) << c.path;
    }
}

TEST(PlatformPaths, AddDefaultDriveKeepsTheTerminator)
{
    char buffer[6] = "/abc";
    // The drive pushes the text two places right. Six bytes hold c:/ab and the terminator, so the
    // final 'c' is cut off rather than the terminator.
    Platform::addDefaultDrive(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "c:/ab");
    char relative[8] = "abc";
    Platform::addDefaultDrive(relative, sizeof(relative));
    EXPECT_STREQ(relative, "abc");
}

// The base counts as a folder with or without a trailing '/'. From c:/game/b/c/ to c:/game/a/x the
// shared part is c:/game, so two steps up lead to ../../a/x. A path on another drive comes back
// whole, and a trailing '/' on the path survives as "./".
TEST(PlatformPaths, MakeRelativePath)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"c:/game/art/x.png", "c:/game/", "art/x.png"},
        {"c:/game/art", "c:/game/art/", "."},
        {"c:/game/art/", "c:/game/art/", "./"},
        {"c:/game/a/x", "c:/game/b/c/", "../../a/x"},
        {"c:/game", "c:/game/b", ".."},
        {"d:/other/x", "c:/game/", "d:/other/x"},
        {"", "c:/game/", ""},
        // The drive and the native form name one file.
        {"c:/game/art/x.png", "/game/", "art/x.png"},
        {"/game/a/x", "C:/game/b/", "../a/x"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Platform::makeRelativePath(c.path, c.base).c_str(), c.expected) << c.path;
}

// Without a base, and for relative paths and bases, the folder is the main
// script's (the executable's until start-up records one), the one
// getMainDotCsDir gives: prefabs and forests keep their files relative to it.
TEST(PlatformPaths, MakeRelativePathStartsFromTheMainScriptFolder)
{
    // The trailing '/' is dropped when the folder is stored, as the next check shows.
    Platform::setMainScriptFolder("/play/game/");
    EXPECT_STREQ(Platform::getMainScriptFolder().c_str(), "/play/game");
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/play/game/levels/a.prefab", nullptr, "levels/a.prefab"},
        {"/play/game", nullptr, "."},
        {"/play/other/b.forest", nullptr, "../other/b.forest"},
        {"levels/a.prefab", nullptr, "levels/a.prefab"},
        {"levels/a.prefab", "levels", "a.prefab"},
        {"/play/game/levels/x/a.prefab", "levels/x/../x", "a.prefab"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Platform::makeRelativePath(c.path, c.base).c_str(), c.expected) << c.path;

    // Null clears the recorded folder, which brings back the executable's folder and also undoes
    // this test's change for later ones.
    Platform::setMainScriptFolder(nullptr);
    EXPECT_EQ(Platform::getMainScriptFolder(), Platform::getExecutableDirectory());
    const std::string inside = std::string(Platform::getExecutableDirectory().c_str()) + "/art/x.png";
    EXPECT_STREQ(Platform::makeRelativePath(inside.c_str(), nullptr).c_str(), "art/x.png");
}

// Prefixes match without regard to case, and a path outside the prefix gives null.
// trimBaseDirectory strips the base directory or the working folder, and from other paths it
// removes just the leading '/'.
TEST(PlatformPaths, StripPrefixAndTrimBase)
{
    EXPECT_STREQ(Platform::stripPrefixDirectory("C:/Game/art/x", "c:/game").c_str(), "art/x");
    EXPECT_EQ(Platform::stripPrefixDirectory("c:/other", "c:/game"), nullptr);
    EXPECT_STREQ(Platform::stripPrefixDirectory("c:/game/art/x", "/game").c_str(), "art/x");
    Platform::setBaseDirectory("/base/dir");
    EXPECT_STREQ(Platform::trimBaseDirectory("/base/dir/x.cs").c_str(), "x.cs");
    const std::string cwd = std::string(Platform::getCurrentDirectory().c_str()) + "/y.cs";
    EXPECT_STREQ(Platform::trimBaseDirectory(cwd.c_str()).c_str(), "y.cs");
    EXPECT_STREQ(Platform::trimBaseDirectory(("c:" + cwd).c_str()).c_str(), "y.cs");
    EXPECT_STREQ(Platform::trimBaseDirectory("/elsewhere/z").c_str(), "elsewhere/z");
    EXPECT_EQ(Platform::trimBaseDirectory(nullptr), nullptr);
    // The base directory is shared, so /base/dir must not stay behind for later tests.
    Platform::setBaseDirectory(Platform::getExecutableDirectory().c_str());
}

TEST(PlatformPaths, RelativeToBasePath)
{
    const std::string exe = Platform::getExecutableDirectory().c_str();
    const std::string cwd = Platform::getCurrentDirectory().c_str();
    EXPECT_STREQ(Platform::relativeToBasePath((exe + "/art/X.cs").c_str()).c_str(), "art/X.cs");
    std::string upper = exe;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_STREQ(Platform::relativeToBasePath((upper + "/a.cs").c_str()).c_str(), "a.cs");
    // If the working folder lies inside the executable's folder, both prefixes match and the
    // result could depend on which one is stripped, so the check is skipped.
    if (cwd.rfind(exe, 0) != 0)
    {
        EXPECT_STREQ(Platform::relativeToBasePath((cwd + "/b.cs").c_str()).c_str(), "b.cs");
    }
    // Elsewhere the path stays whole, leading '/' and all.
    EXPECT_STREQ(Platform::relativeToBasePath("/elsewhere/z.cs").c_str(), "/elsewhere/z.cs");
    EXPECT_EQ(Platform::relativeToBasePath(nullptr), nullptr);
}

TEST(PlatformPaths, StripValidExtension)
{
    // An extension is removed only when it is in this shared list, whatever its case: .OGG matches
    // .ogg, while .txt stays. The pop_back below removes this entry, so nothing else may be
    // appended in between.
    Platform::getValidExtensions().push_back(String(".ogg"));
    EXPECT_STREQ(Platform::stripValidExtension(String("music/theme.OGG")).c_str(), "music/theme");
    EXPECT_STREQ(Platform::stripValidExtension(String("notes.txt")).c_str(), "notes.txt");
    EXPECT_STREQ(Platform::stripValidExtension(String("noext")).c_str(), "noext");
    Platform::getValidExtensions().pop_back();
}

TEST(PlatformPaths, ExecutableAndCurrentDirectory)
{
    // The expected name is that of the test binary, so renaming the target breaks this check.
    EXPECT_STREQ(Platform::getExecutableName().c_str(), "test_platform");
    EXPECT_TRUE(Platform::isFullPath(Platform::getExecutableDirectory().c_str()));
    const std::string before = Platform::getCurrentDirectory().c_str();
    // A drive form is accepted here, yet the folder reads back in its native form.
    ASSERT_TRUE(Platform::setCurrentDirectory(
        ("c:" + std::string(Platform::getExecutableDirectory().c_str())).c_str()));
    EXPECT_STREQ(Platform::getCurrentDirectory().c_str(), Platform::getExecutableDirectory().c_str());
    ASSERT_TRUE(Platform::setCurrentDirectory(before.c_str()));
    EXPECT_FALSE(Platform::setCurrentDirectory("/no/such/folder/here"));
}

TEST(PlatformPaths, TemporaryFileNamesAreFreshPrivateFiles)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = Platform::getTemporaryFileName().c_str();
        ASSERT_FALSE(name.empty());
        // insert reports false for a name already in the set, so a repeat within the 20 calls
        // fails.
        EXPECT_TRUE(seen.insert(name).second) << name;
        struct stat info
        {
        };
        // lstat does not follow links, so a symbolic link in place of the file would fail the
        // regular file check.
        ASSERT_EQ(lstat(name.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The mask 077 selects the group and other permission bits: mode 0600 leaves 0, while 0644
        // would leave 044.
        EXPECT_EQ(info.st_mode & 077, 0u);
        const std::string folder = name.substr(0, name.rfind('/'));
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u);
        EXPECT_EQ(info.st_uid, geteuid());
        // rfind from position 0 can match only at the start, so this tests that the folder's path
        // begins with the temporary directory.
        EXPECT_EQ(folder.rfind(Platform::getTemporaryDirectory().c_str(), 0), 0u);
    }
    for (const std::string& name : seen)
        unlink(name.c_str());
}

TEST(PlatformPaths, TildeNamesTheDefaultGame)
{
    // The '~' is replaced by the value of $defaultGame. Once the variable is removed, the '~'
    // drops out and the path continues directly under the folder.
    const InternedString name = StringTable::get().insert("$defaultGame");
    scriptEvalState().getGlobals().setVariable(name, "demo");
    char buffer[1024];
    EXPECT_STREQ(Platform::makeFullPath("~/main.cs", buffer, sizeof(buffer), "c:/game"),
                 "c:/game/demo/main.cs");
    scriptEvalState().getGlobals().removeVariable(name);
    EXPECT_STREQ(Platform::makeFullPath("~/main.cs", buffer, sizeof(buffer), "c:/game"), "c:/game/main.cs");
}
