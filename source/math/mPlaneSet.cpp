/*
 * Tests shapes against a set of planes by asking the planes in turn for their side of the shape,
 * where 1 is in front and -1 is behind. The containment tests share one template that stops at the
 * first answer other than 1, while the intersection test stops only at -1. Planes are read through
 * the set's pointer on each call, so the caller's array must still exist.
 */
#include "math/mPlaneSet.h"

#include "math/mBox.h"
#include "math/mOrientedBox.h"
#include "math/mSphere.h"

namespace
{
template <class Shape, class Classify>
bool allInFront(const Plane3F* planes, std::uint32_t count, const Shape& shape, Classify classify)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (classify(planes[i], shape) != 1)
            return false;
    return true;
}
} // namespace

int PlaneSet::testPotentialIntersection(const OrientedBox& box) const
{
    bool allFront = true;
    for (std::uint32_t i = 0; i < mCount; ++i)
    {
        const int side = mPlanes[i].classifyOrientedBox(box);
        if (side == -1)
            return -1;
        // A side of 0 rules out the result 1, but the loop goes on because a later plane may still
        // reject the box: sides 1, 0, -1 give -1.
        allFront = allFront && side == 1;
    }
    return allFront ? 1 : 0;
}

bool PlaneSet::isContained(const Box3F& box) const
{
    return allInFront(mPlanes, mCount, box,
                      [](const Plane3F& p, const Box3F& b) { return p.classifyBox(b); });
}

bool PlaneSet::isContained(const OrientedBox& box) const
{
    return allInFront(mPlanes, mCount, box,
                      [](const Plane3F& p, const OrientedBox& b) { return p.classifyOrientedBox(b); });
}

bool PlaneSet::isContained(const Sphere3F& sphere) const
{
    return allInFront(mPlanes, mCount, sphere,
                      [](const Plane3F& p, const Sphere3F& s) { return p.classifySphere(s); });
}

namespace MathUtils
{
std::uint32_t octant(const Point3F& direction)
{
    // The comparisons are strict, so a zero component picks the minimum: (1, 0, -2) has only x set
    // and gives corner 0.
    const bool x = direction.x > 0.0f;
    const bool y = direction.y > 0.0f;
    const bool z = direction.z > 0.0f;
    if (x && y)
        return z ? 5 : 4;
    if (x)
        return z ? 1 : 0;
    if (y)
        return z ? 6 : 7;
    return z ? 2 : 3;
}
} // namespace MathUtils
