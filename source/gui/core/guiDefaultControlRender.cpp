// The default control drawing: boxes, borders and bitmap-array frames.
#include "gui/core/guiDefaultControlRender.h"

#include "gui/core/guiControlProfile.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"

namespace
{
// Draws control backgrounds and borders, either from coloured lines and fills or from pieces of a
// profile's bitmap array. drawProfileBorder picks a style from the profile's mBorder and hands the
// filled and bitmap styles to the other functions. The bitmap entry points check the number of
// rectangles before indexing, and the frame helpers rely on that check. Pieces come from the
// profile's single texture, with corners at their own size and edges stretched between them. Later
// calls paint over earlier ones, so fills come before lines.
const ColorI kWhite(255, 255, 255, 255);
const ColorI kBlack(0, 0, 0, 255);

void guiLine(GFXDrawHelper& draw, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             const ColorI& color)
{
    draw.drawLine(Point2I(x1, y1), Point2I(x2, y2), color);
}

// The one-pixel rim of a piece lies next to the separator colour; stretched
// edges leave it out.
RectI insetAlongX(const RectI& piece)
{
    // Moves the left side in by one and takes two off the width: a piece at x 10, 12 wide, becomes
    // x 11, 10 wide. The height stays whole because only the width is stretched.
    return RectI(piece.point.x + 1, piece.point.y, piece.extent.x - 2, piece.extent.y);
}

RectI insetAlongY(const RectI& piece)
{
    // The same trim for pieces stretched vertically: top and bottom rows go, the width stays.
    return RectI(piece.point.x, piece.point.y + 1, piece.extent.x, piece.extent.y - 2);
}

RectI insetBoth(const RectI& piece)
{
    // For the centre piece, which stretches both ways and so must lose its rim on all four sides.
    return RectI(piece.point.x + 1, piece.point.y + 1, piece.extent.x - 2, piece.extent.y - 2);
}

std::uint32_t guiRectCount(const GuiControlProfile* profile)
{
    return profile->getBitmapArrayRects().size();
}

// Needs at least 8 rectangles, which the caller checks. The order is top left, top, top right,
// left, right, bottom left, bottom, bottom right; there is no centre piece, so the interior is
// left as it was.
void drawEightPieceFrame(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    // Drops any tint left by earlier drawing, so the pieces show in their own colours.
    draw.clearBitmapModulation();
    const Vector<RectI>& p = profile->getBitmapArrayRects();
    GFXTextureObject* texture = profile->mTextureObject.getPointer();
    const std::int32_t x = bounds.point.x, y = bounds.point.y, w = bounds.extent.x, h = bounds.extent.y;
    draw.drawBitmapRegion(texture, Point2I(x, y), p[0]);
    draw.drawBitmapRegion(texture, Point2I(x + w - p[2].extent.x, y), p[2]);
    draw.drawBitmapRegion(texture, Point2I(x, y + h - p[5].extent.y), p[5]);
    draw.drawBitmapRegion(texture, Point2I(x + w - p[7].extent.x, y + h - p[7].extent.y), p[7]);
    // Edges fill the gap the corners leave. With bounds 100 wide and corners 8 and 10 wide, the
    // top edge starts at x + 8 and is 82 wide.
    draw.drawBitmapStretchRegion(
        texture, RectI(x + p[0].extent.x, y, w - p[0].extent.x - p[2].extent.x, p[1].extent.y),
        insetAlongX(p[1]));
    draw.drawBitmapStretchRegion(
        texture,
        RectI(x + p[5].extent.x, y + h - p[6].extent.y, w - p[5].extent.x - p[7].extent.x, p[6].extent.y),
        insetAlongX(p[6]));
    draw.drawBitmapStretchRegion(
        texture, RectI(x, y + p[0].extent.y, p[3].extent.x, h - p[5].extent.y - p[0].extent.y),
        insetAlongY(p[3]));
    draw.drawBitmapStretchRegion(
        texture,
        RectI(x + w - p[4].extent.x, y + p[2].extent.y, p[4].extent.x, h - p[2].extent.y - p[7].extent.y),
        insetAlongY(p[4]));
}

// Reads entries s to s + 8 without a range check, so callers must first make sure they exist. They
// run row by row from top left to bottom right, with 4 as the centre. Modulation is also left to
// the callers, which clear it beforehand.
void drawNinePieceFrame(GFXDrawHelper& draw, const RectI& bounds, std::uint32_t s, GuiControlProfile* profile)
{
    const Vector<RectI>& rects = profile->getBitmapArrayRects();
    const auto p = [&](std::uint32_t k) -> const RectI& { return rects[s + k]; };
    GFXTextureObject* texture = profile->mTextureObject.getPointer();
    const std::int32_t x = bounds.point.x, y = bounds.point.y, w = bounds.extent.x, h = bounds.extent.y;
    // The target has the same size as the source here, so corners are not scaled.
    draw.drawBitmapStretchRegion(texture, RectI(x, y, p(0).extent.x, p(0).extent.y), p(0));
    draw.drawBitmapStretchRegion(texture, RectI(x + w - p(2).extent.x, y, p(2).extent.x, p(2).extent.y),
                                 p(2));
    draw.drawBitmapStretchRegion(texture, RectI(x, y + h - p(6).extent.y, p(6).extent.x, p(6).extent.y),
                                 p(6));
    draw.drawBitmapStretchRegion(
        texture, RectI(x + w - p(8).extent.x, y + h - p(8).extent.y, p(8).extent.x, p(8).extent.y), p(8));
    draw.drawBitmapStretchRegion(
        texture, RectI(x + p(0).extent.x, y, w - p(0).extent.x - p(2).extent.x, p(1).extent.y),
        insetAlongX(p(1)));
    draw.drawBitmapStretchRegion(
        texture,
        RectI(x + p(6).extent.x, y + h - p(7).extent.y, w - p(6).extent.x - p(8).extent.x, p(7).extent.y),
        insetAlongX(p(7)));
    draw.drawBitmapStretchRegion(
        texture, RectI(x, y + p(0).extent.y, p(3).extent.x, h - p(0).extent.y - p(6).extent.y),
        insetAlongY(p(3)));
    draw.drawBitmapStretchRegion(
        texture,
        RectI(x + w - p(5).extent.x, y + p(2).extent.y, p(5).extent.x, h - p(8).extent.y - p(2).extent.y),
        insetAlongY(p(5)));
    // The centre is placed by the thickness of the four edge pieces, not by the corners, so it
    // meets the edges even when a corner has a different size.
    draw.drawBitmapStretchRegion(texture,
                                 RectI(x + p(3).extent.x, y + p(1).extent.y,
                                       w - p(3).extent.x - p(5).extent.x, h - p(7).extent.y - p(1).extent.y),
                                 insetBoth(p(4)));
}
} // namespace

