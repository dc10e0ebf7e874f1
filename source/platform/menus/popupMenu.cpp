// PopupMenu: native item operations, selection and the menu-bar attachment.
#include "platform/menus/popupMenu.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/simEvents.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformState.h"

namespace
{
// The constructor advances both counters together and nothing lowers them, so each menu gets its
// own id and tag. Command ids are built from the menu id.
std::uint32_t gNextMenuId = 0;
std::uint32_t gNextMenuTag = 0;

// Both limits count bytes. Longer texts are cut, not refused; the second limit applies only to
// text that handleSelect reads from the item itself.
constexpr std::size_t kMaxItemText = 1023;
constexpr std::size_t kMaxSelectedText = 511;

/// Processing it ends the menu's command subscription, after the detach
/// that posted it has finished.
class PopUpNotifyRemoveEvent : public SimEvent
{
public:
    void process(SimObject* object) override
    {
        if (auto* menu = dynamic_cast<PopupMenu*>(object))
            menu->unsubscribeCommands();
    }
};

// Calls a script method on the object: the first text is the method name, the others its
// arguments. The arrays hold five cells, so a caller may pass at most five texts;
// onAttachToMenuBar uses all five.
void raise(SimObject* object, std::initializer_list<const char*> texts)
{
    ScriptValue cells[5];
    ScriptValueRef argv[5];
    std::int32_t argc = 0;
    for (const char* text : texts)
    {
        cells[argc].setText(text);
        argv[argc] = &cells[argc];
        ++argc;
    }
    Con::execute(object, argc, argv, false);
}
} // namespace

bool PopupMenu::smMenuCommandHandled = false;

PopupMenuCommandSignal& PopupMenu::popupMenuEvent()
{
    // Built on the first call, so code that runs during static initialisation finds it ready
    // whatever the order of the source files.
    static PopupMenuCommandSignal sSignal;
    return sSignal;
}

namespace
{
// Made during static initialisation, so that its journal id is the same in
// a recording run and in its playback.
[[maybe_unused]] PopupMenuCommandSignal& gPopupMenuEventAtStartUp = PopupMenu::popupMenuEvent();
} // namespace

void NativeMenuData::addAccelerator(const InputEventSpec& descriptor, std::uint32_t commandId)
{
    if (descriptor.eventType != ActionMap::KeyboardKeyEvent)
        return;
    // The first binding that matches by command or by key decides. If item 301 holds Ctrl+S and
    // item 302 asks for it, the list stays as it is and 301 keeps the key.
    for (AcceleratorBinding& binding : accelerators)
    {
        if (binding.commandId == commandId)
        {
            binding.keyCode = descriptor.eventCode;
            binding.modifiers = descriptor.modifiers;
            binding.eventType = ActionMap::KeyboardKeyEvent;
            return;
        }
        if (binding.eventType == ActionMap::KeyboardKeyEvent && binding.keyCode == descriptor.eventCode &&
            binding.modifiers == descriptor.modifiers)
            return;
    }
    accelerators.push_back(
        {commandId, descriptor.modifiers, ActionMap::KeyboardKeyEvent, descriptor.eventCode});
}

// ---------------------------------------------------------------------------
// Lifetime

PopupMenu::PopupMenu() : mMenuData(std::make_unique<NativeMenuData>())
{
    mMenuData->menuId = gNextMenuId++;
    mSubmenus = new SimSet;
    if (!mSubmenus->addToSim())
        Con::errorLine("PopupMenu::PopupMenu - could not register the submenu set");
    mMenuTag = gNextMenuTag++;
}

// The order matters. Detaching needs the accelerator list and the submenus, so it comes before
// both are released. Subscriptions still held are dropped last, so that the signal keeps no
// delegate to a destroyed menu.
PopupMenu::~PopupMenu()
{
    removeFromMenuBar();
    while (mSubmenus->size() > 0)
    {
        SimObject* submenu = mSubmenus->first();
        // Taking the submenu out of the set before deleting it shrinks the set on each pass, which
        // is what ends the loop.
        mSubmenus->removeObject(submenu);
        submenu->deleteObject();
    }
    mSubmenus->deleteObject();
    mMenuData.reset();
    while (mSubscriptions > 0)
        unsubscribeCommands();
}

