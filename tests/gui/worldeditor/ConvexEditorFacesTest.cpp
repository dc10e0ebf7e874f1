// The convex editor's face and shape operations: moving and scaling a face,
// splitting, deleting faces and shapes, hollowing and recentring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/worldeditor/ConvexEditorWorld.h"
#include "gui/worldeditor/meUndoActions.h"
#include "support/logCapture.h"

namespace
{
using convexeditor::ConvexEditorTest;

// Compares with the matrices' own equality, not a tolerance, so it suits surfaces that were put
// back rather than recomputed. The size check leaves this helper early, which keeps the loop
// inside both lists.
void expectSameSurfaces(const Vector<MatrixF>& actual, const Vector<MatrixF>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
}

// Looks at the group's direct members only. The pointers are a snapshot and go stale once a shape
// is deleted, so the tests call this again after an undo.
std::vector<ConvexShape*> shapesIn(SimGroup* group)
{
    std::vector<ConvexShape*> shapes;
    for (SimObject* object : *group)
        if (auto* shape = dynamic_cast<ConvexShape*>(object))
            shapes.push_back(shape);
    return shapes;
}
} // namespace

TEST_F(ConvexEditorTest, ACubesTopMovedUpStaysAValidBoxOfHeightTwo)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube(Point3F(5.0f, 0.0f, 0.0f));
    // Surface 0 is the top. Its points go from z 0.5 to 1.5 while the bottom stays at -0.5, which
    // gives the height of two.
    editor->offsetFacePoints(shape, 0, Point3F(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    // The bounds are in the shape's own space: x runs from -0.5 to 0.5 although the shape stands
    // at x = 5.
    const Box3F box = pointBounds(shape);
    expectNear(box.minExtents, Point3F(-0.5f, -0.5f, -0.5f));
    expectNear(box.maxExtents, Point3F(0.5f, 0.5f, 1.5f));
    ASSERT_EQ(shape->surfaces.size(), 6u);
    // Surfaces 2 to 5 are the sides. Moving the top straight up only lengthens them, so their
    // normals must stay horizontal.
    for (std::uint32_t side = 2; side < 6; ++side)
        EXPECT_NEAR(shape->surfaces[side].getColumn3F(2).z, 0.0f, 1e-5f) << side;
    // Each step of a drag starts from the drag's start: a second offset replaces the first.
    editor->offsetFacePoints(shape, 0, Point3F(0.0f, 0.0f, 2.0f));
    // 0.5 + 2 = 2.5; had the offsets added up, the top would be at 3.5.
    EXPECT_NEAR(pointBounds(shape).maxExtents.z, 2.5f, 1e-4f);
    // A face that is not there changes nothing more.
    const Vector<MatrixF> kept = shape->surfaces;
    // -1 stands for no face, 6 is one past the last surface, and 1000 is far outside.
    for (std::int32_t face : {-1, 6, 1000})
    {
        editor->offsetFacePoints(shape, face, Point3F(0.0f, 0.0f, 1.0f));
        // Made anew on each pass, because stretchFacePoints takes it by reference and can write to
        // it.
        Point3F scale(2.0f, 2.0f, 2.0f);
        editor->stretchFacePoints(shape, face, scale);
        editor->refitTouchingPlanes(shape, face);
    }
    EXPECT_EQ(shape->surfaces.size(), kept.size());
}

TEST_F(ConvexEditorTest, ScalingAFaceNeverMovesItAlongItsNormal)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    Point3F scale(2.0f, 3.0f, 7.0f);
    editor->stretchFacePoints(shape, 0, scale);
    // The factor of 7 along the normal is not just ignored: the caller's own variable is set to 1.
    EXPECT_FLOAT_EQ(scale.z, 1.0f);
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    const ConvexShapeFace* top = nullptr;
    // A face's place in the geometry need not match its surface's index, so the top is found
    // through surfaceIndex.
    for (const ConvexShapeFace& face : shape->geometry.faces)
        if (face.surfaceIndex == 0)
            top = &face;
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->points.size(), 4u);
    // A face holds indices into the shared point list. The half sizes become 0.5 * 2 = 1 in x and
    // 0.5 * 3 = 1.5 in y, and fabs lets one check cover all four corners.
    for (std::uint32_t index : top->points)
    {
        const Point3F& p = shape->geometry.points[index];
        EXPECT_NEAR(p.z, 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(p.y), 1.5f, 1e-4f);
    }
    EXPECT_NEAR(pointBounds(shape).minExtents.z, -0.5f, 1e-5f);
}

