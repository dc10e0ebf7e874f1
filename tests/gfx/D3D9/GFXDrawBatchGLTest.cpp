// The draw helper's batching on the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe through SDL's offscreen driver): a busy GUI-like frame drawn with
// every quad a draw of its own and again batched reads back the same pixels.
// Skipped where no context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "core/resource.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/fontTestSupport.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexBuffer.h"
#include "support/mountedFolder.h"

namespace
{
class GFXDrawBatchGLTest : public test::D3D9OnGLTest
{
protected:
    static constexpr std::int32_t kWidth = 320;
    static constexpr std::int32_t kHeight = 240;

    GFXDrawBatchGLTest() : D3D9OnGLTest(kWidth, kHeight) {}

    /// The device made again as the program makes it: through its window's
    /// target, which then draws into the device's own back buffer.
    void SetUp() override
    {
        D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GFXDevice::destroyDevice();
        mWindow.mode_.resolution.set(kWidth, kHeight);
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        mTarget = mDevice->allocWindowTarget(&mWindow);
        ASSERT_TRUE(mDevice->isInitialized());
    }

    void TearDown() override
    {
        GFXDrawHelper::smBatching = true;
        mTexture = nullptr;
        mTarget = nullptr;
        D3D9OnGLTest::TearDown();
    }

    /// A 16 × 16 texture of every kind of texel: opaque, translucent and
    /// fully transparent ones.
    void makeTexture()
    {
        auto* bitmap = new GBitmap(16, 16, false, GFXFormatR8G8B8A8);
        for (std::uint32_t y = 0; y < 16; ++y)
            for (std::uint32_t x = 0; x < 16; ++x)
                bitmap->setPixel(x, y,
                                 ColorI(std::uint8_t(x * 16), std::uint8_t(y * 16),
                                        std::uint8_t((x ^ y) * 16),
                                        std::uint8_t((x + y) % 5 == 0   ? 0
                                                     : (x * y) % 3 == 0 ? 255
                                                                        : 96)));
        ASSERT_TRUE(mTexture.setFromBitmap(bitmap, &GFXDefaultStaticDiffuseProfile, true, "batch texture"));
    }

    /// The next number of a fixed sequence in [0, n).
    std::int32_t next(std::int32_t n)
    {
        mSeed = mSeed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((mSeed >> 8) % static_cast<std::uint32_t>(n));
    }

    ColorI nextColor(bool opaque)
    {
        return ColorI(std::uint8_t(next(256)), std::uint8_t(next(256)), std::uint8_t(next(256)),
                      opaque ? 255 : std::uint8_t(next(256)));
    }

    /// A frame on the window's target begun through the device, cleared to
    /// black.
    void beginFrame()
    {
        GFXDevice* gfx = GFXDevice::get();
        gfx->setActiveRenderTarget(mTarget);
        ASSERT_TRUE(gfx->beginScene());
        gfx->setViewport(RectI(0, 0, kWidth, kHeight));
        gfx->clear(1, ColorI(0, 0, 0), 1.0f, 0);
    }

    /// A frame begun as beginFrame does, batched or not, clipped to the
    /// whole target; the device's draw helper.
    GFXDrawHelper* beginWholeFrame(bool batching)
    {
        GFXDrawHelper::smBatching = batching;
        beginFrame();
        GFXDevice::get()->setClipRect(RectI(0, 0, kWidth, kHeight));
        return GFXDevice::get()->getDrawHelper();
    }

    /// Ends the frame through the device and reads the back buffer.
    static std::unique_ptr<GBitmap> endFrame()
    {
        GFXDevice::get()->endScene();
        test::BackBufferShot shot;
        return std::unique_ptr<GBitmap>(shot._captureBackBuffer());
    }

