// The combat turn order: joining, waiting to the end, and turn changes.
#include "qv/combat/combatTurn.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/partySystem.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

void CombatTurn::resetTurnValues(CCharacter& character)
{
    // Runs both when a character joins and when a new turn opens for one already fighting, so
    // somebody who joins in mid-turn starts with no attacks counted and as not having waited.
    CombatState& state = character.getCombatState();
    state.waitedThisTurn = false;
    state.actedThisTurn = false;
    state.attacksThisTurn = 0;
    character.resetTurnAiState(false);
}

void CombatTurn::addCharacter(CCharacter& character, bool updateQueue)
{
    if (character.isInCombat())
        return;
    // This has to come before pullInAllies below. That call leads back into addCharacter for each
    // ally, whose own allies may include this character; the check at the top then ends the
    // recursion.
    character.setInCombat(true);
    character.refreshUnit();
    // The body the player sees is the client unit: it draws the weapon and
    // the marker.
    if (RTSUnit* shown = character.getClientUnit(false))
    {
        // A fighter on its feet draws its weapon.
        if (const CInvItem* weapon = character.getActiveWeapon(false);
            weapon && character.getCombatState().knockdownTurns == 0)
            shown->showWeaponMeshes(*weapon, weapon->getFirstAllowedAttack());
        shown->hideCarriedObject();
        shown->setCombatMarker(shown->getCombatMarkerType());
    }
    // The unit plays its combat stance and fits its bounds to it.
    character.addCmd(unitCmd(11, unitCmd::CategoryAnimation));
    character.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    // A newcomer acts after everyone already listed; the next turn ranks it.
    if (!hasInitiative(character.getID()))
        mInitiativeOrder.push_back({character.getID(), character.calcInitiative(mTurnNumber)});
    resetTurnValues(character);
    character.updateVisibleEnemies();
    pullInAllies(character);
    // Allies are added with updateQueue false, so the strip is rebuilt once, after the whole chain
    // of allies has joined.
    if (updateQueue)
        if (CWindowManager* windows = CWindowManager::get())
            windows->combatQueueUpdateAll();
}

void CombatTurn::moveInitiativeToEnd(std::int32_t characterId)
{
    const auto found =
        std::find_if(mInitiativeOrder.begin(), mInitiativeOrder.end(),
                     [characterId](const InitiativeEntry& entry) { return entry.charId == characterId; });
    if (found == mInitiativeOrder.end())
        return;
    // An entry taken from before the active place shifts the active one forward by one. With the
    // order 1, 2, 3, 4 and index 2 on character 3, moving 1 gives 2, 3, 4, 1, and index 1 still
    // means character 3. If the active entry itself is moved, the index stays and points at the
    // one that followed it.
    if (found - mInitiativeOrder.begin() < mActiveIndex)
    {
        CIO::warning("%s - a character who already had his turn is moved to an end.",
                     "CombatTurn::moveInitiativeToEnd");
        --mActiveIndex;
    }
    // Read before the rotation, because afterwards the last entry is the moved character itself.
    // The queue strip needs the former last one to place the card behind it.
    const std::int32_t formerLast = mInitiativeOrder.back().charId;
    // Rotating by one place keeps the others in their relative order, which swapping with the last
    // entry would not.
    std::rotate(found, found + 1, mInitiativeOrder.end());
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueMoveChar(characterId, formerLast);
}

void CombatTurn::endTurn()
{
    CGC* controller = CGC::get();
    RTSUnit* currentUnit = nullptr;
    // The unit is looked up while mCurrentCharId still names it. Its marker is worked out again
    // only after the ids are cleared below, so that it reflects a state in which nobody has the
    // turn.
    if (controller)
        if (CCharacterCommon* current = controller->getCharacter(mCurrentCharId, CCharacterCommon::Alive))
            currentUnit = current->getClientUnit(false);
    mInitiativeOrder.clear();
    mCurrentCharId = -1;
    mActiveIndex = -1;
    // Its marker no longer shows whose turn it is.
    if (currentUnit)
        currentUnit->setCombatMarker(currentUnit->getCombatMarkerType());
    // mTurnNumber isn't changed by ending a turn, so the script gets the number of the turn that
    // just ran.
    if (Con::functionExists("onEndTurn"))
        Con::evaluateFormatted("onEndTurn(%d);", mTurnNumber);
}

