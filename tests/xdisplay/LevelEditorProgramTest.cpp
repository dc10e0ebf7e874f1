// The level editor as a designer meets it, from the built game folder with
// the mouse and the keys alone: "main.cs -editor -level showcase" under the
// advanced lighting, the world editor's view beside the inspector. xdotool
// clicks a crate, drags the gizmo's X arrow, types a position into the
// inspector and undoes both with Ctrl+Z; chooses the terrain sculpt editor
// from the menu bar and raises the ground with a stroke; lays a decal road,
// a mesh road and a river node by node on the terrain; paints trees; saves with
// Ctrl+S; clicks every entry of the creator; F11 closes the editor. The
// terrain's brush ring is looked at right of the view's middle. A second
// run loads the saved level with the changes saved. A play
// script only watches: it reports where things are on the screen, what the
// editors did, and takes the screenshots. F11 in play opens the editor, and
// its Window menu reaches the shape preview and the GUI editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "hudProgram.h"
#include "levelEditorProgram.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace level_editor_program
{
namespace fs = std::filesystem;

/// What the watching script of every run shares (levelEditorProgram.h).
std::string watchScript()
{
    return test::levelEditorWatchScript();
}

/// The first run's watcher: once the editor shows, the screen points of the
/// crate, of the ground where the stroke, the roads and the trees go, and
/// the terrain's height under the stroke; then every change the editors
/// make.
const std::string kEditScript = watchScript() + R"(
function lePoint(%name, %position)
{
   %p = EWorldEditor.project(%position);
   echo(%name @ " " @ mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1)));
}
function leGround(%name, %x, %y)
{
   lePoint(%name, %x SPC %y SPC getTerrainHeight(%x SPC %y));
}
function leWaitEditor(%tries)
{
   // Points are known once the view has drawn a frame.
   if ((!isLevelEditorOpen() || getWord(EWorldEditor.getWorldToScreenScale(), 0) == 0) && %tries < 1200)
      return schedule(50, 0, leWaitEditor, %tries + 1);
   schedule(500, 0, leReady);
}
function leReady()
{
   echo("lighting " @ getActiveLightManager());
   echo("road materials " @ isObject(DefaultDecalRoadMaterial) @ isObject(DefaultRoadMaterialTop) @
        isObject(DefaultRoadMaterialOther));
   lePoint("crate", VectorAdd(CrateB.position, "0 0 0.75"));
   leGround("sculpt", 6, -7);
   echo("sculpt height " @ mFloor(getTerrainHeight("6 -7") * 100));
   leGround("decal1", -6, -5);
   leGround("decal2", -3, -6);
   leGround("decal3", 0, -5);
   leGround("mesh1", -7, 6);
   leGround("mesh2", -3, 7);
   leGround("mesh3", 1, 6);
   leGround("forest", 7, 5);
   leGround("river1", -10, 1);
   leGround("river2", -7, 2);
   leGround("river3", -4, 1);
   leGround("stamp", 0, -9);
   echo("clock " @ ShowcaseDay.time);
   %view = EWorldEditor.getGlobalPosition() SPC EWorldEditor.getExtent();
   echo("view " @ %view);
   // The creator's rows, 11 pixels each: its groups, closed, one under the
   // other; once every group is open, the nodes in the order they were
   // added.
   echo("creator " @ LevelEditorCreator.getGlobalPosition());
   %groups = 0;
   for (%node = 1; LevelEditorCreator.getName(%node) !$= ""; %node++)
      if (LevelEditorCreator.isGroup(%node))
      {
         echo("group " @ %groups);
         %groups++;
      }
      else
         echo("entry " @ (%node - 1) @ " " @ LevelEditorCreator.getName(%node));
   echo("ready");
   leWatch();
   leWatchLists();
}
function leWatch()
{
   if (EWorldEditor.getSelectionSize() == 1 && EWorldEditor.getSelectedObject(0) == CrateB.getId() &&
       !$leSelected)
   {
      $leSelected = true;
      lePoint("gizmo", EWorldEditor.getSelectionCentroid());
      %edit = nameToID("IE_GuiTextEditCtrl_" @ CrateB.getId() @ "_position_Field");
      if (isObject(%edit))
         echo("edit " @ %edit.getGlobalPosition() SPC %edit.getExtent());
      schedule(800, 0, takeShot, "selected", "leShotSelected");
   }
   leReport("position", "crate at " @ CrateB.position);
   leReport("tool", "tool " @ $LevelEditor::tool);
   leReport("rows", "creator rows " @ (getWord(LevelEditorCreator.getExtent(), 1) / 11));
   // The terrain's brush ring round the pointer, right of the view's middle.
   if ($LevelEditor::tool $= "TerrainSculpt" && !$leRing)
   {
      $leRing = true;
      schedule(2500, 0, takeShot, "ring", "leShotRing");
   }
   leReport("undo", "undo " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   // Both roads and the trees in one picture, once the trees are in.
   if (EUndoManager.getNextUndoName() $= "Create Forest Items" && !$leLaid)
   {
      $leLaid = true;
      for (%i = 0; %i < MissionGroup.getCount(); %i++)
      {
         %river = MissionGroup.getObject(%i);
         if (%river.getClassName() $= "River" && %river != ShowcaseRiver.getId())
            echo("river pictures " @ %river.rippleTex SPC %river.foamTex SPC %river.depthGradientTex);
      }
      schedule(1500, 0, takeShot, "laid", "leShotLaid");
   }
   %time = fileModifiedTime("levels/showcase.mis");
   if ($leLevelTime $= "")
      $leLevelTime = %time;
   if (%time !$= $leLevelTime && !$leSaved)
   {
      $leSaved = true;
      echo("level saved");
      echo("clock " @ ShowcaseDay.time);
   }
   // What the inspector shows of each object the creator makes, once it
   // has been dropped.
   %selected = EWorldEditor.getSelectionSize() == 1 ? EWorldEditor.getSelectedObject(0) : 0;
   if ($leSaved && isObject(%selected) && %selected != $leInspected)
   {
      $leInspected = %selected;
      schedule(500, 0, leInspected, %selected);
   }
   // Once saved the creator's entries are tried; F11 ends the run.
   if ($leSaved && !isLevelEditorOpen())
      return schedule(1500, 0, quit);
   schedule(50, 0, leWatch);
}
function leShotSelected()
{
   echo("selected shot");
}
function leShotLaid()
{
   echo("laid shot");
}
function leInspected(%object)
{
   %edit = nameToID("IE_GuiTextEditCtrl_" @ %object.getId() @ "_position_Field");
   if (isObject(%edit))
      echo("inspected " @ %edit.getText() @ " at " @ %object.position);
   // How high above the terrain (below it, when negative) what the creator
   // made (the level's own objects have names) stands.
   %p = %object.position;
   %ground = containerRayCast(getWords(%p, 0, 1) SPC 500, getWords(%p, 0, 1) SPC -500,
                              $TypeMasks::TerrainObjectType);
   if (%ground !$= "0" && %object.getName() $= "")
      echo("stands " @ %object.getClassName() SPC (getWord(%p, 2) - getWord(%ground, 3)));
}
function leShotRing()
{
   echo("ring shot");
}
schedule(200000, 0, quit);
leWaitEditor(0);
)";

