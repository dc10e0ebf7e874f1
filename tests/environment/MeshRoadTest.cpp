// The mesh road: "Node" lines and node clamps, slices and the three surface
// buffers, the collision queries, and the ghost update with its node-list
// events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "environment/decalRoadFixture.h"
#include "environment/meshRoad.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
using test::RoadWorld;

/// The road globals as they were, restored at the end of a test.
struct MeshRoadGlobals
{
    // Runs when the owning fixture goes out of scope, which also happens when a failed ASSERT
    // returns early, so a flag flipped by one test cannot leak into the next. The default member
    // initialisers below took the old values when the object was built.
    ~MeshRoadGlobals()
    {
        MeshRoad::smEditorOpen = editorOpen;
        MeshRoad::smShowRoad = showRoad;
    }
    bool editorOpen = MeshRoad::smEditorOpen;
    bool showRoad = MeshRoad::smShowRoad;
};

// meshGlobals is a member of the derived struct, so it is constructed after the RoadWorld base and
// destroyed before it. The flags are therefore back to their old values before the base tears
// anything down.
struct MeshWorld : RoadWorld
{
    MeshRoadGlobals meshGlobals;

    /// A registered server road with the nodes.
    MeshRoad* road(const std::vector<MeshRoadNode>& nodes, const std::function<void(MeshRoad&)>& setup = {})
    {
        auto* road = new MeshRoad();
        // Nodes and setup come before registration, so addToSim already sees the finished road.
        // Fields that setup writes directly need no dirty bit for that first build.
        for (const MeshRoadNode& node : nodes)
            (void)road->appendNode(node.point, node.width, node.depth, node.normal);
        if (setup)
            setup(*road);
        // This has to be EXPECT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(road->addToSim());
        made.emplace_back(road);
        return road;
    }

    MeshRoad* ghost(MeshRoad* server) { return ghostInto(server, new MeshRoad()); }
};

// The normal is fixed at +z, so the node position lies on the top surface and the solid reaches
// down from it. With depth 1 at z = 0 the bottom lies at z = -1.
MeshRoadNode node(float x, float y, float z, float width = 4.0f, float depth = 1.0f)
{
    MeshRoadNode n;
    n.point = Point3F(x, y, z);
    n.width = width;
    n.depth = depth;
    n.normal = Point3F(0.0f, 0.0f, 1.0f);
    return n;
}

/// Two nodes 10 m apart along y, 4 m wide and 1 m deep.
std::vector<MeshRoadNode> straightRoad()
{
    return {node(0, 0, 0), node(0, 10, 0)};
}

// The field name is interned first, because setDataField takes a StringTable entry. The null
// argument means that no array index is given.
void setMeshField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}

// The string is built from the buffer and an explicit length, so the stream needs no terminating
// zero.
std::string savedLines(MeshRoad& road, std::uint32_t tabStop)
{
    MemStream stream(256);
    road.writeFieldLines(stream, tabStop);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

/// The vertices of one surface as the client filled them.
struct RoadVertex
{
    // These members mirror the bytes of the client's vertex, because surfaceVertices copies the
    // raw buffer over them. A change to the order or size of a member here, or in the vertex
    // format, shifts every later value.
    Point3F point;
    Point3F normal;
    Point3F tangent;
    Point2F uv;
};

// Gives an empty list when the surface has no buffer or the buffer is not the recording kind, so a
// size check in the caller also catches a surface that was not built.
std::vector<RoadVertex> surfaceVertices(const MeshRoad& road, std::uint32_t surface)
{
    auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(road.getVertexBuffer(surface).getPointer());
    std::vector<RoadVertex> out;
    if (!buffer)
        return out;
    out.resize(buffer->bytes.size() / sizeof(RoadVertex));
    std::memcpy(out.data(), buffer->bytes.data(), out.size() * sizeof(RoadVertex));
    return out;
}

// Packs from one road straight into the other without a connection. The mask is passed in by the
// caller, so the sender's own dirty bits play no part, and tests can write fields directly and
// then choose what travels.
void sendUpdate(MeshRoad& from, MeshRoad& to, std::uint32_t mask, bool readable = true)
{
    std::vector<std::uint8_t> bytes(1 << 16);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)from.packUpdate(nullptr, mask, &out);
    // The reader gets just the bytes that were written, not the whole 64 KiB buffer. Reading
    // further than packUpdate wrote then shows up as a stream error instead of silently returning
    // zeros.
    BitStream in(bytes.data(), std::int32_t(out.getPosition()));
    to.unpackUpdate(nullptr, &in);
    EXPECT_EQ(in.hasError(), !readable);
}

/// How many captured lines of that level start with prefix.
std::size_t countLines(const test::LogCapture& log, ConsoleLogEntry::Level level, const std::string& prefix)
{
    std::size_t n = 0;
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test that does not scan the line. The conditional covers the whole && expression, so a line
    // adds 1 only if both level and prefix match.
    for (const test::LoggedLine& line : log.lines())
        n += line.level == level && line.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

/// Keeps the instances of one render type.
class MeshKeepingBin : public RenderBinManager
{
public:
    explicit MeshKeepingBin(const RenderInstType& type) : RenderBinManager(type, 1.0f, 1.0f) {}
    // Stores the bare pointer and takes no ownership. The tests empty kept whenever they clear the
    // pass's frame before another prepareRender, so that no instance of an earlier frame is
    // counted or read.
    void addElement(RenderInst* inst) override { kept.push_back(inst); }
    void render(SceneRenderState*) override {}
    std::vector<RenderInst*> kept;
};
} // namespace

// ---- Object, fields and persistence ------------------------------------------------------

