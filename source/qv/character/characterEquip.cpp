// Equipping and unequipping between the inventory and the equipment slots,
// the hand slots' usage modes, and loading ammunition into magazine weapons.
// A magazine weapon keeps its loaded rounds in its own properties.
#include <algorithm>
#include <cstdint>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Slots run from 0 to EquipmentSlots - 1. This says nothing about how many entries mEquipment
// holds, so code that goes on to index it compares the slot with mEquipment.size() as well.
bool slotInRange(std::int32_t slot)
{
    return slot >= 0 && slot < CCharacterCommon::EquipmentSlots;
}

/// The animation state during which equipping leaves the running
/// animation alone.
constexpr std::int32_t IdleRestartSkippedState = 5;

// An empty or invalid item counts as not two-handed, so both the arriving item and whatever the
// other hand holds can be passed in without a check first.
bool isTwoHandedWeapon(const CInvItem& item)
{
    return item.isValid() && item.isWeapon() && item.isTwoHanded();
}

// Changes to a character that is not being controlled leave the windows alone, and so does a
// missing window manager.
void refreshInterfaceFor(const CCharacter& character, bool first, bool second)
{
    if (character.isControlled())
        if (CWindowManager* windows = CWindowManager::get())
            windows->updateInterface(first, second);
}
} // namespace

// ---- Usage modes and slots -----------------------------------------------------------

std::int32_t CCharacter::getActiveSlotUsageMode() const
{
    return getSlotUsageMode(mActiveWeaponSlot);
}

// Chooses the mode from what the slot holds now, so the item must already be in mEquipment when
// this is called. A slot without a weapon or shield gets -1, the value used here for no mode.
void CCharacter::setAllowedUsageModeForSlot(std::int32_t slot)
{
    if (!slotInRange(slot) || std::size_t(slot) >= mEquipment.size())
    {
        CIO::warning("%s - invalid slot.", "CCharacter::setAllowedUsageModeForSlot");
        return;
    }
    const CInvItem& item = mEquipment[std::size_t(slot)];
    if (!item.isValid() || !(item.isWeapon() || item.isShield()))
    {
        setSlotUsageMode(slot, -1);
        return;
    }
    // A shield cannot back a feint of the other hand: that hand chooses again.
    const std::int32_t otherHand = slot == 6 ? 7 : 6;
    // The shield's arrival can rule out the mode the other hand had picked earlier. That mode is
    // an index into the controller's attack table. A missing controller or a mode outside the
    // table leaves attack null, and the other hand then keeps its mode.
    if (item.isShield() && std::size_t(otherHand) < mEquipment.size())
    {
        const CInvItem& other = mEquipment[std::size_t(otherHand)];
        const CGC* controller = CGC::get();
        const std::int32_t otherMode = getSlotUsageMode(otherHand);
        const AttackData* attack = controller && otherMode >= 0 && std::size_t(otherMode) < controller->mAttacks.size()
                                       ? &controller->mAttacks[std::size_t(otherMode)]
                                       : nullptr;
        if (other.isValid() && other.isWeapon() && attack && attack->hasTag(AttackData::TagFeint))
            setAllowedUsageModeForSlot(otherHand);
    }
    setSlotUsageMode(slot, item.getFirstAllowedAttack());
}

// Maps the item type to a slot. Types 1, 11 and 13 leave the switch and compete for the two hand
// slots, 6 and 7; an unlisted type gets 6 outright. The result is a suggestion: _equipInvItem
// still checks compatibility.
std::int32_t CCharacter::getDefaultSlot(const CInvItem& item) const
{
    const auto occupied = [this](std::size_t slot) { return slot < mEquipment.size() && mEquipment[slot].isSet(); };
    switch (item.getType())
    {
    case 3:
        return 3;
    case 6:
        return 0;
    case 7:
        return 2;
    case 8:
        return 1;
    case 9:
        // Type 9 has two places. With 4 filled and 5 empty the answer is 5; with both filled it is
        // 4 again, so the item in 4 is the one that gets replaced.
        return occupied(4) && !occupied(5) ? 5 : 4;
    case 1:
    case 11:
    case 13:
        break;
    default:
        return 6;
    }
    if (!occupied(6))
        return 6;
    if (!occupied(7))
        return 7;
    // Both hands full: the new item goes beside the one it pairs with.
    const auto held = [this](std::size_t slot, bool shield) {
        // Indexing without a bounds check is sound here because occupied(6) and occupied(7) both
        // returned true above, which includes the size test.
        const CInvItem& inHand = mEquipment[slot];
        return shield ? inHand.isValid() && inHand.isShield() : inHand.isValid() && inHand.isWeapon();
    };
    const bool shield = item.isShield();
    if (shield || isTwoHandedWeapon(item))
    {
        if (held(6, shield))
            return 7;
        if (held(7, shield))
            return 6;
    }
    return 6;
}

