// The collision side of static shapes: the convex pieces a static shape's
// detailed collision is made of, one per triangle of a collision mesh.
#pragma once

#include <cstdint>

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"

class SceneObject;
class TSMesh;

/// One triangle of a shape's collision mesh as a convex: its three corners
/// in shape space, a fourth point a little behind them, its plane and the
/// box of the four points.
class TSStaticPolysoupConvex : public Convex
{
public:
    enum : std::int32_t
    {
        TSPolysoupConvexType = 7,
    };

    TSStaticPolysoupConvex();

    /// Set by the static shape before it asks a shape instance for
    /// convexes; new convexes take it as their owner.
    static SceneObject* smCurObject;

    TSMesh* mesh = nullptr;
    std::int32_t idx = 0;
    Plane3F plane;
    Point3F verts[4];
    Box3F box;
};
