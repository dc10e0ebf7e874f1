/*
 * Checks how module folders are copied, brought in step with their dependencies and merged, by
 * running the manager on files on disk. Tests write definition files under a scratch folder,
 * usually scan part of the tree so that the manager knows the definitions, call an operation
 * mostly by its script name, and then look at the files, the returned text and the log. Target and
 * merge paths carry the drive prefix "c:", while the scan gets the plain native path. Tests that
 * write a merge file beside the executable run again in a copied program.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/simTestSupport.h"
#include "module/moduleManager.h"
#include "module/moduleTestSupport.h"
#include "platform/platformPaths.h"
#include "support/logCapture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// The drive, script engine and kernel are members, so they exist before SetUp() creates the
// manager and are destroyed after TearDown() has deleted it. Keep them above mManager and keep the
// deletion in TearDown(), or the manager would outlive the kernel it was added to.
class ModuleManagerCopyTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("modulecopy");
    ModuleManager* mManager = nullptr;

    void SetUp() override
    {
        mManager = new ModuleManager;
        ASSERT_TRUE(mManager->addToSim());
        mManager->setEchoInfo(false);
    }
    void TearDown() override
    {
        mManager->deleteObject();
        fs::remove_all(mRoot);
    }

    // Gives the native path without a drive; callers put "c:" in front where the engine's spelling
    // is wanted.
    std::string root(const std::string& relative = "") const { return (mRoot / relative).string(); }

    void module(const std::string& folder, const std::string& attributes)
    {
        test::writeModule(mRoot / folder / "module.vrix", attributes);
    }
    // Scans the whole tree under the folder, so the neighbours of the wanted module are registered
    // too; the synchronising tests rely on that for their dependencies. A failed scan is recorded
    // but does not stop the test, and the result is null when the id and version are not
    // registered.
    ModuleDefinition* registered(const std::string& folder, const char* moduleId, std::uint32_t version)
    {
        EXPECT_TRUE(mManager->scanModules(root(folder).c_str()));
        return mManager->lookupModule(moduleId, version);
    }
};

/// The merge file lies beside the executable, so a test that writes one runs
/// in a copy of this program in a scratch folder. True in the copy, where the
/// test goes on; in the program itself the copy runs the test and its result
/// is checked, and the test ends there.
bool runsInScratchCopy()
{
    // The variable is set on the command line built below, so the child process stops here and
    // goes on with the test instead of starting yet another copy.
    if (std::getenv("QUENOR_MERGE_TEST_COPY"))
        return true;
    // The running test's suite and name become the filter, so the copy runs this one test and not
    // the whole program.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder = test::freshFolder("modulemerge_program");
    const fs::path copy = folder / "merge_test";
    // On Linux this link leads to the running executable. Copying it into its own folder changes
    // which directory the copy sees as the executable's, and that is where the merge file goes.
    fs::copy_file(fs::read_symlink("/proc/self/exe"), copy);
    const test::ProgramRun run =
        test::runCommand("QUENOR_MERGE_TEST_COPY=1 '" + copy.string() +
                         "' --gtest_filter=" + info->test_suite_name() + "." + info->name());
    // The exit status alone proves little, because a filter that matches no test also ends with
    // status 0. The summary line shows that exactly one test ran and passed.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "[  PASSED  ] 1 test.")) << run.output;
    fs::remove_all(folder);
    return false;
}

/// "module.merge" beside the executable for the length of a test.
class MergeFile
{
public:
    // The path is taken from the running process, so within the scratch copy the file lands in the
    // scratch folder. The merge path is written into the attribute as it stands, without escaping.
    explicit MergeFile(const std::string& mergePath)
        : mPath(fs::path(Platform::getExecutableDirectory().c_str()) / "module.merge")
    {
        test::writeFile(mPath, "<ModuleMergeDefinition\n    MergePath=\"" + mergePath + "\" />\n");
    }
    // Removing a file that is already gone is not an error for fs::remove, so this also works
    // after a complete merge has deleted the file itself.
    ~MergeFile() { fs::remove(mPath); }
    // A second object with the same path would delete the file when it went out of scope, while
    // the first still needed it.
    MergeFile(const MergeFile&) = delete;
    MergeFile& operator=(const MergeFile&) = delete;

    bool exists() const { return fs::exists(mPath); }

private:
    fs::path mPath;
};
} // namespace

TEST_F(ModuleManagerCopyTest, CopyRenamesTheModuleInRootPropertiesOnly)
{
    // The properties cover the forms a reference can take: the bare id, "A:name" and "^A/path",
    // also with a small "a". "Abc" and "^Abc/x" must stay, and the value of over 5000 characters
    // must come through whole. Tag sits on a child element, so it keeps "A:sprite".
    test::writeFile(mRoot / "src" / "A" / "module.vrix",
                    "<ModuleDefinition\n    ModuleId=\"A\"\n    VersionId=\"2\"\n    Art=\"^A/data\"\n"
                    "    Sprite=\"A:sprite\"\n    Other=\"Abc\"\n    Lower=\"^a/x\"\n    Keep=\"Zed\"\n"
                    "    Plain=\"a\"\n    Dir=\"^Abc/x\"\n    Long=\"A:" +
                        std::string(5000, 'l') +
                        "\">\n"
                        "    <ScriptObject\n        Tag=\"A:sprite\" />\n</ModuleDefinition>\n");
    test::writeFile(mRoot / "src" / "A" / "art" / "asset.vrix",
                    "<ScriptObject\n    AssetName=\"A:tree\" />\n");
    // This content looks like a reference, but the file does not end in ".vrix" and must arrive
    // byte for byte.
    test::writeFile(mRoot / "src" / "A" / "art" / "packed.vrixbin", "A:binary");
    test::writeFile(mRoot / "src" / "A" / "art" / "long.vrix",
                    "<ScriptObject\n    Path=\"^A/" + std::string(5000, 'p') + "\" />\n");
    ModuleDefinition* a = registered("src", "A", 2);
    ASSERT_NE(a, nullptr);

    const std::string result =
        test::callMethod(mManager, {"copyModule", a->getIdString(), "B", "c:" + root("T"), "1"});
    // With the last argument "1" the copy goes into a folder for the new id and one for the
    // version: T, then B, then 2. The definition file also takes the new id as a prefix.
    const fs::path copied = mRoot / "T" / "B" / "2";
    EXPECT_EQ(result, "c:" + (copied / "B.module.vrix").string());
    ASSERT_TRUE(fs::exists(copied / "B.module.vrix"));
    EXPECT_FALSE(fs::exists(copied / "module.vrix"));
    const std::string text = test::readText(copied / "B.module.vrix");
    // Only the id, "id:..." and "^id/..." name the module; "Abc" only starts with its letters.
    for (const std::string& expected :
         {std::string("ModuleId=\"B\""), std::string("Art=\"^B/data\""), std::string("Sprite=\"B:sprite\""),
          std::string("Other=\"Abc\""), std::string("Lower=\"^B/x\""), std::string("Keep=\"Zed\""),
          std::string("Tag=\"A:sprite\""), std::string("Plain=\"B\""), std::string("Dir=\"^Abc/x\""),
          "Long=\"B:" + std::string(5000, 'l') + "\""})
        EXPECT_NE(text.find(expected), std::string::npos) << expected.substr(0, 40) << "\n"
                                                          << text.substr(0, 400);
    // The other ".vrix" files of the module are rewritten in the same way, also in subfolders, and
    // here too it is the root element's properties that change.
    EXPECT_NE(test::readText(copied / "art" / "asset.vrix").find("AssetName=\"B:tree\""), std::string::npos);
    EXPECT_NE(test::readText(copied / "art" / "long.vrix").find("Path=\"^B/" + std::string(5000, 'p') + "\""),
              std::string::npos);
    EXPECT_EQ(test::readText(copied / "art" / "packed.vrixbin"), "A:binary");

    // The same id in another case copies the files unchanged.
    const std::string same =
        test::callMethod(mManager, {"copyModule", a->getIdString(), "a", "c:" + root("U")});
    // Without the last argument the files go straight into the given folder, with no id or version
    // level, and the definition keeps its file name.
    EXPECT_EQ(same, "c:" + root("U") + "/module.vrix");
    // "a" equals "A" when case is ignored, so there is nothing to rename and the copied definition
    // still says "A".
    EXPECT_EQ(test::readText(mRoot / "U" / "module.vrix"),
              test::readText(mRoot / "src" / "A" / "module.vrix"));
}

TEST_F(ModuleManagerCopyTest, CopyRefusesTargetIdsThatAreNotOneFolderName)
{
    module("src/A", "ModuleId=\"A\" VersionId=\"1\"");
    ModuleDefinition* a = registered("src", "A", 1);
    ASSERT_NE(a, nullptr);
    test::LogCapture log;
    // The id becomes a folder name under the target. An empty id or "." would add no level, ".."
    // would climb out of the target, and either kind of slash would make more than one level.
    for (const char* bad : {"", ".", "..", "x/y", "x\\y"})
    {
        EXPECT_EQ(test::callMethod(mManager, {"copyModule", a->getIdString(), bad, "c:" + root("T"), "1"}),
                  "")
            << bad;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning,
                         std::string("Module Manager: Cannot use module Id '") + bad + "' as a folder name."))
            << bad;
    }
    // The refusal comes before anything is created, so even the target folder is absent.
    EXPECT_FALSE(fs::exists(mRoot / "T"));
    EXPECT_EQ(test::callMethod(mManager, {"copyModule", "NoSuchDefinition", "B"}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "ModuleManager::copyModule() - Could not find source module "
                             "definition 'NoSuchDefinition'."));
}

TEST_F(ModuleManagerCopyTest, SynchronisingBringsTheFolderUpToDateByBuild)
{
    // R names D at any version, E at version 1 and N without a version. N is not marked as
    // synchronized, which is what keeps it out of the folder.
    module("src/R", "ModuleId=\"R\" VersionId=\"1\" Synchronized=\"1\" Dependencies=\"D=*,E=1,N\"");
    module("src/D", "ModuleId=\"D\" VersionId=\"1\" BuildId=\"1\" Synchronized=\"1\"");
    module("src/E", "ModuleId=\"E\" VersionId=\"1\" Synchronized=\"1\"");
    module("src/N", "ModuleId=\"N\" VersionId=\"1\"");
    ModuleDefinition* rootModule = registered("src", "R", 1);
    ASSERT_NE(rootModule, nullptr);
    // Written after the scan and outside "src", so the manager has no definition of it; it stands
    // for a leftover that no dependency asks for.
    module("deps/OrphanModule/1", "ModuleId=\"OrphanModule\" VersionId=\"1\"");

    const std::string deps = "c:" + root("deps");
    ASSERT_EQ(test::callMethod(mManager, {"synchronizeDependencies", rootModule->getIdString(), deps}), "1");
    EXPECT_TRUE(fs::exists(mRoot / "deps" / "D" / "1" / "module.vrix"));
    EXPECT_TRUE(fs::exists(mRoot / "deps" / "E" / "1" / "module.vrix"));
    EXPECT_FALSE(fs::exists(mRoot / "deps" / "N"));
    // The root module is marked as synchronized as well, but it is the one whose dependencies are
    // gathered and is not copied itself.
    EXPECT_FALSE(fs::exists(mRoot / "deps" / "R"));
    EXPECT_FALSE(fs::exists(mRoot / "deps" / "OrphanModule" / "1"));

    // Up to date: nothing is copied again, so a file added since survives.
    test::writeFile(mRoot / "deps" / "D" / "1" / "marker", "x");
    ASSERT_EQ(test::callMethod(mManager, {"synchronizeDependencies", rootModule->getIdString(), deps}), "1");
    EXPECT_TRUE(fs::exists(mRoot / "deps" / "D" / "1" / "marker"));

    // Another build of the same version is deleted and copied again.
    test::writeModule(mRoot / "deps" / "D" / "1" / "module.vrix",
                      "ModuleId=\"D\" VersionId=\"1\" BuildId=\"5\" Synchronized=\"1\"");
    // The folder holds build 5 and the source build 1, so a difference is enough to replace the
    // copy; the source wins even with the lower number. The lost marker shows that the folder was
    // deleted first and not merely written over.
    ASSERT_EQ(test::callMethod(mManager, {"synchronizeDependencies", rootModule->getIdString(), deps}), "1");
    EXPECT_FALSE(fs::exists(mRoot / "deps" / "D" / "1" / "marker"));
    EXPECT_NE(test::readText(mRoot / "deps" / "D" / "1" / "module.vrix").find("BuildId=\"1\""),
              std::string::npos);
}

TEST_F(ModuleManagerCopyTest, AnUnsynchronisedRootEmptiesTheFolder)
{
    // R lacks the synchronized mark. D has it, and its copy in "deps" already matches the source,
    // yet that copy must go because the root decides whether there is anything to keep.
    module("src/R", "ModuleId=\"R\" VersionId=\"1\" Dependencies=\"D\"");
    module("src/D", "ModuleId=\"D\" VersionId=\"1\" Synchronized=\"1\"");
    ModuleDefinition* rootModule = registered("src", "R", 1);
    module("deps/D/1", "ModuleId=\"D\" VersionId=\"1\" Synchronized=\"1\"");
    ASSERT_TRUE(mManager->synchronizeDependencies(rootModule, ("c:" + root("deps")).c_str()));
    EXPECT_FALSE(fs::exists(mRoot / "deps" / "D" / "1"));
}

TEST_F(ModuleManagerCopyTest, MergeNeedsItsDefinitionFile)
{
    test::LogCapture log;
    // This test runs in the program itself, where no merge file is written, since the tests that
    // need one write it beside their copy.
    EXPECT_EQ(test::callMethod(mManager, {"isModuleMergeAvailable"}), "0");
    EXPECT_EQ(test::callMethod(mManager, {"mergeModules", "c:" + root("T")}), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Cannot merge modules as a module merge is not available."));
    EXPECT_EQ(test::callMethod(mManager, {"canMergeModules", "c:" + root("missing")}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Cannot check merge modules as path is invalid '" +
                                                           std::string("c:") + root("missing") + "'."));
}

TEST_F(ModuleManagerCopyTest, PartialMergeSkipsCriticalModulesAndLeavesThemPending)
{
    // Must come before the rest of the body: in the program itself the child has already done the
    // work, and going on would write the merge file beside the real executable.
    if (!runsInScratchCopy())
        return;
    // In use here: InUseModule at version 1, which the merge also updates.
    module("target/InUseModule/1", "ModuleId=\"InUseModule\" VersionId=\"1\" BuildId=\"1\" Group=\"Live\"");
    ASSERT_NE(registered("target", "InUseModule", 1), nullptr);
    module("pending/InUseModule", "ModuleId=\"InUseModule\" VersionId=\"1\" BuildId=\"2\" Group=\"Live\"");
    module("pending/FreshModule", "ModuleId=\"FreshModule\" VersionId=\"3\"");
    module("pending/CriticalModule", "ModuleId=\"CriticalModule\" VersionId=\"1\" CriticalMerge=\"1\"");
    // InUseModule version 1 is pending and also registered here, which is enough for a refusal.
    // This call is only a query; the merge below still goes ahead.
    EXPECT_FALSE(mManager->canMergeModules(("c:" + root("pending")).c_str()));

    MergeFile mergeFile("c:" + root("pending"));
    EXPECT_EQ(test::callMethod(mManager, {"isModuleMergeAvailable"}), "1");
    // "0" asks for a partial merge, and the "1" after it has the merged modules removed from the
    // source. The pending folders have no version level; the target gets one, as in
    // "FreshModule/3".
    ASSERT_EQ(test::callMethod(mManager, {"mergeModules", "c:" + root("target"), "0", "1"}), "1");

    EXPECT_NE(test::readText(mRoot / "target" / "InUseModule" / "1" / "module.vrix").find("BuildId=\"2\""),
              std::string::npos);
    EXPECT_TRUE(fs::exists(mRoot / "target" / "FreshModule" / "3" / "module.vrix"));
    EXPECT_FALSE(fs::exists(mRoot / "target" / "CriticalModule"));
    // New files are staged in a folder named after the version with ".merging" added, and it must
    // be gone once they are in place.
    EXPECT_FALSE(fs::exists(mRoot / "target" / "InUseModule" / "1.merging"));
    // The merge registers what it brings in, so no scan is needed before the lookup.
    EXPECT_NE(mManager->lookupModule("FreshModule", 3), nullptr);
    // Merged modules leave the merge source; the critical one waits for a complete merge.
    EXPECT_FALSE(fs::exists(mRoot / "pending" / "InUseModule"));
    EXPECT_FALSE(fs::exists(mRoot / "pending" / "FreshModule"));
    EXPECT_TRUE(fs::exists(mRoot / "pending" / "CriticalModule" / "module.vrix"));
    EXPECT_TRUE(mergeFile.exists());

    // Nothing pending is in use any more: the complete merge takes the critical module and the file.
    EXPECT_TRUE(mManager->canMergeModules(("c:" + root("pending")).c_str()));
    // "1" asks for a complete merge. The removal flag is left out this time, so the critical
    // module is copied but also stays in the source.
    ASSERT_EQ(test::callMethod(mManager, {"mergeModules", "c:" + root("target"), "1"}), "1");
    EXPECT_TRUE(fs::exists(mRoot / "target" / "CriticalModule" / "1" / "module.vrix"));
    EXPECT_TRUE(fs::exists(mRoot / "pending" / "CriticalModule" / "module.vrix"));
    EXPECT_FALSE(mergeFile.exists());
}

TEST_F(ModuleManagerCopyTest, AFailedMergeCopyKeepsTheOldModuleAndTheMergeFile)
{
    if (!runsInScratchCopy())
        return;
    module("target/Stable/1", "ModuleId=\"Stable\" VersionId=\"1\" BuildId=\"1\"");
    module("pending/Stable", "ModuleId=\"Stable\" VersionId=\"1\" BuildId=\"2\"");
    // A file where the new files would be staged makes the copy fail.
    test::writeFile(mRoot / "target" / "Stable" / "1.merging", "in the way");
    MergeFile mergeFile("c:" + root("pending"));
    test::LogCapture log;
    EXPECT_EQ(test::callMethod(mManager, {"mergeModules", "c:" + root("target"), "1"}), "0");
    // The old build is still whole because the copy is staged beside it and fails before the old
    // folder is touched. Source and merge file stay too, so the merge can be tried again.
    EXPECT_NE(test::readText(mRoot / "target" / "Stable" / "1" / "module.vrix").find("BuildId=\"1\""),
              std::string::npos);
    EXPECT_TRUE(fs::exists(mRoot / "pending" / "Stable" / "module.vrix"));
    EXPECT_TRUE(mergeFile.exists());
    bool warned = false;
    // Compares just the start of the line, since the rest holds paths; rfind with position 0
    // matches at the beginning or not at all.
    for (const auto& line : log.lines())
        warned |= line.text.rfind("Failed to copy module folder located at '", 0) == 0;
    EXPECT_TRUE(warned);
}
