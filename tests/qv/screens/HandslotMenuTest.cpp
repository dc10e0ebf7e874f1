// The entries of a hand slot's pop-up menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../combat/combatKitGame.h"
#include "hudProfiles.h"
#include "qv/gameLanguage.h"
#include "qv/screens/hudMenus.h"

namespace handslot_menu_test
{
// Gives each test a controlled fighter with a sword and turns the menu entries of a slot into
// plain strings that can be compared as a list.
class HandslotMenu : public test::CombatKitGame
{
protected:
    HandslotMenu()
    {
        // The collection is read from numbered script variables. The second string is the unit put
        // after a cost, and its leading space is what makes "1 AP" out of 1.
        Con::evaluateText("$hsmMain0 = \"hp\"; $hsmMain1 = \" AP\";");
        GameLanguage::get()->loadStringCollection(String("Main Panel"), "hsmMain");
        mPc = &fighter(1, {2, 2, 0}, test::KitSword, true);
        CGC::get()->mControlledCharId = 1;
    }
    ~HandslotMenu() override
    {
        // Combat state and disabled modes live in the shared game object and would otherwise leak
        // into the next test.
        CGC::get()->mInCombat = false;
        CGC::get()->mDisabledAttackModes.clear();
    }
    // Joins command and cost with a bar. An entry without a cost ends in the bare bar, so a
    // missing cost and a wrong one both show in the comparison.
    std::vector<std::string> commands(std::int32_t slot)
    {
        std::vector<std::string> result;
        for (const auto& entry : hud::handslotMenuEntries(*mPc, slot))
            result.push_back(std::string(entry.command.c_str()) + "|" + entry.apText.c_str());
        return result;
    }
    CCharacter* mPc = nullptr;
};

TEST_F(HandslotMenu, CostsShowOnlyInCombatAndDisabledModesNeverAppear)
{
    CGC::get()->mInCombat = false;
    // Both modes stay disabled for the two comparisons below, so being in combat must not bring
    // them back.
    CGC::get()->mDisabledAttackModes = {test::KitPower, test::KitFeint};
    EXPECT_EQ(commands(6), (std::vector<std::string>{"setSlotUsageMode(6, 0);|", "setSlotUsageMode(6, 1);|",
                                                     "setSlotUsageMode(6, 4);|", "setSlotUsageMode(6, 6);|"}));
    CGC::get()->mInCombat = true;
    EXPECT_EQ(commands(6), (std::vector<std::string>{"setSlotUsageMode(6, 0);|1 AP", "setSlotUsageMode(6, 1);|3 AP",
                                                     "setSlotUsageMode(6, 4);|2 AP", "setSlotUsageMode(6, 6);|3 AP"}));
    // Pointing at an entry shows the tooltip of the attack, so the hover command must be both
    // filled in and switched on.
    const auto entries = hud::handslotMenuEntries(*mPc, 6);
    EXPECT_STREQ(entries[0].overActionCmd.c_str(), "apmsShowItemTooltip(0, true);");
    EXPECT_TRUE(entries[0].overActionOn);
}

TEST_F(HandslotMenu, EntriesAreLabelledWithTheAttacksNames)
{
    // This refers to the live collection, while kept is a copy of it. The entries have to be built
    // between the swap and the restore, and the restore comes before the assertions because a
    // failing ASSERT leaves the test at once.
    auto& names = GameLanguage::get()->mStringCollections[String("Usage Mode Strings")].entries;
    const auto kept = names;
    names = {String("Hsm quick"), String("Hsm slash")};
    // The two indices are crossed on purpose of the check: the first entry must show string 1,
    // which an entry labelled by its position would get wrong.
    CGC::get()->mAttacks[test::KitFast].nameIndex = 1;
    CGC::get()->mAttacks[test::KitRegular].nameIndex = 0;
    const auto entries = hud::handslotMenuEntries(*mPc, 6);
    names = kept;
    ASSERT_GE(entries.size(), 2u);
    EXPECT_STREQ(entries[0].text.c_str(), "Hsm slash");
    EXPECT_STREQ(entries[1].text.c_str(), "Hsm quick");
}

TEST_F(HandslotMenu, TwoStacksOfOneAmmunitionKindGiveOneReload)
{
    mPc->getEquipment()[7] = CInvItem(test::KitBow, 1);
    CInvItem arrows(test::KitArrow, 10);
    mPc->getInventoryInUse()->add(arrows);
    // Same item id but another metal, so the inventory holds two differing stacks. The menu must
    // still offer the kind only once.
    arrows.properties[CInvItem::PropMetal] = 2;
    mPc->getInventoryInUse()->add(arrows);
    EXPECT_EQ(commands(7), (std::vector<std::string>{"setSlotUsageMode(7, 7);|",
                                                     "apmsHandslotReloadWeapon(1, -1, 7);|"}));
}

TEST_F(HandslotMenu, EmptyAndImpossibleSlotsGiveNothing)
{
    // Callers may pass any slot number; these must give an empty list, including the negative one.
    for (std::int32_t slot : {8, 10, -1})
        EXPECT_TRUE(commands(slot).empty()) << slot;
}
TEST_F(HandslotMenu, TheRightClickOpensOnlyAFilledHandSlotWhileTheInputIsFree)
{
    // The slot's control is there, the menu's controls are not: an attempt
    // to open the menu is reported.
    test::addHudProfiles();
    Con::evaluateText("new fbItemBitmapCtrl(left_hand_image);");
    // This warning serves as proof that the click got as far as building the menu.
    const char* const attempted =
        "Warning: CWindowManager::_startPlayguiMenu - couldn't find control profile for the list item.";
    struct Case
    {
        const char* call;
        std::int32_t inputState;
        bool opens;
    };
    for (const Case& c : {Case{"apmsHandslotRightClick(6);", CGC::InputFree, true},
                          Case{"apmsHandslotRightClick(6);", CGC::InputBlocked, false},
                          Case{"apmsHandslotRightClick(8);", CGC::InputFree, false},
                          Case{"apmsHandslotRightClick(5);", CGC::InputFree, false},
                          Case{"apmsHandslotRightClick(10);", CGC::InputFree, false},
                          Case{"apmsHandslotRightClick(\"abc\");", CGC::InputFree, false}})
    {
        // Without this, the warning from the first case would still be found in the later ones.
        mLog.clear();
        CGC::get()->mInputState = c.inputState;
        Con::evaluateText(c.call);
        EXPECT_EQ(mLog.contains(attempted), c.opens) << c.call << " " << c.inputState;
        // Unsuitable slots have to be dropped by the click handler itself, before the menu code
        // gets to complain about them.
        EXPECT_FALSE(mLog.contains("Warning: CWindowManager::StartHandslotMenu - invalid slot.")) << c.call;
    }
    // The fixture's destructor does not reset the input state, and the control was created by this
    // test, so both are put back here.
    CGC::get()->mInputState = CGC::InputFree;
    Con::evaluateText("left_hand_image.delete();");
}
} // namespace handslot_menu_test
