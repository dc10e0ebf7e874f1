// The player actions and cheats as a new player's console reaches them in
// the built program, its server and client joined by a local connection:
// the player character's tile, the party immortality switch read from its
// text, the full hit points and the combat button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qv/character/character.h"
#include "support/characterDatabaseFile.h"
#include "support/localClientScript.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace vorlith_player_actions_test
{
// Builds a small game folder with a body shape, a one-character database and a script, then runs
// the program on it. The script sets up a local server and client, places the hero through a
// marker, waits for his body to reach the client and only then uses the actions. Each result is
// echoed, and the test compares those lines.
TEST(VorlithPlayerActions, PositionSwitchesAndTheCombatButton)
{
    const fs::path folder = test::freshFolder("vorlith_player_actions");
    const fs::path scripts = folder / "scripts";
    // The script's datablock names ./art/body.dts relative to run.cs, so the shape has to lie
    // under scripts before the program starts.
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    // The hero needs more than 6 hit points when full, since two of the five hits below take 3
    // each; the script's "full" line checks this.
    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxApMod(10);
    hero.setMaxHpMod(20);
    // The key 1 is the dbID that the script's marker uses to find this character.
    const std::string database = test::characterDatabaseBytes({{1, &hero}});
    ASSERT_FALSE(database.empty());
    {
        // The inner block closes the stream, so the whole database is on disk before the program
        // reads it; binary mode keeps its bytes unchanged.
        std::ofstream out(scripts / "chars.dat", std::ios::binary);
        out << database;
    }
    // Tile (x, y) of the 50 x 50 map is the world point (x - 24.5, y - 24.5).
    test::writeFile(
        scripts / "run.cs",
        "addCharactersDbPath(\"scripts/chars.dat\");\n"
        "addCreatureType(0, \"Human\", \"ActUnitData\");\n"
        "datablock RTSUnitData(ActUnitData) { shapeFile = \"./art/body.dts\"; };\n"
        "datablock CharMarkerData(ActMarkerData) { category = \"Markers\"; };\n"
        "new ScriptObject(theLevelInfo) { qel_w = 50; qel_h = 50; qel_z = 1; };\n"
        "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"act.mis\"; }; };\n"
        "new SimGroup(MissionCleanup);\n"
        "connectQelGame();\n"
        + std::string(test::kLocalClientScript) +
        "schedule(50, 0, \"setUp\");\n"
        "function setUp() {\n"
        "   new CharMarker(ActHeroMarker) { dataBlock = ActMarkerData; position = \"-12.5 15.5 0\";\n"
        "      dbID = 1; gameID = 1; };\n"
        "   createByCharMarker(\"ActHeroMarker\");\n"
        "   apmsSetPC(1);\n"
        "   $Qel::NoAutoSave = 1;\n"
        "   startQelGameplay();\n"
        "   schedule(100, 0, \"waitForBody\", 0);\n"
        "}\n"
        "function waitForBody(%tries) {\n"
        "   if (ClientGroup.getObject(0).getGhostID(sc1.getId()) == -1 && %tries < 200)\n"
        "      return schedule(100, 0, \"waitForBody\", %tries + 1);\n"
        "   schedule(200, 0, \"act\");\n"
        "}\n"
        "function hit(%switch) {\n"
        "   if (%switch $= \"none\") cheatImmortal(); else cheatImmortal(%switch);\n"
        "   trapOnHit(3);\n"
        "   echo(\"lost \" @ %switch @ \" \" @ ($full - dlgGetCharacterHP()));\n"
        "}\n"
        "function act() {\n"
        "   echo(\"pos \" @ apmsGetPcPosition());\n"
        "   cheatHP();\n"
        "   $full = dlgGetCharacterHP();\n"
        "   echo(\"full \" @ ($full == dlgGetMaxHP() && $full > 6));\n"
        "   hit(\"none\"); hit(\"false\"); hit(\"TRUE\"); hit(\"0\"); hit(2);\n"
        "   apmsToggleCombat();\n"
        "   echo(\"combat \" @ isInCombat());\n"
        "   quit();\n"
        "}\n");
    // waitForBody polls every 100 ms for up to 200 tries, about 20 seconds, then goes on to act()
    // regardless, so a body that never arrives shows up as wrong or absent lines instead of an
    // endless run.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The marker at (-12.5, 15.5) gives tile (-12.5 + 24.5, 15.5 + 24.5) = (12, 40). Losses are
    // counted from $full and add up over the hits: no argument switches immortality on (0 lost),
    // "false" off (3), "TRUE" on (still 3), "0" off (6) and 2 on (still 6).
    for (const char* line : {"pos 12 40", "full 1", "lost none 0", "lost false 3", "lost TRUE 3", "lost 0 6",
                             "lost 2 6", "combat 1"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
} // namespace vorlith_player_actions_test
