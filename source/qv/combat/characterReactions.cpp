// Reactions to a walk in combat: the attacks of opportunity an enemy makes
// on a character leaving its reach and the interrupts of a spear on one
// entering it, rolled when the walk is planned and played out tile by tile;
// the reacting character's turn out of turn; and the victim of each tile of
// an area attack.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/combat/combatKitScript.h"
#include "qv/gamecontrol/combatLog.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/pathfinder.h"
#include "qv/screens/windowManager.h"

namespace
{
/// What a tile on which an enemy could interrupt a walk adds to its cost.
constexpr std::int32_t kDangerTileCost = 4;

/// Whether candidate may react against the walker at all.
bool mayReactAgainst(CCharacter& candidate, const CCharacter& walker)
{
    // Hostility from either side is enough: a relation of -2 in one direction makes the pair
    // enemies even if the other direction differs. The walker itself and anyone without an active
    // weapon are left out.
    return &candidate != &walker && candidate.isAlive() && candidate.isInCombat() &&
           candidate.getActiveWeapon(false) != nullptr &&
           (candidate.getFactionRelationsWith(walker) == -2 || walker.getFactionRelationsWith(candidate) == -2);
}

/// The characters around the tile (5 x 5, x then y ascending) on the floor
/// that may react against the walker.
std::vector<CCharacter*> reactionCandidates(const TilePoint& around, std::int32_t floor,
                                            const CCharacter& walker)
{
    // The scan order decides the order of the result, and with it which enemy wins a tie in
    // scanPathForInterrupts and which is reported first in getPossibleInterruptTiles.
    std::vector<CCharacter*> found;
    if (!gGameMap)
        return found;
    for (std::int32_t x = around.x - 2; x <= around.x + 2; ++x)
        for (std::int32_t y = around.y - 2; y <= around.y + 2; ++y)
        {
            if (!gGameMap->isTileInside(TilePos{x, y, floor}))
                continue;
            const CGameMap::Occupant occupant = gGameMap->getOccupant(x, y, floor);
            if (occupant.type != CGameMap::OccupantCharacter)
                continue;
            CCharacter* candidate = findCharacter(occupant.id, CCharacterCommon::Alive);
            if (candidate && mayReactAgainst(*candidate, walker))
                found.push_back(candidate);
        }
    return found;
}

// Counts steps along the axes, so a diagonal neighbour is at distance 2. From (3;4) to (5;5) it is
// 2 + 1 = 3. Floors are ignored, as the candidates come from the walker's floor.
std::int32_t gridDistance(const TilePos& a, const TilePoint& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

/// The roll's verdict, or the front of the forced queue (taken) instead.
std::int32_t decideReaction(std::vector<bool>& forced, std::int32_t roll, std::int32_t chance)
{
    if (!forced.empty())
    {
        // Each decision uses up one forced entry, whether it says yes or no. A forced yes with a
        // chance of 0 still returns 0 and so causes no reaction.
        const bool take = forced.front();
        forced.erase(forced.begin());
        return take ? chance : 0;
    }
    return roll <= chance ? chance : 0;
}

/// A script's number as a chance; 0 for nothing, text that is no number,
/// or a value that is not finite.
std::int32_t chanceFromText(const String& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return 0;
    // The clamp must come before the cast, since converting a double outside the integer range is
    // undefined. The cast drops the fraction: "35.7" becomes 35.
    return std::int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

bool unableToReact(const CCharacter& reactor)
{
    return reactor.isKnockedDown() || reactor.isChoking() || reactor.isImpaled();
}

// Picks the message prefix by side. The actor is tested first, so when both are in the player's
// party the line is the one for a party member acting.
const char* reactionLinePrefix(const CCharacter& actor, const CCharacter& other, std::int32_t kind)
{
    const bool interrupt = kind == MovementEvent::KindInterrupt;
    if (actor.isInPcParty())
        return interrupt ? "$msg_pc_interrupts_npc" : "$msg_pc_aoo_npc";
    if (other.isInPcParty())
        return interrupt ? "$msg_npc_interrupts_pc" : "$msg_npc_aoo_pc";
    return interrupt ? "$msg_npc_interrupts_npc" : "$msg_npc_aoo_npc";
}
} // namespace

// The chance that this character strikes the victim as it leaves the tile, or 0 when it cannot. A
// preview returns the bare chance; otherwise the call counts the attempt, draws a roll and returns
// the chance only if the reaction happens. Calling it without preview therefore changes state and
// must be done once per planned event.
std::int32_t CCharacter::opportunityOdds(CCharacter& victim, const TilePoint& tile, bool preview)
{
    CInvItem* weapon = getActiveWeapon(false);
    const CGC* controller = CGC::get();
    // A victim that is itself in the middle of a reaction provokes nothing, which keeps reactions
    // from setting off further ones.
    if (!weapon || !controller || victim.getCombatState().reactionPending || unableToReact(*this))
        return 0;
    const std::int32_t attack = controller->getFirstAttackWithTag(AttackData::TagAoO, weapon);
    // Reach is measured to the given tile, not to where the victim stands now, because the walk is
    // judged before it is made.
    if (attack == -1 || !weapon->isWeaponMelee() ||
        !reachesWithWeaponDistColExChar({tile.x, tile.y, victim.getFloor()}, &victim, attack, weapon))
        return 0;

    // The script function getOAC takes no arguments and reads both characters from these console
    // variables. They have to be filled before the call, and they are deleted right after it so
    // that nothing stale is left for the next pair.
    exportStatsAndSkills("oa_attacker");
    victim.exportStatsAndSkills("oa_victim");
    auto counted = std::find_if(mOpportunityCounts.begin(), mOpportunityCounts.end(),
                                [&victim](const auto& entry) { return entry.first == victim.getID(); });
    if (counted != mOpportunityCounts.end())
    {
        // The script sees how many attempts came before this one: 0 for the first against this
        // victim, 1 for the second. The count is raised before the roll, so a failed roll counts
        // too.
        Con::setVariableInt("$oa_attacker::numAttacksPerformed", counted->second);
        if (!preview)
            ++counted->second;
    }
    else
    {
        if (!preview)
            mOpportunityCounts.emplace_back(victim.getID(), 1);
        Con::setVariableInt("$oa_attacker::numAttacksPerformed", 0);
    }
    const AttackData* data = controller->getAttackData(attack);
    DefenseResult defence;
    victim.calcDefense(defence, data && data->hasTag(AttackData::TagForceRanged), false, preview);
    Con::setVariableBool("$oa_victim::useDodge", defence.useDodge);
    const std::int32_t chance = chanceFromText(combatKit::callFunction("getOAC", {}));
    (void)Con::evaluateText("deleteVariables(\"$oa_attacker::*\");");
    (void)Con::evaluateText("deleteVariables(\"$oa_victim::*\");");
    // Everything below draws from the dice or the forced queue, so a preview has to leave here.
    if (preview)
        return chance;
    const std::int32_t roll = AttackObject::drawPercent("opportunityAttack", 5, false);
    CIO::test("%s has opportunity attack odds: roll=%d, chance=%d", getName(), roll, chance);
    return decideReaction(mNextOpportunity, roll, chance);
}

// The counterpart of opportunityOdds for an enemy coming into reach: same early exits, same
// meaning of preview, but limited to weapon class 4 and with the chance taken from the weapon's
// passive effect instead of a script. No attempts are counted.
std::int32_t CCharacter::interruptOdds(CCharacter& victim, const TilePoint& tile, bool preview)
{
    CInvItem* weapon = getActiveWeapon(false);
    const CGC* controller = CGC::get();
    if (!weapon || !controller || victim.getCombatState().reactionPending || unableToReact(*this) ||
        weapon->getWeaponClass() != 4)
        return 0;
    const std::int32_t attack = controller->getFirstAttackWithTag(AttackData::TagInterrupt, weapon);
    if (attack == -1 ||
        !reachesWithWeaponDistColExChar({tile.x, tile.y, victim.getFloor()}, &victim, attack, weapon))
        return 0;
    const std::int32_t chance = getChanceToWeaponPassiveEffect(attack, weapon);
    if (preview)
        return chance;
    const std::int32_t roll = AttackObject::drawPercent("interruptAttack", 10, false);
    CIO::test("%s has interruption odds: roll=%d, chance=%d", getName(), roll, chance);
    return decideReaction(mNextWeaponPassive, roll, chance);
}

// Decides the whole walk's reactions in advance. It steps through the start tile and the planned
// path, asks the enemies near each tile for their odds, and stores those that succeed in
// mMovementEvents; combatThinkEvents later plays them when the character stands on their tiles.
// Each call discards the old events and rolls afresh.
void CCharacter::scanPathForInterrupts()
{
    if (isRemoved())
    {
        CIO::warning("%s - executing for a deleted character (%d).", "CCharacter::scanPathForInterrupts",
                     getID());
        return;
    }
    mMovementEvents.clear();
    // Index 0 is the tile the character stands on, so that leaving it can provoke an opportunity
    // attack. Entering is checked from index 1 on, where a previous tile exists.
    std::vector<TilePoint> positions{getGridPos2D()};
    positions.insert(positions.end(), mMovePath.begin(), mMovePath.end());
    const CGC* controller = CGC::get();
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const TilePoint& here = positions[i];
        const bool last = i + 1 == positions.size();
        CCharacter* interrupter = nullptr;
        // Starting from the lowest value lets any skill win against no interrupter at all.
        std::int32_t bestSpear = std::numeric_limits<std::int32_t>::min();
        for (CCharacter* candidate : reactionCandidates(here, getFloor(), *this))
        {
            const TilePos& at = candidate->getGridPos();
            if (i > 0)
            {
                const TilePoint& before = positions[i - 1];
                // An interrupt needs a step that brings the walker closer and first into reach: no
                // chance on the previous tile, some on this one. For an enemy at (5;5), a step
                // from (5;3) to (5;4) shortens the distance from 2 to 1. The previews go first so
                // that a roll is drawn only for a true entry. Among several successes the highest
                // skill wins, and a tie keeps the earlier candidate.
                if (gridDistance(at, here) < gridDistance(at, before) &&
                    candidate->interruptOdds(*this, before, true) == 0 &&
                    candidate->interruptOdds(*this, here, false) > 0 && candidate->getSkill(4) > bestSpear)
                {
                    interrupter = candidate;
                    bestSpear = candidate->getSkill(4);
                }
            }
            // Once somebody interrupts here, candidates later in the scan get no opportunity
            // attack on this tile. On the last tile there is no next step to leave by.
            if (interrupter || last)
                continue;
            const TilePoint& next = positions[i + 1];
            const CInvItem* weapon = candidate->getActiveWeapon(false);
            const std::int32_t opportunity =
                controller && weapon ? controller->getFirstAttackWithTag(AttackData::TagAoO, weapon) : -1;
            // The attack is provoked only if the next tile is out of the enemy's reach and farther
            // from it. opportunityOdds comes last because it raises the attempt counter and draws
            // a roll, which must not happen for steps that provoke nothing.
            if (!candidate->reachesWithWeapon({next.x, next.y, getFloor()}, opportunity) &&
                gridDistance(at, here) < gridDistance(at, next) &&
                candidate->opportunityOdds(*this, here, false) > 0)
            {
                mMovementEvents.push_back(
                    {here.x, here.y, candidate->getID(), MovementEvent::KindOpportunity});
                CIO::test("%s should do an attack of opportunity to %s at (%d;%d)", candidate->getName(),
                          getName(), here.x, here.y);
            }
        }
        if (!interrupter)
            continue;
        const MovementEvent event{here.x, here.y, interrupter->getID(), MovementEvent::KindInterrupt};
        const auto before = std::find_if(mMovementEvents.begin(), mMovementEvents.end(),
                                         [&event](const MovementEvent& other)
                                         {
                                             return other.x == event.x && other.y == event.y &&
                                                    other.enemyId == event.enemyId &&
                                                    other.kind == MovementEvent::KindOpportunity;
                                         });
        // When the same enemy already has an opportunity event on this tile, the interrupt goes in
        // front of it and is found first by combatThinkEvents. With no match, before is the end
        // and the event is simply appended.
        mMovementEvents.insert(before, event);
        CIO::test("%s should interrupt %s with spear at (%d;%d)", interrupter->getName(), getName(), here.x,
                  here.y);
        // The interrupt will stop the walk here, so rolling for the tiles beyond it would use up
        // counts and forced decisions for steps that are not taken.
        break;
    }
    // The unit looks for events where a stretch of its smooth path ends, so
    // every event tile becomes such an end when the smooth path is rebuilt.
    mKeptTiles.clear();
    for (const MovementEvent& event : mMovementEvents)
        mKeptTiles.push_back({event.x, event.y});
}

// Forecasts the reactions along any path without drawing a roll or raising an attempt counter, so
// it can be called while paths are still being compared. The three lists of the result run in
// parallel: entry n holds a tile, its kind of reaction and its chance. One tile may appear several
// times.
PossibleInterrupts CCharacter::getPossibleInterruptTiles(const TilePoint& start,
                                                         const std::vector<TilePoint>& path)
{
    PossibleInterrupts found;
    if (isRemoved())
    {
        CIO::warning("%s - executing for a deleted character (%d).", "CCharacter::getPossibleInterruptTiles",
                     getID());
        return found;
    }
    std::vector<TilePoint> positions{start};
    positions.insert(positions.end(), path.begin(), path.end());
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const TilePoint& here = positions[i];
        // A position equal to the tile reported last is skipped, for example when the path begins
        // with the start tile itself, so that its dangers are not listed twice in a row.
        if (!found.tiles.empty() && found.tiles.back() == here)
            continue;
        for (CCharacter* candidate : reactionCandidates(here, getFloor(), *this))
        {
            const TilePos& at = candidate->getGridPos();
            if (i > 0)
            {
                const TilePoint& before = positions[i - 1];
                const std::int32_t chance = candidate->interruptOdds(*this, here, true);
                // Same test for entering reach as in scanPathForInterrupts, but every enemy able
                // to interrupt is listed, not just the most skilled one.
                if (gridDistance(at, here) < gridDistance(at, before) && chance > 0 &&
                    candidate->interruptOdds(*this, before, true) == 0)
                {
                    found.tiles.push_back(here);
                    found.kinds.push_back(MovementEvent::KindInterrupt);
                    found.chances.push_back(chance);
                }
            }
            if (i + 1 == positions.size())
                continue;
            const TilePoint& next = positions[i + 1];
            if (!candidate->reachesWithWeapon({next.x, next.y, getFloor()}, -1) &&
                gridDistance(at, here) < gridDistance(at, next))
            {
                const std::int32_t chance = candidate->opportunityOdds(*this, here, true);
                if (chance > 0)
                {
                    found.tiles.push_back(here);
                    found.kinds.push_back(MovementEvent::KindOpportunity);
                    found.chances.push_back(chance);
                    // One opportunity attack per tile is enough for the forecast; the remaining
                    // candidates around this tile are not examined.
                    break;
                }
            }
        }
    }
    return found;
}

