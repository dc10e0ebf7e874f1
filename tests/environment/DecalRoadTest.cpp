// The decal road: "Node" lines and field clamps, node editing, the delayed
// update, terrain changes, edges and clipped geometry on flat terrain,
// batches and their draws, and the ghost update's own checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "environment/decalRoadFixture.h"
#include "qnr/level/prefab.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
using test::RoadWorld;
using test::straightNodes;

// Returns just the lines writeFieldLines puts out. The length is taken from the stream, so the
// buffer needs no terminating zero.
std::string savedRoadLines(DecalRoad& road, std::uint32_t tabStop)
{
    MemStream stream(256);
    road.writeFieldLines(stream, tabStop);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Sets the field by name, as a script or level file would, so the field's own checks run. Tests
// that need an unchecked value write the member directly.
void setField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}

/// Packs mask from one road and unpacks it into another; the read must
/// succeed unless told otherwise.
void sendRoadUpdate(DecalRoad& from, DecalRoad& to, std::uint32_t mask, bool readable = true)
{
    // 64 KB is far more than the small roads sent here need; the reader gets only the part that
    // was written.
    std::vector<std::uint8_t> bytes(1 << 16);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)from.packUpdate(nullptr, mask, &out);
    BitStream in(bytes.data(), std::int32_t(out.getPosition()));
    to.unpackUpdate(nullptr, &in);
    // Checked both ways: an update expected to be bad has to leave the stream in error, not merely
    // be ignored.
    EXPECT_EQ(in.hasError(), !readable);
}

/// Keeps the instances of one render type.
class KeepingBin : public RenderBinManager
{
public:
    explicit KeepingBin(const RenderInstType& type) : RenderBinManager(type, 1.0f, 1.0f) {}
    // The pointers are borrowed. RoadPass::frame empties this list whenever it clears the pass's
    // frame, so a pointer taken from one frame must not be used after the next.
    void addElement(RenderInst* inst) override { kept.push_back(inst); }
    // Draws nothing; the tests read the kept instances, or call a delegate themselves.
    void render(SceneRenderState*) override {}
    std::vector<RenderInst*> kept;
};

/// A render pass with a decal and an editor bin, for one test.
struct RoadPass
{
    // The pass and both bins already exist here through their member initializers. The pass has to
    // take both bins before the first frame, or the road's instances would not reach the lists.
    RoadPass()
    {
        EXPECT_TRUE(pass->addToSim());
        pass->addManager(decals);
        pass->addManager(editor);
    }
    ~RoadPass()
    {
        // The frame is cleared while the pass still exists.
        pass->clearFrame();
        pass->deleteObject();
    }
    // A copy would delete the same pass a second time.
    RoadPass(const RoadPass&) = delete;
    RoadPass& operator=(const RoadPass&) = delete;

    /// Submits the road's frame for a camera looking straight down at
    /// (x, y) from height, with that field of view.
    void frame(DecalRoad& road, float x, float y, float height, float fov,
               std::int32_t passType = SPT_Diffuse)
    {
        // Lets one RoadPass serve several frames: without the clearing, the counts of kept
        // instances would add up from frame to frame.
        pass->clearFrame();
        decals->kept.clear();
        editor->kept.clear();
        // A quarter turn about x points the view straight down. The constructor takes only the
        // rotation, so the position is set separately.
        MatrixF camera(Point3F(std::numbers::pi_v<float> / 2, 0.0f, 0.0f));
        camera.setPosition(Point3F(x, y, height));
        ViewFrustum frustum;
        frustum.setFromFov(false, fov, 1.0f, 0.5f, 5000.0f, camera);
        // The scene and the state end with this call while the kept instances stay, so a delegate
        // called later can't be handed this state.
        SceneManager scene(true);
        SceneRenderState state(&scene, passType,
                               SceneCameraView(RectI(0, 0, 64, 64), frustum, camera, camera), pass);
        road.prepareRender(&state);
    }
    // The cast is unchecked and relies on the road submitting nothing but geometry instances to
    // the decal bin.
    std::vector<GeometryRenderInst*> draws() const
    {
        std::vector<GeometryRenderInst*> out;
        for (RenderInst* inst : decals->kept)
            out.push_back(static_cast<GeometryRenderInst*>(inst));
        return out;
    }

    RenderPassManager* pass = new RenderPassManager;
    KeepingBin* decals = new KeepingBin(RenderPassManager::RIT_Decal);
    KeepingBin* editor = new KeepingBin(RenderPassManager::RIT_Editor);
};

