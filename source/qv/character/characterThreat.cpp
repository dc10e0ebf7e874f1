// Whom a character fights: the lists of its enemies and threats, their
// priorities from the game's script, the choice of the target, and the
// reaction to being attacked that makes enemies.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"

namespace
{
constexpr std::int32_t PlantCreatureType = 6;
constexpr std::int32_t MasterRole = 1;
/// What a threat on another floor loses: far below any reachable one.
constexpr float OtherFloorPenalty = 100.0f;
/// A door or teleporter on the way costs as much as two straight steps.
constexpr std::int32_t PassageCost = 4;

// While this holds, the master counts no enemies and gets an empty enemy list, so the fighters do
// the fighting. It ends by itself once the party has none alive.
bool isMasterWithFighters(const CCharacter& character)
{
    CPartySystem* parties = CPartySystem::get();
    return parties && character.hasParty() && character.getPartyRole() == MasterRole &&
           parties->partyFightersAlive(character.getPartyID());
}

CCharacter* livingCharacter(std::int32_t id)
{
    return findCharacter(id, CCharacterCommon::Alive);
}

void setFact(const char* name, std::int32_t value)
{
    Con::setVariableInt(name, value);
}

/// The cost of walking the plan with the character's move-cost factor,
/// each tile an enemy could interrupt on costing 4 more for the wary.
std::int32_t planCost(CCharacter& character, const FullMapPath& plan, bool wary)
{
    // Adds up the whole route: a walk costing 7, a door and a walk costing 5 make 16.
    std::int32_t cost = 0;
    for (const FullMapPath::PathChunkRef& chunk : plan.chunks)
    {
        // A straight chunk whose index lies outside the plan falls through to the warning and adds
        // nothing to the cost.
        if (chunk.type == FullMapPath::Straight && chunk.index >= 0 &&
            std::size_t(chunk.index) < plan.straightChunks.size())
        {
            const FullMapPath::StraightChunk& walk = plan.straightChunks[std::size_t(chunk.index)];
            cost += character.getSafePathCost({walk.startX, walk.startY}, walk.tiles, wary);
        }
        else if (chunk.type == FullMapPath::Door || chunk.type == FullMapPath::Teleport)
            cost += PassageCost;
        else
            CIO::warning("%s - unknown path chunk type.", "CCharacter::combatSetEnemyPriorities");
    }
    return cost;
}

bool printPriorities()
{
    // Read on each call, so the output can be switched on and off from the console during play.
    const char* text = Con::getVariableText("printEnemyPriorities");
    if (!text || !*text)
        return false;
    return strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0;
}
} // namespace

// Hostility is seen from this side only: first the enemies recorded for this character's party,
// then the faction relation, where exactly -2 means enemy. A partyless character relies on the
// relation alone.
bool CCharacter::combatIsEnemy(const CCharacter* other) const
{
    if (!other || other == this)
        return false;
    CPartySystem* parties = CPartySystem::get();
    if (parties && hasParty() && parties->isEnemyToParty(other->getID(), getPartyID()))
        return true;
    return getFactionRelationsWith(*other) == -2;
}

// Applies the same test as combatUpdateEnemies() but leaves both lists alone, so it can be asked
// at any time.
std::int32_t CCharacter::countEnemies(bool log) const
{
    if (isMasterWithFighters(*this))
        return 0;
    std::int32_t count = 0;
    const CGC* controller = CGC::get();
    if (!controller)
        return 0;
    for (CCharacter* other : gameCharacters(*controller))
        if (other->getLiveness() >= Alive && combatIsEnemy(other))
        {
            ++count;
            if (log)
                CIO::test("%s (%d) has an enemy %s (%d).", getName(), getID(), other->getName(),
                          other->getID());
        }
    return count;
}

// Starts from an empty list, so old priorities are lost: every entry holds 0 until
// combatSetEnemyPriorities() runs. A master with living fighters gets no enemy list but does get a
// threat list.
void CCharacter::combatUpdateEnemies(bool forThreats)
{
    std::vector<EnemyEntry>& list = forThreats ? mThreatList : mEnemyList;
    list.clear();
    if (!forThreats && isMasterWithFighters(*this))
        return;
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    for (CCharacter* other : gameCharacters(*controller))
        if (other->getLiveness() >= Alive && combatIsEnemy(other))
            list.push_back({other->getID(), 0.0f});
}

