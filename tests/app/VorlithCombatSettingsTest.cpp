// A combat area as a level script meets it in the running program: made on
// a shape datablock, its tile text kept as written, a bad entry warned of.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

TEST(VorlithCombatSettings, AScriptMakesAnAreaAndHearsOfItsBadTile)
{
    const fs::path folder = test::freshFolder("vorlith_combat_settings");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/area.dts").string()));
    test::writeFile(scripts / "run.cs",
                    "datablock CombatSettingsData(AreaShape) { shapeFile = \"./art/area.dts\"; };\n"
                    "%a = new CombatSettings() { dataBlock = AreaShape; tiles = \"1,2;4,5,6\"; };\n"
                    "echo(\"area \" @ isObject(%a) SPC %a.getClassName());\n"
                    "echo(\"tiles \" @ %a.tiles);\n"
                    "%a.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"area 1 CombatSettings", "tiles 1,2;4,5,6",
                             "Warning: CombatSettings::parseTiles - name = <noname>, wrong number of coords per "
                             "tile!"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
