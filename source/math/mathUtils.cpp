// Free geometric functions.
#include "math/mathUtils.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/viewFrustum.h"

namespace MathUtils
{
// ---------------------------------------------------------------------------
// Projections

void tileExtents(float& left, float& right, float& top, float& bottom, std::uint32_t count,
                 const Point2I& tile, const Point2F& overlap)
{
    // A single tile is the whole frustum, and the overlap is then ignored too.
    if (count == 1)
        return;
    // Both sizes are taken before the edges are overwritten, and each far edge is built from the
    // near edge just moved. With left -1, right 1, count 2, tile.x 0 and overlap.x 0.1, w is 1,
    // left becomes -1.1 and right 0.1: a tenth of a tile is added on both sides. Tile row 0 is at
    // the bottom.
    const float w = (right - left) / float(count);
    const float h = (top - bottom) / float(count);
    left = float(tile.x) * w - overlap.x * w + left;
    right = left + w + 2.0f * overlap.x * w;
    bottom = float(tile.y) * h - overlap.y * h + bottom;
    top = bottom + h + 2.0f * overlap.y * h;
}

void frustumExtentsFromFov(float* left, float* right, float* top, float* bottom, float fovY, float aspect,
                           float nearDist)
{
    // fovY is the full vertical angle in radians, hence the half. Extents are measured on the near
    // plane, and a null output is skipped.
    const float t = std::tan(fovY / 2.0f) * nearDist;
    if (top)
        *top = t;
    if (bottom)
        *bottom = -t;
    if (right)
        *right = t * aspect;
    if (left)
        *left = -(t * aspect);
}

// Builds a projection for column vectors looking down -z, with depth running from 0 at the near
// plane to 1 at the far plane. The extents must differ pairwise, and so must n and f, as their
// differences are divisors.
void makeFrustumProjection(MatrixF& out, float l, float r, float t, float b, float n, float f, bool rotate)
{
    for (float& e : out.m)
        e = 0.0f;
    const double twoN = 2.0 * double(n);
    out.m[0] = float(twoN / (r - l));
    out.m[2] = (l + r) / (r - l);
    out.m[5] = float(twoN / (t - b));
    out.m[6] = (t + b) / (t - b);
    // With n 1 and f 101 both depth terms are -1.01: z = -1 gives 0, and z = -101 gives 101, which
    // the divide by w = 101 turns into 1.
    out.m[10] = f / (n - f);
    out.m[11] = n * f / (n - f);
    // Copies -z into w, which makes the later divide by w shrink distant points.
    out.m[14] = -1.0f;
    out.m[15] = 0.0f;
    if (rotate)
        out.mul(projectionRotation);
}

void makeOrthoProjection(MatrixF& out, float l, float r, float t, float b, float n, float f, bool rotate)
{
    for (float& e : out.m)
        e = 0.0f;
    out.m[0] = 2.0f / (r - l);
    // The offset centres the box: l 0 and r 10 give scale 0.2 and offset -1, so x = 0 maps to -1
    // and x = 10 to 1. Depth again runs from 0 to 1, but w stays 1, so nothing shrinks with
    // distance.
    out.m[3] = (l + r) / (l - r);
    out.m[5] = 2.0f / (t - b);
    out.m[7] = (t + b) / (b - t);
    out.m[10] = 1.0f / (n - f);
    out.m[11] = n / (n - f);
    out.m[15] = 1.0f;
    if (rotate)
        out.mul(projectionRotation);
}

void makePerspectiveProjection(MatrixF& out, float fovY, float aspect, float n, float f)
{
    const float t = std::tan(fovY / 2.0f) * n;
    // The extents are symmetric, so the off-centre terms are 0; the projection rotation is always
    // applied here.
    makeFrustumProjection(out, -t * aspect, t * aspect, t, -t, n, f, true);
}

bool projectToViewport(const Point3F& point, Point3F& out, const RectI& viewport, const MatrixF& m)
{
    Point4F v;
    gMathFunctions.matrixMulPoint4F(m, Point4F(point.x, point.y, point.z, 1.0f), v);
    const float vx = float(viewport.point.x), vy = float(viewport.point.y);
    const float vw = float(viewport.extent.x), vh = float(viewport.extent.y);
    // Maps -1..1 to the viewport, flipping y because screen rows grow downwards. In an 800 by 600
    // viewport at (0, 0), x/w = 0 gives 400 and y/w = 0.5 gives 150. out is written even when the
    // result is false, and a w of 0 makes the depth infinite or NaN, which the tests below reject.
    out.x = (v.x / v.w + 1.0f) * 0.5f * vw + vx;
    out.y = (1.0f - v.y / v.w) * 0.5f * vh + vy;
    out.z = v.z / v.w;
    // Written as acceptance tests so that NaN results are rejected.
    return out.z >= 0.0f && out.z <= 1.0f && out.x >= vx && out.x <= vx + vw && out.y >= vy &&
           out.y <= vy + vh;
}

bool projectWorldToScreen(const Point3F& point, Point3F& out, const RectI& viewport, const MatrixF& world,
                          const MatrixF& projection)
{
    MatrixF m;
    // The product applies world first and projection second, so the point is given in the space
    // that world maps from.
    gMathFunctions.matrixMultiply(projection, world, m);
    return projectToViewport(point, out, viewport, m);
}

void unprojectScreenPoint(const Point3F& screen, Point3F& out, const RectI& viewport, const MatrixF& world,
                          const MatrixF& projection, float zNear, float zFar)
{
    MatrixF m;
    gMathFunctions.matrixMultiply(projection, world, m);
    gMathFunctions.matrixInverse(m);
    // Undoes the window mapping of projectToViewport, including the y flip: in an 800 by 600
    // viewport at (0, 0), pixel (400, 150) gives (0, 0.5).
    const float nx = 2.0f * (screen.x - float(viewport.point.x)) / float(viewport.extent.x) - 1.0f;
    const float ny = 1.0f - 2.0f * (screen.y - float(viewport.point.y)) / float(viewport.extent.y);
    const float w = screen.z * zNear + 1.0f;
    const float nz = ((zNear - zFar) * screen.z + zFar) / zNear;
    Point3F v(nx, ny, nz);
    m.mulV(v);
    out = v * w + m.getPosition();
}

// ---------------------------------------------------------------------------
// Directions and orientations

void orientationFromDirection(MatrixF& out, const VectorF& dir)
{
    // This is dir x (0,0,1), a level vector to the right of dir. It vanishes when dir is vertical,
    // so a fixed side is substituted before normalising.
    Point3F side(dir.y, -dir.x, 0.0f);
    if (side.length() == 0.0f)
        side.set(0.0f, -1.0f, 0.0f);
    side.normalizeSafe();
    out.identity();
    out.setColumn(0, side);
    // dir is stored as given and must have unit length for out to be a rotation. For dir (0,1,0)
    // the side is (1,0,0) and the third column (0,0,1), which is the identity.
    out.setColumn(1, dir);
    out.setColumn(2, mCross(side, dir));
}

VectorF perpendicularVector(const VectorF& v)
{
    // Picks the coordinate axis along which v is smallest, since a cross product with a nearly
    // parallel axis would lose its direction. For (0,0,1) the y axis is chosen and the result is
    // (-1,0,0).
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    Point3F axis;
    if (ay > ax)
        axis = ax < az ? Point3F(1.0f, 0.0f, 0.0f) : Point3F(0.0f, 0.0f, 1.0f);
    else
        axis = ay < az ? Point3F(0.0f, 1.0f, 0.0f) : Point3F(0.0f, 0.0f, 1.0f);
    Point3F r = mCross(v, axis);
    gMathFunctions.normalizePoint3F(r);
    return r;
}

void anglesFromVector(const VectorF& v, float& yaw, float& pitch)
{
    // Yaw is measured from +y towards +x, so the arguments are x, then y. Negative angles are
    // moved up a full turn: (-1,0,0) gives -pi/2, then 3 pi/2.
    yaw = std::atan2(v.x, v.y);
    if (yaw < 0.0f)
        yaw += 6.2831855f;
    // The elevation is found from magnitudes and then takes the sign of z, so upward vectors have
    // positive pitch.
    pitch = std::atan2(std::fabs(v.z), std::max(std::fabs(v.x), std::fabs(v.y)));
    if (v.z < 0.0f)
        pitch = -pitch;
}

void vectorFromYawPitch(VectorF& out, float yaw, float pitch)
{
    // The forward axis turned by the Euler matrices of (-pitch, 0, 0) and then
    // (0, 0, yaw), multiplied out.
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    // Uses the same yaw direction as anglesFromVector: zero angles give (0,1,0), and a yaw of pi/2
    // gives (1,0,0). The result has unit length up to rounding.
    out.set(sy * cp, cy * cp, sp);
}

void rotateAroundX(Point3F& p, float degrees)
{
    const float a = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // Both coordinates are saved first, because p.y is overwritten before p.z is computed. A
    // positive angle turns +y towards -z.
    const float y = p.y, z = p.z;
    p.y = y * c + z * s;
    p.z = -y * s + z * c;
}

void rotateAroundZ(Point3F& p, float degrees)
{
    const float a = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // Saved for the same reason as in rotateAroundX. A turn of 90 degrees takes (1,0,0) to
    // (0,-1,0), the opposite sense to rotatePoint2D, which takes (1,0) to (0,1).
    const float x = p.x, y = p.y;
    p.x = x * c + y * s;
    p.y = -x * s + y * c;
}

Point2F rotatePoint2D(const Point2F& p, float radians)
{
    float s, c;
    gMathFunctions.sinCos(radians, s, c);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

void rotatePoint2D(Point2F points[4], float radians)
{
    // Updating in place works because the single-point overload returns a new value built from the
    // old one.
    for (int i = 0; i < 4; ++i)
        points[i] = rotatePoint2D(points[i], radians);
}

float cross2D(const Point2F& a, const Point2F& b)
{
    // Positive when b lies counter-clockwise of a, and 0 when they are parallel or either is zero.
    return a.x * b.y - a.y * b.x;
}

float cross2D(const Point2F& a, const Point2F& b, const Point2F& c)
{
    // Twice the signed area of triangle abc: (0,0), (1,0), (0,1) gives 1, and the reverse order
    // gives -1. convexHull2D relies on this sign convention.
    return cross2D(b - a, c - a);
}

// ---------------------------------------------------------------------------
// Random

Point2F randomPointInCircle(float radius)
{
    // Draws from the enclosing square and keeps the first point inside the circle, which avoids
    // crowding near the centre. About 79 percent of evenly spread tries succeed; the limit bounds
    // the loop, and the centre is returned if all fail. A radius of 0 also ends there, since the
    // test is strict.
    for (int i = 0; i < 20; ++i)
    {
        const float x = 2.0f * radius * mathRandom.nextFloat() - radius;
        const float y = 2.0f * radius * mathRandom.nextFloat() - radius;
        if (x * x + y * y < radius * radius)
            return {x, y};
    }
    return {0.0f, 0.0f};
}

VectorF randomDirectionInCone(const VectorF& axis, float thetaMin, float thetaMax, float phiMin, float phiMax)
{
    MatrixF orient;
    orientationFromDirection(orient, axis);
    // The factor 2^-31 scales a non-negative 31-bit integer to a fraction of the range. Theta is
    // drawn before phi, so swapping the two statements would change the directions produced from a
    // given random sequence.
    const float theta =
        float(mathRandom.nextInt()) * (1.0f / 2147483648.0f) * (thetaMax - thetaMin) + thetaMin;
    const float phi = float(mathRandom.nextInt()) * (1.0f / 2147483648.0f) * (phiMax - phiMin) + phiMin;

    Point3F result = axis;
    QuaternionF q;
    MatrixF rot;
    // First tilts the axis by theta about a vector perpendicular to it, then spins the result by
    // phi about the axis. Spinning first would have no effect, as the axis does not move under a
    // turn about itself. Angles arrive in degrees and are converted here.
    q.setFromAxisAngle(orient.getColumn3F(0), theta * 0.017453292f);
    q.setMatrix(rot);
    rot.mulV(result);
    q.setFromAxisAngle(axis, phi * 0.017453292f);
    q.setMatrix(rot);
    rot.mulV(result);
    return result;
}

// ---------------------------------------------------------------------------
// Closest points and distances

void closestPointOnSegment(Point3F& out, const Point3F& a, const Point3F& b, const Point3F& p)
{
    Point3F d = b - a;
    // The length is taken before d is normalised, so r is a distance along the segment and can be
    // compared with it. From (0,0,0) to (10,0,0), a point at (4,3,0) gives r = 4 and (4,0,0); one
    // at x = 12 gives the end b.
    const float segLen = std::sqrt(d.lenSquared());
    gMathFunctions.normalizePoint3F(d);
    const float r = mDot(p - a, d);
    if (r < 0.0f)
        out = a;
    else if (r > segLen)
        out = b;
    else
        out = a + d * r;
}

void closestPointsOnLines(const Point3F& o1, const VectorF& d1, const Point3F& o2, const VectorF& d2,
                          Point3F& out1, Point3F& out2)
{
    const float d11 = mDot(d1, d1), d22 = mDot(d2, d2), d12 = mDot(d1, d2);
    // Equals the squared length of d1 x d2, so it nears 0 for parallel lines. The cutoff below is
    // absolute and thus depends on how long the directions are.
    const float den = d11 * d22 - d12 * d12;
    const Point3F diff = o1 - o2;
    if (den > -0.001f && den < 0.001f)
    {
        // Parallel lines have no single closest pair, so o1 is paired with its projection onto the
        // second line. d2 must not be zero here.
        out1 = o1;
        out2 = o2 + d2 * (mDot(diff, d2) / d22);
        return;
    }
    const float w = mDot(diff, d2), v = mDot(diff, d1);
    // Solves for both parameters with the joining vector perpendicular to both lines. For o1
    // (0,0,0) along x and o2 (3,5,2) along y, s = 3 and t = -5, giving (3,0,0) and (3,0,2).
    // Neither parameter is clamped: these are endless lines, not segments.
    const float s = (w * d12 - v * d22) / den;
    const float t = (w * d11 - v * d12) / den;
    out1 = o1 + d1 * s;
    out2 = o2 + d2 * t;
}

float distanceToTriangle(const Point3F& A, const Point3F& B, const Point3F& C, const Point3F& P,
                         TriangleDistanceInfo* info)
{
    // Minimises |A + s e0 + t e1 - P|^2 over the triangle by the region of the
    // (s, t) plane the unconstrained minimum falls in.
    const Point3F diff = A - P;
    const Point3F e0 = B - A, e1 = C - A;
    const float a00 = mDot(e0, e0), a01 = mDot(e0, e1), a11 = mDot(e1, e1);
    const float b0 = mDot(diff, e0), b1 = mDot(diff, e1), c = mDot(diff, diff);
    const float det = std::fabs(a00 * a11 - a01 * a01);
    // s and t stay multiplied by det so that the region can be found without dividing. For A
    // (0,0,0), B (1,0,0), C (0,1,0) and P (0.25,0.25,2), det is 1 and s = t = 0.25, so the point
    // is inside and the squared distance comes out as 4.
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;
    float sq;

    // Evaluates the squared distance at the current s and t, so both must hold their final values
    // before the call.
    auto interior = [&]
    { return s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c; };
    // Minimum along the edge t = 0 (s in [0, 1]) and along s = 0 (t in [0, 1]).
    auto edgeS = [&]
    {
        t = 0.0f;
        if (b0 >= 0.0f)
        {
            s = 0.0f;
            sq = c;
        }
        else if (-b0 >= a00)
        {
            s = 1.0f;
            sq = a00 + 2.0f * b0 + c;
        }
        else
        {
            // The slope a00 s + b0 is zero here, which shortens the quadratic to b0 s + c: with
            // a00 4 and b0 -2, s is 0.5 and sq is c - 1.
            s = -b0 / a00;
            sq = b0 * s + c;
        }
    };
    auto edgeT = [&]
    {
        s = 0.0f;
        if (b1 >= 0.0f)
        {
            t = 0.0f;
            sq = c;
        }
        else if (-b1 >= a11)
        {
            t = 1.0f;
            sq = a11 + 2.0f * b1 + c;
        }
        else
        {
            t = -b1 / a11;
            sq = b1 * t + c;
        }
    };

    // Beyond the corner at s = 0, t = 1 (region 2), or with the roles of s
    // and t swapped beyond s = 1, t = 0 (region 6): the minimum lies on the
    // far edge or on the edge u = 0.
    auto cornerRegion = [&](float& u, float& v, float auu, float avv, float bu, float bv)
    {
        // Compares the slopes at the corner u = 0, v = 1. If tmp1 is larger, moving along the far
        // edge towards u = 1 reduces the distance; otherwise the minimum is on the edge u = 0.
        const float tmp0 = a01 + bu, tmp1 = avv + bv;
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0, denom = a00 - 2.0f * a01 + a11;
            // denom is the squared length of edge BC. Testing before dividing clamps u to 1 and
            // also handles B equal to C, where denom is 0 and numer is positive.
            if (numer >= denom)
            {
                u = 1.0f;
                v = 0.0f;
                sq = auu + 2.0f * bu + c;
            }
            else
            {
                u = numer / denom;
                v = 1.0f - u;
                sq = interior();
            }
        }
        else
        {
            u = 0.0f;
            if (tmp1 <= 0.0f)
            {
                v = 1.0f;
                sq = avv + 2.0f * bv + c;
            }
            else if (bv >= 0.0f)
            {
                v = 0.0f;
                sq = c;
            }
            else
            {
                v = -bv / avv;
                sq = bv * v + c;
            }
        }
    };

    // Splits the plane at the line through B and C: this branch holds A's side of it, the other
    // the far side.
    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            // A negative b0 means the distance falls when moving from A towards B, so the edge t =
            // 0 is searched.
            if (t < 0.0f && b0 < 0.0f)
                edgeS(); // region 4, towards edge t = 0
            else
                edgeT(); // regions 3 and 4
        }
        else if (t < 0.0f)
            edgeS(); // region 5
        else if (det > 0.0f)
        {
            // region 0: inside
            const float inv = 1.0f / det;
            // Only here is the division by det needed; the edge and corner cases set s and t
            // afresh.
            s *= inv;
            t *= inv;
            sq = interior();
        }
        else
        {
            // A degenerate triangle: the nearer of its two edges from A.
            edgeS();
            // Saved because edgeT overwrites s, t and sq. Two edges suffice: when the corners are
            // in line, the edges from A cover BC as well.
            const float sS = s, tS = t, sqS = sq;
            edgeT();
            if (sqS < sq)
            {
                s = sS;
                t = tS;
                sq = sqS;
            }
        }
    }
    else if (s < 0.0f)
        cornerRegion(s, t, a00, a11, b0, b1); // region 2
    else if (t < 0.0f)
        cornerRegion(t, s, a11, a00, b1, b0); // region 6
    else
    {
        // region 1
        const float numer = a11 + b1 - a01 - b0;
        // Beyond edge BC: numer at or below 0 clamps to C, numer at or above denom clamps to B,
        // and otherwise s is the fraction of the way from C to B.
        if (numer <= 0.0f)
        {
            s = 0.0f;
            t = 1.0f;
            sq = a11 + 2.0f * b1 + c;
        }
        else
        {
            const float denom = a00 - 2.0f * a01 + a11;
            if (numer >= denom)
            {
                s = 1.0f;
                t = 0.0f;
                sq = a00 + 2.0f * b0 + c;
            }
            else
            {
                s = numer / denom;
                t = 1.0f - s;
                sq = interior();
            }
        }
    }
    // Rounding can push a distance near zero slightly negative, which would break a caller's
    // square root.
    if (sq < 0.0f)
        sq = 0.0f;
    if (info)
    {
        info->point = P;
        info->closest = A + e0 * s + e1 * t;
        // The weights follow from closest = A + s (B - A) + t (C - A), so they sum to 1 up to
        // rounding.
        info->weightB = s;
        info->weightC = t;
        info->weightA = 1.0f - s - t;
    }
    // This is the squared distance: a point 3 above the triangle's interior gives 9.
    return sq;
}

