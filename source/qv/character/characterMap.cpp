// The character's part in keeping the map in step with where it is:
// building floors, unit visibility, the party's follow moves and where a
// follower stands when its follow move ends. Buildings and the units'
// visibility wait for the map code; until then a change of position leaves
// the view as it is.
#include <cmath>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qnr/units/rtsUnit.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

void CCharacter::updateBuildingState(bool /*force*/) {}

void CCharacter::updateVisibility() {}

void CCharacter::refreshFollowCmds() {}

void CCharacter::onRemoveCmd(const unitCmd& command, std::int32_t formerIndex)
{
    // Only a follow move that ran to its end (it left from the front of the
    // queue) places the follower at its formation place.
    if (formerIndex != 0 || command.getCode() != unitCmd::CodeShadowFollow || command.hasParam(2))
        return;
    const CGC* controller = CGC::get();
    const CCharacter* leader = controller ? findCharacter(controller->mControlledCharId, Removed) : nullptr;
    const RTSUnit* unit = leader ? leader->getServerUnit(false) : nullptr;
    if (leader && !unit)
        unit = leader->getClientUnit(false);
    Point3F point;
    if (unit && gGameMap && unit->getPartyFormationPos(getFormationIndex() + 1, point))
    {
        const TilePos tile{gGameMap->getWidth() / 2 + static_cast<std::int32_t>(std::floor(point.x)),
                           gGameMap->getHeight() / 2 + static_cast<std::int32_t>(std::floor(point.y)), mTile.floor};
        // The formation may reach past the map's edge near a border.
        if (gGameMap->isOnGrid(tile.x, tile.y, tile.floor))
        {
            setPos(tile, true);
            return;
        }
    }
    CIO::warning("%s - couldn't find character's pos on CMD_MOVE_SHADOW_FOLLOW end.", "CCharacter::onRemoveCmd");
}
