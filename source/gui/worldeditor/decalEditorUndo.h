// The decal editor's undo steps: a created instance, a deleted instance,
// every deleted instance of one datablock, and the instances moved from one
// datablock to another. Instances are named by their id in the decal
// manager's table and datablocks by their simulation id, so a step finds
// nothing (and does nothing) once either is gone; restored instances take
// their recorded id back.
//
// Contract: main thread only. The editor is held weakly: a step whose
// editor was deleted still changes the decals, without callbacks.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "qnr/decal/decalInstance.h"
#include "util/undo.h"

class DecalData;
class GuiDecalEditorCtrl;

/// What the instance steps share: the editor and one recorded instance.
class DecalInstanceUndoBase : public UndoAction
{
    using Parent = UndoAction;

public:
    explicit DecalInstanceUndoBase(const char* actionName) : UndoAction(actionName) {}

    /// Copies the instance (and its datablock's id) and keeps the editor.
    void record(GuiDecalEditorCtrl* editor, const DecalInstance& decal);
    const DecalInstance& getInstanceCopy() const { return mInstanceCopy; }

protected:
    /// Makes the copy again in its slot and selects it.
    void restoreAndSelect();
    /// Removes the instance of the copy's id.
    void removeRecorded();

    SimObjectPtr<GuiDecalEditorCtrl> mEditor;
    DecalInstance mInstanceCopy;
    std::uint32_t mDatablockId = 0;
};

class DICreateUndoAction : public DecalInstanceUndoBase
{
    using Parent = DecalInstanceUndoBase;

public:
    static ConcreteClassRep<DICreateUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    explicit DICreateUndoAction(const char* actionName = "Create Decal ") : Parent(actionName) {}

    void undo() override { removeRecorded(); }
    void redo() override { restoreAndSelect(); }
};

class DIDeleteUndoAction : public DecalInstanceUndoBase
{
    using Parent = DecalInstanceUndoBase;

public:
    static ConcreteClassRep<DIDeleteUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    explicit DIDeleteUndoAction(const char* actionName = "Delete Decal") : Parent(actionName) {}

    void undo() override { restoreAndSelect(); }
    void redo() override { removeRecorded(); }
};

class DBDeleteUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<DBDeleteUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    explicit DBDeleteUndoAction(const char* actionName = "Delete Decal Datablock") : UndoAction(actionName) {}

    void setEditor(GuiDecalEditorCtrl* editor);
    void setDatablockId(std::uint32_t id) { mDatablockId = id; }
    /// Appends a copy, in deletion order.
    void addInstance(const DecalInstance& decal) { mInstanceCopies.push_back(decal); }
    const std::vector<DecalInstance>& getInstanceCopies() const { return mInstanceCopies; }

    /// "undoDeleteDecalDatablock", then the copies back, last first.
    void undo() override;
    /// The copies removed, first first, then "redoDeleteDecalDatablock".
    void redo() override;

private:
    SimObjectPtr<GuiDecalEditorCtrl> mEditor;
    std::uint32_t mDatablockId = 0;
    std::vector<DecalInstance> mInstanceCopies;
};

class DBRetargetUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<DBRetargetUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    explicit DBRetargetUndoAction(const char* actionName = "Retarget Decal Datablock")
        : UndoAction(actionName)
    {
    }

    void setEditor(GuiDecalEditorCtrl* editor);
    void setDatablocks(std::uint32_t sourceId, std::uint32_t targetId)
    {
        mSourceDatablockId = sourceId;
        mTargetDatablockId = targetId;
    }
    /// Records the instance by its id.
    void addInstance(std::int32_t id) { mInstanceIds.push_back(id); }
    const std::vector<std::int32_t>& getInstanceIds() const { return mInstanceIds; }

    /// The recorded instances get the source datablock back.
    void undo() override { assign(mSourceDatablockId); }
    /// The recorded instances get the target datablock again.
    void redo() override { assign(mTargetDatablockId); }

private:
    void assign(std::uint32_t datablockId);

    SimObjectPtr<GuiDecalEditorCtrl> mEditor;
    std::uint32_t mSourceDatablockId = 0;
    std::uint32_t mTargetDatablockId = 0;
    std::vector<std::int32_t> mInstanceIds;
};

namespace DecalEditorUndo
{
/// Makes the copy again with datablock data, in the slot of its id (the
/// table grows to reach it; an occupied slot gives the copy a new id, which
/// is written back). Raises "onCreateInstance" on the editor. Null when the
/// manager made none.
DecalInstance* restoreCopy(GuiDecalEditorCtrl* editor, DecalInstance& copy, DecalData* data);
/// Removes the instance of that id: "onDeleteInstance" first, the editor's
/// references cleared. Nothing when no instance has the id.
void removeById(GuiDecalEditorCtrl* editor, std::int32_t id);
/// The DecalData of that simulation id, or null.
DecalData* datablockById(std::uint32_t id);
} // namespace DecalEditorUndo

extern std::int32_t TypeDICreateUndoActionRef;
extern std::int32_t TypeDIDeleteUndoActionRef;
extern std::int32_t TypeDBDeleteUndoActionRef;
extern std::int32_t TypeDBRetargetUndoActionRef;
