// The convex editor's selection by click, its keys, the gizmo permissions
// it sets per selection and held modifier, and its status line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/worldeditor/ConvexEditorWorld.h"
#include "gui/worldeditor/gizmo.h"
#include "support/exportedFunction.h"

namespace
{
using convexeditor::ConvexEditorTest;

constexpr std::uint32_t kEscape = 9;
constexpr std::uint32_t kLetterA = 33;

// The id as text, in the form in which the selection log writes it.
std::string idOf(const SimObject* object)
{
    return object->getIdString();
}
} // namespace

TEST_F(ConvexEditorTest, ClicksSelectTheShapeThenAFaceAndTheSameFaceAgainSelectsTheWholeShape)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    ASSERT_NE(shape, nullptr);
    const std::string id = idOf(shape);

    // The first click takes the whole shape (-1), even though the top face is under the cursor;
    // faces can be picked only once their shape is selected.
    click(downOnto(0.0f, 0.0f));
    EXPECT_EQ(editor->getActiveShape(), shape);
    EXPECT_EQ(editor->getActiveFace(), -1);
    // With the shape selected, the top face under the cursor is the next click's face.
    click(downOnto(0.0f, 0.0f));
    EXPECT_EQ(editor->getActiveFace(), 0);
    click(downOnto(0.0f, 0.0f));
    EXPECT_EQ(editor->getActiveShape(), shape);
    EXPECT_EQ(editor->getActiveFace(), -1);
    // A click beside the shape with the whole shape selected selects nothing.
    click(downOnto(30.0f, 0.0f));
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    // Each selection change is logged as "id/face;". The four clicks give four entries, and the
    // last has no id because nothing is selected.
    EXPECT_EQ(selectionLog(), id + "/-1;" + id + "/0;" + id + "/-1;/-1;");
}

TEST_F(ConvexEditorTest, EscapeStepsBackFromFaceToShapeToNothingAndThenPassesOn)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    // Starts from a face, so Escape has two steps to take: from face 3 to the whole shape (-1),
    // then to nothing.
    editor->selectShapeFace(shape, 3);
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(editor->getActiveShape(), shape);
    EXPECT_EQ(editor->getActiveFace(), -1);
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    // With nothing left to deselect, the key is reported as not handled, so others can still use
    // it.
    EXPECT_FALSE(key(kEscape));
    EXPECT_FALSE(editor->onKeyUp(GuiInputEvent()));

    // Alt+A turns the alignment between World and Object; A alone does not.
    GizmoProfile* profile = editor->getGizmoProfile();
    ASSERT_NE(profile, nullptr);
    profile->alignment = World;
    EXPECT_FALSE(key(kLetterA));
    // Either of the bits 0x10 and 0x20 counts as Alt: the first press turns World into Object, the
    // second turns it back.
    EXPECT_TRUE(key(kLetterA, 0x10));
    EXPECT_EQ(profile->alignment, Object);
    EXPECT_TRUE(key(kLetterA, 0x20));
    EXPECT_EQ(profile->alignment, World);
}