bool PopupMenu::onAdd()
{
    if (!SimObject::onAdd())
        return false;
    // The native menu exists only from here on, so item calls made before registration fail or do
    // nothing. mIsPopup is read at this point; changing it later does not alter the kind of this
    // native menu.
    mMenuData->menuHandle =
        std::make_unique<NativeMenu>(mIsPopup ? NativeMenu::Kind::Popup : NativeMenu::Kind::Bar);
    mMenuData->menuHandle->setMenuData(this);
    raise(this, {"onAdd", getIdString()});
    return true;
}

void PopupMenu::onRemove()
{
    // Raised before the base class takes the object out, while the script can still reach the
    // menu.
    raise(this, {"onRemove", getIdString()});
    SimObject::onRemove();
}

// ---------------------------------------------------------------------------
// Items

NativeMenuHost* PopupMenu::getHost() const
{
    GuiCanvas* canvas = mCanvas.getPointer();
    return canvas ? canvas->getMenuHost() : nullptr;
}

bool PopupMenu::isAttached() const
{
    return !mCanvas.isNull();
}

// Separates two cases that both yield a null host. A detached menu may be edited, and its callers
// just skip the window updates; a menu attached to a canvas without a window returns false and its
// callers give up.
bool PopupMenu::hostUsable(NativeMenuHost*& host) const
{
    host = getHost();
    return !isAttached() || host != nullptr;
}

void PopupMenu::addAllAccelerators(NativeMenuHost* host)
{
    if (host)
        host->addAccelerators(mMenuData->accelerators);
}

void PopupMenu::removeAllAccelerators(NativeMenuHost* host)
{
    if (host)
        host->removeAccelerators(mMenuData->accelerators);
}

// Joins title and accelerator with a tab, so "Save" and "Ctrl+S" become "Save\tCtrl+S". An
// accelerator that cannot be parsed is reported and not bound, but its text is still shown.
std::string PopupMenu::itemText(const char* title, const char* accelerator, std::uint32_t id,
                                const char* origin)
{
    std::string text = title ? title : "";
    if (accelerator && *accelerator)
    {
        text += '\t';
        text += accelerator;
        NativeMenuHost* host = getHost();
        // The window is given the whole list, so the old list is withdrawn before it is edited and
        // the new one handed over afterwards. Editing first would withdraw a list that differs
        // from the one the window was given.
        removeAllAccelerators(host);
        InputEventSpec descriptor;
        if (ActionMap::parseKeyDescriptor(accelerator, descriptor))
            mMenuData->addAccelerator(descriptor, id);
        else
            Con::errorLine("PopupMenu::%s - Could not create event descriptor for accelerator \"%s\"", origin,
                           accelerator);
        addAllAccelerators(host);
    }
    if (text.size() > kMaxItemText)
        text.resize(kMaxItemText);
    return text;
}

// Adds an item and returns its command id, or -1 on failure. A null or empty title makes a
// separator, which takes an id like any other item.
std::int32_t PopupMenu::insertItem(std::int32_t position, const char* title, const char* accelerator)
{
    NativeMenuHost* host = nullptr;
    if (!hostUsable(host) || !mMenuData->menuHandle)
        return -1;
    // The counter is not lowered when items are removed, so the limit is on ids handed out during
    // the menu's life, not on items present.
    if (mMenuData->itemCounter >= MaxItems)
    {
        Con::errorLine(
            "PopupMenu::insertItem - Menu is full (%u items): more would take the ids of another menu",
            MaxItems);
        return -1;
    }
    // Menu 3 with four ids handed out gives 3 * 100 + 4 + 1 = 305. The last id it can give is 399;
    // one more would be 400, which lies in the range of menu 4. A failed insertion still uses up
    // its id.
    const std::uint32_t id = mMenuData->menuId * 100 + mMenuData->itemCounter + 1;
    ++mMenuData->itemCounter;

    NativeMenuItem item;
    item.separator = !title || !*title;
    item.commandId = id;
    item.text = itemText(title, accelerator, id, "insertItem");
    if (!mMenuData->menuHandle->insertItem(position, std::move(item)))
        return -1;
    if (host)
        host->redrawMenuBar();
    return static_cast<std::int32_t>(id);
}

