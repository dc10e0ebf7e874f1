// The decal road editor as a level designer meets it: the game program
// starts a level with a flat 64 x 64 terrain python3 wrote; the editor
// "ERoadEditor" fills the canvas looking straight down in add-road mode,
// beside "EUndoManager" and "MissionGroup". xdotool clicks three ground
// points in a row and presses Return. The screenshot must show the node
// squares at the clicked pixels and the green spline between them; the
// saved level holds the road's three nodes, and after undoing everything
// the level saves as it did before the first click (but for the level's
// own camera, which moves meanwhile). A second run loads the saved level and
// saves the same road again.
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

namespace road_editor_xdisplay
{
namespace fs = std::filesystem;

constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(ReLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
};
)";

constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "reFlatGround"; };
new GizmoProfile(ERoadGizmos);
new UndoManager(EUndoManager);
new GuiControlProfile(ReEditorProfile) { modal = true; canKeyFocus = true; };
)";

const std::string kPlay = test::screenShotScript() + test::levelShownScript() + R"(
function reStart()
{
   new GuiRoadEditorCtrl(ERoadEditor) { gizmoProfile = ERoadGizmos; profile = ReEditorProfile; extent = Canvas.getExtent(); };
   Canvas.pushDialog(ERoadEditor, 90);
   ERoadEditor.setDisplayType($EditTsCtrl::DisplayTypeTop);
   ERoadEditor.setMode("RoadEditorAddRoadMode");
   schedule(1000, 0, reReady);
}
function reReady()
{
   echo("before " @ MissionGroup.save("before.mis"));
   %extent = ERoadEditor.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2));
   reWaitRoad(0);
}
function reWaitRoad(%tries)
{
   %laid = EUndoManager.getUndoCount() >= 3 && ERoadEditor.getMode() $= "RoadEditorAddRoadMode";
   if (!%laid && %tries < 1200)
      return schedule(50, 0, reWaitRoad, %tries + 1);
   echo("laid " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
   schedule(500, 0, takeShot, "road", "reSaves");
}
function reSaves()
{
   echo("saved " @ MissionGroup.save("road.mis"));
   while (EUndoManager.getUndoCount() > 0)
      EUndoManager.undo();
   echo("undone " @ MissionGroup.save("undone.mis"));
   quit();
}
whenLevelShown("reStart");
)";

/// The decal road's block of a saved level, or "" when it has none.
std::string roadBlock(const std::string& level)
{
    const std::size_t start = level.find("new DecalRoad(");
    const std::size_t end = start == std::string::npos ? start : level.find("   };", start);
    return end == std::string::npos ? std::string() : level.substr(start, end - start);
}

/// A second run: loads the saved level "re2" and saves it again.
const std::string kReread = R"(
function reWait(%tries)
{
   if (!isObject(Flat) && %tries < 300)
      return schedule(50, 0, reWait, %tries + 1);
   echo("ready");
   echo("reread " @ MissionGroup.save("reread.mis"));
   quit();
}
reWait(0);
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
} // namespace road_editor_xdisplay

TEST(RoadEditorXdisplayProgram, ThreeClicksAndReturnLayARoadThatSavesAndUndoesOnAVirtualDisplay)
{
    using namespace road_editor_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    const fs::path folder = test::writePlayLevelFolder("vorlith_road_editor", "re", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "re_play.cs", kPlay);
    ASSERT_EQ(test::runPythonIn(folder, test::flatTerrainPython("reFlatGround")), 0);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level re -play re_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  set -- $(grep '^ready' out.txt | head -1)\n"
                        "  cx=$2; cy=$3\n"
                        "  if [ -n \"$cy\" ]; then\n"
                        "    for dx in -120 0 120; do\n"
                        "      xdotool mousemove --window $w $((cx + dx - 1)) $cy; sleep 0.3\n"
                        "      xdotool mousemove --window $w $((cx + dx)) $cy; sleep 0.3\n"
                        "      xdotool mousedown --window $w 1; sleep 0.2\n"
                        "      xdotool mouseup --window $w 1; sleep 0.6\n"
                        "    done\n"
                        "    xdotool key --window $w Return; sleep 0.3\n"
                        "    wait_for 'laid'\n"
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
    for (const char* line : {"before 1", "saved 1", "undone 1", "laid 3 Add Node", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // The saved road: three "Node" lines, left to right along one row.
    test::writeFile(folder / "read.py",
                    "nodes = [l.split('=')[1].strip().strip('\";').split() for l in open('road.mis') "
                    "if l.strip().startswith('Node')]\n"
                    "xs = [float(n[0]) for n in nodes]\n"
                    "ys = [float(n[1]) for n in nodes]\n"
                    "print('nodes', len(nodes), 'ordered', xs == sorted(xs), 'row', max(ys) - min(ys) < 0.5)\n");
    const test::ProgramRun read = test::runCommand("cd '" + folder.string() + "' && python3 read.py");
    EXPECT_TRUE(test::hasLine(read.output, "nodes 3 ordered True row True")) << read.output << run.output;
    const std::string before = test::fileBytes(folder / "before.mis");
    ASSERT_NE(before.find("new TerrainBlock(Flat)"), std::string::npos) << before;
    EXPECT_EQ(withoutCamera(test::fileBytes(folder / "undone.mis")), withoutCamera(before));

    // A second run reads the road back as it was saved.
    const std::string saved = test::fileBytes(folder / "road.mis");
    ASSERT_NE(roadBlock(saved), "") << saved;
    test::writeFile(folder / "levels" / "re2.mis", saved);
    test::writeFile(folder / "levels" / "re2.grid", test::fileBytes(folder / "levels" / "re.grid"));
    test::writeFile(folder / "levels" / "re2" / "re2.cs", kSetUp);
    test::writeFile(folder / "re2_play.cs", kReread);
    test::writeFile(folder / "drive.sh", test::xdisplayDriveStart("main.cs -level re2 -play re2_play.cs") +
                                             test::xdisplayDragFunctions() + "wait_for 'reread'\n" +
                                             test::xdisplayDriveEnd());
    const test::ProgramRun again = test::runOnVirtualDisplay(folder, 240, skip);
    EXPECT_TRUE(test::hasLine(again.output, "reread 1")) << again.output;
    EXPECT_EQ(roadBlock(test::fileBytes(folder / "reread.mis")), roadBlock(saved));

    // Node 0 green, node 2 (selected) blue at the clicked pixels, the green
    // spline between them.
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "road.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const std::vector<int> centre = test::numbersAfter(run.output, "ready ");
    ASSERT_EQ(centre.size(), 2u) << run.output;
    const auto square = [&](int dx) { return RectI(centre[0] + dx - 3, centre[1] - 3, 6, 6); };
    EXPECT_GT(test::countCanvasPixels(*shot, square(-120), ColorI(0, 255, 0), 40), 10u) << run.output;
    EXPECT_GT(test::countCanvasPixels(*shot, square(120), ColorI(0, 0, 255), 40), 10u) << run.output;
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(centre[0] - 80, centre[1] - 4, 40, 8), ColorI(0, 255, 0), 40), 5u);
    fs::remove_all(folder);
}
