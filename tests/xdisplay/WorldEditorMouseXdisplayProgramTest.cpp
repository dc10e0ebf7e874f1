// The world editor as a level designer meets it: the game program starts a
// level of three convex shapes "WeRed", "WeGreen" and "WeBlue"; the editor
// "EWorldEditor" fills the canvas looking straight down through the level's
// camera, with its handle images, its undo manager and ctrl+z bound to undo.
// xdotool clicks the red shape, drags the gizmo's X arrow 100 pixels right
// and rubber-bands the green and blue shapes. The screenshot after the click
// shows the red X arrow and the caption beside the shape; the level saved
// after the drag and executed again has the red shape further along +X, and
// after ctrl+z the level saves as it did before the drag, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "hudProgram.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace world_editor_mouse_xdisplay
{
namespace fs = std::filesystem;

// Red stands alone at y -4 while green and blue share y 6, so one flat rubber band can hold both,
// well away from red. qel_w and qel_h repeat the 16 x 16 the test passes for the floor.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(WmLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new ConvexShape(WeRed) { position = "0 -4 0"; };
   new ConvexShape(WeGreen) { position = "-6 6 0"; };
   new ConvexShape(WeBlue) { position = "-2 6 0"; };
};
)";

// Runs before the level and the play script, so the profiles, the undo manager and the selection
// exist when wmWait creates the editor. The callbacks just echo what they are given; the test
// looks for those lines.
constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new GizmoProfile(EWorldGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(WmEditorProfile) { modal = true; fontSize = 14; };
new WorldEditorSelection(WmSelection);
function EWorldEditor::onSelect(%this, %id) { echo("onSelect " @ %id.getName()); }
function EWorldEditor::onMultiSelect(%this, %set, %add) { echo("onMultiSelect " @ %set.getCount() @ " " @ %add); }
function EWorldEditor::onEndDrag(%this, %id) { echo("onEndDrag " @ %id.getName()); }
)";

// A chain of scheduled steps that poll every 50 ms for what the mouse should have caused: one
// object selected, an undo recorded, two objects selected. A poll that runs out of tries goes on
// all the same (300 tries are 15 seconds, 1200 are 60), so a lost gesture shows up in the echoed
// lines. first.mis must be saved before any click, and wmUndo must come last: it deletes
// MissionGroup, executes moved.mis and quits.
const std::string kPlay = test::screenShotScript() + R"(
function wmPixel(%object)
{
   %p = EWorldEditor.project(%object.position);
   return mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1));
}
function wmWait(%tries)
{
   if (!isObject(WeBlue) && %tries < 300)
      return schedule(50, 0, wmWait, %tries + 1);
   new WorldEditor(EWorldEditor) { gizmoProfile = EWorldGizmos; profile = WmEditorProfile; extent = Canvas.getExtent(); };
   Canvas.pushDialog(EWorldEditor, 90);
   ClientGroup.getObject(0).setControlObject(GameCamera);
   EWorldEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   EWorldEditor.setActiveSelection(WmSelection);
   new ActionMap(WmKeys);
   WmKeys.bindCmd(keyboard, "ctrl z", "wmUndo();", "");
   WmKeys.push();
   wmWaitFrame(0);
}
function wmWaitFrame(%tries)
{
   // Pixels are known once the view has drawn a frame.
   if (getWord(EWorldEditor.getWorldToScreenScale(), 0) == 0 && %tries < 300)
      return schedule(50, 0, wmWaitFrame, %tries + 1);
   schedule(500, 0, wmReady);
}
function wmReady()
{
   echo("first " @ MissionGroup.save("first.mis"));
   echo("red " @ wmPixel(WeRed));
   echo("green " @ wmPixel(WeGreen));
   echo("blue " @ wmPixel(WeBlue));
   echo("ready");
   wmWaitClick(0);
}
function wmWaitClick(%tries)
{
   if (EWorldEditor.getSelectionSize() != 1 && %tries < 1200)
      return schedule(50, 0, wmWaitClick, %tries + 1);
   schedule(500, 0, takeShot, "clicked", "wmClicked");
}
function wmClicked()
{
   echo("clicked " @ EWorldEditor.getSelectionSize() @ " " @ WmSelection.getObject(0).getName());
   wmWaitDrag(0);
}
function wmWaitDrag(%tries)
{
   if (EUndoManager.getUndoCount() == 0 && %tries < 1200)
      return schedule(50, 0, wmWaitDrag, %tries + 1);
   // The release follows the last move.
   schedule(500, 0, wmDragged);
}
function wmDragged()
{
   echo("dragged " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName() @ " " @ (getWord(WeRed.position, 0) > 1));
   echo("moved " @ MissionGroup.save("moved.mis"));
   wmWaitBand(0);
}
function wmWaitBand(%tries)
{
   if (EWorldEditor.getSelectionSize() != 2 && %tries < 1200)
      return schedule(50, 0, wmWaitBand, %tries + 1);
   echo("banded " @ EWorldEditor.getSelectionSize() @ " " @ WmSelection.isMember(WeGreen) @ WmSelection.isMember(WeBlue));
}
function wmUndo()
{
   EUndoManager.undo();
   echo("undone " @ MissionGroup.save("undone.mis"));
   // The saved level, executed again, holds the moved shape.
   EWorldEditor.clearSelection();
   MissionGroup.delete();
   exec("moved.mis");
   echo("reread " @ (getWord(WeRed.position, 0) > 1) @ " " @ isObject(WeBlue));
   quit();
}
wmWait(0);
)";

