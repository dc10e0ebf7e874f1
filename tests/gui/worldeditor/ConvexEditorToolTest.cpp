// The convex editor's box creation tool (press, base drag, release, height,
// click), its failures, and the undo step that swaps a shape's state.
#include <gtest/gtest.h>

#include <string>

#include "gui/worldeditor/ConvexEditorWorld.h"
#include "support/logCapture.h"

namespace
{
using convexeditor::ConvexEditorTest;

// Sends hand-built mouse rays to the convex editor and checks, after each step, the shape, the
// active tool, the undo manager and the log. An Alt press makes a shape held by the box tool, a
// drag sizes its base, the release starts the height phase, and a further press and release finish
// the shape and record it. The later tests break off that path with Escape, run it without an undo
// manager, or submit undo steps directly. The fixture's world is built anew for each test, so undo
// counts and the mission group start empty.
constexpr std::uint8_t kAltHeld = 0x10;

/// Straight down from above onto the point.
Editor3DMouseEvent downOntoPoint(const Point3F& p)
{
    Editor3DMouseEvent event;
    // The ray starts 5 above the point and falls straight, so it meets a level base plane at
    // exactly the point's x and y, whatever height the caller passes.
    event.pos = p + Point3F(0.0f, 0.0f, 5.0f);
    event.vec.set(0.0f, 0.0f, -1.0f);
    return event;
}
/// Along +y through the point, from 10 before it.
Editor3DMouseEvent alongYThrough(const Point3F& p)
{
    Editor3DMouseEvent event;
    // The ray stays level at the point's z, which is what the height phase reads: aimed at z = 12
    // over a base at z = 10, it asks for a height of 2.
    event.pos = p - Point3F(0.0f, 10.0f, 0.0f);
    event.vec.set(0.0f, 1.0f, 0.0f);
    return event;
}
} // namespace

TEST_F(ConvexEditorTest, AnAltDragReleaseMoveAndClickMakesARecordedBox)
{
    ASSERT_NE(editor, nullptr);
    // In the air: 100 along the ray, with the world's axes.
    const Editor3DMouseEvent press = ray(Point3F(0.0f, 0.0f, 10.0f), Point3F(0.0f, 1.0f, 0.0f), kAltHeld);
    editor->on3DMouseDown(press);
    ConvexEditorCreateTool* tool = editor->getBoxTool();
    ASSERT_EQ(editor->getActiveTool(), tool);
    ConvexShape* shape = tool->getShapeInProgress();
    ASSERT_NE(shape, nullptr);
    // The press ray starts at (0, 0, 10) and runs along +y, so 100 along it is (0, 100, 10).
    const Point3F base(0.0f, 100.0f, 10.0f);
    expectNear(shape->getPosition(), base);
    EXPECT_TRUE(shape->getTransform().isOrthonormalAffine());
    for (std::int32_t c = 0; c < 3; ++c)
    {
        // The unit axis for column c, written through x as an array of three: c = 1 gives (0, 1,
        // 0).
        Point3F axis(0.0f, 0.0f, 0.0f);
        (&axis.x)[c] = 1.0f;
        expectNear(shape->getTransform().getColumn3F(c), axis);
    }
    EXPECT_EQ(std::string(shape->getMaterialName().c_str()), "Grid512_OrangeLines_Mat");
    // Half extents of 0.05: before any drag the shape is a cube of 0.1 centred on its own origin.
    expectNear(pointBounds(shape).maxExtents, Point3F(0.05f, 0.05f, 0.05f));

    // The base spans from the pressed point to local (-2, 3).
    editor->on3DMouseDragged(downOntoPoint(base + Point3F(-2.0f, 3.0f, 0.0f)));
    // Sizes are the absolute spans, so the drag to x = -2 still gives a width of 2. The height
    // keeps its starting 0.1.
    expectNear(tool->getBoxSize(), Point3F(2.0f, 3.0f, 0.1f));
    // The position follows the middle of the base, half of (-2, 3), while z stays at the pressed
    // height until the height phase.
    expectNear(shape->getPosition(), base + Point3F(-1.0f, 1.5f, 0.0f));
    const Box3F flat = pointBounds(shape);
    expectNear(flat.maxExtents - flat.minExtents, Point3F(2.0f, 3.0f, 0.1f));
    // The release points back at the pressed corner, not at the drag's end. The base must keep its
    // 2 by 3 all the same, as the size check after the move shows.
    editor->on3DMouseUp(downOntoPoint(base));
    EXPECT_EQ(tool->getPhase(), ConvexEditorCreateTool::PhaseHeight);

    // Moving sets the height, the box growing up from its base.
    const Point3F centre = base + Point3F(-1.0f, 1.5f, 0.0f);
    editor->on3DMouseMove(alongYThrough(centre + Point3F(0.0f, 0.0f, 2.0f)));
    expectNear(tool->getBoxSize(), Point3F(2.0f, 3.0f, 2.0f));
    // The position is the box's centre: a height of 2 on a base at z = 10 puts it at z = 11.
    expectNear(shape->getPosition(), centre + Point3F(0.0f, 0.0f, 1.0f));
    // Nothing is recorded while the box is still being shaped; the step comes with the finishing
    // click.
    EXPECT_EQ(undo()->getUndoCount(), 0u);

    // The finishing click needs no Alt.
    const Editor3DMouseEvent finish = alongYThrough(centre + Point3F(0.0f, 0.0f, 2.0f));
    editor->on3DMouseDown(finish);
    editor->on3DMouseUp(finish);
    EXPECT_EQ(editor->getActiveTool(), nullptr);
    EXPECT_EQ(editor->getActiveShape(), shape);
    EXPECT_EQ(shape->getGroup(), mission());
    EXPECT_TRUE(editor->isDirty());
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_STREQ(undo()->getUndoName(0), "Create ConvexShape");
    EXPECT_EQ(shape->surfaces.size(), 6u);
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    // Undo takes the box away, redo brings it back under its id.
    const SimObjectId id = shape->getId();
    undo()->undo();
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    undo()->redo();
    // Looked up by id and not compared with the old pointer: what the redo keeps is the id and the
    // class.
    EXPECT_NE(dynamic_cast<ConvexShape*>(Sim::lookupObjectById(id)), nullptr);
}

