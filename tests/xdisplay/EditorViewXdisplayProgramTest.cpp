// An editor view as a level designer meets it: the game program starts a
// level with a flat terrain python3 wrote, three shapes that draw a
// coloured box of their own from "onEditorRender" and one drawn only as
// itself; the view fills the canvas over the play view
// looking straight down with its grid, the mission area and the camera axes.
// The screenshot shows each of them where the camera and the view's width
// put them; xdotool turns the wheel up ten times and drags 40 pixels with
// the middle button: the view zooms in and pans, the centre shape's box
// grows by the zoom and moves over by the drag, and the level saves as it
// did before, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "hudProgram.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace editor_view_xdisplay
{
namespace fs = std::filesystem;

// The game camera stands where the level places it, above the centre shape.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 16; qel_h = 16; qel_z = 1; canvasClearColor = "20 24 40 255"; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 0 40"; };
   new Sun(EvLight) { azimuth = 0; elevation = 90; color = "1 1 1 1"; ambient = "1 1 1 1"; castShadows = false; };
   new TerrainBlock(Flat) { terrainFile = "levels/flat.ter"; squareSize = 1; position = "-32 -32 0"; };
   new MissionArea(EvArea) { area = "-12 -12 24 24"; };
   new ConvexShape(EvCentre) { position = "0 0 1"; };
   new ConvexShape(EvEast) { position = "6 0 1"; };
   new ConvexShape(EvNorth) { position = "0 6 1"; };
   new ConvexShape(EvWest) { position = "-6 0 1"; };
};
)";

constexpr const char* kSetUp = R"($Qel::NoAutoSave = 1;
new TerrainMaterial() { internalName = "evFlatGround"; };
new GizmoProfile(EvGizmos);
new GuiControlProfile(EvViewProfile) { modal = true; canKeyFocus = true; };
)";

const std::string kPlay = test::screenShotScript() + test::levelShownScript() + R"(
function evBox(%shape, %editor, %colour)
{
   %editor.consoleFillColor = %colour;
   %editor.renderBox(%shape.position, "2 2 2");
}
function EvCentre::onEditorRender(%this, %editor, %selected, %expanded) { evBox(%this, %editor, "255 0 0 255"); }
function EvEast::onEditorRender(%this, %editor, %selected, %expanded) { evBox(%this, %editor, "0 0 255 255"); }
function EvNorth::onEditorRender(%this, %editor, %selected, %expanded) { evBox(%this, %editor, "0 255 0 255"); }

function evStart()
{
   new EditTSCtrl(EView)
   {
      gizmoProfile = EvGizmos; profile = EvViewProfile; extent = Canvas.getExtent();
      renderOrthoGrid = true; gridSize = 1; gridColor = "255 255 0 255"; gridMinorTickColor = "255 255 0 255";
      renderMissionArea = true; missionAreaFillColor = "0 0 255 0"; missionAreaFrameColor = "255 255 255 255";
   };
   Canvas.pushDialog(EView, 90);
   EView.setDisplayType($EditTsCtrl::DisplayTypeTop);
   EView.setOrthoFOV(40);
   schedule(1000, 0, evReady);
}
function evReady()
{
   echo("before " @ MissionGroup.save("before.mis"));
   $evFov = EView.getOrthoFOV();
   %extent = EView.getExtent();
   echo("ready " @ mFloor(getWord(%extent, 0) / 2) SPC mFloor(getWord(%extent, 1) / 2) SPC getWord(%extent, 1));
   schedule(300, 0, takeShot, "view", "evWaitZoom");
}
function evWaitZoom()
{
   echo("shown");
   evWaitMoved(0);
}
function evWaitMoved(%tries)
{
   // Ten notches of the wheel, then a press and release of the middle button.
   if (EView.isMiddleMouseDown())
      $evPressed = true;
   %moved = EView.getOrthoFOV() <= $evFov - 20 && $evPressed && !EView.isMiddleMouseDown();
   if (!%moved && %tries < 600)
      return schedule(50, 0, evWaitMoved, %tries + 1);
   echo("zoomed " @ EView.getOrthoFOV());
   takeShot("moved", "evSave");
}
function evSave()
{
   echo("after " @ MissionGroup.save("after.mis"));
   quit();
}
whenLevelShown("evStart");
)";

/// Where a colour's pixels lie in a picture: their count, mean position and
/// width. The camera axes' corner (red, green and blue like the boxes) is
/// left out.
struct Spot
{
    std::uint32_t count = 0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t width = 0;
};
Spot findColour(const GBitmap& shot, const ColorI& colour)
{
    Spot spot;
    std::int32_t left = std::numeric_limits<std::int32_t>::max();
    std::int32_t right = -1;
    const std::int32_t height = std::int32_t(shot.getHeight());
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < std::int32_t(shot.getWidth()); ++x)
        {
            if (x < 80 && y >= height - 80)
                continue;
            if (test::countCanvasPixels(shot, RectI(x, y, 1, 1), colour, 40) != 1)
                continue;
            ++spot.count;
            spot.x += x;
            spot.y += y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    if (spot.count)
    {
        spot.x /= spot.count;
        spot.y /= spot.count;
        spot.width = right - left + 1;
    }
    return spot;
}
} // namespace editor_view_xdisplay

