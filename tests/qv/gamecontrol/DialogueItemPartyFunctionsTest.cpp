// The dialogue commands on items and on the player's party.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatDoubles.h"
#include "../combat/combatKitGame.h"
#include "console/runtime/consoleEval.h"
#include "qv/partySystem.h"

namespace dialogue_item_party_functions_test
{
using namespace test;

// Checks the dialogue commands that give, take and count items and that manage the player's party,
// by running them as console text and reading the inventories, equipment slots, command queues and
// log. The scripts use bare item ids where the C++ side uses constants: 300 is KitSword, 303
// KitArrow, 309 KitArmour and 316 KitDagger. Where a command names no character, it acts on the
// one made with add(1, true). Tests on a party first register it through pcParty, then both create
// a character with the party's id and add it as a member.
class DialogueItemPartyFunctions : public CombatKitGame
{
protected:
    // Console functions and variables are global and could reach later tests. An empty
    // ReplacePcPartyMember takes the place of the recording one, and the $partyTest variables are
    // removed.
    ~DialogueItemPartyFunctions() override
    {
        Con::evaluateText("function ReplacePcPartyMember(%id) {}");
        Con::evaluateText("deleteVariables(\"$partyTest::*\");");
    }

    // The text is wrapped as "return ...;", so it must be a single expression without its own
    // semicolon. A variable name works as well as a call.
    static std::int32_t evalInt(const std::string& text)
    {
        return static_cast<std::int32_t>(Con::evaluateText(("return " + text + ";").c_str()).getInt());
    }
    static std::string evalText(const std::string& text)
    {
        return Con::evaluateText(("return " + text + ";").c_str()).getText();
    }
    // The commands look for the player's party under this exact name. The last test shows what
    // they answer when it is not registered.
    std::int32_t pcParty() { return CPartySystem::get()->addParty("PC_party", 0); }

