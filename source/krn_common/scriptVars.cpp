// ScriptVars objects, their "killvar" method and the container of the two
// databases.
#include "krn_common/scriptVars.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simFieldDictionary.h"
#include "core/strings/stringTable.h"
#include "krn_common/gameIO.h"

namespace
{
// One text serves both the console class record and the engine type record below, so the two
// descriptions can't drift apart.
constexpr const char* kScriptVarsDoc = "A database of script variables kept as the object's fields.";
std::int32_t gTypeScriptVarsRefId = -1;
SimObjectRefConsoleBaseType<ScriptVars> gTypeScriptVarsRef(&gTypeScriptVarsRefId, "TypeScriptVarsRef");
} // namespace

ConcreteClassRep<ScriptVars> ScriptVars::sClassRep("ScriptVars", "TypeScriptVars", &SimObject::sClassRep, "",
                                                   kScriptVarsDoc);

const EngineTypeInfo* ScriptVars::staticGetType()
{
    // Built on the first call rather than at program start, so SimObject's type can be fetched at
    // that moment whatever the order of static initialisation. Later calls return the same
    // pointer.
    static EngineAPI::Lasting<EngineClassTypeInfo<ScriptVars, _Private::_ConcreteClassBase<ScriptVars>>>
        sType("ScriptVars", &EngineExportScope::root(), kScriptVarsDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ScriptVars::getType() const
{
    return staticGetType();
}

void ScriptVars::killvar(const char* name)
{
    // An object that has had no dynamic field yet has no dictionary, so null here means there is
    // nothing to remove.
    SimFieldDictionary* fields = getFieldDictionary();
    if (!fields || !name)
        return;
    // A name never interned names no field; looking it up interns nothing.
    const InternedString interned = StringTable::get().lookup(name);
    // The field must exist before the assignment below, so a misspelt name changes nothing.
    if (interned.isNull() || !fields->findDynamicField(interned))
        return;
    fields->setFieldValue(interned, "");
}

ENGINE_EXPORT_CREATE(ScriptVars);
ENGINE_EXPORT_STATIC_GET_TYPE(ScriptVars);

// argv[0] is the method name and argv[1] the object, so the bounds 3, 3 mean exactly one argument,
// the field's name.
ConsoleMethod(ScriptVars, killvar, void, 3, 3, "")
{
    static_cast<ScriptVars*>(object)->killvar(argv[2].getText());
}

// ---------------------------------------------------------------------------
// The container

const char* ScriptVarsContainer::getName(std::int32_t type)
{
    switch (type)
    {
    case ScriptVarsGame:
        // Read from the console variable at each call: changing it later doesn't rename a database
        // that create() has already registered.
        return Con::getVariableText("$scriptVarName");
    case ScriptVarsDialogue:
        return "dlg";
    default:
        CIO::error("%s - unknown script var type.", "ScriptVarsContainer::getName");
        return "";
    }
}

void ScriptVarsContainer::create(std::int32_t type)
{
    // An occupied slot is left as it is, so a second create() keeps the old variables; destroy()
    // first to start empty.
    if (!isValid(type) || !mSlots[type].isNull())
        return;
    auto* vars = new ScriptVars;
    // Stored before registration, so destroy() can still reach the object if addToSim fails. Until
    // then exists() answers true and another create() does nothing.
    mSlots[type] = vars;
    const String name(getName(type));
    if (!vars->addToSim(name.isEmpty() ? nullptr : name.c_str()))
        CIO::error("%s - couldn't register script variables database %s!", "ScriptVarsContainer::create",
                   name.c_str());
}

void ScriptVarsContainer::destroy(std::int32_t type)
{
    if (!isValid(type) || mSlots[type].isNull())
        return;
    // The pointer is taken before the slot is cleared, or the object would be lost. Clearing comes
    // before deletion, so code that runs during the deletion already finds the slot empty.
    ScriptVars* vars = mSlots[type];
    mSlots[type] = nullptr;
    // A registered object has to leave the simulation through deleteObject(); one whose
    // registration failed was never in it and is deleted directly.
    if (vars->isProperlyAdded())
        vars->deleteObject();
    else
        delete vars;
}

bool ScriptVarsContainer::exists(std::int32_t type) const
{
    return isValid(type) && !mSlots[type].isNull();
}

ScriptVars* ScriptVarsContainer::get(std::int32_t type) const
{
    return isValid(type) ? mSlots[type] : nullptr;
}

SimFieldDictionary* ScriptVarsContainer::getVariables(std::int32_t type) const
{
    return exists(type) ? mSlots[type]->getFieldDictionary() : nullptr;
}

// Empty slots are skipped by destroy(), so an explicit call followed by the destructor's is
// harmless.
void ScriptVarsContainer::destroyAll()
{
    destroy(ScriptVarsGame);
    destroy(ScriptVarsDialogue);
}
