// View frustum: parameters, lazy derived data and projection matrices.
#include "math/viewFrustum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "math/mPlaneSet.h"
#include "math/mSphere.h"
#include "math/mathUtils.h"

// Describes a view volume by its near-plane window, near and far distances and a transform, and
// derives corners, planes, face centres and bounds from these on demand. Setters store parameters
// and raise mDirty; update() rebuilds the derived data when the flag is set, and the plane, point,
// bounds and culling queries call it first. Before the transform, x runs across the window, y is
// depth and z is height. Projection matrices are made straight from the parameters, so they need
// no update().
const MatrixF projectionRotation(Point3F(float(std::numbers::pi / 2.0), 0.0f, 0.0f));

namespace
{
// Plane indices 0 left, 1 right, 2 near, 3 far, 4 top, 5 bottom; corners in
// the frustum's corner order.
constexpr ViewFrustum::Edge kEdges[ViewFrustum::EdgeCount] = {
    {{2, 4}, {1, 0}}, {{2, 5}, {2, 3}}, {{2, 0}, {0, 2}}, {{2, 1}, {1, 3}},
    {{3, 4}, {4, 5}}, {{3, 5}, {7, 6}}, {{3, 0}, {6, 4}}, {{3, 1}, {5, 7}},
    {{4, 0}, {4, 0}}, {{4, 1}, {1, 5}}, {{5, 0}, {2, 6}}, {{5, 1}, {7, 3}},
};
} // namespace

// Returns EdgeCount entries, each with the two planes that meet at the edge and its two end
// corners. The first is near with top, running from corner 1 to corner 0.
const ViewFrustum::Edge* ViewFrustum::getEdges()
{
    return kEdges;
}

// mDirty starts false, so update() computes nothing for a default frustum: call a setter before
// any query.
ViewFrustum::ViewFrustum()
    : mDirty(false), mIsOrtho(false), mInverted(false), mTransform(true), mNearLeft(0.0f), mNearRight(0.0f),
      mNearTop(0.0f), mNearBottom(0.0f), mNearDist(0.0f), mFarDist(0.0f), mNumTiles(1),
      mProjectionOffsetMatrix(true)
{
}

// Delegates first so that tiling and the projection offset matrix have their defaults; setExtents
// doesn't touch them.
ViewFrustum::ViewFrustum(bool ortho, float left, float right, float top, float bottom, float nearDist,
                         float farDist, const MatrixF& transform)
    : ViewFrustum()
{
    setExtents(ortho, left, right, top, bottom, nearDist, farDist, transform);
}

// Takes the window as given and does not apply stored tiling, unlike setFromFov. setTransform
// comes last and raises mDirty for all the values.
void ViewFrustum::setExtents(bool ortho, float left, float right, float top, float bottom, float nearDist,
                             float farDist, const MatrixF& transform)
{
    mIsOrtho = ortho;
    mNearLeft = left;
    mNearRight = right;
    mNearTop = top;
    mNearBottom = bottom;
    mNearDist = nearDist;
    mFarDist = farDist;
    setTransform(transform);
}

// fovY is the full vertical angle in radians. With fovY pi/2, aspect 2 and nearDist 1, top is
// tan(pi/4) = 1 and right is 2, with bottom and left their negatives.
void ViewFrustum::setFromFov(bool ortho, float fovY, float aspect, float nearDist, float farDist,
                             const MatrixF& transform)
{
    mNearTop = std::tan(fovY / 2.0f) * nearDist;
    mNearRight = mNearTop * aspect;
    mNearBottom = -mNearTop;
    mNearLeft = -mNearRight;
    // The extents above cover the whole image, so a tiled frustum must be cut down to its current
    // tile again.
    if (mNumTiles != 1)
        MathUtils::tileExtents(mNearLeft, mNearRight, mNearTop, mNearBottom, mNumTiles, mCurrTile,
                               mTileOverlap);
    mIsOrtho = ortho;
    mNearDist = nearDist;
    mFarDist = farDist;
    setTransform(transform);
}

// Tangents come in the order top, bottom, left, right, each positive when its side lies away from
// the axis. They may differ, which gives an off-centre window.
void ViewFrustum::setFromTangents(bool ortho, float nearDist, float farDist, const float tangents[4],
                                  const MatrixF& transform)
{
    mNearTop = nearDist * tangents[0];
    mNearBottom = -nearDist * tangents[1];
    mNearLeft = -nearDist * tangents[2];
    mNearRight = nearDist * tangents[3];
    mIsOrtho = ortho;
    mNearDist = nearDist;
    mFarDist = farDist;
    setTransform(transform);
}

