// The combat tile marker and the projectile datablock's ballistic switch as
// a script meets them in the running program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

TEST(VorlithCombatMarker, AScriptMakesMarkersOnlyWithAShapeDatablock)
{
    const fs::path folder = test::freshFolder("vorlith_combat_marker");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/tile.dts").string()));
    test::writeFile(scripts / "run.cs",
                    "datablock StaticShapeData(MarkerTile) { shapeFile = \"./art/tile.dts\"; };\n"
                    "datablock ProjectileData(RunArrow) { isBallistic = true; };\n"
                    "datablock ProjectileData(RunBolt) {};\n"
                    "echo(\"ballistic \" @ RunArrow.isBallistic SPC RunBolt.isBallistic);\n"
                    "%m = new CombatMarker(RunMarker) { dataBlock = MarkerTile; };\n"
                    "echo(\"marker \" @ isObject(RunMarker) SPC RunMarker.getClassName());\n"
                    "echo(\"box \" @ RunMarker.getObjectBox());\n"
                    "%n = new CombatMarker(NoTile) {};\n"
                    "echo(\"without \" @ isObject(NoTile));\n"
                    "RunMarker.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"ballistic 1 0", "marker 1 CombatMarker", "box -0.5 -0.5 -0.1 0.5 0.5 0.1", "without 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
