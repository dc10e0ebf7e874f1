// Opening, placing and closing the menu bar's drop-down and submenu lists,
// and the lists' own clicks, keys and row drawing.
#include "gui/editor/guiMenuBarLists.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/console.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/editor/guiMenuBar.h"

namespace
{
constexpr std::int32_t kKeyReturn = 3;
constexpr std::int32_t kKeyEscape = 9;
constexpr std::int32_t kFrameMargin = 3;

// The row's marker byte for a bitmap index: index + 2, or 1 when the index
// has no whole triplet or its byte would be a tab, a line feed, a NUL or
// beyond ASCII and so shift or cut the row's columns.
char bitmapMarker(const GuiMenuBar& bar, std::int32_t index)
{
    if (!bar.hasBitmapTriplet(index))
        return 1;
    const std::int32_t marker = index + 2;
    if (marker == '\t' || marker == '\n' || marker > 127)
        return 1;
    return static_cast<char>(marker);
}

} // namespace

// An accelerator as a person reads it: each word of the key descriptor with
// a capital and the words joined by '+', "ctrl z" as "Ctrl+Z" and "f11" as
// "F11".
std::string GuiMenuBar::acceleratorText(const std::string& descriptor)
{
    std::string text;
    std::size_t at = 0;
    while (at < descriptor.size())
    {
        const std::size_t start = descriptor.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        std::size_t end = descriptor.find(' ', start);
        if (end == std::string::npos)
            end = descriptor.size();
        std::string word = descriptor.substr(start, end - start);
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        if (!text.empty())
            text += '+';
        text += word;
        at = end;
    }
    return text;
}

namespace
{
// The row text: the two marker bytes, then the item text and the
// accelerator, as a person reads it, in their own columns.
std::string rowText(const GuiMenuBar& bar, const GuiMenuBar::MenuItemRecord& item, bool submenuList)
{
    std::string text;
    text += bitmapMarker(bar, item.bitmapIndex);
    text += !submenuList && item.isSubmenu ? '\2' : '\1';
    text += '\t';
    text += item.text;
    text += '\t';
    text += GuiMenuBar::acceleratorText(item.accelerator);
    return text;
}

bool isSeparatorItem(const GuiMenuBar::MenuItemRecord& item)
{
    return item.text == "-" && item.accelerator.empty();
}
} // namespace

// ---- Filling and showing a list ----------------------------------------------------------

void GuiMenuBar::fillList(GuiMenuTextListCtrl& list, const MenuRecord& chain, bool submenu) const
{
    GuiControlProfile& p = *mProfile;
    std::int32_t textWidth = 0;
    std::int32_t accelWidth = 0;
    for (const auto& item : chain.items)
    {
        if (!item->visible)
            continue;
        textWidth = std::max(textWidth, item->text.empty() ? 0 : p.getStringWidth(item->text.c_str()));
        accelWidth = std::max(accelWidth, item->accelerator.empty()
                                              ? 0
                                              : p.getStringWidth(acceleratorText(item->accelerator).c_str()));
    }
    const std::int32_t fontHeight = p.mFont.isNull() ? 0 : static_cast<std::int32_t>(p.mFont->getHeight());
    // The text list draws a column's text 4 pixels into it: without item
    // bitmaps the accelerators would pass the cell's right edge and be cut.
    const std::int32_t accelColumn = mMaxBitmapSize.x + textWidth + 5;
    const std::int32_t cellWidth =
        std::max(accelWidth + 2 * (mMaxBitmapSize.x + 3) + textWidth, accelColumn + 4 + accelWidth + 1);
    list.setCellSize(Point2I(cellWidth, fontHeight + (submenu ? 3 : 2)));
    list.setColumns({-1, mMaxBitmapSize.x + 1, accelColumn});
    std::int32_t row = 0;
    for (const auto& item : chain.items)
    {
        if (!item->visible)
            continue;
        list.addEntry(row, rowText(*this, *item, submenu).c_str());
        if (!item->enabled)
            list.setEntryActive(row, false);
        ++row;
    }
}

