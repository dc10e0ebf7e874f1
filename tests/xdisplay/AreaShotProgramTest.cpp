// A fight in the shipped crypt as a player meets it on a virtual X display:
// the game started by its own main script on the crypt, the party fighting
// the bandits in the west room beside Wenna, who takes no side. The party's
// archer holds the game's longbow, whose one attack is a rain of arrows; a
// left click on the ghoul north of Wenna rains on her too, and she joins
// the fight as the party's enemy. The ghoul with the game's war axe, with
// the three of the party around it, swings its whirlwind. The player ends
// the party's turns with the space key.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/xdisplayProgram.h"

namespace area_shot_program_test
{
namespace fs = std::filesystem;

// The play script. The crypt's tile (x, y) is the map's (x + 9, y + 12):
// the ghoul 106 stands on the west room's (3, 5), north of Wenna (104) on
// (3, 6); the archer Maera (102) three tiles east of the ghoul, at the
// room's door, and the ghoul 107 south of her with the hero (1) west and
// Tam (103) south of it. The game's dialogue functions set the scene
// before the fight: they place the five, give ghoul 107 the war axe and
// Maera the longbow with arrows. Then the script only tells the drive
// script what to press, one "input N ..." line a press, on the game's own
// play screen.
constexpr const char* kPlay = R"(
$Game::frames = 400000;
$printEnemyPriorities = 1;
$asInput = 0;
function asAsk(%what)
{
   $asInput++;
   echo("input " @ $asInput SPC %what);
}
// The canvas point of a world point, "" until the view has drawn the world
// or when the point lies outside it.
function asScreen(%world)
{
   %at = PlayGui.project(%world);
   %depth = getWord(%at, 2);
   %x = mFloor(getWord(%at, 0) + 0.5);
   %y = mFloor(getWord(%at, 1) + 0.5);
   if (%depth <= 0 || %depth >= 1 || %x < 8 || %y < 8 || %x > getWord(Canvas.getExtent(), 0) - 8)
      return "";
   return %x SPC %y;
}
function asWaitForBodies(%tries)
{
   %server = ClientGroup.getObject(0);
   %missing = 0;
   foreach$ (%id in "1 102 103 104 106 107")
   {
      %unit = "sc" @ %id;
      if (!isObject(%unit) || %server.getGhostID(%unit.getId()) == -1)
         %missing++;
   }
   if (%missing > 0 && %tries < 400)
      return schedule(50, 0, asWaitForBodies, %tries + 1);
   // The play screen, as a game begun from the title shows it.
   showPlayScreen();
   dlgAddItem(2018, 1, 102);
   dlgEquipItem(2018, "", 102);
   dlgAddItem(2005, 20, 102);
   dlgLoadWeapon(102);
   dlgAddItem(2017, 1, 107);
   dlgEquipItem(2017, "", 107);
   // The party follows its leader unless told to stay.
   togglePartyFollowingPC();
   asPlace(0);
}
// Where the characters stand on the server and on the client, which the
// view aims from.
function asWhere()
{
   %server = ClientGroup.getObject(0);
   %at = "";
   foreach$ (%id in "1 102 103 104 106 107")
   {
      %unit = ("sc" @ %id).getId();
      %client = LocalClient.resolveGhostID(%server.getGhostID(%unit));
      %at = %at @ %id @ ":" @ worldToGridCoord(%unit.getPosition()) @ "/" @
            (isObject(%client) ? worldToGridCoord(%client.getPosition()) : "-") @ " ";
   }
   return %at;
}
function asPlace(%tries)
{
   if (%tries % 4 == 0)
   {
      dlgTeleportTo(14, 18, 0, "E", 1);
      dlgTeleportTo(12, 17, 0, "S", 106);
      dlgTeleportTo(15, 17, 0, "W", 102);
      dlgTeleportTo(15, 18, 0, "N", 107);
      dlgTeleportTo(15, 19, 0, "N", 103);
   }
   %at = asWhere();
   if (%at !$= "1:14 18/14 18 102:15 17/15 17 103:15 19/15 19 104:12 18/12 18 106:12 17/12 17 107:15 18/15 18 " &&
       %tries < 40)
      return schedule(500, 0, asPlace, %tries + 1);
   echo("placed " @ %at);
   schedule(500, 0, asFight);
}
function asFight()
{
   makePartyPcHostile("Bandits");
   dlgStartCombat(102, false);
   forceToCombat(106);
   forceToCombat(107);
   echo("fight " @ isInCombat() @ " controlled " @ getControlledCharID());
   echo("archer on " @ apmsGetPcPosition());
   $asHp = dlgGetCharacterHP(106) SPC dlgGetCharacterHP(104);
   asWatch();
   echo("ready");
   // A few frames for the camera to settle on the archer.
   schedule(1500, 0, asAim, 0);
}
function asAim(%tries)
{
   if ($asShot)
      return;
   // A click a loaded machine lost is asked for again; a rain that missed
   // both ends the archer's turn all the same.
   if (%tries == 5)
      return asShotSeen();
   // The ghoul's tile: the area is aimed at a tile.
   %at = asScreen(sc106.getPosition());
   if (%at $= "")
   {
      if ($asViewWaits++ < 400)
         schedule(250, 0, asAim, %tries);
      return;
   }
   asAsk("click " @ %at);
   schedule(4000, 0, asAim, %tries + 1);
}
// Whose turn it is, as the play view's controlled character; a turn of the
// party's ends by the space key (the archer's once her shot is seen), and
// again if the key was lost.
$asLastControlled = 102;
$asAskedAt = 0;
function asWatch()
{
   %now = getSimTime();
   if (!$asShot && dlgGetCharacterHP(106) SPC dlgGetCharacterHP(104) !$= $asHp)
      asShotSeen();
   %id = getControlledCharID();
   if (%id != $asLastControlled)
   {
      echo("controlled " @ %id);
      $asLastControlled = %id;
      $asAskedAt = %now + 1500;
   }
   if (%now > $asAskedAt && (%id != 102 || $asShot))
   {
      asAsk("key space");
      $asAskedAt = %now + 5000;
   }
   schedule(250, 0, asWatch);
}
function asShotSeen()
{
   if ($asShot)
      return;
   echo("shot seen");
   $asShot = 1;
   $asAskedAt = getSimTime() + 4000;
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

/// The drive script's loop: each new "input N WHAT ..." line of the game's
/// output is done once, in order.
std::string inputLoop()
{
    return "last=0\n"
           "while kill -0 $p 2>/dev/null; do\n"
           "  line=$(grep -a '^input ' out.txt | tail -1)\n"
           "  n=$(echo \"$line\" | cut -d' ' -f2)\n"
           "  if [ -n \"$n\" ] && [ \"$n\" != \"$last\" ]; then\n"
           "    last=$n\n"
           "    set -- $(echo \"$line\" | cut -d' ' -f3-)\n"
           "    what=$1; shift\n"
           "    case $what in\n"
           // The view finds the tile under the pointer as it moves.
           "      click) xdotool mousemove --window $w $(($1 + 1)) $2; sleep 0.2; "
           "xdotool mousemove --window $w $1 $2; sleep 0.5; xdotool click --window $w 1 ;;\n"
           "      key) timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w \"$@\" ;;\n"
           "    esac\n"
           "  fi\n"
           "  sleep 0.1\n"
           "done\n";
}

std::vector<std::string> outputLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AreaShotProgram, InTheCryptARainOfArrowsTurnsWennaAndAWhirlwindMeetsThePartyOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    const test::TempFolder folder(test::builtGameCopy("vorlith_area_shot"), test::TempFolder::KeptIfFailed);
    test::writeFile(folder / "areaShot.cs", kPlay);
    test::writeFile(folder / "drive.sh", test::xdisplayDriveStart("main.cs -level crypt -play areaShot.cs") +
                                             test::xdisplayDragFunctions() + "if [ -n \"$w\" ]; then\n" +
                                             inputLoop() + "fi\n" + test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 420, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line : {"fight 1 controlled 102", "first turn over", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    const std::vector<std::string> lines = outputLines(run.output);
    // The war axe's ghoul chose its whirlwind.
    bool whirlwind = false;
    for (const std::string& line : lines)
        whirlwind = whirlwind || line == "Test: Selected attack by available AP: Whirlwind";
    EXPECT_TRUE(whirlwind) << run.output;

    // Wenna, out of the fight until the rain, takes her turn in it with the
    // archer among her enemies and no ghoul.
    std::string wennaEnemies;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Test: Wenna's (104) priorities:")
            wennaEnemies = lines[i + 1];
    EXPECT_NE((" " + wennaEnemies.substr(wennaEnemies.find(':') + 1)).find(" 102 = "), std::string::npos)
        << run.output;
    for (const char* ghoul : {" 106 = ", " 107 = ", " 108 = ", " 111 = "})
        EXPECT_EQ(wennaEnemies.find(ghoul), std::string::npos) << wennaEnemies;

    // The second turn's order holds her.
    bool inSecondTurn = false;
    bool afterStart = false;
    for (const std::string& line : lines)
    {
        if (line.rfind("Test: CombatTurn::start - combat turn #2 has started", 0) == 0)
            afterStart = true;
        else if (afterStart && line == "Test: 104")
            inSecondTurn = true;
    }
    EXPECT_TRUE(inSecondTurn) << run.output;
}
} // namespace area_shot_program_test