// Returns null while there is no graphics device; GuiCursor::render tests for that before drawing.
GFXDrawHelper* guiDrawHelper()
{
    GFXDevice* device = GFXDevice::get();
    return device ? device->getDrawHelper() : nullptr;
}

void drawRaisedBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    const std::int32_t l = bounds.point.x, t = bounds.point.y;
    // r and b are the last column and row inside the bounds, hence the - 1: a box at x 10 that is
    // 100 wide has r = 109.
    const std::int32_t r = l + bounds.extent.x - 1, b = t + bounds.extent.y - 1;
    draw.fillRect(bounds, profile->mFillColor);
    // The white lines stop one pixel short, which leaves the bottom left and top right corners to
    // the black ones.
    guiLine(draw, l, t, l, b - 1, kWhite);
    guiLine(draw, l, t, r - 1, t, kWhite);
    guiLine(draw, l, b, r, b, kBlack);
    guiLine(draw, r, b - 1, r, t, kBlack);
    // A second line inside the black edges, in the border colour, deepens the shadow on the right
    // and bottom.
    guiLine(draw, l + 1, b - 1, r - 1, b - 1, profile->mBorderColor);
    guiLine(draw, r - 1, b - 2, r - 1, t + 1, profile->mBorderColor);
}

void drawSlightlyRaisedBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    // The outline starts one pixel in on the left and top but lies on the last column and row at
    // the right and bottom. For a 10 by 10 box at 0, the lines run at 1 and 9, and the fill shows
    // in column 0 and row 0.
    const std::int32_t l = bounds.point.x + 1, t = bounds.point.y + 1;
    const std::int32_t r = bounds.point.x + bounds.extent.x - 1, b = bounds.point.y + bounds.extent.y - 1;
    const ColorI& c = profile->mBorderColor;
    draw.fillRect(bounds, profile->mFillColor);
    guiLine(draw, l, t, l, b, c);
    guiLine(draw, l, t, r, t, c);
    guiLine(draw, l + 1, b, r, b, c);
    guiLine(draw, r, t + 1, r, b - 1, c);
}

void drawSlightlyLoweredBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    const std::int32_t l = bounds.point.x + 1, t = bounds.point.y + 1;
    const std::int32_t r = bounds.point.x + bounds.extent.x - 1, b = bounds.point.y + bounds.extent.y - 1;
    const ColorI& c = profile->mBorderColor;
    draw.fillRect(bounds, profile->mFillColor);
    // The segments are shortened so that no two share an end point; a translucent border colour
    // would otherwise look denser at the corners.
    guiLine(draw, l, b, r, b, c);
    guiLine(draw, r, t, r, b - 1, c);
    guiLine(draw, l, t, l, b - 1, c);
    guiLine(draw, l + 1, t, r - 1, t, c);
}

// Positive styles are drawn with lines or fills, negative ones with the bitmap array. Zero and
// unlisted values draw nothing. Styles 1 to 4 leave the interior alone, so a background has to be
// painted before this call.
void drawProfileBorder(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    const std::int32_t l = bounds.point.x, t = bounds.point.y;
    const std::int32_t r = l + bounds.extent.x - 1, b = t + bounds.extent.y - 1;
    const GuiControlProfile& p = *profile;
    switch (p.mBorder)
    {
    case 1:
        draw.outlineRect(bounds, p.mBorderColor);
        break;
    case 2:
        // Two nested outlines with their colours swapped between sides: mBevelColorHL is inner at
        // the left and top but outer at the right and bottom, and mBorderColorNA takes the other
        // places. This gives an etched groove.
        guiLine(draw, l + 1, t + 1, l + 1, b - 2, p.mBevelColorHL);
        guiLine(draw, l + 2, t + 1, r - 2, t + 1, p.mBevelColorHL);
        guiLine(draw, r, t, r, b, p.mBevelColorHL);
        guiLine(draw, l, b, r - 1, b, p.mBevelColorHL);
        guiLine(draw, l, t, r - 1, t, p.mBorderColorNA);
        guiLine(draw, l, t + 1, l, b - 1, p.mBorderColorNA);
        guiLine(draw, l + 1, b - 1, r - 1, b - 1, p.mBorderColorNA);
        guiLine(draw, r - 1, t + 1, r - 1, b - 2, p.mBorderColorNA);
        break;
    case 3:
        // A two-pixel sunken edge: mBevelColorHL outside and the fill colour inside at the right
        // and bottom, mBorderColorNA outside and mBevelColorLL inside at the left and top.
        guiLine(draw, l, b, r, b, p.mBevelColorHL);
        guiLine(draw, r, t, r, b - 1, p.mBevelColorHL);
        guiLine(draw, l + 1, b - 1, r - 1, b - 1, p.mFillColor);
        guiLine(draw, r - 1, t + 1, r - 1, b - 2, p.mFillColor);
        guiLine(draw, l, t, l, b - 1, p.mBorderColorNA);
        guiLine(draw, l + 1, t, r - 1, t, p.mBorderColorNA);
        guiLine(draw, l + 1, t + 1, l + 1, b - 2, p.mBevelColorLL);
        guiLine(draw, l + 2, t + 1, r - 2, t + 1, p.mBevelColorLL);
        break;
    case 4:
        // The raised counterpart, with mBevelColorHL on the left and top. Only the right and
        // bottom get an inner line, so the edge is one pixel thick on two sides and two on the
        // others.
        guiLine(draw, l, t, l, b - 1, p.mBevelColorHL);
        guiLine(draw, l + 1, t, r, t, p.mBevelColorHL);
        guiLine(draw, l, b, r, b, p.mBevelColorLL);
        guiLine(draw, r, t + 1, r, b - 1, p.mBevelColorLL);
        guiLine(draw, l + 1, b - 1, r - 1, b - 1, p.mBorderColor);
        guiLine(draw, r - 1, t + 1, r - 1, b - 2, p.mBorderColor);
        break;
    case 5:
        // Unlike the line styles, this one also covers the interior with the fill colour.
        drawFilledFrame(draw, bounds, profile);
        break;
    case -1:
        // An array of nine or more also passes this test and is then read in the eight-piece
        // order, where entry 4 is the right edge. Style -2 is the one that reads entry 4 as a
        // centre.
        if (guiRectCount(profile) >= 8)
            drawEightPieceFrame(draw, bounds, profile);
        else
            drawSizableBitmapFrame(draw, bounds, 1, profile);
        break;
    case -2:
        drawSizableBitmapFrame(draw, bounds, 1, profile);
        break;
    case -3:
        // Uses three pieces and stretches only across the width.
        drawBitmapArrayFrame(draw, bounds, 1, profile);
        break;
    default:
        break;
    }
}

