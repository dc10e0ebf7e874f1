// The river: node clamps and "Node" lines, the slices and segments of the
// spline, the water queries, the far mesh and the near grid on the
// recording device, the draw's material, and the ghost update with its
// node-list events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "WaterTestSupport.h"
#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "environment/decalRoadFixture.h"
#include "environment/river.h"
#include "lighting/lightManager.h"
#include "math/mathUtils.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/testLightManager.h"

namespace
{
/// The river globals as they were, restored at the end of a test.
struct RiverGlobals
{
    // Puts both statics back even when an ASSERT ends the test early, since that returns from the
    // test body and locals are still destroyed.
    ~RiverGlobals()
    {
        River::smShowRiver = showRiver;
        River::smWireframe = wireframe;
    }
    // Copied when the object is constructed, so the saved values are those from before the test
    // body touches the statics.
    bool showRiver = River::smShowRiver;
    bool wireframe = River::smWireframe;
};

// A river that counts as a client ghost from construction, before registration. The drawing tests
// use it to get render buffers without a server or a connection; a plain server river builds none.
class RiverGhost : public River
{
public:
    RiverGhost() { mNetFlags |= NetObject::ClientGhost; }
};

// The default width 10 and depth 2 lie inside the setters' limits (0.25 to 1000 and 0.25 to 500),
// and the normal points straight up. With the node at height 0 this gives a surface from x -5 to 5
// and a bed at z -2.
RiverNode riverNode(float x, float y, float z, float width = 10.0f, float depth = 2.0f)
{
    return RiverNode{Point3F(x, y, z), width, depth, Point3F(0.0f, 0.0f, 1.0f)};
}

/// count nodes spacing apart along y from the origin, at height 0.
std::vector<RiverNode> straightRiver(std::uint32_t count, float spacing, float width = 10.0f)
{
    std::vector<RiverNode> nodes;
    // The first node sits at the origin, so three nodes 30 apart lie at y 0, 30 and 60, which is
    // count - 1 spans.
    for (std::uint32_t i = 0; i < count; ++i)
        nodes.push_back(riverNode(0.0f, spacing * float(i), 0.0f, width));
    return nodes;
}

// As a member of the derived struct, riverGlobals is destroyed before the RoadWorld base, so the
// statics are restored before the base tears down its objects.
struct RiverWorld : test::RoadWorld
{
    RiverGlobals riverGlobals;

    // Kind picks the class to construct, River for a server object or RiverGhost for a client one.
    // The nodes are appended before registration, so the first build in addToSim already sees
    // them.
    template <class Kind = River>
    Kind* river(const std::vector<RiverNode>& nodes, const std::function<void(River&)>& setup = {})
    {
        auto* river = new Kind();
        for (const RiverNode& node : nodes)
            (void)river->appendNode(node.point, node.width, node.depth, node.normal);
        // Runs after the nodes exist and before addToSim. Fields written here directly, such as
        // mSegmentLength, reach the first build without passing a setter and its limits.
        if (setup)
            setup(*river);
        EXPECT_TRUE(river->addToSim());
        // The object is recorded in the world's list, and the callers use the returned raw pointer
        // without deleting it.
        made.emplace_back(river);
        return river;
    }

    River* ghost(River* server) { return ghostInto(server, new River()); }
};

// Packs one update from one river and unpacks it into another with no connection. The mask goes to
// packUpdate as given, so a test can send nodes without the rebuild bit or settings without nodes.
void sendRiverUpdate(River& from, River& to, std::uint32_t mask, std::uint32_t bytes = 1 << 16)
{
    std::vector<std::uint8_t> buffer(bytes);
    BitStream out(buffer.data(), std::int32_t(buffer.size()));
    (void)from.packUpdate(nullptr, mask, &out);
    // The reader is limited to the bytes written, so reading too far runs out of data instead of
    // picking up the zeros that fill the rest of the buffer.
    BitStream in(buffer.data(), std::int32_t(out.getPosition()));
    to.unpackUpdate(nullptr, &in);
}

// Returns the text a saved river gets from writeFieldLines. Level 1 is what puts three spaces
// before the lines the save test expects.
std::string riverLines(River& river)
{
    MemStream stream(256);
    river.writeFieldLines(stream, 1);
    // The length is passed explicitly because the stream holds plain bytes with no promise of a
    // terminating zero.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Sets a field by name and text, the way a script or level file does. For "Node" that means
// parsing the text and appending a node, so calling it twice gives two nodes.
void setRiverField(SimObject& object, const char* name, const char* value)
{
    object.setDataField(StringTable::get().insert(name), nullptr, value);
}
} // namespace

// ---- Nodes and fields ----------------------------------------------------------------

TEST(River, NodeSettersClampAndMarkTheirBits)
{
    RiverWorld world;
    River* river = world.river(straightRiver(2, 20.0f));
    // One row is one setter call: change performs it, stored reads the value back, expected is the
    // value after clamping, and marks is the exact set of dirty bits it must leave.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<float()> stored;
        float expected;
        std::uint32_t marks;
    };
    // The rows show the limits: 2000 becomes 1000 and 0.1 becomes 0.25 for widths, 600 becomes 500
    // and 0 becomes 0.25 for depths. A depth change also marks RiverMask, which a width change
    // does not.
    const Case cases[] = {
        {"wide", [&] { river->setNodeWidth(0, 2000.0f); }, [&] { return river->getNodeWidth(0); }, 1000.0f,
         River::NodeMask | River::RegenMask},
        {"narrow", [&] { river->setNodeWidth(0, 0.1f); }, [&] { return river->getNodeWidth(0); }, 0.25f,
         River::NodeMask | River::RegenMask},
        {"deep", [&] { river->setNodeDepth(0, 600.0f); }, [&] { return river->getNodeDepth(0); }, 500.0f,
         River::RiverMask | River::NodeMask | River::RegenMask},
        {"shallow", [&] { river->setNodeDepth(1, 0.0f); }, [&] { return river->getNodeDepth(1); }, 0.25f,
         River::RiverMask | River::NodeMask | River::RegenMask},
    };
    for (const Case& c : cases)
    {
        // Without this, bits left by registration or by the previous row would be counted as marks
        // of this one.
        river->clearDirtyBits(0xFFFFFFFFu);
        c.change();
        EXPECT_EQ(c.stored(), c.expected) << c.what;
        // MountedMask is left out of the comparison. The other bits must match exactly, so a
        // surplus bit fails just as a missing one does.
        EXPECT_EQ(river->getDirtyMask() & ~River::MountedMask, c.marks) << c.what;
    }
    // The river's bits follow the water object's 0x10 to 0x100 directly.
    EXPECT_EQ(std::uint32_t(River::RiverMask), 0x200u);
    // 0x1C00 is 0x400, 0x800 and 0x1000 together, the three bits right after RiverMask. Moving one
    // of them changes the mask that the update code on both ends works with.
    EXPECT_EQ(std::uint32_t(River::NodeMask | River::RegenMask | River::TransformMask), 0x1C00u);
    // Bad indices change nothing and read back as the table says.
    river->setNodeWidth(7, 3.0f);
    // The river has only nodes 0 and 1, so index 7 is past the end. Width and depth answer -1, the
    // normal is zero and the transform is the identity.
    EXPECT_EQ(river->getNodeWidth(7), -1.0f);
    EXPECT_EQ(river->getNodeDepth(7), -1.0f);
    EXPECT_EQ(river->getNodeNormal(7), Point3F(0, 0, 0));
    EXPECT_TRUE(river->getNodeTransform(7).isIdentity());
    // setNode is not clamped; insert at 0 goes first, -1 appends.
    river->setNode(Point3F(0, 0, 0), 5000.0f, -3.0f, Point3F(0, 0, 1), 0);
    // 5000 is above the 1000 that setNodeWidth would allow, which shows that setNode stores what
    // it is given.
    EXPECT_EQ(river->getNodeWidth(0), 5000.0f);
    EXPECT_EQ(river->insertNode(Point3F(0, -20, 0), 4, 1, Point3F(0, 0, 1), 0), 0u);
    // The insert at 0 made three nodes, so appending returns index 3. The index -1 is converted to
    // the largest unsigned value.
    EXPECT_EQ(river->insertNode(Point3F(0, 60, 0), 4, 1, Point3F(0, 0, 1), std::uint32_t(-1)), 3u);
    EXPECT_EQ(river->getNodePosition(0), Point3F(0, -20, 0));
    EXPECT_EQ(river->getNodePosition(3), Point3F(0, 60, 0));
    river->deleteNode(0);
    EXPECT_EQ(river->getNodeCount(), 3u);
    // Deleting the node at y -20 makes the one at y 0 the first again, and the river's transform
    // follows its first node.
    EXPECT_EQ(river->getTransform().getPosition(), Point3F(0, 0, 0)) << "moved to the new first node";
}