    /// Draws the frame the way the GUI does: nested clip rectangles, each
    /// with overlapping fills, outlines, bitmaps whole and clipped, lines and
    /// text, with state changes, a clear, a transformed fill and a texture
    /// rewritten between them. Returns the frame as read back.
    std::unique_ptr<GBitmap> drawBusyFrame(GFont* font)
    {
        mSeed = 7;
        GFXDevice* gfx = GFXDevice::get();
        GFXDrawHelper* draw = gfx->getDrawHelper();
        const GFXStateBlockRef opaqueBlock = gfx->acquireStateBlock(GFXStateBlockSpec());
        beginFrame();
        const RectI whole(0, 0, kWidth, kHeight);
        gfx->setClipRect(whole);
        draw->fillRect(whole, ColorI(40, 40, 40));

        // A grid of more cells than one buffer holds.
        for (std::int32_t i = 0; i < 3000; ++i)
            draw->fillRect(RectI(2 + (i % 60) * 4, 2 + (i / 60) * 4, 3, 3), nextColor(i % 3 != 0));

        for (std::int32_t i = 0; i < 120; ++i)
        {
            // A parent clip, sometimes reaching past the target, and a child
            // clip inside it as the GUI makes them.
            const RectI parent(next(kWidth) - 40, next(kHeight) - 40, 20 + next(160), 20 + next(120));
            gfx->setClipRect(parent);
            gfx->setStateBlock(opaqueBlock);
            const RectI clip = gfx->getClipRect();
            if (clip.extent.x <= 0 || clip.extent.y <= 0)
                continue;
            const Point2I at(clip.point.x + next(clip.extent.x), clip.point.y + next(clip.extent.y));
            draw->fillRect(RectI(at.x - 10, at.y - 10, 10 + next(90), 10 + next(70)), nextColor(i % 2 == 0));
            draw->outlineRect(RectI(at.x - 5, at.y - 5, 1 + next(50), 1 + next(40)), nextColor(i % 4 == 0));
            draw->setModulationColor(nextColor(i % 3 == 0));
            draw->drawBitmap(mTexture, at);
            draw->drawBitmapStretch(mTexture, RectI(at.x - 8, at.y - 4, 8 + next(40), 8 + next(30)),
                                    std::uint32_t(i % 4),
                                    i % 2 ? GFXTextureFilterLinear : GFXTextureFilterPoint, i % 3 == 0);
            draw->drawBitmapStretchRegion(mTexture, RectI(at.x + 2, at.y + 2, 12, 12), RectI(2, 3, 6, 6));
            draw->drawBitmapStretch(mTexture, RectI(at.x - 20, at.y - 10, 48, 32), std::uint32_t(i % 4));
            draw->clearBitmapModulation();

            const RectI child(clip.point.x + 3, clip.point.y + 3, clip.extent.x - 6, clip.extent.y / 2);
            gfx->setClipRect(child);
            draw->fillRect(Point2F(float(at.x) - 0.5f, float(at.y) + 0.5f),
                           Point2F(float(at.x + next(30)) + 0.5f, float(at.y + next(20))), nextColor(false));
            draw->outlineRect(RectI(child.point.x, child.point.y, child.extent.x, child.extent.y),
                              nextColor(true));
            draw->drawLine(at, Point2I(at.x + next(40) - 20, at.y + next(40) - 20), nextColor(true));
            // Bevel lines along rows and columns, both ways, and one of no length.
            const std::int32_t length = next(60) - 30;
            draw->drawLine(Point2I(at.x, at.y + 3), Point2I(at.x + length, at.y + 3), nextColor(false));
            draw->drawLine(Point2I(at.x + 3, at.y), Point2I(at.x + 3, at.y - length), nextColor(false));
            draw->drawLine(Point2I(at.x + 1, at.y + 1), Point2I(at.x + 1, at.y + 1), nextColor(true));
            if (i % 5 == 0 && font)
            {
                draw->setModulationColor(nextColor(true));
                draw->drawText(font, at, "Batch \x02text\x01", nullptr);
            }
            // Rectangles given the wrong way round, of every size near
            // nothing, and reaching far past every edge.
            draw->fillRect(Point2I(at.x + 6, at.y + 6), Point2I(at.x, at.y), nextColor(false));
            draw->outlineRect(RectI(at.x, at.y, 1 + i % 3, 1 + i % 2), nextColor(false));
            draw->fillRect(RectI(-2147483647, at.y, 2147483647, 2), nextColor(false));

            if (i % 17 == 0)
            {
                // A clear of a part of the target between held quads.
                gfx->setViewport(RectI(at.x, at.y, 9, 7));
                gfx->clear(1, nextColor(true), 1.0f, 0);
            }
            if (i % 13 == 0)
            {
                // Drawn through a transform of its own: not held back.
                gfx->setClipRect(clip);
                MatrixF shift(true);
                shift.setPosition(Point3F(3.0f, 2.0f, 0.0f));
                gfx->setWorldMatrix(shift);
                draw->fillRect(RectI(at.x, at.y, 12, 12), nextColor(false));
            }
            if (i % 29 == 0)
            {
                // The texture of held bitmaps rewritten: they show the old texels.
                if (GFXTextureObject::LockedRect* locked = mTexture->lock(0))
                {
                    for (std::int32_t row = 0; row < 16; ++row)
                        for (std::int32_t b = 0; b < 64; ++b)
                            locked->bits[row * locked->pitch + b] ^= 0x5A;
                    mTexture->unlock(0);
                }
            }
        }
        gfx->setClipRect(whole);
        draw->drawBitmapStretch(mTexture, RectI(200, 150, 100, 80), GFXDrawHelper::FlipNone,
                                GFXTextureFilterLinear);
        return endFrame();
    }

