// Clipping by outside masks computed once per point: a polygon wholly inside
// or outside a plane costs one OR pass; only straddled planes are clipped,
// appending to the same index list.
#include "collision/clippedPolyList.h"

#include <algorithm>

#include "core/log/log.h"

// Collects polygons in list space and cuts them to the region behind the clip planes. Clip planes
// must be in place before points are added, because addPointAndNormal fixes a vertex's outside
// mask once, and endPolygon decides from those masks alone whether to keep, drop or clip. A
// polygon runs from beginPolygon through its plane and vertices to endPolygon, which also applies
// the facing filter. Vertices and normals are parallel lists and must grow and shrink together.
// The post-processing methods work on closed polygons.
std::uint8_t gPolyFlagSwitch = 1;

namespace
{

bool isNearZero(const Point3F& n)
{
    // Compares squares, so a component passes up to about 0.01 either way: 0.005 passes, 0.02
    // gives 0.0004 and fails.
    return n.x * n.x <= 0.0001f && n.y * n.y <= 0.0001f && n.z * n.z <= 0.0001f;
}
} // namespace

ClippedPolyList::ClippedPolyList()
{
    mIndexList.reserve(128);
}

bool ClippedPolyList::addClipPlane(const Plane3F& plane)
{
    // The limit keeps 1u << i in addPointAndNormal defined, since shifting a 32-bit value by 32 or
    // more is not.
    if (mPlaneList.size() >= MaxClipPlanes)
    {
        Log::errorLine("ClippedPolyList::addClipPlane - at most %u clip planes; plane refused",
                       MaxClipPlanes);
        return false;
    }
    mPlaneList.push_back(plane);
    return true;
}

std::uint32_t ClippedPolyList::addPoint(const Point3F& p)
{
    return addPointAndNormal(p, Point3F(0.0f, 0.0f, 0.0f));
}

std::uint32_t ClippedPolyList::addPointAndNormal(const Point3F& p, const Point3F& normal)
{
    MaskedVertex v;
    v.point = toListSpace(p);
    // A set bit i means the point is in front of clip plane i; a point exactly on the plane counts
    // as inside. The test uses the transformed point because the clip planes are in list space.
    for (std::uint32_t i = 0; i < mPlaneList.size(); ++i)
        if (mPlaneList[i].distToPlane(v.point) > 0.0f)
            v.mask |= 1u << i;
    mVertexList.push_back(v);
    // A near zero normal stands for "none given" and is stored as it came, so averageVertexNormals
    // can still recognise it.
    mNormalList.push_back(isNearZero(normal) ? normal : rotateNormal(normal));
    return mVertexList.size() - 1;
}

std::uint32_t ClippedPolyList::addPlane(const Plane3F& plane)
{
    mPolyPlaneList.push_back(toListSpace(plane));
    return mPolyPlaneList.size() - 1;
}

void ClippedPolyList::beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey)
{
    ListPolygon poly;
    poly.object = mCurrObject;
    poly.material = material;
    poly.vertexStart = mIndexList.size();
    poly.surfaceKey = surfaceKey;
    poly.polyFlags = gPolyFlagSwitch ? 1u : 0u;
    mPolyList.push_back(poly);
}

void ClippedPolyList::setPolygonPlane(std::uint32_t planeIndex)
{
    if (mPolyList.empty() ||
        !checkIndex(planeIndex, mPolyPlaneList.size(), "ClippedPolyList::setPolygonPlane - bad plane"))
        return;
    mPolyList.last().plane = mPolyPlaneList[planeIndex];
}

void ClippedPolyList::setPolygonPlane(const Plane3F& plane)
{
    if (!mPolyList.empty())
        mPolyList.last().plane = toListSpace(plane);
}

void ClippedPolyList::setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    const std::uint32_t n = mVertexList.size();
    if (mPolyList.empty() || !checkIndex(i1, n, "ClippedPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i2, n, "ClippedPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i3, n, "ClippedPolyList::setPolygonPlane - bad vertex"))
        return;
    // The stored vertices are already in list space, so the plane needs no transform, unlike the
    // overload that takes a plane.
    planeFromPoints(mPolyList.last().plane, mVertexList[i1].point, mVertexList[i2].point,
                    mVertexList[i3].point);
}

void ClippedPolyList::addVertex(std::uint32_t vertexIndex)
{
    if (checkIndex(vertexIndex, mVertexList.size(), "ClippedPolyList::addVertex - bad vertex"))
        mIndexList.push_back(vertexIndex);
}

const Plane3F& ClippedPolyList::getPlane(std::uint32_t planeIndex) const
{
    if (!checkIndex(planeIndex, mPolyPlaneList.size(), "ClippedPolyList::getPlane - bad plane"))
        return noPlane();
    return mPolyPlaneList[planeIndex];
}

void ClippedPolyList::dropOpenPolygon()
{
    // The start index lives in the record, so the index list is cut before the record goes. The
    // vertices stay until removeUnusedPoints or clear.
    mIndexList.setSize(mPolyList.last().vertexStart);
    mPolyList.pop_back();
}