bool CombatTurn::hasInitiative(std::int32_t characterId) const
{
    // Both places in this source that append to mInitiativeOrder ask this first, which keeps a
    // character from being listed twice and acting twice in a turn.
    return std::any_of(mInitiativeOrder.begin(), mInitiativeOrder.end(),
                       [characterId](const InitiativeEntry& entry) { return entry.charId == characterId; });
}

std::int32_t CombatTurn::getOrderedActiveId() const
{
    // Both ends are checked because start sets the index to 0 even when the order is empty. The
    // sign is tested before the cast to an unsigned type.
    return mActiveIndex >= 0 && std::size_t(mActiveIndex) < mInitiativeOrder.size()
               ? mInitiativeOrder[std::size_t(mActiveIndex)].charId
               : -1;
}

namespace
{
// Entries with an id of 0 or below are left out, so a position in the result need not match
// mActiveIndex.
std::vector<std::int32_t> idsOf(const std::vector<InitiativeEntry>& order)
{
    std::vector<std::int32_t> ids;
    for (const InitiativeEntry& entry : order)
        if (entry.charId > 0)
            ids.push_back(entry.charId);
    return ids;
}
} // namespace

std::vector<std::int32_t> CombatTurn::getInitiativeIds() const
{
    return idsOf(mInitiativeOrder);
}

std::vector<std::int32_t> CombatTurn::getNextTurnIds() const
{
    return idsOf(mNextTurnOrder);
}

namespace
{
bool sharesParty(const CCharacter& a, const CCharacter& b)
{
    // hasParty guards against two characters without a party matching merely because their party
    // ids are equal. Asking one side is enough, as the ids must then agree.
    return a.hasParty() && a.getPartyID() == b.getPartyID();
}

template <typename Visit> void forEachLiving(const CGC& controller, Visit&& visit)
{
    // A copy: joining a character may not disturb the walk, and visit may
    // bring more characters into combat.
    const std::vector<CCharacterCommon*> characters = controller.mCharacters;
    // Type and life are checked when an entry is reached, not when the list is copied, so a
    // character that dies during an earlier visit is skipped. A null entry fails the cast and is
    // skipped too.
    for (CCharacterCommon* common : characters)
        if (auto* character = dynamic_cast<CCharacter*>(common); character && character->isAlive())
            visit(*character);
}

/// Friendly toward the newcomer, not friendly toward its target, and
/// within ten tiles of it: such a bystander takes the newcomer's side.
bool isNearFriend(const CCharacter& other, const CCharacter& newcomer)
{
    if (other.getFactionRelationsWith(newcomer) != 1)
        return false;
    // A newcomer without a target skips this test, and the friendly relation and the distance
    // alone decide.
    if (const CCharacter* target = newcomer.getCombatTarget();
        target && other.getFactionRelationsWith(*target) == 1)
        return false;
    // The distance is a straight line with the limit included: an offset of 6 and 8 gives exactly
    // 10 and counts as near, while 8 and 7 gives about 10.6 and does not.
    const double dx = double(other.getGridPos().x - newcomer.getGridPos().x);
    const double dy = double(other.getGridPos().y - newcomer.getGridPos().y);
    return std::sqrt(dx * dx + dy * dy) <= 10.0;
}

void sortByInitiative(std::vector<InitiativeEntry>& order)
{
    // The sort must be stable so that equal initiatives keep their order. Characters 1, 2 and 3
    // with initiatives 5, 9 and 5 end up as 2, 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [](const InitiativeEntry& a, const InitiativeEntry& b) { return a.initiative > b.initiative; });
}
} // namespace

void CombatTurn::pullInAllies(CCharacter& character)
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    forEachLiving(*controller,
                  [&](CCharacter& other)
                  {
                      // isInCombat is read anew at each visit, since adding one ally can already
                      // have brought in others further down the list. Help spreads this way: a
                      // friend out of the newcomer's range can still join through an ally standing
                      // between them.
                      if (&other != &character && !other.isInCombat() &&
                          (isNearFriend(other, character) || sharesParty(other, character)))
                          addCharacter(other, false);
                  });
}

