// Undo of planted, removed and changed forest items: order, keys, items
// moved across cells, records whose item or type went meanwhile, and the
// editor's steps after each undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forest/editor/forestEditorWorld.h"
#include "forest/editor/forestUndo.h"
#include "support/logCapture.h"

namespace forest_editor_test
{
namespace
{
// Makes a noting tool the editor's active one, so a test can count how often undo and redo report
// back to it.
class ForestUndoTest : public ForestEditorTest
{
protected:
    void SetUp() override
    {
        ForestEditorTest::SetUp();
        mForest = makeForest();
        ASSERT_NE(mForest, nullptr);
        mEditor->setActiveForest(mForest);
        mTool = makeTool();
        mEditor->setActiveTool(mTool);
        // Handing over the forest and the tool has already noted calls; the list is emptied so
        // that it holds what the test itself causes.
        mTool->calls.clear();
    }
    ForestData& data() { return *mForest->getData(); }
    std::uint32_t countAfterUndo() const
    {
        return std::uint32_t(std::count(mTool->calls.begin(), mTool->calls.end(), "afterUndo"));
    }

    Forest* mForest = nullptr;
    NotingTool* mTool = nullptr;
};
} // namespace

TEST_F(ForestUndoTest, UndoingPlantedItemsRemovesThemAndRedoPlantsThemUnderTheirKeys)
{
    // The tests do not delete an action once it is passed to addAction.
    auto* create = new ForestCreateUndoAction(mForest->getData(), mEditor);
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 3; ++i)
        keys.push_back(create->addItem(mType, Point3F(float(i) * 10, 2, 0), 0.5f, 2.0f).key);
    // Each addItem has planted its item at once and kept a record of it. Adding the action to the
    // manager later does not plant anything again.
    ASSERT_EQ(create->getRecords().size(), 3u);
    for (const ForestItemRecord& record : create->getRecords())
    {
        // The type is kept by id, never in the pointer.
        EXPECT_EQ(record.item.dataBlock, nullptr);
        // Once a type is deleted its id is simply no longer found, whereas a stored pointer would
        // dangle.
        EXPECT_EQ(record.dataId, mType->getId());
    }
    EXPECT_EQ(data().findItem(keys[1]).scale, 2.0f);
    undoManager()->addAction(create);

    undoManager()->undo();
    for (std::uint32_t key : keys)
        EXPECT_FALSE(data().findItem(key).isValid()) << key;
    EXPECT_EQ(countAfterUndo(), 1u);

    // Redo must use the old keys again, because other entries on the undo stack refer to items by
    // key.
    undoManager()->redo();
    EXPECT_EQ(countAfterUndo(), 2u);
    for (int i = 0; i < 3; ++i)
    {
        const ForestItem& item = data().findItem(keys[i]);
        ASSERT_TRUE(item.isValid());
        // The record holds no pointer, so redo has looked the type up again by its id.
        EXPECT_EQ(item.dataBlock, mType);
        EXPECT_EQ(item.getPosition(), Point3F(float(i) * 10, 2, 0));
    }
}

TEST_F(ForestUndoTest, UndoingRemovedItemsBringsThemBackUnlessTheirTypeIsGone)
{
    // The fixture's TearDown deletes feTree alone; this second type is deleted by the test.
    auto* other = test::registeredBoxType("feGoneTree");
    ASSERT_NE(other, nullptr);
    // Both are copies, since the removal below takes the items themselves out of the forest's
    // data.
    const ForestItem kept = *data().addItem(ForestItem::takeNextKey(), mType, test::transformAt(4, 4), 1);
    const ForestItem lost = *data().addItem(ForestItem::takeNextKey(), other, test::transformAt(8, 8), 1);
    auto* removal = new ForestDeleteUndoAction(mForest->getData(), mEditor);
    removal->removeItems({kept, lost});
    EXPECT_FALSE(data().findItem(kept.key).isValid());
    undoManager()->addAction(removal);
    // The type goes while its item exists in the undo record alone, so the undo meets an id
    // without an object.
    other->deleteObject();

    test::LogCapture log;
    undoManager()->undo();
    EXPECT_TRUE(log.contains("ForestDeleteUndoAction::undo() - ForestItemData for item to restore does not seem to "
                             "exist. Undo stack may be hosed."));
    // One record that cannot be restored does not stop the others: the warning is logged and the
    // item of the remaining type comes back.
    EXPECT_TRUE(data().findItem(kept.key).isValid());
    EXPECT_FALSE(data().findItem(lost.key).isValid());
    undoManager()->redo();
    EXPECT_FALSE(data().findItem(kept.key).isValid());
    EXPECT_EQ(countAfterUndo(), 2u);
}

