// exec, compile, eval, execPrefs and getDSOPath over a game folder mounted as
// "game" with "game:/" as the working directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Makes a registered native function callable from script text.
void registerFunction(const char* name)
{
    // Looks the function up among the registered console records and adds it to the global
    // namespace, so that script text such as a nested exec can call it. Only records with a bool
    // or string callback are added; another kind would pass through without being registered.
    const ConsoleConstructor* record = test::findConsoleFunction(name);
    // A failed assertion returns from this helper only, not from SetUp, but it keeps the record
    // from being dereferenced when it is null.
    ASSERT_NE(record, nullptr) << name;
    const InternedString interned = StringTable::get().insert(name);
    Namespace* global = Namespace::global();
    if (record->mBoolCallback)
        global->addCommand(interned, record->mBoolCallback, record->mUsage, record->mMinArgs,
                           record->mMaxArgs);
    else if (record->mStringCallback)
        global->addCommand(interned, record->mStringCallback, record->mUsage, record->mMinArgs,
                           record->mMaxArgs);
}

// Gives each test an empty folder on disk, seen by the engine as "game:/". Tests write and inspect
// files through the real path in root, while scripts reach the same files through the mount.
class Exec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = test::freshFolder("exec_game");
        Namespace::init();
        CodeBlock::installFunctionCalls();
        for (const char* name : {"exec", "compile", "eval", "execPrefs", "getDSOPath"})
            registerFunction(name);
        // The old working directory has to be read before it is replaced below, since TearDown
        // puts it back for whatever runs next in this process.
        mSavedCwd = Quenor::FS::getCwd();
        ASSERT_TRUE(Quenor::FS::mount(
            String("game"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(root.string().c_str())))));
        // The working directory lies inside the mount, so the mount must come first. Relative
        // script names then resolve to files under root.
        ASSERT_TRUE(Quenor::FS::setCwd(Quenor::Path("game:/")));
        // Both variables are set explicitly so that a test starts with compiled files in use and a
        // run count of zero, whatever an earlier test left in them.
        Con::setVariableText("$Scripts::ignoreDSOs", "0");
        Con::setVariableText("$ran", "0");
    }
    void TearDown() override
    {
        // The volume is unmounted before its folder is deleted, so the engine never has a mount
        // whose files have vanished.
        Quenor::FS::unmount(String("game"));
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        Namespace::shutdown();
        fs::remove_all(root);
    }

    void write(const char* relative, const std::string& text) { test::writeFile(root / relative, text); }
    // Moves a file's modification time by seconds against the other file's.
    void setTimeRelative(const char* relative, const char* other, int seconds)
    {
        // Setting the time against the other file avoids sleeping and does not depend on how
        // finely the disk records times. With -10 the first file becomes ten seconds older than
        // the second.
        fs::last_write_time(root / relative,
                            fs::last_write_time(root / other) + std::chrono::seconds(seconds));
    }
    // Puts the first four bytes together with the lowest byte first, so 30 00 00 00 in hex reads
    // as 48 on any host. The buffer starts zeroed, so a missing file gives 0 and fails the
    // comparison with 48.
    std::uint32_t versionWord(const char* relative)
    {
        std::ifstream in(root / relative, std::ios::binary);
        unsigned char bytes[4] = {};
        in.read(reinterpret_cast<char*>(bytes), 4);
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
    }
    static std::string var(const char* name) { return Con::getVariableText(name); }
    static std::string exec(const char* name) { return test::callScriptFunction("exec", {name}); }

    fs::path root;

private:
    Quenor::Path mSavedCwd;
};

// Both scripts add one to $ran but leave different texts in $value, so a test can tell how often a
// script ran and also which version of it.
const char* const kFirst = "$ran = $ran + 1; $value = \"first\";";
const char* const kSecond = "$ran = $ran + 1; $value = \"second\";";
} // namespace

TEST_F(Exec, RunsTheScriptAndWritesItsCompiledFile)
{
    write("scripts/a.cs", kFirst);
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$ran"), "1");
    EXPECT_EQ(var("$value"), "first");
    ASSERT_TRUE(fs::exists(root / "scripts/a.cs.dso"));
    // The compiled file begins with its format version. When the engine's version moves on, this
    // number and the warning text expected further down must change with it.
    EXPECT_EQ(versionWord("scripts/a.cs.dso"), 48u);
}

