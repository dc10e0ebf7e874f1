// The mesh road as a solid: one thin convex per surface triangle for the
// convex collision system, its faces as polygons, rays against its
// triangles, and the editor's pick on the top surface.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "environment/meshRoad.h"
#include "environment/meshRoadHull.h"
#include "math/mathUtils.h"

namespace
{
using RoadHull::boxesOverlap;
using RoadHull::faceUsed;
using RoadHull::kFaceTriangles;

// Answers collision queries from the slices and segments of the last build, using the shared face
// table of RoadHull. collectConvexes wraps surface triangles near a box in thin MeshRoadConvex
// objects, which the road owns and the caller's working list references. addToPolyList emits the
// whole hull as polygons, and the ray queries test triangles or top quads directly. Convexes and
// polygons are in world space and so use identity transforms, while intersectRay receives its
// points in object space.
Box3F meshRoadPointsBox(const Point3F* points, std::uint32_t count)
{
    // Starts from the first point, so the result never includes a stray origin; count must be at
    // least 1.
    Box3F box(points[0], points[0]);
    for (std::uint32_t i = 1; i < count; ++i)
        box.extend(Box3F(points[i], points[i]));
    return box;
}
} // namespace

// ---- MeshRoadConvex ------------------------------------------------------------------

const MatrixF& MeshRoadConvex::getTransform() const
{
    // The vertices are already in world space, so a real transform would move them twice. It is
    // static because a reference is returned.
    static const MatrixF identity(true);
    return identity;
}

Box3F MeshRoadConvex::getWorldBox(const MatrixF& m, const Point3F& scale) const
{
    Box3F out = box;
    // Scale is applied before the matrix. With the identity of getTransform and a scale of 1 the
    // stored box comes back unchanged.
    for (int axis = 0; axis < 3; ++axis)
    {
        out.minExtents[axis] *= scale[axis];
        out.maxExtents[axis] *= scale[axis];
    }
    m.mul(out);
    return out;
}

Point3F MeshRoadConvex::support(const VectorF& v) const
{
    std::uint32_t best = 0;
    // Starting from vertex 0 gives a defined answer for a zero direction: no later product is
    // greater, so verts[0] is returned.
    float bestDot = mDot(verts[0], v);
    for (std::uint32_t i = 1; i < 4; ++i)
    {
        const float d = mDot(verts[i], v);
        if (d > bestDot)
        {
            bestDot = d;
            best = i;
        }
    }
    return verts[best];
}

void MeshRoadConvex::getFeatures(const MatrixF& m, const VectorF&, ContactFeatures* features)
{
    features->material = nullptr;
    features->object = road;
    // The lists may already hold features of other convexes, so indices are offset by the current
    // size. With 4 vertices present, this tetrahedron uses 4 to 7.
    const auto v = std::uint32_t(features->mVertexList.size());
    for (const Point3F& p : verts)
    {
        Point3F moved;
        m.mulP(p, moved);
        features->mVertexList.push_back(moved);
    }
    // The three sides of the surface triangle, then the three edges from the apex, v + 3.
    const std::uint32_t edges[6][2] = {{v, v + 1}, {v + 1, v + 2}, {v + 2, v},
                                       {v + 3, v}, {v + 3, v + 1}, {v + 3, v + 2}};
    for (const auto& e : edges)
    {
        ContactFeatures::FeatureEdge edge;
        edge.vertex[0] = e[0];
        edge.vertex[1] = e[1];
        features->mEdgeList.push_back(edge);
    }
    const std::uint32_t faces[4][3] = {
        {v + 2, v + 1, v}, {v + 1, v, v + 3}, {v + 2, v + 1, v + 3}, {v, v + 2, v + 3}};
    for (const auto& f : faces)
    {
        ContactFeatures::FeatureFace face;
        Plane3F plane;
        // Uses the vertices just pushed, which m has already moved, so the normal is in the same
        // space as they are.
        planeFromPoints(plane, features->mVertexList[f[0]], features->mVertexList[f[1]],
                        features->mVertexList[f[2]]);
        face.normal = plane.getNormal();
        face.vertex[0] = f[0];
        face.vertex[1] = f[1];
        face.vertex[2] = f[2];
        features->mFaceList.push_back(face);
    }
}

