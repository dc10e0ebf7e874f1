// Generation of a convex solid's faces from its planes: lines where the
// planes meet, the stretches of those lines that lie on the solid, and the
// faces they bound.
#include "qnr/level/convexShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "math/mMatrix.h"
#include "math/mathUtils.h"

namespace
{
// Closest points of two lines nearer than this meet at a corner.
constexpr float kCornerMeetDistance = 0.0005f;
// A corner this far in front of any plane lies outside the solid.
constexpr float kOutsideDistance = 0.005f;
// Points closer than this on every axis are the same point.
constexpr float kSamePointDistance = 0.0001f;

struct PlaneLine
{
    Point3F origin;
    Point3F direction;
};

/// The first stored point within the same-point distance on every axis, or -1.
std::int32_t findPoint(const Vector<Point3F>& points, const Point3F& p)
{
    for (std::uint32_t i = 0; i < points.size(); ++i)
    {
        const Point3F& q = points[i];
        if (std::fabs(q.x - p.x) < kSamePointDistance && std::fabs(q.y - p.y) < kSamePointDistance &&
            std::fabs(q.z - p.z) < kSamePointDistance)
            return std::int32_t(i);
    }
    return -1;
}

/// Whether every corner that the closest-point solve can return on the line
/// lies at least the outside distance in front of some plane, so that the
/// line has no ends and its solves can be left out. A returned corner is
/// o + u s rounded for some s (or o itself), and its plane distances are
/// rounded again; both are bounded well above their worst case, so a line
/// is ruled out only where the solves would rule out each of its corners.
bool missesSolid(const PlaneLine& line, const Vector<Plane3F>& planes)
{
    constexpr double kRounding = 1e-5;
    const double threshold = double(kOutsideDistance) + 1e-6;
    const Point3F& o = line.origin;
    const Point3F& u = line.direction;
    const double originSize = std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)});
    // The corner at o + u t for t = side * r, r >= 0: some plane must have it
    // in front for every r, that is no r lies behind all of them. The range
    // of r behind all planes so far only shrinks, so the first plane that
    // empties it settles the side.
    for (const double side : {1.0, -1.0})
    {
        double lo = 0.0;
        double hi = std::numeric_limits<double>::infinity();
        bool noneBehind = false;
        for (std::uint32_t k = 0; k < planes.size() && !noneBehind; ++k)
        {
            const Plane3F& plane = planes[k];
            const double normalSize = std::fabs(plane.x) + std::fabs(plane.y) + std::fabs(plane.z);
            const double at = double(plane.x) * o.x + double(plane.y) * o.y + double(plane.z) * o.z + plane.d;
            const double slope =
                side * (double(plane.x) * u.x + double(plane.y) * u.y + double(plane.z) * u.z);
            // Distance at r, less the rounding bound: start + rise * r.
            const double start =
                at - kRounding * (normalSize * (originSize + 1.0) + std::fabs(plane.d) + 1.0);
            const double rise = slope - kRounding * (normalSize + 1.0);
            if (rise > 0.0)
                hi = std::min(hi, (threshold - start) / rise);
            else if (rise < 0.0)
                lo = std::max(lo, (threshold - start) / rise);
            else if (start >= threshold)
                noneBehind = true;
            noneBehind = noneBehind || hi < lo - 1e-9 * (1.0 + std::fabs(lo) + std::fabs(hi));
        }
        if (!noneBehind)
            return false;
    }
    return true;
}

/// Whether the closest-point solves between these lines stay finite against
/// finite planes, as the rounding bounds of missesSolid assume (a NaN corner
/// is never outside).
bool boundedForRejection(const std::vector<PlaneLine>& lines, const Vector<Plane3F>& planes)
{
    // Origins of sane size and (unit) directions no longer than 1 on any axis.
    const auto within = [](const Point3F& p, float limit)
    { return std::fabs(p.x) <= limit && std::fabs(p.y) <= limit && std::fabs(p.z) <= limit; };
    for (const PlaneLine& line : lines)
        if (!within(line.origin, 1e6f) || !within(line.direction, 1.0f))
            return false;
    for (const Plane3F& plane : planes)
        if (!std::isfinite(plane.x) || !std::isfinite(plane.y) || !std::isfinite(plane.z) ||
            !std::isfinite(plane.d))
            return false;
    return true;
}

/// The face-local index of a geometry point, adding it on first use.
std::uint32_t facePointIndex(ConvexShapeFace& face, std::uint32_t point)
{
    for (std::uint32_t i = 0; i < face.points.size(); ++i)
        if (face.points[i] == point)
            return i;
    face.points.push_back(point);
    return face.points.size() - 1;
}
} // namespace

