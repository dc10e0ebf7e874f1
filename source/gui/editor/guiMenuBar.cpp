// The menu bar's class record, fields, menus and items, script methods,
// callbacks and accelerators.
#include "gui/editor/guiMenuBar.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiMenuBarLists.h"
#include "sim/actionMap.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/windowInputGenerator.h"

// Keeps the menu bar's data as a tree: the bar owns menus, menus own items, and an item may own a
// submenu, which is again a menu record. Script calls enter through the menuBar functions near the
// end, find records by text or id, and change them directly or through the class's methods.
// Selections go back to script through the callbacks. The bar also holds plain pointers to the
// hovered and pressed menus and the open submenu item, so the deleting code here drops those
// pointers before it frees a record. registerAccelerators numbers the items with slots, and
// acceleratorSlotPressed later finds the item by that number.
ConcreteClassRep<GuiMenuBar> GuiMenuBar::sClassRep("GuiMenuBar", "TypeGuiMenuBar", &GuiTickCtrl::sClassRep,
                                                   "Gui Other");
// Constant-initialised, so it already holds -1 before the constructor of the object below receives
// its address.
std::int32_t TypeGuiMenuBarRef = -1;
SimObjectRefConsoleBaseType<GuiMenuBar> gTypeGuiMenuBarRef(&TypeGuiMenuBarRef, "TypeGuiMenuBarRef");

const EngineTypeInfo* GuiMenuBar::staticGetType()
{
    // Built on the first call and reused afterwards. The parent's type is an argument of the
    // constructor, so GuiTickCtrl's type exists before this one is built.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiMenuBar, _Private::_ConcreteClassBase<GuiMenuBar>>>
        sType("GuiMenuBar", &EngineExportScope::root(),
              "@brief GUI Control which displays a horizontal bar with individual drop-down menu items. Each "
              "menu item may also have submenu items.\n\n@ingroup GuiCore",
              GuiTickCtrl::staticGetType());
    return &*sType;
}

// Each ENGINE_CALLBACK yields an object named after the class and the callback, which the matching
// callOn method raises. The types listed last must agree in order and number with the arguments
// passed to raise.
ENGINE_CALLBACK(GuiMenuBar, onMouseInMenu, void, "void onMouseInMenu(bool isInMenu)",
                "Called whenever the mouse has hovered over a menu title long enough, and when it leaves "
                "the bar after that.\n@param isInMenu True when the mouse entered the menu bar.",
                bool);
ENGINE_CALLBACK(GuiMenuBar, onMenuSelect, void, "void onMenuSelect(S32 menuId, const char* menuText)",
                "Called whenever a menu is selected.\n@param menuId Index id of the clicked menu\n@param "
                "menuText Text of the clicked menu",
                std::int32_t, String);
ENGINE_CALLBACK(GuiMenuBar, onMenuItemSelect, void,
                "void onMenuItemSelect(S32 menuId, const char* menuText, S32 menuItemId, const char* "
                "menuItemText)",
                "Called whenever an item in a menu is selected.\n@param menuId Index id of the menu which "
                "contains the selected menu item\n@param menuText Text of the menu which contains the "
                "selected menu item\n@param menuItemId Index id of the selected menu item\n@param "
                "menuItemText Text of the selected menu item",
                std::int32_t, String, std::int32_t, String);
ENGINE_CALLBACK(GuiMenuBar, onSubmenuSelect, void, "void onSubmenuSelect(S32 submenuId, const char* submenuText)",
                "Called whenever a submenu is selected.\n@param submenuId Id of the selected submenu\n@param "
                "submenuText Text of the selected submenu",
                std::int32_t, String);

// The bar derives from a tick control, so ticking is switched off here and stays off until
// something asks for it.
GuiMenuBar::GuiMenuBar()
{
    setProcessTicks(false);
}

// Covers a bar that is destroyed without going through onRemove. After onRemove the list is
// already empty and the second clearing does nothing.
GuiMenuBar::~GuiMenuBar()
{
    clearMenus();
}

void GuiMenuBar::registerFields()
{
    addTypedField("padding", TypeS32, fieldOffset(&GuiMenuBar::mPadding),
                  "Extra padding to add to the bounds of the control.\n");
    Parent::registerFields();
}

// Takes the bar out of use in a fixed order: accelerators first, then an open drop-down, then the
// records, and the parent's part last. The drop-down has to be closed while the menus it was
// opened from still exist. Each link from canvas to generator may be null, in which case there are
// no window entries to drop.
void GuiMenuBar::onRemove()
{
    // Entries of the window's list name the bar only weakly; dropping them
    // here keeps a key press from finding a bar that is gone.
    if (GuiCanvas* canvas = getRoot())
        if (PlatformWindow* window = canvas->getPlatformWindow())
            if (WindowInputGenerator* generator = window->getInputGenerator())
                generator->removeAccelerators(this);
    if (mDropBackground)
    {
        // Cell (-1, -1) lies in no row, so the list has no item selected when the menu is
        // dismissed; visibleItem also answers a negative row with null.
        if (mDropList)
            (void)mDropList->selectCell(Point2I(-1, -1));
        dismissMenu();
    }
    clearMenus();
    Parent::onRemove();
}