TEST_F(ConvexEditorTest, SplittingAFaceTiltsANewFaceFifteenDegreesAboutItsX)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    editor->selectShapeFace(shape, 0);
    const Vector<MatrixF> before = shape->surfaces;
    editor->splitSelectedFace();
    ASSERT_EQ(shape->surfaces.size(), 7u);
    // The new surface is appended, so the old indices keep their meaning, and it becomes the
    // selected face.
    EXPECT_EQ(editor->getActiveFace(), 6);
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    // 0.2617994 radians are 15 degrees. The rotation is multiplied on the right, so it turns about
    // the face's own x axis and not the shape's.
    const MatrixF expected = before[0] * MatrixF(Point3F(0.2617994f, 0.0f, 0.0f));
    expectNear(shape->surfaces[6].getColumn3F(2), expected.getColumn3F(2));
    EXPECT_NEAR(mDot(shape->surfaces[6].getColumn3F(2), Point3F(0.0f, 0.0f, 1.0f)), std::cos(0.2617994f),
                1e-5f);
    // The undo step holds the shape before the split.
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    undo()->undo();
    expectSameSurfaces(shape->surfaces, before);
    // Without a face nothing is split.
    editor->selectShapeFace(shape, -1);
    editor->splitSelectedFace();
    EXPECT_EQ(shape->surfaces.size(), 6u);
}

TEST_F(ConvexEditorTest, DeletingAFaceThatBreaksTheShapePutsItBackAndKeepsNoUndoStep)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    // A step that was there before shows that the failed deletion takes back only its own step.
    auto* other = new MECreateUndoAction("Unrelated step");
    undo()->addAction(other);
    const Vector<MatrixF> before = shape->surfaces;
    // The second pass deletes the undo manager and nothing brings it back, so this order matters.
    // Putting the face back has to work without a manager too.
    for (bool withManager : {true, false})
    {
        SCOPED_TRACE(withManager);
        if (!withManager)
            undo()->deleteObject();
        // Cleared before the attempt, so the check below shows that a deletion taken back does not
        // mark the mission as changed.
        editor->setDirty(false);
        // Surface 2 is a side; without it the box is open on that side and no longer a valid
        // shape.
        editor->selectShapeFace(shape, 2);
        editor->handleDelete();
        expectSameSurfaces(shape->surfaces, before);
        EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
        EXPECT_EQ(editor->getActiveShape(), shape);
        EXPECT_EQ(editor->getActiveFace(), 2);
        EXPECT_FALSE(editor->isDirty());
        if (withManager)
        {
            ASSERT_EQ(undo()->getUndoCount(), 1u);
            EXPECT_STREQ(undo()->getUndoName(0), "Unrelated step");
        }
    }
}

TEST_F(ConvexEditorTest, DeletingAFaceThatLeavesAValidShapeIsOneUndoStep)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    editor->selectShapeFace(shape, 0);
    // The split adds a seventh surface and selects it, so the deletion below removes that one and
    // leaves the six of a closed cube.
    editor->splitSelectedFace();
    ASSERT_EQ(shape->surfaces.size(), 7u);
    const Vector<MatrixF> split = shape->surfaces;
    editor->handleDelete();
    EXPECT_EQ(shape->surfaces.size(), 6u);
    EXPECT_EQ(editor->getActiveFace(), -1);
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    ASSERT_EQ(undo()->getUndoCount(), 2u);
    // Two steps are recorded, the split and the deletion. One undo takes back only the deletion,
    // so the seven surfaces return.
    undo()->undo();
    expectSameSurfaces(shape->surfaces, split);
}

