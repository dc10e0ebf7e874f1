// A script of the program drives a shape facing a box through its script
// methods and prints what they answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

// Writes the sample shape and a stored script into a fresh folder, runs the program on the script,
// and compares its output with a stored list of expected lines. Script and list are a pair in the
// data folder, so a change to one usually needs the other.
TEST(VorlithShapeScript, AShapeFacingABoxAnswersItsScriptMethods)
{
    const fs::path folder = test::freshFolder("vorlith_shape_script");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
    test::writeFile(folder / "scripts/art/sample.dts", std::string(bytes.begin(), bytes.end()));
    fs::copy_file(data / "shapeBaseScript.cs", folder / "scripts/run.cs");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    // Comparing with an empty vector makes a failure print the very lines that were missing.
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "shapeBaseScript.out"), std::vector<std::string>())
        << run.output;
    // The dump file appears in the run's folder, so it has to be checked before the folder is
    // removed.
    EXPECT_TRUE(fs::exists(folder / "Model.dump"));
    fs::remove_all(folder);
}
