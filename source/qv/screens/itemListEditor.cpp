// The designers' item-list editor: every item of the database on the right,
// the list being designed (or a map container's list) on the left, the
// fields that shape transferred items, and loading, saving and deleting
// lists of the item-list database by name.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/strings/stringTable.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemlistDatabase.h"
#include "qv/gameSystems.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"

namespace
{
// VirtualItemListScreenSave and VirtualItemListScreenDelete both write the whole database to this
// path.
constexpr const char* kItemlistFile = "scripts/data/core/itemlists.dat";

/// The property fields a transfer reads, by property index; the reset
/// writes "0" into all but the damage and loaded-ammunition ones.
constexpr std::int32_t kTransferFields[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 15, 16, 19, 20, 25, 26, 27};
// Fields 15, 25, 26 and 27 are read by a transfer but not listed here, so what the designer typed
// there stays for the next transfer.
constexpr std::int32_t kResetFields[] = {1, 2, 3, 4, 9, 8, 13, 5, 6, 7, 10, 19, 20, 16};

// A designer's field as a whole number; text that is no number reads 0.
std::int32_t scriptInt(const char* expression)
{
    const char* text = Con::evaluateText(expression).getText();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Only text without leading digits counts as no number: "12abc" reads 12, "abc" reads 0. The
    // INT32 bounds matter where long has 64 bits, as 3000000000 then parses without ERANGE.
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return std::int32_t(value);
}

// Points into the controller, so the database is not owned here. The result is null while there is
// no controller, and callers check for that.
ItemlistDatabase* itemlists()
{
    CGC* controller = CGC::get();
    return controller ? &controller->mItemlistDatabase : nullptr;
}

void setActive(const char* control, bool active)
{
    (void)Con::evaluateFormatted("%s.setActive(%d);", control, active ? 1 : 0);
}

// Container mode switches these controls off, because load, save and delete work on mVildList and
// the database and not on the container's list.
void setEditorButtonsActive(bool active)
{
    for (const char* control : {"VILD_loadlist", "VILD_listname", "VILD_Save", "VILD_Delete", "VILD_Load"})
        setActive(control, active);
}

// The entry's id is the list's position in getLists(); VirtualItemListScreenLoad uses the selected
// id directly as that index. Quoting keeps a name with quotation marks from breaking the script
// statement.
void addLoadEntry(const String& name, std::int32_t index)
{
    (void)Con::evaluateFormatted("VILD_loadlist.add(%s, %d);", Con::quoteScriptString(name.c_str()).c_str(),
                                 index);
}

void setListName(const String& name)
{
    (void)Con::evaluateFormatted("VILD_listname.setValue(%s);", Con::quoteScriptString(name.c_str()).c_str());
}

// Adds to whatever the combo already holds, so it must be cleared before a refill. A refill is
// needed after a removal because later positions shift: with three lists, removing number 1 turns
// number 2 into number 1.
void fillLoadList(const ItemlistDatabase& database)
{
    for (std::size_t k = 0; k < database.getLists().size(); ++k)
        addLoadEntry(database.getLists()[k].getName(), std::int32_t(k));
}

// The weight of a stack as the lists show it: damaged armour weighs less.
String stackWeight(const CInvItem& item)
{
    // An empty cell or an item unknown to the database gets a blank label instead of a weight.
    if (item.id >= CInvItem::EmptyId || !item.existsInDb())
        return String();
    const float piece = item.getWeight(true);
    // A negative weight counts as 0. A piece of 1.5 with a count of 4 gives "6.0 lb".
    return String::format("%3.1f lb", double(piece > 0.0f ? piece : 0.0f) * double(item.count));
}
} // namespace

// The one place that decides which list is being edited. In container mode a transfer changes the
// container's own list at once, with no save step; otherwise it changes the working list
// mVildList.
ItemList* CWindowManager::vildLeftList()
{
    return mVildContainerMode && mEditedItemList ? mEditedItemList : &mVildList;
}

// Puts both combos on entry 0 and the reset fields on "0", so the next transfer does not inherit
// the previous item's metal, colour or upgrades.
void CWindowManager::resetVildFields()
{
    (void)Con::evaluateText("VILD_combo_metal.setSelected(0);");
    for (std::int32_t field : kResetFields)
        (void)Con::evaluateFormatted("VILD_prop_%d.setText(\"0\");", field);
    (void)Con::evaluateText("VILD_combo_color.setSelected(0);");
}

