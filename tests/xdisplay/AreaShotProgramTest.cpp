// A fight as a player meets it on a virtual X display: the game started by
// its own main script on a flat 16 x 16 level of its own, the player's
// archer against raiders while guards hold the raiders' whirlwind fighter
// and a villager stands beside a raider. A left click on the raider's tile
// with the bow's arrow rain rains on the villager too, who joins the fight
// as the archer's enemy; the whirlwind fighter, facing three guards, swings
// its whirlwind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hudProgram.h"
#include "qv/character/character.h"
#include "qv/combat/battleFolder.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace area_shot_program_test
{
namespace fs = std::filesystem;

// Game ids, which are also the character records' database ids.
enum : std::int32_t
{
    Archer = 1,
    Whirler = 3,
    Raider = 4,
    Villager = 5,
    FirstGuard = 6,
};

// Items: the built sword and arrows, a bow shooting only the arrow rain
// and an axe with the plain blow and the whirlwind.
enum : std::uint32_t
{
    Sword = 2001,
    Bow = 2004,
    Arrows = 2005,
    RainBow = 2301,
    WhirlAxe = 2302,
};

// The game's own attacks are 0 to 13; the level adds these.
constexpr std::int32_t kWhirlwind = 14;
constexpr std::int32_t kArrowRain = 15;

// Tile (x, y) lies at world (x - 7.5, y - 7.5). The archer stands on
// (4, 9) and the raider five tiles east on (9, 9), the villager on the
// raider's south side; the whirlwind fighter on (9, 4) has a guard west,
// east and north of it.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo)
   {
      qel_w = 16;
      qel_h = 16;
      qel_z = 1;
      canvasClearColor = "20 24 40 255";
      ambientLightBlendPhase = 0;
   };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 -9 8"; };
   new Sun(AsLight) { azimuth = 0; elevation = 90; color = "0.95 0.95 0.95 1"; ambient = "1 1 1 1";
      brightness = 1; castShadows = false; };
   new TSStatic(AsFloor) { shapeName = "art/shapes/trapPlate.dts"; position = "0 0 -0.04"; scale = "17.8 17.8 1"; };
   new SimGroup(PlayerDropPoints)
   {
      new SpawnSphere(AsSpawn) { dataBlock = SpawnSphereMarker; position = "-3.5 1.5 0"; };
   };
   new CharMarker(AsArcher) { dataBlock = CharMarkerDefault; position = "-3.5 1.5 0"; dbID = 1; gameID = 1; isPC = true; };
   new CharMarker(AsWhirler) { dataBlock = CharMarkerDefault; position = "1.5 -3.5 0"; dbID = 3; gameID = 3; partyName = "AsRaiders"; };
   new CharMarker(AsRaider) { dataBlock = CharMarkerDefault; position = "1.5 1.5 0"; dbID = 4; gameID = 4; partyName = "AsRaiders"; };
   new CharMarker(AsVillager) { dataBlock = CharMarkerDefault; position = "1.5 2.5 0"; dbID = 5; gameID = 5; partyName = "AsVillagers"; };
   new CharMarker(AsGuardWest) { dataBlock = CharMarkerDefault; position = "0.5 -3.5 0"; dbID = 6; gameID = 6; partyName = "AsGuards"; };
   new CharMarker(AsGuardEast) { dataBlock = CharMarkerDefault; position = "2.5 -3.5 0"; dbID = 7; gameID = 7; partyName = "AsGuards"; };
   new CharMarker(AsGuardNorth) { dataBlock = CharMarkerDefault; position = "1.5 -4.5 0"; dbID = 8; gameID = 8; partyName = "AsGuards"; };
};
)";

