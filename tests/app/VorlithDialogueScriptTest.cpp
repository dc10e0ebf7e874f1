// A dialogue's script as a new player's game runs it in the built program:
// "vorlith run.cs" creates a character facing east, gives it an item, takes
// it into the player's party and asks the party and the item count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qv/character/character.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemFixtures.h"
#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace vorlith_dialogue_script_test
{
// The script text below spells this id out as 41 in dlgAddItem and dlgGetItemsCount, so a new
// value here has to be carried into those two calls as well.
constexpr std::uint32_t kAmulet = 41;

// An ofstream makes no folders, so the parent is created first; binary mode keeps the bytes
// exactly as the fixtures built them.
void writeDialogueBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(VorlithDialogueScript, ACreatedCharacterJoinsThePartyWithItsItem)
{
    const fs::path folder = test::freshFolder("vorlith_dialogue_script");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    writeDialogueBytes(scripts / "items.dat", test::itemsFile({test::makeItemInfo(std::int32_t(kAmulet))}));

    // The keys given to characterDatabaseBytes are what the script refers to later: the marker's
    // dbID = 1 matches Hero's key, and the 2 passed to dlgCreateCharacter matches Stranger's.
    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    CCharacter stranger;
    stranger.setName("Stranger");
    stranger.setHP(15);
    const std::string database = test::characterDatabaseBytes({{1, &hero}, {2, &stranger}});
    ASSERT_FALSE(database.empty());
    writeDialogueBytes(scripts / "chars.dat", database);

    // The work runs in two scheduled steps: setUp after 50 ms, then talk 100 ms after setUp has
    // started the gameplay. quit() stands at the end of talk, so the run lasts until both lines
    // are echoed. The database paths start from the run folder, while "./art/body.dts" matches the
    // shape written beside the script.
    test::writeFile(
        scripts / "run.cs",
        "addItemsDbPath(\"scripts/items.dat\");\n"
        "addCharactersDbPath(\"scripts/chars.dat\");\n"
        "addCreatureType(0, \"Human\", \"DlgUnitData\");\n"
        "datablock RTSUnitData(DlgUnitData) { shapeFile = \"./art/body.dts\"; };\n"
        "datablock CharMarkerData(DlgMarkerData) { category = \"Markers\"; };\n"
        "new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };\n"
        "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"talk.mis\"; }; };\n"
        "new SimGroup(MissionCleanup);\n"
        "connectQelGame();\n"
        "schedule(50, 0, \"setUp\");\n"
        "function setUp() {\n"
        "   new CharMarker(DlgHeroMarker) { dataBlock = DlgMarkerData; position = \"-4.5 -4.5 0\";\n"
        "      dbID = 1; gameID = 1; };\n"
        "   createByCharMarker(\"DlgHeroMarker\");\n"
        "   apmsSetPC(1);\n"
        "   addParty(\"PC_party\", 0);\n"
        "   addCharToParty(1, \"PC_party\", \"fighter\");\n"
        "   $Qel::NoAutoSave = 1;\n"
        "   startQelGameplay();\n"
        "   schedule(100, 0, \"talk\");\n"
        "}\n"
        "function talk() {\n"
        "   dlgCreateCharacter(\"Stranger of the long road beyond the hills\", 2, 7, 5, 6, 0, \"E\");\n"
        "   dlgAddItem(41, 3, 7);\n"
        "   dlgJoinPcParty(7);\n"
        "   echo(\"party \" @ getPcPartyCharIDs());\n"
        "   echo(\"count \" @ dlgGetItemsCount(41, 7));\n"
        "   quit();\n"
        "}\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The 1 is the character setUp put in the party and the 7 is the game id given to
    // dlgCreateCharacter; 3 is the amount dlgAddItem handed to character 7.
    for (const char* line : {"party 1 7", "count 3"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // A failed EXPECT does not return, so the folder is removed then too; a failed ASSERT above
    // returns before this line.
    fs::remove_all(folder);
}
} // namespace vorlith_dialogue_script_test
