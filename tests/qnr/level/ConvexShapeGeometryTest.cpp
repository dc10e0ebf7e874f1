// Faces of convex solids made from their planes: the unit cube, planes that
// bound nothing, the square pyramid's degenerate edges, the
// face centre of a trapezoid, and the corners of random solids against
// Bullet's own plane-to-vertex conversion.
#include <gtest/gtest.h>

#include <LinearMath/btGeometryUtil.h>

#include <cmath>
#include <random>
#include <vector>

#include "qnr/level/convexShapeGeometry.h"

namespace
{
struct SolidPlanes
{
    Vector<Plane3F> planes;
    Vector<Point3F> tangents;

    void add(const Point3F& normal, float distance, const Point3F& tangent)
    {
        Point3F n = normal;
        n.normalize();
        planes.push_back(Plane3F(n.x, n.y, n.z, distance));
        tangents.push_back(tangent);
    }
};

/// A tangent perpendicular to the normal.
Point3F tangentOf(const Point3F& normal)
{
    const Point3F axis = std::fabs(normal.z) < 0.9f ? Point3F(0, 0, 1) : Point3F(1, 0, 0);
    Point3F t = mCross(axis, normal);
    t.normalize();
    return t;
}

SolidPlanes unitCube()
{
    SolidPlanes set;
    const Point3F normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Point3F& n : normals)
        set.add(n, -0.5f, tangentOf(n));
    return set;
}

Point3F facePoint(const ConvexShapeGeometry& geometry, const ConvexShapeFace& face, std::uint32_t local)
{
    return geometry.points[face.points[local]];
}
} // namespace

TEST(ConvexShapeGeometryTest, NoPlanesGiveNothing)
{
    ConvexShapeGeometry geometry;
    geometry.points.push_back(Point3F(1, 2, 3));
    geometry.generate({}, {});
    EXPECT_EQ(geometry.points.size(), 0u);
    EXPECT_EQ(geometry.faces.size(), 0u);
}

TEST(ConvexShapeGeometryTest, TheUnitCubeHasSixSquareFacesCentredOnTheirMiddles)
{
    const SolidPlanes cube = unitCube();
    ConvexShapeGeometry geometry;
    geometry.generate(cube.planes, cube.tangents);
    EXPECT_EQ(geometry.points.size(), 8u);
    ASSERT_EQ(geometry.faces.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        const ConvexShapeFace& face = geometry.faces[i];
        EXPECT_EQ(face.surfaceIndex, std::int32_t(i));
        EXPECT_NEAR(face.area, 1.0f, 1e-5f);
        EXPECT_EQ(face.edges.size(), 4u);
        EXPECT_EQ(face.points.size(), 4u);
        EXPECT_EQ(face.winding.size(), 4u);
        EXPECT_EQ(face.triangles.size(), 2u);
        EXPECT_EQ(face.texCoords.size(), 4u);
        const Point3F middle = face.normal * 0.5f;
        EXPECT_NEAR((face.centre - middle).length(), 0.0f, 1e-5f);
        // Clockwise from the front: each triangle's normal points inwards.
        for (const ConvexShapeTriangle& t : face.triangles)
        {
            const Point3F a = facePoint(geometry, face, t.p0), b = facePoint(geometry, face, t.p1),
                          c = facePoint(geometry, face, t.p2);
            EXPECT_LT(mDot(mCross(b - a, c - a), face.normal), 0.0f);
        }
        // Texture coordinates span one unit: each is 0 or -1 on each axis.
        for (const Point2F& uv : face.texCoords)
            for (float value : {uv.x, uv.y})
                EXPECT_NEAR(value * (value + 1.0f), 0.0f, 1e-5f) << value;
    }
}

TEST(ConvexShapeGeometryTest, APlaneOutsideTheSolidGetsNoFace)
{
    SolidPlanes set = unitCube();
    set.add(Point3F(0, 0, 1), -3.0f, Point3F(1, 0, 0));
    set.add(Point3F(1, 1, 0), -5.0f, Point3F(0, 0, 1));
    ConvexShapeGeometry geometry;
    geometry.generate(set.planes, set.tangents);
    EXPECT_EQ(geometry.points.size(), 8u);
    ASSERT_EQ(geometry.faces.size(), 6u);
    EXPECT_EQ(geometry.faces[5].surfaceIndex, 5);
}

TEST(ConvexShapeGeometryTest, ASquarePyramidsSidesGetTheBaseEdgeAndADegenerateApexEdge)
{
    SolidPlanes set;
    set.add(Point3F(0, 0, -1), 0.0f, Point3F(1, 0, 0));
    // Apex at (0, 0, 1), base corners at (+-1, +-1, 0).
    const Point3F sides[4] = {{1, 0, 1}, {-1, 0, 1}, {0, 1, 1}, {0, -1, 1}};
    for (const Point3F& s : sides)
    {
        Point3F n = s;
        n.normalize();
        set.add(s, -n.z, tangentOf(n));
    }
    ConvexShapeGeometry geometry;
    geometry.generate(set.planes, set.tangents);
    EXPECT_EQ(geometry.points.size(), 5u);
    ASSERT_EQ(geometry.faces.size(), 5u);
    EXPECT_EQ(geometry.faces[0].points.size(), 4u);
    for (std::uint32_t i = 1; i < 5; ++i)
    {
        const ConvexShapeFace& face = geometry.faces[i];
        ASSERT_EQ(face.points.size(), 3u);
        ASSERT_EQ(face.edges.size(), 2u);
        std::uint32_t degenerate = 0;
        for (const ConvexShapeEdge& edge : face.edges)
            if (edge.p0 == edge.p1)
            {
                ++degenerate;
                EXPECT_NEAR((facePoint(geometry, face, edge.p0) - Point3F(0, 0, 1)).length(), 0.0f, 1e-5f);
            }
            else
            {
                EXPECT_NEAR(facePoint(geometry, face, edge.p0).z, 0.0f, 1e-5f);
                EXPECT_NEAR(facePoint(geometry, face, edge.p1).z, 0.0f, 1e-5f);
            }
        EXPECT_EQ(degenerate, 1u);
        EXPECT_EQ(face.triangles.size(), 1u);
    }
}