// Compares exactly, without a tolerance: a collapsed edge repeats the point before it, while
// points that are merely close are real edges.
bool samePoint(const Point3F& a, const Point3F& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// ---- Fields and persistence ----------------------------------------------------------

TEST(DecalRoad, NodeLinesRoundTripThroughTheFieldWriter)
{
    RoadWorld world;
    world.flatTerrain("roadLines", 10.0f);
    auto* road = new DecalRoad();
    // Three numbers lack the width, so no node is added.
    setField(road, "node", "1 2 3");
    EXPECT_EQ(road->getNodeCount(), 0u);
    // The name is accepted in either case, and each assignment appends a node instead of replacing
    // the last one.
    setField(road, "Node", "1 2 3 4");
    setField(road, "node", "5.5 6 7 2.25");
    ASSERT_EQ(road->getNodeCount(), 2u);
    EXPECT_TRUE(samePoint(road->getNodePosition(0), Point3F(1, 2, 3)));
    EXPECT_EQ(road->getNodeWidth(0), 4.0f);
    // The field can only be written. Reading gives empty text, and the nodes are saved through
    // their own "Node" lines instead.
    EXPECT_STREQ(road->getDataField(StringTable::get().insert("node"), nullptr), "");

    const std::string lines = savedRoadLines(*road, 1);
    // One tab stop is three spaces, and the numbers are written with six decimals.
    EXPECT_NE(lines.find("\r\n   Node = \"1.000000 2.000000 3.000000 4.000000\";\r\n"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("   Node = \"5.500000 6.000000 7.000000 2.250000\";\r\n"), std::string::npos);
    // The generic writer never writes the internal field.
    EXPECT_EQ(lines.find("node ="), std::string::npos);
    // Two tab stops are six spaces, so the text found with its indentation starts six characters
    // before the first "Node".
    EXPECT_EQ(savedRoadLines(*road, 2).find("      Node = \"1.000000"),
              savedRoadLines(*road, 2).find("Node") - 6);

    // The written object reads back with the same nodes in the same order.
    MemStream whole(256);
    road->write(whole, 0, 0);
    std::string text(reinterpret_cast<const char*>(whole.getBuffer()), whole.getStreamSize());
    const std::string named = "new DecalRoad(roadLinesCopy)";
    // The road was saved without a name; putting one in lets the copy be looked up after the
    // script has made it.
    text.replace(text.find("new DecalRoad()"), std::string("new DecalRoad()").size(), named);
    Con::evaluateText(text.c_str());
    auto* copy = dynamic_cast<DecalRoad*>(Sim::lookupObject("roadLinesCopy"));
    ASSERT_NE(copy, nullptr) << text;
    // The copy was registered by the script and is left to the world; the first road was never
    // registered and is deleted directly below.
    world.made.emplace_back(copy);
    ASSERT_EQ(copy->getNodeCount(), 2u);
    EXPECT_EQ(copy->getNodeWidth(1), 2.25f);
    EXPECT_EQ(copy->getNodePosition(1).x, 5.5f);
    delete road;
}

TEST(DecalRoad, NodeTextsOutOfRangeAreRefused)
{
    RoadWorld world;
    auto* road = new DecalRoad();
    // Covers each of the four numbers: nan as x, inf as y, -inf as z, and 1e30 as width and as x.
    // 1e30 is finite and is refused only by the limit of 1e+07.
    for (const char* bad : {"nan 1 2 3", "1 inf 2 3", "1 2 -inf 3", "1 2 3 1e30", "1e30 0 0 1"})
    {
        // A new capture for each text, so a message from the text before can't satisfy the check.
        test::LogCapture log;
        setField(road, "node", bad);
        EXPECT_EQ(road->getNodeCount(), 0u) << bad;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, std::string("DecalRoad::setNode - bad node \"") + bad +
                                                     "\": four finite numbers (x y z width) of at most "
                                                     "1e+07 expected"))
            << bad;
    }
    delete road;
}

TEST(DecalRoad, FieldClampsOfPriorityAndTextureLength)
{
    RoadWorld world;
    DecalRoad* road = world.road({});
    struct Case
    {
        const char* text;
        std::int32_t stored;
    };
    // Priorities below 1 are raised to 1; from 1 up they are stored as given.
    for (const Case& c : {Case{"0", 1}, Case{"-5", 1}, Case{"1", 1}, Case{"7", 7}})
    {
        setField(road, "renderPriority", c.text);
        EXPECT_EQ(road->mRenderPriority, c.stored) << c.text;
    }
    setField(road, "textureLength", "0.05");
    // 0.1 is the smallest length kept. The texture coordinate along the road is divided by it, so
    // it must never reach zero.
    EXPECT_FLOAT_EQ(road->mTextureLength, 0.1f);
    setField(road, "textureLength", "nan");
    // NaN fails ordinary comparisons and could slip past a simple lower bound; 0.1 has to stand.
    EXPECT_FLOAT_EQ(road->mTextureLength, 0.1f);
    setField(road, "textureLength", "8");
    EXPECT_EQ(road->mTextureLength, 8.0f);
    EXPECT_STREQ(road->getDataField(StringTable::get().insert("textureLength"), nullptr), "8");
    // The same value again schedules nothing.
    Sim::cancelQueuedEvent(std::uint32_t(road->getUpdateEventId()));
    setField(road, "textureLength", "8");
    // The update left by the earlier changes has just been cancelled, so one pending now would
    // come from the repeated value.
    EXPECT_FALSE(Sim::isEventPending(std::uint32_t(road->getUpdateEventId())));
}

// ---- Node editing and the delayed update -------------------------------------------------

TEST(DecalRoad, NodeEditsAndTheirIndices)
{
    RoadWorld world;
    // Nodes at x = 0, 10 and 20; the first number is the count of segments, one less than the
    // nodes.
    DecalRoad* road = world.road(straightNodes(2, 0, 0, 10, 4));
    // Inserting at 1 pushes the later nodes up: x is now 0, 5, 10, 20, so the two appends that
    // follow return 4 and 5.
    EXPECT_EQ(road->insertNode(Point3F(5, 0, 0), 3.0f, 1), 1u);
    EXPECT_EQ(road->getNodeWidth(1), 3.0f);
    // -1 and an index past the count both append.
    EXPECT_EQ(road->insertNode(Point3F(30, 0, 0), 3.0f, -1), 4u);
    EXPECT_EQ(road->insertNode(Point3F(40, 0, 0), 3.0f, 99), 5u);
    EXPECT_EQ(road->getNodeCount(), 6u);
    // An index past the end is ignored by the editing calls, and reading a width there gives -1.
    road->deleteNode(99);
    road->setNodeWidth(99, 1.0f);
    road->setNodePosition(99, Point3F(0, 0, 0));
    EXPECT_EQ(road->getNodeCount(), 6u);
    EXPECT_EQ(road->getNodeWidth(99), -1.0f);
    road->deleteNode(1);
    // Removing the node at x = 5 moves the one at x = 10 back to index 1.
    EXPECT_EQ(road->getNodePosition(1).x, 10.0f);

    std::uint32_t index = 99;
    // At this point the nodes are x = 0, 10, 20, 30, 40.
    EXPECT_TRUE(road->getClosestNode(Point3F(15, 0, 0), index));
    // 10 and 20 are equally near: the lower index wins.
    EXPECT_EQ(index, 1u);
    DecalRoad* empty = world.road({});
    // Without nodes there is no nearest one, and the return value says so; the index then means
    // nothing.
    EXPECT_FALSE(empty->getClosestNode(Point3F(0, 0, 0), index));
}