/// The second run's: what the saved level holds.
const std::string kRereadScript = watchScript() + R"(
function leWaitLevel(%tries)
{
   if ((!isObject(MissionGroup) || !isObject(CrateB)) && %tries < 600)
      return schedule(50, 0, leWaitLevel, %tries + 1);
   echo("reread crate " @ CrateB.position);
   echo("reread sculpt height " @ mFloor(getTerrainHeight("6 -7") * 100));
   %roads = 0;
   %meshes = 0;
   %forests = 0;
   for (%i = 0; %i < MissionGroup.getCount(); %i++)
   {
      %object = MissionGroup.getObject(%i);
      %roads += %object.isMemberOfClass("DecalRoad");
      %meshes += %object.isMemberOfClass("MeshRoad");
      %forests += %object.isMemberOfClass("Forest");
   }
   echo("reread roads " @ %roads @ " " @ %meshes @ " " @ %forests);
   quit();
}
leWaitLevel(0);
)";

/// The F11 run's watcher: the editor open and closed, the screens of the
/// Window menu.
const std::string kWindowsScript = watchScript() + test::levelShownScript() + R"(
function leShown()
{
   echo("ready");
   leWatchLists();
   leWatchScreens();
}
function leWatchScreens()
{
   %content = Canvas.getContent();
   %name = isObject(%content) ? %content.getName() : "";
   if (%name !$= $leContent)
   {
      $leContent = %name;
      echo("content " @ %name);
      if (%name $= "ShapePreviewGui")
         schedule(1500, 0, takeShot, "preview", "leShotPreview");
      if (%name $= "GuiEditorScreenGui")
         schedule(500, 0, echo, "gui editor " @ $GuiEditorScreen::screen @ " " @ MainMenuGui.getGroup().getName());
   }
   schedule(50, 0, leWatchScreens);
}
function leShotPreview()
{
   echo("preview shot");
}
schedule(150000, 0, quit);
whenLevelShown("leShown");
)";