void ClippedPolyList::endPolygon()
{
    if (mPolyList.empty())
        return;
    ListPolygon& poly = mPolyList.last();
    // The plane has to be set by now. With a filter normal of (0, 0, 1) and a cosine of 0.5, a
    // floor scores 1 and stays while a wall scores 0 and is dropped.
    if (mNormalCos > mDot(mNormal, poly.plane.getNormal()))
    {
        dropOpenPolygon();
        return;
    }

    std::uint32_t start = poly.vertexStart;
    std::uint32_t end = mIndexList.size();
    std::uint32_t outside = 0;
    std::uint32_t inside = 0;
    for (std::uint32_t i = start; i < end; ++i)
    {
        const std::uint32_t mask = mVertexList[mIndexList[i]].mask;
        outside |= mask;
        inside |= ~mask;
    }
    if (outside == 0)
    {
        poly.vertexCount = end - start;
        return;
    }
    // A bit in outside but not in inside is a plane with the whole polygon in front of it. Masks
    // 01, 01 and 11 give outside 11 and no inside bit 0, so plane 0 rejects the polygon; bits in
    // both are the straddled planes.
    if (outside & ~inside)
    {
        dropOpenPolygon();
        return;
    }

    const auto interpolateNormal = [&](std::uint32_t prevIndex, std::uint32_t curIndex, float t)
    {
        // Blended into a local before the push, because growing the list may move the two normals
        // being read. One normal is appended per call to stay level with the vertices the clipper
        // adds.
        Point3F normal = mNormalList[prevIndex] * (1.0f - t) + mNormalList[curIndex] * t;
        normal.normalizeSafe();
        mNormalList.push_back(normal);
    };
    if (!clipByStraddledPlanes(mPlaneList, mVertexList, mIndexList, outside & inside, LaterPlanes::First, start,
                               end, interpolateNormal))
    {
        dropOpenPolygon();
        return;
    }

    poly.vertexCount = end - start;
    // Moves the clipped run down over the original one: a polygon at 10 to 13 that came back as
    // five indices at 14 to 18 ends at 10 to 14, and the list is cut to 15.
    for (std::uint32_t i = 0; i < poly.vertexCount; ++i)
        mIndexList[poly.vertexStart + i] = mIndexList[start + i];
    mIndexList.setSize(poly.vertexStart + poly.vertexCount);
}

void ClippedPolyList::clear()
{
    mPolyList.setSize(0);
    mVertexList.setSize(0);
    mIndexList.setSize(0);
    mPolyPlaneList.setSize(0);
    mNormalList.setSize(0);
}

void ClippedPolyList::removeUnusedPoints()
{
    const std::uint32_t count = mVertexList.size();
    // Serves first as a used flag, then as the new number. With four vertices and indices 1, 3, 3
    // the flags are 0, 1, 0, 1; vertex 1 becomes 0 and vertex 3 becomes 1, giving 0, 1, 1. Indices
    // handed out by addPoint earlier may no longer fit.
    Vector<std::uint32_t> remap(count);
    for (std::uint32_t index : mIndexList)
        if (index < count)
            remap[index] = 1;
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!remap[i])
            continue;
        remap[i] = next;
        mVertexList[next] = mVertexList[i];
        mNormalList[next] = mNormalList[i];
        ++next;
    }
    for (std::uint32_t& index : mIndexList)
        if (index < count)
            index = remap[index];
    mVertexList.setSize(next);
    mNormalList.setSize(next);
}

void ClippedPolyList::fanTriangulate()
{
    mTempPolyList = mPolyList;
    mTempIndexList = mIndexList;
    mPolyList.setSize(0);
    mIndexList.setSize(0);
    for (const ListPolygon& poly : mTempPolyList)
    {
        // Written as j + 2 < count because count - 2 would wrap for unsigned counts below 2. A
        // quad a b c d gives a b c and a c d; polygons under three vertices vanish.
        for (std::uint32_t j = 0; j + 2 < poly.vertexCount; ++j)
        {
            ListPolygon tri = poly;
            tri.vertexStart = mIndexList.size();
            tri.vertexCount = 3;
            mPolyList.push_back(tri);
            mIndexList.push_back(mTempIndexList[poly.vertexStart]);
            mIndexList.push_back(mTempIndexList[poly.vertexStart + j + 1]);
            mIndexList.push_back(mTempIndexList[poly.vertexStart + j + 2]);
        }
    }
}

void ClippedPolyList::averageVertexNormals()
{
    const std::uint32_t count = mVertexList.size();
    Vector<Point3F> sums(count);
    Vector<std::uint32_t> uses(count);
    for (const ListPolygon& poly : mPolyList)
        for (std::uint32_t j = poly.vertexStart;
             j < poly.vertexStart + poly.vertexCount && j < mIndexList.size(); ++j)
        {
            const std::uint32_t v = mIndexList[j];
            if (v >= count)
                continue;
            // Counts once per index, so running this after fanTriangulate weights a quad's first
            // and third corners twice.
            sums[v] += poly.plane.getNormal();
            ++uses[v];
        }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!isNearZero(mNormalList[i]))
            continue;
        mNormalList[i] = uses[i] ? sums[i] / float(uses[i]) : Point3F(0.0f, 0.0f, 0.0f);
    }
}