// Links another menu under a new entry. The entry holds only a raw pointer to the native submenu,
// which stays with subMenu; membership in mSubmenus is what makes this menu delete it later.
std::int32_t PopupMenu::insertSubMenu(std::int32_t position, const char* title, PopupMenu* subMenu)
{
    NativeMenuHost* host = nullptr;
    if (!hostUsable(host) || !mMenuData->menuHandle || !subMenu)
        return -1;
    if (mSubmenus->isMember(subMenu))
    {
        Con::errorLine("PopupMenu::insertSubMenu - Attempting to add submenu twice");
        return -1;
    }
    // A menu inside its own tree would make every walk over submenus endless.
    if (subMenu->holdsInTree(this))
    {
        Con::errorLine("PopupMenu::insertSubMenu - A menu cannot be a submenu of itself");
        return -1;
    }
    if (mMenuData->itemCounter >= MaxItems)
    {
        Con::errorLine(
            "PopupMenu::insertSubMenu - Menu is full (%u items): more would take the ids of another menu",
            MaxItems);
        return -1;
    }
    // The entry takes an id of its own, so that no two items share one.
    const std::uint32_t id = mMenuData->menuId * 100 + mMenuData->itemCounter + 1;
    ++mMenuData->itemCounter;

    NativeMenuItem item;
    item.separator = !title || !*title;
    item.commandId = id;
    item.text = title ? title : "";
    if (item.text.size() > kMaxItemText)
        item.text.resize(kMaxItemText);
    item.submenu = subMenu->mMenuData->menuHandle.get();
    item.itemData = subMenu;
    if (!mMenuData->menuHandle->insertItem(position, std::move(item)))
        return -1;
    // Done only after the native insertion succeeded, so that a refused submenu is not deleted
    // along with this menu.
    mSubmenus->addObject(subMenu);
    if (host)
    {
        subMenu->addAllAccelerators(host);
        host->redrawMenuBar();
    }
    return static_cast<std::int32_t>(id);
}

bool PopupMenu::setItem(std::int32_t position, const char* title, const char* accelerator)
{
    NativeMenuHost* host = nullptr;
    if (!hostUsable(host) || !mMenuData->menuHandle)
        return false;
    NativeMenuItem* item = mMenuData->menuHandle->itemAt(position);
    if (!item)
        return false;
    // The item keeps its command id, so a new accelerator replaces its old binding instead of
    // adding another one.
    const std::uint32_t id = item->commandId;
    std::string text = itemText(title, accelerator, id, "setItem");
    item = mMenuData->menuHandle->itemAt(position);
    item->separator = !title || !*title;
    item->text = std::move(text);
    if (host)
        host->redrawMenuBar();
    return true;
}

// Removes one entry with its accelerators. A submenu only leaves the set and is not deleted, so
// this menu's destructor no longer takes care of it.
void PopupMenu::removeItem(std::int32_t position)
{
    NativeMenuHost* host = nullptr;
    if (!hostUsable(host) || !mMenuData->menuHandle)
        return;
    NativeMenuItem* item = mMenuData->menuHandle->itemAt(position);
    if (!item)
        return;
    // A submenu deleted on its own has left the set; its entry is then a
    // plain item whose data must not be touched.
    auto* subMenu = static_cast<PopupMenu*>(item->itemData);
    if (subMenu && mSubmenus->isMember(subMenu))
    {
        subMenu->removeAllAccelerators(host);
        mSubmenus->removeObject(subMenu);
    }
    else
    {
        auto& list = mMenuData->accelerators;
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            // addAccelerator keeps at most one binding per command id, so the search can stop at
            // the first match. This has to happen before the native removal, while the item can
            // still be read.
            if (it->commandId == item->commandId)
            {
                removeAllAccelerators(host);
                list.erase(it);
                addAllAccelerators(host);
                break;
            }
        }
    }
    if (!mMenuData->menuHandle->removeItem(position))
        return;
    if (host)
        host->redrawMenuBar();
}

