// The loot screen: what a body offers, what taking and giving move, the
// weight limit, the list controls under a filter and the schematic menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatDoubles.h"
#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "qv/gameSystems.h"
#include "rightclickMenuFixture.h"

namespace loot_screen_test
{
using namespace test;

class LootScreen : public CombatGame
{
protected:
    LootScreen()
    {
        // The listing flag sits in the item records, so it is set there for the kinds that these
        // tests expect to see on the screen.
        for (const CombatItem id :
             {CombatSword, CombatBow, CombatArrow, CombatArmour, CombatRing, CombatShield})
            record(id).listedInLoot = 1;
        CGC::get()->mControlledCharId = mPc.getID();
        // With 0 hit points the character counts as a body. The script below also defines
        // getMaxCarryWeight, so the carry limit is 100 in these tests.
        mBody.setHP(0);
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(LootTestProfile); $LS_items_profile = \"LootTestProfile\";"
            "new GuiScrollCtrl(LS_left_scroll) { extent = \"100 300\";"
            "  new GuiControl(LS_left_scroll_sizeholder) { extent = \"100 300\"; }; };"
            "new GuiScrollCtrl(LS_right_scroll) { extent = \"100 300\";"
            "  new GuiControl(LS_right_scroll_sizeholder) { extent = \"100 300\"; }; };"
            "function getMaxCarryWeight() { return 100; }");
    }
    ~LootScreen() override
    {
        if (windows().getWindowState(WindowTable::LootScreen))
            windows().ToggleLootScreen();
    }

    // The database hands out constant records, and the cast lets a test change one in place. The
    // change affects each item of that id, not one stack. The pointer is not checked, so the id
    // must exist.
    static InvItemInfo& record(std::uint32_t id)
    {
        return *const_cast<InvItemInfo*>(ItemDatabaseQel::get()->getInfo(std::int32_t(id), false));
    }
    static CWindowManager& windows() { return *CWindowManager::get(); }
    // Both sources are set before the toggle, because the screen builds its right side from them
    // when it opens. Called on an open screen, this would close it.
    void openBody()
    {
        windows().mLootSources[0] = &mBody.getInventory();
        windows().mLootSources[1] = &mBody.getEquipment();
        windows().ToggleLootScreen();
    }
    /// The right entry's index whose slot tag is that slot plus one, or -1.
    static std::int32_t taggedIndex(std::int32_t slot)
    {
        // The right list is null while the screen is closed, so this may be called only after a
        // successful opening.
        const auto& right = *windows().mExchangeRight;
        // Property 31 marks a worn item with its slot plus one, and 0 means that the item is
        // merely carried. Slot 7 is therefore looked for as 8; the added one keeps slot 0 apart
        // from carried items.
        for (std::size_t i = 0; i < right.size(); ++i)
            if (right[i].properties[31] == slot + 1)
                return std::int32_t(i);
        return -1;
    }
    void take(std::int32_t index, std::int32_t count)
    {
        // The assignment replaces any earlier selection with one pair of list index and count, so
        // leftovers from another call cannot be moved along.
        windows().mRightSelection = {{index, count}};
        windows().LootScreenTransfer();
    }

    CCharacter& mPc = add(1, true);
    CCharacter& mBody = add(2);
};

TEST_F(LootScreen, TakingAnEquippedSwordEmptiesItsSlotAndMergesWithTheCarriedOnes)
{
    mBody.getInventory().add(CInvItem(CombatSword, 1));
    mBody.getEquipment()[7] = CInvItem(CombatSword, 1);
    mPc.getInventory().add(CInvItem(CombatSword, 1));
    openBody();
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    // The carried sword and the worn one are two entries, because the slot tag makes them
    // different.
    EXPECT_EQ(windows().mExchangeRight->size(), 2u);
    // The entry is found by its tag and not by a fixed index, so the test does not depend on where
    // worn items are placed in the list.
    take(taggedIndex(7), 1);
    EXPECT_TRUE(mBody.getEquipment()[7].isEmpty());
    ASSERT_EQ(mPc.getInventory().size(), 1u);
    EXPECT_EQ(mPc.getInventory()[0].count, 2);
    // The tag must be gone on arrival. With it the sword would not equal the carried one, and the
    // two would not merge into a stack of 2.
    EXPECT_EQ(mPc.getInventory()[0].properties[31], 0);
    windows().ToggleLootScreen();
    // The body's own carried sword stays. The screen closes first, so the list is back to what the
    // body carries.
    EXPECT_EQ(mBody.getInventory().size(), 1u);
}