TEST_F(ConvexEditorTest, BaseAndHeightAreNeverBelowATenth)
{
    ASSERT_NE(editor, nullptr);
    const Point3F base(0.0f, 100.0f, 10.0f);
    editor->on3DMouseDown(ray(Point3F(0.0f, 0.0f, 10.0f), Point3F(0.0f, 1.0f, 0.0f), kAltHeld));
    ConvexEditorCreateTool* tool = editor->getBoxTool();
    ConvexShape* shape = tool->getShapeInProgress();
    ASSERT_NE(shape, nullptr);
    // Dragging onto the pressed point itself spans nothing in x and y, so both are raised to 0.1.
    editor->on3DMouseDragged(downOntoPoint(base));
    expectNear(tool->getBoxSize(), Point3F(0.1f, 0.1f, 0.1f));
    // A ray parallel to the base plane changes nothing.
    editor->on3DMouseDragged(ray(base + Point3F(0.0f, 0.0f, 1.0f), Point3F(1.0f, 0.0f, 0.0f)));
    expectNear(tool->getBoxSize(), Point3F(0.1f, 0.1f, 0.1f));
    editor->on3DMouseUp(downOntoPoint(base));
    // This aims at z = 7, a height of -3 from the base. It is raised to 0.1, so the box still
    // grows upwards and its centre lies 0.05 above the base.
    editor->on3DMouseMove(alongYThrough(base + Point3F(0.0f, 0.0f, -3.0f)));
    expectNear(tool->getBoxSize(), Point3F(0.1f, 0.1f, 0.1f));
    expectNear(shape->getPosition(), base + Point3F(0.0f, 0.0f, 0.05f));
}

TEST_F(ConvexEditorTest, EscapeDuringCreationTakesTheUnfinishedShapeAway)
{
    ASSERT_NE(editor, nullptr);
    editor->on3DMouseDown(ray(Point3F(0.0f, 0.0f, 10.0f), Point3F(0.0f, 1.0f, 0.0f), kAltHeld));
    // A SimObjectPtr turns null when its object is deleted, so it can tell after the key press
    // whether the shape is gone; a raw pointer would dangle.
    const SimObjectPtr<ConvexShape> made(editor->getBoxTool()->getShapeInProgress());
    ASSERT_NE(made.getPointer(), nullptr);
    GuiInputEvent escape;
    escape.keyCode = 9;
    EXPECT_TRUE(editor->onKeyDown(escape));
    EXPECT_EQ(made.getPointer(), nullptr);
    EXPECT_EQ(editor->getActiveTool(), nullptr);
    // The unfinished shape leaves neither a member in the mission group nor an undo step behind.
    EXPECT_EQ(mission()->size(), 0u);
    EXPECT_EQ(undo()->getUndoCount(), 0u);
}

