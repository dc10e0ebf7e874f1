// The journal of inventory actions: how a new action folds into, cancels or
// is dropped against the pending ones, what each costs, and how the journal
// is carried out on the real character or taken back on the working copies.
#include <algorithm>
#include <utility>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"

namespace
{
// The complement turns these into equipment slots 0 to 9: -1 is slot 0, -7 is slot 6 and -10 is
// slot 9. InvAction::None, -11, falls just outside.
bool isSlot(std::int32_t extIndex)
{
    return extIndex < 0 && extIndex >= -10;
}
bool isHandPairSlot(std::int32_t extIndex)
{
    return extIndex == ~6 || extIndex == ~7;
}
bool isHandSlot(std::int32_t extIndex)
{
    // Complementing reverses the order, so slots 6 to 9 are the values -7 down to -10 and the
    // comparisons look turned round.
    return extIndex <= ~6 && extIndex >= ~9;
}

// Only set items can be the same item: two empty slots never match.
bool sameSetItem(const CInvItem& a, const CInvItem& b)
{
    return a.isSet() && b.isSet() && a.sameItem(b);
}

// Does nothing unless both indices are slots within the stored list, so an inventory index or a
// snapshot without equipment is left as it is.
void swapSnapshotSlots(InvActionSnapshot& snapshot, std::int32_t a, std::int32_t b)
{
    ItemList& equipment = snapshot.equipment;
    if (isSlot(a) && isSlot(b) && std::size_t(~a) < equipment.size() && std::size_t(~b) < equipment.size())
        std::swap(equipment[std::size_t(~a)], equipment[std::size_t(~b)]);
}

// Inventory indices are recorded on the working inventory, whose order can
// differ from the real one once the journal folded or cancelled entries (a
// cancelled equip and removal still put the item in front of the working
// list). The recorded item decides; the index only when it still holds it.
std::int32_t realSource(CCharacter& character, std::int32_t extIndex, const CInvItem& item)
{
    // Slots don't shift when the list is reordered, and an empty item gives nothing to search for,
    // so both keep the recorded index.
    if (extIndex < 0 || item.isEmpty())
        return extIndex;
    const ItemList& inventory = *character.getInventoryInUse();
    if (std::size_t(extIndex) < inventory.size() && sameSetItem(inventory[std::size_t(extIndex)], item))
        return extIndex;
    // Takes the first matching entry. An item recorded at 3 that now lies at 4 gives 4; if it is
    // nowhere in the list, the recorded index is returned and the caller has to cope with it.
    for (std::size_t index = 0; index < inventory.size(); ++index)
        if (sameSetItem(inventory[index], item))
            return std::int32_t(index);
    return extIndex;
}

// What an earlier entry for the same item does to the new action. Pass keeps both and looks at
// older entries; Fold replaces the earlier entry with the new action and looks on; Cancel removes
// the earlier entry and drops the new action; Discard drops the new action but keeps the earlier
// entry, which may have been changed first.
enum class Outcome
{
    Pass,
    Fold,
    Cancel,
    Discard,
};
} // namespace

void CInvManager::fillSnapshot(InvActionSnapshot& snapshot, const CCharacter& character) const
{
    // These five values are the ones removeAction writes back to the working copies, so the two
    // must cover the same state.
    snapshot.actionPoints = character.getAP();
    snapshot.hitPoints = character.getHP();
    snapshot.combatState = character.getCombatState();
    snapshot.equipment = character.getEquipment();
    snapshot.inventory = mWorkingInventory;
}

void CInvManager::addAction(InvAction action, std::int32_t position)
{
    addActionAt(std::move(action), position, 0);
}

// Sends the item displaced by a move back the other way: if newer goes from ~6 to ~8, this swap
// goes from ~8 to ~6. Its snapshot is the earlier entry's with those two slots exchanged. It
// passes through the same folding rules, one level deeper.
void CInvManager::addFollowUpSwap(const CInvItem& item, const InvAction& earlier, const InvAction& newer,
                                  std::int32_t position, std::int32_t depth)
{
    InvAction swap;
    swap.type = INV_ACTION_SWAP;
    swap.item = item;
    swap.source = newer.target;
    swap.target = newer.source;
    swap.snapshot = earlier.snapshot;
    swapSnapshotSlots(swap.snapshot, newer.source, newer.target);
    addActionAt(std::move(swap), position, depth + 1);
}

