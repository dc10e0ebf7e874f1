// The dialogue commands on items: giving, taking, equipping, counting and
// loading them, and one character robbing another.
#include <algorithm>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/combat/combatKit.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/saturate.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace dialogue_item_functions
{
using namespace GameScript;

constexpr std::int32_t BodyArmourSlot = 3;
// The keys under which a queued equipment command carries its one value: the list position for
// equipping, the item id for unequipping.
constexpr std::int32_t KeyInventoryIndex = 5;
constexpr std::int32_t KeyItemId = 20;

// Ids are unsigned, so a negative number from a script wraps: -1 becomes 4294967295. A missing
// argument gives 0.
std::uint32_t itemIdArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return static_cast<std::uint32_t>(intArg(argc, argv, index, 0));
}

// Commands reading the character through this fall back to PlayerCharacterId; dlgAddItem takes its
// default from playerCharId() instead.
std::int32_t idArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return intArg(argc, argv, index, PlayerCharacterId);
}

/// The present character of the id, or null after
/// "<origin> - character <id> not found.".
CCharacter* presentOrWarn(std::int32_t id, const char* origin)
{
    CCharacter* character = presentChar(id);
    if (!character)
        CIO::warning("%s - character %d not found.", origin, id);
    return character;
}

/// An optional filter on one property: on when both its index and value are
/// given; an index outside the properties is warned about and leaves it off.
struct PropertyFilter
{
    bool on = false;
    std::int32_t index = 0;
    std::int32_t value = 0;

    PropertyFilter(std::int32_t argc, ScriptValueRef* argv, std::int32_t indexArg, const char* origin)
    {
        // The command's own name counts in argc. With indexArg 3, an argc of 4 means an index
        // without a value and the filter stays off, while 5 means both are there.
        if (argc <= indexArg + 1)
            return;
        index = intArg(argc, argv, indexArg, 0);
        value = intArg(argc, argv, indexArg + 1, 0);
        // This range check is what lets accepts() index the properties directly. A refused index
        // does not stop the command: it goes on as if no filter had been given.
        if (index < 0 || index >= static_cast<std::int32_t>(CInvItem::PropertyCount))
        {
            CIO::warning("%s - invalid property idx %d.", origin, index);
            return;
        }
        on = true;
    }
    // The test of the switch comes first, so an index that was refused above is never used.
    bool accepts(const CInvItem& item) const { return !on || item.properties[index] == value; }
};

// Gives null for a negative slot or one past the end, as the list may be shorter than
// EquipSlotCount. The pointer leads into the character's own list, so writing through it changes
// the equipment.
CInvItem* equipmentSlot(CCharacter& character, std::int32_t slot)
{
    ItemList& equipment = character.getEquipment();
    return slot >= 0 && std::size_t(slot) < equipment.size() ? &equipment[std::size_t(slot)] : nullptr;
}

/// The first equipment slot whose item the test accepts; -1 when none.
template <class Test>
std::int32_t findSlot(CCharacter& character, Test test)
{
    // A slot is passed to the test whether or not an item is set in it, so the test itself must
    // tell an empty item apart if that matters.
    for (std::int32_t slot = 0; slot < EquipSlotCount; ++slot)
        if (const CInvItem* item = equipmentSlot(character, slot); item && test(*item))
            return slot;
    return -1;
}

void queueEquipmentCommand(CCharacter& character, std::int32_t code, std::int32_t key, std::int32_t value)
{
    unitCmd command(code, unitCmd::CategoryEquipment);
    command.setParam(key, value);
    character.addCmd(command);
}

/// Unequips the first slot the test accepts on the client side at once, or
/// queues the unequip command of the item id for a character without one.
template <class Test>
void unequipFirst(CCharacter& character, std::uint32_t itemId, Test test)
{
    // Having a client unit decides the path: with one the slot is emptied now, without one the
    // change waits as a command.
    if (!character.getClientUnit(false))
    {
        // The item id is all that travels in the command; the test serves the direct path below.
        queueEquipmentCommand(character, unitCmd::CodeUnequipItem, KeyItemId,
                              static_cast<std::int32_t>(itemId));
        return;
    }
    const std::int32_t slot = findSlot(character, test);
    if (slot < 0)
    {
        CIO::warning("%s - item not found.", "CCharacter::unequipItem");
        return;
    }
    character._unequipInvItem(slot);
}