// Closes the screen if it is open, otherwise opens it; containerMode matters only when opening.
// Opening builds the lists first, then the combos, then clears selections and fields, and applies
// filter 0 last.
void CWindowManager::ToggleVirtualItemListScreen(bool containerMode)
{
    if (getWindowState(WindowTable::VirtualItemListDesigner))
    {
        ManagedScreenClose(WindowTable::VirtualItemListDesigner, true);
        for (const char* control : {"VILD_combo_metal", "VILD_combo_color", "VILD_loadlist"})
            (void)Con::evaluateFormatted("%s.clear();", control);
        // Undoes the switched-off state that container mode may have left behind.
        setEditorButtonsActive(true);
        deleteNumberedControls("VILD_left_item_", "VILD_right_item_");
        mVildAllItems = ItemList();
        mLeftSelection.clear();
        mRightSelection.clear();
        // The refresh skips a side whose list pointer is null, so nothing is drawn from a list
        // after the screen has closed.
        mExchangeLeft = nullptr;
        mExchangeRight = nullptr;
        return;
    }
    closeAllScreens();
    (void)ManagedScreenOpen(WindowTable::VirtualItemListDesigner, true);
    // Rebuilt at each opening. Without an item database the right side simply stays empty.
    mVildAllItems = ItemList();
    if (const ItemDatabaseQel* database = ItemDatabaseQel::get())
        database->fillItemlistWithDB(mVildAllItems);
    mVildList = ItemList();
    // Without a container list there is nothing to edit in place.
    mVildContainerMode = containerMode && mEditedItemList;
    // Must come after mVildContainerMode is set, since vildLeftList() reads it. The pointer is to
    // the vector member itself, so it stays good when mVildList is later assigned a new content.
    mExchangeLeft = &vildLeftList()->mItems;
    mExchangeRight = &mVildAllItems.mItems;
    if (const CConverter* converter = CConverter::get())
    {
        // The combo ids are the metal ids 0 to 5, which a transfer writes unchanged into
        // PropMetal.
        for (std::int32_t metal = 0; metal <= 5; ++metal)
        {
            const char* name = converter->metalIDToMetalName(metal);
            (void)Con::evaluateFormatted("VILD_combo_metal.add(%s, %d);",
                                         Con::quoteScriptString(name ? name : "").c_str(), metal);
        }
        const std::int32_t colours = converter->getAppearanceOptionsCount(0, false);
        for (std::int32_t option = 0; option < colours; ++option)
        {
            const String name = converter->getAppearanceOptionString(0, option);
            // Options without a name are left out, but the others keep their own index as id. If
            // option 3 has no name, the ids run 2, 4, and the selected id still is the right
            // PropColour value.
            if (!name.isEmpty())
                (void)Con::evaluateFormatted("VILD_combo_color.add(%s, %d);",
                                             Con::quoteScriptString(name.c_str()).c_str(), option);
        }
    }
    if (mVildContainerMode)
    {
        // The name is shown for information; the container's list is edited in place.
        setListName(mEditedItemList->getName());
        setEditorButtonsActive(false);
    }
    else
    {
        if (const ItemlistDatabase* database = itemlists())
            fillLoadList(*database);
        (void)Con::evaluateText("VILD_loadlist.setSelected(0);");
        setListName(String());
        setEditorButtonsActive(true);
    }
    resetVildFields();
    // Selections are keyed by list index, so entries from an earlier list would point at other
    // items.
    mLeftSelection.clear();
    mRightSelection.clear();
    (void)Con::evaluateText("CP_OK.command = \"apmsExchangeScreenPopupOK();\";");
    (void)Con::evaluateText("CP_Cancel.command = \"apmsExchangeScreenPopupCancel();\";");
    filterClick(0, true);
}