// The formula lives in the script and sees only globals. Facts about this character are set up
// front, those about the victim and the pair anew for each entry, then getEnemyPriority() is
// evaluated. Call it after combatUpdateEnemies(), which fills the list.
void CCharacter::combatSetEnemyPriorities(bool forThreats)
{
    std::vector<EnemyEntry>& list = forThreats ? mThreatList : mEnemyList;
    const CGC* controller = CGC::get();
    exportStatsAndSkills("pri_attacker");
    setFact("$pri_attacker::forThreats", forThreats ? 1 : 0);
    setFact("$pri_attacker::turnNumber", controller ? controller->mCombatTurn.mTurnNumber : 0);
    CInvItem* weapon = getActiveWeapon(false);
    setFact("$pri_attacker::weaponAvailable", weapon ? 1 : 0);
    const bool melee = weapon && weapon->isWeaponMelee();
    // Unarmed characters leave the weapon facts unset, so the formula has to look at
    // weaponAvailable first.
    if (weapon)
        setFact("$pri_attacker::weaponMelee", melee ? 1 : 0);

    for (EnemyEntry& entry : list)
    {
        CCharacter* victim = livingCharacter(entry.charId);
        if (!victim)
        {
            CIO::warning("%s - trying to set priority for non-alive character %d.",
                         "CCharacter::combatSetEnemyPriorities", entry.charId);
            entry.priority = 0.0f;
            continue;
        }
        victim->exportStatsAndSkills("pri_victim");
        if (weapon)
        {
            // Each floor above the victim adds 5 to the range, for up to five floors, and standing
            // below takes nothing away. From floor 3 to floor 1 a range of 20 becomes 30; from 1
            // to 3 it stays 20.
            const std::int32_t floorsAbove = std::clamp(getFloor() - victim->getFloor(), 0, 5);
            const std::int32_t range =
                weapon->getAttackRange(weapon->getFirstAllowedAttack()) + 5 * floorsAbove;
            setFact("$pri_attacker::weaponRange", range);
            // Steps along both axes are added, not measured in a straight line: from (2, 3) to (5,
            // 7) is 7.
            setFact("$pri_attacker::gridDistanceToEnemy",
                    std::abs(getGridPos().x - victim->getGridPos().x) +
                        std::abs(getGridPos().y - victim->getGridPos().y));
            if (melee)
            {
                setFact("$pri_attacker::weaponReachesDist",
                        reachesWithWeaponDist(victim->getGridPos(), getGridPos(), -1) ? 1 : 0);
                std::int32_t cost = 0;
                bool found = true;
                // Threats skip the path search and are reported as reachable at cost 0. For
                // enemies only a search result of 1 counts as a path; otherwise the cost also
                // stays 0, so that number means something only together with pathToEnemyExists.
                if (!forThreats)
                {
                    CPathfinder2* finder = CPathfinder2::get();
                    FullMapPath plan;
                    found = finder &&
                            finder->FindFullPathToClosestAttackPos(*this, *victim, range, plan, weapon) == 1;
                    if (found)
                        cost = planCost(*this, plan, mMoveInterruptState != 0);
                }
                setFact("$pri_attacker::pathCostToEnemyWithDangers", cost);
                setFact("$pri_attacker::pathToEnemyExists", found ? 1 : 0);
            }
        }
        setFact("$pri_victim::inflictedDamage", victim->getCombatState().damageDealt);
        if (weapon)
        {
            setFact("$pri_attacker::weaponReachesDistCol",
                    reachesWithWeaponDistCol(victim, getGridPos(), -1) ? 1 : 0);
            setFact("$pri_victim::HP", victim->getHP());
            std::int32_t attack =
                controller ? controller->getFirstAttackWithTag(AttackData::TagRegular, weapon) : -1;
            // Without a controller or a regular attack the first allowed one stands in, so the hit
            // chance is still worked out for a definite attack.
            if (attack == -1)
                attack = weapon->getFirstAllowedAttack();
            std::int32_t chance = 0;
            bool dodge = false;
            // Only the chance goes to the script; the dodge result is not used.
            getChanceToHit(this, victim, attack, chance, dodge, -1, -1, weapon);
            setFact("$pri_attacker::thc", chance);
        }
        setFact("$pri_victim::designerPriority", victim->mCombatTargetPriority);
        std::int32_t perTarget = 0;
        for (const auto& [id, value] : mPerTargetPriorities)
            if (id == victim->getID())
            {
                perTarget = value;
                break;
            }
        setFact("$pri_victim::perTargetPriority", perTarget);
        setFact("$pri_victim::isCurrentEnemy", getCombatTarget() == victim ? 1 : 0);

        const float priority = Con::evaluateText("getEnemyPriority();").getFloat();
        // A NaN would break the ordering that the heap in combatChooseTarget() relies on, so any
        // non-finite result becomes 0.
        entry.priority = std::isfinite(priority) ? priority : 0.0f;
        // combatGetThreat() accepts only priorities above -1, so a threat on another floor must
        // score above 99 to count: 40 becomes -60 and is passed over.
        if (forThreats && victim->getFloor() != getFloor())
            entry.priority -= OtherFloorPenalty;
        // Cleared for each victim so that the next one cannot inherit leftover facts. The
        // attacker's facts have to last until the loop is done.
        Con::evaluateText("deleteVariables(\"$pri_victim::*\");");
    }
    Con::evaluateText("deleteVariables(\"$pri_attacker::*\");");

    if (!forThreats && printPriorities())
    {
        CIO::test("%s's (%d) priorities:", getName(), getID());
        std::string line;
        char part[64];
        for (const EnemyEntry& entry : list)
        {
            std::snprintf(part, sizeof(part), "%d = %0.4f, ", entry.charId, double(entry.priority));
            line += part;
        }
        CIO::test("%s", line.c_str());
    }
}

