// The ground plane as a level script reaches it in the program itself: the
// square size rule, its fixed place and a ray cast down onto it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithGroundPlane, AScriptCastsARayOntoTheGroundPlane)
{
    const fs::path folder = test::freshFolder("vorlith_groundplane");
    const fs::path data = fs::path(test::dataFolder()) / "qnr";
    fs::copy_file(data / "groundPlane.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "groundPlane.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