// Reads in binary, so line endings count in the comparisons. A file that cannot be opened reads as
// empty, which is why the saves' own results ("first 1", "undone 1") are checked as well.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace world_editor_mouse_xdisplay

TEST(WorldEditorMouseXdisplayProgram, AClickADragOfTheArrowAndARubberBandOnAVirtualDisplay)
{
    using namespace world_editor_mouse_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const fs::path folder = test::writePlayLevelFolder("vorlith_world_editor_mouse", "wm", 16, 16, kLevel, kSetUp);
    // The path is empty when the copied game has no main.cs; the files below would then be written
    // relative to the working directory.
    ASSERT_FALSE(folder.empty());
    for (const char* image : {"SelectHandle", "DefaultHandle", "LockedHandle"})
        test::writeFile(folder / "tools" / "worldEditor" / "images" / (std::string(image) + ".png"),
                        test::solidPngBytes(8, 8, ColorI(255, 255, 255, 255)));
    test::writeFile(folder / "wm_play.cs", kPlay);
    // The drive takes its pixels from the script's lines: "red 400 420" gives rx 400 and ry 420,
    // and the arrow is dragged from 440 to 540 along y 420. Blue is echoed last, so a value in by
    // means all three lines were there. The band runs from 12 pixels up and left of green to 12
    // down and right of blue. The key needs the window focused; the timeout keeps that wait from
    // hanging the drive.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level wm -play wm_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  set -- $(grep '^red ' out.txt | head -1); rx=$2; ry=$3\n"
                        "  set -- $(grep '^green ' out.txt | head -1); gx=$2; gy=$3\n"
                        "  set -- $(grep '^blue ' out.txt | head -1); bx=$2; by=$3\n"
                        "  if [ -n \"$by\" ]; then\n"
                        "    for i in $(seq 3); do\n"
                        "      xdotool mousemove --window $w $rx $ry; sleep 0.3\n"
                        "      xdotool click --window $w 1; sleep 0.3\n"
                        "      wait_for 'clicked' && break\n"
                        "    done\n"
                        "    for i in $(seq 3); do\n"
                        "      drag $((rx + 40)) $ry $((rx + 140)) $ry\n"
                        "      wait_for 'moved' && break\n"
                        "    done\n"
                        "    for i in $(seq 3); do\n"
                        "      drag $((gx - 12)) $((gy - 12)) $((bx + 12)) $((by + 12))\n"
                        "      wait_for 'banded' && break\n"
                        "    done\n"
                        "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w ctrl+z\n"
                        "    wait_for 'reread'\n"
                        "  fi\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    // The play script's polls can add up to 210 seconds (two of 15, three of 60), which stays
    // within this limit.
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    // GTEST_SKIP returns from the test, so the folder has to be removed first.
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    // "dragged 1 World Editor Action 1" is the undo count, the undo's name and whether red lies
    // beyond x 1. "banded 2 11" ends in two answers without a space: green is a member, blue is a
    // member.
    for (const char* line : {"first 1", "onSelect WeRed", "clicked 1 WeRed", "dragged 1 World Editor Action 1",
                             "onEndDrag WeRed", "moved 1", "onMultiSelect 2 0", "banded 2 11", "undone 1",
                             "reread 1 1", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(fileBytes(folder / "undone.mis"), fileBytes(folder / "first.mis"));
    // Without this, the equality above would also hold for a drag that moved nothing.
    EXPECT_NE(fileBytes(folder / "moved.mis"), fileBytes(folder / "first.mis"));

    // After the click: the X arrow in the gizmo's red right of the shape, and
    // the caption's light text below its icon.
    const std::vector<int> red = test::numbersAfter(run.output, "red ");
    // Both numbers are indexed below. The line was echoed before the click and the picture is
    // taken before the drag, so they still give the shape's place in it.
    ASSERT_EQ(red.size(), 2u) << run.output;
    const std::unique_ptr<GBitmap> shot =
        test::readCanvasPicture(folder / "My Games" / "Vorlith" / "clicked.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // For red at 400 420 this strip covers x 410 to 519 and y 414 to 425.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(red[0] + 10, red[1] - 6, 110, 12), ColorI(255, 0, 0), 60), 10u);
    // The same height on the left, x 280 to 379 in that example, must hold no red: the arrow
    // points one way.
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(red[0] - 120, red[1] - 6, 100, 12), ColorI(255, 0, 0), 60), 0u);
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(red[0] - 60, red[1] + 4, 120, 24), ColorI(255, 255, 255), 40),
              5u);
    fs::remove_all(folder);
}
