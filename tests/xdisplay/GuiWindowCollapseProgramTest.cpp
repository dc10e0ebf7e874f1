// Collapse groups as a person uses them: the game program on a virtual X
// display shows three collapsible windows under a panel, the first a legacy
// collapsing window; xdotool drops the second under the first and clicks the
// first's title. The script echoes the windows' places and "onCollapse",
// and a screenshot shows the first as a 24-pixel strip with the second
// right below it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "support/bitmapArraySkin.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

std::uint32_t titlePixels(const GBitmap& picture, const RectI& strip)
{
    // The stretched top piece of a focused or an unfocused window.
    return test::countCanvasPixels(picture, strip, ColorI(140, 50, 200)) +
           test::countCanvasPixels(picture, strip, ColorI(170, 50, 200));
}
} // namespace

TEST(GuiWindowCollapseProgram, ADroppedWindowJoinsTheStackAndFollowsTheCollapse)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::freshFolder("vorlith_gui_collapse");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "collapseGroups.cs", folder / "collapseGroups.cs");
    test::writeShotScript(folder);
    const std::string skin = test::windowSkinPng();
    ASSERT_FALSE(skin.empty());
    test::writeFile(folder / "window.png", skin);
    const fs::path output = folder / "shots";

    // Drags move in steps with the button held; every wait is bounded.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("collapseGroups.cs '-USER_PATH=" + output.string() + "/'") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  drag 450 60 100 215; wait_for 'moved CgSecond'\n"
                        "  for i in $(seq 10); do\n"
                        "    xdotool mousemove --window $w 100 60 click --window $w 1\n"
                        "    wait_for 'onCollapse' && break\n"
                        "  done\n"
                        "  wait_for 'shot collapsed'\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // The drop put the second's top 5 below the first's bottom at 200.
    for (const char* line : {"legacy 1", "moved CgSecond 50 200 200 150", "onCollapse CgFirst",
                             "positions 50 50 200 24 / 50 74 / 550 400", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("onCollapse CgSecond"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> collapsed = test::readCanvasPicture(output / "collapsed.png");
    ASSERT_NE(collapsed, nullptr) << run.output;
    EXPECT_GT(titlePixels(*collapsed, RectI(80, 52, 100, 14)), 1000u) << "the first's strip";
    EXPECT_GT(titlePixels(*collapsed, RectI(80, 76, 100, 14)), 1000u) << "the second's title right below";
    test::expectCanvasPixel(*collapsed, 150, 150, ColorI(220, 220, 220), "the second's interior");
    test::expectCanvasPixel(*collapsed, 150, 260, ColorI(40, 40, 40), "the panel below the pulled-up second");
    fs::remove_all(folder);
}
