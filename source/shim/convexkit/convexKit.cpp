// Best-fit primitives: the oriented box from Bullet's extras; the minimal
// sphere by incremental boundary search (every point is kept out of the
// ball at most once per level); the capsule along the box's longest axis,
// with the minimal circle of the points seen down that axis as its radius
// and the shortest cylinder that then holds every point.
#include "shim/convexkit/convexKit.h"

#include <bullet/ConvexDecomposition/ConvexBuilder.h>
#include <bullet/ConvexDecomposition/ConvexDecomposition.h>
#include <bullet/ConvexDecomposition/bestfitobb.h>
#include <bullet/ConvexDecomposition/cd_hull.h>
#include <bullet/ConvexDecomposition/meshvolume.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{
// While this is set, the box, sphere, capsule and mesh volume functions copy out its values and
// read no points; createConvexHull and Decomposition compute as usual. The pointer is borrowed,
// and FakeAnswerScope is what sets and restores it.
const ConvexKit::FakeAnswers* sFakeAnswers = nullptr;

// Double-precision vector for the fitting work: input and results are floats, so the rounding of
// the steps in between stays far below what a caller can see.
struct KitVec
{
    double x = 0.0, y = 0.0, z = 0.0;

    KitVec operator+(const KitVec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    KitVec operator-(const KitVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    KitVec operator*(double f) const { return {x * f, y * f, z * f}; }
    double dot(const KitVec& o) const { return x * o.x + y * o.y + z * o.z; }
    KitVec cross(const KitVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double len2() const { return dot(*this); }
};

// The squared radius saves a root in each containment test. A negative one marks a ball not yet
// found, which holds no point; zero is a real ball of a single point.
struct KitBall
{
    KitVec center;
    double radius2 = -1.0;

    // The slack is relative for ordinary balls and absolute for tiny ones. Without it a point that
    // defines the sphere could test as outside through rounding and be taken up again as a new
    // boundary point.
    bool holds(const KitVec& p) const
    {
        return radius2 >= 0.0 && (p - center).len2() <= radius2 * (1.0 + 1e-12) + 1e-30;
    }
};

// The stride is in bytes, so points may sit inside larger vertex records. memcpy reads them
// without asking for float alignment.
std::vector<KitVec> readPoints(std::uint32_t count, const float* points, std::uint32_t stride)
{
    std::vector<KitVec> out;
    out.reserve(count);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(points);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        float p[3];
        std::memcpy(p, bytes + std::size_t(i) * stride, sizeof p);
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

// The two points are the ends of a diameter; equal points give a ball of radius zero.
KitBall ballOf2(const KitVec& a, const KitVec& b)
{
    const KitVec c = (a + b) * 0.5;
    return {c, (a - c).len2()};
}

/// The smallest ball with a, b and c on its sphere, or of the farthest
/// pair when they are in a line.
KitBall ballOf3(const KitVec& a, const KitVec& b, const KitVec& c)
{
    const KitVec ab = b - a, ac = c - a;
    const KitVec n = ab.cross(ac);
    const double n2 = n.len2();
    // n2 is the product of both squared lengths and the squared sine of the angle at a, so the
    // test is relative to the triangle's size: it catches angles with a sine below about 1e-12,
    // and coinciding points, before the division by n2.
    if (n2 <= 1e-24 * ab.len2() * ac.len2() || n2 == 0.0)
    {
        KitBall best = ballOf2(a, b);
        for (const KitBall& other : {ballOf2(a, c), ballOf2(b, c)})
            if (other.radius2 > best.radius2)
                best = other;
        return best;
    }
    // Circumcentre relative to a. For a = (0,0,0), b = (2,0,0), c = (0,2,0): n = (0,0,4), n2 = 16,
    // the sum is (32,32,0), and divided by 32 it gives (1,1,0) with a squared radius of 2.
    const KitVec offset = (n.cross(ab) * ac.len2() + ac.cross(n) * ab.len2()) * (1.0 / (2.0 * n2));
    return {a + offset, offset.len2()};
}

/// The ball with four points on its sphere; coplanar points take the
/// smallest ball of three of them that holds the fourth.
KitBall ballOf4(const KitVec& a, const KitVec& b, const KitVec& c, const KitVec& d)
{
    const KitVec u = b - a, v = c - a, w = d - a;
    const double det = u.dot(v.cross(w));
    // The product of the three edge lengths is the largest value det can reach, so the comparison
    // measures flatness alone, whatever the size of the model.
    const double scale = std::sqrt(u.len2() * v.len2() * w.len2());
    if (std::fabs(det) > 1e-12 * scale && det != 0.0)
    {
        // Circumcentre relative to a. Edges of length 2 along x, y and z give det = 8 and a sum of
        // (16,16,16); divided by 16 the offset is (1,1,1).
        const KitVec offset =
            (v.cross(w) * u.len2() + w.cross(u) * v.len2() + u.cross(v) * w.len2()) * (1.0 / (2.0 * det));
        return {a + offset, offset.len2()};
    }
    KitBall best;
    // Each row names three points to build a ball from and, last, the one that ball has to hold.
    const std::array<std::array<const KitVec*, 4>, 4> sets = {
        {{&a, &b, &c, &d}, {&a, &b, &d, &c}, {&a, &c, &d, &b}, {&b, &c, &d, &a}}};
    for (const auto& s : sets)
    {
        const KitBall ball = ballOf3(*s[0], *s[1], *s[2]);
        if (ball.holds(*s[3]) && (best.radius2 < 0.0 || ball.radius2 < best.radius2))
            best = ball;
    }
    // Rounding can make all four candidates miss their fourth point; a ball of three is then
    // returned, and minimalBall's last pass widens the radius as needed.
    if (best.radius2 < 0.0)
        best = ballOf3(a, b, c);
    return best;
}

/// The minimal ball of the points. The order is shuffled by a fixed
/// generator, which keeps the expected work linear and the answer repeatable.
KitBall minimalBall(std::vector<KitVec> p)
{
    if (p.empty())
        return {{}, 0.0};
    std::uint32_t seed = 0x9e3779b9u;
    for (std::size_t i = p.size(); i > 1; --i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The index lies in 0 .. i - 1, so each step settles one place from the back and no point
        // is lost or doubled.
        std::swap(p[i - 1], p[seed % i]);
    }
    KitBall ball{p[0], 0.0};
    // After each round the ball is the smallest one of p[0] .. p[i]. A point outside the ball of
    // its predecessors must lie on the sphere of the new one, so the search starts over on the
    // earlier points with that point fixed. The inner loops do the same with two and three fixed
    // points.
    for (std::size_t i = 1; i < p.size(); ++i)
    {
        if (ball.holds(p[i]))
            continue;
        ball = {p[i], 0.0};
        for (std::size_t j = 0; j < i; ++j)
        {
            if (ball.holds(p[j]))
                continue;
            ball = ballOf2(p[i], p[j]);
            for (std::size_t k = 0; k < j; ++k)
            {
                if (ball.holds(p[k]))
                    continue;
                ball = ballOf3(p[i], p[j], p[k]);
                // With three points fixed on the sphere, a fourth one outside settles the ball, so
                // no deeper level is needed.
                for (std::size_t l = 0; l < k; ++l)
                    if (!ball.holds(p[l]))
                        ball = ballOf4(p[i], p[j], p[k], p[l]);
            }
        }
    }
    // Rounding may leave a point a hair outside: the radius reaches the
    // farthest point, so every point is held.
    double far2 = 0.0;
    for (const KitVec& q : p)
        far2 = std::max(far2, (q - ball.center).len2());
    ball.radius2 = far2;
    return ball;
}

/// A float just above the value, so the rounded radius still holds the points.
float radiusUp(double r)
{
    return float(r * (1.0 + 1e-6) + 1e-30);
}

// Matrices here hold the axes in elements 0-2, 4-6 and 8-10 and the position in 12-14.
void identityMatrix(float* matrix)
{
    std::fill(matrix, matrix + 16, 0.0f);
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
}
} // namespace

namespace ConvexKit
{
// The previous pointer is saved before the new one is set, so scopes can nest if they end in
// reverse order. The answers are not copied and must outlive the scope.
FakeAnswerScope::FakeAnswerScope(const FakeAnswers& answers) : mPrevious(sFakeAnswers)
{
    sFakeAnswers = &answers;
}

FakeAnswerScope::~FakeAnswerScope()
{
    sFakeAnswers = mPrevious;
}

// The leading :: on the last call picks Bullet's global function; the bare name would find this
// one. Without points the box has zero sides and an identity matrix.
void computeBestFitOBB(std::uint32_t count, const float* points, std::uint32_t stride, float* sides,
                       float* matrix, bool)
{
    if (sFakeAnswers)
    {
        std::copy(sFakeAnswers->boxSides, sFakeAnswers->boxSides + 3, sides);
        std::copy(sFakeAnswers->boxMatrix, sFakeAnswers->boxMatrix + 16, matrix);
        return;
    }
    if (!count || !points)
    {
        std::fill(sides, sides + 3, 0.0f);
        identityMatrix(matrix);
        return;
    }
    ::computeBestFitOBB(count, points, stride, sides, matrix);
}

// Without points the centre is the origin and the radius the tiny value radiusUp makes of zero.
// The points are read a second time because minimalBall consumes its copy.
float computeBestFitSphere(std::uint32_t count, const float* points, std::uint32_t stride, float* center)
{
    if (sFakeAnswers)
    {
        std::copy(sFakeAnswers->sphereCenter, sFakeAnswers->sphereCenter + 3, center);
        return sFakeAnswers->sphereRadius;
    }
    const KitBall ball = minimalBall(points ? readPoints(count, points, stride) : std::vector<KitVec>());
    center[0] = float(ball.center.x);
    center[1] = float(ball.center.y);
    center[2] = float(ball.center.z);
    // Measured from the rounded centre, so the float sphere holds the points.
    double far2 = 0.0;
    if (points)
        for (const KitVec& q : readPoints(count, points, stride))
            far2 = std::max(far2, (q - KitVec{center[0], center[1], center[2]}).len2());
    return radiusUp(std::sqrt(far2));
}

// The matrix puts the capsule's axis in its second row, so the capsule stands along its local y.
// The height is that of the cylinder alone, without the caps. Without points both sizes are zero
// and the matrix is the identity.
void computeBestFitCapsule(std::uint32_t count, const float* points, std::uint32_t stride, float& radius,
                           float& height, float* matrix, bool bruteForce)
{
    if (sFakeAnswers)
    {
        radius = sFakeAnswers->capsuleRadius;
        height = sFakeAnswers->capsuleHeight;
        std::copy(sFakeAnswers->capsuleMatrix, sFakeAnswers->capsuleMatrix + 16, matrix);
        return;
    }
    identityMatrix(matrix);
    radius = height = 0.0f;
    if (!count || !points)
        return;

    float sides[3], box[16];
    computeBestFitOBB(count, points, stride, sides, box, bruteForce);
    // Ties go to the lower index: sides of 2, 2 and 1 choose axis 0.
    const std::uint32_t longest =
        sides[0] >= sides[1] ? (sides[0] >= sides[2] ? 0 : 2) : (sides[1] >= sides[2] ? 1 : 2);
    // Each row of the box matrix is one box axis. The row after the longest, wrapping from 2 to 0,
    // gives the first direction across the capsule.
    KitVec axis{box[longest * 4], box[longest * 4 + 1], box[longest * 4 + 2]};
    KitVec side{box[((longest + 1) % 3) * 4], box[((longest + 1) % 3) * 4 + 1],
                box[((longest + 1) % 3) * 4 + 2]};
    // Written as a negated comparison so that a NaN length fails it too and falls back to the y
    // axis.
    if (!(axis.len2() > 0.0) || !std::isfinite(axis.len2()))
        axis = {0.0, 1.0, 0.0};
    axis = axis * (1.0 / std::sqrt(axis.len2()));
    side = side - axis * side.dot(axis);
    // The substitute is chosen to be far from parallel to the axis: with |axis.x| below 0.9, the x
    // direction keeps a squared length of at least 1 - 0.81 = 0.19 after the projection below, so
    // the normalisation is well conditioned.
    if (!(side.len2() > 1e-12) || !std::isfinite(side.len2()))
        side = std::fabs(axis.x) < 0.9 ? KitVec{1.0, 0.0, 0.0} : KitVec{0.0, 1.0, 0.0};
    side = side - axis * side.dot(axis);
    side = side * (1.0 / std::sqrt(side.len2()));
    // This order makes side, axis, third right-handed, as x cross y is z, so the matrix is a
    // rotation and not a mirror.
    const KitVec third = side.cross(axis);

    // The points seen down the axis: their minimal circle is the radius.
    const std::vector<KitVec> p = readPoints(count, points, stride);
    std::vector<KitVec> flat;
    flat.reserve(p.size());
    // With the third coordinate at zero for every point, the minimal ball is the minimal circle in
    // the plane across the axis.
    for (const KitVec& q : p)
        flat.push_back({q.dot(side), q.dot(third), 0.0});
    const KitBall circle = minimalBall(flat);
    const double r2 = circle.radius2;

    // The shortest cylinder between caps of that radius holding every point.
    double top = -INFINITY, bottom = INFINITY;
    // A point at height a and distance d from the axis fits under the upper cap if the cylinder's
    // top is at least a - sqrt(r2 - d2); the bottom mirrors this. With radius 1, axis points at 0
    // and 5 and rim points at 2, top is 4 and bottom is 1: length 3, and the caps reach exactly 0
    // and 5.
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const double a = p[i].dot(axis);
        const double d2 = (flat[i] - circle.center).len2();
        const double reach = std::sqrt(std::max(r2 - d2, 0.0));
        top = std::max(top, a - reach);
        bottom = std::min(bottom, a + reach);
    }
    // If top falls below bottom, one sphere holds everything: the length becomes 0, and the middle
    // still lies within reach of each point.
    const double middle = (top + bottom) * 0.5;
    const double length = std::max(top - bottom, 0.0);
    // Back from the capsule's own coordinates to those of the input points.
    const KitVec centre = side * circle.center.x + third * circle.center.y + axis * middle;

    radius = radiusUp(std::sqrt(r2));
    height = float(length * (1.0 + 1e-6));
    const KitVec rows[3] = {side, axis, third};
    for (int r = 0; r < 3; ++r)
    {
        matrix[r * 4] = float(rows[r].x);
        matrix[r * 4 + 1] = float(rows[r].y);
        matrix[r * 4 + 2] = float(rows[r].z);
        matrix[r * 4 + 3] = 0.0f;
    }
    matrix[12] = float(centre.x);
    matrix[13] = float(centre.y);
    matrix[14] = float(centre.z);
    matrix[15] = 1.0f;
}
} // namespace ConvexKit

// ---- Volumes, hulls and the decomposition ------------------------------------------

namespace
{
bool kitFinite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

/// Bullet's hull of tightly packed points; false (result emptied) when it
/// fails or answers something other than sound triangles.
bool kitHullOf(const std::vector<float>& points, const ConvexKit::HullDescription& description,
               ConvexKit::HullResult& result)
{
    result.vertices.clear();
    result.indices.clear();
    ConvexDecomposition::HullDesc desc;
    desc.mFlags = description.flags;
    desc.mVcount = std::uint32_t(points.size() / 3);
    desc.mVertices = points.data();
    desc.mVertexStride = 12;
    desc.mNormalEpsilon = description.normalTolerance;
    desc.mSkinWidth = description.skinWidth;
    // A closed solid needs at least four corners, so smaller limits are raised.
    desc.mMaxVertices = std::max<std::uint32_t>(description.maxVertices, 4);
    ConvexDecomposition::HullLibrary library;
    ConvexDecomposition::HullResult hull;
    if (library.CreateConvexHull(desc, hull) != ConvexDecomposition::QE_OK)
        return false;
    // Polygon output lists each face as its corner count and its corners.
    bool sound = hull.mOutputVertices && !hull.mPolygons;
    // The copy has to come before ReleaseResult, which frees the library's arrays. Indices are
    // checked against the vertex count so that callers can use them without a test of their own.
    if (sound)
    {
        result.vertices.assign(hull.mOutputVertices,
                               hull.mOutputVertices + std::size_t(hull.mNumOutputVertices) * 3);
        result.indices.assign(hull.mIndices, hull.mIndices + std::size_t(hull.mNumFaces) * 3);
        for (std::uint32_t index : result.indices)
            sound = sound && index < hull.mNumOutputVertices;
        for (float v : result.vertices)
            sound = sound && std::isfinite(v);
    }
    library.ReleaseResult(hull);
    if (!sound || result.indices.empty())
    {
        result.vertices.clear();
        result.indices.clear();
        return false;
    }
    return true;
}

/// Drops the points well inside the hull of the extreme points along the
/// axes and the cube's diagonals: none of them can be a corner of the whole
/// hull, and Bullet's merging of near points costs the square of their count.
void dropInnerPoints(std::vector<float>& points)
{
    constexpr std::size_t kWorthCulling = 256;
    const std::size_t count = points.size() / 3;
    // Small sets go to Bullet as they are. Each early return below also leaves the points
    // untouched, so giving up costs time but changes no result.
    if (count < kWorthCulling)
        return;
    const auto at = [&](std::size_t i) {
        return KitVec{points[i * 3], points[i * 3 + 1], points[i * 3 + 2]};
    };
    std::vector<float> extremes;
    double size = 0.0;
    const KitVec directions[14] = {{1, 0, 0},  {-1, 0, 0},  {0, 1, 0},   {0, -1, 0},  {0, 0, 1},
                                   {0, 0, -1}, {1, 1, 1},   {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                                   {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
    // One point may win several directions, so the extremes can hold duplicates. The size is the
    // largest distance from the origin, not from the middle of the points; both tolerances below
    // scale with it.
    for (const KitVec& direction : directions)
    {
        std::size_t best = 0;
        for (std::size_t i = 1; i < count; ++i)
            if (at(i).dot(direction) > at(best).dot(direction))
                best = i;
        extremes.insert(extremes.end(), {points[best * 3], points[best * 3 + 1], points[best * 3 + 2]});
        size = std::max(size, std::sqrt(at(best).len2()));
    }
    ConvexKit::HullDescription inner;
    inner.flags = ConvexKit::HullDescription::TriangleOutput;
    ConvexKit::HullResult hull;
    if (!kitHullOf(extremes, inner, hull) || hull.triangleCount() < 4)
        return;
    // Bullet widens a flat or thin set into a box: only a hull whose corners
    // are the extreme points themselves lies inside the whole hull.
    const double same = 1e-5 * size;
    for (std::uint32_t v = 0; v < hull.vertexCount(); ++v)
    {
        bool found = false;
        for (std::size_t e = 0; e < extremes.size() && !found; e += 3)
            found = std::fabs(hull.vertices[v * 3] - extremes[e]) <= same &&
                    std::fabs(hull.vertices[v * 3 + 1] - extremes[e + 1]) <= same &&
                    std::fabs(hull.vertices[v * 3 + 2] - extremes[e + 2]) <= same;
        if (!found)
            return;
    }

    const auto corner = [&](std::uint32_t v) {
        return KitVec{hull.vertices[v * 3], hull.vertices[v * 3 + 1], hull.vertices[v * 3 + 2]};
    };
    // The mean of the corners lies inside the convex hull, which makes it a reference for telling
    // the outer side of each face.
    KitVec centre;
    for (std::uint32_t v = 0; v < hull.vertexCount(); ++v)
        centre = centre + corner(v);
    centre = centre * (1.0 / hull.vertexCount());
    std::vector<std::pair<KitVec, double>> planes;
    for (std::uint32_t t = 0; t < hull.triangleCount(); ++t)
    {
        const KitVec a = corner(hull.indices[t * 3]);
        KitVec n = (corner(hull.indices[t * 3 + 1]) - a).cross(corner(hull.indices[t * 3 + 2]) - a);
        const double length = std::sqrt(n.len2());
        if (!(length > 0.0))
            return;
        // Normalises and, where the normal faces the centre, flips it, so the planes point outward
        // whatever the winding of the triangles.
        n = n * ((n.dot(centre - a) > 0.0 ? -1.0 : 1.0) / length);
        planes.push_back({n, n.dot(a)});
    }
    // Kept: every point outside the inner hull or within a margin of its surface.
    const double margin = 1e-3 * size;
    std::vector<float> kept;
    // A point is dropped only if it is deeper than the margin behind every plane. For a cube from
    // -10 to 10 the size is 17.3 and the margin 0.0173: x = 9.99 is 0.01 behind the face and
    // stays, x = 9.9 may go.
    for (std::size_t i = 0; i < count; ++i)
    {
        const KitVec p = at(i);
        bool inside = true;
        for (std::size_t k = 0; k < planes.size() && inside; ++k)
            inside = p.dot(planes[k].first) - planes[k].second < -margin;
        if (!inside)
            kept.insert(kept.end(), {points[i * 3], points[i * 3 + 1], points[i * 3 + 2]});
    }
    points.swap(kept);
}

/// Bullet's decomposition hands each hull here.
class KitHullCollector : public ConvexDecomposition::ConvexDecompInterface
{
public:
    explicit KitHullCollector(std::vector<ConvexKit::HullResult>& hulls) : mHulls(hulls) {}

    void ConvexDecompResult(ConvexDecomposition::ConvexResult& result) override
    {
        ConvexKit::HullResult hull;
        if (result.mHullVcount && result.mHullVertices)
            hull.vertices.assign(result.mHullVertices,
                                 result.mHullVertices + std::size_t(result.mHullVcount) * 3);
        if (result.mHullTcount && result.mHullIndices)
            hull.indices.assign(result.mHullIndices,
                                result.mHullIndices + std::size_t(result.mHullTcount) * 3);
        for (std::uint32_t index : hull.indices)
            if (index >= hull.vertexCount())
                return;
        for (float v : hull.vertices)
            if (!std::isfinite(v))
                return;
        if (hull.triangleCount())
            mHulls.push_back(std::move(hull));
    }

private:
    // Borrowed from Decomposition::compute, whose collector lives only for the length of that
    // call.
    std::vector<ConvexKit::HullResult>& mHulls;
};
} // namespace

namespace ConvexKit
{
float computeMeshVolume(const float* vertices, std::uint32_t triangleCount, const std::uint32_t* indices)
{
    if (sFakeAnswers)
        return sFakeAnswers->meshVolume;
    if (!vertices || !indices || !triangleCount)
        return 0.0f;
    // The signed volume depends on the winding of the triangles; the absolute value makes both
    // windings answer alike.
    return std::fabs(::computeMeshVolume(vertices, triangleCount, indices));
}

// Points that are not finite are skipped. The result's indices refer to its own vertices, not to
// positions in the input. On failure the result is empty.
bool createConvexHull(const HullDescription& description, HullResult& result)
{
    result.vertices.clear();
    result.indices.clear();
    if (!description.points)
        return false;
    std::vector<float> points;
    points.reserve(std::size_t(description.count) * 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(description.points);
    for (std::uint32_t i = 0; i < description.count; ++i)
    {
        float p[3];
        std::memcpy(p, bytes + std::size_t(i) * description.stride, sizeof p);
        if (kitFinite(p))
            points.insert(points.end(), p, p + 3);
    }
    if (points.empty())
        return false;

    dropInnerPoints(points);
    return kitHullOf(points, description, result);
}

struct Decomposition::Source
{
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    /// Equal positions share one vertex, so the pieces stay connected.
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> lookup;

    std::uint32_t vertexOf(const float* p)
    {
        std::array<std::uint32_t, 3> key;
        for (int i = 0; i < 3; ++i)
        {
            // Negative zero equals zero but has other bits, and the key compares bits: without
            // this (0,1,2) and (-0,1,2) would become two vertices. Positions that differ in the
            // last bit do stay separate.
            const float value = p[i] == 0.0f ? 0.0f : p[i];
            std::memcpy(&key[std::size_t(i)], &value, 4);
        }
        // The value offered is the index the new vertex will get: with 6 floats stored it is 2. If
        // the key is known, emplace keeps the old index and nothing is appended.
        const auto [it, added] = lookup.emplace(key, std::uint32_t(vertices.size() / 3));
        if (added)
            vertices.insert(vertices.end(), p, p + 3);
        return it->second;
    }
};

Decomposition::Decomposition() : mSource(new Source) {}

Decomposition::~Decomposition()
{
    delete mSource;
}

bool Decomposition::addTriangle(const float* p1, const float* p2, const float* p3)
{
    // All three corners are checked before any is stored, so a refused triangle leaves no stray
    // vertices behind.
    if (!p1 || !p2 || !p3 || !kitFinite(p1) || !kitFinite(p2) || !kitFinite(p3))
        return false;
    const std::uint32_t a = mSource->vertexOf(p1), b = mSource->vertexOf(p2), c = mSource->vertexOf(p3);
    mSource->indices.insert(mSource->indices.end(), {a, b, c});
    return true;
}

// The triangles are kept, so it can run again with other settings; each run replaces the hulls of
// the last.
std::uint32_t Decomposition::compute(const DecompositionSettings& settings)
{
    mHulls.clear();
    if (mSource->indices.empty())
        return 0;
    KitHullCollector collector(mHulls);
    ConvexDecomposition::DecompDesc desc;
    desc.mVcount = std::uint32_t(mSource->vertices.size() / 3);
    desc.mVertices = mSource->vertices.data();
    desc.mTcount = std::uint32_t(mSource->indices.size() / 3);
    desc.mIndices = mSource->indices.data();
    // Every level can double the pieces: deeper splitting never ends in time.
    desc.mDepth = std::min<std::uint32_t>(settings.depth, 10);
    desc.mCpercent = settings.concavityPercent;
    desc.mPpercent = settings.mergePercent;
    desc.mMaxVertices = std::max<std::uint32_t>(settings.maxVertices, 4);
    desc.mSkinWidth = settings.skinWidth;
    desc.mCallback = &collector;
    ConvexBuilder builder(&collector);
    builder.process(desc);
    return hullCount();
}

// Hands out a copy, which a later compute does not change. For an index past the end, out is left
// as it was.
bool Decomposition::hullResult(std::uint32_t index, HullResult& out) const
{
    if (index >= mHulls.size())
        return false;
    out = mHulls[index];
    return true;
}
} // namespace ConvexKit
