/*
 * Drives a GuiEditCtrl through mouse and key events, script commands and direct calls, then checks
 * the edited controls and the callbacks raised. Native hooks append callback names to gEditCalls,
 * and calls() joins and empties that list, so a comparison covers what happened since the last
 * one. The fixture builds one small tree of controls whose fixed positions give the expected
 * numbers below. Drawing tests read the recording device's list of draws, and clipboard tests also
 * start the window manager.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/editor/guiClipboardText.h"
#include "gui/editor/guiEditCtrl.h"
#include "gui/guiScreenTest.h"
#include "platform/platformClipboard.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/offscreenGL.h"
#include "windowmanager/platformWindowManager.h"

// The editor's callbacks, recorded through its native hooks.
namespace
{
// Global because the hooks are plain function pointers and have no fixture to write to.
std::vector<std::string> gEditCalls;
// Records the name only; arguments are dropped, so tests check order and number of calls here and
// read the effects from the controls.
void noteEdit(const char* name)
{
    gEditCalls.emplace_back(name);
}
} // namespace

// Declares the exported setter and defines the matching recorder, named by pasting the callback's
// name. It must be used at namespace scope, since a linkage specification cannot stand inside a
// function.
#define GE_HOOK0(name)                                                                                       \
    extern "C" void set_cbGuiEditCtrl_##name(void (*)(GuiEditCtrl*));                                        \
    static void noteEdit_##name(GuiEditCtrl*)                                                                \
    {                                                                                                        \
        noteEdit(#name);                                                                                     \
    }
// T has to be the callback's own second parameter type, as it forms part of the function pointer
// the setter accepts.
#define GE_HOOK1(name, T)                                                                                    \
    extern "C" void set_cbGuiEditCtrl_##name(void (*)(GuiEditCtrl*, T));                                     \
    static void noteEdit_##name(GuiEditCtrl*, T)                                                             \
    {                                                                                                        \
        noteEdit(#name);                                                                                     \
    }
// A callback added here must also be set in setEditHooks, or its recorder is never called.
GE_HOOK0(onHierarchyChanged)
GE_HOOK0(onDelete)
GE_HOOK1(onPreEdit, SimSet*)
GE_HOOK1(onPostEdit, SimSet*)
GE_HOOK0(onClearSelected)
GE_HOOK1(onSelect, GuiControl*)
GE_HOOK1(onAddSelected, GuiControl*)
GE_HOOK1(onRemoveSelected, GuiControl*)
GE_HOOK1(onPreSelectionNudged, SimSet*)
GE_HOOK1(onPostSelectionNudged, SimSet*)
GE_HOOK1(onSelectionMoved, GuiControl*)
GE_HOOK1(onSelectionCloned, SimSet*)
GE_HOOK1(onTrashSelection, SimSet*)
GE_HOOK1(onAddNewCtrl, GuiControl*)
GE_HOOK1(onAddNewCtrlSet, SimSet*)
GE_HOOK1(onSelectionResized, GuiControl*)
GE_HOOK0(onMouseModeChange)
extern "C" void set_cbGuiEditCtrl_onFitIntoParent(void (*)(GuiEditCtrl*, bool, bool));
// Written out by hand because its two bool arguments fit neither macro.
static void noteEdit_onFitIntoParent(GuiEditCtrl*, bool, bool)
{
    noteEdit("onFitIntoParent");
}
#undef GE_HOOK0
#undef GE_HOOK1

namespace
{
// Installs the recorders, or passes nullptr to take them out again. The hooks are not tied to one
// editor, so they have to be removed when the fixture ends.
void setEditHooks(bool on)
{
#define GE_SET(name) set_cbGuiEditCtrl_##name(on ? &noteEdit_##name : nullptr)
    GE_SET(onHierarchyChanged);
    GE_SET(onDelete);
    GE_SET(onPreEdit);
    GE_SET(onPostEdit);
    GE_SET(onClearSelected);
    GE_SET(onSelect);
    GE_SET(onAddSelected);
    GE_SET(onRemoveSelected);
    GE_SET(onPreSelectionNudged);
    GE_SET(onPostSelectionNudged);
    GE_SET(onSelectionMoved);
    GE_SET(onSelectionCloned);
    GE_SET(onTrashSelection);
    GE_SET(onAddNewCtrl);
    GE_SET(onAddNewCtrlSet);
    GE_SET(onSelectionResized);
    GE_SET(onMouseModeChange);
    GE_SET(onFitIntoParent);
#undef GE_SET
}

// Bits for the modifier field of an input event.
constexpr std::uint8_t kShift = 0x01;
constexpr std::uint8_t kCtrl = 0x04;
constexpr std::uint8_t kAlt = 0x10;

// Counts as a single click; a modifier of 0 means no key is held.
GuiInputEvent at(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(x, y);
    event.modifier = modifier;
    event.mouseClickCount = 1;
    return event;
}

std::string joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

// An editor at the canvas's corner over a content control that fills it (a
// plain GuiControl is always a container; the bitmap controls are not):
//   geContent (0 0 400 300)
//     geA (10 10 40 30)
//     geBox (100 100 200 150, a container)
//       geInner (10 10 50 40)
//     geB (60 10 40 30)
class GuiEditCtrlTest : public test::GuiScreenTest
{
protected:
    // The editor and its content both start at 0,0, so canvas and content coordinates agree in the
    // tests until one moves the content. The hooks go in after the tree is built and the log is
    // emptied last, so set-up calls never show up in a test.
    GuiEditCtrlTest()
    {
        // The profile allows key focus, which the tests that make the editor first responder rely
        // on.
        Con::evaluateText("new GuiControlProfile(GeEditorProfile) { fontType = \"GuiTest\"; fontSize = 16;"
                          "  modal = true; canKeyFocus = true; };");
        mEditor = onScreen<GuiEditCtrl>(
            "geEditor",
            "new GuiEditCtrl(geEditor) { position = \"0 0\"; extent = \"400 300\";"
            "  profile = GeEditorProfile;"
            "  new GuiControl(geContent) { position = \"0 0\"; extent = \"400 300\";"
            "    new GuiBitmapCtrl(geA) { position = \"10 10\"; extent = \"40 30\"; };"
            "    new GuiControl(geBox) { position = \"100 100\"; extent = \"200 150\"; isContainer = 1;"
            "      new GuiBitmapCtrl(geInner) { position = \"10 10\"; extent = \"50 40\"; }; };"
            "    new GuiBitmapCtrl(geB) { position = \"60 10\"; extent = \"40 30\"; };"
            "  }; };");
        mContent = object<GuiControl>("geContent");
        mEditor->setContentControl(mContent);
        setEditHooks(true);
        gEditCalls.clear();
    }
    ~GuiEditCtrlTest() override
    {
        setEditHooks(false);
        gEditCalls.clear();
        // The paste test sets this variable; removing it keeps the value from reaching later
        // tests.
        Con::removeVariable("$Con::redefineBehavior");
    }

    GuiControl* ctrl(const char* name) { return object<GuiControl>(name); }
    // Reading empties the log. A bare calls() in a test therefore throws away what its preparation
    // raised.
    std::string calls()
    {
        std::string text = joined(gEditCalls);
        gEditCalls.clear();
        return text;
    }
    // Returns the text of the script's return statement, so numbers and ids are compared as
    // strings.
    std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }

    void drag(const Point2I& from, const Point2I& to, std::uint8_t modifier = 0)
    {
        mEditor->onMouseDown(at(from.x, from.y, modifier));
        mEditor->onMouseDragged(at(to.x, to.y, modifier));
        mEditor->onMouseUp(at(to.x, to.y, modifier));
    }

    // SDL's video, which the clipboard needs, starts offscreen.
    test::VideoDriverScope mDriver{"offscreen"};
    GuiEditCtrl* mEditor = nullptr;
    GuiControl* mContent = nullptr;
};
} // namespace

// ---- Selection and the add set ------------------------------------------------------------------

TEST_F(GuiEditCtrlTest, SelectingTheContentMakesItTheAddSetAndSelectsNothing)
{
    // Moves the add set away from the content first, so the select below has something to change.
    mEditor->setCurrentAddSet(ctrl("geBox"), false);
    mEditor->select(mContent);
    EXPECT_EQ(mEditor->getCurrentAddSet(), mContent);
    EXPECT_TRUE(mEditor->getSelected().empty());
    EXPECT_EQ(calls(), "onClearSelected");
    // Adding the content to the selection is ignored as well, so the content never becomes a
    // selected control.
    mEditor->addSelection(mContent);
    EXPECT_TRUE(mEditor->getSelected().empty());
}

TEST_F(GuiEditCtrlTest, TheFirstPickMovesTheAddSet)
{
    // geInner is not a container, so new controls would go beside it in geBox. Picking geA
    // afterwards does not move the add set to geA's parent, the content.
    mEditor->addSelection(ctrl("geInner"));
    EXPECT_EQ(mEditor->getCurrentAddSet(), ctrl("geBox")) << "a plain control: its parent";
    mEditor->addSelection(ctrl("geA"));
    EXPECT_EQ(mEditor->getCurrentAddSet(), ctrl("geBox")) << "later picks leave it";
    EXPECT_EQ(calls(), "onSelect onAddSelected");
    mEditor->clearSelection();
    // With the selection cleared, the next pick counts as a first one again.
    mEditor->addSelection(ctrl("geBox"));
    EXPECT_EQ(mEditor->getCurrentAddSet(), ctrl("geBox")) << "a container: itself";
}

TEST_F(GuiEditCtrlTest, ClearingNothingStillRaisesOnClearSelected)
{
    eval("geEditor.clearSelection();");
    EXPECT_EQ(calls(), "onClearSelected");
}

TEST_F(GuiEditCtrlTest, SelectAllSelectsEveryOriginalChildWhenTheFirstIsAContainer)
{
    // Puts geBox first so that the first pick changes the add set to geBox. The selection must
    // still cover the content's three children and not go on with those of geBox.
    mContent->reorder(ctrl("geBox"), mContent->at(0));
    ASSERT_EQ(mContent->at(0), ctrl("geBox"));
    eval("geEditor.selectAll();");
    EXPECT_EQ(eval("return geEditor.getNumSelected();"), "3");
    EXPECT_EQ(mEditor->getCurrentAddSet(), ctrl("geBox"));
    EXPECT_EQ(calls(), "onClearSelected onSelect onAddSelected onAddSelected");
}

TEST_F(GuiEditCtrlTest, AnAltPressIsADragCloneUntilFourPixels)
{
    // The point 20,20 lies inside geA, which covers 10 to 49 across and 10 to 39 down.
    mEditor->onMouseDown(at(20, 20, kAlt));
    EXPECT_EQ(eval("return geEditor.getMouseMode();"), "DragClone");
    mEditor->onMouseDragged(at(23, 20, kAlt));
    EXPECT_EQ(eval("return geEditor.getMouseMode();"), "DragClone");
    EXPECT_EQ(mContent->size(), 3u) << "3 pixels clone nothing";
    // The fourth pixel makes the clone, selects it in place of geA and goes over to moving. The
    // clone starts at geA's 10 and gets the full 4 pixels since the press, so it stands at 14.
    mEditor->onMouseDragged(at(24, 20, kAlt));
    EXPECT_EQ(eval("return geEditor.getMouseMode();"), "MovingSelection");
    ASSERT_EQ(mContent->size(), 4u);
    auto* clone = dynamic_cast<GuiControl*>(mContent->at(3));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(mEditor->getSelected(), std::vector<GuiControl*>{clone});
    EXPECT_EQ(clone->getPosition(), Point2I(14, 10)) << "the clone follows the mouse from the press";
    EXPECT_EQ(ctrl("geA")->getPosition(), Point2I(10, 10));
    mEditor->onMouseUp(at(24, 20, kAlt));
    // The press gives the first three calls, the cloning drag the next four, and the release the
    // last mode change. No edit pair surrounds a clone drag.
    EXPECT_EQ(calls(),
              "onClearSelected onSelect onMouseModeChange onClearSelected onSelect onSelectionCloned "
              "onMouseModeChange onMouseModeChange");
}

TEST_F(GuiEditCtrlTest, ADeletedAddSetOrSelectedControlIsDropped)
{
    mEditor->setCurrentAddSet(ctrl("geBox"), false);
    mEditor->addSelection(ctrl("geA"));
    // Deletes both the add set and the selected control behind the editor's back. The add set
    // falls back to the content.
    eval("geBox.delete(); geA.delete();");
    EXPECT_EQ(eval("return geEditor.getCurrentAddSet();"), eval("return geContent.getId();"));
    // Discards earlier calls, to show that the removal is raised when the selection is next read.
    calls();
    EXPECT_EQ(eval("return geEditor.getNumSelected();"), "0");
    EXPECT_EQ(calls(), "onRemoveSelected");
    EXPECT_EQ(eval("return geEditor.getSelectionGlobalBounds();"), "0 0 0 0");
}

TEST_F(GuiEditCtrlTest, TheSelectionBoundsAreTheUnionInCanvasCoordinates)
{
    // geA spans 10,10 to 50,40. geInner sits at 10,10 inside geBox at 100,100, so it spans 110,110
    // to 160,150. The union starts at 10,10 and is 150 by 140.
    mEditor->addSelection(ctrl("geA"));
    mEditor->addSelection(ctrl("geInner"));
    EXPECT_EQ(eval("return geEditor.getSelectionGlobalBounds();"), "10 10 150 140");
}

// ---- Mouse gestures ---------------------------------------------------------------------------------

TEST_F(GuiEditCtrlTest, AMoveRaisesItsCallbacksInOrder)
{
    // Keeps the edges of neighbouring controls from pulling the move off its 10 pixels.
    eval("geEditor.snapToControls = 0;");
    mEditor->onMouseDown(at(20, 20));
    mEditor->onMouseDragged(at(25, 20));
    mEditor->onMouseDragged(at(30, 20));
    mEditor->onMouseUp(at(30, 20));
    // The edit pair encloses the whole gesture: onPreEdit comes with the first drag and onPostEdit
    // with the release, while each drag step raises its own onSelectionMoved.
    EXPECT_EQ(calls(),
              "onClearSelected onSelect onMouseModeChange onPreEdit onSelectionMoved onSelectionMoved "
              "onPostEdit onMouseModeChange");
    EXPECT_EQ(ctrl("geA")->getPosition(), Point2I(20, 10));
}

TEST_F(GuiEditCtrlTest, APressNearTwoGuidesGrabsBothUnlessShiftIsHeld)
{
    // Axis 0 holds the x of vertical guides and axis 1 the y of horizontal ones. The press at
    // 201,49 is one pixel from both.
    mEditor->guides(0).push_back(200);
    mEditor->guides(1).push_back(50);
    mEditor->onMouseDown(at(201, 49, kShift));
    EXPECT_NE(mEditor->getMouseMode(), GuiEditCtrl::DragGuide);
    mEditor->onMouseUp(at(201, 49, kShift));
    mEditor->onMouseDown(at(201, 49));
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::DragGuide);
    mEditor->onMouseDragged(at(220, 60));
    EXPECT_EQ(mEditor->guides(0)[0], 220u);
    EXPECT_EQ(mEditor->guides(1)[0], 60u);
    // Released outside the content: both guides go.
    mEditor->onMouseUp(at(500, 600));
    // The release at 500,600 lies outside the 400 by 300 content on both axes.
    EXPECT_TRUE(mEditor->guides(0).empty());
    EXPECT_TRUE(mEditor->guides(1).empty());
}

TEST_F(GuiEditCtrlTest, ASmallRectangleSelectsTheControlUnderItsCorner)
{
    // A rectangle of one pixel counts as a click at its corner. At 5,5 there is only the content,
    // which is not selectable.
    mEditor->onMouseDown(at(5, 5, kShift));
    mEditor->onMouseDragged(at(6, 6, kShift));
    mEditor->onMouseUp(at(6, 6));
    EXPECT_TRUE(mEditor->getSelected().empty()) << "the corner is over the content";
    // Shift starts a rectangle even on top of geA, where a plain press would start a move.
    mEditor->onMouseDown(at(30, 20, kShift));
    mEditor->onMouseDragged(at(31, 21, kShift));
    mEditor->onMouseUp(at(31, 21));
    EXPECT_EQ(mEditor->getSelected(), std::vector<GuiControl*>{ctrl("geA")});
    // A large one takes what it meets (begun clear of geA's handles).
    mEditor->onMouseDown(at(3, 50, kShift));
    // Drawn upward to the right, the rectangle covers x 3 to 120 and y 5 to 50. It meets geA and
    // geB, but geBox begins at y 100.
    mEditor->onMouseDragged(at(120, 5, kShift));
    mEditor->onMouseUp(at(120, 5));
    EXPECT_EQ(mEditor->getSelected().size(), 2u);
}

TEST_F(GuiEditCtrlTest, AHandleOfTheSecondSelectedControlSizesBothNeverBelowTheMinimum)
{
    mEditor->addSelection(ctrl("geA"));
    mEditor->addSelection(ctrl("geB"));
    calls();
    // geB's right-middle handle: right edge 99, middle y 24.
    mEditor->onMouseDown(at(103, 24));
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::SizingSelection);
    // Ten pixels to the right widen both controls from 40 to 50, though the handle belongs to geB
    // alone.
    mEditor->onMouseDragged(at(113, 24));
    EXPECT_EQ(ctrl("geA")->getExtent(), Point2I(50, 30));
    EXPECT_EQ(ctrl("geB")->getExtent(), Point2I(50, 30));
    // Ninety pixels to the left of the press would make the widths negative, so they stop at the
    // minimum extent.
    mEditor->onMouseDragged(at(13, 24));
    EXPECT_EQ(ctrl("geA")->getExtent().x, ctrl("geA")->getMinExtent().x);
    mEditor->onMouseUp(at(13, 24));
    // Sizing with the mouse raises the edit pair but no onSelectionResized.
    EXPECT_EQ(calls(), "onMouseModeChange onPreEdit onPostEdit onMouseModeChange");

    // From the left, the right edge stays where it was.
    mEditor->clearSelection();
    mEditor->addSelection(ctrl("geA"));
    mEditor->onMouseDown(at(5, 24));
    // Pulls the left edge 200 pixels to the right. geA is already at its minimum width of 8, so it
    // keeps both its size and its place.
    mEditor->onMouseDragged(at(205, 24));
    mEditor->onMouseUp(at(205, 24));
    const RectI& a = ctrl("geA")->getBounds();
    EXPECT_EQ(a.extent.x, ctrl("geA")->getMinExtent().x);
    EXPECT_EQ(a.point.x + a.extent.x, 10 + 8) << "right edge of the 8-wide control";
}

TEST_F(GuiEditCtrlTest, OverAContentThatCannotBeHitDragsDoNothingButTheReleaseEndsTheGesture)
{
    mEditor->addSelection(ctrl("geB"));
    mContent->setCanHit(false);
    calls();
    // geB's right-middle handle is picked before any hit search.
    mEditor->onMouseDown(at(103, 24));
    ASSERT_EQ(mEditor->getMouseMode(), GuiEditCtrl::SizingSelection);
    mEditor->onMouseDragged(at(113, 24));
    EXPECT_EQ(ctrl("geB")->getExtent(), Point2I(40, 30)) << "the drag found nothing under the mouse";
    mEditor->onMouseUp(at(113, 24));
    // The release must leave the sizing mode and raise onPostEdit even though no drag took effect,
    // otherwise the onPreEdit from this gesture would stay open.
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Selecting);
    EXPECT_EQ(calls(), "onMouseModeChange onPreEdit onPostEdit onMouseModeChange");
    mContent->setCanHit(true);
}

TEST_F(GuiEditCtrlTest, ShiftHoldsAnAxisWithinNinePixels)
{
    // Turns off grid, control and guide snapping, so Shift alone decides the positions.
    mEditor->setSnapToGrid(0);
    eval("geEditor.snapToControls = 0; geEditor.snapToGuides = 0;");
    mEditor->onMouseDown(at(20, 20));
    // The mouse is 40 right and 9 down from the press: x follows to 50 and y stays at 10. One
    // pixel further down releases the axis and y jumps by the full 10.
    mEditor->onMouseDragged(at(60, 29, kShift));
    EXPECT_EQ(ctrl("geA")->getPosition(), Point2I(50, 10)) << "y within 9 stays";
    mEditor->onMouseDragged(at(60, 30, kShift));
    EXPECT_EQ(ctrl("geA")->getPosition(), Point2I(50, 20)) << "10 away follows";
    mEditor->onMouseUp(at(60, 30));
}

TEST_F(GuiEditCtrlTest, ACloneDragLocksShiftAgainstTheClones)
{
    eval("geEditor.snapToControls = 0;");
    mEditor->onMouseDown(at(20, 20, kAlt));
    // Moves 20 right and 15 down from the press, taking the clone from geA's 10,10 to 30,25.
    mEditor->onMouseDragged(at(40, 35, kAlt));
    ASSERT_EQ(mContent->size(), 4u);
    auto* clone = dynamic_cast<GuiControl*>(mContent->at(3));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getPosition(), Point2I(30, 25));
    // The mouse is now 5 below the press, within the Shift range, so y goes back to 10, where the
    // clone began.
    mEditor->onMouseDragged(at(60, 25, kShift));
    EXPECT_EQ(clone->getPosition().y, 10) << "held at the clone's own y";
    mEditor->onMouseUp(at(60, 25));
}

TEST_F(GuiEditCtrlTest, ADropOverAContainerReparentsInPlace)
{
    eval("geEditor.snapToControls = 0;");
    mEditor->onMouseDown(at(20, 20));
    // Moves geA by 110 on both axes, to 120,120 on the canvas. The mouse ends over geInner too,
    // but that is no container, so geBox takes geA. Relative to geBox at 100,100 its position is
    // 20,20.
    mEditor->onMouseDragged(at(130, 130));
    mEditor->onMouseUp(at(130, 130));
    GuiControl* a = ctrl("geA");
    EXPECT_EQ(a->getParent(), ctrl("geBox"));
    EXPECT_EQ(a->getGlobalPosition(), Point2I(120, 120));
    EXPECT_EQ(a->getPosition(), Point2I(20, 20));
    EXPECT_EQ(mEditor->getCurrentAddSet(), ctrl("geBox"));
}

// ---- Grid, guides and snapping ---------------------------------------------------------------------

TEST_F(GuiEditCtrlTest, GridSizesRoundUpSmallValuesAndRefuseNegativeOnes)
{
    // The cases run in turn on one editor. The -1 follows a grid of 4 and gives 0, so a refused
    // size turns the grid off and does not keep the old one.
    const std::pair<const char*, Point2I> cases[] = {{"2", Point2I(3, 3)},
                                                     {"0", Point2I(0, 0)},
                                                     {"4", Point2I(4, 4)},
                                                     {"-1", Point2I(0, 0)},
                                                     {"x", Point2I(0, 0)}};
    for (const auto& [size, grid] : cases)
    {
        eval(std::string("geEditor.setSnapToGrid(\"") + size + "\");");
        EXPECT_EQ(mEditor->getGridSize(), grid) << size;
    }
}

TEST_F(GuiEditCtrlTest, TheGridRoundsTheMovedEdgeTowardZero)
{
    mEditor->setSnapToGrid(10);
    eval("geEditor.snapToControls = 0;");
    mEditor->addSelection(ctrl("geA"));
    // From an edge at 13, a move of 5 reaches 18 and is brought back to 10; a move of -5 reaches 8
    // and goes on to 0.
    for (const auto& [move, expected] : {std::pair{5, 10}, std::pair{-5, 0}})
    {
        Point2I delta(move, 0);
        // The delta is passed in as the wanted move and comes back corrected, so the edge ends at
        // its old place plus the delta.
        mEditor->doSnapping(at(0, 0), RectI(13, 10, 40, 30), delta);
        EXPECT_EQ(13 + delta.x, expected) << move;
    }
    Point2I delta(5, 0);
    mEditor->clearSelection();
    mEditor->doSnapping(at(0, 0), RectI(13, 10, 40, 30), delta);
    EXPECT_EQ(delta, Point2I(5, 0)) << "nothing snaps without a selection";
}

TEST_F(GuiEditCtrlTest, GuidesAreReadFromAndWrittenToFields)
{
    // Far more digits than any integer holds, to check that the number is capped and the long word
    // does no harm to the reading.
    const std::string longWord(3000, '7');
    struct Case
    {
        std::string field;
        std::vector<std::uint32_t> expected;
    };
    // A single space or a tab separates numbers. An empty word ends the list, so a double space
    // cuts it short and a leading space leaves it empty. Negative numbers and plain words read as
    // 0, and numbers that are too large become 4294967295.
    const Case cases[] = {
        {"10 20 30", {10, 20, 30}},
        {"10  20", {10}},
        {" 10", {}},
        {"10\t20", {10, 20}},
        {"-5 99999999999 abc", {0, 4294967295u, 0}},
        {longWord, {4294967295u}},
    };
    for (const Case& c : cases)
    {
        // An axis of -1 clears both lists, so nothing is left over from the case before.
        mEditor->clearGuides(-1);
        mContent->setDataField(StringTable::get().insert("guidesVertical"), nullptr, c.field.c_str());
        eval("geEditor.readGuides(geContent, 0);");
        EXPECT_EQ(mEditor->guides(0), c.expected) << c.field.substr(0, 40);
    }
    mEditor->clearGuides(-1);
    // Only horizontal guides exist here, so the field for the vertical ones reads back empty.
    mEditor->guides(1) = {5, 250};
    eval("geEditor.writeGuides(geContent);");
    EXPECT_EQ(eval("return geContent.guidesHorizontal;"), "5 250");
    EXPECT_EQ(eval("return geContent.guidesVertical;"), "");
}

TEST_F(GuiEditCtrlTest, InvalidAxesAreRefusedByName)
{
    // One guide per axis shows that the refused calls leave both lists alone. The value -1 stands
    // for both axes, so -2 is the first negative number to be refused.
    mEditor->guides(0) = {1};
    mEditor->guides(1) = {2};
    test::LogCapture log;
    eval("geEditor.clearGuides(5); geEditor.readGuides(geContent, 2); geEditor.writeGuides(geContent, -2);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiEditCtrl::clearGuides - invalid axis '5'"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiEditCtrl::readGuides - invalid axis '2'"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiEditCtrl::writeGuides - invalid axis '-2'"));
    EXPECT_EQ(mEditor->guides(0).size(), 1u);
    EXPECT_EQ(mEditor->guides(1).size(), 1u);
    eval("geEditor.clearGuides(\"x\");");
    EXPECT_TRUE(mEditor->guides(0).empty()) << "a word that is no number is axis 0";
}

TEST_F(GuiEditCtrlTest, SensitivityCoversTheEdgeMinusTwoToPlusOne)
{
    // Leaves control edges as the lines to snap to, without those of the canvas or any centres.
    eval("geEditor.snapToCanvas = 0; geEditor.snapToCenters = 0;");
    // Something must be selected for snapping to run at all. The rectangle passed to doSnapping is
    // what gets snapped, not geB's own bounds, and geA stays unselected as a target.
    mEditor->addSelection(ctrl("geB"));
    // geA's right edge is x 49; the selection's left edge at 51 (-2) or 47 (+2).
    for (const auto& [left, snaps] : {std::pair{51, true}, std::pair{47, false}})
    {
        // At 51 the edge is pulled back by 2 to 49. At 47 it lies 2 pixels on the other side,
        // outside the range, and does not snap.
        Point2I delta(0, 0);
        mEditor->doSnapping(at(left, 300), RectI(left, 50, 20, 20), delta);
        EXPECT_EQ(mEditor->isSnapped(0), snaps) << left;
        if (snaps)
        {
            EXPECT_EQ(left + delta.x, 49);
        }
    }
}

TEST_F(GuiEditCtrlTest, TheLineNearestTheMouseWinsAndTheFirstOnATie)
{
    eval("geEditor.snapToControls = 0;");
    mEditor->addSelection(ctrl("geB"));
    mEditor->guides(0) = {60, 80};
    // Left edge 61 near 60, right edge 80 on 80.
    Point2I delta(0, 0);
    // Both guides are in reach: the left edge is 1 pixel from 60 and the right edge, 61 plus 19,
    // is on 80. The mouse at 78 is 2 from 80 and 18 from 60, so 80 wins although it was added
    // second.
    mEditor->doSnapping(at(78, 0), RectI(61, 50, 20, 20), delta);
    EXPECT_EQ(mEditor->getSnapOffset(0), 80);
    EXPECT_EQ(mEditor->getSnapAlignment(0), 2);
    EXPECT_EQ(61 + delta.x + 19, 80) << "the inclusive far edge lands on the line";
    // doSnapping changes the delta, so it is reset before the next call.
    delta = Point2I(0, 0);
    // At 70 the mouse is 10 pixels from either guide.
    mEditor->doSnapping(at(70, 0), RectI(61, 50, 20, 20), delta);
    EXPECT_EQ(mEditor->getSnapOffset(0), 60) << "equal distances: the first found stays";
}

// ---- Commands ---------------------------------------------------------------------------------------

TEST_F(GuiEditCtrlTest, JustifySpacesEvenlyWithALockedControlCounting)
{
    // Three controls, each 10 high, at y 0, 20 and 90.
    eval("geA.position = \"0 0\"; geA.extent = \"40 10\"; geB.position = \"0 20\"; geB.extent = \"40 10\";"
         "geBox.position = \"0 90\"; geBox.extent = \"40 10\";");
    // Picked out of vertical order on purpose, since the spacing has to go by position and not by
    // order of selection.
    mEditor->addSelection(ctrl("geA"));
    mEditor->addSelection(ctrl("geBox"));
    mEditor->addSelection(ctrl("geB"));
    // The span runs from 0 to 100 and the controls fill 30 of it, leaving two gaps of 35. The
    // middle control therefore starts at 0 + 10 + 35 = 45.
    eval("geEditor.justify(5);");
    EXPECT_EQ(ctrl("geA")->getPosition().y, 0);
    EXPECT_EQ(ctrl("geB")->getPosition().y, 45);
    EXPECT_EQ(ctrl("geBox")->getPosition().y, 90);
    eval("geB.position = \"0 30\"; geB.locked = 1; geEditor.justify(5);");
    EXPECT_EQ(ctrl("geB")->getPosition().y, 30) << "locked: keeps its place";
    // The locked control still counts in the spacing, so geBox stays at 90 and does not close up
    // behind geB at 30.
    EXPECT_EQ(ctrl("geBox")->getPosition().y, 90);
    eval("geEditor.justify(2);");
    EXPECT_EQ(ctrl("geA")->getPosition().x, 0) << "equal right edges stay";
}

TEST_F(GuiEditCtrlTest, NudgingEndsOnGridLinesInTheDirectionMoved)
{
    mEditor->setSnapToGrid(10);
    mEditor->addSelection(ctrl("geA"));
    // With a grid of 10, a step right from 3 reaches 4 and goes on to 10, and from 20 it reaches
    // 21 and goes on to 30. A step left from 13 reaches 12 and goes on to 10.
    const struct
    {
        std::int32_t from, dx, expected;
    } cases[] = {{3, 1, 10}, {13, -1, 10}, {20, 1, 30}, {-3, -1, 0}};
    for (const auto& c : cases)
    {
        (void)ctrl("geA")->setPosition(Point2I(c.from, 10));
        calls();
        eval("geEditor.moveSelection(" + std::to_string(c.dx) + ", 0);");
        EXPECT_EQ(ctrl("geA")->getPosition().x, c.expected) << c.from << " by " << c.dx;
        EXPECT_EQ(calls(), "onPreSelectionNudged onPostSelectionNudged onSelectionMoved");
    }
    // With nothing selected the nudge pair is still raised, but no control reports a move.
    mEditor->clearSelection();
    calls();
    eval("geEditor.moveSelection(1, 0);");
    EXPECT_EQ(calls(), "onPreSelectionNudged onPostSelectionNudged");
}

TEST_F(GuiEditCtrlTest, CopyAndPasteGoThroughTheClipboardOnce)
{
    (void)PlatformWindowManager::get();
    // Selects geBox together with its own child geInner, which must travel inside its parent and
    // not a second time beside it.
    mEditor->addSelection(ctrl("geBox"));
    mEditor->addSelection(ctrl("geInner"));
    eval("geEditor.saveSelection();");
    const std::string text = Platform::getClipboard();
    EXPECT_NE(text.find("new SimSet(guiClipboard)"), std::string::npos) << text;
    EXPECT_EQ(text.find("geInner"), text.rfind("geInner")) << "the child is copied once";
    EXPECT_TRUE(GuiClipboardText::isGuiObjectText(text.c_str()));

    // Pasting has to leave this setting as it found it, so it gets a recognisable value first.
    eval("$Con::redefineBehavior = \"oldValue\";");
    calls();
    eval("geEditor.loadSelection();");
    EXPECT_EQ(eval("return $Con::redefineBehavior;"), "oldValue");
    ASSERT_EQ(mEditor->getSelected().size(), 1u);
    // The original geBox still exists, so the pasted copy cannot keep its name. It does bring its
    // one child along.
    GuiControl* pasted = mEditor->getSelected()[0];
    EXPECT_NE(pasted, ctrl("geBox"));
    EXPECT_NE(std::string(pasted->getName()), "geBox") << "renamed under a taken name";
    EXPECT_EQ(pasted->size(), 1u);
    EXPECT_EQ(calls(), "onClearSelected onSelect onAddNewCtrlSet onHierarchyChanged");
    // The temporary set that carried the pasted controls must be gone afterwards.
    EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr);
    (void)Platform::setClipboard("");
    PlatformWindowManager::destroy();
}

TEST_F(GuiEditCtrlTest, AClipboardThatIsNotGuiObjectTextRunsNothing)
{
    (void)PlatformWindowManager::get();
    // Each text breaks the accepted form in one way: a bare call, a statement after the set, a
    // call as a field value, a class that is no GUI control, an expression as a name, the wrong
    // outer class, and a text that breaks off.
    const char* texts[] = {
        "quit();",
        "new SimSet(guiClipboard){}; echo(\"x\");",
        "new SimSet(guiClipboard){ new GuiControl(geEvil) { position = getPos(); }; };",
        "new SimSet(guiClipboard){ new ScriptObject(geEvil) {}; };",
        "new SimSet(guiClipboard){ new GuiControl(\"a\" @ getName()) {}; };",
        "new GuiControl(guiClipboard){};",
        "new SimSet(guiClipboard",
    };
    for (const char* text : texts)
    {
        // If the text did not reach the clipboard, the checks below would prove nothing about it.
        ASSERT_TRUE(Platform::setClipboard(text));
        // A new capture for each text, so a message from an earlier one cannot satisfy the check.
        test::LogCapture log;
        const std::uint32_t before = mContent->size();
        eval("geEditor.loadSelection();");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "GuiEditCtrl::loadSelection() - clipboard holds no GUI object text"))
            << text;
        // Neither the set, the inner control nor a new child of the content may appear, which
        // shows that the text was turned down before any of it was run.
        EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr) << text;
        EXPECT_EQ(Sim::lookupObject("geEvil"), nullptr) << text;
        EXPECT_EQ(mContent->size(), before);
    }
    (void)Platform::setClipboard("");
    PlatformWindowManager::destroy();
}

TEST_F(GuiEditCtrlTest, TheSelectionSavesToAFileAndLoadsBack)
{
    const test::MountedFolder folder("guiEditSave");
    const std::string file = folder.path("edited.gui");
    (void)ctrl("geA")->setPosition(Point2I(50, 10));
    mEditor->addSelection(ctrl("geA"));
    eval("geEditor.saveSelection(\"" + file + "\");");
    const std::string text = folder.read("edited.gui");
    EXPECT_TRUE(GuiClipboardText::isGuiObjectText(text.c_str())) << text;
    // The saved text uses carriage return and line feed, and indents the controls by three spaces.
    EXPECT_NE(text.find("\r\n   new GuiBitmapCtrl(geA) {\r\n"), std::string::npos) << text;
    // Only when this environment variable is set is the saved text also written to the file it
    // names.
    if (const char* seed = std::getenv("QUENOR_WRITE_CLIPBOARD_SEED"))
        test::writeFile(seed, text);

    // With the original gone its name is free, so the loaded control can be looked up as geA
    // again.
    eval("geA.delete();");
    calls();
    eval("geEditor.loadSelection(\"" + file + "\");");
    GuiControl* loaded = ctrl("geA");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getPosition(), Point2I(50, 10));
    EXPECT_EQ(mEditor->getSelected(), std::vector<GuiControl*>{loaded});
    EXPECT_EQ(calls(), "onClearSelected onSelect onAddNewCtrlSet onHierarchyChanged");
}

TEST_F(GuiEditCtrlTest, SavingToAnEmptyFileNameFailsByName)
{
    mEditor->addSelection(ctrl("geA"));
    test::LogCapture log;
    // An empty argument still counts as a file name. Only the call without an argument goes to the
    // clipboard.
    eval("geEditor.saveSelection(\"\");");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "GuiEditCtrl::saveSelection - could not open '' for writing"));
    // The failed save must not leave its temporary set behind.
    EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr);
}

TEST_F(GuiEditCtrlTest, DeleteMovesTheSelectionToTheTrash)
{
    mEditor->addSelection(ctrl("geA"));
    mEditor->setFirstResponder();
    calls();
    GuiInputEvent ctrlDelete;
    ctrlDelete.keyCode = 21;
    ctrlDelete.modifier = kCtrl;
    // With Ctrl held the key is not handled and nothing is raised, so the selection stays for the
    // plain press below.
    EXPECT_FALSE(mEditor->onKeyDown(ctrlDelete));
    EXPECT_EQ(calls(), "");
    GuiInputEvent del;
    del.keyCode = 21;
    EXPECT_TRUE(mEditor->onKeyDown(del));
    // The trash callback is raised while the controls are still selected; clearing, the hierarchy
    // change and onDelete follow in that order.
    EXPECT_EQ(calls(), "onTrashSelection onClearSelected onHierarchyChanged onDelete");
    // The control is moved and not destroyed, which is why it can still be found by name.
    EXPECT_EQ(ctrl("geA")->getGroup(), mEditor->getTrash());
    EXPECT_EQ(eval("return geEditor.getTrash();"), std::to_string(mEditor->getTrash()->getId()));
}

TEST_F(GuiEditCtrlTest, TheGettersRefuseBeforeTheEngineRuns)
{
    // Finds the exported functions by name and calls them directly, without going through script.
    const auto getSelection = test::MethodExport<SimSet*(GuiEditCtrl*)>("fnGuiEditCtrl_getSelection");
    const auto getTrash = test::MethodExport<SimGroup*(GuiEditCtrl*)>("fnGuiEditCtrl_getTrash");
    ASSERT_TRUE(getSelection && getTrash);
    test::LogCapture log;
    // Until the engine is marked as initialized, both exports return null and log an error naming
    // the method.
    EXPECT_EQ(getSelection(mEditor), nullptr);
    EXPECT_EQ(getTrash(mEditor), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling GuiEditCtrl::getSelection"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling GuiEditCtrl::getTrash"));
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(getTrash(mEditor), mEditor->getTrash());
    EXPECT_EQ(getSelection(mEditor), mEditor->refreshSelectionSet());
    // The flag is global, so it is set back for the tests that follow.
    EngineAPI::setEngineInitialized(false);
}

// ---- Drawing ------------------------------------------------------------------------------------------

namespace
{
bool hasColour(const test::GFXRecordingDevice::Draw& draw, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               std::uint8_t a)
{
    // Looks at the first vertex only, which is enough for draws in one colour. A draw without
    // points matches nothing.
    const std::vector<test::DrawPoint> points = test::drawPoints(draw);
    if (points.empty())
        return false;
    const std::uint8_t* c = points[0].color;
    return c[0] == r && c[1] == g && c[2] == b && c[3] == a;
}

std::size_t countColour(const test::GFXRecordingDevice& device, std::size_t from, std::uint8_t r,
                        std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // Draws still waiting in the batch are not in the device's list yet, so they are flushed
    // before counting.
    GFXDevice::get()->getDrawHelper()->flushBatch();
    std::size_t n = 0;
    for (std::size_t i = from; i < device.draws.size(); ++i)
        n += hasColour(device.draws[i], r, g, b, a) ? 1 : 0;
    return n;
}

/// The position of point i of a point-list draw made from a position-colour buffer.
Point2F pointOf(const test::GFXRecordingDevice::Draw& draw, std::size_t i)
{
    // An index past the recorded bytes, or a draw without a vertex size, gives 0,0 and nothing is
    // read out of range.
    float xy[2] = {0, 0};
    if (draw.vertexSize && (i + 1) * draw.vertexSize <= draw.bytes.size())
        std::memcpy(xy, draw.bytes.data() + i * draw.vertexSize, sizeof(xy));
    return Point2F(xy[0], xy[1]);
}
} // namespace

TEST_F(GuiEditCtrlTest, HandleColoursShowHowManyAreSelectedAndWhetherTheEditorHasFocus)
{
    // A single selected control has white outlines and black fills, and several swap the two.
    // Without focus the fill turns grey.
    const struct
    {
        std::vector<const char*> selected;
        bool focused;
        std::uint8_t outline[4], fill[4];
    } cases[] = {
        {{"geA"}, true, {255, 255, 255, 100}, {0, 0, 0, 100}},
        {{"geA", "geB"}, true, {0, 0, 0, 100}, {255, 255, 255, 100}},
        {{"geA"}, false, {255, 255, 255, 100}, {128, 128, 128, 100}},
    };
    for (const auto& c : cases)
    {
        mEditor->clearSelection();
        for (const char* name : c.selected)
            mEditor->addSelection(ctrl(name));
        if (c.focused)
            mEditor->setFirstResponder();
        else
            mEditor->clearFirstResponder();
        // Skips the draws of earlier cases, which used some of the same colours.
        const std::size_t seen = mDevice->draws.size();
        mEditor->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        // Each selected control has eight handles: four corners and four edge middles.
        const std::size_t handles = 8 * c.selected.size();
        EXPECT_EQ(countColour(*mDevice, seen, c.outline[0], c.outline[1], c.outline[2], c.outline[3]),
                  handles)
            << c.selected.size() << " focused " << c.focused;
        EXPECT_EQ(countColour(*mDevice, seen, c.fill[0], c.fill[1], c.fill[2], c.fill[3]), handles);
    }
}

TEST_F(GuiEditCtrlTest, GridDotsCoverTheContentAndFollowIt)
{
    // The content becomes 95 by 40, and geA shrinks to 8 by 8 at 10,10, which still holds the
    // press at 12,12.
    eval("geContent.extent = \"95 40\"; geA.extent = \"8 8\";");
    mEditor->setSnapToGrid(10);
    mEditor->onMouseDown(at(12, 12));
    ASSERT_EQ(mEditor->getMouseMode(), GuiEditCtrl::MovingSelection);
    // Renders and returns the first point list among the new draws, or null if there was none. The
    // pointer leads into the device's list, so take it again after each render.
    auto dotsDrawn = [this]() -> const test::GFXRecordingDevice::Draw*
    {
        const std::size_t seen = mDevice->draws.size();
        mEditor->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        for (std::size_t i = seen; i < mDevice->draws.size(); ++i)
            if (mDevice->draws[i].type == GFXPointList)
                return &mDevice->draws[i];
        return nullptr;
    };
    const auto* dots = dotsDrawn();
    ASSERT_NE(dots, nullptr);
    // Dots stand at x 10 to 90 and y 10 to 30, nine by three. None falls on the content's own
    // edges at 0 and 40.
    EXPECT_EQ(dots->primitiveCount, 27u);
    EXPECT_EQ(pointOf(*dots, 0).x, 10.0f);
    EXPECT_EQ(pointOf(*dots, 0).y, 10.0f);
    EXPECT_EQ(pointOf(*dots, 26).x, 90.0f);
    EXPECT_EQ(pointOf(*dots, 26).y, 30.0f);
    // The content moves: the same number of dots, at its new place.
    eval("geContent.position = \"5 5\";");
    dots = dotsDrawn();
    ASSERT_NE(dots, nullptr);
    // The first dot is 10 inside the content, which now starts at 5.
    EXPECT_EQ(pointOf(*dots, 0).x, 15.0f);
    mEditor->setSnapToGrid(20);
    dots = dotsDrawn();
    ASSERT_NE(dots, nullptr);
    // A grid of 20 leaves x 20, 40, 60 and 80 but only y 20, as 40 is the bottom edge.
    EXPECT_EQ(dots->primitiveCount, 4u * 1u);
    mEditor->onMouseUp(at(12, 12));
}

TEST_F(GuiEditCtrlTest, GuidesAreDrawnInGreenAcrossTheContent)
{
    mEditor->guides(1) = {200};
    const std::size_t seen = mDevice->draws.size();
    mEditor->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    // One guide makes exactly one draw in this colour, and none once drawGuides is off.
    EXPECT_EQ(countColour(*mDevice, seen, 0, 255, 0, 100), 1u);
    eval("geEditor.drawGuides = 0;");
    const std::size_t again = mDevice->draws.size();
    mEditor->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    EXPECT_EQ(countColour(*mDevice, again, 0, 255, 0, 100), 0u);
}

TEST_F(GuiEditCtrlTest, WhileInactiveKeysGoToTheParent)
{
    mEditor->addSelection(ctrl("geA"));
    // Toggling makes the editor inactive while geA stays selected, so the key would trash it if
    // the editor still handled it.
    eval("geEditor.toggle();");
    EXPECT_FALSE(mEditor->isActive());
    GuiInputEvent del;
    del.keyCode = 21;
    (void)mEditor->onKeyDown(del);
    EXPECT_NE(ctrl("geA")->getGroup(), mEditor->getTrash());
}