// Rebuilds the window from its angle and aspect, so the result is centred on the axis: left -1 and
// right 3 become -2 and 2 at the same near distance. scaleToNearFar keeps the offset instead.
void ViewFrustum::setNearFarDist(float nearDist, float farDist)
{
    if (nearDist == mNearDist && farDist == mFarDist)
        return;
    const float fovY = getFov();
    const float aspect = getAspectRatio();
    // A copy, so that setTransform isn't handed a reference to the member it assigns.
    const MatrixF transform = mTransform;
    setFromFov(mIsOrtho, fovY, aspect, nearDist, farDist, transform);
}

void ViewFrustum::scaleToNearFar(float nearDist, float farDist)
{
    // Scaling by the ratio of near distances keeps the slope of each side: moving near from 1 to 2
    // doubles the extents. The old distance must be non-zero and is read before it is overwritten.
    const float s = nearDist / mNearDist;
    mNearLeft *= s;
    mNearRight *= s;
    mNearTop *= s;
    mNearBottom *= s;
    mNearDist = nearDist;
    mFarDist = farDist;
    mPosition = mTransform.getPosition();
    mDirty = true;
}

// The position is kept apart because update() runs the perspective side planes through it.
void ViewFrustum::setTransform(const MatrixF& transform)
{
    mTransform = transform;
    mPosition = transform.getPosition();
    mDirty = true;
}

// Cuts the current window, so a second call would tile a tile. The stored values let setFromFov
// start again from the full image.
void ViewFrustum::setTiling(std::uint32_t count, const Point2I& tile, const Point2F& overlap)
{
    mNumTiles = count;
    mCurrTile = tile;
    mTileOverlap = overlap;
    MathUtils::tileExtents(mNearLeft, mNearRight, mNearTop, mNearBottom, count, tile, overlap);
    mDirty = true;
}

float ViewFrustum::getFov() const
{
    // Multiplying by the tile count turns a tile's height back into the full image's. Two tiles of
    // height 1 at near distance 1 give 2 * atan(1), or 90 degrees.
    return 2.0f * std::atan2(std::fabs(mNearTop - mNearBottom) * float(mNumTiles) / 2.0f, mNearDist);
}

// Top and bottom must differ, since their difference is the divisor.
float ViewFrustum::getAspectRatio() const
{
    return (mNearRight - mNearLeft) / (mNearTop - mNearBottom);
}

// Widens the window on the side opposite the offset so that it takes in what an eye moved by the
// offset sees at the far plane. Returns false, changing nothing, for an orthographic frustum or a
// zero offset. Each further call moves the extents again.
bool ViewFrustum::applyProjectionOffset()
{
    const float ox = mProjectionOffset.x, oy = mProjectionOffset.y;
    if (mIsOrtho || (ox == 0.0f && oy == 0.0f))
        return false;

    const float farScale = mFarDist / mNearDist;
    // Similar triangles: with near 1 and far 100, a near x of 0.5 lands at 50.
    auto farOf = [&](const Point3F& p) { return Point3F(p.x * farScale, mFarDist, p.z * farScale); };
    const Point3F a(mNearLeft, mNearDist, mNearTop), b(mNearRight, mNearDist, mNearTop),
        c(mNearRight, mNearDist, mNearBottom);
    Plane3F nearPlane, farPlane;
    planeFromPoints(nearPlane, a, b, c);
    planeFromPoints(farPlane, farOf(a), farOf(b), farOf(c));

    // An offset to the right reaches further left, so the ray goes through the left edge; the
    // vertical choice works the same way.
    const Point3F corner(ox < 0.0f ? mNearRight : mNearLeft, mNearDist, oy > 0.0f ? mNearBottom : mNearTop);
    const Point3F origin(ox, 0.0f, oy);
    Point3F dir = corner - origin;
    gMathFunctions.normalizePoint3F(dir);

    const float farDen = mDot(dir, farPlane.getNormal());
    // A ray almost parallel to the plane has no usable hit; the extents then stay as they were.
    if (std::fabs(farDen) >= 1e-6f)
    {
        // The far point is joined back to the unshifted origin, and its crossing of the near plane
        // is the new edge. With near 1, far 100, left -1 and ox 0.5, the ray reaches x = -149.5,
        // so left becomes -1.495.
        Point3F x = origin + dir * (-farPlane.distToPlane(origin) / farDen);
        gMathFunctions.normalizePoint3F(x);
        const float nearDen = mDot(x, nearPlane.getNormal());
        if (std::fabs(nearDen) >= 1e-6f)
        {
            const Point3F hit = x * (-nearPlane.d / nearDen);
            // An axis with zero offset keeps both its edges.
            if (ox < 0.0f)
                mNearRight = hit.x;
            else if (ox > 0.0f)
                mNearLeft = hit.x;
            if (oy < 0.0f)
                mNearTop = hit.z;
            else if (oy > 0.0f)
                mNearBottom = hit.z;
        }
    }
    mDirty = true;
    return true;
}

