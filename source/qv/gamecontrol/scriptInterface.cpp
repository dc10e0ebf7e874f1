// Argument reading, character lookups and party helpers of the game's
// script functions.
#include "qv/gamecontrol/scriptInterface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace GameScript
{
namespace
{
// Stricter than the plain index test of the numeric readers: a slot that is filled but holds no
// value also counts as absent.
bool hasArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc && !argv[index].isNull();
}

// The cast turns a missing character and a listed object of another type alike into null.
// minLiveness is the least alive state the caller accepts.
CCharacter* lookup(std::int32_t id, std::int32_t minLiveness)
{
    const CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getCharacter(id, minLiveness)) : nullptr;
}
} // namespace

std::int32_t intArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, std::int32_t fallback)
{
    // The fallback covers only a slot beyond argc. An empty value goes on to getInt, so a caller
    // cannot tell it from a 0.
    if (index >= argc)
        return fallback;
    return static_cast<std::int32_t>(argv[index].getInt());
}

float floatArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, float fallback)
{
    return index < argc ? argv[index].getFloat() : fallback;
}

bool boolArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, bool fallback)
{
    return index < argc ? argv[index].getBool() : fallback;
}

const char* textArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, const char* fallback)
{
    // Separates the two cases hasArg lumps together: an empty slot gives "", a missing one the
    // fallback. The result is therefore null only if the caller passes a null fallback.
    if (!hasArg(argc, argv, index))
        return index < argc ? "" : fallback;
    const char* text = argv[index].getText();
    return text ? text : "";
}

// "TRUE", "2" and "0.5" are on; "0.0", "" and "yes" are off, the last because strtod finds no
// number in it and returns 0.
bool readSwitch(const char* text)
{
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    // NaN compares unequal to 0 and so switches on.
    return std::strtod(text, nullptr) != 0.0;
}

String fieldName(const char* text)
{
    if (!text)
        return String();
    // strnlen stops at 31, so a text of 40 characters is cut to its first 31 and a shorter one is
    // kept whole.
    return String(text, static_cast<std::uint32_t>(strnlen(text, NameSize - 1)));
}

CCharacter* presentChar(std::int32_t id)
{
    return lookup(id, CCharacterCommon::Present);
}

CCharacter* aliveChar(std::int32_t id)
{
    return lookup(id, CCharacterCommon::Alive);
}

CCharacter* anyChar(std::int32_t id)
{
    return lookup(id, CCharacterCommon::Removed);
}

CCharacter* playerChar()
{
    const CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->GetPC(false)) : nullptr;
}

CCharacter* controlledChar()
{
    const CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
}

SimObject* contextTarget()
{
    const CWindowManager* windows = CWindowManager::get();
    // An id of 0 means that no target is set, so no lookup is made.
    return windows && windows->mContextTarget != 0 ? Sim::lookupObjectById(windows->mContextTarget) : nullptr;
}

RTSUnit* contextUnit()
{
    // dynamic_cast passes null through, so a missing target needs no test of its own.
    return dynamic_cast<RTSUnit*>(contextTarget());
}

CCharacter* unitChar(const RTSUnit* unit)
{
    return unit ? presentChar(unit->mCharId) : nullptr;
}

std::int32_t playerCharId()
{
    const CCharacter* pc = playerChar();
    return pc ? pc->getID() : -1;
}

// Characters added to the controller's list during the walk are not visited, since the walk
// follows the copy.
void forEachFighter(const std::function<void(CCharacter&)>& visit)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    // A copy: a death or a script may change the controller's list.
    const std::vector<CCharacterCommon*> listed = controller->mCharacters;
    for (CCharacterCommon* entry : listed)
    {
        // The copied pointer is only compared until it is found in the current list. An earlier
        // visit may have removed the character, so it must not be dereferenced before this test.
        const auto& now = controller->mCharacters;
        if (std::find(now.begin(), now.end(), entry) == now.end())
            continue;
        auto* character = dynamic_cast<CCharacter*>(entry);
        if (!character || !character->isAlive() || !character->isInCombat())
            continue;
        // Done just before the visit, not for all fighters up front, so the list reflects what
        // earlier visits changed.
        character->combatUpdateEnemies(false);
        visit(*character);
    }
}

std::int32_t pcPartyId()
{
    const CPartySystem* parties = CPartySystem::get();
    return parties ? parties->getPartyIDByName(PcPartyName) : -1;
}

std::int32_t pcPartyIdOrWarn(const char* origin)
{
    const std::int32_t id = pcPartyId();
    if (id == -1)
        CIO::warning("%s - PC party not found.", origin);
    return id;
}

// Call it after the hit points have changed, since the current values are read here. The two
// refreshes are independent: a fighter outside the party but in the turn order updates only the
// combat queue.
void refreshHitPointViews(CCharacter& character)
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    if (character.isInPcParty())
        windows->updateInterface(false, true);
    const CGC* controller = CGC::get();
    if (controller && controller->mCombatTurn.hasInitiative(character.getID()))
        windows->combatQueueUpdateCharHP(character.getID(), character.getHP(), character.getMaxHP());
}

void refreshIfControlled(const CCharacter& character, bool first, bool second)
{
    const CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    if (windows && controller && controller->mControlledCharId == character.getID())
        windows->updateInterface(first, second);
}
} // namespace GameScript