void MeshRoadConvex::getPolyList(AbstractPolyList* list)
{
    static const MatrixF identity(true);
    list->setTransform(&identity, Point3F(1.0f, 1.0f, 1.0f));
    list->setCurrentObject(road);
    // The points go in as verts 1, 2, 0, 3, so p + 2 means verts[0] and p + 3 the apex. The first
    // polygon below is thus the surface triangle, facing out of the road. The indices assume that
    // the list numbers the four points consecutively.
    const std::uint32_t p = list->addPoint(verts[1]);
    (void)list->addPoint(verts[2]);
    (void)list->addPoint(verts[0]);
    (void)list->addPoint(verts[3]);
    const std::uint32_t polygons[4][3] = {
        {p + 2, p + 1, p}, {p + 2, p + 1, p + 3}, {p + 3, p + 1, p}, {p + 2, p + 3, p}};
    for (const auto& polygon : polygons)
    {
        list->beginPolygon(nullptr, 0);
        for (std::uint32_t i : polygon)
            list->addVertex(i);
        list->setPolygonPlane(polygon[0], polygon[1], polygon[2]);
        list->endPolygon();
    }
}

// ---- The road's queries --------------------------------------------------------------

void MeshRoad::getTriangle(std::uint32_t k, std::uint32_t face, std::uint32_t t, Point3F out[3]) const
{
    // Nothing is range-checked: k must be below the segment count, face below 6 and t below 2.
    RoadHull::triangle(mSlices[mSegments[k].slice0], mSlices[mSegments[k].slice1], face, t, out);
}

void MeshRoad::collectConvexes(const Box3F& box, Convex* convex)
{
    if (mSlices.size() < 2 || !convex)
        return;
    // Convexes still on some working list survive, which is what the held test below relies on.
    // mLastConvexes is cleared along with this because it may point to convexes deleted here.
    mConvexList.deleteUnreferenced();
    mLastConvexes.clear();

    // The world transform takes the box into object space for the test against the object box.
    // With node 0 at x = 100, a box from 98 to 102 becomes -2 to 2.
    Box3F local = box;
    getWorldTransform().mul(local);
    const Point3F& scale = getScale();
    for (int axis = 0; axis < 3; ++axis)
    {
        local.minExtents[axis] /= scale[axis];
        local.maxExtents[axis] /= scale[axis];
    }
    if (!boxesOverlap(local, getObjBox()))
        return;

    WorkingListEntry& working = convex->getWorkingList();
    // Tells whether the caller already references this triangle, so repeated queries do not pile
    // up duplicates. The list is a ring, and the walk ends on returning to its head. The type is
    // checked before the cast because other kinds of convex can share the list.
    const auto held = [&](std::uint32_t k, std::uint32_t f, std::uint32_t t)
    {
        for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        {
            if (e->mConvex->getType() != MeshRoadConvex::MeshRoadConvexType)
                continue;
            const auto* c = static_cast<const MeshRoadConvex*>(e->mConvex);
            if (c->road == this && c->segmentIndex == std::int32_t(k) && c->faceIndex == std::int32_t(f) &&
                c->triangleIndex == std::int32_t(t))
                return true;
        }
        return false;
    };
    const std::uint32_t count = mSegments.size();
    for (std::uint32_t k = 0; k < count; ++k)
    {
        // Segment boxes are in world space, so the original box is compared here, not the local
        // one.
        if (!boxesOverlap(box, mSegments[k].worldBox))
            continue;
        for (std::uint32_t f = 0; f < 6; ++f)
        {
            if (!faceUsed(f, k, count))
                continue;
            for (std::uint32_t t = 0; t < 2; ++t)
            {
                if (held(k, f, t))
                    continue;
                Point3F tri[3];
                getTriangle(k, f, t, tri);
                Plane3F inward;
                // The table winds triangles to face out of the solid; reading the corners
                // backwards turns the normal inwards.
                planeFromPoints(inward, tri[2], tri[1], tri[0]);
                auto* made = new MeshRoadConvex();
                made->road = this;
                made->setObject(this);
                made->segmentIndex = std::int32_t(k);
                made->faceIndex = std::int32_t(f);
                made->triangleIndex = std::int32_t(t);
                made->verts[0] = tri[2];
                made->verts[1] = tri[1];
                made->verts[2] = tri[0];
                // The apex is the triangle's centre pushed 0.15 into the road. For corners
                // (0,0,0), (3,0,0), (0,3,0) on a top face it lies at (1,1,-0.15).
                made->verts[3] = (tri[0] + tri[1] + tri[2]) * 0.33333334f + inward.getNormal() * 0.15f;
                made->facePlane = inward;
                // Computed after the apex is set, so that the box encloses it too.
                made->box = meshRoadPointsBox(made->verts, 4);
                // The first link gives the road ownership; the second is the caller's reference
                // that keeps the convex through the next deleteUnreferenced.
                made->linkAfter(&mConvexList);
                convex->linkToWorkingList(made);
                // Only newly made convexes are listed; triangles the caller already held are
                // absent.
                mLastConvexes.push_back(made);
            }
        }
    }
}

