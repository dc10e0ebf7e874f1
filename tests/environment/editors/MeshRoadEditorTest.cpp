// The mesh road editor driven by 3D mouse events from a fixed top camera
// over a ground plane: road creation and deletion, the node edits of each
// mode, shift-drags, undo, the script methods and the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simSet.h"
#include "environment/editors/guiMeshRoadEditorCtrl.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "roadEditorWorld.h"
#include "support/logCapture.h"

namespace
{
using roaded::RoadEditorWorld;

// Feeds synthetic 3D mouse events to a real GuiMeshRoadEditorCtrl and checks the road nodes, undo
// actions, script callbacks and draw calls that come out. Helpers turn a ground point (x, y) into
// an event for the editor. The script callbacks append their argument to global variables, so a
// test can read how often and in what order the editor announced something. Most tests lay a road
// with clicks, select it again, set a mode and then click on one of its nodes. The tests at the
// end that don't use this fixture set up what they need themselves, with terrain in place of the
// ground plane.
class MeshRoadEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks append instead of overwriting: two announcements of node 1 read "[1][1]",
        // and a deselection reads "[]", so a missing or doubled call shows up in the comparison.
        Con::evaluateText(
            "function MrEd217::paletteSync(%this, %mode) { $mr217Palette = $mr217Palette @ %mode @ \";\"; }"
            "function MrEd217::onRoadSelected(%this, %road) { $mr217Road = $mr217Road @ \"[\" @ %road @ \"]\"; }"
            "function MrEd217::onNodeSelected(%this, %node) { $mr217Node = $mr217Node @ \"[\" @ %node @ \"]\"; }");
        world.groundPlane();
        editor = world.editor<GuiMeshRoadEditorCtrl>("GuiMeshRoadEditorCtrl", "MrEd217");
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests use editor
        // without checking it again.
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(world.connected);
    }
    // Runs before the fixture's members are destroyed, so the script engine inside world is still
    // there to remove the variables from.
    void TearDown() override
    {
        for (const char* name : {"$mr217Palette", "$mr217Road", "$mr217Node", "$re217Result"})
            Con::removeVariable(name);
    }

    // clicks is the click count carried by the event; 2 stands for a double click, which the
    // add-road mode treats differently from a single one.
    void down(float x, float y, std::uint8_t clicks = 1)
    {
        editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, x, y, clicks));
    }
    void up(float x, float y) { editor->on3DMouseUp(RoadEditorWorld::mouseAt(editor, x, y)); }
    void move(float x, float y) { editor->on3DMouseMove(RoadEditorWorld::mouseAt(editor, x, y)); }
    // The event is built like that of any other mouse call, then given its modifier; 0 is a plain
    // drag, ShiftBits the drag that copies an end node.
    void drag(float x, float y, std::uint8_t modifier = 0)
    {
        Editor3DMouseEvent event = RoadEditorWorld::mouseAt(editor, x, y);
        event.modifier = modifier;
        editor->on3DMouseDragged(event);
    }
    // The result tells whether the editor took the key: true while a road is being laid, false
    // when there is nothing to end.
    bool pressReturn() { return RoadEditorWorld::pressReturn(editor); }
    static std::string text(const char* variable) { return Con::getVariableText(variable); }
    // Empties the logs in the middle of a test, so that the next comparison sees just the calls
    // made after this point. A new log variable has to be added here and in TearDown().
    static void clearLogs()
    {
        for (const char* name : {"$mr217Palette", "$mr217Road", "$mr217Node"})
            Con::setVariable(name, "");
    }
    std::uint32_t roadCount() const { return MeshRoad::getServerSet()->size(); }
    std::string lastUndo() const { return world.lastUndo(); }
    /// A road laid by clicks at the points (x, y), ended with Return.
    MeshRoad* layRoad(const std::vector<Point2F>& points)
    {
        // The first click makes two nodes and the second of them trails the cursor until Return.
        // The finished road has one node per point: four points give getNodeCount() == 4.
        editor->setMode(editor->mAddRoadMode);
        for (const Point2F& p : points)
        {
            // The trailing node follows mouse moves, so the cursor is brought to the point before
            // the button goes down, as with a real mouse.
            move(p.x, p.y);
            down(p.x, p.y);
            up(p.x, p.y);
        }
        // Read while the road being laid is still the selected one. Callers that need a selection
        // select the returned road themselves.
        MeshRoad* road = editor->getSelectedRoad();
        EXPECT_TRUE(pressReturn());
        // Leaves the add mode, so that a later click of the test doesn't lay another node by
        // accident.
        editor->setMode(editor->mSelectMode);
        return road;
    }

    RoadEditorWorld world;
    // A plain pointer that the fixture doesn't delete. After a test calls editor->deleteObject()
    // neither it nor the helpers above may be used.
    GuiMeshRoadEditorCtrl* editor = nullptr;
};

