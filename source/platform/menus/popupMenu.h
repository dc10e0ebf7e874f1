// PopupMenu: a script-visible native menu, used as a drop-down menu of a
// window's menu bar or as a context menu. Items exist only in the native
// menu; a chosen item reaches the script as "onSelectItem".
//
// Contract: command ids are menuId * 100 + n for the n-th item a menu hands
// out; a menu answers for its own hundred ids and, recursively, for those of
// its submenus. A menu refuses its 100th item (its id would belong to the
// next menu). Submenus are owned: deleting a menu deletes them. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/journal/journaledSignal.h"
#include "shim/menus/nativeMenu.h"
#include "sim/actionMap.h"

class GuiCanvas;
class SimSet;

/// The native side of one menu.
struct NativeMenuData
{
    std::unique_ptr<NativeMenu> menuHandle; ///< null until the menu is registered
    std::uint32_t menuId = 0;
    std::uint32_t itemCounter = 0;
    std::vector<AcceleratorBinding> accelerators;

    /// Keyboard keys only; the first item to claim a key keeps it, and an
    /// item that has a binding gets the new key.
    void addAccelerator(const InputEventSpec& descriptor, std::uint32_t commandId);
};

/// Menu commands from the window: (menu tag, command id).
using PopupMenuCommandSignal = JournaledSignal<void(std::uint32_t, std::uint32_t)>;

class PopupMenu : public SimObject
{
public:
    static ConcreteClassRep<PopupMenu> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Items of one menu; the 100th would run into the next menu's ids.
    static constexpr std::uint32_t MaxItems = 99;

    PopupMenu();
    ~PopupMenu() override;

    bool onAdd() override;
    void onRemove() override;

    /// The window's menu commands; menus on a menu bar listen at order 0.5.
    static PopupMenuCommandSignal& popupMenuEvent();
    /// Set by the menu that handled the last command (cleared by the window).
    static bool smMenuCommandHandled;

    // ---- Items ---------------------------------------------------------------

    /// The new item's command id, or -1.
    std::int32_t insertItem(std::int32_t position, const char* title, const char* accelerator);
    std::int32_t insertSubMenu(std::int32_t position, const char* title, PopupMenu* subMenu);
    [[nodiscard]] bool setItem(std::int32_t position, const char* title, const char* accelerator);
    void removeItem(std::int32_t position);
    void enableItem(std::int32_t position, bool enabled);
    void checkItem(std::int32_t position, bool checked);
    void checkRadioItem(std::int32_t first, std::int32_t last, std::int32_t checkPosition);
    bool isItemChecked(std::int32_t position) const;
    std::int32_t getItemCount() const;

    // ---- Selection -----------------------------------------------------------

    bool canHandleID(std::uint32_t id);
    /// True when menu is this one or lies anywhere below it.
    bool holdsInTree(const PopupMenu* menu) const;
    /// Raises "onSelectItem" for the item with that id; a null text reads the
    /// item's own (and refuses a greyed item). True when the script said so.
    bool handleSelect(std::uint32_t id, const char* text = nullptr);
    void showPopup(GuiCanvas* canvas, std::int32_t x = -1, std::int32_t y = -1);

    // ---- Menu bar ------------------------------------------------------------

    void attachToMenuBar(GuiCanvas* canvas, std::int32_t position, const char* title);
    /// The menu bar's own form; the title is barTitle.
    void attachToMenuBar(GuiCanvas* canvas, std::int32_t position);
    void removeFromMenuBar();
    std::int32_t getPosOnMenuBar();
    bool isAttached() const;

    void onAttachToMenuBar(GuiCanvas* canvas, std::int32_t position, const char* title);
    void onRemoveFromMenuBar(GuiCanvas* canvas);
    /// Ends the command subscription (from the posted removal event).
    void unsubscribeCommands();

    NativeMenuData& getMenuData() { return *mMenuData; }
    SimSet* getSubmenus() const { return mSubmenus; }
    std::uint32_t getMenuTag() const { return mMenuTag; }
    bool isPopup() const { return mIsPopup; }
    InternedString getBarTitle() const { return mBarTitle; }

private:
    /// The window of an attached menu; null when not attached or windowless.
    NativeMenuHost* getHost() const;
    /// False when attached to a canvas that has no window (item changes stop).
    bool hostUsable(NativeMenuHost*& host) const;
    void addAllAccelerators(NativeMenuHost* host);
    void removeAllAccelerators(NativeMenuHost* host);
    /// Builds the item text and records the accelerator under the id.
    std::string itemText(const char* title, const char* accelerator, std::uint32_t id, const char* origin);
    void onCommand(std::uint32_t tag, std::uint32_t id);

    std::unique_ptr<NativeMenuData> mMenuData;
    SimSet* mSubmenus = nullptr;
    WeakRefPtr<GuiCanvas> mCanvas;
    InternedString mBarTitle;
    std::uint32_t mMenuTag = 0;
    bool mIsPopup = false;
    /// Command subscriptions held (a reattachment before the posted removal
    /// ran holds two for a while).
    std::uint32_t mSubscriptions = 0;
};