// ---- Callbacks ---------------------------------------------------------------------------

void GuiMenuBar::callOnMouseInMenu(bool isInMenu)
{
    GuiMenuBar_onMouseInMenu_callback.raise(this, isInMenu);
}

void GuiMenuBar::callOnMenuSelect(std::int32_t menuId, const char* menuText)
{
    GuiMenuBar_onMenuSelect_callback.raise(this, menuId, String(menuText));
}

void GuiMenuBar::callOnMenuItemSelect(std::int32_t menuId, const char* menuText, std::int32_t itemId,
                                      const char* itemText)
{
    GuiMenuBar_onMenuItemSelect_callback.raise(this, menuId, String(menuText), itemId, String(itemText));
}

void GuiMenuBar::callOnSubmenuSelect(std::int32_t submenuId, const char* submenuText)
{
    GuiMenuBar_onSubmenuSelect_callback.raise(this, submenuId, String(submenuText));
}

// ---- Lookups -----------------------------------------------------------------------------

namespace
{
// Decides how a target is read: a leading digit means an id, anything else a text. Null counts as
// text. A sign is not a digit, so "-5" is compared as text and a negative id cannot be named this
// way.
bool startsWithDigit(const char* text)
{
    return text && *text >= '0' && *text <= '9';
}

// The id a target starting with digits names: its leading digits, clamped
// to the id's range.
std::int32_t targetId(const char* target)
{
    // The sum is kept in 64 bits and clamped after every digit, so it cannot overflow however long
    // the target is. "12abc" gives 12, since reading stops at the first other character, and
    // "99999999999" gives 2147483647.
    std::int64_t value = 0;
    for (const char* at = target; *at >= '0' && *at <= '9'; ++at)
        value = std::min<std::int64_t>(value * 10 + (*at - '0'), INT32_MAX);
    return static_cast<std::int32_t>(value);
}

// Works for menus and items alike, since both records have an id and a text. Texts are compared
// without regard to case, and when byId is set the text is not looked at.
template <class Record>
bool recordMatches(const Record& record, const char* target, bool byId, std::int32_t id)
{
    return byId ? record.id == id : strcasecmp(record.text.c_str(), target) == 0;
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}
} // namespace

// Returns the first match in bar order, so with duplicate texts or ids the later menus are reached
// only once the earlier ones no longer match. Hidden menus are found too. A null target is treated
// as an empty text and matches only a menu whose text is empty. The pointer belongs to the bar and
// is valid until that menu is freed.
GuiMenuBar::MenuRecord* GuiMenuBar::lookupMenu(const char* target) const
{
    target = orEmpty(target);
    const bool byId = startsWithDigit(target);
    const std::int32_t id = byId ? targetId(target) : 0;
    for (const auto& menu : mMenus)
        if (recordMatches(*menu, target, byId, id))
            return menu.get();
    return nullptr;
}

// Searches one chain only and does not descend into submenus. A null menu gives null, so the
// result of lookupMenu, or an item's submenu pointer that was never filled, can be passed straight
// in.
GuiMenuBar::MenuItemRecord* GuiMenuBar::lookupMenuItem(const MenuRecord* menu, const char* target)
{
    if (!menu)
        return nullptr;
    target = orEmpty(target);
    const bool byId = startsWithDigit(target);
    const std::int32_t id = byId ? targetId(target) : 0;
    for (const auto& item : menu->items)
        if (recordMatches(*item, target, byId, id))
            return item.get();
    return nullptr;
}

// Takes two steps: the item in the menu, then the entry in that item's submenu. An item whose
// submenu flag is off gives null even if it still owns entries from earlier.
GuiMenuBar::MenuItemRecord* GuiMenuBar::lookupSubmenuItem(const MenuRecord* menu, const char* itemTarget,
                                                          const char* submenuTarget)
{
    MenuItemRecord* item = lookupMenuItem(menu, itemTarget);
    if (!item || !item->isSubmenu || !item->submenu)
        return nullptr;
    return lookupMenuItem(item->submenu.get(), submenuTarget);
}

// Turns a row of the drop-down into an item by counting visible items only.
GuiMenuBar::MenuItemRecord* GuiMenuBar::visibleItem(const MenuRecord* chain, std::int32_t row)
{
    if (!chain || row < 0)
        return nullptr;
    // The order of the test matters: a hidden item fails the first half and leaves row alone. With
    // A visible, B hidden and C visible, row 1 drops to 0 at A, stays 0 at B and returns C; row 2
    // runs off the end and gives null.
    for (const auto& item : chain->items)
        if (item->visible && row-- == 0)
            return item.get();
    return nullptr;
}

