// The level objects as a level script reaches them in the program itself:
// level settings, the mission area, markers and the editor switch, a spawn
// sphere and a prefab file beside the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithLevelObjects, AScriptBuildsALevelsObjects)
{
    const fs::path folder = test::freshFolder("vorlith_levelobjects");
    const fs::path data = fs::path(test::dataFolder()) / "qnr";
    fs::copy_file(data / "levelObjects.cs", folder / "run.cs");
    fs::copy_file(data / "bridge.prefab", folder / "bridge.prefab");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "levelObjects.out"), std::vector<std::string>())
        << run.output;
    // The refused spawn class ran none of its text, so the program reached
    // its end.
    EXPECT_EQ(run.output.find("Fatal"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
