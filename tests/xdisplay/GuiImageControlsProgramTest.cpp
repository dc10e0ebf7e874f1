// The image controls as a person sees them: the game program on a virtual
// X display shows a bitmap button, an icon button, a tiled bitmap, a pane
// holding a skinned border and a gradient panel. xdotool hovers and presses
// the bitmap button, clicks the icon button and the pane's header, and
// screenshots show the hover and pressed images, the repeating tiles, the
// folded pane and the panel's two colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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

// Asks the callback for each pixel, row by row, and returns the encoded PNG as raw bytes in a
// string, ready for writeFile. When the encoder fails the result is an empty string, not an
// exception.
std::string png(std::uint32_t w, std::uint32_t h,
                const std::function<ColorI(std::uint32_t, std::uint32_t)>& pixel)
{
    GBitmap bitmap(w, h, false, GFXFormatR8G8B8A8);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            bitmap.setPixel(x, y, pixel(x, y));
    // The largest picture made here, the 16 x 16 icon, has 1024 bytes of raw pixels, well under
    // these 65536.
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    // The length is passed explicitly because PNG data contains zero bytes, at which a string
    // built from the pointer alone would end.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

std::string solid(std::uint32_t w, std::uint32_t h, ColorI color)
{
    return png(w, h, [&](std::uint32_t, std::uint32_t) { return color; });
}

// One colour per button state, so that a screenshot pixel tells which image was drawn.
const ColorI kNormal(80, 80, 80), kHover(200, 0, 0), kDown(0, 0, 200);
const ColorI kTileOn(250, 250, 0), kTileOff(0, 0, 0);
// These two repeat the fillColor of RootProfile and FrameProfile in the script below; change both
// places together.
const ColorI kRoot(200, 200, 200), kBorderFill(0, 120, 120);
// The script's PanelProfile holds the same pair: fillColorHL is the left end of the gradient and
// fillColor the right end.
const ColorI kPanelLeft(250, 0, 0), kPanelRight(0, 0, 250);

// The mouse callbacks shoot once each, guarded by $hovered and $pressed, and 400 ms late so that
// the new image has been drawn. watchPane polls every 100 ms until the pane is 20 high, then takes
// the last screenshot and quits once that file is written. The 90000 ms schedule ends the program
// if the fold never comes.
const std::string kScript = test::screenShotScript() + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(RootProfile) { modal = true; opaque = true; fillColor = "200 200 200 255"; border = 0; };
new GuiControlProfile(ImgProfile) { modal = true; border = 0; };
new GuiControlProfile(PaneProfile) { modal = true; border = 0; fontColor = "0 0 0 255"; };
new GuiControlProfile(FrameProfile)
{
   modal = true; bitmap = "frame"; hasBitmapArray = true; opaque = true; fillColor = "0 120 120 255";
};
new GuiControlProfile(PanelProfile)
{
   modal = true; opaque = false; border = 0; fillColorHL = "250 0 0 255"; fillColor = "0 0 250 255";
};

function ImgBtn::onMouseEnter(%this) { if (!$hovered) { $hovered = 1; schedule(400, 0, shot, "hover"); } }
function ImgBtn::onMouseDown(%this) { if (!$pressed) { $pressed = 1; schedule(400, 0, shot, "down"); } }
function ImgBtn::onClick(%this) { echo("onClick ImgBtn"); }
function IconBtn::onClick(%this) { echo("onClick IconBtn"); }
function shot(%name)
{
   screenShot(%name, "PNG");
   whenShotWritten(%name @ ".png", echo, "shot " @ %name);
}
function watchPane()
{
   if (getWord(ImgPane.getExtent(), 1) == 20)
   {
      echo("pane folded " @ ImgPane.getExtent());
      screenShot("folded", "PNG");
      whenShotWritten("folded.png", quit);
      return;
   }
   schedule(100, 0, watchPane);
}

new GuiCanvas(Canvas);
new GuiControl(ImgRoot)
{
   profile = RootProfile; extent = "800 600";
   new GuiBitmapButtonCtrl(ImgBtn)
   {
      profile = ImgProfile; position = "20 20"; extent = "100 40"; bitmap = "img"; useMouseEvents = true;
   };
   new GuiIconButtonCtrl(IconBtn)
   {
      profile = ImgProfile; position = "20 80"; extent = "140 30"; iconBitmap = "icon"; text = "Icon";
      textLocation = "Right";
   };
   new GuiBitmapCtrl(TileBmp) { profile = ImgProfile; position = "200 20"; extent = "64 32"; wrap = true; bitmap = "tile"; };
   new GuiPaneControl(ImgPane)
   {
      profile = PaneProfile; position = "20 150"; extent = "200 150"; caption = "Pane";
      new GuiBitmapBorderCtrl(PaneFrame) { profile = FrameProfile; position = "0 20"; extent = "200 130"; };
   };
   new GuiPanel(ImgPanel) { profile = PanelProfile; position = "300 150"; extent = "200 100"; };
};
Canvas.setContent(ImgRoot);
echo("ready");
schedule(100, 0, watchPane);
schedule(90000, 0, quit);
)";
} // namespace

