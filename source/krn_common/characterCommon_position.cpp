// The character's tile, the map's occupancy that follows it, and how a walk
// is stopped, cut to the action points or abandoned.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "qv/units/rtsUnit.h"
#include "scene/simPath.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The tile column of a world coordinate, rounding toward minus infinity so
/// tiles left of the origin are not off by one at exact integers.
std::int32_t tileOf(float v)
{
    // A coordinate of -0.3 gives -1; a plain cast would give 0 and merge the tiles on both sides
    // of the origin.
    return static_cast<std::int32_t>(std::floor(v));
}

/// Whether the unit's primary thread plays a sequence its shape has.
bool hasPrimarySequence(const RTSUnit& unit)
{
    const TSShapeInstance* instance = unit.getShapeInstance();
    // A missing thread counts as sequence -1. The sign is checked before the cast to an unsigned
    // size, where -1 would become a very large number.
    const std::int32_t sequence = unit.mPrimaryThread ? unit.mPrimaryThread->getSequence() : -1;
    return instance && sequence >= 0 && std::size_t(sequence) < instance->getShape()->sequences.size();
}

std::int32_t mapWidth()
{
    // Without a map the width is 0, so the half-map shift between tile and world coordinates drops
    // out.
    return gGameMap ? gGameMap->getWidth() : 0;
}

std::int32_t mapHeight()
{
    return gGameMap ? gGameMap->getHeight() : 0;
}
} // namespace

// Looks at the current command alone; a move waiting further back in the queue does not count as
// walking.
bool CCharacterCommon::isWalking() const
{
    return mCmdCount > 0 && mCmds[0].getCode() == unitCmd::CodeMove &&
           mCmds[0].getCategory() == unitCmd::CategoryMovement;
}

// Records the new tile first, then updates the map's occupancy, and moves the units last, because
// they read their place from this character.
void CCharacterCommon::setPos(const TilePos& tile, bool moveUnits)
{
    if (isRemoved())
    {
        CIO::warning("%s - trying to process a deleted character (%d), what for?", "CCharacterCommon::setPos",
                     mId);
        return;
    }
    mPrevTile = mTile;
    mTile = tile;
    if (mTraceCmds)
        CIO::test("(%d) %s new pos: (%d %d %d); prev pos: (%d %d %d)", mId, mName, mTile.x, mTile.y,
                  mTile.floor, mPrevTile.x, mPrevTile.y, mPrevTile.floor);
    if (gGameMap)
    {
        // An x of -1 means there was no earlier tile. The old tile is released before the new one
        // is claimed, and only if it is registered to this character. A character that is not
        // alive releases its tile but claims none, even when the tile stays the same.
        if (mPrevTile.x != -1)
        {
            const CGameMap::Occupant old = gGameMap->getOccupant(mPrevTile.x, mPrevTile.y, mPrevTile.floor);
            if (old.type == CGameMap::OccupantCharacter && old.id == mId)
                gGameMap->clearOccupant(mPrevTile.x, mPrevTile.y, mPrevTile.floor);
        }
        // A tile without occupant has the id -1, whatever kind held it last
        // (a door's released tile keeps its kind); a script block (-2) or
        // another character keeps the tile.
        if (isAlive() && gGameMap->getOccupant(mTile.x, mTile.y, mTile.floor).id == CGameMap::FreeId)
            gGameMap->setOccupant(mTile.x, mTile.y, mTile.floor, {CGameMap::OccupantCharacter, mId});
    }
    // This is worked out before mPrevTile is overwritten below, as updateBuildingState still needs
    // the answer.
    const bool floorChanged = mPrevTile.floor != mTile.floor;
    if (floorChanged)
    {
        if (isControlled() && gGameMap)
            gGameMap->showFloorObjects(mTile.floor, mPrevTile.floor);
        // After a floor change the previous tile is set equal to the new one, so the pair does not
        // span two floors. It has to follow showFloorObjects, which needs the old floor.
        mPrevTile = mTile;
    }
    if (moveUnits)
    {
        if (mServerUnit)
            mServerUnit->setPosFromCharGridPos(*this);
        if (mClientUnit)
            mClientUnit->setPosFromCharGridPos(*this);
        else if (mServerUnit)
        {
            // Without a body on this side the client's copy takes the new
            // place at its next update, unless a follower keeps walking.
            const bool keepsWalking = mCmdCount > 0 && mCmds[0].getCode() == unitCmd::CodeShadowFollow &&
                                      mCmds[0].getCategory() == unitCmd::CategoryMovement &&
                                      mCmds[0].hasParam(unitCmd::KeyShadowFollow);
            mServerUnit->mSnap = !keepsWalking;
        }
    }
    updateBuildingState(floorChanged);
    // The containers in reach follow the player's character as it walks; the
    // editor's view keeps every one of them in reach.
    if (isControlled() && gGameMap && gGameMap->isCreated() && !gEditingMission)
        gGameMap->updateContainerProximityCollisions(this);
    refreshUnit();
}

