// The shape constructor's unit shape paths and its collision fitting, as
// scripts run by the program use them, and the unit shapes the game folder
// ships for them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsFitShapes.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

// Each unit shape of the built game folder holds one mesh of the size the
// fitter scales from: a cube of edge 1, a sphere of radius 1, a capsule of
// radius 1 along y whose cap centres lie at y = +-0.5.
TEST(VorlithShapeFit, TheGameFolderShipsTheUnitShapes)
{
    // One unit shape file and the upper corner of its box. The shapes are centred on the origin,
    // so the lower corner is the negated upper one and is not stored.
    struct Case
    {
        const char* name;
        Point3F high;
    };
    // The capsule reaches 1.5 along y: its cap centre at 0.5 plus the radius of 1. Along x and z
    // it reaches only the radius.
    for (const Case& c : {Case{"unit_cube.dts", Point3F(0.5f, 0.5f, 0.5f)},
                          Case{"unit_sphere.dts", Point3F(1.0f, 1.0f, 1.0f)},
                          Case{"unit_capsule.dts", Point3F(1.0f, 1.5f, 1.0f)}})
    {
        // Adds the file name to each failure message, since the same checks run for all three
        // shapes.
        SCOPED_TRACE(c.name);
        std::ifstream in(test::builtUnitShapeFile(c.name), std::ios::binary);
        ASSERT_TRUE(in);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        const std::unique_ptr<TSShape> shape = test::readShapeBytes(bytes);
        // A failed ASSERT ends the whole test, so the shapes after this one are not checked; the
        // EXPECT lines further down let the loop go on.
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->meshes.size(), 1u);
        ASSERT_NE(shape->meshes[0], nullptr);
        const TSMesh& mesh = *shape->meshes[0];
        EXPECT_GT(mesh.indices.size(), 0u);
        // The file's bounds, and those of the vertices read back.
        Box3F bounds(Point3F(1e9f, 1e9f, 1e9f), Point3F(-1e9f, -1e9f, -1e9f));
        // Vertices may be held in the packed vertex array or in the plain positions list, so the
        // count is taken from the array when it is ready and has memory, and from the list
        // otherwise.
        const std::uint32_t count = mesh.vertexArray.isReady() && mesh.vertexArray.address()
                                        ? mesh.vertexArray.size()
                                        : std::uint32_t(mesh.positions.size());
        // Without vertices the loop below would leave the bounds inverted at their start values of
        // 1e9 and -1e9.
        ASSERT_GT(count, 0u);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const Point3F p = mesh.vertexArray.isReady() ? mesh.vertexArray.position(i) : mesh.positions[i];
            for (int axis = 0; axis < 3; ++axis)
            {
                // Because the bounds start inverted, the first vertex sets both ends on each axis
                // and later ones can only widen them.
                bounds.minExtents[axis] = std::fmin(bounds.minExtents[axis], p[axis]);
                bounds.maxExtents[axis] = std::fmax(bounds.maxExtents[axis], p[axis]);
            }
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(mesh.bounds.minExtents[axis], -c.high[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(mesh.bounds.maxExtents[axis], c.high[axis], 1e-5f) << "axis " << axis;
        }
        // The stored bounds could be right while the vertices are not, so the box measured from
        // the vertices must meet the same limits. For the capsule that is -1.5 to 1.5 along y.
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(bounds.minExtents[axis], -c.high[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(bounds.maxExtents[axis], c.high[axis], 1e-5f) << "axis " << axis;
        }
    }
}

// The script sets none of the three variables, so the values it prints are the ones the program
// itself starts with.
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
    // The game as built, whose unit shapes the settings name from the start.
    const std::filesystem::path folder = test::builtGameCopy("vorlith_shape_fit_script");
    // The script written next has the same base name as this shape and lies beside it, which is
    // how the program finds it when the shape loads.
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "box.dts").string()));
    // addPrimitive takes its sizes as one string: three numbers for the box, one for the sphere,
    // two for the capsule. Pill2 gives a capsule only one, so that call must return 0 and add
    // nothing. The lookups use Crate and Pill without the trailing number that the primitives were
    // added with. An empty last argument adds the primitive without naming a node.
    test::writeFile(
        folder / "box.cs",
        "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n\n"
        "function BoxDts::onLoad(%this)\n{\n"
        "   echo(\"primitive \" @ %this.addPrimitive(\"Crate2\", \"box\", \"1 2 3\", \"0 0 4 0 0 1 0\", "
        "\"Hand\"));\n"
        "   echo(\"planes \" @ %this.addCollisionDetail(-1, \"26-dop\", \"bounds\"));\n"
        "   echo(\"hulls \" @ %this.addCollisionDetail(-2, \"convex hulls\", \"Box\", 4, 30, 30, 32, 101, "
        "0, 0));\n"
        "   echo(\"ball \" @ %this.addPrimitive(\"Ball2\", \"sphere\", \"2\", \"0 0 0 0 0 1 0\", \"\"));\n"
        "   echo(\"rod \" @ %this.addPrimitive(\"Rod2\", \"capsule\", \"2 5\", \"0 0 0 0 0 1 0\", \"\"));\n"
        "   echo(\"bad \" @ %this.addPrimitive(\"Pill2\", \"capsule\", \"2\", \"0 0 0 0 0 1 0\", \"\"));\n"
        "   echo(\"objects \" @ (%this.getObjectIndex(\"Crate\") >= 0) @ "
        "(%this.getObjectIndex(\"ColConvex\") "
        ">= 0) @ (%this.getObjectIndex(\"ColBox\") >= 0) @ (%this.getObjectIndex(\"Pill\") >= 0));\n"
        "   echo(\"crate on \" @ %this.getObjectNode(\"Crate\"));\n"
        "}\n");
    // This script never mentions the constructor. Defining the datablock loads box.dts, and that
    // load runs onLoad, which prints the lines checked below.
    test::writeFile(folder / "load.cs",
                    "datablock StaticShapeData(BoxData) { shapeFile = \"./box.dts\"; };\n");
    const test::ProgramRun run = test::runProgram(folder, "load.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // "objects 1110" joins four comparisons: Crate, ColConvex and ColBox are found, and Pill is
    // not, because its call was refused. The last line is the error for that call and quotes the
    // rejected size string.
    for (const char* line :
         {"primitive 1", "planes 1", "hulls 1", "ball 1", "rod 1", "bad 0", "objects 1110", "crate on Hand",
          "TSShapeConstructor::addPrimitive: Invalid params: '2' for type 'capsule'"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // Fitting and primitives start from the unit shape files, so this message would mean that the
    // copied game folder did not provide them.
    EXPECT_EQ(run.output.find("Could not load source mesh"), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}