// Rebuilds the rows of both sides from mExchangeLeft and mExchangeRight under the current filter.
// Call it after a change to either list, because the rows hold indices and labels taken at the
// time of drawing.
void CWindowManager::VirtualItemListScreenRefreshItems()
{
    // The new rows reuse the same numbered names, so the old ones have to go first. If the profile
    // is missing, both sides therefore stay empty.
    deleteNumberedControls("VILD_left_item_", "VILD_right_item_");
    GuiControlProfile* profile = nullptr;
    const String profileName(Con::evaluateText("return $VILD_items_profile;").getText());
    if (profileName.isEmpty() || !Sim::findObject(profileName.c_str(), profile))
    {
        CIO::warning("%s - couldn't find control profile.", "CWindowManager::VirtualItemListScreenRefreshItems");
        return;
    }
    for (const bool left : {true, false})
    {
        const char* side = left ? "left" : "right";
        const std::vector<CInvItem>* list = left ? mExchangeLeft : mExchangeRight;
        GuiScrollCtrl* scroll = nullptr;
        GuiControl* holder = nullptr;
        if (!list || !Sim::findObject(String::format("VILD_%s_scroll", side).c_str(), scroll) ||
            !Sim::findObject(String::format("VILD_%s_scroll_sizeholder", side).c_str(), holder))
            continue;
        // The margin is 3% of the scroll control's width and a row is 43% as high as it is wide. A
        // scroll width of 250 gives a margin of 7; a holder 214 wide then gives rows of 200 by 86.
        const std::int32_t margin = std::int32_t(float(scroll->getExtent().x) * 0.03f);
        const std::int32_t width = holder->getExtent().x - 2 * margin;
        const std::int32_t height = std::int32_t(float(width) * 0.43f);
        // Counts the rows drawn, while j is the index in the list. They part as soon as the filter
        // hides an item: if item 0 is hidden, item 1 becomes row 0.
        std::int32_t shown = 0;
        for (std::size_t j = 0; j < list->size(); ++j)
        {
            const CInvItem& item = (*list)[j];
            // Filter 0 lets everything through, even items missing from the database. Any other
            // filter needs a database entry before the type can be compared.
            if (currentItemFilter() != 0 && (!item.existsInDb() || !CInvManager::typeMatchesFilter(item, currentItemFilter())))
                continue;
            auto* icon = new fbItemBitmapCtrl;
            icon->assignProfile(profile);
            const String name = String::format("VILD_%s_item_%d", side, shown);
            if (!icon->addToSim(name.c_str()))
            {
                // The control was not registered, so it is still ours to delete. shown is not
                // advanced, which keeps the row numbers without gaps.
                delete icon;
                continue;
            }
            // The sign tells the sides apart and the added 1 keeps index 0 from being the same on
            // both: index 4 is 5 on the left and -5 on the right.
            const std::int32_t reference = left ? std::int32_t(j) + 1 : -(std::int32_t(j) + 1);
            icon->setDataField(StringTable::get().insert("overAction"), nullptr,
                               String::format("apmsGenericScreenRefreshHint(%d, VILD_hint);", reference).c_str());
            icon->setDataField(StringTable::get().insert("outAction"), nullptr,
                               "apmsGenericScreenRefreshHint(10500, VILD_hint);");
            // The click hands over the row number, not the list index, and an empty cell gets no
            // click action.
            icon->setDataField(StringTable::get().insert("clickAction"), nullptr,
                               item.id == CInvItem::EmptyId
                                   ? ""
                                   : String::format("apmsExchangeScreenSelectItem(%d, %d);", shown, left ? 1 : 0)
                                         .c_str());
            // Keeps the list index with the row, as the row number alone does not identify the
            // item under a filter.
            icon->setDataField(StringTable::get().insert("itemIdx"), nullptr, std::to_string(j).c_str());
            holder->addObject(icon);
            icon->resize(Point2I(margin, margin + shown * height), Point2I(width, height));
            icon->setBitmap(item.getImagePath(false).c_str());
            icon->fillBadges(item, false);
            icon->setSlotText(fbItemBitmapCtrl::BottomRight, item.count == 1 ? "" : std::to_string(item.count).c_str());
            icon->setSlotText(fbItemBitmapCtrl::BottomLeft, stackWeight(item).c_str());
            ++shown;
        }
        // Fits the holder to the rows: three rows of 86 with margins of 7 need 272. The scroll
        // control computes its sizes afterwards, so that it works with the new height.
        holder->resize(holder->getPosition(), Point2I(holder->getExtent().x, shown * height + 2 * margin));
        scroll->computeSizes();
        scroll->setScrollPosition(0, 0);
    }
}

// Moves the selection in both directions: chosen left items leave the edited list, chosen right
// items enter it with the properties from the form. Both sets are copied before anything changes,
// because the selections are indices that adding or removing could shift.
void CWindowManager::VirtualItemListScreenTransfer()
{
    ItemList* left = vildLeftList();
    std::vector<CInvItem> removals;
    for (const auto& [index, count] : mLeftSelection)
        if (index >= 0 && std::size_t(index) < left->size())
        {
            CInvItem item = (*left)[std::size_t(index)];
            // The selected count replaces the stack's count, so a part of a stack can be removed.
            item.count = count;
            removals.push_back(item);
        }
    std::vector<CInvItem> additions;
    for (const auto& [index, count] : mRightSelection)
    {
        if (index < 0 || std::size_t(index) >= mVildAllItems.size())
            continue;
        // A copy, so that the properties set below do not alter the catalogue on the right.
        CInvItem item = mVildAllItems[std::size_t(index)];
        item.count = count;
        item.properties[CInvItem::PropMetal] = scriptInt("return VILD_combo_metal.getSelected();");
        // The property index is also the number in the control's name: field 13 is read from
        // VILD_prop_13.
        for (std::int32_t field : kTransferFields)
            item.properties[field] = scriptInt(String::format("return VILD_prop_%d.getValue();", field).c_str());
        item.properties[CInvItem::PropColour] = scriptInt("return VILD_combo_color.getSelected();");
        // Colour 0 on an item that comes in colours is replaced by one the item has.
        if (item.hasColourVariants() && item.properties[CInvItem::PropColour] == 0)
            item.useAnyExistingColor();
        additions.push_back(item);
    }
    for (const CInvItem& item : additions)
        (void)left->addInvItem(item, false);
    for (const CInvItem& item : removals)
        left->removeInvItem(item);
    // The indices no longer match the changed list, so they are dropped before the redraw.
    mLeftSelection.clear();
    mRightSelection.clear();
    resetVildFields();
    VirtualItemListScreenRefreshItems();
}