// Shared body of dlgEquipBestWeapon and dlgEquipBestHelmet: the flag picks the search, and the
// origin names the command in the warning.
void equipBest(std::int32_t argc, ScriptValueRef* argv, const char* origin, bool helmet)
{
    CCharacter* character = presentChar(idArg(argc, argv, 1));
    if (!character)
    {
        CIO::warning("%s - character not found.", origin);
        return;
    }
    const std::int32_t extIndex =
        helmet ? character->findBestHelmet() : character->findBestWeapon(WeaponQuery{});
    // A negative index means that the search found nothing better to offer, which is no error and
    // gives no warning.
    if (extIndex < 0)
        return;
    if (const CInvItem* item = character->extIndexToItem(extIndex))
    {
        // The pointer leads into the character's own items, which equipping may rearrange. The
        // copy keeps the values steady during the call.
        const CInvItem chosen = *item;
        character->equipItem(chosen, -1, false);
    }
}

/// Moves the items of the slots to the robber and empties the slots.
void robSlots(CCharacter& victim, CCharacter& robber, std::initializer_list<std::int32_t> slots,
              bool clearModes)
{
    // The robber receives everything before the first slot is emptied, because the items are read
    // straight from the victim's slots. Slots without a set item are passed over.
    for (const std::int32_t slot : slots)
        if (const CInvItem* item = equipmentSlot(victim, slot); item && item->isSet())
            robber.addInvItem(*item);
    for (const std::int32_t slot : slots)
    {
        // With clearModes the slot is emptied through clearSlot; otherwise an empty item is
        // written over the old one and nothing else of the character is touched here.
        if (clearModes)
            victim.clearSlot(slot);
        else if (CInvItem* item = equipmentSlot(victim, slot))
            *item = CInvItem();
    }
}

void refreshControlledHud(const CCharacter& character)
{
    refreshIfControlled(character, true, true);
}

/// The giving of dlgAddItem; false (warned) for an item the game does not know.
bool giveItem(CCharacter& character, CInvItem item)
{
    // An unknown item is refused before its colour is looked at or the inventory is touched.
    if (!item.isValid())
    {
        CIO::warning("%s item with ID: %d is not exist.", "cdlgAddItem", static_cast<std::int32_t>(item.id));
        return false;
    }
    // The item came by value, so choosing a colour changes this copy and not the entry of the list
    // it was taken from.
    if (item.hasColourVariants())
        item.useAnyExistingColor();
    character.addInvItem(item);
    return true;
}

// ---- Giving items

// dlgAddItem(itemId, [count], [characterId])
ConsoleFunction(dlgAddItem, void, 2, 4, "")
{
    CCharacter* character = presentOrWarn(intArg(argc, argv, 3, playerCharId()), "cdlgAddItem");
    // Without a count one item is given.
    if (character)
        (void)giveItem(*character, CInvItem(itemIdArg(argc, argv, 1), intArg(argc, argv, 2, 1)));
}

// dlgAddItemlist(itemlistName, [characterId])
ConsoleFunction(dlgAddItemlist, void, 2, 3, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 2), "cdlgAddItemlist");
    if (!character)
        return;
    const char* name = textArg(argc, argv, 1);
    CGC* controller = CGC::get();
    // Without a controller the list is null as well, so both cases end in the warning below.
    const ItemList* list = controller ? controller->mItemlistDatabase.getList(String(name)) : nullptr;
    if (!list)
    {
        CIO::warning("%s - itemlist not found: %s", "cdlgAddItemlist", name);
        return;
    }
    // A copy: the character's own list could be the one named.
    const ItemList items = *list;
    // Items are judged one by one: an unknown one is warned about by giveItem and the rest are
    // still given.
    for (std::size_t i = 0; i < items.size(); ++i)
        (void)giveItem(*character, items[i]);
}

