// A convex region given by planes whose positive sides face inwards, and the
// tests of shapes against it. The set does not own its planes.
#pragma once

#include <cstdint>

#include "math/mPlane.h"

struct Box3F;
class OrientedBox;
struct Sphere3F;

class PlaneSet
{
public:
    PlaneSet() = default;
    PlaneSet(const Plane3F* planes, std::uint32_t count) : mPlanes(planes), mCount(count) {}

    const Plane3F* getPlanes() const { return mPlanes; }
    std::uint32_t getNumPlanes() const { return mCount; }

    /// -1 when some plane has the box wholly behind it, 1 when every plane has
    /// it wholly in front (also with no planes), else 0.
    int testPotentialIntersection(const OrientedBox& box) const;
    /// Whether every plane has the shape wholly in front; true with no planes.
    bool isContained(const Box3F& box) const;
    bool isContained(const OrientedBox& box) const;
    bool isContained(const Sphere3F& sphere) const;

private:
    const Plane3F* mPlanes = nullptr;
    std::uint32_t mCount = 0;
};

namespace MathUtils
{
/// The box corner (Box3F::getCorner's numbering) a direction points to: per
/// axis the maximum when the component is positive, else the minimum.
std::uint32_t octant(const Point3F& direction);
} // namespace MathUtils