    GFXTexHandle mTexture;
    StrongRef<GFXWindowTarget> mTarget;
    std::uint32_t mSeed = 7;
};
} // namespace

TEST_F(GFXDrawBatchGLTest, BusyFrameReadsBackAsSeparateDrawsDo)
{
    test::FixedTestFontScope fontScope;
    test::MountedFolder folder("drawbatchgl");
    makeTexture();
    Resource<GFont> font = GFont::create("Test Face", 20, "drawbatchgl:");
    ASSERT_TRUE(bool(font));
    GFXDeviceStatistics& stats = GFXDevice::get()->getDeviceStatistics();

    GFXDrawHelper::smBatching = false;
    const std::unique_ptr<GBitmap> separate = drawBusyFrame(font);
    const std::uint32_t separateDraws = stats.drawCalls;
    makeTexture();

    GFXDrawHelper::smBatching = true;
    const std::unique_ptr<GBitmap> batched = drawBusyFrame(font);
    const std::uint32_t batchedDraws = stats.drawCalls;

    ASSERT_TRUE(separate && batched);
    std::uint32_t differing = 0;
    for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
        for (std::uint32_t x = 0; x < std::uint32_t(kWidth); ++x)
        {
            ColorI a, b;
            ASSERT_TRUE(separate->getPixel(x, y, a) && batched->getPixel(x, y, b));
            if (a != b && differing++ < 10)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(a.red) << " " << int(a.green) << " "
                              << int(a.blue) << " drawn separately, " << int(b.red) << " " << int(b.green)
                              << " " << int(b.blue) << " batched";
        }
    EXPECT_EQ(differing, 0u);
    // The frame is busy, not blank.
    std::set<std::uint32_t> colors;
    for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
        for (std::uint32_t x = 0; x < std::uint32_t(kWidth); ++x)
        {
            ColorI c;
            if (batched->getPixel(x, y, c))
                colors.insert(std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue);
        }
    EXPECT_GT(colors.size(), 5000u);
    // The batches had shaders of their own to draw with.
    for (const auto type : {GFXDevice::GSColor, GFXDevice::GSModColorTexture, GFXDevice::GSAddColorTexture})
        EXPECT_TRUE(GFXDevice::get()->bindBatchShaders(type)) << type;
    GFXDevice::get()->unbindShaders();
    // Most of the frame's quads shared their draws.
    EXPECT_LT(batchedDraws * 4, separateDraws)
        << batchedDraws << " batched, " << separateDraws << " separate";
}

