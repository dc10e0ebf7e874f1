// Opening, placing and closing the pop-up menu's list, and the list's own
// keys, clicks and row drawing.
#include "gui/controls/guiPopUpMenuTextList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/sim/simFindObject.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Takes the menu's list from opening to closing. onAction creates the three controls, sizes and
// places them, nests the list in the scroll control and that in the background, and pushes the
// background onto the canvas. Clicks, Return and Escape then end in closePopupList, which turns
// the chosen row back into an entry position, reports it and deletes the controls. Both ends rely
// on rows and entries having the same order, or the exact reverse with mReverseOffset set.
constexpr std::int32_t kPopupLayer = 99;

// Width of a text as the list measures it: a tab counts as three spaces.
std::int32_t entryTextWidth(GuiControlProfile& profile, const char* text)
{
    std::string expanded;
    for (const char* at = text; *at; ++at)
        if (*at == '\t')
            expanded += "   ";
        else
            expanded += *at;
    return profile.getStringWidth(expanded.c_str());
}
} // namespace

// ---- The menu's side -----------------------------------------------------------------------------

GuiPopupTextListCtrl* GuiPopUpMenuCtrl::makePopupList()
{
    return new GuiPopupTextListCtrl(this);
}

void GuiPopUpMenuCtrl::createPopupControls()
{
    GuiControlProfile* children = mProfile ? mProfile->getChildrenProfile() : nullptr;
    // The list takes the children's profile when there is one; onAction still measures text and
    // row height with the menu's own.
    GuiControlProfile* listProfile = children ? children : mProfile;
    mTextList = makePopupList();
    if (listProfile)
        mTextList->assignProfile(listProfile);
    // Each entry needs its own row, even with equal texts, because mSelectedPos is used as a row
    // number. A dropped row would shift all later ones to the wrong entry.
    mTextList->setDataField(StringTable::get().insert("noDuplicates"), nullptr, "false");

    mScroll = new GuiScrollCtrl;
    GuiControlProfile* scrollProfile = nullptr;
    if (!Sim::findObject("GuiScrollProfile", scrollProfile))
        scrollProfile = listProfile;
    if (scrollProfile)
        mScroll->assignProfile(scrollProfile);
    // onAction widens the list to its longest text, so only the vertical bar is needed.
    mScroll->setDataField(StringTable::get().insert("hScrollBar"), nullptr, "AlwaysOff");
    mScroll->setDataField(StringTable::get().insert("vScrollBar"), nullptr, "dynamic");

    mBackground = new GuiPopUpBackgroundCtrl(this);
}

