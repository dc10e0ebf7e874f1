// The decal editor as a level designer meets it: the game program starts a
// level with a flat 64 x 64 terrain python3 wrote; the editor "EDecalEditor"
// fills the canvas looking straight down in "AddDecalMode" with a decal
// datablock of size 2 whose material is a solid red picture. xdotool clicks
// the terrain at the view's centre: the screenshot shows red there, the
// saved decals read back hold one instance at that point, and ctrl+z then a
// save give the level's first decal file byte for byte.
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

namespace decal_editor_xdisplay
{
namespace fs = std::filesystem;

// The game camera stands where the level places it.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(DeLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
};
)";

constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "deFlatGround"; };
new GizmoProfile(EDecalGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(DeEditorProfile) { modal = true; canKeyFocus = true; };
singleton Material(DeRedMaterial) { diffuseMap[0] = "levels/de/red"; };
datablock DecalData(DeRedDecal) { material = DeRedMaterial; size = 2; };
new ActionMap(DeKeys);
DeKeys.bindCmd(keyboard, "ctrl z", "EUndoManager.undo(); deUndone();", "");
DeKeys.push();
)";

const std::string kPlay = test::screenShotScript() + test::levelShownScript() + R"(
function deStart()
{
   new GuiDecalEditorCtrl(EDecalEditor) { gizmoProfile = EDecalGizmos; profile = DeEditorProfile; extent = Canvas.getExtent(); currentDecalData = DeRedDecal; };
   Canvas.pushDialog(EDecalEditor, 90);
   EDecalEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   EDecalEditor.setMode("AddDecalMode");
   // The editor draws once now, so that its view (which mouse events are
   // read through) is set before the first click.
   Canvas.repaint();
   deReady();
}
function deReady()
{
   %extent = EDecalEditor.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2));
   deWaitStamp(0);
}
function deWaitStamp(%tries)
{
   if (EUndoManager.getUndoCount() < 1 && %tries < 1200)
      return schedule(50, 0, deWaitStamp, %tries + 1);
   echo("stamped " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   // Only the decal itself in the picture.
   EDecalEditor.setMode("SelectDecalMode");
   schedule(500, 0, takeShot, "decal", "deSaves");
}
function deSaves()
{
   decalManagerSave("stamped.decals");
   echo("loaded " @ decalManagerLoad("stamped.decals") @ " " @ EDecalEditor.getDecalCount() @ " " @ EDecalEditor.getDecalTransform(0));
   echo("undoable");
}
function deUndone()
{
   decalManagerSave("undone.decals");
   echo("undone " @ EDecalEditor.getDecalCount() @ " '" @ EDecalEditor.getDecalTransform(0) @ "'");
   quit();
}
whenLevelShown("deStart");
)";

} // namespace decal_editor_xdisplay

TEST(DecalEditorXdisplayProgram, AClickStampsARedDecalThatSavesLoadsAndUndoesOnAVirtualDisplay)
{
    using namespace decal_editor_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    const fs::path folder = test::writePlayLevelFolder("vorlith_decal_editor", "de", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "de_play.cs", kPlay);
    test::writeFile(folder / "levels" / "de" / "red.png", test::solidPngBytes(8, 8, ColorI(255, 0, 0)));
    ASSERT_EQ(test::runPythonIn(folder, test::flatTerrainPython("deFlatGround")), 0);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -level de -play de_play.cs") + test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  set -- $(grep '^ready' out.txt | head -1)\n"
            "  cx=$2; cy=$3\n"
            "  if [ -n \"$cy\" ]; then\n"
            "    timeout 5 xdotool windowfocus --sync $w\n"
            "    xdotool mousemove --window $w $((cx - 1)) $cy; sleep 0.3\n"
            "    xdotool mousemove --window $w $cx $cy; sleep 0.3\n"
            "    xdotool mousedown --window $w 1; sleep 0.2\n"
            "    xdotool mouseup --window $w 1; sleep 0.3\n"
            "    wait_for 'undoable'\n"
            "    for i in $(seq 5); do xdotool key --window $w ctrl+z; wait_for 'undone' && break; done\n"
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
    for (const char* line : {"stamped 1 Create Decal", "undone 1 ''", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // Read back: one instance, at the centre of the view (the camera's x and
    // y), on the ground, of the datablock's size.
    const std::vector<int> loaded = test::numbersAfter(run.output, "loaded ");
    ASSERT_GE(loaded.size(), 2u) << run.output;
    EXPECT_EQ(loaded[0], 1) << run.output;
    EXPECT_EQ(loaded[1], 1) << run.output;
    const std::size_t at = run.output.find("loaded 1 1 ");
    ASSERT_NE(at, std::string::npos) << run.output;
    float x = 0, y = 0, z = 0, tx = 0, ty = 0, tz = 0, size = 0;
    ASSERT_EQ(
        std::sscanf(run.output.c_str() + at + 11, "%f %f %f %f %f %f %f", &x, &y, &z, &tx, &ty, &tz, &size),
        7)
        << run.output;
    EXPECT_NEAR(x, 0.0f, 0.5f);
    EXPECT_NEAR(y, 0.0f, 0.5f);
    EXPECT_NEAR(z, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(size, 2.0f);

    // Undone and saved: the level's first decal file, written empty when the
    // first decal was made.
    const std::string first = test::fileBytes(folder / "levels" / "de.mis.decals");
    ASSERT_FALSE(first.empty()) << run.output;
    EXPECT_EQ(test::fileBytes(folder / "undone.decals"), first);
    EXPECT_NE(test::fileBytes(folder / "stamped.decals"), first);

    // Red at the clicked pixel.
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "decal.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const std::vector<int> centre = test::numbersAfter(run.output, "ready ");
    ASSERT_EQ(centre.size(), 2u) << run.output;
    EXPECT_GT(
        test::countCanvasPixels(*shot, RectI(centre[0] - 3, centre[1] - 3, 6, 6), ColorI(255, 0, 0), 90), 20u)
        << run.output;
    EXPECT_EQ(
        test::countCanvasPixels(*shot, RectI(centre[0] + 60, centre[1] - 3, 6, 6), ColorI(255, 0, 0), 90),
        0u);
    fs::remove_all(folder);
}