// Compares addresses and never reads through the argument, so it can be asked about a menu that
// may already have been freed.
bool GuiMenuBar::holdsMenu(const MenuRecord* menu) const
{
    return std::any_of(mMenus.begin(), mMenus.end(), [menu](const auto& m) { return m.get() == menu; });
}

// Meant for use after a callback. holdsMenu has to come first, because the second half reads
// menu->items and may do so only once the menu is known to be alive. The item pointer is compared,
// not read.
bool GuiMenuBar::stillHolds(const MenuRecord* menu, const MenuItemRecord* item) const
{
    return holdsMenu(menu) && std::any_of(menu->items.begin(), menu->items.end(),
                                          [item](const auto& i) { return i.get() == item; });
}

// ---- Editing -----------------------------------------------------------------------------

namespace
{
// Fills the parts that menu items and submenu items share. The callers set enabled themselves
// because their rules differ, and null texts become empty ones.
std::unique_ptr<GuiMenuBar::MenuItemRecord> makeItem(const char* text, std::int32_t id, const char* accelerator,
                                                     std::int32_t checkGroup)
{
    auto item = std::make_unique<GuiMenuBar::MenuItemRecord>();
    item->text = orEmpty(text);
    item->id = id;
    item->accelerator = orEmpty(accelerator);
    item->checkGroup = checkGroup;
    return item;
}
} // namespace

// Menus are appended, so bar order is the order of the calls. Neither the id nor the text is
// checked for duplicates.
void GuiMenuBar::addMenu(const char* text, std::int32_t id)
{
    text = orEmpty(text);
    // A target that starts with a digit is read as an id, so a menu named "3D" could never be
    // found by its text; "3D" would look for id 3. Such names are refused here, and the renaming
    // methods apply the same rule.
    if (startsWithDigit(text))
    {
        Con::errorLine("Cannot add menu %s (id = %d).  First character of a menu's text cannot be a digit.", text,
                       id);
        return;
    }
    auto menu = std::make_unique<MenuRecord>();
    menu->text = text;
    menu->id = id;
    mMenus.push_back(std::move(menu));
    mLayoutDirty = true;
}

// Both checks come before anything is created, so a refused call leaves the menu as it was and
// only writes a message.
void GuiMenuBar::addMenuItem(const char* target, const char* text, std::int32_t id, const char* accelerator,
                             std::int32_t checkGroup, const char* cmd)
{
    text = orEmpty(text);
    if (startsWithDigit(text))
    {
        Con::errorLine(
            "Cannot add menu item %s (id = %d).  First character of a menu item's text cannot be a digit.", text,
            id);
        return;
    }
    MenuRecord* menu = lookupMenu(target);
    if (!menu)
    {
        Con::errorLine("Cannot find menu %s for addMenuItem.", orEmpty(target));
        return;
    }
    auto item = makeItem(text, id, accelerator, checkGroup);
    // Any text that begins with a dash makes a disabled item, so both "-" and "-Tools" start
    // disabled, and selectMenuItem ignores them unless they are enabled later. An empty text gives
    // an enabled item.
    item->enabled = text[0] != '-';
    item->cmd = String(orEmpty(cmd));
    menu->items.push_back(std::move(item));
}

// Resolves the two targets from script, with a separate message for each failure, and leaves the
// submenu check to the overload that takes records.
void GuiMenuBar::addSubmenuItem(const char* menuTarget, const char* itemTarget, const char* text, std::int32_t id,
                                const char* accelerator, std::int32_t checkGroup)
{
    text = orEmpty(text);
    if (startsWithDigit(text))
    {
        Con::errorLine("Cannot add submenu item %s (id = %d).  First character of a menu item's text cannot be "
                       "a digit.",
                       text, id);
        return;
    }
    MenuRecord* menu = lookupMenu(menuTarget);
    if (!menu)
    {
        Con::errorLine("Cannot find menu %s for addMenuItem.", orEmpty(menuTarget));
        return;
    }
    MenuItemRecord* item = lookupMenuItem(menu, itemTarget);
    if (!item)
    {
        Con::errorLine("Cannot find menuitem %s for addSubmenuItem.", orEmpty(itemTarget));
        return;
    }
    addSubmenuItem(menu, item, text, id, accelerator, checkGroup);
}

