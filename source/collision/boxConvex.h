// Box convexes: an axis-aligned box in its owner's object space, and one
// that keeps only its owner's position (no rotation).
#pragma once

#include "collision/convex.h"

class BoxConvex : public Convex
{
public:
    BoxConvex() { mType = BoxConvexType; }

    Point3F support(const VectorF& v) const override;
    void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features) override;
    void getPolyList(AbstractPolyList* list) override;

    /// Corner from three sign bits (bit 0 x, bit 1 y, bit 2 z): + half extent
    /// on the axes whose bit is set, - on the others.
    Point3F getCorner(std::uint32_t bits) const;

    Point3F mCenter;
    /// Half extents.
    Point3F mSize;

private:
    void emitEdge(std::uint32_t a, std::uint32_t b, const MatrixF& m, ContactFeatures* features) const;
    void emitFace(std::uint32_t face, const MatrixF& m, ContactFeatures* features) const;
};

class OrthoBoxConvex : public BoxConvex
{
public:
    OrthoBoxConvex() { mOrthoMatrix.identity(); }
    /// Its own matrix: the identity rotation at the owner's position.
    const MatrixF& getTransform() const override;

private:
    mutable MatrixF mOrthoMatrix;
};
