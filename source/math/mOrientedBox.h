// A box of any orientation: centre, three axes, half extents and the eight
// corners, which every setter keeps up to date.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"

class OrientedBox
{
public:
    /// Centred at M's translation, axes the columns of M, full extents given.
    void set(const MatrixF& m, const Point3F& extents);
    /// The box transformed by M.
    void set(const MatrixF& m, const Box3F& box);
    /// Boundary points count as inside.
    bool isContained(const Point3F& p) const;

    const Point3F& getCenter() const { return mCenter; }
    const Point3F& getAxis(int i) const { return mAxes[i]; }
    const Point3F& getHalfExtents() const { return mHalfExtents; }
    /// Corner i in the box corner numbering.
    const Point3F& getPoint(int i) const { return mPoints[i]; }

private:
    void updateCorners();

    Point3F mCenter;
    Point3F mAxes[3];
    Point3F mHalfExtents;
    Point3F mPoints[8];
};