// Tries three sources in turn: the target kept from before, the living enemy with the highest
// priority that is not marked unreachable, and last an unreachable one on the same floor. False
// means that no target is set.
bool CCharacter::combatChooseTarget()
{
    const bool kept = mKeptTargetId != -1;
    if (kept)
        setCombatTarget(livingCharacter(mKeptTargetId) ? mKeptTargetId : -1);
    if (const CCharacter* target = getCombatTarget(); target && !target->isAlive())
    {
        const auto found =
            std::find_if(mEnemyList.begin(), mEnemyList.end(),
                         [id = target->getID()](const EnemyEntry& e) { return e.charId == id; });
        if (found != mEnemyList.end())
            mEnemyList.erase(found);
        // Once the current target is dead, enemies marked unreachable take part in the normal
        // choice again.
        mUnreachableTargets.clear();
    }
    if (kept)
    {
        // The kept target is good for one call: it is cleared whether or not it could be used, and
        // the next call chooses afresh.
        mKeptTargetId = -1;
        if (getCombatTarget())
            return true;
    }

    // The standard heap's tie rules decide among equal priorities, so the
    // order of pushes is part of the choice.
    std::vector<EnemyEntry> heap;
    const auto lower = [](const EnemyEntry& a, const EnemyEntry& b) { return a.priority < b.priority; };
    for (const EnemyEntry& entry : mEnemyList)
        if (std::find(mUnreachableTargets.begin(), mUnreachableTargets.end(), entry.charId) ==
            mUnreachableTargets.end())
        {
            heap.push_back(entry);
            std::push_heap(heap.begin(), heap.end(), lower);
        }
    setCombatTarget(-1);
    // The front holds the highest priority; a dead one is popped and the next tried. With 9
    // (dead), 7 and 5, the 7 is chosen.
    while (!heap.empty())
    {
        if (livingCharacter(heap.front().charId))
        {
            setCombatTarget(heap.front().charId);
            return true;
        }
        std::pop_heap(heap.begin(), heap.end(), lower);
        heap.pop_back();
    }
    if (mCreatureType == PlantCreatureType)
        return false;
    // Here the order in the list decides, not the priority: the first living one on this floor is
    // taken, and mApproachDirect marks that it was chosen despite being unreachable.
    for (const std::int32_t id : mUnreachableTargets)
        if (const CCharacter* other = livingCharacter(id); other && other->getFloor() == getFloor())
        {
            setCombatTarget(id);
            mApproachDirect = true;
            return true;
        }
    return false;
}

