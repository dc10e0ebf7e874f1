// Planes n . p + d = 0 with unit normals, the plane transformer that moves
// planes with an object's matrix and scale, and the convex-polygon clipper.
#pragma once

#include <cstdint>

#include "math/mMatrix.h"
#include "math/mPoint3.h"

struct Box3F;
class OrientedBox;
struct Sphere3F;

struct Plane3F
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float d = 0.0f;

    constexpr Plane3F() = default;
    constexpr Plane3F(float nx, float ny, float nz, float ad) : x(nx), y(ny), z(nz), d(ad) {}
    constexpr bool operator==(const Plane3F&) const = default;

    Point3F getNormal() const { return {x, y, z}; }
    void setNormal(const Point3F& n)
    {
        x = n.x;
        y = n.y;
        z = n.z;
    }
    /// Signed distance n . p + d (exact for unit normals).
    float distToPlane(const Point3F& p) const { return x * p.x + y * p.y + z * p.z + d; }
    void neg()
    {
        x = -x;
        y = -y;
        z = -z;
        d = -d;
    }

    /// n = normal normalised (slot 3), d = -(point . n).
    void setPlaneFromPointNormal(const Point3F& point, const Point3F& normal);
    /// The point where p1 -> p2 crosses the plane; false when the segment is
    /// parallel or the crossing lies outside the segment.
    [[nodiscard]] bool intersectSegmentPoint(const Point3F& p1, const Point3F& p2, Point3F& out) const;
    /// The line shared with other: a point of both planes and the (not
    /// normalised) direction; false for parallel planes.
    [[nodiscard]] bool intersectTwoPlanes(const Plane3F& other, Point3F& point, Point3F& direction) const;
    /// -1 wholly behind, 1 wholly in front, 0 straddling or within 0.005.
    int classifyBox(const Box3F& box) const;
    /// -1 wholly behind, 1 wholly in front, 0 straddling (no tolerance).
    int classifyOrientedBox(const OrientedBox& box) const;
    /// -1 wholly behind, 1 wholly in front, 0 touching or straddling.
    int classifySphere(const Sphere3F& sphere) const;
};

/// Unit normal (a - b) x (c - b); d = -(n . b).
void planeFromPoints(Plane3F& out, const Point3F& a, const Point3F& b, const Point3F& c);
/// Fraction along p1 -> p2 where the line crosses the plane (not clamped);
/// 1e20 when the segment is parallel to it.
float planeIntersectSegment(const Plane3F& plane, const Point3F& p1, const Point3F& p2);

/// Moves planes with an object's matrix and non-uniform scale.
class PlaneTransformer
{
public:
    void set(const MatrixF& m, const Point3F& scale);
    void transform(const Plane3F& in, Plane3F& out) const;
    /// A copy of the shared identity transformer.
    static void getIdentity(PlaneTransformer& out);

private:
    MatrixF mTransform;
    MatrixF mNormalXform;
    Point3F mScale;
};

namespace SGUtil
{
/// The most points a clipped polygon may hold.
constexpr std::uint32_t MaxWindingPoints = 128;

/// Keeps the part of the convex polygon points[0..count) in front of the plane
/// (points within 0.005 count as on it and stay). Writes the result to
/// out[0..outCapacity) and returns its point count. The result can hold one
/// point more than the input, so out needs count + 1 points. A result that
/// would not fit out or exceed MaxWindingPoints is refused with an error line
/// and 0 is returned; 0 is also returned when no point is in front.
std::uint32_t clipToPlane(const Point3F* points, std::uint32_t count, const Plane3F& plane, Point3F* out,
                          std::uint32_t outCapacity);
} // namespace SGUtil