TEST_F(ConvexEditorTest, DeletingAWholeShapeNeedsTheUndoManager)
{
    ASSERT_NE(editor, nullptr);
    // A SimObjectPtr turns null when its object is deleted, which makes the deletion visible
    // without touching a dead pointer.
    const SimObjectPtr<ConvexShape> shape(cube());
    editor->selectShapeFace(shape, -1);
    editor->handleDelete();
    EXPECT_EQ(shape.getPointer(), nullptr);
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_STREQ(undo()->getUndoName(0), "Deleted ConvexShape");
    undo()->undo();
    ASSERT_EQ(shapesIn(mission()).size(), 1u);

    // The first pointer stays null after the undo, so the restored shape has to be looked up in
    // the mission again.
    ConvexShape* back = shapesIn(mission())[0];
    // With no manager to hold the step, the deletion is refused with a message, and both the shape
    // and its selection stay.
    undo()->deleteObject();
    editor->selectShapeFace(back, -1);
    test::LogCapture log;
    editor->handleDelete();
    EXPECT_TRUE(log.contains("GuiConvexEditorCtrl::handleDelete() - EUndoManager not found!"));
    EXPECT_EQ(shapesIn(mission()).size(), 1u);
    EXPECT_EQ(editor->getActiveShape(), back);
}

TEST_F(ConvexEditorTest, HollowingACubeGivesSixSlabsAndDeletesTheCube)
{
    ASSERT_NE(editor, nullptr);
    const SimObjectPtr<ConvexShape> shape(cube(Point3F(0.0f, 0.0f, 3.0f)));
    editor->selectShapeFace(shape, -1);
    editor->hollowSelection();
    EXPECT_EQ(shape.getPointer(), nullptr);
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    const std::vector<ConvexShape*> slabs = shapesIn(mission());
    ASSERT_EQ(slabs.size(), 6u);
    for (ConvexShape* slab : slabs)
    {
        EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(slab));
        EXPECT_EQ(slab->surfaces.size(), 6u);
        // Each slab lies behind its face: from the face's plane 0.15 inwards.
        const Box3F box = pointBounds(slab);
        EXPECT_NEAR(box.maxExtents.z, 0.0f, 1e-4f);
        EXPECT_NEAR(box.minExtents.z, -0.15f, 1e-4f);
        expectNear(box.maxExtents - box.minExtents, Point3F(1.0f, 1.0f, 0.15f), 1e-4f);
        Point3F centre;
        // The slab's middle, half of 0.15 behind its face, is taken to world space. From each of
        // the six faces it is 0.5 - 0.075 = 0.425 from the cube's centre, so one distance check
        // fits every direction.
        slab->getTransform().mulP(Point3F(0.0f, 0.0f, -0.075f), centre);
        EXPECT_NEAR((centre - Point3F(0.0f, 0.0f, 3.0f)).length(), 0.5f - 0.075f, 1e-4f);
    }
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_STREQ(undo()->getUndoName(0), "Hollow ConvexShape");
    // The six new slabs and the deleted cube are a single step, so one undo leaves exactly one
    // shape.
    undo()->undo();
    const std::vector<ConvexShape*> back = shapesIn(mission());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->surfaces.size(), 6u);
}

TEST_F(ConvexEditorTest, HollowingWithoutAnUndoManagerKeepsTheCubeBesideTheSlabs)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    undo()->deleteObject();
    editor->selectShapeFace(shape, -1);
    test::LogCapture log;
    editor->hollowSelection();
    EXPECT_TRUE(log.contains("GuiConvexEditorCtrl::submitUndo() - EUndoManager not found!"));
    // The six slabs are kept and the cube is not deleted, so 6 + 1 = 7 shapes are in the mission.
    EXPECT_EQ(shapesIn(mission()).size(), 7u);
    EXPECT_EQ(shape->getGroup(), mission());
}