TEST_F(LootScreen, ALoadedBowArrivesUnloadedBesideItsArrows)
{
    CInvItem bow(CombatBow, 1);
    bow.setLoadedAmmo(CInvItem(CombatArrow, 4));
    mBody.getEquipment()[6] = bow;
    openBody();
    // One bow is taken, but two entries arrive: the bow at index 0 with no load, and the 4 arrows
    // that were in it. The arrows must not vanish with the load.
    take(taggedIndex(6), 1);
    ASSERT_EQ(mPc.getInventory().size(), 2u);
    EXPECT_EQ(mPc.getInventory()[0].id, std::uint32_t(CombatBow));
    EXPECT_FALSE(mPc.getInventory()[0].hasLoadedAmmo());
    EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatArrow, 1)), 4);
}

TEST_F(LootScreen, ClosingAfterTakingNothingLeavesTheBodyAsItWas)
{
    mBody.getInventory().add(CInvItem(CombatArrow, 7));
    mBody.getEquipment()[3] = CInvItem(CombatArmour, 1);
    // These are copies by value. The right side uses the body's own inventory and shows worn items
    // in it too, so closing has to put the armour back into slot 3 and leave the arrows as they
    // were.
    const ItemList inventory = mBody.getInventory();
    const ItemList equipment = mBody.getEquipment();
    openBody();
    windows().ToggleLootScreen();
    EXPECT_TRUE(mBody.getInventory() == inventory);
    EXPECT_TRUE(mBody.getEquipment() == equipment);
    EXPECT_EQ(windows().mExchangeRight, nullptr);
}

TEST_F(LootScreen, TakingPartOfATaggedStackLeavesTheRestWorn)
{
    mBody.getEquipment()[8] = CInvItem(CombatArrow, 10);
    openBody();
    // Taking 4 of 10 leaves 6 in slot 8, and the rest keeps its tag: the next search by slot finds
    // it again. Taking those 6 empties the slot.
    take(taggedIndex(8), 4);
    EXPECT_EQ(mBody.getEquipment()[8].count, 6);
    EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatArrow, 1)), 4);
    take(taggedIndex(8), 6);
    EXPECT_TRUE(mBody.getEquipment()[8].isEmpty());
}

TEST_F(LootScreen, AMoveThatAddsWeightMustStayUnderTheLimit)
{
    // passes tells whether the whole exchange is expected to go through. Swords come from the body
    // and arrows go to it in one transfer, so the limit is applied to the balance of both.
    struct Case
    {
        std::int32_t armours, swordsTaken, arrowsGiven;
        bool passes;
    };
    // Armour weighs 10, a sword 3, an arrow 0.1, a hundred arrows are
    // carried; the limit is 100.
    for (const Case c : {Case{8, 5, 100, true}, Case{8, 5, 20, false}, Case{11, 1, 50, true}})
    {
        SCOPED_TRACE(std::to_string(c.armours) + " " + std::to_string(c.arrowsGiven));
        // Both lists are rebuilt for each case, since a transfer that passed has changed them.
        mPc.getInventory() = ItemList();
        mPc.getInventory().add(CInvItem(CombatArmour, c.armours));
        mPc.getInventory().add(CInvItem(CombatArrow, 100));
        mBody.getInventory() = ItemList();
        mBody.getInventory().add(CInvItem(CombatSword, 5));
        openBody();
        mLog.clear();
        windows().mRightSelection = {{0, c.swordsTaken}};
        // Index 1 on the left is the arrows, as they were added after the armour.
        windows().mLeftSelection = {{1, c.arrowsGiven}};
        // With 8 armours the character carries 80 + 10 = 90. Taking 15 and giving 10 makes 95,
        // which passes; giving only 2 makes 103, which is refused. With 11 armours it carries 120,
        // and taking 3 while giving 5 makes 118. That is over the limit but lighter than before,
        // so it passes.
        windows().LootScreenTransfer();
        // A refused exchange moves nothing in either direction: the arrows stay with the player as
        // well.
        EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatSword, 1)), c.passes ? c.swordsTaken : 0);
        EXPECT_EQ(mBody.getInventory().getItemCount(CInvItem(CombatArrow, 1)), c.passes ? c.arrowsGiven : 0);
        windows().ToggleLootScreen();
    }
}

