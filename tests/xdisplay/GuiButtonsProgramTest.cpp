// The buttons as a person uses them: the game program on a virtual X
// display loads a GUI file of a docked panel of buttons, xdotool clicks
// each one, the script echoes every click with the bound variables, and a
// screenshot shows the ticked check box, the chosen radio button and the
// swatch colour where the layout put them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

// Six 16 x 16 pieces in one band under a separator row, each followed by
// a separator column: off, on, their pressed and their inactive forms.
std::string boxPieces(const ColorI (&colors)[6])
{
    GBitmap bitmap(6 * 17, 17, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::uint32_t piece = 0; piece < 6; ++piece)
        for (std::uint32_t y = 1; y < 17; ++y)
            for (std::uint32_t x = 0; x < 16; ++x)
                bitmap.setPixel(piece * 17 + x, y, colors[piece]);
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

} // namespace

TEST(GuiButtonsProgram, EachButtonClicksOnAVirtualDisplayAndTheShotShowsTheOnPieces)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_gui_buttons");
    for (const char* name : {"buttons.gui", "buttonClicks.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    test::writeShotScript(folder);
    const ColorI checks[6] = {ColorI(90, 90, 90),   ColorI(0, 200, 0), ColorI(40, 40, 40),
                              ColorI(0, 90, 0),     ColorI(140, 140, 140), ColorI(0, 140, 0)};
    const ColorI radios[6] = {ColorI(60, 60, 160),  ColorI(220, 120, 0), ColorI(30, 30, 80),
                              ColorI(110, 60, 0),   ColorI(100, 100, 120), ColorI(160, 90, 0)};
    const std::string checkPng = boxPieces(checks), radioPng = boxPieces(radios);
    ASSERT_FALSE(checkPng.empty() || radioPng.empty());
    test::writeFile(folder / "checks.png", checkPng);
    test::writeFile(folder / "radios.png", radioPng);
    const fs::path output = folder / "shots";

    // Each click is tried again until its echo comes: a loaded machine may
    // lose one sent before the window is mapped. Every wait is bounded.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("buttonClicks.cs '-USER_PATH=" + output.string() + "/'") +
            "click() {\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $2 $3; sleep 0.1; xdotool click --window $w 1\n"
            "    for j in $(seq 20); do grep -qs \"^onClick $1\" out.txt && return; sleep 0.1; done\n"
            "  done\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  click PushBtn 80 35; click ToggleBtn 80 75; click BorderBtn 80 115; click ToolBtn 184 44\n"
            "  click CheckBtn 100 165; click Radio1 100 205; click Radio2 100 245; click SwatchBtn 50 295\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    const char* clicks[] = {
        "onClick PushBtn tog=0 chk=0 r1=0 r2=0",   "onClick ToggleBtn tog=1 chk=0 r1=0 r2=0",
        "onClick BorderBtn tog=1 chk=0 r1=0 r2=0", "onClick ToolBtn tog=1 chk=0 r1=0 r2=0",
        "onClick CheckBtn tog=1 chk=1 r1=0 r2=0",  "onClick Radio1 tog=1 chk=1 r1=1 r2=0",
        "onClick Radio2 tog=1 chk=1 r1=0 r2=1",    "onClick SwatchBtn",
    };
    for (const char* line : clicks)
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "layout 300 600 300 0 500 600")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "buttons.png");
    ASSERT_NE(picture, nullptr) << run.output;
    test::expectCanvasPixel(*picture, 250, 500, ColorI(30, 30, 60), "docked panel");
    test::expectCanvasPixel(*picture, 500, 300, ColorI(200, 200, 200), "client area");
    test::expectCanvasPixel(*picture, 27, 164, checks[1], "ticked check box");
    test::expectCanvasPixel(*picture, 27, 204, radios[0], "radio turned off");
    test::expectCanvasPixel(*picture, 27, 244, radios[1], "chosen radio");
    test::expectCanvasPixel(*picture, 30, 290, ColorI(0, 0, 255), "swatch");
    fs::remove_all(folder);
}
