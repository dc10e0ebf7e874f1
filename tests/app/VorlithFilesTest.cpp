// Files that a script names reach the disk in the program: names relative to
// the script's folder, module folders scanned by a relative name, assets and
// plain files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;
} // namespace

TEST(VorlithFiles, AScriptBelowTheStartFolderReachesItsFilesByRelativeNames)
{
    const fs::path folder = test::freshFolder("vorlith_files");
    fs::create_directories(folder / "scripts");
    fs::copy_file(fs::path(test::dataFolder()) / "app" / "scriptFiles.cs", folder / "scripts" / "t.cs");
    const test::ProgramRun run = test::runProgram(folder, "scripts/t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string scripts = "c:" + fs::canonical(folder / "scripts").string();
    for (const std::string& line : {
             std::string("write ./t.vrix 1"),
             std::string("read ./t.vrix five"),
             std::string("write t.vrix 1"),
             std::string("read t.vrix six"),
             std::string("file 1 written line"),
             "full path " + scripts + "/a",
             std::string("scanned 1"),
             std::string("group 1 1 2"),
             std::string("asset Rock"),
         })
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The files sit beside the script, where "./" and the current folder name them.
    EXPECT_TRUE(fs::is_regular_file(folder / "scripts" / "t.vrix"));
    EXPECT_TRUE(fs::is_regular_file(folder / "scripts" / "out.txt"));
    EXPECT_TRUE(fs::is_regular_file(folder / "scripts" / "mods" / "Stones" / "module.vrix"));
    for (const char* bad : {"Could not", "Illegal", "rror"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    fs::remove_all(folder);
}