void ViewFrustum::update()
{
    if (!mDirty)
        return;
    Point3F* c = mPoints;
    c[NearTopLeft].set(mNearLeft, mNearDist, mNearTop);
    c[NearTopRight].set(mNearRight, mNearDist, mNearTop);
    c[NearBottomLeft].set(mNearLeft, mNearDist, mNearBottom);
    c[NearBottomRight].set(mNearRight, mNearDist, mNearBottom);
    // Orthographic sides are parallel, so the far window equals the near one; perspective grows it
    // in proportion to distance.
    const float s = mIsOrtho ? 1.0f : mFarDist / mNearDist;
    for (int i = 0; i < 4; ++i)
        c[FarTopLeft + i].set(c[i].x * s, mFarDist, c[i].z * s);
    // Must follow the far corners, which are scaled about the untransformed origin, and precede
    // the bounds and planes, which use transformed points.
    for (int i = 0; i < CornerCount; ++i)
        mTransform.transformPoint(c[i]);
    mBounds.enclosePoints(c, CornerCount);

    const Point3F& p = mPosition;
    // Orthographic sides don't meet at the position, so each plane takes three corners;
    // perspective sides all pass through it.
    if (mIsOrtho)
    {
        planeFromPoints(mPlanes[PlaneLeft], c[2], c[4], c[6]);
        planeFromPoints(mPlanes[PlaneRight], c[1], c[7], c[5]);
        planeFromPoints(mPlanes[PlaneTop], c[5], c[0], c[1]);
        planeFromPoints(mPlanes[PlaneBottom], c[3], c[6], c[7]);
    }
    else
    {
        planeFromPoints(mPlanes[PlaneLeft], p, c[0], c[2]);
        planeFromPoints(mPlanes[PlaneRight], p, c[3], c[1]);
        planeFromPoints(mPlanes[PlaneTop], p, c[1], c[0]);
        planeFromPoints(mPlanes[PlaneBottom], p, c[2], c[3]);
    }
    planeFromPoints(mPlanes[PlaneNear], c[0], c[2], c[1]);
    planeFromPoints(mPlanes[PlaneFar], c[4], c[5], c[6]);

    // With normals facing inward, the position is behind the near plane and its distance is
    // negative. A distance of 0.005 or more means the winding came out reversed, as a mirroring
    // transform does, so all planes flip together. mInverted asks for the outward facing instead.
    const bool front = mPlanes[PlaneNear].distToPlane(p) >= 0.005f;
    if (front != mInverted)
        for (Plane3F& plane : mPlanes)
            plane.neg();

    // Mean of four corners; for a perspective side face that is midway between its near and far
    // edges, not the centre of its area.
    auto average = [&](int a, int b, int d, int e) { return (c[a] + c[b] + c[d] + c[e]) * 0.25f; };
    mFaceCenters[CenterLeft] = average(0, 2, 4, 6);
    mFaceCenters[CenterRight] = average(1, 3, 5, 7);
    mFaceCenters[CenterTop] = average(1, 0, 4, 5);
    mFaceCenters[CenterBottom] = average(3, 2, 6, 7);
    mFaceCenters[CenterNear] = average(1, 0, 2, 3);
    mFaceCenters[CenterFar] = average(4, 5, 6, 7);
    mDirty = false;
}

// The index wraps, so 6 gives plane 0. The reference points into this object, and a later rebuild
// changes what it shows.
const Plane3F& ViewFrustum::getPlane(std::uint32_t i)
{
    update();
    return mPlanes[i % PlaneCount];
}

const Point3F& ViewFrustum::getPoint(std::uint32_t i)
{
    update();
    return mPoints[i % CornerCount];
}

const Point3F& ViewFrustum::getFaceCenter(std::uint32_t i)
{
    update();
    return mFaceCenters[i % CenterCount];
}

const Box3F& ViewFrustum::getBounds()
{
    update();
    return mBounds;
}

namespace
{
// Normals must face inward; a point up to tolerance behind a plane still counts as inside.
bool insideAllPlanes(std::uint32_t count, const Plane3F* planes, const Point3F& p, float tolerance)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (planes[i].distToPlane(p) < -tolerance)
            return false;
    return true;
}
} // namespace