// Rebuilds and rates the threat list on every call and leaves the enemy list and the combat target
// as they are. Null means that nobody scored above the threshold.
CCharacter* CCharacter::combatGetThreat()
{
    combatUpdateEnemies(true);
    combatSetEnemyPriorities(true);
    const EnemyEntry* top = nullptr;
    // The strict comparison keeps the earlier entry when two priorities are equal.
    for (const EnemyEntry& entry : mThreatList)
        if (entry.priority > -1.0f && (!top || entry.priority > top->priority))
            top = &entry;
    if (!top)
        return nullptr;
    // Looked up again because the script formula has run since the list was built.
    CCharacter* threat = livingCharacter(top->charId);
    if (!threat)
        CIO::warning("%s - selected char is not alive.", "CCharacter::combatGetThreat");
    return threat;
}

void CCharacter::updateVisibleEnemies()
{
    // Without a body on the map nothing is seen.
    if (!getServerUnit(false) && !getClientUnit(false))
    {
        mEnemyList.clear();
        return;
    }
    // The list is first rebuilt with all living enemies and then cut down to those in view, so an
    // enemy that comes back into sight returns by itself. The new entries have priority 0.
    combatUpdateEnemies(false);
    viewQuery query;
    query.checkDistance = true;
    query.checkLOS = true;
    query.losOnlyInDistance = true;
    std::erase_if(mEnemyList,
                  [&](const EnemyEntry& entry)
                  {
                      const CCharacter* enemy = livingCharacter(entry.charId);
                      if (!enemy)
                          return true;
                      const viewResult seen = charInView(enemy, query);
                      // Both conditions are needed: an enemy in range behind an obstacle is
                      // dropped, and so is one in plain line but too far away.
                      return !(seen.inSightDistance && seen.onLOS);
                  });
}

// A reaction clears only the choices made for a single action. The fields after the early return
// belong to the whole turn and must survive it, or a character reacting to something would lose
// its saved points and its record of having acted.
void CCharacter::resetTurnAiState(bool reacting)
{
    mApproachDirect = false;
    mActionWeaponSelected = false;
    mAttackModeSelected = false;
    mActionWeaponNotAvailable = false;
    mTargetChosen = false;
    mEquipApPending = false;
    // The one flag here that resets to true.
    mActionArmorSelected = true;
    mKeptTargetId = -1;
    mRetreatDir = -1;
    mSteppedBack = false;
    mAttacksThisTurn.clear();
    for (std::int32_t code = 0; code < 8; ++code)
        setFreeSpace(code, 0);
    mCornered = false;
    if (reacting)
        return;
    mTurnTaken = false;
    mSpecialWeaponUsed = false;
    mWaitingTurn = false;
    mSavedAP = 0;
}

// Drops removed characters on either side before handing over; onAttacked() does not check for
// that itself.
void CCharacter::onAggression(CCharacter* aggressor)
{
    if (!aggressor || isRemoved() || aggressor->isRemoved())
        return;
    onAttacked(aggressor);
}

void CCharacter::onAttacked(CCharacter* attacker)
{
    if (!attacker || mNeverHostile || attacker->isNeverHostile())
        return;
    // hasParty() is asked first so that two characters without a party are not taken for allies
    // because their party ids match.
    if (hasParty() && attacker->getPartyID() == getPartyID())
        return;
    if (mInvincible)
        return;
    // Attitude drops and combat is joined only on the way in; further attacks during the fight
    // skip this step.
    if (!isInCombat())
    {
        lowerAttitude(attacker->getID());
        if (CGC* controller = CGC::get())
            controller->addToCombat(*this);
    }
    // Runs even when already in combat, so each new attacker is recorded. combatIsEnemy() reads
    // this record, which makes the attacker an enemy of every member of the party.
    if (hasParty())
        if (CPartySystem* parties = CPartySystem::get())
            parties->addEnemyToParty(attacker->getID(), getPartyID());
}
