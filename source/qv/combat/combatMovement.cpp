// Moving a fighter into attack position during its turn: the general
// approach (melee with spear distance and ambush, ranged with the best
// firing tile), the worm's burrowing move, the plain straight approach and
// the retreat tile. Each reports whether the character may attack now.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"

namespace
{
// The grid test stands before the passability lookup, so callers may pass computed tiles beyond
// the map's edge. Without a map no tile is passable.
bool passableOnMap(std::int32_t x, std::int32_t y, std::int32_t floor)
{
    return gGameMap && gGameMap->isOnGrid(x, y, floor) && gGameMap->getPassability(x, y, floor);
}

// Distance in straight steps, a diagonal counting as two: (2,3) to (5,1) is 3 + 2 = 5. Floors play
// no part.
std::int32_t manhattan(const TilePoint& a, const TilePoint& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

TilePoint flat(const TilePos& tile)
{
    return {tile.x, tile.y};
}

/// The attack a move plans for: the first allowed one tagged fast, else
/// the weapon's first allowed attack.
std::int32_t movementAttack(const CInvItem& weapon)
{
    const CGC* controller = CGC::get();
    const std::int32_t fast =
        controller ? controller->getFirstAttackWithTag(AttackData::TagFast, &weapon) : -1;
    return fast != -1 ? fast : weapon.getFirstAllowedAttack();
}

// Keeps each id at most once, so a target that fails turn after turn does not make the list grow.
void markUnreachable(std::vector<std::int32_t>& unreachable, std::int32_t id)
{
    if (std::find(unreachable.begin(), unreachable.end(), id) == unreachable.end())
        unreachable.push_back(id);
}

/// A firing tile the ranged approach considers.
struct FiringTile
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Higher is better; rangedApproach sorts by it and tries the tiles from the top.
    float score = 0.0f;
};
} // namespace

// The spear tactic needs a fighter free to step, a weapon of class 4 that reaches beyond one tile,
// and an armed target that fights in melee only. combatMove asks it before stepping back,
// meleeApproach before holding points in reserve for that step.
bool CCharacter::canKeepSpearDistance()
{
    if (mCombatState.immobilizedTurns >= 1 || mCombatState.chokingTurns >= 1)
        return false;
    const CInvItem* weapon = getFightingWeapon();
    const InvItemInfo* info = weapon ? weapon->getInfo() : nullptr;
    return info && weapon->getWeaponClass() == 4 && info->range > 1 && mTargetMeleeOnly && !mTargetUnarmed;
}

// Tries the set retreat direction first, scaled by steps, and tests only the end tile. Without a
// direction, or with that tile blocked, it looks at the four neighbours. The character's own tile
// comes back when nothing is better, so callers must expect a retreat that goes nowhere.
TilePoint CCharacter::getRetreatTile(const CCharacter& enemy, std::int32_t steps)
{
    const TilePoint own = getGridPos2D();
    if (mRetreatDir != -1)
    {
        const TilePoint step = CPathfinder2::getDirectionTile(mRetreatDir);
        const TilePoint tile{own.x + steps * step.x, own.y + steps * step.y};
        if (passableOnMap(tile.x, tile.y, getFloor()))
            return tile;
    }
    // This fallback does not use steps: its answer is at most one tile away.
    const TilePoint from = enemy.getGridPos2D();
    bool found = false;
    TilePoint best = own;
    for (std::int32_t dx = -1; dx <= 1; ++dx)
        for (std::int32_t dy = -1; dy <= 1; ++dy)
        {
            // Skips the centre (both offsets zero) and the diagonals (neither zero), leaving the
            // four straight neighbours.
            if ((dx == 0) == (dy == 0))
                continue;
            const TilePoint tile{own.x + dx, own.y + dy};
            if (!passableOnMap(tile.x, tile.y, getFloor()))
                continue;
            // Only a strictly larger distance replaces the best, so the first tile wins a tie.
            // From (5,5) with the enemy at (5,4), the free tiles (4,5), (5,6) and (6,5) are all 2
            // away, and (4,5) is taken.
            if (!found || manhattan(tile, from) > manhattan(best, from))
                best = tile;
            found = true;
        }
    return found && manhattan(best, from) > manhattan(own, from) ? best : own;
}