void CCharacter::clearSlot(std::int32_t slot)
{
    if (!slotInRange(slot) || std::size_t(slot) >= mEquipment.size())
    {
        CIO::warning("%s - invalid slot.", "CCharacter::setSlotUsageMode");
        return;
    }
    // Discards the item: nothing goes back to the inventory. To keep it, go through
    // _unequipInvItem.
    mEquipment[std::size_t(slot)] = CInvItem();
    setSlotUsageMode(slot, -1);
}

// Moves one item along one of three routes: slot to inventory, inventory to slot, or slot to slot.
// otherIndex names an equipment slot unless fromInventory is set, in which case it is an inventory
// index and is not used. Compatibility of the arriving item is the caller's job, as are usage
// modes for filled slots.
void CCharacter::placeItemInSlot(bool unequip, std::int32_t slot, bool fromInventory, std::int32_t otherIndex,
                                 const CInvItem& item)
{
    if (!slotInRange(slot) || std::size_t(slot) >= mEquipment.size())
        return;
    // A copy, because item may refer to the very slot or inventory entry that is overwritten or
    // removed below.
    const CInvItem placed = item;
    if (unequip)
    {
        if (!fromInventory)
        {
            // On this route the slot that gets emptied is otherIndex, not slot. A caller that
            // wants the item's own slot cleared must therefore pass it twice, as _unequipInvItem
            // does.
            addInvItem(placed);
            if (slotInRange(otherIndex) && std::size_t(otherIndex) < mEquipment.size())
                mEquipment[std::size_t(otherIndex)] = CInvItem();
        }
    }
    else if (fromInventory)
    {
        // The old occupant is read before the slot is overwritten, and returned to the inventory
        // after the new item has left it.
        const CInvItem old = mEquipment[std::size_t(slot)];
        removeInvItem(placed);
        mEquipment[std::size_t(slot)] = placed;
        if (old.isValid())
            addInvItem(old);
    }
    else
    {
        // A move between slots tries to swap. Dragging from 7 to 6 puts the old item of 6 into 7
        // if it is compatible there. Otherwise 7 is emptied, so the moved item does not exist
        // twice, and the old one goes to the inventory.
        const CInvItem old = mEquipment[std::size_t(slot)];
        mEquipment[std::size_t(slot)] = placed;
        const bool otherSlot = slotInRange(otherIndex) && std::size_t(otherIndex) < mEquipment.size();
        if (otherSlot && old.isSet() && invCheckItemCompatibility(false, otherIndex, false, slot, old))
            mEquipment[std::size_t(otherIndex)] = old;
        else
        {
            if (otherSlot)
                mEquipment[std::size_t(otherIndex)] = CInvItem();
            if (old.isValid())
                addInvItem(old);
        }
    }
    if (!unequip && (slot == 6 || slot == 7))
    {
        // A two-handed weapon tolerates nothing in the other hand, whichever of the two came
        // first. A shield placed in 7 beside a two-handed weapon in 6 sends that weapon to the
        // inventory, just as the weapon would have sent the shield.
        CInvItem& other = mEquipment[std::size_t(slot == 6 ? 7 : 6)];
        if (other.isSet() && (isTwoHandedWeapon(other) || isTwoHandedWeapon(placed)))
        {
            const CInvItem away = other;
            other = CInvItem();
            if (away.isValid())
                addInvItem(away);
        }
    }
    // The steps above may have emptied a hand other than the target, so slots 6 to 9 are all
    // checked and an empty one loses its stale mode.
    for (std::int32_t hand = 6; hand <= 9 && std::size_t(hand) < mEquipment.size(); ++hand)
        if (mEquipment[std::size_t(hand)].isEmpty())
            setSlotUsageMode(hand, -1);
}

