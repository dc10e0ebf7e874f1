// The selection tool: clicks with and without Control, gizmo steps and
// their undo entries, turning and scaling several items, deleting, the
// selection after undo and the status text of a move drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "forest/editor/forestEditorWorld.h"
#include "forest/editor/forestSelectionTool.h"
#include "gui/worldeditor/gizmo.h"
#include "core/strings/stringTable.h"
#include "gui/worldeditor/gizmoProfile.h"

namespace forest_editor_test
{
namespace
{
// The tool is created by script under the name feSelect, so the tests can drive the same object
// through eval and through mTool.
class ForestSelectionToolTest : public ForestEditorTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since it makes the editor, the gizmo profile and the tree
        // type that the lines below use.
        ForestEditorTest::SetUp();
        mForest = makeForest();
        ASSERT_NE(mForest, nullptr);
        mEditor->setActiveForest(mForest);
        eval("new ForestSelectionTool(feSelect);");
        mTool = object<ForestSelectionTool>("feSelect");
        ASSERT_NE(mTool, nullptr);
        // TearDown deletes mOwned from the back, so the tool goes before the forest and the editor
        // it works on.
        mOwned.emplace_back(mTool);
        mEditor->setActiveTool(mTool);
        mGizmo = mEditor->getGizmo();
        ASSERT_NE(mGizmo, nullptr);
    }
    // Plants straight into the forest's data, past the undo manager, so the undo counts in the
    // tests come from the tool alone. Callers that need the item later keep its key and look it up
    // again.
    const ForestItem& plant(float x, float y)
    {
        return *mForest->getData()->addItem(ForestItem::takeNextKey(), mType, test::transformAt(x, y), 1.0f);
    }
    /// One gizmo step of the mode with the deltas given.
    void step(GizmoMode mode, const Point3F& position, const Point3F& rotation = Point3F(0, 0, 0))
    {
        // The gizmo keeps its fields between steps, so every delta is written here and none is
        // left over from an earlier step. The scale delta is zero in each case, which is why the
        // scaling test fills in the gizmo by hand.
        mGizmo->mode = mode;
        mGizmo->deltaPosition = position;
        mGizmo->deltaRotation = rotation;
        mGizmo->deltaScale.set(0, 0, 0);
        mTool->applyGizmoStep();
    }
    // Reads the item in the forest, not the entry in the tool's selection; after an undo the two
    // have to agree.
    Point3F positionOf(std::uint32_t key) const { return mForest->getData()->findItem(key).getPosition(); }

    Forest* mForest = nullptr;
    ForestSelectionTool* mTool = nullptr;
    Gizmo* mGizmo = nullptr;
};
} // namespace

TEST_F(ForestSelectionToolTest, AClickOnEmptyGroundClearsTheSelectionUnlessControlIsHeld)
{
    mTool->selectItem(plant(5, 5));
    mTool->selectItem(plant(9, 9));
    // Selecting the first item a second time must not add it again: three calls, two entries.
    mTool->selectItem(mForest->getData()->findItem(mTool->getSelection()[0].key));
    EXPECT_EQ(eval("return feSelect.getSelectionCount();"), "2");
    Editor3DMouseEvent click;
    click.modifier = 0x08;
    // The count is read after both press and release, so the test leaves open which of the two
    // clears the selection.
    mTool->on3DMouseDown(click);
    mTool->on3DMouseUp(click);
    EXPECT_EQ(mTool->getSelectionCount(), 2u);
    // Cut, copy and paste leave the selection as it is; a cut that took the items out would show
    // as a count other than 2.
    eval("feSelect.cutSelection(); feSelect.copySelection(); feSelect.pasteSelection();");
    EXPECT_EQ(mTool->getSelectionCount(), 2u);
    click.modifier = 0;
    mTool->on3DMouseDown(click);
    mTool->on3DMouseUp(click);
    EXPECT_EQ(mTool->getSelectionCount(), 0u);
}

