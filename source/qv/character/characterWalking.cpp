// A character ordered to walk to a tile: the path search, then the walk
// queued for its unit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "math/mathUtils.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// The doings of category 4 a new walk makes pointless: interacting, bashing
/// a door, using an item, attacking. A redirected walk keeps a door's bash.
constexpr std::int32_t kShortenedWalkDrops[] = {unitCmd::CodeInteract, 18, 19, 22};
constexpr std::int32_t kRedirectedWalkDrops[] = {unitCmd::CodeInteract, 19, 22};

// The search covers the whole queue, so a walk that waits behind other commands counts as well.
bool leadsWithMove(const CCharacterCommon& character)
{
    for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
        if (character.getCmd(i).getCode() == unitCmd::CodeMove &&
            character.getCmd(i).getCategory() == unitCmd::CategoryMovement)
            return true;
    return false;
}

/// The walk command of an order: in combat every tile entered is paid for;
/// a walk that keeps to the tile centre carries the centre of the
/// character's tile.
unitCmd makeMoveCommand(const CCharacter& character, bool inCombat)
{
    unitCmd move(unitCmd::CodeMove, unitCmd::CategoryMovement);
    move.setParam(unitCmd::KeySettlingMove, inCombat ? 1 : 0);
    if (character.mKeepTileCentre)
    {
        const Point3F centre = character.getTileCentre();
        move.setParamF(unitCmd::KeyRotateX, centre.x);
        move.setParamF(unitCmd::KeyRotateY, centre.y);
    }
    return move;
}

/// An order that ends without a walk leaves the options as every order
/// expects to find them.
void resetOrderOptions(CCharacter& character)
{
    // The first two flags steer secureCombatPath, which reads them before it calls this; resetting
    // them earlier would lose the order's own choice.
    character.mCutPathToAP = true;
    character.mAvoidInterrupts = true;
    character.mWalkBackwards = false;
}
} // namespace

// Only the controlled character in combat can be refused. With id 7 on turn 3 it is refused when
// both the current and the ordered id are 4. It may walk when the current id is 7, when the two
// ids differ from each other, or when the ordered id is -1. On turn 0 it is refused without
// looking at the ids.
bool CCharacter::isWalkRefusedOutOfTurn() const
{
    const CGC* controller = CGC::get();
    if (!controller || !controller->mInCombat || controller->getControlledChar() != this)
        return false;
    const CombatTurn& turn = controller->mCombatTurn;
    if (turn.mTurnNumber == 0)
        return true;
    const std::int32_t ordered = turn.getOrderedActiveId();
    return turn.mCurrentCharId != getID() && turn.mCurrentCharId == ordered && ordered != -1;
}

