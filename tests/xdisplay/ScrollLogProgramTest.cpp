// The scroll view as a person uses it: the game program on a virtual X
// display shows the on-screen log in a skinned scroll view beside a stack
// of a dynamic array and a control array of buttons; xdotool turns the
// wheel over the log and clicks a row, the script echoes the scroll and
// the picked message, and a screenshot shows the thumb moved down its
// track and the buttons in their cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/scrollSkin.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

// The scroll position echoed after "at " on the line starting with the
// prefix; -1, -1 when there is none.
std::pair<int, int> echoedScroll(const std::string& output, const std::string& prefix)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t at = line.find(" at ");
        if (line.rfind(prefix, 0) != 0 || at == std::string::npos)
            continue;
        int x = -1, y = -1;
        std::istringstream(line.substr(at + 4)) >> x >> y;
        return {x, y};
    }
    return {-1, -1};
}
} // namespace

TEST(ScrollLogProgram, TheWheelScrollsTheLogAClickPicksARowAndTheShotShowsTheThumbLower)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::freshFolder("vorlith_scroll_log");
    for (const char* name : {"scrollLog.gui", "scrollLog.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    test::writeShotScript(folder);
    const std::string skin = test::scrollSkinPng();
    ASSERT_FALSE(skin.empty());
    test::writeFile(folder / "skin.png", skin);
    const fs::path output = folder / "shots";

    // A wheel turn or a click sent before the window is mapped may be lost
    // on a loaded machine: each is tried again until its echo comes. Every
    // wait is bounded.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("scrollLog.cs '-USER_PATH=" + output.string() + "/'") +
            "over_log() {\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 200 150; sleep 0.1; xdotool click --window $w $2\n"
            "    for j in $(seq 20); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done\n"
            "  done\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  over_log onScroll '--repeat 3 5'; sleep 1; over_log onMessageSelected 1\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_NE(run.output.find("\nonScroll "), std::string::npos) << run.output;
    // Picking a row in sight scrolls neither way.
    const std::pair<int, int> picked = echoedScroll(run.output, "onMessageSelected ");
    EXPECT_EQ(picked.first, 0) << run.output;
    EXPECT_GT(picked.second, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "cells 0 0 100 0 200 30 0 32 0 104")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "scrollLog.png");
    ASSERT_NE(picture, nullptr) << run.output;
    // The vertical bar: 16 wide inside the right border of the view at
    // 20,20 (400 x 300), its track between the two 16-high arrows.
    const std::int32_t barX = 20 + 400 - 1 - 16, trackTop = 20 + 1 + 16, trackBottom = 20 + 300 - 1 - 16;
    const auto thumbPixels = [&](std::int32_t top, std::int32_t bottom)
    {
        std::uint32_t count = 0;
        for (const std::int32_t entry : {6, 9, 12})
            count += test::countCanvasPixels(*picture, RectI(barX, top, 16, bottom - top),
                                             test::scrollSkinColor(entry));
        return count;
    };
    EXPECT_EQ(thumbPixels(trackTop, trackTop + 8), 0u) << "the thumb left the top of its track";
    EXPECT_GT(thumbPixels(trackTop + 8, trackBottom), 0u) << "the thumb further down";
    EXPECT_GT(test::countCanvasPixels(*picture, RectI(barX, trackTop, 16, 8), test::scrollSkinColor(15)), 0u)
        << "the skinned track above the thumb";
    test::expectCanvasPixel(*picture, barX + 8, trackTop - 8, test::scrollSkinColor(0), "up arrow");

    // The button array sits under the swatch row and its padding, at 450,124.
    const ColorI button(0, 128, 0), background(40, 40, 40);
    test::expectCanvasPixel(*picture, 450 + 50, 124 + 15, button, "first cell");
    test::expectCanvasPixel(*picture, 450 + 200, 124 + 15, button, "second cell, to the right edge");
    test::expectCanvasPixel(*picture, 450 + 50, 124 + 32 + 15, button, "second row");
    test::expectCanvasPixel(*picture, 450 + 50, 124 + 31, background, "row spacing");
    test::expectCanvasPixel(*picture, 450 + 20, 20 + 10, ColorI(200, 0, 0), "first swatch");
    fs::remove_all(folder);
}
