// Native classes whose behaviour is written in script: ScriptObject announces
// its registration and removal to script, ScriptTickObject also forwards the
// engine's ticks and frame time, and ScriptGroup is a SimGroup with the same
// registration callbacks.
//
// Contract: onAdd never refuses registration; onRemove raises its callback
// before the namespaces are unlinked (and, for a group, before the members
// are deleted). A native handler installed through set_cb... replaces the
// script call. Callbacks reach no script while the object is unregistered.
// Main thread only.
#pragma once

#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "core/iTickable.h"

class ScriptObject : public SimObject
{
public:
    static ConcreteClassRep<ScriptObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    ScriptObject() = default;
    ~ScriptObject() override = default;

    bool onAdd() override;
    void onRemove() override;
};

class ScriptTickObject : public ScriptObject, public ITickable
{
public:
    static ConcreteClassRep<ScriptTickObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// callOnAdvanceTime, then SimObject's fields.
    static void registerFields();

    ScriptTickObject() = default;
    ~ScriptTickObject() override = default;

    void interpolateTick(float delta) override;
    void processTick() override;
    /// Raises onAdvanceTime only when callOnAdvanceTime is set.
    void advanceTime(float timeDelta) override;

    bool getCallOnAdvanceTime() const { return mCallOnAdvanceTime; }
    void setCallOnAdvanceTime(bool call) { mCallOnAdvanceTime = call; }

private:
    bool mCallOnAdvanceTime = false;
};

class ScriptGroup : public SimGroup
{
public:
    static ConcreteClassRep<ScriptGroup> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimGroup::registerFields(); }

    ScriptGroup() = default;
    ~ScriptGroup() override = default;

    bool onAdd() override;
    /// The callback sees the members; they are deleted after it returns.
    void onRemove() override;
};
