// GuiTreeViewCtrl drawing: tree lines and expand buttons from the profile's
// bitmap array, badges and icons from the icon table, the label with its
// highlight, the drop marker of a drag, the rename field's place, and the
// per-row tooltip. Labels go through the per-frame scratch allocator, so a
// row allocates nothing on the heap.
#include "console/sim/simGroup.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/strings/unicode.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
using RenderItem = GuiTreeViewCtrl::Item;

// The two badge numbers index mIconTable, while the line and mark numbers below index the
// profile's bitmap array.
constexpr std::int32_t kHiddenBadge = 5;
constexpr std::int32_t kLockedBadge = 6;
constexpr std::int32_t kAncestorLine = 11;
constexpr std::int32_t kHoverMark = 12;
// Used both as UTF-8 bytes and as UTF-16 units. One size fits both, since text never needs more
// UTF-16 units than UTF-8 bytes.
constexpr std::uint32_t kDrawLabelSize = 1024;
const ColorI kDropMarkerColor(128, 128, 128, 255);

/// Button variant: bit 1 for a parent or a previous sibling, bit 0 for a next sibling.
std::int32_t buttonVariant(const RenderItem* item)
{
    // Gives 0 to 3, which renderCell adds to the base picture of the expanded or collapsed button.
    // A first root with a sibling below gives 1; a last child gives 2.
    return ((item->parent || item->prevSibling) ? 2 : 0) + (item->nextSibling ? 1 : 0);
}

/// The tree line of a leaf; -1 for none.
std::int32_t leafLine(const RenderItem* item, const RenderItem* hiddenRoot)
{
    // Children of a hidden root are the topmost visible rows, so no line may lead up from the
    // first of them.
    const bool topLevel = !item->parent || item->parent == hiddenRoot;
    // Picture 2 joins rows above and below, 0 starts a line at the very top, and 1 ends one. A
    // sole top-level leaf has nothing to join and gets -1.
    if (item->nextSibling)
        return item->prevSibling || !topLevel ? 2 : 0;
    if (item->prevSibling || !topLevel)
        return 1;
    return -1;
}

/// The top of a picture of this height in a row: centred when the row is at least 2 px taller.
std::int32_t centredTop(std::int32_t rowTop, std::int32_t rowHeight, std::int32_t height)
{
    // A 16 px picture in a 20 px row starts 2 px down; in a 17 px row it stays at the top.
    // Pictures taller than the row also start at the top, never above it.
    return rowHeight - height >= 2 ? rowTop + (rowHeight - height) / 2 : rowTop;
}
} // namespace

// A negative or too large index counts as width 0, so a profile with few or no pictures still lays
// out.
std::int32_t GuiTreeViewCtrl::arrayImageWidth(std::int32_t image) const
{
    if (!mProfile || image < 0)
        return 0;
    const Vector<RectI>& rects = mProfile->getBitmapArrayRects();
    return image < static_cast<std::int32_t>(rects.size()) ? rects[static_cast<std::uint32_t>(image)].extent.x
                                                           : 0;
}

// Adds up the badge and icon widths for renderRowTooltip, which has to place the label without
// drawing it. For an object item it uses the iconIndex stored in the item, which renderCell
// updates for sets and marked groups.
std::int32_t GuiTreeViewCtrl::iconStripWidth(const Item* item) const
{
    auto widthOf = [this](std::int32_t index)
    {
        if (index < 0 || index >= IconCount)
            return 0;
        GFXTextureObject* texture = mIconTable[index].getPointer();
        return texture ? static_cast<std::int32_t>(texture->getWidth()) : 0;
    };
    if (item->isInspector())
    {
        std::int32_t width = 0;
        if (SimObject* shown = item->liveObject())
        {
            if (shown->isLocked())
                width += widthOf(kLockedBadge);
            if (shown->isHidden())
                width += widthOf(kHiddenBadge);
        }
        return width + widthOf(item->iconIndex);
    }
    return widthOf(item->isExpanded() ? item->expandedImage : item->normalImage);
}

void GuiTreeViewCtrl::deleteRenameCtrlIfIdle()
{
    if (mRenamingItem)
        return;
    if (GuiTextEditCtrl* field = mRenameCtrl.getPointer())
    {
        // Cleared before the delete, so a rename callback run while the field goes away finds no
        // field and returns.
        mRenameCtrl = nullptr;
        field->deleteObject();
    }
}

void GuiTreeViewCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Done before the parent draws, so a finished field is gone rather than drawn once more.
    deleteRenameCtrlIfIdle();
    Parent::onRender(offset, updateRect);
    // Set again after the parent's drawing, so the drop marker is clipped to this control's update
    // area.
    GFX()->setClipRect(updateRect);
    if (!mSupportMouseDragging || (mDragMidPoint != DropAbove && mDragMidPoint != DropBelow) || !mDragging)
        return;
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // Dropping below a cell uses the top edge of the next one: below cell 3 and above cell 4 both
    // give row 4, at the same height.
    const std::int32_t row = mDragMidPoint == DropAbove ? mCurrentDragCell : mCurrentDragCell + 1;
    const std::int32_t y = offset.y + row * mItemHeight;
    draw->drawLine(Point2I(offset.x, y), Point2I(offset.x + 250, y), kDropMarkerColor);
    // Centred on the 250 px line, 125 px from its start.
    draw->fillSquare(Point2F(static_cast<float>(offset.x + 125), static_cast<float>(y)), 6.0f, 1.5707964f);
}

