// The markup text as a person uses it: the game program on a virtual X
// display shows a markup text with a bitmap and a link and a markup edit;
// xdotool clicks the link, drags a selection, copies it with ctrl+c and
// types into the edit; the script echoes the link, the clipboard and the
// edit's text, and a screenshot shows the bitmap, the link colour and the
// selection fill.
#include <gtest/gtest.h>

#include <filesystem>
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

std::string greenSquare()
{
    GBitmap bitmap(40, 40, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(0, 180, 0, 255));
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}
} // namespace

TEST(GuiMLTextProgram, LinkSelectionCopyAndTypingOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_gui_markup");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "markupText.cs", folder / "markupText.cs");
    test::writeShotScript(folder);
    const std::string png = greenSquare();
    ASSERT_FALSE(png.empty());
    test::writeFile(folder / "pic.png", png);
    const fs::path output = folder / "shots";

    // The link lies right of the bitmap (x 60 on) after "Press "; the drag
    // selects from the start of the words after the link. Each step waits
    // a little so that a loaded machine delivers it.
    test::writeFile(
        folder / "drive.sh",
        std::string("'") + test::vorlithPath() + "' markupText.cs '-USER_PATH=" + output.string() +
            "/' > out.txt 2>&1 & p=$!\n"
            "for i in $(seq 300); do grep -qs '^ready' out.txt && break; "
            "kill -0 $p 2>/dev/null || break; sleep 0.1; done\n" +
            test::xdisplayFindWindow() +
            "if [ -n \"$w\" ]; then\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 150 30; sleep 0.1; xdotool click --window $w 1\n"
            "    for j in $(seq 20); do grep -qs '^onURL' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  xdotool mousemove --window $w 62 48; sleep 0.2; xdotool mousedown --window $w 1; sleep 0.2\n"
            "  xdotool mousemove --window $w 120 48; sleep 0.2; xdotool mousemove --window $w 160 48; sleep "
            "0.2\n"
            "  xdotool mouseup --window $w 1; sleep 0.2\n"
            "  xdotool key --window $w ctrl+c; sleep 0.2\n"
            "  xdotool mousemove --window $w 100 310; sleep 0.1; xdotool click --window $w 1; sleep 0.2\n"
            "  xdotool type --window $w hi\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "onURL help:intro")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "edit hi")) << run.output;
    EXPECT_NE(run.output.find("\nclipboard "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\nclipboard \n"), std::string::npos) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "markup.png");
    ASSERT_NE(picture, nullptr) << run.output;
    test::expectCanvasPixel(*picture, 30, 30, ColorI(0, 180, 0), "bitmap");
    test::expectCanvasPixel(*picture, 500, 200, ColorI(200, 200, 200), "root");
    // Glyph places depend on the face's metrics: look for the colours in
    // the areas of the link (first line) and of the selection (second).
    const auto shows =
        [&picture](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, ColorI colour)
    {
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
            {
                ColorI pixel;
                if (picture->getPixel(x, y, pixel) && pixel.red == colour.red &&
                    pixel.green == colour.green && pixel.blue == colour.blue)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(shows(60, 20, 420, 40, ColorI(255, 0, 0))) << "link colour";
    EXPECT_TRUE(shows(60, 36, 420, 64, ColorI(0, 0, 255))) << "selection fill";
    fs::remove_all(folder);
}
