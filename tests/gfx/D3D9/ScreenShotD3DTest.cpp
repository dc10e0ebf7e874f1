// The Direct3D 9 device's back buffer reads (screenshot and video frame
// grabber) on the OpenGL back end, drawn by Mesa's llvmpipe through SDL's
// offscreen video driver. Skipped where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/screenShotD3D.h"
#include "gfx/D3D9/videoFrameGrabberD3D9.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxFrameRead.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/video/videoCapture.h"
#include "shim/d3d9/gl/glContext.h"
#include "shim/sdlHeaders.h"

namespace
{
/// The test reads the back buffer itself.
using OpenScreenShotD3D = test::BackBufferShot;

/// The windowed Direct3D 9 device on an SDL window of 1280 x 720, with the
/// back buffer's top-left quarter red and the rest blue.
class ScreenShotD3DTest : public test::D3D9OnGLTest
{
protected:
    static constexpr std::int32_t kWidth = 1280, kHeight = 720;

    ScreenShotD3DTest() : D3D9OnGLTest(kWidth, kHeight) {}

    void SetUp() override
    {
        D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        paint(0, 0, kWidth / 2, kHeight / 2);
    }

    /// Blue everywhere, red in the rectangle.
    void paint(LONG left, LONG top, LONG right, LONG bottom)
    {
        IDirect3DDevice9* d3d = api();
        // The window target's frame would make the back buffer the target.
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
        d3d->SetRenderTarget(0, backBuffer);
        backBuffer->Release();
        const D3DVIEWPORT9 whole{0, 0, DWORD(kWidth), DWORD(kHeight), 0.0f, 1.0f};
        d3d->SetViewport(&whole);
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        const RECT red{left, top, right, bottom};
        d3d->Clear(1, &red, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    }

    static void expectColour(const GBitmap& bitmap, std::uint32_t x, std::uint32_t y, ColorI expected)
    {
        ColorI pixel;
        ASSERT_TRUE(bitmap.getPixel(x, y, pixel));
        EXPECT_NEAR(pixel.red, expected.red, 1) << x << "," << y;
        EXPECT_NEAR(pixel.green, expected.green, 1) << x << "," << y;
        EXPECT_NEAR(pixel.blue, expected.blue, 1) << x << "," << y;
    }
};
} // namespace

TEST_F(ScreenShotD3DTest, TheDeviceInstallsItsScreenShotAndHandsOverItsGrabber)
{
    EXPECT_NE(dynamic_cast<ScreenShotD3D*>(gScreenShot), nullptr);
    EXPECT_NE(dynamic_cast<VideoFrameGrabberD3D9*>(VideoCapture::get()->getFrameGrabber()), nullptr);
    GFXDevice::destroyDevice();
    mDevice = nullptr;
    EXPECT_EQ(gScreenShot, nullptr);
    EXPECT_EQ(VideoCapture::get()->getFrameGrabber(), nullptr);
}

TEST_F(ScreenShotD3DTest, AScreenShotHoldsTheBackBufferWithItsTopLeftFirst)
{
    OpenScreenShotD3D shot;
    const std::unique_ptr<GBitmap> bitmap(shot._captureBackBuffer());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), std::uint32_t(kWidth));
    EXPECT_EQ(bitmap->getHeight(), std::uint32_t(kHeight));
    EXPECT_EQ(bitmap->getFormat(), GFXFormatR8G8B8);
    EXPECT_FALSE(bitmap->getHasTransparency());
    expectColour(*bitmap, 0, 0, ColorI(255, 0, 0));
    expectColour(*bitmap, kWidth / 2 - 1, kHeight / 2 - 1, ColorI(255, 0, 0));
    expectColour(*bitmap, kWidth / 2, 0, ColorI(0, 0, 255));
    expectColour(*bitmap, 0, kHeight / 2, ColorI(0, 0, 255));
    expectColour(*bitmap, kWidth - 1, kHeight - 1, ColorI(0, 0, 255));
}