// Equips a single piece from an inventory entry, with slot -1 meaning the default slot. It returns
// false, with the equipment untouched, for a bad index or an incompatible item. The order matters:
// the item is placed first, then its mode is chosen from the slot, then stats are refreshed from
// the result.
bool CCharacter::_equipInvItem(std::int32_t inventoryIndex, std::int32_t slot, bool keepModel)
{
    ItemList* inventory = getInventoryInUse();
    if (inventoryIndex < 0 || std::size_t(inventoryIndex) >= inventory->size())
        return false;
    CInvItem item = (*inventory)[std::size_t(inventoryIndex)];
    // One piece is worn even when the entry is a stack: from a stack of 5, a count of 1 is what
    // placeItemInSlot removes and places.
    item.count = 1;
    if (slot == -1)
        slot = getDefaultSlot(item);
    if (!invCheckItemCompatibility(false, slot, true, inventoryIndex, item))
    {
        CIO::warning("%s - item can't be equipped.", "CCharacter::_equipInvItem");
        return false;
    }
    // A weapon put into either hand becomes the active one, so getActiveSlotUsageMode reads the
    // new slot from here on. Shields leave the active slot as it was.
    if (item.isWeapon() && (slot == 6 || slot == 7))
        mActiveWeaponSlot = slot;
    placeItemInSlot(false, slot, true, inventoryIndex, item);
    setAllowedUsageModeForSlot(slot);
    refreshStats();
    if (!keepModel)
    {
        // The client's body shows what was equipped and plays its idle pose
        // again holding it.
        RTSUnit* body = getClientUnit(false);
        if (body)
            body->updateModel();
        if (body && body->mCurrentAnimType != IdleRestartSkippedState)
        {
            std::int32_t type = 0;
            std::int32_t variant = 0;
            body->getIdleChoice(type, variant);
            (void)body->playAnimation(type, variant, true, true, -1.0f);
        }
    }
    refreshInterfaceFor(*this, true, true);
    return true;
}

void CCharacter::equipItem(const CInvItem& item, std::int32_t slot, bool keepModel)
{
    // The first entry for which sameItem holds is used. The loop returns straight after equipping
    // because the inventory has changed by then and the index is no longer meaningful.
    const ItemList* inventory = getInventoryConst();
    for (std::size_t index = 0; index < inventory->size(); ++index)
        if ((*inventory)[index].sameItem(item))
        {
            _equipInvItem(std::int32_t(index), slot, keepModel);
            return;
        }
    CIO::warning("%s - item %d not found.", "CCharacter::equipItem", std::int32_t(item.id));
}

void CCharacter::equipItem(std::uint32_t itemId, std::int32_t property16)
{
    const ItemList* inventory = getInventoryConst();
    for (std::size_t index = 0; index < inventory->size(); ++index)
    {
        const CInvItem& entry = (*inventory)[index];
        // Entries can share an id and still differ, so property 16 must match too. The slot is
        // left to getDefaultSlot.
        if (entry.id == itemId && entry.properties[16] == property16)
        {
            _equipInvItem(std::int32_t(index), -1, false);
            return;
        }
    }
    CIO::warning("%s - item not found.", "CCharacter::equipItem");
}

void CCharacter::unequipItem(std::uint32_t itemId)
{
    // Searches from slot 0 upwards and takes off one item: with the same id in slots 4 and 5, slot
    // 4 is emptied and 5 stays.
    for (std::int32_t slot = 0; slot < EquipmentSlots && std::size_t(slot) < mEquipment.size(); ++slot)
        if (mEquipment[std::size_t(slot)].isSet() && mEquipment[std::size_t(slot)].id == itemId)
        {
            _unequipInvItem(slot);
            return;
        }
    CIO::warning("%s - item not found.", "CCharacter::unequipItem");
}

void CCharacter::unequipItem(const CInvItem& item)
{
    for (std::int32_t slot = 0; slot < EquipmentSlots && std::size_t(slot) < mEquipment.size(); ++slot)
        if (mEquipment[std::size_t(slot)].isSet() && mEquipment[std::size_t(slot)].sameItem(item))
        {
            _unequipInvItem(slot);
            return;
        }
    CIO::warning("%s - item not found.", "CCharacter::unequipItem");
}

// Counts what is worn and what is carried alike, so the has... queries below being true does not
// mean the item is in hand. kind is a plain function pointer, so the lambdas passed in cannot
// capture anything.
bool CCharacter::hasItemOfKind(bool (*kind)(const CInvItem&)) const
{
    for (const CInvItem& item : mEquipment.mItems)
        if (item.isValid() && kind(item))
            return true;
    for (const CInvItem& item : getInventoryConst()->mItems)
        if (item.isValid() && kind(item))
            return true;
    return false;
}