// Works on records already found. The item must be flagged as a submenu beforehand, through
// setItemSubmenuState; otherwise only a message is written and nothing is added.
void GuiMenuBar::addSubmenuItem(MenuRecord* menu, MenuItemRecord* item, const char* text, std::int32_t id,
                                const char* accelerator, std::int32_t checkGroup)
{
    if (!item || !item->isSubmenu)
    {
        Con::errorLine("GuiMenuBar::addSubmenuItem: Attempting to add menuitem '%s' to an invalid submenu",
                       orEmpty(text));
        return;
    }
    // The flag and the record are separate, so an item can be flagged while it has no submenu
    // record yet. The record is then made on the first add.
    if (!item->submenu)
        item->submenu = std::make_unique<MenuRecord>();
    auto sub = makeItem(text, id, accelerator, checkGroup);
    // Here only the exact text "-" starts disabled, unlike addMenuItem, which goes by the first
    // character: "-Tools" is enabled in a submenu.
    sub->enabled = std::strcmp(sub->text.c_str(), "-") != 0;
    // Points at the bar's menu that holds the parent item, not at the submenu record the entry is
    // stored in.
    sub->parentMenu = menu;
    item->submenu->items.push_back(std::move(sub));
}

// This and the overload below call each other and so walk a whole subtree. It follows the submenu
// pointer and not the isSubmenu flag, because a submenu that was switched off is still freed along
// with its item.
void GuiMenuBar::forgetPointersInto(const MenuItemRecord& item)
{
    if (mOpenSubmenuItem == &item)
        mOpenSubmenuItem = nullptr;
    if (item.submenu)
        forgetPointersInto(*item.submenu);
}

// Must run before the menu is freed, as the pointers it clears own nothing and would otherwise be
// left dangling.
void GuiMenuBar::forgetPointersInto(const MenuRecord& menu)
{
    if (mHoverMenu == &menu)
        mHoverMenu = nullptr;
    if (mPressedMenu == &menu)
        mPressedMenu = nullptr;
    for (const auto& item : menu.items)
        forgetPointersInto(*item);
}

// Does nothing for null arguments or for an item that is not in this chain, so callers may pass an
// unchecked lookup result. After a successful call the item pointer is dangling and must not be
// used again.
void GuiMenuBar::deleteMenuItem(MenuRecord* menu, MenuItemRecord* item)
{
    if (!menu || !item)
        return;
    // The iterator stays valid through the recursion below, because that erases from the submenu's
    // own list and not from this one.
    auto at = std::find_if(menu->items.begin(), menu->items.end(), [item](const auto& i) { return i.get() == item; });
    if (at == menu->items.end())
        return;
    // Depth first: the submenu's own submenus go before the item.
    if (item->isSubmenu && item->submenu)
        while (!item->submenu->items.empty())
            deleteMenuItem(item->submenu.get(), item->submenu->items.front().get());
    // Erasing destroys the item, so the bar's pointers to it have to be cleared first.
    forgetPointersInto(*item);
    menu->items.erase(at);
}

// Empties the submenu but keeps the record and the flag, so entries can be added again at once.
void GuiMenuBar::clearSubmenuItems(MenuItemRecord* item)
{
    if (!item || !item->isSubmenu)
    {
        Con::errorLine("GuiMenuBar::clearSubmenuItems: Attempting to clear an invalid submenu");
        return;
    }
    if (item->submenu)
        while (!item->submenu->items.empty())
            deleteMenuItem(item->submenu.get(), item->submenu->items.front().get());
}

void GuiMenuBar::removeSubmenuItem(MenuItemRecord* item, MenuItemRecord* submenuItem)
{
    if (!item || !item->isSubmenu)
    {
        Con::errorLine("GuiMenuBar::removeSubmenuItem: Attempting to remove submenuitem '%s' from an invalid "
                       "submenu",
                       submenuItem ? submenuItem->text.c_str() : "");
        return;
    }
    // A flagged item without a submenu record passes null here, which deleteMenuItem ignores, just
    // as it ignores a null submenuItem.
    deleteMenuItem(item->submenu.get(), submenuItem);
}

// Each call removes the front item, so the loop must read front() afresh every time and cannot
// hold an iterator across the erase.
void GuiMenuBar::clearMenuItems(MenuRecord* menu)
{
    if (!menu)
        return;
    while (!menu->items.empty())
        deleteMenuItem(menu, menu->items.front().get());
}

// The pointers are dropped for all menus before any menu is freed. Every MenuRecord and
// MenuItemRecord pointer a caller still holds is invalid afterwards.
void GuiMenuBar::clearMenus()
{
    for (const auto& menu : mMenus)
        forgetPointersInto(*menu);
    mMenus.clear();
}

// Empties the menu and leaves its record in mMenus, so the menu can still be found by text or id
// and given new items.
void GuiMenuBar::removeMenu(MenuRecord* menu)
{
    if (!menu)
        return;
    clearMenuItems(menu);
    mLayoutDirty = true;
}

