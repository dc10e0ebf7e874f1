// The loot screen: the player character's inventory beside a body, a
// container, an item list or the stash, the transfer between them under the
// weight limit, and learning schematics from either side.
#include <algorithm>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/items/invItemInfo.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Equipment entries of a body carry their slot plus one here.
constexpr std::uint32_t kLootSlotTag = 31;

// The left side of the screen is the character GetPC returns, whichever one is controlled at the
// moment. A missing controller or a character of another class gives null.
CCharacter* lootPlayer()
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->GetPC(true)) : nullptr;
}

void showLootWeight(const CCharacter& player)
{
    (void)Con::evaluateFormatted("LS_weight.setText(\"%1.0f/%1.0f\");", double(player.getWeight()),
                                 double(player.getMaxWeight()));
}

// An item without an info record counts as unlisted. The refresh and take-all share this test, so
// what it hides is not taken either.
bool listedInLoot(const CInvItem& item)
{
    const InvItemInfo* info = item.getInfo(false);
    return info && info->listedInLoot != 0;
}

// Bodies in reach are searched from the controlled character, who need not be the one lootPlayer
// returns.
CCharacter* lootControlledChar()
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
}

// The body a unit stands for: dead characters count while they are present.
CCharacter* lootBody(const RTSUnit& unit)
{
    CGC* controller = CGC::get();
    return controller
               ? dynamic_cast<CCharacter*>(controller->getCharacter(unit.mCharId, CCharacterCommon::Present))
               : nullptr;
}

// A body has a server and a client unit; either stands for the looted one.
bool isLootedUnit(const RTSUnit& unit, SimObjectId lootedId)
{
    if (unit.getId() == lootedId)
        return true;
    const auto* looted = dynamic_cast<const RTSUnit*>(Sim::lookupObjectById(lootedId));
    return looted && looted->mCharId == unit.mCharId;
}
} // namespace

// A body's inventory wins over a plain list. Opening and transferring both resolve the right side
// here, so items move in the same list that mExchangeRight shows.
ItemList* CWindowManager::lootRightList() const
{
    return mLootSources[0] ? mLootSources[0] : mLootList;
}

// Opening reads the right side from mLootSources or mLootList, so a caller sets these first, as
// LootScreenSwitchObject does. If the screen is already open it is closed instead, which drops
// them again.
void CWindowManager::ToggleLootScreen()
{
    if (getWindowState(WindowTable::LootScreen))
    {
        closeLootScreen();
        return;
    }
    // Without a player character there is no left list to fill.
    CCharacter* player = lootPlayer();
    if (!player)
        return;
    closeAllScreens();
    (void)ManagedScreenOpen(WindowTable::LootScreen, true);
    LootScreenFillObjectCombo();
    ItemList* right = lootRightList();
    // An empty source still opens, as an empty list.
    if (!right)
    {
        mLootOwnList = ItemList();
        right = &mLootOwnList;
        mLootList = right;
    }
    // These point straight at the vectors inside the lists, so changes made through the ItemList
    // show up at once. They must be cleared before such a list goes away.
    mExchangeLeft = &player->getInventory().mItems;
    mExchangeRight = &right->mItems;
    // Worn pieces are shown by adding tagged copies to the right list while the originals stay in
    // their slots. The copy from slot 3 carries 4, which leaves 0 free to mean an ordinary entry.
    // LootScreenTransfer uses the tag to find the original again.
    if (ItemList* equipment = mLootSources[1])
        for (std::size_t slot = 0; slot < equipment->size(); ++slot)
        {
            CInvItem copy = (*equipment)[slot];
            if (copy.isEmpty())
                continue;
            copy.properties[kLootSlotTag] = std::int32_t(slot) + 1;
            (void)right->addInvItem(copy, true);
        }
    // Selections are list indices with counts, so ones made on an earlier list would now name
    // other items.
    mLeftSelection.clear();
    mRightSelection.clear();
    showLootWeight(*player);
    // The cancel handler belongs to the screen's scripts.
    for (const auto& [button, command] : {std::pair{"CP_OK", "apmsExchangeScreenPopupOK();"},
                                          std::pair{"CP_Cancel", "apmsExchangeScreenPopupCancel();"}})
        if (SimObject* control = Sim::lookupObject(button))
            hud::setField(*control, "command", command);
    // Runs last, with both lists, the weight text and the button commands in place.
    filterClick(0, true);
}

