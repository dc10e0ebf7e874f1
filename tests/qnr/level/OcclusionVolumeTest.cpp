// Occlusion volumes and the polyhedral object they are made of: the default
// box, the "plane", "point" and "edge" fields and their text form, the ghost
// update, refused texts, and silhouettes seen from cameras, also in a
// culling pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "qnr/level/occlusionVolume.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "scene/zones/sceneZoneSpace.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "support/logCapture.h"

namespace
{
class ClientVolume : public OcclusionVolume
{
public:
    // Stands in for a ghost without a connection. The bit has to be set before registration, since
    // it decides whether the object joins the client or the server scene.
    ClientVolume() { mNetFlags |= ClientGhost; }
};

/// The cube -0.5..0.5 as level lines (planes facing in).
constexpr const char* kCubeFields = "plane = \"1 0 0 0.5\";"
                                    "plane = \"-1 0 0 0.5\";"
                                    "plane = \"0 1 0 0.5\";"
                                    "plane = \"0 -1 0 0.5\";"
                                    "plane = \"0 0 1 0.5\";"
                                    "plane = \"0 0 -1 0.5\";"
                                    "point = \"-0.5 -0.5 -0.5\";"
                                    "point = \"0.5 0.5 0.5\";"
                                    "edge = \"0 2 0 1\";";

// Returns the field lines as a level file would hold them. The length is taken from the stream
// because the buffer has no terminating zero. The 256 is only a starting size: the ten lines of
// the cube test alone make 260 characters.
std::string savedLines(OcclusionVolume& volume, std::uint32_t tabStop)
{
    MemStream stream(256);
    volume.writeFieldLines(stream, tabStop);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Builds a camera frame whose columns are right, forward and up, so the camera looks along its y
// axis. The forward vector has to be of unit length.
SceneCameraView camera(const Point3F& position, const Point3F& forward, bool ortho)
{
    MatrixF transform(true);
    // A forward vector close to the z axis would give a cross product near zero with z as the up
    // vector, so y is used there. Looking down with (0, 0, -1) then gives right (1, 0, 0) and up
    // (0, 1, 0).
    const Point3F up = std::abs(forward.z) > 0.9f ? Point3F(0, 1, 0) : Point3F(0, 0, 1);
    Point3F right = mCross(forward, up);
    // The cross product is shorter than 1 unless the two vectors are perpendicular. For the view
    // along the cube's diagonal its length is about 0.82.
    right.normalize();
    transform.setColumn(0, right);
    transform.setColumn(1, forward);
    transform.setColumn(2, mCross(right, forward));
    transform.setPosition(position);
    ViewFrustum frustum;
    // A quarter turn of view with an aspect of 1: at distance d the view reaches d to each side.
    // The near plane is at 0.1 and the far plane at 100.
    frustum.setFromFov(ortho, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, transform);
    // inverse works in place, so it is done on a copy; the frustum above needs the matrix from
    // camera to world.
    MatrixF worldToCamera = transform;
    worldToCamera.inverse();
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, worldToCamera, MatrixF(true));
}

class OcclusionVolumeTest : public ::testing::Test
{
protected:
    // Creates the volume through script, with the fields set in the block before registration, as
    // a level file does. The result is null if no such object was registered, and the caller
    // deletes it. Names must differ within a test, because the object is found by its name.
    OcclusionVolume* scripted(const std::string& name, const std::string& fields)
    {
        Con::evaluateText(("new OcclusionVolume(" + name + ") {" + fields + "};").c_str());
        return dynamic_cast<OcclusionVolume*>(Sim::lookupObject(name.c_str()));
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
};
} // namespace

TEST_F(OcclusionVolumeTest, WithoutPlanesItIsTheBoxAndNeitherSavesNorSendsIt)
{
    // A point and an edge are given but no plane. They are thrown away: the box has its own 8
    // points, not 9.
    OcclusionVolume* volume = scripted("OccTestPlain", "point = \"1 2 3\"; edge = \"0 1 0 1\";");
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->usesDefaultBox());
    const PolyhedronView view = volume->getPolyhedronView();
    EXPECT_EQ(view.numPlanes, 6u);
    ASSERT_EQ(view.numPoints, 8u);
    EXPECT_EQ(view.numEdges, 12u);
    EXPECT_EQ(view.points[0], Point3F(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(view.points[1], Point3F(-0.5f, 0.5f, -0.5f));
    EXPECT_EQ(view.edges[0].vertex[0], 1u);
    // Its faces point into the box: min x, max y, max x, min y, min z, max z.
    const Plane3F faces[6] = {{1, 0, 0, 0.5f}, {0, -1, 0, 0.5f}, {-1, 0, 0, 0.5f},
                              {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f},  {0, 0, -1, 0.5f}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        // The box's planes are calculated, so they are compared with a tolerance, whereas planes
        // given as text are compared exactly further down.
        EXPECT_NEAR(view.planes[i].x, faces[i].x, 1e-6f) << i;
        EXPECT_NEAR(view.planes[i].y, faces[i].y, 1e-6f) << i;
        EXPECT_NEAR(view.planes[i].z, faces[i].z, 1e-6f) << i;
        EXPECT_NEAR(view.planes[i].d, faces[i].d, 1e-6f) << i;
    }
    EXPECT_EQ(savedLines(*volume, 1).find("plane"), std::string::npos);
    EXPECT_EQ(savedLines(*volume, 1).find("point"), std::string::npos);

    // The default box is SceneObject's half-open box.
    EXPECT_TRUE(volume->isPointInside(Point3F(-0.5f, -0.5f, -0.5f)));
    EXPECT_FALSE(volume->isPointInside(Point3F(0.5f, 0, 0)));

    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    volume->packUpdate(nullptr, 0xffffffffu, &out);
    BitStream in(buffer, sizeof(buffer));
    ClientVolume client;
    client.unpackUpdate(nullptr, &in);
    // The box is never sent, so the client gets an empty list. This copy is not registered and
    // therefore has not built its own box either.
    EXPECT_EQ(client.getPolyhedron().getNumPlanes(), 0u);
    // Everything written was also read. If the two positions differed, whatever follows this
    // object in a packet would be read from the wrong bits.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());

    // A field set after registration appends behind the box's planes.
    EXPECT_EQ(Con::evaluateText("OccTestPlain.plane = \"0 0 1 0\"; return OccTestPlain.plane;").getText(),
              std::string(""));
    // The six planes of the box plus the new one. From then on the shape counts as the volume's
    // own and no longer as the default. Reading the field gives an empty text, because it only
    // appends.
    EXPECT_EQ(volume->getPolyhedron().getNumPlanes(), 7u);
    EXPECT_FALSE(volume->usesDefaultBox());
    volume->deleteObject();
}

TEST_F(OcclusionVolumeTest, LevelLinesMakeTheShapeAndAreWrittenBackInOrder)
{
    OcclusionVolume* volume = scripted("OccTestCube", std::string(kCubeFields) + "plane = \"0 0 -1 0.5\";");
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(volume->usesDefaultBox());
    // "plane" twice appends two.
    EXPECT_EQ(volume->getPolyhedron().getNumPlanes(), 7u);
    // The planes are held as the level lines give them, facing inward.
    const PolyhedronView view = volume->getPolyhedronView();
    EXPECT_EQ(view.planes[1].x, -1.0f);
    EXPECT_EQ(view.planes[1].d, 0.5f);
    EXPECT_EQ(volume->getObjBox().minExtents, Point3F(-0.5f, -0.5f, -0.5f));
    // With planes of its own the boundary belongs to the volume on all sides, unlike the default
    // box. A point is inside while normal * point + d is not negative for each plane: x = -0.51
    // gives -0.51 + 0.5 = -0.01 and is out, z = 0.6 gives -0.6 + 0.5 = -0.1 and is out.
    const struct
    {
        Point3F point;
        bool inside;
    } cases[] = {
        {{-0.5f, 0, 0}, true}, {{-0.51f, 0, 0}, false}, {{0.5f, 0.5f, 0.5f}, true}, {{0, 0, 0.6f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(volume->isPointInside(c.point), c.inside) << c.point.x << " " << c.point.z;

    // Scaling scales the region.
    volume->setScale(Point3F(2, 2, 2));
    // At scale 2 the world point -0.9 lies at -0.45 in the volume's own space, which is within
    // 0.5. The scale goes back to 1 for the checks that follow.
    EXPECT_TRUE(volume->isPointInside(Point3F(-0.9f, 0, 0)));
    volume->setScale(Point3F(1, 1, 1));

    const std::string text = savedLines(*volume, 1);
    const std::string expected = "\r\n"
                                 "   plane = \"1 0 0 0.5\";\r\n"
                                 "   plane = \"-1 0 0 0.5\";\r\n"
                                 "   plane = \"0 1 0 0.5\";\r\n"
                                 "   plane = \"0 -1 0 0.5\";\r\n"
                                 "   plane = \"0 0 1 0.5\";\r\n"
                                 "   plane = \"0 0 -1 0.5\";\r\n"
                                 "   plane = \"0 0 -1 0.5\";\r\n"
                                 "   point = \"-0.5 -0.5 -0.5\";\r\n"
                                 "   point = \"0.5 0.5 0.5\";\r\n"
                                 "   edge = \"0 2 0 1\";\r\n";
    // The polyhedron's lines are written behind the ordinary fields, so only the end of the text
    // is compared. An exact comparison of the whole text would depend on every other field.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    EXPECT_NE(text.substr(0, text.size() - expected.size()).find("position"), std::string::npos);
    // Each tab stop is three spaces, so a stop of 2 gives six.
    EXPECT_EQ(savedLines(*volume, 2).find("      plane = \"1 0 0 0.5\";\r\n") != std::string::npos, true);

    // The ghost update carries the lists as held; the client keeps them.
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    volume->packUpdate(nullptr, 0xffffffffu, &out);
    BitStream in(buffer, sizeof(buffer));
    auto* client = new ClientVolume;
    // Unpacked before registration, as for a real ghost. Registered first, the object would have
    // no planes yet and would turn into the default box.
    client->unpackUpdate(nullptr, &in);
    ASSERT_TRUE(client->addToSim());
    EXPECT_FALSE(client->usesDefaultBox());
    ASSERT_EQ(client->getPolyhedron().getNumPlanes(), 7u);
    ASSERT_EQ(client->getPolyhedron().getNumPoints(), 2u);
    // Order matters, because an edge names its planes and points by index into these lists.
    for (std::uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(client->getPolyhedron().mPlaneList[i], volume->getPolyhedron().mPlaneList[i]);
    EXPECT_EQ(client->getPolyhedron().mPointList[1], Point3F(0.5f, 0.5f, 0.5f));
    ASSERT_EQ(client->getPolyhedron().getNumEdges(), 1u);
    EXPECT_EQ(client->getPolyhedron().mEdgeList[0].vertex[1], 1u);
    EXPECT_FALSE(client->isPointInside(Point3F(-0.51f, 0, 0)));
    client->deleteObject();
    volume->deleteObject();
}

TEST_F(OcclusionVolumeTest, TheGhostUpdateSendsPlanesFacingInAsTheLevelLinesGiveThem)
{
    OcclusionVolume* volume = scripted("OccTestWire", kCubeFields);
    ASSERT_NE(volume, nullptr);
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    volume->packUpdate(nullptr, 0xffffffffu, &out);

    // The space's own part comes first; the polyhedron follows it.
    std::uint8_t spaceBuffer[1024] = {};
    BitStream space(spaceBuffer, sizeof(spaceBuffer));
    // The qualified call skips the override and packs only the base part. Its sole use is its
    // length in bits, which tells where the polyhedron starts in the full update.
    volume->SceneSpace::packUpdate(nullptr, 0xffffffffu, &space);
    BitStream in(buffer, sizeof(buffer));
    in.setBitPosition(space.getBitPosition());
    ASSERT_TRUE(in.readFlag());
    // The count of planes takes 8 bits, which is the reason no list may hold more than 255
    // entries.
    ASSERT_EQ(in.readInt(8), 6);
    const float expected[6][4] = {{1, 0, 0, 0.5f},  {-1, 0, 0, 0.5f}, {0, 1, 0, 0.5f},
                                  {0, -1, 0, 0.5f}, {0, 0, 1, 0.5f},  {0, 0, -1, 0.5f}};
    for (const auto& plane : expected)
    {
        for (float value : plane)
        {
            float read = 0.0f;
            ASSERT_TRUE(in.read(&read));
            EXPECT_EQ(read, value);
        }
    }
    volume->deleteObject();
}

TEST_F(OcclusionVolumeTest, BadLevelTextIsRefusedAndNothingIsAppended)
{
    test::LogCapture log;
    // Six good planes come first, then one text with too few numbers, one with a NaN and one
    // without numbers. The last edge is well-formed text, so it is accepted when read. That point
    // 900 does not exist among the two points is found only at registration, when the lists are
    // complete.
    OcclusionVolume* volume =
        scripted("OccTestBad", std::string(kCubeFields) + "plane = \"1 0 0\";"
                                                          "plane = \"nan 0 0 1\";"
                                                          "plane = \"one two three four\";"
                                                          "point = \"1 2\";"
                                                          "edge = \"0 1 2\";"
                                                          "edge = \"0 1 0 900\";");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getPolyhedron().getNumPlanes(), 6u);
    EXPECT_EQ(volume->getPolyhedron().getNumPoints(), 2u);
    // The edge naming point 900 is dropped at registration.
    EXPECT_EQ(volume->getPolyhedron().getNumEdges(), 1u);
    EXPECT_TRUE(log.contains("OcclusionVolume: bad \"plane\" value \"1 0 0\""));
    EXPECT_TRUE(log.contains("OcclusionVolume: bad \"edge\" value \"0 1 2\""));
    volume->deleteObject();

    // Planes without points: the default box, with a warning.
    OcclusionVolume* noPoints = scripted("OccTestNoPoints", "plane = \"1 0 0 0.5\";");
    ASSERT_NE(noPoints, nullptr);
    // A plane alone gives no corners and so no outline. The plane given is dropped with the rest,
    // and the 8 points are those of the box.
    EXPECT_TRUE(noPoints->usesDefaultBox());
    EXPECT_EQ(noPoints->getPolyhedron().getNumPoints(), 8u);
    noPoints->deleteObject();

    // No list grows past what the update can count.
    OcclusionVolume many;
    // The object is not registered, so the entries are counted as they are set: 255 are kept and
    // the remaining 45 refused.
    for (int i = 0; i < 300; ++i)
        many.setDataField(StringTable::get().insert("point"), nullptr, "1 2 3");
    EXPECT_EQ(many.getPolyhedron().getNumPoints(), 255u);
    EXPECT_TRUE(log.contains("OcclusionVolume: no more than 255 \"point\" entries"));
}

TEST_F(OcclusionVolumeTest, TheSilhouetteIsTheOutlineAsSeenByTheCamera)
{
    auto* volume = new OcclusionVolume;
    ASSERT_TRUE(volume->addToSim());
    EXPECT_TRUE(volume->getSceneFlags() & SceneZoneSpace::VisualOccluderFlag);
    std::vector<Point3F> points;
    volume->getSilhouette(camera(Point3F(0, -5, 0), Point3F(0, 1, 0), false), points);
    // Seen straight on, the outline is the square of the near face, so 4 of the 8 corners.
    EXPECT_EQ(points.size(), 4u);
    Point3F corner(1, 1, 1);
    corner.normalize();
    volume->getSilhouette(camera(Point3F(-5, -5, -5), corner, false), points);
    // Along the diagonal the outline is a hexagon. The nearest and the farthest corner fall in its
    // middle and are left out, which leaves 6.
    EXPECT_EQ(points.size(), 6u);
    // The camera stands inside the box, where no outline exists. The vector still holds the six
    // points of the previous call, so the empty result also shows that it is cleared.
    volume->getSilhouette(camera(Point3F(0, 0, 0), Point3F(0, 1, 0), false), points);
    EXPECT_TRUE(points.empty());

    volume->getSilhouette(camera(Point3F(0, 0, 50), Point3F(0, 0, -1), true), points);
    ASSERT_EQ(points.size(), 4u);
    // All four points have to lie in one horizontal face. Which of the two it is stays open, as
    // both give the same outline from above.
    const float topZ = points[0].z;
    for (const Point3F& p : points)
    {
        EXPECT_FLOAT_EQ(std::abs(p.x), 0.5f);
        EXPECT_FLOAT_EQ(std::abs(p.y), 0.5f);
        EXPECT_FLOAT_EQ(p.z, topZ);
    }

    // Moving and scaling give the new world points.
    MatrixF moved(true);
    moved.setPosition(Point3F(10, 0, 0));
    volume->setTransform(moved);
    volume->getSilhouette(camera(Point3F(10, -5, 0), Point3F(0, 1, 0), false), points);
    ASSERT_EQ(points.size(), 4u);
    for (const Point3F& p : points)
        EXPECT_FLOAT_EQ(std::abs(p.x - 10), 0.5f);
    volume->setScale(Point3F(4, 1, 1));
    volume->getSilhouette(camera(Point3F(10, -5, 0), Point3F(0, 1, 0), false), points);
    ASSERT_EQ(points.size(), 4u);
    // Half the box times the scale of 4 gives 2, so the corners lie at x = 8 and x = 12 around the
    // position 10. The old 0.5 here would mean that the points were kept from before the scaling.
    for (const Point3F& p : points)
        EXPECT_FLOAT_EQ(std::abs(p.x - 10), 2.0f);

    // A point appended later is part of the next world points (no stale cache).
    Con::evaluateText((std::to_string(volume->getId()) + ".point = \"0 0 3\";").c_str());
    // The new point belongs to no edge, and the outline keeps its four corners.
    volume->getSilhouette(camera(Point3F(10, -5, 0), Point3F(0, 1, 0), false), points);
    EXPECT_EQ(points.size(), 4u);
    volume->deleteObject();
}

TEST_F(OcclusionVolumeTest, InACullingPassItHidesWhatIsBehindIt)
{
    // The client scene is used because ClientVolume carries the ghost bit and so registers there.
    SceneManager& scene = *gClientSceneGraph;
    auto* volume = new ClientVolume;
    MatrixF at(true);
    at.setPosition(Point3F(0, 10, 0));
    volume->setTransform(at);
    // The volume becomes a wall from x = -4 to 4 and y = 9.5 to 10.5. Place and size are set
    // before registration, so it enters the scene with them.
    volume->setScale(Point3F(8, 1, 8));
    ASSERT_TRUE(volume->addToSim());
    test::BoxSceneObject behind(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 30, 0), StaticShapeObjectType);
    // This box reaches from x = 24 to 26 at a depth of 29 to 31. That is still within the view,
    // which is as wide to each side as it is deep, but outside the wall's shadow: the wall hides
    // up to 4 / 9.5 = 0.42 of the depth, and the box starts at 24 / 31 = 0.77. It therefore tests
    // the occluder and not the edge of the view.
    test::BoxSceneObject beside(Box3F(-1, -1, -1, 1, 1, 1), Point3F(25, 30, 0), StaticShapeObjectType);
    scene.registerSceneObject(&behind);
    scene.registerSceneObject(&beside);
    // Brings the zones up to date with the objects just registered; the culling test relies on
    // knowing which zone an object is in.
    scene.getZoneManager()->updateZoningState();

    SceneCullingContext context(&scene, camera(Point3F(0, 0, 0), Point3F(0, 1, 0), false));
    // Zone 0 gets the view itself as its culling volume before the occluder is added, so that
    // there is a visible region for the occluder to take away from.
    context.addCullingVolumeToZone(0, context.getRootVolume());
    context.addOccluder(volume);
    EXPECT_TRUE(context.isOccluded(&behind));
    EXPECT_FALSE(context.isOccluded(&beside));
    // The two boxes live on the stack, so the scene has to let go of them before they end with the
    // test.
    scene.unregisterSceneObject(&behind);
    scene.unregisterSceneObject(&beside);
    volume->deleteObject();
}
