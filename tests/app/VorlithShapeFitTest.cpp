// The shape constructor's unit shape paths and its collision fitting, as
// scripts run by the program use them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsFitShapes.h"
#include "support/tsShapeFixture.h"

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

// A shape script that adds a primitive and fits collision meshes, as the
// program runs it when the shape loads.
TEST(VorlithShapeFit, AShapeScriptAddsAndFitsCollisionMeshes)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_shape_fit_script");
    {
        const test::UnitShapeFiles units(folder / "units");
        ASSERT_TRUE(units.written());
    }
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "box.dts").string()));
    test::writeFile(
        folder / "box.cs",
        "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n\n"
        "function BoxDts::onLoad(%this)\n{\n"
        "   echo(\"primitive \" @ %this.addPrimitive(\"Crate2\", \"box\", \"1 2 3\", \"0 0 4 0 0 1 0\", "
        "\"Hand\"));\n"
        "   echo(\"planes \" @ %this.addCollisionDetail(-1, \"26-dop\", \"bounds\"));\n"
        "   echo(\"hulls \" @ %this.addCollisionDetail(-2, \"convex hulls\", \"Box\", 4, 30, 30, 32, 101, "
        "0, 0));\n"
        "   echo(\"bad \" @ %this.addPrimitive(\"Pill2\", \"capsule\", \"2\", \"0 0 0 0 0 1 0\", \"\"));\n"
        "   echo(\"objects \" @ (%this.getObjectIndex(\"Crate\") >= 0) @ "
        "(%this.getObjectIndex(\"ColConvex\") "
        ">= 0) @ (%this.getObjectIndex(\"ColBox\") >= 0) @ (%this.getObjectIndex(\"Pill\") >= 0));\n"
        "   echo(\"crate on \" @ %this.getObjectNode(\"Crate\"));\n"
        "}\n");
    test::writeFile(folder / "load.cs",
                    "$pref::TSShapeConstructor::CubeShapePath = \"units/unit_cube.dts\";\n"
                    "$pref::TSShapeConstructor::SphereShapePath = \"units/unit_sphere.dts\";\n"
                    "$pref::TSShapeConstructor::CapsuleShapePath = \"units/unit_capsule.dts\";\n"
                    "datablock StaticShapeData(BoxData) { shapeFile = \"./box.dts\"; };\n");
    const test::ProgramRun run = test::runProgram(folder, "load.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"primitive 1", "planes 1", "hulls 1", "bad 0", "objects 1110", "crate on Hand",
                             "TSShapeConstructor::addPrimitive: Invalid params: '2' for type 'capsule'"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    std::filesystem::remove_all(folder);
}
