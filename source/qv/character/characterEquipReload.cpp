// Loading a crossbow that may lie in the inventory, possibly in a stack of
// several: one crossbow is split off and loaded, the rest stays as it was.
#include <algorithm>
#include <cstdint>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/items/invItem.h"

std::int32_t CCharacter::reloadWeaponXbow(std::int32_t crossbowIndex, bool crossbowInInventory,
                                          std::int32_t ammoIndex)
{
    ItemList* inventory = getInventoryInUse();
    const auto inventoryEntry = [inventory](std::int32_t index) -> CInvItem*
    {
        return inventory && index >= 0 && std::size_t(index) < inventory->size()
                   ? &(*inventory)[std::size_t(index)]
                   : nullptr;
    };
    if (!crossbowInInventory && (crossbowIndex < 0 || crossbowIndex >= EquipmentSlots))
    {
        CIO::warning("%s - invalid slot.", "CCharacter::reloadWeapon");
        return 0;
    }
    CInvItem* held = crossbowInInventory ? inventoryEntry(crossbowIndex)
                     : std::size_t(crossbowIndex) < mEquipment.size()
                         ? &mEquipment[std::size_t(crossbowIndex)]
                         : nullptr;
    const CInvItem* offered = inventoryEntry(ammoIndex);
    if (!held || held->isEmpty() || !offered || offered->isEmpty())
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - target weapon or ammo is null!");
        return 0;
    }
    if (!held->isWeapon())
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - target weapon ...is not a weapon :/");
        return 0;
    }
    if (!offered->isAmmo())
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - target item is not ammo :/");
        return 0;
    }
    const std::int32_t capacity = held->getMagazineCapacity();
    if (capacity < 1)
    {
        // As for any magazine weapon: nothing fits, and no count of 0 or
        // less may reach the inventory.
        CIO::warning("%s - magazine capacity is 0 or less, items DB needs validation. Item: %d",
                     "CCharacter::reloadWeaponXbow", std::int32_t(held->id));
        return 0;
    }

    // Copies: the entries move or vanish as the inventory changes below.
    CInvItem ammo = *offered;
    const CInvItem original = *held;
    CInvItem crossbow = original;
    crossbow.count = 1;
    const bool split = original.count > 1;

    CInvItem replaced;
    const std::int32_t count = crossbow.loadAmmo(ammo, capacity, replaced);
    if (count < 0)
        return 0;

    if (!crossbowInInventory)
    {
        mEquipment[std::size_t(crossbowIndex)] = crossbow;
        if (split)
        {
            CInvItem rest = original;
            rest.count = original.count - 1;
            addInvItem(rest);
        }
    }
    else
    {
        if (split)
            held->count -= 1;
        else
            removeInvItem(original);
        // Added anew, so it lands where it sorts.
        addInvItem(crossbow);
    }
    if (replaced.isSet())
        addInvItem(replaced);

    ammo.count = count;
    mLastAmmo = ammo;
    if (count > 0)
        removeInvItem(ammo);
    return count;
}
