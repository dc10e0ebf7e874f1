/*
 * Checks how a character loads, unloads and wears items by calling its methods directly, then
 * reading the equipment slots, the inventory, the return values and the warnings in the log. The
 * fixture gives an archer a bow in slot 6, and tests put the bow into a known state with
 * setLoadedAmmo before they reload it. Slots are plain numbers here: 6 and 7 are the hands, 1
 * takes the helmet, 3 the armour, 4 and 5 the rings. The reload tests count arrows in the bow and
 * in the inventory, so arrows that vanish or double are noticed.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"

namespace equip_test
{
using namespace test;

class CharacterEquip : public CombatGame
{
protected:
    CharacterEquip()
    {
        setAttacks();
        mArcher.getEquipment()[6] = CInvItem(CombatBow, 1);
    }

    // The metal makes a second kind of ammunition out of the same item id: arrows of another metal
    // replace the loaded ones instead of topping them up.
    static CInvItem arrows(std::int32_t count, std::int32_t metal = 0)
    {
        CInvItem item(CombatArrow, count);
        item.properties[CInvItem::PropMetal] = metal;
        return item;
    }
    // Returns a reference into the equipment, so a test changes the bow that is really worn and
    // not a copy.
    CInvItem& bow() { return mArcher.getEquipment()[6]; }

    // This initialiser runs before the constructor body, which can therefore equip the archer at
    // once.
    CCharacter& mArcher = add(1);
};

TEST_F(CharacterEquip, TopsUpTheSameArrowsFromTheStack)
{
    bow().setLoadedAmmo(arrows(2));
    mArcher.getInventory().add(arrows(10));
    // The return value is the number of arrows moved, not the number loaded afterwards. The bow
    // takes five: with 2 loaded it draws 3, and the stack falls from 10 to 7.
    EXPECT_EQ(mArcher.reloadWeapon(mArcher.getInventory()[0], 6, true), 3);
    EXPECT_EQ(bow().getLoadedAmmo().count, 5);
    ASSERT_EQ(mArcher.getInventory().size(), 1u);
    EXPECT_EQ(mArcher.getInventory()[0].count, 7);
    // The last ammunition remembers the 3 arrows just moved, not the 5 now in the bow.
    EXPECT_EQ(mArcher.getLastAmmo().count, 3);

    // Offering as many as are loaded changes nothing.
    bow().setLoadedAmmo(arrows(3));
    EXPECT_EQ(mArcher.reloadWeapon(arrows(3), 6, true), 0);
    EXPECT_EQ(bow().getLoadedAmmo().count, 3);
    EXPECT_EQ(mArcher.getInventory()[0].count, 7);
}

TEST_F(CharacterEquip, OtherArrowsSendTheLoadedOnesBack)
{
    bow().setLoadedAmmo(arrows(2));
    mArcher.getInventory().add(arrows(4, 1));
    // All 4 new arrows go in, since the 2 old ones leave the bow first. The emptied stack
    // disappears and the old arrows come back as a stack of their own, so the inventory still has
    // one entry.
    EXPECT_EQ(mArcher.reloadWeapon(mArcher.getInventory()[0], 6, true), 4);
    EXPECT_EQ(bow().getLoadedAmmo().count, 4);
    EXPECT_EQ(bow().properties[CInvItem::PropAmmoMetal], 1);
    ASSERT_EQ(mArcher.getInventory().size(), 1u);
    // The kind is compared without the count: arrows(0) matches the returned stack of 2.
    EXPECT_TRUE(mArcher.getInventory()[0].sameItem(arrows(0)));
    EXPECT_EQ(mArcher.getInventory()[0].count, 2);
}

TEST_F(CharacterEquip, BadReloadsLoadNothing)
{
    mArcher.getInventory().add(arrows(4));
    mArcher.getEquipment()[7] = CInvItem(CombatCrossbow, 1);
    mArcher.getEquipment()[3] = CInvItem(CombatArmour, 1);
    struct Case
    {
        std::int32_t slot;
        CInvItem ammo;
        const char* warning;
    };
    // Slot 12 is out of range, while slot 8 is valid but empty, so the two give different
    // warnings. The crossbow in slot 7 passes the checks for weapon and ammunition and fails on
    // its magazine capacity.
    const Case cases[] = {
        {12, arrows(2), "Warning: CCharacter::reloadWeapon - invalid slot."},
        {8, arrows(2), "Warning: CCharacter::reloadWeapon() - target weapon or ammo is null!"},
        {6, CInvItem(), "Warning: CCharacter::reloadWeapon() - target weapon or ammo is null!"},
        {3, arrows(2), "Warning: CCharacter::reloadWeapon() - target weapon ...is not a weapon :/"},
        {6, CInvItem(CombatSword, 1), "Warning: CCharacter::reloadWeapon() - target item is not ammo :/"},
        {7, arrows(2), "Warning: CCharacter::reloadWeapon - magazine capacity is 0 or less, items DB needs "
                       "validation. Item: 201"},
    };
    for (const Case& c : cases)
    {
        // Without this a warning left by an earlier case could satisfy the check of a later one.
        mLog.clear();
        EXPECT_EQ(mArcher.reloadWeapon(c.ammo, c.slot, true), 0) << c.warning;
        EXPECT_TRUE(mLog.contains(c.warning)) << c.warning;
    }
    EXPECT_EQ(mArcher.getInventory()[0].count, 4);
    EXPECT_FALSE(mArcher.getEquipment()[7].hasLoadedAmmo());
}

TEST_F(CharacterEquip, AutomaticReloadNeedsAmmunition)
{
    EXPECT_FALSE(mArcher.reloadWeaponAuto());
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reloadWeaponAuto failed."));
    mArcher.getInventory().add(arrows(3, 1));
    mArcher.getInventory().add(arrows(6));
    // Only the kind of the last ammunition matters: its count of 1 does not limit the reload,
    // which still loads 5.
    mArcher.getLastAmmo() = arrows(1);
    EXPECT_TRUE(mArcher.reloadWeaponAuto());
    EXPECT_EQ(bow().properties[CInvItem::PropAmmoMetal], 0) << "the last ammunition is preferred";
    EXPECT_EQ(bow().getLoadedAmmo().count, 5);
    EXPECT_EQ(mArcher.getInventoryAmmoCount(nullptr), 3);
    const CInvItem regular = arrows(1);
    // Six plain arrows less the five loaded leave one.
    EXPECT_EQ(mArcher.getInventoryAmmoCount(&regular), 1);

    mArcher.getEquipment()[6] = CInvItem();
    EXPECT_FALSE(mArcher.reloadWeaponAuto());
}

TEST_F(CharacterEquip, TwoHandedWeaponsEmptyTheOtherHand)
{
    CCharacter& fighter = add(2);
    fighter.getEquipment()[7] = CInvItem(CombatShield, 1);
    fighter.getInventory().add(CInvItem(CombatAxe, 1));
    // The axe leaves inventory index 0 for slot 6 and needs slot 7 free as well, so the shield
    // goes to the inventory. One item out and one in keeps the size at 1.
    EXPECT_TRUE(fighter._equipInvItem(0, 6, true));
    EXPECT_EQ(fighter.getEquipment()[6].id, std::uint32_t(CombatAxe));
    EXPECT_TRUE(fighter.getEquipment()[7].isEmpty());
    ASSERT_EQ(fighter.getInventory().size(), 1u);
    EXPECT_EQ(fighter.getInventory()[0].id, std::uint32_t(CombatShield));
    EXPECT_EQ(fighter.getActiveWeaponSlot(), 6);
    EXPECT_EQ(fighter.getSlotUsageMode(6), 1);
    EXPECT_EQ(fighter.getSlotUsageMode(7), -1);

    fighter._unequipInvItem(6);
    EXPECT_TRUE(fighter.getEquipment()[6].isEmpty());
    EXPECT_EQ(fighter.getInventory().size(), 2u);
}

TEST_F(CharacterEquip, DefaultSlotsByKind)
{
    CCharacter& wearer = add(2);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatArmour, 1)), 3);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatHelmet, 1)), 1);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatArrow, 1)), 6);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatRing, 1)), 4);
    // Rings go to slot 4 while it is free, then to slot 5. With both taken the answer is slot 4
    // again, so a default slot is not necessarily an empty one.
    wearer.getEquipment()[4] = CInvItem(CombatRing, 1);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatRing, 1)), 5);
    wearer.getEquipment()[5] = CInvItem(CombatRing, 1);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatRing, 1)), 4);

    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatSword, 1)), 6);
    wearer.getEquipment()[6] = CInvItem(CombatSword, 1);
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatSword, 1)), 7);
    wearer.getEquipment()[7] = CInvItem(CombatShield, 1);
    // With a sword in 6 and a shield in 7 no hand is free, and the answer depends on the kind of
    // item already held.
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatShield, 1)), 6) << "beside the shield in hand";
    EXPECT_EQ(wearer.getDefaultSlot(CInvItem(CombatAxe, 1)), 7) << "beside the weapon in hand";
    wearer.clearSlot(14);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::setSlotUsageMode - invalid slot."));
}

TEST_F(CharacterEquip, UnloadingACrossbowFromAStackSplitsOneOff)
{
    CInvItem crossbow(CombatCrossbow, 3);
    // Setting the ammunition directly skips the capacity check that makes reloadWeapon refuse this
    // crossbow.
    crossbow.setLoadedAmmo(arrows(1));
    mArcher.getInventory().add(crossbow);
    mArcher.unloadWeapon(0);
    ItemList& inventory = mArcher.getInventory();
    // New items go to the front of the list. The freed arrow is added first and the single
    // unloaded crossbow after it, which gives crossbow, arrow, then the remaining 2 of the 3.
    ASSERT_EQ(inventory.size(), 3u);
    EXPECT_EQ(inventory[0].count, 1);
    EXPECT_FALSE(inventory[0].hasLoadedAmmo()) << "the unloaded one is added last, in front";
    EXPECT_TRUE(inventory[1].sameItem(arrows(0)));
    EXPECT_EQ(inventory[2].count, 2);
    EXPECT_TRUE(inventory[2].hasLoadedAmmo()) << "the rest of the stack stays as it was";
    mArcher.unloadWeapon(40);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::unloadWeapon - incorrect item index."));
}
} // namespace equip_test
