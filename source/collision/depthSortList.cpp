// Depth-sort bookkeeping on top of clipping.
#include "collision/depthSortList.h"

// Filters polygons by facing before the inherited clipping runs, then records the axis extents and
// the position of each one that survives. Both lists grow together, so one number names the same
// polygon in each, and compareByMinY orders those numbers by their smallest y.
DepthSortList gLightingDepthSortList;

void DepthSortList::endPolygon()
{
    if (mPolyList.empty())
        return;
    // Edge-on polygons go as well as those turned away: a normal y of -0.02 is dropped here, while
    // -0.5 goes on to clipping.
    if (mPolyList.last().plane.y >= -0.05f)
    {
        dropOpenPolygon();
        return;
    }
    const std::uint32_t count = mPolyList.size();
    ClippedPolyList::endPolygon();
    // The base call may drop the polygon it closes. An unchanged size means it is still the last
    // one, at count - 1.
    if (mPolyList.size() != count)
        return;
    mPolyExtentsList.push_back(computeExtent(mPolyList.last()));
    mPolyIndexList.push_back(count - 1);
}

bool DepthSortList::getProjection(MatrixF& matrix, Box3F& box) const
{
    matrix = mMatrix;
    matrix.inverse();
    box.minExtents.set(-mExtent.x, 0.0f, -mExtent.z);
    box.maxExtents.set(mExtent.x, 2.0f * mExtent.y, mExtent.z);
    return true;
}

PolygonExtent DepthSortList::computeExtent(const ListPolygon& poly) const
{
    PolygonExtent e;
    if (poly.vertexCount == 0 || poly.vertexStart + poly.vertexCount > mIndexList.size())
        return e;
    const Point3F& first = mVertexList[mIndexList[poly.vertexStart]].point;
    e.minX = e.maxX = first.x;
    e.minY = e.maxY = first.y;
    e.minZ = e.maxZ = first.z;
    for (std::uint32_t i = 1; i < poly.vertexCount; ++i)
    {
        const Point3F& p = mVertexList[mIndexList[poly.vertexStart + i]].point;
        if (p.x < e.minX)
            e.minX = p.x;
        else if (p.x > e.maxX)
            e.maxX = p.x;
        if (p.y < e.minY)
            e.minY = p.y;
        else if (p.y > e.maxY)
            e.maxY = p.y;
        if (p.z < e.minZ)
            e.minZ = p.z;
        else if (p.z > e.maxZ)
            e.maxZ = p.z;
    }
    return e;
}

int DepthSortList::compareByMinY(std::uint32_t a, std::uint32_t b) const
{
    // Both numbers index the extents list, not mPolyList; one out of range compares as equal.
    if (a >= mPolyExtentsList.size() || b >= mPolyExtentsList.size())
        return 0;
    const float ya = mPolyExtentsList[a].minY;
    const float yb = mPolyExtentsList[b].minY;
    return ya < yb ? -1 : (ya > yb ? 1 : 0);
}
