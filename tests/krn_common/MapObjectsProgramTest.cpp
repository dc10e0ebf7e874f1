// The map's doors and character markers as a level script reaches them in
// the program itself: "vorlith run.cs" in a folder with its own character
// database, creature type and unit shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

// Runs the built program on a folder made for the test and judges it from outside, by its exit
// status and the lines it printed. A script that stops half way shows up as missing lines, so each
// check prints the whole output with the line it looked for.
TEST(MapObjectsProgram, AScriptUsesADoorByNameAndSpawnsAMarkersCharacter)
{
    const fs::path folder = test::freshFolder("vorlith_map_objects");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    // The database holds the one character with id 3, the id the marker names in its dbID field.
    const std::string database = test::namedCharacterDatabaseBytes({{3, "Mira"}});
    ASSERT_FALSE(database.empty());
    {
        // The inner block closes the stream, and so writes the file out, before the program is
        // started. Binary mode keeps the bytes free of line-end conversion.
        std::ofstream out(scripts / "chars.dat", std::ios::binary);
        out << database;
    }
    // The printed lines follow from the order of the calls. The door is opened, then locked, and
    // toggle() may still close it, since a lock only refuses opening: "door 0 1 Steel". The first
    // createByCharMarker() makes character 7, found as sc7. The second meets an id in use, so it
    // returns 0 and logs the warning.
    test::writeFile(scripts / "run.cs",
                    "addCharactersDbPath(\"scripts/chars.dat\");\n"
                    "addCreatureType(0, \"Human\", \"ProgUnitData\");\n"
                    "datablock RTSUnitData(ProgUnitData) { shapeFile = \"./art/body.dts\"; };\n"
                    "datablock MapDoorQelData(ProgDoorData) { category = \"Doors\"; };\n"
                    "datablock CharMarkerData(ProgMarkerData) { category = \"Markers\"; };\n"
                    "new ScriptObject(theLevelInfo) { qel_w = 10; qel_h = 10; qel_z = 1; };\n"
                    "new SimGroup(MissionCleanup);\n"
                    "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"t.mis\"; }; };\n"
                    "$Server::MissionFile = \"levels/t.mis\";\n"
                    "connectQelGame();\n"
                    "new MapDoorQel(Door1) { dataBlock = ProgDoorData; position = \"0.5 0.5 0\";\n"
                    "   tiles = \"5,5,0;\"; tilesOpenState = \"6,5,0;\"; };\n"
                    "Door1.open();\n"
                    "echo(\"opened \" @ Door1.open);\n"
                    "Door1.lock();\n"
                    "Door1.toggle();\n"
                    "Door1.lockMetal = \"steel\";\n"
                    "echo(\"door \" @ Door1.open SPC Door1.doorLocked SPC Door1.lockMetal);\n"
                    "new CharMarker(M1) { dataBlock = ProgMarkerData; position = \"1.5 1.5 0\";\n"
                    "   dbID = 3; gameID = 7; };\n"
                    "echo(\"spawned \" @ createByCharMarker(\"M1\"));\n"
                    "echo(\"unit \" @ isObject(\"sc7\"));\n"
                    "echo(\"again \" @ createByCharMarker(\"M1\"));\n"
                    "quit();\n");
    // The dummy video driver lets SDL start on a machine without a display.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The last entry is a single line of output; the compiler joins its three adjacent strings.
    for (const char* line : {"opened 1", "door 0 1 Steel", "spawned 1", "unit 1", "again 0",
                             "Warning: CGC::createCharacter() - charID is busy or incorrect, skipping this "
                             "character: name=unset, "
                             "id=7."})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}

TEST(MapObjectsProgram, AScriptMakesAVolumeAndATeleporter)
{
    const fs::path folder = test::freshFolder("vorlith_volumes");
    const fs::path scripts = folder / "scripts";
    // "Chest" is not among the cursors listed at the top, yet the field keeps it: only setCursor()
    // checks the name. That call ignores case and stores the listed spelling, and for "Aim" it
    // logs a warning. In the teleporter's tiles the empty entry between two ';' is accepted, while
    // "3,4;" lacks a number and is reported; the text itself stays in the field as written.
    test::writeFile(scripts / "run.cs",
                    "$krnCursor[0] = \"Default\";\n"
                    "$krnCursor[1] = \"Default Highlighted\";\n"
                    "datablock TriggerData(ProgVolumeData) {};\n"
                    "new VirtualObjectCollision(Crate1) { dataBlock = ProgVolumeData; cursor = \"Chest\";\n"
                    "   cursorText = \"Old crate\"; interactDistance = 3; script = \"echo(\\\"used\\\");\"; };\n"
                    "echo(\"volume \" @ Crate1.cursor SPC Crate1.interactDistance SPC Crate1.active SPC "
                    "Crate1.getCursorTextID());\n"
                    "Crate1.setCursor(\"default highlighted\");\n"
                    "echo(\"cursor \" @ Crate1.cursor);\n"
                    "Crate1.setCursor(\"Aim\");\n"
                    "new MapTeleporter(Gate1) { dataBlock = ProgVolumeData; srcTiles = \"3,4,0;;5,6,1\";\n"
                    "   destTiles = \"3,4;\"; };\n"
                    "echo(\"teleporter \" @ Gate1.srcTiles @ \"|\" @ Gate1.destTiles @ \"|\" @ Gate1.enabled);\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The volume was given a cursorText but no text id, so its id prints as 0; active and enabled
    // print as 1 without having been set.
    for (const char* line : {"volume Chest 3 1 0", "cursor Default Highlighted",
                             "Warning: cVirtualObjectCollisionsetCursor - cursor Aim not found.",
                             "Warning: MapTeleporter::parseTiles - wrong number of coords per tile!",
                             "teleporter 3,4,0;;5,6,1|3,4;|1"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