TEST(DecalRoad, EditsWithinTheDelayBecomeOneUpdateCarryingEveryBit)
{
    RoadWorld world;
    DecalRoad::smUpdateDelay = 500;
    DecalRoad* road = world.road(straightNodes(2, 0, 0, 10, 4));
    // Drops the bits set while the road was made, so the masks read later belong to the edits
    // alone.
    road->clearDirtyBits(0xFFFFFFFFu);
    Sim::advanceTime(1000);

    road->setTextureLength(2.0f);
    const std::int32_t first = road->getUpdateEventId();
    EXPECT_TRUE(Sim::isEventPending(std::uint32_t(first)));
    Sim::advanceTime(100);
    road->setNodeWidth(0, 6.0f);
    // The second edit cancels the waiting update and starts the delay afresh: made 100 ms after
    // the first, it is due at 100 + 500 = 600 ms and not at 500.
    EXPECT_FALSE(Sim::isEventPending(std::uint32_t(first)));
    Sim::advanceTime(499);
    // 599 ms after the first edit nothing has been sent yet. The mask 0x1F0 picks bits 4 to 8,
    // where the road's own flags are read in these tests.
    EXPECT_EQ(road->getDirtyMask() & 0x1F0u, 0u);
    Sim::advanceTime(1);
    // -1 means that no update is waiting.
    EXPECT_EQ(road->getUpdateEventId(), -1);
    // The texture length's bits survive the node edit that replaced its update.
    EXPECT_EQ(road->getDirtyMask() & 0x1F0u,
              DecalRoad::DecalRoadMask | DecalRoad::ReClipMask | DecalRoad::NodeChangeMask);

    // A delay below 0 counts as 0.
    road->clearDirtyBits(0xFFFFFFFFu);
    DecalRoad::smUpdateDelay = -50;
    road->setNodeWidth(1, 2.0f);
    // Advancing by nothing still runs events that are due now, so an update with no delay goes out
    // here.
    Sim::advanceTime(0);
    EXPECT_EQ(road->getDirtyMask() & 0x1F0u, DecalRoad::NodeChangeMask);
}

TEST(DecalRoad, TheEditorGlobalsReachTheRoad)
{
    RoadWorld world;
    // The variables are set by script and read through the static members, which shows that both
    // are the same storage.
    Con::evaluateText(
        "$DecalRoad::updateDelay = 123; $DecalRoad::discardAll = true; $DecalRoad::EditorOpen = 1;");
    EXPECT_EQ(DecalRoad::smUpdateDelay, 123);
    EXPECT_TRUE(DecalRoad::smDiscardAll);
    EXPECT_TRUE(DecalRoad::smEditorOpen);
    EXPECT_EQ(Con::getVariableText("$DecalRoad::showRoad"), std::string("1"));
}

TEST(DecalRoad, TheServerSetIsMadeAgainOnceDeleted)
{
    RoadWorld world;
    DecalRoad* first = world.road({});
    SimSet* set = DecalRoad::getServerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Sim::lookupObject("ServerDecalRoadSet"), set);
    EXPECT_TRUE(set->isMember(first));
    // Deletes the set while the first road is still in it, as a script could; the set must not be
    // reached afterwards through a stale pointer.
    set->deleteObject();
    DecalRoad* second = world.road({});
    SimSet* again = DecalRoad::getServerSet();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isMember(second));
    // The set outlives its roads, so it is removed here by hand.
    again->deleteObject();
}

TEST(DecalRoad, RegenerateMarksTheNodeBitsEvenWithOneNode)
{
    RoadWorld world;
    // Zero segments give a single node, from which no edge can be built.
    DecalRoad* road = world.road(straightNodes(0, 5, 5, 10, 4));
    road->clearDirtyBits(0xFFFFFFFFu);
    Con::evaluateText(("" + std::to_string(road->getId()) + ".regenerate();").c_str());
    // The bits must be set even though there is nothing to build, so that clients hear of the
    // change.
    EXPECT_EQ(road->getDirtyMask() & 0x1F0u, DecalRoad::NodeChangeMask);
    EXPECT_TRUE(road->getEdges().empty());
}

// ---- Edges and geometry ------------------------------------------------------------------