// dlgRemoveItem(itemId, count, [tag], [characterId], [propertyIndex, propertyValue])
ConsoleFunction(dlgRemoveItem, void, 3, 7, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 4), "cdlgRemoveItem");
    if (!character)
        return;
    const std::uint32_t itemId = itemIdArg(argc, argv, 1);
    // What is still to be taken, shared by the inventory and equipment steps below. It is wider
    // than an item's count, so the subtraction cannot overflow.
    std::int64_t left = intArg(argc, argv, 2, 0);
    // A tag left out means tag 0, not any tag: items with another tag are then kept.
    const std::int32_t tag = intArg(argc, argv, 3, 0);
    const PropertyFilter filter(argc, argv, 5, "cdlgRemoveItem");
    const auto matches = [&](const CInvItem& item)
    { return item.id == itemId && item.properties[PropTag] == tag && filter.accepts(item); };

    // A party member's own items are in the shared inventory of the player character.
    if (!(character->isInPcParty() && !character->isPC()))
    {
        const ItemList& inventory = character->getInventory();
        for (std::size_t i = 0; i < inventory.size(); ++i)
        {
            if (!matches(inventory[i]))
                continue;
            // A copy whose count is cut to what shall go, since removeInvItem is told the amount
            // by the item it is given.
            CInvItem taken = inventory[i];
            // Asked for 2 with a stack of 3, 2 are taken and nothing is left to do. Asked for 5
            // with the same stack, 3 are taken and 2 remain for the equipment slots.
            if (left < taken.count)
            {
                taken.count = static_cast<std::int32_t>(left);
                left = 0;
            }
            else
                left -= taken.count;
            // A requested count of zero or less ends here without a removal, and the slot loop
            // below does not start either.
            if (taken.count > 0)
                character->removeInvItem(taken);
            // The walk stops at the first matching stack. It must not go on over the list after
            // removeInvItem, which may have shifted the entries.
            break;
        }
    }
    bool emptied = false;
    // Worn items are taken once the inventory has given its share, from the lowest slot upward and
    // until the count is reached.
    for (std::int32_t slot = 0; slot < EquipSlotCount && left > 0; ++slot)
    {
        const CInvItem* item = equipmentSlot(*character, slot);
        if (!item || !matches(*item))
            continue;
        character->clearSlot(slot);
        emptied = true;
        // An emptied slot counts as one item, whatever count the item in it had.
        --left;
    }
    // The model and the HUD are refreshed here just for changed equipment; a removal from the
    // inventory alone ends at this point.
    if (!emptied)
        return;
    if (RTSUnit* unit = character->getClientUnit(false))
        unit->updateModel();
    refreshControlledHud(*character);
}

// ---- Equipping

// dlgEquipItem(itemId, [tag], [characterId])
ConsoleFunction(dlgEquipItem, void, 2, 4, "")
{
    const std::int32_t id = idArg(argc, argv, 3);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("dlgEquipItem() - character %d not found.", id);
        return;
    }
    const std::uint32_t itemId = itemIdArg(argc, argv, 1);
    const std::int32_t tag = intArg(argc, argv, 2, 0);
    // The list can be null. The loop condition tests it, and the index then stays -1 as for an
    // item that is not there.
    const ItemList* list = character->getInventoryConst();
    std::int32_t index = -1;
    // The search ends at the first entry with the same id and tag. As in dlgRemoveItem, a tag left
    // out asks for tag 0.
    for (std::size_t i = 0; list && i < list->size() && index < 0; ++i)
        if ((*list)[i].id == itemId && (*list)[i].properties[PropTag] == tag)
            index = static_cast<std::int32_t>(i);
    // With a client unit the item is equipped now, or its absence is warned about; the code below
    // is for a character without one.
    if (character->getClientUnit(false))
    {
        if (index < 0)
            CIO::warning("%s - item not found.", "CCharacter::equipItem");
        else
            (void)character->_equipInvItem(index, -1, false);
        return;
    }
    if (index < 0)
    {
        CIO::warning("%s - item with id:%d not found", "cdlgEquipItem", static_cast<std::int32_t>(itemId));
        return;
    }
    // The command carries the item's position in the inventory, not its id.
    queueEquipmentCommand(*character, unitCmd::CodeEquipItem, KeyInventoryIndex, index);
}

// dlgUnequipItem(itemId, [characterId])
ConsoleFunction(dlgUnequipItem, void, 2, 3, "")
{
    const std::int32_t id = idArg(argc, argv, 2);
    CCharacter* character = presentChar(id);
    if (!character)
    {
        CIO::warning("dlgUnequipItem() - character %d not found.", id);
        return;
    }
    const std::uint32_t itemId = itemIdArg(argc, argv, 1);
    // An item worn in two slots is taken off the lower one, as findSlot counts upward.
    unequipFirst(*character, itemId, [itemId](const CInvItem& item) { return item.id == itemId; });
}

