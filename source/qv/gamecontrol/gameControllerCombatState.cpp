// The game controller's combat flag and what follows from it on the map.
#include "krn_common/gameMap.h"
#include "qv/gamecontrol/gameController.h"

void CGC::setInCombat(bool inCombat)
{
    mInCombat = inCombat;
    // Volumes that serve only outside combat stop catching the play view's
    // rays, and come back when it ends.
    if (gGameMap)
        gGameMap->refreshFloorVolumes();
}