bool CCharacter::hasRangedWeapon() const
{
    return hasItemOfKind([](const CInvItem& item) { return item.isWeapon() && item.isWeaponRanged(); });
}

bool CCharacter::hasRangedOrThrowingWeapon() const
{
    return hasItemOfKind([](const CInvItem& item)
                         { return item.isWeapon() && (item.isWeaponRanged() || item.isWeaponThrowing()); });
}

bool CCharacter::hasMeleeWeapon() const
{
    return hasItemOfKind([](const CInvItem& item) { return item.isWeapon() && item.isWeaponMelee(); });
}

bool CCharacter::hasShield() const
{
    return hasItemOfKind([](const CInvItem& item) { return item.isShield(); });
}

bool CCharacter::hasThrowingWeapon() const
{
    return hasItemOfKind([](const CInvItem& item) { return item.isWeapon() && item.isWeaponThrowing(); });
}

void CCharacter::_unequipInvItem(std::int32_t slot)
{
    if (!slotInRange(slot) || std::size_t(slot) >= mEquipment.size() || mEquipment[std::size_t(slot)].isEmpty())
        return;
    // A copy, since the slot is cleared while the item is still being handed to the inventory.
    const CInvItem item = mEquipment[std::size_t(slot)];
    if (item.isLocked())
    {
        // A locked tool or coating still comes off to be applied to the
        // weapon or ammunition that leads the inventory.
        const ItemList* inventory = getInventoryConst();
        const CInvItem* first = inventory && !inventory->mItems.empty() ? &inventory->mItems.front() : nullptr;
        if (!(item.isApplicable() && first && (first->isWeapon() || first->isAmmo())))
        {
            CIO::warning("%s - item can't be unequipped.", "CCharacter::_unequipInvItem");
            return;
        }
    }
    // The slot is passed both as target and as otherIndex, the one placeItemInSlot clears. The
    // mode is reset separately because that method's own sweep covers just slots 6 to 9.
    placeItemInSlot(true, slot, false, slot, item);
    setSlotUsageMode(slot, -1);
    refreshStats();
    // The client's body no longer shows the item, and plays its animation
    // again without it.
    if (RTSUnit* body = getClientUnit(false))
    {
        body->updateModel();
        (void)body->restartAnimation(-1.0f);
    }
    refreshInterfaceFor(*this, true, true);
}

void CCharacter::unequipItemSlot(std::int32_t slot)
{
    // A slot out of range is reported here; an empty slot passes and is then ignored silently by
    // _unequipInvItem.
    if (!slotInRange(slot))
    {
        CIO::warning("%s - incorrect slot.", "CCharacter::unequipItemSlot");
        return;
    }
    _unequipInvItem(slot);
}

// ---- Ammunition ------------------------------------------------------------------------

std::int32_t CCharacter::getInventoryAmmoCount(const CInvItem* ammo) const
{
    // Returns the size of the first matching stack, not a sum: stacks of 10 and 5 give 10. With a
    // null ammo the first ammunition of any sort matches.
    for (const CInvItem& entry : getInventoryConst()->mItems)
        if (entry.isAmmo() && (!ammo || entry.sameItem(*ammo)))
            return entry.count;
    return 0;
}

std::int32_t CCharacter::reloadWeapon(const CInvItem& offered, std::int32_t slot, bool take)
{
    if (!slotInRange(slot) || std::size_t(slot) >= mEquipment.size())
    {
        CIO::warning("%s - invalid slot.", "CCharacter::reloadWeapon");
        return 0;
    }
    // A copy: the offered stack may live in the inventory this call changes.
    CInvItem ammo = offered;
    CInvItem& weapon = mEquipment[std::size_t(slot)];
    if (weapon.isEmpty() || ammo.isEmpty())
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - target weapon or ammo is null!");
        return 0;
    }
    if (!weapon.isWeapon())
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - target weapon ...is not a weapon :/");
        return 0;
    }
    if (!ammo.isAmmo())
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - target item is not ammo :/");
        return 0;
    }
    // The capacity is passed on to loadAmmo as the limit, so it has to be at least 1 before going
    // further.
    const std::int32_t capacity = weapon.getMagazineCapacity();
    if (capacity < 1)
    {
        // Nothing fits a magazine of no size; loading on would hand the
        // inventory a count of 0 or less to take.
        CIO::warning("%s - magazine capacity is 0 or less, items DB needs validation. Item: %d",
                     "CCharacter::reloadWeapon", std::int32_t(weapon.id));
        return 0;
    }
    CInvItem replaced;
    // A negative count means nothing was loaded and ends the call before the inventory or
    // mLastAmmo is touched. Rounds pushed out of the magazine come back in replaced and must be
    // returned, or they would be lost.
    const std::int32_t count = weapon.loadAmmo(ammo, capacity, replaced);
    if (count < 0)
        return 0;
    if (replaced.isSet())
        addInvItem(replaced);
    // From here ammo stands for the rounds that went in. If 4 of an offered 20 were loaded, its
    // count becomes 4, and removeInvItem is asked for 4 rather than the whole stack. With take
    // false the inventory keeps them.
    ammo.count = count;
    mLastAmmo = ammo;
    if (take && count > 0)
        removeInvItem(ammo);
    return count;
}