// Plans with meleeApproach or rangedApproach, or as a spear step back, then starts the move. True
// means the character stands where it wants to attack from; false means it has started walking,
// waits for a reaction or found no way.
bool CCharacter::combatMove()
{
    static constexpr const char* Origin = "CCharacter::combatMove";
    if (mCombatState.reactionPending)
        return false;
    // Set below when a spear fighter steps back. While it stays set, later calls answer true at
    // once and plan no second move.
    if (mSteppedBack)
        return true;
    CCharacter* target = getCombatTarget();
    CInvItem* weapon = getCreatureType() == 9 ? getActiveWeapon(true) : getFightingWeapon();
    if (!target || !weapon)
        return false;
    std::vector<TilePoint> result;
    // The planners answer through result, a path to walk, or destination, a single tile. (-1,-1)
    // marks a destination nobody has set.
    TilePoint destination{-1, -1};
    const TilePoint own = getGridPos2D();
    const TilePos& targetTile = target->getGridPos();
    const std::int32_t attack = movementAttack(*weapon);
    const std::int32_t attackCost = weapon->getAttackApCost(attack, true);
    // Includes the elevation bonus for the target's floor. The widened search and the ambush test
    // use this value.
    const std::int32_t range = weapon->getAttackRange(attack) + getElevationBonus(targetTile.floor);
    const std::int32_t factor = getMoveCostFactor();
    CPathfinder2* finder = CPathfinder2::get();
    const CGC* controller = CGC::get();
    const bool combatCosts = controller && controller->mInCombat;

    // Stays 0 against an unarmed target or one without an active weapon, so the ambush test's
    // range comparison then passes easily.
    std::int32_t enemyReach = 0;
    if (!mTargetUnarmed)
    {
        std::int32_t slot = -1;
        if (const CInvItem* theirs = target->getActiveWeapon(false, &slot))
        {
            enemyReach = theirs->getAttackRange(mCurrentAttackIndex);
            // A net counts as reach 1 unless the other of slots 6 and 7 holds a valid weapon that
            // is no net; then that weapon's reach counts. With the net in slot 7, slot 6 is looked
            // at.
            if (theirs->getInfo() && (theirs->getInfo()->flags & ItemFlag::Net))
            {
                enemyReach = 1;
                const std::size_t other = slot == 7 ? 6 : 7;
                const ItemList& equipment = target->getEquipment();
                if (other < equipment.size() && equipment[other].isValid() && equipment[other].isWeapon() &&
                    !(equipment[other].getInfo() && (equipment[other].getInfo()->flags & ItemFlag::Net)))
                    enemyReach = equipment[other].getAttackRange(mCurrentAttackIndex);
            }
        }
    }

    if (weapon->isWeaponMelee())
    {
        // One tile costs two points times the move factor.
        const std::int32_t stepCost = 2 * factor;
        const TilePoint oneBack = getRetreatTile(*target, 1);
        const bool reachesFromBack =
            reachesWithWeaponDist(targetTile, {oneBack.x, oneBack.y, getFloor()}, attack, weapon);
        if (canKeepSpearDistance() && reachesWithWeapon(targetTile, attack, weapon))
        {
            TilePoint back = oneBack;
            std::int32_t cost = stepCost;
            // If the weapon still reaches from one tile back, the fighter retreats two tiles for
            // twice the cost.
            if (reachesFromBack)
            {
                back = getRetreatTile(*target, 2);
                cost *= 2;
            }
            // Steps back only when the points pay for the step but not for another attack after
            // it. With a step cost of 2 and an attack cost of 4, 5 points step back (3 are left),
            // while 6 points stay, since 4 still pay for an attack.
            if (getAP() >= cost && getAP() - cost < attackCost)
            {
                mSteppedBack = true;
                destination = back;
            }
        }
        if (!mSteppedBack && finder)
        {
            std::vector<TilePoint> path;
            PathSearchRequest request(path, combatCosts);
            std::int32_t answer = finder->FindPathToClosestWeaponPos(*this, getGridPos(), *target, request);
            if (answer == CPathfinder2::NoPath || answer == CPathfinder2::LimitReached)
            {
                answer = CPathfinder2::NoPath;
                // Widening is tried only for a target farther off than a full turn's points can
                // walk: 10 points at 2 a tile make 5, so distance 6 qualifies and 5 does not. The
                // zero test guards the division.
                if (stepCost > 0 && getMaxAP() / stepCost < mTargetDistance)
                    for (std::int32_t extra = 1; extra <= 3; ++extra)
                    {
                        // All attempts share one vector, so it is emptied before each. The
                        // smallest widening that succeeds wins; if all three fail, the answer
                        // stays NoPath and neither output is set.
                        path.clear();
                        PathSearchRequest wider(path, combatCosts);
                        const std::int32_t widerAnswer = finder->FindPathToClosestReachPos(
                            *this, getGridPos(), *target, range + extra, weapon, attack, wider);
                        if (widerAnswer == CPathfinder2::SameTile || widerAnswer == CPathfinder2::Found)
                        {
                            answer = widerAnswer;
                            break;
                        }
                    }
            }
            else if (answer != CPathfinder2::Found && answer != CPathfinder2::SameTile)
            {
                CIO::warning("%s - this pathfinding solution doesn't fit here: %d", Origin, answer);
                // An unexpected answer is treated as found, and meleeApproach gets whatever the
                // path holds.
                answer = CPathfinder2::Found;
            }
            if (answer == CPathfinder2::SameTile)
                destination = own;
            else if (answer == CPathfinder2::Found)
                meleeApproach(path, *target, attackCost, range, enemyReach, reachesFromBack, result,
                              destination);
        }
    }
    else
        rangedApproach(*target, *weapon, attack, attackCost, result, destination);

    // The old path can go, because result holds its own copy even when rangedApproach took it from
    // mMovePath.
    mMovePath.clear();
    // A path takes precedence over a destination. The attack has to wait for a later call, after
    // the walk.
    if (!result.empty())
    {
        (void)MoveByPath(result);
        return false;
    }
    // Neither output was set. Besides a failed search, this covers a melee path cut to nothing and
    // a ranged fighter without points for a single tile.
    if (destination == TilePoint{-1, -1})
    {
        markUnreachable(mUnreachableTargets, target->getID());
        return false;
    }
    // Already in place, so the attack can follow at once. A different tile here is the spear's
    // step back.
    if (destination == own)
        return true;
    (void)MoveTo(TilePos{destination.x, destination.y, getFloor()});
    return false;
}

