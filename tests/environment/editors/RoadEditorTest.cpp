// The decal road editor driven by 3D mouse events from a fixed top camera
// over a flat terrain: the modes, road creation and deletion, drags, undo,
// the script methods and the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simSet.h"
#include "environment/editors/guiRoadEditorCtrl.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "roadEditorWorld.h"
#include "support/logCapture.h"

namespace
{
using roaded::RoadEditorWorld;

// Fixture that gives each test its own world and an editor already drawn once, so its camera is
// known. The mouse helpers take ground coordinates and turn them into pixel events through
// mouseAt. A test drives the editor with them, then checks the road, the selection, the mode and
// the undo list.
class RoadEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both callbacks append to a global instead of overwriting it, so a test can check how
        // often and in which order they ran. They are defined before the editor is made, so calls
        // during its creation are caught too.
        Con::evaluateText("function ReEd217::paletteSync(%this, %mode) { $re217Palette = $re217Palette @ %mode @ \";\"; }"
                          "function ReEd217::onRoadSelected(%this, %road) { $re217Selected = $re217Selected @ \"[\" @ %road @ \"]\"; }");
        editor = world.editor<GuiRoadEditorCtrl>("GuiRoadEditorCtrl", "ReEd217");
        // A fatal failure here makes gtest skip the test body, so the tests can use editor without
        // checking it for null.
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(world.connected);
    }
    void TearDown() override
    {
        // Console variables are global and would outlast the test. Since the callbacks append, a
        // leftover value would show up in front of the next test's text.
        for (const char* name : {"$re217Palette", "$re217Selected", "$re217Result"})
            Con::removeVariable(name);
    }

    void down(float x, float y, std::uint8_t clicks = 1)
    {
        editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, x, y, clicks));
    }
    void up(float x, float y) { editor->on3DMouseUp(RoadEditorWorld::mouseAt(editor, x, y)); }
    void move(float x, float y) { editor->on3DMouseMove(RoadEditorWorld::mouseAt(editor, x, y)); }
    void drag(float x, float y) { editor->on3DMouseDragged(RoadEditorWorld::mouseAt(editor, x, y)); }
    // Returns whether the editor took the key; false means it passed the key on.
    bool pressReturn()
    {
        GuiInputEvent key;
        key.keyCode = 3;
        return editor->onKeyDown(key);
    }
    std::uint32_t roadCount() const { return DecalRoad::getServerSet()->size(); }
    std::string undoName(std::int32_t index) const
    {
        // getUndoName may give null, from which a std::string must not be built, so null becomes
        // "".
        const char* name = world.undo()->getUndoName(index);
        return name ? name : "";
    }
    /// A road laid by clicks at the points (x, y), ended with Return.
    DecalRoad* layRoad(const std::vector<Point2F>& points)
    {
        // Needs at least two points: after a single click Return deletes the road itself, and the
        // returned pointer would dangle.
        editor->setMode(editor->mAddRoadMode);
        for (const Point2F& p : points)
        {
            // The move comes first because the last node follows the mouse: it brings that node to
            // p before the click fixes it and adds the next one. With three points the count goes
            // 2, 3, 4, and Return drops the trailing node, leaving 3.
            move(p.x, p.y);
            down(p.x, p.y);
            up(p.x, p.y);
        }
        // Read before Return, while the road is still certain to be the selected one.
        DecalRoad* road = editor->getSelectedRoad();
        EXPECT_TRUE(pressReturn());
        return road;
    }

    RoadEditorWorld world;
    // Not owned here: the world keeps the editor in its list of made objects. It dangles once a
    // test deletes the editor.
    GuiRoadEditorCtrl* editor = nullptr;
};