TEST(GuiImageControlsProgram, ButtonsTilesPaneAndPanelOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_gui_images");
    test::writeFile(folder / "images.cs", kScript);
    // The script asks for the bitmap "img"; the suffixes _n, _h and _d supply its normal, hover
    // and pressed images.
    test::writeFile(folder / "img_n.png", solid(8, 8, kNormal));
    test::writeFile(folder / "img_h.png", solid(8, 8, kHover));
    test::writeFile(folder / "img_d.png", solid(8, 8, kDown));
    test::writeFile(folder / "icon.png", solid(16, 16, ColorI(0, 200, 0)));
    test::writeFile(folder / "tile.png",
                    png(8, 8, [](std::uint32_t x, std::uint32_t) { return x < 4 ? kTileOn : kTileOff; }));
    // Eight 4 x 4 pieces in the 3 x 3 grid, separated by magenta.
    test::writeFile(folder / "frame.png", png(15, 15,
                                              [](std::uint32_t x, std::uint32_t y)
                                              {
                                                  // Each cell is 5 x 5: columns 0 to 3 and rows 1 to 4
                                                  // belong to the piece, while column 4 and row 0 stay
                                                  // magenta. So (3, 1) is piece and (4, 1) is
                                                  // separator.
                                                  const bool piece = x % 5 < 4 && y % 5 > 0;
                                                  // The last cell of the middle row, x 10 to 14 and y
                                                  // 5 to 9, is left wholly magenta, which makes eight
                                                  // pieces out of nine cells.
                                                  const bool empty = y / 5 == 1 && x / 5 == 2;
                                                  return piece && !empty ? ColorI(250, 250, 250)
                                                                         : ColorI(255, 0, 255);
                                              }));
    const fs::path output = folder / "shots";

    // The pointer first rests at 300 500, outside the button, so that moving to 70 40 really
    // enters it. wait_for polls 50 times, 0.1 s apart, and gives no sign of a timeout, so the
    // loops grep again before they break. The pane loop must stop at the first fold, since a
    // further click on the header could open it again.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("images.cs '-USER_PATH=" + output.string() + "/'") +
            "wait_for() { for j in $(seq 50); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  xdotool mousemove --window $w 300 500; sleep 0.3\n"
            "  for i in $(seq 10); do xdotool mousemove --window $w 70 40; sleep 0.3; "
            "grep -qs '^shot hover' out.txt && break; wait_for 'shot hover'; done\n"
            "  xdotool mousedown --window $w 1; wait_for 'shot down'\n"
            "  xdotool mouseup --window $w 1; wait_for 'onClick ImgBtn'\n"
            "  for i in $(seq 10); do xdotool mousemove --window $w 60 95; sleep 0.1; xdotool click --window "
            "$w 1; "
            "wait_for 'onClick IconBtn'; grep -qs '^onClick IconBtn' out.txt && break; done\n"
            "  for i in $(seq 10); do xdotool mousemove --window $w 120 160; sleep 0.1; xdotool click "
            "--window $w 1; "
            "wait_for 'pane folded'; grep -qs '^pane folded' out.txt && break; done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // The pane keeps its width of 200 and shrinks to the 20 pixels of its header.
    for (const char* line :
         {"shot hover", "shot down", "onClick ImgBtn", "onClick IconBtn", "pane folded 200 20", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> hover = test::readCanvasPicture(output / "hover.png");
    const std::unique_ptr<GBitmap> down = test::readCanvasPicture(output / "down.png");
    const std::unique_ptr<GBitmap> folded = test::readCanvasPicture(output / "folded.png");
    // Fatal, because the pointers are dereferenced below.
    ASSERT_TRUE(hover && down && folded) << run.output;
    test::expectCanvasPixel(*hover, 30, 30, kHover, "hovered bitmap button");
    test::expectCanvasPixel(*down, 30, 30, kDown, "pressed bitmap button");
    // Tiles 8 wide: on for the first 4 pixels of each.
    for (std::uint32_t x : {201u, 209u, 217u, 249u})
        test::expectCanvasPixel(*hover, x, 30, kTileOn, "tile on");
    // The bitmap starts at x 200, so 206 is column 6 of the first tile and 254 is (254 - 200) % 8
    // = 6 of the last; columns 4 to 7 are off.
    for (std::uint32_t x : {206u, 214u, 254u})
        test::expectCanvasPixel(*hover, x, 30, kTileOff, "tile off");
    // Unfolded, the frame's fill shows below the header; folded, the root.
    test::expectCanvasPixel(*hover, 120, 250, kBorderFill, "pane's bordered child");
    // The pane starts at y 150, so once folded it ends at 170 and no longer covers y 250.
    test::expectCanvasPixel(*folded, 120, 250, kRoot, "folded pane");
    ColorI left, right;
    // The panel spans x 300 to 499; both samples lie one pixel inside its ends.
    ASSERT_TRUE(folded->getPixel(301, 200, left) && folded->getPixel(498, 200, right));
    // Bounds rather than exact colours, because the gradient has already moved a little: one pixel
    // of 200 in, red is about 249 and blue about 1.
    EXPECT_GT(left.red, 240);
    EXPECT_LT(left.blue, 10);
    EXPECT_GT(right.blue, 240);
    EXPECT_LT(right.red, 10);
    // A failed ASSERT returns before this, leaving the script, output and screenshots on disk;
    // after a failed EXPECT they are still removed.
    fs::remove_all(folder);
}
