// The text list and the game's small controls as a person meets them: the
// game program on a virtual X display shows a 50-row list in a scroll view,
// two save slots and a markup text linked to a callback text; xdotool
// clicks row 3, presses Down and hovers the markup text, and the
// screenshot is read by pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

TEST(TextListProgram, AClickSelectsDownMovesAndHoverLightsBothTexts)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::freshFolder("vorlith_text_list");
    for (const char* name : {"textList.gui", "textList.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    test::writeShotScript(folder);
    const fs::path output = folder / "shots";

    // Each step is tried again until its echo comes; every wait is bounded.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("textList.cs '-USER_PATH=" + output.string() + "/'") +
            "if [ -n \"$w\" ]; then\n"
            "  set -- $(grep '^row3 ' out.txt | head -1); x=$2; y=$3\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $x $y click 1\n"
            "    for j in $(seq 20); do grep -qs '^selected' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  sleep 0.5; xdotool key --window $w Down; sleep 0.5\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 420 310; sleep 0.2; xdotool mousemove --window $w 450 320\n"
            "    for j in $(seq 20); do grep -qs '^hovered' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "selected 103")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "hovered row 4")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    std::int32_t left = -1, top = -1, rowHeight = -1;
    const std::size_t at = run.output.find("\nrows ");
    ASSERT_NE(at, std::string::npos) << run.output;
    std::istringstream(run.output.substr(at + 6)) >> left >> top >> rowHeight;
    ASSERT_GT(rowHeight, 2) << run.output;

    // Down scrolled the view by one row as it moved the selection.
    std::int32_t scrolled = -1;
    const std::size_t scrollAt = run.output.find("\nscrolled ");
    ASSERT_NE(scrollAt, std::string::npos) << run.output;
    std::istringstream(run.output.substr(scrollAt + 10)) >> scrolled;
    EXPECT_EQ(scrolled, rowHeight) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "textList.png");
    ASSERT_NE(picture, nullptr) << run.output;
    // Down moved the highlight from row 3 to row 4, in fillColorHL; the
    // rows stand one row higher on screen.
    const ColorI fillHL(0, 0, 220);
    const RectI row4(left + 2, top + 4 * rowHeight - scrolled + 1, 200, rowHeight - 2);
    const RectI row3(left + 2, top + 3 * rowHeight - scrolled + 2, 200, rowHeight - 4);
    EXPECT_GT(test::countCanvasPixels(*picture, row4, fillHL, 30),
              100u * static_cast<std::uint32_t>(rowHeight - 2));
    EXPECT_EQ(test::countCanvasPixels(*picture, row3, fillHL, 30), 0u);
    // Both texts in fontColorHL: the hovered markup and the one linked to it.
    const ColorI fontHL(255, 220, 0);
    EXPECT_GT(test::countCanvasPixels(*picture, RectI(400, 300, 300, 40), fontHL, 40), 50u);
    EXPECT_GT(test::countCanvasPixels(*picture, RectI(400, 400, 300, 40), fontHL, 40), 50u);
    fs::remove_all(folder);
}