TEST(MeshRoad, NodeLinesRoundTripWithTheirIndent)
{
    MeshWorld world;
    auto* road = new MeshRoad();
    // A node takes eight numbers: position, width, depth and normal. This text has seven, so no
    // node is added.
    setMeshField(road, "Node", "1 2 3 4 5 0 0");
    EXPECT_EQ(road->getNodeCount(), 0u);
    // Words after the eighth number are ignored, and the next line shows that the field name is
    // matched without regard to case.
    setMeshField(road, "Node", "1.5 2 3 0 0.1 0 0 1 extra");
    setMeshField(road, "node", "-7 8.25 9 80 70 0 1 0");
    ASSERT_EQ(road->getNodeCount(), 2u);
    // Parsing stores the values as written.
    EXPECT_EQ(road->getNodeWidth(0), 0.0f);
    EXPECT_EQ(road->getNodeDepth(0), 0.1f);
    EXPECT_EQ(road->getNodeWidth(1), 80.0f);
    EXPECT_EQ(road->getNodeNormal(1).y, 1.0f);
    // Reading the field back gives an empty text, since the nodes are not held as a field value.
    // They reach a saved file through writeFieldLines instead.
    EXPECT_STREQ(road->getDataField(StringTable::get().insert("Node"), nullptr), "");

    const std::string lines = savedLines(*road, 1);
    EXPECT_NE(lines.find("\r\n   Node = \"1.5 2 3 0 0.1 0 0 1\";\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("   Node = \"-7 8.25 9 80 70 0 1 0\";\r\n"), std::string::npos) << lines;
    // The indent is three spaces per tab stop, so a tab stop of 2 gives six.
    EXPECT_NE(savedLines(*road, 2).find("      Node = \"-7"), std::string::npos);
    // Finds the second "Node =" and requires it to be the one of the second node, which proves
    // that the first node was not written twice. The 3 skips the indent in front of the name.
    EXPECT_EQ(lines.find("Node =", lines.find("Node =") + 1), lines.find("   Node = \"-7") + 3);

    MemStream whole(256);
    road->write(whole, 0, 0);
    std::string text(reinterpret_cast<const char*>(whole.getBuffer()), whole.getStreamSize());
    // The saved road has no name, so one is put into the text. Without it the object made by
    // evaluating the script could not be looked up.
    text.replace(text.find("new MeshRoad()"), std::string("new MeshRoad()").size(),
                 "new MeshRoad(meshLinesCopy)");
    Con::evaluateText(text.c_str());
    auto* copy = dynamic_cast<MeshRoad*>(Sim::lookupObject("meshLinesCopy"));
    ASSERT_NE(copy, nullptr) << text;
    world.made.emplace_back(copy);
    ASSERT_EQ(copy->getNodeCount(), 2u);
    EXPECT_EQ(copy->getNodePosition(0).x, 1.5f);
    EXPECT_EQ(copy->getNodePosition(1).y, 8.25f);
    EXPECT_EQ(copy->getNodeDepth(1), 70.0f);
    // The original was never registered or put in made, so the test deletes it itself. The copy
    // was handed to the fixture above.
    delete road;
}

TEST(MeshRoad, NodeTextsThatAreNotFiniteAreRefused)
{
    MeshWorld world;
    auto* road = new MeshRoad();
    // The third text is the subtle one: 1e30 still fits in a float, but its square does not, so a
    // normal of that length could not be measured. It is refused like the nan and the inf.
    for (const char* text : {"nan 0 0 1 1 0 0 1", "0 0 0 inf 1 0 0 1", "0 0 0 1 1 0 0 1e30"})
    {
        test::LogCapture log;
        setMeshField(road, "Node", text);
        EXPECT_EQ(countLines(log, ConsoleLogEntry::Error, "MeshRoad::setNode - bad node"), 1u) << text;
    }
    // Checked after the loop, so it covers all three texts: a refused line leaves no partly filled
    // node behind.
    EXPECT_EQ(road->getNodeCount(), 0u);
    delete road;
}

TEST(MeshRoad, SettersClampWidthAndDepthButSetNodeDoesNot)
{
    MeshWorld world;
    MeshRoad* road = world.road(straightRoad());
    // The single-value setters keep width and depth within 0.25 to 50. Both ends are tried for
    // both values: 0.1 and 0 rise to 0.25, 80 and 70 fall to 50.
    road->setNodeWidth(0, 0.1f);
    road->setNodeDepth(0, 80.0f);
    EXPECT_EQ(road->getNodeWidth(0), 0.25f);
    EXPECT_EQ(road->getNodeDepth(0), 50.0f);
    road->setNodeWidth(1, 70.0f);
    road->setNodeDepth(1, 0.0f);
    EXPECT_EQ(road->getNodeWidth(1), 50.0f);
    EXPECT_EQ(road->getNodeDepth(1), 0.25f);
    // setNode stores what it is given, here a width and a depth outside the setters' range and a
    // normal of length 2 that is not normalised.
    road->setNode(Point3F(1, 2, 3), 0.1f, 80.0f, Point3F(0, 0, 2), 1);
    EXPECT_EQ(road->getNodeWidth(1), 0.1f);
    EXPECT_EQ(road->getNodeDepth(1), 80.0f);
    EXPECT_EQ(road->getNodeNormal(1).z, 2.0f);

    // Bad indices: setters do nothing, getters answer their defaults.
    road->setNodeWidth(5, 3.0f);
    road->setNode(Point3F(9, 9, 9), 1, 1, Point3F(0, 0, 1), 2);
    road->deleteNode(7);
    EXPECT_EQ(road->getNodeCount(), 2u);
    // Index 2 is one past the end of a two-node road, the nearest bad index. Width and depth
    // answer -1, which the setters can never store, while position and normal answer zero.
    EXPECT_EQ(road->getNodeWidth(2), -1.0f);
    EXPECT_EQ(road->getNodeDepth(2), -1.0f);
    EXPECT_EQ(road->getNodePosition(2).x, 0.0f);
    EXPECT_EQ(road->getNodeNormal(2).z, 0.0f);
    EXPECT_TRUE(road->getNodeTransform(2).isIdentity());

    // insertNode returns the index the node ended up at. Index 1 pushes the old node 1 back, and
    // an index past the end appends, so 0xFFFFFFFF returns 3 on a road of three nodes.
    EXPECT_EQ(road->insertNode(Point3F(0, 5, 0), 2, 1, Point3F(0, 0, 1), 1), 1u);
    EXPECT_EQ(road->insertNode(Point3F(0, 20, 0), 2, 1, Point3F(0, 0, 1), 0xFFFFFFFFu), 3u);
    EXPECT_EQ(road->getNodePosition(1).y, 5.0f);
    // The nodes now have y = 0, 5, 2 and 20, where the 2 comes from the setNode call above.
    // Removing index 1 closes the gap, so y = 2 moves into its place.
    road->deleteNode(1);
    EXPECT_EQ(road->getNodeCount(), 3u);
    EXPECT_EQ(road->getNodePosition(1).y, 2.0f);
}