void triangleNormal(VectorF& out, const Point3F& a, const Point3F& b, const Point3F& c)
{
    // Taken at corner b, so the normal is opposite to (b - a) x (c - a): a (1,0,0), b (0,0,0), c
    // (0,1,0) gives (0,0,1). Swapping a and c flips it.
    out = mCross(a - b, c - b);
    gMathFunctions.normalizePoint3F(out);
}

// ---------------------------------------------------------------------------
// Intersections

bool intersectSegmentTriangle(const Point3F& start, const Point3F& end, const Point3F& v0, const Point3F& v1,
                              const Point3F& v2, float* fraction)
{
    const Point3F ab = v1 - v0, ac = v2 - v0;
    const Point3F n = mCross(ab, ac);
    const Point3F q = start - end;
    // d is positive only when the segment runs against n, so triangles are hit from one side only.
    // The negated test also rejects parallel segments and NaN.
    const float d = mDot(q, n);
    if (!(d > 0.0f))
        return false;
    const Point3F ap = start - v0;
    // t, v and w are all scaled by d, so the range tests need no division. With n = (0,0,1), v0 at
    // the origin, and a segment falling from z = 1 to z = -3, d is 4 and t is 1, giving the
    // fraction 0.25. A miss leaves fraction unwritten.
    const float t = mDot(ap, n);
    if (t < 0.0f || t > d)
        return false;
    const Point3F e = mCross(q, ap);
    const float v = mDot(ac, e);
    if (v < 0.0f || v > d)
        return false;
    const float w = -mDot(ab, e);
    if (w < 0.0f || v + w > d)
        return false;
    if (fraction)
        *fraction = t / d;
    return true;
}

