// The texture, pre-pass, terrain and translucent bins as a script of the
// program makes and deletes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithTextureBins, ScriptMakesAndDeletesTheBins)
{
    const fs::path folder = test::freshFolder("vorlith_texture_bins");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "textureBins.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "textureBins.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}

// The pre-pass, particle, glow and imposter bins in the diffuse pass of a program
// that draws frames on a virtual X display.
TEST(VorlithTextureBins, DiffusePassBinsOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    const fs::path folder = test::freshFolder("vorlith_render_target_bins");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "renderTargetBins.cs", folder / "run.cs");
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, "run.cs");
    if (const std::string why = test::virtualDisplaySkipReason(run); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "renderTargetBins.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
