// SimObjectMemento: the state of one object kept as its script text form, so
// the object can be made again later (undoing its deletion, or going back to
// an earlier state) without touching any object that exists by then.
//
// Contract: restore creates a new object and never changes an existing one:
// a name taken meanwhile gives the new object a unique name instead. It
// evaluates script, so main thread only.
#pragma once

#include "core/util/str.h"

class SimObject;

class SimObjectMemento
{
public:
    SimObjectMemento() = default;
    virtual ~SimObjectMemento();
    SimObjectMemento(const SimObjectMemento&) = delete;
    SimObjectMemento& operator=(const SimObjectMemento&) = delete;

    /// Replaces the content with the object's current state.
    void save(SimObject* object);
    /// A new object from the saved state, or null (nothing saved, nothing
    /// written for an unsavable object, or a script error).
    SimObject* restore() const;

    bool hasState() const { return mState != nullptr; }
    const char* getState() const { return mState; }
    /// The object's name when it was saved; empty for none.
    const String& getObjectName() const { return mObjectName; }

private:
    SimObject* restoreDataBlock() const;

    char* mState = nullptr;
    String mObjectName;
    bool mIsDatablock = false;
};