// Stores mVildList under the typed name and writes the file. An empty name or a missing database
// does nothing.
void CWindowManager::VirtualItemListScreenSave()
{
    const String name(Con::evaluateText("return VILD_listname.getValue();").getText());
    ItemlistDatabase* database = itemlists();
    if (name.isEmpty() || !database)
        return;
    mVildList.setName(name);
    // A list with the same name is overwritten without asking. It keeps its position, so its combo
    // entry stays right.
    if (ItemList* existing = database->getList(name))
        *existing = mVildList;
    else
    {
        database->addList(mVildList);
        // Relies on addList appending: the new entry's id is the last position.
        addLoadEntry(name, std::int32_t(database->getLists().size() - 1));
    }
    database->saveAllItemlists(String(kItemlistFile));
}

void CWindowManager::VirtualItemListScreenLoad()
{
    const ItemlistDatabase* database = itemlists();
    const std::int32_t k = scriptInt("return VILD_loadlist.getSelected();");
    if (!database || k < 0 || std::size_t(k) >= database->getLists().size())
        return;
    const ItemList& chosen = database->getLists()[std::size_t(k)];
    setListName(chosen.getName());
    // Edits go to a copy and reach the database only through a save.
    mVildList = chosen;
    std::erase_if(mVildList.mItems,
                  [](const CInvItem& item)
                  {
                      // Empty cells, id 0 and items missing from the database are dropped from the
                      // copy, each with a warning. The stored list keeps them until it is saved
                      // over.
                      if (item.id != CInvItem::EmptyId && item.id != 0 && item.existsInDb())
                          return false;
                      CIO::warning("%s - item [%d] is not found in items.dat", "CWindowManager::VirtualItemListScreenLoad",
                                   std::int32_t(item.id));
                      return true;
                  });
    mVildContainerMode = false;
    mExchangeLeft = &mVildList.mItems;
    filterClick(0, true);
}

void CWindowManager::VirtualItemListScreenDelete(bool confirmed)
{
    // The first call only asks. Answering Yes runs apmsVILDScreenDelete(1), which returns here
    // with confirmed set.
    if (!confirmed)
    {
        (void)Con::evaluateText("MessageBoxYesNo(\"Are you sure?\", \"Delete the itemlist with this name?\", "
                                "\"apmsVILDScreenDelete(1);\", \"\");");
        return;
    }
    const String name(Con::evaluateText("return VILD_listname.getValue();").getText());
    ItemlistDatabase* database = itemlists();
    if (name.isEmpty() || !database)
        return;
    mVildList.setName(name);
    // With no list of that name, the combo, the edited items and the file stay as they are.
    if (!database->removeList(name))
        return;
    (void)Con::evaluateText("VILD_loadlist.clear();");
    fillLoadList(*database);
    (void)Con::evaluateText("VILD_loadlist.setSelected(0);");
    // The deleted list's items leave the left side too; the database was changed above and is
    // written to disk below.
    mVildList.mItems.clear();
    mVildContainerMode = false;
    mExchangeLeft = &mVildList.mItems;
    database->saveAllItemlists(String(kItemlistFile));
    filterClick(0, true);
}

// Does nothing unless mInputState is 0, which holds for closing as well as opening. It opens the
// editor on a working list, not on a container.
ConsoleFunction(apmsToggleVILDScreen, void, 1, 1, "")
{
    CWindowManager* windows = CWindowManager::get();
    CGC* controller = CGC::get();
    if (windows && controller && controller->mInputState == 0)
        windows->ToggleVirtualItemListScreen(false);
}

ConsoleFunction(apmsVILDScreenTransfer, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->VirtualItemListScreenTransfer();
}

ConsoleFunction(apmsVILDScreenSave, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->VirtualItemListScreenSave();
}

ConsoleFunction(apmsVILDScreenLoad, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->VirtualItemListScreenLoad();
}

ConsoleFunction(apmsVILDScreenDelete, void, 2, 2, "(confirmed)")
{
    // "true" in any case, or a number other than 0.
    const char* flag = argv[1].getText();
    // The dialog's "1" confirms. Text such as "yes" reads as 0 and so brings up the question
    // again.
    const bool confirmed = strcasecmp(flag, "true") == 0 || std::atof(flag) != 0.0;
    if (CWindowManager* windows = CWindowManager::get())
        windows->VirtualItemListScreenDelete(confirmed);
}