TEST_F(RoadEditor, ADoubleClickInSelectModeOnlyAsksForTheAddRoadPalette)
{
    down(5.0f, 5.0f, 2);
    // The exact match shows a single call: a second one would have appended another entry.
    EXPECT_EQ(Con::getVariableText("$re217Palette"), std::string("RoadEditorAddRoadMode;"));
    EXPECT_EQ(std::string(editor->getMode().c_str()), "RoadEditorAddRoadMode");
    EXPECT_EQ(roadCount(), 0u);
    EXPECT_EQ(editor->getSelectedRoad(), nullptr);
    // Empty because onRoadSelected never ran; even a call without a road would have left "[]".
    EXPECT_EQ(Con::getVariableText("$re217Selected"), std::string(""));
}

TEST_F(RoadEditor, AClickLaysARoadWhoseLastNodeFollowsTheMouseUntilReturnDeletesIt)
{
    editor->setMode(editor->mAddRoadMode);
    down(5.0f, 5.0f);
    ASSERT_EQ(roadCount(), 1u);
    DecalRoad* road = editor->getSelectedRoad();
    ASSERT_NE(road, nullptr);
    // One click gives two nodes at the same spot: node 0 stays, and node 1 is the one that will
    // follow the mouse.
    ASSERT_EQ(road->getNodeCount(), 2u);
    EXPECT_EQ(road->getNodePosition(0), road->getNodePosition(1));
    // The tolerance is needed because mouseAt cuts the projected position down to a whole pixel,
    // so the picked point lies slightly off the requested one.
    EXPECT_NEAR(road->getNodePosition(0).x, 5.0f, 0.1f);
    EXPECT_NEAR(road->getNodePosition(0).y, 5.0f, 0.1f);
    EXPECT_FLOAT_EQ(road->getNodeWidth(1), 10.0f);
    EXPECT_EQ(std::string(road->mMaterial.c_str()), "DefaultDecalRoadMaterial");
    EXPECT_EQ(editor->getSelectedNode(), 1);
    EXPECT_EQ(std::string(editor->getMode().c_str()), "RoadEditorAddNodeMode");
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(road->getGroup(), Sim::lookupObject("MissionGroup"));
    ASSERT_EQ(world.undo()->getUndoCount(), 1u);
    EXPECT_EQ(undoName(0), "Create Road");

    move(12.0f, 5.0f);
    EXPECT_NEAR(road->getNodePosition(1).x, 12.0f, 0.25f);
    EXPECT_NEAR(road->getNodePosition(0).x, 5.0f, 0.1f);
    // Following the mouse marks the editor dirty but records no action of its own; the creation is
    // still the only one.
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
    EXPECT_TRUE(editor->isDirty());

    // SimObjectPtr turns null when its object is deleted, which makes the deletion visible. The
    // raw pointer must not be used after Return.
    const SimObjectPtr<DecalRoad> gone(road);
    // Dropping the trailing node would leave a single node, so the whole road goes, and the action
    // is named for the road, not for a node.
    EXPECT_TRUE(pressReturn());
    EXPECT_EQ(gone.getPointer(), nullptr);
    EXPECT_EQ(roadCount(), 0u);
    ASSERT_EQ(world.undo()->getUndoCount(), 2u);
    EXPECT_EQ(undoName(1), "Deleted Road");
    EXPECT_EQ(std::string(editor->getMode().c_str()), "RoadEditorAddRoadMode");
    // Other keys, and Return outside add-node mode, pass on.
    EXPECT_FALSE(pressReturn());
}

