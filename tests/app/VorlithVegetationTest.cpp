// The replicators and the ground cover as a level script reaches them in the
// program itself: fields, their sets, a variable and the start-up calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithVegetation, AScriptMakesReplicatorsAndStartsThem)
{
    const fs::path folder = test::freshFolder("vorlith_vegetation");
    const fs::path data = fs::path(test::dataFolder()) / "qnr";
    fs::copy_file(data / "vegetation.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "vegetation.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
