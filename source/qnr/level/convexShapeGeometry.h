// ConvexShapeGeometry: the boundary of a convex solid given only by its
// bounding planes. For each plane that actually bounds the solid it finds
// the face's edges and corners, orders the corners around the face, and
// computes a triangle fan, the area, a centre point and texture coordinates.
//
// Contract: pure geometry; generate touches no scene, device or script
// state and may run on any thread for its own instance. Planes are unit
// normal and distance (n . p + d = 0) with normals pointing out of the solid.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

struct ConvexShapeEdge
{
    /// Indices into the face's points.
    std::uint32_t p0 = 0;
    std::uint32_t p1 = 0;
};

struct ConvexShapeTriangle
{
    /// Indices into the face's points.
    std::uint32_t p0 = 0;
    std::uint32_t p1 = 0;
    std::uint32_t p2 = 0;
};

struct ConvexShapeFace
{
    Vector<ConvexShapeEdge> edges;
    /// Indices into the geometry's points, in the order they were found.
    Vector<std::uint32_t> points;
    /// Indices into points, in drawing order around the face.
    Vector<std::uint32_t> winding;
    /// One per entry of points.
    Vector<Point2F> texCoords;
    /// Fan over the winding.
    Vector<ConvexShapeTriangle> triangles;
    /// As given, not normalised.
    Point3F tangent{0.0f, 0.0f, 0.0f};
    Point3F normal{0.0f, 0.0f, 0.0f};
    Point3F centre{0.0f, 0.0f, 0.0f};
    float area = 0.0f;
    /// The plane that produced the face.
    std::int32_t surfaceIndex = -1;
};

class ConvexShapeGeometry
{
public:
    /// Replaces the points and faces with those of the solid behind every
    /// plane; tangents holds one direction per plane.
    void generate(const Vector<Plane3F>& planes, const Vector<Point3F>& tangents);

    /// Corner points of the solid, each stored once.
    Vector<Point3F> points;
    /// One per bounding plane, in plane order.
    Vector<ConvexShapeFace> faces;
};