TEST(DecalRoad, TwoNodesGiveTwoEdgesAndOneBatchOnTheTerrain)
{
    RoadWorld world;
    world.flatTerrain("roadTwo", 10.0f);
    world.material("roadTwoMat");
    DecalRoad* road = world.clientRoad(straightNodes(1, 20, 64, 20, 4), "roadTwoMat");
    // The road runs straight from x = 20 to 40, with no bend that would call for an edge in
    // between.
    ASSERT_EQ(road->getEdges().size(), 2u);
    const RoadEdge& e = road->getEdges()[0];
    // The terrain's height of 10 replaces the height the node was given.
    EXPECT_NEAR(e.center.z, 10.0f, 1e-3f);
    EXPECT_EQ(e.parentNode, 0);
    EXPECT_NEAR(e.forward.x, 1.0f, 1e-5f);
    // right = forward x up: the second side lies at -y.
    EXPECT_NEAR(e.rightPoint.y, 62.0f, 1e-4f);
    EXPECT_NEAR(e.leftPoint.y, 66.0f, 1e-4f);
    EXPECT_NEAR(road->getNodePosition(0).z, 10.0f, 1e-3f);
    ASSERT_EQ(road->getBatches().size(), 1u);
    EXPECT_GT(road->getTriangleCount(), 0u);
    // A client road holds an instance of its material once the name has been found.
    EXPECT_NE(road->getMaterialInstance(), nullptr);
    // The world box is the clipped geometry's; the transform a translation to the first node.
    EXPECT_NEAR(road->getWorldBox().minExtents.x, 20.0f, 1e-3f);
    EXPECT_NEAR(road->getWorldBox().maxExtents.y, 66.0f, 1e-3f);
    EXPECT_NEAR(road->getTransform().getPosition().x, 20.0f, 1e-5f);

    // Every vertex lies on the terrain inside the strip; the texture runs
    // across from 0 to 1 and along by metres over the texture length.
    const auto* buffer = static_cast<test::RecordingVertexBuffer*>(road->getVertexBuffer().getPointer());
    ASSERT_NE(buffer, nullptr);
    // 56 bytes are 14 floats: the position comes first, at f[0] to f[2], and the texture
    // coordinate last, at f[12] and f[13].
    ASSERT_EQ(buffer->mVertexSize, 56u);
    for (std::uint32_t v = 0; v < road->getVertexCount(); ++v)
    {
        const float* f = reinterpret_cast<const float*>(buffer->bytes.data() + v * 56);
        EXPECT_NEAR(f[2], 10.0f, 1e-3f);
        EXPECT_GE(f[0], 20.0f - 1e-3f);
        EXPECT_LE(f[0], 40.0f + 1e-3f);
        // Across the road, y = 66 gives 0 and y = 62 gives (66 - 62) / 4 = 1.
        EXPECT_NEAR(f[12], (66.0f - f[1]) / 4.0f, 1e-3f) << v;
        // Along it the coordinate falls with distance: with the texture length of 5, the far end
        // at x = 40 has -(40 - 20) / 5 = -4.
        EXPECT_NEAR(f[13], -(f[0] - 20.0f) / 5.0f, 1e-3f) << v;
    }
    // The server's copy has edges and no geometry.
    auto* server = dynamic_cast<DecalRoad*>(world.made[1].getPointer());
    // The server road is found by its place in world.made, so anything the world stores there
    // earlier shifts the index; the cast and this check catch an object of another type.
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getEdges().size(), 2u);
    EXPECT_TRUE(server->getBatches().empty());
}

TEST(DecalRoad, BatchesOfTenSegmentsDrawOncePerVisibleRun)
{
    RoadWorld world;
    world.flatTerrain("roadBatches", 10.0f);
    world.material("roadBatchesMat");
    // 25 segments of 4 m from x = 10, each over two whole terrain squares.
    DecalRoad* road = world.clientRoad(straightNodes(25, 10, 63, 4, 2), "roadBatchesMat", 10);
    ASSERT_EQ(road->getEdges().size(), 26u);
    const Vector<RoadBatch>& batches = road->getBatches();
    // 25 segments at 10 to a batch make 10 + 10 + 5.
    ASSERT_EQ(batches.size(), 3u);
    const std::uint32_t perSegment = road->getTriangleCount() / 25;
    // Equal segments are what allows the counts below to be given in whole segments; if the
    // division left a remainder, those checks would be meaningless.
    ASSERT_EQ(road->getTriangleCount(), perSegment * 25);
    const std::uint32_t expected[3] = {10, 10, 5};
    for (std::uint32_t b = 0; b < 3; ++b)
        EXPECT_EQ((batches[b].endIndex - batches[b].startIndex + 1) / 3, expected[b] * perSegment) << b;
    // The ends of a batch's index and vertex ranges are inclusive, hence the + 1 here and in the
    // loop above.
    EXPECT_EQ(batches[2].endVert + 1, road->getVertexCount());

    RoadPass pass;
    // Seeing only the middle batch (x 50 .. 90): one draw of it.
    pass.frame(*road, 70, 63, 100, 0.2f);
    // From 90 m above the ground a field of view of 0.2 radians shows about 9 m to each side, x
    // from 61 to 79, well inside the middle batch.
    ASSERT_EQ(pass.draws().size(), 1u);
    EXPECT_EQ(pass.draws()[0]->prim->startIndex, batches[1].startIndex);
    EXPECT_EQ(pass.draws()[0]->prim->numPrims, 10 * perSegment);
    // The vertex count runs from the start of the buffer and not from the batch's first vertex.
    EXPECT_EQ(pass.draws()[0]->prim->numVertices, batches[1].endVert + 1);
    EXPECT_EQ(pass.draws()[0]->sortDistSquared, std::numeric_limits<float>::max());
    // Seeing all three: one draw of everything.
    pass.frame(*road, 60, 63, 400, 1.5f);
    // Neighbouring visible batches are joined into one index range, so three batches cost one
    // draw.
    ASSERT_EQ(pass.draws().size(), 1u);
    EXPECT_EQ(pass.draws()[0]->prim->startIndex, 0u);
    EXPECT_EQ(pass.draws()[0]->prim->numPrims, road->getTriangleCount());
    EXPECT_EQ(pass.draws()[0]->primaryKey, road->getSortKey());
    // With the editor closed no debug instance is submitted.
    EXPECT_TRUE(pass.editor->kept.empty());
    // Shadows draw nothing; with the editor open and the road hidden only
    // the debug instance goes.
    pass.frame(*road, 60, 63, 400, 1.5f, SPT_Shadow);
    EXPECT_TRUE(pass.draws().empty());
    DecalRoad::smEditorOpen = true;
    DecalRoad::smShowRoad = false;
    pass.frame(*road, 60, 63, 400, 1.5f);
    EXPECT_TRUE(pass.draws().empty());
    ASSERT_EQ(pass.editor->kept.size(), 1u);
    // Nothing is drawn until the delegate is called below, so the flag is set in time even though
    // the frame was submitted before.
    DecalRoad::smShowBatches = true;
    world.device.draws.clear();
    auto* debug = static_cast<DelegateRenderInst*>(pass.editor->kept[0]);
    SceneManager scene(true);
    // The debug delegate is called without a state and without a material here, so it has to
    // manage without both.
    debug->renderDelegate(debug, nullptr, nullptr);
    EXPECT_FALSE(world.device.draws.empty());
}