// A held-back draw leaves the pending state as the caller last set it.
TEST_F(GFXDrawBatchGLTest, FlushLeavesTheStateTheCallerSet)
{
    GFXDevice* gfx = GFXDevice::get();
    GFXDrawHelper* draw = gfx->getDrawHelper();
    beginFrame();
    const RectI clip(10, 20, 100, 50);
    gfx->setClipRect(clip);
    const MatrixF projection = gfx->getProjectionMatrix();
    const RectI viewport = gfx->getViewport();
    ASSERT_TRUE(gfx->isClipRectSpace());
    draw->fillRect(RectI(0, 0, 40, 40), ColorI(255, 0, 0));

    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    const GFXStateBlockRef block = gfx->acquireStateBlock(spec);
    gfx->setStateBlock(block);
    MatrixF world(true);
    world.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    gfx->setWorldMatrix(world);
    EXPECT_FALSE(gfx->isClipRectSpace());
    gfx->flushDrawBatch();

    EXPECT_EQ(gfx->getPendingStateBlock(), block.getPointer());
    EXPECT_EQ(gfx->getWorldMatrix(), world);
    EXPECT_EQ(gfx->getProjectionMatrix(), projection);
    EXPECT_EQ(gfx->getViewport(), viewport);
    EXPECT_EQ(gfx->getClipRect(), clip);
    EXPECT_FALSE(gfx->isClipRectSpace());
    EXPECT_EQ(gfx->getDeviceStatistics().drawCalls, 1u);

    // The fill reached the target: red inside the clip rectangle only.
    const std::unique_ptr<GBitmap> shot = endFrame();
    ASSERT_NE(shot, nullptr);
    ColorI inside, outside;
    ASSERT_TRUE(shot->getPixel(20, 30, inside) && shot->getPixel(5, 30, outside));
    EXPECT_EQ(inside, ColorI(255, 0, 0));
    EXPECT_EQ(outside, ColorI(0, 0, 0));
}

// Under a clip rectangle wholly outside the target nothing is drawn or
// cleared, batched or not: the empty viewport keeps no earlier one.
TEST_F(GFXDrawBatchGLTest, EmptyClipRectangleDrawsNothing)
{
    for (const bool batching : {false, true})
    {
        GFXDrawHelper::smBatching = batching;
        GFXDevice* gfx = GFXDevice::get();
        GFXDrawHelper* draw = gfx->getDrawHelper();
        beginFrame();
        gfx->setClipRect(RectI(10, 10, 50, 50));
        draw->fillRect(RectI(10, 10, 2, 2), ColorI(0, 255, 0));
        gfx->setClipRect(RectI(500, 500, 10, 10));
        draw->fillRect(RectI(0, 0, kWidth, kHeight), ColorI(255, 0, 0));
        draw->outlineRect(RectI(0, 0, kWidth, kHeight), ColorI(255, 0, 0));
        gfx->clear(1, ColorI(0, 0, 255), 1.0f, 0);
        const std::unique_ptr<GBitmap> shot = endFrame();
        ASSERT_NE(shot, nullptr);
        std::uint32_t changed = 0;
        for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
            for (std::uint32_t x = 0; x < std::uint32_t(kWidth); ++x)
            {
                ColorI c;
                ASSERT_TRUE(shot->getPixel(x, y, c));
                const ColorI expected =
                    x >= 10 && x < 12 && y >= 10 && y < 12 ? ColorI(0, 255, 0) : ColorI(0, 0, 0);
                changed += c != expected;
            }
        EXPECT_EQ(changed, 0u) << (batching ? "batched" : "separate");
    }
}

