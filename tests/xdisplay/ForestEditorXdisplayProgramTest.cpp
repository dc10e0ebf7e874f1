// The forest editor as a level designer meets it: the game program starts a
// level with a flat terrain and a Forest on an empty planting file, opens
// the editor "EForestEditor" looking straight down with the brush tool and
// one element of a fixture tree type picked in "ForestEditBrushTree",
// beside "EUndoManager". xdotool presses at the view's centre and drags for
// a second. The screenshot must show the blue brush ring; the saved
// planting file holds the planted items, a second run reads and saves the
// same items, and after an undo the file is the empty one byte for byte.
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

namespace forest_editor_xdisplay
{
namespace fs = std::filesystem;

// The camera stands over x = 0, y = 0 and the editor looks straight down, so the view's centre is
// the world's origin and a drag to the right plants at positive x. FeForest reads
// "levels/fe.forest", which the test writes before the first run and replaces before the second.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(FeLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
   new Forest(FeForest) { dataFile = "levels/fe.forest"; };
};
)";

// The names here tie the pieces together: feFlatGround is also passed to flatTerrainPython,
// FeTreeType is the type name read.py expects in the saved file, and EForestGizmos and
// FeEditorProfile are used when kPlay creates the editor.
constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "feFlatGround"; };
datablock ForestItemData(FeTreeType) { radius = 1; };
new GizmoProfile(EForestGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(FeEditorProfile) { modal = true; };
function EForestEditor::onActiveForestUpdated(%this, %forest, %create) { %this.setActiveForest(FeForest); }
)";

// Each function starts the next: feStart, feReady, feWaitStroke, takeShot, feSaves. The echoed
// lines are the signals drive.sh waits for and the test checks, so their wording must stay in step
// with both. feWaitStroke polls every 50 ms up to 1,200 times, about 60 seconds, then goes on even
// without a stroke so that the program still quits. feSaves writes the stroke file before the
// undo, which takes the planted items away again.
const std::string kPlay = test::screenShotScript() + test::levelShownScript() + R"(
function feStart()
{
   new ForestBrush(FeBrush) { new ForestBrushElement(FeElement) { forestItemData = FeTreeType; }; };
   FeBrush.add(FeElement);
   new GuiTreeViewCtrl(ForestEditBrushTree);
   ForestEditBrushTree.open(ForestBrushGroup);
   ForestEditBrushTree.expandItem(ForestEditBrushTree.getFirstRootItem());
   ForestEditBrushTree.buildVisibleTree();
   ForestEditBrushTree.expandItem(ForestEditBrushTree.findItemByObjectId(FeBrush.getId()));
   ForestEditBrushTree.buildVisibleTree();
   ForestEditBrushTree.selectItem(ForestEditBrushTree.findItemByObjectId(FeElement.getId()));
   new ForestBrushTool(FeBrushTool) { size = 4; pressure = 0.5; };
   new ForestEditorCtrl(EForestEditor) { gizmoProfile = EForestGizmos; profile = FeEditorProfile; extent = Canvas.getExtent(); };
   Canvas.pushDialog(EForestEditor, 90);
   EForestEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   EForestEditor.setActiveForest(FeForest);
   EForestEditor.setActiveTool(FeBrushTool);
   // The editor draws once now, so that its view (which mouse events are
   // read through) is set before the first click.
   Canvas.repaint();
   feReady();
}
function feReady()
{
   %extent = EForestEditor.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2));
   feWaitStroke(0);
}
function feWaitStroke(%tries)
{
   if (EUndoManager.getUndoCount() == 0 && %tries < 1200)
      return schedule(50, 0, feWaitStroke, %tries + 1);
   echo("strokes " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   schedule(500, 0, takeShot, "forest", "feSaves");
}
function feSaves()
{
   FeForest.saveDataFile("levels/stroke.forest");
   echo("saved " @ isFile("levels/stroke.forest"));
   EUndoManager.undo();
   FeForest.saveDataFile("levels/undone.forest");
   echo("undone " @ isFile("levels/undone.forest"));
   quit();
}
whenLevelShown("feStart");
)";

