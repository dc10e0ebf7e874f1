// Turning a river's nodes into slices every SegmentLength metres, the
// slices into closed segments, and the queries those segments answer:
// containment, coverage, flow, surface height, rays and polygons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "environment/meshRoadHull.h"
#include "environment/river.h"
#include "scene/sceneManager.h"
#include "util/catmullRom.h"

namespace
{
/// Unit length; a zero vector becomes straight up.
Point3F riverNormalised(const Point3F& v)
{
    const float length = std::sqrt(v.lenSquared());
    // The negated test sends a NaN length to straight up too, so the division below never sees
    // zero or NaN.
    if (!(length > 0.0f))
        return Point3F(0.0f, 0.0f, 1.0f);
    return v / length;
}

Box3F riverSliceBox(const RiverSlice& s)
{
    // The centre needs no place in the box: it lies midway between the two top corners, which are
    // both in it.
    Box3F box(s.leftTop, s.leftTop);
    for (const Point3F& p : {s.rightTop, s.leftBottom, s.rightBottom})
        box.extend(Box3F(p, p));
    return box;
}

/// The plane through three of the four corners, facing into a solid whose
/// centre is c: the corner nearest the centre (by whole squared metres) is
/// left out, and the other three keep their cyclic order.
Plane3F riverFacePlane(const Point3F* q[4], const Point3F& c)
{
    float d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = (*q[i] - c).lenSquared();
    int order[4] = {0, 1, 2, 3};
    std::stable_sort(order, order + 4,
                     [&](int a, int b)
                     {
                         const double diff = std::trunc(double(d[a]) - double(d[b]));
                         return diff > 0.0;
                     });
    // The sort puts the farthest corner first and treats differences below one as ties, which keep
    // their order. With squared distances 26, 26.4, 40 and 40 the order is 2, 3, 0, 1, so corner 1
    // is dropped and 0, 2 and 3 are kept. With four equal distances corner 3 goes.
    const int dropped = order[3];
    const Point3F* kept[3];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != dropped)
            kept[n++] = q[i];
    const Point3F& k = *kept[0];
    const Point3F& j = *kept[1];
    const Point3F& l = *kept[2];
    Plane3F plane;
    // The side the normal points to follows from the order of the corners, not from c, so callers
    // must list each face in the right direction. Three corners on one line give a zero cross
    // product and thus a normal straight up.
    plane.setPlaneFromPointNormal(j, riverNormalised(mCross(k - j, l - j)));
    return plane;
}

bool riverBoxesApart(const Box3F& a, const Box3F& b)
{
    return !RoadHull::boxesOverlap(a, b);
}
} // namespace

bool RiverSegment::containsPoint(const Point3F& p) const
{
    // The planes face inwards, so a negative distance is outside; a point 0.05 beyond a face still
    // counts as inside, one 0.2 beyond does not. With planeCount 0 every point would pass, so the
    // count must be set together with the planes.
    for (std::int32_t i = 0; i < planeCount; ++i)
        if (planes[i].distToPlane(p) < -0.1f)
            return false;
    return true;
}

// ---- The build -----------------------------------------------------------------------

void River::placeWorldBox(const Box3F& box)
{
    // The transform is a pure translation, so the object box is the world box moved back.
    const Point3F origin = getTransform().getPosition();
    // Should setObjBox come back through setTransform, the flag keeps that call from moving the
    // nodes and starting another build inside this one.
    mPlacing = true;
    // With the origin at (100, 50, 10), a world minimum of (90, 40, 8) becomes (-10, -10, -2).
    setObjBox(Box3F(box.minExtents - origin, box.maxExtents - origin));
    mPlacing = false;
    if (SceneManager* scene = getSceneManager())
        scene->notifyObjectChanged(this);
}

void River::placeFromSlices()
{
    if (mSlices.empty())
        return;
    Box3F world = riverSliceBox(mSlices[0]);
    for (const RiverSlice& s : mSlices)
        world.extend(riverSliceBox(s));
    placeWorldBox(world);
}