TEST_F(Exec, ACurrentCompiledFileRunsWithoutParsingTheSource)
{
    write("scripts/a.cs", kFirst);
    ASSERT_EQ(exec("scripts/a.cs"), "1");
    // A changed source that is older than the compiled file is not read.
    write("scripts/a.cs", kSecond);
    // Writing the source has just given it a fresh time, so the time must be moved back after the
    // write. In the other order the source would count as newer and be compiled again.
    setTimeRelative("scripts/a.cs", "scripts/a.cs.dso", -10);
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$value"), "first");
    // Equal times use the compiled file too.
    setTimeRelative("scripts/a.cs", "scripts/a.cs.dso", 0);
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$value"), "first");
    // Three runs in total: the first from source, then two from the compiled file. Using the
    // compiled file skips the parsing, not the execution.
    EXPECT_EQ(var("$ran"), "3");
}

TEST_F(Exec, ANewerSourceIsCompiledAgain)
{
    write("scripts/a.cs", kFirst);
    ASSERT_EQ(exec("scripts/a.cs"), "1");
    write("scripts/a.cs", kSecond);
    setTimeRelative("scripts/a.cs", "scripts/a.cs.dso", 10);
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$value"), "second");
    // The compiled file was rewritten: an older source now changes nothing.
    write("scripts/a.cs", kFirst);
    setTimeRelative("scripts/a.cs", "scripts/a.cs.dso", -10);
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    // The source now holds the first text again, yet "second" is the result. That can only come
    // from the compiled file, which shows that the newer source had replaced it.
    EXPECT_EQ(var("$value"), "second");
}

TEST_F(Exec, RootedNamesCompileBesideTheirScript)
{
    write("top.cs", kFirst);
    // The root in the name counts as a folder, so the compiled file is written here, whereas a
    // bare "main.cs" gets none.
    EXPECT_EQ(exec("game:/top.cs"), "1");
    EXPECT_EQ(var("$value"), "first");
    EXPECT_TRUE(fs::exists(root / "top.cs.dso"));
}

TEST_F(Exec, TheCompiledNameRunsTheSource)
{
    write("scripts/a.cs", kFirst);
    EXPECT_EQ(exec("scripts/a.cs.dso"), "1");
    EXPECT_EQ(var("$value"), "first");
    EXPECT_TRUE(fs::exists(root / "scripts/a.cs.dso"));
    // The .dso ending is taken off before the script is looked up. Otherwise the compiled name
    // would be treated as a source and get a second ending.
    EXPECT_FALSE(fs::exists(root / "scripts/a.cs.dso.dso"));
}

TEST_F(Exec, MissionsAreNeverCached)
{
    write("levels/m.mis", kFirst);
    EXPECT_EQ(exec("levels/m.mis"), "1");
    EXPECT_EQ(exec("levels/m.mis"), "1");
    // Both runs count, so the second exec handled the mission again instead of skipping a file it
    // had already run.
    EXPECT_EQ(var("$ran"), "2");
    EXPECT_FALSE(fs::exists(root / "levels/m.mis.dso"));
}

TEST_F(Exec, IgnoreDSOsNeitherReadsNorWritesCompiledFiles)
{
    write("scripts/a.cs", kFirst);
    ASSERT_EQ(exec("scripts/a.cs"), "1");
    write("scripts/a.cs", kSecond);
    setTimeRelative("scripts/a.cs", "scripts/a.cs.dso", -10);
    // The compiled file is still the newer of the two, so without this setting "first" would run.
    // The text "true" switches it on just as "1" does in a later test.
    Con::setVariableText("$Scripts::ignoreDSOs", "true");
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$value"), "second");

    write("scripts/b.cs", kFirst);
    EXPECT_EQ(exec("scripts/b.cs"), "1");
    EXPECT_FALSE(fs::exists(root / "scripts/b.cs.dso"));
}

TEST_F(Exec, ACompiledFileRunsWithoutItsSource)
{
    write("scripts/a.cs", kFirst);
    ASSERT_EQ(test::callScriptFunction("compile", {"scripts/a.cs"}), "1");
    fs::remove(root / "scripts/a.cs");
    // With no source to compare times against, the compiled file is enough by itself. compile made
    // it without running it, so $value comes from this exec alone.
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$value"), "first");
}

