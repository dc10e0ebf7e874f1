// A fight between two hostile parties as a new user would start one in the
// built program without a display: a copy of the game folder, a level of
// the test's own on the crypt's tile grid, "vorlith main.cs -level battle
// -play battle.cs", and the program quitting from the end of the fight.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Tile (x, y) of the crypt's grid lies at world (x - 6.5, y - 3.5). Two
// dagger fighters stand at the west end of the hall, two axe fighters at
// its east end; the player character, kept out of the fight, waits in the
// west room. None of them wears armour, which would hold its wearer to one
// action point.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 32; qel_h = 32; qel_z = 1; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; };
   new CharMarker(BattleWatcher) { dataBlock = CharMarkerDefault; position = "-5.5 3.5 0";
      dbID = 2; gameID = 201; isPC = true; };
   new CharMarker(BattleBlue1) { dataBlock = CharMarkerDefault; position = "-0.5 -2.5 0";
      dbID = 4; gameID = 202; partyName = "Blue"; };
   new CharMarker(BattleBlue2) { dataBlock = CharMarkerDefault; position = "-0.5 -0.5 0";
      dbID = 4; gameID = 203; partyName = "Blue"; };
   new CharMarker(BattleRed1) { dataBlock = CharMarkerDefault; position = "5.5 -2.5 0";
      dbID = 3; gameID = 204; partyName = "Red"; };
   new CharMarker(BattleRed2) { dataBlock = CharMarkerDefault; position = "5.5 -0.5 0";
      dbID = 3; gameID = 205; partyName = "Red"; };
};
)";

// The level's set-up: its place in the world, the attacks the weapons'
// masks name (slashes and thrusts raise the blow's triggers), the test's
// formulas, the default combat profile and stat values that give each
// fighter its dexterity in action points.
constexpr const char* kLevelSetup =
    R"(TheWorld.add(new Location(BattleGround) { districts[0] = "battle.mis"; });
new AttackConstructor() { nameIndex = 1; tags = "fast"; damageType = "fast";
   animAttacks = "melee = attack_slash; default = attack_shoot"; };
new AttackConstructor() { nameIndex = 2; tags = "regular"; damageType = "regular";
   animAttacks = "melee = attack_thrust; default = attack_shoot"; };
new AttackConstructor() { nameIndex = 3; tags = "power"; damageType = "power";
   animAttacks = "melee = attack_slash; default = attack_shoot"; };
function getTHC() { return 60; }
function getDefense(%dodge) { return 20; }
function getThcPenaltyDistance(%a, %b, %c, %d) { return 0; }
function getCSC() { return 5; }
function getNaturalVsCS(%con) { return 0; }
$combat_profile_minRangedDistance = 2;
$combat_profile_thcReqPowerAttack = 70;
$combat_profile_thcReqRegularAttack = 40;
loadCombatProfile("default");
foreach$ (%stat in "str dex con per int cha")
   setStatValues(%stat, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
)";

// The play script: the parties made enemies, the fight started, the
// player's own turns passed with the combat button, and a watchdog that
// counts AI steps (333 ms of simulation each) per combat turn.
constexpr const char* kPlay = R"($Qel::NoAutoSave = 1;
// The frames run on the simulation's clock, well past any fight.
$Game::frames = 200000;
$battleTurns = 0;
$battleSteps = 0;
function onEndTurn(%turn)
{
   $battleTurns = %turn;
   $battleSteps = 0;
}
function onAnyEndCombat()
{
   %blue = isAlive(202) + isAlive(203);
   %red = isAlive(204) + isAlive(205);
   echo("battle over after turn " @ $battleTurns @ ": blue " @ %blue @ ", red " @ %red);
   quit();
}
function battleWatch()
{
   $battleSteps++;
   if ($battleSteps > 200)
   {
      echo("battle watchdog: turn " @ $battleTurns + 1 @ " took over 200 steps");
      quitWithStatus(3);
      return;
   }
   if ($battleTurns > 60)
   {
      echo("battle watchdog: no side gone after 60 turns");
      quitWithStatus(4);
      return;
   }
   if (isInCombat() && getControlledCharID() == 201)
      apmsToggleCombat();
   schedule(333, 0, battleWatch);
}
function battleStart()
{
   addEnemyParty("Blue", "Red");
   addEnemyParty("Red", "Blue");
   dlgStartCombat(202, false);
   forceToCombat(204);
   forceToCombat(205);
   echo("battle starts " @ isInCombat());
   battleWatch();
}
schedule(500, 0, battleStart);
)";

/// The first line of output that starts with the prefix, or empty.
std::string lineStarting(const std::string& output, const std::string& prefix)
{
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return std::string();
}
} // namespace

TEST(BattleProgram, TwoPartiesFightUntilOneIsGoneAndTheEndOfCombatQuits)
{
    const fs::path game = test::builtGameCopy("battle_program");
    fs::copy_file(game / "levels/crypt.grid", game / "levels/battle.grid");
    test::writeFile(game / "levels/battle.mis", kLevel);
    test::writeFile(game / "levels/battle/battle.cs", kLevelSetup);
    test::writeFile(game / "battle.cs", kPlay);
    const test::ProgramRun run =
        test::runProgram(game, "main.cs -level battle -play battle.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_TRUE(test::hasLine(output, "battle starts 1")) << output;
    EXPECT_EQ(lineStarting(output, "battle watchdog"), "") << output;
    const std::string over = lineStarting(output, "battle over after turn ");
    ASSERT_NE(over, "") << output;
    // One side has nobody left standing, the other somebody.
    const bool blueWon = over.find("red 0") != std::string::npos && over.find("blue 0") == std::string::npos;
    const bool redWon = over.find("blue 0") != std::string::npos && over.find("red 0") == std::string::npos;
    EXPECT_TRUE(blueWon || redWon) << over;
    // Blows land through the attack animations' triggers: the log shows
    // resolved attempts and the fallen.
    EXPECT_NE(output.find("hit attempt"), std::string::npos) << output;
    EXPECT_NE(output.find(" dies."), std::string::npos) << output;
    if (!HasFailure())
        fs::remove_all(game);
}
