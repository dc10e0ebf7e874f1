// What the AI's weapon and potion choices share: which attack a weapon
// would open with, what walking to where it reaches a target costs, and
// the walk over a character's items in their extended index order.
#pragma once

#include <cstdint>

#include "qv/character/character.h"

namespace combatKit
{
/// The weapon's first attack tagged "fast", else its first allowed one.
std::int32_t openingAttack(const CInvItem& weapon);
/// Asks the path search for a walk of who to a tile from which the range
/// of weapon (the attack's when it defines one) reaches target. The
/// search's answer; cost is the walk's cost, 0 for an empty walk.
std::int32_t pathToReach(CCharacter& who, CCharacter& target, const CInvItem& weapon, std::int32_t attack,
                         std::int32_t& cost);
/// The first one the shooter is no enemy of who stands on a tile of the line
/// from the shooter's tile to the target's, on their floor, between them;
/// with beyond also past the target, up to the first wall or the map's
/// edge, where a shot that misses flies on. Null for none.
const CCharacter* friendOnLineOfFire(const CCharacter& shooter, const CCharacter& target, bool beyond);
/// visit(item, extended index, slot) for each equipment slot in order.
template <class Visit>
void forEachEquipped(const CCharacter& character, Visit visit)
{
    const ItemList& equipment = character.getEquipment();
    for (std::size_t slot = 0;
         slot < equipment.size() && slot < std::size_t(CCharacterCommon::EquipmentSlots); ++slot)
        visit(equipment[slot], -1 - std::int32_t(slot), std::int32_t(slot));
}
/// visit(item, extended index, -1) for each entry of the inventory the
/// character uses.
template <class Visit>
void forEachInInventory(const CCharacter& character, Visit visit)
{
    const ItemList& inventory = *character.getInventoryConst();
    for (std::size_t index = 0; index < inventory.size(); ++index)
        visit(inventory[index], std::int32_t(index), -1);
}
} // namespace combatKit
