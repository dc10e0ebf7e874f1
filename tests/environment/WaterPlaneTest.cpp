// The endless plane: its mesh counts and stitching, the grid-size rules and
// their cap, rebuilding only for frustum changes, its queries, its
// transform and its part of the ghost update.
#include <gtest/gtest.h>

#include "WaterTestSupport.h"
#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/simTestSupport.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// The members are built in the order written and destroyed in reverse, so the script engine and
// kernel are up before the device and outlive it. The planes are locals of each test and are gone
// before the fixture is.
class WaterPlaneTest : public testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::WaterRecordingDevice mDevice;
};

// Frustums made here share the 4:3 aspect and the 0.1 near distance, so two of them differ only in
// field of view, far distance and camera. The rebuild test relies on this to name the cause of
// each rebuild.
ViewFrustum frustumOf(float fovY, float farDist, const MatrixF& camera)
{
    ViewFrustum frustum;
    frustum.setFromFov(false, fovY, 4.0f / 3.0f, 0.1f, farDist, camera);
    return frustum;
}

/// Renders the plane's frame set-up for a camera.
void frame(WaterPlane& plane, SceneManager* scene, float fovY, float farDist, const MatrixF& camera)
{
    const ViewFrustum frustum = frustumOf(fovY, farDist, camera);
    MatrixF view = camera;
    // The view matrix is the inverse of the camera's transform; it is taken on a copy because
    // affineInverse works in place.
    view.affineInverse();
    MatrixF projection(true);
    frustum.getProjectionMatrix(projection);
    SceneRenderState state(scene, SPT_Diffuse,
                           SceneCameraView(RectI(0, 0, 640, 480), frustum, view, projection));
    plane.prepareRender(&state);
}
} // namespace

TEST_F(WaterPlaneTest, TheDefaultMeshHasItsCountsAndStitchesInRange)
{
    test::GhostOf<WaterPlane> plane;
    EXPECT_EQ(plane.getGridSize(), 101);
    EXPECT_EQ(plane.getGridElementSize(), 1.0f);
    plane.buildMesh(frustumOf(1.0f, 1000.0f, MatrixF(true)), 600.0f, 640.0f);
    // Both sizes tested in this file fit n*n + 7n + 2 vertices and 2n*n + 10n triangles. Size 101
    // gives 10201 + 707 + 2 = 10910 and 20402 + 1010 = 21412; size 1 gives 10 and 12.
    EXPECT_EQ(plane.getVertexCount(), 10910u);
    EXPECT_EQ(plane.getPrimitiveCount(), 21412u);
    // Three indices to a triangle, 21412 * 3, so the mesh is a plain list and not strips.
    EXPECT_EQ(plane.getIndexCount(), 64236u);
    const std::vector<WaterVertex> v = test::verticesOf(plane.getVertexBuffer());
    ASSERT_EQ(v.size(), 10910u);
    // 101 cells of width 1 have 102 vertices a side and are centred on the origin, so the first
    // corner is at -50.5. Rows run along x: index 101 ends the first row, and the index computed
    // below, 10302 = 101 * 102, starts the last.
    EXPECT_EQ(v.front().point, Point3F(-50.5f, -50.5f, 0.0f));
    EXPECT_EQ(v[102 * 102 - 1 - 102 + 1].point.y, 50.5f);
    EXPECT_EQ(v[101].point, Point3F(50.5f, -50.5f, 0.0f));
    // The ring lies at 0.99 of the far distance; the skirt is raised.
    EXPECT_FLOAT_EQ(v[102 * 102].point.y, 990.0f);
    EXPECT_EQ(v.back().point.z, 50.0f);
    EXPECT_EQ(v.back().horizonFactor[0], 1.0f);
    EXPECT_EQ(v[102 * 102].horizonFactor[0], 0.0f);
    const std::vector<std::uint16_t> idx = test::indicesOf(plane.getPrimitiveBuffer());
    ASSERT_EQ(idx.size(), 64236u);
    for (const std::uint16_t i : idx)
        ASSERT_LT(i, 10910u);
}

