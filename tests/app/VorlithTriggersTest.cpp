// Triggers and physical zones as a level script reaches them in the program
// itself: datablock and trigger callbacks, the polyhedron field, the object
// list, the render switch and a zone's clamped values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithTriggers, AScriptMakesTriggersAndZones)
{
    const fs::path folder = test::freshFolder("vorlith_triggers");
    const fs::path data = fs::path(test::dataFolder()) / "qnr";
    fs::copy_file(data / "triggersAndZones.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "triggersAndZones.out"),
              std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
