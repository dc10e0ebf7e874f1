// Small helpers of the image controls' drawing.
#pragma once

#include "math/mRect.h"

/// The float rectangle the region draws take, for whole-pixel rectangles.
inline RectF guiRectF(const RectI& rect)
{
    return RectF(static_cast<float>(rect.point.x), static_cast<float>(rect.point.y),
                 static_cast<float>(rect.extent.x), static_cast<float>(rect.extent.y));
}