TEST_F(MeshRoadEditor, AnAddRoadClickMakesTwoRaisedCoincidentNodesAndADoubleClickAsksForThePalette)
{
    // A double click in this mode only reports the mode name to paletteSync; the road count stays
    // at 0.
    down(5.0f, 5.0f, 2);
    EXPECT_EQ(text("$mr217Palette"), "MeshRoadEditorAddRoadMode;");
    EXPECT_EQ(roadCount(), 0u);

    down(5.0f, 5.0f);
    ASSERT_EQ(roadCount(), 1u);
    MeshRoad* road = editor->getSelectedRoad();
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->getNodeCount(), 2u);
    EXPECT_EQ(road->getNodePosition(0), road->getNodePosition(1));
    EXPECT_NEAR(road->getNodePosition(0).x, 5.0f, 0.1f);
    EXPECT_NEAR(road->getNodePosition(0).y, 5.0f, 0.1f);
    // The ground is at height 0 and the new node's depth is 5.0, so its centre lies at 0 + 5.0 / 2
    // = 2.5.
    EXPECT_NEAR(road->getNodePosition(0).z, 2.5f, 1e-4f);
    EXPECT_FLOAT_EQ(road->getNodeWidth(1), 10.0f);
    EXPECT_FLOAT_EQ(road->getNodeDepth(1), 5.0f);
    EXPECT_EQ(std::string(road->mMaterialNames[0].c_str()), "DefaultRoadMaterialTop");
    EXPECT_EQ(std::string(road->mMaterialNames[2].c_str()), "DefaultRoadMaterialOther");
    EXPECT_EQ(road->getGroup(), Sim::lookupObject("MissionGroup"));
    // The second of the two coincident nodes is selected, because it is the one the mouse carries
    // along next.
    EXPECT_EQ(editor->getSelectedNode(), 1);
    EXPECT_EQ(text("$mr217Node"), "[1]");
    // The click itself switched the mode, so the next click extends this road instead of starting
    // another.
    EXPECT_EQ(std::string(editor->getMode().c_str()), "MeshRoadEditorAddNodeMode");
    // Making the road doesn't mark the editor dirty; the mouse move below, which shifts a node,
    // does.
    EXPECT_FALSE(editor->isDirty());
    ASSERT_EQ(world.undo()->getUndoCount(), 1u);
    EXPECT_EQ(lastUndo(), "Create MeshRoad");

    // The new node follows the mouse, half its depth above the ground.
    move(15.0f, 5.0f);
    EXPECT_NEAR(road->getNodePosition(1).x, 15.0f, 0.1f);
    EXPECT_NEAR(road->getNodePosition(1).z, 2.5f, 1e-3f);
    EXPECT_TRUE(editor->isDirty());

    // Return on two nodes takes the whole road at once, without undo.
    clearLogs();
    // A SimObjectPtr turns null when its object is deleted, which lets the test see the deletion
    // without touching road, whose memory is gone by then.
    const SimObjectPtr<MeshRoad> gone(road);
    EXPECT_TRUE(pressReturn());
    EXPECT_EQ(gone.getPointer(), nullptr);
    EXPECT_EQ(roadCount(), 0u);
    // Still the one "Create MeshRoad" action: giving up the road neither adds an action nor takes
    // the old one away.
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
    EXPECT_EQ(text("$mr217Road"), "[]");
    EXPECT_EQ(std::string(editor->getMode().c_str()), "MeshRoadEditorAddRoadMode");
    // No road is selected any more, so a second Return finds nothing to end and the key is not
    // taken.
    EXPECT_FALSE(pressReturn());
}

