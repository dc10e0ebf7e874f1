// A character ordered to walk to a tile: the path search, then the walk
// queued for its unit.
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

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
    move.setParam(unitCmd::KeySettlingMove, controller && controller->mInCombat ? 1 : 0);
    addCmd(move);
    return true;
}