bool intersectRayQuad(const Point3F& p0, const Point3F& p1, const Point3F& p2, const Point3F& p3,
                      const Point3F& origin, const VectorF& dir, float* tOut)
{
    // p1 and p2 are the neighbours of p0, and p3 is the corner opposite. The first triangle is p0,
    // p1, p2; beta runs along e2 and gamma along e1.
    Point3F e1 = p1 - p0, e2 = p2 - p0;
    Point3F pv = mCross(dir, e1);
    float det = mDot(pv, e2);
    // The magnitude is tested, so the quad is hit from both sides; near-parallel rays and NaN are
    // rejected.
    if (!(std::fabs(det) >= 1e-5f))
        return false;
    Point3F tv = origin - p0;
    const float beta = mDot(tv, pv) / det;
    if (beta < 0.0f)
        return false;
    Point3F qv = mCross(tv, e2);
    const float gamma = mDot(dir, qv) / det;
    if (gamma < 0.0f)
        return false;
    if (beta + gamma > 1.0f)
    {
        // Outside the first triangle: try the one of the opposite corner.
        e1 = p1 - p3;
        // Every working value is replaced together, because t below uses the e1, qv and det of
        // whichever triangle was tested last. In a flat quad the sum above 1 already puts the hit
        // beyond the diagonal p1-p2, so only the two sign tests are repeated.
        e2 = p2 - p3;
        pv = mCross(dir, e1);
        det = mDot(pv, e2);
        if (!(std::fabs(det) >= 1e-5f))
            return false;
        tv = origin - p3;
        if (mDot(tv, pv) / det < 0.0f)
            return false;
        qv = mCross(tv, e2);
        if (mDot(dir, qv) / det < 0.0f)
            return false;
    }
    // Measured in lengths of dir, so it is a distance only when dir has unit length. Hits behind
    // the origin are refused.
    const float t = mDot(e1, qv) / det;
    if (!(t >= 0.0f))
        return false;
    if (tOut)
        *tOut = t;
    return true;
}