void ConvexShapeGeometry::generate(const Vector<Plane3F>& planes, const Vector<Point3F>& tangents)
{
    points.clear();
    faces.clear();
    const std::uint32_t planeCount = planes.size();

    const auto storePoint = [this](const Point3F& p)
    {
        const std::int32_t found = findPoint(points, p);
        if (found >= 0)
            return std::uint32_t(found);
        points.push_back(p);
        return points.size() - 1;
    };
    std::vector<PlaneLine> lines;
    std::vector<Point3F> ends;
    for (std::uint32_t i = 0; i < planeCount; ++i)
    {
        lines.clear();
        for (std::uint32_t j = 0; j < planeCount; ++j)
        {
            PlaneLine line;
            if (j != i && planes[i].intersectTwoPlanes(planes[j], line.origin, line.direction))
            {
                // Unit directions: the closest-point solve treats lines as
                // parallel by its denominator, which for the raw cross
                // products of planes meeting at a shallow angle would drop
                // real corners.
                line.direction.normalize();
                lines.push_back(line);
            }
        }
        if (lines.empty())
            continue;

        ConvexShapeFace face;
        // Corners near each other tend to lie outside the same plane, so the
        // plane that last put one outside is asked first.
        std::uint32_t lastOutside = 0;
        const bool mayReject = boundedForRejection(lines, planes);
        for (std::size_t a = 0; a < lines.size(); ++a)
        {
            if (mayReject && missesSolid(lines[a], planes))
                continue;
            ends.clear();
            // A third end rules the line out whatever the rest give.
            for (std::size_t b = 0; b < lines.size() && ends.size() <= 2; ++b)
            {
                if (b == a)
                    continue;
                Point3F onA, onB;
                MathUtils::closestPointsOnLines(lines[a].origin, lines[a].direction, lines[b].origin,
                                                lines[b].direction, onA, onB);
                if ((onB - onA).length() >= kCornerMeetDistance)
                    continue;
                bool outside = planes[lastOutside].distToPlane(onA) >= kOutsideDistance;
                for (std::uint32_t k = 0; k < planeCount && !outside; ++k)
                    if (planes[k].distToPlane(onA) >= kOutsideDistance)
                    {
                        outside = true;
                        lastOutside = k;
                    }
                if (!outside)
                    ends.push_back(onA);
            }
            // Only a line that touches the solid along a stretch (or at one
            // corner) has exactly two ends.
            if (ends.size() != 2)
                continue;
            // The second end is looked up after the first is stored, so a
            // line that touches the solid at one corner adds that corner once.
            const std::uint32_t index0 = storePoint(ends[0]);
            const std::uint32_t index1 = storePoint(ends[1]);
            ConvexShapeEdge edge;
            edge.p0 = facePointIndex(face, index0);
            edge.p1 = facePointIndex(face, index1);
            face.edges.push_back(edge);
        }
        const std::uint32_t n = face.points.size();
        if (n < 3)
            continue;

        face.surfaceIndex = std::int32_t(i);
        face.normal = planes[i].getNormal();
        face.tangent = i < tangents.size() ? tangents[i] : Point3F(0.0f, 0.0f, 0.0f);

        // A 2D frame on the face: x along the tangent, y along the binormal,
        // centred on the corners' average.
        std::vector<Point3F> corners(n);
        Point3F average(0.0f, 0.0f, 0.0f);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            corners[k] = points[face.points[k]];
            average += corners[k];
        }
        average *= 1.0f / float(n);
        const Point3F binormal = mCross(face.normal, face.tangent);
        MatrixF frame(true);
        frame.setColumn(0, face.tangent);
        frame.setColumn(1, binormal);
        frame.setColumn(2, face.normal);
        frame.setPosition(average);
        MatrixF toFrame = frame;
        toFrame.inverse();
        std::vector<Point2F> flat(n);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            toFrame.mulP(corners[k]);
            flat[k] = Point2F(corners[k].x, corners[k].y);
        }

        // Clockwise as seen from the front.
        face.winding.setSize(n);
        MathUtils::sortPointsByAngle(flat.data(), face.winding.address(), n);

        float area = 0.0f;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const Point2F& c0 = flat[face.winding[k]];
            const Point2F& c1 = flat[face.winding[(k + 1) % n]];
            area += c0.y * c1.x - c0.x * c1.y;
        }
        if (area > 0.0f)
            area *= 0.5f;
        face.area = area;

        // With the clockwise winding this is the area centroid mirrored
        // through the corners' average; stored surfaces rely on it as is.
        float cx = 0.0f, cy = 0.0f;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const Point2F& c0 = flat[face.winding[k]];
            const Point2F& c1 = flat[face.winding[(k + 1) % n]];
            const float f = c0.x * c1.y - c1.x * c0.y;
            cx += (c0.x + c1.x) * f;
            cy += (c0.y + c1.y) * f;
        }
        const float scale = 1.0f / (area * 6.0f);
        Point3F centre(cx * scale, cy * scale, 0.0f);
        frame.mulP(centre);
        face.centre = centre;

        for (std::uint32_t k = 0; k + 2 < n; ++k)
        {
            ConvexShapeTriangle triangle;
            triangle.p0 = face.winding[0];
            triangle.p1 = face.winding[k + 1];
            triangle.p2 = face.winding[k + 2];
            face.triangles.push_back(triangle);
        }

        Plane3F planeX, planeY;
        planeX.setPlaneFromPointNormal(face.centre - face.tangent * 0.5f, face.tangent);
        planeY.setPlaneFromPointNormal(face.centre - binormal * 0.5f, binormal);
        face.texCoords.setSize(n);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const Point3F& p = points[face.points[k]];
            face.texCoords[k] = Point2F(-planeX.distToPlane(p), -planeY.distToPlane(p));
        }
        faces.push_back(face);
    }
}
