/*
 * Checks the console's path functions with exact expected text: expando lookup, expansion and
 * collapse of script names, and the choice of the user data folder. The functions keep their state
 * in global tables and settings, so the fixtures reset that state around each test, and log
 * captures and recorded message boxes show what was reported. Expected paths are built from the
 * current folder or a fresh temporary one, so nothing depends on where the tests run. The last
 * fixture goes through the script engine instead, to prove that names expand against the script
 * being run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringTable.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformPaths.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Every test starts and ends with an empty expando table.
class ConsolePathsTest : public ::testing::Test
{
protected:
    void SetUp() override { Con::clearPathExpandos(); }
    void TearDown() override { Con::clearPathExpandos(); }

    // Built anew with the fixture for each test, so a check that no lines were logged covers that
    // test's own calls only.
    test::LogCapture mLog;
};

std::string cwd()
{
    return Platform::getCurrentDirectory().c_str();
}

/// A native absolute path as completed paths name it, on the drive mounted over "/".
std::string onDrive(const std::string& path)
{
    // Only puts the drive in front, so the path must already begin with "/": "/g/a.cs" becomes
    // "c:/g/a.cs".
    return "c:" + path;
}

// The three paths serve different expansions. A "./" name resolves against fullPath in expandPath
// and expandScriptFilename but against name in the old-style expansion, and "~/" resolves against
// modPath. The tests give name and fullPath different folders so that a mix-up shows.
Con::RunningScript script(const char* name, const char* fullPath, const char* modPath)
{
    Con::RunningScript running;
    running.name = name;
    running.fullPath = fullPath;
    running.modPath = modPath;
    return running;
}

// Sets an environment variable (or removes it for null) for one scope.
class EnvOverride
{
public:
    // A null value removes the variable, which keeps the setting of the machine running the tests
    // from reaching the code under test.
    EnvOverride(const char* name, const char* value) : mName(name)
    {
        // The old value is copied before the change, because the pointer from getenv may no longer
        // hold once setenv or unsetenv has run.
        if (const char* old = std::getenv(name))
            mOld = old, mHadOld = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride()
    {
        // A variable that was unset must be removed again, not set to empty text, since code can
        // tell the two apart. As a local of the test body, this object restores the variable
        // before the fixture's TearDown runs.
        if (mHadOld)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    // Tells a variable that was set to empty text from one that was not set at all; mOld is empty
    // in both cases.
    bool mHadOld = false;
};

// Runs in its own current directory and leaves the user data folder unchosen.
class UserDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's own name is part of the folder name, so tests of this fixture don't share a
        // folder.
        mRoot = test::freshFolder(std::string("quenor-paths-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Read before the folder changes, and before the assertion below can leave SetUp: TearDown
        // still runs then and needs a folder to go back to.
        mOldCwd = cwd();
        ASSERT_TRUE(Platform::setCurrentDirectory(mRoot.c_str()));
        // Null opens the choice again, so the next getUserDataPath call chooses afresh instead of
        // giving the folder of an earlier test.
        Con::setUserDataPathForTesting(nullptr);
        boxes().clear();
        // Takes the place of the real message box: the text is recorded and Ok is answered at
        // once, so no test waits for a person.
        Platform::setMessageBoxResponder(
            [](const Platform::MessageBoxRequest& request)
            {
                boxes().push_back(std::string(request.title) + ": " + request.text);
                return Platform::NativeAnswer::Ok;
            });
    }
    void TearDown() override
    {
        Platform::setMessageBoxResponder(nullptr);
        boxes().clear();
        Con::setUserDataPathForTesting(nullptr);
        // The current folder is restored before the delete below, so the process is never left
        // standing in a folder that no longer exists.
        EXPECT_TRUE(Platform::setCurrentDirectory(mOldCwd.c_str()));
        fs::remove_all(mRoot);
    }

    /// The boxes shown, as "title: text".
    static std::vector<std::string>& boxes()
    {
        // Static because the responder captures nothing and so has no fixture to write to. The
        // list outlives each test, which is why SetUp and TearDown both clear it.
        static std::vector<std::string> shown;
        return shown;
    }

    fs::path mRoot;
    std::string mOldCwd;
    test::LogCapture mLog;
};
} // namespace

TEST_F(ConsolePathsTest, ExpandoPathsAreCleanedAndFoundWithoutCase)
{
    Con::addPathExpando("Core", "game/core/");
    // Cleaning joins repeated slashes and drops the last one: "a//b/" is stored as "a/b".
    Con::addPathExpando("ab", "a//b/");
    Con::setScriptPathExpando("MyRoot", "/r", false);
    EXPECT_STREQ(Con::getPathExpando("core"), "game/core");
    EXPECT_STREQ(Con::getPathExpando("AB"), "a/b");
    EXPECT_TRUE(Con::isScriptPathExpando("myroot"));
    EXPECT_EQ(Con::getPathExpando("missing"), nullptr);

    // A name that differs only in case is the same expando, so this replaces "Core" and adds no
    // second entry. The removal below, in a third spelling, then leaves nothing to find.
    Con::addPathExpando("core", "other");
    EXPECT_STREQ(Con::getPathExpando("Core"), "other");
    Con::removePathExpando("CORE");
    EXPECT_EQ(Con::getPathExpando("core"), nullptr);
    EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(ConsolePathsTest, ExpandoPathOfInvalidLengthIsRefused)
{
    const std::string tooLong(1024, 'x');
    // Three ways to a bad length: empty, 1024 characters where 1023 is the most that fits with the
    // end mark, and "//", which has a good length as given but has nothing left once its slashes
    // are cleaned.
    for (const std::string& path : {std::string(), tooLong, std::string("//")})
    {
        // Each pass must log its own warning; without this, a line from an earlier path would stay
        // in the capture.
        mLog.clear();
        Con::addPathExpando("bad", path.c_str());
        EXPECT_EQ(Con::getPathExpando("bad"), nullptr);
        EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Warning, "Cannot add path expando 'bad' with path '" +
                                                                path +
                                                                "' as the path is an invalid length."));
    }
}

TEST_F(ConsolePathsTest, ExpandPathResolvesExpandosAndTheRunningScript)
{
    Con::addPathExpando("Core", "game/core/");
    const Con::RunningScript running = script("g/scripts/main.cs", "/g/scripts/main.cs", "g");
    struct Case
    {
        const char* source;
        bool trailingSlash;
        const char* expected;
    };
    // Expando and script results get no drive, and ".." is kept as written: "../x.cs" gives
    // "/g/scripts/../x.cs". A trailing slash is added when asked for, but not doubled when the
    // source already ends in one, as "./sub/" shows.
    const Case cases[] = {
        {"^Core/scripts/a.cs", false, "game/core/scripts/a.cs"},
        {"^core/scripts//a.cs", true, "game/core/scripts/a.cs/"},
        {"^Core", false, "game/core"},
        {"./x.cs", false, "/g/scripts/x.cs"},
        {"../x.cs", false, "/g/scripts/../x.cs"},
        {"./sub/", true, "/g/scripts/sub/"},
    };
    for (const Case& c : cases)
    {
        char out[Con::PathBufferSize];
        EXPECT_TRUE(expandPath(out, c.source, nullptr, c.trailingSlash, running)) << c.source;
        EXPECT_STREQ(out, c.expected) << c.source;
    }

    char out[Con::PathBufferSize];
    // A plain name goes under the given base folder, or under the current folder when the base is
    // null. Both results carry the drive, unlike the cases above.
    EXPECT_TRUE(expandPath(out, "art/a.png", "/base", false, running));
    EXPECT_STREQ(out, "c:/base/art/a.png");
    EXPECT_TRUE(expandPath(out, "art/a.png", nullptr, false, running));
    EXPECT_EQ(std::string(out), onDrive(cwd() + "/art/a.png"));
    EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(ConsolePathsTest, ExpandPathFailures)
{
    char out[Con::PathBufferSize];
    // The name is told as the path spells it, whatever spelling of it the
    // string table met first.
    (void)StringTable::get().insert("nOPE");
    // An unresolved name fails but still leaves the source in the buffer, here with the requested
    // trailing slash added. The message quotes the path without that slash.
    EXPECT_FALSE(expandPath(out, "^Nope/a.cs", nullptr, true, Con::RunningScript()));
    EXPECT_STREQ(out, "^Nope/a.cs/");
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Error,
                              "expandPath() : Could not find path expando 'Nope' for path '^Nope/a.cs'."));

    // A default RunningScript has no path, so "./" has nothing to resolve against.
    EXPECT_FALSE(expandPath(out, "./x.cs", nullptr, false, Con::RunningScript()));
    EXPECT_STREQ(out, "./x.cs");
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Error,
                      "expandPath() : Could not find relative path from code-block for path './x.cs'."));

    // A result that does not fit is a failure with an empty destination.
    Con::addPathExpando("long", std::string(1000, 'a').c_str());
    // The result would be 1000 + 1 + 100 = 1101 characters, over the 1023 that fit, although the
    // source and the expando path each fit alone.
    const std::string source = "^long/" + std::string(100, 'b');
    EXPECT_FALSE(expandPath(out, source.c_str(), nullptr, false, Con::RunningScript()));
    EXPECT_STREQ(out, "");
}

TEST_F(ConsolePathsTest, SlashHelpersAndBasePath)
{
    char out[Con::PathBufferSize];
    EXPECT_TRUE(Con::stripRepeatSlashes(out, "a///b//c/"));
    EXPECT_STREQ(out, "a/b/c/");
    // The limit from both sides: 1024 characters leave no room for the end mark and are refused,
    // while 1023 fill the buffer exactly.
    EXPECT_FALSE(Con::stripRepeatSlashes(out, std::string(1024, 'x').c_str()));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(Con::stripRepeatSlashes(out, (std::string(1023, 'x')).c_str()));

    EXPECT_TRUE(Con::ensureTrailingSlash(out, "a/b"));
    EXPECT_STREQ(out, "a/b/");
    EXPECT_TRUE(Con::ensureTrailingSlash(out, "a/b/"));
    EXPECT_STREQ(out, "a/b/");
    // Empty text stays empty. With a slash added it would become "/", which names the root folder.
    EXPECT_TRUE(Con::ensureTrailingSlash(out, ""));
    EXPECT_STREQ(out, "");

    Con::addPathExpando("Core", "/Game/Core");
    // The expando is expanded before the comparison, and case is ignored: "^Core/a.cs" counts as
    // "/Game/Core/a.cs", which lies under "/game/core".
    EXPECT_TRUE(Con::isBasePath("^Core/a.cs", "/game/core"));
    EXPECT_FALSE(Con::isBasePath("^Core/a.cs", "/game/art"));
}

TEST_F(ConsolePathsTest, ModNameIsTheFirstFolder)
{
    const std::string executable = Platform::getExecutableDirectory().c_str();
    const std::string inside = executable + "/mods/a.cs";
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // The mod is the first folder of a relative path, or of an absolute path once the executable's
    // folder is taken off. A bare file name has no folder, and an absolute path elsewhere has no
    // mod, so both give a null name.
    const Case cases[] = {
        {"art/gui/a.gui", "art"},       {"a.gui", nullptr}, {"", nullptr}, {inside.c_str(), "mods"},
        {"/elsewhere/x/a.cs", nullptr},
    };
    for (const Case& c : cases)
    {
        const InternedString name = Con::getModNameFromPath(c.path);
        // Interned names keep the spelling they were first entered with,
        // which another test may have chosen.
        if (c.expected)
            EXPECT_STRCASEEQ(name.c_str(), c.expected) << c.path;
        else
            EXPECT_TRUE(name.isNull()) << c.path;
    }
    EXPECT_TRUE(Con::getModNameFromPath(nullptr).isNull());
}

TEST_F(ConsolePathsTest, ScriptFilenameExpansion)
{
    Con::setScriptPathExpando("MyRoot", "/r/", false);
    Con::setScriptPathExpando("game", "/gm", false);
    const Con::RunningScript running = script("g/scripts/main.cs", "/g/scripts/main.cs", "g");
    const std::string current = cwd();
    struct Case
    {
        const char* source;
        bool withScript;
        std::string expected;
    };
    // Here ".." is resolved, and ".a.cs" is read like "./a.cs". "~/" takes the running script's
    // mod folder under the current folder, or the "game" expando when no script runs. "^MyRoot"
    // without a slash is not treated as an expando and stays a plain name, and "./" without a
    // script means the current folder.
    const Case cases[] = {
        {"./a.cs", true, "/g/scripts/a.cs"},
        {"../a.cs", true, "/g/a.cs"},
        {".a.cs", true, "/g/scripts/a.cs"},
        {"^myroot/x/y.cs", false, "/r/x/y.cs"},
        {"~/a.cs", true, current + "/g/a.cs"},
        {"~/a.cs", false, "/gm/a.cs"},
        {"plain/a.cs", false, current + "/plain/a.cs"},
        {"^MyRoot", false, current + "/^MyRoot"},
        {"./a.cs", false, current + "/a.cs"},
    };
    for (const Case& c : cases)
    {
        char out[Con::PathBufferSize];
        EXPECT_TRUE(expandScriptFilename(out, c.source, c.withScript ? running : Con::RunningScript()))
            << c.source;
        EXPECT_EQ(std::string(out), onDrive(c.expected)) << c.source;
    }
    EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(ConsolePathsTest, ScriptFilenameExpansionFailures)
{
    char out[Con::PathBufferSize];
    (void)StringTable::get().insert("UNKNOWN");
    // An unknown expando logs an error but doesn't fail the call: the text, caret included, is
    // taken as a plain name under the current folder.
    EXPECT_TRUE(expandScriptFilename(out, "^Unknown/a.cs", Con::RunningScript()));
    EXPECT_EQ(std::string(out), onDrive(cwd() + "/^Unknown/a.cs"));
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Error,
                              "expandScriptFilename - Ignoring invalid path expando \"Unknown\""));

    // The last argument limits the expando to tools. Use from elsewhere fails with an empty
    // buffer, unlike the unknown name above.
    Con::setScriptPathExpando("tools", "/t", true);
    EXPECT_FALSE(expandScriptFilename(out, "^tools/a.cs", Con::RunningScript()));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Error,
                      "expandScriptFilename - attempting to use tools only expando \"tools\" from outside "
                      "of tools"));

    mLog.clear();
    // No script runs and the fixture left no "game" expando, so both sources for "~" are absent.
    // That is logged, yet the call still succeeds.
    EXPECT_TRUE(expandScriptFilename(out, "~/a.cs", Con::RunningScript()));
    EXPECT_TRUE(mLog.contains(
        ConsoleLogEntry::Error,
        "expandScriptFilename - ~ expansion failed for mod and ^game when processing '~/a.cs'"));

    // A running script whose folder does not fit is refused, never cut to
    // another folder.
    const std::string deep = "/" + std::string(Con::PathBufferSize + 10, 'd') + "/s.cs";
    Con::RunningScript longScript;
    longScript.fullPath = deep.c_str();
    mLog.clear();
    EXPECT_FALSE(expandScriptFilename(out, "./a.cs", longScript));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Error, "expandScriptFilename - the path does not fit in 1023 "
                                                      "characters: ./a.cs"));
}

TEST_F(ConsolePathsTest, OldStyleExpansion)
{
    const Con::RunningScript running = script("game/scripts/a.cs", "/x/game/scripts/a.cs", "game");
    struct Case
    {
        const char* source;
        std::string expected;
    };
    // "./" follows the script's name, not its full path: "game/scripts/a.cs" gives
    // "game/scripts/b.cs", with no "/x" in front. Plain names pass through unchanged, while the
    // caret name loses its caret and becomes absolute under the current folder.
    const Case cases[] = {
        {"~/b.cs", "game/b.cs"},
        {"./b.cs", "game/scripts/b.cs"},
        {"art/b.png", "art/b.png"},
        {"^x/y.cs", onDrive(cwd() + "/x/y.cs")},
    };
    for (const Case& c : cases)
    {
        char out[Con::PathBufferSize];
        EXPECT_TRUE(Con::expandOldStyleScriptFilename(out, sizeof(out), c.source, running)) << c.source;
        EXPECT_EQ(std::string(out), c.expected) << c.source;
    }

    char out[Con::PathBufferSize];
    // With no running script at all, "~/" is left as written and nothing is logged. This differs
    // from a script with an empty mod folder, which is refused further down.
    EXPECT_TRUE(Con::expandOldStyleScriptFilename(out, sizeof(out), "~/b.cs", Con::RunningScript()));
    EXPECT_STREQ(out, "~/b.cs");
    EXPECT_TRUE(mLog.lines().empty());

    // A script run by a bare name: its "./" names are its neighbours in the
    // current folder; it has no mod folder for "~/".
    EXPECT_TRUE(
        Con::expandOldStyleScriptFilename(out, sizeof(out), "./b.cs", script("main.cs", "/m.cs", "")));
    EXPECT_STREQ(out, "b.cs");
    EXPECT_TRUE(mLog.lines().empty());
    EXPECT_FALSE(
        Con::expandOldStyleScriptFilename(out, sizeof(out), "~/b.cs", script("main.cs", "/m.cs", "")));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Error, "Illegal CodeBlock path detected (no mod directory): main.cs"));

    // "game" + "/b.cs" needs 10 bytes with its end.
    char small[10];
    EXPECT_TRUE(Con::expandOldStyleScriptFilename(small, sizeof(small), "~/b.cs", running));
    EXPECT_STREQ(small, "game/b.cs");
    char tooSmall[9];
    EXPECT_FALSE(Con::expandOldStyleScriptFilename(tooSmall, sizeof(tooSmall), "~/b.cs", running));
    EXPECT_STREQ(tooSmall, "");
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Error, "Buffer overflow attempting to expand filename: ~/b.cs"));
    // The size check also covers a name that is merely copied: nine characters and the end mark
    // need 10 bytes, and the buffer has 9.
    EXPECT_FALSE(
        Con::expandOldStyleScriptFilename(tooSmall, sizeof(tooSmall), "123456789", Con::RunningScript()));
    EXPECT_STREQ(tooSmall, "");
}

TEST_F(ConsolePathsTest, CollapseGivesTheShortForm)
{
    Con::setScriptPathExpando("game", "/q/game", false);
    Con::setScriptPathExpando("tools", "/q/tools", true);
    const std::string inCwd = cwd() + "/art/a.png";
    struct Case
    {
        std::string source;
        std::string expected;
    };
    // The "game" folder shortens to "~" and another expando to "^" and its name, ignoring case. A
    // match must end at a folder boundary: "/q/gameplay/a.cs" begins with "/q/game" but is left
    // alone. A path under the current folder becomes relative, and one that matches nothing is
    // returned unchanged.
    const Case cases[] = {
        {"/q/game/scripts/a.cs", "~/scripts/a.cs"}, {"/Q/Game/a.cs", "~/a.cs"},
        {"/q/tools/x.cs", "^tools/x.cs"},           {inCwd, "art/a.png"},
        {"/unrelated/x.cs", "/unrelated/x.cs"},     {"/q/gameplay/a.cs", "/q/gameplay/a.cs"},
    };
    for (const Case& c : cases)
    {
        char out[Con::PathBufferSize];
        EXPECT_TRUE(Con::collapseScriptPath(out, sizeof(out), c.source.c_str()));
        EXPECT_EQ(std::string(out), c.expected) << c.source;
    }
    // A cut short form would name another file: refused whole.
    char small[8];
    // Nothing shortens this path, so all 15 characters would have to fit in a buffer with room for
    // 7.
    EXPECT_FALSE(Con::collapseScriptPath(small, sizeof(small), "/unrelated/x.cs"));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Error,
                              "collapseScriptPath - the path does not fit in 7 characters: /unrelated/x.cs"));
}

TEST_F(UserDataFolderTest, DocumentsFolderFromTheDesktopSettings)
{
    const fs::path home = mRoot / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Dokumente");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // code under test reads it.
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EnvOverride homeVar("HOME", home.c_str());
    // Without this variable the settings are looked for in ".config" under HOME, which is the file
    // written above. Both overrides must stand before the first getUserDataPath call, since that
    // call makes the choice.
    EnvOverride configVar("XDG_CONFIG_HOME", nullptr);

    const fs::path expected = home / "Dokumente" / "My Games" / "Vorlith";
    EXPECT_EQ(std::string(Con::getUserDataPath().c_str()), expected.string() + "/");
    // Only "Dokumente" was made beforehand, so getUserDataPath itself must have created the two
    // folders below it.
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(std::string(Con::getUserPrefsFile().c_str()), expected.string() + "/prefs.cs");
    EXPECT_EQ(std::string(Con::getUserBindsFile().c_str()), expected.string() + "/binds.cs");
    EXPECT_EQ(std::string(Con::getUserLogFile().c_str()), expected.string() + "/console.log");

    // Chosen once: a later command-line folder changes nothing.
    Con::setUserDataPathOverride(String("elsewhere"));
    EXPECT_EQ(std::string(Con::getUserDataPath().c_str()), expected.string() + "/");
}

TEST_F(UserDataFolderTest, HomeFolderWithoutDesktopSettings)
{
    const fs::path home = mRoot / "home";
    fs::create_directories(home);
    EnvOverride homeVar("HOME", home.c_str());
    EnvOverride configVar("XDG_CONFIG_HOME", nullptr);
    // With no settings file to name a documents folder, the home folder itself takes its place.
    EXPECT_EQ(std::string(Con::getUserDataPath().c_str()), (home / "My Games" / "Vorlith").string() + "/");
}

// A documents folder the game cannot write sends the saves to the local
// folder, and the line says which folder failed and where they go instead.
TEST_F(UserDataFolderTest, UnusableDocumentsFolderFallsBackToTheLocalFolderAndSaysWhere)
{
    const fs::path home = mRoot / "home";
    fs::create_directories(home);
    // A plain file where a folder is needed stops its creation whatever rights the user has, so
    // the test also holds for an account that file permissions would not stop.
    std::ofstream(home / "My Games") << "not a folder";
    EnvOverride homeVar("HOME", home.c_str());
    EnvOverride configVar("XDG_CONFIG_HOME", nullptr);
    EXPECT_STREQ(Con::getUserDataPath().c_str(), "./user/");
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Warning,
                              "The user documents folder " + (home / "My Games" / "Vorlith").string() +
                                  "/ cannot be made or written; saves and settings go to ./user/ instead."));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Warning: Windows user path found, but the game has no permission "
                                       "to create the folder or write to it."});
}

TEST_F(UserDataFolderTest, RelativeCommandLineFolderIsMadeAbsolute)
{
    Con::setUserDataPathOverride(String("game/data"));
    // The relative folder is resolved against the current folder, which SetUp made mRoot.
    const fs::path expected = mRoot / "game" / "data";
    EXPECT_EQ(std::string(Con::getUserDataPath().c_str()), expected.string() + "/");
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(UserDataFolderTest, UnusableCommandLineFolderFallsBackToTheLocalFolder)
{
    std::ofstream(mRoot / "blocker") << "x";
    Con::setUserDataPathOverride(String((mRoot / "blocker" / "sub").c_str()));
    EXPECT_STREQ(Con::getUserDataPath().c_str(), "./user/");
    // The returned "./user/" is relative, so it is looked for in the test's own folder, where the
    // call must have created it.
    EXPECT_TRUE(fs::is_directory(mRoot / "user"));
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Warning,
                              "Custom user directory was specified, but the game has no "
                              "permission to create it or write to it."));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Warning: Custom user directory was specified, but the game has "
                                       "no permission to create it or write to it."});
}

// With the local folder refused as well, the person is told of both and the
// folder stays empty: files then go to the current folder.
TEST_F(UserDataFolderTest, EveryRefusedFolderIsToldInABox)
{
    std::ofstream(mRoot / "blocker") << "x";
    // Blocks the last choice as well: the local folder is "./user/", and that name is now taken by
    // a file.
    std::ofstream(mRoot / "user") << "not a folder";
    Con::setUserDataPathOverride(String((mRoot / "blocker" / "sub").c_str()));
    EXPECT_STREQ(Con::getUserDataPath().c_str(), "");
    const std::vector<std::string> expected = {"Warning: Custom user directory was specified, but the game "
                                               "has no permission to create it or write to "
                                               "it.",
                                               "Warning: Local user path found, but the game has no "
                                               "permission to create the folder or write to it."};
    // Comparing whole lists checks the order too: the command-line folder is tried and reported
    // before the local one.
    EXPECT_EQ(boxes(), expected);
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Warning,
                              "Local user path found, but the game has no permission to create the folder or "
                              "write to it."));
    // Chosen once, even when nothing could be used: no second box.
    EXPECT_STREQ(Con::getUserPrefsFile().c_str(), "prefs.cs");
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(UserDataFolderTest, TestFolderReplacesTheChoiceAtOnce)
{
    // The given folder is returned with a slash added and is not created, so a test can name a
    // folder without touching the disk.
    Con::setUserDataPathForTesting((mRoot / "t").c_str());
    EXPECT_EQ(std::string(Con::getUserDataPath().c_str()), (mRoot / "t").string() + "/");
    EXPECT_FALSE(fs::exists(mRoot / "t"));
}

namespace
{
class RunningScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::startScriptEngine();
        ConsoleConstructor* record = test::findConsoleFunction("expandFilename");
        // Stops here if the function isn't registered, since the next statement reads the record.
        ASSERT_NE(record, nullptr);
        // Registered in the global namespace so that script text can call it by its bare name.
        Namespace::global()->addCommand(StringTable::get().insert("expandFilename"), record->mStringCallback,
                                        "", 2, 2);
    }
    void TearDown() override { test::stopScriptEngine(); }

    static std::string global(const char* name)
    {
        // The name is looked up with its "$", as in "$r1", and must be interned first because the
        // table takes interned names.
        return scriptEvalState().getGlobals().getVariableText(StringTable::get().insert(name));
    }
};
} // namespace

TEST_F(RunningScriptTest, NamesExpandAgainstTheScriptThatRuns)
{
    // The third argument names the script the text runs as. The results are the old-style short
    // forms: "./" gives that script's folder, "game/scripts", and "~/" its first folder, "game".
    Con::evaluateText("$r1 = expandFilename(\"./x.cs\"); $r2 = expandFilename(\"~/y.cs\");", false,
                      "game/scripts/main.cs");
    EXPECT_EQ(global("$r1"), "game/scripts/x.cs");
    EXPECT_EQ(global("$r2"), "game/y.cs");
    // Once the text has run, no script counts as running, so later names can't resolve against
    // this one.
    EXPECT_EQ(Con::getRunningScript().name, nullptr);
}