// The check mark has no flag of its own: an item is checked when its bitmapIndex equals
// mCheckmarkBitmapIndex. Unchecking therefore sets -1 and also removes any other bitmap the item
// had. chain must be the list that holds the item, since the group is searched there.
void GuiMenuBar::setItemChecked(MenuRecord& chain, MenuItemRecord& item, bool checked) const
{
    if (!checked)
    {
        item.bitmapIndex = -1;
        return;
    }
    // Group -1 means no group, so such items are checked independently. In any other group one
    // check replaces another: with A and B in group 3 and A checked, checking B sets A to -1 and
    // then marks B. Group members that show a different bitmap keep it.
    if (item.checkGroup != -1)
        for (const auto& other : chain.items)
            if (other->checkGroup == item.checkGroup && other->bitmapIndex == mCheckmarkBitmapIndex)
                other->bitmapIndex = -1;
    item.bitmapIndex = mCheckmarkBitmapIndex;
}

// Switching the state off keeps the submenu and its entries, and switching it on again brings them
// back. Until then the lookups and edits that test the flag treat the item as having no submenu.
void GuiMenuBar::setItemSubmenuState(MenuItemRecord& item, bool isSubmenu)
{
    item.isSubmenu = isSubmenu;
    if (isSubmenu && !item.submenu)
        item.submenu = std::make_unique<MenuRecord>();
}

void GuiMenuBar::setMenuMargins(std::int32_t horizontal, std::int32_t vertical, std::int32_t bitmapToText)
{
    mHorizontalMargin = horizontal;
    mVerticalMargin = vertical;
    mBitmapToTextSpacing = bitmapToText;
}

// Null arguments and disabled items end here without a callback, so callers need not test them.
// Visibility is not tested; acceleratorSlotPressed does that itself.
void GuiMenuBar::selectMenuItem(MenuRecord* menu, MenuItemRecord* item)
{
    if (!menu || !item || !item->enabled)
        return;
    // The callback may edit the menus: pass copies of the texts.
    const std::string menuText = menu->text;
    const std::string itemText = item->text;
    // Both ids are read before the callback starts and neither record is touched afterwards, so
    // script may delete the menu or the item while it runs.
    callOnMenuItemSelect(menu->id, menuText.c_str(), item->id, itemText.c_str());
}

// Finds the item that registerAccelerators gave this slot and raises the same pair of callbacks as
// a choice by hand would need: the menu first, then the item. An unknown slot does nothing.
void GuiMenuBar::acceleratorSlotPressed(std::int32_t slot)
{
    for (const auto& menu : mMenus)
    {
        // Items of a hidden menu keep their slots, but the key has no effect until the menu is
        // shown again.
        if (!menu->visible)
            continue;
        for (const auto& item : menu->items)
        {
            if (item->acceleratorSlot != slot)
                continue;
            // Plain pointers are taken because the loop variables refer to elements inside the
            // vectors, and the callback may change or free those.
            MenuRecord* m = menu.get();
            MenuItemRecord* i = item.get();
            const std::string menuText = m->text;
            callOnMenuSelect(m->id, menuText.c_str());
            // onMenuSelect may have removed the item.
            if (stillHolds(m, i) && i->visible)
                selectMenuItem(m, i);
            // The search has to stop here. onMenuSelect or onMenuItemSelect may have changed the
            // lists, and going on would use iterators that are no longer valid.
            return;
        }
    }
}

// ---- Accelerators ------------------------------------------------------------------------

void GuiMenuBar::registerAccelerators(WindowInputGenerator& generator)
{
    // The bar's earlier entries go first, so registering again replaces them instead of adding a
    // second set, and the numbering restarts at 1 to match. The loops take each menu's direct
    // items, hidden ones included, since visibility is judged when the key is pressed.
    generator.removeAccelerators(this);
    mNextAcceleratorSlot = 1;
    for (const auto& menu : mMenus)
        for (const auto& item : menu->items)
        {
            if (item->accelerator.empty())
                continue;
            InputEventSpec spec;
            // A descriptor the parser refuses matches no key.
            if (!ActionMap::parseKeyDescriptor(item->accelerator.c_str(), spec))
                spec = InputEventSpec();
            WindowInputGenerator::AcceleratorEntry entry;
            entry.control = this;
            entry.command = item->cmd;
            entry.keyCode = spec.eventCode;
            entry.modifier = spec.modifiers;
            generator.addAccelerator(entry);
            // Slots count only items with an accelerator: if the first and third of three items
            // have one, they get 1 and 2. A refused descriptor still adds an entry and uses up a
            // number, so slots and entries stay in step.
            item->acceleratorSlot = mNextAcceleratorSlot++;
        }
}

namespace
{
// Registers the accelerators of a canvas content's "menubar" with the
// canvas's window: the canvas knows menu bars only through this hook.
void registerMenuBarAccelerators(GuiControl* menubar, WindowInputGenerator& generator)
{
    // The cast gives null for a null control and for one of another class, and nothing is
    // registered then.
    if (auto* bar = dynamic_cast<GuiMenuBar*>(menubar))
        bar->registerAccelerators(generator);
}
// The comma expression installs the hook while static objects are being initialised, and the
// constant merely stores the true that follows. Nothing has to call an install function.
const bool kMenuBarHookInstalled = (GuiCanvas::setMenuBarAcceleratorHook(&registerMenuBarAccelerators), true);
} // namespace