// By the n*n + 7n + 2 count, 252 needs 65270 vertices and 253 needs 65782. A 16-bit index reaches
// 65536 vertices, so 252 is the last size that fits.
TEST_F(WaterPlaneTest, GridSizeIsAtLeastOneAndAtMostWhatSixteenBitIndicesReach)
{
    struct Case
    {
        const char* text;
        std::int32_t stored;
        bool warns;
    };
    // 252 is accepted silently and 253 is the first size to be cut and warned about. Values below
    // 1, and text that is no number, end at 1 without a warning.
    const Case cases[] = {{"0", 1, false},           {"-4", 1, false},   {"1", 1, false},
                          {"252", 252, false},       {"253", 252, true}, {"1000000", 252, true},
                          {"2147483647", 252, true}, {"abc", 1, false}};
    for (const Case& c : cases)
    {
        test::GhostOf<WaterPlane> plane;
        // A new capture for each row, opened before the field is set, keeps an earlier row's
        // warning from matching.
        test::LogCapture log;
        test::setWaterField(plane, "gridSize", c.text);
        EXPECT_EQ(plane.getGridSize(), c.stored) << c.text;
        // The text is parsed only for rows that warn, because stoll throws on "abc". The warning
        // names the size asked for, not the one stored.
        EXPECT_EQ(test::loggedEnding(
                      log, "gridSize " + std::to_string(c.stored == 252 && c.warns ? std::stoll(c.text) : 0) +
                               " is above 252, the most 16-bit indices reach; clamping to 252"),
                  c.warns)
            << c.text;
        plane.buildMesh(frustumOf(1.0f, 100.0f, MatrixF(true)), 600.0f, 640.0f);
        EXPECT_LE(plane.getVertexCount(), 65536u) << c.text;
        for (const std::uint16_t i : test::indicesOf(plane.getPrimitiveBuffer()))
            ASSERT_LT(i, plane.getVertexCount()) << c.text;
    }
    test::GhostOf<WaterPlane> one;
    test::setWaterField(one, "gridSize", "1");
    one.buildMesh(frustumOf(1.0f, 100.0f, MatrixF(true)), 600.0f, 640.0f);
    EXPECT_EQ(one.getVertexCount(), 10u);
    EXPECT_EQ(one.getPrimitiveCount(), 12u);

    test::GhostOf<WaterPlane> spaced;
    test::setWaterField(spaced, "gridElementSize", "0");
    EXPECT_EQ(spaced.getGridElementSize(), 0.0001f);
}

TEST_F(WaterPlaneTest, AnUpdatedGridSizeIsCappedToo)
{
    for (const std::int32_t sent : {253, 1000000, 2147483647, -7})
    {
        // The server's own field is capped; a peer's packet need not be, so
        // the plane's part is written by hand after the base's.
        WaterPlane server;
        test::GhostOf<WaterPlane> ghost;
        std::vector<std::uint8_t> bytes(4096);
        BitStream raw(bytes.data(), 4096);
        (void)server.WaterObject::packUpdate(nullptr, 0, &raw);
        // These writes must keep the order in which the plane reads its own part: size, spacing,
        // flag. If the plane's packet changes, this has to change with it.
        raw.writeInt(sent, 32);
        raw.write(1.0f);
        raw.writeFlag(false);
        // The reader is given only the bytes written, not the whole 4096-byte buffer.
        BitStream in(bytes.data(), static_cast<std::int32_t>(raw.getPosition()));
        test::LogCapture log;
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_EQ(ghost.getGridSize(), sent < 1 ? 1 : 252) << sent;
        EXPECT_EQ(ghost.getDirtyMask() & WaterObject::WaterShapeMask, 0u) << "a ghost sends nothing back";
    }
}

TEST_F(WaterPlaneTest, CameraMovesDoNotRebuildAFrustumChangeDoes)
{
    test::SceneManagers scenes;
    test::GhostOf<WaterPlane> plane;
    MatrixF camera(true);
    camera.setPosition(Point3F(0, 0, 10));
    frame(plane, gClientSceneGraph, 1.0f, 500.0f, camera);
    // The first frame has no mesh to reuse and counts as a rebuild; the counts below are running
    // totals.
    EXPECT_EQ(plane.getRebuildCount(), 1u);
    camera.setPosition(Point3F(40, -20, 12));
    frame(plane, gClientSceneGraph, 1.0f, 500.0f, camera);
    MatrixF turned(Point3F(0.0f, 0.0f, 1.2f));
    turned.setPosition(Point3F(1, 2, 3));
    frame(plane, gClientSceneGraph, 1.0f, 500.0f, turned);
    EXPECT_EQ(plane.getRebuildCount(), 1u);
    frame(plane, gClientSceneGraph, 0.8f, 500.0f, turned);
    EXPECT_EQ(plane.getRebuildCount(), 2u) << "field of view";
    frame(plane, gClientSceneGraph, 0.8f, 900.0f, turned);
    EXPECT_EQ(plane.getRebuildCount(), 3u) << "far distance";
    test::setWaterField(plane, "gridSize", "20");
    // The frustum is the one of the frame before, so the changed field alone causes this rebuild.
    frame(plane, gClientSceneGraph, 0.8f, 900.0f, turned);
    EXPECT_EQ(plane.getRebuildCount(), 4u) << "grid";
}