bool CombatTurn::isCombatOver(bool logEnemies) const
{
    const CGC* controller = CGC::get();
    // An order of no more than one entry ends the combat without looking at enemies at all.
    if (!controller || mInitiativeOrder.size() <= 1)
        return true;
    CPartySystem* parties = CPartySystem::get();
    bool over = true;
    forEachLiving(*controller, [&](CCharacter& fighter) {
        // The walk can't be broken off, so once an enemy has been found the remaining fighters
        // return at once. With logging on, the enemies of that first fighter are therefore the
        // ones listed.
        if (!over || !fighter.isInCombat())
            return;
        // A non-fighter keeps no combat going while its party's fighters live.
        if (fighter.hasParty() && parties && parties->partyFightersAlive(fighter.getPartyID()) &&
            parties->getMemberPartyRole(fighter.getID(), fighter.getPartyID()) == 1)
            return;
        // The enemy need not be in combat itself: any living character that the fighter regards as
        // an enemy keeps the combat going.
        forEachLiving(*controller,
                      [&](CCharacter& other)
                      {
                          if (!fighter.combatIsEnemy(&other))
                              return;
                          over = false;
                          if (logEnemies)
                              CIO::test("%s (%d) has an enemy %s (%d).", fighter.getName(), fighter.getID(),
                                        other.getName(), other.getID());
                      });
    });
    return over;
}

void CombatTurn::removeCharacter(CCharacter& character)
{
    CombatState& state = character.getCombatState();
    // Remembered up front, before the steps below work on the state. Conditions and target
    // priorities are cleared for a character outside combat as well; ceasing activity, the
    // animation, the fresh record and the action points depend on this flag.
    const bool wasInCombat = state.inCombat;
    if (character.isAlive())
    {
        if (wasInCombat)
            character.ceaseActivity();
        // The conditions are played out through their own per-turn steps instead of being set to
        // zero, so whatever a step does at its end still happens. Each loop runs until its counter
        // is no longer positive.
        while (state.impaledTurns > 0)
            character.processImpale();
        while (state.immobilizedTurns > 0)
            character.processImmobilize();
        while (state.chokingTurns > 0)
            character.processChoking();
        while (state.nettedTurns > 0)
        {
            --state.nettedTurns;
            CIO::test("%s (%d) is netted.", character.getName(), character.getID());
            // Icons and model change only when the last netted turn is gone, not at each step of
            // the countdown.
            if (state.nettedTurns == 0)
            {
                if (CWindowManager* windows = CWindowManager::get())
                    windows->combatQueueUpdateStatusIcons(character);
                // The net is part of the client's model.
                if (RTSUnit* unit = character.getClientUnit(false))
                    unit->updateModel(false);
            }
        }
        while (state.knockdownTurns > 0)
        {
            // The old count is kept to see whether the step made progress: if it was 2 and is
            // still 2 afterwards, the rest is dropped and the loop ends.
            const std::int32_t before = state.knockdownTurns;
            character.processKnockdown(false);
            // A knockdown step that counts nothing down would loop for ever.
            if (state.knockdownTurns >= before)
                state.knockdownTurns = 0;
        }
        if (wasInCombat)
            character.addCmd(unitCmd(12, unitCmd::CategoryAnimation));
    }
    character.mCombatTargetPriority = 0;
    character.mPerTargetPriorities.clear();
    if (RTSUnit* shown = character.getClientUnit(false); shown && shown->mCombatMarker != 0)
        shown->setCombatMarker(0);
    character.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    if (!wasInCombat)
        return;
    // Cleared before refreshUnit, so the unit is refreshed as one that is no longer fighting. The
    // full reset comes after that and wipes the rest of the record.
    state.inCombat = false;
    if (!character.isRemoved())
        character.refreshUnit();
    state.reset();
    // A dead character keeps the action points it had.
    if (!character.isDead())
        character.setAP(character.getMaxAP());
}

void CombatTurn::setNextTurnInitiative(std::int32_t characterId, std::int32_t initiative)
{
    auto found = std::find_if(mNextTurnOrder.begin(), mNextTurnOrder.end(),
                              [characterId](const InitiativeEntry& entry) { return entry.charId == characterId; });
    // An existing entry is updated in place, so an id appears only once. A new one is appended
    // and, the sort being stable, lands behind those with the same initiative.
    if (found != mNextTurnOrder.end())
        found->initiative = initiative;
    else
        mNextTurnOrder.push_back({characterId, initiative});
    sortByInitiative(mNextTurnOrder);
    // The card goes behind the one that now acts before it, or first.
    const std::vector<std::int32_t> ids = getNextTurnIds();
    const auto place = std::find(ids.begin(), ids.end(), characterId);
    // The end test comes first, so an id that getNextTurnIds left out is never dereferenced. With
    // ids 4, 7, 9, character 7 gets predecessor 4, while character 4, being first, gets -2.
    const std::int32_t predecessor = place == ids.end() || place == ids.begin() ? -2 : *(place - 1);
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueMoveChar(characterId, predecessor);
}

