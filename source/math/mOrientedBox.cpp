// Oriented box setters and containment.
#include "math/mOrientedBox.h"

#include <cmath>

// Builds an oriented box from a matrix and tests points against it. Both setters fill the centre,
// axes and half extents first, because the stored corners are then rebuilt from them. Containment
// does not use the corners.
void OrientedBox::set(const MatrixF& m, const Point3F& extents)
{
    mCenter = m.getPosition();
    for (int i = 0; i < 3; ++i)
        m.getColumn(i, mAxes[i]);
    mHalfExtents = extents * 0.5f;
    updateCorners();
}

void OrientedBox::set(const MatrixF& m, const Box3F& box)
{
    mCenter = box.getCenter();
    m.transformPoint(mCenter);
    for (int i = 0; i < 3; ++i)
        m.getColumn(i, mAxes[i]);
    mHalfExtents = box.getExtents() * 0.5f;
    updateCorners();
}

void OrientedBox::updateCorners()
{
    // Sign patterns of the box corner numbering (max +, min -).
    static const float signs[8][3] = {{1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1},
                                      {1, 1, -1},  {1, 1, 1},  {-1, 1, 1},  {-1, 1, -1}};
    for (int c = 0; c < 8; ++c)
        mPoints[c] = mCenter + mAxes[0] * (signs[c][0] * mHalfExtents.x) +
                     mAxes[1] * (signs[c][1] * mHalfExtents.y) + mAxes[2] * (signs[c][2] * mHalfExtents.z);
}

bool OrientedBox::isContained(const Point3F& p) const
{
    // The dot product with an axis is a distance along it only if the axis has unit length. With a
    // half extent of 2, an offset of 2 is inside and 2.1 is not.
    const Point3F d = p - mCenter;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(mDot(d, mAxes[i])) > mHalfExtents[i])
            return false;
    return true;
}
