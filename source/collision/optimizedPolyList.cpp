// Welding inserts and the conversion to a polyhedron.
#include "collision/optimizedPolyList.h"

#include <cmath>
#include <utility>

#include "core/log/log.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"

namespace
{
// Collects polygons into shared, welded tables and can turn them into a polyhedron with planes and
// edges. Between beginPolygon and endPolygon, vertices go to the end of mIndexList, and the
// polygon records only its start and count there. An entry of mIndexList names a vertex key, and
// the key names a point, normal and two texture coordinates, so reaching a position takes two
// lookups. Points and planes are stored in list space. toPolyhedron only reads these tables, and
// expects polygons that have been ended and given a plane.
constexpr float WeldTolerance = 0.0001f;

bool near(float a, float b)
{
    return std::fabs(a - b) < WeldTolerance;
}
bool near(const Point3F& a, const Point3F& b)
{
    return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}
bool near(const Point2F& a, const Point2F& b)
{
    return near(a.x, b.x) && near(a.y, b.y);
}
bool near(const Plane3F& a, const Plane3F& b)
{
    return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) && near(a.d, b.d);
}

// The first near entry wins and is kept unchanged, so the result depends on insertion order. With
// 1.0 stored, 1.00005 returns its index while 1.0002 is added. From 2048 upwards neighbouring
// floats are more than the tolerance apart, so only equal values weld there. A NaN component
// matches nothing and adds an entry each time.
template <class T>
std::uint32_t weld(Vector<T>& values, const T& value)
{
    for (std::uint32_t i = 0; i < values.size(); ++i)
        if (near(values[i], value))
            return i;
    values.push_back(value);
    return values.size() - 1;
}

Material* materialOf(BaseMatInstance* instance)
{
    return dynamic_cast<Material*>(instance->getMaterial());
}
} // namespace

OptimizedPolyList::OptimizedPolyList()
{
    mIndexList.reserve(100);
}

std::uint32_t OptimizedPolyList::insertPoint(const Point3F& point)
{
    return weld(mPoints, toListSpace(point));
}

std::uint32_t OptimizedPolyList::insertNormal(const Point3F& normal)
{
    return weld(mNormals, rotateNormal(normal));
}

std::uint32_t OptimizedPolyList::insertUV0(const Point2F& uv)
{
    return weld(mUV0s, uv);
}

std::uint32_t OptimizedPolyList::insertUV1(const Point2F& uv)
{
    return weld(mUV1s, uv);
}

std::uint32_t OptimizedPolyList::insertPlane(const Plane3F& plane)
{
    return weldPlane(toListSpace(plane));
}

// Takes a plane already in list space. Going through insertPlane instead would apply the list
// transform a second time.
std::uint32_t OptimizedPolyList::weldPlane(const Plane3F& listPlane)
{
    return weld(mPlaneList, listPlane);
}

std::int32_t OptimizedPolyList::insertMaterial(BaseMatInstance* material)
{
    if (!material)
        return -1;
    Material* definition = materialOf(material);
    for (std::uint32_t i = 0; i < mMaterialList.size(); ++i)
    {
        BaseMatInstance* stored = mMaterialList[i];
        if (stored == material)
            return std::int32_t(i);
        // An instance whose material is not a Material has a null definition and can match by
        // pointer only; without the null test, all such instances would share one index.
        if (definition && materialOf(stored) == definition)
            return std::int32_t(i);
    }
    mMaterialList.push_back(material);
    return std::int32_t(mMaterialList.size() - 1);
}

// The components are welded first, so the keys can be compared exactly. A point used with two
// normals gives two vertices that share one vertIdx.
std::uint32_t OptimizedPolyList::insertVertex(const Point3F& point, const Point3F& normal, const Point2F& uv0,
                                              const Point2F& uv1)
{
    VertexKey key;
    key.vertIdx = std::int32_t(insertPoint(point));
    key.normalIdx = std::int32_t(insertNormal(normal));
    key.uv0Idx = std::int32_t(insertUV0(uv0));
    key.uv1Idx = std::int32_t(insertUV1(uv1));
    for (std::uint32_t i = 0; i < mVertexList.size(); ++i)
        if (mVertexList[i] == key)
            return i;
    mVertexList.push_back(key);
    return mVertexList.size() - 1;
}

void OptimizedPolyList::addFullVertex(const Point3F& point, const Point3F& normal, const Point2F& uv0,
                                      const Point2F& uv1)
{
    mIndexList.push_back(insertVertex(point, normal, uv0, uv1));
}

// Returns an index into mVertexList, not mPoints; addVertex and the three-index setPolygonPlane
// expect the same kind. The fixed normal and texture coordinates let repeated points weld into one
// vertex.
std::uint32_t OptimizedPolyList::addPoint(const Point3F& p)
{
    return insertVertex(p, Point3F(0.0f, 0.0f, 1.0f), Point2F(0.0f, 0.0f), Point2F(0.0f, 0.0f));
}

