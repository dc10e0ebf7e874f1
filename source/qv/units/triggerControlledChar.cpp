// The controlled-character trigger: its class records, the admission filter
// and its two script methods.
#include "qv/units/triggerControlledChar.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Registers a trigger class with the console and the engine's type system, and narrows what its
// base class is offered. An object offered for entry must be a unit, the unit must yield a
// character, and that character must be controlled; a failure at any step returns before the base
// is called. The two script methods read through the trigger to the object list that the base
// keeps, so the filter needs no state of its own.
constexpr const char* kTriggerControlledCharDoc =
    "@brief A Trigger is a volume of space that initiates script callbacks when objects pass through the "
    "Trigger.\n\nTriggerData provides the callbacks for the Trigger when an object enters, stays inside or "
    "leaves the Trigger's volume.\n\n@see TriggerData\n@ingroup gameObjects\n";
constexpr const char* kTccGetNumObjectsDoc =
    "@brief Get the number of objects that are within the Trigger's bounds.\n\n@see getObject()\n";
constexpr const char* kTccGetObjectDoc =
    "@brief Retrieve the requested object that is within the Trigger's bounds.\n\n@param index Index of the "
    "object to get (range is 0 to getNumObjects()-1)\n@returns The SimObjectID of the object, or -1 if the "
    "requested index is invalid.\n@see getNumObjects()\n";
} // namespace

// The -1 is a constant initializer, in place before any constructor runs, so it cannot overwrite
// an id stored through the pointer passed below.
std::int32_t TypeTriggerControlledCharRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TriggerControlledChar>
    gTypeTriggerControlledCharRef(&TypeTriggerControlledCharRef, "TypeTriggerControlledCharRef");
} // namespace

// Fields, the "$Trigger::renderTriggers" binding and the namespace link are
// Trigger's, inherited through the class record.
ConcreteClassRep<TriggerControlledChar>
    TriggerControlledChar::sClassRep("TriggerControlledChar", "TypeTriggerControlledChar",
                                     &Trigger::sClassRep, "", kTriggerControlledCharDoc,
                                     AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TriggerControlledChar::staticGetType()
{
    // Built on the first call and kept. Building it calls the base's staticGetType(), so the
    // base's record exists before this one refers to it.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TriggerControlledChar, _Private::_ConcreteClassBase<TriggerControlledChar>>>
        sType("TriggerControlledChar", &EngineExportScope::root(), kTriggerControlledCharDoc,
              Trigger::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TriggerControlledChar::getType() const
{
    return staticGetType();
}

TriggerControlledChar::~TriggerControlledChar() = default;

void TriggerControlledChar::potentialEnterObject(GameBase* object)
{
    // The cast gives null for a null object as well as for one that is no unit, so both leave here
    // without a warning.
    auto* unit = dynamic_cast<RTSUnit*>(object);
    if (!unit)
        return;
    // The unit's character as the unit finds it: alive, or dead but still
    // present, or the inventory screen's working copy.
    const CCharacterCommon* character = unit->getCharacter();
    if (!character)
    {
        // The name is tested with isNull() before c_str() is taken, so an unnamed unit can still
        // be reported.
        CIO::warning("%s - Could not get the character of the object: %s",
                     "TriggerControlledChar::potentialEnterObject",
                     unit->getName().isNull() ? "" : unit->getName().c_str());
        return;
    }
    if (!character->isControlled())
        return;
    // The qualified call runs the base version directly; an unqualified one would dispatch back to
    // this override and recurse.
    Parent::potentialEnterObject(object);
}

// ---- Script interface --------------------------------------------------------------------------

namespace
{
std::int32_t tccGetNumObjects(TriggerControlledChar* trigger)
{
    return trigger->getNumObjects();
}

std::int32_t tccGetObject(TriggerControlledChar* trigger, std::int32_t index)
{
    return trigger->getObjectId(index);
}

/// getNumObjects takes any number of script arguments.
std::int32_t tccScriptGetNumObjects(SimObject* object, std::int32_t, ScriptValueRef*)
{
    // Scripts hand over a plain SimObject, so the type is checked here. A null or foreign object
    // answers 0, the same number an empty trigger gives.
    auto* trigger = dynamic_cast<TriggerControlledChar*>(object);
    return trigger ? trigger->getNumObjects() : 0;
}

const ConsoleExportHeader<std::int32_t(TriggerControlledChar*)> kTccGetNumObjectsHeader{"S32", "()", ""};
// Keeps the address of the header defined just above, which must therefore live as long as this
// record; both are file-level constants.
const ConsoleConstructor gTccGetNumObjectsRecord("TriggerControlledChar", "getNumObjects",
                                                 &tccScriptGetNumObjects, kTccGetNumObjectsDoc, 0, 0, false,
                                                 &kTccGetNumObjectsHeader);
} // namespace

// getNumObjects is registered in two places, this export and the hand-written console record
// above, so a changed name or result type must be changed in both.
ENGINE_EXPORT_METHOD0(TriggerControlledChar, getNumObjects, tccGetNumObjects, "virtual S32 getNumObjects()",
                      kTccGetNumObjectsDoc);
ENGINE_SCRIPT_METHOD(TriggerControlledChar, getObject, tccGetObject, "virtual S32 getObject(S32 index)",
                     kTccGetObjectDoc);
ENGINE_EXPORT_CREATE(TriggerControlledChar);
ENGINE_EXPORT_STATIC_GET_TYPE(TriggerControlledChar);
