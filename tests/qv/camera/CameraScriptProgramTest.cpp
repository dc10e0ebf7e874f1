// The strategy camera and the grid distance as a modder's script uses them:
// "vorlith t.cs" in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

TEST(CameraScriptProgram, AScriptMakesAStrategyCameraAndMeasuresTiles)
{
    const std::filesystem::path folder = test::freshFolder("cameraprogram");
    {
        std::ofstream script(folder / "t.cs");
        script << "datablock RTSCameraData(ProgramCameraData) {};\n"
                  "%cam = new RTSCamera() { dataBlock = ProgramCameraData; };\n"
                  "echo(%cam.getTilt());\n"
                  "%cam.setYZAngle(120);\n"
                  "echo(%cam.getTilt());\n"
                  "echo(gridDist(\"1 2\", \"4 -2\"));\n";
    }
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\n45\n90\n7\n"), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}