std::uint32_t OptimizedPolyList::addPlane(const Plane3F& plane)
{
    return insertPlane(plane);
}

// The polygon's plane stays -1 until a setPolygonPlane call, and its count stays 0 until
// endPolygon. Polygons cannot be nested, because the setters and endPolygon work on the last one.
void OptimizedPolyList::beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey)
{
    IndexedPolygon poly;
    poly.material = insertMaterial(material);
    poly.vertexStart = mIndexList.size();
    poly.surfaceKey = surfaceKey;
    poly.object = mCurrObject;
    mPolyList.push_back(poly);
}

void OptimizedPolyList::beginKindTwoPolygon(BaseMatInstance* material, std::uint32_t surfaceKey)
{
    beginPolygon(material, surfaceKey);
    mPolyList.last().kind = 2;
}

void OptimizedPolyList::setPolygonPlane(std::uint32_t planeIndex)
{
    if (mPolyList.empty() ||
        !checkIndex(planeIndex, mPlaneList.size(), "OptimizedPolyList::setPolygonPlane - bad plane"))
        return;
    mPolyList.last().plane = std::int32_t(planeIndex);
}

void OptimizedPolyList::setPolygonPlane(const Plane3F& plane)
{
    if (!mPolyList.empty())
        mPolyList.last().plane = std::int32_t(addPlane(plane));
}

