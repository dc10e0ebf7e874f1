/*
 * Checks which details of a shape serve for collision, what physics shapes their meshes turn into,
 * and the tables built for convex hulls. Small shapes are assembled with a builder, and where
 * physics is needed a recording back-end stands in, so the tests can read back the kind, size and
 * transform of each part. The tests delete the collision shapes they receive, whereas hull
 * accelerators are only borrowed from the shape. The hull tests need no physics back-end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/logCapture.h"
#include "support/tsCollisionFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace
{
using test::RecordingCollision;
using test::ShapeBuilder;

/// A shape with one empty sub-shape and details of the given names and sizes.
std::unique_ptr<TSShape> detailsNamed(const std::vector<std::pair<const char*, float>>& details)
{
    ShapeBuilder b;
    b.node("root");
    const std::int32_t ss = b.subShape();
    for (const auto& [name, size] : details)
        b.detail(name, ss, size);
    b.finish();
    // The shape is a member of the local builder, so it must be moved explicitly; a plain return
    // would try to copy the unique_ptr. Finishing comes first because the builder gives up its
    // shape here.
    return std::move(b.shape);
}

/// A shape whose detail Collision-1 holds one unit box named objectName.
ShapeBuilder oneBoxCollisionShape(const char* objectName)
{
    ShapeBuilder b;
    b.node("root");
    const std::int32_t ss = b.subShape();
    b.object(objectName, 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    b.detail("Collision-1", ss, -1);
    b.finish();
    // Returns the whole builder because it owns the shape: callers take a reference to *b.shape
    // and must keep the builder alive as long as they use it.
    return b;
}

RecordingCollision* recorded(PhysicsCollisionShape* shape)
{
    // Yields null both for a null shape and for one of another type, so callers test the result
    // before reading its parts.
    return dynamic_cast<RecordingCollision*>(shape);
}

Point3F columnOf(const MatrixF& m, int i)
{
    Point3F c;
    m.getColumn(i, c);
    return c;
}
} // namespace

TEST(TSShapeCollision, CollisionDetailsPairWithTheirLineOfSightDetails)
{
    const struct
    {
        std::vector<std::pair<const char*, float>> details;
        bool visible;
        // A collision detail is paired with the LOS detail numbered 9 higher: 1 with 10, 3 with
        // 12, 8 with 17, and a bare "Collision" counts as 0 and takes 9. Without a partner it
        // stands in for itself, as in the third row. LOS details left over, such as LOS-5 in the
        // first row, are appended, so the second list can be longer than the first.
        std::vector<std::int32_t> colDetails, losDetails;
    } cases[] = {
        {{{"Collision-1", -1}, {"LOS-10", -1}, {"LOS-5", -1}}, false, {0}, {1, 2}},
        {{{"LOS-12", -1}, {"collision-3", -1}}, false, {1}, {0}},
        {{{"Collision-3", -1}, {"Other", -1}}, false, {0}, {0}},
        {{{"Collision-8", -1}, {"LOS-17", -1}, {"Collision", -1}, {"LOS-9", -1}}, false, {0, 2}, {1, 3}},
        {{{"detail2", 2}, {"detail64", 64}, {"detail64b", 64}, {"Collision-1", -1}}, true, {1}, {1}},
        {{{"Collision-1", -1}, {"bb", -1}}, true, {}, {}},
    };
    // In the visible rows the largest size wins and the first of equals is kept, hence detail 1
    // and not 2. When all sizes are negative both lists stay empty.
    for (const auto& c : cases)
    {
        const auto shape = detailsNamed(c.details);
        std::vector<std::int32_t> col, los;
        shape->findColDetails(c.visible, col, &los);
        EXPECT_EQ(col, c.colDetails);
        EXPECT_EQ(los, c.losDetails);
        std::vector<std::int32_t> alone;
        // The second list is optional, and leaving it out must not change which collision details
        // are found.
        shape->findColDetails(c.visible, alone, nullptr);
        EXPECT_EQ(alone, c.colDetails);
    }
}

TEST(TSShapeCollision, NoPhysicsPluginBuildsNoCollisionShape)
{
    // The results below mean something only while no back-end is active, so the test stops here if
    // one is.
    ASSERT_FALSE(PhysicsPlugin::isPresent());
    // The program registers no back-end, so none can start.
    EXPECT_TRUE(PhysicsPlugin::getRegistry().empty());
    EXPECT_FALSE(PhysicsPlugin::activate("default"));
    ShapeBuilder b = oneBoxCollisionShape("Colbox");
    TSShape& shape = *b.shape;
    EXPECT_EQ(shape.buildPhysicsCollisionShape(false, Point3F(1, 1, 1)), nullptr);
    std::vector<TSShape::CollisionShapeInfo> list;
    shape.buildPhysicsCollisionShape(list);
    EXPECT_TRUE(list.empty());
}

TEST(TSShapeCollision, CollisionMeshesBecomeBoxesSpheresCapsulesMeshesAndHulls)
{
    test::ActiveRecordingPhysics physics("TSShapeCollisionRecorder");
    ASSERT_TRUE(physics.active());
    ShapeBuilder b;
    b.node("root");
    // The offset of this node shows which parts have the node transform applied: meshes under it
    // must end up 3 higher in z.
    b.node("arm", Point3F(0, 0, 3));
    const std::int32_t ss = b.subShape();
    b.object("ColBox1", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(2, 4, 6)));
    b.object("Colcapsule", 1, test::makeBoxMesh(Point3F(-1, -1, -3), Point3F(1, 1, 3)));
    // All sides are equal, so nothing is left between the caps: a capsule of height 2 - 2 * 1 = 0,
    // which has to become a sphere.
    b.object("colcapsuleRound", 0, test::makeBoxMesh(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
    b.object("Colcapsule_x", 0, test::makeBoxMesh(Point3F(-3, -1, -1), Point3F(3, 1, 1)));
    b.object("Colsphere", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(2, 4, 6)));
    b.object("Colmesh", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    // The name has none of the prefixes that select a primitive or a triangle mesh, so this mesh
    // becomes a convex hull.
    b.object("Hull", 1, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    // A single triangle in the plane z = 0 has no thickness, so no box can be made from it.
    b.object("ColboxFlat", 0,
             test::makeTriangleMesh({Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)}, {0, 1, 2}));
    b.detail("Collision-1", ss, -1);
    TSShape& shape = b.finish();

    PhysicsCollisionShape* built = shape.buildPhysicsCollisionShape(false, Point3F(1, 1, 1));
    RecordingCollision* parts = recorded(built);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->parts.size(), 7u) << "the flat mesh adds nothing";
    const auto& p = parts->parts;

    EXPECT_EQ(p[0].kind, "box");
    // The box spans (0, 0, 0) to (2, 4, 6): half of that is the extent, and its centre becomes the
    // position of the part.
    EXPECT_EQ(p[0].halfExtents, Point3F(1, 2, 3));
    EXPECT_EQ(p[0].transform.getPosition(), Point3F(1, 2, 3));

    // 2 x 2 x 6 along z: its local y axis turned onto shape z, under the arm node.
    EXPECT_EQ(p[1].kind, "capsule");
    EXPECT_FLOAT_EQ(p[1].radius, 1.0f);
    // The height leaves out the two round caps: length 6 less twice the radius 1 gives 4.
    EXPECT_FLOAT_EQ(p[1].height, 4.0f);
    EXPECT_EQ(columnOf(p[1].transform, 1), Point3F(0, 0, 1));
    // Checking a second axis fixes the whole rotation. The axes are exchanged in a cycle (x to y,
    // y to z, z to x), which turns the capsule without mirroring it.
    EXPECT_EQ(columnOf(p[1].transform, 0), Point3F(0, 1, 0));
    EXPECT_EQ(p[1].transform.getPosition(), Point3F(0, 0, 3));

    EXPECT_EQ(p[2].kind, "sphere");
    EXPECT_FLOAT_EQ(p[2].radius, 1.0f);

    EXPECT_EQ(p[3].kind, "capsule");
    EXPECT_EQ(columnOf(p[3].transform, 1), Point3F(1, 0, 0));
    EXPECT_EQ(columnOf(p[3].transform, 0), Point3F(0, 0, 1));

    EXPECT_EQ(p[4].kind, "sphere");
    // The radius is half the shortest side, 2 / 2 = 1, while the centre still comes from the whole
    // box.
    EXPECT_FLOAT_EQ(p[4].radius, 1.0f);
    EXPECT_EQ(p[4].transform.getPosition(), Point3F(1, 2, 3));

    EXPECT_EQ(p[5].kind, "mesh");
    EXPECT_EQ(p[5].count, 12u);

    EXPECT_EQ(p[6].kind, "convex");
    EXPECT_EQ(p[6].count, 8u);
    EXPECT_EQ(p[6].transform.getPosition(), Point3F(0, 0, 3));
    // The caller owns the result. The parts pointer refers to the same object, so it must be
    // fetched again after the next build and is not deleted itself.
    delete built;

    // Scaled: primitives, hull points and node offsets all take the scale.
    built = shape.buildPhysicsCollisionShape(false, Point3F(2, 2, 2));
    parts = recorded(built);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->parts[0].halfExtents, Point3F(2, 4, 6));
    EXPECT_FLOAT_EQ(parts->parts[1].radius, 2.0f);
    EXPECT_EQ(parts->parts[1].transform.getPosition(), Point3F(0, 0, 6));
    EXPECT_EQ(parts->parts[6].transform.getPosition(), Point3F(0, 0, 6));
    // The corner (1, 1, 1) doubled. Hull points stay in the space of their node; the arm's offset
    // of 6 is found only in the transform checked above.
    EXPECT_TRUE(std::find(parts->hullPoints.begin(), parts->hullPoints.end(), Point3F(2, 2, 2)) !=
                parts->hullPoints.end());
    delete built;
}

TEST(TSShapeCollision, PerMeshShapesFindTheirNodeByNameNumberThenUnderscore)
{
    test::ActiveRecordingPhysics physics("TSShapeCollisionPerMesh");
    ASSERT_TRUE(physics.active());
    ShapeBuilder b;
    b.node("root");
    // The detail's number 2 is added to the mesh name: "Colbox" finds "Colbox-2", which is node 2,
    // and "Colmesh" finds "Colmesh_2", which is node 1. "Colsphere" has no such node and reports
    // -1.
    b.node("Colmesh_2");
    b.node("Colbox-2");
    const std::int32_t ss = b.subShape();
    b.object("Colbox", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    b.object("Colmesh", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    b.object("Colsphere", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    b.detail("Collision-2", ss, -1);
    TSShape& shape = b.finish();

    std::vector<TSShape::CollisionShapeInfo> list;
    shape.buildPhysicsCollisionShape(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].colNode, 2);
    EXPECT_EQ(list[1].colNode, 1);
    EXPECT_EQ(list[2].colNode, -1);
    for (const auto& entry : list)
    {
        ASSERT_NE(recorded(entry.colShape), nullptr);
        EXPECT_EQ(recorded(entry.colShape)->parts.size(), 1u);
        // Each entry holds a shape of its own that the caller must delete. Clearing the list later
        // only drops the pointers.
        delete entry.colShape;
    }

    // The visible detail: the meshes of detail 0 as triangle meshes, node -1.
    ShapeBuilder v;
    v.node("root", Point3F(1, 0, 0));
    const std::int32_t vs = v.subShape();
    v.object("body", 0, test::makeBoxMesh(Point3F(0, 0, 0), Point3F(1, 1, 1)));
    // A mesh without triangles must add no entry, which is why a list of one is expected for two
    // objects.
    v.object("empty", 0, test::makeTriangleMesh({}, {}));
    v.detail("detail64", vs, 64);
    TSShape& visible = v.finish();
    list.clear();
    visible.buildPhysicsCollisionShape(true, Point3F(1, 1, 1), &list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].colNode, -1);
    EXPECT_EQ(recorded(list[0].colShape)->parts[0].count, 12u);
    // Although the entry names no node, the part still takes the offset of the node its mesh hangs
    // on.
    EXPECT_EQ(recorded(list[0].colShape)->parts[0].transform.getPosition(), Point3F(1, 0, 0));
    delete list[0].colShape;
}

TEST(TSShapeCollision, HullAcceleratorEmitStringsJoinFacesThatAgreeWithAVertexsFaces)
{
    ShapeBuilder b = oneBoxCollisionShape("Hull");
    TSShape& shape = *b.shape;

    EXPECT_EQ(shape.getConvexHullAccelerator(-1), nullptr);
    TSShape::ConvexHullAccelerator* accel = shape.getConvexHullAccelerator(0);
    ASSERT_NE(accel, nullptr);
    // The same pointer must come back on a second request. It belongs to the shape, so the test
    // never deletes it.
    EXPECT_EQ(shape.getConvexHullAccelerator(0), accel) << "built once";
    EXPECT_EQ(accel->numVerts, 8);
    ASSERT_EQ(accel->normalList.size(), 12u);
    ASSERT_EQ(accel->emitStrings.size(), 8u);

    std::size_t joinedWithoutTheVertex = 0;
    for (std::size_t v = 0; v < accel->emitStrings.size(); ++v)
    {
        const std::vector<std::uint8_t>& emit = accel->emitStrings[v];
        // Each string is a run of bytes: the vertex count and the vertices, the edge count and two
        // bytes per edge, the face count and four bytes per face. Each count has to be read before
        // the next one can be found. Here the length is 3 + 7 + 2 * 12 + 4 * 6 = 58.
        const std::uint32_t vc = emit[0];
        const std::uint32_t ec = emit[1 + vc];
        const std::uint32_t fc = emit[2 + vc + 2 * ec];
        ASSERT_EQ(emit.size(), 4 * fc + 2 * ec + vc + 3);
        // A corner of a cube: its three sides, both triangles of each.
        EXPECT_EQ(vc, 7u);
        EXPECT_EQ(ec, 12u);
        EXPECT_EQ(fc, 6u);
        for (std::uint32_t f = 0; f < fc; ++f)
        {
            const std::uint8_t* face = &emit[3 + vc + 2 * ec + 4 * f];
            bool usesVertex = false;
            // The last three bytes of a face are positions in this string's own vertex list, not
            // vertex numbers of the hull, so they are looked up there before being compared with
            // v.
            for (int k = 1; k < 4; ++k)
                usesVertex |= emit[1 + face[k]] == v;
            joinedWithoutTheVertex += !usesVertex;
        }
    }
    // The diagonal of a side leaves two of its corners touching just one of the two triangles. The
    // other triangle lies in the same plane and must be joined to those corners' strings as well.
    EXPECT_GT(joinedWithoutTheVertex, 0u);

    // Until the tables are rebuilt.
    shape.rebuildTables();
    EXPECT_NE(shape.getConvexHullAccelerator(0), nullptr);
}

TEST(TSShapeCollision, HullsTooLargeForEightBitEmitStringsGetNoAccelerator)
{
    std::vector<Point3F> points;
    std::vector<std::uint32_t> indices;
    // Builds a folded strip of 130 point pairs, 260 vertices in all. The changing z keeps the two
    // triangles between neighbouring pairs out of a common plane.
    for (std::uint32_t i = 0; i < 130; ++i)
    {
        points.push_back(Point3F(float(i), 0, 0));
        points.push_back(Point3F(float(i), 1, float(i % 3)));
    }
    // Each step joins one pair to the next with two triangles: 129 steps give 258 faces, so both
    // counts are beyond what a byte can hold.
    for (std::uint32_t i = 0; i + 3 < points.size(); i += 2)
        indices.insert(indices.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
    ShapeBuilder b;
    b.node("root");
    const std::int32_t ss = b.subShape();
    b.object("Hull", 0, test::makeTriangleMesh(points, indices));
    b.detail("Collision-1", ss, -1);
    TSShape& shape = b.finish();

    test::LogCapture log;
    EXPECT_EQ(shape.getConvexHullAccelerator(0), nullptr);
    // The refusal is remembered: asking again gives null once more without a second warning, as
    // the single log line shows.
    EXPECT_EQ(shape.getConvexHullAccelerator(0), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "TSShape::computeConvexHullAccelerator - detail 0 has 260 vertices and 258 faces; "
                     "hulls of more than 255 get no accelerator"));
}