bool GuiMenuBar::showList(GuiCanvas& canvas, GuiMenuBackgroundCtrl* background, GuiMenuTextListCtrl* list,
                          const RectI& frameRect)
{
    auto* frame = new GuiControl;
    if (mProfile)
        frame->assignProfile(mProfile);
    (void)frame->resize(frameRect.point, frameRect.extent);
    (void)list->setPosition(Point2I(kFrameMargin, kFrameMargin));
    if (!list->addToSim() || !background->addToSim() || !frame->addToSim())
    {
        Con::errorLine("GuiMenuBar::showList - could not register the list controls");
        list->deleteObject();
        frame->deleteObject();
        background->deleteObject();
        return false;
    }
    frame->addObject(list);
    background->addObject(frame);
    canvas.pushDialogControl(background, getLayer() + 1);
    list->setFirstResponder();
    return true;
}

// ---- The drop-down -----------------------------------------------------------------------

void GuiMenuBar::openDropDown()
{
    if (!mPressedMenu)
        return;
    MenuRecord* menu = mPressedMenu;
    const std::string menuText = menu->text;
    callOnMenuSelect(menu->id, menuText.c_str());
    // The callback may have edited the menus or closed this one.
    GuiCanvas* canvas = getRoot();
    if (mPressedMenu != menu || !holdsMenu(menu) || !visibleItem(menu, 0))
    {
        mPressedMenu = nullptr;
        return;
    }
    if (!canvas || !mProfile || mDropBackground)
        return;

    mDropList = new GuiMenuTextListCtrl(this);
    mDropList->assignProfile(mProfile);
    mDropBackground = new GuiMenuBackgroundCtrl(this, mDropList);
    (void)mDropBackground->resize(Point2I(0, 0), canvas->getExtent());
    fillList(*mDropList, *menu, false);

    Point2I at = menu->bounds.point + getPosition();
    for (GuiControl* up = getParent(); up; up = up->getParent())
        at = at + up->getPosition();
    const Point2I extent = mDropList->getExtent() + Point2I(2 * kFrameMargin, 2 * kFrameMargin);
    const std::int32_t titleTop = at.y;
    at.y += menu->bounds.extent.y;
    // A list that runs past the canvas's foot opens upward, above its title;
    // where there is no room above either (a bar along the top of a small
    // window), it stands as low as it can with its first row on the canvas.
    if (at.y + extent.y > canvas->getExtent().y)
        at.y = titleTop >= extent.y ? titleTop - extent.y : std::max(0, canvas->getExtent().y - extent.y);
    if (!showList(*canvas, mDropBackground, mDropList, RectI(at, extent)))
    {
        mDropBackground = nullptr;
        mDropList = nullptr;
        mPressedMenu = nullptr;
    }
}

void GuiMenuBar::trackOpenMenuHover(const GuiInputEvent& event)
{
    MenuRecord* menu = menuAt(event.mousePoint);
    if (!menu || menu == mPressedMenu)
        return;
    if (mDropList)
        (void)mDropList->selectCell(Point2I(-1, -1));
    dismissMenu();
    mPressedMenu = mHoverMenu = menu;
    invalidate();
    openDropDown();
    mOpenedByHover = mDropBackground != nullptr;
}

// A press on another title opens that one, and so does a press on the title
// the pointer brought the open list to: a person who presses a title means
// to see its list. Only a press on the title of the list the last press
// opened closes it, as it closes it everywhere else.
bool GuiMenuBar::pressWhileOpen(const GuiInputEvent& event)
{
    MenuRecord* menu = menuAt(event.mousePoint);
    if (!menu || (menu == mPressedMenu && !mOpenedByHover))
        return false;
    if (menu != mPressedMenu)
        trackOpenMenuHover(event);
    mOpenedByHover = false;
    return true;
}

void GuiMenuBar::dismissMenu()
{
    dismissSubmenu();
    const std::int32_t row = mDropList ? mDropList->getSelectedRow() : -1;
    GuiCanvas* canvas = getRoot();
    // A bar that left its canvas still owns the drop-down it opened.
    if (mDropBackground)
    {
        if (GuiCanvas* holder = mDropBackground->getRoot())
            holder->popDialogControl(mDropBackground);
        mDropBackground->deleteObject();
        mDropBackground = nullptr;
        mDropList = nullptr;
    }
    if (!canvas)
        return;
    MenuRecord* menu = mPressedMenu;
    mPressedMenu = nullptr;
    if (row != -1 && menu && holdsMenu(menu))
        if (MenuItemRecord* item = visibleItem(menu, row))
            selectMenuItem(menu, item);
}

