// The HUD controls' script functions: using the hand slots (switching and
// cycling modes, reloading, drinking), dragging items on the inventory
// screen and queueing the moves, the options dialog, the combat queue's
// hover and click, and turning in place.
#include <algorithm>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/core/guiCursor.h"
#include "krn_common/gameIO.h"
#include "krn_common/unitCmd.h"
#include "qv/attackData.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/invItemInfo.h"
#include "qv/partySystem.h"
#include "qv/progressionTables.h"
#include "qv/screens/invManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Carries out what the HUD's script calls ask of the controlled character. The console functions
// at the end convert their arguments and hand over to the functions here, which look the character
// up anew, check the request, change the character and usually redraw the panel. Inventory moves
// take two calls: a drag records its source in CInvManager, and the drop reads it, queues actions
// against the working copies and only then lets the window manager move the item. Sources and
// targets share one numbering, in which a list entry is its index and an equipment slot is the
// bitwise complement of its number.
CCharacter* hudCharacter()
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
}

bool hudInCombat()
{
    // True during the placement phase as well, unlike hudInCombatProper, so the two are not
    // interchangeable where action points are concerned.
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

// Combat proper: points are spent and checked outside the placement phase.
bool hudInCombatProper()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat && !controller->mCombatPlacement;
}

void refreshHud()
{
    // Asks for both the slots and a valid active weapon, so this redraw can itself move the active
    // slot when the current one is empty.
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, true);
}

void hudMessage(const char* id)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessageVar(id, nullptr, nullptr);
}

void closeHandslotMenu()
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeRightclickMenu();
}

bool isEquipSlot(std::int32_t slot)
{
    // Slot numbers arrive from script and are used to index the equipment directly, so callers
    // check them here first.
    return slot >= 0 && slot < GameScript::EquipSlotCount;
}

// Loads a slot's weapon from the inventory. An index of -1 means "find ammunition of this kind": a
// single match is used directly, while several open a further menu and end the call without
// reloading or spending anything.
void reloadHandslot(std::int32_t ammoKind, std::int32_t index, std::int32_t slot)
{
    if (!isEquipSlot(slot))
    {
        CIO::warning("%s - invalid slot.", "capmsHandslotReloadWeapon");
        return;
    }
    CCharacter* character = hudCharacter();
    if (!character)
        return;
    // Closed before the search, so that this close cannot come after the menu
    // StartHandslotMetalMenu starts.
    closeHandslotMenu();
    const CInvItem& weapon = character->getEquipment()[std::size_t(slot)];
    if (!weapon.isValid())
        return;
    const std::int32_t cost = std::int16_t(weapon.getReloadApCost());
    // Points matter only outside the placement phase: with 2 points and a cost of 3 the reload is
    // refused in the fight proper, but goes ahead before it or out of combat.
    if (character->getAP() < cost && hudInCombatProper())
    {
        hudMessage("msg_no_ap");
        refreshHud();
        return;
    }
    const ItemList* inventory = character->getInventoryConst();
    if (!inventory)
        return;
    if (index == -1)
    {
        std::int32_t found = 0;
        for (std::size_t i = 0; i < inventory->size(); ++i)
        {
            const CInvItem& entry = (*inventory)[i];
            if (entry.getType() == ItemType::Ammo && entry.getAmmoKind() == ammoKind)
            {
                // The index ends up at the last match, which is used only when it is also the sole
                // one. With no match it stays -1 and the range check further down skips the
                // reload.
                ++found;
                index = std::int32_t(i);
            }
        }
        if (found > 1)
        {
            if (CWindowManager* windows = CWindowManager::get())
                windows->StartHandslotMetalMenu(ammoKind, slot);
            return;
        }
        if (found == 0)
            CIO::warning("%s", "apmsHandslotReloadWeapon() - arrow type was not found.");
    }
    // An index given by script is checked here too, since the inventory may be shorter than the
    // caller assumed.
    if (index >= 0 && std::size_t(index) < inventory->size())
    {
        // Taken as a copy, so the ammunition's data does not depend on the list entry while the
        // reload changes the character.
        const CInvItem ammo = (*inventory)[std::size_t(index)];
        (void)character->reloadWeapon(ammo, slot, true);
        if (RTSUnit* unit = character->getClientUnit(false))
        {
            // The meshes shown are those of the active weapon with its own slot's mode, which need
            // not be the slot just reloaded.
            std::int32_t active = -1;
            if (const CInvItem* held = character->getActiveWeapon(true, &active))
                unit->showWeaponMeshes(*held, character->getSlotUsageMode(active));
        }
        // The same test as the one that checked the points, so a reload that was free to start is
        // free to finish.
        if (hudInCombatProper())
            character->spendAP(cost);
    }
    refreshHud();
}