// Uses the same conditions as combatThinkEvents: the event is unspent, lies on the current tile
// and its enemy is still alive. An enemy that died since the walk was planned no longer counts.
bool CCharacter::hasMovementEventHere()
{
    const TilePoint here = getGridPos2D();
    for (const MovementEvent& event : mMovementEvents)
        if (event.enemyId != -1 && event.x == here.x && event.y == here.y)
            if (CCharacter* enemy = findCharacter(event.enemyId, Alive))
                if (enemy->isAlive())
                    return true;
    return false;
}

// Plays at most one event per call, the first unspent one on the current tile. Several events on a
// tile therefore need several calls, with hasMovementEventHere telling whether more are left.
void CCharacter::combatThinkEvents()
{
    const TilePoint here = getGridPos2D();
    const auto found = std::find_if(mMovementEvents.begin(), mMovementEvents.end(),
                                    [&here](const MovementEvent& event)
                                    {
                                        if (event.enemyId == -1 || event.x != here.x || event.y != here.y)
                                            return false;
                                        const CCharacter* enemy = findCharacter(event.enemyId, Alive);
                                        return enemy && enemy->isAlive();
                                    });
    if (found == mMovementEvents.end())
        return;
    CCharacter* enemy = findCharacter(found->enemyId, Alive);
    const std::int32_t kind = found->kind;
    // An enemyId of -1 marks the event as spent. This is done before the reaction starts, so the
    // same event cannot be found again; kind and enemy were copied out beforehand.
    found->enemyId = -1;
    // An interrupt ends the walk, while an opportunity attack only holds it up and the remaining
    // path is kept.
    if (kind == MovementEvent::KindInterrupt)
        StopMove(0);
    else if (kind == MovementEvent::KindOpportunity)
    {
        // The current tile is put back at the head of the smooth path so that the rest of the walk
        // starts from here. The check keeps it from being inserted twice when several enemies
        // strike on the same tile.
        if (mSmoothPath.empty() || !(mSmoothPath.front() == here))
            mSmoothPath.insert(mSmoothPath.begin(), here);
        mCombatState.aiEventFlag = true;
    }
    else
        CIO::warning("CCharacter::combatThinkEvents() - unknown movement interrupt.");
    if (enemy && (kind == MovementEvent::KindInterrupt || kind == MovementEvent::KindOpportunity))
    {
        // The follow-up has to be set before startReaction, which reads it to tell an interrupt or
        // an opportunity attack from a plain counter-attack.
        enemy->setFollowUp(kind);
        (void)enemy->startReaction(*this);
        const String text = combatlog::pickMessage(reactionLinePrefix(*enemy, *this, kind));
        if (CWindowManager* windows = CWindowManager::get())
            windows->addTextboxMessage(CGC::replaceMessageTags(text.c_str(), enemy, this));
    }
    // Spent events stay in the list until the last one is done, then the list is emptied as a
    // whole.
    if (std::all_of(mMovementEvents.begin(), mMovementEvents.end(),
                    [](const MovementEvent& event) { return event.enemyId == -1; }))
        mMovementEvents.clear();
}