TEST(River, LengthsAreRaisedInSettersTheInspectorAndTheBuild)
{
    RiverWorld world;
    River* river = world.river(straightRiver(2, 25.0f));
    {
        // The scope ends the capture before the accepted calls below, so only the refused call is
        // logged here.
        test::LogCapture log;
        river->clearDirtyBits(0xFFFFFFFFu);
        river->setMetersPerSegment(0.5f);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "River::setMetersPerSegment, specified meters (0.5) is "
                                 "below the min meters (1), NOT SET!"));
        // Below 1 m this setter refuses and keeps the old 10 m, without marking a bit.
        // setMaxDivisionSize further down behaves differently: it raises 0.1 to 0.25 and stores
        // that.
        EXPECT_EQ(river->mSegmentLength, 10.0f);
        EXPECT_EQ(river->getDirtyMask(), 0u);
    }
    river->setMetersPerSegment(5.0f);
    EXPECT_EQ(river->mSegmentLength, 5.0f);
    EXPECT_EQ(river->getDirtyMask() & (River::RiverMask | River::RegenMask),
              River::RiverMask | River::RegenMask);
    river->setMaxDivisionSize(0.1f);
    EXPECT_EQ(river->mSubdivideLength, 0.25f);

    setRiverField(*river, "SegmentLength", "0");
    setRiverField(*river, "SubdivideLength", "0.1");
    // Cleared between the field writes and the inspector call, so the bits checked afterwards can
    // only come from inspectPostApply.
    river->clearDirtyBits(0xFFFFFFFFu);
    river->inspectPostApply();
    EXPECT_EQ(river->mSegmentLength, 1.0f);
    EXPECT_EQ(river->mSubdivideLength, 0.25f);
    EXPECT_EQ(river->getDirtyMask() & (River::RiverMask | River::RegenMask),
              River::RiverMask | River::RegenMask);

    // A level file that assigns 0 reaches the first build through onAdd:
    // the build slices at 1 m instead of dividing by zero.
    River* level = world.river(straightRiver(2, 25.0f), [](River& r) { r.mSegmentLength = 0.0f; });
    // The reference river: the one given 0 must end up with as many slices as the one given 1 m
    // from the start.
    River* metre = world.river(straightRiver(2, 25.0f), [](River& r) { r.mSegmentLength = 1.0f; });
    EXPECT_EQ(level->getSlices().size(), metre->getSlices().size());
    // Equal counts would also hold for two rivers with no slices at all; this bound rules that
    // out.
    EXPECT_GT(level->getSlices().size(), 10u);
}