// Undoes what opening set up, in an order that matters. The tagged copies go while mExchangeRight
// still points at their list, then the pointers are cleared, then the screen's own list is
// emptied. Scripts run at the end, when they find the state already reset.
void CWindowManager::closeLootScreen()
{
    filterClick(0, false);
    ManagedScreenClose(WindowTable::LootScreen, true);
    CWindowManager::deleteNumberedControls("LS_left_item_", "LS_right_item_");
    // Without this the body would keep a carried duplicate of each listed piece it still wears.
    if (mExchangeRight)
        std::erase_if(*mExchangeRight,
                      [](const CInvItem& entry) { return entry.properties[kLootSlotTag] != 0; });
    mExchangeLeft = nullptr;
    mExchangeRight = nullptr;
    mLootSources[0] = nullptr;
    mLootSources[1] = nullptr;
    mLootList = nullptr;
    // Worn pieces may have been taken, so the looted unit's client unit, if there is one, updates
    // its model.
    if (auto* unit = dynamic_cast<RTSUnit*>(Sim::lookupObjectById(mLootUnitId)))
        if (RTSUnit* ghost = unit->getClientMe(false))
            ghost->updateModel();
    mLootOwnList = ItemList();
    mLeftSelection.clear();
    mRightSelection.clear();
    if (!mLootCloseCommand.isEmpty())
    {
        // The command is copied and cleared before it runs. It therefore fires once even if its
        // script opens and closes the screen again, and a new command set by that script is kept.
        const String command = mLootCloseCommand;
        mLootCloseCommand = String();
        (void)Con::evaluateText(command.c_str());
    }
    if (Con::functionExists("onLootScreenClose"))
        (void)Con::evaluateText("onLootScreenClose();");
}

// Rebuilds both columns from the exchange lists. Icon names count the shown rows, while hints,
// menus and itemIdx use the position in the list, because skipped entries make the two differ: if
// entry 0 is hidden, entry 1 becomes LS_left_item_0 with itemIdx 1.
void CWindowManager::LootScreenRefreshItems()
{
    // The old icons go first, since the new ones reuse their names.
    CWindowManager::deleteNumberedControls("LS_left_item_", "LS_right_item_");
    const std::string profileName = Con::evaluateText("return $LS_items_profile;").getText();
    GuiControlProfile* profile = nullptr;
    if (profileName.empty() || !Sim::findObject(profileName.c_str(), profile))
    {
        CIO::error("%s - couldn't find control profile.", "CWindowManager::LootScreenRefreshItems");
        return;
    }
    for (const bool left : {true, false})
    {
        const char* side = left ? "left" : "right";
        GuiScrollCtrl* scroll = nullptr;
        GuiControl* holder = nullptr;
        const std::vector<CInvItem>* list = left ? mExchangeLeft : mExchangeRight;
        // A side that lacks its list or controls is skipped, and the other one is still filled.
        if (!list || !Sim::findObject(String::format("LS_%s_scroll", side).c_str(), scroll) ||
            !Sim::findObject(String::format("LS_%s_scroll_sizeholder", side).c_str(), holder))
            continue;
        // The margin comes from the scroll control and the icon width from the holder. With a
        // scroll 250 wide and a holder 240 wide, the margin is 7 and the icons are 226 by 97.
        // Three rows then make the holder 3 * 97 + 14 = 305 high.
        const std::int32_t margin = std::int32_t(float(scroll->getExtent().x) * 0.03f);
        const std::int32_t width = holder->getExtent().x - 2 * margin;
        const std::int32_t height = std::int32_t(float(width) * 0.43f);
        Point2I next(margin, margin);
        std::int32_t shown = 0;
        for (std::size_t j = 0; j < list->size(); ++j)
        {
            const CInvItem& item = (*list)[j];
            if (item.isEmpty() || !item.existsInDb() ||
                !CInvManager::typeMatchesFilter(item, mCurrentFilter) || !listedInLoot(item))
                continue;
            const std::int32_t index = std::int32_t(j);
            auto* icon = new fbItemBitmapCtrl;
            icon->assignProfile(profile);
            // One signed number tells both side and entry: entry 0 is 1 on the left and -1 on the
            // right. Without the added one, entry 0 would be the same on both sides.
            hud::setField(
                *icon, "overAction",
                String::format("apmsGenericScreenRefreshHint(%d, LS_hint);", left ? index + 1 : -(index + 1))
                    .c_str());
            hud::setField(*icon, "outAction", "apmsGenericScreenRefreshHint(10500, LS_hint);");
            hud::setField(
                *icon, "rightClickAction",
                String::format("apmsStartLootScreenContextMenu(%d, %d);", left ? 1 : 0, index).c_str());
            // The click passes the row number that ends the icon's name, not the list index.
            hud::setField(
                *icon, "clickAction",
                String::format("apmsExchangeScreenSelectItem(%d, %d);", shown, left ? 1 : 0).c_str());
            hud::setField(*icon, "itemIdx", String::format("%d", index).c_str());
            // An icon that fails to register uses up no row, so names and positions stay without
            // gaps.
            if (!icon->addToSim(String::format("LS_%s_item_%d", side, shown).c_str()))
            {
                delete icon;
                continue;
            }
            holder->addObject(icon);
            icon->resize(next, Point2I(width, height));
            next.y += height;
            icon->setBitmap(item.getImagePath(true).c_str());
            icon->setSlotText(fbItemBitmapCtrl::BottomRight,
                              item.count == 1 ? "" : std::to_string(item.count).c_str());
            // This is the weight of the whole stack: 3 units of 2.5 lb show 7.5 lb. Ids from
            // EmptyId upwards show no weight.
            icon->setSlotText(
                fbItemBitmapCtrl::BottomLeft,
                item.id < CInvItem::EmptyId
                    ? String::format("%3.1f lb", double(item.getWeight(true) * float(item.count))).c_str()
                    : "");
            icon->fillBadges(item, false);
            ++shown;
        }
        holder->resize(holder->getPosition(), Point2I(holder->getExtent().x, shown * height + 2 * margin));
        // The sizes are computed after the holder has its final height, or the scroll range would
        // fit the previous list.
        scroll->computeSizes();
        scroll->setScrollPosition(0, 0);
    }
}