void PopupMenu::enableItem(std::int32_t position, bool enabled)
{
    // A position without an item is ignored, as is a menu that has no native side yet.
    if (NativeMenuItem* item = mMenuData->menuHandle ? mMenuData->menuHandle->itemAt(position) : nullptr)
        item->enabled = enabled;
}

void PopupMenu::checkItem(std::int32_t position, bool checked)
{
    // The whole state is replaced: a greyed item comes back enabled.
    if (NativeMenuItem* item = mMenuData->menuHandle ? mMenuData->menuHandle->itemAt(position) : nullptr)
    {
        item->checked = checked;
        item->radio = false;
        item->enabled = true;
    }
}

void PopupMenu::checkRadioItem(std::int32_t first, std::int32_t last, std::int32_t checkPosition)
{
    if (mMenuData->menuHandle)
        (void)mMenuData->menuHandle->checkRadioItem(first, last, checkPosition);
}

bool PopupMenu::isItemChecked(std::int32_t position) const
{
    const NativeMenuItem* item = mMenuData->menuHandle ? mMenuData->menuHandle->itemAt(position) : nullptr;
    return item && item->checked;
}

std::int32_t PopupMenu::getItemCount() const
{
    return mMenuData->menuHandle ? static_cast<std::int32_t>(mMenuData->menuHandle->getItemCount()) : 0;
}

// ---------------------------------------------------------------------------
// Selection

bool PopupMenu::canHandleID(std::uint32_t id)
{
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<PopupMenu*>(member); subMenu && subMenu->canHandleID(id))
            return true;
    // Widened to 64 bits because the product could wrap in 32: menu 42949673 would start at 4 and
    // claim ids of menu 0.
    const std::uint64_t base = static_cast<std::uint64_t>(mMenuData->menuId) * 100;
    return id >= base && id < base + 100;
}

// Depth-first search that counts the menu itself. If A holds B and B holds C, A finds C, so
// insertSubMenu refuses to put A under C. That refusal keeps the tree free of cycles, which this
// recursion needs in order to end.
bool PopupMenu::holdsInTree(const PopupMenu* menu) const
{
    if (menu == this)
        return true;
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<const PopupMenu*>(member); subMenu && subMenu->holdsInTree(menu))
            return true;
    return false;
}

// Passes the id down to the submenu that claims it, then turns it into a position, since the
// script is told the position and not the id.
bool PopupMenu::handleSelect(std::uint32_t id, const char* text)
{
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<PopupMenu*>(member); subMenu && subMenu->canHandleID(id))
            return subMenu->handleSelect(id, text);

    NativeMenu* menu = mMenuData->menuHandle.get();
    std::int32_t position = -1;
    for (std::uint32_t i = 0; menu && i < menu->getItemCount(); ++i)
    {
        if (menu->itemAt(static_cast<std::int32_t>(i))->commandId == id)
        {
            position = static_cast<std::int32_t>(i);
            break;
        }
    }
    if (position < 0)
    {
        Con::errorLine(
            "PopupMenu::handleSelect - Could not find menu item position for ID %d ... this shouldn't "
            "happen!",
            static_cast<std::int32_t>(id));
        return false;
    }
    InternedString itemText;
    if (!text)
    {
        const NativeMenuItem* item = menu->itemAt(position);
        if (!item->enabled)
            return false;
        // The shortened text is a temporary that ends with this statement; the interned copy gives
        // text a pointer that stays valid for the call below.
        itemText = StringTable::get().insert(item->text.substr(0, kMaxSelectedText).c_str());
        text = itemText;
    }
    char positionText[16];
    std::snprintf(positionText, sizeof(positionText), "%d", position);

    ScriptValue cells[4];
    ScriptValueRef argv[4];
    const char* texts[] = {"onSelectItem", getIdString(), positionText, text ? text : ""};
    for (int i = 0; i < 4; ++i)
    {
        cells[i].setText(texts[i]);
        argv[i] = &cells[i];
    }
    const char* result = Con::execute(this, 4, argv, false).getText();
    if (!result || !*result)
        return false;
    // The script accepts the command with "true" in any case or with a nonzero number. "1" and
    // "0.5" count as handled; "0", "yes" and an empty result do not.
    return strcasecmp(result, "true") == 0 || std::atof(result) != 0.0;
}