TEST_F(ConvexEditorTest, WithoutAnUndoManagerTheFinishedShapeStaysUnselectedAndTheToolAborts)
{
    ASSERT_NE(editor, nullptr);
    // The fixture's teardown copes with this, since it skips the owned pointers that have become
    // null.
    undo()->deleteObject();
    const Point3F base(0.0f, 100.0f, 10.0f);
    editor->on3DMouseDown(ray(Point3F(0.0f, 0.0f, 10.0f), Point3F(0.0f, 1.0f, 0.0f), kAltHeld));
    ConvexEditorCreateTool* tool = editor->getBoxTool();
    const SimObjectPtr<ConvexShape> made(tool->getShapeInProgress());
    ASSERT_NE(made.getPointer(), nullptr);
    editor->on3DMouseDragged(downOntoPoint(base + Point3F(1.0f, 1.0f, 0.0f)));
    // This release only ends the base drag. The next one, with no move between, is the one that
    // finishes the box.
    editor->on3DMouseUp(downOntoPoint(base));
    test::LogCapture log;
    // Sent to the tool itself so that its result can be checked: without the manager the finish
    // gives Aborted rather than a completed box.
    EXPECT_EQ(tool->on3DMouseUp(downOntoPoint(base)), ConvexEditorTool::Aborted);
    EXPECT_TRUE(log.contains("ConvexEditorCreateTool::on3DMouseUp() - EUndoManager not found!"));
    ASSERT_NE(made.getPointer(), nullptr);
    EXPECT_EQ(made->getGroup(), mission());
    // The tool has let go of the shape although it is still the active tool. That is why stopping
    // it afterwards has no unfinished shape to delete.
    EXPECT_EQ(tool->getShapeInProgress(), nullptr);
    EXPECT_EQ(editor->getActiveTool(), tool);
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    EXPECT_FALSE(editor->isDirty());
    // Stopping the tool now leaves the kept shape alone.
    editor->handleDeselect();
    EXPECT_NE(made.getPointer(), nullptr);
}

TEST_F(ConvexEditorTest, TheModifyStepSwapsSoTwoUndosLeaveTheShapeAsItWasAndPicksMeetTheRestoredShape)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    editor->selectShapeFace(shape, 0);
    const Vector<MatrixF> before = shape->surfaces;
    // The step must be submitted before the change, because it stores the surfaces as they are at
    // this moment.
    editor->submitUndo(GuiConvexEditorCtrl::ModifyShape, shape);
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_STREQ(undo()->getUndoName(0), "Modified a ConvexShape");
    EXPECT_TRUE(editor->isDirty());
    // The unit cube reaches z = 0.5, and lifting face 0 by 1 brings its top to 1.5. A level ray at
    // z = 1.2 therefore hits only the changed shape, one at z = 0.2 hits both.
    editor->offsetFacePoints(shape, 0, Point3F(0.0f, 0.0f, 1.0f));
    const Vector<MatrixF> after = shape->surfaces;

    // Casts along +x at height z and counts as a hit only if the shape found is this one. It goes
    // through the scene's container, so it also shows whether the pick geometry followed the
    // surfaces.
    auto picked = [&](float z)
    {
        ConvexShape* hit = nullptr;
        std::int32_t face = -1;
        return editor->pickShapeUnderCursor(ray(Point3F(-10.0f, 0.0f, z), Point3F(1.0f, 0.0f, 0.0f)), hit,
                                            face) &&
               hit == shape;
    };
    EXPECT_TRUE(picked(1.2f));
    UndoAction* action = editor->getRecentUndoAction();
    ASSERT_NE(action, nullptr);
    // Called on the action directly, so the manager still lists it as undoable. The first call
    // swaps the old surfaces in and the second swaps the changed ones back, which leaves the step
    // ready for the manager's own undo.
    action->undo();
    action->undo();
    ASSERT_EQ(shape->surfaces.size(), after.size());
    for (std::uint32_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(shape->surfaces[i], after[i]) << i;

    undo()->undo();
    ASSERT_EQ(shape->surfaces.size(), before.size());
    for (std::uint32_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(shape->surfaces[i], before[i]) << i;
    EXPECT_EQ(editor->getActiveShape(), shape);
    // The shape stays selected, but the face index is dropped with the swap.
    EXPECT_EQ(editor->getActiveFace(), -1);
    EXPECT_FALSE(picked(1.2f));
    EXPECT_TRUE(picked(0.2f));
    undo()->redo();
    EXPECT_TRUE(picked(1.2f));

    // A step whose shape is gone does nothing.
    shape->deleteObject();
    undo()->undo();
    EXPECT_EQ(editor->getActiveShape(), nullptr);
}

TEST_F(ConvexEditorTest, WithoutAnUndoManagerSubmittingLogsAndKeepsTheEditorClean)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    undo()->deleteObject();
    test::LogCapture log;
    for (auto kind : {GuiConvexEditorCtrl::ModifyShape, GuiConvexEditorCtrl::CreateShape,
                      GuiConvexEditorCtrl::DeleteShape, GuiConvexEditorCtrl::HollowShape})
    {
        // Cleared for each kind, so that a message from an earlier round cannot satisfy the check.
        log.clear();
        editor->submitUndo(kind, shape);
        EXPECT_TRUE(log.contains("GuiConvexEditorCtrl::submitUndo() - EUndoManager not found!")) << kind;
    }
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(editor->getRecentUndoAction(), nullptr);
    // The delete and hollow kinds leave the shape where it was too: a refused step has no side
    // effect on it.
    EXPECT_EQ(shape->getGroup(), mission());
}