/// The game tools' watcher: the editor open, and each tool's dialog as it
/// wakes.
const std::string kGameToolsScript = watchScript() + test::levelShownScript() + R"(
function leShown()
{
   echo("ready");
   leWatchLists();
   leWatchTools();
}
function leWatchTools()
{
   %content = Canvas.getContent();
   %name = isObject(%content) ? %content.getName() : "";
   if (%name !$= $leContent)
   {
      $leContent = %name;
      echo("content " @ %name);
   }
   foreach$ (%tool in "CharPlacer GridEditorDlg MeshInspector VirtualItemListDesigner")
   {
      %awake = %tool.isAwake();
      if (%awake != $leAwake[%tool])
         echo((%awake ? "awake " : "asleep ") @ %tool);
      $leAwake[%tool] = %awake;
   }
   schedule(50, 0, leWatchTools);
}
schedule(150000, 0, quit);
whenLevelShown("leShown");
)";

/// The shell functions of the drives (levelEditorProgram.h).
std::string driveFunctions()
{
    return test::levelEditorDriveFunctions();
}

/// The lines of output that name a fault the editor must not leave.
std::vector<std::string> faultLines(const std::string& output)
{
    std::vector<std::string> faults;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (const char* fault : {"Register object failed", "does not exist", "defaulting to"})
            if (line.find(fault) != std::string::npos)
                faults.push_back(line);
    return faults;
}

/// Pixels of the crate's wood in the square of that half size round a point.
std::uint32_t woodPixels(const GBitmap& shot, const std::vector<int>& at, int half)
{
    return test::woodPixels(shot, RectI(at[0] - half, at[1] - half, 2 * half, 2 * half));
}

/// Pixels of the missing-material checker's magenta, however it is lit (red
/// and blue with no green), in a square round a point.
std::uint32_t checkerPixels(const GBitmap& shot, const std::vector<int>& at)
{
    std::uint32_t count = 0;
    for (int y = at[1] - 15; y < at[1] + 15; ++y)
        for (int x = at[0] - 15; x < at[0] + 15; ++x)
        {
            ColorI pixel;
            if (x >= 0 && y >= 0 && shot.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) && pixel.red > 80 &&
                pixel.blue > 60 && pixel.green < 30)
                ++count;
        }
    return count;
}
} // namespace level_editor_program

