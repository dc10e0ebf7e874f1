// The handle box: hit testing of the nine handles, the drag rules that keep
// the box inside the control, and the drawing over the plain control look.
#include "gui/editor/guiRectHandles.h"

#include <algorithm>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kRectHandlesDoc =
    "@brief Draws a box with handles for the user to manipulate.\n\nEditor use only.\n\n@internal";

float rectHandlesClamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

ConcreteClassRep<GuiRectHandles> GuiRectHandles::sClassRep("GuiRectHandles", "TypeGuiRectHandles",
                                                           &GuiControl::sClassRep, "Gui Other",
                                                           "Draws a box with handles for the user to manipulate.");
std::int32_t TypeGuiRectHandlesRef = -1;
SimObjectRefConsoleBaseType<GuiRectHandles> gTypeGuiRectHandlesRef(&TypeGuiRectHandlesRef,
                                                                   "TypeGuiRectHandlesRef");

// The type information is built on the first call and reused afterwards. The parent's type is
// fetched as a constructor argument, so it exists before this one.
const EngineTypeInfo* GuiRectHandles::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiRectHandles, _Private::_ConcreteClassBase<GuiRectHandles>>>
        sType("GuiRectHandles", &EngineExportScope::root(), kRectHandlesDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiRectHandles);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRectHandles);

// Carries no arguments: a script reads the new box from the handleRect field, which onMouseDragged
// has updated by then.
ENGINE_CALLBACK(GuiRectHandles, onHandleRectChange, void, "void onHandleRectChange()",
                "Called after every drag step of a handle.\n");

// handleRect is in fractions of the control's size while handleSize is in pixels, so a resized
// control scales the box but not its handles.
void GuiRectHandles::registerFields()
{
    using C = GuiRectHandles;
    addTypedField("handleRect", TypeRectF, fieldOffset(&C::mHandleRect), "RectF of handle's box.");
    addTypedField("handleSize", TypeS32, fieldOffset(&C::mHandleSize), "Size of handles in pixels.");
    addTypedField("useCustomColor", TypeBool, fieldOffset(&C::mUseCustomColor),
                  "Use given custom color for handles.");
    addTypedField("handleColor", TypeColorI, fieldOffset(&C::mHandleColor),
                  "Use given custom color for handles.");
    Parent::registerFields();
}

// Turns the fractions into pixels relative to the control, cutting toward zero: in a 200 by 100
// control, position (0.25, 0.5) and size (0.5, 0.25) become (50, 50) and (100, 25). Hit testing
// and drawing both use it, which keeps them in step.
RectI GuiRectHandles::boxPixels() const
{
    const float w = static_cast<float>(getExtent().x);
    const float h = static_cast<float>(getExtent().y);
    // Script values may lie far outside 0..1: keep the products within int.
    auto pixels = [](float extent, float fraction)
    {
        // The limit must apply before the cast, since converting a float too large for the integer
        // is undefined.
        return static_cast<std::int32_t>(std::clamp(extent * fraction, -1.0e9f, 1.0e9f));
    };
    return RectI(pixels(w, mHandleRect.point.x), pixels(h, mHandleRect.point.y),
                 pixels(w, mHandleRect.extent.x), pixels(h, mHandleRect.extent.y));
}

void GuiRectHandles::onMouseDown(const GuiInputEvent& event)
{
    const Point2I local = toLocalCoord(event.mousePoint);
    const RectI box = boxPixels();
    const std::int32_t bw = box.extent.x;
    const std::int32_t bh = box.extent.y;
    if (local.x < box.point.x || local.x >= box.point.x + bw || local.y < box.point.y ||
        local.y >= box.point.y + bh)
    {
        // A press outside the box leaves no handle active, so the drags that follow change
        // nothing.
        mActiveHandle = None;
        return;
    }
    const std::int32_t rx = local.x - box.point.x;
    const std::int32_t ry = local.y - box.point.y;
    const std::int32_t s = mHandleSize;
    const std::int32_t hw = bw / 2;
    const std::int32_t hh = bh / 2;
    const std::int32_t hs2 = s / 2;

    // These values index kHandles below, so their order and the table's must change together.
    enum
    {
        NoPlace = -1,
        First = 0,
        Last = 1,
        Middle = 2
    };
    // Sorts a position along one axis into a handle band. With size 100 and s = 10, 0..9 is First,
    // 90..99 is Last, 45..54 is Middle and the rest is NoPlace. First is tested before the others,
    // so it wins where the bands overlap in a small box.
    auto place = [&](std::int32_t at, std::int32_t size, std::int32_t half)
    {
        if (at < s)
            return First;
        if (at >= size - s)
            return Last;
        if (at >= half - hs2 && at < half + hs2)
            return Middle;
        return NoPlace;
    };
    // Rows top, bottom, middle; columns left, right, middle.
    static constexpr std::int32_t kHandles[3][3] = {
        {TopLeft, TopRight, TopMiddle},
        {BottomLeft, BottomRight, BottomMiddle},
        {MiddleLeft, MiddleRight, Centre},
    };
    const std::int32_t row = place(ry, bh, hh);
    if (row != NoPlace)
    {
        // A handle needs a match on both axes; a press on an edge between two handles finds a row
        // but no column, or the reverse.
        const std::int32_t column = place(rx, bw, hw);
        if (column != NoPlace)
            mActiveHandle = kHandles[row][column];
    }
    mDragAnchor = local;
}