// ---- Script methods ----------------------------------------------------------------------

namespace
{
using Bar = GuiMenuBar;

// This and the functions below are what script reaches. They unwrap the strings and pass the call
// on, and those that need an existing record look it up first.
void menuBarAddMenu(Bar* self, String menuText, std::int32_t menuId)
{
    self->addMenu(menuText.c_str(), menuId);
}
void menuBarAddMenuItem(Bar* self, String targetMenu, String menuItemText, std::int32_t menuItemId,
                        String accelerator, std::int32_t checkGroup, String cmd)
{
    self->addMenuItem(targetMenu.c_str(), menuItemText.c_str(), menuItemId, accelerator.c_str(), checkGroup,
                      cmd.c_str());
}
void menuBarAddSubmenuItem(Bar* self, String menuTarget, String menuItem, String submenuItemText,
                           std::int32_t submenuItemId, String accelerator, std::int32_t checkGroup)
{
    self->addSubmenuItem(menuTarget.c_str(), menuItem.c_str(), submenuItemText.c_str(), submenuItemId,
                         accelerator.c_str(), checkGroup);
}
void menuBarClearMenuItems(Bar* self, String menuTarget)
{
    // An unknown target gives null, which clearMenuItems ignores, so this call writes no message.
    // The same holds for removeMenu below.
    self->clearMenuItems(self->lookupMenu(menuTarget.c_str()));
}
void menuBarClearMenus(Bar* self)
{
    self->clearMenus();
}
void menuBarRemoveMenu(Bar* self, String menuTarget)
{
    self->removeMenu(self->lookupMenu(menuTarget.c_str()));
}
void menuBarSetCheckmarkBitmapIndex(Bar* self, std::int32_t index)
{
    self->setCheckmarkBitmapIndex(index);
}
void menuBarSetMenuMargins(Bar* self, std::int32_t horizontalMargin, std::int32_t verticalMargin,
                           std::int32_t bitmapToTextSpacing)
{
    self->setMenuMargins(horizontalMargin, verticalMargin, bitmapToTextSpacing);
}

// The menu a method names, or null after the method's message.
Bar::MenuRecord* menuFor(Bar* self, const String& target, const char* method)
{
    Bar::MenuRecord* menu = self->lookupMenu(target.c_str());
    if (!menu)
        Con::errorLine("Cannot find menu %s for %s.", target.c_str(), method);
    return menu;
}
// The item a method names; itemWord is "menu item" or "menuitem", as the
// method's messages spell it.
Bar::MenuItemRecord* itemFor(Bar* self, const String& menuTarget, const String& itemTarget, const char* method,
                             const char* itemWord = "menu item", Bar::MenuRecord** menuOut = nullptr)
{
    Bar::MenuRecord* menu = menuFor(self, menuTarget, method);
    if (!menu)
        return nullptr;
    Bar::MenuItemRecord* item = Bar::lookupMenuItem(menu, itemTarget.c_str());
    if (!item)
        Con::errorLine("Cannot find %s %s for %s.", itemWord, itemTarget.c_str(), method);
    // Set whenever the menu was found, even if the item was not; when the menu is missing it keeps
    // the caller's value.
    if (menuOut)
        *menuOut = menu;
    return item;
}

void menuBarClearSubmenuItems(Bar* self, String menuTarget, String menuItem)
{
    // itemFor reports a missing menu or item, while clearSubmenuItems itself reports an item that
    // is not a submenu.
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItem, "clearSubmenuItems", "menuitem"))
        self->clearSubmenuItems(item);
}
void menuBarRemoveMenuItem(Bar* self, String menuTarget, String menuItemTarget)
{
    // deleteMenuItem erases from the list that owns the item, so the menu is needed along with the
    // item.
    Bar::MenuRecord* menu = nullptr;
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItemTarget, "removeMenuItem", "menu item", &menu))
        self->deleteMenuItem(menu, item);
}
void menuBarSetMenuBitmapIndex(Bar* self, String menuTarget, std::int32_t bitmapIndex, bool bitmapOnly,
                               bool drawBorder)
{
    if (Bar::MenuRecord* menu = menuFor(self, menuTarget, "setMenuBitmapIndex"))
    {
        menu->bitmapIndex = bitmapIndex;
        menu->bitmapOnly = bitmapOnly;
        menu->drawBorder = drawBorder;
        self->markLayoutDirty();
    }
}
void menuBarSetMenuItemBitmap(Bar* self, String menuTarget, String menuItemTarget, std::int32_t bitmapIndex)
{
    // Writes the same field that holds the check mark, so a bitmap set here replaces a check, and
    // checking the item later replaces the bitmap.
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItemTarget, "setMenuItemBitmap"))
        item->bitmapIndex = bitmapIndex;
}
void menuBarSetMenuItemChecked(Bar* self, String menuTarget, String menuItemTarget, bool checked)
{
    Bar::MenuRecord* menu = nullptr;
    // The menu goes along as the chain in which other members of the item's check group are
    // unchecked.
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItemTarget, "setMenuItemChecked", "menu item", &menu))
        self->setItemChecked(*menu, *item, checked);
}
void menuBarSetMenuItemEnable(Bar* self, String menuTarget, String menuItemTarget, bool enabled)
{
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItemTarget, "setMenuItemEnable"))
        item->enabled = enabled;
}
void menuBarSetMenuItemSubmenuState(Bar* self, String menuTarget, String menuItem, bool isSubmenu)
{
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItem, "setMenuItemSubmenuState", "menuitem"))
        self->setItemSubmenuState(*item, isSubmenu);
}
void menuBarSetMenuItemText(Bar* self, String menuTarget, String menuItemTarget, String newMenuItemText)
{
    // The name is tested before the lookup, so a name with a leading digit is reported even when
    // the menu or item does not exist. The old text stays in place.
    if (startsWithDigit(newMenuItemText.c_str()))
    {
        Con::errorLine("Cannot name menu item %s to %s.  First character of a menu item's text cannot be a digit.",
                       menuItemTarget.c_str(), newMenuItemText.c_str());
        return;
    }
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItemTarget, "setMenuItemText"))
        item->text = newMenuItemText.c_str();
}
void menuBarSetMenuItemVisible(Bar* self, String menuTarget, String menuItemTarget, bool isVisible)
{
    // A hidden item no longer counts as a row in visibleItem, which moves the rows below it up by
    // one. Lookups by text or id still find it.
    if (Bar::MenuItemRecord* item = itemFor(self, menuTarget, menuItemTarget, "setMenuItemVisible"))
        item->visible = isVisible;
}
void menuBarSetMenuText(Bar* self, String menuTarget, String newMenuText)
{
    if (startsWithDigit(newMenuText.c_str()))
    {
        Con::errorLine("Cannot name menu %s to %s.  First character of a menu's text cannot be a digit.",
                       menuTarget.c_str(), newMenuText.c_str());
        return;
    }
    if (Bar::MenuRecord* menu = menuFor(self, menuTarget, "setMenuText"))
    {
        menu->text = newMenuText.c_str();
        // The title's text has changed, so the layout computed from the old one must not be
        // reused.
        self->markLayoutDirty();
    }
}
void menuBarSetMenuVisible(Bar* self, String menuTarget, bool visible)
{
    if (Bar::MenuRecord* menu = menuFor(self, menuTarget, "setMenuVisible"))
    {
        menu->visible = visible;
        self->markLayoutDirty();
        // Marking the layout does not by itself ask for a redraw here, so the control is
        // invalidated as well.
        self->invalidate();
    }
}
// Goes one level deeper than itemFor, from menu to item to submenu entry, with a message for each
// step that fails.
void menuBarSetSubmenuItemChecked(Bar* self, String menuTarget, String menuItemTarget, String submenuItemText,
                                  bool checked)
{
    Bar::MenuRecord* menu = self->lookupMenu(menuTarget.c_str());
    if (!menu)
    {
        Con::errorLine("Cannot find menu %s for setSubmenuItemChecked.", menuTarget.c_str());
        return;
    }
    Bar::MenuItemRecord* item = Bar::lookupMenuItem(menu, menuItemTarget.c_str());
    if (!item)
    {
        Con::errorLine("Cannot find menu item %s for setSubmenuItemChecked.", menuItemTarget.c_str());
        return;
    }
    // An item that is not a submenu gives null here and so ends in the same message as an entry
    // that was not found.
    Bar::MenuItemRecord* sub =
        item->isSubmenu ? Bar::lookupMenuItem(item->submenu.get(), submenuItemText.c_str()) : nullptr;
    if (!sub)
    {
        Con::errorLine("Cannot find submenu item %s for setSubmenuItemChecked.", submenuItemText.c_str());
        return;
    }
    // sub was found inside item->submenu, so that pointer is not null here. Passing the submenu as
    // the chain limits the check group to its own entries; the same group number in the menu above
    // is unaffected.
    self->setItemChecked(*item->submenu, *sub, checked);
}
} // namespace

