// The ground plane: its square size rule, ray casts, collision convexes and
// poly lists, the camera-following grid it submits and what its ghost
// takes from an update.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "collision/boxConvex.h"
#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/level/groundPlane.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/testPhysics.h"

namespace
{
using Log = std::vector<std::string>;

// Remembers the material it was made from, so a test can tell which entry of mMaterials a plane
// ended up using.
class PlaneMatInstance : public test::LoggingMatInstance
{
public:
    PlaneMatInstance(Log& log, BaseMaterialDefinition* definition)
        : LoggingMatInstance(log, "plane"), mDefinition(definition)
    {
    }
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }

private:
    // Not owned: the fixture deletes the materials itself.
    BaseMaterialDefinition* mDefinition;
};

/// A material whose instances only log.
class PlaneMaterial : public Material
{
public:
    explicit PlaneMaterial(Log& log) : mLog(log) {}
    // Each call makes a new instance that writes to the shared log and points back to this
    // material.
    BaseMatInstance* createMatInstance() override { return new PlaneMatInstance(mLog, this); }

private:
    Log& mLog;
};

using test::KeepingBin;

/// A camera looking along +y from the position.
SceneCameraView cameraAt(const Point3F& position, float farDistance = 100.0f)
{
    // An identity rotation already looks along +y, so only the position has to be set.
    MatrixF transform(true);
    transform.setPosition(position);
    ViewFrustum frustum;
    // A 90 degree view with aspect 1, so the view is as wide as twice the distance. farDistance
    // thereby sets how much ground the grid has to cover.
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, farDistance, transform);
    // The frustum takes the camera's place in the world, while the view matrix goes the other way,
    // from world to camera, hence the inverted copy.
    MatrixF view = transform;
    view.inverse();
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, view, MatrixF(true));
}

// Sets up the script engine, sim, scenes, recording device and a render pass whose mesh bin keeps
// the instances it is given, so tests can look at what a plane submits.
class GroundPlaneTest : public testing::Test
{
protected:
    GroundPlaneTest()
    {
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mPass->addManager(mMeshes = new KeepingBin(RenderPassManager::RIT_Mesh));
        // The order fixes the indices used by the tests: mMaterials[0] is WarningMaterial, the
        // default for a plane with no material, and mMaterials[1] is gpRock.
        for (const char* name : {"WarningMaterial", "gpRock"})
        {
            auto* material = new PlaneMaterial(mLog);
            material->assignName(name);
            EXPECT_TRUE(material->addToSim());
            mMaterials.push_back(material);
        }
    }
    ~GroundPlaneTest() override
    {
        // The body of the destructor runs before any member is destroyed, so the sim objects are
        // deleted while the kernel and the managers still exist.
        for (PlaneMaterial* material : mMaterials)
            material->deleteObject();
        mPass->deleteObject();
    }

    static GroundPlane* addClient(GroundPlane* plane)
    {
        // Must come before addToSim, which registers the plane on the client or the server side
        // according to this flag.
        plane->setNetFlags(plane->getNetFlags() | NetObject::ClientGhost);
        EXPECT_TRUE(plane->addToSim());
        return plane;
    }

    /// Submits the plane for a camera; the instances it made.
    std::vector<GeometryRenderInst*> submit(GroundPlane& plane, const SceneCameraView& camera)
    {
        // Drops what earlier calls collected, so the result holds only the instances from this
        // camera.
        mMeshes->kept.clear();
        // prepareRender is called directly on the client scene graph's state, without a scene
        // traversal that could cull the plane.
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse, camera, mPass);
        plane.prepareRender(&state);
        return mMeshes->kept;
    }

    static void setField(SimObject* object, const char* name, const char* value)
    {
        // Field names are passed as string table entries, so the name is interned first.
        object->setDataField(StringTable::get().insert(name), nullptr, value);
    }
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    // Members are built in this order and destroyed in reverse, so the engine and kernel are there
    // before the scenes, device and material manager and outlast them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    MaterialManager mManager;
    Log mLog;
    std::vector<PlaneMaterial*> mMaterials;
    RenderPassManager* mPass = nullptr;
    KeepingBin* mMeshes = nullptr;
};
} // namespace