TEST(River, NodeLinesParseStrictlyAndSaveWithSixDecimals)
{
    RiverWorld world;
    River* river = world.river({});
    test::LogCapture log;
    // A node line needs eight numbers: three for the position, then width, depth and three for the
    // normal. Seven must add nothing rather than a node with a guessed last value.
    setRiverField(*river, "Node", "1 2 3 4 5 0 0");
    EXPECT_EQ(river->getNodeCount(), 0u) << "seven numbers";
    setRiverField(*river, "Node", "1 2 3 0 -2 0 0 1");
    ASSERT_EQ(river->getNodeCount(), 1u) << "eight numbers, width 0 and a negative depth unclamped";
    EXPECT_EQ(river->getNodeWidth(0), 0.0f);
    EXPECT_EQ(river->getNodeDepth(0), -2.0f);
    // Three ways to fail the number check: not a number, infinite, and finite but above the 1e7
    // limit (1e30 as the depth). The count below stays at 1, so a bad line leaves no partial node.
    for (const char* bad : {"nan 0 0 4 1 0 0 1", "0 inf 0 4 1 0 0 1", "0 0 0 4 1e30 0 0 1"})
        setRiverField(*river, "Node", bad);
    EXPECT_EQ(river->getNodeCount(), 1u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "River::setNode - bad node \"nan 0 0 4 1 0 0 1\": eight finite "
                             "numbers of at most 1e+07 expected"));
    EXPECT_EQ(std::string(river->getDataField(StringTable::get().insert("Node"), nullptr)), "");
    setRiverField(*river, "Node", "1.5 -2.25 3 12 4 0 0.5 1");

    const std::string lines = riverLines(*river);
    // The search is case-sensitive: the lower-case "node =" is looked for here, and the river's
    // own lines start with "Node =", so they do not trip this check.
    EXPECT_EQ(lines.find("node ="), std::string::npos) << "the generic writer leaves the nodes out";
    // This is the first line accepted above, with its width 0 and depth -2 written back as they
    // were read. Saving does not clamp either, so a load and save keeps the values.
    const std::string first = "   Node = \"1.000000 2.000000 3.000000 0.000000 -2.000000 0.000000 0.000000 "
                              "1.000000\";\r\n";
    const std::string second = "   Node = \"1.500000 -2.250000 3.000000 12.000000 4.000000 0.000000 0.500000 "
                               "1.000000\";\r\n";
    // Joining both lines behind a line break checks three things at once: the nodes start on a
    // line of their own, keep their order, and have nothing between them.
    EXPECT_NE(lines.find("\r\n" + first + second), std::string::npos) << lines;
}

TEST(River, TheServerSetIsHeldWeaklyAndTheDefaultsHold)
{
    RiverWorld world;
    River* river = world.river(straightRiver(2, 10.0f));
    SimSet* set = River::getServerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->getName(), "ServerRiverSet");
    EXPECT_TRUE(set->isMember(river));
    // Deletes the set while a river is still a member. The next getServerSet call must notice that
    // and make a new set instead of returning the dead pointer.
    set->deleteObject();
    SimSet* again = River::getServerSet();
    ASSERT_NE(again, nullptr);
    // Compared with a lookup by name rather than with the old pointer, because the new set may be
    // allocated at the same address as the deleted one.
    EXPECT_EQ(Sim::lookupObject("ServerRiverSet"), again);
    River* second = world.river(straightRiver(2, 10.0f));
    EXPECT_TRUE(again->isMember(second));
    // The second set is deleted too, so the test ends with rivers alive and their set gone.
    again->deleteObject();

    EXPECT_FALSE(river->mReflectNormalUp);
    EXPECT_EQ(river->mBatchSize, 10);
    EXPECT_EQ(river->mLowLODDistance, 50.0f);
    EXPECT_TRUE(river->getNetFlags() & NetObject::ScopeAlways);
}

TEST(River, NoNodeOneNodeAndARotation)
{
    RiverWorld world;
    // With no first node to take a position from, regenerate must leave the transform that was set
    // by hand.
    River* empty = world.river({});
    MatrixF at(true);
    at.setPosition(Point3F(5, 5, 5));
    empty->setTransform(at);
    empty->regenerate();
    EXPECT_EQ(empty->getTransform().getPosition(), Point3F(5, 5, 5));

    // One node is enough to place the river but not to form a span, so there are no slices.
    River* single = world.river({riverNode(3, 4, 5)});
    EXPECT_EQ(single->getTransform().getPosition(), Point3F(3, 4, 5));
    EXPECT_TRUE(single->getSlices().empty());

    River* river = world.river({riverNode(10, 0, 0), riverNode(10, 20, 0)},
                               [](River& r) { r.setNodeNormal(1, Point3F(0, 0.5f, 1)); });
    river->setNodeNormal(1, Point3F(0, 0.5f, 1));
    // A quarter turn about z, with the position kept at the first node. Node 1 is 20 m along y
    // from there; the turn carries that offset to x, so it lands at 10 + 20 = 30, y 0.
    MatrixF turn(Point3F(0.0f, 0.0f, float(M_PI) / 2.0f), Point3F(10, 0, 0));
    river->setTransform(turn);
    const Point3F p = river->getNodePosition(1);
    EXPECT_NEAR(p.x, 30.0f, 1e-3f) << "rotated about the first node";
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_EQ(river->getNodeNormal(1), Point3F(0, 0.5f, 1)) << "normals stay";
    MatrixF expected(true);
    expected.setPosition(Point3F(10, 0, 0));
    // The rotation has been worked into the node positions. The river keeps only the first node's
    // position in its transform; keeping the rotation as well would apply it twice.
    EXPECT_EQ(river->getTransform(), expected) << "a pure translation again";
}

// ---- Geometry and queries ------------------------------------------------------------

TEST(River, SlicesFollowTheMeasuredSpline)
{
    RiverWorld world;
    River* river = world.river(straightRiver(2, 25.0f));
    // A measured 15.37 m at the default 10 m per segment takes two segments, and two segments are
    // bounded by three slices. The 25 m between the nodes would have taken three segments.
    ASSERT_EQ(river->getSlices().size(), 3u);
    ASSERT_EQ(river->getSegments().size(), 2u);
    // The end span's quadrature measures the two-node spline at about 15.37 m.
    EXPECT_NEAR(river->getSlices()[1].center.y, 12.5f, 1e-3f);
    for (const RiverSlice& s : river->getSlices())
    {
        // Left is the negative x side of a river running along y. Half of width 10 gives the 5,
        // and depth 2 puts the bottom corners at z -2.
        EXPECT_NEAR(s.leftTop.x, -5.0f, 1e-4f);
        EXPECT_NEAR(s.rightTop.x, 5.0f, 1e-4f);
        EXPECT_NEAR(s.leftBottom.z, -2.0f, 1e-4f);
        // Holds for the last slice too: it lies on node 1, but no span starts there, so it still
        // belongs to node 0.
        EXPECT_EQ(s.parentNode, 0);
    }
    EXPECT_NEAR(river->getWorldBox().maxExtents.y, 25.0f, 1e-4f);
    EXPECT_NEAR(river->getWorldBox().minExtents.z, -2.0f, 1e-4f);
    const RiverSegment& segment = river->getSegments()[0];
    // The point is inside the first segment, which reaches from y 0 to 12.5, x -5 to 5 and z -2 to
    // 0. A positive distance to all six planes therefore means that they face inward.
    for (int plane = 0; plane < 6; ++plane)
        EXPECT_GT(segment.planes[plane].distToPlane(Point3F(0, 6, -1)), 0.0f) << "faces inward: " << plane;

    // A short span gets one segment, and a middle node starts the second span.
    River* three = world.river({riverNode(0, 0, 0), riverNode(0, 5, 0), riverNode(0, 10, 0)});
    // Each span is 5 m long, under the 10 m segment length, so it stays whole: two segments and
    // three slices, one slice on each node.
    ASSERT_EQ(three->getSlices().size(), 3u);
    EXPECT_NEAR(three->getSlices()[1].center.y, 5.0f, 1e-4f);
    EXPECT_EQ(three->getSlices()[1].parentNode, 1);
}