TEST(DecalRoad, TheSortKeyHoldsTheIdAboveThePriority)
{
    RoadWorld world;
    auto* road = new DecalRoad();
    road->mRenderPriority = 10;
    // The fixed id makes the key predictable: 7 in the upper 16 bits and the priority 10, hex A,
    // in the lower ones.
    ASSERT_TRUE(road->addToSim(7));
    world.made.emplace_back(road);
    EXPECT_EQ(road->getSortKey(), 0x0007000Au);
}

TEST(DecalRoad, AHairpinCollapsesItsInnerCornerWhichDiscardAllDrops)
{
    RoadWorld world;
    world.flatTerrain("roadHairpin", 10.0f);
    // A U-turn of 10 m across on a road 12 m wide, turning left.
    std::vector<RoadNode> nodes(4);
    // East, then north, then back west. Half the width is 6 m but the two long legs are only 10 m
    // apart, so their inner sides overlap and the inner corner folds over itself.
    nodes[0].point = Point3F(20, 60, 0);
    nodes[1].point = Point3F(40, 60, 0);
    nodes[2].point = Point3F(40, 70, 0);
    nodes[3].point = Point3F(20, 70, 0);
    for (RoadNode& node : nodes)
        node.width = 12.0f;
    DecalRoad* road = world.clientRoad(nodes);
    const Vector<RoadEdge>& edges = road->getEdges();
    std::uint32_t collapsed = 0;
    // Written as k + 1 < size so that an empty list ends the loop; size - 1 would wrap round for
    // an unsigned count.
    for (std::uint32_t k = 0; k + 1 < edges.size(); ++k)
    {
        // The inner side of a left turn is the first side.
        EXPECT_FALSE(samePoint(edges[k + 1].rightPoint, edges[k].rightPoint)) << k;
        collapsed += samePoint(edges[k + 1].leftPoint, edges[k].leftPoint) ? 1 : 0;
    }
    EXPECT_GT(collapsed, 0u);
    const std::uint32_t kept = road->getTriangleCount();

    DecalRoad::smDiscardAll = true;
    // The edges come first, because the geometry is clipped from them.
    road->regenerateEdges();
    road->rebuildGeometry();
    EXPECT_GT(road->getTriangleCount(), 0u);
    // Both bounds matter: the folded pieces are gone, but the rest of the road is still drawn.
    EXPECT_LT(road->getTriangleCount(), kept);
}

TEST(DecalRoad, SegmentsOffTheTerrainAreSkipped)
{
    RoadWorld world;
    // The terrain covers x and y from 0 to 128.
    world.flatTerrain("roadEdge", 10.0f);
    // Nodes beyond the terrain keep their own height, here the terrain's.
    std::vector<RoadNode> nodes = straightNodes(6, 100, 64, 8, 2);
    for (RoadNode& node : nodes)
        node.point.z = 10.0f;
    DecalRoad* road = world.clientRoad(nodes, nullptr, 2);
    // Edges are made for the whole road, x = 100 to 148, whether or not there is ground below;
    // only the clipping leaves parts out.
    ASSERT_EQ(road->getEdges().size(), 7u);
    ASSERT_GT(road->getTriangleCount(), 0u);
    EXPECT_LE(road->getWorldBox().maxExtents.x, 128.0f + 1e-3f);
    std::uint32_t onTerrain = 0;
    // Counts the segments that start on the terrain: those at x = 100, 108, 116 and 124. The last
    // of them runs to 132 and is cut at 128.
    for (std::uint32_t k = 0; k + 1 < road->getEdges().size(); ++k)
        onTerrain += road->getEdges()[k].center.x < 128.0f ? 1 : 0;
    // Two segments to a batch, rounded up: (4 + 1) / 2 = 2. Skipped segments leave no empty
    // batches behind.
    EXPECT_EQ(road->getBatches().size(), (onTerrain + 1) / 2);
    const auto* buffer = static_cast<test::RecordingVertexBuffer*>(road->getVertexBuffer().getPointer());
    ASSERT_NE(buffer, nullptr);
    for (std::uint32_t v = 0; v < road->getVertexCount(); ++v)
    {
        const float* f = reinterpret_cast<const float*>(buffer->bytes.data() + v * 56);
        // The coordinate is still measured from the road's start, so cutting at the terrain's edge
        // doesn't stretch or shift the texture: x = 120 has -4.
        EXPECT_NEAR(f[13], -(f[0] - 100.0f) / 5.0f, 1e-3f) << v;
    }

    // A road wholly off the terrain keeps what it had: here nothing.
    DecalRoad* away = world.clientRoad(straightNodes(2, 300, 300, 8, 2));
    // Three nodes give three edges even where there is no terrain.
    EXPECT_EQ(away->getEdges().size(), 3u);
    EXPECT_TRUE(away->getBatches().empty());
    EXPECT_EQ(away->getTriangleCount(), 0u);
}

