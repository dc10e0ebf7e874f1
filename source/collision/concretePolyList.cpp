// The list that stores what it is given.
#include "collision/concretePolyList.h"

#include "gfx/gfxDevice.h"
#include "gfx/immediatePrim.h"

// Stores polygons unclipped and unfiltered, with points and planes moved to list space as they are
// added. A polygon is opened by beginPolygon, filled by addVertex with indices from addPoint, and
// given its vertex count by endPolygon. Its indices form one run in the shared index list, so
// polygons must be built one after another. render and triangulate read those runs afterwards.
ConcretePolyList::ConcretePolyList()
{
    mIndexList.reserve(100);
}

std::uint32_t ConcretePolyList::addPoint(const Point3F& p)
{
    mVertexList.push_back(toListSpace(p));
    return mVertexList.size() - 1;
}

std::uint32_t ConcretePolyList::addPlane(const Plane3F& plane)
{
    mPlaneList.push_back(toListSpace(plane));
    return mPlaneList.size() - 1;
}

void ConcretePolyList::beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey)
{
    ListPolygon poly;
    poly.object = mCurrObject;
    poly.material = material;
    poly.vertexStart = mIndexList.size();
    poly.surfaceKey = surfaceKey;
    mPolyList.push_back(poly);
}

void ConcretePolyList::setPolygonPlane(std::uint32_t planeIndex)
{
    // The plane was transformed when addPlane stored it, so it is copied here unchanged. A bad
    // index, or no polygon begun, leaves things as they were.
    if (mPolyList.empty() ||
        !checkIndex(planeIndex, mPlaneList.size(), "ConcretePolyList::setPolygonPlane - bad plane"))
        return;
    mPolyList.last().plane = mPlaneList[planeIndex];
}

void ConcretePolyList::setPolygonPlane(const Plane3F& plane)
{
    if (!mPolyList.empty())
        mPolyList.last().plane = toListSpace(plane);
}

void ConcretePolyList::setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    const std::uint32_t n = mVertexList.size();
    if (mPolyList.empty() || !checkIndex(i1, n, "ConcretePolyList::setPolygonPlane - bad point") ||
        !checkIndex(i2, n, "ConcretePolyList::setPolygonPlane - bad point") ||
        !checkIndex(i3, n, "ConcretePolyList::setPolygonPlane - bad point"))
        return;
    // Works from stored list-space points, so the three points must be added before this call,
    // though they need not be vertices of the polygon.
    planeFromPoints(mPolyList.last().plane, mVertexList[i1], mVertexList[i2], mVertexList[i3]);
}

void ConcretePolyList::addVertex(std::uint32_t pointIndex)
{
    // A refused index is left out and the polygon carries on with one vertex fewer.
    if (checkIndex(pointIndex, mVertexList.size(), "ConcretePolyList::addVertex - bad point"))
        mIndexList.push_back(pointIndex);
}

void ConcretePolyList::endPolygon()
{
    if (mPolyList.empty())
        return;
    ListPolygon& poly = mPolyList.last();
    // The count is whatever was appended since beginPolygon, so an empty polygon stays in the list
    // with a count of 0.
    poly.vertexCount = mIndexList.size() - poly.vertexStart;
}

const Plane3F& ConcretePolyList::getPlane(std::uint32_t planeIndex) const
{
    if (!checkIndex(planeIndex, mPlaneList.size(), "ConcretePolyList::getPlane - bad plane"))
        return noPlane();
    return mPlaneList[planeIndex];
}

void ConcretePolyList::clear()
{
    mPolyList.setSize(0);
    mVertexList.setSize(0);
    mIndexList.setSize(0);
    mPlaneList.setSize(0);
}

void ConcretePolyList::render() const
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXStateBlockSpec spec;
    spec.setCulling(GFXCullNone);
    spec.setDepth(false, false);
    const GFXStateBlockRef block = device->acquireStateBlock(spec);
    device->setStateBlock(block);

    ImmediatePrim::color(ColorI(255, 0, 255, 255));
    for (const ListPolygon& poly : mPolyList)
    {
        // An empty polygon has no first vertex, which the closing point below would read.
        if (poly.vertexCount == 0)
            continue;
        // One extra vertex repeats the first to close the strip: a quad sends five.
        ImmediatePrim::begin(GFXLineStrip, poly.vertexCount + 1);
        for (std::uint32_t i = 0; i < poly.vertexCount; ++i)
            ImmediatePrim::vertex3fv(mVertexList[mIndexList[poly.vertexStart + i]]);
        ImmediatePrim::vertex3fv(mVertexList[mIndexList[poly.vertexStart]]);
        ImmediatePrim::end();
    }
}

void ConcretePolyList::triangulate()
{
    Vector<ListPolygon> polys;
    Vector<std::uint32_t> indices;
    for (const ListPolygon& poly : mPolyList)
    {
        // Adding 2 on the left avoids unsigned wrap for counts of 0 and 1. A pentagon gives j = 0,
        // 1, 2 and so the triangles 0 1 2, 0 2 3 and 0 3 4, each with a copy of the polygon's
        // plane, material and key.
        for (std::uint32_t j = 0; j + 2 < poly.vertexCount; ++j)
        {
            ListPolygon tri = poly;
            tri.vertexStart = indices.size();
            tri.vertexCount = 3;
            polys.push_back(tri);
            indices.push_back(mIndexList[poly.vertexStart]);
            indices.push_back(mIndexList[poly.vertexStart + j + 1]);
            indices.push_back(mIndexList[poly.vertexStart + j + 2]);
        }
    }
    // Replaced only after the loop, which still reads the old polygons and indices.
    mPolyList = std::move(polys);
    mIndexList = std::move(indices);
}