TEST_F(ConvexEditorTest, WithAltEveryPressGoesToTheCreateToolAndTheGizmoMayDoNothing)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    // The shape is selected first, so the press below would find something to work on if Alt did
    // not send it to the create tool.
    editor->selectShapeFace(shape, -1);
    // An Alt press on the selected shape starts a new box on it instead.
    editor->on3DMouseDown(downOnto(0.0f, 0.0f, 0x10));
    EXPECT_EQ(editor->getActiveTool(), editor->getBoxTool());
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    ConvexShape* made = editor->getBoxTool()->getShapeInProgress();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, shape);
    // The box sits on the top face it was pressed on, oriented with it.
    expectNear(made->getPosition(), Point3F(0.0f, 0.0f, 0.5f));
    expectNear(made->getTransform().getColumn3F(2), Point3F(0.0f, 0.0f, 1.0f));
    // Deselecting also ends the active tool, so the gizmo checks below start without one.
    editor->handleDeselect();
    EXPECT_EQ(editor->getActiveTool(), nullptr);

    GizmoProfile* profile = editor->getGizmoProfile();
    ASSERT_NE(profile, nullptr);
    // The modifier keys are read from the global input state and not from an event, so they are
    // set before each resetGizmoFlags call whose result depends on them.
    Input::setModifierKeys(0x10);
    editor->resetGizmoFlags();
    EXPECT_EQ(profile->flags, 0);

    // A selected face in Move mode: uniform rotation on, screen rotation
    // off, object alignment; Shift or Ctrl held takes the planar moves away.
    Input::setModifierKeys(0);
    profile->mode = MoveMode;
    // Set to World on purpose: the check for Object then proves that resetGizmoFlags changed it
    // for the selected face.
    profile->alignment = World;
    editor->selectShapeFace(shape, 0);
    editor->resetGizmoFlags();
    EXPECT_EQ(profile->alignment, Object);
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::CanRotateUniform));
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanRotateScreen));
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::CanTranslateX));
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::CanScaleZ));
    Input::setModifierKeys(0x04);
    editor->resetGizmoFlags();
    // What is left is the move along Z, the face's own normal.
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanTranslateX));
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanTranslateY));
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::PlanarHandlesOn));
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::CanTranslateZ));
    Input::setModifierKeys(0);
    profile->mode = ScaleMode;
    editor->resetGizmoFlags();
    // A face has no thickness to scale along its normal, which agrees with stretchFacePoints
    // holding that factor at 1. The whole shape gets the Z handle back below.
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanScaleZ));
    editor->selectShapeFace(shape, -1);
    editor->resetGizmoFlags();
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::CanScaleZ));
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanRotateUniform));
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::CanRotateScreen));
}

TEST_F(ConvexEditorTest, TheStatusLineFollowsTheSelectionAndWarnsAboveAHundredSurfaces)
{
    ASSERT_NE(editor, nullptr);
    // A script object under the status bar's name catches the calls and keeps their arguments in
    // globals, where the test can read them.
    Con::evaluateText(
        "new ScriptObject(EditorGuiStatusBar);"
        "function EditorGuiStatusBar::setInfo(%this, %text) { $cv224Info = %text; }"
        "function EditorGuiStatusBar::setSelectionObjectsByCount(%this, %n) { $cv224Count = %n; }");
    world.owned.emplace_back(Sim::lookupObject("EditorGuiStatusBar"));
    GizmoProfile* profile = editor->getGizmoProfile();
    ASSERT_NE(profile, nullptr);
    profile->mode = MoveMode;
    const RectI view(0, 0, 800, 600);
    // The status line is refreshed while the scene renders, so each reading renders once first. A
    // changed mode or selection shows only after that.
    auto status = [&]()
    {
        editor->renderScene(view);
        return Con::getVariableText("$cv224Info");
    };

    EXPECT_EQ(status(), std::string("Sketch Tool.  ALT + Click-Drag to create a new ConvexShape."));
    EXPECT_EQ(Con::getVariableText("$cv224Count"), std::string("0"));
    ConvexShape* shape = cube();
    editor->selectShapeFace(shape, -1);
    EXPECT_EQ(status(), std::string("Move selection.  SHIFT while dragging duplicates objects."));
    EXPECT_EQ(Con::getVariableText("$cv224Count"), std::string("1"));
    editor->selectShapeFace(shape, 0);
    profile->mode = ScaleMode;
    EXPECT_EQ(status(), std::string("Scale face."));
    profile->mode = NoneMode;
    EXPECT_EQ(status(), std::string("Sketch Tool."));

    // A prism of 99 sides with its two caps.
    Vector<MatrixF> surfaces;
    // The sides are about 3.6 degrees apart (360 / 99). With the two caps they make 101 surfaces,
    // one more than the limit of 100.
    for (std::uint32_t i = 0; i < 99; ++i)
    {
        const float angle = 2.0f * 3.14159265f * float(i) / 99.0f;
        MatrixF side(true);
        // x runs along the circle, y up and z outwards. In this order x cross y gives z, so each
        // side is a proper rotation.
        side.setColumn(0, Point3F(-std::sin(angle), std::cos(angle), 0.0f));
        side.setColumn(1, Point3F(0.0f, 0.0f, 1.0f));
        side.setColumn(2, Point3F(std::cos(angle), std::sin(angle), 0.0f));
        side.setPosition(Point3F(std::cos(angle), std::sin(angle), 0.0f));
        surfaces.push_back(side);
    }
    MatrixF top(true);
    top.setPosition(Point3F(0.0f, 0.0f, 0.5f));
    surfaces.push_back(top);
    MatrixF bottom(true);
    bottom.setColumn(0, Point3F(-1.0f, 0.0f, 0.0f));
    bottom.setColumn(2, Point3F(0.0f, 0.0f, -1.0f));
    bottom.setPosition(Point3F(0.0f, 0.0f, -0.5f));
    surfaces.push_back(bottom);
    ConvexShape* prism = cube(Point3F(10.0f, 0.0f, 0.0f), surfaces);
    ASSERT_NE(prism, nullptr);
    ASSERT_EQ(prism->surfaces.size(), 101u);
    editor->selectShapeFace(prism, -1);
    // The warning takes the place of the mode's own text, also in NoneMode, where the line would
    // otherwise be just the tool's name.
    for (GizmoMode mode : {MoveMode, RotateMode, NoneMode})
    {
        profile->mode = mode;
        EXPECT_EQ(status(),
                  std::string("WARNING: Reduce the number of surfaces on the selected ConvexShape, only "
                              "the first 100 will be saved!"))
            << mode;
    }
    // The globals belong to the console and not to the script object, so they are removed by name.
    for (const char* name : {"$cv224Info", "$cv224Count"})
        Con::removeVariable(name);
}

