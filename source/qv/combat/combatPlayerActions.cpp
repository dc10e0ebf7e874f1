// The player's two combat actions as the HUD's scripts call them: the
// combat button (start a fight, end its placement, or end the controlled
// character's turn) and a walk of the player character to a world point.
#include <cmath>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"

ConsoleFunction(apmsToggleCombat, void, 1, 1, "")
{
    CGC* controller = CGC::get();
    CCharacter* controlled =
        controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!controlled)
    {
        CIO::warning("%s - controlled char not found.", "capmsToggleCombat");
        return;
    }
    if (controller->mInputState != 0)
        return;
    if (!controller->mInCombat)
    {
        controller->startCombat(controlled->getID(), true, String());
        return;
    }
    if (controller->mCombatPlacement)
    {
        controller->endCombat();
        return;
    }
    if (controller->mCombatTurn.isCurrent(controlled->getID()) && controlled->getCmdCount() == 0)
        controlled->getCombatState().lostTurn = true;
}

ConsoleFunction(apmsPcGoToPosition, void, 3, 3, "(x, y)")
{
    const CGC* controller = CGC::get();
    CCharacter* pc = controller ? dynamic_cast<CCharacter*>(controller->GetPC(false)) : nullptr;
    if (!pc)
    {
        CIO::warning("%s - pc not found.", "capmsPcGoToPosition");
        return;
    }
    const float x = argv[1].getFloat();
    const float y = argv[2].getFloat();
    if (!gGameMap || !std::isfinite(x) || !std::isfinite(y))
        return;
    const TilePoint tile = gGameMap->worldToTile(x, y);
    (void)pc->MoveTo(TilePos{tile.x, tile.y, pc->getFloor()}, MoveOptions{});
}
