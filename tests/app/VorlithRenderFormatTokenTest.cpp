// A render format token and its state bins as a script of the program sets them up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithRenderFormatToken, ScriptSwitchesTheTokenAndNamesItFromBins)
{
    const fs::path folder = test::freshFolder("vorlith_render_format_token");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "renderFormatToken.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "renderFormatToken.out"),
              std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