void CInvManager::addActionAt(InvAction action, std::int32_t position, std::int32_t depth)
{
    // The rules add follow-ups through this call; a chain they keep feeding
    // (a journal edited by script into a loop) must still end.
    if (depth > MaxActionDepth)
    {
        CIO::warning("%s - too many follow-up actions, the rest is left out.", "CInvManager::addAction");
        return;
    }
    CCharacter* working = mWorkingChar.get();
    if (!working)
    {
        CIO::warning("%s - unable to find PC.", "CInvManager::addAction");
        return;
    }

    // A two-handed weapon entering a hand of the pair, or a hand item joining
    // one, first takes the other items of the pair off.
    if (action.type == INV_ACTION_EQUIP || action.type == INV_ACTION_SWAP)
    {
        if (action.type == INV_ACTION_EQUIP)
            action.item.count = 1;
        const CInvItem* moved = working->extIndexToItem(action.source);
        // Held by value, because taking items off below can change the lists the pointer leads
        // into.
        const CInvItem source = moved ? *moved : CInvItem();
        if (source.isValid() && isHandPairSlot(action.target))
        {
            const std::size_t before = mWorkingInventory.size();
            const std::int32_t first = ~action.target;
            // Looks at the target slot first and then at its partner: 6 then 7, or 7 then 6.
            for (const std::int32_t slot : {first, first == 6 ? 7 : 6})
            {
                const CInvItem held = working->getEquipment()[std::size_t(slot)];
                if (held.isEmpty())
                    continue;
                // An item moving from one slot to another must not be taken off as an obstacle to
                // itself.
                if (sameSetItem(held, source) && action.source < 0)
                    continue;
                // Two one-handed items may share the pair; a removal is needed only when the held
                // or the incoming item is two-handed.
                if (!held.isTwoHanded() && !source.isTwoHanded())
                    continue;
                InvAction removal;
                removal.type = INV_ACTION_REMOVE;
                removal.item = held;
                removal.source = ~slot;
                // The removal gets the state from before the item came off, and the action's own
                // snapshot is then renewed to the state after it. Taking back the action alone
                // therefore leaves the item off, while taking back the removal restores it.
                removal.snapshot = action.snapshot;
                working->unequipItemSlot(slot);
                action.snapshot.equipment = working->getEquipment();
                action.snapshot.inventory = mWorkingInventory;
                addActionAt(std::move(removal), -1, depth + 1);
            }
            // Items taken off go in front of the working inventory and push the recorded index
            // back: source 2 becomes 4 after two removals.
            if (action.source >= 0)
                action.source += std::int32_t(mWorkingInventory.size() - before);
        }
    }

    const std::int32_t journalSize = std::int32_t(mJournal.size());
    // The search runs from the given position, or from the newest entry, towards the oldest. It
    // stops as soon as the new action is cancelled or discarded.
    std::int32_t index = position >= 0 && position < journalSize ? position : journalSize - 1;
    bool added = true;
    for (; index >= 0 && added; --index)
    {
        if (std::size_t(index) >= mJournal.size())
            continue;
        InvAction& earlier = mJournal[std::size_t(index)];
        if (!sameSetItem(earlier.item, action.item))
            continue;
        Outcome outcome = Outcome::Pass;
        const std::int32_t e = earlier.type;
        const std::int32_t n = action.type;
        switch (e)
        {
        case INV_ACTION_EQUIP:
            // Two equips from the inventory into different slots can stand side by side. With the
            // same target, or with either source being a slot, the new one adds nothing and is
            // left out.
            if (n == INV_ACTION_EQUIP)
                outcome = earlier.source >= 0 && action.source >= 0 && earlier.target != action.target
                              ? Outcome::Pass
                              : Outcome::Discard;
            else if (n == INV_ACTION_REMOVE)
            {
                // An item that would have come from the inventory is back where it started, so
                // both entries go. One that came from another slot must still be taken off there,
                // so the removal is pointed at that slot.
                if (earlier.source >= 0)
                    outcome = Outcome::Cancel;
                else
                {
                    action.source = earlier.source;
                    outcome = Outcome::Fold;
                }
            }
            else if (n == INV_ACTION_SWAP)
            {
                // Equip 3 to ~4 followed by swap ~4 to ~5 becomes the single equip 3 to ~5.
                earlier.target = action.target;
                const CInvItem* at = action.source < 0 ? working->extIndexToItem(action.source) : nullptr;
                // Any hand slot, the spare ones too: an equip already aimed
                // at slot 8 or 9 must move to A, or its item is lost.
                if (!at || at->isEmpty() || !isHandSlot(action.target))
                    // The equip now goes straight to the swap's slot: the
                    // swap itself is no longer needed.
                    outcome = Outcome::Discard;
                else
                {
                    // Equip into A, then swap A with hand slot B: the equip
                    // goes to B, and what the journal put into B goes to A.
                    const std::int32_t slotA = action.source;
                    const std::int32_t slotB = action.target;
                    bool retargeted = false;
                    // With X going to ~6 and Y to ~7, swapping X into ~7 must send Y to ~6. The
                    // entry at index is skipped because its target was just set to slot B, and it
                    // would otherwise be sent straight back to A.
                    for (std::size_t other = 0; other < mJournal.size(); ++other)
                    {
                        if (other == std::size_t(index) || mJournal[other].type != INV_ACTION_EQUIP ||
                            mJournal[other].target != slotB)
                            continue;
                        mJournal[other].target = slotA;
                        swapSnapshotSlots(earlier.snapshot, slotA, slotB);
                        retargeted = true;
                    }
                    if (!retargeted)
                    {
                        // No pending equip fills B, so the item that lay there before the earlier
                        // equip is the one displaced. If it is Z in slot 7, Z gets a swap from ~7
                        // to ~6, placed at the equip's position so that it runs before X arrives
                        // in ~7.
                        const ItemList& before = earlier.snapshot.equipment;
                        if (std::size_t(~slotB) < before.size() && before[std::size_t(~slotB)].isSet())
                        {
                            const CInvItem displaced = before[std::size_t(~slotB)];
                            // The nested call may grow, shorten or run the journal, which would
                            // leave the reference to the earlier entry dangling. A copy is passed,
                            // and the reference isn't used again after the call.
                            const InvAction earlierCopy = earlier;
                            addFollowUpSwap(displaced, earlierCopy, action, index, depth);
                        }
                    }
                    outcome = Outcome::Discard;
                }
            }
            else if (n == INV_ACTION_USE || n == INV_ACTION_DROP)
            {
                // With the equip gone, the real item never reaches the slot, so it is used or
                // dropped from where the equip would have taken it.
                action.source = earlier.source;
                outcome = Outcome::Fold;
            }
            break;
        case INV_ACTION_REMOVE:
            if (n == INV_ACTION_EQUIP)
            {
                // Putting the item back into its old slot undoes the removal. Another slot makes
                // the pair a direct move: remove from ~4 and equip to ~5 become swap ~4 to ~5, and
                // the remaining older entries are judged against that swap.
                if (earlier.source == action.target)
                    outcome = Outcome::Cancel;
                else
                {
                    action.source = earlier.source;
                    action.type = INV_ACTION_SWAP;
                    outcome = Outcome::Fold;
                }
            }
            else if (n == INV_ACTION_REMOVE || n == INV_ACTION_SWAP)
                outcome = Outcome::Discard;
            else if (n == INV_ACTION_USE || n == INV_ACTION_DROP)
            {
                action.source = earlier.source;
                outcome = Outcome::Fold;
            }
            break;
        case INV_ACTION_SWAP:
            if (n == INV_ACTION_EQUIP)
                outcome = Outcome::Discard;
            else if (n == INV_ACTION_REMOVE || n == INV_ACTION_USE || n == INV_ACTION_DROP)
            {
                // The real item hasn't made the move yet, so the action has to start from the slot
                // the swap would have taken it from.
                action.source = earlier.source;
                outcome = Outcome::Fold;
            }
            else if (n == INV_ACTION_SWAP)
            {
                if (action.target == earlier.source)
                    outcome = Outcome::Cancel;
                else
                {
                    // Say slots 6, 7 and 8 hold X, Y and Z, and X goes from ~6 to ~7 and on to ~8.
                    // The entry becomes ~6 to ~8, and Z gets a swap from ~8 to ~7 placed ahead of
                    // it. Running those gives X, Z, Y and then Y, Z, X, the same as the two moves
                    // one after the other.
                    earlier.target = action.target;
                    const CInvItem* there = working->extIndexToItem(action.target);
                    if (there && there->isValid())
                    {
                        const CInvItem displaced = *there;
                        const InvAction earlierCopy = earlier;
                        addFollowUpSwap(displaced, earlierCopy, action, index, depth);
                    }
                    outcome = Outcome::Discard;
                }
            }
            break;
        case INV_ACTION_USE:
        case INV_ACTION_DROP:
            // A further use of the same item is kept as its own entry, unless an older one decides
            // otherwise; other actions on it are left out.
            outcome = n == INV_ACTION_USE ? Outcome::Pass : Outcome::Discard;
            break;
        // A repeated reload with the same source and target replaces the first, and one with the
        // same target but another source is kept beside it. An unload removes the pending reload
        // and is itself dropped.
        case INV_ACTION_RELOAD:
            if (n == INV_ACTION_USE)
                outcome = Outcome::Discard;
            else if (n == INV_ACTION_RELOAD)
                outcome = earlier.target != action.target   ? Outcome::Discard
                          : earlier.source == action.source ? Outcome::Fold
                                                            : Outcome::Pass;
            else if (n == INV_ACTION_UNLOAD)
                outcome = Outcome::Cancel;
            break;
        case INV_ACTION_UNLOAD:
            if (n == INV_ACTION_USE)
                outcome = Outcome::Discard;
            else if (n == INV_ACTION_RELOAD)
                outcome = Outcome::Cancel;
            else if (n == INV_ACTION_UNLOAD)
                outcome = earlier.source == action.source ? Outcome::Discard : Outcome::Pass;
            break;
        default:
            break;
        }

        switch (outcome)
        {
        case Outcome::Pass:
            break;
        case Outcome::Fold:
            // The merged action stands for both, so taking it back must return to the state before
            // the earlier one. The copy has to come before the erase, which destroys the entry it
            // reads from.
            action.snapshot = earlier.snapshot;
            mJournal.erase(mJournal.begin() + index);
            break;
        case Outcome::Cancel:
            mJournal.erase(mJournal.begin() + index);
            added = false;
            break;
        case Outcome::Discard:
            added = false;
            break;
        }
    }

    if (added)
    {
        // Tested against the journal as it is now: folding may have shortened it, and a position
        // past its end then means appending.
        if (position >= 0 && std::size_t(position) < mJournal.size())
            mJournal.insert(mJournal.begin() + position, std::move(action));
        else
            mJournal.push_back(std::move(action));
    }

    // Outside combat nothing waits: the journal runs even if the new action was folded away or
    // dropped, and executeJournal leaves it empty. Entries pile up only in combat, where just the
    // journal display is renewed here.
    if (!inCombat())
    {
        if (CCharacter* shown = getInvScreenActiveChar())
            executeJournal(*shown);
        else
            CIO::warning("%s - can't find inv screen active character.", "CInvManager::addAction");
    }
    else
        InvScreenRefreshJournal();
}

