// The mission-area map as a level designer meets it: the game program shows
// the hills terrain's map with its mission area; xdotool drags the east edge
// 40 pixels right. The screenshot shows the terrain's grey ramp and the red
// outline at the new edge, the saved level loads back with the wider area,
// and after ctrl+z the save is the first save byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

std::string missionAreaMapFileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(MissionAreaMapProgram, DraggingTheEastEdgeWidensTheAreaAndCtrlZRestoresTheFirstSave)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drag on";

    const fs::path folder = test::builtGameCopy("vorlith_missionareamap_program");
    const fs::path data = fs::path(test::dataFolder());
    fs::copy_file(data / "gui" / "worldeditor" / "missionAreaMap.cs", folder / "missionAreaMap.cs");
    fs::copy_file(data / "gui" / "worldeditor" / "missionAreaMapLevel.mis",
                  folder / "missionAreaMapLevel.mis");
    fs::copy_file(data / "terrain" / "hills.ter", folder / "hills.ter");
    test::writeFile(folder / "handle.png", test::solidPngBytes(6, 6, ColorI(0, 0, 255)));
    const fs::path output = folder / "shots";

    // One pixel a unit: the east edge of the area 64 64 256 256 is at x 319,
    // its middle at y 320.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("missionAreaMap.cs '-USER_PATH=" + output.string() + "/'") +
            test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 3); do drag 319 320 359 320; wait_for 'modified' && break; done\n"
            "  wait_for 'undoable'\n"
            "  for i in $(seq 5); do xdotool key --window $w ctrl+z; wait_for 'undone' && break; done\n"
            "  wait_for 'reloaded'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"ready", "modified 64 64 296 256", "undoable 1 Modify Node",
                             "undone 64 64 256 256", "reloaded 64 64 296 256", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    EXPECT_EQ(missionAreaMapFileText(folder / "undone.mis"), missionAreaMapFileText(folder / "first.mis"));

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(output / "mapdrag.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // The grey ramp: heights rise to the east, above the area.
    ColorI west, east;
    ASSERT_TRUE(shot->getPixel(20, 100, west));
    ASSERT_TRUE(shot->getPixel(480, 100, east));
    EXPECT_LT(int(west.red) + 60, int(east.red));
    EXPECT_NEAR(east.red, east.green, 3);
    EXPECT_NEAR(east.red, east.blue, 3);
    // The red outline's east side at x 360, not at the old 320.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(358, 220, 5, 200), ColorI(255, 0, 0), 40), 100u);
    EXPECT_LT(test::countCanvasPixels(*shot, RectI(318, 220, 5, 200), ColorI(255, 0, 0), 40), 20u);
    fs::remove_all(folder);
}
