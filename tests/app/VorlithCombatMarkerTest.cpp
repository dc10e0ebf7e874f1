// The combat tile marker and the projectile datablock's ballistic switch as
// a script meets them in the running program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qv/character/character.h"
#include "support/characterDatabaseFile.h"
#include "support/gridFile.h"
#include "support/localClientScript.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

// One run covers both subjects. A marker made without a datablock does not become an object, so
// isObject answers 0 for NoTile, yet the script carries on to quit() and the status is still 0.
TEST(VorlithCombatMarker, AScriptMakesMarkersOnlyWithAShapeDatablock)
{
    const fs::path folder = test::freshFolder("vorlith_combat_marker");
    const fs::path scripts = folder / "scripts";
    // The script in scripts/ names the shape "./art/tile.dts", which is relative to the script, so
    // the file has to lie under scripts/art. Without it MarkerTile has no shape to load, hence the
    // ASSERT.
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
    // RunBolt leaves isBallistic unset and reads 0, so the switch is off by default. The box is
    // printed as its lowest and then its highest corner: one unit along x and y, 0.2 high, centred
    // on the marker.
    for (const char* line :
         {"ballistic 1 0", "marker 1 CombatMarker", "box -0.5 -0.5 -0.1 0.5 0.5 0.1", "without 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}

// The script runs as a chain of scheduled steps, because ghosts reach the client and turns change
// only as the program keeps running: setUp, waitForMarkers, fight, waitForCompanion, stop. Each
// wait polls every 100 ms and gives up after 800 tries, about 80 seconds; it then goes on, so a
// failure shows as a wrong or missing line and not as a hang. waitForMarkers resets its count
// before each new search, or markers found earlier would be counted twice.
TEST(VorlithCombatMarker, TheActiveMarkerShowsOnTheClientAndMovesWithTheTurn)
{
    const fs::path folder = test::freshFolder("vorlith_combat_marker_turn");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    // The tile's mesh is the one the marker re-textures.
    std::unique_ptr<TSShape> tile = test::makeSampleShape();
    // The rename must come before the shape is turned into bytes. It relies on the sample shape
    // keeping the mesh's name at index 3 of its name table.
    tile->names[3] = "obj_";
    const std::vector<std::uint8_t> tileBytes = test::writeShapeBytes(*tile);
    // The string is built from a range and not from a C string, so zero bytes in the shape do not
    // cut it short.
    test::writeFile(scripts / "art/tile.dts", std::string(tileBytes.begin(), tileBytes.end()));

    // The hero acts first, then his companion; the bandit last.
    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    // The script's getInitiative returns skill 1, so the levels 9, 5 and 1 alone set the order of
    // turns: hero, companion, bandit. Changing a level so that this order changes breaks the lines
    // expected below.
    hero.getSkillEntry(1)->level = 9;
    CCharacter companion;
    companion.setName("Companion");
    companion.setHP(20);
    companion.getSkillEntry(1)->level = 5;
    CCharacter bandit;
    bandit.setName("Bandit");
    bandit.setHP(20);
    bandit.getSkillEntry(1)->level = 1;
    // The ids 1, 2 and 3 are used throughout the script: as dbID and gameID, in the unit names
    // "sc1" to "sc3", and as the index of $marker. The last use holds only while the units are
    // spawned in the order of their ids, since markers are numbered as they are found.
    const std::string database = test::characterDatabaseBytes({{1, &hero}, {2, &companion}, {3, &bandit}});
    ASSERT_FALSE(database.empty());
    // Unlike the "./art" paths, the script gives this one as "scripts/chars.dat", counted from the
    // run's folder.
    test::writeFile(scripts / "chars.dat", database);
    // The size must agree with qel_w and qel_h in the script, and the name with the mission
    // "levels/fight.mis". By the formula below, the hero at (-4.5, -4.5) stands on tile (5, 5),
    // the companion on (5, 7) and the bandit on (9, 5).
    test::writeFile(folder / "levels" / "fight.grid", test::flatGridBytes(20, 20));

    // Tile (x, y) of the 20 x 20 map is the world point (x - 9.5, y - 9.5).
    // Each check prints whether the ghost of the hero's, the companion's and
    // the bandit's marker draws.
    test::writeFile(
        scripts / "run.cs",
        "function getInitiative() { return $calc_initiative::skills[1]; }\n"
        "$pref::KRN::characterMarkers = 1;\n"
        "addCharactersDbPath(\"scripts/chars.dat\");\n"
        "addCreatureType(0, \"Human\", \"ProgUnitData\");\n"
        "datablock RTSUnitData(ProgUnitData) { shapeFile = \"./art/body.dts\"; };\n"
        "datablock StaticShapeData(MarkerTile) { shapeFile = \"./art/tile.dts\"; };\n"
        "datablock CharMarkerData(ProgMarkerData) { category = \"Markers\"; };\n"
        "datablock CameraKRNData(ProgCameraData) {};\n"
        "new CameraKRN(ProgCamera) { dataBlock = ProgCameraData; };\n"
        "new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };\n"
        "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"fight.mis\"; }; };\n"
        "$Server::MissionFile = \"levels/fight.mis\";\n"
        "new SimGroup(MissionCleanup);\n"
        "connectQelGame();\n"
        + std::string(test::kLocalClientScript) +
        "schedule(50, 0, \"setUp\");\n"
        "function place(%name, %position, %id) {\n"
        "   new CharMarker(%name) { dataBlock = ProgMarkerData; position = %position; dbID = %id; gameID = %id; };\n"
        "   return createByCharMarker(%name);\n"
        "}\n"
        "function setUp() {\n"
        "   echo(\"spawned \" @ place(\"HeroAt\", \"-4.5 -4.5 0\", 1) SPC place(\"CompanionAt\", \"-4.5 -2.5 0\", 2)"
        " SPC place(\"BanditAt\", \"-0.5 -4.5 0\", 3));\n"
        "   apmsSetPC(1);\n"
        "   addParty(\"PC_party\", 0);\n"
        "   addCharToParty(1, \"PC_party\", \"fighter\");\n"
        "   addCharToParty(2, \"PC_party\", \"fighter\");\n"
        "   addParty(\"Bandits\", 0);\n"
        "   addCharToParty(3, \"Bandits\", \"fighter\");\n"
        "   addEnemyParty(\"Bandits\", \"PC_party\");\n"
        "   addEnemyParty(\"PC_party\", \"Bandits\");\n"
        "   $Qel::NoAutoSave = 1;\n"
        "   startQelGameplay();\n"
        "   schedule(100, 0, \"waitForMarkers\", 0);\n"
        "}\n"
        // The server's combat markers in the order of their units' spawns:
        // the hero's, the companion's, the bandit's.
        "function findMarkers(%group) {\n"
        "   for (%i = 0; %i < %group.getCount(); %i++) {\n"
        "      %o = %group.getObject(%i);\n"
        "      if (%o.getClassName() $= \"CombatMarker\" && !%o.isClientObject())\n"
        "         $marker[$markers++] = %o;\n"
        "      else if (isMemberOfClass(%o.getClassName(), \"SimGroup\"))\n"
        "         findMarkers(%o);\n"
        "   }\n"
        "}\n"
        // The client's copy of a character's marker.
        "function ghostOf(%id) {\n"
        "   %ghost = ClientGroup.getObject(0).getGhostID($marker[%id]);\n"
        "   return %ghost == -1 ? 0 : ServerConnection.resolveGhostID(%ghost);\n"
        "}\n"
        "function drawn(%id) { %g = ghostOf(%id); return %g > 0 && %g.isRenderEnabled; }\n"
        "function check(%when) { echo(%when SPC drawn(1) SPC drawn(2) SPC drawn(3)); }\n"
        // A shown marker is brought under its unit as the client draws.
        "function under(%id) {\n"
        "   return worldToGridCoord(ghostOf(%id).getPosition()) $= worldToGridCoord((\"sc\" @ %id).getPosition());\n"
        "}\n"
        "function waitUnder(%id, %tries, %then) {\n"
        "   if (!under(%id) && %tries < 800)\n"
        "      return schedule(100, 0, \"waitUnder\", %id, %tries + 1, %then);\n"
        "   echo(\"marker \" @ %id @ \" under its unit \" @ under(%id));\n"
        "   schedule(100, 0, %then, 0);\n"
        "}\n"
        "function waitForMarkers(%tries) {\n"
        "   if ($markers != 3) {\n"
        "      $markers = 0;\n"
        "      findMarkers(RootGroup);\n"
        "   }\n"
        "   if (!($markers == 3 && ghostOf(1) > 0 && ghostOf(2) > 0 && ghostOf(3) > 0) && %tries < 800)\n"
        "      return schedule(100, 0, \"waitForMarkers\", %tries + 1);\n"
        "   schedule(500, 0, \"fight\");\n"
        "}\n"
        "function fight() {\n"
        "   check(\"before\");\n"
        "   apmsToggleCombat();\n"
        "   forceToCombat(3);\n"
        "   echo(\"combat \" @ isInCombat());\n"
        "   check(\"start\");\n"
        "   waitUnder(1, 0, \"waitForCompanion\");\n"
        "}\n"
        // The combat button ends the hero's turn once it has begun (it is
        // refused before); his companion's begins.
        "function waitForCompanion(%tries) {\n"
        "   if (getControlledCharID() != 2 && isInCombat() && %tries < 800) {\n"
        "      apmsToggleCombat();\n"
        "      return schedule(100, 0, \"waitForCompanion\", %tries + 1);\n"
        "   }\n"
        "   check(\"companion\");\n"
        "   waitUnder(2, 0, \"stop\");\n"
        "}\n"
        "function stop() {\n"
        "   dlgStopCombat();\n"
        "   echo(\"combat \" @ isInCombat());\n"
        "   check(\"end\");\n"
        "   quit();\n"
        "}\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The three flags after a word stand for hero, companion and bandit, so "start 1 0 0" means
    // that only the hero's marker draws, and "companion 0 1 0" that it has passed to the
    // companion. In "marker 2 under its unit 1" the 2 is the id and the last 1 the answer. Each
    // line is looked for by itself, so their order is not checked.
    for (const char* line : {"spawned 1 1 1", "before 0 0 0", "combat 1", "start 1 0 0", "marker 1 under its unit 1",
                             "companion 0 1 0", "marker 2 under its unit 1", "combat 0", "end 0 0 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // The checks after the run are EXPECTs, so a missing line does not keep the folder from being
    // removed.
    fs::remove_all(folder);
}
