// Undo for the editors: an UndoAction is one undoable step; an UndoManager
// keeps a bounded undo stack and a redo stack of them, moves actions between
// the two, and groups steps into one through a stack of open compounds.
// UndoScriptAction lets script write a step's undo and redo.
//
// Contract: the manager owns every action on its stacks and deletes them when
// the redo stack is cleared, when an action is trimmed at the level limit,
// on clearAll and when it is destroyed. An action deleted from elsewhere
// leaves every stack that held it.
// Main thread only; the script callbacks reach only registered objects.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "core/util/str.h"

class UndoManager;

class UndoAction : public SimObject
{
public:
    static ConcreteClassRep<UndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// actionName, then SimObject's fields.
    static void registerFields();

    explicit UndoAction(const char* actionName = " ");
    /// Leaves the stacks of the manager it was handed to.
    ~UndoAction() override;

    virtual void undo() {}
    virtual void redo() {}

    /// Hands the action to manager (the default manager for null) and keeps the link.
    void addToManager(UndoManager* manager);
    UndoManager* getManager() const;
    void clearManager() { mUndoManager.release(); }

    const String& getActionName() const { return mActionName; }
    void setActionName(const char* name) { mActionName = String(name ? name : ""); }

    /// The compound or manager whose list holds the action; null when none
    /// does. An action has one holder: a second would delete it twice.
    SimObject* getHolder() const { return mHolder; }

protected:
    friend class CompoundUndoAction;
    friend class UndoManager;

    WeakRefPtr<UndoManager> mUndoManager;
    String mActionName;
    SimObject* mHolder = nullptr;
};

/// Undo and redo run the script methods "undo" and "redo" of the object.
class UndoScriptAction : public UndoAction
{
public:
    static ConcreteClassRep<UndoScriptAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { UndoAction::registerFields(); }

    UndoScriptAction() = default;
    ~UndoScriptAction() override = default;

    bool onAdd() override;
    void onRemove() override;
    void undo() override;
    void redo() override;
};

/// Several actions undone and redone as one; owns its children.
class CompoundUndoAction : public UndoAction
{
public:
    static ConcreteClassRep<CompoundUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { UndoAction::registerFields(); }

    explicit CompoundUndoAction(const char* actionName = " ") : UndoAction(actionName) {}
    /// Deletes the children, last first.
    ~CompoundUndoAction() override;

    void onDeleteNotify(SimObject* object) override;
    /// Children last to first.
    void undo() override;
    /// Children first to last.
    void redo() override;
    /// Appends a child. Refused with an error line: an action that a
    /// compound or a manager already holds, and this compound or one that
    /// holds it (the compound would own itself).
    virtual void addAction(UndoAction* action);

    std::uint32_t getChildCount() const { return static_cast<std::uint32_t>(mChildren.size()); }

private:
    std::vector<UndoAction*> mChildren;
};

class UndoManager : public SimObject
{
public:
    static ConcreteClassRep<UndoManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// numLevels only: the manager does not take SimObject's fields.
    static void registerFields();

    explicit UndoManager(std::int32_t levels = 100);
    /// Deletes everything on the undo, redo and compound stacks.
    ~UndoManager() override;

    /// Into the open compound when there is one; else onto the undo stack
    /// after the redo stack is cleared, then "onAddUndo". An action that a
    /// compound or a manager already holds is refused with an error line.
    void addAction(UndoAction* action);
    /// Takes the action out of a stack without deleting it; "onRemoveUndo" when found.
    void removeAction(UndoAction* action);
    void undo();
    void redo();
    /// Deletes the undo and redo stacks (not the open compounds), then "onClear".
    void clearAll();
    /// Opens a new unregistered compound and returns it.
    CompoundUndoAction* pushCompound(const char* name);
    /// Closes the last open compound: into the enclosing one or onto the
    /// undo stack, or deleted when discarded or empty.
    void popCompound(bool discard);

    std::uint32_t getUndoCount() const { return static_cast<std::uint32_t>(mUndoStack.size()); }
    std::uint32_t getRedoCount() const { return static_cast<std::uint32_t>(mRedoStack.size()); }
    std::uint32_t getCompoundCount() const { return static_cast<std::uint32_t>(mCompoundStack.size()); }
    /// Index 0 is the oldest entry; null out of range.
    UndoAction* getUndoAction(std::int32_t index) const;
    /// Index 0 is the bottom of the redo stack (the entry redone last).
    UndoAction* getRedoAction(std::int32_t index) const;
    /// Index 0 is the oldest entry; the empty text out of range.
    const char* getUndoName(std::int32_t index) const;
    /// Index 0 is the next entry to redo; the empty text out of range.
    const char* getRedoName(std::int32_t index) const;
    const char* getNextUndoName() const;
    const char* getNextRedoName() const;

    std::int32_t getNumLevels() const { return mNumLevels; }
    void setNumLevels(std::int32_t levels) { mNumLevels = levels; }

    void onDeleteNotify(SimObject* object) override;

    /// The manager named "DefaultUndoManager", made on first need and kept in
    /// the root group; made again when it was deleted.
    static UndoManager* getDefaultManager();

private:
    using Stack = std::vector<UndoAction*>;

    /// Appends and asks to hear of the action's deletion.
    void push(Stack& stack, UndoAction* action);
    /// Takes out entry index and drops the deletion notice.
    UndoAction* take(Stack& stack, std::size_t index);
    /// Deletes every entry, oldest first.
    void clearStack(Stack& stack);
    /// Entry 0 is deleted when the stack holds more than numLevels (unsigned).
    void trim(Stack& stack);
    /// Calls the script callback; false when the script deleted the manager.
    bool raise(const char* callback);

    Stack mUndoStack;
    Stack mRedoStack;
    std::vector<CompoundUndoAction*> mCompoundStack;
    std::int32_t mNumLevels;
};