// dlgUnequipSlot(slot, [characterId])
ConsoleFunction(dlgUnequipSlot, void, 2, 3, "")
{
    // The slot is checked before the character is looked up, so a bad slot gives just the slot
    // warning. A missing argument reads as -1 and is refused.
    const std::int32_t slot = intArg(argc, argv, 1, -1);
    if (slot < 0 || slot >= EquipSlotCount)
    {
        CIO::warning("%s - invalid slot %d.", "cdlgUnequipSlot", slot);
        return;
    }
    CCharacter* character = presentOrWarn(idArg(argc, argv, 2), "cdlgUnequipSlot");
    const CInvItem* item = character ? equipmentSlot(*character, slot) : nullptr;
    // An unknown character was already warned about by presentOrWarn; an empty slot is no error
    // and ends quietly.
    if (!item || !item->isValid())
        return;
    // Copied out of the slot, because unequipping changes the slot the pointer leads to.
    const CInvItem unequipped = *item;
    unequipFirst(*character, unequipped.id,
                 [&](const CInvItem& other) { return other.sameItem(unequipped); });
}

// dlgEquipBestWeapon([characterId])
ConsoleFunction(dlgEquipBestWeapon, void, 1, 2, "")
{
    equipBest(argc, argv, "cdlgEquipBestWeapon", false);
}

// dlgEquipBestHelmet([characterId])
ConsoleFunction(dlgEquipBestHelmet, void, 1, 2, "")
{
    equipBest(argc, argv, "cdlgEquipBestHelmet", true);
}

// ---- Questions

// dlgIsEquippedItem(itemId, [characterId])
ConsoleFunction(dlgIsEquippedItem, bool, 2, 3, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 2), "cdlgIsEquippedItem");
    const std::uint32_t itemId = itemIdArg(argc, argv, 1);
    // A missing character answers false, after the warning, so a script cannot tell it from an
    // item that is not worn.
    return character &&
           findSlot(*character, [itemId](const CInvItem& item) { return item.id == itemId; }) >= 0;
}

// dlgIsNude([characterId])
ConsoleFunction(dlgIsNude, bool, 1, 2, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 1), "cdlgIsNude");
    if (!character)
        return false;
    const CInvItem* armour = equipmentSlot(*character, BodyArmourSlot);
    // A missing slot counts like an empty one. A missing character, by contrast, answers false
    // above.
    return !armour || armour->isEmpty();
}

// dlgIsInventoryItem(itemId, [characterId])
ConsoleFunction(dlgIsInventoryItem, bool, 2, 3, "")
{
    const CCharacter* character = presentOrWarn(idArg(argc, argv, 2), "cdlgIsInventoryItem");
    return character && character->getItemCount(itemIdArg(argc, argv, 1)) != 0;
}

// dlgOwnsItem(itemId, [characterId])
ConsoleFunction(dlgOwnsItem, bool, 2, 3, "")
{
    const CCharacter* character = presentOrWarn(idArg(argc, argv, 2), "cdlgOwnsItem");
    return character && character->hasItem(itemIdArg(argc, argv, 1));
}

// dlgGetItemsCount(itemId, [characterId], [propertyIndex, propertyValue])
ConsoleFunction(dlgGetItemsCount, std::int32_t, 2, 5, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 2), "cdlgGetItemsCount");
    if (!character)
        return 0;
    const std::uint32_t itemId = itemIdArg(argc, argv, 1);
    // Here the filter starts at argument 3, right after the character, because this command takes
    // no tag: items of the id are counted whatever their tag.
    const PropertyFilter filter(argc, argv, 3, "cdlgGetItemsCount");
    // Each stack's count fits 32 bits but their sum may not, so it is added up in 64 bits and
    // narrowed at the end.
    std::int64_t count = 0;
    const auto add = [&](const CInvItem& item)
    {
        // Stack sizes are added, not entries: a stack of 3 in the inventory and a worn item with
        // count 1 give 4.
        if (item.id == itemId && filter.accepts(item))
            count += item.count;
    };
    if (const ItemList* list = character->getInventoryConst())
        for (std::size_t i = 0; i < list->size(); ++i)
            add((*list)[i]);
    for (std::int32_t slot = 0; slot < EquipSlotCount; ++slot)
        if (const CInvItem* item = equipmentSlot(*character, slot))
            add(*item);
    return saturateToInt32(count);
}

// ---- Robbing

