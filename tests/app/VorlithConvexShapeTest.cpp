// Convex brushes as a level script reaches them in the program itself: the
// golden convex shape script run from a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithConvexShape, AScriptCastsARayOntoABrushOnTheGround)
{
    const fs::path folder = test::freshFolder("vorlith_convexshape");
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "qnr";
    fs::copy_file(golden / "convexShape.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, golden / "convexShape.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
