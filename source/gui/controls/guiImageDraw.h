// Small helpers of the image controls' drawing.
#pragma once

#include "math/mRect.h"

/// The float rectangle the region draws take, for whole-pixel rectangles.
inline RectF guiRectF(const RectI& rect)
{
    return RectF(static_cast<float>(rect.point.x), static_cast<float>(rect.point.y),
                 static_cast<float>(rect.extent.x), static_cast<float>(rect.extent.y));
}

/// A bitmap-array piece stretched across (along x) without the separator
/// pixel on each side, which filtering would otherwise pull in.
inline RectI guiTrimmedAcross(RectI piece)
{
    piece.point.x += 1;
    piece.extent.x -= 2;
    return piece;
}

/// The same for a piece stretched along y.
inline RectI guiTrimmedAlong(RectI piece)
{
    piece.point.y += 1;
    piece.extent.y -= 2;
    return piece;
}
