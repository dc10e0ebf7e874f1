// The terrain editor as a level designer meets it: the game program starts
// a level whose flat 64 x 64 terrain python3 wrote as "flat.ter"; the
// editor "ETerrainEditor" fills the canvas looking straight down, attached,
// with "raiseHeight" and a 9 x 9 box brush, beside "EUndoManager". xdotool
// presses at the view's centre, holds, drags 20 pixels and releases. The
// screenshot must show the magenta brush outline under the cursor; the
// block saved after the stroke has raised heights under it and 0 elsewhere,
// after an undo it saves as "flat.ter" byte for byte, and a material added
// then survives another save.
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

namespace terrain_editor_xdisplay
{
namespace fs = std::filesystem;

// The game camera stands where the level places it.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(TeLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
};
)";

// Both materials are registered by name before the level is used, but the flat terrain is written
// with teFlatGround alone. teAddedRock stays out of the terrain until teSaves adds it, which is
// why the material count then goes from 1 to 2.
constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "teFlatGround"; };
new TerrainMaterial() { internalName = "teAddedRock"; };
new GizmoProfile(ETerrainGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(TeEditorProfile) { modal = true; };
function ETerrainEditor::onGuiUpdate(%this, %text) { $teGui = %text; }
function ETerrainEditor::onBrushChanged(%this) { $teBrushChanged++; }
function ETerrainEditor::onActiveTerrainChange(%this, %id) { echo("active terrain " @ %id); }
)";

// The functions run as a chain: teStart builds the editor, teReady echoes the view's centre for
// drive.sh, teWaitStroke polls the undo count, and teSaves ends the program. The poll runs every
// 50 ms for at most 1200 tries, about 60 seconds, then goes on even without a stroke, so the run
// still ends. The order in teSaves matters: stroke.ter is saved before the undo, undone.ter after
// it, and the new material comes last so that it can't alter the bytes of undone.ter.
const std::string kPlay = test::screenShotScript() + test::levelShownScript() + R"(
function teStart()
{
   // Above whatever the level start put on the canvas (the profile is modal,
   // so the view takes the mouse), looking through the level's camera.
   new TerrainEditor(ETerrainEditor) { gizmoProfile = ETerrainGizmos; profile = TeEditorProfile; extent = Canvas.getExtent(); };
   Canvas.pushDialog(ETerrainEditor, 90);
   ETerrainEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   ETerrainEditor.attachTerrain();
   ETerrainEditor.setAction("raiseHeight");
   ETerrainEditor.setBrushType("box");
   ETerrainEditor.setBrushSize(9, 9);
   ETerrainEditor.adjustHeightVal = 30;
   // The editor draws once now, so that its view (which mouse events are
   // read through) is set before the first click.
   Canvas.repaint();
   teReady();
}
function teReady()
{
   %extent = ETerrainEditor.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2));
   teWaitStroke(0);
}
function teWaitStroke(%tries)
{
   if (EUndoManager.getUndoCount() == 0 && %tries < 1200)
      return schedule(50, 0, teWaitStroke, %tries + 1);
   echo("strokes " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   schedule(500, 0, takeShot, "terrain", "teSaves");
}
function teSaves()
{
   echo("saved " @ Flat.save("stroke.ter"));
   EUndoManager.undo();
   echo("undone " @ Flat.save("undone.ter"));
   echo("added " @ ETerrainEditor.addMaterial("teAddedRock") @ " " @ ETerrainEditor.getMaterialCount());
   echo("material " @ Flat.save("material.ter"));
   quit();
}
whenLevelShown("teStart");
)";

} // namespace terrain_editor_xdisplay

