// The filter curve and its editor control.
#include "gui/editor/guiFilterCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiTypes.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"

// ---- Filter ---------------------------------------------------------------------------

namespace
{
/// A piece as a decimal number read from its start: digits with an optional
/// sign, point and exponent, and 0 when it starts with none. Names such as
/// nan or inf and hexadecimal forms are no decimal numbers and read 0; a
/// number beyond the float range reads as the largest float of its sign.
float decimalValue(const char* text)
{
    // The text is scanned by hand before strtof sees it, because strtof alone would also accept
    // nan, inf and hexadecimal. From "0x10" just the "0" is passed on.
    if (!text)
        return 0.0f;
    const char* at = text;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    const char* start = at;
    if (*at == '+' || *at == '-')
        ++at;
    const char* digits = at;
    while (*at >= '0' && *at <= '9')
        ++at;
    bool any = at != digits;
    if (*at == '.')
    {
        // Digits on either side of the point are enough, so ".5" and "5." are numbers, but a lone
        // point or sign is not and reads as 0.
        const char* fraction = ++at;
        while (*at >= '0' && *at <= '9')
            ++at;
        any = any || at != fraction;
    }
    if (!any)
        return 0.0f;
    if (*at == 'e' || *at == 'E')
    {
        const char* exponent = at + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        // The exponent is taken in only if a digit follows it: "1e-3" is read whole, while "2e"
        // and "2e+" read as 2.
        if (*exponent >= '0' && *exponent <= '9')
        {
            at = exponent;
            while (*at >= '0' && *at <= '9')
                ++at;
        }
    }
    const std::string number(start, static_cast<std::size_t>(at - start));
    const float value = std::strtof(number.c_str(), nullptr);
    const float largest = std::numeric_limits<float>::max();
    // strtof returns infinity on overflow, and the clamp turns that into the largest finite float,
    // so no infinity enters the filter.
    return std::clamp(value, -largest, largest);
}
} // namespace

// Replaces the old values, so a count of 0 or less or a null list leaves the filter empty. With
// several texts each gives one value; a single text is split at its blanks.
void Filter::set(std::int32_t count, const char* const* texts)
{
    clear();
    if (count <= 0 || !texts)
        return;
    if (count == 1)
    {
        // One text holds all values, separated by blanks.
        char work[1024];
        // Text beyond 1023 characters is cut, and a number lying across the cut is read from the
        // digits that are left.
        std::snprintf(work, sizeof(work), "%s", texts[0] ? texts[0] : "");
        char* piece = work;
        while (piece)
        {
            // Every blank ends a piece, and an empty piece counts as a value of 0: with two blanks
            // between them, 1 and 2 become 1, 0, 2.
            char* blank = std::strchr(piece, ' ');
            if (blank)
                *blank++ = '\0';
            push_back(decimalValue(piece));
            piece = blank;
        }
        return;
    }
    for (std::int32_t i = 0; i < count; ++i)
        push_back(decimalValue(texts[i]));
}