// With countDangers, each entry forecast by getPossibleInterruptTiles adds 4 to the walking cost.
// A path costing 6 with two entries comes to 14, so a detour of up to 13 is cheaper. Two enemies
// threatening one tile can count twice.
std::int32_t CCharacter::getSafePathCost(const TilePoint& start, const std::vector<TilePoint>& path,
                                         bool countDangers)
{
    std::int32_t cost = CPathfinder::getPathCost(start, path, getMoveCostFactor());
    if (countDangers)
        cost += kDangerTileCost * std::int32_t(getPossibleInterruptTiles(start, path).tiles.size());
    return cost;
}

// Lets the character's own mAvoidInterrupts setting decide whether dangers are counted.
std::int32_t CCharacter::getSafePathCost(const TilePoint& start, const std::vector<TilePoint>& path)
{
    return getSafePathCost(start, path, mAvoidInterrupts);
}

// Hands the turn to this character for a single attack on the victim. The follow-up flags choose
// between interrupt, opportunity attack and counter-attack, and with it the spoken phrase and the
// attack tag. False means the turn was not handed over: points, target and active character are
// unchanged.
bool CCharacter::startReaction(CCharacter& victim)
{
    CInvItem* weapon = getActiveWeapon(false);
    CGC* controller = CGC::get();
    if (!weapon || !controller)
        return false;
    const char* phrase = "phrase_DamageLine_CA";
    std::int32_t tag = AttackData::weapToCounteratackTag(weapon);
    const bool counter = !hasFollowUp1() && !hasFollowUp2();
    // A dodge answered by a weapon that has no counter is no reaction at all:
    // nothing is said, and it is no fault.
    if (counter && controller->getFirstAttackWithTag(tag, weapon) == -1)
        return false;
    if (hasFollowUp1())
    {
        phrase = "phrase_DamageLine_IA";
        tag = AttackData::TagInterrupt;
        CIO::test("%s (%d) interrupt-attacks %s (%d).", getName(), getID(), victim.getName(), victim.getID());
    }
    else if (hasFollowUp2())
    {
        phrase = "phrase_DamageLine_AoO";
        tag = AttackData::TagAoO;
        CIO::test("%s (%d) opportunity-attacks %s (%d).", getName(), getID(), victim.getName(),
                  victim.getID());
    }
    else
        CIO::test("%s (%d) counter-attacks %s (%d).", getName(), getID(), victim.getName(), victim.getID());
    DamageLineInfo line;
    combatlog::appendText(line, combatlog::phrase(phrase));
    combatlog::showLine(this, line);

    // The lookup is made again because the tag may have changed above; for interrupts and
    // opportunity attacks this is the first check that the weapon has such an attack.
    const std::int32_t attack = controller->getFirstAttackWithTag(tag, weapon);
    if (attack == -1)
    {
        CIO::warning("%s (%d) failed to counterattack, the weapon doesn't support required attack mode.",
                     getName(), getID());
        return false;
    }
    if (victim.isPC() || victim.isInPcParty())
        victim.clearCombatTarget();
    victim.mSteppedBack = false;
    // The points must be saved before setAP overwrites them. They are saved only while nothing is
    // stored yet, so a second reaction in a row does not replace the real amount with the points
    // lent for the first one.
    if (mWaitingTurn && mSavedAP == 0)
        mSavedAP = getAP();
    // The character gets exactly the price of this one attack, whatever it had before, so the
    // points do not stretch to a second attack of the same cost.
    setAP(weapon->getAttackApCost(attack, true));
    controller->setActiveCombatChar(getID());
    controller->updateInputState();
    // While this flag is set, opportunityOdds and interruptOdds return 0 against this character.
    mCombatState.reactionPending = true;
    setCombatTarget(victim.getID());
    // A character that already acted this turn is set back by one, so that its mark no longer
    // equals the current turn number. One that has not acted yet keeps its value.
    if (mCombatState.actedTurn == controller->mCombatTurn.mTurnNumber)
        --mCombatState.actedTurn;
    return true;
}