TEST_F(ForestSelectionToolTest, AGizmoDragRecordsOneEntryOnlyWhenAStepGoesBeyondTheThreshold)
{
    const std::uint32_t key = plant(5, 5).key;
    mTool->selectItem(mForest->getData()->findItem(key));
    const Editor3DMouseEvent release;
    // Five steps of (0.01, -0.005) would add up to (0.05, -0.025). The item is still at (5, 5, 0)
    // afterwards, so steps below the threshold are dropped and not saved up, and the release has
    // nothing to record.
    for (int i = 0; i < 5; ++i)
        step(MoveMode, Point3F(0.01f, -0.005f, 0.0f));
    mTool->on3DMouseUp(release);
    EXPECT_EQ(undoManager()->getUndoCount(), 0u);
    EXPECT_EQ(positionOf(key), Point3F(5, 5, 0));

    // This small step is dropped as well, although larger ones follow in the same drag: x ends at
    // 5 + 2 = 7, not at 7.005.
    step(MoveMode, Point3F(0.005f, 0, 0));
    step(MoveMode, Point3F(2, 0, 0));
    step(MoveMode, Point3F(0, 3, 0));
    mTool->on3DMouseUp(release);
    EXPECT_EQ(undoManager()->getUndoCount(), 1u);
    EXPECT_EQ(positionOf(key), Point3F(7, 8, 0));
    // The one entry covers both large steps, so a single undo goes back to (5, 5, 0) and does not
    // stop at (7, 5, 0) in between.
    undoManager()->undo();
    EXPECT_EQ(positionOf(key), Point3F(5, 5, 0));
    // The selection's entry has to follow the undo too, or the next step would start from an
    // outdated position.
    EXPECT_EQ(mTool->getSelection()[0].getPosition(), Point3F(5, 5, 0));
}

TEST_F(ForestSelectionToolTest, TurningTwoItemsKeepsTheirMidpointAndScalingThemChangesNothing)
{
    const std::uint32_t a = plant(10, 0).key;
    const std::uint32_t b = plant(20, 0).key;
    mTool->selectItem(mForest->getData()->findItem(a));
    mTool->selectItem(mForest->getData()->findItem(b));
    // A quarter turn about z around the midpoint (15, 0) takes the items from x = 10 and x = 20 to
    // x = 15 with y = 5 and y = -5. The checks take the absolute distance in y, so they hold for
    // either direction of turning.
    step(RotateMode, Point3F(0, 0, 0), Point3F(0, 0, 3.14159265f / 2.0f));
    const Point3F pa = positionOf(a);
    const Point3F pb = positionOf(b);
    EXPECT_NEAR((pa.x + pb.x) / 2.0f, 15.0f, 1e-4f);
    EXPECT_NEAR((pa.y + pb.y) / 2.0f, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(pa.y - pb.y), 10.0f, 1e-3f);
    EXPECT_NEAR(pa.x, pb.x, 1e-3f);

    // With two items selected a scale step is ignored: the gizmo scale of 3 reaches neither item
    // and the first one does not move.
    mGizmo->scale.set(3, 3, 3);
    mGizmo->mode = ScaleMode;
    mGizmo->deltaScale.set(1, 1, 1);
    mGizmo->deltaPosition.set(0, 0, 0);
    mGizmo->deltaRotation.set(0, 0, 0);
    mTool->applyGizmoStep();
    EXPECT_EQ(mForest->getData()->findItem(a).scale, 1.0f);
    EXPECT_EQ(mForest->getData()->findItem(b).scale, 1.0f);
    EXPECT_EQ(positionOf(a), pa);

    // With one item the scale becomes the gizmo scale's z.
    mTool->clearSelection();
    mTool->selectItem(mForest->getData()->findItem(a));
    // Three different values show which axis counts. Mode and scale delta still stand from the
    // step above; the result of 4 comes from the gizmo's scale, not from the delta of 1.
    mGizmo->scale.set(1, 2, 4);
    mTool->applyGizmoStep();
    EXPECT_EQ(mForest->getData()->findItem(a).scale, 4.0f);
}