// Uses up the item in a slot and, if the pack holds the same item, queues a command that puts the
// next one into the slot. Too few points in combat leave the item alone, but the menu closes all
// the same.
void drinkFromSlot(std::int32_t slot)
{
    CCharacter* character = hudCharacter();
    if (!character || !isEquipSlot(slot))
        return;
    const CInvItem potion = character->getEquipment()[std::size_t(slot)];
    if (!potion.isValid())
        return;
    const std::int32_t cost = potion.getActionApCost(3);
    // The cost counts in all of combat, placement included. Out of combat drinking is free and the
    // points are not looked at.
    if (!(hudInCombat() && character->getAP() < cost))
    {
        // The replacement is looked up before the item is used, while the slot's item is still
        // known. The first equal entry is taken, and -1 means there is none.
        std::int32_t refill = -1;
        if (const ItemList* inventory = character->getInventoryConst())
            for (std::size_t i = 0; i < inventory->size() && refill < 0; ++i)
                if ((*inventory)[i].sameItem(potion))
                    refill = std::int32_t(i);
        (void)character->useItem(~slot);
        // Spent before the redraw, so that the panel already shows the reduced points.
        if (hudInCombat())
            character->spendAP(cost);
        refreshHud();
        if (refill != -1)
        {
            // Parameter 5 is the pack index and parameter 6 the slot to fill. The refill goes
            // through the command queue instead of changing the equipment here.
            unitCmd equip(unitCmd::CodeEquipItem, unitCmd::CategoryEquipment);
            equip.setParam(5, refill);
            equip.setParam(6, slot);
            character->addCmd(equip);
        }
    }
    closeHandslotMenu();
}

// The next mode after the slot's current one that the item allows, the
// controller has not disabled, and a held shield does not rule out; -1 when
// none is found in one round.
std::int32_t nextUsageMode(CCharacter& character, const CInvItem& item, std::int32_t slot)
{
    const CGC* controller = CGC::get();
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    // Without the database there are no modes to try, so the loop does not run and the result is
    // -1.
    const std::int32_t modes = database ? database->getAttackCount() : 0;
    const bool holdsShield = character.getShield() != nullptr;
    std::int32_t mode = character.getSlotUsageMode(slot);
    for (std::int32_t tries = 0; tries < modes; ++tries)
    {
        // Steps on and wraps to 0 after the last mode. With five modes and mode 3 current the
        // order is 4, 0, 1, 2, 3: the current mode comes last, so an item with a single allowed
        // mode gets that one back. A current mode of -1 starts at 0.
        mode = mode + 1 >= modes ? 0 : mode + 1;
        if (!item.allowsAttack(mode))
            continue;
        if (controller && std::count(controller->mDisabledAttackModes.begin(),
                                     controller->mDisabledAttackModes.end(), mode) != 0)
            continue;
        const AttackData* attack = controller ? controller->getAttackData(mode) : nullptr;
        // The tag 0x10000 marks the modes a held shield rules out. A mode without attack data is
        // not held back by this test.
        if (attack && (attack->tags & 0x10000u) != 0 && holdsShield)
            continue;
        return mode;
    }
    return -1;
}