TEST(LevelEditorProgram, EditingTheShowcaseByMouseAndKeysSavesWhatASecondRunLoads)
{
    using namespace level_editor_program;
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const fs::path folder = test::builtGameCopy("vorlith_level_editor");
    test::writeFile(folder / "edit_watch.cs", kEditScript);
    test::writeFile(folder / "reread_watch.cs", kRereadScript);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -editor -level showcase -lighting advanced -play edit_watch.cs") +
            driveFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            // The crate, clicked; the gizmo's X arrow dragged to the right.
            "  for i in 1 2 3; do click $(pt crate 2) $(pt crate 3); wait_for 'selected shot' && break; done\n"
            "  gx=$(pt gizmo 2); gy=$(pt gizmo 3)\n"
            "  for i in 1 2 3; do drag $((gx + 45)) $gy $((gx + 105)) $gy; wait_for 'undo 1 World Editor Action' "
            "&& break; done\n"
            "  sleep 0.5\n"
            // The position typed into the inspector's row, then both undone.
            "  set -- $(grep '^edit ' out.txt | head -1)\n"
            "  if [ -n \"$5\" ]; then\n"
            "    for i in 1 2 3; do\n"
            "      click $(($2 + 10)) $(($3 + $5 / 2)); xdotool key --window $w ctrl+a; sleep 0.2\n"
            "      xdotool type --delay 80 --window $w '2 4 0'; xdotool key --window $w Return\n"
            "      wait_for 'crate at 2 4 0' && break\n"
            "    done\n"
            "  fi\n"
            "  sleep 0.5; xdotool key --window $w ctrl+z; wait_for 'undo 1 World Editor Action'\n"
            "  sleep 0.5; xdotool key --window $w ctrl+z; wait_for 'crate at 3.5 1 0'\n"
            // The ground raised with the terrain sculpt editor.
            "  menu 102 1 'tool TerrainSculpt'\n"
            // The pointer rests where the stroke starts while the ring is shot.
            "  xdotool mousemove --window $w $(($(pt sculpt 2) - 1)) $(pt sculpt 3); sleep 0.3\n"
            "  xdotool mousemove --window $w $(pt sculpt 2) $(pt sculpt 3); wait_for 'ring shot'\n"
            "  stroke $(pt sculpt 2) $(pt sculpt 3); wait_for 'undo [0-9]* Terrain Editor Action'\n"
            // A decal road and a mesh road, node by node, Return ending each.
            "  menu 102 4 'tool DecalRoad'\n"
            "  for n in 1 2 3; do click $(pt decal$n 2) $(pt decal$n 3); done; xdotool key --window $w Return\n"
            "  sleep 0.5\n"
            "  menu 102 5 'tool MeshRoad'\n"
            "  for n in 1 2 3; do click $(pt mesh$n 2) $(pt mesh$n 3); done; xdotool key --window $w Return\n"
            "  sleep 0.5\n"
            // A river, the same way.
            "  menu 102 6 'tool River'\n"
            "  for n in 1 2 3; do click $(pt river$n 2) $(pt river$n 3); done; xdotool key --window $w Return\n"
            "  sleep 0.5\n"
            // Trees painted with the forest editor.
            "  menu 102 7 'tool Forest'\n"
            "  stroke $(pt forest 2) $(pt forest 3); wait_for 'undo [0-9]* Create Forest Items'\n"
            "  wait_for 'laid shot'\n"
            "  xdotool key --window $w ctrl+s; wait_for 'level saved'\n"
            // Every entry of the creator, each group opened by its box from
            // the last up, so that the rows above stay where they are.
            "  menu 102 0 'tool World'; sleep 1\n"
            "  cx=$(pt creator 2); cy=$(pt creator 3)\n"
            "  for r in $(grep '^group ' out.txt | cut -d' ' -f2 | sort -rn); do\n"
            "    for i in 1 2 3; do\n"
            "      n=$(grep -c '^creator rows' out.txt); click $((cx + 5)) $((cy + r * 11 + 5))\n"
            "      for j in $(seq 30); do [ $(grep -c '^creator rows' out.txt) -gt $n ] && break; sleep 0.1; done\n"
            "      [ $(grep -c '^creator rows' out.txt) -gt $n ] && break\n"
            "    done\n"
            "  done\n"
            "  grep '^entry ' out.txt | cut -d' ' -f2,3 > entries.txt\n"
            "  while read r name; do\n"
            "    n=$(grep -c '^Level editor - \\(made \\|The level has its\\)' out.txt)\n"
            "    click $((cx + 40)) $((cy + r * 11 + 5))\n"
            // The decal's entry chooses the decal editor; a click on the
            // ground stamps it.
            "    if [ \"$name\" = Decal ]; then wait_for 'tool Decal'; sleep 0.5; click $(pt stamp 2) $(pt stamp 3); fi\n"
            "    for j in $(seq 60); do [ $(grep -c '^Level editor - \\(made \\|The level has its\\)' out.txt) -gt $n "
            "] && break; sleep 0.1; done\n"
            "  done < entries.txt\n"
            "  sleep 0.5; xdotool key --window $w F11\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 360, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line :
         {"lighting Advanced Lighting", "ready", "selected shot", "undo 1 World Editor Action", "crate at 2 4 0",
          "undo 2 Change position", "crate at 3.5 1 0", "tool TerrainSculpt", "tool DecalRoad", "tool MeshRoad",
          "tool River", "tool Forest", "Level editor - saved levels/showcase.mis", "level saved", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_NE(run.output.find("Terrain Editor Action"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Create Forest Items"), std::string::npos) << run.output;
    EXPECT_EQ(faultLines(run.output), std::vector<std::string>()) << run.output;

    // Each entry of the creator, clicked in turn, made one object of its
    // kind (the decal one decal); the showcase has its sky, which is its
    // sun too, so the sun's and the skies' entries show that one instead.
    std::vector<std::string> made;
    {
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Level editor - made ", 0) == 0)
                made.push_back(line.substr(20, line.find(' ', 20) - 20));
    }
    EXPECT_EQ(made, std::vector<std::string>({"TSStatic", "TSStatic", "TSStatic", "TSStatic", "PointLight",
                                              "SpotLight", "WaterBlock", "Forest", "decal", "TerrainBlock",
                                              "ConvexShape", "Trigger", "WayPoint", "SFXEmitter"}))
        << run.output;
    for (const char* line : {"Level editor - The level has its sun: ShowcaseSky (ScatterSky) is selected",
                             "Level editor - The level has its sky: ShowcaseSky (ScatterSky) is selected"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // The inspector shows where each new object was dropped.
    {
        std::istringstream lines(run.output);
        int inspected = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("inspected ", 0) == 0)
            {
                ++inspected;
                const std::size_t at = line.find(" at ");
                ASSERT_NE(at, std::string::npos) << line;
                EXPECT_EQ(line.substr(10, at - 10), line.substr(at + 4)) << line;
            }
        EXPECT_GE(inspected, 10) << run.output;
    }
    // Each stands on the ground under the view's centre (on what was made
    // there before it), its foot (or for what has a range rather than a
    // body, its place) on it: none high in the air or under the terrain.
    {
        std::istringstream lines(run.output);
        int stands = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("stands ", 0) == 0)
            {
                ++stands;
                std::istringstream in(line.substr(line.find(' ', 7) + 1));
                double height = -1000;
                in >> height;
                EXPECT_GT(height, -0.05) << line;
                EXPECT_LT(height, 6.0) << line;
            }
        EXPECT_GE(stands, 10) << run.output;
    }
    // The level's day stood still while it was edited.
    std::vector<std::string> clocks;
    {
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("clock ", 0) == 0)
                clocks.push_back(line);
    }
    ASSERT_EQ(clocks.size(), 2u) << run.output;
    EXPECT_EQ(clocks[0], clocks[1]);

    // The terrain's brush ring round the pointer right of the view's
    // middle: drawn there whole, not cut off at a line as far from the
    // canvas's left edge as the view is wide.
    const std::vector<int> stamp = test::numbersAfter(run.output, "stamp ");
    ASSERT_EQ(stamp.size(), 2u) << run.output;
    EXPECT_TRUE(stamp[0] > 260 && stamp[0] < 800 && stamp[1] > 20 && stamp[1] < 600) << "the decal is stamped in view";
    const std::vector<int> sculpt = test::numbersAfter(run.output, "sculpt ");
    ASSERT_EQ(sculpt.size(), 2u) << run.output;
    EXPECT_GT(sculpt[0], 260 + 540 / 2 + 60) << "the ring is looked at right of the view's middle";
    const std::unique_ptr<GBitmap> ring = test::readCanvasPicture(folder / "My Games" / "Vorlith" / "ring.png");
    ASSERT_NE(ring, nullptr) << run.output;
    EXPECT_GT(test::countCanvasPixels(*ring, RectI(sculpt[0], 20, 800 - sculpt[0], 580), ColorI(255, 0, 255), 40),
              50u)
        << "the ring's right side";
    EXPECT_GT(test::countCanvasPixels(*ring, RectI(260, 20, sculpt[0] - 260, 580), ColorI(255, 0, 255), 40), 50u)
        << "the ring's left side";

    // The view beside the inspector: the clicked crate is drawn where the
    // view projects it, the selection drawn round it.
    const std::vector<int> view = test::numbersAfter(run.output, "view ");
    ASSERT_EQ(view.size(), 4u) << run.output;
    EXPECT_EQ(view[0], 260);
    EXPECT_EQ(view[2], 540);
    const std::vector<int> crate = test::numbersAfter(run.output, "crate ");
    ASSERT_EQ(crate.size(), 2u) << run.output;
    const std::unique_ptr<GBitmap> selected =
        test::readCanvasPicture(folder / "My Games" / "Vorlith" / "selected.png");
    ASSERT_NE(selected, nullptr) << run.output;
    // (The gizmo's white centre covers the point itself.)
    EXPECT_GT(woodPixels(*selected, crate, 14), 150u);
    EXPECT_LT(woodPixels(*selected, {crate[0], crate[1] - 80}, 14), 20u) << "the crate is not drawn higher up";
    // The gizmo's red X arrow runs to the right of the crate, none to its left.
    EXPECT_GT(test::countCanvasPixels(*selected, RectI(crate[0] + 15, crate[1] - 40, 120, 80), ColorI(255, 0, 0), 60),
              10u);

    // The roads are drawn with the game's default road materials, not the
    // missing-material checker.
    EXPECT_TRUE(test::hasLine(run.output, "road materials 111")) << run.output;
    const std::unique_ptr<GBitmap> laid = test::readCanvasPicture(folder / "My Games" / "Vorlith" / "laid.png");
    ASSERT_NE(laid, nullptr) << run.output;
    // The river laid ripples with the game's water pictures.
    EXPECT_TRUE(test::hasLine(run.output, "river pictures art/water/ripples art/water/foam art/water/depthColour"))
        << run.output;
    for (const char* point : {"decal2 ", "mesh2 ", "river2 "})
    {
        const std::vector<int> at = test::numbersAfter(run.output, point);
        ASSERT_EQ(at.size(), 2u) << point << run.output;
        EXPECT_LT(checkerPixels(*laid, at), 20u) << point;
    }

    // The saved level, loaded by a second run.
    const std::vector<int> before = test::numbersAfter(run.output, "sculpt height ");
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level showcase -play reread_watch.cs") +
                        "for i in $(seq 100); do grep -qs '^reread roads' out.txt && break; sleep 0.2; done\n" +
                        test::xdisplayDriveEnd());
    const test::ProgramRun reread = test::runOnVirtualDisplay(folder, 180, skip);
    EXPECT_TRUE(test::hasLine(reread.output, "reread crate 3.5 1 0")) << reread.output;
    // The showcase has a decal road and a forest of its own: the trees
    // painted join its forest.
    EXPECT_TRUE(test::hasLine(reread.output, "reread roads 2 1 1")) << reread.output;
    const std::vector<int> after = test::numbersAfter(reread.output, "reread sculpt height ");
    ASSERT_EQ(before.size(), 1u) << run.output;
    ASSERT_EQ(after.size(), 1u) << reread.output;
    EXPECT_GT(after[0], before[0] + 20) << "the stroke raised the ground";
    EXPECT_EQ(faultLines(reread.output), std::vector<std::string>()) << reread.output;
    // The roads' nodes, as the level file holds them.
    std::ifstream level(folder / "levels" / "showcase.mis");
    const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("new DecalRoad("), std::string::npos);
    EXPECT_NE(text.find("new MeshRoad("), std::string::npos);
    EXPECT_EQ(text.find("//--- OBJECT WRITE BEGIN ---"), 0u) << "the level file is written whole";
    fs::remove_all(folder);
}

