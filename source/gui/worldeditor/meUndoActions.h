// The editors' undo steps for objects they create and delete. Both keep one
// record per object, in the order the objects were added: its id, its saved
// script text and the group that held it. Recreated objects take their old
// ids back and return to their old groups.
//
// Contract: main thread only (undo and redo evaluate script). Objects gone
// by undo or redo time are skipped silently; a saved text that makes no
// object leaves that entry empty and the others are still processed. When a
// live object holds a recorded id by then, the object is recreated under a
// new id and an error line names both. Each undo and redo ends with the
// script method "onUndone" or "onRedone" of the action itself.
#pragma once

#include <memory>
#include <vector>

#include "console/sim/simObjectMemento.h"
#include "util/undo.h"

/// One object of a create or delete step.
struct MEUndoObjectState
{
    SimObjectId id = 0;
    /// Empty until the object is first saved.
    std::unique_ptr<SimObjectMemento> memento = std::make_unique<SimObjectMemento>();
    /// The group that held the object when it was deleted; 0 for none.
    SimObjectId groupId = 0;
};

/// Records objects an editor has just made: undo deletes them (saving each
/// the first time), redo makes them again.
class MECreateUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<MECreateUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    explicit MECreateUndoAction(const char* actionName = " ");
    ~MECreateUndoAction() override;

    /// Records the object by id; nothing is saved yet. Null does nothing.
    virtual void addObject(SimObject* object);

    /// Last entry first.
    void undo() override;
    /// First entry first.
    void redo() override;

    const std::vector<MEUndoObjectState>& getObjects() const { return mObjects; }

private:
    std::vector<MEUndoObjectState> mObjects;
};

/// Deletes objects and records them: undo makes them again, redo deletes
/// them again without saving a new copy.
class MEDeleteUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<MEDeleteUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    explicit MEDeleteUndoAction(const char* actionName = "Delete Object");
    ~MEDeleteUndoAction() override;

    /// Saves the object with its group and deletes it. Null does nothing.
    virtual void deleteObject(SimObject* object);
    using SimObject::deleteObject;

    /// Last entry first.
    void undo() override;
    /// First entry first.
    void redo() override;

    const std::vector<MEUndoObjectState>& getObjects() const { return mObjects; }

private:
    std::vector<MEUndoObjectState> mObjects;
};

extern std::int32_t TypeMECreateUndoActionRef;
extern std::int32_t TypeMEDeleteUndoActionRef;