TEST(River, ContainmentCoverageFlowAndHeight)
{
    RiverWorld world;
    // South to north: node 0 at y 0, node 1 at y 40.
    River* river = world.river(straightRiver(2, 40.0f), [](River& r) { r.mFlowMagnitude = 3.0f; });
    EXPECT_TRUE(river->isPointSubmerged(Point3F(1, 20, -1)));
    // A point slightly above the surface still counts as submerged: 0.05 does and 0.2 does not, so
    // the tolerance lies between the two.
    EXPECT_TRUE(river->isPointSubmerged(Point3F(1, 20, 0.05f)));
    EXPECT_FALSE(river->isPointSubmerged(Point3F(1, 20, 0.2f)));
    // The half width is 5, so x 8 is beside the water even though the depth fits.
    EXPECT_FALSE(river->isPointSubmerged(Point3F(8, 20, -1)));
    EXPECT_TRUE(river->isPointInside(Point3F(1, 20, -1)));

    struct Coverage
    {
        Box3F box;
        float fraction;
    };
    // The fraction is the height under water over the box's height. In the first row the box runs
    // from -0.5 to 1.5, so 0.5 / 2 = 0.25. The last row has height 0 and must answer 0 instead of
    // dividing by it.
    const Coverage cases[] = {
        {Box3F(0, 19, -0.5f, 1, 21, 1.5f), 0.25f},  // 2 m tall, bottom 0.5 m under
        {Box3F(0, 19, -1.5f, 1, 21, -0.5f), 1.0f},  // all under
        {Box3F(0, 19, 1.0f, 1, 21, 3.0f), 0.0f},    // above
        {Box3F(50, 19, -1.0f, 51, 21, 1.0f), 0.0f}, // beside the river's box
        {Box3F(0, 19, -0.5f, 1, 21, -0.5f), 0.0f},  // no height
    };
    for (const Coverage& c : cases)
        EXPECT_NEAR(river->submergedFraction(c.box), c.fraction, 1e-4f) << c.box.minExtents.z;

    const Point3F flow = river->flowAt(Point3F(0, 20, -1));
    // The nodes run along positive y, but the water flows from the last node to the first. A
    // magnitude of 3 therefore gives y -3.
    EXPECT_NEAR(flow.y, -3.0f, 1e-4f) << "toward the first node";
    EXPECT_NEAR(flow.x, 0.0f, 1e-4f);
    EXPECT_EQ(river->flowAt(Point3F(30, 20, -1)), Point3F(0, 0, 0));

    EXPECT_NEAR(river->surfaceHeightAt(Point2F(2, 30)), 0.0f, 1e-4f);
    // x 20 is outside the half width of 5. The answer -1 stands for no water at this point, and
    // the river with a single node gives it as well.
    EXPECT_EQ(river->surfaceHeightAt(Point2F(20, 30)), -1.0f);

    // A river that never had two nodes answers nothing.
    River* single = world.river({riverNode(0, 0, 0)});
    EXPECT_FALSE(single->isPointSubmerged(Point3F(0, 0, 0)));
    EXPECT_EQ(single->submergedFraction(Box3F(-1, -1, -1, 1, 1, 1)), 0.0f);
    EXPECT_EQ(single->surfaceHeightAt(Point2F(0, 0)), -1.0f);
}

TEST(River, RaysHitTheOutsideAndPolygonsAreTheSurface)
{
    RiverWorld world;
    River* river = world.river(straightRiver(2, 40.0f));
    // intersectRay takes its end points relative to the river's position, so the world points are
    // shifted by it. This river starts at the origin, which is why the later calls can pass world
    // points directly.
    const Point3F origin = river->getTransform().getPosition();
    RayHitInfo hit;
    ASSERT_TRUE(river->intersectRay(Point3F(1, 20, 10) - origin, Point3F(1, 20, -10) - origin, &hit));
    // The ray falls from z 10 to -10 and meets the surface at z 0, halfway along, so t is 0.5.
    EXPECT_NEAR(hit.t, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
    EXPECT_EQ(hit.face, -1);
    EXPECT_EQ(hit.object, river);
    RayHitInfo none;
    // This ray starts in the water and leaves through the surface from below. It meets only the
    // back of that face, which does not count as a hit.
    EXPECT_FALSE(river->intersectRay(Point3F(1, 20, -1), Point3F(1, 20, 10), &none)) << "one-sided faces";
    // The same line that hits as a ray gives nothing here: rivers do not stop boxes.
    EXPECT_FALSE(river->collideBox(Point3F(1, 20, 10), Point3F(1, 20, -10), &none));

    // 99 is no valid index of this river, so the check for 0 proves that the call wrote the
    // result.
    std::uint32_t node = 99;
    Point3F at;
    EXPECT_TRUE(river->collideRay(Point3F(0, 30, 5), Point3F(0, 0, -1), &node, &at));
    EXPECT_EQ(node, 0u);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);

    // Three slices with SegmentLength 20: a box over the middle slice touches two segments.
    River* cut = world.river(straightRiver(2, 40.0f), [](River& r) { r.mSegmentLength = 20.0f; });
    ASSERT_GE(cut->getSegments().size(), 2u);
    // The middle slice is the edge shared by the first two segments. A box from 1 m before it to 1
    // m after it reaches into both.
    const float middle = cut->getSlices()[1].center.y;
    ConcretePolyList list;
    EXPECT_TRUE(cut->addToPolyList(0, &list, Box3F(-1, middle - 1, -1, 1, middle + 1, 1), Sphere3F()));
    // Two segments with two triangles each on the surface.
    EXPECT_EQ(list.mPolyList.size(), 4u);
    // The absolute value accepts either facing. Side walls would have z near 0, and bed polygons
    // would have raised the count above 4.
    for (const ListPolygon& poly : list.mPolyList)
        EXPECT_NEAR(std::fabs(poly.plane.z), 1.0f, 1e-4f) << "all of the surface";
    ConcretePolyList empty;
    EXPECT_FALSE(cut->addToPolyList(0, &empty, Box3F(100, 100, 100, 101, 101, 101), Sphere3F()));
}