TEST(MeshRoad, TheNodeFrameOfTheLastNodeLooksFromThePreviousOne)
{
    MeshWorld world;
    MeshRoad* road = world.road({node(0, 0, 0), node(10, 0, 0)});
    // The last node has no successor, so its forward axis is the direction from node 0 to node 1,
    // here +x. Column 1 holds forward, and column 0 is forward cross up: (1,0,0) x (0,0,1) =
    // (0,-1,0).
    const MatrixF frame = road->getNodeTransform(1);
    const Point3F forward = frame.getColumn3F(1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(frame.getColumn3F(0).y, -1.0f, 1e-6f);
    EXPECT_EQ(frame.getPosition().x, 10.0f);
}

TEST(MeshRoad, OneNodeDrawsNothingAndKeepsTheEarlierSlices)
{
    MeshWorld world;
    MeshRoad* road = world.road(straightRoad());
    ASSERT_EQ(road->getSlices().size(), 2u);
    // A slice list needs two nodes. With one left the rebuild stops early and the old two slices
    // and one segment stay as they were, so code that reads them must not assume they match the
    // node count.
    road->deleteNode(1);
    EXPECT_EQ(road->getSlices().size(), 2u);
    EXPECT_EQ(road->getSegments().size(), 1u);
    // The transform still moved to the first node; with none it stays.
    road->setNodePosition(0, Point3F(3, 4, 5));
    EXPECT_EQ(road->getTransform().getPosition().x, 3.0f);
    road->deleteNode(0);
    // With no node there is no position to take, so the transform keeps the last one, (3, 4, 5).
    road->regenerate();
    EXPECT_EQ(road->getTransform().getPosition().y, 4.0f);
}

TEST(MeshRoad, BreakAngleFromTheInspectorMarksTheRebuildOnly)
{
    MeshWorld world;
    MeshRoad* road = world.road(straightRoad());
    // Adding the road and its nodes leaves dirty bits behind. They are cleared so that the exact
    // comparison below sees just what the field write sets.
    road->clearDirtyBits(0xFFFFFFFFu);
    setMeshField(road, "breakAngle", "7");
    EXPECT_EQ(road->mBreakAngle, 7.0f);
    EXPECT_EQ(road->getDirtyMask(), std::uint32_t(MeshRoad::RegenMask));
    road->clearDirtyBits(0xFFFFFFFFu);
    // Writing the field marked the rebuild bit alone. Applying the inspector is what adds
    // MeshRoadMask, the bit under which the road's settings are sent.
    road->inspectPostApply();
    EXPECT_TRUE(road->getDirtyMask() & MeshRoad::MeshRoadMask);
    road->clearDirtyBits(0xFFFFFFFFu);
    // Changing a node must set all three bits covered by 0x70. Other bits are masked away and may
    // be set or not.
    road->setNodeDepth(0, 2.0f);
    EXPECT_EQ(road->getDirtyMask() & 0x70u, 0x70u);
}

TEST(MeshRoad, TheServerSetIsMadeAgainOnceDeleted)
{
    MeshWorld world;
    MeshRoad* first = world.road(straightRoad());
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("ServerMeshRoadSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isMember(first));
    // The set is deleted while the first road is still a member. Adding the next road must
    // therefore notice that the old set is gone and make a new one under the same name, rather
    // than use a stale pointer.
    set->deleteObject();
    MeshRoad* second = world.road(straightRoad());
    auto* again = dynamic_cast<SimSet*>(Sim::lookupObject("ServerMeshRoadSet"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isMember(second));
    EXPECT_EQ(MeshRoad::getServerSet(), again);
}

TEST(MeshRoad, MovingTheRoadMovesItsNodes)
{
    MeshWorld world;
    MeshRoad* road = world.road({node(2, 0, 0), node(2, 10, 0)});
    // The road's position is that of its first node, so setTransform shifts every node by the
    // difference. From (2, 0, 0) to (5, 1, 1) that is (3, 1, 1), which takes the second node from
    // (2, 10, 0) to (5, 11, 1).
    MatrixF moved(true);
    moved.setPosition(Point3F(5, 1, 1));
    road->setTransform(moved);
    EXPECT_EQ(road->getNodePosition(0), Point3F(5, 1, 1));
    EXPECT_EQ(road->getNodePosition(1), Point3F(5, 11, 1));
    EXPECT_EQ(road->getTransform().getPosition(), Point3F(5, 1, 1));
    EXPECT_NEAR(road->getWorldBox().maxExtents.y, 11.0f, 1e-5f);
}

// ---- Geometry and drawing ------------------------------------------------------------------

TEST(MeshRoad, TwoNodesGiveSlicesAtTheNodesAndTheSurfaceCounts)
{
    MeshWorld world;
    MeshRoad* client = world.ghost(world.road(straightRoad()));
    ASSERT_EQ(client->getSlices().size(), 2u);
    ASSERT_EQ(client->getSegments().size(), 1u);
    // Seen along +y, left is -x. A width of 4 puts the corners 2 m to either side of the node, and
    // the depth of 1 puts the bottom corners at z = -1.
    const MeshRoadSlice& s0 = client->getSlices()[0];
    EXPECT_NEAR(s0.leftTop.x, -2.0f, 1e-5f);
    EXPECT_NEAR(s0.rightTop.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s0.leftBottom.z, -1.0f, 1e-5f);
    EXPECT_NEAR(s0.forward.y, 1.0f, 1e-5f);
    // Each row holds vertices, then triangles. Top and bottom are one quad each. The side surface
    // covers the left and right walls and both end caps, four quads or 8 triangles, which share
    // the 8 corners of the two slices instead of repeating them.
    const std::uint32_t expected[3][2] = {{4, 2}, {4, 2}, {8, 8}};
    for (std::uint32_t surface = 0; surface < 3; ++surface)
    {
        EXPECT_EQ(client->getVertexCount(surface), expected[surface][0]) << surface;
        EXPECT_EQ(client->getTriangleCount(surface), expected[surface][1]) << surface;
        // Compares the reported count with the number of vertices that really arrived in the
        // buffer.
        EXPECT_EQ(surfaceVertices(*client, surface).size(), expected[surface][0]) << surface;
    }
    // The texture repeats every textureLength metres along the road.
    EXPECT_NEAR(client->getSlices()[1].vCoord, 2.0f, 1e-5f);
    // The world box holds every corner.
    EXPECT_NEAR(client->getWorldBox().minExtents.x, -2.0f, 1e-5f);
    EXPECT_NEAR(client->getWorldBox().minExtents.z, -1.0f, 1e-5f);
    EXPECT_NEAR(client->getWorldBox().maxExtents.y, 10.0f, 1e-5f);
}

TEST(MeshRoad, WidthSubdivisionsSplitTheTop)
{
    MeshWorld world;
    struct Case
    {
        // N subdivisions add N vertices between the two edges of a slice. With 2 there are 4 per
        // slice, so 8 in total, and three strips of 2 triangles give 6. Zero and negative values
        // leave just the edges.
        std::int32_t subdivisions;
        std::vector<float> u;
        std::uint32_t triangles;
    };
    const Case cases[] = {
        {2, {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f}, 6}, {-1, {1.0f, 0.0f}, 2}, {0, {1.0f, 0.0f}, 2}};
    for (const Case& c : cases)
    {
        MeshRoad* client = world.ghost(
            world.road(straightRoad(), [&](MeshRoad& r) { r.mWidthSubdivisions = c.subdivisions; }));
        // The vertices of the first slice come first, from the left edge to the right, with u
        // falling from 1 to 0. That is why top[i] can be compared with c.u[i] directly.
        const std::vector<RoadVertex> top = surfaceVertices(*client, MeshRoad::Top);
        ASSERT_EQ(top.size(), c.u.size() * 2) << c.subdivisions;
        for (std::size_t i = 0; i < c.u.size(); ++i)
            EXPECT_NEAR(top[i].uv.x, c.u[i], 1e-6f) << c.subdivisions;
        // With two subdivisions the second vertex lies a third of the 4 m width in from the left
        // edge, at -2 + 4/3 = -0.667. Without any it is already the right edge at 2.
        EXPECT_NEAR(top[1].point.x, c.u.size() == 4 ? -2.0f + 4.0f / 3.0f : 2.0f, 1e-5f);
        EXPECT_EQ(client->getTriangleCount(MeshRoad::Top), c.triangles);
        EXPECT_EQ(top[0].normal.z, 1.0f);
    }
}

TEST(MeshRoad, ANegativeBreakAngleSlicesAtEveryProbe)
{
    MeshWorld world;
    // The break angle is the turn that must be exceeded before a slice is added between nodes. A
    // turn is never below zero, so with -1 even a straight road gets a slice at every probe.
    MeshRoad* road = world.road(straightRoad(), [](MeshRoad& r) { r.mBreakAngle = -1.0f; });
    // The spline measures the straight 10 m span as about 6.15, so it is
    // probed 7 times, plus the end.
    EXPECT_EQ(road->getSlices().size(), 8u);
    // Strictly rising centres rule out a doubled slice, which would give a segment of zero length.
    for (std::uint32_t k = 1; k < road->getSlices().size(); ++k)
        EXPECT_GT(road->getSlices()[k].center.y, road->getSlices()[k - 1].center.y);
    // With the default break angle a straight road bends nowhere, so slices appear only at the
    // three nodes, even though the spans of 10 m and 15 m differ.
    MeshRoad* straight = world.road({node(0, 0, 0), node(0, 10, 0), node(0, 25, 0)});
    EXPECT_EQ(straight->getSlices().size(), 3u);
}

TEST(MeshRoad, SurfacesPastSixteenBitIndicesAreNotBuilt)
{
    MeshWorld world;
    MeshRoad* server = world.road(straightRoad());
    MeshRoad* client = world.ghost(server);
    // The top would need 2 slices x (1000000000 + 2) vertices, about two billion, while a 16-bit
    // index reaches 65536 at most. The size has to be checked before anything is allocated.
    server->mWidthSubdivisions = 1000000000;
    // A texture length of zero would be a division by zero in the v coordinate. The client ends up
    // with 0.1 instead, so the far slice gets 10 / 0.1 = 100.
    server->mTextureLength = 0.0f;
    test::LogCapture log;
    sendUpdate(*server, *client, MeshRoad::MeshRoadMask | MeshRoad::RegenMask);
    EXPECT_EQ(countLines(log, ConsoleLogEntry::Warning, "MeshRoad::buildRenderBuffers - surface 0 needs"),
              1u);
    EXPECT_EQ(client->getVertexCount(MeshRoad::Top), 0u);
    EXPECT_FALSE(client->getVertexBuffer(MeshRoad::Top));
    // Skipping one surface does not stop the others: the side does not depend on the width
    // subdivisions and is still built with its 8 corners.
    EXPECT_EQ(client->getVertexCount(MeshRoad::Side), 8u);
    EXPECT_FLOAT_EQ(client->mTextureLength, 0.1f);
    EXPECT_NEAR(client->getSlices()[1].vCoord, 100.0f, 1e-3f);
}

TEST(MeshRoad, SurfacesAreSubmittedUnlessTheEditorHidesThem)
{
    MeshWorld world;
    world.material("meshRoadTop");
    MeshRoad* client =
        world.ghost(world.road(straightRoad(), [](MeshRoad& r) { r.mMaterialNames[0] = "meshRoadTop"; }));
    ASSERT_NE(client->getMaterialInstance(MeshRoad::Top), nullptr);
    EXPECT_NE(client->getMaterialRef(MeshRoad::Top), nullptr);

    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    auto* meshes = new MeshKeepingBin(RenderPassManager::RIT_Mesh);
    auto* editor = new MeshKeepingBin(RenderPassManager::RIT_Editor);
    pass->addManager(meshes);
    pass->addManager(editor);
    struct Case
    {
        bool editorOpen, showRoad;
        std::size_t meshes, editors;
    };
    // Counts the surfaces that really have a material instance instead of assuming one, because
    // the two surfaces not named here may have one as well.
    std::size_t surfaces = 0;
    for (std::uint32_t s = 0; s < 3; ++s)
        surfaces += client->getMaterialInstance(s) ? 1 : 0;
    // The surfaces vanish only when the editor is open and showRoad is off. The editor's own
    // instance depends on editorOpen alone. The flags are set again for every case, so the order
    // of the cases does not matter.
    for (const Case& c :
         {Case{false, false, surfaces, 0}, Case{true, false, 0, 1}, Case{true, true, surfaces, 1}})
    {
        MeshRoad::smEditorOpen = c.editorOpen;
        MeshRoad::smShowRoad = c.showRoad;
        pass->clearFrame();
        meshes->kept.clear();
        editor->kept.clear();
        MatrixF camera(true);
        // The camera stands 20 m behind the road's start and 5 m up, so the road stretches away in
        // front of it along y.
        camera.setPosition(Point3F(0, -20, 5));
        ViewFrustum frustum;
        frustum.setFromFov(false, 1.0f, 1.0f, 0.5f, 500.0f, camera);
        SceneManager scene(true);
        SceneRenderState state(&scene, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 64, 64), frustum, camera, camera), pass);
        client->prepareRender(&state);
        EXPECT_EQ(meshes->kept.size(), c.meshes) << c.editorOpen << c.showRoad;
        EXPECT_EQ(editor->kept.size(), c.editors) << c.editorOpen << c.showRoad;
    }
    ASSERT_GE(surfaces, 1u);
    pass->clearFrame();
    meshes->kept.clear();
    // The last case left the editor open, so it is closed again here and the mesh bin gets the
    // surfaces as in normal play.
    MeshRoad::smEditorOpen = false;
    {
        MatrixF camera(true);
        ViewFrustum frustum;
        frustum.setFromFov(false, 1.0f, 1.0f, 0.5f, 500.0f, camera);
        SceneManager scene(true);
        SceneRenderState state(&scene, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 64, 64), frustum, camera, camera), pass);
        client->prepareRender(&state);
        // The top is submitted first, so it is the first instance kept. The cast relies on the
        // surfaces being geometry instances, which is what the mesh bin receives here.
        auto* top = static_cast<GeometryRenderInst*>(meshes->kept[0]);
        EXPECT_EQ(top->matInst, client->getMaterialInstance(MeshRoad::Top));
        EXPECT_EQ(top->prim->numPrims, 2u);
        EXPECT_EQ(top->prim->numVertices, 4u);
        // The instance points at the road's own buffer handle, not at a copy, so the road and its
        // buffers must outlive the frame.
        EXPECT_EQ(top->vertBuff, &client->getVertexBuffer(MeshRoad::Top));
        EXPECT_TRUE(top->objectToWorld->isIdentity());
        // The primary key groups surfaces by material, through the hash of its sort text, and the
        // secondary key by vertex buffer. The address is cut to 32 bits, so two buffers could in
        // principle share a key, which matters only for sorting.
        EXPECT_EQ(top->primaryKey, top->matInst->getSortText().getHashCaseSensitive());
        EXPECT_EQ(top->secondaryKey,
                  std::uint32_t(reinterpret_cast<std::uintptr_t>(&client->getVertexBuffer(MeshRoad::Top))));

        // A material override refusing every material leaves every surface out.
        pass->clearFrame();
        meshes->kept.clear();
        // The delegate is made from the address of this lambda, so it needs a named local that is
        // still alive when prepareRender calls it.
        auto refuse = [](BaseMatInstance*) -> BaseMatInstance* { return nullptr; };
        state.getMaterialDelegate() = SceneRenderState::MatDelegate::fromCallable(&refuse);
        client->prepareRender(&state);
        EXPECT_TRUE(meshes->kept.empty());
    }
    // The frame is cleared before the pass goes away. The pass was registered with addToSim, so it
    // is removed through deleteObject and not with delete.
    pass->clearFrame();
    pass->deleteObject();
}

