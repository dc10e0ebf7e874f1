// A character ordered to walk to a tile: the path search, then the walk
// queued for its unit.
#include <algorithm>

#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/pathfinder.h"

bool CCharacter::MoveTo(const TilePos& tile, const MoveOptions& options)
{
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
        return false;
    const std::int32_t result = finder->FindPath(*this, tile, false, options);
    if ((result != 1 && result != 3) || mSmoothPath.empty())
        return false;
    unitCmd move(unitCmd::CodeMove, unitCmd::CategoryMovement);
    // Walks in combat pay for every tile entered.
    const CGC* controller = CGC::get();
    // The reactions a combat walk draws are decided when it is planned.
    if (controller && controller->mInCombat)
        scanPathForInterrupts();
    move.setParam(unitCmd::KeySettlingMove, controller && controller->mInCombat ? 1 : 0);
    addCmd(move);
    return true;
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
    std::int32_t direction = CPathfinder::getRelativePath(getGridPos2D(), mMovePath.front(), false);
    for (std::size_t i = 1; i < mMovePath.size(); ++i)
    {
        const TilePoint& previous = mMovePath[i - 1];
        const std::int32_t step = CPathfinder::getRelativePath(previous, mMovePath[i], false);
        bool corner = false;
        if (step != direction)
        {
            mSmoothPath.push_back(previous);
            corner = true;
            direction = step;
        }
        if (!corner && kept(previous))
            mSmoothPath.push_back(previous);
    }
    if (mSmoothPath.empty() || !(mSmoothPath.back() == mMovePath.back()))
        mSmoothPath.push_back(mMovePath.back());
}
