// Windows, a tab book and a drag-and-drop carrier as a person uses them: the
// game program on a virtual X display shows two skinned windows, a book of
// three coloured pages and a swatch; xdotool drags a title bar next to the
// other window, drags an edge, clicks the second tab, carries the swatch
// onto a window and minimises the other. The script echoes each callback,
// and screenshots show the windows touching, the second page's colour and
// the minimised strip along the bottom.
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

ColorI windowPiece(int index)
{
    return ColorI(std::uint8_t(index * 10), 50, 200);
}
} // namespace

TEST(GuiWindowsAndTabsProgram, WindowsSnapResizeAndMinimiseTabsSelectAndTheSwatchIsDropped)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::freshFolder("vorlith_gui_windows");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "windowsAndTabs.cs", folder / "windowsAndTabs.cs");
    test::writeShotScript(folder);
    const std::string skin = test::windowSkinPng();
    ASSERT_FALSE(skin.empty());
    test::writeFile(folder / "window.png", skin);
    const fs::path output = folder / "shots";

    // Drags move in steps with the button held; each step waits a little so
    // that a loaded machine delivers it. Every wait is bounded.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("windowsAndTabs.cs '-USER_PATH=" + output.string() + "/'") +
                        test::xdisplayDragFunctions() +
                        "click() {\n"
                        "  for i in $(seq 10); do\n"
                        "    xdotool mousemove --window $w $2 $3 click --window $w 1\n"
                        "    wait_for \"$1\" && return\n"
                        "  done\n"
                        "}\n"
                        "if [ -n \"$w\" ]; then\n"
                        "  drag 150 60 290 60; wait_for 'onWindowPosChanged WinA'\n"
                        "  drag 500 198 500 248\n"
                        "  click 'onTabSelected 1' 167 312; wait_for 'shot touching'\n"
                        "  drag 520 370 300 120; wait_for 'onControlDropped'\n"
                        "  click 'onMinimize WinB' 555 60\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // A's right edge (190 + 200) came within 12 of B's left edge at 400.
    for (const char* line : {"onWindowPosChanged WinA 200 50", "onTabSelected 1", "picked up",
                             "onControlDropped WinA CarriedSwatch", "extent WinB 200 200",
                             "onMinimize WinB 2 576 98 20", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> touching = test::readCanvasPicture(output / "touching.png");
    ASSERT_NE(touching, nullptr) << run.output;
    test::expectCanvasPixel(*touching, 398, 120, windowPiece(19), "A's right side");
    test::expectCanvasPixel(*touching, 401, 120, windowPiece(18), "B's left side");
    test::expectCanvasPixel(*touching, 500, 230, ColorI(220, 220, 220),
                            "B's interior, grown by the edge drag");
    test::expectCanvasPixel(*touching, 250, 450, ColorI(0, 160, 0), "the second page");

    const std::unique_ptr<GBitmap> minimised = test::readCanvasPicture(output / "minimised.png");
    ASSERT_NE(minimised, nullptr) << run.output;
    test::expectCanvasPixel(*minimised, 500, 150, ColorI(40, 40, 40), "where B was");
    // The strip's title bar: the stretched top piece of a focused or an unfocused window.
    const RectI strip(25, 580, 25, 12);
    const std::uint32_t title = test::countCanvasPixels(*minimised, strip, windowPiece(14)) +
                                test::countCanvasPixels(*minimised, strip, windowPiece(17));
    EXPECT_GT(title, 250u) << run.output;
    fs::remove_all(folder);
}
