// Animated objects, mounted items and the controlled-character trigger as a
// script meets them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(VorlithAnimatedObjects, AScriptDefinesTheUnitSceneryClasses)
{
    const fs::path folder = test::freshFolder("vorlith_animatedobjects");
    std::ofstream(folder / "run.cs")
        << "datablock AnimatedObjectData(AoMissingScheme) { animScheme = \"nosuch\"; };\n"
           "datablock MountedItemData(MiTorch) { lightType = \"spotlight\"; };\n"
           "datablock TriggerData(TccData) {};\n"
           "%t = new TriggerControlledChar() { dataBlock = TccData; };\n"
           "echo(\"light:\" SPC MiTorch.lightType);\n"
           "echo(\"object:\" SPC %t.getObject(-1));\n"
           "quit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t missing =
        run.output.find("Anim scheme file not found: scripts/data/animations/schemes/nosuch.xml");
    const std::size_t light = run.output.find("light: SpotLight\n");
    const std::size_t object = run.output.find("object: -1\n");
    EXPECT_NE(missing, std::string::npos) << run.output;
    EXPECT_NE(light, std::string::npos) << run.output;
    EXPECT_NE(object, std::string::npos) << run.output;
    EXPECT_LT(missing, light);
    EXPECT_LT(light, object);
    fs::remove_all(folder);
}