TEST(DecalRoad, ClippedGeometryStopsAtTheLimitOfSixteenBitIndices)
{
    RoadWorld world;
    // Squares of 0.5 m under a road 80 m wide: far more than 65535 points.
    world.flatTerrain("roadHuge", 10.0f, Point3F(0, 0, 0), 512, 0.5f);
    // The strip is 200 m long and 80 m wide, 400 x 160 = 64000 squares of ground. The capture has
    // to be open before the road is made, as the client clips it on arrival.
    test::LogCapture log;
    DecalRoad* road = world.clientRoad(straightNodes(10, 20, 128, 20, 80), nullptr, 4);
    std::uint32_t warnings = 0;
    for (const test::LoggedLine& line : log.lines())
        warnings += line.text.find("DecalRoad::rebuildGeometry - the clipped road passes 65535") == 0 ? 1 : 0;
    // One warning for the road, not one for each segment left out.
    EXPECT_EQ(warnings, 1u);
    ASSERT_GT(road->getVertexCount(), 0u);
    EXPECT_LE(road->getVertexCount(), 65535u);
    ASSERT_FALSE(road->getBatches().empty());
    // The last batch must end at the last vertex kept, even though the work stopped early.
    EXPECT_EQ(road->getBatches()[road->getBatches().size() - 1].endVert + 1, road->getVertexCount());
}

namespace
{
/// Ground the road clips against that counts the segments asking for it.
class ClipCounter : public SceneObject
{
public:
    ClipCounter()
    {
        // The road clips against terrain, so the counter needs the terrain type to be asked at
        // all; the global bounds put it in the way of each segment's box.
        setTypeMask(TerrainObjectType);
        setGlobalBounds();
        EXPECT_TRUE(gClientSceneGraph->registerSceneObject(this));
    }
    // The scene keeps a pointer to the counter, so it is taken out before the counter goes. In the
    // test it is declared after the world and is therefore destroyed first.
    ~ClipCounter() override { gClientSceneGraph->unregisterSceneObject(this); }
    ClipCounter(const ClipCounter&) = delete;
    ClipCounter& operator=(const ClipCounter&) = delete;
    bool addToPolyList(std::int32_t, AbstractPolyList*, const Box3F&, const Sphere3F&) override
    {
        ++calls;
        // Adds no polygon, so counting leaves the clipping and its budget as they were.
        return false;
    }
    std::uint32_t calls = 0;
};
} // namespace

TEST(DecalRoad, WideShortSegmentsStopAtTheClipBudget)
{
    RoadWorld world;
    // 64 x 64 squares: a segment wider than the terrain is offered all 8192 triangles.
    world.flatTerrain("roadClipBudget", 10.0f);
    // A negative width turns the strip inside out: no segment keeps anything,
    // so the vertex limit never ends the work. The width changing faster than
    // the road moves makes hundreds of short segments; running diagonally,
    // each one's box covers the whole terrain.
    std::vector<RoadNode> nodes(2);
    nodes[0].point = Point3F(10, 10, 0);
    nodes[0].width = -4000;
    nodes[1].point = Point3F(110, 110, 0);
    nodes[1].width = -4400;
    DecalRoad* server = world.road(nodes);
    // Below 0 each sample becomes an edge, which gives the many short segments. It is set before
    // the ghost is made, so that it travels with the first update.
    server->mBreakAngle = -1.0f;
    // Has to be registered before the ghost exists, since the ghost clips its road while it is
    // being made.
    ClipCounter counter;
    test::LogCapture log;
    DecalRoad* road = world.ghost(server);
    // The check on the budget means something only if the road has more segments than the 128 it
    // pays for.
    ASSERT_GT(road->getEdges().size(), 200u);
    // Every segment clips the whole terrain until the budget is spent: 128
    // segments, each asking the counter once, instead of one per edge.
    constexpr std::uint32_t kPerSegment = 64 * 64 * 2;
    // 64 x 64 x 2 = 8192 triangles a segment, and 1048576 / 8192 = 128.
    EXPECT_EQ(counter.calls, DecalRoad::kMaxClipPolygons / kPerSegment);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "DecalRoad::rebuildGeometry - the road's segments clip more than 1048576 terrain "
                             "polygons; the segments from node 0 on are not drawn"));
    EXPECT_EQ(road->getTriangleCount(), 0u);
    EXPECT_TRUE(road->getBatches().empty());
}

// ---- Terrain changes ---------------------------------------------------------------------

