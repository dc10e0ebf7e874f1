/*
 * Checks collision queries on a mesh through its triangle tree. prepOpcodeCollision flattens the
 * index data into that tree once, and the box, ray and convex queries then run against it, so it
 * has to come before them. Box queries deliver polygons or convexes and report whether any
 * triangle was touched. Ray queries update a hit record that the caller must prepare, since its t
 * value acts as the distance to beat. The last test feeds in empty, flat, NaN and wrongly indexed
 * geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "qnr/shapes/tsStatic.h"
#include "support/tsCollisionFixture.h"
#include "ts/tsMesh.h"

namespace
{
/// A rectangle p0 p1 p2 p3, counter-clockwise seen from the side it faces
/// (its outward side in the shape file's winding).
std::unique_ptr<TSMesh> facingQuad(const Point3F& p0, const Point3F& p1, const Point3F& p2, const Point3F& p3)
{
    // The corners are given counter-clockwise, but the index data winds the other way, so both
    // triangles list their last two corners exchanged: (0 2 1) and (0 3 2).
    std::unique_ptr<TSMesh> mesh(test::makeTriangleMesh({p0, p1, p2, p3}, {0, 2, 1, 0, 3, 2}));
    mesh->prepOpcodeCollision();
    return mesh;
}

// The working list is a ring whose head is not an entry, so the walk ends on returning to the
// head. Adding the comparison counts 1 for each convex of the polysoup type and 0 for others.
std::size_t polysoupCount(Convex& convex)
{
    std::size_t n = 0;
    WorkingListEntry& list = convex.getWorkingList();
    for (WorkingListEntry* e = list.wLink.mNext; e != &list; e = e->wLink.mNext)
        n += e->mConvex->getType() == TSStaticPolysoupConvex::TSPolysoupConvexType;
    return n;
}
} // namespace

TEST(TSMeshOpcode, TheTreeIsBuiltOnceOverTheWalkOfListsAndStrips)
{
    std::unique_ptr<TSMesh> mesh(test::makeTriangleMesh(
        {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(1, 1, 0), Point3F(2, 1, 0)},
        {0, 1, 2, 0, 1, 2, 3, 3, 4}));
    // A strip of six indices after the list: (0 1 2), (1 2 3) and two degenerate ones.
    mesh->primitives = {{0, 3, 5 | MeshPrimitive::Triangles}, {3, 6, 2 | MeshPrimitive::Strip}};
    mesh->prepOpcodeCollision();
    ASSERT_NE(mesh->collisionTree, nullptr);
    const TSMesh::CollisionTree* tree = mesh->collisionTree.get();
    ASSERT_EQ(tree->triangles.size(), 3u);
    // Corners reversed from the index data; strips alternate their winding.
    const std::uint32_t expected[3][4] = {{2, 1, 0, 5}, {2, 1, 0, 2}, {3, 1, 2, 2}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tree->triangles[i].v[0], expected[i][0]);
        EXPECT_EQ(tree->triangles[i].v[1], expected[i][1]);
        EXPECT_EQ(tree->triangles[i].v[2], expected[i][2]);
        EXPECT_EQ(tree->triangles[i].material, expected[i][3]);
    }
    mesh->prepOpcodeCollision();
    // A second call keeps the existing tree, as the unchanged pointer shows. Repeated preparation
    // is therefore cheap, but it does not pick up later changes to the indices.
    EXPECT_EQ(mesh->collisionTree.get(), tree);
}

TEST(TSMeshOpcode, PolygonsArriveAsCorners210WithThePlaneOfCorners021)
{
    const Point3F a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    std::unique_ptr<TSMesh> mesh(test::makeTriangleMesh({a, b, c, Point3F(5, 5, 5)}, {0, 1, 2}));
    ConcretePolyList list;
    EXPECT_FALSE(mesh->buildPolyListOpcode(&list, Box3F(-1, -1, -1, 1, 1, 1))) << "no tree yet";
    mesh->prepOpcodeCollision();
    EXPECT_FALSE(mesh->buildPolyListOpcode(&list, Box3F(3, 3, 3, 4, 4, 4)));
    // The box meets the triangle only at the corner (0, 0, 0), so touching counts as overlap. The
    // triangle is delivered whole, including the two corners outside the box, while the mesh's
    // fourth vertex, used by no triangle, is left out.
    ASSERT_TRUE(mesh->buildPolyListOpcode(&list, Box3F(-1, -1, -1, 0, 0, 0)));
    ASSERT_EQ(list.mPolyList.size(), 1u);
    // The tree holds (c, b, a); corners 2, 1, 0 give the index order back.
    ASSERT_EQ(list.mVertexList.size(), 3u);
    EXPECT_EQ(list.mVertexList[0], a);
    EXPECT_EQ(list.mVertexList[1], b);
    EXPECT_EQ(list.mVertexList[2], c);
    EXPECT_EQ(list.mPolyList[0].surfaceKey, 0u);
    EXPECT_EQ(list.mPolyList[0].material, nullptr);
    // Corners 0, 2, 1 of (c, b, a): the face's outward side, -z.
    EXPECT_EQ(list.mPolyList[0].plane.getNormal(), Point3F(0, 0, -1));
}

TEST(TSMeshOpcode, TheClosestCulledRayKeepsTheNearerHitButStillAnswersTrue)
{
    // Facing up at z = 0.
    std::unique_ptr<TSMesh> mesh =
        facingQuad(Point3F(0, 0, 0), Point3F(4, 0, 0), Point3F(4, 2, 0), Point3F(0, 2, 0));
    RayHitInfo info;
    // The record's t must start above any possible hit, because only a nearer hit is written. The
    // ray runs from z = 2 to z = -2 and meets the face halfway, so t becomes 2 / 4 = 0.5.
    info.t = 100.0f;
    ASSERT_TRUE(mesh->castRayOpcode(Point3F(1, 1, 2), Point3F(1, 1, -2), &info, nullptr));
    EXPECT_FLOAT_EQ(info.t, 0.5f);
    EXPECT_EQ(info.normal, Point3F(0, 0, 1));

    RayHitInfo back;
    back.t = 100.0f;
    // From below, the ray meets the back of the face, which is culled.
    EXPECT_FALSE(mesh->castRayOpcode(Point3F(1, 1, -2), Point3F(1, 1, 2), &back, nullptr));
    EXPECT_FALSE(mesh->castRayOpcode(Point3F(1, 1, 2), Point3F(1, 1, 2), &back, nullptr)) << "zero length";

    RayHitInfo atEnd;
    atEnd.t = 100.0f;
    // The end point lies exactly on the face, and t = 1 still counts as a hit.
    EXPECT_TRUE(mesh->castRayOpcode(Point3F(1, 1, 1), Point3F(1, 1, 0), &atEnd, nullptr));
    EXPECT_FLOAT_EQ(atEnd.t, 1.0f);

    RayHitInfo nearer;
    // The face is hit at 0.5, behind the 0.3 already recorded, so t and normal stay as they were.
    // The return value only says that the ray hit this mesh, so a caller who needs to know whether
    // the record changed must compare t.
    nearer.t = 0.3f;
    nearer.normal = Point3F(1, 0, 0);
    EXPECT_TRUE(mesh->castRayOpcode(Point3F(1, 1, 2), Point3F(1, 1, -2), &nearer, nullptr));
    EXPECT_FLOAT_EQ(nearer.t, 0.3f);
    EXPECT_EQ(nearer.normal, Point3F(1, 0, 0));
}

TEST(TSMeshOpcode, TextureCoordinatesProjectTheFlatRegionOntoItsBox)
{
    const struct
    {
        Point3F p0, p1, p2, p3, start, end;
        Point2F expected;
    } cases[] = {
        // Up: (1 - r[x], r[y]) with r = (max - P) / (max - min) at P = (2, 0.5).
        {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {2, 0.5f, 3}, {2, 0.5f, -3}, {0.5f, 0.75f}},
        // Facing -x: z flipped and the axes exchanged, (1 - r[z], r[y]) at P = (0, 0.5, 1).
        {{0, 0, 0}, {0, 0, 4}, {0, 2, 4}, {0, 2, 0}, {-3, 0.5f, 1}, {3, 0.5f, 1}, {0.25f, 0.75f}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<TSMesh> mesh = facingQuad(c.p0, c.p1, c.p2, c.p3);
        RayHitInfo info;
        info.t = 100.0f;
        // Texture coordinates are requested through this flag, which has to be set before the
        // cast.
        info.generateTexCoord = true;
        ASSERT_TRUE(mesh->castRayOpcode(c.start, c.end, &info, nullptr));
        EXPECT_NEAR(info.texCoord.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(info.texCoord.y, c.expected.y, 1e-5f);
    }
}

TEST(TSMeshOpcode, ConvexesAreMadeOncePerTriangleWithTheFourthPointBehindTheFace)
{
    std::unique_ptr<TSMesh> mesh =
        facingQuad(Point3F(0, 0, 0), Point3F(4, 0, 0), Point3F(4, 2, 0), Point3F(0, 2, 0));
    Convex head;
    Convex query;
    MatrixF meshToShape(true);
    meshToShape.setPosition(Point3F(0, 0, 5));
    // The query box is in the mesh's own space: it surrounds z = 0, although the transform places
    // the resulting convexes at z = 5.
    const Box3F box(-1, -1, -1, 5, 3, 1);
    ASSERT_TRUE(mesh->buildConvexOpcode(meshToShape, box, &query, &head));
    EXPECT_EQ(polysoupCount(query), 2u);
    // A repeated query still returns true, since the box is still touched, even though no new
    // convex is created.
    ASSERT_TRUE(mesh->buildConvexOpcode(meshToShape, box, &query, &head));
    EXPECT_EQ(polysoupCount(query), 2u) << "the same triangles add no second convex";
    EXPECT_FALSE(mesh->buildConvexOpcode(meshToShape, Box3F(10, 10, 10, 11, 11, 11), &query, &head));

    for (Convex* c = head.getNext(); c != &head; c = c->getNext())
    {
        // The list head was fresh and only this mesh added to it, so each entry is a polysoup
        // convex and the cast is valid.
        auto* soup = static_cast<TSStaticPolysoupConvex*>(c);
        EXPECT_EQ(soup->mesh, mesh.get());
        EXPECT_EQ(soup->getObject(), TSStaticPolysoupConvex::smCurObject);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_FLOAT_EQ(soup->verts[k].z, 5.0f);
            EXPECT_NEAR(soup->plane.distToPlane(soup->verts[k]), 0.0f, 1e-5f);
        }
        EXPECT_EQ(soup->plane.getNormal(), Point3F(0, 0, 1));
        // The fourth point gives the flat triangle some depth. It lies 0.15 behind the face, so
        // the bounding box reaches from 5 - 0.15 = 4.85 up to 5.
        EXPECT_NEAR(soup->plane.distToPlane(soup->verts[3]), -0.15f, 1e-5f);
        EXPECT_FLOAT_EQ(soup->box.minExtents.z, 4.85f);
        EXPECT_FLOAT_EQ(soup->box.maxExtents.z, 5.0f);
    }
    // The convexes were allocated by the query and hang on this list, so they are released through
    // it while the mesh they point to still exists.
    head.deleteAll();
}

TEST(TSMeshOpcode, BadGeometryAndDegenerateRaysGiveNoHitAndNoCrash)
{
    const float nan = std::nanf("");
    const struct
    {
        std::vector<Point3F> positions;
        std::vector<std::uint32_t> indices;
        bool inBox;
    } meshes[] = {
        {{}, {}, false},
        // Zero-area triangles lie in the box like any other, but no ray hits them.
        {{Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(2, 0, 0)}, {0, 2, 1}, true},
        {{Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 0)}, {0, 2, 1}, true},
        {{Point3F(0, 0, nan), Point3F(1, 0, 0), Point3F(0, 1, 0)}, {0, 2, 1}, false},
        // An index past the vertices.
        {{Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)}, {0, 2, 9, 1, 1}, false},
    };
    for (const auto& m : meshes)
    {
        std::unique_ptr<TSMesh> mesh(test::makeTriangleMesh(m.positions, m.indices));
        mesh->prepOpcodeCollision();
        ConcretePolyList list;
        EXPECT_EQ(mesh->buildPolyListOpcode(&list, Box3F(-5, -5, -5, 5, 5, 5)), m.inBox);
        Convex head, query;
        EXPECT_EQ(mesh->buildConvexOpcode(MatrixF(true), Box3F(-5, -5, -5, 5, 5, 5), &query, &head), m.inBox);
        head.deleteAll();
        for (const Point3F& dir : {Point3F(0, 0, -1), Point3F(1, 0, 0), Point3F(0.3f, 0.2f, -1)})
        {
            RayHitInfo info;
            info.t = 100.0f;
            info.generateTexCoord = true;
            // The first direction runs straight down from z = 6 to z = -6 through (0.2, 0.2), the
            // second passes level at z = 3, and the third slants down, crossing z = 0 at (1.1,
            // 0.8).
            EXPECT_FALSE(mesh->castRayOpcode(Point3F(0.2f, 0.2f, 3) - dir * 3,
                                             Point3F(0.2f, 0.2f, 3) + dir * 9, &info, nullptr));
        }
    }
    // Axis-parallel and zero-length rays against a sound triangle.
    std::unique_ptr<TSMesh> mesh =
        facingQuad(Point3F(0, 0, 0), Point3F(4, 0, 0), Point3F(4, 2, 0), Point3F(0, 2, 0));
    RayHitInfo info;
    info.t = 100.0f;
    EXPECT_FALSE(mesh->castRayOpcode(Point3F(-1, 1, 0), Point3F(5, 1, 0), &info, nullptr)) << "in the plane";
    // The point lies on the face itself, yet a ray without length gives no hit.
    EXPECT_FALSE(mesh->castRayOpcode(Point3F(1, 1, 0), Point3F(1, 1, 0), &info, nullptr));
    // The corner (4, 2) belongs to both triangles, and a ray exactly through it counts as a hit,
    // so edges are included.
    EXPECT_TRUE(mesh->castRayOpcode(Point3F(4, 2, 1), Point3F(4, 2, -1), &info, nullptr))
        << "through a corner";
}
