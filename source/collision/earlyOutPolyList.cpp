// The early-out list: the same mask clipping as ClippedPolyList, without
// normals, ending all work at the first hit.
#include "collision/earlyOutPolyList.h"

#include "core/log/log.h"

// Classifies points and polygons against the clip planes and sets mEarlyOut as soon as one proves
// to reach inside. addPoint gives each vertex a mask with one bit per plane it lies outside of,
// and endPolygon combines the masks to accept, reject or clip the polygon. Once the flag is set,
// further points and polygons are ignored until clear resets it. The clip planes must be in place
// before the points, because addPoint tests only the planes present at that moment.
EarlyOutPolyList::EarlyOutPolyList()
{
    mIndexList.reserve(100);
}

bool EarlyOutPolyList::addClipPlane(const Plane3F& plane)
{
    // addPoint builds its masks with 1u << i, which has no bit for a plane numbered 32 or higher.
    if (mPlaneList.size() >= MaxClipPlanes)
    {
        Log::errorLine("EarlyOutPolyList::addClipPlane - at most %u clip planes; plane refused",
                       MaxClipPlanes);
        return false;
    }
    mPlaneList.push_back(plane);
    return true;
}

void EarlyOutPolyList::clear()
{
    mEarlyOut = false;
    mPolyList.setSize(0);
    mVertexList.setSize(0);
    mIndexList.setSize(0);
    mPolyPlaneList.setSize(0);
}

std::uint32_t EarlyOutPolyList::addPoint(const Point3F& p)
{
    // The 0 is only a placeholder index: addVertex and setPolygonPlane ignore what they are given
    // once the flag is set.
    if (mEarlyOut)
        return 0;
    MaskedVertex v;
    v.point = toListSpace(p);
    for (std::uint32_t i = 0; i < mPlaneList.size(); ++i)
        if (mPlaneList[i].distToPlane(v.point) > 0.0f)
            v.mask |= 1u << i;
    // Being outside no plane means being inside the region, so a single point settles the answer
    // before any polygon is closed. A point exactly on a plane has distance 0 and counts as
    // inside.
    if (v.mask == 0)
        mEarlyOut = true;
    mVertexList.push_back(v);
    return mVertexList.size() - 1;
}

std::uint32_t EarlyOutPolyList::addPlane(const Plane3F& plane)
{
    // These are the polygons' own planes, numbered separately from the clip planes in mPlaneList.
    mPolyPlaneList.push_back(toListSpace(plane));
    return mPolyPlaneList.size() - 1;
}

void EarlyOutPolyList::beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey)
{
    if (mEarlyOut)
        return;
    ListPolygon poly;
    poly.object = mCurrObject;
    poly.material = material;
    poly.vertexStart = mIndexList.size();
    poly.surfaceKey = surfaceKey;
    mPolyList.push_back(poly);
}

void EarlyOutPolyList::setPolygonPlane(std::uint32_t planeIndex)
{
    if (mEarlyOut || mPolyList.empty() ||
        !checkIndex(planeIndex, mPolyPlaneList.size(), "EarlyOutPolyList::setPolygonPlane - bad plane"))
        return;
    mPolyList.last().plane = mPolyPlaneList[planeIndex];
}

void EarlyOutPolyList::setPolygonPlane(const Plane3F& plane)
{
    if (!mEarlyOut && !mPolyList.empty())
        mPolyList.last().plane = toListSpace(plane);
}

void EarlyOutPolyList::setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    const std::uint32_t n = mVertexList.size();
    if (mEarlyOut || mPolyList.empty() ||
        !checkIndex(i1, n, "EarlyOutPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i2, n, "EarlyOutPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i3, n, "EarlyOutPolyList::setPolygonPlane - bad vertex"))
        return;
    planeFromPoints(mPolyList.last().plane, mVertexList[i1].point, mVertexList[i2].point,
                    mVertexList[i3].point);
}

void EarlyOutPolyList::addVertex(std::uint32_t vertexIndex)
{
    if (!mEarlyOut && checkIndex(vertexIndex, mVertexList.size(), "EarlyOutPolyList::addVertex - bad vertex"))
        mIndexList.push_back(vertexIndex);
}

const Plane3F& EarlyOutPolyList::getPlane(std::uint32_t planeIndex) const
{
    if (!checkIndex(planeIndex, mPolyPlaneList.size(), "EarlyOutPolyList::getPlane - bad plane"))
        return noPlane();
    return mPolyPlaneList[planeIndex];
}

void EarlyOutPolyList::dropOpenPolygon()
{
    // Only the indices are cut back. The vertices stay, so numbers already handed out by addPoint
    // remain valid.
    mIndexList.setSize(mPolyList.last().vertexStart);
    mPolyList.pop_back();
}

void EarlyOutPolyList::endPolygon()
{
    if (mEarlyOut || mPolyList.empty())
        return;
    ListPolygon& poly = mPolyList.last();
    if (mDot(mNormal, poly.plane.getNormal()) > 0.0f)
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
        // Collects the planes some vertex is outside of and those some vertex is inside of. With
        // masks 01 and 11, outside is 11 and the low bits of inside are 10: both vertices are
        // beyond plane 0, so the polygon is rejected. Plane 1 alone would be straddled and need
        // clipping.
        const std::uint32_t mask = mVertexList[mIndexList[i]].mask;
        outside |= mask;
        inside |= ~mask;
    }
    if (outside == 0)
    {
        poly.vertexCount = end - start;
        mEarlyOut = true;
        return;
    }
    if (outside & ~inside)
    {
        dropOpenPolygon();
        return;
    }

    // A polygon can cross the region with all its vertices outside, so the masks cannot decide
    // here; only a piece left after clipping counts as a hit.
    if (!clipByStraddledPlanes(mPlaneList, mVertexList, mIndexList, outside & inside, LaterPlanes::First, start,
                               end, [](std::uint32_t, std::uint32_t, float) {}))
    {
        dropOpenPolygon();
        return;
    }

    // start and end now bound the clipped loop, which is moved down to the polygon's own start so
    // that the trim below can discard the indices left over from clipping.
    mEarlyOut = true;
    poly.vertexCount = end - start;
    for (std::uint32_t i = 0; i < poly.vertexCount; ++i)
        mIndexList[poly.vertexStart + i] = mIndexList[start + i];
    mIndexList.setSize(poly.vertexStart + poly.vertexCount);
}