TEST_F(LootScreen, AnEmptySourceOpensEmptyAndNoPlayerCharacterRefuses)
{
    // No source has been set, yet the screen opens with a list that exists and is empty. Taking
    // everything from it must do nothing harmful.
    windows().ToggleLootScreen();
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    ASSERT_NE(windows().mExchangeRight, nullptr);
    EXPECT_TRUE(windows().mExchangeRight->empty());
    windows().LootScreenTakeAll();
    windows().ToggleLootScreen();

    // Without a player character there is nobody to receive the items, so the toggle reports an
    // error and the window stays closed.
    mPc.setPC(false);
    mLog.clear();
    openBody();
    EXPECT_FALSE(windows().getWindowState(WindowTable::LootScreen));
    EXPECT_TRUE(mLog.contains("Error: CGC::GetPC - could not find playable character."));
    // The screen did not open, so there is no closing step in this test that could let go of the
    // body; the sources are cleared by hand.
    windows().mLootSources[0] = windows().mLootSources[1] = nullptr;
}

TEST_F(LootScreen, ControlsKeepFullListIndicesUnderAFilter)
{
    mBody.getInventory().add(CInvItem(CombatArmour, 1));
    mBody.getInventory().add(CInvItem(CombatRing, 1));
    mBody.getInventory().add(CInvItem(CombatSword, 1));
    openBody();
    // After this filter only the sword is shown.
    windows().filterClick(1, true);
    const auto field = [](const char* expression)
    { return std::string(Con::evaluateText((std::string("return ") + expression + ";").c_str()).getText()); };
    // The sword is the third item, so its control is number 0 but must carry index 2. With the
    // number of the control as index, a click would take the armour.
    EXPECT_EQ(field("LS_right_item_0.itemIdx"), "2");
    EXPECT_EQ(Sim::lookupObject("LS_right_item_1"), nullptr);
    (void)Con::evaluateText("LS_right_item_0.itemIdx = \"abc\"; apmsExchangeScreenSelectItem(0, 0);");
    // An index field that holds no number selects nothing. It must not be read as entry 0.
    EXPECT_TRUE(windows().mRightSelection.empty());
    (void)Con::evaluateText("apmsStartLootScreenContextMenu(0, 9999); apmsLootScreenAddSchematic(0, 9999);");
    EXPECT_TRUE(mLog.contains("Error: capmsLootScreenAddSchematic - can't find item."));
}

TEST_F(LootScreen, OnlyAnUnknownSchematicOpensTheMenu)
{
    mBody.getInventory().add(CInvItem(CombatRing, 1));
    openBody();
    // The menu's controls do not exist yet, so the first attempt must log this error even though
    // the ring is no schematic.
    const char* tried = "Error: CWindowManager::LootScreenStartContextMenu - couldn't find control profile "
                        "for the list item.";
    // A broken menu is reported before the item is asked what it offers.
    mLog.clear();
    (void)Con::evaluateText("apmsStartLootScreenContextMenu(0, 0);");
    EXPECT_TRUE(mLog.contains(tried));
    // This local reference hides the fixture's function of the same name, so the rest of the test
    // writes windows without parentheses.
    CWindowManager& windows = *CWindowManager::get();
    test::RightclickMenuControls menu;
    (void)Con::evaluateText("apmsStartLootScreenContextMenu(0, 0);");
    EXPECT_FALSE(windows.getWindowState(WindowTable::RightclickMenu)) << "not a schematic";
    // The record is changed while the screen is open. The same call on the same entry now opens
    // the menu, so the flag decides.
    record(CombatRing).isSchematic = 1;
    (void)Con::evaluateText("apmsStartLootScreenContextMenu(0, 0);");
    EXPECT_TRUE(windows.getWindowState(WindowTable::RightclickMenu));
    (void)Con::evaluateText("apmsLootScreenAddSchematic(0, 0);");
    // Adding the schematic does two things: it makes the ring's id known and closes the menu.
    // After that the ring offers nothing more, and the next start leaves the menu shut.
    EXPECT_TRUE(CGC::get()->hasKnownSchematic(CombatRing));
    EXPECT_FALSE(windows.getWindowState(WindowTable::RightclickMenu));
    (void)Con::evaluateText("apmsStartLootScreenContextMenu(0, 0);");
    EXPECT_FALSE(windows.getWindowState(WindowTable::RightclickMenu)) << "a learned schematic";
    // The known schematics belong to the shared game object, so the one learned here is taken out
    // again.
    CGC::get()->removeKnownSchematic(CombatRing);
}