// Draws one row from left to right, with x as the running position: ancestor lines, button or leaf
// line, badges, icon, then label. It also stores the chosen icon in the item and places the rename
// field.
void GuiTreeViewCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool, bool)
{
    if (mVisibleItems.empty() || cell.y < 0 || cell.y >= static_cast<std::int32_t>(mVisibleItems.size()) ||
        !mProfile)
        return;
    Item* item = mVisibleItems[static_cast<std::size_t>(cell.y)];
    // The row of a vanished object stays blank; its item is removed by a sync, not while drawing.
    if (item->isInspector() && !item->liveObject())
        return;
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // The previous row left its font colour as the modulation, which would tint this row's
    // pictures.
    draw->clearBitmapModulation();

    GFXTextureObject* array = mProfile->mTextureObject.getPointer();
    const Vector<RectI>& rects = mProfile->getBitmapArrayRects();
    // Indexes outside the array draw nothing, which also covers the -1 that leafLine gives for no
    // line.
    auto drawImage = [&](std::int32_t image, const Point2I& at)
    {
        if (array && image >= 0 && image < static_cast<std::int32_t>(rects.size()))
            draw->drawBitmapRegion(array, at, rects[static_cast<std::uint32_t>(image)]);
    };
    auto iconAt = [this](std::int32_t index) -> GFXTextureObject*
    { return index >= 0 && index < IconCount ? mIconTable[index].getPointer() : nullptr; };

    const std::int32_t top = offset.y;
    const std::int32_t indent = offset.x + static_cast<std::int32_t>(item->depth) * mTabSize;
    std::int32_t x = indent;
    // Steps one tab left per ancestor. With a tab of 16 and an indent of 42, the parent's column
    // is at 26 and the grandparent's at 10. A column gets a line only if that ancestor has a
    // sibling further down to connect to.
    for (const Item* ancestor = item->parent; ancestor; ancestor = ancestor->parent)
    {
        x -= mTabSize;
        if (ancestor->nextSibling)
            drawImage(kAncestorLine, Point2I(x, top));
    }

    x = indent;
    // Drawn before the button at the same spot, so the button appears on top of it.
    if (item->isParent() && item->has(Item::HoverImage))
        drawImage(kHoverMark, Point2I(x, top));
    const Item* hiddenRoot = mShowRoot ? nullptr : mFirstRoot;
    std::int32_t image;
    std::int32_t noted;
    if (item->isParent())
    {
        // Expanded buttons use pictures 3 to 6 and collapsed ones 7 to 10. An expanded child with
        // a next sibling is 3 + 3 = 6; a collapsed lone root is 7.
        image = (item->isExpanded() ? 3 : 7) + buttonVariant(item);
        noted = arrayImageWidth(image);
    }
    else
    {
        image = leafLine(item, hiddenRoot);
        // A leaf without a line still reserves the width of picture 0, so its label lines up with
        // those of its neighbours.
        noted = arrayImageWidth(image < 0 ? 0 : image);
    }
    drawImage(image, Point2I(x, top));

    auto drawIcon = [&](GFXTextureObject* icon, bool centred)
    {
        // Moves by the icon's own width before drawing, so x ends at the left edge of the last
        // icon, not past it. The button or line width added after the icons makes up the
        // difference: with an indent of 0 and 16 px pictures, the icon is at 16 and the label area
        // begins at 32.
        x += static_cast<std::int32_t>(icon->getWidth());
        const std::int32_t y = centred ? centredTop(top, mItemHeight, static_cast<std::int32_t>(icon->getHeight()))
                                       : top;
        draw->drawBitmap(icon, Point2I(x, y));
    };
    if (SimObject* shown = item->liveObject())
    {
        if (shown->isLocked())
            if (GFXTextureObject* badge = iconAt(kLockedBadge))
                drawIcon(badge, false);
        if (shown->isHidden())
            if (GFXTextureObject* badge = iconAt(kHiddenBadge))
                drawIcon(badge, false);
        const bool isGroup = dynamic_cast<SimGroup*>(shown) != nullptr;
        // A set that is not a group keeps icon 2 whether open or closed; only groups switch
        // between 1 and 2.
        if (item->has(Item::VirtualParent))
            item->iconIndex = !isGroup ? 2 : (item->isExpanded() ? 1 : 2);
        // Comes after the set icons because it overrides them for a marked group.
        if (item->has(Item::IsMarked) && isGroup)
            item->iconIndex = item->isExpanded() ? 3 : 4;
        if (GFXTextureObject* icon = iconAt(item->iconIndex))
            drawIcon(icon, true);
    }
    else if (!item->isInspector())
    {
        const std::int32_t index = item->isExpanded() ? item->expandedImage : item->normalImage;
        // For plain items an image number of 0 or less means no icon.
        if (index >= 1)
            if (GFXTextureObject* icon = iconAt(index))
                drawIcon(icon, true);
    }
    x += noted;

    FrameScratchTemp<char> label(kDrawLabelSize);
    const std::uint32_t bytes = item->composeLabel(label, kDrawLabelSize);
    // Converted here: the font's own UTF-8 path goes through the heap.
    FrameScratchTemp<char16_t> wide(kDrawLabelSize);
    const std::uint32_t units = bytes ? utf8ToUtf16(label, wide, kDrawLabelSize) : 0;
    GFont* font = mProfile->mFont.getPointer();
    const std::int32_t labelWidth = font && units ? static_cast<std::int32_t>(font->measureText(wide.get(), units)) : 0;
    // One text offset of padding on each side: a 50 px label with an offset of 4 gives a 58 px
    // highlight.
    const std::int32_t boxWidth = labelWidth + 2 * mTextOffset;
    x += mTextOffset;

    const bool selected = item->has(Item::IsSelected);
    const bool hovered = item->has(Item::HoverText);
    ColorI fontColor = mProfile->mFontColors[0];
    if (selected)
    {
        draw->fillRect(RectI(Point2I(x, top), Point2I(boxWidth, mItemHeight)), mProfile->mFillColorSEL);
        // Selection decides the fill even under the mouse; hovering then changes only the text
        // colour.
        fontColor = hovered ? mProfile->mFontColors[1] : mProfile->mFontColors[3];
    }
    else if (hovered)
    {
        draw->fillRect(RectI(Point2I(x, top), Point2I(boxWidth, mItemHeight)), mProfile->mFillColorHL);
        fontColor = mProfile->mFontColors[1];
    }
    draw->setModulationColor(fontColor);
    const std::int32_t fontHeight = font ? static_cast<std::int32_t>(font->getHeight()) : 0;
    const std::int32_t textX = x + 2;
    if (font)
        (void)draw->drawTextN(font, Point2I(textX, centredTop(top, mItemHeight, fontHeight)), wide.get(), units,
                              mProfile->mFontColors);

    // Placed at each draw of the row, so the field follows scrolling and changes of indent. It
    // starts at the highlight's left edge and runs to the control's right edge, at least 1 px
    // wide.
    if (item == mRenamingItem)
        if (GuiTextEditCtrl* field = mRenameCtrl.getPointer())
        {
            const Point2I local = toLocalCoord(Point2I(textX - 2, top));
            (void)field->resize(local, Point2I(std::max(1, mBounds.extent.x - local.x), mItemHeight));
            field->setVisible(true);
        }
}

