// The Direct3D 9 back buffer reads against the recording layer: the calls
// made, the locked pitch honoured and failed reads giving no bitmap.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/screenShotD3D.h"
#include "gfx/D3D9/videoFrameGrabberD3D9.h"
#include "gfx/bitmap/gBitmap.h"
#include "support/recordedD3D9Device.h"

namespace
{
// The using-declaration makes the capture method public, so a test can read the back buffer
// directly and get the bitmap in hand.
class RecordedScreenShotD3D : public ScreenShotD3D
{
public:
    using ScreenShotD3D::_captureBackBuffer;
};

/// A recorded device with the Direct3D 9 texture manager, texture rows
/// padded, and the 800 x 600 back buffer painted: texel (x, y) holds blue
/// x, green y, red x + y (low bytes) and 0xEE in the unused byte.
struct GrabberFixture
{
    // Sets the row padding before any texture is created, so the locked pitch differs from width
    // times four. A reader that assumed tightly packed rows would then return shifted texels from
    // the second row on.
    GrabberFixture()
    {
        device.api.pitchPadding = 12;
        device.adoptTextureManager(new GFXD3D9TextureManager(&device, &device.api));
        IDirect3DSurface9* surface = nullptr;
        device.api.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
        // The recording surface gives access to its rows without a lock, so painting does not go
        // through the calls under test.
        auto* backBuffer = dynamic_cast<D3D9Recording::Surface*>(surface);
        for (UINT y = 0; y < backBuffer->desc().Height; ++y)
            for (UINT x = 0; x < backBuffer->desc().Width; ++x)
            {
                // Four bytes per texel, blue first in memory. Values wrap at 256: at (321, 123)
                // blue is 321 - 256 = 65, green 123 and red 444 - 256 = 188.
                std::uint8_t* texel = backBuffer->row(y) + x * 4;
                texel[0] = std::uint8_t(x);
                texel[1] = std::uint8_t(y);
                texel[2] = std::uint8_t(x + y);
                texel[3] = 0xEE;
            }
        surface->Release();
        // Removes the fixture's own GetBackBuffer from the log, since a test below expects exactly
        // one such call.
        device.api.clearCalls();
    }

    // The painted colour in ColorI's red, green, blue order, wrapped like the bytes. For (799,
    // 599) it is red 118, green 87, blue 31.
    static ColorI expected(std::uint32_t x, std::uint32_t y)
    {
        return ColorI(std::uint8_t(x + y), std::uint8_t(y), std::uint8_t(x));
    }

    test::RecordedD3D9Device device;
};
} // namespace

TEST(ScreenShotD3D, ReadsTheBackBufferTexelForTexelAtTheLockedPitch)
{
    GrabberFixture fixture;
    RecordedScreenShotD3D shot;
    const std::unique_ptr<GBitmap> bitmap(shot._captureBackBuffer());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getWidth(), 800u);
    ASSERT_EQ(bitmap->getHeight(), 600u);
    EXPECT_EQ(bitmap->getFormat(), GFXFormatR8G8B8);
    // (1, 0) and (0, 1) show swapped axes or channels, (0, 1) also a wrong row step, and (799,
    // 599) is the last texel.
    for (const Point2I at :
         {Point2I(0, 0), Point2I(1, 0), Point2I(0, 1), Point2I(321, 123), Point2I(799, 599)})
    {
        ColorI pixel;
        ASSERT_TRUE(bitmap->getPixel(std::uint32_t(at.x), std::uint32_t(at.y), pixel));
        const ColorI want = GrabberFixture::expected(std::uint32_t(at.x), std::uint32_t(at.y));
        EXPECT_EQ(pixel.red, want.red) << at.x << "," << at.y;
        EXPECT_EQ(pixel.green, want.green) << at.x << "," << at.y;
        EXPECT_EQ(pixel.blue, want.blue) << at.x << "," << at.y;
    }
    const auto& api = fixture.device.api;
    EXPECT_EQ(api.argsOf("GetBackBuffer"), (std::vector<std::vector<std::uint32_t>>{{0, 0, 0}}));
    ASSERT_EQ(api.argsOf("StretchRect").size(), 1u);
    // The copy keeps the back buffer's size, so it must not be filtered: the comparison above is
    // exact.
    EXPECT_EQ(api.argsOf("StretchRect")[0][2], std::uint32_t(D3DTEXF_NONE));
    EXPECT_EQ(api.argsOf("GetRenderTargetData").size(), 1u);
    ASSERT_EQ(api.argsOf("LockRect").size(), 1u);
    EXPECT_EQ(api.argsOf("LockRect")[0][1], std::uint32_t(D3DLOCK_READONLY));
}

