// The folding, splitting and framing containers as a person uses them: the
// game program on a virtual X display shows a split container holding a
// rollout and a two by two frame set, beside an auto-scrolling credits
// panel; xdotool drags a frame border and the splitter and clicks the
// rollout's header, the script echoes the column offset, the split point
// and the fold, and a screenshot shows the panels' new widths, the moved
// border, the rollout folded to its header and the credits moved up.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

TEST(SplitFramesProgram, DragsAndAClickReshapeThePanelsAndTheShotShowsThem)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    namespace fs = std::filesystem;
    const fs::path folder = test::freshFolder("vorlith_split_frames");
    for (const char* name : {"splitFrames.gui", "splitFrames.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    test::writeShotScript(folder);
    const fs::path output = folder / "shots";

    // Each gesture is tried again until its echo comes, since one sent
    // before the window is mapped may be lost on a loaded machine. The
    // frame set starts at 232,30 with its column border at 320..323; the
    // splitter bar spans 218..221.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("splitFrames.cs '-USER_PATH=" + output.string() + "/'") +
            "drag() {\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $2 $3; sleep 0.1; xdotool mousedown --window $w 1; sleep 0.1\n"
            "    xdotool mousemove --window $w $(( ($2 + $4) / 2 )) $3; sleep 0.1\n"
            "    xdotool mousemove --window $w $4 $3; sleep 0.1; xdotool mouseup --window $w 1\n"
            "    for j in $(seq 20); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done\n"
            "  done\n"
            "}\n"
            "click() {\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $2 $3; sleep 0.1; xdotool click --window $w 1\n"
            "    for j in $(seq 20); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done\n"
            "  done\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  drag 'column 132' 321 100 361; drag 'split 299' 219 300 319; click onCollapsed 60 30\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "column 132")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "split 299 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onCollapsed 180 20")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "panels 297 400 301 0 199 400")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "splitFrames.png");
    ASSERT_NE(picture, nullptr) << run.output;
    const ColorI left(200, 0, 0), right(0, 0, 200), bar(255, 255, 255), border(255, 255, 0);
    // The split moved from 200 to 299: what was the right panel is the left one's.
    test::expectCanvasPixel(*picture, 20 + 250, 20 + 380, left, "left panel, widened");
    test::expectCanvasPixel(*picture, 20 + 299, 20 + 380, bar, "splitter bar at its new place");
    test::expectCanvasPixel(*picture, 20 + 350, 20 + 380, right, "right panel, narrowed");
    // The frame set moved with the right panel (to 331,30); its column border now before 132.
    test::expectCanvasPixel(*picture, 331 + 130, 30 + 50, border, "dragged column border");
    test::expectCanvasPixel(*picture, 331 + 90, 30 + 50, ColorI(120, 60, 0), "first column, widened");
    // The rollout folded to its 20-pixel header.
    test::expectCanvasPixel(*picture, 150, 20 + 10, ColorI(0, 160, 0), "rollout header, past its caption");
    test::expectCanvasPixel(*picture, 60, 20 + 100, left, "panel where the rollout's child was");
    // The credits scrolled up over the control's top border.
    test::expectCanvasPixel(*picture, 560 + 100, 20 + 4, ColorI(240, 240, 240), "credits moved up");
    fs::remove_all(folder);
}