// Drops both paths and the queue before placing the character. The order matters for setPos, which
// looks at slot 0 to see whether a follower keeps walking; by then the follow command has been
// cleared.
void CCharacterCommon::TeleportTo(const TilePos& tile)
{
    if (mTraceCmds)
        CIO::test("%s - clearing smooth path.", "CCharacterCommon::TeleportTo");
    mSmoothPath.clear();
    mHandedOverPath.clear();
    // An animation already playing on the client is run to its end and kept,
    // marked as one that outlives the teleport.
    const bool playing = mCmdCount > 0 && mCmds[0].getCategory() == unitCmd::CategoryAnimation &&
                         mCmds[0].mClientExecCount > 0 && mClientUnit && mClientUnit->mPrimaryThread &&
                         hasPrimarySequence(*mClientUnit) && !mClientUnit->isPrimarySequenceCyclic();
    if (playing)
    {
        mClientUnit->mPrimaryThread->setPos(1.0f);
        // The command is copied because clearCmds resets slot 0. It is then added again as the
        // sole command.
        unitCmd kept = mCmds[0];
        kept.setParam(unitCmd::KeySurvivesTeleport, 1);
        clearCmds();
        addCmd(kept);
    }
    else
        clearCmds();
    setPos(tile, true);
}

// Does nothing unless the current command is a move. Mode 0 ends the walk at once on the current
// tile and empties the queue; other modes leave the move in place and let it finish the next step.
void CCharacterCommon::StopMove(std::int32_t mode)
{
    if (!isWalking())
        return;
    if (mode == 0)
    {
        TeleportTo(mTile);
        return;
    }
    // With (5,5), (6,5), (7,5) ahead, both paths shrink to (5,5). An empty path yields the
    // character's own tile.
    const TilePoint stop = mSmoothPath.empty() ? getGridPos2D() : mSmoothPath.front();
    if (mTraceCmds)
        CIO::test("%s - clearing smooth path.", "CCharacterCommon::StopMove");
    mSmoothPath.assign(1, stop);
    mHandedOverPath.assign(1, stop);
}

// Empties the queue except for the last bounds update and the last model update, and lets a walk
// end on a tile. A queue of move, bounds, animation, model becomes settling move, bounds, model.
void CCharacterCommon::ceaseActivity()
{
    std::int32_t boundsIndex = -1;
    std::int32_t modelIndex = -1;
    for (std::uint32_t i = 0; i < mCmdCount; ++i)
    {
        if (mCmds[i].getCategory() != unitCmd::CategoryOther)
            continue;
        if (mCmds[i].getCode() == unitCmd::CodeUpdateBounds)
            boundsIndex = std::int32_t(i);
        else if (mCmds[i].getCode() == unitCmd::CodeUpdateModel)
            modelIndex = std::int32_t(i);
    }
    const bool keepBounds = boundsIndex >= 0;
    const bool keepModel = modelIndex >= 0;
    // Copies are taken now because clearCmds resets the slots.
    const unitCmd bounds = keepBounds ? mCmds[boundsIndex] : unitCmd();
    const unitCmd model = keepModel ? mCmds[modelIndex] : unitCmd();

    if (isWalking())
    {
        clearCmds();
        if (mTraceCmds)
            CIO::test("%s - adding movement cmd.", "CCharacterCommon::ceaseActivity");
        unitCmd settle(unitCmd::CodeMove, unitCmd::CategoryMovement);
        settle.setParam(unitCmd::KeySettlingMove, 0);
        // The new move must be in slot 0 before StopMove is called, since StopMove returns at once
        // when the character is not walking. clearCmds leaves the path alone, so the next tile is
        // still known.
        addCmd(settle);
        StopMove(1);
    }
    else
        clearCmds();
    if (keepBounds)
        addCmd(bounds);
    if (keepModel)
        addCmd(model);
}

// A diagonal step costs twice a straight one: with a factor of 3, the costs are 12 and 6.
std::int32_t CCharacterCommon::stepCost(const TilePoint& from, const TilePoint& to) const
{
    const bool diagonal = from.x != to.x && from.y != to.y;
    return (diagonal ? 4 : 2) * getMoveCostFactor();
}

std::int32_t CCharacterCommon::getFullMapPathCost() const
{
    std::int64_t cost = 0;
    // Counting starts at the character's own tile, so the step onto the first path tile is
    // included. A straight, a diagonal and a straight step at factor 1 cost 2 + 4 + 2 = 8.
    TilePoint from = getGridPos2D();
    for (const TilePoint& to : mSmoothPath)
    {
        cost += stepCost(from, to);
        from = to;
    }
    // A huge move-cost factor on a long path is not allowed to wrap.
    return static_cast<std::int32_t>(std::min<std::int64_t>(cost, INT32_MAX));
}

