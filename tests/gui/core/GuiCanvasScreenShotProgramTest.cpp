// The canvas as a person sees it: the game program on a virtual X display
// draws opaque, bordered controls through the Direct3D 9 device over
// OpenGL and writes its back buffer as a PNG into its scratch folder.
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
#include "math/mRect.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(GuiCanvasScreenShotProgram, AVirtualDisplayShowsTheControlsOverTheClearColour)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";

    const fs::path folder = test::freshFolder("vorlith_canvas_shot");
    const fs::path output = folder / "user";
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "canvasScreenShot.cs", folder / "shot.cs");
    // The script quits on its own.
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "shot.cs '-USER_PATH=" + output.string() + "/'");
    if (const std::string why = test::virtualDisplaySkipReason(run); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(test::hasLine(run.output, "GuiCanvas::onAdd - selecting best adapter...")) << run.output;

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "canvas extent 800 600")) << run.output;
    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "canvas.png");
    ASSERT_NE(picture, nullptr) << run.output;
    EXPECT_EQ(picture->getWidth(), 800u);
    EXPECT_EQ(picture->getHeight(), 600u);
    test::expectCanvasPixel(*picture, 600, 400, ColorI(255, 0, 255), "clear");
    test::expectCanvasPixel(*picture, 250, 170, ColorI(0, 128, 255), "panel fill");
    test::expectCanvasPixel(*picture, 100, 150, ColorI(255, 255, 0), "panel border");
    test::expectCanvasPixel(*picture, 160, 140, ColorI(32, 160, 64), "button fill");
    test::expectCanvasPixel(*picture, 120, 140, ColorI(255, 255, 255), "button border");
    fs::remove_all(folder);
}

namespace
{
// An 8-piece frame of 2 × 2 opaque pieces in a bitmap array whose
// separators are transparent; the top-left piece is green.
std::string framePieces()
{
    GBitmap bitmap(8, 9, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(0, 0, 0, 0));
    const struct
    {
        std::uint32_t x, y;
        ColorI color;
    } pieces[] = {{0, 1, ColorI(0, 255, 0)},     {3, 1, ColorI(0, 0, 255)},   {6, 1, ColorI(255, 255, 0)},
                  {0, 4, ColorI(0, 255, 255)},   {3, 4, ColorI(255, 0, 255)}, {0, 7, ColorI(128, 128, 128)},
                  {3, 7, ColorI(255, 255, 255)}, {6, 7, ColorI(0, 128, 0)}};
    for (const auto& piece : pieces)
        for (std::uint32_t dy = 0; dy < 2; ++dy)
            for (std::uint32_t dx = 0; dx < 2; ++dx)
                bitmap.setPixel(piece.x + dx, piece.y + dy, piece.color);
    MemStream stream(4096);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}
} // namespace

// Tried as a person would: the program, on SDL's offscreen driver, draws
// a tooltip, a bitmap-array frame and then a red opaque panel; the panel
// is red in every frame, whatever texture was drawn before it.
TEST(GuiCanvasScreenShotProgram, AnOpaquePanelAfterTooltipAndBitmapFrameIsRedInEveryFrame)
{
    const fs::path folder = test::freshFolder("vorlith_fills_after_textures");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "fillsAfterTextures.cs", folder / "fills.cs");
    const std::string frame = framePieces();
    ASSERT_FALSE(frame.empty());
    test::writeFile(folder / "frame.png", frame);
    const fs::path output = folder / "shots";
    const test::ProgramRun run = test::runProgram(folder, "fills.cs '-USER_PATH=" + output.string() + "/'",
                                                  "SDL_VIDEODRIVER=offscreen timeout -k 10 180 ");
    if (run.output.find(" (D3D9)\n") == std::string::npos)
        GTEST_SKIP() << "no OpenGL adapter for the Direct3D 9 device on SDL's offscreen driver:\n"
                     << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "mouse over Tipped")) << run.output;

    const RectI panel(100, 300, 300, 200);
    for (int n = 1; n <= 3; ++n)
    {
        const std::string name = "frame" + std::to_string(n) + ".png";
        const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / name);
        ASSERT_NE(picture, nullptr) << name << "\n" << run.output;
        EXPECT_EQ(test::countCanvasPixels(*picture, panel, ColorI(255, 0, 0)), std::uint32_t(300 * 200))
            << name;
        test::expectCanvasPixel(*picture, 250, 20, ColorI(0, 255, 0), "frame corner piece");
        test::expectCanvasPixel(*picture, 600, 400, ColorI(255, 0, 255), "clear");
        // The tooltip's fill beside the cursor.
        EXPECT_GT(test::countCanvasPixels(*picture, RectI(50, 70, 200, 40), ColorI(255, 255, 160)), 200u)
            << name;
    }
    fs::remove_all(folder);
}

// A GUI file with positions and extents of ±2147483647 is shown and the
// program ends cleanly, its sanitizers silent.
TEST(GuiCanvasScreenShotProgram, AGuiFileAtTheEndsOfTheIntegerRangeDrawsAndExits)
{
    const fs::path folder = test::freshFolder("vorlith_extreme_extents");
    for (const char* name : {"extremeExtents.cs", "extreme.gui"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    const fs::path output = folder / "shots";
    const test::ProgramRun run =
        test::runProgram(folder, "extremeExtents.cs '-USER_PATH=" + output.string() + "/'",
                         "SDL_VIDEODRIVER=offscreen timeout -k 10 180 ");
    if (run.output.find(" (D3D9)\n") == std::string::npos)
        GTEST_SKIP() << "no OpenGL adapter for the Direct3D 9 device on SDL's offscreen driver:\n"
                     << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "far position 16777216 16777216")) << run.output;
    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "extreme.png");
    ASSERT_NE(picture, nullptr) << run.output;
    fs::remove_all(folder);
}