void GuiPopUpMenuCtrl::onAction()
{
    // A second opening would stack a second list over the first and lose
    // track of it; a menu off a canvas has nowhere to put its list.
    GuiCanvas* canvas = getParent() ? getRoot() : nullptr;
    if (mListOpen || !canvas || !mProfile || mProfile->mFont.isNull())
        return;
    createPopupControls();
    mBackground->resize(Point2I(0, 0), canvas->getExtent());

    GuiControlProfile& p = *mProfile;
    GuiControlProfile* scrollProfile = mScroll->getControlProfile();
    const std::int32_t border = scrollProfile ? scrollProfile->mBorderThickness : 0;
    // The scroll control is not awake yet: its margin is still the start value.
    const Point2I childMargin(0, 0);
    std::int32_t width = mBounds.extent.x;
    std::int32_t textWidth = 0;
    for (const Entry& e : mEntries)
        textWidth = std::max(textWidth, entryTextWidth(p, e.text));
    const std::int32_t sbWidth = 2 * border + mScroll->getBarThickness();
    // With a menu 100 wide, a border of 1, a bar of 16 and a text offset of 4, sbWidth is 18 and
    // 78 remain for text. A text of 90 widens the list to 90 + 18 + 4 + 2 = 114; one of 78 leaves
    // it at 100.
    if (textWidth > width - sbWidth - p.mTextOffset.x - 2 * childMargin.x)
    {
        width = textWidth + sbWidth + p.mTextOffset.x + 2 * childMargin.x;
        if (childMargin.x == 0)
            width += 2;
    }

    const std::int32_t cellHeight = static_cast<std::int32_t>(p.mFont->getHeight()) + 2;
    mTextList->setCellSize(Point2I(width, cellHeight));
    for (const Entry& e : mEntries)
        mTextList->addEntry(e.id, e.text);
    if (mSelectedPos != -1)
        (void)mTextList->selectCell(Point2I(0, mSelectedPos));

    Point2I canvasPoint = mBounds.point;
    // Positions are relative to the parent, so they are summed up to, but not including, the
    // canvas.
    for (GuiControl* up = getParent(); up && up != canvas; up = up->getParent())
        canvasPoint = canvasPoint + up->getPosition();
    const std::int32_t sbBorder = 2 * (border + childMargin.y);
    // For a canvas 600 high, a menu at y 500 that is 20 high and an sbBorder of 2, this leaves 78.
    // Ten rows of 16 need 162, so the list goes above the menu, from 338 to 500.
    const std::int32_t below = canvas->getExtent().y - canvasPoint.y - mBounds.extent.y - sbBorder;
    const std::int32_t listHeight = mTextList->rowCount() * cellHeight;
    mReverseOffset = 0;
    bool scrolls = false;
    std::int32_t top = canvasPoint.y + mBounds.extent.y;
    std::int32_t height = listHeight + sbBorder;
    // The starting values of top and height already describe a full list below the menu, so
    // nothing changes here.
    if (below >= listHeight + sbBorder)
    {
    }
    else if (below >= canvasPoint.y)
    {
        // Neither side is known to fit the list, but below has at least as much room as above, so
        // the list stays below, cut to that room.
        height = below;
        scrolls = true;
    }
    else
    {
        if (mReverseTextList)
        {
            mTextList->clear();
            for (std::int32_t i = size() - 1; i >= 0; --i)
                mTextList->addEntry(mEntries[static_cast<std::uint32_t>(i)].id,
                                    mEntries[static_cast<std::uint32_t>(i)].text);
            // Position p now sits in row size - 1 - p: of 5 entries, position 1 is in row 3.
            // closePopupList undoes this with mReverseOffset 4, as 4 - 3 = 1.
            if (mSelectedPos != -1)
                (void)mTextList->selectCell(Point2I(0, size() - mSelectedPos - 1));
            mReverseOffset = size() - 1;
        }
        if (canvasPoint.y < listHeight + sbBorder)
        {
            height = canvasPoint.y;
            scrolls = true;
        }
        top = canvasPoint.y - height;
    }

    Point2I scrollAt(canvasPoint.x, top);
    // A widened list that would pass the right edge moves left by the extra width, so its right
    // side lines up with the menu's.
    if (scrollAt.x + width > mBackground->getExtent().x && width > mBounds.extent.x)
        scrollAt.x -= width - mBounds.extent.x;
    mScroll->resize(scrollAt, Point2I(width, height));

    // Registration stops at the first failure. The controls are not nested yet, so each is deleted
    // on its own, and mListOpen is still false, so a later onAction can try again.
    if (!mScroll->addToSim() || !mTextList->addToSim() || !mBackground->addToSim())
    {
        Con::errorLine("GuiPopUpMenuCtrl::onAction - could not register the list controls");
        mTextList->deleteObject();
        mScroll->deleteObject();
        mBackground->deleteObject();
        mTextList = nullptr;
        mScroll = nullptr;
        mBackground = nullptr;
        return;
    }
    mScroll->addObject(mTextList);
    mBackground->addObject(mScroll);

    // A flag left from an earlier background click would silence the list's callback and make the
    // plain menu treat the next choice as a cancel.
    mCancelledByBackground = false;
    canvas->pushDialogControl(mBackground, kPopupLayer);

    if (scrolls)
    {
        // The bar takes room from the rows: a width of 114 with a bar of 16 and an sbBorder of 2
        // leaves cells of 96.
        const std::int32_t cellWidth = width - mScroll->getBarThickness() - sbBorder;
        mTextList->setCellSize(Point2I(cellWidth, cellHeight));
        (void)mTextList->setWidth(cellWidth);
        mTextList->scrollSelectionVisible();
    }
    // The list must hold the keyboard for its onKeyDown to see Return and Escape.
    mTextList->setFirstResponder();
    mListOpen = true;
}