// The screenshot reads its frame after the window target has shown it. With
// a driver that keeps nothing of a shown frame, a frame presented while a
// read is held still reads back whole, frame after frame.
TEST_F(ScreenShotD3DTest, AFramePresentedForAReadIsReadWholeAfterTheSwap)
{
    GLContext::spoilBackBufferAfterSwap(0xFF00FF00u);
    struct Restore
    {
        ~Restore() { GLContext::spoilBackBufferAfterSwap(0); }
    } restore;
    // The window's first target makes the device and shows its own back buffer.
    GFXDevice::destroyDevice();
    mWindow.mode_.resolution.set(kWidth, kHeight);
    mDevice = new GFXPCD3D9Device(mD3D, 0);
    StrongRef<GFXWindowTarget> target = mDevice->allocWindowTarget(&mWindow);
    ASSERT_TRUE(mDevice->isInitialized());
    for (const LONG right : {kWidth / 4, kWidth / 2, kWidth - 1})
    {
        ASSERT_EQ(api()->BeginScene(), S_OK);
        paint(0, 0, right, kHeight / 2);
        ASSERT_EQ(api()->EndScene(), S_OK);
        {
            const GFXFrameRead::Scope keep;
            ASSERT_TRUE(target->present());
        }
        OpenScreenShotD3D shot;
        const std::unique_ptr<GBitmap> bitmap(shot._captureBackBuffer());
        ASSERT_NE(bitmap, nullptr);
        expectColour(*bitmap, 0, 0, ColorI(255, 0, 0));
        expectColour(*bitmap, std::uint32_t(right - 1), kHeight / 2 - 1, ColorI(255, 0, 0));
        expectColour(*bitmap, std::uint32_t(right), 0, ColorI(0, 0, 255));
        expectColour(*bitmap, kWidth - 1, kHeight - 1, ColorI(0, 0, 255));
    }
    EXPECT_FALSE(GFXFrameRead::held());
}

TEST_F(ScreenShotD3DTest, TheGrabberYieldsAScaledFrameTwoFramesAfterItsCapture)
{
    VideoFrameGrabberD3D9 grabber;
    grabber.setOutResolution(Point2I(640, 360));
    const std::size_t expected[] = {0, 0, 1, 2};
    for (std::size_t frame = 0; frame < 4; ++frame)
    {
        grabber.captureBackBuffer();
        grabber.produceBitmaps();
        EXPECT_EQ(grabber.getBitmaps().size(), expected[frame]) << frame;
    }
    const GBitmap& first = *grabber.getBitmaps()[0];
    EXPECT_EQ(first.getWidth(), 640u);
    EXPECT_EQ(first.getHeight(), 360u);
    EXPECT_EQ(first.getFormat(), GFXFormatR8G8B8);
    expectColour(first, 0, 0, ColorI(255, 0, 0));
    expectColour(first, 300, 170, ColorI(255, 0, 0));
    expectColour(first, 340, 10, ColorI(0, 0, 255));
    expectColour(first, 639, 359, ColorI(0, 0, 255));
    for (GBitmap* bitmap : grabber.getBitmaps())
        delete bitmap;
    grabber.getBitmaps().clear();
}

TEST_F(ScreenShotD3DTest, ResetsAndTheDevicesEndEmptyTheSlots)
{
    VideoFrameGrabberD3D9 grabber;
    grabber.setOutResolution(Point2I(64, 36));
    auto capture = [&]
    {
        grabber.captureBackBuffer();
        grabber.produceBitmaps();
    };
    capture();
    capture();
    EXPECT_EQ(grabber.getSlot(0).stage, VideoFrameGrabberD3D9::StageSystemMemory);
    EXPECT_EQ(grabber.getSlot(1).stage, VideoFrameGrabberD3D9::StageVideoMemory);
    EXPECT_FALSE(grabber.getSlot(0).systemTex.isNull());

    for (auto raise : {+[] { GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXZombify); },
                       +[] { GFXDevice::getDeviceEventSignal().notify(GFXDevice::deDestroy); }})
    {
        raise();
        for (std::uint32_t slot = 0; slot < VideoFrameGrabberD3D9::SlotCount; ++slot)
        {
            EXPECT_EQ(grabber.getSlot(slot).stage, VideoFrameGrabberD3D9::StageEmpty);
            EXPECT_TRUE(grabber.getSlot(slot).videoTex.isNull());
            EXPECT_TRUE(grabber.getSlot(slot).systemTex.isNull());
        }
        // Captures resume into new textures, at a new resolution.
        grabber.setOutResolution(Point2I(32, 18));
        for (int frame = 0; frame < 3; ++frame)
            capture();
        ASSERT_EQ(grabber.getBitmaps().size(), 1u);
        EXPECT_EQ(grabber.getBitmaps()[0]->getWidth(), 32u);
        delete grabber.getBitmaps()[0];
        grabber.getBitmaps().clear();
    }
}
