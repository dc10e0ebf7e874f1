// The inventory a character uses (a party shares the player character's),
// the extended item index over equipment and inventory, and which item may
// go into which equipment slot.
#include <cstdio>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/screens/invManager.h"

// Checked in order: the inventory screen's working list, the character's own list when outside the
// party, then the player character's list. The result is never null, which the methods below rely
// on when they dereference it unchecked.
const ItemList* CCharacter::getInventoryConst() const
{
    // The inventory screen's working copy uses the screen's working party
    // inventory, so its changes stay off the real one until they are applied.
    if (const CInvManager* screen = CInvManager::get(); screen && screen->isWorkingCharacter(this))
        return &screen->getWorkingInventory();
    if (!isInPcParty())
        return &mInventory;
    if (const CCharacter* pc = findPlayerCharacter())
        return &pc->getInventory();
    CIO::warning("%s - can't find a PC.", "CCharacter::getInventoryConst");
    // A party member without a player character falls back to its own list, so callers still get a
    // valid pointer.
    return &mInventory;
}

void CCharacter::addInvItem(const CInvItem& item)
{
    (void)getInventoryInUse()->addInvItem(item);
    // The longest text is 10 digits, a comma and space, and 11 characters for a negative count: 23
    // plus the terminator, so 32 is enough.
    char arguments[32];
    std::snprintf(arguments, sizeof(arguments), "%u, %d", item.id, item.count);
    // Runs after the item went in. The script gets the count passed in, not the new total.
    callCharCallback("onAddItem", arguments);
}

void CCharacter::removeInvItem(const CInvItem& item)
{
    getInventoryInUse()->removeInvItem(item);
}

// Gives the count of the first inventory entry with this id, not a sum over entries. Worn
// equipment is not counted.
std::int32_t CCharacter::getItemCount(std::uint32_t itemId) const
{
    for (const CInvItem& entry : getInventoryConst()->mItems)
        if (entry.id == itemId)
            return entry.count;
    return 0;
}

// Matches by sameItem instead of the id alone; equipment is left out here too.
std::int32_t CCharacter::getItemCountExact(const CInvItem& item) const
{
    for (const CInvItem& entry : getInventoryConst()->mItems)
        if (entry.sameItem(item))
            return entry.count;
    return 0;
}

// Equipment is searched first and reported as ~slot, so slot 0 gives -1 and slot 6 gives -7;
// inventory hits are plain indices from 0. The predicate is called on equipment entries without
// any test for an empty slot.
std::int32_t CCharacter::findItem(std::function<bool(const CInvItem&)> predicate) const
{
    const std::function<bool(const CInvItem&)> accepts = std::move(predicate);
    for (std::int32_t slot = 0; slot < EquipmentSlots && std::size_t(slot) < mEquipment.size(); ++slot)
        if (accepts(mEquipment[std::size_t(slot)]))
            return ~slot;
    const ItemList& inventory = *getInventoryConst();
    for (std::size_t i = 0; i < inventory.size(); ++i)
        if (accepts(inventory[i]))
            return static_cast<std::int32_t>(i);
    return NoItem;
}

std::int32_t CCharacter::findItemIndex(std::uint32_t itemId) const
{
    return findItem([itemId](const CInvItem& item) { return item.id == itemId; });
}

// Reverses the encoding of findItem: -7 becomes ~(-7) = 6, an equipment slot. An index holds only
// while both methods see the same inventory list and its order is unchanged. The pointer leads
// into the container itself, so do not keep it across additions or removals.
CInvItem* CCharacter::extIndexToItem(std::int32_t extIndex)
{
    ItemList& inventory = *getInventoryInUse();
    if (extIndex >= -EquipmentSlots && extIndex < 0 && std::size_t(~extIndex) < mEquipment.size())
        return &mEquipment[std::size_t(~extIndex)];
    if (extIndex >= 0 && std::size_t(extIndex) < inventory.size())
        return &inventory[std::size_t(extIndex)];
    CIO::warning("%s - wrong extended index %d.", "CCharacter::extIndexToItem", extIndex);
    return nullptr;
}

// The order matters: getActiveWeapon takes the first match. Keep the range in isWeaponSlot in step
// with this list.
const std::vector<std::int32_t>& CCharacter::getWeaponSlots()
{
    static const std::vector<std::int32_t> slots{6, 7, 8, 9};
    return slots;
}

const std::vector<std::int32_t>& CCharacter::getHandSlots()
{
    static const std::vector<std::int32_t> slots{6, 7};
    return slots;
}

bool CCharacter::isWeaponSlot(std::int32_t slot)
{
    return slot >= 6 && slot <= 9;
}