// Chooses between three plans: the whole path when the points also cover the attack, the path cut
// to this turn's points, or an ambush on a waiting tile. The ambush lets a melee target spend its
// points on closing the distance.
void CCharacter::meleeApproach(const std::vector<TilePoint>& path, CCharacter& target,
                               std::int32_t attackCost, std::int32_t range, std::int32_t enemyReach,
                               bool reachesFromBack, std::vector<TilePoint>& result, TilePoint& destination)
{
    const TilePoint own = getGridPos2D();
    const TilePoint targetAt = target.getGridPos2D();
    const std::int32_t factor = getMoveCostFactor();
    const std::int32_t stepCost = 2 * factor;
    const std::int32_t pathCost = CPathfinder::getPathCost(own, path, factor);
    // Points held back for the spear's retreat after the attack: two steps when one tile back
    // still reaches the target, matching the cost combatMove charges.
    const std::int32_t reserve = canKeepSpearDistance() ? (reachesFromBack ? 2 * stepCost : stepCost) : 0;
    // With a path of 6, a reserve of 2 and an attack of 4, 12 points walk all the way, while 11 go
    // on to the choices below.
    if (getAP() >= pathCost + reserve + attackCost)
    {
        result = path;
        return;
    }
    const CPartySystem* parties = CPartySystem::get();
    const bool partyFights =
        hasParty() && getPartyRole() != 1 && parties && parties->partyFightersFight(getPartyID());
    // Waiting needs an armed, melee-only target, a range no shorter than the target's, creature
    // type 0 and no party whose fighters are already fighting.
    const bool ambush =
        !mTargetUnarmed && mTargetMeleeOnly && !partyFights && range >= enemyReach && getCreatureType() == 0;
    std::vector<TilePoint> cut = path;
    truncatePathByAP(cut);
    // A detour can end this turn farther from the target than it began. The fighter then walks on
    // instead of waiting, or it might never get round the obstacle.
    const bool leadsAway = !cut.empty() && manhattan(cut.back(), targetAt) > manhattan(own, targetAt);
    if (!ambush || leadsAway)
    {
        result = cut;
        return;
    }
    // The waiting tile: walked back from the attack position, the farthest
    // tile from which next turn's full points still reach it and attack.
    const std::int32_t keptAP = getAP();
    const TilePos keptTile = getGridPos();
    // Reversed, with the own tile added, because path does not contain its start. From (0,0) along
    // (1,0), (2,0), (3,0), the attack position is (3,0) and back keeps (2,0), (1,0), (0,0). With 8
    // full points, an attack of 4 and 2 a tile, 4 points reach back two tiles, so the waiting tile
    // is (1,0).
    std::vector<TilePoint> back(path.rbegin(), path.rend());
    back.push_back(own);
    const TilePoint attackPosition = back.front();
    // The character is placed on the attack position and given next turn's points only so that
    // truncatePathByAP measures from there. Tile and points must both be restored before any
    // return, or the fighter would really have moved.
    setGridPosRaw({attackPosition.x, attackPosition.y, keptTile.floor});
    back.erase(back.begin());
    setAP(getMaxAP() - reserve - attackCost);
    truncatePathByAP(back);
    setAP(keptAP);
    setGridPosRaw(keptTile);
    // Nothing is left when next turn's points would not pay for a single step besides the attack;
    // only the attack position itself will do then.
    const TilePoint waiting = back.empty() ? attackPosition : back.back();
    // The fighter already stands nearer than the waiting tile, so falling back to wait would lose
    // ground and it takes the path.
    if (manhattan(own, targetAt) < manhattan(waiting, targetAt))
        result = path;
    else if (waiting == own)
        destination = own;
    else
    {
        // The walk ends on the waiting tile, as far as this turn's points go:
        // short of it, next turn reckons the same and waits again, and a
        // target that never comes (a plant, another waiting fighter) would
        // never be fought.
        const auto stop = std::find(path.begin(), path.end(), waiting);
        // The waiting tile is included, hence the + 1; a tile missing from the path leaves the
        // path whole.
        result.assign(path.begin(), stop == path.end() ? path.end() : stop + 1);
        truncatePathByAP(result);
        if (result.empty())
            destination = own;
    }
    // Reached only by the ambush plan: a fighter that waits where it stands gives up its turn.
    // combatMove still answers true for it.
    if ((!result.empty() && result.back() == own) || destination == own)
        mCombatState.lostTurn = true;
}

