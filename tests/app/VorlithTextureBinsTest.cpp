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
