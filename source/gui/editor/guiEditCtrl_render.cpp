// The GUI editor's overlay (add-set frame, handles and edge lines, selection
// rectangle, grid dots, guides and snap lines) and its keys.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiEditCtrl.h"

namespace
{
const ColorI kAddSetColor(50, 101, 152, 128);
// A single selected control has dark handles with a light outline, and several have the reverse,
// so the two cases can be told apart. The fourth value is alpha, so these overlays are
// translucent.
const ColorI kOneOutline(255, 255, 255, 100);
const ColorI kOneFill(0, 0, 0, 100);
const ColorI kManyOutline(0, 0, 0, 100);
const ColorI kManyFill(255, 255, 255, 100);
const ColorI kUnfocusedFill(128, 128, 128, 100);
const ColorI kLeftTopLines(179, 179, 179, 64);
const ColorI kRightBottomLines(128, 128, 128, 26);
const ColorI kRectOutline(100, 100, 100, 128);
const ColorI kRectFill(150, 150, 150, 128);
const ColorI kGridColor(50, 50, 254, 100);
const ColorI kGuideColor(0, 255, 0, 100);
const ColorI kSnapLineColor(0, 0, 255, 100);
const ColorI kSnapTargetColor(128, 128, 128, 128);

// Written straight into the locked vertex buffer, so its layout must match the position and colour
// format: three floats take 12 bytes and the colour 4.
struct GridPointVertex
{
    float x, y, z;
    std::uint8_t color[4];
};
static_assert(sizeof(GridPointVertex) == 16, "position-colour vertices are 16 bytes");

/// Dots per axis: ceil(extent / spacing) - 1, never below 0.
std::uint32_t gridDotsAlong(std::int32_t extent, std::int32_t spacing)
{
    // Rejecting a spacing of 0 avoids the division below and gives a count of 0, which makes
    // onRender skip the whole grid.
    if (spacing <= 0 || extent <= 0)
        return 0;
    // An extent of 100 with spacing 10 gives 9 dots, at 10 to 90; 105 gives 10, the last at 100;
    // an extent of 5 gives none. This has to agree with the fill loops in onRender, which start
    // one spacing in and stop before the extent.
    const auto count = static_cast<std::int64_t>(std::ceil(static_cast<float>(extent) / spacing)) - 1;
    return count > 0 ? static_cast<std::uint32_t>(count) : 0u;
}
} // namespace

void GuiEditCtrl::drawNut(const Point2I& at, const ColorI& outline, const ColorI& fill)
{
    GFXDrawHelper* draw = GFX()->getDrawHelper();
    draw->outlineRect(at, Point2I(at.x + 7, at.y + 7), outline);
    // The fill is inset by one on each side, so the translucent outline remains visible around it.
    draw->fillRect(Point2I(at.x + 1, at.y + 1), Point2I(at.x + 6, at.y + 6), fill);
}

void GuiEditCtrl::drawNuts(const RectI& box, const ColorI& outline, const ColorI& fill)
{
    GFXDrawHelper* draw = GFX()->getDrawHelper();
    const std::int32_t x = box.point.x, y = box.point.y;
    // The same edge and middle formulas as in getSizingHitKnobs. If they or the offsets of the
    // eight handles change here, the hit bands there must follow, or presses will miss the drawn
    // handles.
    const std::int32_t right = x + box.extent.x - 1, bottom = y + box.extent.y - 1;
    const std::int32_t midX = (x + right) >> 1, midY = (y + bottom) >> 1;
    if (mDrawBorderLines)
    {
        const Point2I own = getGlobalPosition();
        // Lines to the right and down end at this editor's far edges, while those to the left and
        // up start at canvas coordinate 0. The tests around them drop lines whose box edge is
        // already past those limits.
        const std::int32_t e = own.x + getExtent().x, f = own.y + getExtent().y;
        if (x >= 1)
        {
            if (y >= 1)
            {
                draw->drawLine(Point2I(0, y), Point2I(x, y), kLeftTopLines);
                draw->drawLine(Point2I(x, 0), Point2I(x, y), kLeftTopLines);
            }
            if (bottom >= 1)
                draw->drawLine(Point2I(0, bottom), Point2I(x, bottom), kLeftTopLines);
            if (right >= 1 && y >= 1)
                draw->drawLine(Point2I(right, 0), Point2I(right, y), kLeftTopLines);
        }
        if (x < e && bottom < f)
            draw->drawLine(Point2I(x, bottom), Point2I(x, f), kRightBottomLines);
        if (right < e)
        {
            if (bottom < f)
            {
                draw->drawLine(Point2I(right, bottom), Point2I(right, f), kRightBottomLines);
                draw->drawLine(Point2I(right, bottom), Point2I(e, bottom), kRightBottomLines);
            }
            if (y < f)
                draw->drawLine(Point2I(right, y), Point2I(e, y), kRightBottomLines);
        }
    }
    drawNut(Point2I(x - 9, y - 9), outline, fill);
    drawNut(Point2I(x - 9, midY - 2), outline, fill);
    drawNut(Point2I(x - 9, bottom + 1), outline, fill);
    drawNut(Point2I(right + 1, y - 9), outline, fill);
    drawNut(Point2I(right + 1, midY - 2), outline, fill);
    drawNut(Point2I(right + 1, bottom + 1), outline, fill);
    drawNut(Point2I(midX - 2, y - 9), outline, fill);
    drawNut(Point2I(midX - 2, bottom + 1), outline, fill);
}

void GuiEditCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // The selection is pruned before its controls are used for drawing.
    pruneSelection();
    GFXDevice* device = GFX();
    GFXDrawHelper* draw = device->getDrawHelper();
    GuiCanvas* root = getRoot();
    const bool focused = root && root->getFirstResponder() == this;
    GuiControl* content = getContentControl();

    if (mActive)
    {
        GuiControl* addSet = getCurrentAddSet();
        // The content gets no frame; only an add set nested inside it is marked.
        if (addSet && addSet != content)
        {
            const Point2I at = addSet->getGlobalPosition();
            const Point2I& size = addSet->getExtent();
            // Five outlines, each one unit larger than the next, form a band just outside the
            // control. For a control at 10 with size 20 the innermost runs from 9 to 30, so the
            // frame does not cover the control.
            for (std::int32_t k = 5; k >= 1; --k)
                draw->outlineRect(Point2I(at.x - k, at.y - k),
                                  Point2I(at.x + size.x - 1 + k, at.y + size.y - 1 + k), kAddSetColor);
        }
        const bool one = mSelectedControls.size() == 1;
        const ColorI outline = one ? kOneOutline : kManyOutline;
        // Lack of focus takes priority over the one-or-many colours for the fill, while the
        // outline still shows which case applies.
        const ColorI fill = !focused ? kUnfocusedFill : one ? kOneFill : kManyFill;
        for (GuiControl* control : mSelectedControls)
            drawNuts(RectI(control->getGlobalPosition(), control->getExtent()), outline, fill);
    }

    // The order sets the layering: the frame and handles above are drawn before the children,
    // which can cover them, while the rectangle, grid, guides and snap lines below are drawn over
    // the children.
    renderChildren(offset, updateRect);

    if (!mActive)
        return;
    if (mMouseMode == DragSelecting)
    {
        // Both corners are kept in editor coordinates and need the offset to be drawn. Minimum and
        // maximum make the rectangle valid for a drag in any direction.
        const Point2I low(std::min(mSelectionAnchor.x, mLastMousePos.x) + offset.x,
                          std::min(mSelectionAnchor.y, mLastMousePos.y) + offset.y);
        const Point2I high(std::max(mSelectionAnchor.x, mLastMousePos.x) + offset.x,
                           std::max(mSelectionAnchor.y, mLastMousePos.y) + offset.y);
        draw->outlineRect(low, high, kRectOutline);
        draw->fillRect(Point2I(low.x + 1, low.y + 1), Point2I(high.x - 1, high.y - 1), kRectFill);
    }

    if ((mMouseMode == MovingSelection || mMouseMode == SizingSelection) && (mGridSize.x || mGridSize.y) &&
        content)
    {
        const Point2I& extent = content->getExtent();
        const Point2I origin = content->getGlobalPosition();
        // The product is 0 when either axis has no spacing, so a grid set on one axis alone draws
        // no dots. It also keeps the fill loops below from running with a step of 0.
        const std::uint32_t count =
            gridDotsAlong(extent.x, mGridSize.x) * gridDotsAlong(extent.y, mGridSize.y);
        // Laid out again whenever the count, the content's place or the
        // spacing changed, so the dots never stay where the content was.
        if (count && (!mGridPoints || mGridPointCount != count || mGridPointsOrigin != origin ||
                      mGridPointsSpacing != mGridSize))
        {
            // The old buffer and count are dropped first, so a failed allocation or lock leaves
            // nothing outdated to draw, and the next render tries again.
            mGridPoints = nullptr;
            mGridPointCount = 0;
            mGridPoints.allocPositionColor(device, count, StaticBuffer);
            auto* out = mGridPoints ? static_cast<GridPointVertex*>(mGridPoints->lock(0, count)) : nullptr;
            if (out)
            {
                // A copy is swizzled because the device may want another byte order and the
                // constant must keep its own.
                ColorI deviceColor = kGridColor;
                GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&deviceColor, 4);
                std::uint32_t written = 0;
                // The bound on written keeps the writes inside the buffer even if the rounded
                // float count came out lower than the number of steps here.
                for (std::int32_t x = mGridSize.x; x < extent.x && written < count; x += mGridSize.x)
                    for (std::int32_t y = mGridSize.y; y < extent.y && written < count; y += mGridSize.y)
                    {
                        out[written] = GridPointVertex{
                            static_cast<float>(origin.x + x), static_cast<float>(origin.y + y), 0.0f, {}};
                        std::memcpy(out[written].color, &deviceColor, 4);
                        ++written;
                    }
                mGridPoints->unlock();
                // The count, origin and spacing are recorded only after a successful fill, since
                // they are what later renders compare to decide whether the buffer can be reused.
                mGridPointCount = count;
                mGridPointsOrigin = origin;
                mGridPointsSpacing = mGridSize;
            }
            else
                mGridPoints = nullptr;
        }
        if (count && mGridPoints)
        {
            // Created on first use and kept for later renders. Blending is needed because the dot
            // colour is translucent.
            if (!mGridStateBlock)
            {
                GFXStateBlockSpec spec;
                spec.blendDefined = true;
                spec.blendEnable = true;
                spec.blendSrc = GFXBlendSrcAlpha;
                spec.blendDest = GFXBlendInvSrcAlpha;
                spec.blendOp = GFXBlendOpAdd;
                spec.cullDefined = true;
                spec.cullMode = GFXCullNone;
                mGridStateBlock = device->acquireStateBlock(spec);
            }
            device->setStateBlock(mGridStateBlock);
            device->bindVertexBuffer(mGridPoints, 0);
            device->useGenericShaders(GFXDevice::GSColor);
            device->drawPrimitive(GFXPointList, 0, mGridPointCount);
        }
    }

    if (content)
    {
        // Guide values are offsets from the content's corner, so guides follow the content when it
        // moves. The first list holds x values drawn as vertical lines, the second y values drawn
        // as horizontal ones.
        const Point2I c = content->getGlobalPosition();
        const Point2I& size = content->getExtent();
        if (mDrawGuides)
        {
            for (std::uint32_t g : mGuides[0])
            {
                const std::int32_t x = c.x + static_cast<std::int32_t>(g);
                draw->drawLine(Point2I(x, c.y), Point2I(x, c.y + size.y - 1), kGuideColor);
            }
            for (std::uint32_t g : mGuides[1])
            {
                const std::int32_t y = c.y + static_cast<std::int32_t>(g);
                draw->drawLine(Point2I(c.x, y), Point2I(c.x + size.x - 1, y), kGuideColor);
            }
        }
        for (std::int32_t axis = 0; axis < 2; ++axis)
        {
            if (!mSnapped[axis])
                continue;
            // Snap offsets are used as canvas coordinates directly; unlike guide values, the
            // content's position is not added to them.
            if (axis == 0)
                draw->drawLine(Point2I(mSnapOffset[0], c.y), Point2I(mSnapOffset[0], c.y + size.y - 1),
                               kSnapLineColor);
            else
                draw->drawLine(Point2I(c.x, mSnapOffset[1]), Point2I(c.x + size.x - 1, mSnapOffset[1]),
                               kSnapLineColor);
            // The target may be null even when the axis is snapped; then only the line is drawn.
            if (GuiControl* target = mSnapTarget[axis].getPointer())
            {
                const Point2I t = target->getGlobalPosition();
                draw->outlineRect(t,
                                  Point2I(t.x + target->getExtent().x - 1, t.y + target->getExtent().y - 1),
                                  kSnapTargetColor);
            }
        }
    }
}

bool GuiEditCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mActive)
    {
        // An inactive editor passes the key to its parent and reports it unhandled if it has none.
        GuiControl* parent = getParent();
        return parent ? parent->onKeyDown(event) : false;
    }
    // The same mask as ctrlHeld in the mouse code. Combinations with Ctrl are reported as
    // unhandled, even for the two keys accepted below.
    if (event.modifier & 0x0C)
        return false;
    if (event.keyCode == 1 || event.keyCode == 21)
    {
        // Deleting the selection may also destroy this editor, so the callback is sent only if it
        // still exists. The key counts as handled either way.
        SimObjectPtr<GuiEditCtrl> self(this);
        deleteSelection();
        if (self)
            callOnDelete();
        return true;
    }
    return false;
}