// The level's place in the world, its two attacks with their tiles and
// names, and the play view alone as the canvas's content with the game's
// cursors.
constexpr const char* kSetUp = R"(TheWorld.add(new Location(AsGround) { districts[0] = "as.mis"; });
$Qel::NoAutoSave = 1;
// 14: every tile around the fighter.
new AttackConstructor()
{
   nameIndex = 14; damageType = "regular"; targetType = "body"; attackType = "char-centric-fixed";
   tilesFunc = "asWhirlwindTiles"; apOverride = 4; tags = "whirlwind"; animAttacks = "melee = attack_slash";
};
// 15: arrows on the tile aimed at and its four neighbours; a shot takes a
// whole turn.
new AttackConstructor()
{
   nameIndex = 15; damageType = "regular"; targetType = "area"; attackType = "cursor-centric";
   tilesFunc = "asRainTiles"; apOverride = 8; tags = "regular"; animAttacks = "default = attack_shoot";
};
function asWhirlwindTiles(%size) { return "-1,-1,0;0,-1,0;1,-1,0;-1,0,0;1,0,0;-1,1,0;0,1,0;1,1,0"; }
function asRainTiles(%size) { return "0,0,0;1,0,0;-1,0,0;0,1,0;0,-1,0"; }
$UsageModeString14 = "Whirlwind";
$UsageModeString15 = "Arrow rain";
loadStringCollection("Usage Mode Strings", "UsageModeString");
new GuiControlProfile(AsViewProfile) { modal = true; fontSize = 20; };
new GuiRTSTSCtrl(PlayGui) { profile = AsViewProfile; extent = Canvas.getExtent(); };
Canvas.setContent(PlayGui);
loadCursors();
)";

// The play script: the sides at war, the fight started by the archer once
// every body has reached the client, the raider's tile on the screen for
// the click, and the end of the first turn the end of the run. Each AI
// fighter's enemies are printed at its turn's start.
constexpr const char* kPlay = R"(
$Game::frames = 400000;
$printEnemyPriorities = 1;
$asPlayerParty = getCharPartyName(1);
addEnemyParty("AsRaiders", $asPlayerParty);
addEnemyParty($asPlayerParty, "AsRaiders");
addEnemyParty("AsRaiders", "AsGuards");
addEnemyParty("AsGuards", "AsRaiders");
function asScreen(%world)
{
   %at = PlayGui.project(%world);
   return mFloor(getWord(%at, 0) + 0.5) SPC mFloor(getWord(%at, 1) + 0.5);
}
function asWaitForBodies(%tries)
{
   %server = ClientGroup.getObject(0);
   %missing = 0;
   foreach$ (%id in "1 3 4 5 6 7 8")
   {
      %unit = "sc" @ %id;
      if (!isObject(%unit) || %server.getGhostID(%unit.getId()) == -1)
         %missing++;
   }
   if (%missing > 0 && %tries < 400)
      return schedule(50, 0, asWaitForBodies, %tries + 1);
   dlgStartCombat(1, false);
   foreach$ (%id in "3 4 6 7 8")
      forceToCombat(%id);
   echo("fight " @ isInCombat());
   // A few frames for the camera to settle on the archer.
   schedule(1000, 0, asAim);
}
function asAim()
{
   echo("aim at " @ asScreen(sc4.getPosition()));
}
function onEndTurn(%turn)
{
   if (%turn == 1)
      schedule(0, 0, asTurnOver);
}
function asTurnOver()
{
   echo("first turn over");
   quit();
}
// A guard against a fight that never ends, inside the run's own timeout;
// on a loaded machine the turn takes longer on the game's clock too.
schedule(380000, 0, quit);
asWaitForBodies(0);
)";

/// A character record: its stats at 6 (no dexterity bonus, so its action
/// points are its modifier) but perception, which orders the fight, and
/// every weapon skill at 5.
std::unique_ptr<CCharacter> fighter(std::int32_t id, const char* name, std::int32_t perception,
                                    std::int32_t hp, std::int32_t ap, std::uint32_t weapon)
{
    auto character = std::make_unique<CCharacter>();
    character->setDbId(id);
    character->setName(name);
    for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
        character->getStatEntry(stat)->base = stat == 3 ? perception : 6;
    for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
        character->getSkillEntry(skill)->setRaw(skill <= 9 ? 5 : 0);
    character->setHP(hp);
    character->setMaxHpMod(hp);
    character->setMaxApMod(ap);
    CInvItem held(weapon, 1);
    if (weapon == RainBow)
    {
        held.setLoadedAmmo(CInvItem(Arrows, 10));
        character->getInventory().add(CInvItem(Arrows, 20));
    }
    character->getEquipment()[6] = held;
    return character;
}

std::string characters()
{
    std::vector<std::unique_ptr<CCharacter>> made;
    // The guards have the least hit points: the whirlwind fighter picks one
    // of them beside it rather than the archer out of its reach.
    made.push_back(fighter(Archer, "Archer", 15, 60, 8, RainBow));
    made.push_back(fighter(Whirler, "Whirler", 12, 60, 10, WhirlAxe));
    made.push_back(fighter(Raider, "Raider", 3, 40, 8, Sword));
    made.push_back(fighter(Villager, "Villager", 4, 40, 8, Sword));
    for (std::int32_t i = 0; i < 3; ++i)
        made.push_back(fighter(FirstGuard + i, "Guard", 5, 20, 8, Sword));
    std::vector<std::pair<std::int32_t, const CCharacter*>> records;
    for (const auto& character : made)
        records.emplace_back(character->getDbId(), character.get());
    return test::characterDatabaseBytes(records);
}