// Shortens mMovePath to what the action points allow, looks for a detour around tiles that could
// draw an interrupt, then sets the walk's options and smooth path. False means that no path is
// left and no walk may be queued.
bool CCharacter::secureCombatPath()
{
    if (mCutPathToAP)
        truncatePathByAP(mMovePath);
    // FindPath puts its result into mMovePath, so the best path so far is held apart and a
    // rejected detour can be undone.
    std::vector<TilePoint> best = mMovePath;
    const TilePoint own = getGridPos2D();
    const std::int32_t factor = getMoveCostFactor();
    struct Mark
    {
        TilePos tile;
        std::int32_t type;
        std::int32_t id;
    };
    std::vector<Mark> marks;
    CPathfinder2* finder = CPathfinder2::get();
    // Each round marks one dangerous tile and searches again for the same last tile. The loop ends
    // when no danger is left, when the search fails or when the detour costs more than the best
    // path; a detour of equal cost is taken.
    while (!best.empty() && mAvoidInterrupts && gGameMap && finder)
    {
        const std::vector<TilePoint> dangers = getPossibleInterruptTiles(own, best).tiles;
        // The character's own tile and the last tile of the path are passed over, since no detour
        // can leave them out.
        const auto danger =
            std::find_if(dangers.begin(), dangers.end(),
                         [&](const TilePoint& tile) { return !(tile == own) && !(tile == best.back()); });
        if (danger == dangers.end())
            break;
        const TilePos tile{danger->x, danger->y, getFloor()};
        // The occupant is noted before the tile is overwritten, as the map must get it back below.
        marks.push_back({tile, gGameMap->getTileOccupantType(tile.x, tile.y, tile.floor),
                         gGameMap->getTileOccupantId(tile.x, tile.y, tile.floor)});
        gGameMap->setTileOccupant(tile, 0, 0);
        if (finder->FindPath(*this, {best.back().x, best.back().y, getFloor()}, true, MoveOptions()) != 1 ||
            CPathfinder::getPathCost(own, mMovePath, factor) > CPathfinder::getPathCost(own, best, factor))
            break;
        best = mMovePath;
    }
    // The detour marks were only for the searches above.
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark)
        gGameMap->setTileOccupant(mark->tile, mark->type, mark->id);
    mMovePath = best;
    if (!best.empty() && mAvoidInterrupts)
        scanPathForInterrupts();
    // This has to come after the last reading of mAvoidInterrupts and before the backwards choice
    // below, because it clears mWalkBackwards.
    resetOrderOptions(*this);
    if (mMovePath.empty())
        return false;
    buildSmoothPath();
    CCharacter* enemy = getCombatTarget();
    if (!enemy)
        enemy = combatGetThreat();
    // Only a path of one or two tiles is walked backwards, with the enemy in front at a distance
    // below 6 and the first step leading behind the character. The empty path has already
    // returned, so front() is valid.
    if (enemy && !mKeepTileCentre && mMovePath.size() < 3 && getTileDistToChar(*enemy) < 6 &&
        isTileBehind({mMovePath.front().x, mMovePath.front().y, getFloor()}) && isFrontChar(*enemy))
        mWalkBackwards = true;
    return true;
}

std::int32_t CCharacter::MoveTo(float worldX, float worldY)
{
    const std::int32_t width = gGameMap ? gGameMap->getWidth() : 0;
    const std::int32_t height = gGameMap ? gGameMap->getHeight() : 0;
    // Rounding down matters left of the map's middle: with a width of 100, -0.5 becomes -1 and
    // gives tile 49, while a plain cast would give 0 and tile 50.
    return MoveTo(TilePos{std::int32_t(std::floor(worldX)) + width / 2,
                          std::int32_t(std::floor(worldY)) + height / 2, getFloor()});
}

std::int32_t CCharacter::moveToTile(std::int32_t x, std::int32_t y)
{
    // The tile goes through world coordinates, and the overload for them turns the centre back
    // into a tile on the character's floor.
    const Point3F centre = gGameMap ? gGameMap->tileToWorld2D(x, y) : Point3F(0.0f, 0.0f, 0.0f);
    return MoveTo(centre.x, centre.y);
}

void CCharacter::setAttackTarget(CCharacter* target, const TilePos& tile)
{
    // The order goes into the same target the combat tactics act on: the
    // controlled character's next combat step carries it out or drops it.
    setCombatTarget(target ? target->getID() : -1);
    mTargetTile = tile;
    const bool onMap = gGameMap && tile.x >= 0 && tile.y >= 0 && tile.x < gGameMap->getWidth() &&
                       tile.y < gGameMap->getHeight();
    // A tile off the map gets direction 0 without asking the pathfinder, and a negative answer
    // becomes 0 below, so mAreaAttackDir is never negative.
    const std::int32_t direction =
        onMap ? CPathfinder::getRelativeDirectionNonAdjacent(getGridPos2D(), TilePoint{tile.x, tile.y}, false) : 0;
    mAreaAttackDir = direction < 0 ? 0 : direction;
}

