// Free geometric functions: projections, orientations from directions,
// random points and directions, closest points, intersections, angular sorts
// and 2D hulls. All are stateless except the random ones, which draw from
// mathRandom.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mRect.h"

namespace MathUtils
{
// --- projections -----------------------------------------------------------

/// Narrows the extents to one tile of count x count; nothing when count is 1.
void tileExtents(float& left, float& right, float& top, float& bottom, std::uint32_t count,
                 const Point2I& tile, const Point2F& overlap);
/// Near-plane extents of a vertical field of view; null outputs are skipped.
void frustumExtentsFromFov(float* left, float* right, float* top, float* bottom, float fovY, float aspect,
                           float nearDist);
void makeFrustumProjection(MatrixF& out, float left, float right, float top, float bottom, float nearDist,
                           float farDist, bool rotate);
void makeOrthoProjection(MatrixF& out, float left, float right, float top, float bottom, float nearDist,
                         float farDist, bool rotate);
/// Always in the rotated convention.
void makePerspectiveProjection(MatrixF& out, float fovY, float aspect, float nearDist, float farDist);
/// out is always written; false when the point lands outside the viewport or
/// the depth range 0..1.
[[nodiscard]] bool projectToViewport(const Point3F& point, Point3F& out, const RectI& viewport,
                                     const MatrixF& m);
[[nodiscard]] bool projectWorldToScreen(const Point3F& point, Point3F& out, const RectI& viewport,
                                        const MatrixF& world, const MatrixF& projection);
void unprojectScreenPoint(const Point3F& screen, Point3F& out, const RectI& viewport, const MatrixF& world,
                          const MatrixF& projection, float zNear, float zFar);

// --- directions and orientations ------------------------------------------

/// Columns side, forward (dir as given) and up; no translation.
void orientationFromDirection(MatrixF& out, const VectorF& dir);
/// A unit vector perpendicular to v.
VectorF perpendicularVector(const VectorF& v);
/// yaw in [0, 2 pi); the pitch uses the larger horizontal component.
void anglesFromVector(const VectorF& v, float& yaw, float& pitch);
void vectorFromYawPitch(VectorF& out, float yaw, float pitch);
void rotateAroundX(Point3F& p, float degrees);
void rotateAroundZ(Point3F& p, float degrees);
Point2F rotatePoint2D(const Point2F& p, float radians);
void rotatePoint2D(Point2F points[4], float radians);
float cross2D(const Point2F& a, const Point2F& b);
/// Positive for a counter-clockwise triangle a, b, c.
float cross2D(const Point2F& a, const Point2F& b, const Point2F& c);

// --- random ----------------------------------------------------------------

Point2F randomPointInCircle(float radius);
VectorF randomDirectionInCone(const VectorF& axis, float thetaMin, float thetaMax, float phiMin,
                              float phiMax);

// --- closest points and distances -----------------------------------------

void closestPointOnSegment(Point3F& out, const Point3F& a, const Point3F& b, const Point3F& p);
void closestPointsOnLines(const Point3F& o1, const VectorF& d1, const Point3F& o2, const VectorF& d2,
                          Point3F& outOnLine1, Point3F& outOnLine2);

struct TriangleDistanceInfo
{
    Point3F point;
    Point3F closest;
    float weightB;
    float weightC;
    float weightA;
};
/// Squared distance from p to the triangle a, b, c (never negative).
float distanceToTriangle(const Point3F& a, const Point3F& b, const Point3F& c, const Point3F& p,
                         TriangleDistanceInfo* info = nullptr);
void triangleNormal(VectorF& out, const Point3F& a, const Point3F& b, const Point3F& c);

// --- intersections ---------------------------------------------------------

/// One-sided: the segment must run from the side the normal of v0, v1, v2
/// (counter-clockwise) points to. fraction may be null.
bool intersectSegmentTriangle(const Point3F& start, const Point3F& end, const Point3F& v0, const Point3F& v1,
                              const Point3F& v2, float* fraction);
/// p3 is the corner opposite p0.
bool intersectRayQuad(const Point3F& p0, const Point3F& p1, const Point3F& p2, const Point3F& p3,
                      const Point3F& origin, const VectorF& dir, float* t);
bool pointInQuad2D(const Point2F quad[4], const Point2F& p);

// --- sorting and hulls -----------------------------------------------------

/// Indices by descending angle of atan2(y, x) in [0, 2 pi).
void sortPointsByAngle(const Point2F* points, std::uint32_t* outIndices, std::uint32_t count);
void sortPoint2FByXY(std::vector<Point2F>& points);
/// Counter-clockwise hull from the lowest-x point, closed by repeating it.
std::vector<Point2F> convexHull2D(std::vector<Point2F> points);
} // namespace MathUtils
