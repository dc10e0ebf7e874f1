// The river editor driven by 3D mouse events from a fixed top camera over a
// ground plane: rivers from the "createRiver" script method, the nearest
// node on the screen, deletion, undo with the segment length, and the
// walls drawn in the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simSet.h"
#include "environment/editors/guiRiverEditorCtrl.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "roadEditorWorld.h"
#include "support/logCapture.h"

namespace
{
using roaded::RoadEditorWorld;

/// The river globals the editor reads, as they were.
struct RiverEditorGlobals
{
    // Writes the saved values back however the test ends, also after a fatal assertion, which
    // returns from the test body early.
    ~RiverEditorGlobals()
    {
        River::smEditorOpen = editorOpen;
        River::smShowWalls = showWalls;
        River::smShowSpline = showSpline;
    }
    // The initialisers take the values at the moment the object is made, so it has to exist before
    // anything changes the globals.
    bool editorOpen = River::smEditorOpen;
    bool showWalls = River::smShowWalls;
    bool showSpline = River::smShowSpline;
};

// Sends synthetic 3D mouse events to a real GuiRiverEditorCtrl and checks the rivers, selection,
// undo actions and draw calls that result. Unlike the mesh road editor, this one gets a new river
// from a script method, so a test that creates one by clicking first defines createRiver. The
// other tests build their rivers in code and hand them to the editor with setSelectedRiver().
// Callbacks write their arguments to script variables, where the tests read the announcements
// back.
class RiverEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The river and node callbacks append and so show repeats and order; paletteSync keeps
        // just the latest mode. createRiver is left undefined on purpose, since the first test
        // needs it to be missing.
        Con::evaluateText(
            "function RvEd217::onRiverSelected(%this, %river) { $rv217River = $rv217River @ \"[\" @ %river @ \"]\"; }"
            "function RvEd217::onNodeSelected(%this, %node) { $rv217Node = $rv217Node @ \"[\" @ %node @ \"]\"; }"
            "function RvEd217::paletteSync(%this, %mode) { $rv217Palette = %mode; }");
        world.groundPlane();
        editor = world.editor<GuiRiverEditorCtrl>("GuiRiverEditorCtrl", "RvEd217");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(world.connected);
    }
    void TearDown() override
    {
        for (const char* name : {"$rv217River", "$rv217Node", "$rv217Palette", "$re217Result"})
            Con::removeVariable(name);
    }
    /// Gives the editor a "createRiver" that makes a river (or, with bad, a
    /// plain object).
    void scriptCreateRiver(bool bad = false)
    {
        // Evaluating a function again under the same name replaces it, so one test can go from the
        // bad version to the good one.
        Con::evaluateText(bad ? "function RvEd217::createRiver(%this) { return new ScriptObject(); }"
                              : "function RvEd217::createRiver(%this) { return new River(); }");
    }

    void down(float x, float y, std::uint8_t clicks = 1)
    {
        editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, x, y, clicks));
    }
    void up(float x, float y) { editor->on3DMouseUp(RoadEditorWorld::mouseAt(editor, x, y)); }
    void move(float x, float y) { editor->on3DMouseMove(RoadEditorWorld::mouseAt(editor, x, y)); }
    bool pressReturn() { return RoadEditorWorld::pressReturn(editor); }
    static std::string text(const char* variable) { return Con::getVariableText(variable); }
    std::uint32_t riverCount() const { return River::getServerSet()->size(); }
    std::string lastUndo() const { return world.lastUndo(); }
    /// A registered server river with nodes at the world points, width 10.
    River* river(const std::vector<Point3F>& points)
    {
        // The nodes go in before registration, and regenerate() is called afterwards so that the
        // slices are up to date when a test reads them. The world holds the river through a
        // SimObjectPtr, which turns null if the test deletes the river, so it is not deleted a
        // second time at the end.
        auto* made = new River();
        for (const Point3F& p : points)
            (void)made->appendNode(p, 10.0f, 2.0f, Point3F(0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(made->addToSim());
        world.roads.made.emplace_back(made);
        made->regenerate();
        return made;
    }
    /// The ground point that projects to the middle of pixel (x, y): the
    /// top view maps the ground to the screen linearly.
    Point3F worldAtPixel(float x, float y) const
    {
        Point3F o, ex, ey;
        (void)editor->project(Point3F(0.0f, 0.0f, 0.0f), &o);
        (void)editor->project(Point3F(1.0f, 0.0f, 0.0f), &ex);
        (void)editor->project(Point3F(0.0f, 1.0f, 0.0f), &ey);
        // The projected origin and the projected unit steps along x and y give a 2 x 2 matrix from
        // ground to pixels: (a, c) is the screen step for one unit of x, (b, d) the one for y.
        const float a = ex.x - o.x, b = ey.x - o.x, c = ex.y - o.y, d = ey.y - o.y;
        // The offset from the projected origin to the middle of the pixel, hence the added 0.5.
        const float u = x + 0.5f - o.x, v = y + 0.5f - o.y;
        // Solves the two equations by Cramer's rule; det is zero only if the view sees the ground
        // edge-on. With a = 8, d = -8, b = c = 0 and an offset of (80, 40), det is -64 and the
        // point is (-640 / -64, 320 / -64) = (10, -5).
        const float det = a * d - b * c;
        return Point3F((d * u - b * v) / det, (a * v - c * u) / det, 0.0f);
    }

    // Declared before world, so it is constructed first and destroyed last: the values are taken
    // before the editor exists and put back after the world has gone.
    RiverEditorGlobals globals;
    RoadEditorWorld world;
    GuiRiverEditorCtrl* editor = nullptr;
};

TEST_F(RiverEditor, ANewRiverComesFromTheScriptMethodOrTheClickFailsWithItsError)
{
    down(5.0f, 5.0f, 2);
    EXPECT_EQ(text("$rv217Palette"), "RiverEditorAddRiverMode");
    {
        test::LogCapture log;
        // No createRiver exists yet. The click has to report that and leave the mode alone, so
        // that the next click tries again.
        down(5.0f, 5.0f);
        EXPECT_TRUE(log.contains("GuiRiverEditorCtrl::on3DMouseDown - createRiver method does not exist."));
        EXPECT_EQ(std::string(editor->getMode().c_str()), "RiverEditorAddRiverMode");
        EXPECT_EQ(riverCount(), 0u);
    }
    {
        // Now the method exists but returns a ScriptObject, which is not a River and must not be
        // taken as one.
        scriptCreateRiver(true);
        test::LogCapture log;
        down(5.0f, 5.0f);
        EXPECT_TRUE(
            log.contains("GuiRiverEditorCtrl::on3DMouseDown - createRiver method did not return a river object."));
        EXPECT_EQ(std::string(editor->getMode().c_str()), "RiverEditorAddRiverMode");
        EXPECT_EQ(riverCount(), 0u);
    }
    scriptCreateRiver();
    down(5.0f, 5.0f);
    ASSERT_EQ(riverCount(), 1u);
    River* made = editor->getSelectedRiver();
    ASSERT_NE(made, nullptr);
    // The river came from script and not from river(), so it is handed to the world here to be
    // deleted with it. Once Return has deleted it the entry is null and is skipped.
    world.roads.made.emplace_back(made);
    ASSERT_EQ(made->getNodeCount(), 2u);
    EXPECT_EQ(made->getNodePosition(0), made->getNodePosition(1));
    EXPECT_NEAR(made->getNodePosition(0).x, 5.0f, 0.1f);
    EXPECT_NEAR(made->getNodePosition(0).z, 2.5f, 1e-4f);
    EXPECT_EQ(made->getGroup(), Sim::lookupObject("MissionGroup"));
    EXPECT_EQ(editor->getSelectedNode(), 1);
    EXPECT_EQ(std::string(editor->getMode().c_str()), "RiverEditorAddNodeMode");
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
    // Return on two nodes deletes the river at once.
    Con::setVariable("$rv217River", "");
    const SimObjectPtr<River> gone(made);
    EXPECT_TRUE(pressReturn());
    EXPECT_EQ(gone.getPointer(), nullptr);
    EXPECT_EQ(text("$rv217River"), "[]");
    // The one action from creating the river remains; ending a river of two nodes records nothing.
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
}

TEST_F(RiverEditor, TheNearestNodeWithinFifteenPixelsIsPicked)
{
    const Point2I mouse(400, 300);
    // Node 0 at 14 pixels, node 1 at 10: the nearer wins whatever the order.
    River* near = river({worldAtPixel(414.0f, 300.0f), worldAtPixel(400.0f, 310.0f)});
    // best goes in as the largest distance allowed and comes out as the distance found, so it has
    // to be set anew before each search.
    float best = editor->getNodePickRadius();
    EXPECT_EQ(editor->nearestNode(near, mouse, best), 1);
    EXPECT_FLOAT_EQ(best, 10.0f);
    // Exactly 15 pixels is not below the radius.
    River* edge = river({worldAtPixel(415.0f, 300.0f), worldAtPixel(391.0f, 288.0f)});
    // Both nodes lie exactly on the limit: the first is 15 pixels to the right, the second is 9
    // left and 12 up, and the root of 81 + 144 is 15. Neither may be picked.
    best = editor->getNodePickRadius();
    EXPECT_EQ(editor->nearestNode(edge, mouse, best), -1);
    // A node projected arbitrarily far off is simply far.
    River far;
    (void)far.appendNode(Point3F(1e30f, -1e30f, 0.0f), 10.0f, 2.0f, Point3F(0.0f, 0.0f, 1.0f));
    (void)far.appendNode(Point3F(-1e30f, 0.0f, 1e30f), 10.0f, 2.0f, Point3F(0.0f, 0.0f, 1.0f));
    // Coordinates near 1e30 don't fit a 32-bit pixel value, and their squares exceed the float
    // range of about 3.4e38. The search must still answer -1 instead of taking an overflowed
    // distance for a near one.
    best = editor->getNodePickRadius();
    EXPECT_EQ(editor->nearestNode(&far, mouse, best), -1);

    // Through a click in select mode; a second click on the selected node
    // announces it again.
    editor->setMode(editor->mSelectMode);
    // Aimed at the same pixel as the searches above. The first river has a node 10 pixels away and
    // the second none within reach, so the click selects the first river and its node 1.
    const Editor3DMouseEvent click = RoadEditorWorld::pixelEvent(editor, mouse);
    editor->on3DMouseDown(click);
    EXPECT_EQ(editor->getSelectedRiver(), near);
    EXPECT_EQ(editor->getSelectedNode(), 1);
    // Emptied so that the [1] below comes from the second click alone, which changes nothing in
    // the selection but is still announced.
    Con::setVariable("$rv217Node", "");
    editor->on3DMouseDown(click);
    EXPECT_EQ(text("$rv217Node"), "[1]");
}

TEST_F(RiverEditor, RemovingAPointOfATwoNodeRiverDeletesItAsDeletedRiver)
{
    River* made = river({Point3F(-20.0f, 0.0f, 0.0f), Point3F(20.0f, 0.0f, 0.0f)});
    editor->setSelectedRiver(made);
    editor->setMode(editor->mRemovePointMode);
    Con::setVariable("$rv217River", "");
    Con::setVariable("$rv217Node", "");
    // Watches the deletion: it turns null with the river, while made is left dangling and is not
    // used again.
    const SimObjectPtr<River> gone(made);
    down(20.0f, 0.0f);
    EXPECT_EQ(gone.getPointer(), nullptr);
    EXPECT_EQ(lastUndo(), "Deleted River");
    EXPECT_EQ(text("$rv217River"), "[]");
    // The click first selects node 1, then the deletion clears the node selection, which is
    // announced as -1.
    EXPECT_EQ(text("$rv217Node"), "[1][-1]");
    EXPECT_EQ(editor->getSelectedNode(), -1);
    world.undo()->undo();
    EXPECT_EQ(riverCount(), 1u);
}

TEST_F(RiverEditor, UndoRestoresNodesAndSegmentLengthAndASecondUndoSwapsBack)
{
    River* made = river({Point3F(-20.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f), Point3F(20.0f, 0.0f, 0.0f)});
    // Set before the edit, so the action recorded by the click stores 8 together with the three
    // old nodes.
    made->mSegmentLength = 8.0f;
    editor->setSelectedRiver(made);
    editor->setMode(editor->mInsertPointMode);
    down(-10.0f, 0.0f);
    ASSERT_EQ(made->getNodeCount(), 4u);
    EXPECT_EQ(lastUndo(), "Insert Node");
    EXPECT_EQ(editor->getSelectedNode(), 1);
    // Changed after the edit. The first undo() swaps: the river gets 3 nodes and length 8, the
    // action keeps 4 nodes and length 3, and the next undo() gives those back.
    made->mSegmentLength = 3.0f;
    // The newest action is taken from the manager and called directly. Going through the manager
    // would move it to the redo side, and a second undo would not reach it again.
    UndoAction* action = world.undo()->getUndoAction(std::int32_t(world.undo()->getUndoCount()) - 1);
    ASSERT_NE(action, nullptr);
    action->undo();
    EXPECT_EQ(made->getNodeCount(), 3u);
    EXPECT_FLOAT_EQ(made->mSegmentLength, 8.0f);
    action->undo();
    EXPECT_EQ(made->getNodeCount(), 4u);
    EXPECT_FLOAT_EQ(made->mSegmentLength, 3.0f);
    // The editor's deletion does not stop the action.
    editor->deleteObject();
    // The third swap, back to three nodes. The action holds what it needs itself, so it works
    // without the editor.
    action->undo();
    EXPECT_EQ(made->getNodeCount(), 3u);
}

TEST_F(RiverEditor, WallsDrawOnlyWhileTheEditorIsOpen)
{
    River* made = river({Point3F(-20.0f, 0.0f, 0.0f), Point3F(20.0f, 0.0f, 0.0f)});
    editor->setSelectedRiver(made);
    const std::uint32_t slices = made->getSlices().size();
    ASSERT_GT(slices, 1u);
    River::smShowWalls = true;
    // Wall drawing needs both flags. This pass has showing on and the editor closed, the last one
    // the reverse, and neither may draw.
    River::smEditorOpen = false;
    world.roads.device.draws.clear();
    editor->renderWalls(nullptr, nullptr, nullptr);
    EXPECT_TRUE(world.roads.device.draws.empty());
    River::smEditorOpen = true;
    editor->renderWalls(nullptr, nullptr, nullptr);
    ASSERT_EQ(world.roads.device.draws.size(), 1u);
    EXPECT_EQ(world.roads.device.draws[0].type, GFXTriangleList);
    // Each pair of neighbouring slices gives 6 triangles, so 3 slices would give 6 * 2 = 12.
    EXPECT_EQ(world.roads.device.draws[0].primitiveCount, 6 * (slices - 1));
    EXPECT_EQ(world.roads.device.draws[0].vertices[0].color[1], 255);
    // The first two triangles use vertices 0 to 5, so vertex 6 starts the next part of the wall,
    // which has a colour of its own.
    EXPECT_EQ(world.roads.device.draws[0].vertices[6].color[0], 255);
    EXPECT_EQ(world.roads.device.draws[0].vertices[6].color[1], 0);
    River::smShowWalls = false;
    world.roads.device.draws.clear();
    editor->renderWalls(nullptr, nullptr, nullptr);
    EXPECT_TRUE(world.roads.device.draws.empty());
}

TEST_F(RiverEditor, NodeSquaresAreColouredByRoleAndBadNamesLeaveTheSelection)
{
    River* made = river({Point3F(-10.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f), Point3F(10.0f, 0.0f, 0.0f)});
    editor->setSelectedRiver(made);
    editor->setSelectedNode(1);
    const std::vector<ColorI> colours = world.squareColours(editor);
    // All three nodes are in view, so the squares come in node order: an ordinary node green, the
    // selected one blue, the last one red.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_TRUE(drawn::sameColor(colours[0], ColorI(0, 255, 0, 255)));
    EXPECT_TRUE(drawn::sameColor(colours[1], ColorI(0, 0, 255, 255)));
    EXPECT_TRUE(drawn::sameColor(colours[2], ColorI(255, 0, 0, 255)));

    // An object of another class and a name that doesn't exist are both ignored, and the river
    // stays selected.
    Con::evaluateText("RvEd217.setSelectedRiver(MissionGroup); RvEd217.setSelectedRiver(\"noSuchRiver217\");");
    EXPECT_EQ(RoadEditorWorld::eval("RvEd217.getSelectedRiver()"), std::to_string(made->getId()));
    Con::evaluateText("RvEd217.setNodeWidth(2000);");
    // River widths are clamped to the range 0.25 to 1000: 2000 becomes 1000 and 0.1 becomes 0.25.
    EXPECT_FLOAT_EQ(made->getNodeWidth(1), 1000.0f);
    Con::evaluateText("RvEd217.setNodeWidth(0.1);");
    EXPECT_FLOAT_EQ(made->getNodeWidth(1), 0.25f);
    Con::evaluateText("RvEd217.setMode(\"NoSuchMode\");");
    // No mode matches the name, so the click neither makes a river nor changes the selected node.
    down(30.0f, 30.0f);
    EXPECT_EQ(riverCount(), 1u);
    EXPECT_EQ(editor->getSelectedNode(), 1);
}
// The level's only ground is the terrain: a click lays the river on it, and
// a click where the ray finds no ground says so.
TEST(RiverEditorOnTerrain, AClickLaysTheRiverOnTheTerrainAndAMissSaysWhy)
{
    // Made before the world, in the same order as in the fixture, so the globals are restored
    // last.
    RiverEditorGlobals globals;
    RoadEditorWorld world;
    ASSERT_TRUE(world.connected);
    auto* editor = world.editor<GuiRiverEditorCtrl>("GuiRiverEditorCtrl", "RvEdTerrain217");
    ASSERT_NE(editor, nullptr);
    Con::evaluateText("function RvEdTerrain217::createRiver(%this) { return new River(); }");
    editor->setMode(editor->mAddRiverMode);
    editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, 5.0f, 5.0f));
    ASSERT_EQ(River::getServerSet()->size(), 1u);
    River* made = editor->getSelectedRiver();
    ASSERT_NE(made, nullptr);
    // The script made this river, so it is given to the world, which deletes it at the end.
    world.roads.made.emplace_back(made);
    EXPECT_NEAR(made->getNodePosition(0).x, 5.0f, 0.1f);
    EXPECT_NEAR(made->getNodePosition(0).z, 2.5f, 1e-3f);

    // Rays now pass through the terrain, and with no ground plane in this world nothing else is
    // left to hit.
    world.roads.serverTerrain()->suspendCollision();
    test::LogCapture log;
    // The first click left the editor adding nodes to the new river, so the mode is set back to
    // test the miss on a new one.
    editor->setMode(editor->mAddRiverMode);
    editor->on3DMouseDown(RoadEditorWorld::mouseAt(editor, -5.0f, 5.0f));
    (void)world.roads.serverTerrain()->resumeCollision();
    EXPECT_TRUE(
        log.contains("GuiRiverEditorCtrl - no ground under the cursor: a river is laid on terrain or a "
                     "static shape within 1000 units"));
    // The script has a working createRiver, yet the count stays at 1: without a ground point the
    // click adds no river.
    EXPECT_EQ(River::getServerSet()->size(), 1u);
}
} // namespace