// A registered client unit of a body, without a shape.
class LootUnit : public UnitDouble
{
public:
    // The stored character id is the way back from the unit to its body.
    explicit LootUnit(std::int32_t characterId) { mCharId = characterId; }
    // The base class's own onAdd is passed over and SceneObject's is called directly, which
    // registers the unit without needing a shape.
    bool onAdd() override { return SceneObject::onAdd(); }
};

// Two bodies on the controlled character's tile, each with a registered
// unit, and the screen's body chooser.
class LootBodies : public LootScreen
{
protected:
    LootBodies()
    {
        for (CCharacter* body : {&mFirst, &mSecond})
        {
            body->setHP(0);
            auto* unit = new LootUnit(body->getID());
            EXPECT_TRUE(unit->addToSim());
            // The order matters to the tests: mUnits[0] belongs to mFirst and mUnits[1] to
            // mSecond. The pointers are kept because the destructor deletes the units.
            mUnits.push_back(unit);
            body->setClientUnit(unit);
        }
        mFirst.setName("First");
        mSecond.setName("Second");
        // The body of the fixture has no unit: it lies elsewhere.
        mBody.setHP(1);
        (void)Con::evaluateText("new GuiPopUpMenuCtrl(LS_ComboLootList);");
    }
    ~LootBodies() override
    {
        // The base destructor closes the screen too, but it runs after this one, when the units
        // and the chooser are gone.
        if (windows().getWindowState(WindowTable::LootScreen))
            windows().ToggleLootScreen();
        // The bodies let go of their units before these are deleted, so no character is left
        // pointing at a deleted object.
        for (CCharacter* body : {&mFirst, &mSecond})
            body->setClientUnit(nullptr);
        for (LootUnit* unit : mUnits)
            unit->deleteObject();
        if (SimObject* combo = Sim::lookupObject("LS_ComboLootList"))
            combo->deleteObject();
        // A test may have set these to a list of its own and to a script command. They are reset
        // so that a later opening does not use them.
        windows().mLootList = nullptr;
        windows().mLootCloseCommand = String();
    }
    static GuiPopUpMenuCtrl& combo()
    {
        GuiPopUpMenuCtrl* control = nullptr;
        EXPECT_TRUE(Sim::findObject("LS_ComboLootList", control));
        return *control;
    }

    CCharacter& mFirst = add(3);
    CCharacter& mSecond = add(4);
    std::vector<LootUnit*> mUnits;
};