bool CCharacter::invCheckItemCompatibility(bool toInventory, std::int32_t toIndex, bool fromInventory,
                                           std::int32_t fromIndex, const CInvItem& item)
{
    const auto slotItem = [this](std::int32_t slot) -> const CInvItem* {
        return slot >= 0 && std::size_t(slot) < mEquipment.size() ? &mEquipment[std::size_t(slot)] : nullptr;
    };
    CharacterItemFacts facts;
    const bool known = CharacterData::itemFacts(item, facts);
    // An applicable item may be dropped on a target of type 1 or 2. This returns before the lock,
    // gender and slot tests, so a locked target does not stop it.
    if (known && facts.applicable)
    {
        const ItemList& inventory = *getInventoryConst();
        const CInvItem* target = toInventory ? (toIndex >= 0 && std::size_t(toIndex) < inventory.size()
                                                    ? &inventory[std::size_t(toIndex)]
                                                    : nullptr)
                                             : slotItem(toIndex);
        CharacterItemFacts targetFacts;
        if (target && CharacterData::itemFacts(*target, targetFacts) && (targetFacts.type == 1 || targetFacts.type == 2))
            return true;
    }
    // A locked item blocks the move from either end: it can neither be replaced nor taken out of
    // its slot.
    CharacterItemFacts held;
    if (!toInventory)
        if (const CInvItem* target = slotItem(toIndex); target && CharacterData::itemFacts(*target, held) && held.locked)
            return false;
    if (!fromInventory)
        if (const CInvItem* source = slotItem(fromIndex); source && CharacterData::itemFacts(*source, held) &&
                                                            held.locked)
            return false;
    // Into the inventory, only a move from equipment passes; inventory to inventory is refused.
    if (toInventory)
        return !fromInventory;
    if (!fromInventory && fromIndex == toIndex)
        return true;
    // A gender of -1 fits everyone.
    if (facts.gender != -1 && facts.gender != mBodySettings[0])
        return false;
    // For example, a type 3 item passes for slot 3, fails for slots 6 and 7, and in 8 and 9
    // depends on allowsSpareSlots.
    switch (toIndex)
    {
    case 0:
        return facts.type == 6;
    case 1:
        return facts.type == 8;
    case 2:
        return facts.type == 7;
    case 3:
        return facts.type == 3;
    case 4:
    case 5:
        return facts.type == 9;
    case 6:
    case 7:
        return facts.type != 10 && facts.type != 3;
    case 8:
    case 9:
        return facts.allowsSpareSlots;
    default:
        CIO::warning("%s - wrong equipment slot index.", "CCharacter::invCheckItemCompatibility");
        return false;
    }
}

// The active slot wins over the fixed order: with matches in 6 and 8 and slot 8 active, 8 is
// returned. Otherwise slots 6 to 9 are tried in turn. mActiveWeaponSlot is not changed, and
// slotOut is written only on success.
CInvItem* CCharacter::getActiveWeapon(bool shieldCounts, std::int32_t* slotOut)
{
    const auto qualifies = [shieldCounts](const CInvItem& item) {
        CharacterItemFacts facts;
        return CharacterData::itemFacts(item, facts) && (facts.type == 1 || (shieldCounts && facts.type == 13));
    };
    if (isWeaponSlot(mActiveWeaponSlot) && std::size_t(mActiveWeaponSlot) < mEquipment.size() &&
        qualifies(mEquipment[std::size_t(mActiveWeaponSlot)]))
    {
        if (slotOut)
            *slotOut = mActiveWeaponSlot;
        return &mEquipment[std::size_t(mActiveWeaponSlot)];
    }
    for (std::int32_t slot : getWeaponSlots())
        if (std::size_t(slot) < mEquipment.size() && qualifies(mEquipment[std::size_t(slot)]))
        {
            if (slotOut)
                *slotOut = slot;
            return &mEquipment[std::size_t(slot)];
        }
    return nullptr;
}

// Tries the active slot, then 6 and 7, so a shield in 8 or 9 is found only while that slot is
// active. slotOut stays untouched when null is returned.
CInvItem* CCharacter::getShield(std::int32_t* slotOut)
{
    const auto isShield = [](const CInvItem& item) {
        CharacterItemFacts facts;
        return CharacterData::itemFacts(item, facts) && facts.type == 13;
    };
    // An active slot of 6 gives 6, 6, 7; the repeat only tests the same item twice.
    std::vector<std::int32_t> order{mActiveWeaponSlot};
    order.insert(order.end(), getHandSlots().begin(), getHandSlots().end());
    for (std::int32_t slot : order)
        if (slot >= 0 && std::size_t(slot) < mEquipment.size() && isShield(mEquipment[std::size_t(slot)]))
        {
            if (slotOut)
                *slotOut = slot;
            return &mEquipment[std::size_t(slot)];
        }
    return nullptr;
}
