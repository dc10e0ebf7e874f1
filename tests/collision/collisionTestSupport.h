// Helpers shared by the collision tests: a graphics device that records what
// is drawn, point comparison and an axis-aligned box polyhedron.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/abstractPolyList.h"
#include "math/mPoint3.h"
#include "scene/polyhedron.h"
#include "support/gfxRecordingDevice.h"

namespace test
{
inline void expectNear(const Point3F& a, const Point3F& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// Becomes the process-wide device for its lifetime and records every call.
using RecordingDevice = GFXRecordingDevice;

/// The box (min)-(max) as outward planes, its 8 corners (bit 0 x, bit 1 y,
/// bit 2 z set for the maximum) and 12 edges, each edge oriented so that it
/// runs clockwise around its first face seen from outside.
inline PolyhedronImpl boxPolyhedron(const Point3F& mn, const Point3F& mx)
{
    PolyhedronImpl p;
    p.mPlaneList.push_back(Plane3F(-1, 0, 0, mn.x));
    p.mPlaneList.push_back(Plane3F(1, 0, 0, -mx.x));
    p.mPlaneList.push_back(Plane3F(0, -1, 0, mn.y));
    p.mPlaneList.push_back(Plane3F(0, 1, 0, -mx.y));
    p.mPlaneList.push_back(Plane3F(0, 0, -1, mn.z));
    p.mPlaneList.push_back(Plane3F(0, 0, 1, -mx.z));
    for (int i = 0; i < 8; ++i)
        p.mPointList.push_back(Point3F(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z));

    const Point3F centre = (mn + mx) * 0.5f;
    for (int a = 0; a < 8; ++a)
        for (int axis = 0; axis < 3; ++axis)
        {
            const int b = a | (1 << axis);
            if (b == a)
                continue;
            // The two faces holding the edge: the other two axes at a's side.
            std::uint32_t faces[2];
            int n = 0;
            for (int other = 0; other < 3; ++other)
                if (other != axis)
                    faces[n++] = std::uint32_t(other * 2 + ((a >> other) & 1));
            PolyhedronEdge edge;
            edge.face[0] = faces[0];
            edge.face[1] = faces[1];
            edge.vertex[0] = std::uint32_t(a);
            edge.vertex[1] = std::uint32_t(b);
            const Point3F n0 = p.mPlaneList[faces[0]].getNormal();
            const Point3F pa = p.mPointList[a];
            const Point3F pb = p.mPointList[b];
            // Face centre: the box centre moved onto the face.
            const Point3F faceCentre =
                centre + Point3F(n0.x * (mx.x - mn.x), n0.y * (mx.y - mn.y), n0.z * (mx.z - mn.z)) * 0.5f;
            if (mDot(mCross(pb - pa, faceCentre - pa), n0) > 0.0f)
                std::swap(edge.vertex[0], edge.vertex[1]);
            p.mEdgeList.push_back(edge);
        }
    return p;
}

/// The box (min)-(max) as an object gives it to a polygon list: six faces,
/// each two triangles with the outward plane through its first three points.
/// Wound the other way round, each face gives its plane itself.
inline void addTriangleBox(AbstractPolyList& list, const Point3F& mn, const Point3F& mx,
                           bool reversed = false)
{
    // Corner i: bit 0 x, bit 1 y, bit 2 z; clockwise seen from outside.
    static constexpr std::uint32_t kFaces[6][4] = {
        {0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3},
    };
    static constexpr float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    std::uint32_t corners[8];
    for (std::uint32_t i = 0; i < 8; ++i)
        corners[i] = list.addPoint(Point3F(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z));
    for (std::uint32_t f = 0; f < 6; ++f)
    {
        std::uint32_t c[4];
        for (std::uint32_t k = 0; k < 4; ++k)
            c[k] = corners[kFaces[f][reversed ? 3 - k : k]];
        list.beginPolygon(nullptr, f);
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            list.addVertex(c[k]);
        if (reversed)
        {
            const Point3F normal(kNormals[f][0], kNormals[f][1], kNormals[f][2]);
            list.setPolygonPlane(Plane3F(normal.x, normal.y, normal.z, -mDot(normal, f & 1 ? mx : mn)));
        }
        else
            list.setPolygonPlane(c[0], c[1], c[2]);
        list.endPolygon();
    }
}

/// A convex polyhedron from its points and faces, each face a loop of point
/// indices counter-clockwise seen from outside: outward planes, and every
/// edge once, running clockwise around its first face.
inline PolyhedronImpl polyhedronFromFaces(const std::vector<Point3F>& points,
                                          const std::vector<std::vector<std::uint32_t>>& faces)
{
    PolyhedronImpl p;
    for (const Point3F& point : points)
        p.mPointList.push_back(point);
    for (std::uint32_t f = 0; f < faces.size(); ++f)
    {
        const std::vector<std::uint32_t>& loop = faces[f];
        Point3F normal = mCross(points[loop[1]] - points[loop[0]], points[loop[2]] - points[loop[0]]);
        normal.normalize();
        p.mPlaneList.push_back(Plane3F(normal.x, normal.y, normal.z, -mDot(normal, points[loop[0]])));
    }
    for (std::uint32_t f = 0; f < faces.size(); ++f)
        for (std::uint32_t k = 0; k < faces[f].size(); ++k)
        {
            const std::uint32_t a = faces[f][k];
            const std::uint32_t b = faces[f][(k + 1) % faces[f].size()];
            bool known = false;
            for (PolyhedronEdge& edge : p.mEdgeList)
                if (edge.vertex[0] == a && edge.vertex[1] == b)
                {
                    edge.face[1] = f;
                    known = true;
                }
            if (known)
                continue;
            // Counter-clockwise around f is a->b, so clockwise is b->a.
            PolyhedronEdge edge;
            edge.face[0] = f;
            edge.face[1] = f;
            edge.vertex[0] = b;
            edge.vertex[1] = a;
            p.mEdgeList.push_back(edge);
        }
    return p;
}

/// An upright prism whose base is the regular polygon of the given sides and
/// radius around (x, y) = (0, 0), from z0 to z1.
inline PolyhedronImpl prismPolyhedron(std::uint32_t sides, float radius, float z0, float z1)
{
    std::vector<Point3F> points;
    for (float z : {z0, z1})
        for (std::uint32_t i = 0; i < sides; ++i)
        {
            const double angle = 2.0 * M_PI * i / sides;
            points.push_back(Point3F(float(radius * std::cos(angle)), float(radius * std::sin(angle)), z));
        }
    std::vector<std::vector<std::uint32_t>> faces(2);
    for (std::uint32_t i = 0; i < sides; ++i)
    {
        faces[0].push_back(sides - 1 - i);
        faces[1].push_back(sides + i);
        const std::uint32_t j = (i + 1) % sides;
        faces.push_back({i, j, sides + j, sides + i});
    }
    return polyhedronFromFaces(points, faces);
}

/// The exact fraction of the move at which a convex body moving by move
/// first touches a triangle, computed apart from the polygon lists: the
/// latest entry over the separating axes (face normals of both, crosses of
/// their edges), when it comes before the earliest exit. -1 when the body
/// misses the triangle in [0, 1], or already overlaps it.
inline double sweepTime(const PolyhedronImpl& body, const VectorF& move, const Point3F (&triangle)[3])
{
    struct Axis
    {
        double x, y, z;
    };
    std::vector<Axis> axes;
    const auto addAxis = [&](const Point3F& a)
    {
        const double length = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        if (length > 1e-6)
            axes.push_back({a.x / length, a.y / length, a.z / length});
    };
    for (const Plane3F& plane : body.mPlaneList)
        addAxis(plane.getNormal());
    addAxis(mCross(triangle[1] - triangle[0], triangle[2] - triangle[0]));
    for (const PolyhedronEdge& edge : body.mEdgeList)
        for (int k = 0; k < 3; ++k)
            addAxis(mCross(body.mPointList[edge.vertex[1]] - body.mPointList[edge.vertex[0]],
                           triangle[(k + 1) % 3] - triangle[k]));
    double entry = -1e30;
    double exit = 1e30;
    for (const Axis& axis : axes)
    {
        const auto project = [&](const Point3F& p) { return axis.x * p.x + axis.y * p.y + axis.z * p.z; };
        double bodyMin = 1e30, bodyMax = -1e30, triMin = 1e30, triMax = -1e30;
        for (const Point3F& p : body.mPointList)
        {
            bodyMin = std::min(bodyMin, project(p));
            bodyMax = std::max(bodyMax, project(p));
        }
        for (const Point3F& p : triangle)
        {
            triMin = std::min(triMin, project(p));
            triMax = std::max(triMax, project(p));
        }
        const double speed = project(move);
        if (std::fabs(speed) < 1e-12)
        {
            if (bodyMax < triMin || bodyMin > triMax)
                return -1;
            continue;
        }
        // Overlap while bodyMax + t speed >= triMin and bodyMin + t speed <= triMax.
        double first = (triMin - bodyMax) / speed;
        double last = (triMax - bodyMin) / speed;
        if (first > last)
            std::swap(first, last);
        entry = std::max(entry, first);
        exit = std::min(exit, last);
    }
    if (entry > exit || entry <= 0.0 || entry > 1.0)
        return -1;
    return entry;
}
} // namespace test