// ---- Drawing -------------------------------------------------------------------------

namespace
{
// Adds what a river needs to be drawn: four materials registered under the names it looks up, and
// on request a light manager. The materials share one list, so a test can read which of them was
// used.
struct RiverDrawWorld : RiverWorld
{
    RiverDrawWorld()
    {
        const char* names[4] = {"WaterMat", "UnderWaterMat", "WaterBasicMat", "UnderWaterBasicMat"};
        for (const char* name : names)
        {
            auto* material = new test::RecordingWaterMaterial();
            material->label = name;
            material->drawnWith = &drawnWith;
            // Registering with the name is what lets the river find the material; it must happen
            // before the first frame is drawn.
            EXPECT_TRUE(material->addToSim(name));
            made.emplace_back(material);
        }
    }
    ~RiverDrawWorld()
    {
        // lights is null in tests that never call useLighting. The destructor body runs before
        // members are destroyed, so the manager is still alive when it is deactivated.
        if (lights)
            lights->deactivate();
    }

    void useLighting(const char* id)
    {
        // Only the first letter of the id picks the display name: "BLM" becomes "River Basic", and
        // an id not starting with B becomes "River Advanced".
        lights =
            std::make_unique<test::TestLightManager>(id[0] == 'B' ? "River Basic" : "River Advanced", id);
        // Activated on the same scene graph that drawFrom passes to its render state.
        lights->activate(gClientSceneGraph);
    }

    /// One frame of the river from a camera at that point.
    void drawFrom(River& river, const Point3F& eye)
    {
        MatrixF camera(true);
        camera.setPosition(eye);
        ViewFrustum frustum;
        frustum.setFromFov(false, 1.0f, 4.0f / 3.0f, 0.1f, 500.0f, camera);
        // A copy is inverted because affineInverse works in place, and the frustum needs the
        // camera's own transform while the render state needs the view matrix.
        MatrixF view = camera;
        view.affineInverse();
        MatrixF projection(true);
        frustum.getProjectionMatrix(projection);
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 640, 480), frustum, view, projection));
        // Preparation comes first and the draw second, with the same state, so one eye position
        // decides both which segments are near and which material is used.
        river.prepareRender(&state);
        river.renderWaterInstance(nullptr, &state, nullptr);
    }

    std::unique_ptr<test::TestLightManager> lights;
    // Labels add up over frames, so a test clears the list before a frame it wants to check alone.
    std::vector<std::string> drawnWith;
};
} // namespace

TEST(RiverRender, TheFarMeshAndTheGridCounts)
{
    RiverDrawWorld world;
    River* river =
        world.river<RiverGhost>(straightRiver(2, 10.0f, 10.0f), [](River& r) { r.mSegmentLength = 1000; });
    // A segment length of 1000 keeps the whole span as one segment, which makes the mesh small
    // enough to count by hand.
    ASSERT_EQ(river->getSegments().size(), 1u);
    // The width of 10 is cut into columns of 2.5 m, which gives four. The rows along the 10 m
    // length come out the same.
    EXPECT_EQ(river->getColumnCount(), 4);
    const RiverSegment& segment = river->getSegments()[0];
    EXPECT_EQ(segment.columns, 4);
    EXPECT_EQ(segment.rows, 4);
    // A grid of 4 by 4 cells has 5 x 5 = 25 vertices and 4 x 4 x 2 = 32 triangles.
    EXPECT_EQ(segment.numVerts, 25);
    EXPECT_EQ(segment.numTriangles, 32);
    // The far mesh has two vertices per slice and two triangles per segment: two slices make 4,
    // one segment makes 2.
    EXPECT_EQ(river->getLowVertCount(), 4u);
    EXPECT_EQ(river->getLowTriangleCount(), 2u);
    const std::vector<WaterVertex> far = test::verticesOf(river->getLowVertexBuffer().getPointer());
    ASSERT_EQ(far.size(), 4u);
    // x is the signed distance from the centre line and y the distance along it, so the left edge
    // of the first slice is (-5, 0).
    EXPECT_EQ(far[0].undulateData, Point2F(-5.0f, 0.0f));
    EXPECT_EQ(far[1].undulateData, Point2F(5.0f, 0.0f));
    EXPECT_NEAR(far[3].undulateData.y, 10.0f, 1e-4f) << "distance along the centre";
    EXPECT_NEAR(far[2].point.x, -5.0f, 1e-4f);

    // Near the camera the grid is built: 25 vertices, undulation across and along.
    river->buildRenderBatches(Point3F(0, 5, 2));
    // The eye is 2 m above the water, well within the default near distance of 50, so the only
    // segment is near.
    ASSERT_EQ(river->getHighBatches().size(), 1u);
    // Must follow buildRenderBatches, because the grid is made for the segments in the near
    // batches.
    river->buildHighDetailBuffers();
    EXPECT_EQ(river->getHighVertCount(), 25u);
    EXPECT_EQ(river->getHighTriangleCount(), 32u);
    const std::vector<WaterVertex> grid = test::verticesOf(river->getHighVertexBuffer().getPointer());
    ASSERT_EQ(grid.size(), 25u);
    // Rows hold five vertices, so index 6 is row 1, column 1: x is -5 + 2.5 and y is 2.5. Index 24
    // is the last corner, 10 m along.
    EXPECT_NEAR(grid[6].point.x, -2.5f, 1e-4f);
    EXPECT_NEAR(grid[6].point.y, 2.5f, 1e-4f);
    EXPECT_NEAR(grid[6].undulateData.x, -2.5f, 1e-4f);
    EXPECT_NEAR(grid[24].undulateData.y, 10.0f, 1e-4f);
    EXPECT_NEAR(grid[24].normal.z, 1.0f, 1e-4f);
}