TEST_F(WaterPlaneTest, QueriesAgainstTheHeight)
{
    WaterPlane plane;
    MatrixF at(true);
    at.setPosition(Point3F(10, 20, 5));
    plane.setTransform(at);
    // Only the height of the transform is kept; x 10 and y 20 are dropped.
    EXPECT_EQ(plane.getPosition(), Point3F(0, 0, 5));
    // The plane is z + d = 0 with its normal up, so a surface at 5 has d = -5.
    EXPECT_EQ(plane.getWaterFogData().plane.d, -5.0f);
    // A point slightly above the surface still counts as submerged: 0.05 above is in, 0.15 above
    // is out.
    EXPECT_TRUE(plane.isPointSubmerged(Point3F(300, 9, 5.05f)));
    EXPECT_FALSE(plane.isPointSubmerged(Point3F(0, 0, 5.15f)));
    EXPECT_NEAR(plane.distanceToPoint(Point3F(0, 0, 5.15f)), 0.15f, 1e-5f);
    EXPECT_EQ(plane.distanceToPoint(Point3F(0, 0, 1)), 0.0f);
    // The box spans z 4 to 8 and the surface is at 5, so (5 - 4) / (8 - 4) = 0.25. Boxes wholly
    // above or below give 0 and 1.
    EXPECT_FLOAT_EQ(plane.submergedFraction(Box3F(0, 0, 4, 1, 1, 8)), 0.25f);
    EXPECT_EQ(plane.submergedFraction(Box3F(0, 0, 6, 1, 1, 8)), 0.0f);
    EXPECT_EQ(plane.submergedFraction(Box3F(0, 0, 1, 1, 1, 2)), 1.0f);
    EXPECT_EQ(plane.surfaceHeightAt(Point2F(1e6f, -1e6f)), 5.0f);
    RayHitInfo hit;
    // The ray is in object space, where the surface is at z 0; in world space 1 to -1 would not
    // reach the height of 5.
    EXPECT_TRUE(plane.intersectRay(Point3F(1e5f, 0, 1), Point3F(1e5f, 0, -1), &hit));
    EXPECT_FALSE(plane.intersectRay(Point3F(0, 0, 1), Point3F(5, 0, 1), &hit));
    ConcretePolyList list;
    EXPECT_TRUE(plane.addToPolyList(3, &list, Box3F(-2, -2, 0, 2, 2, 9), Sphere3F()));
    EXPECT_EQ(list.mPolyList.size(), 2u);
    EXPECT_EQ(plane.getClassRep()->lookupField(StringTable::get().insert("rotation")), nullptr);
    EXPECT_EQ(plane.getClassRep()->lookupField(StringTable::get().insert("scale")), nullptr);
}

TEST_F(WaterPlaneTest, TheUpdateCarriesGridAndHeight)
{
    WaterPlane server;
    test::setWaterField(server, "gridSize", "30");
    test::setWaterField(server, "gridElementSize", "2");
    MatrixF at(true);
    at.setPosition(Point3F(0, 0, -3));
    server.setTransform(at);
    test::GhostOf<WaterPlane> ghost;
    // The shape bit alone has to carry grid size, spacing and height. The values differ from a new
    // ghost's 101 and 1, so they can only have come from the packet.
    test::sendWaterUpdate(server, ghost, WaterObject::WaterShapeMask);
    EXPECT_EQ(ghost.getGridSize(), 30);
    EXPECT_EQ(ghost.getGridElementSize(), 2.0f);
    EXPECT_EQ(ghost.getPosition(), Point3F(0, 0, -3));
}
