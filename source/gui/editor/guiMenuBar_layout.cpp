// The menu bar as a control: title layout, the title under the mouse, the
// mouse handlers, hover ticking and drawing.
#include <algorithm>

#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/editor/guiMenuBar.h"
#include "gui/editor/guiMenuBarLists.h"

bool GuiMenuBar::onWake()
{
    if (!Parent::onWake())
        return false;
    mMaxBitmapSize.set(0, 0);
    if (mProfile)
    {
        (void)mProfile->constructBitmapArray();
        for (const RectI& r : mProfile->getBitmapArrayRects())
        {
            mMaxBitmapSize.x = std::max(mMaxBitmapSize.x, r.extent.x);
            mMaxBitmapSize.y = std::max(mMaxBitmapSize.y, r.extent.y);
        }
    }
    return true;
}

void GuiMenuBar::onSleep()
{
    if (mDropBackground)
    {
        if (mDropList)
            (void)mDropList->selectCell(Point2I(-1, -1));
        dismissMenu();
    }
    Parent::onSleep();
}

bool GuiMenuBar::hasBitmapTriplet(std::int32_t index) const
{
    return index >= 0 && mProfile &&
           std::int64_t{mProfile->getBitmapArrayRects().size()} >= 3 * std::int64_t{index} + 3;
}

// ---- Layout ------------------------------------------------------------------------------

void GuiMenuBar::layoutMenus()
{
    if (!mLayoutDirty)
        return;
    mLayoutDirty = false;
    std::int32_t x = mPadding;
    for (const auto& menu : mMenus)
    {
        if (!menu->visible)
            continue;
        const std::int32_t textWidth = mProfile && !menu->text.empty() ? mProfile->getStringWidth(menu->text.c_str()) : 0;
        // A bitmap whose triplet is not whole in the array is no bitmap.
        if (!hasBitmapTriplet(menu->bitmapIndex))
            menu->bounds = RectI(x, 0, textWidth + 2 * mHorizontalMargin, getExtent().y - 2 * mVerticalMargin);
        else
        {
            const std::int32_t bitmapWidth =
                mProfile->getBitmapArrayRects()[static_cast<std::uint32_t>(menu->bitmapIndex)].extent.x;
            const std::int32_t width = menu->bitmapOnly
                                           ? bitmapWidth + 2 * mHorizontalMargin + mBitmapToTextSpacing
                                           : bitmapWidth + 2 * mHorizontalMargin + textWidth;
            menu->bounds = RectI(x, 0, width, getExtent().y + 2 * mVerticalMargin);
        }
        x += menu->bounds.extent.x;
    }
    mHoverMenu = nullptr;
    mPressedMenu = nullptr;
}

GuiMenuBar::MenuRecord* GuiMenuBar::menuAt(const Point2I& canvasPoint) const
{
    Point2I local = canvasPoint - getPosition();
    for (GuiControl* up = getParent(); up; up = up->getParent())
        local = local - up->getPosition();
    for (const auto& menu : mMenus)
        if (menu->visible && local.x >= menu->bounds.point.x && local.y >= menu->bounds.point.y &&
            local.x < menu->bounds.point.x + menu->bounds.extent.x &&
            local.y < menu->bounds.point.y + menu->bounds.extent.y)
            return menu.get();
    return nullptr;
}

// ---- Mouse -------------------------------------------------------------------------------

void GuiMenuBar::onMouseDown(const GuiInputEvent& event)
{
    mOpenedByHover = false;
    mPressedMenu = mHoverMenu = menuAt(event.mousePoint);
    invalidate();
    onAction();
}

void GuiMenuBar::onMouseUp(const GuiInputEvent&)
{
    mPressedMenu = nullptr;
    invalidate();
}

void GuiMenuBar::hoverMoveTo(MenuRecord* menu)
{
    if (menu)
    {
        mHoverTicks = 0;
        mHoverTicking = true;
    }
    mHoverMenu = menu;
    invalidate();
}

void GuiMenuBar::onMouseMove(const GuiInputEvent& event)
{
    MenuRecord* menu = menuAt(event.mousePoint);
    if (menu != mHoverMenu)
        hoverMoveTo(menu);
    raiseScriptCallback("onMouseMove");
}

void GuiMenuBar::onMouseDragged(const GuiInputEvent& event)
{
    MenuRecord* menu = menuAt(event.mousePoint);
    if (menu == mHoverMenu)
        return;
    hoverMoveTo(menu);
    mPressedMenu = menu;
    invalidate();
    onAction();
}

void GuiMenuBar::onMouseLeave(const GuiInputEvent&)
{
    if (mHoverMenu)
        invalidate();
    mHoverMenu = nullptr;
    const bool reached = mHoverTicking && mHoverTicks >= mHoverTickLimit;
    mHoverTicking = false;
    mHoverTicks = 0;
    if (reached)
        callOnMouseInMenu(false);
}

void GuiMenuBar::processTick()
{
    if (!mHoverTicking)
        return;
    if (mHoverTicks < mHoverTickLimit)
        ++mHoverTicks;
    else if (mHoverTicks == mHoverTickLimit)
    {
        ++mHoverTicks;
        callOnMouseInMenu(true);
    }
}

// ---- Drawing -----------------------------------------------------------------------------

void GuiMenuBar::drawTitle(GFXDrawHelper& draw, const MenuRecord& menu, const Point2I& offset)
{
    GuiControlProfile& p = *mProfile;
    const RectI b(menu.bounds.point + offset, menu.bounds.extent);
    const bool lit = &menu == mPressedMenu || (&menu == mHoverMenu && !mPressedMenu);
    if (menu.drawBorder && lit)
        drawFilledFrame(draw, RectI(b.point.x + 1, b.point.y + 1, b.extent.x - 2, b.extent.y - 2), p.mBorderColorHL,
                        p.mFillColorHL, 1);
    const std::int32_t fontHeight = p.mFont.isNull() ? 0 : static_cast<std::int32_t>(p.mFont->getHeight());
    const Point2I at(b.point.x + mHorizontalMargin, b.point.y + (b.extent.y - fontHeight) / 2);
    auto drawText = [&](const Point2I& where) {
        if (p.mFont.isNull())
            return;
        draw.setModulationColor(p.mFontColors[0]);
        (void)draw.drawText(p.mFont.getPointer(), where, menu.text.c_str(), p.mFontColors);
    };
    if (!hasBitmapTriplet(menu.bitmapIndex))
    {
        drawText(at);
        return;
    }
    std::int32_t index = 3 * menu.bitmapIndex;
    if (&menu == mPressedMenu)
        index += 1;
    else if (&menu == mHoverMenu && !mPressedMenu)
        index += 2;
    const RectI r = p.getBitmapArrayRects()[static_cast<std::uint32_t>(index)];
    draw.clearBitmapModulation();
    draw.drawBitmapStretchRegion(p.mTextureObject, RectI(Point2I(at.x, b.point.y + (b.extent.y - r.extent.y) / 2), r.extent),
                                 r, GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
    if (!menu.bitmapOnly)
        drawText(Point2I(at.x + mBitmapToTextSpacing, at.y));
}

void GuiMenuBar::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        const RectI bounds(offset, getExtent());
        if (mProfile->mOpaque)
            draw->fillRect(offset, offset + getExtent() - Point2I(1, 1), mProfile->mFillColor);
        if (mProfile->mBorder != 0)
            drawProfileBorder(*draw, bounds, mProfile);
        for (const auto& menu : mMenus)
            if (menu->visible)
                drawTitle(*draw, *menu, offset);
    }
    renderChildren(offset, updateRect);
}