// A click on the active slot steps to its next attack mode; a click on another slot makes that one
// active. Nothing happens unless the controller's input state is free.
void leftClickHandslot(std::int32_t slot)
{
    CGC* controller = CGC::get();
    CCharacter* character = hudCharacter();
    if (!controller || controller->mInputState != CGC::InputFree || !character || !isEquipSlot(slot))
        return;
    // Only the command at the head of the queue is looked at. It is null for an empty queue, which
    // is why each later use tests it first.
    const unitCmd* first = character->getCmdCount() > 0 ? &character->getCmd(0) : nullptr;
    if (slot == character->getActiveWeaponSlot())
    {
        const CInvItem& item = character->getEquipment()[std::size_t(slot)];
        if (item.isValid() && (item.isWeapon() || item.isShield()))
        {
            const std::int32_t mode = nextUsageMode(*character, item, slot);
            if (mode >= 0)
            {
                // The mode is stored before the redraw, which writes it into the slot's tooltip
                // script; the tooltip for the new mode is then shown directly.
                character->setSlotUsageMode(slot, mode);
                refreshHud();
                (void)Con::evaluateFormatted("apmsShowItemTooltip(%d, %d);", mode, 0);
            }
        }
    }
    else if (first && first->getCategory() == unitCmd::CategoryMovement &&
             first->getCode() == unitCmd::CodeMove)
        hudMessage("msg_cant_switch_item_on_move");
    else if (character->isImpaled())
        hudMessage("msg_cant_switch_item_when_impaled");
    else
    {
        // If the clicked slot is empty, the redraw that follows can move the active slot on to the
        // first filled weapon slot, because refreshHud asks for a usable weapon.
        character->setActiveWeaponSlot(slot);
        refreshHud();
        if (RTSUnit* unit = character->getClientUnit(false))
        {
            // The model is updated before an animation is started, so the animation plays on the
            // figure with the new weapon.
            unit->updateModel();
            std::int32_t type = 0;
            std::int32_t variant = 0;
            // Picks the animation to resume after the switch: type 1 in combat, with a variant for
            // the character's condition. Out of combat a queued animation 16 is taken up again
            // with the variant from its parameter 0, and anything else falls back to type 0.
            if (character->isInCombat())
            {
                type = 1;
                variant = character->isImpaled() ? 100 : character->isChoking() ? 200 : 0;
            }
            else if (first && first->getCategory() == unitCmd::CategoryAnimation && first->getCode() == 16)
            {
                type = 16;
                variant = first->getParam(0);
            }
            (void)unit->playAnimation(type, variant, true, false, 0.0f);
        }
    }
    if (hudInCombat())
        (void)Con::evaluateText("refreshCombatHint();");
}

void setUsageMode(std::int32_t slot, std::int32_t mode)
{
    CCharacter* character = hudCharacter();
    // The server unit only has to exist here; it is not used further. Without one neither the mode
    // nor the active slot changes.
    if (!character || !isEquipSlot(slot) || !character->getServerUnit(true))
        return;
    character->setSlotUsageMode(slot, mode);
    // The slot is activated only when it is not active already. Its mode is set first, so the
    // model update below sees both values.
    if (slot != character->getActiveWeaponSlot())
        character->setActiveWeaponSlot(slot);
    if (RTSUnit* unit = character->getClientUnit(false))
    {
        unit->updateModel();
        (void)unit->restartAnimation(-1.0f);
    }
    closeHandslotMenu();
    (void)Con::evaluateText("pg_pan.add(PG_ItemTooltip);");
    refreshHud();
}

void setActiveWeaponMode(std::int32_t mode)
{
    CCharacter* character = hudCharacter();
    if (!character)
        return;
    std::int32_t slot = -1;
    // The call also fills in the slot the weapon sits in, which the mode has to be stored under.
    CInvItem* weapon = character->getActiveWeapon(false, &slot);
    if (!weapon || !weapon->allowsAttack(mode))
        return;
    character->setSlotUsageMode(slot, mode);
    if (RTSUnit* unit = character->getClientUnit(false))
    {
        // Hidden before being shown again, because the mode passed to showWeaponMeshes has just
        // changed and the meshes of the old one should not remain.
        unit->hideWeaponMeshes(*weapon);
        unit->showWeaponMeshes(*weapon, character->getSlotUsageMode(slot));
    }
    refreshHud();
}

// ---- Dragging on the inventory screen -----------------------------------------------

void dragInvItem(bool fromList, std::int32_t index)
{
    CWindowManager* windows = CWindowManager::get();
    CInvManager* inventory = CInvManager::get();
    if (!windows || !inventory)
        return;
    // Body armour takes too long to strip in the middle of a fight.
    if (!fromList && index == 3 && hudInCombat())
        return;
    windows->PickItem(fromList, index);
    // The source is recorded only if the pick succeeded. List entry 3 is stored as 3 and equipment
    // slot 3 as -4, so even list entry 0 and slot 0 (-1) stay distinct.
    if (windows->isItemPicked())
        inventory->setDragSource(fromList ? index : ~index);
}