TEST_F(MeshRoadEditor, RemovingANodeAnnouncesTheOneThatMovedInAndTwoNodesGoAsDeletedRoad)
{
    // Indices 0 to 3 lie at x = -20, 0, 20 and 40; the clicks below rely on these positions to
    // pick their node.
    MeshRoad* road = layRoad({{-20.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}, {40.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->getNodeCount(), 4u);
    editor->setSelectedRoad(road);
    editor->setMode(editor->mRemovePointMode);
    clearLogs();
    down(0.0f, 0.0f);
    ASSERT_EQ(road->getNodeCount(), 3u);
    // The first [1] is the pick of the clicked node at x = 0. Removing it moves the node at x = 20
    // down to index 1, and the second [1] announces that one, although the number is the same.
    EXPECT_EQ(text("$mr217Node"), "[1][1]");
    EXPECT_EQ(editor->getSelectedNode(), 1);
    EXPECT_NEAR(road->getNodePosition(1).x, 20.0f, 0.1f);
    EXPECT_EQ(lastUndo(), "Delete Node");
    // The last node: the new last is selected.
    down(40.0f, 0.0f);
    // The node at x = 40 had index 2. With it gone just 0 and 1 exist, so the selection has to
    // fall back to 1 or it would point past the end.
    ASSERT_EQ(road->getNodeCount(), 2u);
    EXPECT_EQ(editor->getSelectedNode(), 1);
    // Two nodes left: the road goes through the undo manager.
    clearLogs();
    const SimObjectPtr<MeshRoad> gone(road);
    // Removing one of two nodes would leave a single node, which is no road, so the whole road is
    // deleted. Unlike Return on a road just begun, this records an action.
    down(20.0f, 0.0f);
    EXPECT_EQ(gone.getPointer(), nullptr);
    EXPECT_EQ(lastUndo(), "Deleted Road");
    EXPECT_EQ(text("$mr217Road"), "[]");
    EXPECT_EQ(editor->getSelectedNode(), -1);
    EXPECT_TRUE(editor->isDirty());
    // Undo brings it back with its nodes.
    world.undo()->undo();
    // Counted through the server set, since road is no longer a valid pointer after the deletion.
    ASSERT_EQ(roadCount(), 1u);
}

TEST_F(MeshRoadEditor, AShiftDragOnAnEndNodeAddsOneCopyPerPress)
{
    MeshRoad* road = layRoad({{-20.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->getNodeCount(), 3u);
    editor->setSelectedRoad(road);
    editor->setMode(editor->mMoveMode);
    // Laying the road has already recorded actions, so the checks below compare with this count
    // and not with a fixed number.
    const std::uint32_t actions = world.undo()->getUndoCount();
    for (std::uint32_t press = 1; press <= 2; ++press)
    {
        down(-20.0f, 0.0f);
        ASSERT_EQ(editor->getSelectedNode(), 0);
        // Three drag events within one press. Only one copy may come of them, so the count goes
        // from 3 to 4 on the first press and to 5 on the second, not up by three each time.
        for (float y : {1.0f, 2.0f, 3.0f})
            drag(-20.0f, y, Editor3DMouseEvent::ShiftBits);
        // Releasing the button ends the gesture. The next press may then copy again, and the whole
        // press counts as one undo action.
        up(-20.0f, 3.0f);
        EXPECT_EQ(road->getNodeCount(), 3u + press);
        EXPECT_EQ(editor->getSelectedNode(), 0);
        EXPECT_EQ(world.undo()->getUndoCount(), actions + press);
        EXPECT_EQ(lastUndo(), "Modify Node");
    }
    EXPECT_TRUE(editor->isDirty());
    // A middle node gets no copy.
    down(0.0f, 0.0f);
    // The two copies have shifted the indices, so the test reads the index of this node instead of
    // assuming its old value of 1.
    const std::int32_t middle = editor->getSelectedNode();
    ASSERT_GT(middle, 0);
    drag(0.0f, 2.0f, Editor3DMouseEvent::ShiftBits);
    up(0.0f, 2.0f);
    EXPECT_EQ(road->getNodeCount(), 5u);
}

TEST_F(MeshRoadEditor, InsertPointAveragesTheSegmentsNodesAtTheSurfacePoint)
{
    MeshRoad* road = layRoad({{-20.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    editor->setSelectedRoad(road);
    // The node setters act on the selected node, so each group of values needs its own selection
    // first. Nodes 0 and 1 get different values to make their mean recognisable: widths 4 and 8
    // give 6, depths 2 and 6 give 4.
    editor->setSelectedNode(0);
    editor->setNodeWidth(4.0f);
    editor->setNodeDepth(2.0f);
    // Deliberately not of unit length. Node 1 keeps its normal (0, 0, 1), so the plain mean is
    // (0.5, 0, 1), about (0.447, 0, 0.894) once normalised. Normalising this one before averaging
    // would give another direction and miss the 1e-5 tolerance.
    editor->setNodeNormal(Point3F(1.0f, 0.0f, 1.0f));
    editor->setSelectedNode(1);
    editor->setNodeWidth(8.0f);
    editor->setNodeDepth(6.0f);
    editor->setSelectedNode(0);
    editor->setMode(editor->mInsertPointMode);
    clearLogs();
    down(-10.0f, 0.0f);
    ASSERT_EQ(road->getNodeCount(), 4u);
    const MeshRoadNode& added = road->getNodes()[1];
    EXPECT_FLOAT_EQ(added.width, 6.0f);
    EXPECT_FLOAT_EQ(added.depth, 4.0f);
    Point3F mean(0.5f, 0.0f, 1.0f);
    mean.normalize();
    EXPECT_NEAR(added.normal.x, mean.x, 1e-5f);
    EXPECT_NEAR(added.normal.z, mean.z, 1e-5f);
    EXPECT_NEAR(added.point.x, -10.0f, 0.2f);
    EXPECT_EQ(editor->getSelectedNode(), 1);
    // Just one announcement: the click on the segment selects the new node and doesn't report
    // either neighbour first.
    EXPECT_EQ(text("$mr217Node"), "[1]");
    EXPECT_EQ(lastUndo(), "Insert Node");
    // Off the road nothing goes in.
    down(-10.0f, 30.0f);
    EXPECT_EQ(road->getNodeCount(), 4u);
}

TEST_F(MeshRoadEditor, UndoSwapsTheNodesBackAndOutlivesTheEditor)
{
    MeshRoad* road = layRoad({{-20.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    // A copy of the nodes, not a reference, so it still holds the three old ones after the road
    // has been edited.
    const Vector<MeshRoadNode> before = road->getNodes();
    editor->setSelectedRoad(road);
    editor->setMode(editor->mAddNodeMode);
    // Adding continues from the selected node, here the last of the three.
    editor->setSelectedNode(2);
    down(20.0f, 0.0f);
    up(20.0f, 0.0f);
    ASSERT_EQ(road->getNodeCount(), 4u);
    EXPECT_EQ(lastUndo(), "Add Node");
    const Vector<MeshRoadNode> after = road->getNodes();
    world.undo()->undo();
    ASSERT_EQ(road->getNodeCount(), 3u);
    EXPECT_EQ(editor->getSelectedRoad(), road);
    // The node selection is dropped because the list was replaced and an index into the longer
    // list may not exist in the restored one. The road itself remains the same object and stays
    // selected.
    EXPECT_EQ(editor->getSelectedNode(), -1);
    world.undo()->redo();
    ASSERT_EQ(road->getNodeCount(), after.size());
    // With the editor gone the action still restores the road.
    editor->deleteObject();
    // The action has to work on the road without asking the editor for anything. From here on
    // editor must not be used.
    world.undo()->undo();
    ASSERT_EQ(road->getNodeCount(), before.size());
    for (std::uint32_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(road->getNodePosition(i), before[i].point) << i;
}

TEST_F(MeshRoadEditor, WithoutAnUndoManagerTheRoadIsMadeAndAnUndoableDeleteDoesNothing)
{
    // Deletes the manager that the editor looks up when it records an action; world.undo() is not
    // used after this.
    world.undo()->deleteObject();
    test::LogCapture log;
    editor->setMode(editor->mAddRoadMode);
    down(5.0f, 5.0f);
    EXPECT_TRUE(log.contains("GuiMeshRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!"));
    ASSERT_EQ(roadCount(), 1u);
    // Both clicks report the same text, so the log is emptied to prove that the second message
    // comes from the second click.
    log.clear();
    editor->setMode(editor->mRemovePointMode);
    // The road has two nodes, so this click would delete all of it. That deletion can't be
    // recorded without a manager, so it is refused, and both road and selection stay.
    down(5.0f, 5.0f);
    EXPECT_TRUE(log.contains("GuiMeshRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!"));
    EXPECT_EQ(roadCount(), 1u);
    EXPECT_NE(editor->getSelectedRoad(), nullptr);
}

TEST_F(MeshRoadEditor, ScriptMethodsClampAndGuardAndBadInputChangesNothing)
{
    // With nothing selected the getters answer zeros. A selected road with a node index out of
    // range is a different case, answered with -1 further down.
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodeWidth()"), "0");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodePosition()"), "0 0 0");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getSelectedRoad()"), "0");
    // An unknown mode makes clicks do nothing; so does a ray into the sky.
    Con::evaluateText("MrEd217.setMode(\"NoSuchMode\");");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getMode()"), "NoSuchMode");
    down(5.0f, 5.0f);
    EXPECT_EQ(roadCount(), 0u);
    editor->setMode(editor->mAddRoadMode);
    Editor3DMouseEvent sky = RoadEditorWorld::mouseAt(editor, 5.0f, 5.0f);
    // Only the direction is changed: the ray starts above the ground and points straight up, so it
    // can't meet the plane.
    sky.vec = Point3F(0.0f, 0.0f, 1.0f);
    editor->on3DMouseDown(sky);
    EXPECT_EQ(roadCount(), 0u);

    MeshRoad* road = layRoad({{-20.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    Con::evaluateFormatted("MrEd217.setSelectedRoad(%u);", road->getId());
    // The first argument is an object of another class, the second names no object. Both leave the
    // selected road as it was; the empty string used further down is what deselects.
    Con::evaluateText("MrEd217.setSelectedRoad(MissionGroup); MrEd217.setSelectedRoad(\"noSuchRoad217\");");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getSelectedRoad()"), std::to_string(road->getId()));
    editor->setSelectedNode(1);
    // Widths and depths are clamped to the range 0.25 to 50: 100 becomes 50, 0.1 becomes 0.25, and
    // 7 passes unchanged.
    for (const auto& [given, stored] :
         std::initializer_list<std::pair<const char*, float>>{{"100", 50.0f}, {"0.1", 0.25f}, {"7", 7.0f}})
    {
        Con::evaluateFormatted("MrEd217.setNodeWidth(%s); MrEd217.setNodeDepth(%s);", given, given);
        EXPECT_FLOAT_EQ(road->getNodeWidth(1), stored) << given;
        EXPECT_FLOAT_EQ(road->getNodeDepth(1), stored) << given;
    }
    Con::evaluateText("MrEd217.setNodeNormal(\"0 2 0\"); MrEd217.setNodePosition(\"1 2 3\");");
    // The normal is stored as given and not scaled to length 1, and the position is not raised by
    // half the depth as a click on the ground would do.
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodeNormal()"), "0 2 0");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodePosition()"), "1 2 3");
    // A stale index reads -1 and "0 0 0".
    editor->restoredRoad(road);
    // The road has three nodes, so index 9 is past the end. The getters must notice that and
    // return their fixed answers, and the setter below must write nothing.
    editor->setSelectedNode(9);
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodeWidth()"), "-1");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodeDepth()"), "-1");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getNodeNormal()"), "0 0 0");
    Con::evaluateText("MrEd217.setNodeWidth(3);");
    EXPECT_EQ(road->getNodeCount(), 3u);
    Con::evaluateText("MrEd217.setSelectedRoad(\"\");");
    EXPECT_EQ(RoadEditorWorld::eval("MrEd217.getSelectedRoad()"), "0");
    // The editor draws its own marks: no GUI cursor.
    GuiCursor* cursor = nullptr;
    // Starts as true, so that the false checked below can only have been written by the call.
    bool visible = true;
    editor->query3DCursor(cursor, visible, RoadEditorWorld::mouseAt(editor, 0.0f, 0.0f));
    EXPECT_EQ(cursor, nullptr);
    EXPECT_FALSE(visible);
}

TEST_F(MeshRoadEditor, DrawingShowsSplineWireframeAndNodeSquaresByRoleInsideTheView)
{
    MeshRoad* road = layRoad({{-10.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    ASSERT_NE(road, nullptr);
    editor->setSelectedRoad(road);
    const std::uint32_t slices = road->getSlices().size();
    ASSERT_GT(slices, 1u);
    world.roads.device.draws.clear();
    editor->renderScene(RectI(0, 0, 800, 600));
    // The indices used below follow the order of drawing, with the spline first and the cross
    // lines of the slices last.
    ASSERT_EQ(world.roads.device.draws.size(), 4u);
    EXPECT_EQ(world.roads.device.draws[0].type, GFXLineStrip);
    // A line strip through n points has n - 1 lines, so a road of 5 slices would give 4 here; the
    // line list at the end has one line per slice.
    EXPECT_EQ(world.roads.device.draws[0].primitiveCount, slices - 1);
    EXPECT_EQ(world.roads.device.draws[0].vertices[0].color[1], 255);
    EXPECT_EQ(world.roads.device.draws[1].vertices[0].color[0], 100);
    EXPECT_EQ(world.roads.device.draws[3].type, GFXLineList);
    EXPECT_EQ(world.roads.device.draws[3].primitiveCount, slices);

    // Node 3 off the view's right edge, node 1 selected.
    road->setNodePosition(3, Point3F(90.0f, 0.0f, 2.5f));
    editor->setSelectedNode(1);
    const std::vector<ColorI> colours = world.squareColours(editor);
    // Four nodes but three squares, because a node outside the view gets none.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_TRUE(drawn::sameColor(colours[0], ColorI(0, 255, 0, 255)));
    EXPECT_TRUE(drawn::sameColor(colours[1], ColorI(0, 0, 255, 255)));
    // Node 2 is the last one drawn but not the last of the road, so it keeps the ordinary green.
    // Red belongs to the road's final node, which is back in view for the check after this.
    EXPECT_TRUE(drawn::sameColor(colours[2], ColorI(0, 255, 0, 255)));
    road->setNodePosition(3, Point3F(20.0f, 0.0f, 2.5f));
    EXPECT_TRUE(RoadEditorWorld::hasColour(world.squareColours(editor), ColorI(255, 0, 0, 255)));
}
// The level's only ground is the terrain: a click lays the road on it, and
// a click where the ray finds no ground says so.
TEST(MeshRoadEditorOnTerrain, AClickLaysTheRoadOnTheTerrainAndAMissSaysWhy)
{
    // No ground plane is made here, unlike in the fixture, so the ray can only hit the terrain.
    RoadEditorWorld world;
    ASSERT_TRUE(world.connected);
    auto* editor = world.editor<GuiMeshRoadEditorCtrl>("GuiMeshRoadEditorCtrl", "MrEdTerrain217");
    ASSERT_NE(editor, nullptr);
    editor->setMode(editor->mAddRoadMode);
    editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, 5.0f, 5.0f));
    ASSERT_EQ(MeshRoad::getServerSet()->size(), 1u);
    MeshRoad* road = editor->getSelectedRoad();
    ASSERT_NE(road, nullptr);
    EXPECT_NEAR(road->getNodePosition(0).x, 5.0f, 0.1f);
    EXPECT_NEAR(road->getNodePosition(0).z, 2.5f, 1e-3f);
    editor->on3DMouseMove(RoadEditorWorld::mouseAt(editor, 15.0f, 5.0f));
    EXPECT_NEAR(road->getNodePosition(1).x, 15.0f, 0.1f);

    // The terrain stays in the scene but no longer stops rays, which turns the same kind of click
    // into a miss. Collision is resumed before the checks, so a failing one can't leave it off.
    world.roads.serverTerrain()->suspendCollision();
    test::LogCapture log;
    // The first click moved the editor on to adding nodes, so the add-road mode has to be set
    // again for the miss to be tested there.
    editor->setMode(editor->mAddRoadMode);
    editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, -5.0f, 5.0f));
    (void)world.roads.serverTerrain()->resumeCollision();
    EXPECT_TRUE(
        log.contains("GuiMeshRoadEditorCtrl - no ground under the cursor: a road is laid on terrain or a "
                     "static shape within 1000 units"));
    // The count is still that of the first click: a miss reports its message and makes no road.
    EXPECT_EQ(MeshRoad::getServerSet()->size(), 1u);
}
// Fields and script arguments that name a road editor read it through a
// reference type of its own class.
TEST(RoadEditorReferenceTypes, BothNodeEditorsHaveTheirReferenceType)
{
    for (const char* name : {"GuiMeshRoadEditorCtrl", "GuiRiverEditorCtrl"})
    {
        // Adds the class name to a failure message, since both passes run the same checks.
        SCOPED_TRACE(name);
        const std::string typeName = std::string("Type") + name;
        ASSERT_NE(ConsoleBaseType::getTypeByName(typeName.c_str()), nullptr);
        // The type is looked up by name, "Type" + class + "Ref", for example
        // TypeGuiRiverEditorCtrlRef, and then has to name the editor's own class.
        ConsoleBaseType* refType = ConsoleBaseType::getTypeByName((typeName + "Ref").c_str());
        ASSERT_NE(refType, nullptr);
        EXPECT_STREQ(refType->typeClassName(), name);
    }
}
} // namespace
