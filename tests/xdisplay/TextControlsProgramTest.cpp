// The text, value and input controls as a person meets them: the game
// program on a virtual X display shows a bound label and progress bar, a
// tab page's button, a mouse relay region and a material preview; xdotool
// clicks the button and the region and types shift+a into the input
// capture the region's press opens, and the screenshot is read by pixels.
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

TEST(TextControlsProgram, LabelBarPageRegionCaptureAndPreviewOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    // The game folder's core scripts make the render pass and shaders.
    const fs::path folder = test::builtGameCopy("vorlith_text_controls");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "textControls.cs", folder / "controls.cs");
    const fs::path shots = folder / "user";
    // Every wait is bounded; a loaded machine may lose a click or a key
    // sent before the window is ready, so each is tried again.
    test::writeFile(
        folder / "drive.sh",
        std::string("'") + test::vorlithPath() + "' controls.cs '-USER_PATH=" + shots.string() +
            "/' > out.txt 2>&1 & p=$!\n"
            "for i in $(seq 600); do grep -qs '^ready' out.txt && break; "
            "kill -0 $p 2>/dev/null || break; sleep 0.1; done\n" +
            test::xdisplayFindWindow() +
            "if [ -n \"$w\" ]; then\n"
            "  for i in $(seq 20); do\n"
            "    xdotool mousemove --window $w 90 240 click 1\n"
            "    for j in $(seq 10); do grep -qs '^button clicked' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  for i in $(seq 20); do\n"
            "    xdotool mousemove --window $w 475 275 click 1\n"
            "    for j in $(seq 10); do grep -qs '^capturing' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w shift+a\n"
            "    for j in $(seq 10); do grep -qs 'lshift' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "button clicked")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onMouseDown 475 275")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onInputEvent keyboard [shift a] 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onInputEvent keyboard [lshift] 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "controls.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // The bar at 0.5 fills 200 of its 400 pixels.
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(20, 100, 200, 40), ColorI(0, 200, 0), 40), 200u * 40u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(220, 100, 200, 40), ColorI(0, 200, 0), 40), 0u);
    // The label's glyphs in its font colour, and nothing of it past the text.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(20, 20, 200, 60), ColorI(255, 255, 0), 40), 100u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(300, 20, 120, 60), ColorI(255, 255, 0), 40), 0u);
    // The preview's quad covers the control in the material's blue (drawn
    // unlit, in full), and nothing around it.
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(600, 400, 150, 150), ColorI(0, 0, 255), 40), 150u * 150u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(590, 390, 170, 10), ColorI(0, 0, 255), 40), 0u);
    fs::remove_all(folder);
}
