// A fight as a new player meets it in the built program: "vorlith run.cs"
// with its own characters, spear and attack table starts combat with the
// combat button and walks the player character past a hostile spearman.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "qv/character/character.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemFixtures.h"
#include "support/characterDatabaseFile.h"
#include "support/gridFile.h"
#include "support/localClientScript.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::uint32_t kSpear = 40;

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
} // namespace

TEST(VorlithInterrupt, AWalkPastASpearStopsWhereItIsInterrupted)
{
    const fs::path folder = test::freshFolder("vorlith_interrupt");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));

    InvItemInfo spear = test::makeItemInfo(std::int32_t(kSpear), ItemType::Weapon);
    spear.weaponClass = 4;
    spear.range = 2;
    spear.allowedAttacks = 1;
    spear.passiveChance = 100;
    writeBytes(scripts / "items.dat", test::itemsFile({spear}));

    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    // The level has no stat tables, so the hero's turn's action points are
    // its modifier: enough for the whole walk.
    hero.setMaxApMod(20);
    CCharacter guard;
    guard.setName("Guard");
    guard.setHP(20);
    guard.getEquipment()[6] = CInvItem(kSpear, 1);
    const std::string database = test::characterDatabaseBytes({{1, &hero}, {2, &guard}});
    ASSERT_FALSE(database.empty());
    writeBytes(scripts / "chars.dat", database);
    writeBytes(folder / "levels" / "fight.grid", test::flatGridBytes(20, 20));

    // Tile (x, y) of the 20 x 20 map is the world point (x - 9.5, y - 9.5).
    test::writeFile(
        scripts / "run.cs",
        "addItemsDbPath(\"scripts/items.dat\");\n"
        "new AttackConstructor(SpearThrust) { nameIndex = 1; tags = \"interrupt\"; };\n"
        "addCharactersDbPath(\"scripts/chars.dat\");\n"
        "addCreatureType(0, \"Human\", \"ProgUnitData\");\n"
        "datablock RTSUnitData(ProgUnitData) { shapeFile = \"./art/body.dts\"; };\n"
        "datablock CharMarkerData(ProgMarkerData) { category = \"Markers\"; };\n"
        "new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };\n"
        "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"fight.mis\"; }; };\n"
        "$Server::MissionFile = \"levels/fight.mis\";\n"
        "new SimGroup(MissionCleanup);\n"
        "connectQelGame();\n"
        "new ScriptObject(KitBox);\n"
        "$activeTextBox = KitBox;\n"
        "function KitBox::addline(%this, %text) { echo(\"box\" @ %text); $interrupted = true; }\n"
        "$msg_npc_interrupts_pc0 = \"The guard's spear stops you.\";\n"
        + std::string(test::kLocalClientScript) +
        "schedule(50, 0, \"setUp\");\n"
        "function setUp() {\n"
        "   new CharMarker(HeroMarker) { dataBlock = ProgMarkerData; position = \"-4.5 -4.5 0\";\n"
        "      dbID = 1; gameID = 1; };\n"
        "   new CharMarker(GuardMarker) { dataBlock = ProgMarkerData; position = \"-4.5 -0.5 0\";\n"
        "      dbID = 2; gameID = 2; };\n"
        "   echo(\"spawned \" @ createByCharMarker(\"HeroMarker\") SPC "
        "createByCharMarker(\"GuardMarker\"));\n"
        "   apmsSetPC(1);\n"
        "   addParty(\"Guards\", 0);\n"
        "   addCharToParty(2, \"Guards\", \"fighter\");\n"
        "   addEnemyToParty(1, \"Guards\");\n"
        "   $Qel::NoAutoSave = 1;\n"
        "   startQelGameplay();\n"
        // Every wait from here on is a span of game time; a game clock four
        // times the wall's (set once play has started, which sets it to one)
        // runs the same steps sooner. The bounds on the polls count four
        // times the tries, so they last as long on the wall.
        "   $timeScale = 4;\n"
        "   schedule(100, 0, \"waitForBodies\", 0);\n"
        "}\n"
        // Both bodies must have reached the client: the client units run
        // the combat steps.
        "function onClient(%body) {\n"
        "   %ghost = ClientGroup.getObject(0).getGhostID(%body.getId());\n"
        "   return %ghost != -1 && ServerConnection.resolveGhostID(%ghost) > 0;\n"
        "}\n"
        "function waitForBodies(%tries) {\n"
        "   if (!(onClient(sc1) && onClient(sc2)) && %tries < 800)\n"
        "      return schedule(100, 0, \"waitForBodies\", %tries + 1);\n"
        "   schedule(500, 0, \"fight\");\n"
        "}\n"
        "function fight() {\n"
        "   apmsToggleCombat();\n"
        "   forceToCombat(2);\n"
        "   echo(\"combat \" @ isInCombat());\n"
        "   schedule(1000, 0, \"walk\");\n"
        "}\n"
        "function walk() {\n"
        "   apmsPcGoToPosition(-4.5, 2.5);\n"
        "   schedule(100, 0, \"waitForInterrupt\", 0);\n"
        "}\n"
        // The order is refused until the hero's turn has begun, which a
        // loaded machine may take longer than a second to reach: while he
        // still stands on his first tile, the order is given again.
        "function waitForInterrupt(%tries) {\n"
        "   if (!$interrupted && %tries < 800) {\n"
        "      if (%tries % 10 == 9 && worldToGridCoord(sc1.getPosition()) $= \"5 5\")\n"
        "         apmsPcGoToPosition(-4.5, 2.5);\n"
        "      return schedule(100, 0, \"waitForInterrupt\", %tries + 1);\n"
        "   }\n"
        "   schedule(1000, 0, \"finish\");\n"
        "}\n"
        "function finish() {\n"
        "   echo(\"hero at \" @ worldToGridCoord(sc1.getPosition()));\n"
        "   quit();\n"
        "}\n");
    // The straight walk would meet the spear at (5, 7); the walk steers
    // round that tile onto an equally long path and is interrupted at (6, 8),
    // where every way round costs more.
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"spawned 1 1", "combat 1", "box - The guard's spear stops you.", "hero at 6 8"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