// A one-pixel line along a row or a column covers its pixels up to the clip
// edge that cuts it, batched or not.
TEST_F(GFXDrawBatchGLTest, LinesCutByTheClipKeepTheirEdgePixel)
{
    struct Case
    {
        Point2I start, end;
        std::int32_t first, last; // the lit span along the line, inclusive
    };
    const Case cases[] = {
        {Point2I(9, 100), Point2I(-5, 100), 3, 9},    {Point2I(-5, 102), Point2I(9, 102), 3, 8},
        {Point2I(9, 104), Point2I(40, 104), 9, 22},   {Point2I(40, 106), Point2I(9, 106), 10, 22},
        {Point2I(12, 90), Point2I(12, 140), 90, 139}, {Point2I(14, 140), Point2I(14, 90), 91, 140},
    };
    for (const bool batching : {false, true})
        for (const Case& c : cases)
        {
            GFXDrawHelper::smBatching = batching;
            GFXDevice* gfx = GFXDevice::get();
            beginFrame();
            gfx->setClipRect(RectI(3, 95, 20, 40));
            gfx->getDrawHelper()->drawLine(c.start, c.end, ColorI(255, 255, 255));
            const std::unique_ptr<GBitmap> shot = endFrame();
            ASSERT_NE(shot, nullptr);
            const bool across = c.start.y == c.end.y;
            for (std::int32_t t = -10; t < 160; ++t)
            {
                const Point2I at = across ? Point2I(t, c.start.y) : Point2I(c.start.x, t);
                const bool inClip = at.x >= 3 && at.x < 23 && at.y >= 95 && at.y < 135;
                const bool lit = inClip && t >= c.first && t <= c.last;
                ColorI pixel;
                if (at.x < 0 || at.y < 0 || !shot->getPixel(std::uint32_t(at.x), std::uint32_t(at.y), pixel))
                    continue;
                EXPECT_EQ(pixel.red != 0, lit)
                    << (batching ? "batched " : "separate ") << c.start.x << "," << c.start.y << " to "
                    << c.end.x << "," << c.end.y << " at " << at.x << "," << at.y;
            }
        }
}

// Lines of text inside the clip rectangle share one draw, and read back as
// the lines drawn one by one do.
TEST_F(GFXDrawBatchGLTest, TextInsideTheClipSharesADraw)
{
    test::FixedTestFontScope fontScope;
    test::MountedFolder folder("drawbatchtext");
    Resource<GFont> font = GFont::create("Test Face", 20, "drawbatchtext:");
    ASSERT_TRUE(bool(font));
    std::unique_ptr<GBitmap> shots[2];
    std::uint32_t draws[2] = {};
    for (const bool batching : {false, true})
    {
        GFXDrawHelper* draw = beginWholeFrame(batching);
        GFXDevice* gfx = GFXDevice::get();
        draw->fillRect(RectI(0, 0, kWidth, kHeight), ColorI(30, 60, 90));
        for (std::int32_t line = 0; line < 10; ++line)
        {
            draw->setModulationColor(
                ColorI(std::uint8_t(40 + line * 20), 200, std::uint8_t(255 - line * 20)));
            draw->drawText(font, Point2I(5 + line, 5 + line * 22), "The quick brown fox", nullptr);
        }
        shots[batching] = endFrame();
        draws[batching] = gfx->getDeviceStatistics().drawCalls;
        ASSERT_NE(shots[batching], nullptr);
    }
    EXPECT_EQ(draws[false], 11u);
    EXPECT_EQ(draws[true], 2u);
    std::uint32_t differing = 0, lit = 0;
    for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
        for (std::uint32_t x = 0; x < std::uint32_t(kWidth); ++x)
        {
            ColorI a, b;
            ASSERT_TRUE(shots[0]->getPixel(x, y, a) && shots[1]->getPixel(x, y, b));
            differing += a != b;
            lit += a != ColorI(30, 60, 90);
        }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, 1000u);
}