ENGINE_EXPORT_CREATE(GuiMenuBar);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMenuBar);
ENGINE_SCRIPT_METHOD(GuiMenuBar, addMenu, menuBarAddMenu, "void addMenu(const char* menuText, S32 menuId)",
                     "Adds a new menu to the menu bar.\n@param menuText Text to display for the new menu item.\n"
                     "@param menuId ID for the new menu item.\n");
// The six trailing values line up with the method's six parameters. The -1 for checkGroup is the
// value setItemChecked takes as no group, and the empty accelerator makes registerAccelerators
// skip the item.
ENGINE_SCRIPT_METHOD(GuiMenuBar, addMenuItem, menuBarAddMenuItem,
                     "void addMenuItem(const char* targetMenu, const char* menuItemText, S32 menuItemId, const "
                     "char* accelerator, int checkGroup, const char *cmd)",
                     "Adds a menu item to the specified menu.  The menu argument can be either the text of a "
                     "menu or its id.\n",
                     "", "", 0, "", -1, "");
ENGINE_SCRIPT_METHOD(GuiMenuBar, addSubmenuItem, menuBarAddSubmenuItem,
                     "void addSubmenuItem(const char* menuTarget, const char* menuItem, const char* "
                     "submenuItemText, int submenuItemId, const char* accelerator, int checkGroup)",
                     "Adds a menu item to the specified menu item's submenu.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, clearMenuItems, menuBarClearMenuItems, "void clearMenuItems(const char* menuTarget)",
                     "Removes all the menu items from the specified menu.\n");
