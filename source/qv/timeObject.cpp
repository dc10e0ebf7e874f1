#include "qv/timeObject.h"

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

namespace
{
constexpr const char* kTimeObjectDoc =
    "@brief The game clock: outside combat it counts $REALTIME_MS_PER_COMBAT_TURN milliseconds of "
    "simulation time as one combat turn and regenerates the living characters' hit points by the turns "
    "counted. The game controller creates it when play starts; it exists on the server only.\n";
} // namespace

std::int32_t TypeTimeObjectRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TimeObject> gTypeTimeObjectRef(&TypeTimeObjectRef, "TypeTimeObjectRef");
} // namespace

ConcreteClassRep<TimeObject> TimeObject::sClassRep("TimeObject", "TypeTimeObject", &GameBase::sClassRep, "",
                                                   kTimeObjectDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TimeObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TimeObject, _Private::_ConcreteClassBase<TimeObject>>>
        sType("TimeObject", &EngineExportScope::root(), kTimeObjectDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TimeObject::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(TimeObject);
ENGINE_EXPORT_STATIC_GET_TYPE(TimeObject);

TimeObject::TimeObject()
{
    // A server-only object: never ghosted, never in scope of a client.
    setNetFlags(0);
    mMsPerCombatTurn = static_cast<std::int32_t>(Con::getVariableInt("$REALTIME_MS_PER_COMBAT_TURN", 0));
}

bool TimeObject::onAdd()
{
    if (!Parent::onAdd())
        return false;
    mTurnMark = Sim::getCurrentTime();
    return true;
}

void TimeObject::processTick(const Move* /*move*/)
{
    const std::uint32_t now = Sim::getCurrentTime();
    const CGC* controller = CGC::get();
    if (!controller || controller->mInCombat || mMsPerCombatTurn <= 0)
        return;
    const auto length = static_cast<std::uint32_t>(mMsPerCombatTurn);
    const std::uint32_t elapsed = now - mTurnMark;
    if (elapsed <= length)
        return;
    const std::uint32_t turns = elapsed / length;
    // The remainder carries over to later ticks.
    mTurnMark += turns * length;
    regenerateCharacters(turns);
}

void TimeObject::regenerateCharacters(std::uint32_t turns)
{
    // By index: a report raised by a step must not leave an iterator behind.
    for (std::size_t i = 0; CGC::get() && i < CGC::get()->mCharacters.size(); ++i)
    {
        auto* character = dynamic_cast<CCharacter*>(CGC::get()->mCharacters[i]);
        if (!character || !character->isAlive())
            continue;
        // A step at the maximum, or one that raised nothing, leaves every
        // later step nothing to do: stopping there gives the same result
        // without walking billions of empty turns after a long gap.
        for (std::uint32_t turn = 0; turn < turns && character->getHP() < character->getMaxHP(); ++turn)
        {
            const std::int32_t before = character->getHP();
            character->processRegeneration();
            if (character->isControlled())
                if (CWindowManager* windows = CWindowManager::get())
                    windows->updateInterface(false, false);
            if (character->getHP() <= before)
                break;
        }
    }
}