void CCharacter::counterAttack(CCharacter& attacker)
{
    // Any leftover follow-up is cleared first, since startReaction would otherwise take the attack
    // for an interrupt or an opportunity attack.
    setFollowUpFlag(false);
    mCombatState.reactionKind = 0;
    (void)startReaction(attacker);
}

// Points the current attack at whoever stands on the area tile with this index. An attack that
// covers several tiles can thus be resolved by calling this with 0, 1, 2 and so on, up to the
// number of offsets less one.
void CCharacter::setAreaAttackVictim(std::int32_t victimIndex)
{
    static constexpr const char* Origin = "CCharacter::setAreaAttackVictim";
    AttackObject* attack = getCurrentAttack();
    if (!attack)
        return;
    // Cleared before anything can fail, so that each early return leaves the attack without a
    // victim rather than with the one of the previous tile.
    attack->mTarget = nullptr;
    const CInvItem* weapon = getActiveWeapon(true);
    if (!weapon)
    {
        CIO::warning("%s - no weapon found.", Origin);
        return;
    }
    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(attack->mAttackIndex) : nullptr;
    if (!data)
    {
        CIO::warning("%s - attack data not found", Origin);
        return;
    }
    std::vector<TileOffset> offsets;
    // Type 2 takes its tiles from the attack alone, type 3 also from the angle towards the target.
    // In both cases the order of the offsets gives victimIndex its meaning.
    if (data->attackType == 2)
        offsets = weapon->getAreaAttackTiles(attack->mAttackIndex);
    else if (data->attackType == 3)
        offsets = weapon->getAreaAttackTilesDir(attack->mAttackIndex, attack->mTargetAngle);
    else
    {
        CIO::warning("%s - attack type is not supported by this func.", Origin);
        return;
    }
    if (victimIndex < 0 || std::size_t(victimIndex) >= offsets.size())
    {
        CIO::warning("%s - tile num does not fit.", Origin);
        return;
    }
    const TileOffset& offset = offsets[std::size_t(victimIndex)];
    // Offsets are relative to the attacker, floor included: from (10;10) on floor 0, an offset of
    // (1;-1;0) gives tile (11;9) on floor 0.
    const TilePos tile{getGridPos().x + offset.x, getGridPos().y + offset.y, getFloor() + offset.floor};
    if (!gGameMap || !gGameMap->isTileInside(tile))
        return;
    const CGameMap::Occupant occupant = gGameMap->getOccupant(tile.x, tile.y, tile.floor);
    // An empty tile is a normal part of an area attack, so it ends quietly with no victim, unlike
    // the bad input above, which is logged.
    if (occupant.type == CGameMap::OccupantNone || occupant.id == CGameMap::FreeId)
        return;
    CCharacter* victim = findCharacter(occupant.id, Alive);
    if (!victim || !victim->isAlive())
        return;
    attack->mTarget = victim;

    WeaponAim aim;
    // The script function's name is the prefix plus the animation that the attack data lists for
    // the weapon's aim. If no aim or no entry is found, the bare prefix remains, and isCallable
    // then decides whether it can be used.
    String name("PenData_");
    if (getWeaponAim(*weapon, aim))
        if (const auto entry = data->animations.find(aim.animationKeyword); entry != data->animations.end())
            name = name + entry->second;
    if (!combatKit::isCallable(name.c_str(), Origin))
    {
        CIO::warning("CCharacter::setAreaAttackVictim() - couldn't gather attack data, %s() is missing.",
                     name.c_str());
        return;
    }
    const String sequence = combatKit::callFunction(name.c_str(), {});
    // The character at position victimIndex of the returned text becomes the index. For "0123" and
    // a victimIndex of 2 it is 2; a character that is no digit gives 0. For index 0, or one past
    // the end of the text, mMultiPenIndex keeps its former value. The length check also protects
    // the read below.
    if (victimIndex > 0 && std::size_t(victimIndex) < sequence.length())
    {
        const char digit = sequence.c_str()[victimIndex];
        attack->mMultiPenIndex = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    }
}