// ---- Collision -----------------------------------------------------------------------------

TEST(MeshRoad, OneSegmentGivesTwelveConvexesOnce)
{
    MeshWorld world;
    MeshRoad* road = world.road(straightRoad());
    Convex query;
    const Box3F all(-10, -10, -10, 10, 20, 10);
    // One segment is a box of six faces with two triangles each, which gives 12 convexes. The
    // second call passes the same query, which already knows them all, so none is made and the
    // list of the last call is empty.
    road->collectConvexes(all, &query);
    ASSERT_EQ(road->getLastConvexes().size(), 12u);
    road->collectConvexes(all, &query);
    EXPECT_EQ(road->getLastConvexes().size(), 0u);

    // Every apex lies 0.15 inside the road below its triangle's centroid.
    Convex other;
    // A fresh query knows none of the convexes, so the full dozen is collected again. What counts
    // as already collected depends on the query, not on the road.
    road->collectConvexes(all, &other);
    ASSERT_EQ(road->getLastConvexes().size(), 12u);
    for (MeshRoadConvex* c : road->getLastConvexes())
    {
        EXPECT_EQ(c->getType(), 8);
        EXPECT_EQ(c->getObject(), road);
        // verts 0 to 2 are the triangle on the road's face and verts[3] is the apex that turns it
        // into a solid. The offset has length 0.15 and its part along the face normal is also
        // 0.15, so it runs exactly along the normal, which therefore points into the road.
        const Point3F centroid = (c->verts[0] + c->verts[1] + c->verts[2]) * 0.33333334f;
        const Point3F offset = c->verts[3] - centroid;
        EXPECT_NEAR(std::sqrt(offset.lenSquared()), 0.15f, 1e-5f);
        EXPECT_NEAR(mDot(offset, c->facePlane.getNormal()), 0.15f, 1e-5f);
        // Inside: every segment plane faces into the solid.
        for (const Plane3F& plane : road->getSegments()[0].planes)
            EXPECT_GE(plane.distToPlane(c->verts[3]), -1e-4f);
        EXPECT_EQ(c->support(Point3F(0, 0, 1)).z,
                  c->faceIndex == 3 ? c->verts[3].z : c->support(Point3F(0, 0, 1)).z);
    }
    // The convexes start with the top face. It lies at z = 0, so the apex is at -0.15.
    const MeshRoadConvex* topConvex = road->getLastConvexes()[0];
    EXPECT_EQ(topConvex->faceIndex, 0);
    EXPECT_NEAR(topConvex->verts[3].z, -0.15f, 1e-5f);

    // Far from the road no convex is made.
    Convex far;
    road->collectConvexes(Box3F(100, 100, 100, 101, 101, 101), &far);
    EXPECT_EQ(road->getLastConvexes().size(), 0u);
}