ENGINE_SCRIPT_METHOD0(GuiMenuBar, clearMenus, menuBarClearMenus, "void clearMenus()",
                      "Clears all the menus from the menu bar.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, clearSubmenuItems, menuBarClearSubmenuItems,
                     "void clearSubmenuItems(const char* menuTarget, const char* menuItem)",
                     "Removes all the submenu items of the specified menu item.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, removeMenu, menuBarRemoveMenu, "void removeMenu(const char* menuTarget)",
                     "Removes the specified menu's items from the menu bar.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, removeMenuItem, menuBarRemoveMenuItem,
                     "void removeMenuItem(const char* menuTarget, const char* menuItemTarget)",
                     "Removes the specified menu item from the menu.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setCheckmarkBitmapIndex, menuBarSetCheckmarkBitmapIndex,
                     "void setCheckmarkBitmapIndex(S32 bitmapindex)",
                     "Sets the menu bitmap index for the check mark image.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuBitmapIndex, menuBarSetMenuBitmapIndex,
                     "void setMenuBitmapIndex(const char* menuTarget, S32 bitmapindex, bool bitmaponly, bool "
                     "drawborder)",
                     "Sets the bitmap index for the menu and toggles rendering only the bitmap.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuItemBitmap, menuBarSetMenuItemBitmap,
                     "void setMenuItemBitmap(const char* menuTarget, const char* menuItemTarget, S32 "
                     "bitmapIndex)",
                     "Sets the specified menu item bitmap index in the bitmap array.  Setting the item's index "
                     "to -1 will remove any bitmap.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuItemChecked, menuBarSetMenuItemChecked,
                     "void setMenuItemChecked(const char* menuTarget, const char* menuItemTarget, bool checked)",
                     "Sets the menu item bitmap to a check mark, which by default is the first element in the "
                     "bitmap array.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuItemEnable, menuBarSetMenuItemEnable,
                     "void setMenuItemEnable(const char* menuTarget, const char* menuItemTarget, bool enabled)",
                     "Sets the menu item to enabled or disabled based on the enable parameter.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuItemSubmenuState, menuBarSetMenuItemSubmenuState,
                     "void setMenuItemSubmenuState(const char* menuTarget, const char* menuItem, bool isSubmenu)",
                     "Sets the given menu item to be a submenu.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuItemText, menuBarSetMenuItemText,
                     "void setMenuItemText(const char* menuTarget, const char* menuItemTarget, const char* "
                     "newMenuItemText)",
                     "Sets the text of the specified menu item to the new string.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuItemVisible, menuBarSetMenuItemVisible,
                     "void setMenuItemVisible(const char* menuTarget, const char* menuItemTarget, bool isVisible)",
                     "Brief Description.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuMargins, menuBarSetMenuMargins,
                     "void setMenuMargins(S32 horizontalMargin, S32 verticalMargin, S32 bitmapToTextSpacing)",
                     "Sets the menu rendering margins: horizontal, vertical, bitmap spacing.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuText, menuBarSetMenuText,
                     "void setMenuText(const char* menuTarget, const char* newMenuText)",
                     "Sets the text of the specified menu to the new string.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setMenuVisible, menuBarSetMenuVisible,
                     "void setMenuVisible(const char* menuTarget, bool visible)",
                     "Sets the whether or not to display the specified menu.\n");
ENGINE_SCRIPT_METHOD(GuiMenuBar, setSubmenuItemChecked, menuBarSetSubmenuItemChecked,
                     "void setSubmenuItemChecked(const char* menuTarget, const char* menuItemTarget, const char* "
                     "submenuItemText, bool checked)",
                     "Sets the menu item bitmap to a check mark, which by default is the first element in the "
                     "bitmap array.\n");