void drawFilledFrame(GFXDrawHelper& draw, const RectI& bounds, const ColorI& borderColor,
                     const ColorI& fillColor, std::int32_t thickness)
{
    // The border is a full rectangle with the interior painted over it, so a translucent fill
    // colour lets the border colour show through.
    draw.fillRect(bounds, borderColor);
    const float x = static_cast<float>(bounds.point.x), y = static_cast<float>(bounds.point.y);
    const float w = static_cast<float>(bounds.extent.x), h = static_cast<float>(bounds.extent.y);
    const float inset = static_cast<float>(thickness);
    // This overload takes two corners instead of a position and size. Bounds of 100 by 20 at the
    // origin with thickness 2 give (2, 2) to (97, 17).
    draw.fillRect(Point2F(x + inset, y + inset), Point2F(x + w - inset - 1.0f, y + h - inset - 1.0f),
                  fillColor);
}

void drawFilledFrame(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    drawFilledFrame(draw, bounds, profile->mBorderColor, profile->mFillColor, profile->mBorderThickness);
}

void drawInsetBox(GFXDrawHelper& draw, const RectI& bounds, GuiControlProfile* profile)
{
    const std::int32_t x = bounds.point.x, y = bounds.point.y;
    const std::int32_t w = bounds.extent.x, h = bounds.extent.y;
    draw.fillRect(bounds, profile->mFillColor);
    const ColorI& c = profile->mBorderColor;
    // These are the same four segments that drawSlightlyLoweredBox draws over the same fill, so a
    // change to one look must be repeated in the other if they are to match.
    draw.drawLine(Point2I(x + 1, y + h - 1), Point2I(x + w - 1, y + h - 1), c);
    draw.drawLine(Point2I(x + w - 1, y + 1), Point2I(x + w - 1, y + h - 2), c);
    draw.drawLine(Point2I(x + 1, y + 1), Point2I(x + 1, y + h - 2), c);
    draw.drawLine(Point2I(x + 2, y + 1), Point2I(x + w - 2, y + 1), c);
}