TEST_F(Exec, ACompiledFileOfAnotherVersionIsIgnored)
{
    write("scripts/a.cs", kFirst);
    // The length is given because the text contains zero bytes that would otherwise end it: four
    // for the version and seven for "garbage" make 11. The first byte, 2f in hex, is 47, one below
    // the current version.
    write("scripts/a.cs.dso", std::string("\x2f\0\0\0garbage", 11));
    // Making the compiled file newer rules out its age as the reason for rejection, so only the
    // version can send exec back to the source.
    setTimeRelative("scripts/a.cs.dso", "scripts/a.cs", 10);
    {
        test::LogCapture log;
        EXPECT_EQ(exec("scripts/a.cs"), "1");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "exec: Found an old DSO (scripts/a.cs.dso, ver 47 < 48), ignoring."));
    }
    EXPECT_EQ(var("$value"), "first");
    EXPECT_EQ(versionWord("scripts/a.cs.dso"), 48u);

    write("scripts/b.cs.dso", std::string("\x2f\0\0\0", 4));
    test::LogCapture log;
    // Without a source, an outdated compiled file counts as no file at all, so exec reports the
    // script as missing.
    EXPECT_EQ(exec("scripts/b.cs"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Missing file: scripts/b.cs!"));
}

TEST_F(Exec, FailuresAreReported)
{
    write("scripts/empty.cs", "");
    test::LogCapture log;
    // Three failures all return "0" but are logged differently: a name without an extension and an
    // empty file are errors, while an absent file is only a warning.
    EXPECT_EQ(exec("scripts/noext"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "exec: invalid script file name scripts/noext."));
    EXPECT_EQ(exec("scripts/empty.cs"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "exec: invalid script file scripts/empty.cs."));
    EXPECT_EQ(exec("scripts/none.cs"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Missing file: scripts/none.cs!"));
}

TEST_F(Exec, AnUnwritableFolderRunsTheScriptCompiledInMemory)
{
    // A folder where nothing can be created, as in an archive.
    class NoCreateFileSystem : public Quenor::Posix::PosixFileSystem
    {
    public:
        using PosixFileSystem::PosixFileSystem;
        Quenor::FS::FileNodeRef create(const Quenor::Path&, std::uint32_t) override { return {}; }
        Quenor::FS::FileRef createNewFile(const Quenor::Path&, Quenor::FS::WriteRefusal* why) override
        {
            // The reason is optional: callers may pass null, so it is written only when there is
            // somewhere to put it.
            if (why)
                *why = Quenor::FS::WriteRefusal::ReadOnly;
            return {};
        }
    };
    write("scripts/a.cs", kFirst);
    // The fixture's volume already holds the name "game", so it has to go before the replacement
    // can take that name. The working directory is then set again on the new mount.
    Quenor::FS::unmount(String("game"));
    ASSERT_TRUE(Quenor::FS::mount(
        String("game"), Quenor::FS::FileSystemRef(new NoCreateFileSystem(String(root.string().c_str())))));
    ASSERT_TRUE(Quenor::FS::setCwd(Quenor::Path("game:/")));

    test::LogCapture log;
    EXPECT_EQ(exec("scripts/a.cs"), "1");
    EXPECT_EQ(var("$ran"), "1");
    EXPECT_EQ(var("$value"), "first");
    EXPECT_FALSE(fs::exists(root / "scripts/a.cs.dso"));
    // Exactly one line may be logged, so falling back to memory costs a single warning and no
    // further errors. The checks below match pieces of it, leaving open how the path between them
    // is spelled.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Warning);
    EXPECT_NE(log.lines()[0].text.find("exec: cannot write "), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("a.cs.dso; running scripts/a.cs compiled in memory."),
              std::string::npos)
        << log.lines()[0].text;
}

TEST_F(Exec, ASourceThatNoLongerCompilesDoesNotRunTheOldCompiledFile)
{
    write("scripts/a.cs", kFirst);
    ASSERT_EQ(exec("scripts/a.cs"), "1");
    write("scripts/a.cs", "$value = ;;; (");
    setTimeRelative("scripts/a.cs", "scripts/a.cs.dso", 10);
    EXPECT_EQ(exec("scripts/a.cs"), "0");
    // The count stays at the 1 from the first exec. A newer source that fails to compile ends the
    // call; the older compiled file is not used in its place.
    EXPECT_EQ(var("$ran"), "1");
}

TEST_F(Exec, ScriptsExecuteOtherScripts)
{
    write("main.cs", "exec(\"scripts/a.cs\"); $afterA = $value;");
    write("scripts/a.cs", kFirst);
    Con::evaluateText("$mainResult = exec(\"main.cs\");");
    // The inner exec finishes before the next statement of main.cs, which is why $afterA already
    // sees the value that a.cs set.
    EXPECT_EQ(var("$mainResult"), "1");
    EXPECT_EQ(var("$afterA"), "first");
    // A name without a folder has no compiled-file folder: compiled in memory only.
    EXPECT_FALSE(fs::exists(root / "main.cs.dso"));
    EXPECT_TRUE(fs::exists(root / "scripts/a.cs.dso"));
}

TEST_F(Exec, CompileWritesTheCompiledFileOnly)
{
    write("scripts/a.cs", kFirst);
    write("scripts/broken.cs", "$x = ;;; (");
    write("scripts/empty.cs", "");
    write("tools/t.ed.gui", kFirst);
    EXPECT_EQ(test::callScriptFunction("compile", {"scripts/a.cs"}), "1");
    // Still zero, so compiling did not execute the script. The other checks here look only at
    // files, return values and the log.
    EXPECT_EQ(var("$ran"), "0");
    EXPECT_TRUE(fs::exists(root / "scripts/a.cs.dso"));
    EXPECT_EQ(test::callScriptFunction("compile", {"tools/t.ed.gui"}), "1");
    // An .ed before the script's own extension selects the .edso ending, which is added to the
    // full name: t.ed.gui becomes t.ed.gui.edso.
    EXPECT_TRUE(fs::exists(root / "tools/t.ed.gui.edso"));
    // Text that does not parse still gives "1", so callers cannot take this result as proof that
    // the script compiled.
    EXPECT_EQ(test::callScriptFunction("compile", {"scripts/broken.cs"}), "1");
    {
        test::LogCapture log;
        // A bare name has no folder for a compiled file. compile refuses it silently, unlike the
        // empty script below, which logs an error.
        EXPECT_EQ(test::callScriptFunction("compile", {"a.cs"}), "0");
        EXPECT_TRUE(log.lines().empty());
    }
    test::LogCapture log;
    EXPECT_EQ(test::callScriptFunction("compile", {"scripts/empty.cs"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "compile: invalid script file scripts/empty.cs."));
}

TEST_F(Exec, EditorCompiledFilesRunOnlyWithCompiledFilesInUse)
{
    write("tools/t.ed.cs", kFirst);
    ASSERT_EQ(test::callScriptFunction("compile", {"tools/t.ed.cs"}), "1");
    EXPECT_EQ(exec("tools/t.ed.cs.edso"), "1");
    EXPECT_EQ(var("$value"), "first");
    Con::setVariableText("$Scripts::ignoreDSOs", "1");
    test::LogCapture log;
    // The file is still on disk, but with compiled files ignored the .edso name has nothing left
    // to run and is reported as missing.
    EXPECT_EQ(exec("tools/t.ed.cs.edso"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Missing file: tools/t.ed.cs.edso!"));
}

TEST_F(Exec, EvalRunsText)
{
    // Text without a return statement gives an empty result even though it ran, so its effect has
    // to be checked through the variable.
    EXPECT_EQ(test::callScriptFunction("eval", {"$evalled = 6 * 7;"}), "");
    EXPECT_EQ(var("$evalled"), "42");
    EXPECT_EQ(test::callScriptFunction("eval", {"return \"r\" @ 1;"}), "r1");
}

TEST_F(Exec, DSOPaths)
{
    // The folder is what comes before the last slash, without the slash. A name with only a root
    // keeps its colon, and a bare name gives an empty path.
    EXPECT_EQ(test::callScriptFunction("getDSOPath", {"scripts/a.cs"}), "scripts");
    EXPECT_EQ(test::callScriptFunction("getDSOPath", {"game:a.cs"}), "game:");
    EXPECT_EQ(test::callScriptFunction("getDSOPath", {"a.cs"}), "");
}

TEST_F(Exec, PrefsRunOnlyWhenTheyExist)
{
    write("prefs.cs", kFirst);
    EXPECT_EQ(test::callScriptFunction("execPrefs", {""}), "0");
    // A missing preferences file is not a failure: the answer is "1" although nothing ran, as $ran
    // shows. Only the empty name gives "0", so the result does not tell whether a script was
    // executed.
    EXPECT_EQ(test::callScriptFunction("execPrefs", {"missingPrefs.cs"}), "1");
    EXPECT_EQ(var("$ran"), "0");
    EXPECT_EQ(test::callScriptFunction("execPrefs", {"prefs.cs"}), "1");
    EXPECT_EQ(var("$value"), "first");
}
