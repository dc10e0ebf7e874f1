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
#include "qv/screens/hudInteraction.h"
#include "qv/screens/windowManager.h"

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
    // A press that comes just as a turn begins was meant for the turn
    // before (the last member's, whose action points ran out as the key
    // went down): it does not end the new one.
    if (controller->turnJustBegan())
    {
        CIO::test("%s - the turn has only begun: the press is not taken.", "capmsToggleCombat");
        return;
    }
    if (controller->mCombatTurn.isCurrent(controlled->getID()) && controlled->getCmdCount() == 0)
        controlled->getCombatState().lostTurn = true;
}

// apmsPcGoToPosition(x, y)
ConsoleFunction(apmsPcGoToPosition, void, 3, 3, "")
{
    const CGC* controller = CGC::get();
    CCharacter* pc = controller ? dynamic_cast<CCharacter*>(controller->GetPC(false)) : nullptr;
    if (!pc)
    {
        CIO::warning("%s - pc not found.", "capmsPcGoToPosition");
        return;
    }
    // A fallen player character lies where it fell: walked, its body would
    // reach the level's exits, and the stairs would end a lost game as won.
    if (pc->isDead())
    {
        CIO::warning("%s - the pc is dead.", "capmsPcGoToPosition");
        return;
    }
    const float x = argv[1].getFloat();
    const float y = argv[2].getFloat();
    if (!gGameMap || !std::isfinite(x) || !std::isfinite(y))
        return;
    const TilePoint tile = gGameMap->worldToTile(x, y);
    const TilePos goal{tile.x, tile.y, pc->getFloor()};
    const std::int32_t walk = pc->MoveTo(goal, MoveOptions{});
    // A walk a closed door stops (planned through it, or with no way but
    // through it) is said to be stopped by it.
    if (hudInteraction::closedDoorOnPath(pc->getMovePath(), pc->getFloor()) ||
        (walk != 1 && walk != 3 && hudInteraction::closedDoorBarsWay(*pc, goal)))
        if (CWindowManager* windows = CWindowManager::get())
            windows->addTextboxMessageVar("msg_way_shut_by_door", nullptr, nullptr);
}
