// The shape constructor's unit shape paths, as a script run by the program
// reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

TEST(VorlithShapeFit, ScriptReadsTheUnitShapePaths)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_shape_fit");
    test::writeFile(folder / "fit.cs", "echo(\"cube \" @ $pref::TSShapeConstructor::CubeShapePath);\n"
                                       "echo(\"sphere \" @ $pref::TSShapeConstructor::SphereShapePath);\n"
                                       "echo(\"capsule \" @ $pref::TSShapeConstructor::CapsuleShapePath);\n");
    const test::ProgramRun run = test::runProgram(folder, "fit.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"cube core/art/shapes/unit_cube.dts", "sphere core/art/shapes/unit_sphere.dts",
                             "capsule core/art/shapes/unit_capsule.dts"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    std::filesystem::remove_all(folder);
}
