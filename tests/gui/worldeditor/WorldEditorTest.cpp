// The world editor's registration, selection management with its
// callbacks, the guarded box-centre field and transform undo.
#include "gui/worldeditor/worldEditorWorld.h"

#include "gui/worldeditor/gizmo.h"
#include "support/logCapture.h"
#include "util/undo.h"

namespace
{
using worldeditor::WorldEditorTest;

// Drives a world editor mainly through script text and checks what a script can see of it: the
// callbacks collected in $weLog, the selection size and the steps in EUndoManager. The log is
// compared as a whole string, so a match also proves the order of the callbacks and that no others
// came. Several tests therefore empty $weLog just before the step they measure. Objects that a
// test makes by script are handed to world.owned or deleted by the test itself.
TEST_F(WorldEditorTest, AddsWithItsHandleImagesAndNamesItsGizmo)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    ASSERT_NE(we->getGizmo(), nullptr);
    EXPECT_STREQ(we->getGizmo()->getName(), "WorldEditorGizmo");
    EXPECT_EQ(Sim::lookupObject("EWorldEditorDragSelection"), we->getDragSelection());
    EXPECT_FALSE(we->getDragSelection()->getAutoMark());
    EXPECT_EQ(value("EWorldEditor.dropType"), "screenCenter");
    EXPECT_EQ(value("EWorldEditor.objTextFormat"), "$id$: $name|internal$");

    // The drag selection stays registered in the root group after its editor.
    WorldEditorSelection* drag = we->getDragSelection();
    // The drag selection's pointer is taken first, because the editor cannot be asked for it once
    // it is deleted.
    we->deleteObject();
    EXPECT_EQ(Sim::lookupObject("EWorldEditorDragSelection"), drag);
    EXPECT_EQ(drag->getGroup(), Sim::getRootGroup());
    // Frees the name, so the lookup at the end of the test can only find the selection made by the
    // refused editor.
    drag->deleteObject();

    // Each image that is not there is named, beside the refused add.
    test::LogCapture log;
    // Two of the three handles are given paths without an image while defaultHandle keeps its own,
    // so the test can tell that only the missing ones are reported.
    run("new WorldEditor(WeNoLock) { gizmoProfile = EvGizmos; profile = EvFocusProfile;"
        "lockedHandle = \"tools/worldEditor/images/Missing\"; selectHandle = \"tools/none/Select\"; };");
    EXPECT_TRUE(log.contains("WorldEditor::onAdd - no selectHandle image \"tools/none/Select\""));
    EXPECT_TRUE(
        log.contains("WorldEditor::onAdd - no lockedHandle image \"tools/worldEditor/images/Missing\""));
    EXPECT_EQ(
        log.count("WorldEditor::onAdd - no defaultHandle image \"tools/worldEditor/images/DefaultHandle\""),
        0u);
    // A refused add must leave neither the editor's name nor its gizmo's behind.
    EXPECT_EQ(Sim::lookupObject("WeNoLock"), nullptr);
    EXPECT_EQ(Sim::lookupObject("WorldEditorGizmo"), nullptr);
    // The refused editor's drag selection was made with it and stays too.
    SimObject* left = Sim::lookupObject("EWorldEditorDragSelection");
    ASSERT_NE(left, nullptr);
    left->deleteObject();
}

TEST_F(WorldEditorTest, SwitchingSetsRaisesOnlyTheMembersThatChange)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* a = zone("WeA", Point3F(0, 0, 0));
    SceneObject* b = zone("WeB", Point3F(1, 0, 0));
    SceneObject* c = zone("WeC", Point3F(2, 0, 0));
    // WeB belongs to both sets; it is the member that must stay untouched by the switch.
    run("new WorldEditorSelection(WeOne); WeOne.add(WeA); WeOne.add(WeB);"
        "new WorldEditorSelection(WeTwo); WeTwo.add(WeB); WeTwo.add(WeC);");
    world.owned.emplace_back(Sim::lookupObject("WeOne"));
    world.owned.emplace_back(Sim::lookupObject("WeTwo"));

    run("EWorldEditor.setActiveSelection(WeOne);");
    EXPECT_EQ(value("$weLog"), "select WeA;select WeB;");
    // Going from {WeA, WeB} to {WeB, WeC} drops WeA and gains WeC. WeB is in both, so it raises
    // nothing and stays selected.
    run("$weLog = \"\"; EWorldEditor.setActiveSelection(WeTwo);");
    EXPECT_EQ(value("$weLog"), "unselect WeA;select WeC;");
    // Script names ignore case: "onUnselect" and "onUnSelect" reach the same function.
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(c->isSelected());
    // Auto marking follows the active set: the one left behind loses it and the new one gains it.
    EXPECT_FALSE(selection("WeOne")->getAutoMark());
    EXPECT_TRUE(selection("WeTwo")->getAutoMark());

    // Setting the set that is already active changes no member and so raises no callback.
    run("$weLog = \"\"; EWorldEditor.setActiveSelection(WeTwo);");
    EXPECT_EQ(value("$weLog"), "");
    EXPECT_EQ(value("EWorldEditor.getActiveSelection()"), std::to_string(selection("WeTwo")->getId()));
}

