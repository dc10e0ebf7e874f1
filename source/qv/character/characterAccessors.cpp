// Party and body lookups and the combat state's tests that combat and the
// units ask of a character.
#include <numeric>

#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// A dead character or a missing window manager makes this a no-op, so the setters below can call
// it without testing for either.
void refreshIconsOfLiving(CCharacter& character)
{
    if (character.isAlive())
        if (CWindowManager* windows = CWindowManager::get())
            windows->combatQueueUpdateStatusIcons(character);
}

std::int32_t penaltySum(const std::vector<TimedAmount>& penalties)
{
    return std::accumulate(penalties.begin(), penalties.end(), 0,
                           [](std::int32_t sum, const TimedAmount& entry) { return sum + entry.amount; });
}
} // namespace

// Penalties stack across entries: 60 and 39 total 99 and still allow a dodge, while 60 and 40
// total 100 and rule it out. An empty list sums to 0.
bool CCharacter::canDodge() const
{
    return !isKnockedDown() && !isImpaled() && !isChoking() && !isImmobilized() &&
           penaltySum(mCombatState.dodgePenalties) <= 99;
}

// Unlike canDodge, immobilization is not tested, so an immobilized character can still block.
bool CCharacter::canBlock() const
{
    return !isKnockedDown() && !isImpaled() && !isChoking() && penaltySum(mCombatState.blockPenalties) <= 99;
}

// Only `except` is left out, not this character, which appears in its own result unless passed in.
// The order follows gameCharacters, and getFormationIndex depends on it.
std::vector<CCharacter*> CCharacter::getOtherPartyMembers(const CCharacter* except) const
{
    std::vector<CCharacter*> members;
    const CGC* controller = CGC::get();
    // A party id of -1 means no party. Without this exit, characters without a party would match
    // each other as members.
    if (!controller || mPartyId == -1)
        return members;
    for (CCharacter* character : gameCharacters(*controller))
        if (character && character != except && character->getPartyID() == mPartyId && character->isAlive())
            members.push_back(character);
    return members;
}

// The index is a position among the controlled character's living party members, so the controlled
// character itself gets -1. Indexes close up on a death: with A, B, C at 0, 1, 2, losing B moves C
// to 1.
std::int32_t CCharacter::getFormationIndex() const
{
    const CGC* controller = CGC::get();
    const CCharacter* leader = controller ? findCharacter(controller->mControlledCharId, Removed) : nullptr;
    if (!leader)
        return -1;
    const std::vector<CCharacter*> members = leader->getOtherPartyMembers(leader);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i] == this)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::vector<RTSUnit*> CCharacter::getCharsInLootDistance() const
{
    // Read once per run: the loot menu's reach does not change while playing.
    static const std::int32_t lootDistance = Con::getVariableInt("$loot_menu_loot_dist", 0);
    std::vector<RTSUnit*> units;
    const CGC* controller = CGC::get();
    if (!controller)
        return units;
    for (const CCharacter* character : gameCharacters(*controller))
    {
        // The limit is inclusive: with a reach of 3, a body at distance 3 is kept and one at 4 is
        // skipped.
        if (!character || !character->isDead() || getTileDistToChar(*character) > lootDistance)
            continue;
        // The server unit is preferred and the client unit is the fallback. A body with neither is
        // skipped, so the result holds no null pointers.
        RTSUnit* unit = character->getServerUnit(false);
        if (!unit)
            unit = character->getClientUnit(false);
        if (!unit)
        {
            CIO::warning("%s - could not find corresponding server unit for character %s (%d).",
                         "CCharacterCommon::getServerUnit", character->getName(), character->getID());
            continue;
        }
        units.push_back(unit);
    }
    return units;
}

std::pair<std::int32_t, std::int32_t> CCharacter::getIdleAnimState() const
{
    const CGC* controller = CGC::get();
    // Combat outranks a queued animation command, and being impaled outranks the bolas, so a
    // character with both yields {1, 100}.
    if (controller && controller->mInCombat)
        return {1, isImpaled() ? 100 : (mCombatState.bolasHead ? 200 : 0)};
    if (mCmdCount > 0 && mCmds[0].getCode() == 16 && mCmds[0].getCategory() == unitCmd::CategoryAnimation)
        return {16, mCmds[0].getParam(0)};
    return {0, 0};
}

CCharacter::Snapshot CCharacter::saveSnapshot(bool withInventory) const
{
    Snapshot snapshot;
    snapshot.hitPoints = mHitPoints;
    snapshot.actionPoints = mActionPoints;
    snapshot.combatState = mCombatState;
    snapshot.equipment = mEquipment;
    // Recorded so that restoreSnapshot can tell an inventory that was not saved from one that was
    // saved empty.
    snapshot.hasInventory = withInventory;
    if (withInventory)
        snapshot.inventory = mInventory;
    return snapshot;
}

void CCharacter::restoreSnapshot(const Snapshot& snapshot)
{
    mHitPoints = snapshot.hitPoints;
    mActionPoints = snapshot.actionPoints;
    mCombatState = snapshot.combatState;
    mEquipment = snapshot.equipment;
    // Without this test, a snapshot taken without inventory would wipe the current one.
    if (snapshot.hasInventory)
        mInventory = snapshot.inventory;
}

void CCharacter::setCrippledTurns(std::int32_t turns)
{
    mCombatState.crippledTurns = turns;
    refreshIconsOfLiving(*this);
}

void CCharacter::setNettedTurns(std::int32_t turns)
{
    mCombatState.nettedTurns = turns;
    // The count is stored even for the dead, but their icons and model are left alone.
    if (!isAlive())
        return;
    refreshIconsOfLiving(*this);
    // The net is part of the client's model.
    if (RTSUnit* unit = getClientUnit(false))
        unit->updateModel();
}

// Each call appends its own entry, so several bleeds run side by side, each with its own damage,
// turns and attacker.
void CCharacter::addBleeding(std::int32_t damage, std::int32_t turns, std::int32_t attackerId)
{
    mCombatState.bleeding.push_back({damage, turns, attackerId});
    refreshIconsOfLiving(*this);
}

SimObject* CCharacter::getInteractionTarget() const
{
    // The target is held as an id and looked up on each call, so no pointer is kept between calls;
    // id 0 means no target.
    return mInteractionTargetId ? Sim::lookupObjectById(mInteractionTargetId) : nullptr;
}

// A null object still stores the tile. The direction is worked out from the position at the time
// of the call and is not updated by later movement.
void CCharacter::setInteractionTarget(SimObject* object, const TilePos& tile)
{
    mInteractionTargetId = object ? object->getId() : 0;
    mInteractionTile = tile;
    mInteractionDirection = gGameMap && gGameMap->isOnGrid(tile.x, tile.y, tile.floor)
                                ? tileDirectionCode(tile, getGridPos())
                                : 0;
}

void CCharacter::clearInteractionTarget()
{
    mInteractionTargetId = 0;
    mInteractionTile = {-1, -1, -1};
    mInteractionDirection = 0;
}
