// A move order planned through a closed door, as a level script gives it in
// the program itself: "vorlith run.cs" on a flat 16 x 16 level split by a
// wall whose one gap holds a door, with a character standing west of it.
// The order is a civil AI command, which the AI step runs on the client's
// body of a character with a civil behaviour, once play has started.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/characterDatabaseFile.h"
#include "support/gridFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

TEST(MovePathProgram, AUnitSentBehindAClosedDoorOpensItAndWalksThrough)
{
    const test::TempFolder folder(test::freshFolder("vorlith_move_path"), test::TempFolder::KeptIfFailed);
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    const std::string database = test::namedCharacterDatabaseBytes({{3, "Mira"}});
    ASSERT_FALSE(database.empty());
    test::writeFile(scripts / "chars.dat", database);
    test::writeFile(folder / "levels/move.grid", test::flatGridBytes(16, 16));
    // Tile x spans world x from x - 8 to x - 7: the wall is tile column 8
    // (world 0..1), the door its tile (8, 8); the character starts on tile
    // (4, 8) and is sent to tile (12, 8), four tiles behind the door.
    test::writeFile(scripts / "run.cs",
                    "addCharactersDbPath(\"scripts/chars.dat\");\n"
                    "addCreatureType(0, \"Human\", \"ProgUnitData\");\n"
                    "datablock RTSUnitData(ProgUnitData) { shapeFile = \"./art/body.dts\"; };\n"
                    "datablock MapDoorQelData(ProgDoorData) { category = \"Doors\"; };\n"
                    "datablock CharMarkerData(ProgMarkerData) { category = \"Markers\"; };\n"
                    "new ScriptObject(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; };\n"
                    "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"move.mis\"; }; };\n"
                    "$Server::MissionFile = \"levels/move.mis\";\n"
                    "new SimGroup(MissionCleanup);\n"
                    "connectQelGame();\n"
                    "for (%y = 0; %y < 16; %y++)\n"
                    "   if (%y != 8)\n"
                    "      setPassability(8, %y, 0, false);\n"
                    "new MapDoorQel(Door1) { dataBlock = ProgDoorData; position = \"0.5 0.5 0\";\n"
                    "   tiles = \"8,8,0;\"; tilesOpenState = \"9,9,0;\"; };\n"
                    "echo(\"closed \" @ !Door1.open);\n"
                    "function GameConnection::onDataBlocksDone(%this, %sequence)\n"
                    "{ if (%this != ServerConnection.getId()) %this.activateGhosting(); }\n"
                    "%client = new GameConnection(ServerConnection);\n"
                    "echo(\"connect '\" @ %client.connectLocal() @ \"'\");\n"
                    "ClientGroup.getObject(0).transmitDataBlocks(1);\n"
                    "// A civil behaviour with nothing to do of its own: the order is all.\n"
                    "function miraAi() {}\n"
                    "function miraAiOnSignal(%signal, %param) {}\n"
                    "new CharMarker(M1) { dataBlock = ProgMarkerData; position = \"-3.5 0.5 0\";\n"
                    "   dbID = 3; gameID = 7; civilAI = \"mira\"; };\n"
                    "echo(\"spawned \" @ createByCharMarker(\"M1\"));\n"
                    "$Qel::NoAutoSave = 1;\n"
                    "startQelGameplay();\n"
                    "sc7.addAiCommand(\"TypeMove\", \"4.5 0.5 0\");\n"
                    "$waited = 0;\n"
                    "function report()\n"
                    "{\n"
                    "   $waited++;\n"
                    "   if (getWord(sc7.getPosition(), 0) < 3.5 && $waited < 60)\n"
                    "   {\n"
                    "      schedule(250, 0, report);\n"
                    "      return;\n"
                    "   }\n"
                    "   echo(\"door \" @ Door1.open);\n"
                    "   echo(\"at \" @ sc7.getPosition());\n"
                    "   quit();\n"
                    "}\n"
                    "schedule(250, 0, report);\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"closed 1", "spawned 1", "connect ''", "door 1"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    const std::size_t at = output.find("\nat ");
    ASSERT_NE(at, std::string::npos) << output;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + at + 4, "%f %f %f", &x, &y, &z), 3) << output;
    // Behind the door, on the target's row.
    EXPECT_GT(x, 1.0f) << output;
    EXPECT_NEAR(y, 0.5f, 0.5f) << output;
}