TEST_F(WorldEditorTest, ALockedSelectionRefusesSelectUnselectAndClear)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    zone("WeA", Point3F(0, 0, 0));
    zone("WeB", Point3F(1, 0, 0));
    // The second call repeats a member: the size stays 1 and the script hears of WeA once.
    run("EWorldEditor.selectObject(WeA); EWorldEditor.selectObject(WeA);");
    EXPECT_EQ(value("$weLog"), "select WeA;");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "1");

    // WeA is inside and WeB outside, so each of the three calls would change something if the lock
    // let it through.
    run("$weLog = \"\"; EWorldEditor.selectionLocked = true;"
        "EWorldEditor.selectObject(WeB); EWorldEditor.unselectObject(WeA); EWorldEditor.clearSelection();");
    EXPECT_EQ(value("$weLog"), "");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "1");

    // The log is emptied after WeB joins, which leaves only the callbacks of the clear.
    run("EWorldEditor.selectionLocked = false; EWorldEditor.selectObject(WeB); $weLog = \"\";"
        "EWorldEditor.clearSelection();");
    // Last member first; clearing leaves the Selected flags to scripts.
    EXPECT_EQ(value("$weLog"), "unselect WeB;unselect WeA;clear;");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "0");
    EXPECT_TRUE(Sim::lookupObject("WeA")->isSelected());
}

// The undo of a creation deletes a selected object: it leaves the selection
// and the script hears of it as an unselect of its id once the deletion is
// over (the object gone by then); a redo brings the object back unselected.
TEST_F(WorldEditorTest, ADeletedSelectedObjectLeavesTheSelectionAndTheScriptIsTold)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    zone("WeA", Point3F(0, 0, 0));
    zone("WeB", Point3F(1, 0, 0));
    // Kept as text, since the name WeA resolves to nothing after the undo.
    const std::string idA = value("WeA.getId()");
    // The callback logs the id, whether the object still exists and the selection size. "unselect
    // <id> 0 1;" thus reads as object gone, one member left.
    run("function EWorldEditor::onUnselect(%this, %id) { WeLog(\"unselect \" @ %id @ \" \" @ isObject(%id) @ \" \" @ "
        "%this.getSelectionSize()); }"
        "EWorldEditor.selectObject(WeA); EWorldEditor.selectObject(WeB); $weLog = \"\";"
        "%made = new MECreateUndoAction(); %made.addObject(WeA); %made.addToManager(EUndoManager);"
        "EUndoManager.undo();");
    EXPECT_EQ(value("isObject(" + idA + ")"), "0");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "1");
    EXPECT_EQ(value("$weLog"), "") << "told only once the deletion is over";
    // The notice is deferred, so simulation time has to move before it arrives.
    Sim::advanceTime(1);
    EXPECT_EQ(value("$weLog"), "unselect " + idA + " 0 1;");

    run("$weLog = \"\"; EUndoManager.redo();");
    // Time moves here too, so that a late notice would reach the log before it is compared with
    // empty.
    Sim::advanceTime(1);
    EXPECT_EQ(value("isObject(" + idA + ")"), "1");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "1");
    EXPECT_EQ(value("$weLog"), "");
    // The object brought back by the redo is not the one zone() made, so the test deletes it
    // itself.
    run("WeA.delete();");
}