// Keeps the longest beginning of the path that the action points cover. With 7 points and a factor
// of 1, straight, diagonal and straight steps add up to 2, 6 and 8, so two tiles remain. Negative
// points or an empty path give a warning and leave the path as it was.
void CCharacterCommon::truncatePathByAP(std::vector<TilePoint>& path) const
{
    if (mActionPoints < 0 || path.empty())
    {
        CIO::warning("%s - wrong parameter", "CCharacterCommon::truncatePathByAP");
        return;
    }
    std::int64_t cost = stepCost(getGridPos2D(), path[0]);
    if (mActionPoints < cost)
    {
        path.clear();
        return;
    }
    for (std::size_t i = 1; i < path.size(); ++i)
    {
        cost += stepCost(path[i - 1], path[i]);
        if (mActionPoints < cost)
        {
            path.resize(i);
            return;
        }
    }
}

std::int32_t CCharacterCommon::getTileDistToTile(std::int32_t x, std::int32_t y) const
{
    // Steps along the two axes are added and the floor is ignored: from (2,3) to (5,7) this gives
    // 7, where the Euclidean version gives 5.
    return std::abs(mTile.x - x) + std::abs(mTile.y - y);
}

std::int32_t CCharacterCommon::getTileDistToChar(const CCharacterCommon& other) const
{
    return getTileDistToTile(other.mTile.x, other.mTile.y);
}

float CCharacterCommon::getTileDistEuclidToTile(std::int32_t x, std::int32_t y) const
{
    const float dx = float(mTile.x - x);
    const float dy = float(mTile.y - y);
    return std::sqrt(dx * dx + dy * dy);
}

float CCharacterCommon::getTileDistEuclidToChar(const CCharacterCommon& other) const
{
    return getTileDistEuclidToTile(other.mTile.x, other.mTile.y);
}

bool CCharacterCommon::isAdjacentTile(std::int32_t x, std::int32_t y) const
{
    const std::int32_t dx = std::abs(mTile.x - x);
    const std::int32_t dy = std::abs(mTile.y - y);
    // Accepts the eight surrounding tiles; the last test rules out the character's own.
    return dx <= 1 && dy <= 1 && (dx | dy) != 0;
}

TilePoint CCharacterCommon::getFrontTile() const
{
    const RTSUnit* unit = mClientUnit ? mClientUnit : mServerUnit;
    if (!unit)
    {
        getServerUnit(true);
        CIO::warning("%s - couldn't find any RTSUnit.", "CCharacterCommon::getFrontTile");
        return getGridPos2D();
    }
    // The unit looks along +y at facing 0, turning clockwise seen from above.
    const double radians = double(unit->mFacing);
    const Point3F d(float(std::sin(radians)), float(std::cos(radians)), 0.0f);
    // The tile's centre is moved into world coordinates, where the map's middle is the origin. On
    // a map 100 wide, column 50 has its centre at 0.5. At a facing of a quarter turn the step adds
    // 1, and 1.5 is floored and shifted back to column 51.
    const float cx = float(mTile.x - mapWidth() / 2) + 0.5f;
    const float cy = float(mTile.y - mapHeight() / 2) + 0.5f;
    return {mapWidth() / 2 + tileOf(cx + d.x), tileOf(cy + d.y) + mapHeight() / 2};
}

// Mirrors the front tile through the character's own. If that is diagonal, one axis is dropped to
// give a straight neighbour: at (10,10) with the front at (11,11), side 1 gives (10,9) and -1
// gives (9,10).
TilePoint CCharacterCommon::getBackTile(std::int32_t sideChoice, std::int32_t* sideOut) const
{
    const TilePoint front = getFrontTile();
    std::int32_t stepX = mTile.x - front.x;
    std::int32_t stepY = mTile.y - front.y;
    if (stepX != 0 && stepY != 0)
    {
        // A choice of 0 leaves the side to chance. The side taken is returned so that a caller can
        // ask for the same one again, but sideOut is written only in the diagonal case.
        if (sideChoice == 0)
            sideChoice = CRandomSystem::getRandSign();
        if (sideChoice == 1)
            stepX = 0;
        else
            stepY = 0;
        if (sideOut)
            *sideOut = sideChoice;
    }
    return {mTile.x + stepX, mTile.y + stepY};
}

Point3F CCharacterCommon::getTileCentre() const
{
    return Point3F(float(mTile.x - mapWidth() / 2) + 0.5f, float(mTile.y - mapHeight() / 2) + 0.5f, 0.0f);
}

std::int32_t CCharacterCommon::getTileDistToUnit(const RTSUnit& unit) const
{
    const Point3F centre = unit.getWorldBox().getCenter();
    // Uses the centre of the unit's world box and reverses the half-map shift of getTileCentre, so
    // both conversions agree on odd map sizes too.
    return getTileDistToTile(mapWidth() / 2 + tileOf(centre.x), mapHeight() / 2 + tileOf(centre.y));
}
