// The player trigger's admission test.
#include "krn_common/triggerPC.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "krn_common/characterCommon.h"
#include "qv/units/rtsUnit.h"

// Constant initialisation puts -1 here before the dynamic initialiser of gTypeTriggerPCRef below
// runs with this variable's address.
std::int32_t TypeTriggerPCRef = -1;

namespace
{
constexpr const char* kTriggerPCDoc = "@brief A trigger that reacts only to player characters.\n\n";
SimObjectRefConsoleBaseType<TriggerPC> gTypeTriggerPCRef(&TypeTriggerPCRef, "TypeTriggerPCRef");
} // namespace

ConcreteClassRep<TriggerPC> TriggerPC::sClassRep("TriggerPC", "TypeTriggerPC", &Trigger::sClassRep, "",
                                                 kTriggerPCDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TriggerPC::staticGetType()
{
    // Built on the first call. Trigger::staticGetType() is one of the arguments, so the parent's
    // type info exists before this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<TriggerPC, _Private::_ConcreteClassBase<TriggerPC>>> sType(
        "TriggerPC", &EngineExportScope::root(), kTriggerPCDoc, Trigger::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TriggerPC::getType() const
{
    return staticGetType();
}

void TriggerPC::potentialEnterObject(GameBase* object)
{
    if (isClientObject())
        return;
    // The cast gives null both for a null object and for a GameBase that is no RTSUnit, so one
    // test turns both away.
    const auto* unit = dynamic_cast<RTSUnit*>(object);
    if (!unit)
        return;
    const CCharacterCommon* character = unit->getCharacter();
    if (!character || !character->isPC())
        return;
    // Trigger learns of an object only here, so whatever returned above never enters its
    // bookkeeping.
    Parent::potentialEnterObject(object);
}

ENGINE_EXPORT_CREATE(TriggerPC);
ENGINE_EXPORT_STATIC_GET_TYPE(TriggerPC);