// ---- The submenu -------------------------------------------------------------------------

void GuiMenuBar::highlightRow(std::int32_t row, const RectI& reference, const Point2I& cellSize)
{
    MenuItemRecord* item = visibleItem(mPressedMenu, row);
    if (!item || item == mOpenSubmenuItem)
        return;
    dismissSubmenu();
    mOpenSubmenuItem = nullptr;
    if (item->isSubmenu && item->submenu && !item->submenu->items.empty())
    {
        mOpenSubmenuItem = item;
        openSubmenu(row, reference, cellSize);
    }
}

void GuiMenuBar::openSubmenu(std::int32_t row, const RectI& reference, const Point2I& cellSize)
{
    MenuItemRecord* item = mOpenSubmenuItem;
    if (!item)
        return;
    const std::string itemText = item->text;
    callOnSubmenuSelect(item->id, itemText.c_str());
    GuiCanvas* canvas = getRoot();
    // The callback may have deleted the item (which forgets it) or emptied it.
    if (mOpenSubmenuItem != item || !item->submenu || !visibleItem(item->submenu.get(), 0))
    {
        mOpenSubmenuItem = nullptr;
        return;
    }
    if (!canvas || !mProfile || mSubBackground)
        return;

    mSubList = new GuiMenuTextListCtrl(this);
    mSubList->assignProfile(mProfile);
    mSubList->setSubmenuList(true);
    mSubBackground = new GuiSubmenuBackgroundCtrl(this, mSubList);
    (void)mSubBackground->resize(Point2I(0, 0), canvas->getExtent());
    fillList(*mSubList, *item->submenu, true);

    const Point2I listExtent = mSubList->getExtent();
    const Point2I extent = listExtent + Point2I(2 * kFrameMargin, 2 * kFrameMargin);
    Point2I at(reference.point.x + reference.extent.x, reference.point.y + row * cellSize.y - 6);
    if (at.y + extent.y > canvas->getExtent().y)
        at.y = at.y + cellSize.y - listExtent.y + 9;
    if (at.x + extent.x > canvas->getExtent().x)
        at.x = at.x - 6 - listExtent.x - cellSize.x;
    if (!showList(*canvas, mSubBackground, mSubList, RectI(at, extent)))
    {
        mSubBackground = nullptr;
        mSubList = nullptr;
        mOpenSubmenuItem = nullptr;
    }
}

void GuiMenuBar::dismissSubmenu()
{
    if (!mSubBackground || !mSubList)
        return;
    const std::int32_t row = mSubList->getSelectedRow();
    if (GuiCanvas* canvas = mSubBackground->getRoot())
        canvas->popDialogControl(mSubBackground);
    mSubBackground->deleteObject();
    mSubBackground = nullptr;
    mSubList = nullptr;
    MenuItemRecord* item = mOpenSubmenuItem;
    mOpenSubmenuItem = nullptr;
    if (row != -1 && item && item->submenu)
        if (MenuItemRecord* sub = visibleItem(item->submenu.get(), row))
            selectMenuItem(sub->parentMenu, sub);
}

// ---- The backgrounds ---------------------------------------------------------------------

void GuiMenuBackgroundCtrl::onMouseDown(const GuiInputEvent& event)
{
    GuiCanvas* canvas = getRoot();
    const bool onBar = canvas && canvas->findHitControl(event.mousePoint, getLayer() - 1) == mMenuBar;
    // This background goes with the list it closes or with the switch.
    GuiMenuBar* bar = mMenuBar;
    if (onBar && bar->pressWhileOpen(event))
        return;
    (void)mList->selectCell(Point2I(-1, -1));
    bar->dismissMenu();
    // The click that closes the menu also reaches what it lands on, as if
    // no menu had been open; on the bar it only closes the menu (a press on
    // a title would open it again at once).
    if (canvas && !onBar)
        canvas->routeMouseDown(event);
}

