// A chest beyond the player's reach as the player meets it: the game started
// by its own main script on a flat 16 x 16 level of the built game, one hero,
// a chest sixteen tiles away (the hero sees nine). A left click on the chest
// does not reach it: the pointer passes through to the floor and nothing
// opens. The hero walks to a tile beside it by a right click (not in front:
// its body would stand between the camera and the chest); the same left
// click on the chest then opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hudProgram.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace chest_reach_program_test
{
namespace fs = std::filesystem;

// Tile (x, y) lies at world (x - 7.5, y - 7.5). The hero starts on tile
// (3, 1); the chest's volume stands on tile (9, 11).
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
   new Sun(CrLight)
   {
      azimuth = 0;
      elevation = 90;
      color = "0.95 0.95 0.95 1";
      ambient = "1 1 1 1";
      brightness = 1;
      castShadows = false;
   };
   new TSStatic(CrFloor) { shapeName = "art/shapes/trapPlate.dts"; position = "0 0 -0.04"; scale = "17.8 17.8 1"; };
   new ItemContainer(CrChest)
   {
      dataBlock = CrChestData;
      position = "1 3 0";
      polyhedron = "0 0 0 1 0 0 0 1 0 0 0 1";
      openScript = "crOpened();";
   };
   new SimGroup(PlayerDropPoints)
   {
      new SpawnSphere(CrSpawn) { dataBlock = SpawnSphereMarker; position = "-4.5 -6.5 0"; };
   };
   new CharMarker(CrHero) { dataBlock = CharMarkerDefault; position = "-4.5 -6.5 0"; dbID = 1; gameID = 1; isPC = true; };
};
)";

constexpr const char* kSetUp = R"(TheWorld.add(new Location(CrGround) { districts[0] = "cr.mis"; });
$Qel::NoAutoSave = 1;
datablock TriggerData(CrChestData) {};
datablock StaticShapeData(MarkerWalkOk) { shapeFile = "art/shapes/markerTile.dts"; };
datablock StaticShapeData(MarkerWalkNo) { shapeFile = "art/shapes/markers/exitMarker.dts"; };
new GuiControlProfile(CrViewProfile) { modal = true; fontSize = 20; };
new GuiRTSTSCtrl(PlayGui) { profile = CrViewProfile; extent = Canvas.getExtent(); };
Canvas.setContent(PlayGui);
loadCursors();
)";

// The play script, on the frames' clock: it tells the drive script where
// to click, and what came of each click.
constexpr const char* kPlay = R"(
$Game::frames = 400000;
$crOpened = 0;
function crScreen(%world)
{
   %at = PlayGui.project(%world);
   return mFloor(getWord(%at, 0) + 0.5) SPC mFloor(getWord(%at, 1) + 0.5);
}
function crOpened()
{
   $crOpened++;
   echo("chest opened at " @ apmsGetPcPosition());
   schedule(500, 0, quitWithStatus, 0);
}
function crWaitForBody(%tries)
{
   %server = ClientGroup.getObject(0);
   if ((!isObject(sc1) || %server.getGhostID(sc1.getId()) == -1) && %tries < 300)
      return schedule(50, 0, crWaitForBody, %tries + 1);
   // A few frames for the camera to settle before the points are taken.
   schedule(300, 0, crReady);
}
function crReady()
{
   echo("hero on " @ apmsGetPcPosition());
   echo("ready " @ crScreen("1.5 3.5 0.5"));
   schedule(4000, 0, crAfterFarClick);
}
function crAfterFarClick()
{
   echo("far click opened " @ $crOpened @ " hero on " @ apmsGetPcPosition());
   echo("walk to " @ crScreen("3.5 3.5 0"));
   crWatchWalk(0);
}
function crWatchWalk(%tries)
{
   if (apmsGetPcPosition() !$= "11 11" && %tries < 400)
      return schedule(50, 0, crWatchWalk, %tries + 1);
   schedule(1000, 0, crWalked);
}
function crWalked()
{
   echo("walked to " @ apmsGetPcPosition());
   echo("chest at " @ crScreen("1.5 3.5 0.5"));
}
crWaitForBody(0);
)";

TEST(ChestReachProgram, AChestBeyondReachOpensOnlyOnceTheHeroHasWalkedToIt)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    const test::TempFolder folder(
        test::writePlayLevelFolder("vorlith_chest_reach", "cr", 16, 16, kLevel, kSetUp),
        test::TempFolder::KeptIfFailed);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "cr_play.cs", kPlay);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -level cr -play cr_play.cs") + test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  set -- $(grep '^ready' out.txt | head -1)\n"
            "  cx=$2; cy=$3\n"
            "  if [ -n \"$cy\" ]; then\n"
            "    xdotool mousemove --window $w $((cx + 1)) $cy; sleep 0.2\n"
            "    xdotool mousemove --window $w $cx $cy; sleep 0.3; xdotool click --window $w 1\n"
            // The answer comes four seconds of frames after the click,
            // which on a loaded machine are many more of the wall clock.
            "    for j in $(seq 900); do grep -qs '^walk to' out.txt && break; sleep 0.1; done\n"
            "    set -- $(grep '^walk to' out.txt | head -1)\n"
            "    fx=$3; fy=$4\n"
            "    if [ -n \"$fy\" ]; then\n"
            // A loaded machine may lose a click sent too early: it
            // is sent again until the hero goes.
            "      for i in $(seq 5); do\n"
            "        xdotool mousemove --window $w $fx $fy click --window $w 3\n"
            "        wait_for 'walk marker' && break\n"
            "        grep -qs '^walked to' out.txt && break\n"
            "      done\n"
            "      for j in $(seq 600); do grep -qs '^chest at' out.txt && break; sleep 0.1; done\n"
            "      set -- $(grep '^chest at' out.txt | head -1)\n"
            "      ax=$3; ay=$4\n"
            "      if [ -n \"$ay\" ]; then\n"
            "        for i in $(seq 5); do\n"
            "          xdotool mousemove --window $w $((ax + 1)) $ay; sleep 0.2\n"
            "          xdotool mousemove --window $w $ax $ay; sleep 0.3; xdotool click --window $w 1\n"
            "          wait_for 'chest opened' && break\n"
            "        done\n"
            "      fi\n"
            "    fi\n"
            "  fi\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line : {"hero on 3 1", "far click opened 0 hero on 3 1", "walked to 11 11",
                             "chest opened at 11 11", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
}
} // namespace chest_reach_program_test