TEST(MeshRoad, RaysHitTheOutsideOfTheRoadOnly)
{
    MeshWorld world;
    MeshRoad* road = world.road(straightRoad());
    // intersectRay takes points relative to the road's position, while the cases below are in
    // world space. This road starts at the origin, so the subtraction changes nothing here, but it
    // keeps the cases right if the nodes move.
    const Point3F origin = road->getTransform().getPosition();
    struct Case
    {
        Point3F start, end;
        bool hit;
        float t;
        Point3F normal;
    };
    // t is the fraction of the ray up to the hit. From z = 10 to -10 the top at 0 is met halfway,
    // at 0.5. From x = 10 to -10 the right side at x = 2 is met after 8 of 20 m, at 0.4. A ray
    // that starts inside crosses faces only from behind and hits nothing.
    const Case cases[] = {
        {{0, 5, 10}, {0, 5, -10}, true, 0.5f, {0, 0, 1}},          // from above onto the top
        {{0, 5, -0.5f}, {0, 5, 10}, false, 0, {0, 0, 0}},          // from inside out
        {{10, 5, -0.5f}, {-10, 5, -0.5f}, true, 0.4f, {1, 0, 0}},  // through the right side
        {{0, -10, -0.5f}, {0, 10, -0.5f}, true, 0.5f, {0, -1, 0}}, // into the front cap
        {{5, 5, 10}, {5, 5, -10}, false, 0, {0, 0, 0}},            // beside the road
    };
    for (const Case& c : cases)
    {
        RayHitInfo info;
        const bool hit = road->intersectRay(c.start - origin, c.end - origin, &info);
        ASSERT_EQ(hit, c.hit) << c.start.x << " " << c.start.y << " " << c.start.z;
        // After a miss the info holds no result, so there is nothing to compare.
        if (!hit)
            continue;
        EXPECT_NEAR(info.t, c.t, 1e-5f);
        EXPECT_NEAR(info.normal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(info.normal.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(info.normal.z, c.normal.z, 1e-5f);
        EXPECT_EQ(info.face, -1);
        EXPECT_EQ(info.object, road);
    }
}

TEST(MeshRoad, ASelfCrossingRoadReportsTheSectionEnteredFirst)
{
    MeshWorld world;
    // Low along y, then back over itself 5 m higher along y again.
    MeshRoad* road =
        world.road({node(0, 0, 0), node(0, 10, 0), node(0, 20, 5), node(0, 10, 5), node(0, 0, 5)},
                   [](MeshRoad& r) { r.mBreakAngle = 1000.0f; });
    const Point3F origin = road->getTransform().getPosition();
    RayHitInfo info;
    // The ray falls from z = 20 to -20. It meets the upper section at t = 15/40 = 0.375 and the
    // lower one at 20/40 = 0.5. The lower section comes first in the segment list, so stopping at
    // the first segment hit would give z = 0; the smallest t has to win.
    ASSERT_TRUE(road->intersectRay(Point3F(0, 3, 20) - origin, Point3F(0, 3, -20) - origin, &info));
    EXPECT_NEAR(info.point.z, 5.0f, 1e-3f);
    // From below the lower section is entered first.
    RayHitInfo below;
    // Upwards, the bottom of the lower section at z = -1 is met at t = 19/40, before the upper
    // section's bottom at z = 4.
    ASSERT_TRUE(road->intersectRay(Point3F(0, 3, -20) - origin, Point3F(0, 3, 20) - origin, &below));
    EXPECT_NEAR(below.point.z, -1.0f, 1e-3f);
}

TEST(MeshRoad, PolyListsHoldEveryFace)
{
    MeshWorld world;
    for (std::uint32_t segments : {1u, 3u})
    {
        std::vector<MeshRoadNode> nodes;
        for (std::uint32_t i = 0; i <= segments; ++i)
            nodes.push_back(node(0, 10.0f * float(i), 0));
        MeshRoad* road = world.road(nodes);
        ASSERT_EQ(road->getSegments().size(), segments);
        ConcretePolyList list;
        // The box and the sphere are left at their defaults and every face is still expected, so
        // the road does not filter by them.
        EXPECT_TRUE(road->addToPolyList(0, &list, Box3F(), Sphere3F()));
        // Neighbouring segments share the four corners of a slice, and the end caps are added just
        // once. One segment gives 8 vertices and 12 triangles, three give 16 vertices and 8 x 3 +
        // 4 = 28 triangles.
        EXPECT_EQ(list.mVertexList.size(), 4 * (segments + 1));
        EXPECT_EQ(list.mPolyList.size(), 8 * segments + 4);
    }
    // One node makes no segment. The poly list reports false, and even a box that surely covers
    // the node collects no convex.
    MeshRoad* single = world.road({node(0, 0, 0)});
    ConcretePolyList none;
    EXPECT_FALSE(single->addToPolyList(0, &none, Box3F(), Sphere3F()));
    Convex query;
    single->collectConvexes(Box3F(-100, -100, -100, 100, 100, 100), &query);
    EXPECT_TRUE(single->getLastConvexes().empty());
}

TEST(MeshRoad, CollideBoxWarnsOnEveryCall)
{
    MeshWorld world;
    MeshRoad* road = world.road(straightRoad());
    test::LogCapture log;
    RayHitInfo info;
    (void)road->collideBox(Point3F(0, 5, 10), Point3F(0, 5, -10), &info);
    (void)road->collideBox(Point3F(0, 5, 10), Point3F(0, 5, -10), &info);
    EXPECT_EQ(countLines(log, ConsoleLogEntry::Warning, "MeshRoad::collideBox() - not yet implemented!"), 2u);
}

TEST(MeshRoad, TheEditorPickFindsTheTopQuadAndItsNode)
{
    MeshWorld world;
    MeshRoad* road = world.road({node(0, 0, 0), node(0, 10, 0), node(0, 20, 0)});
    // Starts at a value that is no valid node, so the check below proves that the call wrote it.
    std::uint32_t hitNode = 99;
    Point3F at;
    // The second point is a direction, not an end point. The ray meets the road at y = 15, between
    // node 1 at 10 and node 2 at 20, and the node that begins the quad is reported.
    ASSERT_TRUE(road->collideRay(Point3F(0.5f, 15, 10), Point3F(0, 0, -1), &hitNode, &at));
    EXPECT_EQ(hitNode, 1u);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    // Both output pointers may be null, at least when the ray misses.
    EXPECT_FALSE(road->collideRay(Point3F(50, 15, 10), Point3F(0, 0, -1), nullptr, nullptr));
}

// ---- Replication ---------------------------------------------------------------------------

TEST(MeshRoad, TheGhostGetsEverythingInline)
{
    MeshWorld world;
    world.material("meshRoadSide");
    MeshRoad* server = world.road({node(1, 2, 3, 6, 2), node(1, 12, 3, 4, 1)},
                                  [](MeshRoad& r)
                                  {
                                      r.mMaterialNames[2] = "meshRoadSide";
                                      r.mWidthSubdivisions = 3;
                                      r.mTextureLength = 2.5f;
                                  });
    MeshRoad* client = world.ghost(server);
    ASSERT_EQ(client->getNodeCount(), 2u);
    EXPECT_EQ(client->getNodeWidth(0), 6.0f);
    EXPECT_EQ(client->getNodeDepth(0), 2.0f);
    EXPECT_EQ(client->getNodePosition(1), Point3F(1, 12, 3));
    EXPECT_EQ(client->mWidthSubdivisions, 3);
    EXPECT_EQ(client->mTextureLength, 2.5f);
    EXPECT_EQ(client->mMaterialNames[2], String("meshRoadSide"));
    EXPECT_NE(client->getMaterialRef(MeshRoad::Side), nullptr);
    // Three subdivisions give five vertices per slice, and two slices make 10. This proves that
    // the settings arrived before the geometry was built from them.
    EXPECT_EQ(client->getVertexCount(MeshRoad::Top), 10u);
    EXPECT_EQ(client->getTransform().getPosition(), Point3F(1, 2, 3));
}

TEST(MeshRoad, NodesWithoutTheRebuildBitKeepTheGeometry)
{
    MeshWorld world;
    MeshRoad* server = world.road(straightRoad());
    MeshRoad* client = world.ghost(server);
    // The server adds a node, but the mask of each update below is chosen by hand. NodeMask alone
    // replaces the client's node list; its segments stay until an update also carries RegenMask.
    server->addNode(Point3F(0, 30, 0), 4, 1, Point3F(0, 0, 1));
    sendUpdate(*server, *client, MeshRoad::NodeMask);
    EXPECT_EQ(client->getNodeCount(), 3u);
    EXPECT_EQ(client->getSegments().size(), 1u);
    sendUpdate(*server, *client, MeshRoad::NodeMask | MeshRoad::RegenMask);
    EXPECT_EQ(client->getSegments().size(), 2u);
}

TEST(MeshRoad, AnUpdateBeforeAddBuildsNothing)
{
    MeshWorld world;
    world.material("meshRoadEarly");
    MeshRoad* server = world.road(straightRoad(), [](MeshRoad& r) { r.mMaterialNames[0] = "meshRoadEarly"; });
    auto* copy = new MeshRoad();
    // The ghost flag is set by hand because this object does not come from the fixture's ghost
    // function. It has to be in place before the object is added, so that it is added as a client
    // object.
    copy->setNetFlags(copy->getNetFlags() | NetObject::ClientGhost);
    sendUpdate(*server, *copy, 0xFFFFFFFFu);
    EXPECT_EQ(copy->getNodeCount(), 2u);
    EXPECT_TRUE(copy->getSlices().empty());
    // An early update finds the material by name but makes no instance of it, since the road is
    // not registered yet. addToSim then catches up on both the slices and the instance.
    EXPECT_NE(copy->getMaterialRef(MeshRoad::Top), nullptr);
    EXPECT_EQ(copy->getMaterialInstance(MeshRoad::Top), nullptr);
    ASSERT_TRUE(copy->addToSim());
    world.made.emplace_back(copy);
    EXPECT_EQ(copy->getSlices().size(), 2u);
    EXPECT_NE(copy->getMaterialInstance(MeshRoad::Top), nullptr);
}

TEST(MeshRoad, AMissingMaterialIsNamedAndDamagedNodesAreRefused)
{
    MeshWorld world;
    MeshRoad* server = world.road(straightRoad(), [](MeshRoad& r) { r.mMaterialNames[1] = "noSuchMeshMat"; });
    MeshRoad* client = world.ghost(server);
    EXPECT_EQ(client->getMaterialRef(MeshRoad::Bottom), nullptr);
    {
        test::LogCapture log;
        // The message was already given once while the ghost was made, before the capture began.
        // Sending the settings again repeats the lookup, so it can be seen here.
        sendUpdate(*server, *client, MeshRoad::MeshRoadMask);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal,
                                 "MeshRoad::unpackUpdate, failed to find Material of name noSuchMeshMat!"));
    }
    // A node that is not finite spoils the update, which changes nothing.
    server->setNode(Point3F(std::numeric_limits<float>::quiet_NaN(), 0, 0), 4, 1, Point3F(0, 0, 1), 1);
    test::LogCapture log;
    // The last argument says that the stream must end in error. The client keeps its old node at y
    // = 10, so the new list has to be checked in full before it replaces the old one.
    sendUpdate(*server, *client, MeshRoad::NodeMask | MeshRoad::RegenMask, false);
    EXPECT_EQ(client->getNodePosition(1).y, 10.0f);
    // A cut update is refused before it allocates.
    std::vector<std::uint8_t> bytes(256);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    // The server's node is made finite again, so that the cut stream is the one remaining reason
    // for a refusal.
    server->setNode(Point3F(0, 10, 0), 4, 1, Point3F(0, 0, 1), 1);
    (void)server->packUpdate(nullptr, MeshRoad::NodeMask, &out);
    // Leaves out the last 40 bytes. The node count can still be read, as the 2 in the warning
    // shows, but the nodes it announces no longer fit in what is left. The count must be checked
    // against the remaining bytes before memory is reserved for it.
    BitStream in(bytes.data(), std::int32_t(out.getPosition()) - 40);
    client->unpackUpdate(nullptr, &in);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "MeshRoad::unpackUpdate - 2 nodes are more than the update holds"));
    EXPECT_EQ(client->getNodeCount(), 2u);
}