void GuiPopUpMenuCtrl::closePopupList()
{
    if (!mListOpen)
        return;
    // The extended menu re-applies the list's row even after a background
    // click; there the flag only silences the list's own callback.
    const bool kept = mCancelledByBackground && !mExtended;
    if (!kept && mTextList)
    {
        const std::int32_t row = mTextList->getSelectedRow();
        // In normal order mReverseOffset is 0, so row 0 gives 0 - 0 and row 3 stays 3. No row, -1,
        // stays -1 and clears the selection.
        mSelectedPos = row != -1 && mReverseOffset >= row ? mReverseOffset - row : row;
        if (const Entry* entry = entryAt(mSelectedPos))
        {
            if (mReplaceText)
                showText(entry->text);
            setVariableInt(entry->id);
        }
    }
    // Cleared before any callback runs, so a script that calls forceClose from onSelect returns at
    // the test above instead of closing twice.
    mListOpen = false;
    GuiCanvas* canvas = getRoot();
    if (canvas && mTextList)
        canvas->unlockMouse(mTextList);

    const Entry* chosen = kept ? nullptr : entryAt(mSelectedPos);
    if (chosen)
    {
        // chosen points into mEntries, which a script may change during this call, so it is not
        // read afterwards.
        raiseOnSelect(*chosen);
        (void)execCommand();
    }
    else
    {
        raiseScriptCallback("onCancel");
        if (mExtended)
            (void)execCommand();
    }

    if (mBackground)
    {
        if (GuiCanvas* root = mBackground->getRoot())
            root->popDialogControl(mBackground);
        // The controls are taken apart and deleted from the inside out, so no holder is deleted
        // while it still contains a control that is deleted after it.
        if (mScroll)
            mBackground->removeObject(mScroll);
    }
    if (mTextList)
        mTextList->deleteObject();
    if (mScroll)
        mScroll->deleteObject();
    if (mBackground)
        mBackground->deleteObject();
    mTextList = nullptr;
    mScroll = nullptr;
    mBackground = nullptr;
    if (mAwake)
        setFirstResponder();
}

// ---- The list ------------------------------------------------------------------------------------

void GuiPopupTextListCtrl::onMouseUp(const GuiInputEvent& event)
{
    // Parent must handle the click first, because closePopupList reads the selected row. That call
    // also deletes this list, so no member may be used after it.
    Parent::onMouseUp(event);
    mOwnerMenu->closePopupList();
}

bool GuiPopupTextListCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mVisible || !mActive || !mAwake)
        return false;
    if (event.modifier == 0)
    {
        if (event.keyCode == 3 /* Return */)
        {
            mOwnerMenu->closePopupList();
            return true;
        }
        if (event.keyCode == 9 /* Escape */)
        {
            // Escape leaves no row chosen, so the menu's selection clears (its
            // text stays) and it hears a cancel.
            (void)selectCell(Point2I(-1, -1));
            mOwnerMenu->closePopupList();
            return true;
        }
    }
    return Parent::onKeyDown(event);
}

void GuiPopupTextListCtrl::notifyCellSelected(const Point2I& cell)
{
    // After a background click the flag is already set, so a selection change while closing
    // reports nothing.
    if (mOwnerMenu->isCancelledByBackground())
        return;
    char column[32];
    char row[32];
    std::snprintf(column, sizeof(column), "%g", static_cast<double>(cell.x));
    std::snprintf(row, sizeof(row), "%g", static_cast<double>(cell.y));
    raiseScriptCallback("onSelect", {column, row});
    (void)execCommand();
}

bool GuiPopupTextListCtrl::hasCategoryRow() const
{
    for (std::int32_t i = 0; i < rowCount(); ++i)
        if (row(i)->id == -1)
            return true;
    return false;
}

void GuiPopupTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver)
{
    GFXDrawHelper* draw = guiDrawHelper();
    const Entry* rowEntry = row(cell.y);
    if (!draw || !mProfile || mProfile->mFont.isNull() || !rowEntry)
        return;
    GuiControlProfile& p = *mProfile;
    // The end corner is inclusive: a 100 by 16 cell at 0, 0 ends at 99, 15.
    const Point2I cellEnd = offset + mCellSize - Point2I(1, 1);
    if (mouseOver)
        draw->fillRect(offset, cellEnd, p.mFillColorHL);
    else if (selected)
        draw->fillRect(offset, cellEnd, p.mFillColorSEL);

    std::int32_t x = offset.x + p.mTextOffset.x;
    // The lookup goes by id, so rows that share an id all take the colour box and scheme of the
    // first entry with it.
    const GuiPopUpMenuCtrl::Entry* entry = mOwnerMenu->entryById(rowEntry->id);
    if (entry && entry->hasColorBox)
    {
        const Point2I box(x, offset.y + 2);
        draw->fillRect(box, box + Point2I(14, 9), entry->boxColor);
        draw->outlineRect(box, box + Point2I(14, 9), ColorI(0, 0, 0, 255));
        x += p.mTextOffset.x + 15;
    }
    const bool category = mOwnerMenu->isExtended() && rowEntry->id == -1;
    if (category)
        draw->fillRect(offset, cellEnd, p.mFillColorHL);
    const GuiPopUpMenuCtrl::Scheme* scheme =
        entry && entry->scheme != 0 ? mOwnerMenu->schemeById(entry->scheme) : nullptr;
    // For the text colour, selected wins over hovered, the reverse of the fill above.
    if (scheme)
        draw->setModulationColor(selected ? scheme->fontColorSEL : (mouseOver ? scheme->fontColorHL : scheme->fontColor));
    else if (category)
        draw->setModulationColor(p.mFontColors[1]);
    else
        draw->setModulationColor(selected ? p.mFontColors[3] : (mouseOver ? p.mFontColors[1] : p.mFontColors[2]));

    GFont* font = p.mFont.getPointer();
    // The plain menu draws a text as justified text in a box just as wide
    // and high as it, so it starts at its point; the extended menu draws it
    // there directly, without the profile's colour table.
    const auto drawAt = [&](std::int32_t left, const std::string& piece)
    {
        const Point2I at(left, offset.y);
        const auto bytes = static_cast<std::uint32_t>(piece.size());
        if (mOwnerMenu->isExtended())
            (void)draw->drawTextN(font, at, piece.c_str(), bytes);
        else
            drawJustifiedText(at,
                              Point2I(static_cast<std::int32_t>(font->measureTextTight(piece.c_str(), bytes)),
                                      static_cast<std::int32_t>(font->getHeight())),
                              piece.c_str());
    };
    const char* text = rowEntry->text.c_str();
    const char* tab = std::strchr(text, '\t');
    if (!tab)
    {
        // Plain rows sit indented under the extended menu's headers.
        if (mOwnerMenu->isExtended() && !category && hasCategoryRow())
            x += 8;
        drawAt(x, text);
        return;
    }
    // A tab splits the row: "Red\t10\tx" draws "Red" at the left and "10" at the right, and
    // nothing after the second tab.
    drawAt(x, std::string(text, static_cast<std::size_t>(tab - text)));
    const char* second = tab + 1;
    const char* end = std::strchr(second, '\t');
    const std::string field(second, end ? static_cast<std::size_t>(end - second) : std::strlen(second));
    if (field.empty())
        return;
    const std::int32_t fieldWidth = p.getStringWidth(field.c_str());
    // Right-aligned: a field 20 wide in a cell of 100 with a text offset of 4 starts at 76.
    drawAt(offset.x + mCellSize.x - p.mTextOffset.x - fieldWidth, field);
}

// ---- The background ------------------------------------------------------------------------------

void GuiPopUpBackgroundCtrl::onMouseDown(const GuiInputEvent&)
{
    // The flag has to be set before closing, since closePopupList reads it to decide whether the
    // plain menu keeps its old selection.
    mOwnerMenu->setCancelledByBackground(true);
    mOwnerMenu->closePopupList();
}
