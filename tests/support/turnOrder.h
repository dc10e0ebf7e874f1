// Setting a combat turn's order in tests: the ids in acting order, each with
// initiative 0, as a running turn would hold them.
#pragma once

#include <cstdint>
#include <vector>

#include "qv/combat/combatTurn.h"

namespace test
{
inline void setInitiativeIds(CombatTurn& turn, const std::vector<std::int32_t>& ids)
{
    turn.mInitiativeOrder.clear();
    for (const std::int32_t id : ids)
        turn.mInitiativeOrder.push_back({id, 0});
}
} // namespace test