TEST(MeshRoad, FortyFiveNodesTravelAsChunksAndANotification)
{
    MeshWorld world;
    world.flatTerrain("meshPair", 0.0f);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    std::vector<MeshRoadNode> nodes;
    for (std::uint32_t i = 0; i < 45; ++i)
        nodes.push_back(node(0, 8.0f * float(i), 0, 3.0f + float(i % 3), 1.0f));
    MeshRoad* server = world.road(nodes);
    // The client is the ghost of a road without nodes, so whatever nodes it has later came from
    // the 45-node road.
    MeshRoad* client = world.ghost(world.road({}));
    NetConnection* connection = pair.server.getPointer();

    std::vector<std::uint32_t> chunks;
    // Runs the chunking alone, without a connection, to see the sizes handed to the event factory:
    // at most 20 nodes per event, so 45 become 20, 20 and 5.
    queueNodeListEvents(nullptr, 3, 45,
                        [&](std::uint32_t, std::uint32_t n)
                        {
                            chunks.push_back(n);
                            return new MeshRoadNodeEvent();
                        });
    EXPECT_EQ(chunks, (std::vector<std::uint32_t>{20, 20, 5}));

    // As eight floats a node takes 32 bytes, so 45 would need 1440 and cannot go inline in 120.
    // The update then carries just a notice, and the nodes travel as events on the connection
    // passed to packUpdate.
    std::vector<std::uint8_t> bytes(120);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server->packUpdate(connection, MeshRoad::NodeMask | MeshRoad::RegenMask, &out);
    ASSERT_FALSE(out.hasError());
    BitStream in(bytes.data(), std::int32_t(out.getPosition()));
    client->unpackUpdate(nullptr, &in);
    // The client has registered its wait for the list and holds no nodes yet. The update and the
    // events are matched through this shared manager.
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 1u);
    EXPECT_EQ(client->getNodeCount(), 0u);
    // Stops as soon as the nodes are there, and after 40 steps at the latest, so a lost list fails
    // the next check instead of hanging the test.
    for (int i = 0; i < 40 && client->getNodeCount() != 45; ++i)
        pair.step();
    ASSERT_EQ(client->getNodeCount(), 45u);
    // The notification is removed once it has fired, and the 44 segments below show that it also
    // rebuilt the geometry without a further update.
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 0u);
    EXPECT_EQ(client->getNodePosition(44).y, 8.0f * 44);
    EXPECT_EQ(client->getNodeWidth(4), 4.0f);
    EXPECT_EQ(client->getNodeNormal(44).z, 1.0f);
    EXPECT_EQ(client->getSegments().size(), 44u);
}

