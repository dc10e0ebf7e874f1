// Plane collection with near-duplicate suppression.
#include "collision/planeExtractorPolyList.h"

#include <cmath>

namespace
{
// cos 20 degrees.
constexpr float SameDirection = 0.93969f;
// Both limits must be met for a plane to be dropped, so parallel planes whose d values differ by
// 100 or more are both kept.
constexpr float SameDistance = 100.0f;
} // namespace

std::uint32_t PlaneExtractorPolyList::addPoint(const Point3F& p)
{
    mVertexList.push_back(toListSpace(p));
    return mVertexList.size() - 1;
}

// These planes are only candidates for the index form of setPolygonPlane; they do not reach the
// result list by themselves.
std::uint32_t PlaneExtractorPolyList::addPlane(const Plane3F& plane)
{
    mPolyPlaneList.push_back(toListSpace(plane));
    return mPolyPlaneList.size() - 1;
}

// Adds a placeholder to the attached list, which setPolygonPlane overwrites and endPolygon keeps
// or removes. Without an attached list nothing is collected.
void PlaneExtractorPolyList::beginPolygon(BaseMatInstance*, std::uint32_t)
{
    if (mPlaneList)
        mPlaneList->push_back(Plane3F());
}

void PlaneExtractorPolyList::setPolygonPlane(std::uint32_t planeIndex)
{
    // The stored plane is already in list space, so it is copied without another conversion.
    if (mPlaneList && !mPlaneList->empty() &&
        checkIndex(planeIndex, mPolyPlaneList.size(), "PlaneExtractorPolyList::setPolygonPlane - bad plane"))
        mPlaneList->last() = mPolyPlaneList[planeIndex];
}

void PlaneExtractorPolyList::setPolygonPlane(const Plane3F& plane)
{
    if (mPlaneList && !mPlaneList->empty())
        mPlaneList->last() = toListSpace(plane);
}

void PlaneExtractorPolyList::setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    const std::uint32_t n = mVertexList.size();
    if (!mPlaneList || mPlaneList->empty() ||
        !checkIndex(i1, n, "PlaneExtractorPolyList::setPolygonPlane - bad point") ||
        !checkIndex(i2, n, "PlaneExtractorPolyList::setPolygonPlane - bad point") ||
        !checkIndex(i3, n, "PlaneExtractorPolyList::setPolygonPlane - bad point"))
        return;
    planeFromPoints(mPlaneList->last(), mVertexList[i1], mVertexList[i2], mVertexList[i3]);
}

// Compares the newest plane with the ones before it, and the earlier one stays. Normals 10 degrees
// apart (cosine about 0.985) with d values of -5 and 40 count as the same, so the newest is
// removed.
void PlaneExtractorPolyList::endPolygon()
{
    if (!mPlaneList || mPlaneList->empty())
        return;
    Vector<Plane3F>& planes = *mPlaneList;
    const Plane3F plane = planes.last();
    for (std::uint32_t i = 0; i + 1 < planes.size(); ++i)
        if (std::fabs(planes[i].d - plane.d) < SameDistance &&
            mDot(planes[i].getNormal(), plane.getNormal()) > SameDirection)
        {
            planes.pop_back();
            return;
        }
}

const Plane3F& PlaneExtractorPolyList::getPlane(std::uint32_t planeIndex) const
{
    if (!checkIndex(planeIndex, mPolyPlaneList.size(), "PlaneExtractorPolyList::getPlane - bad plane"))
        return noPlane();
    return mPolyPlaneList[planeIndex];
}
