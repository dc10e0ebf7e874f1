// Undo actions of planted, removed and changed forest items.
#include "forest/editor/forestUndo.h"

#include "console/console.h"
#include "console/sim/sim.h"
#include "forest/editor/forestEditorCtrl.h"
#include "forest/editor/forestTool.h"

// Records the forest editor's changes as item records and reverses or repeats them on a shared
// ForestData. Records are gathered while a tool edits. The create and delete actions later replay
// them by key and position, backwards for undo and forwards for redo, while the update action
// trades recorded states for current ones. A record is matched to a live item type only at replay,
// so a missing type costs one item and an error line, not the whole step. Undo and redo both end
// in finishChange.
ForestItemRecord ForestItemRecord::of(const ForestItem& item)
{
    ForestItemRecord record;
    record.item = item;
    // The action can outlive the type, and a raw pointer would then dangle; the id can still be
    // looked up later.
    record.item.dataBlock = nullptr;
    // Id 0 stands for an item without a type; findData answers null for it without a lookup.
    record.dataId = item.dataBlock ? item.dataBlock->getId() : 0;
    return record;
}

ForestItemData* ForestItemRecord::findData() const
{
    // By now the id may belong to an object of another class or to none; the dynamic cast turns
    // both cases into null.
    return dataId ? dynamic_cast<ForestItemData*>(Sim::lookupObjectById(dataId)) : nullptr;
}

// ---- Base -------------------------------------------------------------------------

ForestUndoAction::ForestUndoAction(const Resource<ForestData>& data, ForestEditorCtrl* editor,
                                   const char* actionName)
    : UndoAction(actionName), mEditor(editor), mData(data)
{
}

ForestUndoAction::~ForestUndoAction() = default;

ForestEditorCtrl* ForestUndoAction::getEditor() const
{
    // The static cast holds because the constructor accepts only a ForestEditorCtrl.
    return static_cast<ForestEditorCtrl*>(mEditor.getPointer());
}

// Must run after the items have changed, since both steps work from the new state. The recording
// methods do not call it.
void ForestUndoAction::finishChange()
{
    ForestEditorCtrl* editor = getEditor();
    if (!editor)
        return;
    if (ForestTool* tool = editor->getActiveTool())
        tool->afterUndo();
    // The tool's step may have run script that deleted the editor.
    if ((editor = getEditor()))
        editor->refreshForestCollision();
}

namespace
{
// Plants the record again under its own key; false when its type is gone.
bool replant(ForestData& data, const ForestItemRecord& record)
{
    ForestItemData* type = record.findData();
    if (!type)
        return false;
    // The old key is used again so that other actions in the undo stack, which find items by key,
    // still reach this one.
    data.addItem(record.item.key, type, record.item.transform, record.item.scale);
    return true;
}
} // namespace

// ---- Create -----------------------------------------------------------------------

ForestCreateUndoAction::ForestCreateUndoAction(const Resource<ForestData>& data, ForestEditorCtrl* editor)
    : ForestUndoAction(data, editor, "Create Forest Items")
{
}

// Only an item the data accepted is recorded, so undo does not try to remove a refused one.
const ForestItem& ForestCreateUndoAction::addItem(ForestItemData* data, const Point3F& position, float rotation,
                                                  float scale)
{
    if (mData.isNull() || !data)
        return ForestItem::Invalid;
    MatrixF transform(true);
    transform.set(Point3F(0.0f, 0.0f, rotation), position);
    const ForestItem* stored = mData->addItem(ForestItem::takeNextKey(), data, transform, scale);
    if (!stored)
        return ForestItem::Invalid;
    recordItem(*stored);
    return *stored;
}

void ForestCreateUndoAction::recordItem(const ForestItem& item)
{
    mItems.push_back(ForestItemRecord::of(item));
}

// Removal takes the recorded position as well as the key, because cells are searched by position.
// Later moves of an item therefore have to be undone before this runs.
void ForestCreateUndoAction::undo()
{
    if (!mData.isNull())
        for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
            mData->removeItem(it->item.key, it->getPosition());
    finishChange();
}

// A record whose type is missing is skipped but stays in mItems, so a later redo tries it again.
void ForestCreateUndoAction::redo()
{
    if (!mData.isNull())
        for (const ForestItemRecord& record : mItems)
            if (!replant(*mData, record))
                Con::errorLine("ForestCreateUndoAction::redo() - ForestItemData for item to restore does not seem "
                               "to exist. Undo stack may be hosed.");
    finishChange();
}

// ---- Delete -----------------------------------------------------------------------

ForestDeleteUndoAction::ForestDeleteUndoAction(const Resource<ForestData>& data, ForestEditorCtrl* editor)
    : ForestUndoAction(data, editor, "Delete Forest Items")
{
}

bool ForestDeleteUndoAction::removeItem(const ForestItem& item)
{
    if (mData.isNull())
        return false;
    // The item may be a reference into the data: copy before removing.
    const ForestItemRecord record = ForestItemRecord::of(item);
    mItems.push_back(record);
    return mData->removeItem(record.item.key, record.getPosition());
}

void ForestDeleteUndoAction::removeItems(const std::vector<ForestItem>& items)
{
    for (const ForestItem& item : items)
        removeItem(item);
}

void ForestDeleteUndoAction::undo()
{
    if (!mData.isNull())
        for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
            if (!replant(*mData, *it))
                Con::errorLine("ForestDeleteUndoAction::undo() - ForestItemData for item to restore does not seem "
                               "to exist. Undo stack may be hosed.");
    finishChange();
}

void ForestDeleteUndoAction::redo()
{
    if (!mData.isNull())
        for (const ForestItemRecord& record : mItems)
            mData->removeItem(record.item.key, record.getPosition());
    finishChange();
}

// ---- Update -----------------------------------------------------------------------

ForestUpdateAction::ForestUpdateAction(const Resource<ForestData>& data, ForestEditorCtrl* editor)
    : ForestUndoAction(data, editor, "Update Forest Items")
{
}

// Call this before the change: swapState treats the copy as the state to return to.
void ForestUpdateAction::addItem(const ForestItem& item)
{
    mItems.push_back(ForestItemRecord::of(item));
}

// One exchange serves both directions. An item recorded at x = 10 and then moved to x = 25 goes
// back to 10 on undo while 25 is recorded; redo puts it at 25 and records 10 again.
void ForestUpdateAction::swapState()
{
    std::vector<ForestItemRecord> saved;
    // Emptying mItems first lets the loop refill it with the opposite states. A record skipped
    // below is not pushed back, so it takes no part in later swaps.
    saved.swap(mItems);
    if (!mData.isNull())
    {
        for (const ForestItemRecord& record : saved)
        {
            const ForestItem& current = mData->findItem(record.item.key);
            if (!current.isValid())
            {
                Con::errorLine("ForestUpdateAction::_swapState() - saved item no longer exists. Undo stack may be "
                               "hosed.");
                continue;
            }
            ForestItemData* type = record.findData();
            if (!type)
            {
                Con::errorLine("ForestUpdateAction::_swapState() - ForestItemData for item to restore does not seem "
                               "to exist. Undo stack may be hosed.");
                continue;
            }
            // current refers into the data, so its state must be copied before updateItem
            // overwrites it.
            ForestItemRecord now = ForestItemRecord::of(current);
            now.dataId = record.dataId;
            // The item's current position locates it; the recorded transform says where it goes.
            mData->updateItem(record.item.key, now.getPosition(), type, record.item.transform, record.item.scale);
            mItems.push_back(now);
        }
    }
    finishChange();
}