TEST(ConvexShapeGeometryTest, TheTrapezoidsCentreIsTheMirroredCentroid)
{
    // A prism whose top face (normal +z, tangent +x) is the trapezoid
    // (0, 0), (4, 0), (3, 1), (1, 1).
    SolidPlanes set;
    set.add(Point3F(0, 0, 1), 0.0f, Point3F(1, 0, 0));
    set.add(Point3F(0, 0, -1), -1.0f, Point3F(1, 0, 0));
    set.add(Point3F(0, -1, 0), 0.0f, Point3F(1, 0, 0));
    set.add(Point3F(0, 1, 0), -1.0f, Point3F(1, 0, 0));
    set.add(Point3F(-1, 1, 0), 0.0f, Point3F(0, 0, 1));
    Point3F right(1, 1, 0);
    right.normalize();
    set.add(right, -mDot(right, Point3F(4, 0, 0)), Point3F(0, 0, 1));
    ConvexShapeGeometry geometry;
    geometry.generate(set.planes, set.tangents);
    ASSERT_EQ(geometry.faces.size(), 6u);
    const ConvexShapeFace& top = geometry.faces[0];
    EXPECT_NEAR(top.area, 3.0f, 1e-4f);
    EXPECT_NEAR(top.centre.x, 2.0f, 1e-4f);
    EXPECT_NEAR(top.centre.y, 0.5556f, 1e-4f);
    EXPECT_NEAR(top.centre.z, 0.0f, 1e-5f);
}

TEST(ConvexShapeGeometryTest, RandomSolidsHaveBulletsCorners)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> distance(1.0f, 2.0f);
    std::uniform_int_distribution<int> extra(0, 26);
    const auto randomNormal = [&]
    {
        Point3F n;
        do
            n = Point3F(unit(random), unit(random), unit(random));
        while (n.lenSquared() < 0.01f || n.lenSquared() > 1.0f);
        n.normalize();
        return n;
    };
    std::uint32_t compared = 0, total = 0, matched = 0, found = 0, recovered = 0;
    for (int round = 0; round < 1000; ++round)
    {
        // A randomly turned tetrahedron keeps the solid bounded.
        const Point3F axisA = randomNormal();
        const Point3F axisB = tangentOf(axisA);
        const Point3F axisC = mCross(axisA, axisB);
        SolidPlanes set;
        const Point3F tetra[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
        for (const Point3F& corner : tetra)
        {
            Point3F n = axisA * corner.x + axisB * corner.y + axisC * corner.z;
            n.normalize();
            set.add(n, -distance(random), tangentOf(n));
        }
        // Bullet skips planes less than about half a degree apart, so
        // normals are kept two degrees apart from each other.
        for (int k = extra(random); k > 0; --k)
        {
            const Point3F n = randomNormal();
            bool close = false;
            for (const Plane3F& p : set.planes)
                close = close || mDot(p.getNormal(), n) > 0.99939f;
            if (!close)
                set.add(n, -distance(random), tangentOf(n));
        }
        ConvexShapeGeometry geometry;
        geometry.generate(set.planes, set.tangents);

        btAlignedObjectArray<btVector3> equations, vertices;
        for (const Plane3F& p : set.planes)
        {
            btVector3 e(p.x, p.y, p.z);
            e[3] = p.d;
            equations.push_back(e);
        }
        btGeometryUtil::getVerticesFromPlaneEquations(equations, vertices);
        // Bullet solves each corner in single precision from three planes,
        // which for nearly dependent normals lands centimetres off: only its
        // corners that lie on three planes are compared, and every corner
        // here must lie on three planes and inside the rest.
        const auto planesThrough = [&](const Point3F& p)
        {
            int count = 0;
            for (const Plane3F& q : set.planes)
            {
                const float d = q.distToPlane(p);
                if (d > 0.005f)
                    return -1;
                count += std::fabs(d) < 1e-3f;
            }
            return count;
        };
        std::vector<Point3F> exact;
        for (int v = 0; v < vertices.size(); ++v)
        {
            const Point3F p(vertices[v].x(), vertices[v].y(), vertices[v].z());
            if (planesThrough(p) >= 3)
                exact.push_back(p);
        }
        const auto near = [](const Point3F& p, const auto& list)
        {
            for (const Point3F& q : list)
                if ((q - p).length() < 1e-3f)
                    return true;
            return false;
        };
        // Every corner found lies on the solid, and nearly every one is one
        // of Bullet's corners, and the other way round.
        for (const Point3F& p : geometry.points)
        {
            ASSERT_GE(planesThrough(p), 2) << "round " << round;
            matched += near(p, exact);
        }
        found += geometry.points.size();
        for (const Point3F& p : exact)
            recovered += near(p, geometry.points);
        compared += std::uint32_t(exact.size());
        total += std::uint32_t(vertices.size());
    }
    // Nearly all of Bullet's corners take part.
    EXPECT_GT(compared, total * 95 / 100);
    EXPECT_GT(matched, found * 99 / 100);
    // Corners closer than the outside tolerance to a third plane give
    // their lines three ends and are skipped; that stays rare.
    EXPECT_GT(recovered, compared * 99 / 100);
}