TEST_F(ForestUndoTest, AnUpdateMovesAnItemAcrossCellsBackAndForth)
{
    const std::uint32_t key = data().addItem(ForestItem::takeNextKey(), mType, test::transformAt(10, 10), 1)->key;
    auto* update = new ForestUpdateAction(mForest->getData(), mEditor);
    // The record has to be taken before the change, as it keeps the state that undo returns to.
    update->addItem(data().findItem(key));
    // Into another bucket, at another scale.
    (void)data().updateItem(key, Point3F(10, 10, 0), mType, test::transformAt(2500, 10), 3.0f);
    undoManager()->addAction(update);
    // Undo and redo both swap the recorded state with the item's current one. Repeating the pair
    // shows that neither state gets lost or altered on the way.
    for (int round = 0; round < 3; ++round)
    {
        undoManager()->undo();
        EXPECT_EQ(data().findItem(key).getPosition(), Point3F(10, 10, 0));
        EXPECT_EQ(data().findItem(key).scale, 1.0f);
        undoManager()->redo();
        EXPECT_EQ(data().findItem(key).getPosition(), Point3F(2500, 10, 0));
        EXPECT_EQ(data().findItem(key).scale, 3.0f);
    }
    std::vector<ForestItem> all;
    // A move that left the item behind in its old cell would give 2 here.
    EXPECT_EQ(data().getItems(&all), 1u);
    // Three rounds of one undo and one redo make six reports.
    EXPECT_EQ(countAfterUndo(), 6u);
}

TEST_F(ForestUndoTest, AnUpdateOfAnItemErasedMeanwhileDropsItsRecord)
{
    const std::uint32_t gone = data().addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1)->key;
    const std::uint32_t stays = data().addItem(ForestItem::takeNextKey(), mType, test::transformAt(5, 5), 1)->key;
    auto* update = new ForestUpdateAction(mForest->getData(), mEditor);
    update->addItem(data().findItem(gone));
    update->addItem(data().findItem(stays));
    (void)data().updateItem(stays, Point3F(5, 5, 0), mType, test::transformAt(6, 6), 1.0f);
    undoManager()->addAction(update);
    // Removed directly in the data, so the update action is not told and still holds a record for
    // the key.
    ASSERT_TRUE(data().removeItem(gone, Point3F(1, 1, 0)));

    test::LogCapture log;
    undoManager()->undo();
    EXPECT_TRUE(log.contains("ForestUpdateAction::_swapState() - saved item no longer exists. Undo stack may be "
                             "hosed."));
    // The record of the missing item comes first in the list. Dropping it must not make the loop
    // skip the next one, so the other item is checked as well.
    EXPECT_EQ(update->getRecords().size(), 1u);
    EXPECT_EQ(data().findItem(stays).getPosition(), Point3F(5, 5, 0));
    // Emptied so that the check after the redo does not find the warning of the undo.
    log.clear();
    undoManager()->redo();
    EXPECT_FALSE(log.contains("saved item no longer exists"));
    EXPECT_EQ(data().findItem(stays).getPosition(), Point3F(6, 6, 0));
    EXPECT_EQ(countAfterUndo(), 2u);
}

TEST_F(ForestUndoTest, WithTheEditorGoneUndoStillChangesTheItems)
{
    auto* create = new ForestCreateUndoAction(mForest->getData(), mEditor);
    const std::uint32_t key = create->addItem(mType, Point3F(3, 3, 0), 0.0f, 1.0f).key;
    undoManager()->addAction(create);
    // The entry in mOwned becomes null with the deletion, so TearDown passes over it. The action
    // was built with this editor and has to notice that it is gone.
    mEditor->deleteObject();
    mEditor = nullptr;
    undoManager()->undo();
    EXPECT_FALSE(data().findItem(key).isValid());
    undoManager()->redo();
    EXPECT_TRUE(data().findItem(key).isValid());
    // Items are changed through the forest's data, but without the editor there is no way to the
    // active tool, so nothing is noted.
    EXPECT_EQ(countAfterUndo(), 0u);
}

TEST_F(ForestUndoTest, ASubmittedActionNeedsTheUndoManager)
{
    // The using declaration makes the inherited _submitUndo callable from the test.
    struct Submitting : NotingTool
    {
        using ForestTool::_submitUndo;
    };
    auto* tool = new Submitting;
    ASSERT_TRUE(tool->addToSim());
    mOwned.emplace_back(tool);
    mEditor->setActiveTool(tool);
    auto* create = new ForestCreateUndoAction(mForest->getData(), mEditor);
    (void)create->addItem(mType, Point3F(3, 3, 0), 0.0f, 1.0f);
    tool->_submitUndo(create);
    EXPECT_EQ(undoManager()->getUndoCount(), 1u);

    // The manager is looked up by name at each submission, so deleting it makes the second one
    // fail with an error in the log instead of an entry.
    eval("EUndoManager.delete();");
    test::LogCapture log;
    tool->_submitUndo(new ForestCreateUndoAction(mForest->getData(), mEditor));
    EXPECT_TRUE(log.contains("ForestTool::_submitUndo() - EUndoManager not found!"));
}

TEST_F(ForestUndoTest, ABaseToolDoesNothingAndAnswersFalse)
{
    eval("new ForestTool(feBase);");
    auto* tool = object<ForestTool>("feBase");
    ASSERT_NE(tool, nullptr);
    mOwned.emplace_back(tool);
    mEditor->setActiveTool(tool);
    // Making the tool active passes it both the editor and the editor's forest.
    EXPECT_EQ(tool->getActiveForest(), mForest);
    EXPECT_EQ(tool->getEditor(), mEditor);
    EXPECT_FALSE(tool->onWheel(GuiInputEvent{}));
    EXPECT_FALSE(tool->updateGuiInfo());
    // The events go in at the editor, which forwards them to the active tool; the base handlers
    // plant nothing.
    mEditor->on3DMouseDown(Editor3DMouseEvent{});
    mEditor->on3DMouseUp(Editor3DMouseEvent{});
    std::vector<ForestItem> all;
    EXPECT_EQ(data().getItems(&all), 0u);
}
} // namespace forest_editor_test
