/*
 * Moves items between a character's inventory and its equipment slots and checks what follows from
 * it: stats, warnings, crossbow loading, locked items and the weapon shown on the body. An item is
 * told apart by its id and by a mark in its properties, and most requests address it by an index
 * into the inventory or by a slot number. Refused requests are expected to log a warning and leave
 * both lists as they were. Inventory positions matter throughout, because items taken off or newly
 * loaded go to the front.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../combat/combatBody.h"
#include "../items/itemFixtures.h"
#include "combatDoubles.h"
#include "combatFixture.h"
#include "core/stream/memStream.h"
#include "qv/guiRTSTSCtrl.h"

namespace equip_changes_test
{
using namespace test;

class CharacterEquipChanges : public CombatGame
{
protected:
    CharacterEquipChanges() { setAttacks(); }

    // Property 16 serves as the mark: two items with the same id but different values here count
    // as different items.
    static CInvItem marked(std::uint32_t id, std::int32_t mark)
    {
        CInvItem item(id, 1);
        item.properties[16] = mark;
        return item;
    }

    CCharacter& mOwner = add(1);
};

// Mark 7 picks the second sword, so the one marked 0 stays behind. With no slot given the sword
// lands in slot 6. A mark nobody carries, 9, warns and moves nothing.
TEST_F(CharacterEquipChanges, EquipsByIdAndMarkIntoTheDefaultSlot)
{
    ItemList& inventory = mOwner.getInventory();
    inventory.add(marked(CombatSword, 0));
    inventory.add(marked(CombatSword, 7));
    mOwner.equipItem(std::uint32_t(CombatSword), 7);
    EXPECT_EQ(mOwner.getEquipment()[6].id, std::uint32_t(CombatSword));
    EXPECT_EQ(mOwner.getEquipment()[6].properties[16], 7);
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].properties[16], 0);

    mOwner.equipItem(std::uint32_t(CombatSword), 9);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::equipItem - item not found."));
    EXPECT_EQ(inventory.size(), 1u);
}

TEST_F(CharacterEquipChanges, SwitchingTheActiveSlotRefreshesTheStats)
{
    // The sword adds 2 dexterity, in the active slot only.
    mItems[CombatSword].statBonus[CCharacter::StatDex] = 2;
    mOwner.getEquipment()[6] = CInvItem(CombatShield, 1);
    mOwner.getEquipment()[7] = CInvItem(CombatSword, 1);
    // The slots were filled directly, past the equip methods, so the stats have to be brought up
    // to date by hand.
    mOwner.recalcStats();
    // The base value: the sword in slot 7 adds nothing while the shield in 6 is active.
    ASSERT_EQ(mOwner.getStatEntry(CCharacter::StatDex)->current, 5);
    struct Case
    {
        const char* what;
        std::int32_t slot;
        std::int32_t active;
        std::int32_t dexterity;
    };
    // The rows build on each other, since the active slot carries over. A refused slot must keep
    // the previous row's result: after the sword's 5 + 2 = 7, the empty slot 8 leaves both at 7.
    const Case cases[] = {
        {"to the sword", 7, 7, 7},
        {"an empty slot is refused", 8, 7, 7},
        {"back to the shield", 6, 6, 5},
        {"a slot outside the equipment is refused", 12, 6, 5},
        {"a negative slot is refused", -1, 6, 5},
    };
    for (const Case& c : cases)
    {
        mOwner.setActiveWeaponSlot(c.slot);
        EXPECT_EQ(mOwner.getActiveWeaponSlot(), c.active) << c.what;
        EXPECT_EQ(mOwner.getStatEntry(CCharacter::StatDex)->current, c.dexterity) << c.what;
    }
}

// -1 and 10 lie just outside the valid slots 0 to 9. Reading such a slot gives -1, and writing to
// it only warns.
TEST_F(CharacterEquipChanges, SlotUsageModesOutsideTheSlotsAreReported)
{
    mOwner.setSlotUsageMode(7, 2);
    EXPECT_EQ(mOwner.getSlotUsageMode(7), 2);
    EXPECT_TRUE(mLog.lines().empty());
    for (const std::int32_t slot : {-1, 10})
    {
        // A capture of its own for each slot, so the warnings of the first cannot satisfy the
        // checks of the second.
        test::LogCapture log;
        EXPECT_EQ(mOwner.getSlotUsageMode(slot), -1) << slot;
        mOwner.setSlotUsageMode(slot, 1);
        EXPECT_TRUE(log.contains("Warning: CCharacter::getSlotUsageMode - invalid slot.")) << slot;
        EXPECT_TRUE(log.contains("Warning: CCharacter::setSlotUsageMode - invalid slot.")) << slot;
    }

    // In combat the play view's hint follows the controlled character's mode.
    auto* view = new GuiRTSTSCtrl();
    // The view is registered under the name PlayGui before any mode is changed, so that the
    // character's code can find it.
    ASSERT_TRUE(view->addToSim("PlayGui"));
    CGC::get()->mControlledCharId = 1;
    struct Case
    {
        bool inCombat;
        bool controlled;
        std::int32_t countdown;
    };
    // The countdown starts at 2 only if combat is on and the changed character, id 1, is the
    // controlled one. Missing either leaves it at 0.
    for (const Case& c : {Case{true, true, 2}, Case{false, true, 0}, Case{true, false, 0}})
    {
        // The view is reused, so a request from the row before has to be wiped or the two zero
        // rows would fail.
        view->cursorUpdateRequests = 0;
        CGC::get()->mInCombat = c.inCombat;
        CGC::get()->mControlledCharId = c.controlled ? 1 : 5;
        mOwner.setSlotUsageMode(6, 1);
        EXPECT_EQ(view->getCursorRefreshCountdown(), c.countdown) << c.inCombat << c.controlled;
    }
    // Combat flag and controlled id are shared game state and go back to their idle values before
    // the view is deleted.
    CGC::get()->mInCombat = false;
    CGC::get()->mControlledCharId = -1;
    view->deleteObject();
}

// An id alone matches whatever its mark, while a whole item must match in mark as well: a helmet
// marked 3 is not found when the one worn is marked 2.
TEST_F(CharacterEquipChanges, UnequipsTheFirstSlotHoldingTheIdOrTheItem)
{
    mOwner.getEquipment()[3] = CInvItem(CombatArmour, 1);
    mOwner.getEquipment()[1] = marked(CombatHelmet, 2);

    mOwner.unequipItem(std::uint32_t(CombatArmour));
    EXPECT_TRUE(mOwner.getEquipment()[3].isEmpty());

    mOwner.unequipItem(marked(CombatHelmet, 3));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::unequipItem - item not found."));
    EXPECT_FALSE(mOwner.getEquipment()[1].isEmpty()) << "another mark is another item";
    mOwner.unequipItem(marked(CombatHelmet, 2));
    EXPECT_TRUE(mOwner.getEquipment()[1].isEmpty());

    const ItemList& inventory = mOwner.getInventory();
    ASSERT_EQ(inventory.size(), 2u);
    EXPECT_EQ(inventory[0].id, std::uint32_t(CombatHelmet)) << "the last one taken off is in front";
    EXPECT_EQ(inventory[1].id, std::uint32_t(CombatArmour));
}

// Each row gives one holder a single item, worn in slot 7 or carried, and item 0 stands for none.
// The net counts as throwing but not as ranged, so only the combined query sees both it and the
// bows. The arrow answers no to everything.
TEST_F(CharacterEquipChanges, KindQueriesLookAtSlotsThenTheInventory)
{
    struct Case
    {
        std::uint32_t item;
        bool equipped;
        bool ranged, rangedOrThrowing, melee, shield, throwing;
    };
    const Case cases[] = {
        {0, false, false, false, false, false, false},
        {CombatBow, true, true, true, false, false, false},
        {CombatCrossbow, false, true, true, false, false, false},
        {CombatNet, false, false, true, false, false, true},
        {CombatSword, false, false, false, true, false, false},
        {CombatShield, true, false, false, false, true, false},
        {CombatArrow, false, false, false, false, false, false},
    };
    std::int32_t id = 10;
    for (const Case& c : cases)
    {
        CCharacter& holder = add(id++);
        if (c.item != 0)
        {
            if (c.equipped)
                holder.getEquipment()[7] = CInvItem(c.item, 1);
            else
                holder.getInventory().add(CInvItem(c.item, 1));
        }
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        EXPECT_EQ(holder.hasRangedWeapon(), c.ranged);
        EXPECT_EQ(holder.hasRangedOrThrowingWeapon(), c.rangedOrThrowing);
        EXPECT_EQ(holder.hasMeleeWeapon(), c.melee);
        EXPECT_EQ(holder.hasShield(), c.shield);
        EXPECT_EQ(holder.hasThrowingWeapon(), c.throwing);
    }
    EXPECT_FALSE(mLog.contains("non-weapon item")) << "only weapons are asked for their class";
}

// Reloads take a crossbow position, whether that is an inventory index or an equipment slot, and
// the inventory index of the bolts. The result is the number of bolts loaded.
class CrossbowReload : public CharacterEquipChanges
{
protected:
    CrossbowReload()
    {
        // The same crossbow with a magazine of two bolts.
        InvItemInfo crossbow = makeItemInfo(CombatCrossbow, ItemType::Weapon);
        crossbow.weaponClass = 6;
        crossbow.range = 8;
        crossbow.magazineCapacity = 2;
        crossbow.ammoKind = 1;
        const std::string bytes = itemsFile({crossbow});
        // The changed crossbow goes in as file bytes through loadFromStream, the way an items.dat
        // is read.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }

    // Bolts of another metal form a stack of their own, which lets a test ask for a swap instead
    // of a top-up.
    static CInvItem bolts(std::int32_t count, std::int32_t metal = 0)
    {
        CInvItem item(CombatArrow, count);
        item.properties[CInvItem::PropMetal] = metal;
        return item;
    }
};

// Loaded bolts belong to one weapon, so a stack of 3 cannot be loaded as a whole: it becomes 1
// loaded and 2 unloaded. The magazine takes 2 of the 10 bolts, and the bolt stack moves from index
// 1 to 2 behind the new entry.
TEST_F(CrossbowReload, OneCrossbowOfAStackIsSplitOffAndLoaded)
{
    ItemList& inventory = mOwner.getInventory();
    inventory.add(CInvItem(CombatCrossbow, 3));
    inventory.add(bolts(10));
    EXPECT_EQ(mOwner.reloadWeaponXbow(0, true, 1), 2);
    ASSERT_EQ(inventory.size(), 3u);
    EXPECT_EQ(inventory[0].id, std::uint32_t(CombatCrossbow)) << "the loaded one is added anew, in front";
    EXPECT_EQ(inventory[0].count, 1);
    EXPECT_EQ(inventory[0].getLoadedAmmo().count, 2);
    EXPECT_EQ(inventory[1].count, 2);
    EXPECT_FALSE(inventory[1].hasLoadedAmmo()) << "the rest of the stack stays unloaded";
    EXPECT_EQ(inventory[2].count, 8);
    EXPECT_EQ(mOwner.getLastAmmo().count, 2);
}

// With 1 bolt of 2 already in, the same metal only tops up: 1 loaded, 5 down to 4. Another metal
// empties the magazine first, so the 2 old bolts go back, 4 + 2 = 6, and 2 of the 3 new ones go
// in.
TEST_F(CrossbowReload, AHeldCrossbowSwapsOrTopsUpItsBolts)
{
    CInvItem held(CombatCrossbow, 1);
    held.setLoadedAmmo(bolts(1));
    mOwner.getEquipment()[6] = held;
    ItemList& inventory = mOwner.getInventory();
    inventory.add(bolts(5));
    EXPECT_EQ(mOwner.reloadWeaponXbow(6, false, 0), 1) << "one more fits";
    EXPECT_EQ(mOwner.getEquipment()[6].getLoadedAmmo().count, 2);
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].count, 4);

    inventory.add(bolts(3, 1));
    EXPECT_EQ(mOwner.reloadWeaponXbow(6, false, 1), 2);
    EXPECT_EQ(mOwner.getEquipment()[6].properties[CInvItem::PropAmmoMetal], 1);
    ASSERT_EQ(inventory.size(), 2u);
    EXPECT_EQ(inventory[0].count, 6) << "the replaced bolts return to their stack";
    EXPECT_EQ(inventory[1].count, 1);
}

// In order: a slot out of range, an empty slot, an ammo index past the list, bolts given as the
// weapon, and a net, which is a weapon without a magazine.
TEST_F(CrossbowReload, BadRequestsLoadNothing)
{
    ItemList& inventory = mOwner.getInventory();
    inventory.add(bolts(4));
    mOwner.getEquipment()[7] = CInvItem(CombatNet, 1);
    struct Case
    {
        std::int32_t crossbow;
        bool inInventory;
        std::int32_t ammo;
        std::string warning;
    };
    const Case cases[] = {
        {12, false, 0, "Warning: CCharacter::reloadWeapon - invalid slot."},
        {6, false, 0, "Warning: CCharacter::reloadWeapon() - target weapon or ammo is null!"},
        {7, false, 5, "Warning: CCharacter::reloadWeapon() - target weapon or ammo is null!"},
        {0, true, 0, "Warning: CCharacter::reloadWeapon() - target weapon ...is not a weapon :/"},
        {7, false, 0,
         "Warning: CCharacter::reloadWeaponXbow - magazine capacity is 0 or less, items DB needs validation. "
         "Item: " +
             std::to_string(CombatNet)},
    };
    for (const Case& c : cases)
    {
        // Two rows expect the same text, so a warning left from the first would let the second
        // pass unnoticed.
        mLog.clear();
        EXPECT_EQ(mOwner.reloadWeaponXbow(c.crossbow, c.inInventory, c.ammo), 0);
        EXPECT_TRUE(mLog.contains(c.warning)) << c.warning;
    }
    // None of the five failures may cost a bolt or load the net.
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].count, 4);
    EXPECT_FALSE(mOwner.getEquipment()[7].hasLoadedAmmo());
}
} // namespace equip_changes_test

namespace equip_changes_test
{
// Two items that can't be taken off freely: the helmet always stays here, while the tool comes off
// when the first item in the inventory is a weapon, as the sword is, and stays when armour is in
// front.
TEST_F(CharacterEquipChanges, ALockedItemStaysUnlessItIsAppliedToTheLeadingWeapon)
{
    ItemList& equipment = mOwner.getEquipment();
    equipment[1] = CInvItem(CombatLockedHelmet, 1);
    equipment[6] = CInvItem(CombatLockedTool, 1);
    mOwner.getInventory().add(CInvItem(CombatSword, 1));

    mOwner.unequipItemSlot(1);
    EXPECT_EQ(equipment[1].id, std::uint32_t(CombatLockedHelmet));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::_unequipInvItem - item can't be unequipped."));

    mOwner.unequipItemSlot(6);
    EXPECT_TRUE(equipment[6].isEmpty());
    EXPECT_TRUE(CCharacterCommon::listHasItem(mOwner.getInventory(), CombatLockedTool));

    // With anything else leading the inventory the tool stays too.
    mOwner.getInventory().mItems.clear();
    mOwner.getInventory().add(CInvItem(CombatArmour, 1));
    equipment[6] = CInvItem(CombatLockedTool, 1);
    // The helmet already logged this warning, so the log is emptied to make the check below speak
    // for the tool.
    mLog.clear();
    mOwner.unequipItemSlot(6);
    EXPECT_EQ(equipment[6].id, std::uint32_t(CombatLockedTool));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::_unequipInvItem - item can't be unequipped."));
}

// The body the player sees is the client's: it takes up the weapon put in
// the hand and lets it go when it comes off.
TEST_F(CharacterEquipChanges, TheBodyShowsTheWeaponEquippedAndNotOnceTakenOff)
{
    CombatBody bodies(CombatSword, CombatAxe);
    mOwner.getInventory().add(CInvItem(CombatSword, 1));
    RTSUnit& body = bodies.dress(mOwner);
    // Makes sure the body starts without the sword; otherwise the check after equipping would
    // prove nothing.
    ASSERT_FALSE(CombatBody::shows(body, "sword"));
    // Inventory index 0 into slot 6.
    EXPECT_TRUE(mOwner._equipInvItem(0, 6, false));
    EXPECT_EQ(mOwner.getEquipment()[6].id, std::uint32_t(CombatSword));
    EXPECT_TRUE(CombatBody::shows(body, "sword")) << "equipped";
    mOwner.unequipItemSlot(6);
    EXPECT_TRUE(mOwner.getEquipment()[6].isEmpty());
    EXPECT_FALSE(CombatBody::shows(body, "sword")) << "taken off";
    // The body comes from the local CombatBody, so the character lets go of it before that object
    // leaves scope.
    mOwner.clearUnits();
}
} // namespace equip_changes_test