TEST_F(ForestSelectionToolTest, DeletingAndUndoKeepTheSelectionInStep)
{
    const std::uint32_t a = plant(10, 0).key;
    const std::uint32_t b = plant(30, 0).key;
    mTool->selectItem(mForest->getData()->findItem(a));
    // Deletion from script removes the item, records one undo entry and empties the selection in
    // one call.
    eval("feSelect.deleteSelection();");
    EXPECT_FALSE(mForest->getData()->findItem(a).isValid());
    EXPECT_EQ(undoManager()->getUndoCount(), 1u);
    EXPECT_EQ(mTool->getSelectionCount(), 0u);
    undoManager()->undo();
    EXPECT_TRUE(mForest->getData()->findItem(a).isValid());

    mTool->selectItem(mForest->getData()->findItem(a));
    // The second item is selected so that the redo below has an entry it must leave alone.
    mTool->selectItem(mForest->getData()->findItem(b));
    EXPECT_EQ(eval("return feSelect.getSelectionCount();"), "2");
    // Redoing the deletion takes the item out of the selection too.
    undoManager()->redo();
    // The redo erases the first item from the forest; its key may not stay in the selection, where
    // later steps would look for an item that is gone.
    EXPECT_EQ(eval("return feSelect.getSelectionCount();"), "1");
    EXPECT_EQ(mTool->getSelection()[0].key, b);
}

TEST_F(ForestSelectionToolTest, AMoveDragShowsItsDeltaAndTheProfileFollowsTheMode)
{
    // The script object takes the place of the status bar and writes what it is told into two
    // globals, which the checks then read. They start empty, so a call that never came would be
    // noticed.
    eval("$feInfo = \"\"; $feCount = \"\"; new ScriptObject(EditorGuiStatusBar);"
         "function EditorGuiStatusBar::setInfo(%this, %text) { $feInfo = %text; }"
         "function EditorGuiStatusBar::setSelectionObjectsByCount(%this, %n) { $feCount = %n; }");
    // Deleted with the other objects at the end, so that later tests do not find this status bar
    // by its name.
    mOwned.emplace_back(Sim::lookupObject("EditorGuiStatusBar"));
    GizmoProfile* profile = mGizmo->getProfile();
    ASSERT_NE(profile, nullptr);
    profile->mode = MoveMode;
    mEditor->updateGuiInfo();
    EXPECT_EQ(std::string(Con::getVariableText("$feInfo")), "Move selection.  SHIFT while dragging duplicates objects.");
    EXPECT_EQ(std::string(Con::getVariableText("$feCount")), "0");

    mTool->selectItem(plant(5, 5));
    mGizmo->selection = 0;
    mTool->on3DMouseDown(Editor3DMouseEvent{});
    mGizmo->selection = 0;
    // Two decimals are shown: 1.5 becomes 1.50 and 0.00001 becomes 0.00. The text uses the total
    // offset of the drag, not the delta of the last step.
    mGizmo->totalOffset.set(1.5f, -2.25f, 0.00001f);
    mEditor->updateGuiInfo();
    EXPECT_EQ(std::string(Con::getVariableText("$feInfo")), "Delta position ( x: 1.50, y: -2.25, z: 0.00 ).");
    EXPECT_EQ(std::string(Con::getVariableText("$feCount")), "1");

    // The flags are derived from the profile's mode on each reset. Going from scaling back to
    // moving shows that the reset also takes back what the earlier mode had set.
    profile->mode = ScaleMode;
    mEditor->resetGizmoFlags();
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::PlanarHandlesOn));
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanRotateUniform));
    EXPECT_TRUE(profile->uniformScaleAllAxes);
    profile->mode = MoveMode;
    mEditor->resetGizmoFlags();
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::PlanarHandlesOn));
    EXPECT_FALSE(profile->uniformScaleAllAxes);
}