TEST_F(ConvexEditorTest, RecentringKeepsEveryFaceWhereItWas)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube(Point3F(2.0f, 1.0f, 0.0f));
    editor->offsetFacePoints(shape, 0, Point3F(0.0f, 0.0f, 1.0f));
    const std::vector<Point3F> before = worldFaceCentres(shape);
    editor->selectShapeFace(shape, -1);
    editor->recenterSelection();
    // After the top moved up, the box runs from z -0.5 to 1.5, so its middle and new origin lie at
    // 0.5.
    expectNear(shape->getPosition(), Point3F(2.0f, 1.0f, 0.5f));
    const std::vector<Point3F> after = worldFaceCentres(shape);
    ASSERT_EQ(after.size(), before.size());
    // Compared index by index in world space, so the surfaces have to keep their order as well as
    // their places.
    for (std::size_t i = 0; i < before.size(); ++i)
        expectNear(after[i], before[i]);
    // Calling offsetFacePoints directly records nothing, so the one step belongs to the
    // recentring.
    EXPECT_EQ(undo()->getUndoCount(), 1u);
}

TEST_F(ConvexEditorTest, RecentringAShapeWithoutAreaChangesNothing)
{
    ASSERT_NE(editor, nullptr);
    // Two half-spaces that do not meet: no points, no area.
    Vector<MatrixF> surfaces;
    MatrixF below(true);
    // The solid lies behind a surface's normal: this plane keeps z up to -1 and the next keeps z
    // from 1 upwards, so they share no point.
    below.setPosition(Point3F(0.0f, 0.0f, -1.0f));
    surfaces.push_back(below);
    MatrixF above(true);
    // The x axis is turned along with z, which keeps the matrix a rotation and not a mirror image.
    above.setColumn(0, Point3F(-1.0f, 0.0f, 0.0f));
    above.setColumn(2, Point3F(0.0f, 0.0f, -1.0f));
    above.setPosition(Point3F(0.0f, 0.0f, 1.0f));
    surfaces.push_back(above);
    ConvexShape* shape = cube(Point3F(3.0f, 0.0f, 0.0f), surfaces);
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->geometry.points.empty());
    const Vector<MatrixF> before = shape->surfaces;
    const MatrixF placed = shape->getTransform();
    editor->centreShapeOrigin(shape);
    expectSameSurfaces(shape->surfaces, before);
    EXPECT_EQ(shape->getTransform(), placed);
    EXPECT_FALSE(GuiConvexEditorCtrl::checkShapeValid(shape));
}

TEST_F(ConvexEditorTest, ValidityNeedsPointsOnThreeFacesAndNoParallelPlanes)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    EXPECT_TRUE(GuiConvexEditorCtrl::checkShapeValid(shape));
    EXPECT_FALSE(GuiConvexEditorCtrl::checkShapeValid(nullptr));
    // A second top plane just above the first: nearly parallel planes.
    MatrixF twin = shape->surfaces[0];
    twin.setPosition(Point3F(0.0f, 0.0f, 0.6f));
    shape->surfaces.push_back(twin);
    // The surface was pushed straight into the list, so the geometry is rebuilt before the shape
    // is judged.
    editor->rebuildShape(shape);
    EXPECT_FALSE(GuiConvexEditorCtrl::checkShapeValid(shape));

    // The x axis has length 2; it must come back with length 1 and the same direction.
    MatrixF skewed(true);
    skewed.setColumn(0, Point3F(2.0f, 0.0f, 0.0f));
    GuiConvexEditorCtrl::orthonormalizeSurface(skewed);
    EXPECT_TRUE(skewed.isOrthonormalAffine());
    expectNear(skewed.getColumn3F(0), Point3F(1.0f, 0.0f, 0.0f));
    MatrixF clean(Point3F(0.3f, 0.2f, 0.1f));
    clean.setPosition(Point3F(4.0f, 5.0f, 6.0f));
    // A matrix that is already orthonormal must come through unchanged, its position included, so
    // repeated calls cause no drift.
    MatrixF same = clean;
    GuiConvexEditorCtrl::orthonormalizeSurface(same);
    EXPECT_EQ(same, clean);
}
