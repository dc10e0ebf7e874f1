// GuiControl layout: resize, through which every change of position or size
// passes, the sizing modes applied on a parent's resize, and coordinates.
#include "gui/core/guiControl.h"

#include <algorithm>
#include <cmath>

void GuiControl::setSizing(GuiHorizontalSizing horizontal, GuiVerticalSizing vertical)
{
    mHorizSizing = horizontal;
    mVertSizing = vertical;
}

bool GuiControl::resize(const Point2I& position, const Point2I& extent)
{
    const Point2I minExtent = getMinExtent();
    const Point2I newExtent(std::max(extent.x, minExtent.x), std::max(extent.y, minExtent.y));
    const bool extentChanged = !(newExtent == mBounds.extent);
    const bool positionChanged = !(position == mBounds.point);
    if (!extentChanged && !positionChanged)
        return false;

    const RectI oldBounds = mBounds;
    if (positionChanged)
        mBounds.point = position;
    if (!extentChanged)
        return false;

    invalidate();
    mBounds.extent = newExtent;
    if (mNotifyChildrenResized)
    {
        for (std::uint32_t i = 0; i < size(); ++i)
            if (auto* child = dynamic_cast<GuiControl*>(at(i)))
                child->onParentResized(oldBounds, mBounds);
    }
    if (GuiControl* parent = getParent())
        parent->onChildResized(this);
    invalidate();
    raiseScriptCallback("rescaleCustom");
    return true;
}

namespace
{
// floor(value / oldSize * newSize + 0.5), each step in 32-bit floats.
std::int32_t guiScaleRelative(std::int32_t value, std::int32_t oldSize, std::int32_t newSize)
{
    const float scaled =
        static_cast<float>(value) / static_cast<float>(oldSize) * static_cast<float>(newSize);
    return static_cast<std::int32_t>(std::floor(scaled + 0.5f));
}
} // namespace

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

    const Point2I minExtent = getMinExtent();
    if (extent.x >= minExtent.x && extent.y >= minExtent.y)
        resize(position, extent);
}

Point2I GuiControl::toGlobalCoord(const Point2I& local) const
{
    Point2I result = local;
    for (const GuiControl* control = this; control; control = control->getParent())
    {
        result.x += control->mBounds.point.x;
        result.y += control->mBounds.point.y;
    }
    return result;
}

Point2I GuiControl::toLocalCoord(const Point2I& global) const
{
    Point2I result = global;
    for (const GuiControl* control = this; control; control = control->getParent())
    {
        result.x -= control->mBounds.point.x;
        result.y -= control->mBounds.point.y;
    }
    return result;
}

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
