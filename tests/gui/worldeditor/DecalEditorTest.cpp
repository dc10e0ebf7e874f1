// The decal editor driven by 3D mouse events from a top view over a flat
// terrain: hover and click selection, mode switches, stamping, gizmo results,
// the Shift copy, deletions, retargets, the script methods and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

#include "DecalEditorWorld.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
using decaled::DecalEditorFixture;
using decaled::RoadEditorWorld;
// Plays mouse events and script calls against the decal editor and compares the decal manager's
// table, the editor's selection and hover, the undo steps and the logged script callbacks. A stamp
// puts an instance into the next slot of the table and selects it, so the order of the stamps
// fixes both the slot ids and what is selected. A move sets the hover, a press acts on it, drags
// apply the gizmo's results or make a copy, and the release reports the change. The editor works
// on instances owned by the manager, so deletions and clears must also reach what it has selected
// or hovered.
class DecalEditor : public DecalEditorFixture
{
};

const Point3F kUp(0.0f, 0.0f, 1.0f);
const Point3F kEast(1.0f, 0.0f, 0.0f);
} // namespace

TEST_F(DecalEditor, AClickSelectsOnlyTheInstanceAMoveHovered)
{
    DecalInstance* first = stampAt(rock, 10.0f, 10.0f);
    DecalInstance* second = stampAt(rock, -10.0f, -10.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A stamp selects what it made, so the later of the two is the selection and the earlier one
    // is free to be hovered.
    EXPECT_EQ(editor->getSelectedDecal(), second);
    editor->setMode(String("SelectDecalMode"));
    clearLog();

    // No move over it first: the click selects nothing.
    down(10.0f, 10.0f);
    up(10.0f, 10.0f);
    EXPECT_EQ(editor->getSelectedDecal(), second);
    EXPECT_EQ(log(), "");

    move(10.0f, 10.0f);
    EXPECT_EQ(editor->getHoveredDecal(), first);
    down(10.0f, 10.0f);
    EXPECT_EQ(editor->getSelectedDecal(), first);
    // The hover is given up as the instance becomes the selection, which keeps the two from ever
    // naming the same one.
    EXPECT_EQ(editor->getHoveredDecal(), nullptr);
    EXPECT_EQ(log(), "onSelectInstance 0 de224Rock;");
    EXPECT_EQ(eval("DecEd224.getSelectionCount()"), "1");

    // The selected instance never becomes the hovered one: a click on it does nothing.
    clearLog();
    move(10.0f, 10.0f);
    EXPECT_EQ(editor->getHoveredDecal(), nullptr);
    down(10.0f, 10.0f);
    EXPECT_EQ(editor->getSelectedDecal(), first);
    EXPECT_EQ(log(), "");

    // Off all geometry the last hover stays; over bare ground it goes.
    move(-10.0f, -10.0f);
    EXPECT_EQ(editor->getHoveredDecal(), second);
    // The event is aimed upwards, so its ray meets neither terrain nor decal.
    Editor3DMouseEvent sky = RoadEditorWorld::mouseAt(editor, 0.0f, 0.0f);
    sky.vec = kUp;
    editor->on3DMouseMove(sky);
    EXPECT_EQ(editor->getHoveredDecal(), second);
    // Here the ray does meet the terrain, only with no decal at that place, and this is what
    // clears the hover.
    move(30.0f, 30.0f);
    EXPECT_EQ(editor->getHoveredDecal(), nullptr);
}

TEST_F(DecalEditor, ADoubleClickOnGroundSwitchesToAddingAndOnTheSkyDoesNothing)
{
    editor->setMode(String("SelectDecalMode"));
    EXPECT_EQ(eval("DecEd224.getMode()"), "SelectDecalMode");
    Editor3DMouseEvent sky = RoadEditorWorld::mouseAt(editor, 0.0f, 0.0f, 2);
    sky.vec = kUp;
    // Two clicks alone do not switch the mode: the ray must also hit something.
    editor->on3DMouseDown(sky);
    EXPECT_EQ(std::string(editor->getMode().c_str()), "SelectDecalMode");
    // A single click on the ground keeps the mode too.
    down(0.0f, 0.0f, 1);
    EXPECT_EQ(std::string(editor->getMode().c_str()), "SelectDecalMode");
    // Setting the mode from code sends no callback either; the palette is only told when the
    // editor switches by itself.
    EXPECT_EQ(log(), "");

    down(0.0f, 0.0f, 2);
    EXPECT_EQ(std::string(editor->getMode().c_str()), "AddDecalMode");
    EXPECT_EQ(log(), "paletteSync AddDecalMode;");
    // Without a datablock that double click stamped nothing.
    EXPECT_EQ(tableSize(), 0u);

    // In "AddDecalMode" a double click on the hovered instance selects it
    // and switches to selecting; a single click does nothing.
    DecalInstance* stamped = stampAt(rock, 5.0f, 5.0f);
    ASSERT_NE(stamped, nullptr);
    // This second stamp takes the selection away from the first, which could not be hovered
    // otherwise.
    DecalInstance* other = stampAt(rock, -20.0f, 5.0f);
    clearLog();
    move(5.0f, 5.0f);
    ASSERT_EQ(editor->getHoveredDecal(), stamped);
    // With an instance hovered, a single click neither stamps a new one on top nor changes the
    // selection.
    down(5.0f, 5.0f, 1);
    EXPECT_EQ(tableSize(), 2u);
    EXPECT_EQ(editor->getSelectedDecal(), other);
    down(5.0f, 5.0f, 2);
    EXPECT_EQ(tableSize(), 2u);
    EXPECT_EQ(editor->getSelectedDecal(), stamped);
    // The selection callback comes before the palette's, so a script hears of the instance first.
    EXPECT_EQ(log(), "onSelectInstance 0 de224Rock;paletteSync SelectDecalMode;");
}

TEST_F(DecalEditor, StampingMakesADatablockSizedSelectedInstanceInTheNextSlot)
{
    editor->setMode(String("AddDecalMode"));
    // No datablock is current yet, so a click in the adding mode has nothing to stamp and records
    // nothing.
    down(3.0f, 4.0f);
    EXPECT_EQ(tableSize(), 0u);
    EXPECT_EQ(undo()->getUndoCount(), 0u);

    DecalInstance* decal = stampAt(rock, 3.0f, 4.0f);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->id, 0);
    EXPECT_EQ(decal->dataBlock, rock);
    EXPECT_FLOAT_EQ(decal->size, 4.0f);
    // Both flags must be set, so the result is compared with the whole mask and not merely with
    // zero.
    EXPECT_EQ(decal->flags & (SaveDecal | PermanentDecal), SaveDecal | PermanentDecal);
    // Within a pixel of the click.
    EXPECT_NEAR(decal->position.x, 3.0f, 0.25f);
    EXPECT_NEAR(decal->position.y, 4.0f, 0.25f);
    EXPECT_NEAR(decal->position.z, 0.0f, 0.01f);
    EXPECT_NEAR(decal->normal.z, 1.0f, 1e-4f);
    // The tangent must lie in the surface, at a right angle to the normal, since the two together
    // give the decal its frame.
    EXPECT_NEAR(mDot(decal->tangent, decal->normal), 0.0f, 1e-4f);
    EXPECT_EQ(editor->getSelectedDecal(), decal);
    EXPECT_EQ(log(), "onCreateInstance 0 de224Rock;");
    ASSERT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_EQ(std::string(undo()->getUndoName(0)), "Create Decal");
    // The gizmo sits on it at its size.
    EXPECT_EQ(editor->getGizmo()->transform.getPosition(), decal->position);
    EXPECT_FLOAT_EQ(editor->getGizmo()->scale.x, 4.0f);

    // Ids follow the table's length: a deleted last slot is not reused.
    DecalInstance* next = stampAt(moss, -3.0f, -4.0f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id, 1);
    // Moss makes instances of size 2 and rock of size 4, so the size comes from the datablock and
    // not from the previous stamp.
    EXPECT_FLOAT_EQ(next->size, 2.0f);
    // The deletion empties slot 1 but does not shorten the table: its length stays 2, and so the
    // next stamp gets id 2.
    Con::evaluateText("DecEd224.deleteSelectedDecal();");
    EXPECT_EQ(gDecalManager->getDecal(1), nullptr);
    EXPECT_EQ(eval("DecEd224.getDecalCount()"), "2");
    EXPECT_EQ(eval("DecEd224.getSelectionCount()"), "0");
    DecalInstance* third = stampAt(moss, -3.0f, -4.0f);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->id, 2);
    EXPECT_EQ(eval("DecEd224.getDecalCount()"), "3");
}

