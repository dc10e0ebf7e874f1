// Texture reduction on the Direct3D 9 device over OpenGL (Mesa's llvmpipe
// through SDL's offscreen driver): an image too large for a mip chain is
// reduced and uploaded, and reads back with the halved pixels. Skipped where
// no OpenGL context can be made.
#include <gtest/gtest.h>

#include <memory>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/D3D9/recordedD3D9Window.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/blockPatternBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "shim/sdlHeaders.h"
#include "support/offscreenGL.h"

TEST(GFXD3D9TextureReduction, LargeImageReducedOnTheOpenGLDevice)
{
    test::ScriptEngine engine;
    test::OffscreenGL gl;
    ASSERT_NE(gl.d3d(), nullptr);
    // The Direct3D interface has to exist even where no OpenGL context can be made, so it is
    // asserted before this skip rather than after it.
    if (!gl.available())
        GTEST_SKIP() << test::OffscreenGL::Unavailable;
    SDL_Window* sdlWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
    test::RecordedD3D9Window window;
    window.mHandle = sdlWindow;
    auto* device = new GFXPCD3D9Device(gl.d3d(), 0);
    GFXVideoMode mode;
    mode.resolution.set(64, 64);
    device->initDevice(mode, &window);
    ASSERT_TRUE(device->isInitialized());
    GFXTextureManager::initConsole();
    Con::setVariable("$pref::Video::textureReductionLevel", "1");

    const std::unique_ptr<GBitmap> source = test::makeBlockPatternBitmap(8192);
    // Taken before the upload and compared again at the end, to show that the reduction leaves the
    // caller's pixels alone.
    const std::uint64_t before = test::bitmapSampleHash(*source);
    {
        // The last argument is false because the unique_ptr goes on owning the bitmap. The inner
        // block lets the handle go before the device is destroyed.
        GFXTexHandle handle(device->getTextureManager()->createFromBitmap(
            source.get(), String(), &GFXDefaultStaticDiffuseProfile, false));
        ASSERT_FALSE(handle.isNull());
        EXPECT_EQ(handle->getWidth(), 4096);
        EXPECT_EQ(handle->getHeight(), 4096);
        GBitmap readBack(4096, 4096, false, GFXFormatR8G8B8A8);
        ASSERT_TRUE(handle->copyToBitmap(&readBack));
        // Besides two neighbours at the origin, these reach the last column and the last row,
        // where a wrong stride or size would show.
        for (const Point2I at : {Point2I(0, 0), Point2I(1, 0), Point2I(4095, 17), Point2I(1234, 4095)})
        {
            ColorI pixel;
            ASSERT_TRUE(readBack.getPixel(std::uint32_t(at.x), std::uint32_t(at.y), pixel));
            // Asked for in reduced coordinates: after one halving, pixel (1234, 4095) stands for
            // source columns 2468 and 2469 and rows 8190 and 8191.
            const ColorI expected = test::blockPatternColour(std::uint32_t(at.x), std::uint32_t(at.y));
            EXPECT_EQ(pixel, ColorI(expected.red, expected.green, expected.blue, 255))
                << at.x << ", " << at.y;
        }
    }
    EXPECT_EQ(source->getWidth(), 8192u);
    EXPECT_EQ(source->getNumMipLevels(), 1u);
    EXPECT_EQ(test::bitmapSampleHash(*source), before);

    Con::setVariable("$pref::Video::textureReductionLevel", "0");
    // The device goes before the window it was initialised with.
    GFXDevice::destroyDevice();
    SDL_DestroyWindow(sdlWindow);
}