TEST(EditorViewXdisplayProgram, TheViewDrawsItsOverlayAndZoomsAndPansOnAVirtualDisplay)
{
    using namespace editor_view_xdisplay;
    if (test::runCommand("command -v xvfb-run && command -v xdotool && command -v python3").status != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or python3 is not installed";
    const fs::path folder = test::writePlayLevelFolder("vorlith_editor_view", "ev", 16, 16, kLevel, kSetUp);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "ev_play.cs", kPlay);
    ASSERT_EQ(test::runPythonIn(folder, test::flatTerrainPython("evFlatGround")), 0);
    // The pointer starts where the drive puts it, so it is moved there from
    // elsewhere: the canvas learns where it is from the moves. While the
    // middle button is held the mouse is locked, and the window puts the
    // pointer back after each move: the drag is eight relative moves of 5
    // pixels.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level ev -play ev_play.cs") +
                        "if [ -n \"$w\" ]; then\n"
                        "  for j in $(seq 300); do grep -qs '^shown' out.txt && break; sleep 0.1; done\n"
                        "  set -- $(grep '^ready' out.txt | head -1)\n"
                        "  cx=$2; cy=$3\n"
                        "  if [ -n \"$cy\" ]; then\n"
                        "    xdotool mousemove --window $w $((cx - 50)) $((cy - 50)); sleep 0.3\n"
                        "    xdotool mousemove --window $w $cx $cy; sleep 0.3\n"
                        "    for i in $(seq 10); do xdotool click --window $w 4; sleep 0.1; done\n"
                        "    sleep 0.5\n"
                        "    xdotool mousedown --window $w 2; sleep 0.3\n"
                        "    for k in $(seq 8); do xdotool mousemove_relative 5 0; sleep 0.1; done\n"
                        "    sleep 0.2; xdotool mouseup --window $w 2; sleep 0.3\n"
                        "    for j in $(seq 300); do grep -qs '^after' out.txt && break; sleep 0.1; done\n"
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
    for (const char* line : {"before 1", "zoomed 20", "after 1", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    const std::vector<int> ready = test::numbersAfter(run.output, "ready ");
    ASSERT_EQ(ready.size(), 3u) << run.output;
    const double cx = ready[0];
    const double cy = ready[1];
    const double height = ready[2];

    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> view = test::readCanvasPicture(shots / "view.png");
    const std::unique_ptr<GBitmap> moved = test::readCanvasPicture(shots / "moved.png");
    ASSERT_NE(view, nullptr) << run.output;
    ASSERT_NE(moved, nullptr) << run.output;

    // The view is 2 * 40 units high, the camera above the centre shape: the
    // 2-unit boxes lie at the level's points, the east one 6 units to the
    // right, the north one 6 units up.
    const double unit = height / 80.0;
    const Spot centre = findColour(*view, ColorI(255, 0, 0));
    const Spot east = findColour(*view, ColorI(0, 0, 255));
    const Spot north = findColour(*view, ColorI(0, 255, 0));
    ASSERT_GT(centre.count, 20u) << run.output;
    EXPECT_NEAR(centre.x, cx, 3.0);
    EXPECT_NEAR(centre.y, cy, 3.0);
    EXPECT_NEAR(centre.width, 2.0 * unit, 2.0);
    EXPECT_NEAR(east.x, centre.x + 6.0 * unit, 2.0);
    EXPECT_NEAR(east.y, centre.y, 2.0);
    EXPECT_NEAR(north.x, centre.x, 2.0);
    EXPECT_NEAR(north.y, centre.y - 6.0 * unit, 2.0);
    // The grid, the mission area's frame and the camera axes' red x axis
    // from (20, h - 42).
    EXPECT_GT(findColour(*view, ColorI(255, 255, 0)).count, 200u);
    EXPECT_GT(findColour(*view, ColorI(255, 255, 255)).count, 50u);
    EXPECT_GT(test::countCanvasPixels(*view, RectI(20, ready[2] - 45, 17, 6), ColorI(255, 0, 0), 40), 3u);
    // The west shape has no box of its own: the view draws the shape itself,
    // a unit cube in the warning material's magenta, 6 units left of the
    // centre (the play view under the editor view shows its shapes far
    // from there).
    EXPECT_GT(test::countCanvasPixels(*view, RectI(std::int32_t(cx - 6.0 * unit) - 6, std::int32_t(cy) - 6, 12, 12),
                                      ColorI(255, 0, 255), 40),
              3u);

    // Ten notches take the width from 40 to 20: the box is twice as wide.
    // The drag moves the view 0.01 of its width a pixel, so the box follows
    // the pointer by 40 * 20 * 0.01 units, height / 200 pixels for each
    // pixel dragged.
    const Spot after = findColour(*moved, ColorI(255, 0, 0));
    ASSERT_GT(after.count, 20u) << run.output;
    EXPECT_NEAR(after.width, 4.0 * unit, 3.0);
    EXPECT_NEAR(after.x, centre.x + 40.0 * height / 200.0, 4.0);
    EXPECT_NEAR(after.y, centre.y, 3.0);

    const std::string before = test::fileBytes(folder / "before.mis");
    ASSERT_NE(before.find("new ConvexShape(EvCentre)"), std::string::npos) << before;
    EXPECT_EQ(test::fileBytes(folder / "after.mis"), before);
    fs::remove_all(folder);
}