// Stays put when the present tile is good enough, otherwise scores the tiles within walking reach
// and takes the best one that passes the stricter reach test and has a path. Leaving both outputs
// unset makes combatMove mark the target unreachable.
void CCharacter::rangedApproach(CCharacter& target, CInvItem& weapon, std::int32_t attack,
                                std::int32_t attackCost, std::vector<TilePoint>& result,
                                TilePoint& destination)
{
    static constexpr const char* Origin = "CCharacter::combatMove";
    const TilePoint own = getGridPos2D();
    const TilePos& targetTile = target.getGridPos();
    const TilePoint targetAt = flat(targetTile);
    const CGC* controller = CGC::get();
    const CombatProfile* profile =
        controller ? controller->getCombatProfile(getCombatProfile(), true) : nullptr;
    if (!profile)
        CIO::warning("%s - character has wrong combat profile. Can't find the %s profile.", Origin,
                     getCombatProfile().c_str());
    // Without a profile the warning is followed by a distance of 2, so the fighter still acts.
    const std::int32_t wanted = profile ? profile->minRangedDistance : 2;
    // A fighter that cannot or will not move keeps its tile without any test of reach or chance.
    if (isImmobilized() || mCornered)
    {
        destination = own;
        return;
    }
    const auto chanceFrom = [&](const TilePoint& tile)
    {
        std::int32_t chance = 0;
        bool dodge = false;
        getChanceToHit(this, &target, attack, chance, dodge, tile.x, tile.y, &weapon);
        return chance;
    };
    // All three must hold to stay: the target in reach, the wanted distance kept and a chance of
    // at least 35. The chance is reckoned last, once the other two have passed.
    if (reachesWithWeaponDistCol(&target, getGridPos(), attack, &weapon) &&
        manhattan(own, targetAt) >= wanted && chanceFrom(own) >= 35)
    {
        destination = own;
        return;
    }
    // At least 1, since the next line divides by it. With 9 points and a factor of 1, 9 / 2 / 1
    // gives 4 tiles.
    const std::int32_t factor = std::max(1, getMoveCostFactor());
    const std::int32_t walkable = (getAP() / 2) / factor;
    if (walkable == 0 || !gGameMap)
        return;
    const std::int32_t attackBudget = (getAP() - attackCost) / 2;
    const bool meleeFighter = getBestWeaponSkill() < 5;
    std::map<std::int32_t, std::int32_t> chanceByDistance;
    std::vector<FiringTile> candidates;
    const std::int32_t floor = getFloor();
    // Scans the square around the fighter, clipped to the map; the walk test inside trims it to
    // the tiles within straight steps.
    for (std::int32_t x = std::max(0, own.x - walkable);
         x <= std::min(gGameMap->getWidth() - 1, own.x + walkable); ++x)
        for (std::int32_t y = std::max(0, own.y - walkable);
             y <= std::min(gGameMap->getHeight() - 1, own.y + walkable); ++y)
        {
            const TilePoint tile{x, y};
            const std::int32_t walk = manhattan(own, tile);
            if (walk > walkable)
                continue;
            // The own tile skips the passability test, because the fighter itself stands on it.
            if (!(tile == own) && !passableOnMap(x, y, floor))
                continue;
            if (!reachesWithWeaponDist(targetTile, {x, y, floor}, attack, &weapon))
                continue;
            const std::int32_t distance = manhattan(tile, targetAt);
            // Tiles at one distance share the first one's chance.
            const auto cached = chanceByDistance.find(distance);
            const std::int32_t chance = cached != chanceByDistance.end()
                                            ? cached->second
                                            : (chanceByDistance[distance] = chanceFrom(tile));
            const bool attackThisTurn = walk <= attackBudget;
            // The profile's distance is waived for a character whose best weapon skill is below 5:
            // any tile but the target's own will do.
            const bool keepsDistance = distance >= wanted || (meleeFighter && distance >= 1);
            bool threatened = false;
            // A tile is threatened when a living enemy with a melee weapon could strike it from
            // where that enemy stands now.
            for (const EnemyEntry& entry : mEnemyList)
            {
                CCharacter* enemy = findCharacter(entry.charId, Alive);
                CInvItem* theirs = enemy && enemy->isAlive() ? enemy->getFightingWeapon() : nullptr;
                if (theirs && theirs->isWeaponMelee() &&
                    enemy->reachesWithWeaponDist({x, y, floor}, enemy->getGridPos(),
                                                 theirs->getFirstAllowedAttack(), theirs))
                {
                    threatened = true;
                    break;
                }
            }
            const bool facesRetreat =
                tile == own || CPathfinder::getRelativeDirectionNonAdjacent(own, tile, false) == mRetreatDir;
            // The threat penalty outweighs both bonuses together. A chance of 60 after 2 steps
            // adds 60 / 3 = 20, so a tile with both bonuses scores 1520, or -80 when threatened.
            // The retreat direction merely settles near ties.
            float score = (keepsDistance ? 1000.0f : 0.0f) + (attackThisTurn ? 500.0f : 0.0f) -
                          (threatened ? 1600.0f : 0.0f) +
                          float(chance) / float(std::clamp(walk + 1, 1, 100)) + (facesRetreat ? 0.1f : 0.0f);
            candidates.push_back({x, y, score});
        }
    // Stable, so equal scores keep the scan order: lower x first, then lower y.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const FiringTile& a, const FiringTile& b) { return a.score > b.score; });
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
        return;
    for (const FiringTile& candidate : candidates)
    {
        // The stricter reach test and the path search are left until after sorting, so they run
        // only down to the first tile that works.
        if (!reachesWithWeaponDistCol(&target, {candidate.x, candidate.y, floor}, attack, &weapon))
            continue;
        const std::int32_t answer =
            finder->FindPath(*this, {candidate.x, candidate.y, floor}, false, MoveOptions());
        if (answer == CPathfinder2::Found)
        {
            // FindPath leaves its path in mMovePath, which combatMove clears before walking, so it
            // is copied here.
            result = mMovePath;
            return;
        }
        if (answer == CPathfinder2::SameTile)
        {
            destination = {candidate.x, candidate.y};
            return;
        }
    }
    // No scanned tile worked, so the search looks for an attack position without the walking limit
    // of the scan.
    std::vector<TilePoint> path;
    PathSearchRequest request(path, controller && controller->mInCombat);
    MoveOptions options;
    options.first = weapon.getAttackRange(attack);
    options.targetChar = &target;
    const std::int32_t answer = finder->FindPathToClosestAttackPos(*this, targetTile, request, options);
    if (answer == CPathfinder2::SameTile)
        destination = own;
    else if (answer == CPathfinder2::Found)
        result = path;
}