bool pointInQuad2D(const Point2F quad[4], const Point2F& p)
{
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        // The previous corner, wrapping round: for i = 0 this is corner 3.
        const Point2F& a = quad[(i + 3) % 4];
        const Point2F& b = quad[i];
        // Counts the edges crossed by a ray towards +x; an odd number means inside. The one-sided
        // comparison counts a corner at p's height once where the outline passes through it, and
        // skips level edges, so the division below never has a zero divisor. For the square from
        // (0,0) to (2,2), the point (1,1) crosses only the edge x = 2.
        if ((a.y > p.y) != (b.y > p.y))
        {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

// ---------------------------------------------------------------------------
// Sorting and hulls

namespace
{
// A strict weak order even with NaN (NaN sorts after every number), which the
// standard sort needs to stay within its range.
bool lessWithNaN(float a, float b)
{
    // Testing a first makes two NaN values equivalent, as neither then sorts before the other.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

bool lessXY(const Point2F& a, const Point2F& b)
{
    // Compares both ways so that y decides only when the x values are equivalent.
    if (lessWithNaN(a.x, b.x))
        return true;
    if (lessWithNaN(b.x, a.x))
        return false;
    return lessWithNaN(a.y, b.y);
}
} // namespace

void sortPointsByAngle(const Point2F* points, std::uint32_t* outIndices, std::uint32_t count)
{
    std::vector<float> angles(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Angles are computed once up front rather than in each comparison. Points below the x
        // axis are moved up a full turn, so (0,-1) counts as 3 pi/2 instead of -pi/2.
        float a = std::atan2(points[i].y, points[i].x);
        if (points[i].y < 0.0f)
            a += 6.2831855f;
        angles[i] = a;
    }
    std::iota(outIndices, outIndices + count, 0u);
    // The swapped arguments sort by decreasing angle: (1,0), (0,1), (0,-1) gives the indices 2, 1,
    // 0. NaN angles therefore come first, and the order of equal angles is unspecified.
    std::sort(outIndices, outIndices + count,
              [&](std::uint32_t a, std::uint32_t b) { return lessWithNaN(angles[b], angles[a]); });
}

void sortPoint2FByXY(std::vector<Point2F>& points)
{
    std::sort(points.begin(), points.end(), lessXY);
}

std::vector<Point2F> convexHull2D(std::vector<Point2F> points)
{
    std::vector<Point2F> hull;
    if (points.empty())
        return hull;
    // The chains below need points ordered by x, then y. points is a by-value copy, so the
    // caller's list keeps its order.
    sortPoint2FByXY(points);
    auto buildChain = [](auto first, auto last)
    {
        std::vector<Point2F> chain;
        for (auto it = first; it != last; ++it)
        {
            // Drops the last point while it makes a clockwise turn or lies in line with the new
            // one, so only counter-clockwise corners remain.
            while (chain.size() >= 2 && cross2D(chain[chain.size() - 1] - chain[chain.size() - 2],
                                                *it - chain[chain.size() - 2]) <= 0.0f)
                chain.pop_back();
            chain.push_back(*it);
        }
        return chain;
    };
    const std::vector<Point2F> lower = buildChain(points.begin(), points.end());
    // The same routine run backwards gives the upper side, from the rightmost point back to the
    // leftmost.
    const std::vector<Point2F> upper = buildChain(points.rbegin(), points.rend());
    hull = lower;
    // Skips the upper chain's first point, which the lower chain ends with. The leftmost point
    // stays at both ends, so with two or more points the outline is closed: the unit square
    // returns five entries, (0,0), (1,0), (1,1), (0,1), (0,0).
    hull.insert(hull.end(), upper.begin() + 1, upper.end());
    return hull;
}
} // namespace MathUtils

// The basis builders are Point3F members but belong with the direction
// functions they share.
void Point3F::toMatrixAsUp(MatrixF& out) const
{
    const Point3F p = MathUtils::perpendicularVector(*this);
    // The cross product order makes s, t and this vector a right-handed basis. The turn about the
    // vector is whatever perpendicularVector happens to yield: (0,0,1) gives s = (0,1,0) and t =
    // (-1,0,0).
    Point3F s = mCross(p, *this);
    gMathFunctions.normalizePoint3F(s);
    Point3F t = mCross(*this, s);
    gMathFunctions.normalizePoint3F(t);
    out.setColumn(0, s);
    out.setColumn(1, t);
    // Stored without normalising, so this vector must have unit length for a pure rotation. Unlike
    // orientationFromDirection, out is not reset first; elements outside the three columns keep
    // their values.
    out.setColumn(2, *this);
}

void Point3F::toMatrixAsForward(MatrixF& out) const
{
    const Point3F p = MathUtils::perpendicularVector(*this);
    // The operands are reversed from toMatrixAsUp because this vector is now the middle column: s
    // x this = t keeps the basis right-handed.
    Point3F s = mCross(*this, p);
    gMathFunctions.normalizePoint3F(s);
    Point3F t = mCross(s, *this);
    gMathFunctions.normalizePoint3F(t);
    out.setColumn(0, s);
    out.setColumn(1, *this);
    out.setColumn(2, t);
}
