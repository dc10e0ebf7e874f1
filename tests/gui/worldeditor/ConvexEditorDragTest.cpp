// Gizmo drags in the convex editor: a face moved along the gizmo's Z handle
// as one undo step, the clean-up of planes left without a face, and a
// Shift drag that moves a copy of the shape.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/worldeditor/ConvexEditorWorld.h"
#include "gui/worldeditor/gizmo.h"

namespace
{
using convexeditor::ConvexEditorTest;

/// Along +x through (0, 0, z): the gizmo's Z handle line is met at height z.
Editor3DMouseEvent acrossAt(float z, std::uint8_t modifier = 0)
{
    Editor3DMouseEvent event;
    event.pos.set(-10.0f, 0.0f, z);
    event.vec.set(1.0f, 0.0f, 0.0f);
    event.modifier = modifier;
    return event;
}

/// The unit cube's surfaces.
Vector<MatrixF> cubeSurfaces()
{
    Vector<MatrixF> surfaces;
    const Point3F normals[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (const Point3F& n : normals)
    {
        const Point3F axis = std::fabs(n.z) < 0.9f ? Point3F(0, 0, 1) : Point3F(1, 0, 0);
        Point3F x = mCross(axis, n);
        x.normalize();
        MatrixF surface(true);
        surface.setColumn(0, x);
        surface.setColumn(1, mCross(n, x));
        surface.setColumn(2, n);
        surface.setPosition(n * 0.5f);
        surfaces.push_back(surface);
    }
    return surfaces;
}
} // namespace

TEST_F(ConvexEditorTest, AFaceDragAlongTheZHandleIsOneUndoStepAndDropsPlanesLeftWithoutAFace)
{
    ASSERT_NE(editor, nullptr);
    Gizmo* gizmo = editor->getGizmo();
    ASSERT_NE(gizmo, nullptr);
    // A plane just above the top, tilted 5 degrees, first: it makes no face.
    Vector<MatrixF> surfaces;
    MatrixF over(Point3F(0.0872665f, 0.0f, 0.0f));
    over.setPosition(Point3F(0.0f, 0.0f, 0.6f));
    surfaces.push_back(over);
    for (const MatrixF& surface : cubeSurfaces())
        surfaces.push_back(surface);
    ConvexShape* shape = cube(Point3F(0.0f, 0.0f, 0.0f), surfaces);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->surfaces.size(), 7u);
    ASSERT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    const Vector<MatrixF> before = shape->surfaces;

    // The bottom (surface 2) goes down by 1.
    editor->selectShapeFace(shape, 2);
    editor->getGizmoProfile()->mode = MoveMode;
    // Rays start at the events' own origins, as in an axis view.
    gizmo->lastCameraOrtho = true;
    gizmo->selection = Gizmo::AxisZ;
    editor->on3DMouseDown(acrossAt(-0.5f));
    for (float z : {-1.0f, -1.5f})
        editor->on3DMouseDragged(acrossAt(z));
    EXPECT_NEAR(pointBounds(shape).minExtents.z, -1.5f, 1e-3f);
    EXPECT_NEAR(pointBounds(shape).maxExtents.z, 0.5f, 1e-4f);
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    EXPECT_EQ(undo()->getUndoCount(), 1u);
    editor->on3DMouseUp(acrossAt(-1.5f));

    // The faceless plane went; the selected face's index moved down with it.
    EXPECT_EQ(shape->surfaces.size(), 6u);
    EXPECT_EQ(editor->getActiveShape(), shape);
    EXPECT_EQ(editor->getActiveFace(), 1);
    EXPECT_NEAR(shape->surfaces[1].getColumn3F(2).z, -1.0f, 1e-4f);
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_STREQ(undo()->getUndoName(0), "Modified a ConvexShape");
    undo()->undo();
    ASSERT_EQ(shape->surfaces.size(), before.size());
    for (std::uint32_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(shape->surfaces[i], before[i]) << i;
}

TEST_F(ConvexEditorTest, AShiftDragMovesACopyAndLeavesTheShapeWhereItWas)
{
    ASSERT_NE(editor, nullptr);
    Gizmo* gizmo = editor->getGizmo();
    ASSERT_NE(gizmo, nullptr);
    ConvexShape* shape = cube();
    editor->selectShapeFace(shape, -1);
    editor->getGizmoProfile()->mode = MoveMode;
    // Rays start at the events' own origins, as in an axis view.
    gizmo->lastCameraOrtho = true;
    gizmo->selection = Gizmo::AxisZ;
    editor->on3DMouseDown(acrossAt(0.0f));
    for (float z : {0.5f, 2.0f})
        editor->on3DMouseDragged(acrossAt(z, 0x01));
    editor->on3DMouseUp(acrossAt(2.0f));

    ConvexShape* copy = editor->getActiveShape();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, shape);
    expectNear(shape->getPosition(), Point3F(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(copy->getPosition().z, 2.0f, 1e-3f);
    EXPECT_EQ(copy->surfaces.size(), 6u);
    EXPECT_EQ(copy->getGroup(), mission());
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_STREQ(undo()->getUndoName(0), "Create ConvexShape");
    const SimObjectId copyId = copy->getId();
    undo()->undo();
    EXPECT_EQ(Sim::lookupObjectById(copyId), nullptr);
}
