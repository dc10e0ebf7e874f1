// The free camera as a script reaches it in the program itself: its mode by
// name, its rotation, looking at a point and a refused track.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithFreeCamera, AScriptSetsModeRotationAndLooksAtAPoint)
{
    const fs::path folder = test::freshFolder("vorlith_freecamera");
    const fs::path data = fs::path(test::dataFolder()) / "qnr";
    fs::copy_file(data / "freeCamera.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "freeCamera.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