std::int32_t CCharacter::MoveTo(const TilePos& tile, const MoveOptions& options)
{
    const bool moving = leadsWithMove(*this);
    const TilePoint goal{tile.x, tile.y};
    // With no path left, the character's own tile stands for the next one, so an order to the tile
    // it is on also takes the short way out below.
    const TilePoint next = mMovePath.empty() ? getGridPos2D() : mMovePath.front();
    if (moving && next == goal)
    {
        // Already stepping onto it: the walk just ends there.
        if (mDebugMovement)
            CIO::test("%s - clearing smooth path.", "CCharacter::MoveTo");
        // Both lists must shrink together: a path of (5,5), (5,6), (5,7) ordered to (5,5) keeps
        // just (5,5) in each. The queued walk command stays and finishes on it.
        mMovePath.assign(1, goal);
        mSmoothPath.assign(1, goal);
        removeCmdsOfType(unitCmd::CodeInteract, unitCmd::CategoryOther);
        return 1;
    }
    if (!options.ignoreCombatTurn && isWalkRefusedOutOfTurn())
    {
        resetOrderOptions(*this);
        return 0;
    }
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
    {
        resetOrderOptions(*this);
        return 0;
    }
    const CGC* controller = CGC::get();
    const bool inCombat = controller && controller->mInCombat;
    std::int32_t result = finder->FindPath(*this, tile, false, options);
    // Result 2 is good enough for a walk, yet with a range given the wider search is still tried,
    // and its answer replaces the first one.
    if ((result == 0 || result == -1 || result == 2) && options.first > 0)
    {
        // The tile itself is out of the way: a place within the asked range
        // of it serves as well.
        PathSearchRequest request(mMovePath, inCombat);
        result = finder->FindPathToClosestAttackPos(*this, tile, request, options);
        buildSmoothPath();
    }
    if (result < -1 || result > 3)
    {
        CIO::error("%s - CPathfider::FindPath returned unknown value.", "CCharacter::MoveTo");
        return result;
    }
    if (result != 1 && result != 2)
    {
        resetOrderOptions(*this);
        return result;
    }
    // In combat secureCombatPath resets the options itself, after using them. The returned value
    // is that of the search, so 1 or 2 can come back with no walk queued when the path was cut
    // down to nothing.
    if (!inCombat)
        resetOrderOptions(*this);
    else if (!secureCombatPath())
        return result;
    // The queued walk command goes on with the new mMovePath, so a second one must not be added.
    if (moving)
    {
        removeCmdsOfType(unitCmd::CodeInteract, unitCmd::CategoryOther);
        return result;
    }
    if (mDebugMovement)
        CIO::test("%s - adding movement cmd.", "CCharacter::MoveTo");
    addCmd(makeMoveCommand(*this, inCombat));
    return result;
}

bool CCharacter::MoveByPath(const std::vector<TilePoint>& path)
{
    if (path.empty())
        return false;
    const CGC* controller = CGC::get();
    const bool inCombat = controller && controller->mInCombat;
    const bool moving = leadsWithMove(*this);
    // In combat a walk under way is not redirected by a given path, not even to shorten it.
    if (moving && inCombat)
        return false;
    const TilePoint next = mMovePath.empty() ? getGridPos2D() : mMovePath.front();
    if (moving && next == path.back())
    {
        if (mDebugMovement)
            CIO::test("%s - clearing smooth path.", "CCharacter::MoveByPath");
        mMovePath.assign(1, path.back());
        mSmoothPath.assign(1, path.back());
        for (const std::int32_t code : kShortenedWalkDrops)
            removeCmdsOfType(code, unitCmd::CategoryOther);
        return true;
    }
    if (isWalkRefusedOutOfTurn())
    {
        resetOrderOptions(*this);
        return false;
    }
    // The given path is taken as it is, without a search. The smooth path is derived from it and
    // has to be rebuilt after each change; in combat secureCombatPath does so again once the path
    // is cut.
    mMovePath = path;
    buildSmoothPath();
    // The path safety also decides the reactions the walk draws.
    if (inCombat && !secureCombatPath())
        return false;
    if (moving)
    {
        for (const std::int32_t code : kRedirectedWalkDrops)
            removeCmdsOfType(code, unitCmd::CategoryOther);
        return true;
    }
    if (mDebugMovement)
        CIO::test("%s - adding movement cmd.", "CCharacter::MoveByPath");
    addCmd(makeMoveCommand(*this, inCombat));
    return true;
}