TEST_F(GroundPlaneTest, ASmallSquareSizeIsRaisedAtRegistrationAndOnEdit)
{
    test::LogCapture log;
    auto* plane = new GroundPlane;
    // Setting the field does not raise the value; that happens at registration, and after an edit
    // in postApply.
    setField(plane, "squareSize", "10");
    ASSERT_TRUE(plane->addToSim());
    EXPECT_FLOAT_EQ(plane->getSquareSize(), 16.0f);
    EXPECT_TRUE(log.contains("GroundPlane - squareSize below threshold; re-setting to 16.00"));
    EXPECT_TRUE(plane->getTypeMask() & StaticObjectType);
    EXPECT_TRUE(plane->getTypeMask() & StaticShapeObjectType);
    EXPECT_TRUE(plane->isScopeAlways() && plane->isGhostable());
    EXPECT_TRUE(plane->isGlobalBounds());

    setField(plane, "squareSize", "3");
    // Goes through the script method, the path an edit takes after the plane is registered. It
    // must raise 3 to 16 again and mark the plane for sending.
    eval(std::to_string(plane->getId()) + ".postApply();");
    EXPECT_FLOAT_EQ(plane->getSquareSize(), 16.0f);
    EXPECT_NE(plane->getDirtyMask(), 0u);
    // The plane cannot be moved or scaled.
    MatrixF moved(true);
    moved.setPosition(Point3F(5, 6, 7));
    // The native calls and the script calls below must both be ignored, so each path is tried
    // before the position and scale are checked.
    plane->setTransform(moved);
    plane->setScale(Point3F(2, 2, 2));
    eval(std::to_string(plane->getId()) + ".setTransform(\"1 2 3 0 0 1 0.5\");");
    eval(std::to_string(plane->getId()) + ".setScale(\"3 3 3\");");
    EXPECT_EQ(plane->getPosition(), Point3F(0, 0, 0));
    EXPECT_EQ(plane->getScale(), Point3F(1, 1, 1));
    plane->deleteObject();
}