// Spreads the points evenly over x from 0 to 1 and interpolates between the two around x. Fewer
// than two points give 0, and an x that is no number counts as 0.
float Filter::getValue(float x) const
{
    const std::uint32_t n = size();
    if (n < 2)
        return 0.0f;
    const float* v = address();
    x = std::clamp(std::isnan(x) ? 0.0f : x, 0.0f, 1.0f);
    // With 7 points, x 0.25 gives position 1.5: the segment from point 1 to point 2, halfway
    // along, with points 0 and 3 shaping the curve.
    const float pos = x * static_cast<float>(n - 1);
    std::uint32_t i = std::min(static_cast<std::uint32_t>(std::floor(pos)), n - 1);
    // At x 1 the position is the last point, which has no successor, so its value is returned
    // before v[i + 1] could read past the end.
    if (i == n - 1)
        return std::clamp(v[n - 1], 0.0f, 1.0f);
    const float t = pos - static_cast<float>(i);
    const float p1 = v[i];
    const float p2 = v[i + 1];
    // The first and last segments lack an outer neighbour, so one is made by extending the segment
    // in a straight line: 0.2 followed by 0.5 gives -0.1. With just two points the curve is
    // therefore a straight line.
    const float p0 = i == 0 ? 2.0f * p1 - p2 : v[i - 1];
    const float p3 = i + 1 == n - 1 ? 2.0f * p2 - p1 : v[i + 2];
    // Values near the ends of the float range overflow the sum; what is
    // left of it is no number, and the curve then lies at 0.
    const float value = MathStd::catmullRom(t, p0, p1, p2, p3);
    // The spline can overshoot its points and the stored values are not limited themselves, so the
    // result is clamped here.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// Overwrites the existing values with a straight ramp and keeps the count. With 7 points from 0 to
// 1 the step is one sixth.
void Filter::fillRamp(float atZero, float atOne)
{
    const std::uint32_t n = size();
    // A single point would make the divisor below 0. An empty filter needs no test of its own,
    // since the loop does not run.
    if (n == 1)
    {
        (*this)[0] = atZero;
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        (*this)[i] = (1.0f - t) * atZero + t * atOne;
    }
}

// ---- GuiFilterCtrl ----------------------------------------------------------------------

namespace
{
constexpr const char* kFilterDoc =
    "@brief A control that displays a Catmull-Rom spline through a number of control points.\n\n"
    "Currently editor use only, no real application without extension.\n\n @internal";
constexpr const char* kFilterDescription =
    "A control that displays a Catmull-Rom spline through a number of control points\n"
    "and allows to edit the Y-coordinates of the control points to adjust the curve.";
} // namespace

ConcreteClassRep<GuiFilterCtrl> GuiFilterCtrl::sClassRep("GuiFilterCtrl", "TypeGuiFilterCtrl",
                                                         &GuiControl::sClassRep, "Gui Other",
                                                         kFilterDescription);
std::int32_t TypeGuiFilterCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiFilterCtrl> gTypeGuiFilterCtrlRef(&TypeGuiFilterCtrlRef,
                                                                 "TypeGuiFilterCtrlRef");

const EngineTypeInfo* GuiFilterCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiFilterCtrl, _Private::_ConcreteClassBase<GuiFilterCtrl>>>
        sType("GuiFilterCtrl", &EngineExportScope::root(), kFilterDoc, GuiControl::staticGetType());
    return &*sType;
}

void GuiFilterCtrl::registerFields()
{
    using C = GuiFilterCtrl;
    // A script can write the count and the vector independently. syncSize reconciles them, with
    // the count deciding.
    addTypedField("controlPoints", TypeS32, fieldOffset(&C::mControlPoints),
                  "Total number of control points in the spline curve.");
    addTypedField("filter", TypeF32Vector, fieldOffset(&C::mFilter), "Vector of control points.");
    addTypedField("showIdentity", TypeBool, fieldOffset(&C::mShowIdentity), "@internal");
    addTypedField("identity", TypePoint2F, fieldOffset(&C::mIdentity), "@internal");
    Parent::registerFields();
}

GuiFilterCtrl::GuiFilterCtrl()
{
    // The size has to come first, because identity fills the points that exist and adds none.
    mFilter.setSize(7);
    identity();
}

// Returns true if the filter was resized. A resize discards the whole curve and starts again from
// the identity ramp, so code that fills the filter itself must also update mControlPoints, as
// setValues does.
bool GuiFilterCtrl::syncSize()
{
    // A script may write any number here; the filter never grows past the
    // limit nor takes a negative count as a huge unsigned one.
    mControlPoints = std::clamp(mControlPoints, 0, kMaxControlPoints);
    if (mFilter.size() == static_cast<std::uint32_t>(mControlPoints))
        return false;
    mFilter.setSize(static_cast<std::uint32_t>(mControlPoints));
    identity();
    return true;
}

// Does not request a redraw; beforeRender and the script method invalidate the control after
// calling it.
void GuiFilterCtrl::identity()
{
    mFilter.fillRamp(mIdentity.x, mIdentity.y);
}

bool GuiFilterCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    syncSize();
    // No knot is held after waking, so drags and releases are ignored until a press has picked
    // one.
    mCurKnot = -1;
    return true;
}

// Notices a control point count that a script wrote since the last frame, and redraws if that
// changed the filter.
void GuiFilterCtrl::beforeRender()
{
    if (syncSize())
        invalidate();
}

