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
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

std::unique_ptr<GBitmap> readCanvasPicture(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bitmap = std::make_unique<GBitmap>();
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    if (bytes.empty() || !readPNG(stream, bitmap.get()))
        return nullptr;
    return bitmap;
}

void expectCanvasPixel(const GBitmap& picture, std::uint32_t x, std::uint32_t y, ColorI expected,
                       const char* what)
{
    ColorI pixel;
    ASSERT_TRUE(picture.getPixel(x, y, pixel)) << what;
    EXPECT_NEAR(pixel.red, expected.red, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(pixel.green, expected.green, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(pixel.blue, expected.blue, 2) << what << " at " << x << "," << y;
}
} // namespace

TEST(GuiCanvasScreenShotProgram, AVirtualDisplayShowsTheControlsOverTheClearColour)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";

    const fs::path folder = test::freshFolder("vorlith_canvas_shot");
    const fs::path output = folder / "user";
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "canvasScreenShot.cs", folder / "shot.cs");
    // The X and D-Bus client libraries keep what they allocate for a display
    // connection until the process ends.
    test::writeFile(folder / "leaks.supp", "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n");

    // The display is the virtual one whatever driver the tests run under;
    // timeout ends a program that hangs, and the script quits on its own.
    const std::string command = "cd '" + folder.string() +
                                "' && env -u SDL_VIDEODRIVER LSAN_OPTIONS=suppressions=leaks.supp "
                                "timeout -k 10 180 xvfb-run -a -s '-screen 0 1024x768x24' '" +
                                test::vorlithPath() + "' shot.cs '-USER_PATH=" + output.string() + "/'";
    const test::ProgramRun run = test::runCommand(command);
    if (run.output.find("xvfb-run: error") != std::string::npos)
        GTEST_SKIP() << "the virtual X display did not start:\n" << run.output;
    // Skipped only when the canvas looked for adapters and found none to draw with.
    ASSERT_TRUE(test::hasLine(run.output, "GuiCanvas::onAdd - selecting best adapter...")) << run.output;
    if (run.output.find(" (D3D9)\n") == std::string::npos)
        GTEST_SKIP() << "no OpenGL adapter for the Direct3D 9 device on the virtual display:\n" << run.output;

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "canvas extent 800 600")) << run.output;
    const std::unique_ptr<GBitmap> picture = readCanvasPicture(output / "canvas.png");
    ASSERT_NE(picture, nullptr) << run.output;
    EXPECT_EQ(picture->getWidth(), 800u);
    EXPECT_EQ(picture->getHeight(), 600u);
    expectCanvasPixel(*picture, 600, 400, ColorI(255, 0, 255), "clear");
    expectCanvasPixel(*picture, 250, 170, ColorI(0, 128, 255), "panel fill");
    expectCanvasPixel(*picture, 100, 150, ColorI(255, 255, 0), "panel border");
    expectCanvasPixel(*picture, 160, 140, ColorI(32, 160, 64), "button fill");
    expectCanvasPixel(*picture, 120, 140, ColorI(255, 255, 255), "button border");
    fs::remove_all(folder);
}