// Trims the segment in place to the part within the planes. Returns false, leaving both ends
// alone, when nothing crosses the volume and a is outside.
bool clipSegmentToPlanes(std::uint32_t planeCount, const Plane3F* planes, Point3F& a, Point3F& b)
{
    const float largest = std::numeric_limits<float>::max();
    float tMin = largest;
    float tMax = -largest;
    std::uint32_t hits = 0;
    const Point3F dir = b - a;
    for (std::uint32_t i = 0; i < planeCount; ++i)
    {
        const float t = planeIntersectSegment(planes[i], a, b);
        // Written as a negated range so that a NaN is skipped too.
        if (!(t >= 0.0f && t <= 1.0f))
            continue;
        const Point3F q = a + dir * t;
        // Planes extend beyond the volume's faces, so a crossing counts only if it is within all
        // the others. The tolerance absorbs rounding, as the point lies on a plane.
        if (!insideAllPlanes(planeCount, planes, q, 0.0001f))
            continue;
        tMax = std::max(tMax, t);
        tMin = std::min(tMin, t);
        ++hits;
    }
    // With no crossing the segment is wholly in or wholly out, so testing one end settles it.
    if (hits == 0)
        return insideAllPlanes(planeCount, planes, a, 1e-6f);
    // A single crossing keeps the end that is inside and moves the other one to the crossing.
    if (hits == 1)
    {
        if (insideAllPlanes(planeCount, planes, a, 1e-6f))
            b = a + dir * tMax;
        else
            a = a + dir * tMin;
        return true;
    }
    // Both new ends are measured from the old a, which is overwritten first. From x = -2 to 2 with
    // planes at -1 and 1, t is 0.25 and 0.75, giving -1 and 1.
    const Point3F start = a;
    if (tMin < largest)
        a = start + dir * tMin;
    if (tMax > -largest)
        b = start + dir * tMax;
    return true;
}

bool ViewFrustum::clipSegment(Point3F& a, Point3F& b)
{
    update();
    return clipSegmentToPlanes(PlaneCount, mPlanes, a, b);
}

// True once the box is wholly behind one plane. False doesn't prove overlap: a box beyond a corner
// may be behind no single plane.
bool ViewFrustum::isBoxOutside(const Box3F& box)
{
    update();
    for (const Plane3F& plane : mPlanes)
        if (plane.classifyBox(box) == -1)
            return true;
    return false;
}

// Needs no update() of its own, as testPotentialIntersection does it.
bool ViewFrustum::isOrientedBoxOutside(const OrientedBox& box)
{
    return testPotentialIntersection(box) == -1;
}

bool ViewFrustum::isSphereOutside(const Sphere3F& sphere)
{
    update();
    for (const Plane3F& plane : mPlanes)
        if (plane.classifySphere(sphere) == -1)
            return true;
    return false;
}

int ViewFrustum::testPotentialIntersection(const OrientedBox& box)
{
    update();
    return PlaneSet(mPlanes, PlaneCount).testPotentialIntersection(box);
}

void ViewFrustum::getProjectionMatrix(MatrixF& out, bool rotate) const
{
    if (mIsOrtho)
        MathUtils::makeOrthoProjection(out, mNearLeft, mNearRight, mNearTop, mNearBottom, mNearDist, mFarDist,
                                       rotate);
    else
        MathUtils::makeFrustumProjection(out, mNearLeft, mNearRight, mNearTop, mNearBottom, mNearDist,
                                         mFarDist, rotate);
    // Multiplies from the left, so the offset acts on the projected result; the default identity
    // changes nothing.
    out.mulL(mProjectionOffsetMatrix);
}

// Works on a copy, so the source frustum keeps its near distance. Going through setNearFarDist
// keeps the field of view: near 0.1 with offset 0.4 gives a matrix for near 0.5.
void ViewFrustum::copyAndMoveNear(float offset, const ViewFrustum& frustum, MatrixF& out)
{
    ViewFrustum copy = frustum;
    copy.setNearFarDist(copy.mNearDist + offset, copy.mFarDist);
    copy.getProjectionMatrix(out, true);
}

// Copies the flag with the data, so a stale source is rebuilt here on the next query. Tiling and
// projection offsets are not copied; this object keeps its own, and getFov and getProjectionMatrix
// go on using them.
void ViewFrustum::copyPolyhedron(const ViewFrustum& o)
{
    mDirty = o.mDirty;
    for (int i = 0; i < PlaneCount; ++i)
        mPlanes[i] = o.mPlanes[i];
    for (int i = 0; i < CornerCount; ++i)
        mPoints[i] = o.mPoints[i];
    for (int i = 0; i < CenterCount; ++i)
        mFaceCenters[i] = o.mFaceCenters[i];
    mBounds = o.mBounds;
    mIsOrtho = o.mIsOrtho;
    mInverted = o.mInverted;
    mTransform = o.mTransform;
    mPosition = o.mPosition;
    mNearLeft = o.mNearLeft;
    mNearRight = o.mNearRight;
    mNearTop = o.mNearTop;
    mNearBottom = o.mNearBottom;
    mNearDist = o.mNearDist;
    mFarDist = o.mFarDist;
}
