// The shape datablock as a script defines and asks it in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

// Runs a script in the game program that defines shape datablocks, creates shapes from them and
// prints what it gets back, then looks for those lines in the output. Two of its steps are meant
// to fail, a shape without a datablock and a datablock whose file does not exist. Each must leave
// its message in the output while the program still ends with status 0.
TEST(VorlithShapeDatablock, AScriptDefinesAShapeDatablockAndPlacesShapes)
{
    const fs::path folder = test::freshFolder("vorlith_shapedata");
    const fs::path scripts = folder / "scripts";
    // The shape lies under scripts because the script names it "./art/box.dts", which is resolved
    // from the script's own folder and not from the folder the program runs in.
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/box.dts").string()));
    test::writeFile(scripts / "run.cs",
                    "datablock ShapeBaseData(RunShapeData) { shapeFile = \"./art/box.dts\"; mass = -3; };\n"
                    "echo(\"class \" @ RunShapeData.getClassName());\n"
                    "echo(\"mass \" @ RunShapeData.mass);\n"
                    "echo(\"deploy \" @ RunShapeData.getDeployTransform(\"0 0 0\", \"0 0 1\"));\n"
                    "echo(\"free \" @ RunShapeData.checkDeployPos(\"50 50 0 0 0 1 0\"));\n"
                    "%shape = new ShapeBase(RunShape) { dataBlock = RunShapeData; };\n"
                    "echo(\"shape \" @ %shape.getClassName() @ \" \" @ %shape.getDataBlock().getName());\n"
                    "datablock StaticShapeData(RunStaticData) { shapeFile = \"./art/box.dts\"; };\n"
                    "%always = new ScopeAlwaysShape() { dataBlock = RunStaticData; };\n"
                    "echo(\"always \" @ %always.getClassName());\n"
                    "%bare = new ShapeBase();\n"
                    "echo(\"bare \" @ isObject(%bare));\n"
                    "datablock ShapeBaseData(RunMissingData) { shapeFile = \"./art/gone.dts\"; };\n"
                    "echo(\"missing \" @ isObject(RunMissingData));\n"
                    "quit();\n");
    // SDL's dummy video driver lets the program start without a display. The text is put before
    // the command, so it needs its trailing space.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // A mass of -3 reads back as 0.01, so values below the minimum are raised to it. "bare 0"
    // shows that the shape without a datablock was not registered as an object.
    for (const char* line : {"class ShapeBaseData", "mass 0.01", "deploy 0 0 0 1 0 0 0", "free 1",
                             "shape ShapeBase RunShapeData", "always ScopeAlwaysShape", "bare 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // These two are searched as parts of the output, so text around the message does not matter.
    EXPECT_NE(output.find("Couldn't load shape"), std::string::npos) << output;
    EXPECT_NE(output.find("ShapeBase::onAdd - no datablock on shape"), std::string::npos) << output;
    fs::remove_all(folder);
}