// Script and shell work at the same time and meet only through lines in out.txt: "ready" gives the
// shell its coordinates, "strokes" ends its presses and "material" tells it the saves are done.
// Changing one of these echoes in kPlay means changing the matching grep or wait_for too.
TEST(TerrainEditorXdisplayProgram, AStrokeUnderTheBrushItsUndoAndANewMaterialOnAVirtualDisplay)
{
    using namespace terrain_editor_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    // The name "te" must match the -level argument given in drive.sh.
    const fs::path folder = test::writePlayLevelFolder("vorlith_terrain_editor", "te", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "te_play.cs", kPlay);
    // The material name must equal an internalName in kSetUp, and the file must exist before the
    // game starts, since kLevel loads levels/flat.ter.
    ASSERT_EQ(test::runPythonIn(folder, test::flatTerrainPython("teFlatGround")), 0);
    // "set --" splits the ready line, so $2 and $3 are the centre; an empty $3 means the line
    // never came and no press is tried. With a centre of 400 the press falls at x 401 and the
    // moves go to 405, 409, 413, 417 and 421. The loop stops at the first "strokes" line, because
    // a further stroke would change the terrain being saved.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level te -play te_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  set -- $(grep '^ready' out.txt | head -1)\n"
                        "  cx=$2; cy=$3\n"
                        "  if [ -n \"$cy\" ]; then\n"
                        "    for i in $(seq 3); do\n"
                        "      xdotool mousemove --window $w $cx $cy; sleep 0.3\n"
                        "      xdotool mousemove --window $w $((cx + 1)) $cy; sleep 0.3\n"
                        "      xdotool mousedown --window $w 1; sleep 0.3\n"
                        "      for k in 1 2 3 4 5; do xdotool mousemove --window $w $((cx + 1 + 4 * k)) $cy; "
                        "sleep 0.1; done\n"
                        "      xdotool mouseup --window $w 1; sleep 0.3\n"
                        "      wait_for 'strokes' && break\n"
                        "    done\n"
                        "    for j in $(seq 100); do grep -qs '^material' out.txt && break; sleep 0.1; done\n"
                        "  fi\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        // GTEST_SKIP returns from the test, so the folder has to be removed first.
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line : {"saved 1", "undone 1", "added 1 2", "material 1", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The whole press, drag and release must make one undo entry. teSaves undoes once, so a stroke
    // split into two would leave undone.ter different from flat.ter.
    EXPECT_TRUE(test::hasLine(run.output, "strokes 1 Terrain Editor Action")) << run.output;

    // The stroke: raised vertices about the centre (32, 32), none far from it.
    test::writeFile(folder / "read.py",
                    "import struct\n"
                    "data = open('stroke.ter', 'rb').read()\n"
                    "version, n = struct.unpack_from('<BI', data, 0)\n"
                    "h = struct.unpack_from('<%dH' % (n * n), data, 5)\n"
                    "raised = [(i % n, i // n) for i in range(n * n) if h[i] > 0]\n"
                    "far = [p for p in raised if abs(p[0] - 32) > 8 or abs(p[1] - 32) > 8]\n"
                    "print('raised', len(raised) >= 40, 'far', len(far), 'centre', h[32 * n + 32] > 0)\n"
                    "data = open('material.ter', 'rb').read()\n"
                    "at = 5 + 3 * n * n\n"
                    "count, = struct.unpack_from('<I', data, at)\n"
                    "names = []\n"
                    "at += 4\n"
                    "for i in range(count):\n"
                    "    size = data[at]\n"
                    "    names.append(data[at + 1:at + 1 + size].decode())\n"
                    "    at += 1 + size\n"
                    "print('materials', ' '.join(names))\n");
    // read.py takes a 5-byte header, n * n 16-bit heights, n * n further bytes, then the material
    // count and length-prefixed names. For n = 64 the count is at 5 + 3 * 4096 = 12293 and the
    // centre vertex is height 32 * 64 + 32 = 2080.
    const test::ProgramRun read = test::runCommand("cd '" + folder.string() + "' && python3 read.py");
    EXPECT_TRUE(test::hasLine(read.output, "raised True far 0 centre True")) << read.output << run.output;
    EXPECT_TRUE(test::hasLine(read.output, "materials teFlatGround teAddedRock")) << read.output;
    EXPECT_EQ(test::fileBytes(folder / "undone.ter"), test::fileBytes(folder / "levels" / "flat.ter"));

    // The magenta outline under the cursor.
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "terrain.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // The brush's 9 squares a side span many pixels about the cursor, which
    // rests 21 pixels right of the centre.
    const std::vector<int> centre = test::numbersAfter(run.output, "ready ");
    // Both elements are indexed below, so a missing or short ready line must stop the test here.
    ASSERT_EQ(centre.size(), 2u) << run.output;
    // For a centre of 400, 300 this covers x 271 to 570 and y 150 to 449, with the cursor at 421,
    // 300 in its middle.
    const RectI nearCursor(centre[0] + 21 - 150, centre[1] - 150, 300, 300);
    EXPECT_GT(test::countCanvasPixels(*shot, nearCursor, ColorI(255, 0, 255), 40), 20u) << run.output;
    // A corner far from the cursor must hold no magenta, so a canvas filled with that colour can't
    // pass the check above.
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(0, 0, 60, 60), ColorI(255, 0, 255), 40), 0u);
    // Failed EXPECTs still reach this line, while a failed ASSERT returns earlier and leaves the
    // folder in place.
    fs::remove_all(folder);
}