// Chooses between the control's own text, the item's tooltip and the composed object tooltip.
// Without a row under the cursor, or with nothing to show for it, the passed text is used.
bool GuiTreeViewCtrl::renderRowTooltip(const Point2I& hoverPos, const Point2I& cursorPos, const char* text)
{
    Item* item = nullptr;
    std::uint32_t zones = 0;
    if (!hitTestRow(cursorPos, item, zones) || !item || (item->tooltip.isEmpty() && !mUseInspectorTooltips))
        return renderTooltip(hoverPos, cursorPos, text);
    // In this mode a row's tip appears only when its label is partly out of view. Object items
    // with their own tooltip method skip the test, as does a tree whose parent is not a scroll
    // control.
    if (mTooltipOnWidthOnly && !(item->isInspector() && item->hasTooltipMethod()))
        if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
        {
            GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
            const Vector<RectI>& rects = mProfile->getBitmapArrayRects();
            // Repeats renderCell's layout in the tree's own coordinates. With depth 1, a tab of
            // 16, a 16 px line picture, an offset of 4 and a 16 px icon, the label starts at 52 in
            // both.
            const std::int32_t left = static_cast<std::int32_t>(item->depth) * mTabSize +
                                      (rects.size() > 2 ? rects[2].extent.x : 0) + mTextOffset +
                                      iconStripWidth(item);
            const std::int32_t right = left + item->labelWidth(font);
            // The lower limit of 1 avoids a division by zero when the item height is not set.
            const std::int32_t row = toLocalCoord(cursorPos).y / std::max(1, mItemHeight);
            const std::int32_t labelTop = row * mItemHeight;
            const std::int32_t labelBottom = labelTop + (font ? static_cast<std::int32_t>(font->getHeight()) : 0);
            const Point2I from = scroll->getScrollOffset();
            const Point2I view = scroll->getContentSize();
            // All four edges must be inside the scrolled view; a label cut off at the top or
            // bottom counts as hidden too.
            if (left >= from.x && right <= from.x + view.x && labelTop >= from.y && labelBottom <= from.y + view.y)
                return renderTooltip(hoverPos, cursorPos, text);
        }
    // Takes precedence over the item's own tooltip text when both are available.
    if (mUseInspectorTooltips)
    {
        char tip[2048];
        item->composeInspectorTooltip(tip);
        return renderTooltip(hoverPos, cursorPos, tip);
    }
    return renderTooltip(hoverPos, cursorPos, item->tooltip.c_str());
}