TEST_F(DecalEditor, TheScriptMethodsReadAndEditSlots)
{
    DecalInstance* decal = stampAt(rock, 3.0f, 4.0f);
    ASSERT_NE(decal, nullptr);
    // The stamp's own tangent depends on the view, so it is set to a known one to make the
    // expected text exact.
    decal->tangent = kEast;
    char expected[256];
    // The text holds seven numbers: position, tangent and size. The normal is not part of it.
    std::snprintf(expected, sizeof(expected), "%f %f %f %f %f %f %f", double(decal->position.x),
                  double(decal->position.y), double(decal->position.z), 1.0, 0.0, 0.0, 4.0);
    EXPECT_EQ(eval("DecEd224.getDecalTransform(0)"), expected);
    EXPECT_EQ(eval("DecEd224.getDecalLookupName(0)"), "de224Rock");

    Con::evaluateText("DecEd224.editDecalDetails(0, \"1 2 0\", \"0 1 0\", 3);");
    EXPECT_EQ(decal->position, Point3F(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(decal->tangent, Point3F(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(decal->size, 3.0f);
    // The edit takes no normal, so the one from the stamp stays.
    EXPECT_EQ(decal->normal, kUp);
    EXPECT_EQ(editor->getGizmo()->transform.getPosition(), Point3F(1.0f, 2.0f, 0.0f));
    EXPECT_TRUE(gDecalManager->isDirty());

    // selectDecal places the gizmo without a callback and keeps the hover.
    DecalInstance* other = stampAt(moss, -20.0f, -20.0f);
    ASSERT_NE(other, nullptr);
    // The edit above moved the instance to (1, 2), and the hover finds it there and no longer at
    // (3, 4).
    move(1.0f, 2.0f);
    ASSERT_EQ(editor->getHoveredDecal(), decal);
    clearLog();
    Con::evaluateText("DecEd224.selectDecal(1);");
    EXPECT_EQ(editor->getSelectedDecal(), other);
    EXPECT_EQ(editor->getHoveredDecal(), decal);
    EXPECT_EQ(log(), "");

    // Known mode names set the gizmo's mode; others are kept as given.
    const struct
    {
        const char* mode;
        GizmoMode gizmoMode;
    } modes[] = {{"MoveDecalMode", MoveMode},   {"RotateDecalMode", RotateMode},
                 {"ScaleDecalMode", ScaleMode}, {"SelectDecalMode", NoneMode},
                 {"AddDecalMode", NoneMode},    {"movedecalmode", NoneMode},
                 {"NoSuchMode", NoneMode}};
    for (const auto& c : modes)
    {
        SCOPED_TRACE(c.mode);
        Con::evaluateFormatted("DecEd224.setMode(\"%s\");", c.mode);
        EXPECT_EQ(eval("DecEd224.getMode()"), c.mode);
        EXPECT_EQ(editor->getGizmoProfile()->mode, c.gizmoMode);
    }
    EXPECT_EQ(log(), "");
}

TEST_F(DecalEditor, GizmoDragsMoveTurnAndSizeTheSelectedInstance)
{
    DecalInstance* decal = stampAt(rock, 0.0f, 0.0f);
    ASSERT_NE(decal, nullptr);
    Gizmo* gizmo = editor->getGizmo();
    GizmoProfile* profile = editor->getGizmoProfile();
    // A drag step's results as the gizmo leaves them; the editor reads them.
    const auto step = [&](GizmoMode mode)
    {
        profile->mode = mode;
        gizmo->mode = mode;
        gizmo->selection = 0;
        gizmo->mouseDown = false;
        drag(0.0f, 0.0f);
    };
    clearLog();
    gizmo->objectTransform.identity();
    gizmo->objectTransform.setPosition(Point3F(2.0f, 1.0f, 0.0f));
    step(MoveMode);
    EXPECT_EQ(decal->position, Point3F(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(log(), "sync;");

    // A quarter turn about z: the x axis goes to +y and the y axis to -x. The tangent is taken
    // from the first column, and the normal, from the untouched third, stays up.
    MatrixF turned(true);
    turned.setColumn(0, Point3F(0.0f, 1.0f, 0.0f));
    turned.setColumn(1, Point3F(-1.0f, 0.0f, 0.0f));
    gizmo->objectTransform = turned;
    step(RotateMode);
    EXPECT_EQ(decal->tangent, Point3F(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(decal->normal, kUp);

    // Scale: the mean of x and y; z does not count.
    gizmo->scale.set(3.0f, 5.0f, 40.0f);
    step(ScaleMode);
    EXPECT_FLOAT_EQ(decal->size, 4.0f);
    // Where nothing lies below to clip onto, the size stays.
    Con::evaluateText("DecEd224.editDecalDetails(0, \"500 500 0\", \"1 0 0\", 4);");
    gizmo->scale.set(8.0f, 8.0f, 8.0f);
    step(ScaleMode);
    EXPECT_FLOAT_EQ(decal->size, 4.0f);

    // The release reports a drag that changed something, once.
    clearLog();
    // The flag is set by hand, as these drags bypass the gizmo's own mouse handling. The release
    // uses it up, so the second one below has nothing to report.
    gizmo->dirty = true;
    up(0.0f, 0.0f);
    EXPECT_EQ(log(), "completeGizmoTransform 0 " +
                         std::string(GuiDecalEditorCtrl::transformText(*decal).c_str()) + ";");
    clearLog();
    up(0.0f, 0.0f);
    EXPECT_EQ(log(), "");

    // Without a handle under the mouse, or in the "None" mode, nothing moves.
    profile->mode = NoneMode;
    // The transform holds a new position on purpose: if the drag were applied, the instance would
    // jump from (500, 500) to (9, 9).
    gizmo->objectTransform.setPosition(Point3F(9.0f, 9.0f, 0.0f));
    drag(0.0f, 0.0f);
    EXPECT_EQ(decal->position, Point3F(500.0f, 500.0f, 0.0f));
}

TEST_F(DecalEditor, AShiftDragCopiesTheSelectedInstanceOnce)
{
    DecalInstance* source = stampAt(rock, 0.0f, 0.0f);
    ASSERT_NE(source, nullptr);
    // A size other than the datablock's 4 shows that the copy takes its values from the instance
    // and not from the datablock.
    source->size = 6.0f;
    source->textureRectIdx = 0;
    const Point3F at = source->position;
    editor->setMode(String("MoveDecalMode"));
    clearLog();
    // The press lies away from the instance, so the copy is made from the selection and not from
    // what is under the mouse.
    down(20.0f, 20.0f, 1, Editor3DMouseEvent::ShiftBits);
    drag(20.0f, 20.0f, Editor3DMouseEvent::ShiftBits);
    // A second step of the same drag must not copy again, or every mouse move would leave another
    // decal behind.
    drag(21.0f, 20.0f, Editor3DMouseEvent::ShiftBits);
    ASSERT_EQ(tableSize(), 2u);
    // The copy becomes the selection, so the rest of the drag acts on it and the source stays
    // where it was.
    DecalInstance* copy = editor->getSelectedDecal();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->id, 1);
    EXPECT_EQ(copy->position, at);
    EXPECT_FLOAT_EQ(copy->size, 6.0f);
    EXPECT_EQ(copy->tangent, source->tangent);
    EXPECT_EQ(source->position, at);
    EXPECT_EQ(log(), "onCreateInstance 1 de224Rock;");
    // One step for the stamp and one for the copy, which is undone like any other creation.
    ASSERT_EQ(undo()->getUndoCount(), 2u);
    EXPECT_EQ(std::string(undo()->getUndoName(1)), "Create Decal");

    // The next press starts a new drag, which may copy again.
    down(20.0f, 20.0f, 1, Editor3DMouseEvent::ShiftBits);
    drag(20.0f, 20.0f, Editor3DMouseEvent::ShiftBits);
    EXPECT_EQ(tableSize(), 3u);
}

TEST_F(DecalEditor, DeletingADatablockRemovesItsInstancesAndClearsTheCurrentOne)
{
    ASSERT_NE(stampAt(rock, 0.0f, 0.0f), nullptr);
    ASSERT_NE(stampAt(moss, 10.0f, 0.0f), nullptr);
    ASSERT_NE(stampAt(rock, 20.0f, 0.0f), nullptr);
    // One made from code, without an id.
    DecalInstance* loose = gDecalManager->addDecal(Point3F(30, 0, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    ASSERT_NE(loose, nullptr);
    move(20.0f, 0.0f);
    editor->setCurrentDecalData(rock);
    clearLog();
    // The name is given in another case than the datablock's own and still finds it.
    Con::evaluateText("DecEd224.deleteDecalDatablock(\"DE224ROCK\");");
    EXPECT_EQ(gDecalManager->getDecal(0), nullptr);
    EXPECT_NE(gDecalManager->getDecal(1), nullptr);
    EXPECT_EQ(gDecalManager->getDecal(2), nullptr);
    EXPECT_EQ(editor->getSelectedDecal(), nullptr);
    EXPECT_EQ(editor->getHoveredDecal(), nullptr);
    EXPECT_EQ(editor->getCurrentDecalData(), nullptr);
    const std::string removed = log();
    EXPECT_NE(removed.find("onDeleteInstance 0 de224Rock;"), std::string::npos) << removed;
    EXPECT_NE(removed.find("onDeleteInstance 2 de224Rock;"), std::string::npos) << removed;
    // Three stamps and one step for the whole deletion; the removed instances do not get steps of
    // their own.
    ASSERT_EQ(undo()->getUndoCount(), 4u);
    auto* action = dynamic_cast<DBDeleteUndoAction*>(undo()->getUndoAction(3));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(std::string(action->getActionName().c_str()), "Delete Decal Datablock");
    // Only the two instances with an id are stored for the undo. The loose one is removed without
    // a copy.
    EXPECT_EQ(action->getInstanceCopies().size(), 2u);
    std::size_t left = 0;
    // Counts what is filed in all spheres, including instances without a slot, which the table
    // could not show. Only the moss one is left, so the loose rock decal went too.
    for (const auto& sphere : gDecalManager->getDataFile()->getSpheres())
        left += sphere->items.size();
    EXPECT_EQ(left, 1u);

    // A datablock no instance uses still records a step and clears the current one.
    editor->setCurrentDecalData(moss);
    Con::evaluateText("new DecalData(de224Unused);");
    Con::evaluateText("DecEd224.deleteDecalDatablock(\"de224Unused\");");
    ASSERT_EQ(undo()->getUndoCount(), 5u);
    EXPECT_EQ(std::string(undo()->getUndoName(4)), "Delete Decal Datablock");
    EXPECT_EQ(editor->getCurrentDecalData(), nullptr);
    EXPECT_NE(gDecalManager->getDecal(1), nullptr);
    Con::evaluateText("de224Unused.delete();");
}

TEST_F(DecalEditor, ARetargetMovesTheInstancesWithAnIdAndRefilesThem)
{
    DecalInstance* a = stampAt(rock, 0.0f, 0.0f);
    DecalInstance* b = stampAt(moss, 10.0f, 0.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    DecalInstance* loose = gDecalManager->addDecal(Point3F(30, 0, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    ASSERT_NE(loose, nullptr);
    // Saving clears the dirty flag that the stamps set, so a dirty manager afterwards can only
    // come from the retarget.
    gDecalManager->saveDecals("m.mis.decals");
    ASSERT_FALSE(gDecalManager->isDirty());
    clearLog();
    Con::evaluateText("DecEd224.retargetDecalDatablock(\"de224Rock\", \"de224Moss\");");
    EXPECT_EQ(a->dataBlock, moss);
    EXPECT_EQ(b->dataBlock, moss);
    // The retarget goes through the slots, so an instance without an id keeps its datablock.
    EXPECT_EQ(loose->dataBlock, rock);
    // Re-filed: the level's decals changed.
    EXPECT_TRUE(gDecalManager->isDirty());
    EXPECT_EQ(log(), "");
    ASSERT_EQ(undo()->getUndoCount(), 3u);
    EXPECT_EQ(std::string(undo()->getUndoName(2)), "Retarget Decal Datablock");

    // The same datablock on both sides records a step that changes nothing.
    Con::evaluateText("DecEd224.retargetDecalDatablock(\"de224Moss\", \"de224Moss\");");
    EXPECT_EQ(undo()->getUndoCount(), 4u);
    EXPECT_EQ(a->dataBlock, moss);
}

TEST_F(DecalEditor, BadNamesSlotsAndAMissingUndoManagerChangeNothing)
{
    DecalInstance* decal = stampAt(rock, 0.0f, 0.0f);
    ASSERT_NE(decal, nullptr);
    const std::string before = std::string(GuiDecalEditorCtrl::transformText(*decal).c_str());
    test::LogCapture log;
    // Text that is no number reads as 0 and so reaches slot 0, while -1 and slots past the end
    // give an empty transform and "invalid".
    for (const char* slot : {"-1", "1", "1000000", "\"\"", "\"x\""})
    {
        SCOPED_TRACE(slot);
        const std::string s(slot);
        EXPECT_EQ(eval("DecEd224.getDecalTransform(" + s + ")"), s == "\"\"" || s == "\"x\"" ? before : "");
        EXPECT_EQ(eval("DecEd224.getDecalLookupName(" + s + ")"),
                  s == "\"\"" || s == "\"x\"" ? "de224Rock" : "invalid");
        // These two would edit slot 0 for real, so they are left out of the calls that change
        // something.
        if (s == "\"\"" || s == "\"x\"")
            continue;
        Con::evaluateText(("DecEd224.selectDecal(" + s + ");").c_str());
        Con::evaluateText(("DecEd224.editDecalDetails(" + s + ", \"1 1 1\", \"1 0 0\", 9);").c_str());
    }
    EXPECT_EQ(editor->getSelectedDecal(), decal);
    EXPECT_EQ(std::string(GuiDecalEditorCtrl::transformText(*decal).c_str()), before);
    // Position and tangent must be three numbers each.
    Con::evaluateText("DecEd224.editDecalDetails(0, \"1 1\", \"1 0 0\", 9);");
    Con::evaluateText("DecEd224.editDecalDetails(0, \"1 1 1\", \"\", 9);");
    EXPECT_EQ(std::string(GuiDecalEditorCtrl::transformText(*decal).c_str()), before);

    // An empty name, one that nothing has, and one of an object that is not a decal datablock are
    // each tried on both sides of a retarget.
    for (const char* name : {"", "de224NoSuchData", "EUndoManager"})
    {
        SCOPED_TRACE(name);
        Con::evaluateFormatted("DecEd224.deleteDecalDatablock(\"%s\");", name);
        Con::evaluateFormatted("DecEd224.retargetDecalDatablock(\"%s\", \"de224Moss\");", name);
        Con::evaluateFormatted("DecEd224.retargetDecalDatablock(\"de224Rock\", \"%s\");", name);
    }
    // The only step is the stamp's; a refused call records none, not even an empty one.
    EXPECT_EQ(undo()->getUndoCount(), 1u);
    EXPECT_EQ(decal->dataBlock, rock);
    // Wrong arguments from a script may be logged, but not as errors.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_NE(line.level, ConsoleLogEntry::Error) << line.text;

    // Without "EUndoManager": a stamp stays unrecorded, deletions do nothing.
    undo()->deleteObject();
    clearLog();
    DecalInstance* unrecorded = stampAt(moss, 20.0f, 20.0f);
    ASSERT_NE(unrecorded, nullptr);
    // The instance still gets its slot and the selection. What is left out is the undo step and,
    // as the empty log below shows, the creation callback.
    EXPECT_EQ(unrecorded->id, 1);
    EXPECT_EQ(editor->getSelectedDecal(), unrecorded);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiDecalEditorCtrl::on3DMouseDown() - EUndoManager not found!"));
    // Named through the fixture, because the local LogCapture called log hides the fixture's
    // function of that name.
    EXPECT_EQ(decaled::DecalEditorFixture::log(), "");
    Con::evaluateText("DecEd224.deleteSelectedDecal();");
    Con::evaluateText("DecEd224.deleteDecalDatablock(\"de224Moss\");");
    Con::evaluateText("DecEd224.retargetDecalDatablock(\"de224Moss\", \"de224Rock\");");
    // Both the deletions and the retarget give up before they touch an instance, since the change
    // could not be undone.
    EXPECT_EQ(gDecalManager->getDecal(1), unrecorded);
    EXPECT_EQ(unrecorded->dataBlock, moss);
    for (const char* origin : {"deleteSelectedDecal()", "deleteDecalDatablock()", "retargetDecalDatablock()"})
        EXPECT_TRUE(log.contains(
            ConsoleLogEntry::Error,
            (std::string("GuiDecalEditorCtrl::") + origin + " - EUndoManager not found!").c_str()))
            << origin;
    // A Shift copy without it keeps the copy and says nothing more.
    const std::size_t lines = log.lines().size();
    editor->setMode(String("MoveDecalMode"));
    down(20.0f, 20.0f, 1, Editor3DMouseEvent::ShiftBits);
    drag(20.0f, 20.0f, Editor3DMouseEvent::ShiftBits);
    EXPECT_EQ(tableSize(), 3u);
    EXPECT_EQ(log.lines().size(), lines);
}

TEST_F(DecalEditor, AClearOfTheDecalsDropsTheSelectionAndTheHover)
{
    // One instance is hovered and the other selected, so the clear has to drop two references to
    // instances that cease to exist.
    DecalInstance* hovered = stampAt(rock, 10.0f, 10.0f);
    ASSERT_NE(hovered, nullptr);
    ASSERT_NE(stampAt(rock, -10.0f, -10.0f), nullptr);
    move(10.0f, 10.0f);
    ASSERT_EQ(editor->getHoveredDecal(), hovered);
    // Turned on so that the later onRender also runs the pixel size drawing, which reads the
    // selected instance.
    GuiDecalEditorCtrl::smRenderPixelSize = true;
    Con::evaluateText("decalManagerClear();");
    EXPECT_EQ(editor->getSelectedDecal(), nullptr);
    EXPECT_EQ(editor->getHoveredDecal(), nullptr);
    // New decals take the old ids: the editor does not take them for its own.
    DecalInstance* fresh = gDecalManager->addDecal(Point3F(0, 0, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    ASSERT_NE(fresh, nullptr);
    gDecalManager->appendToTable(fresh);
    gDecalManager->appendToTable(
        gDecalManager->addDecal(Point3F(5, 5, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal));
    EXPECT_EQ(editor->getSelectedDecal(), nullptr);
    // Drawing, dragging, releasing and deleting all look for a selection. With none held, each
    // must leave the two new decals alone, even though their ids match the old ones.
    editor->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    Editor3DMouseEvent event = RoadEditorWorld::mouseAt(editor, 0.0f, 0.0f);
    editor->on3DMouseDragged(event);
    editor->on3DMouseUp(event);
    Con::evaluateText("DecEd224.deleteSelectedDecal();");
    EXPECT_EQ(tableSize(), 2u);
    EXPECT_NE(gDecalManager->getDecal(1), nullptr);

    // The editor listens again once it holds an id anew.
    Con::evaluateText("DecEd224.selectDecal(1);");
    ASSERT_NE(editor->getSelectedDecal(), nullptr);
    Con::evaluateText("decalManagerClear();");
    EXPECT_EQ(editor->getSelectedDecal(), nullptr);
}

TEST_F(DecalEditor, DrawingShowsTheSelectionAndThePixelSize)
{
    DecalInstance* decal = stampAt(rock, 0.0f, 0.0f);
    ASSERT_NE(decal, nullptr);
    test::GFXRecordingDevice& device = world.roads.device;
    const RectI view(0, 0, 800, 600);
    // Empties the device's record, runs the given drawing and returns how many draws it made, so
    // each count stands for that call alone.
    const auto drawsOf = [&](const auto& draw)
    {
        device.draws.clear();
        draw();
        return device.draws.size();
    };
    const auto scene = [&] { editor->renderScene(view); };
    const auto overlay = [&] { editor->drawOverlay(Point2I(0, 0), view); };
    const std::size_t selected = drawsOf(scene);
    EXPECT_GT(selected, 0u);
    // The overlay has nothing to show while the pixel size is off, even with an instance selected.
    EXPECT_EQ(drawsOf(overlay), 0u);
    GuiDecalEditorCtrl::smRenderPixelSize = true;
    EXPECT_GT(drawsOf(overlay), 0u);
    // Editor off: the selection goes, and with it its drawing.
    editor->onEditorDisable();
    EXPECT_EQ(editor->getSelectedDecal(), nullptr);
    EXPECT_EQ(drawsOf(scene), 0u);
    // The pixel size is still switched on here, so it is the missing selection that keeps the
    // overlay empty.
    EXPECT_EQ(drawsOf(overlay), 0u);
}

TEST_F(DecalEditor, RegistrationFieldsAndTheExportedFunctions)
{
    EXPECT_EQ(eval("DecEd224.getClassName()"), "GuiDecalEditorCtrl");
    EXPECT_EQ(eval("DecEd224.getMode()"), "AddDecalMode");
    // The script field takes a datablock by name and hands the name back, while the editor holds
    // the datablock itself.
    Con::evaluateText("DecEd224.currentDecalData = de224Moss;");
    EXPECT_EQ(editor->getCurrentDecalData(), moss);
    EXPECT_EQ(eval("DecEd224.currentDecalData"), "de224Moss");
    // A name of another class reads as none.
    Con::evaluateText("DecEd224.currentDecalData = EUndoManager;");
    EXPECT_EQ(editor->getCurrentDecalData(), nullptr);
    // The script variable is bound to the static flag, so setting it reaches the C++ side without
    // a call.
    Con::setVariable("$DecalEditor::renderPixelSize", "1");
    EXPECT_TRUE(GuiDecalEditorCtrl::smRenderPixelSize);

    // Only the presence of each symbol is checked. The plain function type serves the lookup, and
    // nothing is called through it.
    for (const char* name : {"fnGuiDecalEditorCtrl_create", "fnGuiDecalEditorCtrl_staticGetType",
                             "fnDICreateUndoAction_staticGetType", "fnDIDeleteUndoAction_staticGetType",
                             "fnDBDeleteUndoAction_staticGetType", "fnDBRetargetUndoAction_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    // Steps made through the engine interface are registered, under their
    // default names, and have nothing to do.
    ASSERT_NE(stampAt(rock, 0.0f, 0.0f), nullptr);
    // Each called through its own type.
    const auto check = [&](auto* typed, const char* symbol, const char* name)
    {
        SCOPED_TRACE(symbol);
        using Step = std::remove_pointer_t<decltype(typed)>;
        const auto create = test::exportedFunction<Step* (*)()>(symbol);
        ASSERT_NE(create, nullptr);
        Step* made = create();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isProperlyAdded());
        EXPECT_EQ(std::string(made->getActionName().c_str()), name);
        // A step made this way holds no instance. Undoing and redoing it must leave the stamped
        // decal in slot 0, which an id defaulting to 0 would put at risk.
        made->undo();
        made->redo();
        EXPECT_NE(gDecalManager->getDecal(0), nullptr);
        // No undo manager has taken the step over, so it is deleted here.
        made->deleteObject();
    };
    // The trailing space belongs to the default name. Steps recorded by a stamp are called "Create
    // Decal" without it.
    check(static_cast<DICreateUndoAction*>(nullptr), "fnDICreateUndoAction_create", "Create Decal ");
    check(static_cast<DIDeleteUndoAction*>(nullptr), "fnDIDeleteUndoAction_create", "Delete Decal");
    check(static_cast<DBDeleteUndoAction*>(nullptr), "fnDBDeleteUndoAction_create", "Delete Decal Datablock");
    check(static_cast<DBRetargetUndoAction*>(nullptr), "fnDBRetargetUndoAction_create",
          "Retarget Decal Datablock");
}