// Filtered pictures on whole pixels, grown, shrunk through their mip levels,
// flipped, tinted, tiled and cut by their controls' clips on every side,
// share their draws and read back as the pictures drawn one by one do:
// every channel within one level, the most one step of a filter weight
// moves an opaque colour. A pixel whose weights sit exactly on a step in
// both directions, or whose translucent texels move its colour and its
// blending at once, may move by two: a few in a frame of translucent
// texels under a translucent tint, never more.
TEST_F(GFXDrawBatchGLTest, FilteredPicturesShareDrawsWithinOneLevel)
{
    struct Case
    {
        RectI clip;        // the control's clip, in the cell
        RectI destination; // in the cell
        RectI source;
        std::uint32_t flip;
        bool wrap;
        bool tinted;
    };
    const Case cases[] = {
        {RectI(0, 0, 60, 50), RectI(2, 3, 48, 44), RectI(0, 0, 16, 16), GFXDrawHelper::FlipNone, false,
         false},
        {RectI(0, 0, 60, 50), RectI(5, 5, 11, 7), RectI(0, 0, 16, 16), GFXDrawHelper::FlipNone, false, true},
        {RectI(0, 0, 60, 50), RectI(1, 1, 37, 29), RectI(3, 2, 9, 11), GFXDrawHelper::FlipX, true, false},
        {RectI(0, 0, 60, 50), RectI(4, 2, 50, 40), RectI(0, 0, 16, 16), GFXDrawHelper::FlipY, true, true},
        {RectI(10, 8, 30, 20), RectI(0, 0, 60, 50), RectI(0, 0, 16, 16), GFXDrawHelper::FlipNone, false,
         false},
        {RectI(0, 0, 48, 12), RectI(0, 0, 64, 64), RectI(0, 0, 16, 16), GFXDrawHelper::FlipNone, false, true},
        {RectI(20, 20, 40, 30), RectI(5, 4, 40, 40), RectI(0, 0, 16, 16), GFXDrawHelper::FlipX, false, false},
        {RectI(0, 0, 25, 50), RectI(10, 3, 40, 30), RectI(2, 2, 12, 12), GFXDrawHelper::FlipNone, true,
         false},
        {RectI(0, 0, 60, 50), RectI(30, 3, 8, 40), RectI(0, 0, 16, 16), GFXDrawHelper::FlipNone, false,
         false},
        {RectI(0, 0, 60, 50), RectI(3, 30, 55, 6), RectI(0, 0, 16, 16), GFXDrawHelper::FlipY, false, true},
    };
    makeTexture();
    std::unique_ptr<GBitmap> shots[2];
    std::uint32_t draws[2] = {};
    for (const bool batching : {false, true})
    {
        GFXDrawHelper* draw = beginWholeFrame(batching);
        GFXDevice* gfx = GFXDevice::get();
        draw->fillRect(RectI(0, 0, kWidth, kHeight), ColorI(30, 60, 90));
        // Four rows of the cases, each picture over the one before it.
        for (std::int32_t i = 0; i < 40; ++i)
        {
            const Case& c = cases[std::size_t(i) % std::size(cases)];
            const Point2I cell((i % 10) * 31, (i / 10) * 58);
            gfx->setClipRect(RectI(cell + c.clip.point, c.clip.extent));
            draw->setModulationColor(c.tinted ? ColorI(255, 180, 90, 200) : ColorI(255, 255, 255));
            draw->drawBitmapStretchRegion(mTexture, RectI(cell + c.destination.point, c.destination.extent),
                                          c.source, c.flip, GFXTextureFilterLinear);
            draw->clearBitmapModulation();
            if (c.wrap)
                draw->drawBitmapStretch(mTexture, RectF(float(cell.x + 2), float(cell.y + 40), 20.0f, 9.0f),
                                        GFXDrawHelper::FlipNone, GFXTextureFilterLinear, true);
        }
        shots[batching] = endFrame();
        draws[batching] = gfx->getDeviceStatistics().drawCalls;
        ASSERT_NE(shots[batching], nullptr);
    }
    EXPECT_EQ(draws[false], 53u);
    EXPECT_LE(draws[true], 5u);
    std::uint32_t beyondOneLevel = 0, beyondTwoLevels = 0, changed = 0;
    for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
        for (std::uint32_t x = 0; x < std::uint32_t(kWidth); ++x)
        {
            ColorI a, b;
            ASSERT_TRUE(shots[0]->getPixel(x, y, a) && shots[1]->getPixel(x, y, b));
            const int channels[3][2] = {{a.red, b.red}, {a.green, b.green}, {a.blue, b.blue}};
            int most = 0;
            for (const auto& pair : channels)
                most = std::max(most, std::abs(pair[0] - pair[1]));
            beyondOneLevel += most > 1;
            if (most > 2 && beyondTwoLevels++ < 10)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(a.red) << " " << int(a.green) << " "
                              << int(a.blue) << " drawn separately, " << int(b.red) << " " << int(b.green)
                              << " " << int(b.blue) << " batched";
            changed += a != ColorI(30, 60, 90);
        }
    EXPECT_EQ(beyondTwoLevels, 0u);
    EXPECT_LE(beyondOneLevel, 8u) << "of " << changed << " pixels drawn";
    EXPECT_GT(changed, 20000u);
}