std::int32_t CInvManager::getActionCost(std::size_t index)
{
    if (index >= mJournal.size())
        return 0;
    InvAction& action = mJournal[index];
    // A move between slots that touches slot 8 or 9 is free, such as ~6 to ~8; one between ~6 and
    // ~7 is charged by the item.
    if (action.type == INV_ACTION_SWAP && isSlot(action.source) && isSlot(action.target))
        for (const std::int32_t slot : {~action.source, ~action.target})
            if (slot == 8 || slot == 9)
                return 0;
    // The item found is stored in the entry, so later cost queries no longer depend on what the
    // working copy holds at that index.
    if (action.item.isEmpty() && mWorkingChar)
        if (const CInvItem* item = mWorkingChar->extIndexToItem(action.source))
            action.item = *item;
    if (!action.item.isValid())
    {
        CIO::warning("%s - can't find item.", "CInvManager::getActionCost");
        return 0;
    }
    const std::int32_t type = action.item.getType();
    // Only for this type does the action matter: a reload costs what the item itself states,
    // anything else 2 for a two-handed item and 1 otherwise.
    if (type == 1)
    {
        if (action.type == INV_ACTION_RELOAD)
            return std::int16_t(action.item.getReloadApCost());
        return action.item.isTwoHanded() ? 2 : 1;
    }
    if (type == 3 || type == 13)
        return 2;
    // Types 0 to 14 not handled above cost 1 and types outside that range nothing: 13 costs 2, 14
    // costs 1 and 15 costs 0.
    return type >= 0 && type <= 14 ? 1 : 0;
}