TEST(LevelEditorProgram, F11InPlayOpensTheEditorWhoseWindowMenuReachesThePreviewAndTheGuiEditor)
{
    using namespace level_editor_program;
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const fs::path folder = test::builtGameCopy("vorlith_level_editor_windows");
    test::writeFile(folder / "windows_watch.cs", kWindowsScript);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level showcase -play windows_watch.cs") + driveFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  timeout 5 xdotool windowfocus --sync $w\n"
                        "  for i in 1 2 3; do xdotool key --window $w F11; wait_for 'content LevelEditorGui' && break; "
                        "sleep 1; done\n"
                        "  sleep 1\n"
                        "  menu 158 1 'content ShapePreviewGui'\n"
                        "  wait_for 'preview shot'\n"
                        "  menu 22 0 'content LevelEditorGui'\n"
                        "  menu 158 0 'content GuiEditorScreenGui'\n"
                        "  wait_for 'gui editor'\n"
                        "  menu 22 1 'content LevelEditorGui'\n"
                        // Escape closes an open menu.
                        "  sleep 0.5; n=$(grep -c '^list ' out.txt); c=$(grep -c '^menu closed' out.txt)\n"
                        "  xdotool mousemove --window $w 22 9; sleep 0.3; xdotool click --window $w 1\n"
                        "  for j in $(seq 30); do [ $(grep -c '^list ' out.txt) -gt $n ] && break; sleep 0.1; done\n"
                        "  sleep 0.3; xdotool key --window $w Escape\n"
                        "  for j in $(seq 30); do [ $(grep -c '^menu closed' out.txt) -gt $c ] && "
                        "echo 'Escape closed the menu' && break; sleep 0.1; done\n"
                        "  sleep 0.5; xdotool key --window $w F11; wait_for 'content PlayView'\n"
                        "  sleep 0.5; xdotool key --window $w Escape\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line :
         {"ready", "content LevelEditorGui", "Level editor - editing levels/showcase.mis", "content ShapePreviewGui",
          "Shape preview - art/shapes/crate.dts", "preview shot", "content GuiEditorScreenGui",
          "gui editor MainMenuGui GuiEditorScreenContent", "Escape closed the menu", "Level editor - closed",
          "content PlayView",
          "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(faultLines(run.output), std::vector<std::string>()) << run.output;

    // The shipped crate lit in the middle of the preview, the window's grey
    // at a corner.
    const std::unique_ptr<GBitmap> preview = test::readCanvasPicture(folder / "My Games" / "Vorlith" / "preview.png");
    ASSERT_NE(preview, nullptr) << run.output;
    ColorI middle;
    ASSERT_TRUE(preview->getPixel(430, 300, middle));
    EXPECT_GT(int(middle.red), int(middle.blue) + 25) << int(middle.red) << " " << int(middle.blue);
    EXPECT_GT(int(middle.red), 60) << "lit";
    test::expectCanvasPixel(*preview, 10, 40, ColorI(72, 76, 84), "the preview's background");
    fs::remove_all(folder);
}

TEST(LevelEditorProgram, TheGameMenuOpensTheDesignersToolsByThePointer)
{
    using namespace level_editor_program;
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    // Each tool covers the whole canvas, menu bar and all, so one run opens
    // one; every run first asks for the mesh inspector with nothing selected.
    struct Tool
    {
        int row;
        const char* dialog;
    };
    for (const Tool& tool :
         {Tool{0, "CharPlacer"}, Tool{1, "GridEditorDlg"}, Tool{4, "VirtualItemListDesigner"}})
    {
        SCOPED_TRACE(tool.dialog);
        const std::string awake = std::string("awake ") + tool.dialog;
        const fs::path folder = test::builtGameCopy("vorlith_level_editor_game_tools");
        test::writeFile(folder / "tools_watch.cs", kGameToolsScript);
        test::writeFile(
            folder / "drive.sh",
            test::xdisplayDriveStart("main.cs -level showcase -play tools_watch.cs") + driveFunctions() +
                "if [ -n \"$w\" ]; then\n"
                "  timeout 5 xdotool windowfocus --sync $w\n"
                "  for i in 1 2 3; do xdotool key --window $w F11; wait_for 'content LevelEditorGui' && "
                "break; sleep 1; done\n"
                "  sleep 1\n"
                "  menu 206 2 'Mesh inspector - select a shape object first'\n"
                "  menu 206 " +
                std::to_string(tool.row) + " '" + awake +
                "'\n"
                "  sleep 1; xdotool key --window $w Escape\n"
                "fi\n" +
                test::xdisplayDriveEnd());
        std::string skip;
        const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
        if (!skip.empty())
        {
            fs::remove_all(folder);
            GTEST_SKIP() << skip;
        }
        for (const std::string& line :
             {std::string("ready"), std::string("content LevelEditorGui"),
              std::string("Mesh inspector - select a shape object first"), awake, std::string("status=0")})
            EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
        EXPECT_NE(run.output.find("\nlist 5 "), std::string::npos) << "the Game menu's five tools\n"
                                                                   << run.output;
        EXPECT_EQ(faultLines(run.output), std::vector<std::string>()) << run.output;
        fs::remove_all(folder);
    }
}

TEST(LevelEditorProgram, WithoutItsHandleImagesTheEditorSaysWhatItCouldNotMake)
{
    using namespace level_editor_program;
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path folder = test::builtGameCopy("vorlith_level_editor_handles");
    for (const char* image : {"DefaultHandle.png", "SelectHandle.png", "LockedHandle.png"})
        ASSERT_TRUE(fs::remove(folder / "tools" / "worldEditor" / "images" / image)) << image;
    test::writeFile(folder / "handles_watch.cs", test::levelShownScript() +
                                                     "function leShown() { schedule(3000, 0, leOver); }\n"
                                                     "function leOver() { echo(\"open \" @ isLevelEditorOpen()); "
                                                     "quit(); }\n"
                                                     "schedule(120000, 0, quit);\nwhenLevelShown(\"leShown\");\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "main.cs -editor -level showcase -play handles_watch.cs");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << reason;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"WorldEditor::onAdd - no defaultHandle image \"tools/worldEditor/images/DefaultHandle\"",
          "Level editor - cannot open: EWorldEditor could not be made", "open 0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("Level editor - editing"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