TEST(MeshRoad, ExportsCheckTheEngineFirstAndScriptsReachTheMethods)
{
    MeshWorld world;
    const auto create = test::exportedFunction<MeshRoad* (*)()>("fnMeshRoad_create");
    const auto createEvent = test::exportedFunction<MeshRoadNodeEvent* (*)()>("fnMeshRoadNodeEvent_create");
    const auto type = test::exportedFunction<const EngineTypeInfo* (*)()>("fnMeshRoad_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createEvent, nullptr);
    EXPECT_EQ(type(), MeshRoad::staticGetType());
    const test::MethodExport<void(MeshRoad*)> regenerate("fnMeshRoad_regenerate");
    const test::MethodExport<void(MeshRoad*)> postApply("fnMeshRoad_postApply");
    const test::MethodExport<void(MeshRoad*, std::int32_t, float)> setNodeDepth("fnMeshRoad_setNodeDepth");
    ASSERT_TRUE(regenerate);
    ASSERT_TRUE(postApply);
    ASSERT_TRUE(setNodeDepth);

    MeshRoad* road = create();
    ASSERT_NE(road, nullptr);
    (void)road->appendNode(Point3F(0, 0, 0), 4, 1, Point3F(0, 0, 1));
    world.made.emplace_back(road);
    // Starts from a clean mask, so that any export which reached the road in spite of the refusal
    // would leave a bit behind.
    road->clearDirtyBits(0xFFFFFFFFu);
    {
        test::LogCapture log;
        regenerate(road);
        postApply(road);
        setNodeDepth(road, 0, 9.0f);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling MeshRoad::regenerate"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling MeshRoad::postApply"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling MeshRoad::setNodeDepth"));
    }
    EXPECT_EQ(road->getDirtyMask(), 0u);
    EXPECT_EQ(road->getNodeDepth(0), 1.0f);
    MeshRoadNodeEvent* event = createEvent();
    ASSERT_NE(event, nullptr);
    // The event is reference counted, so the test gives up its reference instead of deleting it.
    event->release();

    // From script: the depth is clamped, and the method takes exactly two arguments.
    road->assignName("scriptedMeshRoad");
    Con::evaluateText("scriptedMeshRoad.setNodeDepth(0, 80); scriptedMeshRoad.regenerate();");
    EXPECT_EQ(road->getNodeDepth(0), 50.0f);
    // The extra argument makes the console refuse the call. Had it gone through, the depth would
    // now be 3 and not the clamped 50.
    Con::evaluateText("scriptedMeshRoad.setNodeDepth(0, 3, 4);");
    EXPECT_EQ(road->getNodeDepth(0), 50.0f);
}