std::int32_t CInvManager::getJournalCost()
{
    std::int32_t total = 0;
    for (std::size_t index = 0; index < mJournal.size(); ++index)
        total += getActionCost(index);
    return total;
}

// Carries out one entry on the given character. An entry whose item or slot can't be found is
// reported and left out, and executeJournal goes on with the next one.
void CInvManager::executeAction(CCharacter& character, const InvAction& action)
{
    ItemList& equipment = character.getEquipment();
    switch (action.type)
    {
    case INV_ACTION_EQUIP:
    {
        // The index was recorded against the snapshot's lists, so the item is read from there and
        // not from the character's present ones, which earlier entries may have reordered.
        const ItemList& from = action.source >= 0 ? action.snapshot.inventory : action.snapshot.equipment;
        const std::int32_t at = action.source >= 0 ? action.source : ~action.source;
        if (at < 0 || std::size_t(at) >= from.size() || !isSlot(action.target))
        {
            CIO::warning("%s - can't find item.", "CInvManager::executeAction");
            return;
        }
        character.equipItem(from[std::size_t(at)], ~action.target, false);
        break;
    }
    case INV_ACTION_REMOVE:
        character.unequipItemSlot(~action.source);
        break;
    case INV_ACTION_SWAP:
    {
        const std::int32_t a = ~action.source;
        const std::int32_t b = ~action.target;
        if (!isSlot(action.source) || !isSlot(action.target) || std::size_t(a) >= equipment.size() ||
            std::size_t(b) >= equipment.size())
        {
            CIO::warning("%s - incorrect slot.", "CInvManager::executeAction");
            return;
        }
        std::swap(equipment[std::size_t(a)], equipment[std::size_t(b)]);
        // The items are exchanged directly in the list, without equipItem, so the usage mode of
        // each weapon slot has to be matched to its new item here.
        for (const std::int32_t slot : {a, b})
            if (CCharacter::isWeaponSlot(slot))
                character.setAllowedUsageModeForSlot(slot);
        break;
    }
    case INV_ACTION_USE:
    {
        // -11 would otherwise be looked up as an index; a use without a target passes null
        // instead.
        CInvItem* target =
            action.target == InvAction::None ? nullptr : character.extIndexToItem(action.target);
        (void)character.useItem(realSource(character, action.source, action.item), target);
        break;
    }
    case INV_ACTION_RELOAD:
        if (action.crossbow)
        {
            // Here the target is an extended index and is split into a number and a flag: 4
            // becomes inventory entry 4, and -7 becomes slot 6.
            const bool inInventory = action.target >= 0;
            (void)character.reloadWeaponXbow(inInventory ? action.target : ~action.target, inInventory,
                                             action.source);
        }
        else
        {
            const CInvItem* ammo = character.extIndexToItem(action.source);
            if (!ammo || !ammo->isValid())
            {
                CIO::warning("%s - can't find item.", "CInvManager::executeAction");
                return;
            }
            (void)character.reloadWeapon(*ammo, action.target, true);
        }
        break;
    case INV_ACTION_UNLOAD:
        character.unloadWeapon(realSource(character, action.source, action.item));
        break;
    case INV_ACTION_DROP:
    {
        // The same drop the working copy took: only the recorded count
        // leaves a stack, an emptied slot is cleared, and the values and the
        // HUD follow.
        const std::int32_t source = realSource(character, action.source, action.item);
        const CInvItem* held = character.extIndexToItem(source);
        // A recorded count of 5 takes 5 from a stack of 20. Without one the whole held stack goes,
        // and an empty place gives 0.
        const std::int32_t count = action.item.count > 0 ? action.item.count : held ? held->count : 0;
        (void)dropItemFrom(&character, source, count, true);
        break;
    }
    default:
        CIO::warning("%s - unknown inv action.", "CInvManager::executeAction");
        break;
    }
}

