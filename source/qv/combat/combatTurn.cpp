// The combat turn order: joining, waiting to the end, and turn changes.
#include "qv/combat/combatTurn.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qnr/units/rtsUnit.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

void CombatTurn::resetTurnValues(CCharacter& character)
{
    CombatState& state = character.getCombatState();
    state.waitedThisTurn = false;
    state.actedThisTurn = false;
    state.attacksThisTurn = 0;
}

void CombatTurn::addCharacter(CCharacter& character, bool updateQueue)
{
    if (character.isInCombat())
        return;
    character.setInCombat(true);
    character.refreshUnit();
    if (RTSUnit* unit = character.getServerUnit(false))
        unit->hideCarriedObject();
    // The unit plays its combat stance and fits its bounds to it.
    character.addCmd(unitCmd(11, unitCmd::CategoryAnimation));
    character.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    resetTurnValues(character);
    if (CGC* controller = CGC::get())
    {
        std::vector<std::int32_t>& order = controller->mTurnOrder;
        if (std::find(order.begin(), order.end(), character.getID()) == order.end())
            order.push_back(character.getID());
    }
    if (updateQueue)
        if (CWindowManager* windows = CWindowManager::get())
            windows->combatQueueUpdateAll();
}

void CombatTurn::moveInitiativeToEnd(std::int32_t characterId)
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    std::vector<std::int32_t>& order = controller->mTurnOrder;
    const auto found = std::find(order.begin(), order.end(), characterId);
    if (found == order.end())
        return;
    if (found - order.begin() < controller->mTurnPosition)
    {
        CIO::warning("%s - a character who already had his turn is moved to an end.",
                     "CombatTurn::moveInitiativeToEnd");
        --controller->mTurnPosition;
    }
    std::rotate(found, found + 1, order.end());
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueUpdateAll();
}

void CombatTurn::endTurn()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->mTurnOrder.clear();
    controller->mTurnPosition = -1;
    if (Con::functionExists("onEndTurn"))
        Con::evaluateFormatted("onEndTurn(%d);", controller->mCombatTurnNumber);
}

void CombatTurn::start()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->ageGridFires();
    controller->mTurnOrder.clear();
    controller->mTurnPosition = -1;

    std::vector<std::pair<std::int32_t, std::int32_t>> ranked; // id, initiative
    for (CCharacterCommon* common : controller->mCharacters)
    {
        auto* character = dynamic_cast<CCharacter*>(common);
        if (!character || !character->isAlive() || !character->isInCombat())
            continue;
        const std::int32_t id = character->getID();
        if (std::none_of(ranked.begin(), ranked.end(), [id](const auto& entry) { return entry.first == id; }))
            ranked.emplace_back(id, character->calcInitiative(controller->mCombatTurnNumber));
        resetTurnValues(*character);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& entry : ranked)
        controller->mTurnOrder.push_back(entry.first);

    if (!ranked.empty())
    {
        controller->mTurnPosition = 0;
        const CCharacterCommon* current =
            controller->getCharacter(ranked.front().first, CCharacterCommon::Alive);
        if (current && current->isInPcParty())
            controller->mControlledCharId = current->getID();
    }

    ++controller->mCombatTurnNumber;
    if (CWindowManager* windows = CWindowManager::get())
    {
        windows->updateInterface(true, true);
        windows->combatQueueUpdateAll();
    }
    controller->updateInputState();
    CIO::test("%s - combat turn #%d has started%s", "CombatTurn::start", controller->mCombatTurnNumber,
              controller->mCombatTurnNumber != 0 ? ", because:" : ".");
    for (const std::int32_t id : controller->mTurnOrder)
        CIO::test("%d", id);
}