TEST(RiverRender, BatchesSplitByDistanceStrictly)
{
    RiverDrawWorld world;
    River* river = world.river<RiverGhost>(straightRiver(10, 10.0f),
                                           [](River& r)
                                           {
                                               r.mSegmentLength = 1000;
                                               r.mLowLODDistance = 12.0f;
                                           });
    // Ten nodes make nine spans, and the huge segment length keeps each one whole. Segment i
    // covers y from 10i to 10i + 10.
    ASSERT_EQ(river->getSegments().size(), 9u);
    // The eye is 5 m above segment 4. Segments 3 and 5 start 5 m to the side, about 7.1 m away,
    // and are near; segments 2 and 6 are about 15.8 m away, past 12. That gives far 0 to 2, near 3
    // to 5, far 6 to 8.
    river->buildRenderBatches(Point3F(0, 45, 5));
    ASSERT_EQ(river->getLowBatches().size(), 2u);
    ASSERT_EQ(river->getHighBatches().size(), 1u);
    EXPECT_EQ(river->getLowBatches()[0].startSegment, 0u);
    EXPECT_EQ(river->getHighBatches()[0].startSegment, 3u);
    // endSegment is inclusive: near segments 3 to 5 are stored as 3 and 5.
    EXPECT_EQ(river->getHighBatches()[0].endSegment, 5u);
    EXPECT_EQ(river->getLowBatches()[1].endSegment, 8u);

    // Exactly at the distance from the nearest surface is far.
    river->mLowLODDistance = 5.0f;
    // Segment 4 is exactly 5 m below the eye, and only a smaller distance counts as near. With no
    // near run to split them, the nine segments form one far batch.
    river->buildRenderBatches(Point3F(0, 45, 5));
    EXPECT_TRUE(river->getHighBatches().empty());
    EXPECT_EQ(river->getLowBatches().size(), 1u);
}

TEST(RiverRender, TheDrawChoosesItsMaterialAndHonoursShowRiver)
{
    RiverDrawWorld world;
    // Done before the first frame: with this manager active the river takes the two Basic
    // materials instead of WaterMat and UnderWaterMat.
    world.useLighting("BLM");
    River* river = world.river<RiverGhost>(straightRiver(10, 10.0f),
                                           [](River& r)
                                           {
                                               r.mSegmentLength = 1000;
                                               r.mLowLODDistance = 12.0f;
                                           });
    // z -1 is inside the water, which reaches down to -2, so the underwater material is expected.
    world.drawFrom(*river, Point3F(0, 45, -1));
    // One label for three batches: the material is set up once for the whole river.
    EXPECT_EQ(world.drawnWith, (std::vector<std::string>{"UnderWaterBasicMat"}));
    std::size_t indexed = 0;
    // Filtering by index use and vertex size counts the river's own draws and skips others the
    // frame may contain.
    for (const test::GFXRecordingDevice::Draw& draw : world.device.draws)
        indexed += draw.indexed && draw.vertexSize == sizeof(WaterVertex) ? 1 : 0;
    EXPECT_EQ(indexed, 3u) << "far, near and far batches";
    std::size_t draws = world.device.draws.size();

    world.drawnWith.clear();
    // From z 30 the whole river is farther than 12 m, so this frame leaves no near batch behind.
    world.drawFrom(*river, Point3F(0, 45, 30));
    EXPECT_EQ(world.drawnWith, (std::vector<std::string>{"WaterBasicMat"}));

    // Hidden rivers still split their batches but draw nothing.
    River::smShowRiver = false;
    // Taken again after the visible frame, so the comparison covers the hidden frame alone.
    draws = world.device.draws.size();
    world.drawnWith.clear();
    world.drawFrom(*river, Point3F(0, 45, 3));
    EXPECT_EQ(world.device.draws.size(), draws);
    // The eye at z 3 is within 12 m, and the frame before had no near batch. A non-empty list
    // therefore shows that the split ran for the hidden river.
    EXPECT_FALSE(river->getHighBatches().empty());
}

TEST(RiverRender, OversizedMeshesAreRefusedWithAWarning)
{
    RiverDrawWorld world;
    test::LogCapture log;
    // About 43,000 slices need 86,000 far vertices: past what 16-bit indices reach.
    River* river =
        world.river<RiverGhost>(straightRiver(2, 70000.0f), [](River& r) { r.mSegmentLength = 1; });
    // 32768 slices at two vertices each make 65536, the most that 16-bit indices can address. One
    // slice more is already too many.
    EXPECT_GT(river->getSlices().size(), 32768u);
    EXPECT_EQ(river->getLowVertCount(), 0u);
    EXPECT_EQ(river->getLowVertexBuffer().getPointer(), nullptr);
    std::size_t warnings = 0;
    // Counted rather than searched for, so a warning repeated for the same build would fail the
    // test.
    for (const test::LoggedLine& line : log.lines())
        warnings += line.text.find("River::buildRenderBuffers") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    // A near grid past the frame's limit is released, and nothing wraps.
    river->mLowLODDistance = 1e6f;
    // With the near distance at a million metres, the full 70 km of river falls into the near
    // batches.
    river->buildRenderBatches(Point3F(0, 0, 1));
    river->buildHighDetailBuffers();
    EXPECT_EQ(river->getHighVertexBuffer().getPointer(), nullptr);
}