TEST(ScreenShotD3D, FailedReadsGiveNoBitmap)
{
    // One failure at the start of the read and one at its end, when the intermediate surfaces
    // already exist. Each gets a new fixture, so neither sees the other's scripted result.
    for (const char* failing : {"GetBackBuffer", "LockRect"})
    {
        SCOPED_TRACE(failing);
        GrabberFixture fixture;
        fixture.device.api.scriptResult(failing, D3DERR_INVALIDCALL);
        RecordedScreenShotD3D shot;
        EXPECT_EQ(std::unique_ptr<GBitmap>(shot._captureBackBuffer()), nullptr);
    }
}

TEST(VideoFrameGrabberD3D9, FramesMoveThroughTheSlotsIntoBitmaps)
{
    GrabberFixture fixture;
    VideoFrameGrabberD3D9 grabber;
    // The back buffer's own size, so the linear filter has nothing to blend and pixels can be
    // compared exactly below.
    grabber.setOutResolution(Point2I(800, 600));
    using Stage = VideoFrameGrabberD3D9::CaptureStage;
    // The state expected after one frame: the stage of each slot and the number of bitmaps so far.
    struct Step
    {
        Stage stages[3];
        std::size_t bitmaps;
    };
    // One capture and one pass per frame: slot k holds frame k mod 3.
    const Step steps[] = {
        {{Stage::StageVideoMemory, Stage::StageEmpty, Stage::StageEmpty}, 0},
        {{Stage::StageSystemMemory, Stage::StageVideoMemory, Stage::StageEmpty}, 0},
        {{Stage::StageEmpty, Stage::StageSystemMemory, Stage::StageVideoMemory}, 1},
        {{Stage::StageVideoMemory, Stage::StageEmpty, Stage::StageSystemMemory}, 2},
    };
    // Frame 0 shows the path: slot 0 is in video memory after step 0, in system memory after step
    // 1, and empty with its bitmap made after step 2. Step 3 reuses the slot for frame 3.
    for (const Step& step : steps)
    {
        grabber.captureBackBuffer();
        grabber.produceBitmaps();
        for (std::uint32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(grabber.getSlot(slot).stage, step.stages[slot]) << slot;
        EXPECT_EQ(grabber.getBitmaps().size(), step.bitmaps);
    }
    const auto& api = fixture.device.api;
    for (const auto& args : api.argsOf("StretchRect"))
        EXPECT_EQ(args[2], std::uint32_t(D3DTEXF_LINEAR));
    for (const auto& args : api.argsOf("LockRect"))
        EXPECT_EQ(args[1], std::uint32_t(D3DLOCK_READONLY));

    // Rows without gaps, red, green, blue, whatever the locked pitch.
    const GBitmap& frame = *grabber.getBitmaps()[0];
    EXPECT_EQ(frame.getFormat(), GFXFormatR8G8B8);
    EXPECT_FALSE(frame.getHasTransparency());
    for (const Point2I at : {Point2I(0, 0), Point2I(5, 3), Point2I(799, 599)})
    {
        // Three bytes per pixel and 800 pixels per row, with no padding: (5, 3) starts at byte (3
        // * 800 + 5) * 3 = 7215.
        const std::uint8_t* pixel = frame.getBits() + (std::size_t(at.y) * 800 + std::size_t(at.x)) * 3;
        const ColorI want = GrabberFixture::expected(std::uint32_t(at.x), std::uint32_t(at.y));
        EXPECT_EQ(pixel[0], want.red);
        EXPECT_EQ(pixel[1], want.green);
        EXPECT_EQ(pixel[2], want.blue);
    }
    // The bitmaps belong to whoever takes them from the list. Every frame had its own capture
    // here, so no pointer occurs twice and each can be deleted.
    for (GBitmap* bitmap : grabber.getBitmaps())
        delete bitmap;
    grabber.getBitmaps().clear();
}

TEST(VideoFrameGrabberD3D9, ANewResolutionReplacesTheTexturesOfEachSlotOnItsNextUse)
{
    GrabberFixture fixture;
    VideoFrameGrabberD3D9 grabber;
    grabber.setOutResolution(Point2I(80, 60));
    // Three frames use each slot once and carry frame 0 through to its bitmap. Slot 0 is then
    // empty but keeps both textures, and is next in turn.
    for (int frame = 0; frame < 3; ++frame)
    {
        grabber.captureBackBuffer();
        grabber.produceBitmaps();
    }
    GFXTextureObject* const oldVideo = grabber.getSlot(0).videoTex.getPointer();
    GFXTextureObject* const oldSystem = grabber.getSlot(0).systemTex.getPointer();
    ASSERT_NE(oldVideo, nullptr);
    ASSERT_NE(oldSystem, nullptr);

    grabber.setOutResolution(Point2I(40, 30));
    // The next capture goes into slot 0: a new video texture of 40 x 30; the
    // system texture follows at its copy.
    grabber.captureBackBuffer();
    EXPECT_EQ(grabber.getSlot(0).videoTex->getWidth(), 40);
    // The system texture is still the old one, because capturing touches just the video texture.
    EXPECT_EQ(grabber.getSlot(0).systemTex.getPointer(), oldSystem);
    grabber.produceBitmaps();
    // The second pass after the change copies slot 0 to system memory, which is where its system
    // texture is replaced. The third pass turns it into a bitmap.
    grabber.captureBackBuffer();
    grabber.produceBitmaps();
    EXPECT_EQ(grabber.getSlot(0).systemTex->getWidth(), 40);
    grabber.captureBackBuffer();
    grabber.produceBitmaps();
    ASSERT_FALSE(grabber.getBitmaps().empty());
    // The list still begins with 80 x 60 bitmaps from the earlier frames, so the newest one is
    // checked.
    EXPECT_EQ(grabber.getBitmaps().back()->getWidth(), 40u);
    EXPECT_EQ(grabber.getBitmaps().back()->getHeight(), 30u);
    for (GBitmap* bitmap : grabber.getBitmaps())
        delete bitmap;
    grabber.getBitmaps().clear();
}

TEST(VideoFrameGrabberD3D9, RepeatedFramesShareTheirGrabAndTheLastGrabsFinish)
{
    // Grabs for frames 0, 1 and 4; frames 2 and 3 repeat frame 1's grab, and
    // a grab no frame used (the one before frame 4's) is dropped. Ending the
    // capture finishes the grabs still in the slots.
    GrabberFixture fixture;
    VideoFrameGrabberD3D9 grabber;
    grabber.setOutResolution(Point2I(16, 8));
    grabber.captureBackBuffer();
    grabber.produceBitmaps();
    grabber.captureBackBuffer();
    grabber.produceBitmaps();
    grabber.produceBitmaps();
    grabber.produceBitmaps();
    // Two captures without a pass between them: the second takes the place of the first, which no
    // frame has used.
    grabber.captureBackBuffer();
    grabber.captureBackBuffer();
    grabber.produceBitmaps();
    // Frame 4's grab has had a single pass and is still in its slot. Without this call the list
    // would lack its bitmap.
    grabber.finishCaptures();
    Vector<GBitmap*>& bitmaps = grabber.getBitmaps();
    ASSERT_EQ(bitmaps.size(), 5u);
    EXPECT_NE(bitmaps[0], bitmaps[1]);
    EXPECT_EQ(bitmaps[1], bitmaps[2]);
    EXPECT_EQ(bitmaps[2], bitmaps[3]);
    EXPECT_NE(bitmaps[3], bitmaps[4]);
    EXPECT_NE(bitmaps[4], bitmaps[0]);
    // Entries 1, 2 and 3 are one pointer, so one of them is deleted. Deleting every entry would
    // free that bitmap three times.
    for (GBitmap* bitmap : {bitmaps[0], bitmaps[1], bitmaps[4]})
    {
        EXPECT_EQ(bitmap->getWidth(), 16u);
        delete bitmap;
    }
    bitmaps.clear();
    for (std::uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(grabber.getSlot(slot).stage, VideoFrameGrabberD3D9::StageEmpty);
}