void CInvManager::executeJournal(CCharacter& character)
{
    // Costs may read the working copy for entries without an item: taken
    // before anything changes.
    const std::int32_t cost = getJournalCost();
    // The entries are moved out and the member cleared before any of them runs, so an action
    // queued meanwhile starts from an empty journal and can't disturb this loop. The cost must be
    // summed before this, or it would come out as 0.
    const std::vector<InvAction> journal = std::move(mJournal);
    mJournal.clear();
    for (const InvAction& action : journal)
        executeAction(character, InvAction(action));
    // Paid once as a sum, and only in combat. Whether the character can afford it isn't tested
    // here; applyJournal does that before calling.
    if (inCombat())
        character.spendAP(cost);
}

void CInvManager::removeAction(std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= mJournal.size() || !mWorkingChar)
        return;
    // This refers into the journal, so the entry may be erased only after all its values have been
    // written back.
    const InvActionSnapshot& snapshot = mJournal[std::size_t(index)].snapshot;
    mWorkingChar->setAP(snapshot.actionPoints);
    mWorkingChar->setHP(snapshot.hitPoints);
    mWorkingChar->getCombatState() = snapshot.combatState;
    mWorkingChar->getEquipment() = snapshot.equipment;
    mWorkingInventory = snapshot.inventory;
    // Later entries were built on the state just undone, so they go too: with five entries, index
    // 2 leaves 0 and 1.
    mJournal.erase(mJournal.begin() + index, mJournal.end());
    InvScreenRefreshItems(true, true, CWindowManager::currentItemFilter());
    InvScreenRefreshJournal();
    InvScreenRefreshStats();
    // The restored equipment can differ from what the view's model was built with.
    restartCharAnimation();
}