TEST(RiverRender, ThePlaneFollowsTheNearestCentrePoint)
{
    RiverDrawWorld world;
    // The river climbs 8 m over 40 m. A straight slope like that has a normal of about (0, -0.20,
    // 0.98), which fits both bounds below.
    River* river = world.river<RiverGhost>({riverNode(0, 0, 0), riverNode(0, 40, 8)},
                                           [](River& r) { r.mSegmentLength = 1000; });
    Plane3F plane;
    Point3F point;
    river->waterPlaneFor(Point3F(3, 20, 10), plane, point);
    // The eye is at x 3, but the returned point lies on the centre line at x 0.
    EXPECT_NEAR(point.x, 0.0f, 1e-3f);
    EXPECT_GT(plane.z, 0.9f);
    EXPECT_LT(plane.y, 0.0f) << "tilted with the river";
    // With this flag the plane is level whatever the slope, yet it must still pass through the
    // point found on the river.
    river->mReflectNormalUp = true;
    river->waterPlaneFor(Point3F(3, 20, 10), plane, point);
    EXPECT_EQ(plane.getNormal(), Point3F(0, 0, 1));
    EXPECT_NEAR(plane.distToPlane(point), 0.0f, 1e-4f);
}

// ---- Replication ---------------------------------------------------------------------

TEST(RiverNet, TheGhostGetsNodesAndSettingsInline)
{
    RiverWorld world;
    River* server = world.river({riverNode(1, 2, 3, 6, 2), riverNode(1, 32, 3, 4, 1)},
                                [](River& r)
                                {
                                    r.mFlowMagnitude = 2.5f;
                                    r.mLowLODDistance = 30.0f;
                                    r.mSubdivideLength = 2.0f;
                                });
    // The client river receives its state from one update of the server river, and builds its own
    // geometry from that.
    River* client = world.ghost(server);
    ASSERT_EQ(client->getNodeCount(), 2u);
    EXPECT_EQ(client->getNodeWidth(0), 6.0f);
    EXPECT_EQ(client->getNodePosition(1), Point3F(1, 32, 3));
    EXPECT_EQ(client->mFlowMagnitude, 2.5f);
    EXPECT_EQ(client->mLowLODDistance, 30.0f);
    EXPECT_EQ(client->getSegments().size(), server->getSegments().size());
    // The wider node is 6 m and the subdivision sent is 2 m, so 6 / 2 = 3 columns. The value shows
    // that the subdivision length arrived before the build used it.
    EXPECT_EQ(client->getColumnCount(), 3) << "recomputed by the client";
    EXPECT_GT(client->getLowVertCount(), 0u);
    EXPECT_EQ(server->getLowVertCount(), 0u) << "no buffers on the server";

    // Nodes without the rebuild bit keep the geometry.
    server->addNode(Point3F(1, 62, 3), 4, 1, Point3F(0, 0, 1));
    // The third node is stored, but the segment count stays at the 2 built from the first two
    // nodes until an update carries RegenMask.
    sendRiverUpdate(*server, *client, River::NodeMask);
    EXPECT_EQ(client->getNodeCount(), 3u);
    EXPECT_EQ(client->getSegments().size(), 2u);
    sendRiverUpdate(*server, *client, River::NodeMask | River::RegenMask);
    EXPECT_GT(client->getSegments().size(), 2u);
}

TEST(RiverNet, AnUpdateBeforeAddBuildsNothing)
{
    RiverWorld world;
    River* server = world.river(straightRiver(2, 20.0f));
    auto* copy = new RiverGhost();
    // The copy is not registered yet. It must take in the nodes and settings but put off building,
    // even though the rebuild bit is set.
    sendRiverUpdate(*server, *copy, 0xFFFFFFFFu);
    EXPECT_EQ(copy->getNodeCount(), 2u);
    EXPECT_TRUE(copy->getSlices().empty());
    // Registration now does the build, from the nodes that arrived earlier.
    ASSERT_TRUE(copy->addToSim());
    world.made.emplace_back(copy);
    EXPECT_FALSE(copy->getSlices().empty());
}

TEST(RiverNet, DamagedWireValuesAreCheckedAndATransformMovesTheBoxes)
{
    RiverWorld world;
    River* server = world.river(straightRiver(2, 20.0f));
    River* client = world.ghost(server);
    // The count at the default 10 m, kept for comparison with the 1 m build below.
    const std::size_t slices = client->getSlices().size();

    // Written straight to the fields, past the setters, so that these values really go out on the
    // wire and the receiving side has to raise them.
    server->mSegmentLength = 0.0f;
    server->mSubdivideLength = -1.0f;
    sendRiverUpdate(*server, *client, River::RiverMask | River::RegenMask);
    EXPECT_EQ(client->mSegmentLength, 1.0f);
    EXPECT_EQ(client->mSubdivideLength, 0.25f);
    EXPECT_GT(client->getSlices().size(), slices);

    // A node that is not finite spoils the update, which changes nothing.
    server->setNode(Point3F(std::numeric_limits<float>::quiet_NaN(), 0, 0), 4, 1, Point3F(0, 0, 1), 1);
    {
        test::LogCapture log;
        sendRiverUpdate(*server, *client, River::NodeMask | River::RegenMask);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning,
                         "River::unpackUpdate - a node is short or not finite; the update is dropped"));
    }
    // Node 1 still has its old position: the nodes are checked before any are taken over, so one
    // bad node leaves the client's list as it was.
    EXPECT_EQ(client->getNodePosition(1), Point3F(0, 20, 0));

    // A transform with no rebuild flag still places the boxes.
    MatrixF moved(true);
    moved.setPosition(Point3F(100, 0, 0));
    std::vector<std::uint8_t> bytes(4096);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    // The base class version is called so that the server's nodes stay put. Only the transform
    // differs, and TransformMask alone sends it.
    server->SceneObject::setTransform(moved);
    (void)server->packUpdate(nullptr, River::TransformMask, &out);
    BitStream in(bytes.data(), std::int32_t(out.getPosition()));
    client->unpackUpdate(nullptr, &in);
    EXPECT_EQ(client->getTransform().getPosition(), Point3F(100, 0, 0));
    // The box comes from the slices, whose nodes have not moved, so it still starts at x -5 and
    // not at 95.
    EXPECT_NEAR(client->getWorldBox().maxExtents.y, 20.0f, 1e-3f) << "the box still holds the slices";
    EXPECT_NEAR(client->getWorldBox().minExtents.x, -5.0f, 1e-3f);
}

