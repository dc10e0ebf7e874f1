// GuiMenuBar: a horizontal bar of menu titles whose items drop down in a
// list below the pressed title; an item can open a submenu beside its row.
// Scripts build the menus at run time and hear of the user's choices through
// four callbacks; items can carry key accelerators that the window's input
// generator runs.
//
// Contract: main thread only. A target that starts with a digit names an id
// (the first match answers), any other target a title or item text ignoring
// case; so no text may start with a digit. Records are owned by the bar and
// freed when deleted, cleared or with the bar: the hover, pressed and
// open-submenu pointers never outlive them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/util/str.h"
#include "gui/controls/guiTickCtrl.h"

class GuiMenuBackgroundCtrl;
class GuiSubmenuBackgroundCtrl;
class GuiMenuTextListCtrl;
class GFXDrawHelper;
class WindowInputGenerator;

class GuiMenuBar : public GuiTickCtrl
{
    using Parent = GuiTickCtrl;

public:
    static ConcreteClassRep<GuiMenuBar> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    struct MenuItemRecord;

    struct MenuRecord
    {
        std::string text;
        std::int32_t id = 0;
        RectI bounds{0, 0, 0, 0};
        bool visible = true;
        std::int32_t bitmapIndex = -1;
        bool bitmapOnly = false;
        bool drawBorder = true;
        /// The chain, in insertion order.
        std::vector<std::unique_ptr<MenuItemRecord>> items;
    };

    struct MenuItemRecord
    {
        std::string text;
        std::int32_t id = 0;
        /// Empty when the item has none.
        std::string accelerator;
        std::int32_t acceleratorSlot = 0;
        bool enabled = true;
        bool visible = true;
        std::int32_t bitmapIndex = -1;
        std::int32_t checkGroup = -1;
        bool isSubmenu = false;
        MenuRecord* parentMenu = nullptr;
        /// Made (empty) when the item is first flagged as a submenu; a
        /// flagged item without one counts as an empty submenu.
        std::unique_ptr<MenuRecord> submenu;
        String cmd;
    };

    GuiMenuBar();
    ~GuiMenuBar() override;