// Whether the character's crafting, or its party's best, sharpens anything.
bool canSharpen(const CCharacter& character)
{
    std::int32_t skill = character.getSkill(11);
    // For a member of the player's party the party's best level replaces the character's own, so
    // one skilled member is enough for all.
    if (character.isInPcParty())
        if (const CPartySystem* parties = CPartySystem::get())
            skill = parties->getPartyMaxSkillLevel(character.getPartyID(), 11);
    const ProgressionTables* tables = ProgressionTables::get();
    // The level index has to be above 0; both 0 and the fallback -1 mean that nothing can be
    // sharpened.
    return tables && tables->mCraft.getCraftLevelIndex("Sharpen", skill, -1) > 0;
}

// The item at an extended index of the working copies; null outside them.
const CInvItem* workingItem(CInvManager& inventory, CCharacter& character, std::int32_t extIndex)
{
    // The sign chooses the list and the complement gives back the slot: -7 is equipment slot 6,
    // while 6 is the seventh inventory entry.
    const ItemList& list = extIndex >= 0 ? inventory.getWorkingInventory() : character.getEquipment();
    const std::int32_t at = extIndex >= 0 ? extIndex : ~extIndex;
    return at >= 0 && std::size_t(at) < list.size() ? &list[std::size_t(at)] : nullptr;
}

// The journal entries a drop on the inventory screen makes for the real
// character; the working copies change by the drop itself.
void queueDropActions(CInvManager& inventory, CWindowManager& windows, CCharacter& working, bool toList,
                      std::int32_t index)
{
    // Decides which actions a drop stands for and adds one or two of them to the journal. It has
    // to run while the working copies still show the state before the drop, since source and
    // target are looked up in them.
    const std::int32_t source = inventory.getDragSource();
    const std::int32_t target = toList ? index : ~index;
    const CInvItem* dragged = workingItem(inventory, working, source);
    if (!dragged || dragged->isEmpty())
        return;
    InvAction main;
    // The action keeps its own copy of the item, because the working lists can change before the
    // action is carried out.
    main.item = *dragged;
    main.source = source;
    main.target = target;
    const CInvItem* occupant = toList ? nullptr : workingItem(inventory, working, target);
    const bool applied = main.item.isApplicable();
    if (applied)
    {
        main.type = INV_ACTION_USE;
        const CInvItem* onto = workingItem(inventory, working, target);
        // An empty target does not block the use; only an item that is present and does not accept
        // this one does.
        if (onto && onto->isSet() && !main.item.canBeUsedOn(*onto))
            return;
        if (main.item.getType() == ItemType::Tool && !canSharpen(working))
            return;
    }
    else if (toList)
    {
        main.type = INV_ACTION_REMOVE;
        // Moving an entry within the list changes nothing for the real character, so no action is
        // queued.
        if (source >= 0)
            return;
    }
    else
        main.type = source < 0 ? INV_ACTION_SWAP : INV_ACTION_EQUIP;
    // Ammunition dropped on a bow hand loads it, as the drop does to the
    // working copy; queued as an equip it would replace the weapon.
    const bool reload = main.type != INV_ACTION_USE && !toList && (index == 6 || index == 7) &&
                        main.item.isAmmo() && occupant && occupant->isWeapon() && occupant->isWeaponRanged();
    if (reload)
    {
        // A reload is recorded the other way round: the item is the weapon, the target is the
        // plain slot number and not its complement, and the source still names the ammunition.
        main.type = INV_ACTION_RELOAD;
        main.item = *occupant;
        main.target = index;
    }
    // A drop onto its own place or one that does not fit ends here, before anything has been
    // recorded or unequipped.
    if (source == target || !working.invCheckItemCompatibility(toList, index, source >= 0,
                                                               source >= 0 ? source : ~source, *dragged))
        return;

    if (!toList && !applied && !reload && occupant && occupant->isSet())
    {
        // A swap between two slots moves the occupant itself when it fits
        // the other slot; otherwise it has to leave first.
        const bool swapCovers = source < 0 && main.type == INV_ACTION_SWAP &&
                                working.invCheckItemCompatibility(false, ~source, false, index, *occupant);
        // When the occupant cannot simply change places, two actions are needed: one that takes it
        // off, then the actual move.
        if (!swapCovers)
        {
            InvAction clear;
            clear.type = INV_ACTION_REMOVE;
            clear.item = *occupant;
            clear.source = target;
            // The snapshot is taken before the slot is emptied, so it shows the state in which the
            // removal starts.
            inventory.fillSnapshot(clear.snapshot, working);
            working.unequipItemSlot(index);
            // The occupant may land in front of the dragged entry.
            if (source >= 0)
            {
                const CInvItem moved = main.item;
                const ItemList& list = inventory.getWorkingInventory();
                // The search starts at the old position because an inserted occupant can only push
                // the entry back: dragged from 2 with the occupant landing at 1, it is found at 3.
                // The window manager's pick index has to follow, or the drop would move another
                // entry.
                for (std::size_t at = std::size_t(source); at < list.size(); ++at)
                    if (list[at].sameItem(moved))
                    {
                        main.source = std::int32_t(at);
                        windows.mPickIndex = main.source;
                        break;
                    }
            }
            // Added before the main action, so the slot is free by the time the journal reaches
            // the move.
            inventory.addAction(clear);
        }
    }
    // This snapshot comes after a possible removal and therefore already shows the emptied slot.
    inventory.fillSnapshot(main.snapshot, working);
    inventory.addAction(main);
}

