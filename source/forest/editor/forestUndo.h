// Undo of the forest editor's item changes: items planted, items removed and
// items moved, turned or scaled. Each action works on the forest's data by
// item key; a record keeps its item type by object id, so a type deleted
// and made again under its id is found again. After every undo and redo the
// editor's active tool resynchronises and the editor refreshes the forest's
// collision.
//
// Contract: main thread only. An action keeps its forest data alive; it
// holds the editor weakly, and without the editor it still changes the
// items and skips the editor's steps.
#pragma once

#include <vector>

#include "console/sim/simObject.h"
#include "core/resource.h"
#include "forest/forestDataFile.h"
#include "forest/forestItem.h"
#include "util/undo.h"

class ForestEditorCtrl;

/// An item as an undo action keeps it: dataBlock null, the type by id.
struct ForestItemRecord
{
    ForestItem item;
    SimObjectId dataId = 0;

    static ForestItemRecord of(const ForestItem& item);
    /// The recorded type when it still exists as a ForestItemData.
    ForestItemData* findData() const;
    Point3F getPosition() const { return item.getPosition(); }
};

class ForestUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    ForestUndoAction(const Resource<ForestData>& data, ForestEditorCtrl* editor, const char* actionName);
    ~ForestUndoAction() override;

    const std::vector<ForestItemRecord>& getRecords() const { return mItems; }

protected:
    /// The editor's tool resynchronises and the collision is refreshed.
    void finishChange();
    ForestEditorCtrl* getEditor() const;

    SimObjectPtr<SimObject> mEditor;
    std::vector<ForestItemRecord> mItems;
    Resource<ForestData> mData;
};

class ForestCreateUndoAction : public ForestUndoAction
{
public:
    ForestCreateUndoAction(const Resource<ForestData>& data, ForestEditorCtrl* editor);

    /// Plants an item of the type turned about the vertical axis (radians)
    /// under the next key and records it; the invalid item when the data
    /// refused the position.
    const ForestItem& addItem(ForestItemData* data, const Point3F& position, float rotation, float scale);
    /// Records an item the tool planted itself.
    void recordItem(const ForestItem& item);

    /// Removes the items last first.
    void undo() override;
    /// Plants them again with their keys, first first.
    void redo() override;
};

class ForestDeleteUndoAction : public ForestUndoAction
{
public:
    ForestDeleteUndoAction(const Resource<ForestData>& data, ForestEditorCtrl* editor);

    /// Records the item and removes it from the data at its position.
    bool removeItem(const ForestItem& item);
    void removeItems(const std::vector<ForestItem>& items);

    /// Plants the items again with their keys, last first.
    void undo() override;
    /// Removes them again, first first.
    void redo() override;
};

class ForestUpdateAction : public ForestUndoAction
{
public:
    ForestUpdateAction(const Resource<ForestData>& data, ForestEditorCtrl* editor);

    /// Records the item as it is, before the tool changes it.
    void addItem(const ForestItem& item);

    void undo() override { swapState(); }
    void redo() override { swapState(); }

private:
    /// Exchanges the recorded states with the items' current ones.
    void swapState();
};