const char* GuiFilterCtrl::getValueText()
{
    std::size_t used = 0;
    mValueText[0] = '\0';
    for (std::uint32_t i = 0; i < mFilter.size(); ++i)
    {
        char piece[32];
        const int length = std::snprintf(piece, sizeof(piece), "%1.5f ", static_cast<double>(mFilter[i]));
        if (length <= 0 || used + static_cast<std::size_t>(length) >= sizeof(mValueText))
            break;
        std::memcpy(mValueText + used, piece, static_cast<std::size_t>(length) + 1);
        used += static_cast<std::size_t>(length);
    }
    return mValueText;
}

void GuiFilterCtrl::setValues(std::int32_t count, const char* const* texts)
{
    mFilter.set(count, texts);
    if (mFilter.size() > static_cast<std::uint32_t>(kMaxControlPoints))
        mFilter.setSize(static_cast<std::uint32_t>(kMaxControlPoints));
    // Keeps the count in step with the new filter; otherwise the next syncSize would see a
    // difference and replace these values with the ramp.
    mControlPoints = static_cast<std::int32_t>(mFilter.size());
    invalidate();
}

// The current knot must be a valid index, which both callers ensure. The top of the control is 1
// and the bottom 0: at height 100, y 25 stores 0.75. Positions beyond either end are clamped, and
// the minimum height of 1 avoids dividing by 0.
void GuiFilterCtrl::setKnotFromY(std::int32_t y)
{
    const float height = static_cast<float>(std::max(getExtent().y, 1));
    mFilter[static_cast<std::uint32_t>(mCurKnot)] =
        1.0f - static_cast<float>(std::clamp(y, 0, getExtent().y)) / height;
    invalidate();
}

void GuiFilterCtrl::onMouseDown(const GuiInputEvent& event)
{
    lockMouse();
    setFirstResponder();
    const std::int32_t n = static_cast<std::int32_t>(mFilter.size());
    if (n == 0)
    {
        mCurKnot = -1;
        return;
    }
    const Point2I local = toLocalCoord(event.mousePoint);
    std::int32_t index = 0;
    if (n > 1)
    {
        const float spacing = static_cast<float>(getExtent().x - 4) / static_cast<float>(n - 1);
        // Adding half a spacing before the cut picks the nearest knot: with width 104 and 6 points
        // the spacing is 20, so x 47 gives 2 and x 51 gives 3. A control 4 pixels wide or less has
        // no usable spacing and takes the first knot.
        if (spacing > 0.0f)
            index = static_cast<std::int32_t>((static_cast<float>(local.x) + spacing * 0.5f) / spacing);
    }
    // A press left of the first knot or right of the last one picks that end knot.
    mCurKnot = std::clamp(index, 0, n - 1);
    setKnotFromY(local.y);
}

void GuiFilterCtrl::onMouseDragged(const GuiInputEvent& event)
{
    // The filter can shrink between the press and the drag, so the held index is checked against
    // the present size before it is used.
    if (mCurKnot < 0 || mCurKnot >= static_cast<std::int32_t>(mFilter.size()))
        return;
    lockMouse();
    setFirstResponder();
    // Only the height follows the mouse; the knot picked by the press stays selected however far
    // the pointer moves sideways.
    setKnotFromY(toLocalCoord(event.mousePoint).y);
}

void GuiFilterCtrl::onMouseUp(const GuiInputEvent&)
{
    if (mCurKnot < 0)
        return;
    unlockMouse();
    // The command runs once on release, not for each step of the drag.
    execCommand();
}

