// Shape objects as scripts drive them in the program itself: the skin, the
// image datablock, complex static shapes and a static model's collision type.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

// Builds small shapes in memory, writes each as a .dts file beside a generated run.cs, and runs
// the program on that script. The scripts create objects, set fields on them and echo what reads
// back, and the tests search the captured output for those lines. The program runs as a separate
// process, so its output and exit status are what the checks work on. Both tests keep the same
// order: fresh folder, files, run, checks, removal of the folder.
TEST(VorlithShapeObject, ScriptsSkinShapesMountImagesAndExpandComplexShapes)
{
    const fs::path folder = test::freshFolder("vorlith_shapeobject");
    const fs::path scripts = folder / "scripts";
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // The rename has to come before writeShapeBytes, so that the file the script loads carries the
    // new name.
    shape->names[1] = "roofCMN_Lamp";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    // The iterator pair keeps zero bytes in the binary file; a string built from a bare char
    // pointer would end at the first one.
    test::writeFile(scripts / "art/house.dts", std::string(bytes.begin(), bytes.end()));
    // The loop looks at the nine ids after the house's, so a lamp counts only if it is made soon
    // after it. The script writes pulsinglight and bounds in lower case, while the expected lines
    // have PulsingLight and Bounds: the fields read back the engine's own spelling.
    test::writeFile(scripts / "run.cs",
                    "datablock StaticShapeData(LampBlock) {};\n"
                    "datablock StaticShapeData(HouseData) { shapeFile = \"./art/house.dts\"; };\n"
                    "%house = new StaticShape() { dataBlock = HouseData; };\n"
                    "%house.skin = \"base=brick\";\n"
                    "echo(\"skin \" @ %house.skin);\n"
                    "%before = %house.getId();\n"
                    "%house.createComplexShapes();\n"
                    "%count = 0;\n"
                    "for (%i = %before + 1; %i < %before + 10; %i++)\n"
                    "   if (isObject(%i) && %i.getClassName() $= \"StaticShape\" && %i.getDataBlock() == "
                    "LampBlock.getId()) %count++;\n"
                    "echo(\"lamps \" @ %count);\n"
                    "datablock ShapeBaseImageData(TorchImage) { shapeFile = \"./art/house.dts\"; lightType = "
                    "\"pulsinglight\"; lightDuration "
                    "= 500; mass = 2; };\n"
                    "echo(\"image \" @ TorchImage.getClassName() @ \" \" @ TorchImage.lightType @ \" \" @ "
                    "TorchImage.lightDuration);\n"
                    "%rock = new TSStatic() { shapeName = \"./art/house.dts\"; };\n"
                    "%rock.setCollisionType(\"bounds\");\n"
                    "echo(\"collision \" @ %rock.collisionType);\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"skin base=brick", "lamps 2", "image ShapeBaseImageData PulsingLight 500", "collision Bounds"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}

TEST(VorlithShapeObject, AScriptPlacesAStaticModelAndAStaticShapeWithItsOwnType)
{
    const fs::path folder = test::freshFolder("vorlith_staticmodel");
    const fs::path scripts = folder / "scripts";
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    test::writeFile(scripts / "art/rock.dts", std::string(bytes.begin(), bytes.end()));
    // The dynamicType 16777280 is 0x1000040, two bits at once: 0x40 and 0x1000000. The mask checks
    // at the end expect the first to reach getType and the second to be dropped.
    test::writeFile(scripts / "run.cs",
                    "%rock = new TSStatic() { shapeName = \"./art/rock.dts\"; position = \"1 2 3\"; };\n"
                    "%rock.setCollisionType(\"Bounds\");\n"
                    "echo(\"collision \" @ %rock.collisionType);\n"
                    "echo(\"model \" @ %rock.getModelFile());\n"
                    "echo(\"targets \" @ %rock.getTargetCount() @ \" \" @ %rock.getTargetName(0));\n"
                    "datablock StaticShapeData(TypedBlock) { dynamicType = 16777280; };\n"
                    "%typed = new StaticShape() { dataBlock = TypedBlock; };\n"
                    "echo(\"type \" @ %typed.getType());\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"collision Bounds", "targets 2 stone"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // The model line is matched loosely, because the script's relative path may read back with
    // folders in front of it.
    const std::size_t model = output.find("model ");
    ASSERT_NE(model, std::string::npos) << output;
    EXPECT_NE(output.find("art/rock.dts", model), std::string::npos) << output;
    const std::size_t type = output.find("type ");
    // This has to stop the test on a miss: npos + 5 wraps round to 4, and stoul would then parse
    // unrelated text.
    ASSERT_NE(type, std::string::npos) << output;
    const std::uint32_t mask = static_cast<std::uint32_t>(std::stoul(output.substr(type + 5)));
    EXPECT_NE(mask & 0x40u, 0u) << mask;
    EXPECT_EQ(mask & 0x1000000u, 0u) << mask;
    fs::remove_all(folder);
}