// Works step by step: the movement since the previous event is added to the stored box, and the
// anchor then moves to the pointer.
void GuiRectHandles::onMouseDragged(const GuiInputEvent& event)
{
    if (mActiveHandle == None)
        return;
    const Point2I local = toLocalCoord(event.mousePoint);
    const float w = static_cast<float>(getExtent().x);
    const float h = static_cast<float>(getExtent().y);
    // A control of no size has no fractions to move by.
    const float dx = w != 0.0f ? static_cast<float>(local.x - mDragAnchor.x) / w : 0.0f;
    // Pixels become fractions of the control, so 10 pixels in a control 200 high is 0.05.
    const float dy = h != 0.0f ? static_cast<float>(local.y - mDragAnchor.y) / h : 0.0f;
    float x = mHandleRect.point.x;
    float y = mHandleRect.point.y;
    float width = mHandleRect.extent.x;
    float height = mHandleRect.extent.y;
    // The old origin is kept so that the size can be corrected by the distance the origin really
    // moved.
    const float oldX = x;
    const float oldY = y;
    // Set for handles that move the left or top edge; the opposite edge then has to stay where it
    // is.
    bool left = false;
    bool top = false;
    const bool move = mActiveHandle == Centre;
    switch (mActiveHandle)
    {
    case TopLeft:
        x += dx;
        y += dy;
        left = top = true;
        break;
    case TopMiddle:
        y += dy;
        top = true;
        break;
    case TopRight:
        width += dx;
        y += dy;
        top = true;
        break;
    case MiddleRight:
        width += dx;
        break;
    case BottomRight:
        width += dx;
        height += dy;
        break;
    case BottomMiddle:
        height += dy;
        break;
    case BottomLeft:
        x += dx;
        height += dy;
        left = true;
        break;
    case MiddleLeft:
        x += dx;
        left = true;
        break;
    case Centre:
        x += dx;
        y += dy;
        break;
    default:
        break;
    }
    // The origin is clamped before the size is corrected, which holds the far edge still. With x =
    // 0.1, width = 0.4 and dx = -0.2, x stops at 0 and the width grows to 0.5, so the right edge
    // stays at 0.5.
    x = rectHandlesClamp01(x);
    y = rectHandlesClamp01(y);
    if (left)
        width += oldX - x;
    if (top)
        height += oldY - y;
    // Dragging an edge beyond the opposite one makes the width negative; it ends at 0 instead of
    // turning the box over.
    width = rectHandlesClamp01(width);
    // A moved box keeps its size and slides back, a resized one is cut: x = 0.75 with width 0.5
    // gives x = 0.5 when moving, width 0.25 when resizing.
    if (x + width > 1.0f)
    {
        if (move)
            x = 1.0f - width;
        else
            width = 1.0f - x;
    }
    height = rectHandlesClamp01(height);
    if (y + height > 1.0f)
    {
        if (move)
            y = 1.0f - height;
        else
            height = 1.0f - y;
    }
    // The box and anchor are stored before the callback, so a script sees the finished step.
    mHandleRect = RectF(x, y, width, height);
    mDragAnchor = local;
    // Raised even when clamping left the box unchanged, provided the script side defines the
    // method.
    if (isMethod("onHandleRectChange"))
        GuiRectHandles_onHandleRectChange_callback.raise(this);
}

void GuiRectHandles::onMouseUp(const GuiInputEvent&)
{
    mActiveHandle = None;
}

void GuiRectHandles::onRender(const Point2I& offset, const RectI& updateRect)
{
    Parent::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // The custom colour comes first, then the profile's border colour; magenta remains for a
    // control with no profile.
    ColorI color = mUseCustomColor ? mHandleColor : ColorI(255, 0, 255);
    if (!mUseCustomColor && mProfile)
        color = mProfile->mBorderColor;
    const RectI box = boxPixels();
    const std::int32_t bw = box.extent.x;
    const std::int32_t bh = box.extent.y;
    const std::int32_t hw = bw / 2;
    const std::int32_t hh = bh / 2;
    const std::int32_t s = mHandleSize;
    const std::int32_t hs2 = s / 2;
    const std::int32_t X = offset.x + box.point.x;
    const std::int32_t Y = offset.y + box.point.y;
    draw->outlineRect(Point2I(X, Y), Point2I(X + bw - 1, Y + bh - 1), color);
    // The handles lie inside the box, in the bands onMouseDown tests. With X = 50, bw = 100 and s
    // = 10 the columns start at 50, 140 and 95; the last covers 95..104, which is the 45..54 of
    // the hit test.
    const Point2I corners[9] = {
        {X, Y},
        {X + bw - s, Y},
        {X, Y + bh - s},
        {X + bw - s, Y + bh - s},
        {X + hw - hs2, Y},
        {X + hw - hs2, Y + bh - s},
        {X, Y + hh - hs2},
        {X + bw - s, Y + hh - hs2},
        {X + hw - hs2, Y + hh - hs2},
    };
    // A size of 0 or less from a script leaves the outline alone.
    for (const Point2I& corner : corners)
        if (s > 0)
            draw->fillRect(corner, Point2I(corner.x + s - 1, corner.y + s - 1), color);
    // Children are drawn last and so lie over the box and its handles.
    renderChildren(offset, updateRect);
}