void dropInvItem(bool toList, std::int32_t index)
{
    CWindowManager* windows = CWindowManager::get();
    CInvManager* inventory = CInvManager::get();
    if (!windows || !inventory)
        return;
    // Without a pick there is nothing the drop could move; a source left
    // from an earlier drag must not queue the item it names.
    if (inventory->getDragSource() == CInvManager::NoDragSource || !windows->isItemPicked())
        return;
    // Equipment slot 3 takes no drop during combat. The drag still ends properly: its source is
    // cleared and the window manager gets its drop, but no action is queued.
    if (!toList && index == 3 && hudInCombat())
    {
        inventory->setDragSource(CInvManager::NoDragSource);
        windows->DropItem(false, 3);
        return;
    }
    CCharacter* working = inventory->getWorkingCharacter();
    const bool inventoryOpen = windows->getWindowState(WindowTable::InventoryScreen);
    // The workshop screens name their slots with negative codes, and every
    // drop there ends the drag.
    const bool slotInRange = !inventoryOpen || toList || isEquipSlot(index);
    // Queued before DropItem, which changes the working copies that the queueing reads. Other
    // screens skip this and just drop the item.
    if (inventoryOpen && working && slotInRange)
        queueDropActions(*inventory, *windows, *working, toList, index);
    // A refused slot keeps the drag going, and with it its source.
    if (slotInRange)
        inventory->setDragSource(CInvManager::NoDragSource);
    windows->DropItem(toList, index);
}

// A card of the combat queue names its character in its "charID" field.
void hoverQueueCard(SimObjectId card)
{
    // The card is looked up first, so the script below does not read a field from an object that
    // no longer exists.
    if (!Sim::lookupObjectById(card))
        return;
    const std::int32_t characterId =
        std::int32_t(Con::evaluateFormatted("return %d.charID;", std::int32_t(card)).getInt());
    const CGC* controller = CGC::get();
    const CCharacterCommon* character =
        controller ? controller->getCharacter(characterId, CCharacterCommon::Present) : nullptr;
    // A character without a client unit leaves the current hover as it is.
    RTSUnit* unit = character ? character->getClientUnit(false) : nullptr;
    GuiRTSTSCtrl* view = getPlayGui();
    if (unit && view)
        view->setHoveredUnit(unit);
}

void clickQueueCard(std::int32_t characterId)
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    CameraKRN* camera = getGameCamera();
    // While the party is set on its tiles a click picks the member to place.
    if (controller->mInCombat && controller->mCombatPlacement)
    {
        const CCharacterCommon* member = controller->getCharacter(characterId, CCharacterCommon::Alive);
        // Only living party members can be chosen for placement. A click on any other card falls
        // through to the camera, as it does outside the placement phase.
        if (member && member->isInPcParty())
        {
            // Control changes first, so that the markers are refreshed for the member now chosen.
            controller->setControlledChar(characterId);
            controller->refreshCombatMarkers();
            return;
        }
    }
    if (camera)
        camera->lookAtChar(characterId, true);
}

void startOptions()
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    // These three menus may stay open underneath the dialog; any other open window keeps it from
    // opening.
    const bool menuOpen = windows->getWindowState(WindowTable::MainMenuGui) ||
                          windows->getWindowState(WindowTable::GameMenu) ||
                          windows->getWindowState(WindowTable::RightclickMenu);
    if (windows->isAnyWindowOpen() && !menuOpen)
        return;
    // Keeps the dialog from being pushed a second time while it is already showing.
    if (windows->getWindowState(WindowTable::OptionsDlg))
        return;
    (void)Con::evaluateFormatted(
        "Canvas.pushDialog(%s);",
        Con::quoteScriptString(WindowTable::getWindowName(WindowTable::OptionsDlg)).c_str());
}