// Moves by a teleport command instead of a walk, so it needs a landing tile and no path. True
// means the worm can attack from where it is; false covers a pending reaction, a missing target, a
// sent command and a target marked unreachable.
bool CCharacter::combatWormMove()
{
    static constexpr const char* Origin = "CCharacter::combatWormMove";
    if (mCombatState.reactionPending)
        return false;
    CCharacter* target = getCombatTarget();
    if (!target)
        return false;
    if (reachesWithWeaponDistCol(target, getGridPos(), -1))
        return true;
    CInvItem* weapon = getFightingWeapon();
    if (!weapon || !gGameMap)
    {
        markUnreachable(mUnreachableTargets, target->getID());
        return false;
    }
    const std::int32_t attack = movementAttack(*weapon);
    // Compared directly with tile distance: 10 full points less an attack of 4 allow tiles up to 6
    // steps away.
    const std::int32_t budget = getMaxAP() - weapon->getAttackApCost(attack, true);
    const std::int32_t range = weapon->getAttackRange(attack);
    const TilePoint own = getGridPos2D();
    const std::int32_t floor = getFloor();
    const TilePos& targetTile = target->getGridPos();

    // The worm's own tile must not hide the tiles next to it.
    const CGameMap::Occupant kept = gGameMap->getOccupant(own.x, own.y, floor);
    gGameMap->clearOccupant(own.x, own.y, floor);
    const std::vector<TilePoint> connected = gGameMap->findConnectedFreeTiles(targetTile, 12);
    // Put back right after the search, before any test or return below, so the map does not go on
    // showing the worm's tile as empty.
    gGameMap->setOccupant(own.x, own.y, floor, kept);

    struct Ranked
    {
        TilePoint tile;
        std::int32_t rank = 0;
    };
    // Highest rank first. Rank is the distance from the worm, so far tiles come before near ones.
    const auto byRank = [](const Ranked& a, const Ranked& b) { return a.rank > b.rank; };
    std::vector<Ranked> ranked;
    for (const TilePoint& tile : connected)
    {
        if (!passableOnMap(tile.x, tile.y, floor) || manhattan(own, tile) > budget)
            continue;
        std::int32_t rank = manhattan(own, tile);
        // A tile behind the target and within range gains 10: at distance 4 it ranks 14 and beats
        // a tile in front at distance 9.
        if (target->isTileBehind({tile.x, tile.y, floor}) && manhattan(tile, flat(targetTile)) <= range)
            rank += 10;
        ranked.push_back({tile, rank});
    }
    bool chosen = false;
    TilePoint choice = own;
    if (!ranked.empty())
    {
        std::stable_sort(ranked.begin(), ranked.end(), byRank);
        // The first tile that passes the reach test wins. If none does, nothing is chosen and the
        // target is marked unreachable.
        for (const Ranked& entry : ranked)
            if (reachesWithWeaponDistCol(target, {entry.tile.x, entry.tile.y, floor}, attack, weapon))
            {
                choice = entry.tile;
                chosen = true;
                break;
            }
    }
    else
    {
        std::vector<Ranked> inBetween;
        // Scans between the two positions without the highest column and row: from (2,3) to (5,5),
        // x runs from 2 to 4 and y from 3 to 4. Connected tiles are skipped because the loop above
        // turned every one of them down.
        for (std::int32_t x = std::min(own.x, targetTile.x); x < std::max(own.x, targetTile.x); ++x)
            for (std::int32_t y = std::min(own.y, targetTile.y); y < std::max(own.y, targetTile.y); ++y)
            {
                const TilePoint tile{x, y};
                if (!passableOnMap(x, y, floor) || manhattan(own, tile) > budget ||
                    std::find(connected.begin(), connected.end(), tile) != connected.end())
                    continue;
                inBetween.push_back({tile, manhattan(own, tile)});
            }
        if (inBetween.empty())
            CIO::warning("%s - can't find tile to go.", Origin);
        else
        {
            std::stable_sort(inBetween.begin(), inBetween.end(), byRank);
            // The farthest tile within budget, taken without a reach test: this move brings the
            // worm closer rather than into attack position.
            choice = inBetween.front().tile;
            chosen = true;
        }
    }
    if (!chosen)
    {
        markUnreachable(mUnreachableTargets, target->getID());
        return false;
    }
    if (choice == own)
        return true;
    // The command carries the target, the distance, the landing tile and floor, and the two
    // animation names. The worm has not arrived when this returns, hence the false.
    unitCmd burrow(unitCmd::CodeTeleportAnimated, unitCmd::CategoryOther);
    burrow.setParam(14, target->getID());
    burrow.setParam(31, manhattan(own, choice));
    burrow.setParam(10, choice.x);
    burrow.setParam(11, choice.y);
    burrow.setParam(12, floor);
    burrow.setParamS(22, "anim_walk_start");
    burrow.setParamS(3, "anim_walk_end");
    addCmd(burrow);
    return false;
}