// Runs in three passes: the spline is sampled into a local list of slices, each slice gets its
// axes and corners from the direction to the next centre, and each neighbouring pair is closed
// into a segment. S slices give S - 1 segments. It expects the transform to be at the first node
// already, as regenerate leaves it.
void River::buildGeometry()
{
    const std::uint32_t count = mNodes.size();
    // One node has no span to sample, so the build ends before slices, segments or boxes are
    // touched.
    if (count < 2)
        return;

    CatmullRom<RiverNode> spline;
    spline.initialize(count, mNodes.address());

    const float segmentLength = usedSegmentLength();
    std::vector<RiverSlice> slices;
    // Every span keeps one slice of the budget for its node.
    std::uint64_t budget = std::max<std::uint64_t>(kMaxSlices, count + 1);
    for (std::uint32_t i = 1; i < count; ++i)
    {
        const float t0 = spline.getTime(i - 1);
        const float t1 = spline.getTime(i);
        const float length = spline.getLength(t0, t1);
        // A span of 25 m at 10 m per segment gives ceil(2.5) = 3 pieces. They are equal steps in
        // spline time, so their lengths in metres are only roughly equal.
        const double wanted = std::ceil(double(length) / double(segmentLength));
        const bool lastSpan = i + 1 == count;
        // Here count - i holds back one slice for each later span and one for the closing slice.
        // With two nodes the spare is 65536 - 1 - 1 = 65534.
        const std::uint64_t spare = budget - (count - i) - (lastSpan ? 1 : 0);
        // The limit is applied while the number is still a double, because converting one that
        // does not fit the integer is undefined. A zero or NaN length fails the test and gives one
        // piece.
        std::uint64_t n = wanted >= 1.0 ? std::uint64_t(std::min(wanted, double(kMaxSpanSlices))) : 1;
        if (n > spare)
        {
            Con::warnLine("River::buildGeometry - span %u would take %llu slices; it is cut into %llu", i - 1,
                          static_cast<unsigned long long>(n), static_cast<unsigned long long>(spare));
            // At least one piece must remain, since the step below divides by n.
            n = std::max<std::uint64_t>(spare, 1);
        }
        budget -= n;
        const float step = (t1 - t0) / float(n);
        // A span leaves its end node to the next span, so a shared node is sampled once. Only the
        // last span adds its end: 3 pieces there give 4 slices.
        const std::uint64_t samples = lastSpan ? n + 1 : n;
        for (std::uint64_t j = 0; j < samples; ++j)
        {
            const RiverNode v = spline.evaluate(t0 + float(j) * step);
            RiverSlice slice;
            slice.center = v.point;
            slice.width = v.width;
            slice.depth = v.depth;
            slice.normal = riverNormalised(v.normal);
            // The closing slice keeps the start of its span too: with three nodes it carries 1,
            // not 2.
            slice.parentNode = std::int32_t(i - 1);
            slices.push_back(slice);
        }
    }

    const std::size_t S = slices.size();
    for (std::size_t k = 0; k + 1 < S; ++k)
        slices[k].forward = riverNormalised(slices[k + 1].center - slices[k].center);
    // The last slice has no follower and takes the direction before it. S - 2 is valid because the
    // last span alone yields two slices or more.
    slices[S - 1].forward = slices[S - 2].forward;
    for (RiverSlice& s : slices)
    {
        // The node normal may lean along the flow, so up is derived again at right angles to it.
        // With forward (1, 0, 0) and normal (0.6, 0, 0.8), right becomes (0, -1, 0) and up (0, 0,
        // 1). The corners use this up, while normal keeps the interpolated value.
        s.right = riverNormalised(mCross(s.forward, s.normal));
        s.up = riverNormalised(mCross(s.right, s.forward));
        s.right = riverNormalised(mCross(s.forward, s.up));
        s.leftTop = s.center - s.right * (s.width * 0.5f);
        s.rightTop = s.center + s.right * (s.width * 0.5f);
        s.leftBottom = s.leftTop - s.up * s.depth;
        s.rightBottom = s.rightTop - s.up * s.depth;
    }
    mSlices.setSize(std::uint32_t(S));
    std::copy(slices.begin(), slices.end(), mSlices.begin());
    placeFromSlices();

    // Sized once: the vector grows in small blocks, so appending one by one
    // would copy a long river's segments over and over.
    mSegments.setSize(mSlices.size() - 1);
    for (std::uint32_t k = 0; k + 1 < mSlices.size(); ++k)
    {
        const RiverSlice& a = mSlices[k];
        const RiverSlice& b = mSlices[k + 1];
        RiverSegment& segment = mSegments[k];
        // Clears what an earlier build may have left in the element, so that the counts start from
        // zero again.
        segment = RiverSegment{};
        segment.slice0 = k;
        segment.slice1 = k + 1;
        segment.planeCount = 6;
        const Point3F* c[8];
        RoadHull::corners(a, b, c);
        Point3F centre(0.0f, 0.0f, 0.0f);
        for (const Point3F* p : c)
            centre += *p;
        centre /= 8.0f;
        // The rows follow the order of RiverSegment::Plane, as submergedFraction looks up Top by
        // its number. The corner order within a row makes riverFacePlane's normal point inwards;
        // reversing a row would turn its plane outwards and break the inside tests.
        const Point3F* faces[6][4] = {
            {&b.leftTop, &b.leftBottom, &a.leftBottom, &a.leftTop},
            {&a.rightBottom, &b.rightBottom, &b.rightTop, &a.rightTop},
            {&a.leftBottom, &a.rightBottom, &a.rightTop, &a.leftTop},
            {&b.rightBottom, &b.leftBottom, &b.leftTop, &b.rightTop},
            {&a.rightTop, &b.rightTop, &b.leftTop, &a.leftTop},
            {&a.rightBottom, &a.leftBottom, &b.leftBottom, &b.rightBottom},
        };
        for (int f = 0; f < 6; ++f)
            segment.planes[f] = riverFacePlane(faces[f], centre);
        segment.worldBox = Box3F(a.leftTop, a.leftTop);
        for (const Point3F* p : c)
            segment.worldBox.extend(Box3F(*p, *p));
    }
    // Comes last because the buffers are made from the finished slices and segments, and only
    // clients hold buffers.
    if (isClientObject())
        buildRenderBuffers();
}

