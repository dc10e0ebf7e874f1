// Polyhedra: the box builder's corner, face and edge order, and silhouettes
// seen along a direction and from a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/polyhedron.h"

namespace
{
std::vector<std::uint32_t> silhouette(const PolyhedronImpl& shape, const Point3F& at, bool fromPoint)
{
    std::vector<std::uint32_t> out(shape.getNumPoints());
    const std::uint32_t count = fromPoint ? shape.silhouetteFromViewPoint(at, out.data(), out.size())
                                          : shape.silhouetteFromDirection(at, out.data(), out.size());
    out.resize(count);
    return out;
}
} // namespace

TEST(Polyhedron, MakeBoxGivesCornersFacesAndEdgesInOrder)
{
    PolyhedronImpl box;
    box.makeBox(MatrixF(true), Box3F(Point3F(-1, -2, -3), Point3F(1, 2, 3)));
    ASSERT_EQ(box.getNumPoints(), 8u);
    ASSERT_EQ(box.getNumPlanes(), 6u);
    ASSERT_EQ(box.getNumEdges(), 12u);
    const Point3F corners[8] = {{-1, -2, -3}, {-1, 2, -3}, {1, 2, -3}, {1, -2, -3},
                                {-1, -2, 3},  {-1, 2, 3},  {1, 2, 3},  {1, -2, 3}};
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(box.mPointList[i], corners[i]) << i;
    // Faces min x, max y, max x, min y, min z, max z, facing into the box.
    const Plane3F planes[6] = {{1, 0, 0, 1}, {0, -1, 0, 2}, {-1, 0, 0, 1},
                               {0, 1, 0, 2}, {0, 0, 1, 3},  {0, 0, -1, 3}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(box.mPlaneList[i].x, planes[i].x, 1e-6f) << i;
        EXPECT_NEAR(box.mPlaneList[i].y, planes[i].y, 1e-6f) << i;
        EXPECT_NEAR(box.mPlaneList[i].z, planes[i].z, 1e-6f) << i;
        EXPECT_NEAR(box.mPlaneList[i].d, planes[i].d, 1e-6f) << i;
    }
    const std::uint32_t edges[12][4] = {{0, 4, 1, 0}, {5, 0, 5, 4}, {3, 0, 4, 0}, {1, 4, 2, 1},
                                        {5, 1, 6, 5}, {0, 1, 5, 1}, {2, 4, 3, 2}, {5, 2, 7, 6},
                                        {1, 2, 6, 2}, {3, 4, 0, 3}, {5, 3, 4, 7}, {2, 3, 7, 3}};
    for (std::uint32_t i = 0; i < 12; ++i)
    {
        const PolyhedronEdge& e = box.mEdgeList[i];
        EXPECT_EQ((std::vector<std::uint32_t>{e.face[0], e.face[1], e.vertex[0], e.vertex[1]}),
                  (std::vector<std::uint32_t>(edges[i], edges[i] + 4)))
            << i;
    }

    PolyhedronImpl inverted;
    inverted.makeBox(MatrixF(true), Box3F(Point3F(-1, -2, -3), Point3F(1, 2, 3)), true);
    EXPECT_NEAR(inverted.mPlaneList[0].x, -1.0f, 1e-6f);
    EXPECT_EQ(inverted.mEdgeList[0].vertex[0], 0u);
    EXPECT_EQ(inverted.mEdgeList[0].vertex[1], 1u);

    // A moved box: the corners follow the transform.
    MatrixF moved(true);
    moved.setPosition(Point3F(10, 0, 0));
    box.makeBox(moved, Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    EXPECT_EQ(box.mPointList[6], Point3F(11, 1, 1));
    EXPECT_NEAR(box.mPlaneList[2].d, 11.0f, 1e-5f);
}

TEST(Polyhedron, SilhouettesAreClosedLoopsOfTheOutline)
{
    PolyhedronImpl box;
    box.makeBox(MatrixF(true), Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    const struct
    {
        Point3F at;
        bool fromPoint;
        std::uint32_t count;
    } cases[] = {
        {{0, -5, 0}, true, 4},      // face-on
        {{5, 5, 5}, true, 6},       // from a corner
        {{0, 0, 0}, true, 0},       // inside
        {{0, -0.498f, 0}, true, 4}, // inside, within the band of a face
        {{0, 0, -1}, false, 4},     // straight down
        {{1, 1, 1}, false, 6},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::uint32_t> loop = silhouette(box, c.at, c.fromPoint);
        EXPECT_EQ(loop.size(), c.count) << c.at.x << " " << c.at.y << " " << c.at.z;
        // Every step of the loop walks an edge of the box, closing at the start.
        for (std::uint32_t i = 0; i < loop.size(); ++i)
        {
            const Point3F d = box.mPointList[loop[i]] - box.mPointList[loop[(i + 1) % loop.size()]];
            EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
        }
    }
    // Straight down: the corners of the top face.
    for (std::uint32_t index : silhouette(box, Point3F(0, 0, -1), false))
        EXPECT_GE(index, 4u);

    // Too little room for the loop gives none; broken edges are skipped.
    std::uint32_t small[3];
    EXPECT_EQ(box.silhouetteFromViewPoint(Point3F(0, -5, 0), small, 3), 0u);
    box.mEdgeList[0].vertex[0] = 900;
    EXPECT_LE(silhouette(box, Point3F(0, -5, 0), true).size(), 4u);
}

TEST(Polyhedron, EdgesNamingMissingEntriesAreDropped)
{
    PolyhedronImpl box;
    box.makeBox(MatrixF(true), Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    box.mEdgeList[3].vertex[1] = 8;
    box.mEdgeList[7].face[0] = 6;
    box.dropInvalidEdges();
    EXPECT_EQ(box.getNumEdges(), 10u);
}

TEST(Polyhedron, APlaneCutsTheBoxInABoundaryOrderedPolygon)
{
    PolyhedronImpl cube;
    cube.makeBox(MatrixF(true), Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    const float third = 1.0f / std::sqrt(3.0f);
    const struct
    {
        Plane3F plane;
        std::uint32_t count;
    } cases[] = {
        {Plane3F(0, 1, 0, 0), 4},                         // across the middle
        {Plane3F(0, 1, 0, -0.3f), 4},                     // off the middle
        {Plane3F(third, third, third, 0), 6},             // the hexagon through the centre
        {Plane3F(0, 1, 0, -2.0f), 0},                     // past the box
        {Plane3F(0, 0, 1, 0.5f), 4},                      // along the lower face
        {Plane3F(third, third, third, -0.5f * third), 3}, // through the three neighbours of a corner
    };
    for (const auto& c : cases)
    {
        Point3F points[16];
        const std::uint32_t count = cube.intersectPlane(c.plane, points, 16);
        EXPECT_EQ(count, c.count) << c.plane.x << " " << c.plane.y << " " << c.plane.z << " " << c.plane.d;
        if (count != c.count || count == 0)
            continue;
        Point3F centre(0, 0, 0);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            EXPECT_NEAR(c.plane.distToPlane(points[i]), 0.0f, 1e-4f);
            centre += points[i];
        }
        centre /= static_cast<float>(count);
        // In boundary order every turn goes the same way round the centre.
        float firstTurn = 0.0f;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const Point3F a = points[i] - centre;
            const Point3F b = points[(i + 1) % count] - centre;
            const float turn = mDot(mCross(a, b), c.plane.getNormal());
            EXPECT_GT(std::fabs(turn), 1e-4f);
            if (i == 0)
                firstTurn = turn;
            EXPECT_GT(turn * firstTurn, 0.0f) << "point " << i;
        }
    }
    // A plane through no vertex is walked from the first edge it crosses, round
    // that edge's first face: the cut starts at the first crossing in edge order.
    {
        Point3F points[16];
        ASSERT_EQ(cube.intersectPlane(Plane3F(0, 1, 0, 0), points, 16), 4u);
        const Point3F walked[4] = {
            {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(points[i].x, walked[i].x, 1e-5f) << i;
            EXPECT_NEAR(points[i].y, walked[i].y, 1e-5f) << i;
            EXPECT_NEAR(points[i].z, walked[i].z, 1e-5f) << i;
        }
        // An edge naming a missing face ends the walk with nothing.
        PolyhedronImpl faceless = cube;
        faceless.mEdgeList[5].face[1] = 60;
        EXPECT_EQ(faceless.intersectPlane(Plane3F(0, 1, 0, 0), points, 16), 0u);
    }
    // No room for the polygon: nothing.
    Point3F few[3];
    EXPECT_EQ(cube.intersectPlane(Plane3F(0, 1, 0, 0), few, 3), 0u);
    // An edge naming a missing point: nothing is read past the list.
    PolyhedronImpl broken = cube;
    broken.mEdgeList[3].vertex[1] = 900;
    EXPECT_EQ(broken.intersectPlane(Plane3F(0, 1, 0, 0), few, 3), 0u);
}