TEST_F(WorldEditorTest, TransformUndoThenRedoRestoresOldThenNewTransformAndScale)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* a = zone("WeA", Point3F(1, 2, 3), Point3F(1, 1, 1));
    // The state is recorded before the move, so the step starts from the old values. The new ones
    // are set only afterwards, yet the redo has to bring them back.
    run("EWorldEditor.selectObject(WeA); EWorldEditor.addUndoState(); $weLog = \"\";"
        "WeA.position = \"7 8 9\"; WeA.scale = \"2 3 4\";"
        "function EWorldEditor::onWorldEditorUndo(%this) { WeLog(\"undo\"); }");
    ASSERT_EQ(value("EUndoManager.getUndoCount()"), "1");
    EXPECT_EQ(value("EUndoManager.getUndoName(0)"), "World Editor Action");
    EXPECT_TRUE(we->isDirty());

    run("EUndoManager.undo();");
    expectNear(a->getPosition(), Point3F(1, 2, 3));
    expectNear(a->getScale(), Point3F(1, 1, 1));
    run("EUndoManager.redo();");
    expectNear(a->getPosition(), Point3F(7, 8, 9));
    expectNear(a->getScale(), Point3F(2, 3, 4));
    // One callback for the undo and one for the redo.
    EXPECT_EQ(value("$weLog"), "undo;undo;");

    // The step still restores its objects once the editor is gone.
    we->deleteObject();
    // The redo left the object at 7 8 9, so this undo has a change to take back.
    run("EUndoManager.undo();");
    expectNear(a->getPosition(), Point3F(1, 2, 3));
}

TEST_F(WorldEditorTest, CentroidWithoutSelectionAndTheBoxCentreField)
{
    run("new WorldEditor(WeBare) { gizmoProfile = EvGizmos; profile = EvFocusProfile; };"
        "function WeBare::onSelectionCentroidChanged(%this) { WeLog(\"centroid\"); }");
    world.owned.emplace_back(Sim::lookupObject("WeBare"));
    auto* bare = dynamic_cast<WorldEditor*>(Sim::lookupObject("WeBare"));
    ASSERT_NE(bare, nullptr);
    expectNear(bare->getSelectionCentroid(), Point3F(0, 0, 0));
    // The editor hides the GUI's cursor for the platform's own.
    GuiCursor* cursor = reinterpret_cast<GuiCursor*>(bare);
    // Both arguments start as the opposite of what is expected: a non-null pointer, which the test
    // only compares with null, and true.
    bool visible = true;
    bare->query3DCursor(cursor, visible, Editor3DMouseEvent());
    EXPECT_EQ(cursor, nullptr);
    EXPECT_FALSE(visible);
    EXPECT_EQ(value("WeBare.getSelectionCentroid()"), "0 0 0");
    EXPECT_EQ(value("WeBare.getSelectionSize()"), "0");
    // Without a selection the operations do nothing.
    run("WeBare.addUndoState(); WeBare.dropSelection(); WeBare.pasteSelection(); WeBare.hideSelection(1);");
    EXPECT_EQ(value("EUndoManager.getUndoCount()"), "0");

    struct Case
    {
        const char* text;
        const char* reads;
    };
    // The word true counts in any case, as does a non-zero number. 0.5 shows that a fraction is
    // not cut down to 0, and "yes" reads as false.
    for (const Case& c :
         {Case{"TRUE", "1"}, Case{"1", "1"}, Case{"0.5", "1"}, Case{"yes", "0"}, Case{"0", "0"}})
    {
        run(std::string("WeBare.objectsUseBoxCenter = \"") + c.text + "\";");
        EXPECT_EQ(value("WeBare.objectsUseBoxCenter"), c.reads) << c.text;
    }
    EXPECT_EQ(value("$weLog"), "");
    // The last case left the field at 0, so this write changes it. An active selection, even an
    // empty one, is enough for the centroid callback.
    run("new WorldEditorSelection(WeBareSel); WeBare.setActiveSelection(WeBareSel);"
        "WeBare.objectsUseBoxCenter = 1;");
    world.owned.emplace_back(Sim::lookupObject("WeBareSel"));
    EXPECT_EQ(value("$weLog"), "centroid;");
}

TEST_F(WorldEditorTest, IgnoredClassesAndTheToggle)
{
    WorldEditor* we = editor();
    ASSERT_NE(we, nullptr);
    SceneObject* a = zone("WeA", Point3F(0, 0, 0));
    run("EWorldEditor.ignoreObjClass(Zone, zone, Marker);");
    EXPECT_TRUE(we->objClassIgnored(a));
    run("EWorldEditor.selectObject(WeA);");
    EXPECT_EQ(value("EWorldEditor.getSelectionSize()"), "0");
    run("EWorldEditor.clearIgnoreList();");
    EXPECT_FALSE(we->objClassIgnored(a));
    // The toggle inverts the list's meaning: with the list just emptied, a class that is not on it
    // now counts as ignored.
    run("EWorldEditor.toggleIgnoreList = true;");
    EXPECT_TRUE(we->objClassIgnored(a));
}
} // namespace
