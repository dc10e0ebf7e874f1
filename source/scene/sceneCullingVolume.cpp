/*
 * Tests a box, oriented box or sphere against a volume's planes, with one shared loop that picks
 * the matching plane classification by overload and stops at the first plane that settles the
 * answer.
 */
#include "scene/sceneCullingVolume.h"

#include "math/mBox.h"
#include "math/mOrientedBox.h"
#include "math/mSphere.h"

namespace
{
int classify(const Plane3F& plane, const Box3F& box)
{
    return plane.classifyBox(box);
}
int classify(const Plane3F& plane, const OrientedBox& box)
{
    return plane.classifyOrientedBox(box);
}
int classify(const Plane3F& plane, const Sphere3F& sphere)
{
    return plane.classifySphere(sphere);
}
} // namespace

template <class Shape>
bool CullingVolume::testShape(const Shape& shape) const
{
    const Plane3F* planes = mPlanes.getPlanes();
    for (std::uint32_t i = 0; i < mPlanes.getNumPlanes(); ++i)
    {
        const int side = classify(planes[i], shape);
        // Straddling a plane (0) counts against an occluder but not an includer: sides 1, 1, 0
        // mean not hidden for the former, yet admitted by the latter.
        if (isOccluder() && side != 1)
            return false;
        if (isIncluder() && side == -1)
            return false;
    }
    return true;
}

bool CullingVolume::test(const Box3F& box) const
{
    return testShape(box);
}

bool CullingVolume::test(const OrientedBox& box) const
{
    return testShape(box);
}

bool CullingVolume::test(const Sphere3F& sphere) const
{
    return testShape(sphere);
}
