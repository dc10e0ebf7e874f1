// The forest editor control: asking the scripts for a forest, handing events
// to the active tool, the mouse lock, deleting an item type with undo, and
// whether any forest has unsaved items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "forest/editor/forestBrush.h"
#include "forest/editor/forestEditorWorld.h"
#include "support/logCapture.h"

namespace forest_editor_test
{
namespace
{
// Sorted, so two states of the forest compare equal when they hold the same items, in whatever
// order the data returns them.
std::vector<std::uint32_t> keysOf(const ForestData& data)
{
    std::vector<ForestItem> items;
    data.getItems(&items);
    std::vector<std::uint32_t> keys;
    for (const ForestItem& item : items)
        keys.push_back(item.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace

TEST_F(ForestEditorTest, WithoutAForestTheScriptsAreAskedAndMayAnswerBeforeThePressGoesOn)
{
    NotingTool* tool = makeTool();
    mEditor->setActiveTool(tool);
    // The tool notes each call as a word. Being made active, it is first told that there is no
    // forest, then given the editor, and only then activated.
    EXPECT_EQ(tool->joined(), "noForest editor activated");
    tool->calls.clear();
    // Adds one "[forest,create]" pair for each question, so the variable shows how often the
    // scripts were asked and with what.
    eval("$feAsked = \"\";"
         "function feEditor::onActiveForestUpdated(%this, %forest, %create) {"
         "  $feAsked = $feAsked @ \"[\" @ %forest @ \",\" @ %create @ \"]\"; }");
    const Editor3DMouseEvent event;
    mEditor->on3DMouseMove(event);
    mEditor->on3DMouseMove(event);
    mEditor->on3DMouseDown(event);
    // The first value is empty because there is no forest. Moves ask with 0 and only the press
    // asks with 1, so hovering does not request a new forest.
    EXPECT_EQ(std::string(Con::getVariableText("$feAsked")), "[,0][,0][,1]");
    // The press without a forest stops there: no tool call, no mouse lock.
    EXPECT_EQ(tool->joined(), "noForest move noForest move noForest");
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);

    // A script that makes a forest active lets the same press reach the tool.
    Forest* forest = makeForest();
    ASSERT_NE(forest, nullptr);
    // Replaces the function above. makeForest has not made the forest active, so the press still
    // has to ask; the answer sets it during the call, and the tool notes "forest" before "down".
    eval("function feEditor::onActiveForestUpdated(%this, %forest, %create) { %this.setActiveForest(feForest); }");
    tool->calls.clear();
    mEditor->on3DMouseDown(event);
    EXPECT_EQ(tool->joined(), "forest down");
    EXPECT_EQ(mEditor->getActiveForest(), forest);
    // The press takes the mouse lock for the editor, and the release below gives it back after
    // reaching the tool.
    EXPECT_EQ(mCanvas->getMouseLockControl(), mEditor);
    mEditor->on3DMouseUp(event);
    EXPECT_EQ(tool->joined(), "forest down up");
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
}

TEST_F(ForestEditorTest, ANonToolLeavesNoToolAndAReleaseUnderAnotherLockIsNotPassedOn)
{
    Forest* forest = makeForest();
    ASSERT_NE(forest, nullptr);
    NotingTool* tool = makeTool();
    eval("feEditor.setActiveForest(feForest);");
    eval("feEditor.setActiveTool(" + std::string(tool->getIdString()) + ");");
    EXPECT_EQ(eval("return feEditor.getActiveTool();"), tool->getIdString());

    const Editor3DMouseEvent event;
    eval("new GuiControl(feOther);");
    auto* other = object<GuiControl>("feOther");
    ASSERT_NE(other, nullptr);
    mOwned.emplace_back(other);
    mCanvas->addObject(other);
    // Another control holds the mouse, so the editor must neither pass the release on nor take
    // that lock away.
    mCanvas->lockMouse(other);
    // Drops the words noted while the tool was being set up, so that an empty list means the
    // release did not arrive.
    tool->calls.clear();
    mEditor->on3DMouseUp(event);
    EXPECT_EQ(tool->joined(), "");
    EXPECT_EQ(mCanvas->getMouseLockControl(), other);
    mCanvas->unlockMouse(other);

    // An object that is not a tool counts as no tool: the old one is deactivated once, and the
    // events that follow add nothing to its list.
    eval("feEditor.setActiveTool(feGizmos);");
    EXPECT_EQ(tool->joined(), "deactivated");
    EXPECT_EQ(eval("return feEditor.getActiveTool();"), "0");
    mEditor->on3DMouseMove(event);
    mEditor->on3DMouseDown(event);
    EXPECT_EQ(tool->joined(), "deactivated");
    mEditor->on3DMouseUp(event);

    // A deleted tool reads as none.
    eval("feEditor.setActiveTool(" + std::string(tool->getIdString()) + ");");
    tool->deleteObject();
    EXPECT_EQ(eval("return feEditor.getActiveTool();"), "0");
}

TEST_F(ForestEditorTest, DeletingAnItemTypeIsOneStepThatUndoAndRedoTakeBackAndRepeat)
{
    Forest* forest = makeForest();
    ASSERT_NE(forest, nullptr);
    eval("feEditor.setActiveForest(feForest);");
    ForestData& data = *forest->getData();
    auto* otherType = test::registeredBoxType("feOtherTree");
    ASSERT_NE(otherType, nullptr);
    mOwned.emplace_back(otherType);
    // The items stand at x 0, 700 and 1400, so deleting the type has to cover the whole forest and
    // not one spot.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(float(i) * 700, 5), 1), nullptr);
    ASSERT_NE(data.addItem(ForestItem::takeNextKey(), otherType, test::transformAt(1, 1), 1), nullptr);
    const std::vector<std::uint32_t> keys = keysOf(data);
    // feElemA and feElemB use the type to be deleted, one directly in a brush and one inside a
    // nested group; feElemC uses the other type and has to survive.
    eval("new ForestBrush(feBrush) { new ForestBrushElement(feElemA) { forestItemData = feTree; };"
         "  new SimGroup(feInner) { new ForestBrushElement(feElemB) { forestItemData = feTree; }; };"
         "  new ForestBrushElement(feElemC) { forestItemData = feOtherTree; }; };");
    // Brushes take only elements: put the nested one in by hand.
    eval("feBrush.add(feElemA); feBrush.add(feElemC); ForestBrushGroup.add(feInner);");
    // The ids are noted while the objects exist, because undo has to bring each one back under its
    // old id and not merely under its name.
    const std::string typeId = mType->getIdString();
    const std::string elemA = eval("return feElemA.getId();");
    const std::string elemB = eval("return feElemB.getId();");
    ASSERT_NE(elemA, "");
    ASSERT_NE(elemB, "");

    eval("feEditor.deleteMeshSafe(feTree);");
    // The call above deleted the type, so the fixture's pointer must not be used again.
    mType = nullptr;
    UndoManager* undo = undoManager();
    // The items, the elements and the type go in one entry, so one undo brings all of them back.
    // The single item left is the one of the other type.
    ASSERT_EQ(undo->getUndoCount(), 1u);
    EXPECT_EQ(eval("return EUndoManager.getUndoAction(0).actionName;"), "Delete Forest Mesh");
    EXPECT_EQ(keysOf(data).size(), 1u);
    EXPECT_EQ(Sim::lookupObject("feTree"), nullptr);
    EXPECT_EQ(Sim::lookupObject("feElemA"), nullptr);
    EXPECT_EQ(Sim::lookupObject("feElemB"), nullptr);
    EXPECT_NE(Sim::lookupObject("feElemC"), nullptr);

    undo->undo();
    EXPECT_EQ(eval("return feTree.getId();"), typeId);
    EXPECT_EQ(eval("return feElemA.getId();"), elemA);
    EXPECT_EQ(eval("return feElemB.getId();"), elemB);
    // The elements must come back linked to the restored type, not just exist again.
    EXPECT_EQ(eval("return feElemA.forestItemData.getId();"), typeId);
    EXPECT_EQ(keysOf(data), keys);
    std::vector<ForestItem> restored;
    // Looked up afresh, since mType was cleared when the type was deleted.
    data.getItems(dynamic_cast<ForestItemData*>(Sim::lookupObject("feTree")), &restored);
    EXPECT_EQ(restored.size(), 3u);

    // Redo works on the objects undo has just restored, and has to leave the same state as the
    // first delete.
    undo->redo();
    EXPECT_EQ(Sim::lookupObject("feTree"), nullptr);
    EXPECT_EQ(Sim::lookupObject("feElemB"), nullptr);
    EXPECT_EQ(keysOf(data).size(), 1u);
}

TEST_F(ForestEditorTest, DeletingATypeNeedsTheUndoManagerAndWorksWithoutAForest)
{
    // Without the undo manager the delete could not be taken back, so it is refused with a log
    // line and the type stays.
    eval("EUndoManager.delete();");
    test::LogCapture log;
    eval("feEditor.deleteMeshSafe(feTree); feEditor.deleteMeshSafe(noSuchThing);");
    EXPECT_TRUE(log.contains("ForestEditorCtrl::deleteMeshSafe() - EUndoManager not found."));
    EXPECT_NE(Sim::lookupObject("feTree"), nullptr);

    eval("new UndoManager(EUndoManager);");
    mOwned.emplace_back(Sim::lookupObject("EUndoManager"));
    eval("new ForestBrush(feBrush2) { new ForestBrushElement(feElemD) { forestItemData = feTree; }; };");
    eval("feEditor.deleteMeshSafe(feTree);");
    mType = nullptr;
    EXPECT_EQ(Sim::lookupObject("feTree"), nullptr);
    EXPECT_EQ(Sim::lookupObject("feElemD"), nullptr);
    // No forest is active in this test, yet the type and its element still go as one undo entry.
    EXPECT_EQ(undoManager()->getUndoCount(), 1u);
    undoManager()->undo();
    EXPECT_NE(Sim::lookupObject("feTree"), nullptr);
    EXPECT_NE(Sim::lookupObject("feElemD"), nullptr);
}

TEST_F(ForestEditorTest, AnyDirtyForestMakesTheEditorDirty)
{
    // Made but not set active, so the editor has to find it in the scene.
    Forest* first = makeForest("feFirst");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(eval("return feEditor.isDirty();"), "0");
    // The editor has no active forest: every forest of the scene counts.
    (void)first->getData()->addItem(ForestItem::takeNextKey(), mType, test::transformAt(3, 3), 1.0f);
    EXPECT_EQ(eval("return feEditor.isDirty();"), "1");
    // Clearing the flag by hand turns the answer back to 0, so the editor asks the forest data
    // each time instead of remembering an earlier answer.
    first->getData()->isDirty = false;
    EXPECT_EQ(eval("return feEditor.isDirty();"), "0");
}

TEST_F(ForestEditorTest, TheStatusBarSaysWhetherThereIsAForest)
{
    // A script object under the status bar's name catches the text in $feInfo, so no real window
    // is needed.
    eval("$feInfo = \"\"; new ScriptObject(EditorGuiStatusBar);"
         "function EditorGuiStatusBar::setInfo(%this, %text) { $feInfo = %text; }");
    mOwned.emplace_back(Sim::lookupObject("EditorGuiStatusBar"));
    // This test sets neither a tool nor a forest, so the text is the editor's own hint on how to
    // create one.
    mEditor->updateGuiInfo();
    EXPECT_EQ(std::string(Con::getVariableText("$feInfo")),
              "Forest Editor. You have no Forest in your level; click anywhere in the scene to create one.");
    ASSERT_NE(makeForest(), nullptr);
    eval("feEditor.setActiveForest(feForest);");
    mEditor->updateGuiInfo();
    EXPECT_EQ(std::string(Con::getVariableText("$feInfo")), "Forest Editor.");
}
} // namespace forest_editor_test