void _fnapmsCombatRotateimpl(float x, float y)
{
    CCharacter* character = hudCharacter();
    if (!character)
        return;
    // The point is required and spent whether or not a fight is on. Without one the character does
    // not turn, but the menu is still closed.
    if (character->getAP() < 1)
        hudMessage("msg_no_ap");
    else
    {
        character->rotateTo(x, y);
        character->spendAP(1);
        // Turning changes only the points, so the slots are not redrawn and the active weapon is
        // left alone.
        if (CWindowManager* windows = CWindowManager::get())
            windows->updateInterface(false, false);
    }
    closeHandslotMenu();
}
} // namespace

ENGINE_SCRIPT_FUNCTION(apmsCombatRotate, _fnapmsCombatRotateimpl, "void apmsCombatRotate(F32 x, F32 y)",
                       "Turns the controlled character toward a point for one action point.");

// The two counts are the least and the most arguments, with the function's own name included, so
// three real arguments make 4 and reading starts at 1.
ConsoleFunction(apmsHandslotReloadWeapon, void, 4, 4,
                "(ammoKind, inventoryIndex, slot) Reloads a slot's weapon.")
{
    reloadHandslot(GameScript::intArg(argc, argv, 1, 0), GameScript::intArg(argc, argv, 2, 0),
                   GameScript::intArg(argc, argv, 3, 0));
}

ConsoleFunction(apmsDrinkPotion, void, 2, 2, "(slot) Drinks the item in a slot.")
{
    drinkFromSlot(GameScript::intArg(argc, argv, 1, 0));
}

ConsoleFunction(apmsHandslotLeftClick, void, 2, 2, "(slot) Activates a hand slot or cycles its attack mode.")
{
    leftClickHandslot(GameScript::intArg(argc, argv, 1, 0));
}

ConsoleFunction(setSlotUsageMode, void, 3, 3, "(slot, mode) Sets a slot's attack mode and makes it active.")
{
    setUsageMode(GameScript::intArg(argc, argv, 1, 0), GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(setActiveWeaponAttackMode, void, 2, 2, "(mode) Sets the active weapon's attack mode.")
{
    setActiveWeaponMode(GameScript::intArg(argc, argv, 1, 0));
}

ConsoleFunction(apmsCloseHandslotMenu, void, 1, 1, "Closes the hand slot menu.")
{
    // After the close the tooltip is added to pg_pan again, just as setUsageMode does when it
    // closes the menu.
    closeHandslotMenu();
    (void)Con::evaluateText("pg_pan.add(PG_ItemTooltip);");
}

ConsoleFunction(apmsDragInvItem, void, 3, 3, "(fromList, index) Picks an item up on the inventory screen.")
{
    dragInvItem(GameScript::boolArg(argc, argv, 1, false), GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsDropInvItem, void, 3, 3, "(toList, index) Drops the dragged item and queues the move.")
{
    dropInvItem(GameScript::boolArg(argc, argv, 1, false), GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsInitInvCursor, void, 1, 1, "Looks the item drag cursor up.")
{
    // The cursor becomes null when no object of that name exists or it is not a GuiCursor.
    if (CWindowManager* windows = CWindowManager::get())
        windows->mDragCursor = dynamic_cast<GuiCursor*>(Sim::lookupObject("QelInvCursor"));
}

ConsoleFunction(PG_CombatQueueItemOnMouseEnter, void, 2, 2,
                "(card) Hovers the card's character in the play view.")
{
    hoverQueueCard(SimObjectId(GameScript::intArg(argc, argv, 1, 0)));
}

ConsoleFunction(PG_CombatQueueItemOnMouseLeave, void, 2, 2, "(card) Ends the combat queue card's hover.")
{
    // The card is not consulted: leaving it clears whatever unit is hovered in the view.
    if (GuiRTSTSCtrl* view = getPlayGui())
        view->setHoveredUnit(nullptr);
}

ConsoleFunction(PG_combatQueue_click, void, 2, 2,
                "(characterId) Picks a member to place, else turns the camera to the character.")
{
    clickQueueCard(GameScript::intArg(argc, argv, 1, 0));
}

ConsoleFunction(apmsStartOptions, void, 1, 1, "Opens the options dialog.")
{
    startOptions();
}