// Opens the menu as a context menu and waits for the choice. The choice goes straight to
// handleSelect, not through the command signal, so smMenuCommandHandled is left alone.
void PopupMenu::showPopup(GuiCanvas* canvas, std::int32_t x, std::int32_t y)
{
    if (!canvas)
    {
        Con::warnLine("PopupMenu::showPopup - Invalid canvas supplied!");
        return;
    }
    NativeMenuHost* host = canvas->getMenuHost();
    if (!host || !mMenuData->menuHandle)
        return;
    std::int32_t screenX = host->cursorX, screenY = host->cursorY;
    // Only -1 for both means the cursor position. Otherwise the values are relative to the client
    // area: origin (100, 50) with x 10 and y 20 opens at (110, 70).
    if (x != -1 || y != -1)
    {
        screenX = host->clientOriginX + x;
        screenY = host->clientOriginY + y;
    }
    // The menu is a native modal dialog until its choice is handled.
    Platform::getState().nativeDialogOpen = 1;
    // Zero means that nothing was chosen, and the script is then not called.
    if (const std::uint32_t command = mMenuData->menuHandle->track(screenX, screenY))
        handleSelect(command, nullptr);
    Platform::getState().nativeDialogOpen = 0;
}

// ---------------------------------------------------------------------------
// Menu bar

void PopupMenu::attachToMenuBar(GuiCanvas* canvas, std::int32_t position, const char* title)
{
    if (!canvas || isAttached() || !mMenuData->menuHandle)
        return;
    mCanvas = canvas;
    NativeMenuHost* host = canvas->getMenuHost();
    if (!host)
        return;
    NativeMenu* bar = host->getMenuBar();
    if (!bar)
    {
        bar = host->createMenuBar();
        if (!host->isFullScreen())
            host->setShownMenu(bar);
    }
    NativeMenuItem entry;
    entry.commandId = mMenuData->menuId;
    entry.text = title ? title : "";
    entry.submenu = mMenuData->menuHandle.get();
    // getPosOnMenuBar finds the entry again by this pointer, so removal works wherever other
    // entries have pushed it.
    entry.itemData = this;
    (void)bar->insertItem(position, std::move(entry));
    host->redrawMenuBar();
    addAllAccelerators(host);
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<PopupMenu*>(member))
            subMenu->addAllAccelerators(host);
    onAttachToMenuBar(canvas, position, title);
}

// Unlike the form with a title, this one neither creates a bar nor checks for an earlier
// attachment, so the caller must detach the menu first, as MenuBar does.
void PopupMenu::attachToMenuBar(GuiCanvas* canvas, std::int32_t position)
{
    NativeMenuHost* host = canvas ? canvas->getMenuHost() : nullptr;
    if (!host || !mMenuData->menuHandle)
        return;
    // Playback, or a window without a bar, skips only the native entry. The subscription and the
    // script callback below still take place.
    if (!Journal::IsPlaying() && host->getMenuBar())
    {
        NativeMenuItem entry;
        entry.commandId = mMenuData->menuId;
        entry.text = mBarTitle ? mBarTitle.c_str() : "";
        entry.submenu = mMenuData->menuHandle.get();
        entry.itemData = this;
        (void)host->getMenuBar()->insertItem(position, std::move(entry));
        addAllAccelerators(host);
        for (SimObject* member : *mSubmenus)
            if (auto* subMenu = dynamic_cast<PopupMenu*>(member))
                subMenu->addAllAccelerators(host);
    }
    onAttachToMenuBar(canvas, position, mBarTitle ? mBarTitle.c_str() : "");
}

