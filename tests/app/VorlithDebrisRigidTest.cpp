// Debris and rigid shape datablocks and a rigid shape as a script run by the
// program sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

// The script reads the debris fields back after the datablock is made, so the echoes show the
// corrected values, not the written ones. The rigid shape part then checks a datablock warning and
// a method called with too few arguments.
TEST(VorlithDebrisRigid, DatablocksAreCorrectedAndARigidShapeRunsFromScript)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_debrisrigid");
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "box.dts").string()));
    test::writeFile(
        folder / "rigid.cs",
        "datablock DebrisData(VorlithBadDebris) { numBounces = -1; bounceVariance = -1;"
        " lifetime = 1500; lifetimeVariance = 4; minSpinSpeed = 50; maxSpinSpeed = 20;"
        " friction = 11; };\n"
        "echo(\"bounces \" @ VorlithBadDebris.numBounces @ \" \" @ VorlithBadDebris.bounceVariance);\n"
        "echo(\"life \" @ VorlithBadDebris.lifetime @ \" \" @ VorlithBadDebris.lifetimeVariance);\n"
        "echo(\"spin \" @ VorlithBadDebris.minSpinSpeed);\n"
        "echo(\"friction \" @ VorlithBadDebris.friction);\n"
        "datablock RigidShapeData(VorlithBoulder) { shapeFile = \"box.dts\"; mass = 10;"
        " integration = 4; };\n"
        "%shape = new RigidShape() { dataBlock = VorlithBoulder; position = \"0 0 10\"; };\n"
        "echo(\"shape \" @ isObject(%shape));\n"
        "%shape.reset();\n"
        "%shape.freezeSim(true);\n"
        "echo(\"frozen\");\n"
        "%shape.freezeSim();\n"
        // Scene objects must be gone before the scene shuts down.
        "%shape.delete();\n"
        "echo(\"done\");\n");
    const test::ProgramRun run = test::runProgram(folder, "rigid.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // The warnings come in the order of the checks.
    std::size_t at = 0;
    // The list follows the order of the checks, not the order in which the script sets the fields:
    // friction is written last but reported first.
    for (const char* warning : {"DebrisData(VorlithBadDebris)::onAdd: friction invalid",
                                "DebrisData(VorlithBadDebris)::onAdd: lifetime invalid",
                                "DebrisData(VorlithBadDebris)::onAdd: lifetimeVariance invalid",
                                "DebrisData(VorlithBadDebris)::onAdd: numBounces invalid",
                                "DebrisData(VorlithBadDebris)::onAdd: bounceVariance invalid",
                                "DebrisData(VorlithBadDebris)::onAdd: minSpinSpeed invalid"})
    {
        const std::size_t found = run.output.find(warning, at);
        EXPECT_NE(found, std::string::npos) << warning << "\n" << run.output;
        // A warning that is not found leaves the position alone, so the later ones are still
        // looked for from the last match and one gap gives one failure.
        if (found != std::string::npos)
            at = found;
    }
    // Bad values are replaced, not clamped to the nearest limit: numBounces -1 becomes 3 and
    // friction 11 becomes 0.2. The spin of 50 becomes 19, one below the maxSpinSpeed of 20.
    for (const char* line :
         {"bounces 3 0", "life 3 0", "spin 19", "friction 0.2", "shape 1", "frozen", "done"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // VorlithBoulder sets only its shape, mass and integration, so it is the default dragForce
    // that draws this warning.
    EXPECT_NE(run.output.find("RigidShapeData::preload: dragForce must be at least 0.01"), std::string::npos)
        << run.output;
    // The count includes two entries besides the written arguments, so freezeSim() counts as 2 and
    // freezeSim(true) as 3. The bad call does not stop the script, which still prints "done".
    EXPECT_NE(run.output.find(
                  "RigidShape::freezeSim - wrong number of arguments (got 2, expected min 3 and max 3)."),
              std::string::npos)
        << run.output;
    EXPECT_NE(
        run.output.find("usage: @brief Enables or disables the physics simulation on the RigidShape object."),
        std::string::npos)
        << run.output;
    std::filesystem::remove_all(folder);
}
