// The 2D draw helper on the Direct3D 9 device over OpenGL, drawn on a
// full-window viewport of 1280 × 720 and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"

namespace
{
class GFXDrawUtilGLTest : public test::D3D9OnGLTest
{
protected:
    GFXDrawUtilGLTest() : D3D9OnGLTest(1280, 720) {}
};
} // namespace

// A one-pixel line covers its first pixel and stops before its last, in
// every direction and wherever it lies.
TEST_F(GFXDrawUtilGLTest, LinesCoverTheirFirstPixelAndStopBeforeTheLast)
{
    // Both ends are kept because the checks below work out the pixels next to them from the
    // direction of the line.
    struct Case
    {
        Point2I start, end;
    };
    std::vector<Case> cases;
    for (std::int32_t i = 0; i < 24; ++i)
    {
        // The two multipliers scatter the starts over the window. The first case, i = 0, gives (3,
        // 3), which the clamp below moves to (12, 12); with n = 5 and a step to the right the line
        // ends at (17, 12).
        const Point2I p(3 + (i * 53) % 1260, 3 + (i * 37) % 700);
        const std::int32_t n = 5 + i % 7;
        const Point2I step[4] = {Point2I(n, 0), Point2I(-n, 0), Point2I(0, n), Point2I(0, -n)};
        const Point2I d = step[i % 4];
        // A line is at most 11 pixels long, so a start at least 12 from the left and top, and at
        // most (1267, 707), keeps the end and the pixel before the start inside 1280 × 720.
        const Point2I start(std::clamp(p.x, 12, 1267), std::clamp(p.y, 12, 707));
        cases.push_back({start, Point2I(start.x + d.x, start.y + d.y)});
    }
    beginPlainDrawing();
    GFXDevice* gfx = GFXDevice::get();
    gfx->setClipRect(RectI(0, 0, mWidth, mHeight));
    for (const Case& c : cases)
        gfx->getDrawHelper()->drawLine(c.start, c.end, ColorI(255, 255, 255));
    const std::unique_ptr<GBitmap> shot = readBack();
    ASSERT_NE(shot, nullptr);
    // A pixel that can't be read counts as unlit, so a point outside the image would pass the
    // EXPECT_FALSE checks unnoticed.
    const auto lit = [&](const Point2I& at)
    {
        ColorI pixel;
        return shot->getPixel(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y), pixel) &&
               pixel.red > 128;
    };
    for (const Case& c : cases)
    {
        // Steps one pixel back from the start, against the direction: (11, 12) for the line from
        // (12, 12) to (17, 12).
        const Point2I before(c.start.x - (c.end.x - c.start.x > 0) + (c.end.x - c.start.x < 0),
                             c.start.y - (c.end.y - c.start.y > 0) + (c.end.y - c.start.y < 0));
        // Steps one pixel back from the end, the last one that must be lit: (16, 12) in the same
        // example.
        const Point2I last(c.end.x - (c.end.x > c.start.x) + (c.end.x < c.start.x),
                           c.end.y - (c.end.y > c.start.y) + (c.end.y < c.start.y));
        EXPECT_TRUE(lit(c.start)) << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y;
        EXPECT_TRUE(lit(last)) << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y;
        EXPECT_FALSE(lit(c.end)) << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y;
        EXPECT_FALSE(lit(before)) << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y;
    }
}
