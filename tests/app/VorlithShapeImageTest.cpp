// A script of the program mounts an image of three states on a shape, pulls
// its trigger and prints the states it goes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithShapeImage, AScriptFiresAnImageOnAShape)
{
    const fs::path folder = test::freshFolder("vorlith_shape_image");
    const fs::path data = fs::path(test::dataFolder());
    fs::create_directories(folder / "scripts");
    fs::copy_file(data / "ts" / "version21.dts", folder / "scripts" / "gun.dts");
    fs::copy_file(data / "qnr" / "shapeImage.cs", folder / "scripts" / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "qnr" / "shapeImage.out"),
              std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