void CCharacter::reloadWeaponWith(std::int32_t ammoKind, std::int32_t metal, std::int32_t slot)
{
    for (const CInvItem& entry : getInventoryConst()->mItems)
        if (entry.isAmmo() && entry.getAmmoKind() == ammoKind && entry.properties[CInvItem::PropMetal] == metal)
        {
            // The entry lies in the inventory that reloadWeapon alters, so the loop must end here
            // instead of stepping on.
            reloadWeapon(entry, slot, true);
            return;
        }
    CIO::warning("%s", "CCharacter::reloadWeapon() - ammo not found.");
}

bool CCharacter::reloadWeaponAuto()
{
    const ItemList* inventory = getInventoryConst();
    const CInvItem* fallback = nullptr;
    const CInvItem* preferred = nullptr;
    for (const CInvItem& entry : inventory->mItems)
    {
        if (!entry.isAmmo())
            continue;
        if (!fallback)
            fallback = &entry;
        // Ammunition matching the last load is preferred over the first stack found, so a
        // character keeps using the same rounds while any are left.
        if (!preferred && mLastAmmo.isSet() && entry.sameItem(mLastAmmo))
            preferred = &entry;
    }
    std::int32_t slot = -1;
    if (!getActiveWeapon(false, &slot) || !fallback)
    {
        // Having no weapon or ammunition is an ordinary state for the player's party and passes
        // without a warning.
        if (!isInPcParty())
            CIO::warning("%s failed.", "CCharacter::reloadWeaponAuto");
        return false;
    }
    const CInvItem* chosen = preferred;
    if (!chosen)
        for (const CInvItem& entry : inventory->mItems)
            if (entry.isAmmo() && entry.getAmmoKind() == fallback->getAmmoKind() &&
                entry.properties[CInvItem::PropMetal] == fallback->properties[CInvItem::PropMetal])
            {
                chosen = &entry;
                break;
            }
    if (!chosen)
    {
        CIO::warning("%s", "CCharacter::reloadWeapon() - ammo not found.");
        return false;
    }
    // The result of true means a reload was attempted; the number of rounds loaded is not passed
    // on.
    reloadWeapon(*chosen, slot, true);
    return true;
}

void CCharacter::unloadWeapon(std::int32_t extIndex)
{
    CInvItem* found = extIndexToItem(extIndex);
    if (!found || !found->isValid())
    {
        CIO::warning("%s - incorrect item index.", "CCharacter::unloadWeapon");
        return;
    }
    if (!found->isWeapon() || found->getWeaponClass() != 6)
        return;
    // Indexes of 0 and up address the inventory; negative ones address equipment.
    const bool inInventory = extIndex >= 0;
    CInvItem crossbow = *found;
    const bool split = inInventory && found->count > 1;
    // A stack shares one set of properties, so one crossbow is split off before unloading. From a
    // stack of 3, 2 stay as they were and 1 is added back empty. found is not used again once
    // items start moving in the inventory.
    if (split)
    {
        found->count -= 1;
        crossbow.count = 1;
    }
    // The rounds must be read before the magazine is cleared, as they are stored in the weapon
    // itself.
    const CInvItem loaded = crossbow.getLoadedAmmo();
    crossbow.clearLoadedAmmo();
    if (!inInventory)
        *found = crossbow;
    else if (!split)
    {
        // Taken out and added again below, so it lands where it sorts.
        const CInvItem original = *found;
        removeInvItem(original);
    }
    if (loaded.isSet() && loaded.count > 0)
        addInvItem(loaded);
    if (inInventory)
        addInvItem(crossbow);
}
