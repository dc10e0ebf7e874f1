/*
 * Checks how a character finds, stores and moves items across its pack and its equipment slots,
 * and which slot serves as active weapon or shield. The fixture registers a small item catalogue
 * by type number and flags; the tests then put items straight into equipment slots or into a pack
 * and read the result back. Two rules run through the expectations: party members use the pack of
 * their player character, and one signed index covers both stores, with equipment on the negative
 * side. Warnings are read from a log capture, which has to exist before the failing call.
 */
#include <gtest/gtest.h>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "support/logCapture.h"

namespace
{
class CharacterInventory : public test::CharacterGame
{
protected:
    // The second argument is the item type. Both shields share type 13 and both helmets type 8, so
    // a different outcome within a pair comes from the flag alone.
    CharacterInventory()
    {
        item(Sword, 1);
        item(Bolt, 2);
        item(Armour, 3);
        item(Helmet, 8);
        item(Ring, 9);
        item(Shield, 13);
        item(SpareShield, 13).allowsSpareSlots = true;
        item(Tool, 11).applicable = true;
        item(LockedHelmet, 8).locked = true;
        item(Dress, 3).gender = 1;
    }

    static constexpr std::uint32_t Sword = 300, Bolt = 301, Armour = 302, Helmet = 303, Ring = 304, Shield = 305,
                                   SpareShield = 306, Tool = 307, LockedHelmet = 308, Dress = 309;
};

TEST_F(CharacterInventory, PartyMembersUseThePlayerCharactersPack)
{
    Con::evaluateText("function char3::onAddItem(%id, %count) { $added = $callbackCharID @ \":\" @ %id @ \"/\" @ %count; }");
    CCharacter& pc = add(1, true, 5);
    CCharacter& member = add(3, false, 5);
    // The rings go into the pack of pc, which shares party 5, so the member's own list stays empty
    // while its counts still see both.
    member.addInvItem(make(Ring, 2));
    EXPECT_EQ(pc.getInventory().size(), 1u);
    EXPECT_EQ(member.getInventory().size(), 0u);
    EXPECT_EQ(member.getItemCount(Ring), 2);
    EXPECT_EQ(member.getItemCountExact(make(Ring)), 2);
    EXPECT_STREQ(Con::getVariableText("$added"), "3:304/2") << "the member names the callback";
    EXPECT_EQ(member.findItemIndex(Ring), 0);
    member.getEquipment()[6] = make(Ring);
    // Equipment slot s is reported as -(s + 1): slot 6 gives -7, and slot 0 cannot collide with
    // pack index 0.
    EXPECT_EQ(member.findItemIndex(Ring), -7) << "equipment first";
    EXPECT_EQ(member.findItemIndex(Sword), CCharacterCommon::NoItem);
    // Removal draws on the shared pack even though slot 6 holds a ring as well. The stack goes
    // from 2 to 1, and the second call drops the emptied entry.
    member.removeInvItem(make(Ring));
    ASSERT_EQ(pc.getInventory().size(), 1u) << "one of the two taken";
    EXPECT_EQ(pc.getInventory()[0].count, 1);
    member.removeInvItem(make(Ring));
    EXPECT_EQ(pc.getInventory().size(), 0u);

    CCharacter& stranger = add(4, false, 6);
    // Party 6 has no player character, so the sword lands in the stranger's own list.
    stranger.addInvItem(make(Sword));
    EXPECT_EQ(stranger.getInventory().size(), 1u);
}

TEST_F(CharacterInventory, APartyWithoutPlayerCharacterFallsBackToItsOwn)
{
    CCharacter& member = add(3, false, 5);
    add(1, false, -1);
    EXPECT_EQ(member.getInventoryConst(), &member.getInventory()) << "not in a party without a player character";
}

TEST_F(CharacterInventory, ExtendedIndexes)
{
    CCharacter& character = add(2);
    character.getInventory().add(make(Ring));
    character.getEquipment()[9] = make(Sword);
    test::LogCapture log;
    // -10 maps to slot 9, the last valid one. -11 would be slot 10 and, like pack index 1 with one
    // stack held, yields null and a warning.
    EXPECT_EQ(character.extIndexToItem(-10)->id, Sword);
    EXPECT_EQ(character.extIndexToItem(0)->id, Ring);
    EXPECT_EQ(character.extIndexToItem(1), nullptr);
    EXPECT_TRUE(log.contains("Warning: CCharacter::extIndexToItem - wrong extended index 1."));
    EXPECT_EQ(character.extIndexToItem(-11), nullptr);
    EXPECT_TRUE(log.contains("Warning: CCharacter::extIndexToItem - wrong extended index -11."));
}

TEST_F(CharacterInventory, CompatibilityOfMoves)
{
    CCharacter& character = add(2);
    // Dress and Armour share type 3, so the refusal of Dress in slot 3 rests on its gender of 1
    // against the 2 set here.
    character.setBodySetting(0, 2);
    character.getEquipment()[6] = make(Sword);
    struct Case
    {
        bool toInventory;
        std::int32_t to;
        bool fromInventory;
        std::int32_t from;
        std::uint32_t item;
        bool allowed;
    };
    // Each row names the target store and index, then the source store and index. A ring may leave
    // slot 4 for the pack, but a move within the pack is refused. Slot 4 to slot 4 passes even for
    // a sword, as the item stays where it is.
    const Case cases[] = {
        {false, 1, true, 0, Helmet, true},        {false, 2, true, 0, Helmet, false},
        {true, 0, true, 1, Ring, false},          {true, 0, false, 4, Ring, true},
        {false, 6, true, 0, Shield, true},        {false, 7, true, 0, Shield, true},
        {false, 8, true, 0, Shield, false},       {false, 9, true, 0, SpareShield, true},
        {false, 6, true, 0, Armour, false},       {false, 3, true, 0, Armour, true},
        {false, 6, true, 0, Tool, true},          {false, 3, true, 0, Dress, false},
        {false, 4, false, 4, Sword, true},        {false, 4, true, 0, Ring, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(character.invCheckItemCompatibility(c.toInventory, c.to, c.fromInventory, c.from, make(c.item)),
                  c.allowed)
            << c.item << " to " << c.to;

    // A lock works in both directions: the helmet cannot be taken off slot 1, and a plain helmet
    // cannot replace it there.
    character.getEquipment()[1] = make(LockedHelmet);
    EXPECT_FALSE(character.invCheckItemCompatibility(true, 0, false, 1, make(LockedHelmet)));
    EXPECT_FALSE(character.invCheckItemCompatibility(false, 1, true, 0, make(Helmet)));
    test::LogCapture log;
    EXPECT_FALSE(character.invCheckItemCompatibility(false, 10, true, 0, make(Ring)));
    EXPECT_TRUE(log.contains("Warning: CCharacter::invCheckItemCompatibility - wrong equipment slot index."));
}

TEST_F(CharacterInventory, ActiveWeaponAndShield)
{
    CCharacter& character = add(2);
    std::int32_t slot = -1;
    EXPECT_EQ(character.getActiveWeapon(true, &slot), nullptr);
    EXPECT_EQ(character.getShield(), nullptr) << "an empty active slot is not a shield";
    character.getEquipment()[6] = make(Shield);
    character.getEquipment()[7] = make(Sword);
    // With false the shield in slot 6 is passed over and the sword in slot 7 is found; with true
    // the shield itself counts as the active weapon.
    ASSERT_NE(character.getActiveWeapon(false, &slot), nullptr);
    EXPECT_EQ(character.getActiveWeapon(false, &slot)->id, Sword);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(character.getActiveWeapon(true, &slot)->id, Shield);
    EXPECT_EQ(slot, 6);
    // With slot 7 active, the shield is found in the other hand, slot 6.
    character.setActiveWeaponSlot(7);
    EXPECT_EQ(character.getShield(&slot)->id, Shield);
    EXPECT_EQ(slot, 6);
    EXPECT_TRUE(CCharacter::isWeaponSlot(9));
    EXPECT_FALSE(CCharacter::isWeaponSlot(5));
    EXPECT_EQ(CCharacter::getHandSlots(), (std::vector<std::int32_t>{6, 7}));
}
} // namespace