TEST_F(ForestSelectionToolTest, ARubberBandInAControlWithoutHeightSelectsNothing)
{
    plant(5, 5);
    // A width of 640 over a height of 0 gives no usable aspect ratio for the band's frustum, so
    // the selection has to stay empty.
    mEditor->setExtent(Point2I(640, 0));
    Editor3DMouseEvent at;
    at.mousePoint.set(10, 10);
    mTool->on3DMouseDown(at);
    at.mousePoint.set(200, 200);
    mTool->on3DMouseDragged(at);
    // Called directly because this test draws no frame.
    mTool->collectDragSelection();
    mTool->on3DMouseUp(at);
    EXPECT_EQ(mTool->getSelectionCount(), 0u);
}
} // namespace forest_editor_test

namespace forest_editor_test
{
namespace
{
/// An editor whose last camera a test sets.
class CameraForestEditor : public ForestEditorCtrl
{
public:
    // Lets a test fix the view that the rubber band is measured against without rendering a scene
    // first.
    void setCamera(const ViewCameraQuery& query) { mLastCameraQuery = query; }
};
} // namespace

TEST_F(ForestSelectionToolTest, ARubberBandSelectsTheItemsInItsFrustumOnceReplacingTheSelection)
{
    auto* editor = new CameraForestEditor;
    // The profile is set before the editor is registered, as a field in a script's new block would
    // be.
    editor->setDataField(StringTable::get().insert("gizmoProfile"), nullptr, "feGizmos");
    ASSERT_TRUE(editor->addToSim());
    mOwned.emplace_back(editor);
    editor->setExtent(Point2I(640, 480));
    // From (0, 0, 1) along +y, a right angle across the view's height.
    ViewCameraQuery camera;
    camera.fov = 3.14159265f / 2.0f;
    camera.nearDist = 0.1f;
    camera.farDist = 1000.0f;
    camera.cameraMatrix.setPosition(Point3F(0, 0, 1));
    editor->setCamera(camera);
    editor->setActiveForest(mForest);
    editor->setActiveTool(mTool);

    // At a distance of 50 half the view's height, 240 pixels, spans 50 units, so a pixel is about
    // 0.21 units. The band of x 300 to 340 reaches about 4.2 units to either side of the centre:
    // the item at x = 0 is inside, the one at x = 30 is not.
    const std::uint32_t ahead = plant(0, 50).key;
    plant(30, 50);
    // Behind the camera and selected beforehand, so it can vanish from the selection only by being
    // replaced.
    const std::uint32_t behind = plant(0, -50).key;
    mTool->selectItem(mForest->getData()->findItem(behind));
    Editor3DMouseEvent at;
    // With this modifier a plain click keeps the selection, as the first test shows, so it is the
    // band that replaces it here.
    at.modifier = 0x08;
    at.mousePoint.set(300, 200);
    mTool->on3DMouseDown(at);
    at.mousePoint.set(340, 280);
    mTool->on3DMouseDragged(at);
    EXPECT_EQ(mTool->getDragRect().extent, Point2I(40, 80));
    // Two frames of the drag: the band is rebuilt, not grown.
    mTool->render2D(Point2I(0, 0), RectI(0, 0, 640, 480));
    mTool->render2D(Point2I(0, 0), RectI(0, 0, 640, 480));
    mTool->on3DMouseUp(at);
    // Two frames gathered the item ahead twice, yet it must be selected once.
    ASSERT_EQ(mTool->getSelectionCount(), 1u);
    EXPECT_EQ(mTool->getSelection()[0].key, ahead);
}
} // namespace forest_editor_test

TEST(ForestSelectionToolRegistration, TheClassDocumentationIsTheEditorsOwn)
{
    // The type information is static, so the test needs neither a tool object nor the editor
    // fixture.
    const EngineTypeInfo* type = ForestSelectionTool::staticGetType();
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->getDocString(), "@brief Specialized selection tool for picking individual trees in a "
                                       "forest.\n\nEditor use only.\n\n@internal");
}