// ---- Queries -------------------------------------------------------------------------

bool River::containsPoint(const Point3F& pos) const
{
    for (const RiverSegment& segment : mSegments)
        if (segment.containsPoint(pos))
            return true;
    return false;
}

// Finds how deep the middle of the box's underside lies below the surface, takes the greatest
// depth among the segments the box touches, and divides it by the box height. For a box 2 high, a
// depth of 0.5 gives 0.25, and a depth of 3 is cut to 2 and gives 1.
float River::submergedFraction(const Box3F& box) const
{
    const float height = box.maxExtents.z - box.minExtents.z;
    // A flat box has no height to be under water.
    if (!(height > 0.0f) || riverBoxesApart(box, getWorldBox()))
        return 0.0f;
    const Point3F bottom((box.minExtents.x + box.maxExtents.x) * 0.5f,
                         (box.minExtents.y + box.maxExtents.y) * 0.5f, box.minExtents.z);
    float h = 0.0f;
    for (const RiverSegment& segment : mSegments)
    {
        if (riverBoxesApart(box, segment.worldBox))
            continue;
        bool separated = false;
        for (std::int32_t i = 0; i < segment.planeCount && !separated; ++i)
        {
            const Plane3F& plane = segment.planes[i];
            // This is the box corner farthest along the plane's inward normal. If even that one is
            // not inside, no part of the box is, and the segment is skipped. Unlike containsPoint,
            // this test has no slack.
            const Point3F corner(plane.x > 0.0f ? box.maxExtents.x : box.minExtents.x,
                                 plane.y > 0.0f ? box.maxExtents.y : box.minExtents.y,
                                 plane.z > 0.0f ? box.maxExtents.z : box.minExtents.z);
            separated = plane.distToPlane(corner) <= 0.0f;
        }
        if (!separated)
            h = std::max(h, segment.planes[RiverSegment::Top].distToPlane(bottom));
    }
    return std::max(std::min(height, h), 0.0f) / height;
}

