// Plane constructions and tests, the plane transformer and the polygon clipper.
#include "math/mPlane.h"

#include <cmath>
#include <vector>

#include "core/log/log.h"
#include "math/mBox.h"
#include "math/mOrientedBox.h"
#include "math/mSphere.h"

// Builds planes, intersects and classifies shapes against them, carries planes through a scaled
// transform and clips polygons. The tests rest on the signed distance n . p + d, which is a true
// distance only for a unit normal, so the constructions normalise before deriving d. A
// PlaneTransformer has to be set before it transforms. The clipper walks the polygon on a working
// copy and hands over its result only when complete.
void planeFromPoints(Plane3F& out, const Point3F& a, const Point3F& b, const Point3F& c)
{
    Point3F n = mCross(a - b, c - b);
    gMathFunctions.normalizePoint3F(n);
    out.setNormal(n);
    out.d = -mDot(n, b);
}

void Plane3F::setPlaneFromPointNormal(const Point3F& point, const Point3F& normal)
{
    Point3F n = normal;
    gMathFunctions.normalizePoint3F(n);
    setNormal(n);
    d = -mDot(point, n);
}

float planeIntersectSegment(const Plane3F& plane, const Point3F& p1, const Point3F& p2)
{
    const Point3F n = plane.getNormal();
    // den is the change in distance from p1 to p2, so a very short segment counts as parallel too.
    // For the plane z = 2 with normal (0, 0, 1) and z running from 0 to 8, den = 8 and the
    // fraction is 2 / 8 = 0.25.
    const float den = mDot(n, p2 - p1);
    if (std::fabs(den) < 1e-6f)
        return 1e20f;
    return -(mDot(n, p1) + plane.d) / den;
}

bool Plane3F::intersectSegmentPoint(const Point3F& p1, const Point3F& p2, Point3F& out) const
{
    const float t = planeIntersectSegment(*this, p1, p2);
    // Written so that a NaN fraction is a miss too.
    if (t == 1e20f || !(t >= 0.0f && t <= 1.0f))
        return false;
    out = p1 + (p2 - p1) * t;
    return true;
}

bool Plane3F::intersectTwoPlanes(const Plane3F& other, Point3F& point, Point3F& direction) const
{
    const Point3F n1 = getNormal(), n2 = other.getNormal();
    direction = mCross(n1, n2);
    const float lenSq = direction.lenSquared();
    // For unit normals this is the squared sine of their angle, so planes within about 0.18
    // degrees count as parallel. direction is already written by then, point is not.
    if (lenSq < 1e-5f)
        return false;
    const Point3F v = n2 * d - n1 * other.d;
    point = mCross(direction, v) / lenSq;
    return true;
}

int Plane3F::classifyBox(const Box3F& box) const
{
    const Point3F& mn = box.minExtents;
    const Point3F& mx = box.maxExtents;
    // The corner furthest along the normal; if even this one is behind, the whole box is. The
    // opposite corner decides the front case.
    const Point3F far(x > 0.0f ? mx.x : mn.x, y > 0.0f ? mx.y : mn.y, z > 0.0f ? mx.z : mn.z);
    if (distToPlane(far) <= -0.005f)
        return -1;
    const Point3F nearCorner(x > 0.0f ? mn.x : mx.x, y > 0.0f ? mn.y : mx.y, z > 0.0f ? mn.z : mx.z);
    if (distToPlane(nearCorner) >= 0.005f)
        return 1;
    return 0;
}

int Plane3F::classifyOrientedBox(const OrientedBox& box) const
{
    const Point3F n = getNormal();
    const float distance = distToPlane(box.getCenter());
    const Point3F& extents = box.getHalfExtents();
    // Half the length the box covers along the normal: with half extents (1, 2, 3), axes along x,
    // y, z and normal (0, 0, 1) it is 3.
    const float reach = std::fabs(mDot(n, box.getAxis(0))) * extents.x +
                        std::fabs(mDot(n, box.getAxis(1))) * extents.y +
                        std::fabs(mDot(n, box.getAxis(2))) * extents.z;
    if (distance > reach)
        return 1;
    if (distance < -reach)
        return -1;
    return 0;
}

int Plane3F::classifySphere(const Sphere3F& sphere) const
{
    const float distance = distToPlane(sphere.center);
    if (sphere.radius < distance)
        return 1;
    if (distance < -sphere.radius)
        return -1;
    return 0;
}

// ---------------------------------------------------------------------------
// Plane transformer

void PlaneTransformer::set(const MatrixF& m, const Point3F& scale)
{
    mTransform = m;
    mScale = scale;
    // Normals need the inverse transpose of matrix times scale to stay perpendicular to their
    // surface, so the scale goes in before the other two steps.
    mNormalXform = m;
    gMathFunctions.matrixScale(mNormalXform, scale);
    gMathFunctions.matrixTranspose(mNormalXform);
    gMathFunctions.matrixInverse(mNormalXform);
}

