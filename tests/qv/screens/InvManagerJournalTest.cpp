/*
 * Exercises the journal of CInvManager, where edits made in combat are recorded against working
 * copies of a character, then priced and applied to the real one together. beginWorkingCopy makes
 * the copies and endWorkingCopy ends their use. The helpers record an action first and then make
 * the same change on the working character, so journal and copies stay in step. The tests check
 * how related entries fold or cancel, what the journal costs, when applying is refused, and that
 * applying brings the real character to the state of the copies. Outside combat and during
 * placement an action runs at once instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "qv/screens/invManager.h"

namespace inv_journal_test
{
using namespace test;

// The screen's creators, as the context menu and drag and drop make them:
// a snapshot of the working state, the action, then the same change on the
// working copies.
class InvJournal : public CombatGame
{
protected:
    InvJournal()
    {
        mPc.setAP(10);
        ItemList& inventory = mPc.getInventory();
        for (const std::uint32_t id :
             {CombatSword, CombatAxe, CombatArmour, CombatRing, CombatArrow, CombatShield})
            inventory.add(CInvItem(id, id == CombatArrow ? 20 : 1));
        mManager = CInvManager::get();
        // Lets the sword go into the spare hand slots 8 and 9, which the swap cases and the random
        // edits use.
        mItems[CombatSword].allowsSpareSlots = true;
        // Without combat the actions would run at once and the journal would stay empty.
        CGC::get()->mInCombat = true;
    }
    // The manager is a singleton, so a working copy left open by a test that stopped early would
    // carry over into the next one.
    ~InvJournal() override { mManager->endWorkingCopy(); }

    void open() { ASSERT_TRUE(mManager->beginWorkingCopy({&mPc}, 0)); }
    CCharacter& working() { return *mManager->getWorkingCharacter(); }
    // Gives the first entry with this id, or -1. Two swords that differ only in their properties
    // cannot be told apart this way.
    std::int32_t inventoryIndex(std::uint32_t id)
    {
        const ItemList& list = mManager->getWorkingInventory();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return std::int32_t(i);
        return -1;
    }
    // Source and target use one number for two kinds of place: an inventory index as it is, an
    // equipment slot as its complement, so slot 6 becomes ~6 = -7. The snapshot is taken from the
    // working character here, so this has to run before the change is made on the copies.
    InvAction make(std::int32_t type, const CInvItem& item, std::int32_t source, std::int32_t target)
    {
        InvAction action;
        action.type = type;
        action.item = item;
        action.source = source;
        action.target = target;
        mManager->fillSnapshot(action.snapshot, working());
        return action;
    }

public:
    // Public, like the helpers after it, because the step lambdas call them through an InvJournal
    // reference, which gives a derived test class no access to protected members.
    void equip(std::uint32_t id, std::int32_t slot)
    {
        const std::int32_t index = inventoryIndex(id);
        ASSERT_GE(index, 0);
        // Copied by value, since equipping changes the working inventory this entry is read from.
        const CInvItem item = mManager->getWorkingInventory()[std::size_t(index)];
        mManager->addAction(make(INV_ACTION_EQUIP, item, index, ~slot));
        working().equipItem(item, slot, true);
    }
    void remove(std::int32_t slot)
    {
        // Copied before the slot is cleared below; the journal entry needs the item as it was.
        const CInvItem item = working().getEquipment()[std::size_t(slot)];
        mManager->addAction(make(INV_ACTION_REMOVE, item, ~slot, InvAction::None));
        working().unequipItemSlot(slot);
    }
    // The entry names the item in slot a, but the change works both ways: whatever b holds, even
    // nothing, ends up in a.
    void swap(std::int32_t a, std::int32_t b)
    {
        const CInvItem item = working().getEquipment()[std::size_t(a)];
        mManager->addAction(make(INV_ACTION_SWAP, item, ~a, ~b));
        std::swap(working().getEquipment()[std::size_t(a)], working().getEquipment()[std::size_t(b)]);
    }
    void drop(std::int32_t index)
    {
        CInvItem item = mManager->getWorkingInventory()[std::size_t(index)];
        // Drops a single piece, so a stack of 20 arrows keeps 19.
        item.count = 1;
        mManager->addAction(make(INV_ACTION_DROP, item, index, InvAction::None));
        working().removeInvItem(item);
    }

    // Reduces the journal to its action types, which lets a test compare the order and number of
    // entries in one step.
    std::vector<std::int32_t> types() const
    {
        std::vector<std::int32_t> out;
        for (const InvAction& action : mManager->getJournal())
            out.push_back(action.type);
        return out;
    }

protected:
    CCharacter& mPc = add(1, true, 0);
    CInvManager* mManager = nullptr;
};

TEST_F(InvJournal, FoldsCancelsAndDiscardsByTheEarlierEntry)
{
    // equipped is placed on the real character before the copies are made, steps edits the copies,
    // and journal and cost are what must be left. The steps are plain function pointers, so the
    // lambdas capture nothing and receive the fixture as an argument.
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::int32_t>> equipped;
        void (*steps)(InvJournal&);
        std::vector<std::int32_t> journal;
        std::int32_t cost;
    };
    // An edit that undoes an earlier one leaves neither an entry nor a cost. A two-hander pushes
    // out what both hands hold, so two removals come before the equip and the total is 1 + 2 + 2 =
    // 5.
    const Case cases[] = {
        {"equip then remove",
         {},
         [](InvJournal& t)
         {
             t.equip(CombatSword, 6);
             t.remove(6);
         },
         {},
         0},
        {"remove then equip back",
         {{CombatSword, 6}},
         [](InvJournal& t)
         {
             t.remove(6);
             t.equip(CombatSword, 6);
         },
         {},
         0},
        {"remove then equip elsewhere",
         {{CombatSword, 6}},
         [](InvJournal& t)
         {
             // The sword only changes hands, so the removal and the equip fold into one swap with
             // a cost of 1.
             t.remove(6);
             t.equip(CombatSword, 7);
         },
         {INV_ACTION_SWAP},
         1},
        {"two-hander over two one-handers",
         {{CombatSword, 6}, {CombatShield, 7}},
         [](InvJournal& t) { t.equip(CombatAxe, 6); },
         {INV_ACTION_REMOVE, INV_ACTION_REMOVE, INV_ACTION_EQUIP},
         1 + 2 + 2},
        {"swap into a spare hand",
         {{CombatSword, 6}},
         [](InvJournal& t) { t.swap(6, 8); },
         {INV_ACTION_SWAP},
         0},
        {"armour", {}, [](InvJournal& t) { t.equip(CombatArmour, 3); }, {INV_ACTION_EQUIP}, 2},
        {"one-hander and ring",
         {},
         [](InvJournal& t)
         {
             // The two items go to different slots, so neither entry affects the other and their
             // costs add up to 2.
             t.equip(CombatSword, 6);
             t.equip(CombatRing, 4);
         },
         {INV_ACTION_EQUIP, INV_ACTION_EQUIP},
         2},
        {"swap back and forth",
         {{CombatSword, 6}},
         [](InvJournal& t)
         {
             // The second swap names the same two slots in reverse order and must still be
             // recognised as undoing the first.
             t.swap(6, 7);
             t.swap(7, 6);
         },
         {},
         0},
        {"equip then drop",
         {},
         [](InvJournal& t)
         {
             // The one ring is already worn, so index 0 is some other item and the two entries
             // stay separate.
             t.equip(CombatRing, 4);
             t.drop(0);
         },
         {INV_ACTION_EQUIP, INV_ACTION_DROP},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the case before left equipped, so that only this case's own items are in the
        // slots.
        for (std::size_t slot = 0; slot < 10; ++slot)
            mPc.getEquipment()[slot] = CInvItem();
        for (const auto& [id, slot] : c.equipped)
        {
            mPc.getEquipment()[std::size_t(slot)] = CInvItem(id, 1);
            // The item moves out of the pack; otherwise the character would own it twice.
            mPc.getInventory().removeInvItem(CInvItem(id, 1));
        }
        open();
        c.steps(*this);
        EXPECT_EQ(types(), c.journal);
        EXPECT_EQ(mManager->getJournalCost(), c.cost);
        // The journal is dropped without being applied, so the real character has lost only the
        // items moved into its slots. The pack is then rebuilt for the next case.
        mManager->endWorkingCopy();
        mPc.getInventory() = ItemList();
        for (const std::uint32_t id :
             {CombatSword, CombatAxe, CombatArmour, CombatRing, CombatArrow, CombatShield})
            mPc.getInventory().add(CInvItem(id, id == CombatArrow ? 20 : 1));
    }
}

// Both pending equips change places with the swap, the spare hands too.
TEST_F(InvJournal, ASwapOfTwoPendingEquipsRetargetsBoth)
{
    for (const std::int32_t spare : {7, 8, 9})
    {
        SCOPED_TRACE(spare);
        mPc.getEquipment() = ItemList();
        // Assigning an empty list removes the ten equipment slots as well, so they are created
        // again before any is indexed.
        mPc.getEquipment().resize(10);
        mPc.getInventory() = ItemList();
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        // Makes the second sword differ from the first, so that sameItem can tell which of them
        // ended in which slot.
        mPc.getInventory().mItems.back().properties[16] = 1;
        open();
        // Both are copied before the first equip, which shortens the working inventory.
        const CInvItem first = mManager->getWorkingInventory()[0];
        const CInvItem second = mManager->getWorkingInventory()[1];
        mManager->addAction(make(INV_ACTION_EQUIP, first, 0, ~6));
        working().equipItem(first, 6, true);
        // The source is 0 and not 1: the first sword has left the working inventory, so the second
        // has moved up.
        mManager->addAction(make(INV_ACTION_EQUIP, second, 0, ~spare));
        working().equipItem(second, spare, true);
        ASSERT_TRUE(working().getEquipment()[std::size_t(spare)].sameItem(second));
        swap(6, spare);
        // Slot 6 was meant for the first sword and the spare hand for the second. After the swap
        // the real character must hold them the other way round.
        mManager->applyJournal();
        EXPECT_TRUE(mPc.getEquipment()[6].sameItem(second));
        EXPECT_TRUE(mPc.getEquipment()[std::size_t(spare)].sameItem(first));
        mManager->endWorkingCopy();
    }
}

// Reload entries name the weapon's slot as plain 6, while the unload entry gives it as ~6. Both
// mean the same crossbow, so the unload must find and cancel the pending reload.
TEST_F(InvJournal, ReloadsFoldOrCancelOnTheSameWeapon)
{
    mPc.getEquipment()[6] = CInvItem(CombatHeavyCrossbow, 1);
    open();
    const CInvItem crossbow = working().getEquipment()[6];
    const std::int32_t arrows = inventoryIndex(CombatArrow);

    mManager->addAction(make(INV_ACTION_RELOAD, crossbow, arrows, 6));
    // Changed between the two reloads so that their snapshots would differ: 10 in the kept entry
    // shows it is the first one, since the second would hold 3.
    working().setAP(3);
    mManager->addAction(make(INV_ACTION_RELOAD, crossbow, arrows, 6));
    ASSERT_EQ(types(), std::vector<std::int32_t>{INV_ACTION_RELOAD});
    EXPECT_EQ(mManager->getJournal()[0].snapshot.actionPoints, 10) << "the first snapshot is kept";
    // The cost of one reload: the repeated entry must not be charged twice.
    EXPECT_EQ(mManager->getJournalCost(), 3) << "the weapon's own reload cost";

    mManager->addAction(make(INV_ACTION_UNLOAD, crossbow, ~6, InvAction::None));
    EXPECT_TRUE(mManager->getJournal().empty());
}

// The axe and the armour cost 2 each, 4 together. With 3 points nothing at all is applied and both
// entries stay in the journal.
TEST_F(InvJournal, ApplyPaysOrRefusesAndTakingBackRestoresTheCopies)
{
    open();
    equip(CombatAxe, 6);
    equip(CombatArmour, 3);
    ASSERT_EQ(mManager->getJournalCost(), 4);

    // Set on the real character after the copies were made: the refusal depends on its points and
    // not on the 10 the copy started with.
    mPc.setAP(3);
    mManager->applyJournal();
    EXPECT_EQ(mManager->getJournal().size(), 2u) << "too few points: refused without a word";
    EXPECT_TRUE(mPc.getEquipment()[6].isEmpty());

    // Taking back the armour has to undo it on the copies too: the slot is empty again and the
    // item returns to the working inventory. Indexes outside the journal, such as -1 and 99,
    // change nothing.
    mManager->removeAction(1);
    EXPECT_EQ(types(), std::vector<std::int32_t>{INV_ACTION_EQUIP});
    EXPECT_TRUE(working().getEquipment()[3].isEmpty());
    EXPECT_GE(inventoryIndex(CombatArmour), 0) << "the armour is back in the working inventory";
    mManager->removeAction(-1);
    mManager->removeAction(99);
    EXPECT_EQ(mManager->getJournal().size(), 1u);

    // Only the axe is left to pay for, so 5 - 2 = 3 points remain.
    mPc.setAP(5);
    (void)Con::evaluateText("apmsExecuteInvJournal();");
    EXPECT_TRUE(mManager->getJournal().empty());
    EXPECT_EQ(mPc.getEquipment()[6].id, std::uint32_t(CombatAxe));
    EXPECT_EQ(mPc.getAP(), 3);
    EXPECT_EQ(working().getEquipment()[6].id, std::uint32_t(CombatAxe)) << "a fresh copy of the real one";
}

// The second round is in combat with placement still going on, which must behave like no combat at
// all.
TEST_F(InvJournal, OutsideCombatAndInPlacementEachActionRunsAtOnce)
{
    for (const bool placement : {false, true})
    {
        SCOPED_TRACE(placement ? "placement" : "no combat");
        CGC::get()->mInCombat = placement;
        CGC::get()->mCombatPlacement = placement;
        // The round before equipped a sword for real, so the slot is emptied and another sword is
        // put into the pack.
        mPc.getEquipment()[6] = CInvItem();
        mPc.getInventory().addInvItem(CInvItem(CombatSword, 1));
        open();
        equip(CombatSword, 6);
        EXPECT_TRUE(mManager->getJournal().empty());
        EXPECT_EQ(mPc.getEquipment()[6].id, std::uint32_t(CombatSword));
        EXPECT_EQ(mPc.getAP(), 10) << "nothing is paid";
        mManager->endWorkingCopy();
    }
}

// The party passed in has one character, so 1 and -1 are both outside it. No copy is made, and
// asking for the shown character gives null and a warning.
TEST_F(InvJournal, WithoutAShownCharacterTheJournalStays)
{
    CGC::get()->mInCombat = false;
    EXPECT_FALSE(mManager->beginWorkingCopy({&mPc}, 1));
    EXPECT_FALSE(mManager->beginWorkingCopy({&mPc}, -1));
    EXPECT_EQ(mManager->getInvScreenActiveChar(), nullptr);
    EXPECT_TRUE(mLog.contains("Warning: CInvManager::getInvScreenActiveChar - wrong active char index."));
}

// How many of each kind of item a list holds; the journal may reach the same
// contents in another order.
std::map<std::vector<std::int32_t>, std::int32_t> stacks(const ItemList& list)
{
    std::map<std::vector<std::int32_t>, std::int32_t> counts;
    for (const CInvItem& item : list.mItems)
    {
        // The key is the id followed by the properties, so two swords that differ in one property
        // are counted apart.
        std::vector<std::int32_t> key{std::int32_t(item.id)};
        key.insert(key.end(), std::begin(item.properties), std::end(item.properties));
        // Counts are added up, so it does not matter how a kind is split: 12 and 8 arrows compare
        // equal to one stack of 20.
        counts[key] += item.count;
    }
    return counts;
}

// Random edits in combat, then Apply: the real character ends as the working
// copies show it.
TEST_F(InvJournal, ApplyingRandomEditsMakesTheRealCharacterEqualTheCopies)
{
    // Each seed starts its own generator, so a failing seed can be run again alone. The standard
    // fixes the numbers mt19937 gives, and taking remainders avoids the distributions, whose
    // results may vary between libraries.
    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        mPc.getEquipment() = ItemList();
        mPc.getEquipment().resize(10);
        mPc.getInventory() = ItemList();
        for (const std::uint32_t id :
             {CombatSword, CombatAxe, CombatArmour, CombatRing, CombatShield, CombatHelmet})
            mPc.getInventory().add(CInvItem(id, 1));
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        // Two swords that can be told apart reveal a journal that puts the right kind of item but
        // the wrong piece into a slot.
        mPc.getInventory().mItems.back().properties[16] = 1;
        // Enough points that the twelve steps cannot be refused for their cost.
        mPc.setAP(1000);
        open();
        std::string done;
        for (std::int32_t step = 0; step < 12; ++step)
        {
            const std::int32_t kind = std::int32_t(random() % 4);
            // A reference to the working equipment, so it follows the edits. The list of filled
            // slots is built anew in each step, because any step may change it.
            const ItemList& equipment = working().getEquipment();
            std::vector<std::int32_t> filled;
            for (std::int32_t slot = 0; slot < 10; ++slot)
                if (equipment[std::size_t(slot)].isSet())
                    filled.push_back(slot);
            const ItemList& inventory = mManager->getWorkingInventory();
            if (kind == 0 && inventory.size() > 0)
            {
                const std::int32_t index = std::int32_t(random() % inventory.size());
                const CInvItem item = inventory[std::size_t(index)];
                // Armour goes to slot 3, a helmet to 1 and type 9 to 4. Other items start at 6 and
                // get 0 to 3 added, which spreads them over the hand slots 6 to 9.
                std::int32_t slot = item.isArmour() ? 3 : item.isHelmet() ? 1 : item.getType() == 9 ? 4 : 6;
                if (slot == 6)
                    slot += std::int32_t(random() % 4);
                // The screen offers only what the slot takes.
                if (!equipment[std::size_t(slot)].isEmpty() ||
                    !working().invCheckItemCompatibility(false, slot, true, index, item))
                    continue;
                done += " equip " + std::to_string(item.id) + ">" + std::to_string(slot);
                mManager->addAction(make(INV_ACTION_EQUIP, inventory[std::size_t(index)], index, ~slot));
                working().equipItem(item, slot, true);
            }
            else if (kind == 1 && !filled.empty())
            {
                // Drawn from the filled slots only, so that an empty one is never removed.
                const std::int32_t slot = filled[random() % filled.size()];
                done += " remove " + std::to_string(slot);
                remove(slot);
            }
            else if (kind == 2)
            {
                const std::int32_t a = 6 + std::int32_t(random() % 4);
                const std::int32_t b = 6 + std::int32_t(random() % 4);
                // The slot that is moved from must hold something, but the other may be empty.
                // Where both are filled, each item has to fit the place it goes to, so the check
                // runs in both directions.
                const CInvItem moved = equipment[std::size_t(a)];
                const CInvItem other = equipment[std::size_t(b)];
                if (a != b && moved.isSet() &&
                    working().invCheckItemCompatibility(false, b, false, a, moved) &&
                    (other.isEmpty() || working().invCheckItemCompatibility(false, a, false, b, other)))
                {
                    done += " swap " + std::to_string(a) + "<>" + std::to_string(b);
                    swap(a, b);
                }
            }
            else if (kind == 3 && inventory.size() > 0)
            {
                const std::int32_t index = std::int32_t(random() % inventory.size());
                done += " drop " + std::to_string(inventory[std::size_t(index)].id);
                drop(index);
            }
        }
        // Placed after the loop so that a failure prints the full list of edits made for this
        // seed, next to the seed itself.
        SCOPED_TRACE(done);
        // Copied before applying, because the manager then makes its working copies anew from the
        // real character, and the comparison would be of that character with itself.
        const ItemList expectedEquipment = working().getEquipment();
        const ItemList expectedInventory = mManager->getWorkingInventory();
        mManager->applyJournal();
        EXPECT_TRUE(mManager->getJournal().empty());
        // Equipment must match slot by slot, while the pack is compared by kind and amount, as its
        // order may differ.
        for (std::size_t slot = 0; slot < 10; ++slot)
            EXPECT_TRUE(mPc.getEquipment()[slot].sameItem(expectedEquipment[slot]))
                << "slot " << slot << ": " << mPc.getEquipment()[slot].id << " vs "
                << expectedEquipment[slot].id;
        EXPECT_EQ(stacks(mPc.getInventory()), stacks(expectedInventory));
        mManager->endWorkingCopy();
    }
}
} // namespace inv_journal_test
