// The inventory screen's right-click menu: which entries an item gets and
// what their commands do to the working copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"
#include "qv/screens/invManager.h"

namespace inventory_context_menu_test
{
using namespace test;

// Puts one player character alone in a party, makes it the controlled one and defines the usage
// strings, so that expected entries can be written out as plain text. The screen works on copies
// made when it opens, so a test fills mPc first and then calls open().
class InventoryContextMenu : public CombatGame
{
protected:
    InventoryContextMenu()
    {
        const std::int32_t party = CPartySystem::get()->addParty("ContextMenuParty", 0);
        mPc.setPartyID(party);
        CPartySystem::get()->addMemberToParty(mPc.getID(), party, 0);
        CGC::get()->mControlledCharId = mPc.getID();
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "$inv_usage_string_equip = \"Equip\"; $inv_usage_string_remove = \"Remove\";"
            "$inv_usage_string_reload = \"Reload\"; $inv_usage_string_reload_left = \"Reload left\";"
            "$inv_usage_string_reload_right = \"Reload right\"; $inv_usage_string_drop = \"Drop\";"
            "$inv_usage_string_interact = \"Interact\"; $inv_usage_string_add_schematic = \"Learn\";"
            "$inv_usage_reload_xbow_format = \"<amount> m<metal>\";");
    }
    // Closes the screen only if it is open, because the same toggle would open a closed one. The
    // combat flags belong to CGC and not to the fixture, so they are cleared here.
    ~InventoryContextMenu() override
    {
        if (CWindowManager::get()->getWindowState(1))
            inventory().ToggleInventory();
        CGC::get()->mInCombat = false;
        CGC::get()->mCombatPlacement = false;
    }

    static CInvManager& inventory() { return *CInvManager::get(); }
    void open() { inventory().ToggleInventory(); }
    // Joins label and command with a bar, so one comparison checks text, command and order
    // together. The index is a place in the inventory list when fromInventory is true, otherwise
    // an equipment slot: entries(false, 7) asks about slot 7.
    std::vector<std::string> entries(bool fromInventory, std::int32_t index)
    {
        std::vector<std::string> out;
        for (const auto& entry : inventory().contextMenuEntries(fromInventory, index))
            out.push_back(std::string(entry.text.c_str()) + "|" + entry.command.c_str());
        return out;
    }
    static void run(const std::string& script) { (void)Con::evaluateText(script.c_str()); }
    /// A record of the items file, changed in place for one test.
    static InvItemInfo& record(std::uint32_t id)
    {
        // The const is cast away to write into the database's own record, not a copy. A test that
        // changes a field therefore sets it back at its end.
        return *const_cast<InvItemInfo*>(ItemDatabaseQel::get()->getInfo(std::int32_t(id), false));
    }

    // The initializer runs before the constructor body, which already needs the character's id.
    CCharacter& mPc = add(1, true);
};

TEST_F(InventoryContextMenu, ArmourInCombatShowsEquipButChoosingItOnlyCloses)
{
    mPc.getInventory().add(CInvItem(CombatArmour, 1));
    CGC::get()->mInCombat = true;
    open();
    // The first argument of the drop command is 1 for the inventory and 0 for equipment, the
    // second is the index there.
    EXPECT_EQ(entries(true, 0), (std::vector<std::string>{"Equip|apmsInvContextEquip(0);",
                                                          "Drop|apmsInvContextAskForDrop(1, 0);"}));
    run("apmsInvContextEquip(0);");
    // Both the working copy and the journal are untouched, so the command did not queue anything
    // for later either.
    EXPECT_TRUE(inventory().getWorkingCharacter()->getEquipment()[3].isEmpty());
    EXPECT_TRUE(inventory().getJournal().empty());

    CGC::get()->mInCombat = false;
    // Index 0 still names the armour, as the refused command moved nothing. Outside combat the
    // change reaches the working copy and the real character in one step.
    run("apmsInvContextEquip(0);");
    EXPECT_EQ(inventory().getWorkingCharacter()->getEquipment()[3].id, std::uint32_t(CombatArmour));
    EXPECT_EQ(mPc.getEquipment()[3].id, std::uint32_t(CombatArmour));
}

TEST_F(InventoryContextMenu, AmmunitionOffersAReloadPerEmptyBowHand)
{
    struct Case
    {
        bool left, right;
        std::vector<std::string> reloads;
    };
    // The second argument of the reload command is the equipment slot of the bow, 6 for left and 7
    // for right. With two bows the label names the hand; with a bow in slot 7 alone it is just
    // "Reload".
    const Case cases[] = {
        {true, true, {"Reload left|apmsInvContextReload(0, 6);", "Reload right|apmsInvContextReload(0, 7);"}},
        {false, true, {"Reload|apmsInvContextReload(0, 7);"}},
        {false, false, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.right));
        // Starting from an empty list keeps the arrows at index 0, which the expected commands
        // name.
        mPc.getInventory() = ItemList();
        mPc.getInventory().add(CInvItem(CombatArrow, 5));
        mPc.getEquipment()[6] = c.left ? CInvItem(CombatBow, 1) : CInvItem();
        mPc.getEquipment()[7] = c.right ? CInvItem(CombatBow, 1) : CInvItem();
        open();
        std::vector<std::string> expected = c.reloads;
        expected.push_back("Drop|apmsInvContextAskForDrop(1, 0);");
        EXPECT_EQ(entries(true, 0), expected);
        // Closes the screen, so that open() in the next round opens it again and copies the new
        // equipment.
        inventory().ToggleInventory();
    }
}

