// The debugger's file view and the editor pieces beside it as a person uses
// them: the game program on a virtual X display loads a ".gui" with a file
// view over a small script stopped at line 2, a handle box and an ease
// preview; xdotool clicks the margin of the breakable line, double-clicks
// a variable of the stopped line and drags the box's centre. The output and the screenshot are
// read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

TEST(DebuggerViewProgram, BreakpointWatchAndHandleDragOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::builtGameCopy("vorlith_debugger_view");
    const fs::path data = fs::path(test::dataFolder()) / "gui";
    fs::copy_file(data / "debuggerView.cs", folder / "debugger.cs");
    test::writeShotScript(folder);
    fs::copy_file(data / "debuggerView.gui", folder / "debuggerView.gui");
    fs::copy_file(data / "debuggerWatched.cs", folder / "watched.cs");
    const fs::path shots = folder / "user";
    // The file view sits at (20, 20); its text starts 44 pixels in.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("debugger.cs '-USER_PATH=" + shots.string() + "/'") +
            "h=$(sed -n 's/^rowh=//p' out.txt | head -1); h=${h%%.*}; [ -n \"$h\" ] || h=22\n"
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 25 $((20 + 2 * h + h / 2)); sleep 0.2; xdotool click 1\n"
            "    for j in $(seq 10); do grep -qs '^onSetBreakPoint=' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            // "$var" opens the second row; the pointer rests on it for a frame first.
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 70 $((20 + h + h / 2)); sleep 0.3\n"
            "    xdotool click --repeat 2 --delay 60 1\n"
            "    for j in $(seq 10); do grep -qs '^onSetWatch=' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  xdotool mousemove --window $w 550 150; sleep 0.3; xdotool mousedown 1; sleep 0.2\n"
            "  for x in 555 560 565 570; do xdotool mousemove --window $w $x 150; sleep 0.15; done\n"
            "  sleep 0.2; xdotool mouseup 1\n"
            "  for j in $(seq 60); do [ -f '" +
            (shots / "debugger.png").string() +
            "' ] && break; sleep 0.1; done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onSetBreakPoint=3")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "watch=$var")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onSetWatch=$var")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onHandleRectChange")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "handleRect=0.35 0.25 0.5 0.5")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "debugger.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // "=>" in the highlight colour left of the text, on the second row only.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(32, 20, 30, 60), ColorI(255, 255, 0), 60), 5u);
    // The box's left edge at its new place (x 0.35 of 200 from 450), none at the old one.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(520, 130, 1, 40), ColorI(0, 128, 255), 20), 30u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(500, 130, 1, 40), ColorI(0, 128, 255), 20), 0u);
    // The curve in its colour inside the ease view, the axes in theirs.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(451, 300, 200, 100), ColorI(255, 0, 0), 60), 100u);
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(451, 300, 1, 100), ColorI(0, 255, 0), 60), 50u);
    fs::remove_all(folder);
}