// Paints from back to front: background, identity line, curve, knots and then the child controls,
// so the knots stay visible on top of the curve. Curve and knots are laid out in an area inset by
// 2 pixels on each side.
void GuiFilterCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    const Point2I extent = getExtent();
    GFXDrawHelper* draw = guiDrawHelper();
    GFXDevice* device = GFXDevice::get();
    if (draw)
    {
        const Point2I lowerRight(offset.x + extent.x - 1, offset.y + extent.y - 1);
        draw->fillRect(offset, lowerRight, ColorI(255, 255, 255, 255));
        draw->outlineRect(offset, lowerRight, ColorI(0, 0, 0, 255));
    }
    const std::int32_t ox = offset.x + 2;
    const std::int32_t oy = offset.y + 2;
    const std::int32_t w = extent.x - 4;
    const std::int32_t h = extent.y - 4;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);

    // Screen y grows downwards, so values are flipped: 1 lies at the top of the inner area and 0
    // at its bottom.
    if (draw && mShowIdentity)
        draw->drawLine(static_cast<float>(ox), static_cast<float>(oy) + (1.0f - mIdentity.x) * fh,
                       static_cast<float>(ox + w), static_cast<float>(oy) + (1.0f - mIdentity.y) * fh,
                       ColorI(230, 230, 230, 255));

    // The curve, one vertex per inner column; no room, no curve.
    if (device && w > 1)
    {
        GFXVertexBufferRef vertices;
        vertices.allocPosColorTexVertexBuffer(device, static_cast<std::uint32_t>(w), VolatileBuffer);
        auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, static_cast<std::uint32_t>(w)))
                             : nullptr;
        if (out)
        {
            const ColorI grey(102, 102, 102, 255);
            for (std::int32_t i = 0; i < w; ++i)
            {
                // Dividing by the width and not by the width minus 1 makes the last column sample
                // just below 1: with 100 columns it is 0.99.
                const float value = mFilter.getValue(static_cast<float>(i) / fw);
                out[i].x = static_cast<float>(ox + i);
                out[i].y = static_cast<float>(oy + static_cast<std::int32_t>((1.0f - value) * fh));
                out[i].z = 0.0f;
                std::memcpy(out[i].color, &grey, 4);
                out[i].u = 0.0f;
                out[i].v = 0.0f;
            }
            vertices->unlock();
            device->bindVertexBuffer(vertices, 0);
            device->useGenericShaders(GFXDevice::GSColor);
            // A line strip of w vertices has w - 1 segments, which is the count passed here. The
            // buffer must be unlocked before it is drawn.
            device->drawPrimitive(GFXLineStrip, 0, static_cast<std::uint32_t>(w - 1));
        }
    }

    // The knots.
    const std::uint32_t n = mFilter.size();
    if (draw && w > 0)
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Knots divide the inner width evenly: 100 pixels and 6 points put them at 0, 20 and
            // so on up to 100. A single point sits at the left edge, which also avoids dividing by
            // 0.
            const std::int32_t kx =
                ox + (n > 1 ? static_cast<std::int32_t>(fw / static_cast<float>(n - 1) * static_cast<float>(i)) : 0);
            // A stored value may lie far outside 0..1: its knot is kept at a
            // place off the control that an integer can hold.
            const float fromTop = fh - fh * mFilter[i];
            const float limit = static_cast<float>(GuiControl::MaxCoordinate);
            const std::int32_t ky =
                oy + static_cast<std::int32_t>(std::isnan(fromTop) ? fh : std::clamp(fromTop, -limit, limit));
            draw->fillRect(Point2I(kx - 2, ky - 2), Point2I(kx + 2, ky + 2), ColorI(255, 0, 0, 255));
        }

    renderChildren(offset, updateRect);
}

// ---- Script interface ---------------------------------------------------------------------

ENGINE_EXPORT_CREATE(GuiFilterCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiFilterCtrl);

ConsoleMethod(GuiFilterCtrl, getValue, const char*, 2, 2,
              "Return a tuple containing all the values in the filter.@internal")
{
    auto* self = dynamic_cast<GuiFilterCtrl*>(object);
    return self ? self->getValueText() : "";
}

// The first two arguments are not values, so the limit of 20 leaves room for 18, the size of the
// array below. A single argument may hold a whole list, as Filter::set splits it at blanks.
ConsoleMethod(GuiFilterCtrl, setValue, void, 3, 20, "")
{
    auto* self = dynamic_cast<GuiFilterCtrl*>(object);
    if (!self)
        return;
    const char* texts[18];
    const std::int32_t count = std::min(argc - 2, 18);
    for (std::int32_t i = 0; i < count; ++i)
        texts[i] = argv[2 + i].getText();
    self->setValues(count, texts);
}

ConsoleMethod(GuiFilterCtrl, identity, void, 2, 2, "Reset the filtering.@internal")
{
    if (auto* self = dynamic_cast<GuiFilterCtrl*>(object))
    {
        self->identity();
        // identity changes just the values, so the redraw has to be requested here.
        self->invalidate();
    }
}