bool CombatTurn::isInNextTurnOrder(std::int32_t characterId) const
{
    return std::any_of(mNextTurnOrder.begin(), mNextTurnOrder.end(),
                       [characterId](const InitiativeEntry& entry) { return entry.charId == characterId; });
}

void CombatTurn::removeFromNextTurnOrder(std::int32_t characterId)
{
    std::erase_if(mNextTurnOrder, [characterId](const InitiativeEntry& entry) { return entry.charId == characterId; });
    // The strip is told even if the id had no entry in the order.
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueRemoveChar(characterId);
}

void CombatTurn::start()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    controller->ageGridFires();
    // Being in combat lasts from turn to turn, but the order does not: it is built afresh here, so
    // each fighter's initiative is calculated again.
    mInitiativeOrder.clear();
    mCurrentCharId = -1;
    mActiveIndex = -1;

    // A starter that is missing, or not a CCharacter, gives null here and is simply not added.
    auto* initiator = dynamic_cast<CCharacter*>(controller->getCharacter(controller->mCombatStarterId,
                                                                          CCharacterCommon::Alive));
    auto* controlled = dynamic_cast<CCharacter*>(controller->getControlledChar());
    // The one who started the fight opens it.
    if (initiator && mTurnNumber == 0)
        addCharacter(*initiator, false);
    forEachLiving(*controller, [&](CCharacter& character) {
        if (!character.isInCombat())
        {
            // Whoever sees an enemy of its own when the turn opens joins in.
            character.updateVisibleEnemies();
            if (!character.mEnemyList.empty())
                addCharacter(character, false);
            // The list served only to decide on joining. It is emptied also for a character that
            // has just joined.
            character.mEnemyList.clear();
            return;
        }
        // A fighter may already be listed, having been pulled in by somebody visited earlier. One
        // carried over from the last turn is ranked here and calls its allies again, so bystanders
        // can still join in later turns.
        if (!hasInitiative(character.getID()))
        {
            mInitiativeOrder.push_back({character.getID(), character.calcInitiative(mTurnNumber)});
            pullInAllies(character);
        }
        resetTurnValues(character);
    });
    if (controlled && !controlled->isInCombat())
        addCharacter(*controlled, false);

    // Sorting comes after all the joining, so the order in which characters were added decides
    // only between equal initiatives.
    sortByInitiative(mInitiativeOrder);
    mNextTurnOrder.clear();
    mActiveIndex = 0;
    // start doesn't set mCurrentCharId again after clearing it above; the control check and the
    // announcement below use whatever it holds after this call.
    if (!mInitiativeOrder.empty())
        controller->setActiveCombatChar(mInitiativeOrder.front().charId);

    // The first turn opens even when no enemy is found, because mTurnNumber is still 0. Later this
    // ends the combat before the number is raised, so endTurn reports the last turn that really
    // ran.
    if (isCombatOver(false) && mTurnNumber != 0)
    {
        endTurn();
        controller->endCombat();
        return;
    }
    if (const CCharacterCommon* current = controller->getCharacter(mCurrentCharId, CCharacterCommon::Alive);
        current && current->isInPcParty() && current->getID() != controller->mControlledCharId)
        controller->takeControlForTurn(current->getID());

    // Raised only after the initiatives were calculated, so those used the number of turns started
    // before this one. From here on isCurrent can answer true, as it requires a number other than
    // 0.
    ++mTurnNumber;
    if (CWindowManager* windows = CWindowManager::get())
    {
        windows->updateInterface(true, true);
        windows->combatQueueUpdateAll();
    }
    controller->updateInputState();
    // Placed before the first blow, the party hears whose turn it is once
    // the placement ends.
    if (!controller->mCombatPlacement)
        controller->announceTurn(mCurrentCharId, false);
    CIO::test("%s - combat turn #%d has started%s", "CombatTurn::start", mTurnNumber,
              mTurnNumber != 0 ? ", because:" : ".");
    // Called for its log lines alone; the result was already acted on above.
    isCombatOver(true);
    for (const InitiativeEntry& entry : mInitiativeOrder)
        CIO::test("%d", entry.charId);
}
