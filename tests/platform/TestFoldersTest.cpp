// The test programs' own folders under the temporary folder: a held one goes
// with its holder; after a failure, one held for a look stays and the
// failure says where, while every other goes when the program ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace test_folders_test
{
namespace fs = std::filesystem;

TEST(TestFolders, AHeldFolderGoesWithItsHolder)
{
    fs::path held;
    {
        const test::TempFolder folder("test_folders_held");
        held = folder.path();
        test::writeFile(folder / "a" / "b.txt", "x");
        ASSERT_TRUE(fs::exists(held / "a" / "b.txt"));
    }
    EXPECT_FALSE(fs::exists(held));
}

// Run by the test below, in a program of its own: it fails on purpose.
TEST(TestFolders, DISABLED_FailsWithItsFolders)
{
    test::writeFile(test::freshFolder("test_folders_unheld") / "a.txt", "x");
    const test::TempFolder removed("test_folders_removed");
    const test::TempFolder kept("test_folders_kept", test::TempFolder::KeptIfFailed);
    test::writeFile(removed / "a.txt", "x");
    test::writeFile(kept / "shot.png", "x");
    ADD_FAILURE() << "on purpose";
}

TEST(TestFolders, AfterAFailureOnlyTheFolderHeldForALookStaysAndTheFailureSaysWhere)
{
    const test::TempFolder temp("test_folders_temp");
    const test::ProgramRun run = test::runCommand(
        "TMPDIR='" + temp.string() + "' '" + fs::read_symlink("/proc/self/exe").string() +
        "' --gtest_also_run_disabled_tests --gtest_filter=TestFolders.DISABLED_FailsWithItsFolders");
    EXPECT_NE(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("on purpose"), std::string::npos) << run.output;
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path()))
        left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u) << run.output;
    EXPECT_EQ(left[0].filename().string().rfind("test_folders_kept_", 0), 0u) << left[0];
    EXPECT_TRUE(fs::exists(left[0] / "shot.png"));
    EXPECT_NE(run.output.find("the run's files are kept in " + left[0].string() + "\n"), std::string::npos)
        << run.output;
}
} // namespace test_folders_test
