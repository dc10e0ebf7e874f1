// The script variable databases: named objects whose dynamic fields are the
// game-wide variables and the running dialogue's variables, and the
// container that owns one of each.
//
// Contract: the container creates, names, registers and deletes its two
// objects; a failed registration leaves the unregistered object in its slot
// until destroy, and a database deleted by script leaves its slot empty.
// Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"

class SimFieldDictionary;

class ScriptVars : public SimObject
{
public:
    ScriptVars() = default;
    ~ScriptVars() override = default;

    static ConcreteClassRep<ScriptVars> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Removes the dynamic field of that name (names compare without case);
    /// nothing when there is none.
    void killvar(const char* name);
};

enum ScriptVarType : std::int32_t
{
    ScriptVarsGame = 0,
    ScriptVarsDialogue = 1,
    ScriptVarsCount = 2,
};

class ScriptVarsContainer
{
public:
    ScriptVarsContainer() = default;
    ~ScriptVarsContainer() { destroyAll(); }
    ScriptVarsContainer(const ScriptVarsContainer&) = delete;
    ScriptVarsContainer& operator=(const ScriptVarsContainer&) = delete;

    /// "$scriptVarName" for the game database, "dlg" for the dialogue's;
    /// an error and the empty text for any other type.
    static const char* getName(std::int32_t type);
    void create(std::int32_t type);
    void destroy(std::int32_t type);
    bool exists(std::int32_t type) const;
    ScriptVars* get(std::int32_t type) const;
    /// Null when the slot is empty or its object has no dynamic fields yet.
    SimFieldDictionary* getVariables(std::int32_t type) const;
    /// Slot 0 first.
    void destroyAll();

private:
    static bool isValid(std::int32_t type) { return type >= 0 && type < ScriptVarsCount; }

    // Held weakly: a database deleted by script leaves its slot empty
    // instead of dangling.
    WeakRefPtr<ScriptVars> mSlots[ScriptVarsCount];
};
