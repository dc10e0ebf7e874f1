/*
 * Drives the use of potions and whetstones on a character and checks the effect, the change in the
 * stack and the refusals. The fixture loads small tables for the effects under test, where the
 * entry index is the level, and arms a user of 5 hit points with a sword in slot 6. useItem takes
 * an inventory index and an optional target and pays from the stack, while onPotionUsed and
 * sharpenWith apply the effect directly and report success as a bool. The combat flag is global
 * state, so tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "qv/partySystem.h"

namespace item_use_test
{
using namespace test;

class CharacterItemUse : public CombatGame
{
protected:
    CharacterItemUse()
    {
        setAttacks();
        // Index 0 stands for no level. A level 1 potion reads index 1, so Healing gives 6 and
        // Poison coats with 5.
        mProgression.mAlchemy["Poison"] = {{0, 0}, {5, 7}};
        mProgression.mAlchemy["PoisonMod1"] = {{0, 0}, {10, 3}, {15, 2}};
        mProgression.mAlchemy["Healing"] = {{0, 0}, {6, 9}};
        mProgression.mAlchemy["Berserk"] = {{0, 0}, {50, 5}};
        mProgression.mUpgrades["Sharpen"] = {{0, 0}, {2, 3}};
        ProgressionTables::get()->mCraft.addNewSimpleCraft("Sharpen");
        // The craft level 1 entry repeats the pair 2, 3 of the upgrade table, so both agree on a
        // bonus of 2.
        ProgressionTables::get()->mCraft.addCraftLevel("Sharpen", {0, -1, 0, 0, 1.0f});
        ProgressionTables::get()->mCraft.addCraftLevel("Sharpen", {1, -1, 2, 3, 1.0f});
        mUser.setHP(5);
        mUser.getEquipment()[6] = CInvItem(CombatSword, 1);
    }

    /// A potion of the level, in the mode at modifier level modifierLevel.
    static CInvItem potion(std::uint32_t id, std::int32_t mode = 0, std::int32_t modifierLevel = 0,
                           std::int32_t count = 1)
    {
        CInvItem item(id, count);
        item.properties[CInvItem::PropAlchemyLevel] = 1;
        item.properties[CInvItem::PropAlchemyModifier] = mode;
        item.properties[CInvItem::PropAlchemyModifierLevel] = modifierLevel;
        return item;
    }

    // Members are built in this order, so the tables and the window double exist before add
    // creates the user.
    FixedProgression mProgression;
    WindowsDouble mWindows;
    CCharacter& mUser = add(1);
};

TEST_F(CharacterItemUse, AntidoteCuresEachDoseAndKeepsTheRest)
{
    CGC::get()->mInCombat = true;
    struct Case
    {
        std::int32_t modifierLevel;
        std::vector<TimedDamage> poison;
        std::vector<TimedDamage> left;
        std::vector<TimedAmount> protection;
    };
    // The modifier strength, 10 at level 1 and 15 at level 2, is taken from each dose separately:
    // doses of 4 and 8 both vanish although they sum to 12, and a dose of 12 leaves 2. At level 2
    // the unused strength becomes protection, 15 - 4 = 11, or the full 15 when there was no
    // poison.
    const Case cases[] = {
        {1, {{4, 2, 7}, {8, 2, 7}}, {}, {}},
        {1, {{4, 2, 7}, {12, 2, 7}}, {{2, 2, 7}}, {}},
        {2, {{4, 2, 7}}, {}, {{11, 2}}},
        {2, {}, {}, {{15, 2}}},
    };
    for (const Case& c : cases)
    {
        mUser.getCombatState().poison = c.poison;
        // Protection from an earlier case would spoil the comparison in the next one, so it is
        // cleared here.
        mUser.getCombatState().antidote.clear();
        EXPECT_TRUE(mUser.onPotionUsed(potion(CombatPoison, 1, c.modifierLevel)));
        EXPECT_EQ(mUser.getCombatState().poison, c.left);
        EXPECT_EQ(mUser.getCombatState().antidote, c.protection);
    }
    CGC::get()->mInCombat = false;
    // The same antidote is refused once combat is over.
    EXPECT_FALSE(mUser.onPotionUsed(potion(CombatPoison, 1, 1)));
}

TEST_F(CharacterItemUse, SharpeningAStackOfArrowsSharpensTwenty)
{
    mUser.getSkillEntry(11)->setRaw(0);
    Con::evaluateText("function getSharpenDuration(%metal) { return 4; }");
    mUser.getInventory().add(CInvItem(CombatArrow, 30));
    mUser.getInventory().add(CInvItem(CombatWhetstone, 2));
    // The target stack of 30 splits into 20 and 10. The new stack goes in front, which moves the
    // whetstones from index 1 to 2, and that is why the later useItem call names index 2.
    EXPECT_EQ(mUser.useItem(1, &mUser.getInventory()[0]), 1);
    ItemList& inventory = mUser.getInventory();
    ASSERT_EQ(inventory.size(), 3u);
    EXPECT_EQ(inventory[0].count, 20) << "the sharpened arrows are a new stack, in front";
    EXPECT_EQ(inventory[0].properties[CInvItem::PropSharpenBonus], 2);
    EXPECT_EQ(inventory[0].properties[CInvItem::PropSharpened], 1);
    EXPECT_EQ(inventory[1].count, 10);
    EXPECT_EQ(inventory[1].properties[CInvItem::PropSharpenBonus], 0);
    EXPECT_EQ(inventory[2].count, 1) << "one whetstone used";

    // A sword of no metal takes no edge, and the whetstone stays.
    EXPECT_EQ(mUser.useItem(2), 0);
    // That call had no target, which leaves the sword in slot 6 as the item to sharpen. The return
    // of 0 goes with an untouched whetstone.
    EXPECT_EQ(mUser.getEquipment()[6].properties[CInvItem::PropSharpened], 0);
    EXPECT_EQ(mUser.getInventory()[2].count, 1);
}

TEST_F(CharacterItemUse, ThePlayersPartySharpensWithItsBestLivingHand)
{
    Con::evaluateText("function getSharpenDuration(%metal) { return 4; }");
    CPartySystem& parties = *CPartySystem::get();
    const std::int32_t party = parties.addParty("Smiths", 0);
    mUser.setPC(true);
    mUser.setPartyID(party);
    // Membership is recorded on both sides, as a party id on the character and as an entry in the
    // party system.
    parties.addMemberToParty(mUser.getID(), party, 0);
    CCharacter& smith = add(2, false, party);
    parties.addMemberToParty(smith.getID(), party, 0);
    // A second level of the craft for a trained hand gives a keener edge.
    mProgression.mUpgrades["Sharpen"] = {{0, 0}, {2, 3}, {4, 5}};
    ProgressionTables::get()->mCraft.addCraftLevel("Sharpen", {6, -1, 4, 5, 1.0f});
    mUser.getSkillEntry(11)->setRaw(0);
    // Raw skill 6 in entry 11 reaches the level with bonus 4, while raw 0 gets bonus 2, so the
    // bonus on the arrow tells whose hand was used.
    smith.getSkillEntry(11)->setRaw(6);
    struct Case
    {
        const char* what;
        bool smithAlive;
        std::int32_t bonus;
    };
    for (const Case& c : {Case{"the smith's hand", true, 4}, Case{"not a dead smith's", false, 2}})
    {
        smith.setHP(c.smithAlive ? 10 : 0);
        // Each case takes a new arrow, so the edge from the first cannot show up in the second.
        CInvItem arrows(CombatArrow, 1);
        EXPECT_TRUE(mUser.sharpenWith(CInvItem(CombatWhetstone, 1), &arrows)) << c.what;
        EXPECT_EQ(arrows.properties[CInvItem::PropSharpenBonus], c.bonus) << c.what;
    }
    mUser.setPC(false);
    // The party system is reached through a global getter, so the list is emptied to keep this
    // party out of later tests.
    parties.setParties({});
}

TEST_F(CharacterItemUse, ASingleArrowChangedInTheInventoryJoinsItsEqualStack)
{
    mUser.getSkillEntry(11)->setRaw(0);
    Con::evaluateText("function getSharpenDuration(%metal) { return 4; }");
    struct Case
    {
        const char* what;
        // makeLike writes the properties that change is expected to produce, so the prepared stack
        // equals the changed arrow. The lambdas capture nothing, which lets them convert to plain
        // function pointers; the character arrives as a parameter.
        void (*makeLike)(CInvItem&);
        bool (*change)(CCharacter&, CInvItem&);
    };
    const Case cases[] = {
        {"sharpened",
         [](CInvItem& item)
         {
             item.properties[CInvItem::PropSharpenBonus] = 2;
             item.properties[CInvItem::PropSharpened] = 1;
         },
         [](CCharacter& user, CInvItem& arrow)
         { return user.sharpenWith(CInvItem(CombatWhetstone, 1), &arrow); }},
        {"coated",
         [](CInvItem& item)
         {
             // An arrow takes 1 charge, against the 20 that the same potion gives a sword.
             item.properties[CInvItem::PropCoating] = 5;
             item.properties[CInvItem::PropCoatingDuration] = 3;
             item.properties[CInvItem::PropCoatingCharges] = 1;
         },
         [](CCharacter& user, CInvItem& arrow) { return user.onPotionUsed(potion(CombatPoison), &arrow); }},
    };
    for (const Case& c : cases)
    {
        ItemList& inventory = mUser.getInventory();
        inventory.mItems.clear();
        CInvItem changed(CombatArrow, 4);
        c.makeLike(changed);
        // Filling mItems directly fixes the order: the prepared stack of 4 at index 0, the plain
        // arrow at index 1.
        inventory.mItems.push_back(changed);
        inventory.mItems.push_back(CInvItem(CombatArrow, 1));
        // The arrow is a reference into the list, and the merge removes its entry, so inventory[1]
        // must not be read afterwards. 4 + 1 leaves one stack of 5; the whetstone is a temporary
        // and takes no place in the list.
        EXPECT_TRUE(c.change(mUser, inventory[1])) << c.what;
        ASSERT_EQ(inventory.size(), 1u) << c.what;
        EXPECT_EQ(inventory[0].count, 5) << c.what;
    }
}

TEST_F(CharacterItemUse, HealingStopsBleedingInCombatAndHealsOutside)
{
    CGC::get()->mInCombat = true;
    mUser.getCombatState().bleeding = {{2, 2, 3}};
    EXPECT_TRUE(mUser.onPotionUsed(potion(CombatHealing)));
    EXPECT_TRUE(mUser.getCombatState().bleeding.empty());
    // In combat the potion closes the wound and hit points stay at 5. Outside, the same potion
    // adds its 6, which makes 11.
    EXPECT_EQ(mUser.getHP(), 5);
    CGC::get()->mInCombat = false;
    EXPECT_TRUE(mUser.onPotionUsed(potion(CombatHealing)));
    EXPECT_EQ(mUser.getHP(), 11);
}

TEST_F(CharacterItemUse, ASecondBerserkPotionIsNotConsumed)
{
    Con::evaluateText("$msg_potion_no_effect = \"Nothing happens.\";");
    CGC::get()->mInCombat = true;
    mUser.setPC(true);
    mUser.getInventory().add(potion(CombatBerserk, 0, 0, 2));
    EXPECT_EQ(mUser.useItem(0), 1);
    // The table pair 50, 5 yields a damage value of 50 and a turn counter of 4, one below the
    // table value.
    EXPECT_EQ(mUser.getCombatState().berserkTurns, 4);
    EXPECT_EQ(mUser.getCombatState().berserkDamage, 50);
    // With berserk already running, the second potion returns 0 and stays in the stack, and the
    // script's message reaches the window double.
    EXPECT_EQ(mUser.useItem(0), 0);
    EXPECT_EQ(mUser.getInventory()[0].count, 1);
    EXPECT_EQ(mWindows.mCalls.back(), "line Nothing happens.");
}

TEST_F(CharacterItemUse, CreaturesUseOnlyPoisonCoatings)
{
    mUser.setCreatureType(6);
    EXPECT_FALSE(mUser.canUseItem(potion(CombatHealing)));
    EXPECT_FALSE(mUser.onPotionUsed(potion(CombatHealing)));
    // No target is given, so the poison goes onto the sword in slot 6.
    EXPECT_TRUE(mUser.onPotionUsed(potion(CombatPoison)));
    const CInvItem& sword = mUser.getEquipment()[6];
    EXPECT_EQ(sword.properties[CInvItem::PropCoating], 5);
    EXPECT_EQ(sword.properties[CInvItem::PropCoatingCharges], 20);
    EXPECT_EQ(sword.properties[CInvItem::PropCoatingDuration], 3);
    mUser.getInventory().add(CInvItem(CombatRing, 1));
    EXPECT_EQ(mUser.useItem(0), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::useItem() - unknown item type: 9"));
}
} // namespace item_use_test