void GuiMenuBackgroundCtrl::onMouseMove(const GuiInputEvent& event)
{
    GuiCanvas* canvas = getRoot();
    if (!canvas)
        return;
    if (canvas->findHitControl(event.mousePoint, getLayer() - 1) == mMenuBar)
        mMenuBar->trackOpenMenuHover(event);
}

void GuiMenuBackgroundCtrl::onMouseDragged(const GuiInputEvent& event)
{
    onMouseMove(event);
}

bool GuiSubmenuBackgroundCtrl::pointInControl(const Point2I& parentPoint)
{
    const GuiControl* hit = findHitControl(parentPoint - getPosition(), -1);
    return hit && hit != this;
}

// ---- The list ----------------------------------------------------------------------------

void GuiMenuTextListCtrl::onMouseUp(const GuiInputEvent& event)
{
    Parent::onMouseUp(event);
    mMenuBar->dismissMenu();
}

bool GuiMenuTextListCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mVisible || !mActive || !mAwake)
        return false;
    if (event.modifier == 0)
    {
        if (event.keyCode == kKeyReturn)
        {
            mMenuBar->dismissMenu();
            return true;
        }
        if (event.keyCode == kKeyEscape)
        {
            (void)selectCell(Point2I(-1, -1));
            mMenuBar->dismissMenu();
            return true;
        }
    }
    return Parent::onKeyDown(event);
}

void GuiMenuTextListCtrl::notifyCellHighlighted(const Point2I& cell)
{
    if (mIsSubmenuList)
        return;
    // The reference lies the list's place in its frame beyond the list.
    mMenuBar->highlightRow(cell.y, RectI(getGlobalPosition() + getPosition(), getExtent()), getCellSize());
}

void GuiMenuTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver)
{
    const Entry* entry = row(cell.y);
    const GuiMenuBar::MenuItemRecord* item = GuiMenuBar::visibleItem(
        mIsSubmenuList ? (mMenuBar->getOpenSubmenuItem() ? mMenuBar->getOpenSubmenuItem()->submenu.get() : nullptr)
                       : mMenuBar->getPressedMenu(),
        cell.y);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!entry || !draw || !mProfile)
        return;
    const Point2I cellSize = getCellSize();
    if (item && isSeparatorItem(*item))
    {
        const std::int32_t middle = offset.y + cellSize.y / 2;
        draw->drawLine(Point2I(offset.x, middle), Point2I(offset.x + cellSize.x, middle), ColorI(128, 128, 128, 255));
        draw->drawLine(Point2I(offset.x, middle + 1), Point2I(offset.x + cellSize.x, middle + 1),
                       ColorI(255, 255, 255, 255));
        return;
    }
    Parent::renderCell(offset, cell, selected, mouseOver);
    if (!item)
        return;

    // The bitmap comes from the item: its row byte may have been written as
    // "none" to keep the columns whole.
    if (mMenuBar->hasBitmapTriplet(item->bitmapIndex))
    {
        std::int32_t index = 3 * item->bitmapIndex;
        if (!entry->active)
            index += 2;
        else if (selected || mouseOver)
            index += 1;
        const RectI r = mProfile->getBitmapArrayRects()[static_cast<std::uint32_t>(index)];
        const Point2I maxSize = mMenuBar->getMaxBitmapSize();
        draw->clearBitmapModulation();
        draw->drawBitmapStretchRegion(
            mProfile->mTextureObject,
            RectI(Point2I(offset.x + (maxSize.x - r.extent.x) / 2, offset.y + (maxSize.y - r.extent.y) / 2), r.extent),
            r, GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
    }
    if (!mIsSubmenuList && item->isSubmenu)
    {
        const float x0 = static_cast<float>(offset.x + cellSize.x - 12);
        const float y0 = static_cast<float>(offset.y + cellSize.y / 2 - 4);
        const Point2F corners[3] = {Point2F(x0, y0), Point2F(x0 + 8, y0 + 4), Point2F(x0, y0 + 8)};
        drawFilledTriangles(*draw, corners, 1,
                            selected || mouseOver ? mProfile->mFontColors[1] : mProfile->mFontColors[0]);
    }
}