TEST_F(LootBodies, SwitchingShowsAnotherBodyAndTheChooserNamesThemAll)
{
    mSecond.getInventory().add(CInvItem(CombatSword, 2));
    mSecond.getEquipment()[7] = CInvItem(CombatSword, 1);
    (void)Con::evaluateText(("apmsLootScreenSwitchObject(" + std::to_string(mFirst.getID()) + ");").c_str());
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    // The screen remembers the body by the id of its unit, not by the character id that was passed
    // to the switch.
    EXPECT_EQ(windows().mLootUnitId, mUnits[0]->getId());
    EXPECT_TRUE(windows().mExchangeRight->empty());
    ASSERT_EQ(combo().size(), 2);
    EXPECT_STREQ(combo().getTextById(mFirst.getID()), "First (0.0 lbs)");
    // The weight counts carried and worn items together: 2 carried swords and 1 worn one at 3 lb
    // each make 9.0. The entries are keyed by character id, which is why the text is asked by that
    // id.
    EXPECT_STREQ(combo().getTextById(mSecond.getID()), "Second (9.0 lbs)");
    EXPECT_EQ(combo().getSelected(), mFirst.getID());
    EXPECT_TRUE(combo().isVisible());

    (void)Con::evaluateText(("apmsLootScreenSwitchObject(" + std::to_string(mSecond.getID()) + ");").c_str());
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    EXPECT_EQ(windows().mExchangeRight->size(), 2u) << "the carried swords and the equipped one";
    EXPECT_EQ(combo().getSelected(), mSecond.getID());
    // One call is expected, and only for the body that was left. Its worn items may have changed,
    // so its look has to follow.
    EXPECT_EQ(mUnits[0]->mCalls, CallLog{"updateModel"}) << "leaving a body rebuilds its model";

    // A character that is not there closes the screen and says so.
    mLog.clear();
    (void)Con::evaluateText("apmsLootScreenSwitchObject(987);");
    // An id that leads to no character closes the screen. It does not stay on the second body.
    EXPECT_FALSE(windows().getWindowState(WindowTable::LootScreen));
    EXPECT_TRUE(mLog.contains("Error: CWindowManager::LootScreenSwitchObject - can't get a character."));
    EXPECT_EQ(mSecond.getEquipment()[7].count, 1) << "the closed screen took nothing";

    // Nobody within reach hides the chooser.
    for (CCharacter* body : {&mFirst, &mSecond})
        body->setHP(10);
    // Both bodies have hit points again, so neither can be chosen. The screen still opens on the
    // sources given directly, but the chooser is hidden.
    openBody();
    EXPECT_FALSE(combo().isVisible());
}

TEST_F(LootBodies, TakeAllOnAContainerMovesToTheFirstBodyThatCarriesWeight)
{
    ItemList chest;
    chest.add(CInvItem(CombatRing, 1));
    mSecond.getInventory().add(CInvItem(CombatArrow, 3));
    // The first body was looted last; it is empty now.
    windows().mLootUnitId = mUnits[0]->getId();
    // The list has to be set before the toggle, which then opens the screen on the chest and not
    // on a body.
    windows().mLootList = &chest;
    windows().ToggleLootScreen();
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    windows().mLootCloseCommand = "$LootTestChestClosed = 1;";
    (void)Con::evaluateText("$LootTestChestClosed = 0; apmsLootScreenTakeAll();");
    EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatRing, 1)), 1);
    EXPECT_EQ(chest.size(), 0u);
    EXPECT_STREQ(Con::evaluateText("return $LootTestChestClosed;").getText(), "1")
        << "the chest closed on the way";
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    // Comparing addresses shows that the right side is the second body's own list and not a copy.
    // The first body was looted last but carries no weight, so it is passed over.
    EXPECT_EQ(windows().mExchangeRight, &mSecond.getInventory().mItems);
    EXPECT_EQ(windows().mLootUnitId, mUnits[1]->getId());

    // Emptying the second body too: the first carries nothing, the second
    // is looted again and now shows nothing.
    (void)Con::evaluateText("apmsLootScreenTakeAll();");
    // The second body now carries nothing either. With no better target the screen opens on it
    // again, and the right side is empty.
    EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatArrow, 1)), 3);
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    EXPECT_EQ(windows().mExchangeRight, &mSecond.getInventory().mItems);
    EXPECT_TRUE(windows().mExchangeRight->empty());
}

TEST_F(LootBodies, TakeAllStaysWhenTheLootedBodyIsOutOfReach)
{
    mFirst.getInventory().add(CInvItem(CombatArrow, 3));
    mBody.getInventory().add(CInvItem(CombatRing, 1));
    mBody.setHP(0);
    openBody();
    // No unit is recorded as looted, and the fixture's body has none. There is thus no place to
    // search from, even though the first body carries 3 arrows.
    windows().mLootUnitId = 0;
    windows().LootScreenTakeAll();
    ASSERT_TRUE(windows().getWindowState(WindowTable::LootScreen));
    // The screen stays on the body it was opened for, and the check below shows that the first
    // body's arrows were not touched.
    EXPECT_EQ(windows().mExchangeRight, &mBody.getInventory().mItems);
    EXPECT_EQ(mFirst.getInventory().getItemCount(CInvItem(CombatArrow, 1)), 3);
}
} // namespace loot_screen_test