// Moves the selected items both ways in one step. The weight is checked before anything moves, so
// a refused transfer changes neither list and keeps the selection.
void CWindowManager::LootScreenTransfer()
{
    const auto [taken, given] = getSelectedWeights();
    CCharacter* player = lootPlayer();
    if (!player)
    {
        CIO::error("%s - PC not found.", "CWindowManager::LootScreenTransfer");
        return;
    }
    if (!mExchangeLeft || !mExchangeRight)
        return;
    const float weight = player->getWeight();
    const float after = weight + taken - given;
    // Only a transfer that makes the player heavier can be refused. At 160 of 150 lb, taking 5 and
    // giving 10 ends at 155 and passes, while taking 10 and giving 5 ends at 165 and is refused.
    if (after > weight && after > player->getMaxWeight())
    {
        addTextboxMessageVar("msg_too_much_weight", nullptr, nullptr);
        return;
    }
    // Copies the selected entries before anything moves, because removing one item may shift the
    // indices of the rest. Counts are capped at the stack, so 10 asked of a stack of 4 gives 4.
    // Indices outside the list and counts of 0 or less are dropped.
    const auto copies = [](const std::vector<std::pair<std::int32_t, std::int32_t>>& selection,
                           const std::vector<CInvItem>& list)
    {
        std::vector<CInvItem> out;
        for (const auto& [index, count] : selection)
            if (index >= 0 && std::size_t(index) < list.size() && count > 0)
            {
                CInvItem copy = list[std::size_t(index)];
                copy.count = std::min(count, copy.count);
                out.push_back(copy);
            }
        return out;
    };
    const std::vector<CInvItem> takenItems = copies(mRightSelection, *mExchangeRight);
    const std::vector<CInvItem> givenItems = copies(mLeftSelection, *mExchangeLeft);
    ItemList* right = lootRightList();
    ItemList& left = player->getInventory();
    for (CInvItem item : takenItems)
    {
        // The copy must still have its tag here, as the entry to be removed has it too.
        right->removeInvItem(item);
        const std::int32_t tag = item.properties[kLootSlotTag];
        // Tag 4 leads back to slot 3. The tagged copy has left the right list already; this takes
        // the same count off the original, so the piece does not stay on the body as well.
        if (mLootSources[1] && tag > 0 && std::size_t(tag) <= mLootSources[1]->size())
        {
            // Part of a stack taken leaves the rest on the body.
            CInvItem& worn = (*mLootSources[1])[std::size_t(tag - 1)];
            worn.count -= item.count;
            if (worn.count <= 0)
                worn = CInvItem();
        }
        // Stacks match on all properties, so a tag left on would keep the piece from joining equal
        // items.
        item.properties[kLootSlotTag] = 0;
        (void)left.addInvItem(item);
        // Called once per taken entry, not per unit, and after the item has reached the inventory.
        player->callCharCallback("onAddItem", String::format("%d", std::int32_t(item.id)).c_str());
    }
    // Given items get no tag, so they join the carried list rather than a slot and stay there when
    // closing removes the tagged copies.
    for (const CInvItem& item : givenItems)
    {
        left.removeInvItem(item);
        (void)right->addInvItem(item);
    }
    // Both lists have changed, so the old indices no longer fit.
    mLeftSelection.clear();
    mRightSelection.clear();
    showLootWeight(*player);
    LootScreenRefreshItems();
    LootScreenFillObjectCombo();
}

