// The reach questions the AI's weapon and potion choices share: which
// attack a weapon would open with, and what walking to where it reaches a
// target costs.
#pragma once

#include <cstdint>

class CCharacter;
struct CInvItem;

namespace combatKit
{
/// The weapon's first attack tagged "fast", else its first allowed one.
std::int32_t openingAttack(const CInvItem& weapon);
/// Asks the path search for a walk of who to a tile from which the range
/// of weapon (the attack's when it defines one) reaches target. The
/// search's answer; cost is the walk's cost, 0 for an empty walk.
std::int32_t pathToReach(CCharacter& who, CCharacter& target, const CInvItem& weapon, std::int32_t attack,
                         std::int32_t& cost);
} // namespace combatKit