// Looks the entry up on each call instead of storing its position, which shifts as other menus
// come and go. Returns -1 without a window, a bar or an entry.
std::int32_t PopupMenu::getPosOnMenuBar()
{
    NativeMenuHost* host = getHost();
    NativeMenu* bar = host ? host->getMenuBar() : nullptr;
    for (std::uint32_t i = 0; bar && i < bar->getItemCount(); ++i)
        if (bar->itemAt(static_cast<std::int32_t>(i))->itemData == this)
            return static_cast<std::int32_t>(i);
    return -1;
}

void PopupMenu::removeFromMenuBar()
{
    const std::int32_t position = getPosOnMenuBar();
    if (position < 0)
        return;
    NativeMenuHost* host = getHost();
    (void)host->getMenuBar()->removeItem(position);
    host->redrawMenuBar();
    removeAllAccelerators(host);
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<PopupMenu*>(member))
            subMenu->removeAllAccelerators(host);
    // Comes last because it clears mCanvas, through which the window was found for the steps
    // above.
    onRemoveFromMenuBar(mCanvas.getPointer());
}

// Shared end of both attach forms. Submenus are subscribed recursively with the same canvas,
// position and title. A menu's own script callback comes after its submenus are done, so the
// script finds them attached.
void PopupMenu::onAttachToMenuBar(GuiCanvas* canvas, std::int32_t position, const char* title)
{
    mCanvas = canvas;
    popupMenuEvent().subscribe(PopupMenuCommandSignal::DelegateSig::fromMethod<&PopupMenu::onCommand>(this),
                               0.5f);
    ++mSubscriptions;
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<PopupMenu*>(member))
            subMenu->onAttachToMenuBar(canvas, position, title);
    if (isProperlyAdded())
    {
        char canvasId[16], positionText[16];
        std::snprintf(canvasId, sizeof(canvasId), "%d",
                      canvas ? static_cast<std::int32_t>(canvas->getId()) : 0);
        std::snprintf(positionText, sizeof(positionText), "%d", position);
        raise(this, {"onAttachToMenuBar", getIdString(), canvasId, positionText, title ? title : ""});
    }
}

// Clears the canvas at once but leaves the subscription to a posted event. The event and the
// script callback need a registered object, so an unregistered menu keeps its subscriptions until
// the destructor drops them.
void PopupMenu::onRemoveFromMenuBar(GuiCanvas* canvas)
{
    mCanvas = nullptr;
    if (isProperlyAdded())
        Sim::queueEvent(this, new PopUpNotifyRemoveEvent, Sim::getCurrentTime());
    for (SimObject* member : *mSubmenus)
        if (auto* subMenu = dynamic_cast<PopupMenu*>(member))
            subMenu->onRemoveFromMenuBar(canvas);
    if (isProperlyAdded())
    {
        char canvasId[16];
        std::snprintf(canvasId, sizeof(canvasId), "%d",
                      canvas ? static_cast<std::int32_t>(canvas->getId()) : 0);
        raise(this, {"onRemoveFromMenuBar", getIdString(), canvasId});
    }
}

// Gives back one subscription per call. Attach, detach and attach again before the event runs
// makes the count 1, 1, 2; the event then lowers it to 1 and the menu goes on listening. At zero
// the call does nothing.
void PopupMenu::unsubscribeCommands()
{
    if (mSubscriptions == 0)
        return;
    --mSubscriptions;
    popupMenuEvent().removeDelegate(
        PopupMenuCommandSignal::DelegateSig::fromMethod<&PopupMenu::onCommand>(this));
}

void PopupMenu::onCommand(std::uint32_t tag, std::uint32_t id)
{
    // Every subscribed menu hears every command, so tag and id are tested before handleSelect runs
    // any script. The flag is only ever raised here; a menu that declines leaves another menu's
    // answer standing.
    if (tag == mMenuTag && canHandleID(id) && handleSelect(id, nullptr))
        smMenuCommandHandled = true;
}
