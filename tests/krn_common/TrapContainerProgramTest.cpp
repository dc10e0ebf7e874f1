// Traps and containers as a script reaches them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(TrapContainerProgram, AScriptIsRefusedARadiusAndReadsTheEditButton)
{
    const fs::path folder = test::freshFolder("vorlith_traps");
    // Only printed text can be checked from outside, so MessageBoxOK is replaced by an echo. The
    // refused -1 therefore gives a "box" line, and the next echo shows the radius still at 1. The
    // closing quit ends the program, so that the run can return its status.
    test::writeFile(folder / "scripts" / "run.cs",
                    "function MessageBoxOK(%text) { echo(\"box \" @ %text); }\n"
                    "datablock TrapObjectData(ProgTrapData) {};\n"
                    "datablock TriggerData(ProgChestData) {};\n"
                    "new TrapObject(Trap1) { dataBlock = ProgTrapData; position = \"0.5 0.5 0\"; };\n"
                    "Trap1.discoverRadius = -1;\n"
                    "echo(\"radius \" @ Trap1.discoverRadius);\n"
                    "new ItemContainer(Chest1) { dataBlock = ProgChestData; position = \"1.5 0.5 0\"; };\n"
                    "echo(\"edit \" @ Chest1.editCustomItemlist SPC Chest1.cursor SPC Chest1.keyId);\n"
                    "quit();\n");
    // The dummy video driver lets SDL start without a display.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The whole output is attached to a failure, since a missing line is often explained by a
    // script error printed earlier.
    for (const char* line : {"box Can't be zero or less.", "radius 1", "edit true Chest 10500"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
