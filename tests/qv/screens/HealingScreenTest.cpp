/*
 * Drives the healing window through its script functions and through CWindowManager, then reads
 * back the controls' texts, the per-slot choices and the characters. The fixture builds the
 * controls, the alchemy table and a party of two before a test opens the window. Slot N ties the
 * container HS_charN to mHealRations[N] and mHealPotions[N]. Rations and potions come from one
 * shared stock, so a choice in one slot changes what the others may take. Choices stay pending
 * until OK, which changes hit points and removes the items used.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/core/guiControl.h"
#include "workshopFixture.h"

namespace healing_screen_test
{
using namespace test;

// The party "PC_party": the player character missing 4 hit points and a
// second member missing 8; healing potions heal 6 at level 1.
class HealingScreen : public WorkshopGame
{
protected:
    HealingScreen()
    {
        std::string gui = "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControl(HealingScreen); new GuiTextCtrl(HS_total_rations);"
                          "new GuiTextCtrl(HS_total_potions); $HS_potion_none = \"none\"; $HS_lvl_str = \"L\";";
        // The four containers reuse the same internal names, so a part is found by searching
        // inside its own HS_char container and not globally. cant_heal lies one level deeper than
        // the rest, under portrait.
        for (int slot = 0; slot < 4; ++slot)
            gui += "new GuiControl(HS_char" + std::to_string(slot) +
                   ") {"
                   " new GuiTextCtrl() { internalName = \"char_name\"; };"
                   " new GuiBitmapCtrl() { internalName = \"portrait\";"
                   "   new GuiControl() { internalName = \"cant_heal\"; visible = \"0\"; }; };"
                   " new GuiTextCtrl() { internalName = \"hp\"; };"
                   " new GuiTextCtrl() { internalName = \"used_rations\"; };"
                   " new GuiTextCtrl() { internalName = \"max_rations\"; };"
                   " new GuiSliderCtrl() { internalName = \"slider_rations\"; };"
                   " new GuiPopUpMenuCtrl() { internalName = \"selected_potion\"; };"
                   " new GuiTextCtrl() { internalName = \"total_healed\"; }; };";
        (void)Con::evaluateText(gui.c_str());
        // The levels are added in order: the all-zero row becomes level 0 and the row starting
        // with 6 becomes level 1, the level given to the potion below.
        CAlchemyProgressionList& table = ProgressionTables::get()->mAlchemy;
        table.addNewAlchemy("Healing");
        table.addNewAlchemyLevel("Healing", {0, 0, 0, 1.0f});
        table.addNewAlchemyLevel("Healing", {6, 6, 5, 1.0f});

        const std::int32_t party = CPartySystem::get()->addParty("PC_party", 0);
        for (CCharacter* member : {&mPc, &mSecond})
        {
            CPartySystem::get()->addMemberToParty(member->getID(), party, 0);
            // The maximum must be raised before the hit points are set below. Those are written as
            // an offset from getMaxHP(), so a later change of the maximum would alter how much is
            // missing.
            member->setMaxHpMod(30);
        }
        mPc.setHP(mPc.getMaxHP() - 4);
        mSecond.setHP(mSecond.getMaxHP() - 8);
        // With this list emptied, the 10 rations and the single potion added to the player
        // character are the stock the totals count, as in "4/10".
        mSecond.getInventory() = ItemList();
        mPc.getInventory().add(CInvItem(WorkshopRation, 10));
        CInvItem potion(WorkshopPotion, 1);
        potion.properties[5] = 1;
        mPc.getInventory().add(potion);
        (void)Con::evaluateText("$HEALED_HP_PER_RATION = \"\";");
    }
    // The window manager is a singleton that outlives the fixture, so a window left open would
    // still be open in the next test.
    ~HealingScreen() override { mWindows.HealingScreenClose(); }

    // Reads the text through script by object id, so one helper serves the different control
    // classes. A missing part is reported by name and gives an empty string.
    static std::string partText(std::int32_t slot, const char* name)
    {
        GuiControl* container = nullptr;
        EXPECT_TRUE(Sim::findObject(("HS_char" + std::to_string(slot)).c_str(), container));
        SimObject* part = container->findObjectByInternalName(StringTable::get().insert(name), true);
        EXPECT_NE(part, nullptr) << name;
        return part ? eval(std::to_string(part->getId()) + ".text") : std::string();
    }
    static GuiPopUpMenuCtrl& menu(std::int32_t slot)
    {
        GuiControl* container = nullptr;
        EXPECT_TRUE(Sim::findObject(("HS_char" + std::to_string(slot)).c_str(), container));
        return *dynamic_cast<GuiPopUpMenuCtrl*>(
            container->findObjectByInternalName(StringTable::get().insert("selected_potion"), true));
    }
    // The false argument keeps setSelected from notifying scripts, so the change handler is called
    // by hand afterwards.
    void choosePotion(std::int32_t slot, std::int32_t id)
    {
        menu(slot).setSelected(id, false);
        (void)Con::evaluateText(("HS_onComboChanged(" + std::to_string(slot) + ");").c_str());
    }
    // Presses plus that many times: the count adds to what the slot already holds, and the slot's
    // maximum may stop it early.
    void setRations(std::int32_t slot, std::int32_t rations)
    {
        for (std::int32_t n = 0; n < rations; ++n)
            (void)Con::evaluateText(("HS_onRationsPlusMinus(" + std::to_string(slot) + ", true);").c_str());
    }

    CWindowManager& mWindows = *CWindowManager::get();
};

TEST_F(HealingScreen, RationsAreBoundedByTheMissingHitPoints)
{
    (void)Con::evaluateText("HS_Start();");
    ASSERT_TRUE(mWindows.getWindowState(15));
    EXPECT_EQ(partText(0, "max_rations"), "4");
    EXPECT_EQ(partText(1, "max_rations"), "8");
    (void)Con::evaluateText("HS_onRationsMax(0);");
    EXPECT_EQ(mWindows.mHealRations[0], 4);
    setRations(0, 3);
    EXPECT_EQ(mWindows.mHealRations[0], 4) << "the slider stops at its maximum";
    // The literal is split because \x014 would be read as one escape with the value 0x14. The
    // leading byte is 1 here, where the amount fits the 4 missing points, and 2 further down,
    // where it exceeds them.
    EXPECT_EQ(partText(0, "total_healed"), "\x01" "4");
    // Slot 0 holds 4 of the 10 rations, so 6 remain, and that becomes the limit instead of the 8
    // points this member lacks.
    EXPECT_EQ(partText(1, "max_rations"), "6") << "the rations left for the others";
    EXPECT_EQ(eval("HS_total_rations.text"), "4/10");

    // A potion healing 6 leaves no room for rations.
    choosePotion(0, 0);
    EXPECT_TRUE(mWindows.mHealPotions[0].isSet());
    // The potion's 6 points cover the 4 missing ones, so the 4 rations chosen earlier are taken
    // back. The total shown stays 6 and is not cut to 4.
    EXPECT_EQ(mWindows.mHealRations[0], 0);
    EXPECT_EQ(partText(0, "max_rations"), "0");
    EXPECT_EQ(partText(0, "total_healed"), "\x02" "6");
    EXPECT_EQ(eval("HS_total_potions.text"), "1");
}

TEST_F(HealingScreen, RationsHealTheScriptAmountAndOkAppliesIt)
{
    (void)Con::evaluateText("$HEALED_HP_PER_RATION = 5;");
    const std::int32_t before = mPc.getHP();
    mWindows.HealingScreenOpen();
    setRations(0, 4);
    EXPECT_EQ(mWindows.mHealRations[0], 4) << "the maximum is still counted in hit points";
    EXPECT_EQ(partText(0, "total_healed"), "\x02" "20");
    (void)Con::evaluateText("HS_OK();");
    EXPECT_FALSE(mWindows.getWindowState(15));
    // 4 rations at 5 points give 20, and the whole amount is expected although only 4 points were
    // missing. A potion, in contrast, stops at the maximum in the next test.
    EXPECT_EQ(mPc.getHP(), before + 20);
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopRation, 1)), 6);
}

TEST_F(HealingScreen, OnePotionServesOneSlot)
{
    mWindows.HealingScreenOpen();
    choosePotion(0, 0);
    EXPECT_EQ(menu(1).getEntryScheme(0), 1u) << "the only one is taken";
    // Choosing the taken potion anyway must leave the slot without one and put its menu back on
    // the entry with id 10500, which stands for no potion.
    choosePotion(1, 0);
    EXPECT_TRUE(mWindows.mHealPotions[1].isEmpty());
    EXPECT_EQ(menu(1).getSelected(), 10500);

    const std::int32_t hp = mPc.getHP();
    mWindows.HealingScreenOK();
    EXPECT_EQ(mPc.getHP(), hp + 4) << "healed up to the maximum";
    CInvItem potion(WorkshopPotion, 1);
    // The level is set as on the potion in the pack, so that the count looks for that same kind
    // and 0 means it was used up.
    potion.properties[5] = 1;
    EXPECT_EQ(mPc.getItemCountExact(potion), 0);
}

TEST_F(HealingScreen, ACreatureTakesNothing)
{
    // The limits are checked right after opening, so the type has to be set first. This member
    // still lacks 8 points, which shows that the 0 comes from being a creature.
    mSecond.setCreatureType(3);
    mWindows.HealingScreenOpen();
    EXPECT_EQ(partText(1, "max_rations"), "0");
    EXPECT_EQ(menu(1).size(), 1) << "only the none entry";
    GuiControl* container = nullptr;
    ASSERT_TRUE(Sim::findObject("HS_char1", container));
    auto* cantHeal =
        dynamic_cast<GuiControl*>(container->findObjectByInternalName(StringTable::get().insert("cant_heal"), true));
    ASSERT_NE(cantHeal, nullptr);
    EXPECT_TRUE(cantHeal->isVisible());
    setRations(1, 2);
    EXPECT_EQ(mWindows.mHealRations[1], 0);
}

TEST_F(HealingScreen, DoesNotOpenInCombatAndBadSlotsDoNothing)
{
    CGC::get()->mInCombat = true;
    mWindows.HealingScreenOpen();
    EXPECT_FALSE(mWindows.getWindowState(15));
    CGC::get()->mInCombat = false;
    mWindows.HealingScreenOpen();
    // Valid slots are 0 to 3. Four of these calls fall outside that range; the last names slot 3,
    // which has a container but no member in a party of two.
    for (const char* call : {"HS_onSliderChanged(-1);", "HS_onRationsMax(4);", "HS_onComboChanged(99);",
                             "HS_onRationsPlusMinus(-7, true);", "HS_onSliderChanged(3);"})
        (void)Con::evaluateText(call);
    for (std::int32_t rations : mWindows.mHealRations)
        EXPECT_EQ(rations, 0);
}
// A party of one fills the first slot only and heals from its own pack; a
// party left with nobody opens nothing and says why.
TEST_F(HealingScreen, APartyOfOneFillsOneSlotAndAnEmptyPartyOpensNothing)
{
    CPartySystem::get()->removeMemberFromParty(mSecond.getID());
    (void)Con::evaluateText("HS_Start();");
    ASSERT_TRUE(mWindows.getWindowState(15));
    for (std::int32_t slot = 0; slot < 4; ++slot)
    {
        GuiControl* container = nullptr;
        ASSERT_TRUE(Sim::findObject(("HS_char" + std::to_string(slot)).c_str(), container));
        EXPECT_EQ(container->isVisible(), slot == 0) << slot;
    }
    EXPECT_EQ(partText(0, "max_rations"), "4");
    (void)Con::evaluateText("HS_onRationsMax(0);");
    (void)Con::evaluateText("HS_OK();");
    EXPECT_EQ(mPc.getHP(), mPc.getMaxHP());
    EXPECT_EQ(mPc.getItemCountExact(CInvItem(WorkshopRation, 1)), 6);

    // OK has already closed the window, so the state checked below tells whether this second
    // attempt opened it.
    CPartySystem::get()->removeMemberFromParty(mPc.getID());
    mWindows.HealingScreenOpen();
    EXPECT_FALSE(mWindows.getWindowState(15));
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::HealingScreenOpen - PC party is empty!"));
}
} // namespace healing_screen_test