// dlgRobCharacter(victimId, robberId, takeHands, [takeWornItems], [takeSecondHands])
ConsoleFunction(dlgRobCharacter, void, 4, 6, "")
{
    // Neither character falls back to the player: a missing or unreadable id must not make the
    // player a victim or a robber.
    CCharacter* victim = presentChar(intArg(argc, argv, 1, -1));
    CCharacter* robber = presentChar(intArg(argc, argv, 2, -1));
    if (!victim || !robber)
    {
        CIO::warning("dlgRobCharacter() - victim or bandit wasn't found.");
        return;
    }
    // Robbing oneself would add the items to the very list and slots that are emptied afterwards,
    // and so lose them.
    if (victim == robber)
    {
        CIO::warning("dlgRobCharacter() - victim and bandit are the same character.");
        return;
    }
    // A robber whose items go into the victim's own list (a member of the
    // victim's party) already holds them: emptying the list would lose them.
    if (robber->getInventoryConst() != &victim->getInventory())
    {
        // The walk runs over a copy, so nothing addInvItem does can disturb it. The victim's list
        // is emptied after the last item has been handed over.
        const ItemList taken = victim->getInventory();
        for (std::size_t i = 0; i < taken.size(); ++i)
            if (taken[i].isSet())
                robber->addInvItem(taken[i]);
        victim->getInventory().resize(0);
    }
    // The inventory always goes unless it is shared, while the three groups of slots below each
    // wait for their own flag. This first group is emptied through clearSlot.
    if (boolArg(argc, argv, 3, false))
        robSlots(*victim, *robber, {6, 7}, true);
    // The order of the slots is the order in which the robber receives the items.
    if (boolArg(argc, argv, 4, false))
        robSlots(*victim, *robber, {0, 3, 2, 1, 4, 5}, false);
    if (boolArg(argc, argv, 5, false))
        robSlots(*victim, *robber, {8, 9}, false);
    // Refreshed once, after the last move, so the windows show the final state of both characters.
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
    if (RTSUnit* unit = victim->getClientUnit(false))
    {
        // The model is rebuilt after the slots were emptied; done earlier it would still be built
        // from the taken items.
        unit->updateModel();
        (void)unit->restartAnimation(-1.0f);
    }
}

// ---- Weapons

// dlgLoadWeapon([characterId])
ConsoleFunction(dlgLoadWeapon, void, 1, 2, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 1), "cdlgLoadWeapon");
    if (!character)
        return;
    (void)character->reloadWeaponAuto();
    // getActiveWeapon fills in the slot, which is needed to ask for the usage mode the meshes are
    // shown in.
    std::int32_t slot = -1;
    // The weapon is read after the reload, so the meshes are drawn from its new state.
    if (RTSUnit* unit = character->getClientUnit(false))
        if (const CInvItem* weapon = character->getActiveWeapon(false, &slot))
            unit->showWeaponMeshes(*weapon, character->getSlotUsageMode(slot));
    refreshControlledHud(*character);
}

// dlgUnloadWeapon([characterId])
ConsoleFunction(dlgUnloadWeapon, void, 1, 2, "")
{
    CCharacter* character = presentOrWarn(idArg(argc, argv, 1), "cdlgUnloadWeapon");
    if (!character)
        return;
    std::int32_t slot = -1;
    CInvItem* weapon = character->getActiveWeapon(false, &slot);
    CInvItem ammo;
    if (weapon && weapon->isWeaponRanged())
    {
        // The ammunition must be read before the loop below zeroes the properties that describe
        // it, or it could not be given back.
        ammo = weapon->getLoadedAmmo();
        // The range relies on the ammunition properties standing next to each other: a property
        // added between these two would be cleared as well.
        for (std::uint32_t key = CInvItem::PropAmmoCount; key <= CInvItem::PropAmmoSharpenBonus; ++key)
            weapon->properties[key] = 0;
    }
    if (RTSUnit* unit = character->getClientUnit(false); unit && weapon)
    {
        // Hidden first and then shown again, so that the meshes follow the weapon as it is after
        // unloading.
        unit->hideWeaponMeshes(*weapon);
        unit->showWeaponMeshes(*weapon, character->getSlotUsageMode(slot));
    }
    // The ammunition is still the default item when no ranged weapon is active, and then nothing
    // is added.
    if (ammo.isValid())
        character->addInvItem(ammo);
    refreshControlledHud(*character);
}
} // namespace dialogue_item_functions