TEST_F(RoadEditor, ClicksOnTheEndNodesPrependAndAppend)
{
    DecalRoad* road = layRoad({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->getNodeCount(), 3u);
    editor->setMode(editor->mAddNodeMode);
    editor->setSelectedRoad(road);
    // On node 0: a node goes in front and later clicks go in front too.
    down(0.0f, 0.0f);
    // Index 0 means that new nodes go in at the front.
    EXPECT_EQ(editor->getAddNodeIndex(), 0);
    EXPECT_EQ(road->getNodeCount(), 4u);
    up(0.0f, 0.0f);
    move(-10.0f, 0.0f);
    EXPECT_NEAR(road->getNodePosition(0).x, -10.0f, 0.1f);
    EXPECT_EQ(undoName(std::int32_t(world.undo()->getUndoCount()) - 1), "Add Node");
    // Deleting the last node of the road leaves the selection on the new last.
    editor->setMode(editor->mRemovePointMode);
    // The nodes now lie at -10, 0, 10 and 20, so this click hits node 3. With it gone the last
    // index is 2, which the selection moves to.
    down(20.0f, 0.0f);
    EXPECT_EQ(road->getNodeCount(), 3u);
    EXPECT_EQ(editor->getSelectedNode(), 2);
    EXPECT_EQ(undoName(std::int32_t(world.undo()->getUndoCount()) - 1), "Delete Node");
}

TEST_F(RoadEditor, AScaleDragRecordsOneModifyNodePerPressAndUndoSwapsTheWholeRoadBack)
{
    DecalRoad* road = layRoad({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    const Vector<RoadNode> before = road->getNodes();
    // Laying the road has already recorded actions, so the checks below count from here.
    const std::uint32_t actions = world.undo()->getUndoCount();
    editor->setMode(editor->mScaleMode);
    down(10.0f, 0.0f);
    ASSERT_EQ(editor->getSelectedNode(), 1);
    // Three drags within one press, to show that the action belongs to the press and not to each
    // drag.
    for (float x : {11.0f, 12.0f, 13.0f})
        drag(x, 0.0f);
    up(13.0f, 0.0f);
    EXPECT_GT(road->getNodeWidth(1), 10.0f);
    EXPECT_EQ(world.undo()->getUndoCount(), actions + 1);
    EXPECT_EQ(undoName(std::int32_t(actions)), "Modify Node");
    // A second press is a second action; a drag to the left may go below 0.
    editor->setNodeWidth(1.0f);
    down(10.0f, 0.0f);
    // The expected width is measured from this pixel, so the press and its first drag are both
    // made here, before the drag that moves.
    const Editor3DMouseEvent start = RoadEditorWorld::mouseAt(editor, 10.0f, 0.0f);
    drag(10.0f, 0.0f);
    const Editor3DMouseEvent left = RoadEditorWorld::mouseAt(editor, 5.0f, 0.0f);
    editor->on3DMouseDragged(left);
    up(5.0f, 0.0f);
    Point3F startPoint;
    ASSERT_TRUE(editor->pickTerrain(start, 10000.0f, startPoint));
    // The distance from the eye to the ground, times the pixels moved, divided by the screen
    // scale, turns the mouse movement into a world length. The shift is negative, as x = 5 lies
    // left of x = 10, and the 1.0 added is the width set before the press.
    const float expected = (left.pos - startPoint).length() * float(left.mousePoint.x - start.mousePoint.x) /
                               editor->getWorldToScreenScale().y +
                           1.0f;
    // Makes sure the numbers really reach the case below 0; otherwise the next check would not
    // cover it.
    EXPECT_LT(expected, 0.0f);
    EXPECT_NEAR(road->getNodeWidth(1), expected, 1e-3f * std::abs(expected));
    EXPECT_EQ(world.undo()->getUndoCount(), actions + 2);

    const Vector<RoadNode> after = road->getNodes();
    // These fields are changed directly on the road, outside the editor, so no action records the
    // change. They show that an undo exchanges the whole road state, not just the node widths.
    road->mMaterial = "OtherRoadMat";
    road->mBreakAngle = 7.0f;
    road->mSegmentsPerBatch = 3;
    road->mTextureLength = 9.0f;
    // Each undo puts back the state its action holds and keeps the current one in exchange. The
    // first undo therefore stores "OtherRoadMat" with the other changed fields in the second
    // action, and the second redo below brings them back.
    world.undo()->undo();
    world.undo()->undo();
    ASSERT_EQ(road->getNodeCount(), before.size());
    for (std::uint32_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(road->getNodeWidth(i), before[i].width) << i;
    EXPECT_EQ(std::string(road->mMaterial.c_str()), "DefaultDecalRoadMaterial");
    EXPECT_FLOAT_EQ(road->mBreakAngle, 3.0f);
    EXPECT_EQ(road->mSegmentsPerBatch, 10);
    EXPECT_FLOAT_EQ(road->mTextureLength, 5.0f);
    EXPECT_EQ(editor->getSelectedRoad(), road);
    // Undo keeps the road selected but drops the node selection.
    EXPECT_EQ(editor->getSelectedNode(), -1);
    world.undo()->redo();
    world.undo()->redo();
    EXPECT_FLOAT_EQ(road->getNodeWidth(1), after[1].width);
    EXPECT_EQ(std::string(road->mMaterial.c_str()), "OtherRoadMat");
    EXPECT_FLOAT_EQ(road->mBreakAngle, 7.0f);
    EXPECT_EQ(road->mSegmentsPerBatch, 3);
    EXPECT_FLOAT_EQ(road->mTextureLength, 9.0f);
}

TEST_F(RoadEditor, AMoveDragMovesTheNodeAndItsUndoOutlivesTheEditor)
{
    DecalRoad* road = layRoad({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    editor->setMode(editor->mMoveMode);
    down(10.0f, 0.0f);
    drag(10.0f, 8.0f);
    up(10.0f, 8.0f);
    EXPECT_NEAR(road->getNodePosition(1).y, 8.0f, 0.25f);
    EXPECT_FLOAT_EQ(road->getNodeWidth(1), 10.0f);
    // From here on editor dangles and must not be used. The undo has to reach the road without it.
    editor->deleteObject();
    world.undo()->undo();
    EXPECT_NEAR(road->getNodePosition(1).y, 0.0f, 0.25f);
}

TEST_F(RoadEditor, InsertPointAveragesTheSegmentsWidthsAndHoverFindsTheNodeUnderTheMouse)
{
    DecalRoad* road = layRoad({{-20.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    // The click at x = -10 falls between nodes 0 and 1, so the new node should get (4 + 8) / 2 =
    // 6. Different widths tell the average apart from a copy of either neighbour.
    road->setNodeWidth(0, 4.0f);
    road->setNodeWidth(1, 8.0f);
    editor->setSelectedRoad(road);
    editor->setMode(editor->mInsertPointMode);
    down(-10.0f, 0.0f);
    up(-10.0f, 0.0f);
    ASSERT_EQ(road->getNodeCount(), 4u);
    EXPECT_FLOAT_EQ(road->getNodeWidth(1), 6.0f);
    EXPECT_NEAR(road->getNodePosition(1).x, -10.0f, 0.25f);
    // The new node takes index 1 and the old node 1 at x = 0 becomes node 2, the index the hover
    // check below expects.
    EXPECT_EQ(editor->getSelectedNode(), 1);
    EXPECT_EQ(undoName(std::int32_t(world.undo()->getUndoCount()) - 1), "Insert Node");

    editor->setMode(editor->mSelectMode);
    // On node 2's square, then on the road between squares.
    move(0.2f, 0.0f);
    EXPECT_EQ(editor->getHoverRoad(), road);
    EXPECT_EQ(editor->getHoverNode(), 2);
    // x = 8 lies between node 2 at 0 and node 3 at 20: on the road, but on no square.
    move(8.0f, 0.0f);
    EXPECT_EQ(editor->getHoverRoad(), road);
    EXPECT_EQ(editor->getHoverNode(), -1);
    move(40.0f, 30.0f);
    EXPECT_EQ(editor->getHoverRoad(), nullptr);
    // Leaving the screen returns to select mode with no node selected.
    editor->setMode(editor->mMoveMode);
    editor->onSleep();
    EXPECT_EQ(std::string(editor->getMode().c_str()), "RoadEditorSelectMode");
    EXPECT_EQ(editor->getSelectedNode(), -1);
    EXPECT_EQ(editor->getSelectedRoad(), road);
}

TEST_F(RoadEditor, WithoutAnUndoManagerTheRoadIsMadeAndKept)
{
    // The world creates the manager, so it is removed only now. After this world.undo() gives null
    // and undoName can't be used in this test.
    world.undo()->deleteObject();
    test::LogCapture log;
    Con::evaluateText("$re217Created = 0; function ReEd217::onRoadCreation(%this) { $re217Created++; }");
    editor->setMode(editor->mAddRoadMode);
    down(5.0f, 5.0f);
    EXPECT_TRUE(log.contains("GuiRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!"));
    ASSERT_EQ(roadCount(), 1u);
    // Nothing recorded, nothing announced.
    EXPECT_EQ(RoadEditorWorld::eval("$re217Created"), "0");
    DecalRoad* road = editor->getSelectedRoad();
    // Return logs the very same text as the click, so the first message must go or the next check
    // would pass on it.
    log.clear();
    EXPECT_TRUE(pressReturn());
    EXPECT_TRUE(log.contains("GuiRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!"));
    // With a manager, Return after one click deletes the road; without one, the road and its
    // selection stay.
    EXPECT_EQ(roadCount(), 1u);
    EXPECT_EQ(editor->getSelectedRoad(), road);
}

TEST_F(RoadEditor, BadInputChangesNothing)
{
    // An unknown mode makes clicks do nothing.
    Con::evaluateText("ReEd217.setMode(\"NoSuchMode\");");
    // The mode is stored as given, without a check against the known names.
    EXPECT_EQ(RoadEditorWorld::eval("ReEd217.getMode()"), "NoSuchMode");
    down(5.0f, 5.0f);
    EXPECT_EQ(roadCount(), 0u);
    // A ray off the terrain changes nothing.
    editor->setMode(editor->mAddRoadMode);
    down(200.0f, 5.0f);
    EXPECT_EQ(roadCount(), 0u);
    // A name that is no road leaves the selection; "" clears it.
    DecalRoad* road = layRoad({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    Con::evaluateFormatted("ReEd217.setSelectedRoad(%u);", road->getId());
    // One name belongs to an object that is not a road, the other to no object at all; both must
    // leave the selection alone.
    Con::evaluateText("ReEd217.setSelectedRoad(MissionGroup); ReEd217.setSelectedRoad(\"noSuchRoad217\");");
    EXPECT_EQ(RoadEditorWorld::eval("ReEd217.getSelectedRoad()"), std::to_string(road->getId()));
    Con::evaluateText("ReEd217.setSelectedRoad(\"\");");
    // Without a selected road the script methods answer with zeros.
    EXPECT_EQ(RoadEditorWorld::eval("ReEd217.getSelectedRoad()"), "0");
    EXPECT_EQ(RoadEditorWorld::eval("ReEd217.getNodeWidth()"), "0");
    EXPECT_EQ(RoadEditorWorld::eval("ReEd217.getNodePosition()"), "0 0 0");
}

TEST_F(RoadEditor, NodeSquaresAreColouredByRoleAndClippedToTheView)
{
    // Laid inside the view first, as the clicks have to hit the terrain; node 3 is moved out
    // afterwards.
    DecalRoad* road = layRoad({{-10.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 0.0f}, {40.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->getNodeCount(), 4u);
    // Node 3 goes past the right edge of the view.
    road->setNodePosition(3, Point3F(90.0f, 0.0f, 0.0f));
    editor->setSelectedRoad(road);
    // Selecting node 1 puts blue between the green squares of nodes 0 and 2. Neighbouring squares
    // of one colour would merge into a single run below.
    editor->setSelectedNode(1);
    world.roads.device.draws.clear();
    editor->drawOverlay(Point2I(0, 0), RectI(0, 0, 800, 600));
    // The squares may still sit in a batch; without the flush the device would not have seen them
    // all.
    GFXDevice::get()->getDrawHelper()->flushBatch();
    // The squares' colours in drawing order, runs of one colour counted once,
    // and the centre of each run.
    std::vector<ColorI> colours;
    std::vector<Point3F> centres;
    for (const auto& draw : world.roads.device.draws)
    {
        const std::uint32_t count = drawn::vertexCount(draw);
        // A square is a strip of four corners or, batched, two triangles;
        // either way its opposite corners come first and last.
        const std::uint32_t stride = draw.type == GFXTriangleStrip ? 4 : 6;
        for (std::uint32_t i = 0; i + stride <= count; i += stride)
        {
            const drawn::Vertex corner = drawn::vertexOf(draw, i);
            const drawn::Vertex opposite = drawn::vertexOf(draw, i + stride - 1);
            // A new entry starts only when the colour changes, so the centre kept is that of the
            // first square in each run.
            if (colours.empty() || colours.back() != corner.color)
            {
                colours.push_back(corner.color);
                centres.push_back((corner.p + opposite.p) * 0.5f);
            }
        }
    }
    // Three runs for four nodes: had node 3 been drawn, its red would have made a fourth.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_TRUE(drawn::sameColor(colours[0], ColorI(0, 255, 0, 255)));
    EXPECT_TRUE(drawn::sameColor(colours[1], ColorI(0, 0, 255, 255)));
    EXPECT_TRUE(drawn::sameColor(colours[2], ColorI(0, 255, 0, 255)));
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        Point3F screen;
        (void)editor->project(road->getNodePosition(i), &screen);
        // The projection is cut to whole pixels here, and the tolerance of 1.5 pixels leaves room
        // for rounding in the drawn corners.
        EXPECT_NEAR(centres[i].x, float(std::int32_t(screen.x)), 1.5f) << i;
        EXPECT_NEAR(centres[i].y, float(std::int32_t(screen.y)), 1.5f) << i;
    }
    // The last node is red once it is inside the view.
    road->setNodePosition(3, Point3F(20.0f, 0.0f, 0.0f));
    world.roads.device.draws.clear();
    editor->drawOverlay(Point2I(0, 0), RectI(0, 0, 800, 600));
    GFXDevice::get()->getDrawHelper()->flushBatch();
    // Only the presence of red matters here, so each vertex is checked without grouping into
    // squares.
    bool red = false;
    for (const auto& draw : world.roads.device.draws)
        for (std::uint32_t i = 0; i < drawn::vertexCount(draw); ++i)
            red = red || drawn::sameColor(drawn::vertexOf(draw, i).color, ColorI(255, 0, 0, 255));
    EXPECT_TRUE(red);
}

TEST_F(RoadEditor, TheSplineDrawsThroughTheEdgeCentresAndTheWireframeInGrey)
{
    DecalRoad* road = layRoad({{-10.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    editor->setSelectedRoad(road);
    world.roads.device.draws.clear();
    editor->renderScene(RectI(0, 0, 800, 600));
    const std::uint32_t edges = road->getEdges().size();
    // Guards the edges - 1 below: the count is unsigned, and a strip needs at least two points.
    ASSERT_GT(edges, 1u);
    ASSERT_EQ(world.roads.device.draws.size(), 4u);
    EXPECT_EQ(world.roads.device.draws[0].type, GFXLineStrip);
    // A strip through n points has n - 1 lines, while the wireframe list at the end has one line
    // per edge: 5 edges would give 4 and 5.
    EXPECT_EQ(world.roads.device.draws[0].primitiveCount, edges - 1);
    EXPECT_EQ(world.roads.device.draws[0].vertices[0].color[1], 255);
    EXPECT_EQ(world.roads.device.draws[1].type, GFXLineStrip);
    EXPECT_EQ(world.roads.device.draws[1].vertices[0].color[0], 100);
    EXPECT_EQ(world.roads.device.draws[3].type, GFXLineList);
    EXPECT_EQ(world.roads.device.draws[3].primitiveCount, edges);
}
} // namespace