    WindowsDouble mWindows;
};

// Five daggers are taken from a stack of 3 and three slots with 1 each. The stack gives 3, slots 6
// and 7 give one each, and slot 8 keeps its dagger because 3 + 1 + 1 already makes 5.
TEST_F(DialogueItemPartyFunctions, RemovingMoreThanAStackEmptiesMatchingSlots)
{
    CCharacter& pc = add(1, true);
    pc.getInventory().addInvItem(CInvItem(KitDagger, 3));
    pc.getEquipment()[6] = CInvItem(KitDagger, 1);
    pc.getEquipment()[7] = CInvItem(KitDagger, 1);
    pc.getEquipment()[8] = CInvItem(KitDagger, 1);
    Con::evaluateText("dlgRemoveItem(316, 5);");
    // Zero here although slot 8 still holds a dagger: this count leaves out equipment.
    EXPECT_EQ(pc.getItemCount(KitDagger), 0);
    EXPECT_TRUE(pc.getEquipment()[6].isEmpty());
    EXPECT_TRUE(pc.getEquipment()[7].isEmpty());
    EXPECT_EQ(pc.getEquipment()[8].id, std::uint32_t(KitDagger));
    pc.getInventory().addInvItem(CInvItem(KitArrow, 10));
    Con::evaluateText("dlgRemoveItem(303, 2);");
    EXPECT_EQ(pc.getItemCount(KitArrow), 8);
}

// An invalid property index warns and drops the filter, but the command still runs. A script with
// a wrong index thus acts on all items of that id.
TEST_F(DialogueItemPartyFunctions, APropertyFilterNeedsAValidIndex)
{
    CCharacter& pc = add(1, true);
    CInvItem marked(KitArrow, 4);
    marked.properties[0] = 2;
    pc.getInventory().addInvItem(CInvItem(KitArrow, 6));
    pc.getInventory().addInvItem(marked);
    // The last two arguments are a property index and the value it must have. Only the marked
    // stack of 4 matches, against 10 arrows in all.
    EXPECT_EQ(evalInt("dlgGetItemsCount(303, 1, 0, 2)"), 4);
    EXPECT_EQ(evalInt("dlgGetItemsCount(303)"), 10);
    // Index 40 is out of range, so one arrow goes without a filter and the total falls from 10 to
    // 9.
    Con::evaluateText("dlgRemoveItem(303, 1, 0, 1, 40, 2);");
    EXPECT_TRUE(mLog.contains("Warning: cdlgRemoveItem - invalid property idx 40."));
    // Unfiltered, the first stack gives the item.
    EXPECT_EQ(evalInt("dlgGetItemsCount(303, 1, -1, 0)"), 9);
    EXPECT_TRUE(mLog.contains("Warning: cdlgGetItemsCount - invalid property idx -1."));
    // Read afresh after the unfiltered removal, so the next check does not depend on which stack
    // gave that arrow. The filtered removal must then lower both this number and the total by one.
    const std::int32_t marks = evalInt("dlgGetItemsCount(303, 1, 0, 2)");
    Con::evaluateText("dlgRemoveItem(303, 1, 0, 1, 0, 2);");
    EXPECT_EQ(evalInt("dlgGetItemsCount(303, 1, 0, 2)"), marks - 1);
    EXPECT_EQ(evalInt("dlgGetItemsCount(303)"), 8);
}

// A failing call warns without stopping the calls after it on the line. Of the four gifts, only
// the two daggers reach the player character.
TEST_F(DialogueItemPartyFunctions, GivingAndAskingAboutItems)
{
    CCharacter& pc = add(1, true);
    Con::evaluateText("dlgAddItem(10500); dlgAddItem(0); dlgAddItem(316, 2); dlgAddItem(316, 1, 9);");
    EXPECT_TRUE(mLog.contains("Warning: cdlgAddItem item with ID: 10500 is not exist."));
    EXPECT_TRUE(mLog.contains("Warning: cdlgAddItem - character 9 not found."));
    EXPECT_EQ(pc.getItemCount(KitDagger), 2);
    // Worn armour counts as equipped and owned but not as an inventory item, so the three
    // questions have to be kept apart.
    pc.getEquipment()[3] = CInvItem(KitArmour, 1);
    EXPECT_TRUE(Con::evaluateText("return dlgIsEquippedItem(309);").getBool());
    EXPECT_FALSE(Con::evaluateText("return dlgIsNude();").getBool());
    EXPECT_TRUE(Con::evaluateText("return dlgOwnsItem(309);").getBool());
    EXPECT_FALSE(Con::evaluateText("return dlgIsInventoryItem(309);").getBool());
    // Slot numbers beyond either end, 10 and -1, are tried.
    Con::evaluateText("dlgUnequipSlot(10); dlgUnequipSlot(-1);");
    EXPECT_TRUE(mLog.contains("Warning: cdlgUnequipSlot - invalid slot 10."));
}

// The list is registered as "DlgGift" and requested as "dlggift", so the lookup ignores case. An
// unknown list only leaves a warning.
TEST_F(DialogueItemPartyFunctions, AnItemListIsGivenWithItsProperties)
{
    CCharacter& pc = add(1, true);
    ItemList gift;
    gift.setName(String("DlgGift"));
    // The property set here has to survive the giving, so the count further down is taken with the
    // whole item and not with its id alone.
    CInvItem sharp(KitDagger, 2);
    sharp.properties[CInvItem::PropMasterwork] = 1;
    gift.add(sharp);
    // An unknown item inside the list is skipped with the warning of dlgAddItem, and the daggers
    // in the same list still arrive.
    gift.add(CInvItem(10500, 1));
    CGC::get()->mItemlistDatabase.addList(gift);
    Con::evaluateText("dlgAddItemlist(\"dlggift\"); dlgAddItemlist(\"DlgNoSuchList\");");
    EXPECT_EQ(pc.getInventory().getItemCount(sharp), 2);
    EXPECT_TRUE(mLog.contains("Warning: cdlgAddItemlist - itemlist not found: DlgNoSuchList"));
    EXPECT_TRUE(mLog.contains("Warning: cdlgAddItem item with ID: 10500 is not exist."));
}

// Clearing resets five upgrade properties and keeps the metal and the sharpen bonus. It reaches
// equipped items and the global stash alike.
TEST_F(DialogueItemPartyFunctions, CraftingIsClearedAcrossThePartyAndTheStash)
{
    const std::int32_t party = pcParty();
    CCharacter& pc = add(1, true, party);
    CPartySystem::get()->addMemberToParty(1, party, 0);
    CInvItem upgraded(KitSword, 1);
    // All seven properties start at 3, a value other than zero, so both a reset and an untouched
    // property can be told from the result.
    for (const std::uint32_t property :
         {CInvItem::PropMetal, CInvItem::PropMasterwork, CInvItem::PropHardened, CInvItem::PropThirdUpgrade,
          CInvItem::PropEdge, CInvItem::PropReinforced, CInvItem::PropSharpenBonus})
        upgraded.properties[property] = 3;
    pc.getEquipment()[6] = upgraded;
    CGC::get()->mGlobalStash.add(upgraded);
    Con::evaluateText("clearPartyOwnedItemCrafting(300);");
    for (const CInvItem* item : {&pc.getEquipment()[6], &CGC::get()->mGlobalStash[0]})
    {
        EXPECT_EQ(item->properties[CInvItem::PropMetal], 3);
        EXPECT_EQ(item->properties[CInvItem::PropSharpenBonus], 3);
        for (const std::uint32_t property :
             {CInvItem::PropMasterwork, CInvItem::PropHardened, CInvItem::PropThirdUpgrade,
              CInvItem::PropEdge, CInvItem::PropReinforced})
            EXPECT_EQ(item->properties[property], 0) << property;
    }
}

// The victim's id comes first and the robber's second. The flags after them decide whether
// equipment is taken along with the inventory.
TEST_F(DialogueItemPartyFunctions, RobbingMovesTheVictimsItems)
{
    CCharacter& robber = add(1, true);
    CCharacter& victim = add(6);
    victim.getInventory().addInvItem(CInvItem(KitArrow, 5));
    victim.getEquipment()[3] = CInvItem(KitArmour, 1);
    victim.getEquipment()[6] = CInvItem(KitSword, 1);
    // With the third argument false only the inventory moves: 5 arrows change hands and the armour
    // stays on.
    Con::evaluateText("dlgRobCharacter(6, 1, false);");
    EXPECT_EQ(robber.getItemCount(KitArrow), 5);
    EXPECT_EQ(victim.getInventory().size(), 0u);
    EXPECT_FALSE(Con::evaluateText("return dlgIsNude(6);").getBool());
    // The inventory is already empty, so this call shows the equipment alone: armour and sword
    // both end up in the robber's inventory.
    Con::evaluateText("dlgRobCharacter(6, 1, true, true);");
    EXPECT_TRUE(Con::evaluateText("return dlgIsNude(6);").getBool());
    EXPECT_EQ(robber.getItemCount(KitArmour), 1);
    EXPECT_EQ(robber.getItemCount(KitSword), 1);
    // Robbing oneself keeps everything.
    Con::evaluateText("dlgRobCharacter(1, 1, true, true, true);");
    EXPECT_EQ(robber.getItemCount(KitArrow), 5);
    EXPECT_TRUE(mLog.contains("Warning: dlgRobCharacter() - victim and bandit are the same character."));
}

// Equipping is put in the character's command queue here and not carried out at once. The item
// must be found first, so id 999 warns and queues nothing, which leaves two commands.
TEST_F(DialogueItemPartyFunctions, WithoutAClientUnitEquippingIsQueued)
{
    CCharacter& pc = add(1, true);
    pc.getInventory().addInvItem(CInvItem(KitDagger, 1));
    Con::evaluateText("dlgEquipItem(316); dlgUnequipItem(316); dlgEquipItem(999);");
    ASSERT_EQ(pc.getCmdCount(), 2u);
    EXPECT_EQ(pc.getCmd(0).getCode(), unitCmd::CodeEquipItem);
    EXPECT_EQ(pc.getCmd(0).getCategory(), unitCmd::CategoryEquipment);
    EXPECT_EQ(pc.getCmd(0).getParam(5), 0);
    // Unequipping is queued although the dagger is not worn yet, since the equip command before it
    // has not run. The command carries the item's id, 316, in parameter 20.
    EXPECT_EQ(pc.getCmd(1).getCode(), unitCmd::CodeUnequipItem);
    EXPECT_EQ(pc.getCmd(1).getParam(20), 316);
    EXPECT_TRUE(mLog.contains("Warning: cdlgEquipItem - item with id:999 not found"));
}

// Loaded ammunition is kept in the bow's own properties, from PropAmmoCount to
// PropAmmoSharpenBonus. Unloading zeroes that whole range and puts the 3 arrows in the inventory.
TEST_F(DialogueItemPartyFunctions, UnloadingABowGivesBackItsArrows)
{
    CCharacter& archer = add(3);
    CInvItem bow(KitBow, 1);
    // The arrows must be loaded before the bow is assigned to the slot, because the slot holds a
    // copy and would not see a later change to this variable.
    bow.setLoadedAmmo(CInvItem(KitArrow, 3));
    archer.getEquipment()[6] = bow;
    archer.setActiveWeaponSlot(6);
    Con::evaluateText("dlgUnloadWeapon(3);");
    for (std::uint32_t property = CInvItem::PropAmmoCount; property <= CInvItem::PropAmmoSharpenBonus;
         ++property)
        EXPECT_EQ(archer.getEquipment()[6].properties[property], 0) << property;
    EXPECT_EQ(archer.getItemCount(KitArrow), 3);
}

// Without a client unit the command gives up with a warning before changing anything, so the party
// still lists both ids.
TEST_F(DialogueItemPartyFunctions, LeavingNeedsTheClientUnit)
{
    const std::int32_t party = pcParty();
    add(1, true, party);
    add(4, false, party);
    for (std::int32_t id : {1, 4})
        CPartySystem::get()->addMemberToParty(id, party, 0);
    Con::evaluateText("dlgLeavePcParty(4);");
    EXPECT_TRUE(mLog.contains("Warning: cdlgLeavePcParty - can't find client unit for char 4."));
    EXPECT_EQ(evalText("getPcPartyCharIDs()"), "1 4");
}

// The ids come back as one string separated by spaces, in the order in which the members were
// added. Character 5 is not a member, and asking about it is simply answered with false.
TEST_F(DialogueItemPartyFunctions, PartyMembersInOrder)
{
    const std::int32_t party = pcParty();
    for (std::int32_t id : {1, 4, 7})
    {
        add(id, id == 1, party);
        CPartySystem::get()->addMemberToParty(id, party, 0);
    }
    EXPECT_EQ(evalText("getPcPartyCharIDs()"), "1 4 7");
    EXPECT_EQ(evalInt("dlgGetPcPartySize()"), 3);
    EXPECT_TRUE(Con::evaluateText("return IsInParty(4);").getBool());
    EXPECT_FALSE(Con::evaluateText("return IsInParty(5);").getBool());
}

// Confirming adds character 4 to the party, records its id and hands its 3 arrows to the player
// character. The second call must change none of this, or the id would appear twice.
TEST_F(DialogueItemPartyFunctions, JoiningTwiceListsTheIdOnce)
{
    const std::int32_t party = pcParty();
    CCharacter& pc = add(1, true, party);
    CPartySystem::get()->addMemberToParty(1, party, 0);
    // Created without a party, so its membership can only come from the confirm call.
    CCharacter& joiner = add(4);
    joiner.getInventory().addInvItem(CInvItem(KitArrow, 3));
    Con::evaluateText("confirmJoinPcParty(4); confirmJoinPcParty(4);");
    EXPECT_EQ(CGC::get()->mJoinedCharacterIds, std::vector<std::int32_t>{4});
    EXPECT_EQ(evalText("getPcPartyCharIDs()"), "1 4");
    EXPECT_EQ(pc.getInventory().getItemCount(CInvItem(KitArrow, 1)), 3);
    EXPECT_EQ(joiner.getInventory().size(), 0u);
    // The player character joining its own party keeps its items.
    Con::evaluateText("confirmJoinPcParty(1);");
    EXPECT_EQ(pc.getInventory().getItemCount(CInvItem(KitArrow, 1)), 3);
}

// When the party is full, the join is passed to ReplacePcPartyMember with the newcomer's id, and
// nobody is added.
TEST_F(DialogueItemPartyFunctions, AFullPartyAsksTheScriptsToReplaceAMember)
{
    Con::evaluateText("function ReplacePcPartyMember(%id) { $partyTest::replace = %id; }");
    const std::int32_t party = pcParty();
    add(1, true, party);
    add(2, false, party);
    for (std::int32_t id : {1, 2})
        CPartySystem::get()->addMemberToParty(id, party, 0);
    add(5);
    // Without "getMaxAllies" the player character leads at most two.
    Con::evaluateText("dlgJoinPcParty(5); dlgJoinPcParty(2);");
    // The call for 2, who is already a member, comes second and must not reach the script
    // function, otherwise the recorded id would be 2 and not 5.
    EXPECT_EQ(evalInt("$partyTest::replace"), 5);
    EXPECT_TRUE(CGC::get()->mJoinedCharacterIds.empty());
    EXPECT_TRUE(Con::evaluateText("return dlgIsPcPartyFull();").getBool());
}

// With no party registered the size falls back to 1 and the party counts as full, while the list
// of ids is empty. Scripts that test for room before a join therefore see none.
TEST_F(DialogueItemPartyFunctions, WithoutThePartyTheSizeIsOneAndFull)
{
    EXPECT_EQ(evalInt("dlgGetPcPartySize()"), 1);
    EXPECT_TRUE(Con::evaluateText("return dlgIsPcPartyFull();").getBool());
    EXPECT_EQ(evalText("getPcPartyCharIDs()"), "");
    EXPECT_TRUE(mLog.contains("Warning: cdlgGetPcPartySize - PC party not found."));
}
} // namespace dialogue_item_party_functions_test
