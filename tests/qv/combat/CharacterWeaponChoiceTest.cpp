/*
 * Checks how a fighter prepares for its attack: which potion it drinks, which weapon, shield or
 * helmet it picks, and what it queues to ready them. The fixture sets two sword bearers two tiles
 * apart and makes one the other's combat target; the tests then change equipment, inventory or
 * state and call a choice method. Items are named by a single number: an inventory item by its
 * index from 0, equipment slot s by -1 - s, so -7 is slot 6 and -8 is slot 7. Drinking and
 * equipping from the inventory are queued as unit commands, so tests read the queue to see what
 * was chosen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combatBody.h"
#include "combatKitGame.h"
#include "qv/pathfinder2.h"

namespace weapon_choice_test
{
using namespace test;

class CharacterWeaponChoice : public CombatKitGame
{
protected:
    // The member initialisers below run before this body, so both fighters already stand on the
    // map when their points and target are set. The pathfinder is initialised here because some
    // choices depend on the steps to the target.
    CharacterWeaponChoice()
    {
        useKitAttacks();
        CPathfinder2::get()->init(64, 64);
        mFighter.setAP(10);
        mFighter.setCombatTarget(mTarget.getID());
    }

    // Makes a single potion. The modification decides whether an antidote is accepted: the
    // antidote test is refused with 0 and served with 1.
    CInvItem potion(std::uint32_t id, std::int32_t modification = 1)
    {
        CInvItem made(id, 1);
        made.properties[CInvItem::PropAlchemyModifier] = modification;
        return made;
    }
    // Returns {item, destination slot} of the first equip command in the queue, or an empty vector
    // if there is none. Later equip commands are ignored, so a test that expects a second choice
    // must clear the queue first.
    static std::vector<std::int32_t> equipCommand(const CCharacter& character)
    {
        for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
            if (character.getCmd(i).getCode() == unitCmd::CodeEquipItem)
                return {character.getCmd(i).getParam(5), character.getCmd(i).getParam(6)};
        return {};
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
    // Both are references to characters made by the fixture, with ids 1 and 2. They are on the
    // same column two tiles apart, so one step brings the fighter next to its target.
    CCharacter& mFighter = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& mTarget = fighter(2, {20, 22, 0}, KitSword);
};

TEST_F(CharacterWeaponChoice, AnAntidoteMustBeOfTheRightKind)
{
    // The refused antidote must leave no trace: the points stay at 10 and nothing is queued. The
    // accepted one costs 1 point and queues its inventory index, 0.
    mFighter.getCombatState().poison.push_back({2, 3, 2});
    mFighter.getInventory().add(potion(KitAntidote, 0));
    EXPECT_FALSE(mFighter.combatUsePoiton());
    EXPECT_EQ(mFighter.getAP(), 10);
    EXPECT_EQ(mFighter.getCmdCount(), 0u);

    mFighter.getInventory()[0] = potion(KitAntidote, 1);
    EXPECT_TRUE(mFighter.combatUsePoiton());
    EXPECT_EQ(mFighter.getAP(), 9);
    ASSERT_EQ(mFighter.getCmdCount(), 1u);
    EXPECT_EQ(mFighter.getCmd(0).getCode(), unitCmd::CodeUseItem);
    EXPECT_EQ(mFighter.getCmd(0).getParam(5), 0);
}

TEST_F(CharacterWeaponChoice, BleedingComesAfterPoison)
{
    // Both ailments are present at once, and the healing potion lies before the antidote. Choosing
    // index 1 therefore shows that poison sets the priority, not the inventory order.
    mFighter.getCombatState().poison.push_back({2, 3, 2});
    mFighter.addBleeding(1, 2, 2);
    mFighter.getInventory().add(potion(KitHealing));
    mFighter.getInventory().add(potion(KitAntidote));
    EXPECT_TRUE(mFighter.combatUsePoiton());
    EXPECT_EQ(mFighter.getCmd(0).getParam(5), 1) << "the antidote first";
    // With the poison gone, only the bleeding is left to treat. The queue is not cleared, so the
    // second potion is command 1 and names inventory index 0.
    mFighter.getCombatState().poison.clear();
    EXPECT_TRUE(mFighter.combatUsePoiton());
    EXPECT_EQ(mFighter.getCmd(1).getParam(5), 0);
}

TEST_F(CharacterWeaponChoice, ABerserkPotionOnlyWhenTheAttackStillFits)
{
    // One step (2) to reach the target, the fast attack (1) and the potion (1).
    mFighter.getInventory().add(potion(KitBerserk));
    struct Case
    {
        std::int32_t ap;
        std::int32_t berserkTurns;
        bool drinks;
    };
    // The attack with its approach needs 2 + 1 = 3 points and the potion one more. With 3 points
    // the potion is refused, with 4 it is drunk and 3 remain. With 9 the points suffice, but the
    // running berserk turns rule it out.
    for (const Case& c : {Case{3, 0, false}, Case{4, 0, true}, Case{9, 2, false}})
    {
        SCOPED_TRACE(c.ap);
        mFighter.clearCmds();
        mFighter.setAP(c.ap);
        mFighter.getCombatState().berserkTurns = c.berserkTurns;
        EXPECT_EQ(mFighter.combatUsePoiton(), c.drinks);
        EXPECT_EQ(mFighter.getAP(), c.drinks ? c.ap - 1 : c.ap);
    }
}

TEST_F(CharacterWeaponChoice, ATwoHandedFighterNeverTakesAShield)
{
    mFighter.getEquipment()[6] = CInvItem(KitAxe, 1);
    mFighter.getInventory().add(CInvItem(KitShield, 1));
    // The flags start opposite to the expected results, so the test fails if the call leaves them
    // untouched.
    bool ok = false;
    bool pending = true;
    mFighter.combatSelectArmor(ok, pending);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(pending);
    EXPECT_TRUE(mFighter.mActionArmorSelected);
    EXPECT_TRUE(equipCommand(mFighter).empty());
}

// The better shield is second in the inventory, so the expected command {1, 7} proves both the
// comparison and the destination: item 1 into slot 7, the hand beside the sword. A pending result
// means that the choice has to be taken up again after the command has run.
TEST_F(CharacterWeaponChoice, AShieldGoesIntoAFreeHand)
{
    mFighter.getInventory().add(CInvItem(KitShield, 1));
    mFighter.getInventory().add(CInvItem(KitBigShield, 1));
    bool ok = false;
    bool pending = false;
    mFighter.combatSelectArmor(ok, pending);
    EXPECT_TRUE(pending);
    EXPECT_FALSE(mFighter.mActionArmorSelected) << "chosen once the shield is in hand";
    EXPECT_EQ(equipCommand(mFighter), (std::vector<std::int32_t>{1, 7}));

    // The first equip command must go, or equipCommand would still find it. With 3 points, one
    // short of the 4 an equip takes, the call reports failure and queues nothing.
    mFighter.clearCmds();
    mFighter.setAP(3);
    mFighter.combatSelectArmor(ok, pending);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(equipCommand(mFighter).empty());
}

TEST_F(CharacterWeaponChoice, AShieldChoiceThatCannotBeMadeEndsTheChoice)
{
    // Without a weapon, and with the best shield worn outside the hands,
    // the character fights without it rather than choosing for ever.
    mFighter.getEquipment()[6] = CInvItem();
    // First case: the weapon slot is empty while a shield is available. The call warns and still
    // marks the armour as selected, which ends the choice.
    mFighter.getInventory().add(CInvItem(KitShield, 1));
    bool ok = false;
    bool pending = false;
    mFighter.combatSelectArmor(ok, pending);
    EXPECT_TRUE(mFighter.mActionArmorSelected);
    EXPECT_TRUE(mLog.contains(
        "Warning: CCharacter::combatSelectArmor - a weapon should be chosen before the shield."));

    // The flag is reset so that the second case has to set it again itself. Here the sword is back
    // and the only shield sits in slot 5, which is not a hand slot.
    mFighter.mActionArmorSelected = false;
    mFighter.getEquipment()[6] = CInvItem(KitSword, 1);
    mFighter.getInventory().mItems.clear();
    mFighter.getEquipment()[5] = CInvItem(KitBigShield, 1);
    mFighter.combatSelectArmor(ok, pending);
    EXPECT_TRUE(mFighter.mActionArmorSelected);
    EXPECT_FALSE(pending);
    EXPECT_TRUE(mLog.contains(
        "Warning: CCharacter::combatSelectArmor - weapon is already equipped... just not in the "
        "hands. Don't know what to do, call programmer."));
}

TEST_F(CharacterWeaponChoice, ANettedHumanNeverTakesABomb)
{
    mFighter.getInventory().add(CInvItem(KitBomb, 1));
    // The argument is the weapon to keep when no special one is taken. Getting 0 back means the
    // bomb at inventory index 0 replaced it; getting -7 back means the choice was left as it was.
    EXPECT_EQ(mFighter.combatSelectSpecWeapon(-7), 0);
    mFighter.setNettedTurns(2);
    EXPECT_EQ(mFighter.combatSelectSpecWeapon(-7), -7);
    // The net is removed first, so the creature type alone explains the second refusal.
    mFighter.setNettedTurns(0);
    mFighter.setCreatureType(1);
    EXPECT_EQ(mFighter.combatSelectSpecWeapon(-7), -7) << "only humans";
}

TEST_F(CharacterWeaponChoice, AScorpionWhosePoisonedHandStruckUsesTheOther)
{
    mFighter.setCreatureType(3);
    CInvItem poisoned(KitClaw, 1);
    // Only the claw in slot 6 is coated. It is preferred while it can still add poison: before any
    // strike this turn and against a target that is not yet poisoned.
    poisoned.properties[CInvItem::PropCoatingCharges] = 2;
    mFighter.getEquipment()[6] = poisoned;
    mFighter.getEquipment()[7] = CInvItem(KitClaw, 1);
    EXPECT_EQ(mFighter.combatChooseWeapon(), -7);
    mFighter.mAttacksThisTurn = {KitRegular};
    EXPECT_EQ(mFighter.combatChooseWeapon(), -8);
    // Clearing the attacks leaves the target's poison as the only reason to change hands. Once
    // slot 7 is emptied no claw qualifies, and the result is NoItem together with the
    // not-available flag.
    mFighter.mAttacksThisTurn.clear();
    mTarget.getCombatState().poison.push_back({1, 1, 1});
    EXPECT_EQ(mFighter.combatChooseWeapon(), -8) << "a poisoned target";
    mFighter.getEquipment()[7] = CInvItem();
    EXPECT_EQ(mFighter.combatChooseWeapon(), CCharacter::NoItem);
    EXPECT_TRUE(mFighter.mActionWeaponNotAvailable);
}

TEST_F(CharacterWeaponChoice, ABowWithoutArrowsIsNeverPicked)
{
    mFighter.getEquipment()[6] = CInvItem(KitBow, 1);
    WeaponQuery ranged;
    ranged.rangedOnly = true;
    EXPECT_EQ(mFighter.findBestWeapon(ranged), CCharacter::NoItem);
    // The arrows need not be loaded into the bow; a matching stack in the inventory is enough to
    // make it usable.
    mFighter.getInventory().add(CInvItem(KitArrow, 5));
    EXPECT_EQ(mFighter.findBestWeapon(ranged), -7);
    // Cornered, the bow is only the alternative: a melee weapon wins.
    mFighter.mCornered = true;
    mFighter.getEquipment()[7] = CInvItem(KitSword, 1);
    EXPECT_EQ(mFighter.findBestWeapon(WeaponQuery{}), -8);
}

TEST_F(CharacterWeaponChoice, TheFirstOfEqualWeaponsWins)
{
    // The worn sword and the carried one are equal, so the tie goes to the worn one, which is
    // looked at first. With slot 6 empty, two equal swords lie at indexes 0 and 1, and 0 wins.
    mFighter.getInventory().add(CInvItem(KitSword, 1));
    EXPECT_EQ(mFighter.findBestWeapon(WeaponQuery{}), -7);
    mFighter.getEquipment()[6] = CInvItem();
    mFighter.getInventory().add(CInvItem(KitSword, 1));
    EXPECT_EQ(mFighter.findBestWeapon(WeaponQuery{}), 0);
}

TEST_F(CharacterWeaponChoice, TheHelmetFollowsTheArmour)
{
    // The order is mixed on purpose: index 0 is the middle helmet, 1 the lowest and 2 the highest.
    // Neither expected answer is the first item, so a search that just took the first would fail.
    for (const std::uint32_t id : {KitMidHelmet, KitLowHelmet, KitHighHelmet})
        mFighter.getInventory().add(CInvItem(id, 1));
    EXPECT_EQ(mFighter.findBestHelmet(), 1) << "without armour the lowest";
    mFighter.getEquipment()[CCharacterCommon::ArmourSlot] = CInvItem(KitArmour, 1);
    EXPECT_EQ(mFighter.findBestHelmet(), 2) << "armour 7 wants 5";
    mFighter.getInventory().mItems.clear();
    EXPECT_EQ(mFighter.findBestHelmet(), CCharacter::NoItem);
}
TEST_F(CharacterWeaponChoice, AWeaponIsReadiedFromItsSlotOrTheInventory)
{
    // Another hand slot becomes the active one at no cost.
    mFighter.getEquipment()[7] = CInvItem(KitDagger, 1);
    bool ok = false;
    bool pending = true;
    // Set beforehand to show that changing the weapon withdraws the armour choice, since whether a
    // shield fits depends on the weapon in hand.
    mFighter.mActionArmorSelected = true;
    mFighter.combatEquipWeapon(-8, ok, pending);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(pending);
    EXPECT_EQ(mFighter.getActiveWeaponSlot(), 7);
    EXPECT_TRUE(mFighter.mActionWeaponSelected);
    EXPECT_FALSE(mFighter.mActionArmorSelected);

    // From the inventory it takes an equip command and 4 points later.
    mFighter.getInventory().add(CInvItem(KitAxe, 1));
    mFighter.combatEquipWeapon(0, ok, pending);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(pending);
    EXPECT_EQ(equipCommand(mFighter), (std::vector<std::int32_t>{0, 7}))
        << "a two-handed weapon goes to slot 7";
    // The id is that of the combat target set by the fixture, remembered while the equip command
    // is pending.
    EXPECT_EQ(mFighter.mKeptTargetId, 2);
    mFighter.clearCmds();
    mFighter.setAP(3);
    mFighter.combatEquipWeapon(0, ok, pending);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(equipCommand(mFighter).empty());
}

TEST_F(CharacterWeaponChoice, AWeaponTakenUpFromTheOtherHandShowsOnTheBody)
{
    CombatBody bodies(KitSword, KitDagger);
    CCharacter& switcher = fighter(9, {10, 10, 0}, KitSword);
    // The dagger is added and slot 6 made active before the body is dressed, so the body starts
    // with the sword showing. The two assertions confirm this start; without it the swap below
    // would prove nothing.
    switcher.getEquipment()[7] = CInvItem(KitDagger, 1);
    switcher.setActiveWeaponSlot(6);
    RTSUnit& body = bodies.dress(switcher);
    ASSERT_TRUE(CombatBody::shows(body, "sword"));
    ASSERT_FALSE(CombatBody::shows(body, "dagger"));

    bool ok = false;
    bool pending = true;
    switcher.combatEquipWeapon(-1 - 7, ok, pending);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(pending);
    EXPECT_EQ(switcher.getActiveWeaponSlot(), 7);
    EXPECT_TRUE(CombatBody::shows(body, "dagger"));
    EXPECT_FALSE(CombatBody::shows(body, "sword"));
}

TEST_F(CharacterWeaponChoice, TheChoiceFollowsTheBestSkill)
{
    // Sword in slot 6 and bow in slot 7 are both usable, so only the skills differ between the two
    // calls. Raising entry 5 yields the bow; resetting it and raising entry 1 yields the sword.
    mFighter.getEquipment()[7] = CInvItem(KitBow, 1);
    mFighter.getInventory().add(CInvItem(KitArrow, 5));
    mFighter.getSkillEntry(5)->setRaw(8);
    EXPECT_EQ(mFighter.combatChooseWeapon(), -8) << "a marksman takes the bow";
    mFighter.getSkillEntry(5)->setRaw(0);
    mFighter.getSkillEntry(1)->setRaw(8);
    EXPECT_EQ(mFighter.combatChooseWeapon(), -7) << "a swordsman who reaches the target this turn";
    EXPECT_FALSE(mFighter.mActionWeaponNotAvailable);
}
TEST_F(CharacterWeaponChoice, AQuickerFighterTakesItsCheapestWeaponAgainstAnArcher)
{
    // The axe hits harder but its attack costs 3, the sword's opening one 1.
    mFighter.getEquipment()[6] = CInvItem(KitAxe, 1);
    mFighter.getEquipment()[7] = CInvItem(KitSword, 1);
    mFighter.mTargetHasRanged = true;
    // Only the modifiers of maximum points change between the calls, 12 against 2 and then 12
    // against 20, which turns the fighter from the quicker into the slower one.
    mFighter.setMaxApMod(12);
    mTarget.setMaxApMod(2);
    EXPECT_EQ(mFighter.combatChooseWeapon(), -8);
    // Not quicker, the reach test decides: the cheapest weapon still reaches
    // the target after one step this turn.
    mTarget.setMaxApMod(20);
    EXPECT_EQ(mFighter.combatChooseWeapon(), -8);
}
} // namespace weapon_choice_test