// A picture drawn at once over held quads writes its vertices into the
// device's pool of passing vertices before the held quads are drawn, and so
// ahead of them: drawing those must not start the pool over, which leaves
// the picture's vertices undefined (a hand slot of the HUD then showed no
// picture whenever the pool came round during it).
TEST_F(GFXDrawBatchGLTest, PictureDrawnAtOnceOverHeldQuadsKeepsItsVertices)
{
    makeTexture();
    std::unique_ptr<GBitmap> frames[2];
    for (const bool batching : {false, true})
    {
        GFXDrawHelper* draw = beginWholeFrame(batching);
        GFXDevice* gfx = GFXDevice::get();
        // The pool filled up to a few vertices short of its end: the first
        // range starts it over, the second takes all but ten vertices.
        const std::uint32_t pool = gfx->maxDynamicVertices();
        for (const std::uint32_t count : {pool, pool - 10})
        {
            GFXVertexBufferRef filler;
            filler.allocPosColorTexVertexBuffer(gfx, count, VolatileBuffer);
            ASSERT_TRUE(filler && filler->lock(0, count));
            filler->unlock();
        }
        draw->fillRect(RectI(40, 40, 100, 80), ColorI(90, 74, 56));
        // Stretched by a step that is not whole and point-sampled: drawn at
        // once, after the fill it covers.
        draw->drawBitmapStretch(mTexture, RectI(50, 50, 26, 26), GFXDrawHelper::FlipNone,
                                GFXTextureFilterPoint);
        frames[batching] = endFrame();
        ASSERT_NE(frames[batching], nullptr);
    }
    std::uint32_t picture = 0, differing = 0;
    for (std::uint32_t y = 50; y < 76; ++y)
        for (std::uint32_t x = 50; x < 76; ++x)
        {
            ColorI a, b;
            ASSERT_TRUE(frames[0]->getPixel(x, y, a) && frames[1]->getPixel(x, y, b));
            picture += a != ColorI(90, 74, 56);
            differing += a != b;
        }
    EXPECT_GT(picture, 300u) << "the picture drawn separately";
    EXPECT_EQ(differing, 0u) << "pixels of the picture batched otherwise than drawn separately";
}