void PlaneTransformer::transform(const Plane3F& in, Plane3F& out) const
{
    Point3F n = in.getNormal();
    mNormalXform.mulV(n);
    gMathFunctions.normalizePoint3F(n);
    // For a unit normal, -d n is the plane's point nearest the origin; moved by scale and matrix,
    // it fixes the new d. The plane x = 3 with scale 2 and a translation of 1 along x gives p.x =
    // 7 and d = -7.
    Point3F p(-in.d * in.x * mScale.x, -in.d * in.y * mScale.y, -in.d * in.z * mScale.z);
    mTransform.transformPoint(p);
    out.setNormal(n);
    out.d = -mDot(p, n);
}

void PlaneTransformer::getIdentity(PlaneTransformer& out)
{
    static const PlaneTransformer identity = []
    {
        PlaneTransformer t;
        t.set(MatrixF(true), Point3F(1.0f, 1.0f, 1.0f));
        return t;
    }();
    out = identity;
}

// ---------------------------------------------------------------------------
// Polygon clipper

namespace SGUtil
{
namespace
{
enum Side
{
    Back,
    On,
    Front,
};

// NaN distances fail both tests and count as on the plane, so they can never
// make the walk below skip forever.
Side classify(float delta)
{
    if (delta >= 0.005f)
        return Front;
    if (delta <= -0.005f)
        return Back;
    return On;
}

Point3F crossing(const Plane3F& plane, const Point3F& from, const Point3F& to)
{
    const Point3F dir = to - from;
    // From distance 2 to distance -6 the dot product is -8, so t = 0.25.
    const float t = -plane.distToPlane(from) / mDot(plane.getNormal(), dir);
    return from + dir * t;
}
} // namespace

std::uint32_t clipToPlane(const Point3F* points, std::uint32_t count, const Plane3F& plane, Point3F* out,
                          std::uint32_t outCapacity)
{
    if (count == 0)
        return 0;
    std::uint32_t start = 0;
    // The walk has to begin at a point in front. A polygon whose points are all on the plane or
    // behind it gives 0.
    while (start < count && classify(plane.distToPlane(points[start])) != Front)
        ++start;
    if (start == count)
        return 0;

    // The result holds at most count + 1 points (one back run becomes two
    // crossings) and is bounded by the winding limit; the working copy holds
    // the whole input, which may be longer when the clip cuts it down.
    const std::uint32_t limit = outCapacity < MaxWindingPoints ? outCapacity : MaxWindingPoints;
    Point3F local[MaxWindingPoints];
    std::vector<Point3F> longInput;
    Point3F* work = local;
    if (count > MaxWindingPoints)
    {
        longInput.assign(points, points + count);
        work = longInput.data();
    }
    else
        for (std::uint32_t i = 0; i < count; ++i)
            work[i] = points[i];

    // Collected apart from out, so a refused clip leaves out untouched and out may be the input
    // array.
    Point3F result[MaxWindingPoints];
    std::uint32_t k = 0;
    bool overflow = false;
    auto append = [&](const Point3F& p)
    {
        if (k >= limit)
        {
            overflow = true;
            return;
        }
        result[k++] = p;
    };

    std::uint32_t cur = start;
    std::uint32_t next = (start + 1) % count;
    while (next != start && !overflow)
    {
        const Side curSide = classify(plane.distToPlane(work[cur]));
        if (curSide == Back)
        {
            Log::errorLine("SGUtil::clipToPlane: error in polygon clipper");
            return 0;
        }
        if (classify(plane.distToPlane(work[next])) == Back)
        {
            // A point on the plane is itself the exit point, so only a point in front adds a
            // crossing.
            append(work[cur]);
            if (curSide == Front)
                append(crossing(plane, work[cur], work[next]));
            // The start point is in front, so this skip ends before reaching it.
            while (classify(plane.distToPlane(work[next])) == Back)
                next = (next + 1) % count;
            // The last point behind is replaced by the entry crossing, which is appended by the
            // next step or after the loop. Adding count first keeps the unsigned index from
            // wrapping when next is 0. Distances 1, -1, -1, 1 give point 0, two crossings and
            // point 3.
            cur = (next + count - 1) % count;
            work[cur] = crossing(plane, work[cur], work[next]);
        }
        else
        {
            append(work[cur]);
            cur = next;
            next = (next + 1) % count;
        }
    }
    if (!overflow)
        append(work[cur]);
    if (overflow)
    {
        if (limit == MaxWindingPoints)
            Log::errorLine("MaxWindingPoints exceeded in scenegraph.  Fatal error.");
        else
            Log::errorLine("SGUtil::clipToPlane - output holds only %u points", outCapacity);
        return 0;
    }
    for (std::uint32_t i = 0; i < k; ++i)
        out[i] = result[i];
    return k;
}
} // namespace SGUtil
