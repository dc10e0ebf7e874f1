// The general combat tactics: one decision per step (target, potion,
// weapon and shield, a way to the enemy, the move into position or the
// attack), and the target and retreat facts every variant reads first.
#include "qv/combat/combatTactics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/combat/combatKitReach.h"
#include "qv/combat/combatTurn.h"
#include "qv/fullMapPath.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/pathfinder2.h"

namespace
{
// Base price of a door or a teleporter jump. The teleporter case of followFirstChunk multiplies it
// by the move cost factor, while a door costs it flat.
constexpr std::int32_t kDoorAp = 4;
constexpr std::int32_t kEquipAp = 4;

// Without a map nothing is passable. The grid test comes first, so passability is only asked for
// coordinates on the map; the run scans below step past the edge and rely on that.
bool passableForTactics(std::int32_t x, std::int32_t y, std::int32_t floor)
{
    return gGameMap && gGameMap->isOnGrid(x, y, floor) && gGameMap->getPassability(x, y, floor);
}

// Counts steps along the axes, with no diagonals: (2,3) to (5,1) gives 3 + 2 = 5.
std::int32_t tilesApart(const TilePoint& a, const TilePoint& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

/// The direction code of a step offset, -1 for none.
std::int32_t codeOfStep(std::int32_t dx, std::int32_t dy)
{
    // Searches the pathfinder's own direction table, so the codes agree with those
    // combatFindRetreatDir stores its free runs under.
    for (std::int32_t code = 0; code < 8; ++code)
    {
        const TilePoint step = CPathfinder2::getDirectionTile(code);
        if (step.x == dx && step.y == dy)
            return code;
    }
    return -1;
}

/// The active slot's item when it is a weapon, else the first weapon of the
/// slots 6 to 9.
CInvItem* weaponToFightWith(CCharacter& character)
{
    ItemList& equipment = character.getEquipment();
    // A negative slot becomes a huge unsigned value here and so fails the size test below, which
    // leads to the search of slots 6 to 9.
    const std::size_t active = std::size_t(character.getActiveWeaponSlot());
    if (active < equipment.size() && equipment[active].isValid() &&
        equipment[active].getType() == ItemType::Weapon)
        return &equipment[active];
    for (std::size_t slot = 6; slot <= 9 && slot < equipment.size(); ++slot)
        if (equipment[slot].isValid() && equipment[slot].getType() == ItemType::Weapon)
            return &equipment[slot];
    return nullptr;
}

/// The phrase a character without any weapon says as it gives up.
String noWeaponPhrase()
{
    return CCharacter::tuningTextOnce("$phrase_no_weapon");
}
} // namespace

// ---- Shared steps -------------------------------------------------------------------

namespace combatKit
{
// Walks the line tile by tile from the shooter and returns the first living character that is
// neither of the two nor an enemy of the shooter. Every tile is looked up on the shooter's floor.
// Without a map, or with both on one tile, the answer is null.
const CCharacter* friendOnLineOfFire(const CCharacter& shooter, const CCharacter& target, bool beyond)
{
    if (!gGameMap)
        return nullptr;
    const TilePos from = shooter.getGridPos();
    const TilePos to = target.getGridPos();
    const std::int32_t dx = to.x - from.x;
    const std::int32_t dy = to.y - from.y;
    // The longer axis sets the step count, so each step advances exactly one tile on it. The
    // default last step, steps - 1, leaves out the target's tile.
    const std::int32_t steps = std::max(std::abs(dx), std::abs(dy));
    // Past the target the line runs on to the first tile without floor
    // (a wall) or the map's edge, which no walk of the line outlasts.
    const std::int64_t last =
        beyond ? std::int64_t(steps) * (gGameMap->getWidth() + gGameMap->getHeight() + 1) : steps - 1;
    for (std::int64_t i = 1; i <= last && steps > 0; ++i)
    {
        // The shorter axis is rounded, halves away from zero. For dx 4 and dy 2 there are 4 steps,
        // and the tiles between are offset by (1,1), (2,1) and (3,2).
        const std::int32_t x = from.x + std::int32_t(std::llround(double(dx) * double(i) / steps));
        const std::int32_t y = from.y + std::int32_t(std::llround(double(dy) * double(i) / steps));
        if (!gGameMap->isOnGrid(x, y, from.floor))
            break;
        // Tiles without floor end the walk only past the target; between the two they are stepped
        // over and the search goes on.
        if (i > steps && !gGameMap->isTilePassable(TilePoint{x, y}, from.floor))
            break;
        const TilePos tile{x, y, from.floor};
        if (!gGameMap->isTileOccupied(tile) || gGameMap->getTileOccupantType(x, y, from.floor) != 2)
            continue;
        const auto* standing = dynamic_cast<const CCharacter*>(
            findCharacter(gGameMap->getTileOccupantId(x, y, from.floor), CCharacterCommon::Alive));
        // The target has to be left out explicitly because with beyond set the walk crosses its
        // tile at i == steps.
        if (standing && standing != &shooter && standing != &target && !shooter.combatIsEnemy(standing))
            return standing;
    }
    return nullptr;
}
} // namespace combatKit

namespace
{
/// Whether someone the shooter is no enemy of stands on a tile between it
/// and the target, on their floor: the shot would pass through them.
bool friendInLineOfFire(const CCharacter& shooter, const CCharacter& target)
{
    return combatKit::friendOnLineOfFire(shooter, target, false) != nullptr;
}
} // namespace

namespace combatTactics
{
// An order is either an attack on the chosen target or, without one, on a tile. What is in reach
// is attacked at once; what is not is dropped. The result says only that the character is the
// controlled one, not that a blow was struck.
bool carryOutPlayerOrder(CCharacter& character)
{
    if (!character.isControlled())
        return false;
    bool attacked = false;
    if (CCharacter* target = character.getCombatTarget())
    {
        if (character.reachesWithWeaponDistCol(target, character.getGridPos(), -1))
        {
            character.combatAttack(attacked);
            return true;
        }
    }
    else
    {
        const TilePos tile = character.mTargetTile;
        // All three coordinates at -1 mean that no tile was ordered, so the character does nothing
        // and there is no order to clear.
        if (tile.x == -1 && tile.y == -1 && tile.floor == -1)
            return true;
        CCharacter* standing = nullptr;
        if (gGameMap && gGameMap->isOnGrid(tile.x, tile.y, tile.floor) && gGameMap->isTileOccupied(tile) &&
            gGameMap->getTileOccupantType(tile.x, tile.y, tile.floor) == 2)
        {
            const std::int32_t id = gGameMap->getTileOccupantId(tile.x, tile.y, tile.floor);
            standing = findCharacter(id, CCharacterCommon::Alive);
        }
        // An empty tile may be attacked as well: standing is then null and the reach is tested for
        // the tile alone.
        if (character.reachesWithWeaponDistColExChar(tile, standing, -1))
        {
            character.combatAttack(attacked);
            return true;
        }
    }
    // Reached only when the ordered target or tile is out of reach.
    character.clearCombatTarget();
    return true;
}

bool chooseTarget(CCharacter& character)
{
    CombatState& state = character.getCombatState();
    if (state.lostTurn)
        return false;
    const CCharacter* kept = character.getCombatTarget();
    // rejectTarget clears mTargetChosen, which is what makes the next pass get beyond this test
    // although the old target may still be alive.
    if (character.mTargetChosen && kept && kept->isAlive())
        return true;
    character.combatUpdateEnemies(false);
    character.combatSetEnemyPriorities(false);
    if (!character.combatChooseTarget() || !character.getCombatTarget())
    {
        if (character.mEnemyList.empty())
            if (CGC* controller = CGC::get())
                controller->removeFromCombat(character);
        state.lostTurn = true;
        return false;
    }
    character.mTargetChosen = true;
    // The weapon was picked with the former target in mind, so a new target makes
    // combatThinkTactics choose again. The armor choice is left as it is.
    character.mActionWeaponSelected = false;
    return true;
}

bool rejectTarget(CCharacter& character)
{
    character.mTargetChosen = false;
    const CCharacter* target = character.getCombatTarget();
    if (!target)
    {
        character.getCombatState().lostTurn = true;
        return false;
    }
    std::vector<std::int32_t>& unreachable = character.mUnreachableTargets;
    // Each id is entered once, however often the target is rejected.
    if (std::find(unreachable.begin(), unreachable.end(), target->getID()) == unreachable.end())
        unreachable.push_back(target->getID());
    // A target taken although known unreachable is the choice's last
    // resort: choosing again would only give it back.
    if (character.mApproachDirect)
    {
        character.getCombatState().lostTurn = true;
        return false;
    }
    return true;
}

// Only the first chunk is acted on, because fightWith computes the route afresh at each decision.
// Each chunk's index is checked against its own list before use, and a bad index counts as a
// failure.
bool followFirstChunk(CCharacter& character, const FullMapPath& route, const char* origin)
{
    const FullMapPath::PathChunkRef& first = route.chunks.front();
    switch (first.type)
    {
    case FullMapPath::Straight:
    {
        if (std::size_t(first.index) >= route.straightChunks.size() ||
            route.straightChunks[std::size_t(first.index)].tiles.empty())
            return false;
        // The walk goes to the chunk's last tile on the character's present floor. Success is
        // judged by whether a move path came about, not by what MoveTo returns.
        const TilePoint last = route.straightChunks[std::size_t(first.index)].tiles.back();
        (void)character.MoveTo(TilePos{last.x, last.y, character.getFloor()});
        return !character.getMovePath().empty();
    }
    case FullMapPath::Door:
    {
        // Too few action points fail before the door is looked up, so that case gives no warning.
        if (character.getAP() < kDoorAp || std::size_t(first.index) >= route.doorChunks.size())
            return false;
        const std::int32_t doorId = route.doorChunks[std::size_t(first.index)];
        MapDoor* door = MapDoor::findByPersistentId(doorId);
        if (!door)
        {
            CIO::warning("%s - can't find a door %d.", origin, doorId);
            return false;
        }
        if (door->tilesFree())
            door->open();
        character.spendAP(kDoorAp);
        return true;
    }
    case FullMapPath::Teleport:
    {
        // With a move cost factor of 2 the jump costs 4 * 2 = 8 AP. The points are checked before
        // the jump and taken after it.
        const std::int32_t cost = kDoorAp * character.getMoveCostFactor();
        if (character.getAP() < cost || std::size_t(first.index) >= route.teleportChunks.size())
            return false;
        const FullMapPath::TeleportChunk& chunk = route.teleportChunks[std::size_t(first.index)];
        MapTeleporter* teleporter = MapTeleporter::findByPersistentId(chunk.teleporterId);
        if (!teleporter)
        {
            CIO::warning("%s - can't find a teleporter %d.", origin, chunk.teleporterId);
            return false;
        }
        (void)teleporter->teleportCharacter(character, chunk.exit);
        character.spendAP(cost);
        return true;
    }
    default:
        CIO::warning("%s - unknown path chunk type.", origin);
        return false;
    }
}

void runAway(CCharacter& character)
{
    Con::printLine("-> !!!RUN AWAY!!! <-");
    character.endActions();
}
} // namespace combatTactics

// ---- The target and retreat facts -----------------------------------------------------

void CCharacter::combatAnalyzeTarget()
{
    // Without a target the facts of the last analysis stay in place, so they only mean something
    // while a target is set.
    CCharacter* target = getCombatTarget();
    if (!target)
        return;
    const ItemList& theirs = target->getEquipment();
    mTargetArmourDR = theirs.size() > 3 && theirs[3].isValid() ? theirs[3].getDamageReduction(true) : 0;
    mTargetHasShield = target->getShield() != nullptr;
    mTargetDistance = tilesApart(getGridPos2D(), target->getGridPos2D());
    mTargetUnarmed = target->getActiveWeapon(false) == nullptr;
    bool ranged = false;
    // Both hand slots are looked at, not just the active one, so a bow in the hand not in use
    // still makes the target a ranged one.
    for (const std::size_t hand : {std::size_t(6), std::size_t(7)})
    {
        if (hand >= theirs.size() || !theirs[hand].isValid() || !theirs[hand].isWeapon())
            continue;
        const CInvItem& item = theirs[hand];
        // A net is thrown, yet does not count as a ranged threat: an armed target whose only
        // thrown item is a net is noted as melee only.
        const bool net = item.getInfo() && (item.getInfo()->flags & ItemFlag::Net);
        ranged = ranged || ((item.isWeaponRanged() || item.isWeaponThrowing()) && !net);
    }
    // For an armed target exactly one of the two flags is set; for an unarmed one both are false,
    // even if a hand slot holds a ranged weapon.
    mTargetHasRanged = !mTargetUnarmed && ranged;
    mTargetMeleeOnly = !mTargetUnarmed && !ranged;
    mTargetApAtLeastMine = target->getMaxAP() >= getMaxAP();
}

// First measures the open run in all eight directions, then picks a step away from the target, and
// falls back on the best of the four even codes. The runs and mCornered are refreshed even without
// a target; the direction is then -1.
void CCharacter::combatFindRetreatDir()
{
    const TilePoint own = getGridPos2D();
    const std::int32_t floor = getFloor();
    for (std::int32_t code = 0; code < 8; ++code)
    {
        const TilePoint step = CPathfinder2::getDirectionTile(code);
        // Counts passable tiles in a row, 5 at most. From (10,10) with step (1,0) and a blocked
        // tile at (13,10), the run is 2.
        std::int32_t run = 0;
        while (run < 5 && passableForTactics(own.x + (run + 1) * step.x, own.y + (run + 1) * step.y, floor))
            ++run;
        setFreeSpace(code, run);
    }
    // Only the even codes count, so a character with nothing but odd directions open is still
    // cornered.
    mCornered = getFreeSpace(0) == 0 && getFreeSpace(2) == 0 && getFreeSpace(4) == 0 && getFreeSpace(6) == 0;
    mRetreatDir = -1;
    const CCharacter* target = getCombatTarget();
    if (!target)
        return;
    const TilePoint from = target->getGridPos2D();
    const float vx = float(own.x - from.x);
    const float vy = float(own.y - from.y);
    const float length = std::sqrt(vx * vx + vy * vy);
    // On the target's own tile there is no direction away; the guard avoids dividing by zero and
    // leaves the choice to the scores below.
    if (length > 0.0f)
    {
        // Rounds the unit vector away from the target to a neighbouring tile. Own (10,10) and
        // target (7,6) give (0.6, 0.8), hence (11,11), a diagonal. Target (9,5) gives about (0.2,
        // 0.98), hence (10,11), a straight step.
        const TilePoint away{std::int32_t(std::floor(float(own.x) + 0.5f + vx / length)),
                             std::int32_t(std::floor(float(own.y) + 0.5f + vy / length))};
        const std::int32_t dx = away.x - own.x;
        const std::int32_t dy = away.y - own.y;
        if (passableForTactics(away.x, away.y, floor) && (dx != 0 || dy != 0))
        {
            if (dx == 0 || dy == 0)
            {
                // A straight retreat needs two open tiles in a row; one open tile before a wall is
                // left to the scores.
                if (passableForTactics(own.x + 2 * dx, own.y + 2 * dy, floor))
                    mRetreatDir = codeOfStep(dx, dy);
            }
            else
            {
                // A diagonal is never stored as such but split into its two axis steps, each of
                // which needs two open tiles. The longer run wins: 3 along x and 5 along y choose
                // y. Equal runs with both open are drawn for, and if neither is open the direction
                // stays -1.
                const std::int32_t x = codeOfStep(dx, 0);
                const std::int32_t y = codeOfStep(0, dy);
                const bool xOpen = passableForTactics(own.x + dx, own.y, floor) &&
                                   passableForTactics(own.x + 2 * dx, own.y, floor);
                const bool yOpen = passableForTactics(own.x, own.y + dy, floor) &&
                                   passableForTactics(own.x, own.y + 2 * dy, floor);
                const std::int32_t xRun = getFreeSpace(x);
                const std::int32_t yRun = getFreeSpace(y);
                if (xOpen && xRun > yRun)
                    mRetreatDir = x;
                else if (yOpen && xRun < yRun)
                    mRetreatDir = y;
                else if (!xOpen)
                    mRetreatDir = yOpen ? y : -1;
                else if (!yOpen)
                    mRetreatDir = x;
                else
                    mRetreatDir = (CRandomSystem::draw() & 1) != 0 ? x : y;
            }
        }
    }
    if (mRetreatDir != -1)
        return;
    // No step straight away: the longest straight run, cut where it leads
    // toward the target, wins; equal ones are drawn for.
    float scores[4] = {};
    float best = 0.0f;
    const std::int32_t ownDistance = tilesApart(own, from);
    for (std::int32_t i = 0; i < 4; ++i)
    {
        const std::int32_t code = 2 * i;
        const TilePoint step = CPathfinder2::getDirectionTile(code);
        float score = float(getFreeSpace(code));
        // A run that leads nearer to the target counts a fifth: 5 open tiles toward it score 1, so
        // 2 open tiles elsewhere win with 2.
        if (tilesApart({own.x + step.x, own.y + step.y}, from) < ownDistance)
            score /= 5.0f;
        scores[i] = score;
        best = std::max(best, score);
    }
    std::vector<std::int32_t> candidates;
    // The exact float comparison holds because best is a copy of one of the scores. If all four
    // runs are 0 they all tie, so a direction is still drawn; mCornered tells that case apart.
    for (std::int32_t i = 0; i < 4; ++i)
        if (scores[i] == best)
            candidates.push_back(2 * i);
    const std::int32_t pick =
        candidates.size() >= 2 ? CRandomSystem::getRandInt(0, std::int32_t(candidates.size()) - 1) : 0;
    mRetreatDir = candidates.empty() ? -1 : candidates[std::size_t(pick)];
}

// ---- The general tactics -------------------------------------------------------------

namespace combatTactics
{
CInvItem* rearm(CCharacter& character)
{
    std::int32_t weaponSlot = -1;
    CInvItem* withShield = character.getActiveWeapon(true);
    CInvItem* weapon = character.getActiveWeapon(false, &weaponSlot);
    // The two lookups differ when the first, which admits shields, finds another item than the
    // second. weaponSlot is used only when a weapon was found.
    if (weapon && withShield != weapon)
        character.setActiveWeaponSlot(weaponSlot);
    return weapon;
}

void noteWeaponState(CCharacter& character, const CInvItem* weapon, bool unusable)
{
    if (character.mApproachDirect)
    {
        // Setting both flags makes combatThinkTactics skip its weapon and armor choice. Outside a
        // direct approach a usable weapon leaves the flags as they were.
        if (weapon)
            character.mActionWeaponSelected = character.mActionArmorSelected = true;
        else
            character.mActionWeaponSelected = false;
    }
    else if (!weapon || unusable)
        character.mActionWeaponSelected = false;
}

void payEquipment(CCharacter& character)
{
    // Clearing the flag makes the charge fall due once: a weapon and a shield changed in the same
    // decision cost 4 AP together, not 8.
    if (character.mEquipApPending)
    {
        character.spendAP(kEquipAp);
        character.mEquipApPending = false;
    }
}

Next fightWith(CCharacter& character, CInvItem* fighting, bool ok, const char* origin, bool specter)
{
    CombatState& state = character.getCombatState();
    if (!fighting)
        character.mActionWeaponSelected = false;
    // Nothing further happens until both choices stand. When they do not and ok is still true, the
    // turn is not given up, so a later step can go on choosing.
    if (!fighting || !character.mActionWeaponSelected || !character.mActionArmorSelected)
    {
        if (character.mActionWeaponNotAvailable)
        {
            runAway(character);
            const String phrase = specter ? String() : noWeaponPhrase();
            if (!phrase.isEmpty())
                character.sayLine(phrase.c_str());
        }
        if (!ok)
            state.lostTurn = true;
        return Next::Stop;
    }
    payEquipment(character);
    if (character.mApproachDirect)
    {
        character.combatApproachDirect();
        // No movement command queued means the approach got nowhere; without ending the turn the
        // next step would try the same again.
        if (!character.hasCmdOfCategory(unitCmd::CategoryMovement))
            state.lostTurn = true;
        return Next::Stop;
    }
    bool reloaded = true;
    character.reloadWeaponAI(reloaded, false);
    // From here a false ok does not stop the action in hand; it ends the turn once that action is
    // done.
    ok = ok && reloaded;

    CCharacter* target = character.getCombatTarget();
    FullMapPath& route = character.getFullMapPath();
    route.clear();
    if (CPathfinder2* finder = CPathfinder2::get(); finder && target)
    {
        const CGC* controller = CGC::get();
        route.inCombat = controller && controller->mInCombat;
        // The range asked for is capped at 3: a weapon reaching 7 seeks a position as if it
        // reached 3, one reaching 1 keeps 1.
        const std::int32_t range = std::min(3, fighting->getAttackRange(fighting->getFirstAllowedAttack()));
        (void)finder->FindFullPathToClosestAttackPos(character, *target, range, route, fighting);
    }
    // A lone straight chunk needs no door or teleporter and is left to combatMove, as is an empty
    // route. A straight chunk followed by others is walked here.
    if (!route.empty() && !(route.size() == 1 && route.chunks.front().type == FullMapPath::Straight))
    {
        if (!followFirstChunk(character, route, origin) || !ok)
            state.lostTurn = true;
        return Next::Stop;
    }
    // A pending reaction counts as being in position, and combatMove is then not called, so the
    // character does not walk first. Otherwise combatMove may queue a path or finish the turn
    // itself, hence the checks that follow.
    const bool inPosition = state.reactionPending || character.combatMove();
    if (state.lostTurn)
        return Next::Stop;
    if (inPosition)
    {
        character.mAttackModeSelected = character.combatSelectAttackMode();
        if (!character.mAttackModeSelected)
        {
            state.lostTurn = true;
            return Next::Stop;
        }
        // Being in position does not prove reach, so it is tested from the present tile before
        // anything is loaded or struck.
        if (!character.reachesWithWeaponDistCol(target, character.getGridPos(), -1))
            return rejectTarget(character) ? Next::ChooseAgain : Next::Stop;
        // A shot that would pass through a friend is not loosed: another
        // target is chosen, or the shooter moves.
        if (const CInvItem* shooting = character.getActiveWeapon(true);
            shooting && (shooting->isWeaponRanged() || shooting->isWeaponThrowing()) &&
            friendInLineOfFire(character, *target))
            return rejectTarget(character) ? Next::ChooseAgain : Next::Stop;
        // The bow is loaded for the shot once the shot is sure: loaded before
        // the target is found out of line, it was loaded again for every foe
        // tried in turn (an archer walled in by his own side loaded once per
        // foe and never shot). Whether a target is in line does not depend
        // on what is loaded.
        character.reloadWeaponAI(reloaded, true);
        // A bow the reload found nothing for shoots nothing: the attack would
        // report success without a blow, and every later step of the turn
        // would come back here, so the turn ends.
        if (const CInvItem* drawn = character.getActiveWeapon(true);
            drawn && combatItems::lacksAmmunition(*drawn, character.mCurrentAttackIndex))
        {
            state.lostTurn = true;
            return Next::Stop;
        }
        // The next decision chooses anew after a special weapon (a shield
        // for a specter, and any weapon for creature type 3).
        const bool chooseAnew = specter ? fighting->getType() == ItemType::Shield
                                        : fighting->isSpecialWeapon() || character.getCreatureType() == 3;
        bool attacked = false;
        character.combatAttack(attacked);
        character.mAttackModeSelected = false;
        if (chooseAnew)
            character.mActionWeaponSelected = false;
        // An attack that did not come off ends the turn, since the next step would decide the same
        // again.
        if (!ok || !attacked)
            state.lostTurn = true;
        return Next::Stop;
    }
    // combatMove queued a walk, which is this step's action; the attack is left to a later
    // decision.
    if (!character.getMovePath().empty())
    {
        if (!ok)
            state.lostTurn = true;
        return Next::Stop;
    }
    // With a factor of 2, fewer than 4 AP end the turn. The target is not noted as unreachable
    // then, because the points ran short and not the way.
    if (character.getAP() < 2 * character.getMoveCostFactor())
    {
        state.lostTurn = true;
        return Next::Stop;
    }
    return rejectTarget(character) ? Next::ChooseAgain : Next::Stop;
}
} // namespace combatTactics

// Makes one decision for a character the player does not control. The target comes first because
// the facts, the weapon choice and the route all depend on it; a rejected target sends the loop
// back to choosing.
void CCharacter::combatThinkTactics()
{
    static constexpr const char* Origin = "CCharacter::combatThinkTactics";
    if (combatTactics::carryOutPlayerOrder(*this))
        return;
    // Each pass either acts, finishes the turn or notes one more target as
    // unreachable, so the loop ends.
    while (combatTactics::chooseTarget(*this))
    {
        // A potion used is the whole action of this step.
        if (combatUsePoiton())
            return;
        combatAnalyzeTarget();
        combatFindRetreatDir();
        CInvItem* weapon = combatTactics::rearm(*this);
        // A ranged weapon counts as unloaded only when it holds no ammunition and the inventory
        // has none either; an empty one that can still be reloaded is kept.
        const bool unloaded = weapon && weapon->isWeaponRanged() &&
                              (weapon->properties[CInvItem::PropAmmoId] == 0 ||
                               weapon->properties[CInvItem::PropAmmoCount] < 1) &&
                              getInventoryAmmoCount(nullptr) == 0;
        combatTactics::noteWeaponState(*this, weapon, unloaded);

        bool ok = true;
        if (!(mActionWeaponSelected && mActionArmorSelected) && !mActionWeaponNotAvailable)
        {
            const std::int32_t choice = combatChooseWeapon();
            bool pending = false;
            if (!mActionWeaponNotAvailable)
            {
                combatEquipWeapon(combatSelectSpecWeapon(choice), ok, pending);
                // The flag is only ever added to here, so a charge still due from an earlier pass
                // is not lost when this change costs nothing.
                mEquipApPending = mEquipApPending || pending;
            }
            // The armor choice waits for a weapon that was chosen and equipped without failure.
            if (ok && mActionWeaponSelected && !mActionArmorSelected)
            {
                combatSelectArmor(ok, pending);
                mEquipApPending = mEquipApPending || pending;
            }
        }
        if (mActionWeaponSelected && mActionWeaponNotAvailable)
            CIO::error("%s - actionWeaponSelected && actionWeaponNotAvailable, shouldn't happen.", Origin);
        if (combatTactics::fightWith(*this, weaponToFightWith(*this), ok, Origin, false) ==
            combatTactics::Next::Stop)
            return;
    }
}