float River::surfaceHeightAt(const Point2F& pos) const
{
    Point3F hit;
    // The ray starts at the top of the river's box and goes straight down. Where it meets no
    // surface quad the answer is -1.
    if (collideRay(Point3F(pos.x, pos.y, getWorldBox().maxExtents.z), Point3F(0.0f, 0.0f, -1.0f), nullptr,
                   &hit))
        return hit.z;
    return -1.0f;
}

Point3F River::flowAt(const Point3F& pos) const
{
    for (const RiverSegment& segment : mSegments)
        if (segment.containsPoint(pos))
            return riverNormalised(mSlices[segment.slice0].center - mSlices[segment.slice1].center) *
                   mFlowMagnitude;
    return Point3F(0.0f, 0.0f, 0.0f);
}

bool River::collideRay(const Point3F& origin, const Point3F& direction, std::uint32_t* node,
                       Point3F* point) const
{
    return RoadHull::pickTop(getWorldBox(), mSlices, origin, direction, node, point);
}

bool River::intersectRay(const Point3F& localStart, const Point3F& localEnd, RayHitInfo* info)
{
    if (mSegments.empty() || !info)
        return false;
    Point3F start, end;
    // The ray arrives in object space while slices and segments are in world space, so both ends
    // are converted first. The hit point and normal are therefore world values; t is a fraction of
    // the ray and is the same in both spaces.
    getTransform().mulP(localStart, start);
    getTransform().mulP(localEnd, end);
    float best = 1.0f;
    Point3F normal(0.0f, 0.0f, 1.0f);
    if (!RoadHull::intersectSegment(mSlices, mSegments, start, end, best, normal))
        return false;
    info->object = this;
    info->t = best;
    info->point = start + (end - start) * best;
    info->normal = normal;
    info->face = -1;
    return true;
}

bool River::addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    if (!list)
        return false;
    // The touched segments are gathered first so that the list's object and transform stay as they
    // were when the box meets none.
    std::vector<std::uint32_t> touched;
    for (std::uint32_t k = 0; k < mSegments.size(); ++k)
        if (!riverBoxesApart(box, mSegments[k].worldBox))
            touched.push_back(k);
    if (touched.empty())
        return false;
    static const MatrixF identity(true);
    list->setCurrentObject(this);
    // The corners are already in world space, so the list gets an identity transform and unit
    // scale instead of the river's own.
    list->setTransform(&identity, Point3F(1.0f, 1.0f, 1.0f));
    for (std::uint32_t k : touched)
    {
        const RiverSlice& a = mSlices[mSegments[k].slice0];
        const RiverSlice& b = mSlices[mSegments[k].slice1];
        for (std::uint32_t t = 0; t < 2; ++t)
        {
            Point3F tri[3];
            RoadHull::triangle(a, b, 0, t, tri);
            // Only the first index is kept; the other two corners are addressed as p + 1 and p +
            // 2, so the three points must be added one after another.
            const std::uint32_t p = list->addPoint(tri[0]);
            (void)list->addPoint(tri[1]);
            (void)list->addPoint(tri[2]);
            list->beginPolygon(nullptr, 0);
            for (std::uint32_t i = 0; i < 3; ++i)
                list->addVertex(p + i);
            list->setPolygonPlane(p, p + 1, p + 2);
            list->endPolygon();
        }
    }
    return true;
}