    bool onWake() override;
    void onSleep() override;
    void onRemove() override;
    void beforeRender() override { layoutMenus(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onAcceleratorPress(std::uint32_t slot) override { acceleratorSlotPressed(static_cast<std::int32_t>(slot)); }
    void onAction() override { openDropDown(); }
    void processTick() override;

    // ---- Model ---------------------------------------------------------------------------

    MenuRecord* lookupMenu(const char* target) const;
    static MenuItemRecord* lookupMenuItem(const MenuRecord* menu, const char* target);
    static MenuItemRecord* lookupSubmenuItem(const MenuRecord* menu, const char* itemTarget,
                                             const char* submenuTarget);
    void addMenu(const char* text, std::int32_t id);
    void addMenuItem(const char* target, const char* text, std::int32_t id, const char* accelerator,
                     std::int32_t checkGroup, const char* cmd);
    void addSubmenuItem(const char* menuTarget, const char* itemTarget, const char* text, std::int32_t id,
                        const char* accelerator, std::int32_t checkGroup);
    /// The item form: logs and stops when the item is not a submenu item.
    void addSubmenuItem(MenuRecord* menu, MenuItemRecord* item, const char* text, std::int32_t id,
                        const char* accelerator, std::int32_t checkGroup);
    void clearSubmenuItems(MenuItemRecord* item);
    void removeSubmenuItem(MenuItemRecord* item, MenuItemRecord* submenuItem);
    void deleteMenuItem(MenuRecord* menu, MenuItemRecord* item);
    void clearMenuItems(MenuRecord* menu);
    void clearMenus();
    void removeMenu(MenuRecord* menu);
    /// The check-mark rule within chain.
    void setItemChecked(MenuRecord& chain, MenuItemRecord& item, bool checked) const;
    void setItemSubmenuState(MenuItemRecord& item, bool isSubmenu);
    /// Raises onMenuItemSelect when the item is enabled; runs nothing.
    void selectMenuItem(MenuRecord* menu, MenuItemRecord* item);
    void acceleratorSlotPressed(std::int32_t slot);

    const std::vector<std::unique_ptr<MenuRecord>>& menus() const { return mMenus; }
    void markLayoutDirty() { mLayoutDirty = true; }
    void setMenuMargins(std::int32_t horizontal, std::int32_t vertical, std::int32_t bitmapToText);
    void setCheckmarkBitmapIndex(std::int32_t index) { mCheckmarkBitmapIndex = index; }
    std::int32_t getCheckmarkBitmapIndex() const { return mCheckmarkBitmapIndex; }

    // ---- Accelerators --------------------------------------------------------------------

    /// Drops the bar's own entries from the generator's list, then appends one
    /// per top-level item with an accelerator text, numbering the slots from 1.
    void registerAccelerators(WindowInputGenerator& generator);

    // ---- Layout, hover and the lists ------------------------------------------------------

    void layoutMenus();
    /// The first visible title containing the canvas point; null when none.
    MenuRecord* menuAt(const Point2I& canvasPoint) const;
    void openDropDown();
    void trackOpenMenuHover(const GuiInputEvent& event);
    /// A press on the bar while a drop-down is open: true when it took the
    /// press (switched to the title under it, closing the open list and its
    /// background, or kept it open), false when the press closes the menu.
    bool pressWhileOpen(const GuiInputEvent& event);
    void highlightRow(std::int32_t row, const RectI& reference, const Point2I& cellSize);
    void openSubmenu(std::int32_t row, const RectI& reference, const Point2I& cellSize);
    void dismissSubmenu();
    void dismissMenu();

    /// The row-th visible item of chain; null past the end.
    static MenuItemRecord* visibleItem(const MenuRecord* chain, std::int32_t row);
    /// A key descriptor ("ctrl z") as its menu row shows it ("Ctrl+Z").
    static std::string acceleratorText(const std::string& descriptor);
    /// Whether the bitmap triplet index is whole in the profile's array.
    bool hasBitmapTriplet(std::int32_t index) const;
    Point2I getMaxBitmapSize() const { return mMaxBitmapSize; }

    MenuRecord* getPressedMenu() const { return mPressedMenu; }
    MenuRecord* getHoverMenu() const { return mHoverMenu; }
    MenuItemRecord* getOpenSubmenuItem() const { return mOpenSubmenuItem; }
    GuiMenuTextListCtrl* getDropList() const { return mDropList; }
    GuiMenuTextListCtrl* getSubList() const { return mSubList; }
    GuiMenuBackgroundCtrl* getDropBackground() const { return mDropBackground; }
    GuiSubmenuBackgroundCtrl* getSubBackground() const { return mSubBackground; }
    std::int32_t getHoverTicks() const { return mHoverTicks; }

    // ---- Callbacks -----------------------------------------------------------------------

    virtual void callOnMouseInMenu(bool isInMenu);
    virtual void callOnMenuSelect(std::int32_t menuId, const char* menuText);
    virtual void callOnMenuItemSelect(std::int32_t menuId, const char* menuText, std::int32_t itemId,
                                      const char* itemText);
    virtual void callOnSubmenuSelect(std::int32_t submenuId, const char* submenuText);

private:
    /// Forgets the hover, pressed and open-submenu pointers into menu's
    /// records (menu itself included) before they are freed.
    void forgetPointersInto(const MenuRecord& menu);
    void forgetPointersInto(const MenuItemRecord& item);
    bool stillHolds(const MenuRecord* menu, const MenuItemRecord* item) const;
    bool holdsMenu(const MenuRecord* menu) const;
    /// Fills a list with the visible items of chain (rows, cell size, columns).
    void fillList(GuiMenuTextListCtrl& list, const MenuRecord& chain, bool submenu) const;
    /// Pushes background over the canvas with the list in a frame at frame's
    /// place; false when the controls could not be registered.
    bool showList(GuiCanvas& canvas, GuiMenuBackgroundCtrl* background, GuiMenuTextListCtrl* list,
                  const RectI& frame);
    void drawTitle(GFXDrawHelper& draw, const MenuRecord& menu, const Point2I& offset);
    void hoverMoveTo(MenuRecord* menu);

    GuiMenuBackgroundCtrl* mDropBackground = nullptr;
    GuiMenuTextListCtrl* mDropList = nullptr;
    GuiSubmenuBackgroundCtrl* mSubBackground = nullptr;
    GuiMenuTextListCtrl* mSubList = nullptr;
    std::vector<std::unique_ptr<MenuRecord>> mMenus;
    MenuRecord* mPressedMenu = nullptr;
    MenuRecord* mHoverMenu = nullptr;
    MenuItemRecord* mOpenSubmenuItem = nullptr;
    // The open drop-down came with the pointer from another title, not with
    // a press on its own.
    bool mOpenedByHover = false;
    bool mLayoutDirty = true;
    std::int32_t mNextAcceleratorSlot = 0;
    Point2I mMaxBitmapSize{0, 0};
    std::int32_t mCheckmarkBitmapIndex = 0;
    std::int32_t mPadding = 0;
    std::int32_t mHorizontalMargin = 6;
    std::int32_t mVerticalMargin = 1;
    std::int32_t mBitmapToTextSpacing = 2;
    std::int32_t mHoverTicks = 0;
    bool mHoverTicking = false;
    std::int32_t mHoverTickLimit = 30;
};