TEST(DecalRoad, TerrainChangesReachBothSides)
{
    RoadWorld world;
    world.flatTerrain("roadTerrain", 10.0f);
    DecalRoad::smUpdateDelay = 0;
    DecalRoad* server = world.road(straightNodes(2, 20, 20, 10, 4));
    DecalRoad* client = world.ghost(server);
    server->clearDirtyBits(0xFFFFFFFFu);
    // A rebuild puts a new buffer in place, so comparing the pointer tells whether the geometry
    // was rebuilt.
    const GFXVertexBuffer* before = client->getVertexBuffer().getPointer();
    ASSERT_NE(before, nullptr);

    // Far from the road: the server still sends the flag; the client keeps
    // its rectangle and its geometry.
    TerrainBlock::smUpdateSignal.notify(TerrainBlock::HeightmapUpdate, world.serverTerrain(), Point2I(50, 50),
                                        Point2I(60, 60));
    TerrainBlock::smUpdateSignal.notify(TerrainBlock::HeightmapUpdate, world.clientTerrain(), Point2I(50, 50),
                                        Point2I(60, 60));
    Sim::advanceTime(0);
    // The server checks no distance and passes the change on; the client decides whether it
    // matters.
    EXPECT_EQ(server->getDirtyMask() & 0x1F0u, DecalRoad::TerrainChangedMask);
    // The signal counts in terrain squares, here of 2 m: 50 to 60 becomes 100 to 120 m. The road
    // covers only x = 20 to 40 and y = 18 to 22.
    EXPECT_FLOAT_EQ(client->getTerrainUpdateRect().minExtents.x, 100.0f);
    EXPECT_FLOAT_EQ(client->getTerrainUpdateRect().maxExtents.y, 120.0f);
    sendRoadUpdate(*server, *client, DecalRoad::TerrainChangedMask);
    EXPECT_EQ(client->getVertexBuffer().getPointer(), before);
    // The rectangle is kept after an update that rebuilt nothing, so a later change is added to
    // it.
    EXPECT_FLOAT_EQ(client->getTerrainUpdateRect().minExtents.x, 100.0f);

    // Over the road: merged into the rectangle, rebuilt, and the rectangle empties.
    TerrainBlock::smUpdateSignal.notify(TerrainBlock::HeightmapUpdate, world.clientTerrain(), Point2I(10, 9),
                                        Point2I(12, 11));
    // Square 10 is x = 20 m, so the merged rectangle now reaches from there to the earlier 120 and
    // touches the road.
    EXPECT_FLOAT_EQ(client->getTerrainUpdateRect().minExtents.x, 20.0f);
    sendRoadUpdate(*server, *client, DecalRoad::TerrainChangedMask);
    EXPECT_NE(client->getVertexBuffer().getPointer(), before);
    // An empty rectangle is stored inside out, its minimum above its maximum, so the next change
    // can be merged without a special case.
    EXPECT_GT(client->getTerrainUpdateRect().minExtents.x, client->getTerrainUpdateRect().maxExtents.x);
}

TEST(DecalRoad, OnlyTheTerrainFlagWithAnEmptyRectangleRebuildsNothing)
{
    RoadWorld world;
    world.flatTerrain("roadTerrainEmpty", 10.0f);
    DecalRoad* server = world.road(straightNodes(2, 20, 20, 10, 4));
    DecalRoad* client = world.ghost(server);
    const GFXVertexBuffer* before = client->getVertexBuffer().getPointer();
    // The flag alone says only that some terrain changed. Without a rectangle from the client's
    // own terrain there is nothing to compare with the road.
    sendRoadUpdate(*server, *client, DecalRoad::TerrainChangedMask);
    EXPECT_EQ(client->getVertexBuffer().getPointer(), before);
    sendRoadUpdate(*server, *client, DecalRoad::ReClipMask);
    // The re-clip flag rebuilds without looking at the rectangle.
    EXPECT_NE(client->getVertexBuffer().getPointer(), before);
}

// ---- The ghost update's own checks --------------------------------------------------------

TEST(DecalRoad, AMissingMaterialIsLoggedAndTheOldInstanceStays)
{
    RoadWorld world;
    world.flatTerrain("roadMaterial", 10.0f);
    world.material("roadMaterialA");
    DecalRoad* server = world.road(straightNodes(1, 20, 20, 10, 4), "roadMaterialA");
    DecalRoad* client = world.ghost(server);
    BaseMatInstance* instance = client->getMaterialInstance();
    ASSERT_NE(instance, nullptr);

    server->mMaterial = "roadMaterialMissing";
    {
        test::LogCapture log;
        // The name is sent with the road's other settings and looked up by the client, which may
        // lack a material the server names.
        sendRoadUpdate(*server, *client, DecalRoad::DecalRoadMask);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Normal,
                         "DecalRoad::unpackUpdate, failed to find Material of name roadMaterialMissing!"));
    }
    EXPECT_EQ(client->getMaterialInstance(), instance);
    // The same name again: no lookup and no line, the numbers still read.
    server->mBreakAngle = 7.0f;
    {
        test::LogCapture log;
        sendRoadUpdate(*server, *client, DecalRoad::DecalRoadMask);
        // The client remembers the name that failed, so repeated updates don't fill the log.
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(client->mBreakAngle, 7.0f);
}

TEST(DecalRoad, DividingValuesFromTheWireAreRaised)
{
    RoadWorld world;
    DecalRoad* server = world.road({});
    DecalRoad* client = world.ghost(server);
    struct Case
    {
        std::int32_t segments;
        float length;
        std::int32_t segmentsSeen;
        float lengthSeen;
    };
    // A number that is not finite spoils the whole update, which changes nothing.
    const Case cases[] = {{0, 0.0f, 1, 0.1f},
                          {-4, 0.05f, 1, 0.1f},
                          {12, 2.5f, 12, 2.5f},
                          {3, std::numeric_limits<float>::quiet_NaN(), 12, 2.5f}};
    for (const Case& c : cases)
    {
        // Written straight to the members, past the clamps of the field setters, so that the raw
        // values reach the client.
        server->mSegmentsPerBatch = c.segments;
        server->mTextureLength = c.length;
        sendRoadUpdate(*server, *client, DecalRoad::DecalRoadMask, std::isfinite(c.length));
        EXPECT_EQ(client->mSegmentsPerBatch, c.segmentsSeen) << c.segments;
        EXPECT_FLOAT_EQ(client->mTextureLength, c.lengthSeen) << c.segments;
    }
}