void OptimizedPolyList::setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3)
{
    const std::uint32_t n = mVertexList.size();
    if (mPolyList.empty() || !checkIndex(i1, n, "OptimizedPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i2, n, "OptimizedPolyList::setPolygonPlane - bad vertex") ||
        !checkIndex(i3, n, "OptimizedPolyList::setPolygonPlane - bad vertex"))
        return;
    Plane3F plane;
    planeFromPoints(plane, mPoints[mVertexList[i1].vertIdx], mPoints[mVertexList[i2].vertIdx],
                    mPoints[mVertexList[i3].vertIdx]);
    // The points come from mPoints and are in list space, so the plane is too.
    mPolyList.last().plane = std::int32_t(weldPlane(plane));
}

void OptimizedPolyList::addVertex(std::uint32_t vertexIndex)
{
    if (checkIndex(vertexIndex, mVertexList.size(), "OptimizedPolyList::addVertex - bad vertex"))
        mIndexList.push_back(vertexIndex);
}

void OptimizedPolyList::endPolygon()
{
    if (mPolyList.empty())
        return;
    IndexedPolygon& poly = mPolyList.last();
    // Counts everything appended since beginPolygon: a start of 6 and a list size of 12 give 6
    // indices, or two triangles.
    poly.vertexCount = mIndexList.size() - poly.vertexStart;
}

const Plane3F& OptimizedPolyList::getPlane(std::uint32_t planeIndex) const
{
    if (!checkIndex(planeIndex, mPlaneList.size(), "OptimizedPolyList::getPlane - bad plane"))
        return noPlane();
    return mPlaneList[planeIndex];
}

void OptimizedPolyList::toPolyhedron(PolyhedronImpl& out) const
{
    out.clear();

    // Maps indices of mPoints to indices in the output. The outline and edge matching below
    // compare these indices and not positions, so points that coincide must end up with the same
    // one.
    Vector<std::uint32_t> pointMap(mPoints.size());
    for (std::uint32_t i = 0; i < mPoints.size(); ++i)
    {
        std::int32_t found = -1;
        for (std::uint32_t j = 0; j < out.mPointList.size(); ++j)
            if (near(out.mPointList[j], mPoints[i]))
                found = std::int32_t(j);
        if (found < 0)
        {
            out.mPointList.push_back(mPoints[i]);
            found = std::int32_t(out.mPointList.size() - 1);
        }
        pointMap[i] = std::uint32_t(found);
    }

    struct Segment
    {
        std::uint32_t a, b;
    };
    Vector<Segment> outline;
    Vector<std::uint32_t> loop;
    for (std::uint32_t p = 0; p < mPolyList.size(); ++p)
    {
        const IndexedPolygon& poly = mPolyList[p];
        if (poly.plane < 0 || std::uint32_t(poly.plane) >= mPlaneList.size())
        {
            Log::warnLine("OptimizedPolyList::toPolyhedron - polygon %u has no plane; skipped", p);
            continue;
        }
        const bool triangles = poly.kind <= 2;
        if (triangles &&
            (poly.vertexCount % 3 != 0 || poly.vertexStart + poly.vertexCount > mIndexList.size()))
        {
            Log::warnLine(
                "OptimizedPolyList::toPolyhedron - polygon %u does not hold whole triangles; skipped", p);
            continue;
        }

        // Kept as the polygon faces, outward: the swept and convex tests read a
        // polyhedron's planes that way, and negated ones put its inside out.
        const Plane3F& plane = mPlaneList[std::uint32_t(poly.plane)];
        out.mPlaneList.push_back(plane);
        // Skipped polygons add no plane, so the face number can be lower than p.
        const std::uint32_t face = out.mPlaneList.size() - 1;
        if (!triangles)
            continue;

        outline.setSize(0);
        // Each triangle side is added to the outline, or removes its twin if that is already
        // there, so sides between two triangles cancel. Triangles 0,1,2 and 0,2,3 first give 0-1,
        // 1-2, 2-0; then 0-2 removes 2-0, and 2-3 and 3-0 are added, leaving the four sides of the
        // quad.
        for (std::uint32_t t = 0; t < poly.vertexCount; t += 3)
        {
            std::uint32_t corner[3];
            for (std::uint32_t k = 0; k < 3; ++k)
                corner[k] =
                    pointMap[std::uint32_t(mVertexList[mIndexList[poly.vertexStart + t + k]].vertIdx)];
            for (std::uint32_t k = 0; k < 3; ++k)
            {
                const std::uint32_t a = corner[k];
                const std::uint32_t b = corner[(k + 1) % 3];
                bool shared = false;
                for (std::uint32_t e = 0; e < outline.size(); ++e)
                    if ((outline[e].a == a && outline[e].b == b) || (outline[e].a == b && outline[e].b == a))
                    {
                        outline.erase(e);
                        shared = true;
                        break;
                    }
                if (!shared)
                    outline.push_back(Segment{a, b});
            }
        }
        // A polygon with no indices ends here, with its plane kept but no edges.
        if (outline.empty())
            continue;

        loop.setSize(0);
        // Chains the segments head to tail, starting from the first: 0-1, 1-2, 2-3, 3-0 gives the
        // loop 0, 1, 2, 3. This relies on the triangles of a polygon sharing one winding and on
        // their outline being a single closed loop.
        std::uint32_t current = 0;
        for (std::uint32_t n = 0; n < outline.size(); ++n)
        {
            loop.push_back(outline[current].a);
            for (std::uint32_t e = 0; e < outline.size(); ++e)
                if (e != current && outline[e].a == outline[current].b)
                {
                    current = e;
                    break;
                }
        }
        // The winding the polygon was given decides nothing: the loop's own
        // turn about the outward normal does.
        const std::uint32_t m = loop.size();
        // The summed cross products give a vector along the loop's normal, twice its area long,
        // wherever the origin lies. For the unit square (0,0), (1,0), (1,1), (0,1) at z 0 the sum
        // is (0,0,2); against the normal (0,0,1) that is positive, so the loop is
        // counterclockwise.
        Point3F turn(0.0f, 0.0f, 0.0f);
        for (std::uint32_t j = 0; j < m; ++j)
            turn += mCross(out.mPointList[loop[j]], out.mPointList[loop[(j + 1) % m]]);
        const bool counterClockwise = mDot(turn, plane.getNormal()) > 0.0f;
        // Walks the loop backwards to get clockwise edges: for four corners 0-3, 3-2, 2-1, 1-0.
        // The modulo wraps the first step round to corner 0. A loop that was clockwise already
        // gets each edge turned back by the swap.
        for (std::uint32_t j = m; j >= 1; --j)
        {
            PolyhedronEdge edge;
            edge.face[0] = face;
            // A placeholder until the merge below finds the neighbouring face; an edge without a
            // partner keeps it.
            edge.face[1] = 0;
            edge.vertex[0] = loop[j % m];
            edge.vertex[1] = loop[j - 1];
            if (!counterClockwise)
                std::swap(edge.vertex[0], edge.vertex[1]);
            out.mEdgeList.push_back(edge);
        }
    }

    // Each side shared by two faces was added once by each. The earlier edge keeps its direction
    // and takes the later one's face as its second, and the later one is removed, so the 24 sides
    // of a cube become 12 edges. Either direction matches, since neighbouring faces run along a
    // shared side in opposite ways.
    for (std::uint32_t e = 0; e < out.mEdgeList.size(); ++e)
    {
        PolyhedronEdge& edge = out.mEdgeList[e];
        for (std::uint32_t later = e + 1; later < out.mEdgeList.size(); ++later)
        {
            const PolyhedronEdge& other = out.mEdgeList[later];
            if ((other.vertex[0] == edge.vertex[0] && other.vertex[1] == edge.vertex[1]) ||
                (other.vertex[0] == edge.vertex[1] && other.vertex[1] == edge.vertex[0]))
            {
                edge.face[1] = other.face[0];
                out.mEdgeList.erase(later);
                break;
            }
        }
    }
}