// Opens no editor: it waits for FeForest to exist, at most 300 times 50 ms or 15 seconds, and
// saves what the level loaded under another name. Nothing changes the forest in between, so a
// difference from stroke.forest comes from reading or writing.
const std::string kReread = R"(
function feWait(%tries)
{
   if (!isObject(FeForest) && %tries < 300)
      return schedule(50, 0, feWait, %tries + 1);
   FeForest.saveDataFile("levels/again.forest");
   echo("again " @ isFile("levels/again.forest"));
   quit();
}
feWait(0);
)";

} // namespace forest_editor_xdisplay

// Runs the program twice in one folder: first with xdotool planting a stroke, then with the saved
// stroke file in place of the level's planting file. Python scripts compare the files between the
// steps.
TEST(ForestEditorXdisplayProgram, AStrokePlantsTreesThatSaveReloadAndUndoOnAVirtualDisplay)
{
    using namespace forest_editor_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    const fs::path folder = test::writePlayLevelFolder("vorlith_forest_editor", "fe", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "fe_play.cs", kPlay);
    test::writeFile(folder / "fe_reread.cs", kReread);
    // Little-endian without padding, this is 4 + 1 + 4 + 4 = 13 bytes, the last two numbers being
    // no type names and no items. The line uses struct without importing it, so it must come after
    // flatTerrainPython's text in the same script.
    const std::string emptyForest =
        "open('levels/fe.forest', 'wb').write(b'FKDF' + struct.pack('<BII', 1, 0, 0))\n";
    ASSERT_EQ(test::runPythonIn(folder, test::flatTerrainPython("feFlatGround") + emptyForest), 0);
    // Kept in memory now, because fe.forest is overwritten with the planted file before the second
    // run.
    const std::string empty = test::fileBytes(folder / "levels" / "fe.forest");
    ASSERT_EQ(empty.size(), 13u);
    // "set --" splits the ready line, so $2 and $3 are the view's centre. A stroke presses at cx +
    // 1 and moves ten steps of 6 pixels, ending at cx + 61. It is tried up to three times, but the
    // loop stops at the first "strokes" line: another stroke would add items the single undo does
    // not remove.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level fe -play fe_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  set -- $(grep '^ready' out.txt | head -1)\n"
                        "  cx=$2; cy=$3\n"
                        "  if [ -n \"$cy\" ]; then\n"
                        "    for i in $(seq 3); do\n"
                        "      xdotool mousemove --window $w $cx $cy; sleep 0.3\n"
                        "      xdotool mousemove --window $w $((cx + 1)) $cy; sleep 0.3\n"
                        "      xdotool mousedown --window $w 1; sleep 0.1\n"
                        "      for k in $(seq 10); do xdotool mousemove --window $w $((cx + 1 + 6 * k)) $cy; "
                        "sleep 0.1; done\n"
                        "      xdotool mouseup --window $w 1; sleep 0.3\n"
                        "      wait_for 'strokes' && break\n"
                        "    done\n"
                        "    for j in $(seq 100); do grep -qs '^undone' out.txt && break; sleep 0.1; done\n"
                        "  fi\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        // GTEST_SKIP returns from the test, so the folder has to go first.
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    for (const char* line : {"saved 1", "undone 1", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The whole drag, however many items it plants, must make a single undo entry; feSaves undoes
    // just once.
    EXPECT_TRUE(test::hasLine(run.output, "strokes 1 Create Forest Items")) << run.output;

    // The planted items, read as another tool would.
    test::writeFile(folder / "read.py",
                    "import struct\n"
                    "data = open('levels/stroke.forest', 'rb').read()\n"
                    "names, = struct.unpack_from('<I', data, 5)\n"
                    "at = 9\n"
                    "size = data[at]\n"
                    "name = data[at + 1:at + 1 + size].decode()\n"
                    "at += 1 + size\n"
                    "count, = struct.unpack_from('<I', data, at)\n"
                    "xs = [struct.unpack_from('<f', data, at + 4 + 33 * i + 1)[0] for i in range(count)]\n"
                    "print('types', names, name, 'planted', count > 0, 'east', max(xs) > 0 if xs else False)\n");
    // The type name is a length byte and its text from offset 9. For FeTreeType, 10 letters, the
    // item count is at 9 + 1 + 10 = 20 and the items start at 24, each 33 bytes with x after its
    // first byte.
    const test::ProgramRun read = test::runCommand("cd '" + folder.string() + "' && python3 read.py");
    EXPECT_TRUE(test::hasLine(read.output, "types 1 FeTreeType planted True east True")) << read.output
                                                                                          << run.output;
    // The undo must also leave the list of type names empty, not only the items, or the file would
    // be longer than 13 bytes.
    EXPECT_EQ(test::fileBytes(folder / "levels" / "undone.forest"), empty);

    // A second run reads the same items back.
    fs::copy_file(folder / "levels" / "stroke.forest", folder / "levels" / "fe.forest",
                  fs::copy_options::overwrite_existing);
    // No mouse is needed here. The loop waits for a line that only the second script prints, so
    // output of the first run cannot end it early.
    test::writeFile(folder / "drive2.sh", test::xdisplayDriveStart("main.cs -level fe -play fe_reread.cs") +
                                              "for j in $(seq 200); do grep -qs '^again' out.txt && break; "
                                              "sleep 0.1; done\n" +
                                              test::xdisplayDriveEnd());
    // The new drive takes the name drive.sh, replacing the first one, since runOnVirtualDisplay is
    // given only the folder.
    fs::rename(folder / "drive2.sh", folder / "drive.sh");
    const test::ProgramRun again = test::runOnVirtualDisplay(folder, 240, skip);
    EXPECT_TRUE(test::hasLine(again.output, "again 1")) << again.output;
    // Positions, types and scales come back exactly; a rotation passes
    // through a matrix and back, so its quaternion may move in the last bit.
    test::writeFile(folder / "compare.py",
                    "import struct\n"
                    "def items(path):\n"
                    "    data = open(path, 'rb').read()\n"
                    "    at = 9 + 1 + data[9]\n"
                    "    count, = struct.unpack_from('<I', data, at)\n"
                    "    return data[:at], [struct.unpack_from('<B8f', data, at + 4 + 33 * i) for i in range(count)]\n"
                    "ha, a = items('levels/stroke.forest')\n"
                    "hb, b = items('levels/again.forest')\n"
                    "same = ha == hb and len(a) == len(b) and all(\n"
                    "    x[0] == y[0] and x[1:4] == y[1:4] and x[8] == y[8] and\n"
                    "    (all(abs(p - q) < 1e-5 for p, q in zip(x[4:8], y[4:8])) or\n"
                    "     all(abs(p + q) < 1e-5 for p, q in zip(x[4:8], y[4:8]))) for x, y in zip(a, b))\n"
                    "print('same', same, len(a))\n");
    // A record is one byte and eight floats, 1 + 32 = 33 bytes: type, position, quaternion, scale.
    // A quaternion and its negative are the same rotation, so either sign passes. Items are
    // compared pairwise, so their order must survive too.
    const test::ProgramRun compared = test::runCommand("cd '" + folder.string() + "' && python3 compare.py");
    // Only the start is compared, because the item count follows; a Python error prints something
    // else and fails.
    EXPECT_EQ(compared.output.rfind("same True", 0), 0u) << compared.output;

    // The blue ring about the cursor.
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "forest.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const std::vector<int> centre = test::numbersAfter(run.output, "ready ");
    ASSERT_EQ(centre.size(), 2u) << run.output;
    // A square of 400 pixels about the drag's last point, 1 + 6 * 10 = 61 pixels right of the
    // centre. With a centre of 400, 300 its corner is at 261, 100. The 61 must follow any change
    // to the drag in drive.sh.
    const RectI nearCursor(centre[0] + 61 - 200, centre[1] - 200, 400, 400);
    EXPECT_GT(test::countCanvasPixels(*shot, nearCursor, ColorI(0, 0, 255), 40), 10u) << run.output;
    fs::remove_all(folder);
}