TEST_F(InventoryContextMenu, CrossbowOptionsAreSortedByKindThenMetal)
{
    record(CombatCrossbow).magazineCapacity = 2;
    mPc.getInventory() = ItemList();
    // Each stack holds 4 + metal items, so the amount in a label tells which stack it came from:
    // 7, 5, 4 and 6 at indices 0 to 3.
    for (const auto& [id, metal] : std::vector<std::pair<CombatItem, std::int32_t>>{
             {CombatArrow, 3}, {CombatArrow, 1}, {CombatSword, 0}, {CombatArrow, 2}})
    {
        CInvItem item(id, 4 + metal);
        item.properties[CInvItem::PropMetal] = metal;
        // Appending to mItems directly keeps one entry per stack in the order written, which the
        // indices in the commands rely on.
        mPc.getInventory().mItems.push_back(item);
    }
    mPc.getEquipment()[7] = CInvItem(CombatCrossbow, 1);
    open();
    const std::vector<std::string> got = entries(false, 7);
    // The arrows come out by metal 1, 2, 3, which is amounts 5, 6, 7 from indices 1, 3, 0. The
    // sword at index 2 gets no entry, and the metal placeholder adds nothing after the "m".
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Remove|apmsInvContextRemove(7);", "5 m|apmsInvContextReloadXbow(7, 0, 1);",
                       "6 m|apmsInvContextReloadXbow(7, 0, 3);", "7 m|apmsInvContextReloadXbow(7, 0, 0);",
                       "Drop|apmsInvContextAskForDrop(0, 7);"}));
    (void)Con::evaluateText("$inv_usage_reload_xbow_format = \"changed\";");
    EXPECT_EQ(entries(false, 7)[1], "5 m|apmsInvContextReloadXbow(7, 0, 1);") << "the template is read once";
    record(CombatCrossbow).magazineCapacity = 0;
}

TEST_F(InventoryContextMenu, TheInteractEntryRunsTheItemsScriptAsItStands)
{
    // After the C++ escapes the script still holds its own: \" around hi and a doubled backslash.
    // One evaluation must yield said "hi" c:\x, so escaping the text once more or stripping it on
    // the way into the command would show.
    const char* script = "$ctxInteractRan = \"said \\\"hi\\\" c:\\\\x\";";
    std::strcpy(record(CombatRing).secondText, script);
    mPc.getInventory().add(CInvItem(CombatRing, 1));
    open();
    const auto list = inventory().contextMenuEntries(true, 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(std::string(list.back().text.c_str()), "Interact");
    run(list.back().command.c_str());
    EXPECT_EQ(std::string(Con::evaluateText("return $ctxInteractRan;").getText()), "said \"hi\" c:\\x");

    for (const bool placement : {false, true})
    {
        CGC::get()->mInCombat = true;
        CGC::get()->mCombatPlacement = placement;
        const auto inCombat = inventory().contextMenuEntries(true, 0);
        // The empty() test comes first because back() needs at least one entry.
        EXPECT_TRUE(inCombat.empty() || std::string(inCombat.back().text.c_str()) != "Interact") << placement;
    }
    record(CombatRing).secondText[0] = 0;
}

TEST_F(InventoryContextMenu, ALearnedSchematicLosesItsEntryAndBadIndicesOpenNothing)
{
    record(CombatRing).isSchematic = 1;
    mPc.getInventory().add(CInvItem(CombatRing, 1));
    open();
    EXPECT_EQ(entries(true, 0).back(), "Learn|apmsInvAddSchematic(1, 0);");
    run("apmsInvAddSchematic(1, 0);");
    EXPECT_TRUE(CGC::get()->hasKnownSchematic(CombatRing));
    // With the schematic known, the last entry is the drop again.
    EXPECT_EQ(entries(true, 0).back(), "Drop|apmsInvContextAskForDrop(1, 0);");
    // The known schematic is kept by CGC and the flag by the item record, so both are undone by
    // hand.
    CGC::get()->removeKnownSchematic(CombatRing);
    record(CombatRing).isSchematic = 0;

    // The inventory holds one ring, so index 1 is the first one past its end.
    for (const auto& [fromInventory, index] :
         std::vector<std::pair<bool, std::int32_t>>{{true, -5}, {true, 1}, {false, 10}, {false, -1}})
        EXPECT_TRUE(entries(fromInventory, index).empty()) << index;
    run("apmsStartInvContextMenu(1, -5);");
    EXPECT_FALSE(CWindowManager::get()->getWindowState(7));
}

TEST_F(InventoryContextMenu, DroppingAStackOfOneTakesItAwayAndQueuesTheDrop)
{
    mPc.getInventory().add(CInvItem(CombatSword, 1));
    CGC::get()->mInCombat = true;
    open();
    // Calls the drop itself, not the AskForDrop command that the menu entry carries. In combat the
    // working inventory loses the sword at once, while the real one keeps it and the journal holds
    // the action.
    run("apmsInvContextDrop(1, 0);");
    EXPECT_EQ(inventory().getWorkingInventory().getItemCount(CInvItem(CombatSword, 1)), 0);
    ASSERT_EQ(inventory().getJournal().size(), 1u);
    EXPECT_EQ(inventory().getJournal()[0].type, INV_ACTION_DROP);
    EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatSword, 1)), 1) << "waits for Apply in combat";
}
} // namespace inventory_context_menu_test
