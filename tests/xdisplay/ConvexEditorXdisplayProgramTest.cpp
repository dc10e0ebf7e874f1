// The convex shape editor as a level designer meets it: the game program
// starts a level with a flat terrain python3 wrote; the sketch tool
// "ECvEditor" fills the canvas looking straight down, beside "EUndoManager",
// "MissionGroup" and the level's own orange grid material. xdotool holds
// Alt, presses at the view's centre, drags, releases, moves up and clicks.
// The screenshot must show the orange box where it was dragged; the saved
// level holds a six-surface ConvexShape whose base has the dragged
// proportions, and after undoing the level saves as it did before.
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
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace convex_editor_xdisplay
{
namespace fs = std::filesystem;

constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(CvLight) { azimuth = 0; elevation = 90; color = "0.5 0.5 0.5 1"; ambient = "0.5 0.5 0.5 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
};
)";

constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "cvFlatGround"; };
singleton Material(Grid512_OrangeLines_Mat) { diffuseColor[0] = "1 0.5 0 1"; };
new GizmoProfile(ECvGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(CvEditorProfile) { modal = true; canKeyFocus = true; };
)";

const std::string kPlay = test::screenShotScript() + test::levelShownScript() + R"(
function cvStart()
{
   new GuiConvexEditorCtrl(ECvEditor) { gizmoProfile = ECvGizmos; profile = CvEditorProfile; extent = Canvas.getExtent(); };
   Canvas.pushDialog(ECvEditor, 90);
   ECvEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   // The editor draws once now, so that its view (which mouse events are
   // read through) is set before the first click.
   Canvas.repaint();
   cvReady();
}
function cvReady()
{
   echo("before " @ MissionGroup.save("before.mis"));
   %extent = ECvEditor.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2));
   cvWaitBox(0);
}
function cvWaitBox(%tries)
{
   if (EUndoManager.getUndoCount() < 1 && %tries < 1200)
      return schedule(50, 0, cvWaitBox, %tries + 1);
   echo("made " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   schedule(500, 0, takeShot, "convex", "cvSaves");
}
function cvSaves()
{
   echo("saved " @ MissionGroup.save("convex.mis"));
   while (EUndoManager.getUndoCount() > 0)
      EUndoManager.undo();
   echo("undone " @ MissionGroup.save("undone.mis"));
   quit();
}
whenLevelShown("cvStart");
)";

/// A saved level without the game camera's block: the level's camera moves
/// on its own while the editor works.
std::string withoutCamera(const std::string& level)
{
    const std::size_t start = level.find("new CameraKRN(GameCamera)");
    const std::size_t end = start == std::string::npos ? start : level.find("   };", start);
    if (end == std::string::npos)
        return level;
    return level.substr(0, start) + level.substr(end);
}
} // namespace convex_editor_xdisplay

TEST(ConvexEditorXdisplayProgram, AnAltDragMakesABoxThatSavesAndUndoesOnAVirtualDisplay)
{
    using namespace convex_editor_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    const fs::path folder = test::writePlayLevelFolder("vorlith_convex_editor", "cv", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "cv_play.cs", kPlay);
    ASSERT_EQ(test::runPythonIn(folder, test::flatTerrainPython("cvFlatGround")), 0);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level cv -play cv_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  set -- $(grep '^ready' out.txt | head -1)\n"
                        "  cx=$2; cy=$3\n"
                        "  if [ -n \"$cy\" ]; then\n"
                        "    xdotool mousemove --window $w $((cx - 1)) $cy; sleep 0.3\n"
                        "    xdotool mousemove --window $w $cx $cy; sleep 0.3\n"
                        "    xdotool keydown --window $w alt; sleep 0.2\n"
                        "    xdotool mousedown --window $w 1; sleep 0.3\n"
                        "    for k in 1 2 3 4 5; do\n"
                        "      xdotool mousemove --window $w $((cx + 24 * k)) $((cy + 16 * k)); sleep 0.15\n"
                        "    done\n"
                        "    sleep 0.2; xdotool mouseup --window $w 1; sleep 0.3\n"
                        "    xdotool mousemove --window $w $((cx + 120)) $((cy + 40)); sleep 0.3\n"
                        "    xdotool mousedown --window $w 1; sleep 0.2\n"
                        "    xdotool mouseup --window $w 1; sleep 0.3\n"
                        "    xdotool keyup --window $w alt; sleep 0.2\n"
                        "    wait_for 'made'\n"
                        "    for j in $(seq 100); do grep -qs '^undone' out.txt && break; sleep 0.1; done\n"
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
    for (const char* line : {"before 1", "saved 1", "undone 1", "made 1 Create ConvexShape", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // Six surfaces whose face centres span a base of the dragged 120 x 80
    // pixels' proportions (the view's screen axes need not be the world's
    // x and y).
    test::writeFile(
        folder / "read.py",
        "s = [l.split('\"')[1].split() for l in open('convex.mis') if l.strip().startswith('surface')]\n"
        "xs = [float(v[4]) for v in s]\n"
        "ys = [float(v[5]) for v in s]\n"
        "dx = max(xs) - min(xs)\n"
        "dy = max(ys) - min(ys)\n"
        "lo, hi = min(dx, dy), max(dx, dy)\n"
        "print('surfaces', len(s), 'proportion', lo > 0.1 and abs(hi / lo - 1.5) < 0.15)\n"
        "print('sizes', dx, dy)\n");
    const test::ProgramRun read = test::runCommand("cd '" + folder.string() + "' && python3 read.py");
    EXPECT_TRUE(test::hasLine(read.output, "surfaces 6 proportion True")) << read.output << run.output;
    const std::string before = test::fileBytes(folder / "before.mis");
    ASSERT_NE(before.find("new TerrainBlock(Flat)"), std::string::npos) << before;
    EXPECT_NE(test::fileBytes(folder / "convex.mis").find("new ConvexShape("), std::string::npos);
    EXPECT_EQ(withoutCamera(test::fileBytes(folder / "undone.mis")), withoutCamera(before));

    // The box's top, lit from straight above, is orange below and left of
    // its centre, away from the gizmo's handles.
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "convex.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const std::vector<int> centre = test::numbersAfter(run.output, "ready ");
    ASSERT_EQ(centre.size(), 2u) << run.output;
    EXPECT_GT(
        test::countCanvasPixels(*shot, RectI(centre[0] + 20, centre[1] + 55, 8, 8), ColorI(255, 128, 0), 70),
        10u)
        << run.output;
    fs::remove_all(folder);
}