void CCharacter::rotateToAngle(float degrees)
{
    // The angle is absolute, counted from the positive y axis: 0 degrees looks at the point one
    // unit along y from the tile centre.
    Point3F direction(0.0f, 1.0f, 0.0f);
    MathUtils::rotateAroundZ(direction, degrees);
    const Point3F centre = getTileCentre();
    rotateTo(centre.x + direction.x, centre.y + direction.y, 0);
}

void CCharacter::rotateBy(float degrees)
{
    const RTSUnit* unit = getServerUnit(true);
    if (!unit)
    {
        CIO::warning("%s - no unit is attached to character %d", "CCharacterCommon::getAnyUnit", getID());
        return;
    }
    // Here the angle is added to the unit's present facing, which is its y axis turned by its
    // transform. The target point starts from the unit's real position, as the unit may stand off
    // the tile centre.
    Point3F direction(0.0f, 1.0f, 0.0f);
    unit->getTransform().mulV(direction);
    MathUtils::rotateAroundZ(direction, degrees);
    const Point3F position = unit->getPosition();
    rotateTo(position.x + direction.x, position.y + direction.y, 0);
}

void CCharacter::updateMoveState()
{
    if (mMoveState == MoveStateFixed)
        return;
    const CGC* controller = CGC::get();
    // Any one of these holds the character to a walk, even in combat: with nettedTurns at 2 the
    // state becomes 0 although runs is true.
    const bool walksOnly = mForcedWalkCounter > 0 || mCombatState.crippledTurns > 0 ||
                           mCombatState.nettedTurns > 0 || mWalkBackwards || mKeepTileCentre ||
                           creatureIsWalkingOnly();
    const bool runs = (controller && controller->mInCombat) || isRunning();
    mMoveState = !walksOnly && runs ? 1 : 0;
}

void CCharacter::buildSmoothPath()
{
    mSmoothPath.clear();
    if (mDebugMovement)
        CIO::test("%s - clearing smooth path.", "CCharacter::buildSmoothPath");
    if (mMovePath.empty())
        return;
    const auto kept = [this](const TilePoint& tile)
    { return std::find(mKeptTiles.begin(), mKeptTiles.end(), tile) != mKeptTiles.end(); };
    // Starting with the step from the character's own tile lets the first path tile count as a
    // corner too.
    std::int32_t direction = CPathfinder::getRelativePath(getGridPos2D(), mMovePath.front(), false);
    for (std::size_t i = 1; i < mMovePath.size(); ++i)
    {
        const TilePoint& previous = mMovePath[i - 1];
        const std::int32_t step = CPathfinder::getRelativePath(previous, mMovePath[i], false);
        bool corner = false;
        // A tile is kept where the direction changes. From (0,0) the path (1,0), (2,0), (2,1)
        // gives (2,0), (2,1); with (1,0) among mKeptTiles it gives all three.
        if (step != direction)
        {
            mSmoothPath.push_back(previous);
            corner = true;
            direction = step;
        }
        if (!corner && kept(previous))
            mSmoothPath.push_back(previous);
    }
    // The loop adds only the tile before the one it looks at, so the end of the path is added
    // here. A path of one tile skips the loop and gets its single entry from this line.
    if (mSmoothPath.empty() || !(mSmoothPath.back() == mMovePath.back()))
        mSmoothPath.push_back(mMovePath.back());
}
