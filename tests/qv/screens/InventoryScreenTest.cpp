/*
 * Opens and closes the inventory screen, through script commands or the manager, and checks the
 * controls, the working copy and the real characters. Opening copies the shown member into a
 * working character; outside combat changes reach the real member at once, while in combat they
 * wait in a journal until they are applied or the screen closes. The fixtures build on each other:
 * the first supplies a party, the next the controls for icons and hints, the last the value texts
 * and fixed rating formulas. Real members and combat flags are set before the toggle that opens
 * the screen, since opening reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiControl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/gameLanguage.h"
#include "qv/gameSystems.h"
#include "qv/screens/invManager.h"

namespace inventory_screen_test
{
using namespace test;

// A party of three with the player character in control.
class InventoryScreen : public CombatGame
{
protected:
    // Adds the members in a fixed order, which is also the order of their party indices. Each gets
    // 2 action points, exactly what equipping the armour costs.
    InventoryScreen()
    {
        const std::int32_t party = CPartySystem::get()->addParty("InvScreenParty", 0);
        for (CCharacter* member : {&mPc, &mSecond, &mThird})
        {
            member->setPartyID(party);
            CPartySystem::get()->addMemberToParty(member->getID(), party, 0);
            member->setAP(2);
        }
        // The armour goes in first because queueArmour() takes whatever lies at index 0.
        mPc.getInventory().add(CInvItem(CombatArmour, 1));
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        CGC::get()->mControlledCharId = mPc.getID();
        (void)Con::evaluateText("$timeScale = 1;");
    }
    // Closes a screen that a test left open, and does so here because this body runs before the
    // base fixture is torn down. Without the check the toggle would open a closed screen.
    ~InventoryScreen() override
    {
        if (windowOpen())
            mManager->ToggleInventory();
    }

    bool windowOpen() const { return CWindowManager::get()->getWindowState(1); }
    // The default of -1 keeps a missing variable apart from both stopped (0) and running (1) time.
    static float timeScale() { return Con::getVariableFloat("$timeScale", -1.0f); }
    // Builds the equip action by hand and adds it straight to the journal. The screen must be
    // open, since item and snapshot come from the working copies.
    void queueArmour()
    {
        InvAction action;
        action.type = INV_ACTION_EQUIP;
        action.item = mManager->getWorkingInventory()[0];
        action.source = 0;
        // An equipment slot n is written as ~n, so slot 3 is -4. Slots are thus negative and
        // cannot be mixed up with inventory indices, which start at 0.
        action.target = ~3;
        // The snapshot is taken before the action is added, so it holds the working character as
        // it stood beforehand.
        mManager->fillSnapshot(action.snapshot, *mManager->getWorkingCharacter());
        mManager->addAction(action);
    }

    CCharacter& mPc = add(1, true);
    CCharacter& mSecond = add(2);
    CCharacter& mThird = add(3);
    CInvManager* mManager = CInvManager::get();
};

TEST_F(InventoryScreen, OpensOnTheControlledMemberAndStopsTime)
{
    (void)Con::evaluateText("apmsToggleInventory();");
    ASSERT_TRUE(windowOpen());
    EXPECT_EQ(timeScale(), 0.0f);
    ASSERT_NE(mManager->getWorkingCharacter(), nullptr);
    EXPECT_EQ(mManager->getWorkingCharacter()->getID(), mPc.getID());
    EXPECT_EQ(mManager->getParty().size(), 3u);
    EXPECT_EQ(mManager->getInvScreenActiveChar(), &mPc);

    (void)Con::evaluateText("apmsInvScreenShowPartyMember(2);");
    // Party indices start at 0, so 2 is the third member.
    EXPECT_EQ(mManager->getWorkingCharacter()->getID(), mThird.getID());
    for (const char* bad : {"apmsInvScreenShowPartyMember(-1);", "apmsInvScreenShowPartyMember(99);"})
        (void)Con::evaluateText(bad);
    // Indices outside the party are ignored, and the member shown before stays.
    EXPECT_EQ(mManager->getActiveIndex(), 2);

    (void)Con::evaluateText("apmsToggleInventory();");
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(mManager->getWorkingCharacter(), nullptr);
    EXPECT_EQ(mManager->getActiveIndex(), -1);
    EXPECT_EQ(CGC::get()->mControlledCharId, mThird.getID()) << "the member shown last takes control";
}

TEST_F(InventoryScreen, StaysClosedDuringADialogueOrWithoutItsCharacter)
{
    // Marking window 5, the dialogue, as open is enough to keep the toggle from opening the
    // inventory.
    CWindowManager::get()->setWindowState(5, true);
    mManager->ToggleInventory();
    EXPECT_FALSE(windowOpen());
    CWindowManager::get()->setWindowState(5, false);

    // A controlled character without hit points counts as not found, which takes the error path.
    mPc.setHP(0);
    mManager->ToggleInventory();
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(mLog.contains("Error: CInvManager::ToggleInventory - CC not found."));
    mPc.setHP(10);

    // The stranger exists but belongs to no party, so this gets past the first check and fails on
    // the search for the active member. No working copy may remain after that.
    CCharacter& stranger = add(9);
    CGC::get()->mControlledCharId = stranger.getID();
    mManager->ToggleInventory();
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(
        mLog.contains("Warning: CInvManager::ToggleInventory - can't find inv screen active character."));
    EXPECT_EQ(mManager->getWorkingCharacter(), nullptr);
}

TEST_F(InventoryScreen, ClosingGivesBackActionPointsOnlyOutsideCombat)
{
    struct Case
    {
        bool combat, placement;
        std::int32_t points;
    };
    // A points value of -1 stands for the character's maximum, which is not a constant. The
    // placement phase counts as combat here, so the 2 points stay as they are.
    for (const Case c : {Case{false, false, -1}, Case{true, true, 2}})
    {
        SCOPED_TRACE(c.placement ? "placement" : "no combat");
        CGC::get()->mInCombat = c.combat;
        CGC::get()->mCombatPlacement = c.placement;
        mPc.setAP(2);
        // Opens and closes with nothing queued, so a change in points can only come from the
        // closing itself.
        mManager->ToggleInventory();
        mManager->ToggleInventory();
        EXPECT_EQ(mPc.getAP(), c.points < 0 ? mPc.getMaxAP() : c.points);
    }
}

TEST_F(InventoryScreen, ClosingInCombatCommitsOnlyAJournalThePointsPayFor)
{
    CGC::get()->mInCombat = true;
    // The journal costs 2. With 1 point it is dropped on closing and the point is kept; with 2 it
    // is carried out and 0 remain. The unpaid round comes first and leaves the armour at index 0
    // for the second.
    for (const std::int32_t points : {1, 2})
    {
        SCOPED_TRACE(points);
        mPc.getEquipment()[3] = CInvItem();
        if (mPc.getInventory().getItemCount(CInvItem(CombatArmour, 1)) == 0)
            mPc.getInventory().add(CInvItem(CombatArmour, 1));
        mPc.setAP(points);
        mManager->ToggleInventory();
        queueArmour();
        ASSERT_EQ(mManager->getJournalCost(), 2);
        mManager->ToggleInventory();
        EXPECT_EQ(mPc.getEquipment()[3].isSet(), points == 2);
        EXPECT_EQ(mPc.getAP(), points == 2 ? 0 : 1);
    }
}
// The screen's controls as its script file names them: a 100 wide holder
// gives a margin of 3 and 94 x 40 icons.
class InventoryList : public InventoryScreen
{
protected:
    InventoryList()
    {
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(InvListTestProfile); $IS_items_profile = \"InvListTestProfile\";"
            "new GuiControl(IS_scroll_sizeholder) { extent = \"100 500\"; };"
            "new GuiControl(IS_hintbox_hover) { visible = \"0\"; };"
            "new GuiTextCtrl(IS_hint_hover) { profile = \"InvListTestProfile\"; };"
                                "new GuiTextCtrl(IS_hint) { profile = \"InvListTestProfile\"; };");
        // Replaces the base fixture's items. The indices are now 0 armour, 1 sword, 2 twenty
        // arrows, 3 an id with no record and 4 two swords.
        mPc.getInventory() = ItemList();
        mPc.getInventory().add(CInvItem(CombatArmour, 1));
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        mPc.getInventory().add(CInvItem(CombatArrow, 20));
        mPc.getInventory().add(CInvItem(4711, 1));
        mPc.getInventory().add(CInvItem(CombatSword, 2));
        mPc.getInventory().mItems.back().properties[16] = 3;
    }
    // Reads an expression the way a script would, which also reaches fields such as invIndex that
    // are set on a control by name. The text is copied into a string while the evaluation result
    // is still alive.
    static std::string field(const char* expression)
    {
        return Con::evaluateText((std::string("return ") + expression + ";").c_str()).getText();
    }
};

TEST_F(InventoryList, OneIconPerShownEntryNumberedOverShownOnes)
{
    mManager->ToggleInventory();
    ASSERT_TRUE(windowOpen());
    // Opening already fills the list once, so the entry without a record is reported before any
    // explicit refresh.
    EXPECT_TRUE(mLog.contains("Warning: CInvManager::InvScreenRefreshItems - invalid inv item 4711."));
    struct Case
    {
        std::int32_t filter;
        std::vector<std::int32_t> indices;
        std::vector<std::string> counts;
    };
    // Icon names count the shown entries, while invIndex keeps the place in the inventory: under
    // filter 1 the first icon is IS_item_0 with index 1, the sword. Index 3 never appears as it
    // has no record, and a count of one is left blank.
    const Case cases[] = {
        {0, {0, 1, 2, 4}, {"", "", "20", "2"}},
        {1, {1, 2, 4}, {"", "20", "2"}},
        {5, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        mManager->InvScreenRefreshItems(true, true, c.filter);
        for (std::size_t n = 0; n < c.indices.size(); ++n)
        {
            const std::string name = "IS_item_" + std::to_string(n);
            fbItemBitmapCtrl* icon = nullptr;
            ASSERT_TRUE(Sim::findObject(name.c_str(), icon));
            EXPECT_EQ(field((name + ".invIndex").c_str()), std::to_string(c.indices[n]));
            EXPECT_EQ(field((name + ".rightClickAction").c_str()),
                      "apmsStartInvContextMenu(1, " + std::to_string(c.indices[n]) + ");");
            EXPECT_EQ(icon->getSlotText(fbItemBitmapCtrl::BottomRight), c.counts[n]);
            // Rows are 40 high below a margin of 3, so the fourth icon starts at y = 123.
            EXPECT_EQ(icon->getPosition(), Point2I(3, 3 + 40 * std::int32_t(n)));
            EXPECT_EQ(icon->getExtent(), Point2I(94, 40));
        }
        // The list shrinks from four icons to three to none, so a leftover icon from the previous
        // filter would be found under this name.
        const std::string after = "IS_item_" + std::to_string(c.indices.size());
        EXPECT_EQ(Sim::lookupObject(after.c_str()), nullptr);
        GuiControl* holder = nullptr;
        ASSERT_TRUE(Sim::findObject("IS_scroll_sizeholder", holder));
        // The height covers the rows and both margins: four icons give 4 * 40 + 6 = 166, an empty
        // list 6.
        EXPECT_EQ(holder->getExtent().y, std::int32_t(c.indices.size()) * 40 + 6);
    }
    // The tabs' script function; filters no tab has show nothing.
    for (const char* bad : {"apmsSetInvFilter(-1);", "apmsSetInvFilter(99);"})
    {
        (void)Con::evaluateText(bad);
        EXPECT_EQ(Sim::lookupObject("IS_item_0"), nullptr) << bad;
    }
    (void)Con::evaluateText("apmsSetInvFilter(1);");
    EXPECT_EQ(field("IS_item_0.invIndex"), "1");
    mManager->ToggleInventory();
    EXPECT_EQ(Sim::lookupObject("IS_item_0"), nullptr) << "closing deletes the icons";
}

TEST_F(InventoryList, InCombatTheStripListsEachPendingActionWithItsCost)
{
    (void)Con::evaluateText("new GuiControl(IS_actions_sizeholder) { extent = \"100 300\"; };"
                            "new GuiTextCtrl(IS_charAP) { profile = \"InvListTestProfile\"; };");
    // Must be set before the screen opens, so that it opens in its combat form.
    CGC::get()->mInCombat = true;
    mManager->ToggleInventory();
    // No refresh is called after this; adding the action updates the strip and the point display
    // by itself.
    queueArmour();
    fbItemBitmapCtrl* icon = nullptr;
    ASSERT_TRUE(Sim::findObject("IS_journal_action_0", icon));
    EXPECT_STREQ(icon->getSlotText(fbItemBitmapCtrl::BottomRight), "2 AP");
    EXPECT_EQ(field("IS_journal_action_0.rightClickAction"), "apmsRemoveInvAction(0);");
    EXPECT_EQ(Sim::lookupObject("IS_journal_action_1"), nullptr);
    // The queued cost stands before the slash and the member's points after it, so removing the
    // action gives "0/2".
    EXPECT_EQ(field("IS_charAP.text"), "2/2");

    (void)Con::evaluateText("apmsRemoveInvAction(99); apmsRemoveInvAction(-1);");
    // Neither an index past the end nor a negative one removes anything.
    EXPECT_EQ(mManager->getJournal().size(), 1u);
    (void)Con::evaluateText("apmsRemoveInvAction(0);");
    EXPECT_TRUE(mManager->getJournal().empty());
    EXPECT_EQ(Sim::lookupObject("IS_journal_action_0"), nullptr);
    EXPECT_EQ(field("IS_charAP.text"), "0/2");
}

TEST_F(InventoryList, TheHintCodeIsOneBasedForTheInventoryAndNegativeForSlots)
{
    // Fills slot 0, which the hint code reaches as ~0 = -1.
    mPc.getEquipment()[0] = CInvItem(CombatRing, 1);
    mManager->ToggleInventory();
    GuiControl* box = nullptr;
    ASSERT_TRUE(Sim::findObject("IS_hintbox_hover", box));
    struct Case
    {
        const char* code;
        bool shown;
    };
    // Code 2 means index 1, the sword, and -1 means slot 0, the ring. Since counting starts at
    // one, 0 names nothing, 999 and 10500 lie past the five entries, and -11 would be slot 10. The
    // valid code at the end shows that the box comes back after being hidden.
    const Case cases[] = {{"2", true},    {"-1", true},   {"0", false},       {"10500", false},
                          {"999", false}, {"-11", false}, {"\"abc\"", false}, {"1", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        (void)Con::evaluateText((std::string("apmsInvRefreshItemHint(") + c.code + ");").c_str());
        EXPECT_EQ(box->isVisible(), c.shown);
        if (!c.shown)
        {
            // Hiding the box is not enough: the text must go too, or the last item's description
            // would stay behind.
            EXPECT_EQ(field("IS_hint.text"), "");
        }
    }
}

TEST_F(InventoryList, ALongDescriptionWithQuotesReachesTheHintWhole)
{
    // The length would expose a fixed buffer, and the quotes and backslash would expose text
    // pasted into a script command without escaping.
    const std::string text = std::string(5000, 'x') + " \"quoted\" \\ end";
    GameLanguage::get()->mItemTexts[CombatSword].desc = String(text.c_str());
    // The game's hint is a markup control, which takes texts of any length.
    (void)Con::evaluateText("IS_hint.delete(); new GuiMLTextCtrl(IS_hint);");
    mManager->ToggleInventory();
    (void)Con::evaluateText("apmsInvRefreshItemHint(2);");
    GuiMLTextCtrl* hint = nullptr;
    ASSERT_TRUE(Sim::findObject("IS_hint", hint));
    EXPECT_EQ(hint->getTextUtf8(), text);
}

TEST_F(InventoryList, ClosingAllScreensTearsTheInventoryDownAsItsOwnCloseDoes)
{
    mManager->ToggleInventory();
    ASSERT_TRUE(windowOpen());
    ASSERT_NE(Sim::lookupObject("IS_item_0"), nullptr);
    // Closes through the window manager instead of the inventory's own toggle. Time, working copy,
    // party, icons and action points must all end up as they do after that toggle.
    CWindowManager::get()->closeAllScreens();
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(mManager->getWorkingCharacter(), nullptr);
    EXPECT_EQ(mManager->getActiveIndex(), -1);
    EXPECT_TRUE(mManager->getParty().empty());
    EXPECT_EQ(Sim::lookupObject("IS_item_0"), nullptr);
    EXPECT_EQ(mPc.getAP(), mPc.getMaxAP());
}

// Outside combat only the shown member's button is inactive and the others can be chosen. In
// combat all three members' buttons are inactive, so the shown member cannot be changed through
// them.
TEST_F(InventoryList, InCombatEveryPartyButtonIsInactiveOutsideOnlyTheShownOne)
{
    for (std::int32_t i = 0; i < 4; ++i)
        (void)Con::evaluateFormatted("new GuiBitmapButtonCtrl(IS_CharBtn%d) { profile = \"InvListTestProfile\"; };",
                                     i);
    struct Case
    {
        bool combat;
        std::vector<bool> active;
    };
    // The fourth button has no member: hidden, and left active.
    const Case cases[] = {{false, {false, true, true, true}}, {true, {false, false, false, true}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.combat);
        CGC::get()->mInCombat = c.combat;
        mManager->ToggleInventory();
        for (std::int32_t i = 0; i < 4; ++i)
        {
            GuiControl* button = nullptr;
            ASSERT_TRUE(Sim::findObject(("IS_CharBtn" + std::to_string(i)).c_str(), button));
            EXPECT_EQ(button->isActive(), c.active[std::size_t(i)]) << i;
            // Three members fill buttons 0 to 2, which leaves button 3 hidden.
            EXPECT_EQ(button->isVisible(), i < 3) << i;
        }
        mManager->ToggleInventory();
    }
    CGC::get()->mInCombat = false;
    (void)Con::evaluateText("IS_CharBtn0.delete(); IS_CharBtn1.delete(); IS_CharBtn2.delete(); IS_CharBtn3.delete();");
}

// The value texts and the two breakdowns of protection, with rating formulas
// that answer fixed numbers.
class InventoryValues : public InventoryList
{
protected:
    // The base constructors have already created the profile that these controls name. The script
    // functions return constants, so the expected texts do not depend on the real rating rules.
    InventoryValues()
    {
        std::string controls;
        for (const char* name : {"str", "dex", "con", "per", "int", "cha", "damage", "attack", "defense", "cs_rating",
                                 "cs_defense", "armor_DR", "HP", "speed", "weight"})
            controls += std::string("new GuiTextCtrl(IS_") + name + ") { profile = \"InvListTestProfile\"; };";
        (void)Con::evaluateText(controls.c_str());
        (void)Con::evaluateText(
            "function getAttack() { return 7; } function getCriticalRating() { return 9; }"
            "function getDefense(%dodge) { return 5 + %dodge; } function getNaturalVsCS(%con) { return 1; }"
            "$char_scr_hl_green = \"<g>\"; $char_scr_hl_red = \"<r>\";");
        // The armour in slot 3 gives 5 points of protection and the helmet in slot 1 gives 2, as
        // the breakdown test shows.
        mPc.getEquipment()[3] = CInvItem(CombatArmour, 1);
        mPc.getEquipment()[1] = CInvItem(CombatHelmet, 1);
        mPc.getStatEntry(CCharacter::StatDex)->penalty = 2;
    }
    // Removes the layout and highlight variables that the script set, so later tests do not see
    // them.
    ~InventoryValues() override
    {
        (void)Con::evaluateText("deleteVariables(\"$inv_scr_*\"); deleteVariables(\"$char_scr_*\");");
    }
};

TEST_F(InventoryValues, OpeningShowsTheShownMembersValues)
{
    mManager->ToggleInventory();
    ASSERT_TRUE(windowOpen());
    const CCharacter& shown = *mManager->getWorkingCharacter();
    EXPECT_EQ(field("IS_str.text"), std::to_string(shown.getStatEntry(CCharacter::StatStr)->current));
    EXPECT_EQ(field("IS_str.textColor"), "236 214 175 255");
    EXPECT_EQ(field("IS_dex.textColor"), "228 66 66 255") << "a stat under a penalty";
    EXPECT_EQ(field("IS_attack.text"), "7");
    // The script function returns 5 plus its argument, so 6 means that dodge was passed as 1.
    EXPECT_EQ(field("IS_defense.text"), "6") << "without a shield the character dodges";
    EXPECT_EQ(field("IS_cs_rating.text"), "9");
    EXPECT_EQ(field("IS_armor_DR.text"), "5") << "the helmet is not part of it";
    // Current hit points come first, then the maximum.
    EXPECT_EQ(field("IS_HP.text"), "10/" + std::to_string(shown.getMaxHP()));
    EXPECT_EQ(field("IS_speed.text"), std::to_string(shown.getMaxAP()));
    EXPECT_EQ(field("IS_weight.text"), std::string(String::format("%3.1f/%3.1f", double(shown.getWeight()),
                                                                  double(shown.getMaxWeight()))
                                                       .c_str()));
    EXPECT_EQ(field("$thc_attacker::skill"), "") << "the attacker variables are removed";
}

TEST_F(InventoryValues, ProtectionBreakdownsFillTheirTagsAndEndInTwoLineBreaks)
{
    (void)Con::evaluateText(
        "$inv_scr_armor_dr_breakdown = \"Body bd Head hd\"; $inv_scr_armor_dr_tags = \"bd hd zz\";"
        "$inv_scr_armor_dr_positive_is_good = \"1 1 0\";"
        "$inv_scr_cs_defense_breakdown = \"N:n A:a S:s H:h E:e\"; $inv_scr_cs_defense_tags = \"n a s h e\";"
        "$inv_scr_cs_defense_positive_is_good = \"1 1 1 0 1\";");
    (void)Con::evaluateText("apmsInvRefreshHint_CsDefense();");
    // With the screen closed there is no working character to describe, so the command only logs a
    // warning.
    EXPECT_TRUE(mLog.contains("Warning: capmsInvRefreshHint_CsDefense - invChar is not found."));

    mManager->ToggleInventory();
    (void)Con::evaluateText("apmsInvRefreshHint_ArmorDR();");
    // Each tag in the layout is replaced by its value between a highlight and <spop>. The third
    // tag, zz, does not occur in the layout and changes nothing.
    EXPECT_EQ(field("IS_hint.text"), "Body <g>5<spop> Head <g>2<spop>\n\n") << "a tag the layout lacks";
    (void)Con::evaluateText("apmsInvRefreshHint_CsDefense();");
    // The 1 after N comes from getNaturalVsCS. The fifth tag gets no value, so its letter stays in
    // the text as written.
    EXPECT_EQ(field("IS_hint.text"), "N:<g>1<spop> A:<g>4<spop> S:<g>0<spop> H:<r>-3<spop> E:e\n\n")
        << "at most four parts";

    (void)Con::evaluateText("$inv_scr_armor_dr_breakdown = \"changed\"; apmsInvRefreshHint_ArmorDR();");
    EXPECT_EQ(field("IS_hint.text"), "Body <g>5<spop> Head <g>2<spop>\n\n") << "the layout is kept";
}

TEST_F(InventoryValues, DroppingPartOfAWornStackLeavesTheRestAndTheValuesFollow)
{
    mPc.getEquipment()[8] = CInvItem(CombatArrow, 3);
    mManager->ToggleInventory();
    ASSERT_TRUE(windowOpen());
    // Outside combat each drop reaches the real member at once.
    mManager->InvScreenDropItemAction(~8, 1);
    EXPECT_EQ(mPc.getEquipment()[8].count, 2);
    EXPECT_EQ(mManager->getWorkingCharacter()->getEquipment()[8].count, 2);
    // Drops the two arrows that are left of the three.
    mManager->InvScreenDropItemAction(~8, 2);
    EXPECT_TRUE(mPc.getEquipment()[8].isEmpty()) << "the emptied slot is cleared";
    mManager->ToggleInventory();

    // In combat the drop waits; applying it shows the values without it.
    CGC::get()->mInCombat = true;
    mManager->ToggleInventory();
    EXPECT_EQ(field("IS_armor_DR.text"), "5");
    mManager->InvScreenDropItemAction(~3, 1);
    // The real member still wears the armour until the journal is executed.
    EXPECT_EQ(mPc.getEquipment()[3].id, std::uint32_t(CombatArmour));
    (void)Con::evaluateText("apmsExecuteInvJournal();");
    EXPECT_TRUE(mPc.getEquipment()[3].isEmpty());
    // The helmet is still worn but does not count here, so the value falls from 5 to 0.
    EXPECT_EQ(field("IS_armor_DR.text"), "0");
    mManager->ToggleInventory();
    CGC::get()->mInCombat = false;
}
} // namespace inventory_screen_test