TEST(DecalRoad, ANodeCountPastTheUpdateIsRefused)
{
    RoadWorld world;
    DecalRoad* server = world.road(straightNodes(3, 0, 0, 5, 2));
    DecalRoad* client = world.ghost(server);
    std::vector<std::uint8_t> bytes(256);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server->packUpdate(nullptr, DecalRoad::NodeMask, &out);
    // Cut the update inside its nodes: the ghost keeps what it had.
    BitStream in(bytes.data(), std::int32_t(out.getPosition()) - 20);
    test::LogCapture log;
    client->unpackUpdate(nullptr, &in);
    // The count of 4 is read intact, then found too large for the bytes that remain; it is refused
    // before the old nodes are given up.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "DecalRoad::unpackUpdate - 4 nodes are more than the update holds"));
    // The four nodes are those the client got when it was made.
    EXPECT_EQ(client->getNodeCount(), 4u);
}

TEST(DecalRoad, SamplingAndEdgesStayBounded)
{
    RoadWorld world;
    // Outside a scene: no terrain to ask, only the spline's own cost.
    DecalRoad road;
    // Three nodes 200 km apart: a spline of this length would yield far more samples than a road
    // may have edges.
    for (const RoadNode& node : straightNodes(2, 0, 0, 200000, 4))
        (void)road.appendNode(node.point, node.width);
    // A break angle below 0 makes every sample an edge.
    road.mBreakAngle = -1.0f;
    test::LogCapture log;
    road.regenerateEdges();
    // With each sample an edge, the list stops exactly at the limit of 65536.
    EXPECT_EQ(road.getEdges().size(), DecalRoad::kMaxEdges);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "DecalRoad::regenerateEdges - the road bends into more "
                             "than 65536 edges; the rest of it from node 0 on is left out"));
    // No bend reaches 400 degrees, so only the nodes themselves become edges, three in all.
    road.mBreakAngle = 400.0f;
    road.regenerateEdges();
    EXPECT_EQ(road.getEdges().size(), 3u);
}

TEST(DecalRoad, ExportsCheckTheEngineFirst)
{
    RoadWorld world;
    // The exported functions are looked up by name, as a caller outside the engine would find
    // them; the signature given here must match, since nothing checks it.
    const auto create = test::exportedFunction<DecalRoad* (*)()>("fnDecalRoad_create");
    const auto createEvent = test::exportedFunction<DecalRoadNodeEvent* (*)()>("fnDecalRoadNodeEvent_create");
    const auto type = test::exportedFunction<const EngineTypeInfo* (*)()>("fnDecalRoad_staticGetType");
    const auto eventType =
        test::exportedFunction<const EngineTypeInfo* (*)()>("fnDecalRoadNodeEvent_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createEvent, nullptr);
    EXPECT_EQ(type(), DecalRoad::staticGetType());
    EXPECT_EQ(eventType(), DecalRoadNodeEvent::staticGetType());
    const test::MethodExport<void(DecalRoad*)> regenerate("fnDecalRoad_regenerate");
    const test::MethodExport<void(DecalRoad*)> postApply("fnDecalRoad_postApply");
    ASSERT_TRUE(regenerate);
    ASSERT_TRUE(postApply);

    DecalRoad* road = create();
    ASSERT_NE(road, nullptr);
    world.made.emplace_back(road);
    // Starts from a clean mask, so any bit set below would show that a call had reached the road.
    road->clearDirtyBits(0xFFFFFFFFu);
    {
        test::LogCapture log;
        regenerate(road);
        postApply(road);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling DecalRoad::regenerate"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling DecalRoad::postApply"));
    }
    // Both calls log and return before touching the object.
    EXPECT_EQ(road->getDirtyMask(), 0u);
    DecalRoadNodeEvent* event = createEvent();
    ASSERT_NE(event, nullptr);
    // The event is reference counted; the caller gives back its reference instead of deleting the
    // object.
    event->release();
}

TEST(DecalRoad, APrefabRefusesIt)
{
    RoadWorld world;
    DecalRoad road;
    test::LogCapture log;
    // The road's type alone decides; it was never added to the simulation.
    EXPECT_FALSE(Prefab::isValidChild(&road));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "DecalRoad objects are not valid within a Prefab"));
}

TEST(DecalRoad, ContainsPointTestsTheStripInXAndY)
{
    RoadWorld world;
    world.flatTerrain("roadContains", 10.0f);
    DecalRoad* road = world.road(straightNodes(2, 20, 64, 10, 4));
    struct Case
    {
        Point3F point;
        bool inside;
        std::int32_t node;
    };
    // The strip covers x = 20 to 40 and y = 62 to 66, with nodes at x = 20, 30 and 40. The second
    // point lies 500 m up and still counts, as height is ignored. The third is 1 m beside the road
    // and the fourth 5 m past its end. The node reported is the one that starts the segment.
    const Case cases[] = {{{25, 64, 0}, true, 0},
                          {{35, 65.5f, 500}, true, 1},
                          {{30, 67, 10}, false, -1},
                          {{45, 64, 10}, false, -1}};
    for (const Case& c : cases)
    {
        std::int32_t node = -1;
        EXPECT_EQ(road->containsPoint(c.point, &node), c.inside) << c.point.x;
        // A miss leaves the caller's value alone, here the -1 set before the call.
        EXPECT_EQ(node, c.node) << c.point.x;
        // The node argument may be left out when only the answer is wanted.
        EXPECT_EQ(road->containsPoint(c.point), c.inside);
    }
    DecalRoad* single = world.road(straightNodes(0, 20, 64, 10, 4));
    // One node spans no strip, so even the node's own position is outside.
    EXPECT_FALSE(single->containsPoint(Point3F(20, 64, 0)));
}
