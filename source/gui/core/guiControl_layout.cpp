// GuiControl layout: resize, through which every change of position or size
// passes, the sizing modes applied on a parent's resize, and coordinates.
#include "gui/core/guiControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Only records the modes. They take effect the next time the parent's extent changes and it calls
// onParentResized; nothing moves here.
void GuiControl::setSizing(GuiHorizontalSizing horizontal, GuiVerticalSizing vertical)
{
    mHorizSizing = horizontal;
    mVertSizing = vertical;
}

Point2I GuiControl::clampedCoordinates(const Point2I& p)
{
    return Point2I(std::clamp(p.x, -MaxCoordinate, MaxCoordinate),
                   std::clamp(p.y, -MaxCoordinate, MaxCoordinate));
}

// The result tells whether the extent changed. A pure move is stored but returns false, without
// notifying children, parent or script.
bool GuiControl::resize(const Point2I& requestedPosition, const Point2I& extent)
{
    const Point2I position = clampedCoordinates(requestedPosition);
    const Point2I minExtent = getMinExtent();
    // The minimum is applied before the coordinate limit, so an extent of 5 x 40 with a minimum of
    // 8 x 2 becomes 8 x 40.
    const Point2I newExtent =
        clampedCoordinates(Point2I(std::max(extent.x, minExtent.x), std::max(extent.y, minExtent.y)));
    const bool extentChanged = !(newExtent == mBounds.extent);
    const bool positionChanged = !(position == mBounds.point);
    if (!extentChanged && !positionChanged)
        return false;

    // Copied before either field changes, because the children need the old size to work out their
    // own change.
    const RectI oldBounds = mBounds;
    if (positionChanged)
        mBounds.point = position;
    if (!extentChanged)
        return false;

    invalidate();
    mBounds.extent = newExtent;
    if (mNotifyChildrenResized)
    {
        // A child reacts by calling its own resize, which carries the change down the tree and
        // calls onChildResized on this control while the loop still runs.
        for (std::uint32_t i = 0; i < size(); ++i)
            if (auto* child = dynamic_cast<GuiControl*>(at(i)))
                child->onParentResized(oldBounds, mBounds);
    }
    if (GuiControl* parent = getParent())
        parent->onChildResized(this);
    invalidate();
    // Raised last, so the script sees bounds that children and parent have already reacted to.
    raiseScriptCallback("rescaleCustom");
    return true;
}

namespace
{
// floor(value / oldSize * newSize + 0.5), each step in 32-bit floats,
// within the coordinate range.
std::int32_t guiScaleRelative(std::int32_t value, std::int32_t oldSize, std::int32_t newSize)
{
    // The caller must rule out an oldSize of zero. Example: 15 in a parent going from 10 to 5
    // gives 7.5, which rounds to 8. The clamp comes before the cast because converting a float
    // outside the integer's range is undefined.
    const float scaled =
        static_cast<float>(value) / static_cast<float>(oldSize) * static_cast<float>(newSize);
    const auto limit = static_cast<float>(GuiControl::MaxCoordinate);
    return static_cast<std::int32_t>(std::clamp(std::floor(scaled + 0.5f), -limit, limit));
}
} // namespace

// Works on copies and commits them through one resize call. Only the two extents count. With the
// parent growing from 200 to 260, a child at x 20 and 100 wide becomes 160 wide under
// horizResizeWidth, or moves to x 80 under horizResizeLeft; both keep its right margin of 80.
void GuiControl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    Point2I position = mBounds.point;
    Point2I extent = mBounds.extent;
    const std::int32_t dx = newParentRect.extent.x - oldParentRect.extent.x;
    const std::int32_t dy = newParentRect.extent.y - oldParentRect.extent.y;

    switch (mHorizSizing)
    {
    case horizResizeCenter:
        // An arithmetic shift: an odd negative difference rounds down.
        position.x = (newParentRect.extent.x - extent.x) >> 1;
        break;
    case horizResizeWidth:
        extent.x += dx;
        break;
    case horizResizeLeft:
        position.x += dx;
        break;
    case horizResizeRelative:
        if (oldParentRect.extent.x != 0)
        {
            position.x = guiScaleRelative(position.x, oldParentRect.extent.x, newParentRect.extent.x);
            extent.x = guiScaleRelative(extent.x, oldParentRect.extent.x, newParentRect.extent.x);
        }
        break;
    default:
        break;
    }

    switch (mVertSizing)
    {
    case vertResizeCenter:
        position.y = (newParentRect.extent.y - extent.y) >> 1;
        break;
    case vertResizeHeight:
        extent.y += dy;
        break;
    case vertResizeTop:
        position.y += dy;
        break;
    case vertResizeRelative:
        if (oldParentRect.extent.y != 0)
        {
            position.y = guiScaleRelative(position.y, oldParentRect.extent.y, newParentRect.extent.y);
            extent.y = guiScaleRelative(extent.y, oldParentRect.extent.y, newParentRect.extent.y);
        }
        break;
    default:
        break;
    }

    // If either axis falls below the minimum, the whole change is dropped, including a valid one
    // on the other axis.
    const Point2I minExtent = getMinExtent();
    if (extent.x >= minExtent.x && extent.y >= minExtent.y)
        resize(position, extent);
}

namespace
{
// The sum of a point and the positions of a control and its parents (each
// times sign), in 64 bits and then within 32: a deep chain of large
// positions read from data cannot overflow.
Point2I guiChainOffset(const Point2I& start, const GuiControl* control, std::int64_t sign)
{
    // The walk starts with the control itself. A local (5, 5) in a control at (10, 20) whose
    // parent is at (100, 0) gives (115, 25) with sign 1.
    std::int64_t x = start.x, y = start.y;
    for (; control; control = control->getParent())
    {
        x += sign * control->getPosition().x;
        y += sign * control->getPosition().y;
    }
    const auto fit = [](std::int64_t v)
    { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    return Point2I(fit(x), fit(y));
}
} // namespace

Point2I GuiControl::toGlobalCoord(const Point2I& local) const
{
    return guiChainOffset(local, this, 1);
}

Point2I GuiControl::toLocalCoord(const Point2I& global) const
{
    return guiChainOffset(global, this, -1);
}

// In the parent's coordinates, with halves cut off: a width of 25 adds 12. setCenter subtracts the
// same half, so the two agree for odd sizes.
Point2I GuiControl::getCenter() const
{
    return Point2I(mBounds.point.x + mBounds.extent.x / 2, mBounds.point.y + mBounds.extent.y / 2);
}

Point2I GuiControl::getGlobalCenter() const
{
    const Point2I global = getGlobalPosition();
    return Point2I(global.x + mBounds.extent.x / 2, global.y + mBounds.extent.y / 2);
}

void GuiControl::setCenter(const Point2I& center)
{
    (void)setPosition(Point2I(center.x - mBounds.extent.x / 2, center.y - mBounds.extent.y / 2));
}

// Sums the positions of the ancestors only, since this control's own position is the unknown. For
// global x 130 under parents at 100 and 10, the new x is 20.
void GuiControl::setPositionGlobal(const Point2I& global)
{
    Point2I ancestors(0, 0);
    for (const GuiControl* parent = getParent(); parent; parent = parent->getParent())
    {
        ancestors.x += parent->mBounds.point.x;
        ancestors.y += parent->mBounds.point.y;
    }
    (void)setPosition(Point2I(global.x - ancestors.x, global.y - ancestors.y));
}

float GuiControl::getAspect() const
{
    return static_cast<float>(mBounds.extent.x) / static_cast<float>(mBounds.extent.y);
}
