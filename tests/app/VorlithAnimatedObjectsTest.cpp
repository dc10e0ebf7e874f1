// Animated objects, mounted items and the controlled-character trigger as a
// script meets them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Runs one script that declares three datablocks and a trigger, then looks for what each leaves in
// the program's output. The checks do not stop the test when they fail, so the folder is removed
// either way.
TEST(VorlithAnimatedObjects, AScriptDefinesTheUnitSceneryClasses)
{
    const fs::path folder = test::freshFolder("vorlith_animatedobjects");
    std::ofstream(folder / "run.cs")
        << "datablock AnimatedObjectData(AoMissingScheme) { animScheme = \"nosuch\"; };\n"
           "datablock MountedItemData(MiTorch) { lightType = \"spotlight\"; shapeFile = \"nosuch.dts\"; };\n"
           "datablock ProjectileData(PdArrow) { lifetime = 100; };\n"
           "datablock TriggerData(TccData) {};\n"
           "%t = new TriggerControlledChar() { dataBlock = TccData; };\n"
           "echo(\"lifetime:\" SPC PdArrow.lifetime);\n"
           "echo(\"object:\" SPC %t.getObject(-1));\n"
           "quit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t missing =
        run.output.find("Anim scheme file not found: scripts/data/animations/schemes/nosuch.xml");
    // A mounted item whose model is missing does not survive its declaration.
    const std::size_t preload =
        run.output.find("preload failed for MiTorch: Unable to load shape: nosuch.dts");
    // The declared 100 reads back as 96, the largest multiple of 32 not above it. The closing
    // newline keeps a longer number such as 960 from matching.
    const std::size_t light = run.output.find("lifetime: 96\n");
    const std::size_t object = run.output.find("object: -1\n");
    // A text that is not found gives npos, the largest size_t, which would pass as the later
    // position in the comparisons below. Presence is therefore checked before order.
    EXPECT_NE(missing, std::string::npos) << run.output;
    EXPECT_NE(preload, std::string::npos) << run.output;
    EXPECT_NE(light, std::string::npos) << run.output;
    EXPECT_NE(object, std::string::npos) << run.output;
    EXPECT_LT(missing, preload);
    EXPECT_LT(preload, light);
    EXPECT_LT(light, object);
    fs::remove_all(folder);
}