// Selects the whole right side and leaves the weight check and the move to LootScreenTransfer,
// then looks for a body that still holds something. The current filter is not asked, so entries
// hidden only by it are selected too.
void CWindowManager::LootScreenTakeAll()
{
    mLeftSelection.clear();
    mRightSelection.clear();
    if (mExchangeRight)
        for (std::size_t j = 0; j < mExchangeRight->size(); ++j)
        {
            const CInvItem& item = (*mExchangeRight)[j];
            if (item.getInfo(true) && listedInLoot(item))
                mRightSelection.emplace_back(std::int32_t(j), item.count);
        }
    LootScreenTransfer();
    // A refused transfer leaves its selection in place, so it is cleared here again.
    mLeftSelection.clear();
    mRightSelection.clear();

    CCharacter* controlled = lootControlledChar();
    if (!controlled)
        return;
    std::vector<RTSUnit*> units = controlled->getCharsInLootDistance();
    if (units.size() < 2)
        return;
    const auto looted = std::find_if(
        units.begin(), units.end(), [this](const RTSUnit* unit) { return isLootedUnit(*unit, mLootUnitId); });
    // When the looted unit is not among those in reach, the screen stays as it is.
    if (looted == units.end())
        return;
    // The current body comes first, so what is left on it is shown again.
    std::rotate(units.begin(), looted, units.end());
    // With A, B and C in reach and B looted, the order is now B, C, A. The first body with weight
    // left is opened and the search ends.
    for (const RTSUnit* unit : units)
        if (const CCharacter* body = lootBody(*unit); body && body->getWeight() > 0.0f)
        {
            LootScreenSwitchObject(body->getID());
            return;
        }
}

// Closes first, because closing clears mLootSources and would wipe the new body's lists. The
// window is then closed, so ToggleLootScreen opens it. When the character is not found, the screen
// stays closed.
void CWindowManager::LootScreenSwitchObject(std::int32_t characterId)
{
    if (getWindowState(WindowTable::LootScreen))
        closeLootScreen();
    CGC* controller = CGC::get();
    auto* character =
        controller
            ? dynamic_cast<CCharacter*>(controller->getCharacter(characterId, CCharacterCommon::Present))
            : nullptr;
    if (!character)
    {
        CIO::error("%s - can't get a character.", "CWindowManager::LootScreenSwitchObject");
        return;
    }
    mLootSources[0] = &character->getInventory();
    mLootSources[1] = &character->getEquipment();
    // The client unit is preferred, with the server unit as the fallback.
    RTSUnit* unit = character->getClientUnit(false);
    if (!unit)
        unit = character->getServerUnit(true);
    if (unit)
        mLootUnitId = unit->getId();
    ToggleLootScreen();
}

