// Bringing characters into the running combat.
#include "qv/combat/combatTurn.h"

#include <algorithm>

#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

void CombatTurn::addCharacter(CCharacter& character, bool updateQueue)
{
    if (character.isInCombat())
        return;
    character.setInCombat(true);
    character.refreshUnit();
    // The unit plays its combat stance and fits its bounds to it.
    character.addCmd(unitCmd(11, unitCmd::CategoryAnimation));
    character.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    if (CGC* controller = CGC::get())
    {
        std::vector<std::int32_t>& order = controller->mTurnOrder;
        if (std::find(order.begin(), order.end(), character.getID()) == order.end())
            order.push_back(character.getID());
    }
    if (updateQueue)
        if (CWindowManager* windows = CWindowManager::get())
            windows->combatQueueUpdateAll();
}