TEST_F(ConvexEditorTest, ScriptMethodsReachTheSelection)
{
    ASSERT_NE(editor, nullptr);
    ConvexShape* shape = cube();
    // The scripts below refer to the shape by this name.
    shape->assignName("CvShape224");
    auto eval = [](const char* text) { return std::string(Con::evaluateText(text).getText()); };
    EXPECT_EQ(eval("return CvEd224.hasSelection();"), "0");
    eval("CvEd224.selectConvex(CvShape224);");
    EXPECT_EQ(editor->getActiveShape(), shape);
    EXPECT_EQ(eval("return CvEd224.hasSelection();"), "1");
    // A name of no convex shape changes nothing.
    for (const char* text : {"CvEd224.selectConvex(\"\");", "CvEd224.selectConvex(\"nothing224\");",
                             "CvEd224.selectConvex(EUndoManager);"})
    {
        // The texts cover an empty name, a name that no object has, and an object that exists but
        // is of another class. Each must leave the earlier selection in place.
        eval(text);
        EXPECT_EQ(editor->getActiveShape(), shape) << text;
    }
    eval("CvEd224.handleDeselect();");
    EXPECT_EQ(editor->getActiveShape(), nullptr);

    // The class's own exports; making one needs a gizmo profile first.
    EXPECT_NE(test::exportedFunction<void (*)()>("fnGuiConvexEditorCtrl_create"), nullptr);
    // The export is looked up by name, so it is checked for presence before it is called.
    const test::FunctionExport<const EngineTypeInfo*()> getType("fnGuiConvexEditorCtrl_staticGetType");
    ASSERT_TRUE(getType);
    EXPECT_EQ(getType(), GuiConvexEditorCtrl::staticGetType());
    EXPECT_STREQ(editor->getMaterialName(), "Grid512_OrangeLines_Mat");
}

TEST_F(ConvexEditorTest, HidingGivesBackTheGizmoFlagsOfTheTimeItWasShown)
{
    ASSERT_NE(editor, nullptr);
    GizmoProfile* profile = editor->getGizmoProfile();
    ASSERT_NE(profile, nullptr);
    ConvexShape* shape = cube();
    // Selected before the editor is shown, so the check below can see the selection being dropped.
    editor->selectShapeFace(shape, 2);
    profile->flags = 0x1234;
    editor->setVisible(true);
    EXPECT_EQ(editor->getGizmoFlagsBackup(), 0x1234);
    // Showing starts without a selection (the world editor has none here).
    EXPECT_EQ(editor->getActiveShape(), nullptr);
    // Changed while the editor is visible, so the value seen after hiding can only come from the
    // backup.
    profile->flags = 0;
    editor->setVisible(false);
    EXPECT_EQ(profile->flags, 0x1234);
    // -1 marks that no backup is held. That is why the second hide below has nothing to give back
    // and the flags stay at 7.
    EXPECT_EQ(editor->getGizmoFlagsBackup(), -1);
    // A second hide leaves the flags alone.
    profile->flags = 7;
    editor->setVisible(false);
    EXPECT_EQ(profile->flags, 7);
}