bool MeshRoad::addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&)
{
    if (mSlices.size() < 2 || !list)
        return false;
    static const MatrixF identity(true);
    list->setTransform(&identity, Point3F(1.0f, 1.0f, 1.0f));
    list->setCurrentObject(this);
    const auto addCorners = [&](const MeshRoadSlice& s)
    {
        const std::uint32_t first = list->addPoint(s.leftTop);
        (void)list->addPoint(s.rightTop);
        (void)list->addPoint(s.leftBottom);
        (void)list->addPoint(s.rightBottom);
        return first;
    };
    const std::uint32_t count = mSegments.size();
    // Neighbouring segments share a slice, so the first slice is added once and then the far slice
    // of each segment. Three segments give 16 points.
    const std::uint32_t base = addCorners(mSlices[mSegments[0].slice0]);
    for (const MeshRoadSegment& segment : mSegments)
        (void)addCorners(mSlices[segment.slice1]);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        // Four corners per slice make the near corners a to a + 3 and the far ones a + 4 to a + 7,
        // matching the table's numbering. Segment 2 uses base + 8 to base + 15.
        const std::uint32_t a = base + 4 * k;
        for (std::uint32_t f = 0; f < 6; ++f)
        {
            if (!faceUsed(f, k, count))
                continue;
            for (const auto& tri : kFaceTriangles[f])
            {
                list->beginPolygon(nullptr, 0);
                for (std::uint32_t c : tri)
                    list->addVertex(a + c);
                list->setPolygonPlane(a + tri[0], a + tri[1], a + tri[2]);
                list->endPolygon();
            }
        }
    }
    return true;
}

bool MeshRoad::intersectRay(const Point3F& localStart, const Point3F& localEnd, RayHitInfo* info)
{
    if (mSegments.empty() || !info)
        return false;
    Point3F start, end;
    // The hull is in world space, so the ends are converted first; the point and normal reported
    // below are in world space as well.
    getTransform().mulP(localStart, start);
    getTransform().mulP(localEnd, end);

    float best = 1.0f;
    Point3F bestNormal(0.0f, 0.0f, 1.0f);
    const bool hit = RoadHull::intersectSegment(mSlices, mSegments, start, end, best, bestNormal);
    if (!hit)
        return false;
    info->object = this;
    info->t = best;
    // A line from z = 10 down to z = -10 that meets the top at z = 5 gives t = 0.25 and a point at
    // z = 5.
    info->point = start + (end - start) * best;
    info->normal = bestNormal;
    info->face = -1;
    // The top surface's instance is reported whichever face was hit; it is null on the server,
    // which makes no instances.
    info->material = mMatInst[Top].get();
    return true;
}

bool MeshRoad::collideBox(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    Con::warnLine("MeshRoad::collideBox() - not yet implemented!");
    return Parent::collideBox(start, end, info);
}

bool MeshRoad::collideRay(const Point3F& origin, const Point3F& direction, std::uint32_t* node,
                          Point3F* point) const
{
    // Takes a world-space ray. The box test reaches 2000 times direction, so a unit vector reaches
    // 2000 m. Either output pointer may be null, and both are left untouched on a miss.
    return RoadHull::pickTop(getWorldBox(), mSlices, origin, direction, node, point);
}