// Lists the bodies in the controlled character's reach with their current weights, which is why a
// transfer calls it again. Entries are keyed by character id, the same id that
// LootScreenSwitchObject takes. With no body in reach the combo is hidden.
void CWindowManager::LootScreenFillObjectCombo()
{
    auto* combo = dynamic_cast<GuiPopUpMenuCtrl*>(Sim::lookupObject("LS_ComboLootList"));
    if (!combo)
        return;
    const CCharacter* controlled = lootControlledChar();
    const std::vector<RTSUnit*> units =
        controlled ? controlled->getCharsInLootDistance() : std::vector<RTSUnit*>();
    if (units.empty())
    {
        combo->setVisible(false);
        return;
    }
    combo->clear();
    for (const RTSUnit* unit : units)
        if (const CCharacter* body = lootBody(*unit))
            combo->addEntry(
                String::format("%s (%.1f lbs)", body->getName(), double(body->getWeight())).c_str(),
                body->getID());
    // Selecting from here must not run the combo's command, which switches
    // bodies; an id no entry has clears the selection and its text.
    const auto* looted = dynamic_cast<const RTSUnit*>(Sim::lookupObjectById(mLootUnitId));
    combo->setSelected(looted ? looted->mCharId : -1, false);
    combo->setVisible(true);
}

void CWindowManager::LootScreenStartContextMenu(bool left, std::int32_t index)
{
    const std::vector<CInvItem>* list = left ? mExchangeLeft : mExchangeRight;
    if (!list || index < 0 || std::size_t(index) >= list->size())
        return;
    const CInvItem& item = (*list)[std::size_t(index)];
    const InvItemInfo* info = item.isEmpty() ? nullptr : item.getInfo(false);
    CGC* controller = CGC::get();
    if (!info || !controller)
        return;
    // The menu's controls are checked before the item: a broken menu is
    // reported whatever the item offers.
    std::vector<LootMenuEntry> entries;
    // A schematic that is already known gets no entry, so the menu can be opened with none.
    if (info->isSchematic != 0 && !controller->hasKnownSchematic(std::int32_t(item.id)))
        entries.push_back({hud::scriptGlobal("$inv_usage_string_add_schematic"),
                           String::format("apmsLootScreenAddSchematic(%d, %d);", left ? 1 : 0, index)});
    openCentredMenu(entries, "CWindowManager::LootScreenStartContextMenu", true);
}

ConsoleFunction(apmsToggleLootScreen, void, 1, 1, "Opens or closes the loot screen.")
{
    CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    // This command works only while input is free. LootScreenSwitchObject calls ToggleLootScreen
    // directly and does not pass this test.
    if (controller && windows && controller->mInputState == CGC::InputFree)
        windows->ToggleLootScreen();
}

ConsoleFunction(apmsLootScreenTransfer, void, 1, 1, "Moves the chosen items between the two lists.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->LootScreenTransfer();
}

ConsoleFunction(apmsLootScreenTakeAll, void, 1, 1, "Takes everything the source lists.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->LootScreenTakeAll();
}

ConsoleFunction(apmsLootScreenSwitchObject, void, 2, 2, "(characterId) Shows that character's body.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->LootScreenSwitchObject(GameScript::intArg(argc, argv, 1, 0));
}

// The arguments come from the rightClickAction that LootScreenRefreshItems writes: 1 or 0 for the
// side, then the index in the list.
ConsoleFunction(apmsStartLootScreenContextMenu, void, 3, 3, "(isLeft, index) Opens the entry's menu.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->LootScreenStartContextMenu(GameScript::boolArg(argc, argv, 1, false),
                                            GameScript::intArg(argc, argv, 2, 0));
}

ConsoleFunction(apmsLootScreenContextMenuClose, void, 1, 1, "Closes the entry's menu.")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeRightclickMenu();
}

// Teaches the schematic by its item id and leaves the item in its list. The index is checked again
// here because the list may have changed since the menu was opened.
ConsoleFunction(apmsLootScreenAddSchematic, void, 3, 3, "(isLeft, index) Learns the entry's schematic.")
{
    CWindowManager* windows = CWindowManager::get();
    CGC* controller = CGC::get();
    if (!windows || !controller)
        return;
    const bool left = GameScript::boolArg(argc, argv, 1, false);
    const std::int32_t index = GameScript::intArg(argc, argv, 2, 0);
    const std::vector<CInvItem>* list = left ? windows->mExchangeLeft : windows->mExchangeRight;
    if (!list || index < 0 || std::size_t(index) >= list->size())
    {
        CIO::error("%s - can't find item.", "capmsLootScreenAddSchematic");
        return;
    }
    // The refresh replaces the icons, so the selection made on the old ones is dropped with them.
    windows->mLeftSelection.clear();
    windows->mRightSelection.clear();
    controller->addKnownSchematic(std::int32_t((*list)[std::size_t(index)].id));
    windows->LootScreenRefreshItems();
    windows->closeRightclickMenu();
}