TEST_F(GroundPlaneTest, RaysHitEitherSideButNeverAlongThePlane)
{
    GroundPlane plane;
    struct Case
    {
        Point3F start, end;
        bool hit;
        float t;
    };
    // t is the fraction of the segment at the hit: from z 10 to -10 it is 10 / 20 = 0.5, from -2
    // to 6 it is 2 / 8 = 0.25. The misses run parallel above the plane, lie within it, or stop at
    // z = 1.
    const Case cases[] = {
        {{0, 0, 10}, {0, 0, -10}, true, 0.5f}, {{3, 4, -2}, {3, 4, 6}, true, 0.25f},
        {{0, 0, 1}, {10, 0, 1}, false, 0.0f},  {{0, 0, 0}, {10, 0, 0}, false, 0.0f},
        {{0, 0, 10}, {0, 0, 1}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        RayHitInfo info;
        EXPECT_EQ(plane.intersectRay(c.start, c.end, &info), c.hit);
        // After a miss the contents of info are not defined by this test, so they are not looked
        // at.
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(info.t, c.t);
        EXPECT_EQ(info.object, &plane);
        // The normal points up even for the second case, whose ray comes from below.
        EXPECT_EQ(info.normal, Point3F(0, 0, 1));
        EXPECT_NEAR(info.point.z, 0.0f, 1e-6f);
    }
}

TEST_F(GroundPlaneTest, QueriesNearThePlaneGetOneReusedBoxConvex)
{
    GroundPlane plane;
    Convex querying;
    const auto boxConvexes = [&]
    {
        std::vector<BoxConvex*> found;
        // The working list is a ring whose head is the entry inside querying. The walk starts
        // after the head and stops on reaching it again.
        WorkingListEntry& working = querying.getWorkingList();
        // Only entries that belong to this plane are counted; for those the cast relies on the
        // plane handing out nothing but BoxConvex.
        for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
            if (e->mConvex->getObject() == &plane)
                found.push_back(static_cast<BoxConvex*>(e->mConvex));
        return found;
    };
    // Three near misses: 0.06 above, 0.06 below, and one unit past the edge at x = 16000. The
    // plane counts as a slab reaching 0.05 to either side.
    plane.collectConvexes(Box3F(Point3F(-1, -1, 0.06f), Point3F(1, 1, 3)), &querying);
    plane.collectConvexes(Box3F(Point3F(-1, -1, -3), Point3F(1, 1, -0.06f)), &querying);
    plane.collectConvexes(Box3F(Point3F(16001, -1, -1), Point3F(16002, 1, 1)), &querying);
    EXPECT_TRUE(boxConvexes().empty());

    // The second query overlaps this one but has other bounds, so the result tells whether the
    // convex was reused and refitted.
    plane.collectConvexes(Box3F(Point3F(0, 2, -1), Point3F(4, 4, 1)), &querying);
    plane.collectConvexes(Box3F(Point3F(2, 2, -1), Point3F(6, 8, 1)), &querying);
    const std::vector<BoxConvex*> found = boxConvexes();
    ASSERT_EQ(found.size(), 1u);
    // The values come from the second box: x from 2 to 6 gives centre 4 and size 4, y from 2 to 8
    // gives centre 5 and size 6. In z, centre -1 plus size 1 puts the top at 0.
    EXPECT_EQ(found[0]->mCenter, Point3F(4, 5, -1));
    EXPECT_EQ(found[0]->mSize, Point3F(4, 6, 1));
    // The box's top face lies in the plane.
    EXPECT_FLOAT_EQ(found[0]->support(VectorF(0, 0, 1)).z, 0.0f);
}

TEST_F(GroundPlaneTest, PolyListsGetTwoTrianglesForContextThreeAndASlabOtherwise)
{
    GroundPlane plane;
    ConcretePolyList triangles;
    // Context 3 gives a flat rectangle cut to the query box at z = 0, made of two triangles.
    EXPECT_TRUE(plane.addToPolyList(3, &triangles, Box3F(Point3F(-2, -3, -1), Point3F(4, 5, 1)), Sphere3F()));
    ASSERT_EQ(triangles.mPolyList.size(), 2u);
    for (const ListPolygon& poly : triangles.mPolyList)
    {
        EXPECT_EQ(poly.vertexCount, 3u);
        // Either winding is accepted, so only the size of the normal's z is compared.
        EXPECT_NEAR(std::fabs(poly.plane.z), 1.0f, 1e-6f);
    }
    // Vertices 0 and 2 are opposite corners of the rectangle, taken from the query's smallest x
    // with its largest y and the reverse.
    EXPECT_EQ(triangles.mVertexList[0], Point3F(-2, 5, 0));
    EXPECT_EQ(triangles.mVertexList[2], Point3F(4, -3, 0));

    ConcretePolyList slab;
    // The same box with another context gives all six sides of the slab, and the bounds below show
    // that it is not cut to the query.
    EXPECT_TRUE(plane.addToPolyList(0, &slab, Box3F(Point3F(-2, -3, -1), Point3F(4, 5, 1)), Sphere3F()));
    EXPECT_EQ(slab.mPolyList.size(), 6u);
    // Starts inside out, smallest corner above largest, so that the first vertex replaces both and
    // no starting value remains in the result.
    Box3F bounds(Point3F(1e9f, 1e9f, 1e9f), Point3F(-1e9f, -1e9f, -1e9f));
    for (const Point3F& p : slab.mVertexList)
        bounds.extend(Box3F(p, p));
    EXPECT_EQ(bounds.minExtents, Point3F(-16000, -16000, -0.05f));
    EXPECT_EQ(bounds.maxExtents, Point3F(16000, 16000, 0.05f));
}

TEST_F(GroundPlaneTest, TheGridFollowsTheCameraBySquares)
{
    test::LogCapture log;
    GroundPlane* plane = addClient(new GroundPlane);
    EXPECT_TRUE(
        log.contains("GroundPlane::_updateMaterial - no material set; defaulting to 'WarningMaterial'"));
    ASSERT_NE(plane->getMaterialInstance(), nullptr);

    std::vector<GeometryRenderInst*> insts = submit(*plane, cameraAt(Point3F(1, 1, 10)));
    ASSERT_EQ(insts.size(), 1u);
    GeometryRenderInst* inst = insts[0];
    EXPECT_EQ(inst->matInst, plane->getMaterialInstance());
    EXPECT_EQ(inst->objectToWorld->getPosition(), Point3F(0, 0, 0));
    EXPECT_FLOAT_EQ(inst->visibility, 1.0f);
    const GFXPrimitiveRecord& prim = plane->getDrawPrimitive();
    EXPECT_EQ(prim.type, GFXTriangleList);
    // Holds smallest x, smallest y, largest x and largest y of the grid. The pointer is read again
    // after later submits, so it shows the plane's current area, not a copy.
    const float* area = plane->getBuiltArea();
    const float s = plane->getSquareSize();
    // The division gives a whole number up to float rounding, so it is rounded, not cut off,
    // before being used as a count of squares.
    const auto nx = std::uint32_t(std::lround((area[2] - area[0]) / s));
    const auto ny = std::uint32_t(std::lround((area[3] - area[1]) / s));
    EXPECT_EQ(prim.numPrims, 2 * nx * ny);
    // Neighbouring squares share vertices: nx squares in a row need nx + 1 of them, while every
    // square adds two triangles of its own.
    EXPECT_EQ(prim.numVertices, (nx + 1) * (ny + 1));
    // Every edge lies on a multiple of the square size, which keeps the squares in place on the
    // ground when the grid moves with the camera.
    for (float value : {area[0], area[1], area[2], area[3]})
        EXPECT_FLOAT_EQ(std::fmod(value, s), 0.0f);

    const GFXVertexBuffer* built = plane->getVertexBuffer().getPointer();
    // Copies the four values, because area will show the new ones after a rebuild.
    const std::vector<float> before(area, area + 4);
    (void)submit(*plane, cameraAt(Point3F(2, 1.5f, 10)));
    EXPECT_EQ(std::vector<float>(area, area + 4), before);
    // Moving within the same square must reuse the buffer. The next camera moves three whole
    // squares along x, which has to build another area.
    EXPECT_EQ(plane->getVertexBuffer().getPointer(), built);
    (void)submit(*plane, cameraAt(Point3F(1 + 3 * s, 1, 10)));
    EXPECT_NE(std::vector<float>(area, area + 4), before);
    plane->deleteObject();
}

TEST_F(GroundPlaneTest, AWideViewGrowsTheSquaresWithinSixteenBitIndices)
{
    GroundPlane* plane = addClient(new GroundPlane);
    setField(plane, "squareSize", "16");
    // A 90 degree view to distance 5000 is 10000 wide at its far end, but 255 squares of 16 cover
    // only 4080, so the squares must grow.
    ASSERT_EQ(submit(*plane, cameraAt(Point3F(0, 0, 10), 5000.0f)).size(), 1u);
    const float* area = plane->getBuiltArea();
    // The width is split into 255 squares and the size rounded up to a whole number, which
    // replaces the 16 set above.
    EXPECT_FLOAT_EQ(plane->getSquareSize(), std::ceil((area[2] - area[0]) / 255.0f));
    EXPECT_GT(plane->getSquareSize(), 16.0f);
    const GFXPrimitiveRecord& prim = plane->getDrawPrimitive();
    // 16-bit indices reach 65536 vertices, that is 256 rows of the 256 vertices that 255 squares
    // need.
    EXPECT_LE(prim.numVertices, 65536u);
    EXPECT_EQ(prim.numVertices % 256u, 0u);
    // One row of squares lies between each two rows of vertices, so there are numVertices / 256 -
    // 1 rows of 255 squares with two triangles each.
    EXPECT_EQ(prim.numPrims, 2u * 255u * (prim.numVertices / 256u - 1u));
    plane->deleteObject();
}

TEST_F(GroundPlaneTest, TheGhostTakesSizeScaleAndMaterialFromEveryUpdate)
{
    auto* server = new GroundPlane;
    setField(server, "material", "gpRock");
    setField(server, "squareSize", "32");
    ASSERT_TRUE(server->addToSim());
    GroundPlane* client = addClient(new GroundPlane);
    (void)submit(*client, cameraAt(Point3F(0, 0, 10)));
    // The client must have a grid and the default material before the update, or the checks for
    // their replacement would prove nothing.
    ASSERT_TRUE(client->getVertexBuffer());
    ASSERT_NE(client->getMaterialInstance(), nullptr);
    EXPECT_EQ(client->getMaterialInstance()->getMaterial(), mMaterials[0]);

    std::uint8_t buffer[512] = {};
    // The mask passed next is 0, and size and material must still arrive: they do not depend on
    // dirty bits.
    BitStream out(buffer, sizeof(buffer));
    (void)server->packUpdate(nullptr, 0, &out);
    BitStream in(buffer, sizeof(buffer));
    client->unpackUpdate(nullptr, &in);
    EXPECT_EQ(client->getMaterialName(), String("gpRock"));
    EXPECT_FLOAT_EQ(client->getSquareSize(), 32.0f);
    ASSERT_NE(client->getMaterialInstance(), nullptr);
    EXPECT_EQ(client->getMaterialInstance()->getMaterial(), mMaterials[1]);
    // The old grid was built for another square size, so the update drops it and the next submit
    // builds a new one.
    EXPECT_FALSE(client->getVertexBuffer());
    EXPECT_EQ(submit(*client, cameraAt(Point3F(0, 0, 10))).size(), 1u);
    EXPECT_TRUE(client->getVertexBuffer());

    // A peer's zero size is raised before it reaches the grid.
    {
        test::LogCapture log;
        std::uint8_t zero[512] = {};
        BitStream bad(zero, sizeof(zero));
        // Without postApply the registered server keeps the 0 and packs it as it stands.
        setField(server, "squareSize", "0");
        // Never registered, so the raise to 16 seen below happens in unpackUpdate and not in
        // addToSim.
        GroundPlane raw;
        (void)server->packUpdate(nullptr, 0, &bad);
        BitStream read(zero, sizeof(zero));
        raw.unpackUpdate(nullptr, &read);
        EXPECT_FLOAT_EQ(raw.getSquareSize(), 16.0f);
    }
    // A short update changes nothing.
    std::uint8_t shortBuffer[2] = {};
    BitStream truncated(shortBuffer, sizeof(shortBuffer));
    client->unpackUpdate(nullptr, &truncated);
    EXPECT_EQ(client->getMaterialName(), String("gpRock"));

    // An unknown material leaves the plane undrawn.
    test::LogCapture log;
    setField(server, "material", "gpNothing");
    // Undoes the 0 from the block above, leaving the unknown material as the only unusual value in
    // this update.
    setField(server, "squareSize", "32");
    std::uint8_t again[512] = {};
    BitStream out2(again, sizeof(again));
    (void)server->packUpdate(nullptr, 0, &out2);
    BitStream in2(again, sizeof(again));
    client->unpackUpdate(nullptr, &in2);
    EXPECT_TRUE(log.contains("GroundPlane::_updateMaterial - no material called 'gpNothing'"));
    // With no material found the client submits no instance at all, not one with the earlier
    // gpRock.
    EXPECT_TRUE(submit(*client, cameraAt(Point3F(0, 0, 10))).empty());
    client->deleteObject();
    server->deleteObject();
}

TEST_F(GroundPlaneTest, AnActivePhysicsPluginGetsOneStaticPlaneBody)
{
    auto* without = new GroundPlane;
    // Registering and deleting must also work while no physics plugin is active, so this runs
    // before the test plugin exists.
    ASSERT_TRUE(without->addToSim());
    without->deleteObject();

    test::ActiveTestPhysics physics("gpTestPhysics");
    auto* plane = new GroundPlane;
    ASSERT_TRUE(plane->addToSim());
    // Refers to the world's own list, so the last check sees the body go when the plane is
    // deleted.
    std::vector<test::TestPhysicsBody*>& bodies = physics.world("server").bodies;
    test::RecordingCollision* shape = test::soleStaticBodyCollision(bodies, plane);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->parts[0].kind, "plane");
    plane->deleteObject();
    EXPECT_TRUE(bodies.empty());
}
