// Point welding of the vertex list.
#include "collision/vertexPolyList.h"

#include <cmath>

// Turns offered points into indices by a linear scan, so that points welded together share one
// index and the list keeps the coordinates of the first of them, in list space.
VertexPolyList::VertexPolyList()
{
    mVertexList.reserve(100);
}

std::uint32_t VertexPolyList::addPoint(const Point3F& p)
{
    const Point3F point = toListSpace(p);
    for (std::uint32_t i = 0; i < mVertexList.size(); ++i)
    {
        const Point3F& v = mVertexList[i];
        // With 1.0 stored, 1.00005 reuses its index while 1.0002 is appended.
        if (std::fabs(v.x - point.x) < 0.0001f && std::fabs(v.y - point.y) < 0.0001f &&
            std::fabs(v.z - point.z) < 0.0001f)
            return i;
    }
    mVertexList.push_back(point);
    return mVertexList.size() - 1;
}

const Plane3F& VertexPolyList::getPlane(std::uint32_t) const
{
    static const Plane3F sPlane(0.0f, 0.0f, 0.0f, -1.0f);
    return sPlane;
}