/// The items with the rain bow (the built bow's record shooting the arrow
/// rain only, ten tiles far) and the whirlwind axe.
bool addItems(const fs::path& file)
{
    InvItemInfo bow{};
    bool found = false;
    const bool read = test::battle_folder::rewriteItems(file,
                                                        [&](InvItemInfo& record)
                                                        {
                                                            if (record.id == std::int32_t(Bow))
                                                            {
                                                                bow = record;
                                                                found = true;
                                                            }
                                                        },
                                                        {});
    if (!read || !found)
        return false;
    bow.id = std::int32_t(RainBow);
    bow.allowedAttacks = std::uint64_t(1) << kArrowRain;
    bow.range = 10;
    InvItemInfo axe = test::battle_folder::meleeWeapon(std::int32_t(WhirlAxe), 2, 1,
                                                       1u | (std::uint64_t(1) << kWhirlwind), 2, 4);
    return test::battle_folder::rewriteItems(file, [](InvItemInfo&) {}, {bow, axe});
}

/// The lines of the output, in order.
std::vector<std::string> outputLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AreaShotProgram, ARainOfArrowsTurnsAVillagerAndAWhirlwindMeetsThreeGuardsOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    const fs::path folder = test::writePlayLevelFolder("vorlith_area_shot", "as", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    const std::string records = characters();
    ASSERT_FALSE(records.empty());
    test::writeFile(folder / "scripts/data/core/chars.dat", records);
    ASSERT_TRUE(addItems(folder / ItemDatabaseQel::MainFile));
    test::writeFile(folder / "as_play.cs", kPlay);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level as -play as_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  for j in $(seq 600); do grep -qs '^aim at' out.txt && break; sleep 0.1; done\n"
                        "  set -- $(grep '^aim at' out.txt | head -1)\n"
                        "  ax=$3; ay=$4\n"
                        "  if [ -n \"$ay\" ]; then\n"
                        // The view finds the tile under the mouse as it moves;
                        // a click a loaded machine lost is sent again.
                        "    for i in $(seq 5); do\n"
                        "      xdotool mousemove --window $w $((ax + 1)) $ay; sleep 0.2; "
                        "xdotool mousemove --window $w $ax $ay; sleep 0.5; xdotool click --window $w 1\n"
                        "      wait_for 'Test: Attack ' && break\n"
                        "    done\n"
                        "  fi\n"
                        // Every fighter's first turn, the guards' AI among
                        // them: minutes of the wall clock on a loaded machine.
                        "  for j in $(seq 3000); do grep -qs '^first turn over' out.txt && break; "
                        "kill -0 $p 2>/dev/null || break; sleep 0.1; done\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 420, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }

    for (const char* line : {"fight 1", "first turn over", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    const std::vector<int> aim = test::numbersAfter(run.output, "aim at ");
    ASSERT_EQ(aim.size(), 2u) << run.output;

    const std::vector<std::string> lines = outputLines(run.output);
    // The whirlwind fighter chose its whirlwind.
    bool whirlwind = false;
    for (const std::string& line : lines)
        whirlwind = whirlwind || line == "Test: Selected attack by available AP: Whirlwind";
    EXPECT_TRUE(whirlwind) << run.output;

    // The villager, out of the fight until the rain, takes its turn in it
    // with the archer as its one enemy.
    std::string villagerEnemies;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Test: Villager's (5) priorities:")
            villagerEnemies = lines[i + 1];
    EXPECT_EQ(villagerEnemies.rfind("Test: 1 = ", 0), 0u) << run.output;
    EXPECT_EQ(villagerEnemies.find(", ", 10), villagerEnemies.size() - 2) << "one enemy: " << villagerEnemies;

    // The second turn's order holds it.
    bool inSecondTurn = false;
    bool afterStart = false;
    for (const std::string& line : lines)
    {
        if (line.rfind("Test: CombatTurn::start - combat turn #2 has started", 0) == 0)
            afterStart = true;
        else if (afterStart && line == "Test: 5")
            inSecondTurn = true;
    }
    EXPECT_TRUE(inSecondTurn) << run.output;
    if (!HasFailure())
        fs::remove_all(folder);
}
} // namespace area_shot_program_test
