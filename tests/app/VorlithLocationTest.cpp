// A location as a modder's level script enters and plays it in the program
// itself: "vorlith run.cs" with a world, spawn spheres, a player character
// and a trigger whose command waits for play to start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace
{
namespace fs = std::filesystem;

// The test builds a game folder, runs the program once on a generated script and judges it by exit
// status and printed lines alone. The script defines its callbacks before connectQelGame(), so
// they exist when the location is entered.
TEST(VorlithLocation, ALevelScriptEntersPlaysAndLeavesALocation)
{
    const fs::path folder = test::freshFolder("vorlith_location");
    const fs::path scripts = folder / "scripts";
    // The unit datablock asks for ./art/body.dts, relative to run.cs, so the shape goes under
    // scripts/art. Without it the run would prove nothing, hence the assertion.
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    // Keys 3 and 4 match the dbID of Hero and Guard. The gameID values 7 and 8 are separate
    // numbers, and the expected "pc 7" is Hero's gameID.
    const std::string database = test::namedCharacterDatabaseBytes({{3, "Mira"}, {4, "Tam"}});
    ASSERT_FALSE(database.empty());
    {
        // The inner block closes the stream, so the bytes are on disk before the program starts.
        std::ofstream out(scripts / "chars.dat", std::ios::binary);
        out << database;
    }
    // The gate's box spans 0 to 3 in x and y and -1 to 2 in z. Hero at (1.5, 1.5, 0) stands inside
    // it from the start, while Guard at x = -2.5 is outside.
    test::writeFile(
        scripts / "run.cs",
        "addCharactersDbPath(\"scripts/chars.dat\");\n"
        "addCreatureType(0, \"Human\", \"ProgUnitData\");\n"
        "datablock RTSUnitData(ProgUnitData) { shapeFile = \"./art/body.dts\"; };\n"
        "datablock CharMarkerData(ProgMarkerData) { category = \"Markers\"; };\n"
        "datablock MissionMarkerData(ProgSphereData) {};\n"
        "datablock TriggerData(ProgTriggerData) {};\n"
        "datablock CameraKRNData(ProgCameraData) {};\n"
        "new CameraKRN(ProgCamera) { dataBlock = ProgCameraData; };\n"
        "new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 12; qel_z = 2; };\n"
        "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"t.mis\"; }; };\n"
        "$Server::MissionFile = \"levels/t.mis\";\n"
        "new SimGroup(MissionCleanup);\n"
        "function onInitLocation() { echo(\"first visit\"); }\n"
        "function onGameplayStart() { echo(\"play starts\"); }\n"
        "function onLeaveLocation() { echo(\"leaving\"); }\n"
        "function updateButtons(%c) {}\n"
        "function execCampaignFiles() {}\n"
        "$Qel::NoAutoSave = true;\n"
        "new CharMarker(Hero) { dataBlock = ProgMarkerData; position = \"1.5 1.5 0\"; dbID = 3; gameID = 7;"
        " isPC = true; };\n"
        "new CharMarker(Guard) { dataBlock = ProgMarkerData; position = \"-2.5 1.5 0\"; dbID = 4; gameID = "
        "8; };\n"
        "new Trigger(Gate) { dataBlock = ProgTriggerData; position = \"0 0 -1\";"
        " polyhedron = \"0 0 0 3 0 0 0 3 0 0 0 3\"; enterCommand = \"echo(\\\"gate entered\\\");\"; };\n"
        "connectQelGame();\n"
        "echo(\"pc \" @ getPcCharID() @ \" controlled \" @ getControlledCharID());\n"
        "startQelGameplay();\n"
        "disconnectQelGame();\n"
        "echo(\"pc after \" @ isPcCreated());\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"Test: CGC::startGame - begin.", "first visit", "Test: CGC::startGame - end.",
                             "pc 7 controlled 7", "play starts", "gate entered", "leaving", "pc after 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // Hero needs no move to enter, so only the wait for play puts the gate's line second. A
    // missing text gives npos, the largest value, so the loop above must establish that both lines
    // exist.
    EXPECT_LT(output.find("play starts"), output.find("gate entered")) << "the gate waited for play";
    EXPECT_EQ(output.find("Fatal"), std::string::npos) << output;
    fs::remove_all(folder);
}
} // namespace