void drawSizableBitmapFrame(GFXDrawHelper& draw, const RectI& bounds, std::int32_t multiplier,
                            GuiControlProfile* profile)
{
    draw.clearBitmapModulation();
    // multiplier counts sets of nine from 1: a value of 2 needs 18 rectangles and starts at entry
    // 9. Values below 1 are rejected before the cast, which would turn a negative into a huge
    // unsigned number.
    if (multiplier < 1 || guiRectCount(profile) < static_cast<std::uint32_t>(multiplier) * 9)
        return;
    drawNinePieceFrame(draw, bounds, static_cast<std::uint32_t>(multiplier - 1) * 9, profile);
}

void drawSizableBitmapFrameAt(GFXDrawHelper& draw, const RectI& bounds, std::int32_t startIndex,
                              GuiControlProfile* profile)
{
    draw.clearBitmapModulation();
    // startIndex counts single rectangles from 0, not sets, so a frame may start anywhere: 3 needs
    // 12 rectangles and reads entries 3 to 11.
    if (startIndex < 0 || guiRectCount(profile) < static_cast<std::uint32_t>(startIndex) + 9)
        return;
    drawNinePieceFrame(draw, bounds, static_cast<std::uint32_t>(startIndex), profile);
}

void drawBitmapArrayPanel(GFXDrawHelper& draw, std::int32_t startEntry, const RectI& bounds,
                          GuiControlProfile* profile)
{
    // Only the argument order differs from the function called here.
    drawSizableBitmapFrameAt(draw, bounds, startEntry, profile);
}

void drawBitmapArrayFrame(GFXDrawHelper& draw, const RectI& bounds, std::int32_t multiplier,
                          GuiControlProfile* profile)
{
    draw.clearBitmapModulation();
    // Sets hold three pieces here: multiplier 2 needs 6 rectangles and reads entries 3, 4 and 5.
    if (multiplier < 1 || guiRectCount(profile) < static_cast<std::uint32_t>(multiplier) * 3)
        return;
    const Vector<RectI>& rects = profile->getBitmapArrayRects();
    const std::uint32_t s = static_cast<std::uint32_t>(multiplier - 1) * 3;
    const RectI& left = rects[s];
    const RectI& centre = rects[s + 1];
    const RectI& right = rects[s + 2];
    GFXTextureObject* texture = profile->mTextureObject.getPointer();
    // bounds.extent.y plays no part, as each piece keeps its own height.
    const std::int32_t x = bounds.point.x, y = bounds.point.y, w = bounds.extent.x;
    draw.drawBitmapStretchRegion(texture, RectI(x, y, left.extent.x, left.extent.y), left);
    draw.drawBitmapStretchRegion(texture, RectI(x + w - right.extent.x, y, right.extent.x, right.extent.y),
                                 right);
    // With bounds 100 wide, a left piece of 8 and a right piece of 12, the centre starts at x + 8
    // and is 80 wide.
    draw.drawBitmapStretchRegion(
        texture, RectI(x + left.extent.x, y, w - left.extent.x - right.extent.x, centre.extent.y),
        insetAlongX(centre));
}

// count is the number of corners, three to a triangle, so two triangles need 6. Nothing is read
// from corners when count is 0.
void drawFilledTriangles(GFXDrawHelper& draw, const Point2F* corners, std::uint32_t count, const ColorI& color)
{
    GFXDevice* device = GFX();
    if (!device || count == 0)
        return;
    // Drawing already queued in the helper has to go out first, or it could land on top of the
    // triangles.
    draw.flushBatch();
    GFXStateBlockSpec spec;
    spec.cullDefined = true;
    // Without culling, corners may be given in either winding order.
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = false;
    device->setStateBlock(device->acquireStateBlock(spec));
    device->useGenericShaders(GFXDevice::GSColor);
    ImmediatePrim::begin(GFXTriangleList, count);
    // The colour applies to the vertices that follow it, so it must be set before the loop.
    ImmediatePrim::color(color);
    for (std::uint32_t i = 0; i < count; ++i)
        ImmediatePrim::vertex2f(corners[i].x, corners[i].y);
    ImmediatePrim::end();
}