// Searches twice: first through everybody, to learn how far the straight way is open, then for a
// real path to the last usable tile. It returns without moving when any stage fails.
void CCharacter::combatApproachDirect()
{
    CCharacter* target = getCombatTarget();
    // Both must share a floor, because the search below takes a single one.
    if (mCombatState.reactionPending || mSteppedBack || !target || target->getFloor() != getFloor())
        return;
    CInvItem* weapon = getFightingWeapon();
    if (!weapon || !gGameMap)
        return;
    if (weapon->isWeaponMelee() && reachesWithWeapon(target->getGridPos(), -1, weapon))
        return;
    // A ranged fighter closer than 3 tiles comes no nearer.
    if (!weapon->isWeaponMelee() && getTileDistToChar(*target) < 3)
        return;
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
        return;
    const CGC* controller = CGC::get();
    const bool combatCosts = controller && controller->mInCombat;
    std::vector<TilePoint> path;
    // Straight at the target as if nobody stood in the way, then up to the
    // first tile somebody holds.
    gGameMap->setPassabilityTestingMode(1);
    PathSearchRequest request(path, combatCosts);
    const std::int32_t answer = finder->search(getGridPos2D(), target->getGridPos2D(), getFloor(), request);
    // Reset before the answer is looked at, so that an early return cannot leave the map in the
    // mode that ignores occupants.
    gGameMap->setPassabilityTestingMode(0);
    if (answer != CPathfinder2::Found)
        return;
    MapTile blocked;
    // Goes on only when the crop succeeds and at least two tiles remain, so that the path still
    // has a last tile after pop_back.
    if (!gGameMap->cropPathToFirstUnpassableTile(&path, &blocked, getFloor()) || path.size() <= 1)
        return;
    path.pop_back();
    const TilePoint goal = path.back();
    std::vector<TilePoint> again;
    PathSearchRequest second(again, combatCosts);
    // Searched again in the normal mode, since the first path was found with occupants ignored.
    if (finder->search(getGridPos2D(), goal, getFloor(), second) != CPathfinder2::Found)
        return;
    // Cut to this turn's points, which may leave nothing; then the character stays where it is.
    truncatePathByAP(again);
    if (!again.empty())
        (void)MoveByPath(again);
}