TEST(RiverNet, FortyFiveNodesTravelAsChunksAndANotification)
{
    RiverWorld world;
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    std::vector<RiverNode> nodes;
    // Widths repeat 3, 4, 5 along the river, so node 4 has 3 + 4 % 3 = 4, and node 44 lies at y
    // 352. Both are checked after the transfer to catch lost or reordered nodes.
    for (std::uint32_t i = 0; i < 45; ++i)
        nodes.push_back(riverNode(0, 8.0f * float(i), 0, 3.0f + float(i % 3), 1.0f));
    River* server = world.river(nodes);
    // Made from an empty server river, so the nodes found in it later can only have come from the
    // other one.
    River* client = world.ghost(world.river({}));
    NetConnection* connection = pair.server.getPointer();

    // Too small on purpose: 45 nodes of eight floats are 1440 bytes, so they cannot go inline and
    // must travel as events over the connection.
    std::vector<std::uint8_t> bytes(120);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server->packUpdate(connection, River::NodeMask | River::RegenMask, &out);
    ASSERT_FALSE(out.hasError());
    BitStream in(bytes.data(), std::int32_t(out.getPosition()));
    client->unpackUpdate(nullptr, &in);
    // The client has noted that it waits for a node list. Until the list is complete it keeps its
    // old, empty set of nodes.
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 1u);
    EXPECT_EQ(client->getNodeCount(), 0u);
    // Steps the connection until the nodes are in, with a cap so that a lost chunk fails the
    // assert below instead of looping forever.
    for (int i = 0; i < 40 && client->getNodeCount() != 45; ++i)
        pair.step();
    ASSERT_EQ(client->getNodeCount(), 45u);
    // The waiting entry is removed once the list has been delivered.
    EXPECT_EQ(gClientNodeListManager->getNotifyCount(), 0u);
    EXPECT_EQ(client->getNodePosition(44).y, 8.0f * 44);
    EXPECT_EQ(client->getNodeWidth(4), 4.0f);
    EXPECT_FALSE(client->getSegments().empty());

    // Through the connection itself the first update carries the nodes inline.
    River* far = world.river(straightRiver(3, 30.0f));
    pair.server->activateGhosting();
    River* ghost = nullptr;
    // Ghosting takes several rounds, so the lookup is repeated until the ghost appears or 40 tries
    // are used up.
    for (int i = 0; i < 40 && !ghost; ++i)
        ghost = pair.ghostOf<River>(far, 1);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getNodeCount(), 3u);
    EXPECT_EQ(ghost->getSegments().size(), far->getSegments().size());
}

TEST(RiverNet, ExportsCheckTheEngineFirstAndScriptsReachTheMethods)
{
    RiverWorld world;
    const auto create = test::exportedFunction<River* (*)()>("fnRiver_create");
    const auto createEvent = test::exportedFunction<RiverNodeEvent* (*)()>("fnRiverNodeEvent_create");
    const auto type = test::exportedFunction<const EngineTypeInfo* (*)()>("fnRiver_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createEvent, nullptr);
    EXPECT_EQ(type(), River::staticGetType());
    const test::MethodExport<void(River*)> regenerate("fnRiver_regenerate");
    const test::MethodExport<void(River*, float)> setMeters("fnRiver_setMetersPerSegment");
    const test::MethodExport<void(River*, float)> setBatch("fnRiver_setBatchSize");
    const test::MethodExport<void(River*, std::int32_t, float)> setDepth("fnRiver_setNodeDepth");
    const test::MethodExport<void(River*, float)> setDivision("fnRiver_setMaxDivisionSize");
    // Stops here if one of the exports is missing, before the calls below use them.
    ASSERT_TRUE(regenerate && setMeters && setBatch && setDepth && setDivision);

    River* river = create();
    ASSERT_NE(river, nullptr);
    world.made.emplace_back(river);
    (void)river->appendNode(Point3F(0, 0, 0), 4, 1, Point3F(0, 0, 1));
    // Appending a node marks bits, so they are cleared to let the check after the refused calls
    // show that none of them touched the river.
    river->clearDirtyBits(0xFFFFFFFFu);
    {
        test::LogCapture log;
        regenerate(river);
        setMeters(river, 4.0f);
        setBatch(river, 4.0f);
        setDepth(river, 0, 9.0f);
        setDivision(river, 4.0f);
        for (const char* name :
             {"regenerate", "setMetersPerSegment", "setBatchSize", "setNodeDepth", "setMaxDivisionSize"})
            EXPECT_TRUE(
                log.contains(std::string("EngineAPI: Engine not initialized when calling River::") + name))
                << name;
    }
    EXPECT_EQ(river->getDirtyMask(), 0u);
    EXPECT_EQ(river->mSegmentLength, 10.0f);
    RiverNodeEvent* event = createEvent();
    ASSERT_NE(event, nullptr);
    // The event was never posted, so the reference from its creation is given back by hand.
    event->release();

    // The name lets the script lines below address this object; through them the calls do reach
    // the methods, with the usual limits applied: 600 becomes 500 and 0.1 becomes 0.25.
    river->assignName("scriptedRiver");
    Con::evaluateText("scriptedRiver.setNodeDepth(0, 600); scriptedRiver.setMetersPerSegment(4);"
                      "scriptedRiver.setMaxDivisionSize(0.1); scriptedRiver.setBatchSize(3);");
    EXPECT_EQ(river->getNodeDepth(0), 500.0f);
    EXPECT_EQ(river->mSegmentLength, 4.0f);
    EXPECT_EQ(river->mSubdivideLength, 0.25f);
    EXPECT_EQ(river->mBatchSize, 10);

    // The globals reach scripts.
    Con::evaluateText("$River::showRiver = 0; $River::showWireframe = 1;");
    // The script variables are bound to the static members themselves, so the change shows at
    // once. RiverGlobals undoes it when the test ends.
    EXPECT_FALSE(River::smShowRiver);
    EXPECT_TRUE(River::smWireframe);
}