// Text held back among draws made at once reaches the target in the order it
// was asked for: translucent fills under and over it, lines of glyphs from
// two sheets, text cut by the clip and turned text (both drawn at once) over
// held glyphs, held glyphs over those again. Batched, the frame reads back
// as the one drawn call by call; drawn in another order it would not.
TEST_F(GFXDrawBatchGLTest, HeldTextKeepsItsPlaceAmongDrawsAtOnce)
{
    test::FixedTestFontScope fontScope;
    test::MountedFolder folder("drawbatchorder");
    // Twelve glyphs a row wide fill the first sheet after the narrow
    // "abc"; "xyz" go on the second.
    for (char16_t code = u'A'; code <= u'L'; ++code)
        test::FixedTestFont::widths[code] = 250;
    Resource<GFont> font = GFont::create("Test Face", 20, "drawbatchorder:");
    ASSERT_TRUE(bool(font));
    for (const char16_t code : std::u16string(u"abcABCDEFGHIJKLxyz"))
        ASSERT_TRUE(font->ensureCharLoaded(code));
    ASSERT_EQ(font->getCharInfo(u'a').sheetIndex, 0);
    ASSERT_EQ(font->getCharInfo(u'x').sheetIndex, 1);

    // order 0 as asked; 1 with the fill over the first text drawn before it.
    const auto drawFrame = [&](bool batching, int order, std::uint32_t& draws)
    {
        GFXDrawHelper* draw = beginWholeFrame(batching);
        GFXDevice* gfx = GFXDevice::get();
        draw->fillRect(RectI(0, 0, kWidth, kHeight), ColorI(30, 60, 90));
        for (std::int32_t round = 0; round < 6; ++round)
        {
            const RectI clip(10 + round * 7, 8 + round * 5, 260, 200);
            gfx->setClipRect(clip);
            const std::int32_t y = 20 + round * 34;
            const RectI over(30 + round * 11, y + 2, 60, 14);
            draw->fillRect(RectI(5 + round * 9, y - 6, 150, 18), ColorI(200, 40, 40, 140));
            if (order == 1)
                draw->fillRect(over, ColorI(20, 90, 250, 120));
            draw->setModulationColor(ColorI(std::uint8_t(40 + round * 30), 220, 90, 200));
            draw->drawText(font, Point2I(12 + round * 5, y), "axbycz axbycz");
            if (order == 0)
                draw->fillRect(over, ColorI(20, 90, 250, 120));
            draw->setModulationColor(ColorI(250, std::uint8_t(200 - round * 25), 30, 170));
            draw->drawText(font, Point2I(clip.point.x - 6, y + 4), "zyx cba");
            draw->drawText(font, Point2I(60 + round * 4, y + 6), "abc xyz", nullptr, 9, 4.0f);
            draw->setModulationColor(ColorI(90, 250, std::uint8_t(60 + round * 30), 220));
            draw->drawText(font, Point2I(40 + round * 6, y + 3), "cxa ybz");
            draw->outlineRect(RectI(8 + round * 3, y - 2, 120, 16), ColorI(255, 255, 0, 100));
        }
        std::unique_ptr<GBitmap> shot = endFrame();
        draws = gfx->getDeviceStatistics().drawCalls;
        return shot;
    };
    std::uint32_t separateDraws = 0, batchedDraws = 0, reorderedDraws = 0;
    const std::unique_ptr<GBitmap> separate = drawFrame(false, 0, separateDraws);
    const std::unique_ptr<GBitmap> batched = drawFrame(true, 0, batchedDraws);
    const std::unique_ptr<GBitmap> reordered = drawFrame(false, 1, reorderedDraws);
    ASSERT_TRUE(separate && batched && reordered);
    std::uint32_t differing = 0, moved = 0;
    for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
        for (std::uint32_t x = 0; x < std::uint32_t(kWidth); ++x)
        {
            ColorI a, b, c;
            ASSERT_TRUE(separate->getPixel(x, y, a) && batched->getPixel(x, y, b) &&
                        reordered->getPixel(x, y, c));
            if (a != b && differing++ < 10)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(a.red) << " " << int(a.green) << " "
                              << int(a.blue) << " drawn separately, " << int(b.red) << " " << int(b.green)
                              << " " << int(b.blue) << " batched";
            moved += a != c;
        }
    EXPECT_EQ(differing, 0u);
    // The frame tells the order apart, and the batching did hold draws back.
    EXPECT_GT(moved, 200u);
    EXPECT_LT(batchedDraws, separateDraws) << batchedDraws << " batched, " << separateDraws << " separate";
}
