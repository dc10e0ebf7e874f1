// The text list: its rows, layout, selection, keys, sorting and drawing.
// Its script face is guiTextListCtrl_script.cpp.
#include "gui/controls/guiTextListCtrl.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/engine/consoleTypes.h"
#include "core/strings/stringFunctions.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// The sort's column and direction, written by each sort before it starts.
std::int32_t gTextListSortColumn = 0;
bool gTextListSortIncreasing = true;

/// The field count as a tab split gives it: an empty text has none and a
/// trailing tab adds none.
std::int32_t textListFieldCount(const std::string& text)
{
    if (text.empty())
        return 0;
    // "a\tb" and "a\tb\t" both have two fields, and a lone tab has one.
    const auto tabs = static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\t'));
    return text.back() == '\t' ? tabs : tabs + 1;
}

/// Field column of the row, or the whole text when the row has no such field.
std::string textListSortKey(const std::string& text, std::int32_t column)
{
    // The count check also protects the loop below: each find there is sure to meet a tab. For
    // "a\tb\tc" and column 1, start becomes 2 and end 3, which gives "b".
    if (column < 0 || column >= textListFieldCount(text))
        return text;
    std::size_t start = 0;
    for (std::int32_t i = 0; i < column; ++i)
        start = text.find('\t', start) + 1;
    const std::size_t end = text.find('\t', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

/// The longest decimal floating-point prefix after leading white space, as
/// a float; 0 when the text does not begin with a number. Hexadecimal,
/// "inf" and "nan" are not decimal and read 0.
float textListNumber(const std::string& key)
{
    std::size_t i = 0;
    while (i < key.size() && std::isspace(static_cast<unsigned char>(key[i])))
        ++i;
    const std::size_t begin = i;
    if (i < key.size() && (key[i] == '+' || key[i] == '-'))
        ++i;
    // Digits on both sides of the point are counted together, so "-.5" and "5." are numbers while
    // "-" and "." are not.
    std::size_t digits = 0;
    while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])))
        ++i, ++digits;
    if (i < key.size() && key[i] == '.')
        for (++i; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i]));)
            ++i, ++digits;
    if (digits == 0)
        return 0.0f;
    // The exponent is taken only when a digit follows it: "2e3" reads 2000, while "2em" stops
    // before the e and reads 2.
    if (i < key.size() && (key[i] == 'e' || key[i] == 'E'))
    {
        std::size_t j = i + 1;
        if (j < key.size() && (key[j] == '+' || key[j] == '-'))
            ++j;
        if (j < key.size() && std::isdigit(static_cast<unsigned char>(key[j])))
        {
            while (j < key.size() && std::isdigit(static_cast<unsigned char>(key[j])))
                ++j;
            i = j;
        }
    }
    // strtof sees just the prefix accepted above. Given the whole key, it would also read
    // hexadecimal, "inf" and "nan"; here "0x10" is cut to "0".
    return std::strtof(key.substr(begin, i - begin).c_str(), nullptr);
}

std::int32_t textListAlignment(const Vector<std::int32_t>& alignment, std::uint32_t column)
{
    // A column without an entry in the alignment list is left-justified, as is any code outside 1
    // to 4.
    const std::int32_t value = column < alignment.size() ? alignment[column] : 0;
    if (value == 1)
        return GuiControlProfile::RightJustify;
    if (value >= 2 && value <= 4)
        return GuiControlProfile::CenterJustify;
    return GuiControlProfile::LeftJustify;
}
} // namespace

GuiTextListCtrl::GuiTextListCtrl()
{
    mActive = true;
    mGridSize = Point2I(1, 0);
    // One column at offset 0, so that a row without tabs has a place to be measured and drawn.
    mColumns.push_back(0);
}

// ---- Rows --------------------------------------------------------------------------------

const GuiTextListCtrl::Entry* GuiTextListCtrl::row(std::int32_t index) const
{
    // The shared bounds check: an index of -1, used for "not found" and "nothing selected", gives
    // null. The pointer leads into mRows, so it must not be kept across a change to the rows.
    return index >= 0 && index < rowCount() ? &mRows[static_cast<std::size_t>(index)] : nullptr;
}

void GuiTextListCtrl::addEntry(std::int32_t id, const char* text)
{
    mRows.push_back(Entry{text ? text : "", id, true});
    // The cached width takes in the new row before the layout is refreshed, because setGridSize
    // derives the cell width from it.
    noteAddedRow(mRows.back());
    refreshLayout();
}

void GuiTextListCtrl::insertEntry(std::int32_t id, const char* text, std::int32_t index)
{
    // A negative index cannot name a place above a row: it appends.
    const std::size_t at =
        index < 0 ? mRows.size() : std::min<std::size_t>(static_cast<std::size_t>(index), mRows.size());
    const auto placed =
        mRows.insert(mRows.begin() + static_cast<std::ptrdiff_t>(at), Entry{text ? text : "", id, true});
    // The iterator from insert is used before anything else can move the rows.
    noteAddedRow(*placed);
    refreshLayout();
}

void GuiTextListCtrl::removeEntryByIndex(std::int32_t index)
{
    // removeEntry relies on this: an unknown id arrives as -1 and nothing happens.
    if (!row(index))
        return;
    mRows.erase(mRows.begin() + index);
    // The removed row may have been the widest, and the cached maximum cannot tell, so it has to
    // be measured again.
    forgetWidestRow();
    refreshLayout();
    (void)selectCell(Point2I(-1, -1));
}

void GuiTextListCtrl::removeEntry(std::int32_t id)
{
    removeEntryByIndex(findEntryById(id));
}

void GuiTextListCtrl::clear()
{
    // All rows go at once: one by one from the top would take time
    // quadratic in the row count.
    mRows.clear();
    forgetWidestRow();
    refreshLayout();
    // The hovered cell would otherwise still name a row that is gone.
    mMouseOverCell = Point2I(-1, -1);
    (void)selectCell(Point2I(-1, -1));
}

void GuiTextListCtrl::setEntry(std::int32_t id, const char* text)
{
    const std::int32_t index = findEntryById(id);
    // An unknown id adds a row, which starts active; an existing row keeps its place and its
    // active flag.
    if (index < 0)
        addEntry(id, text);
    else
    {
        mRows[static_cast<std::size_t>(index)].text = text ? text : "";
        // The new text may be narrower than the old one, so raising the maximum as for an added
        // row would not do.
        forgetWidestRow();
        refreshLayout();
    }
    invalidate();
}

void GuiTextListCtrl::setEntryActive(std::int32_t id, bool active)
{
    const std::int32_t index = findEntryById(id);
    if (index < 0 || mRows[static_cast<std::size_t>(index)].active == active)
        return;
    mRows[static_cast<std::size_t>(index)].active = active;
    // selectCell refuses inactive rows, so the selection is dropped when the selected row becomes
    // inactive.
    if (!active)
        if (const Entry* selected = row(mSelectedCell.y); selected && selected->id == id)
            (void)selectCell(Point2I(-1, -1));
    invalidate();
}

bool GuiTextListCtrl::isEntryActive(std::int32_t id) const
{
    const Entry* entry = row(findEntryById(id));
    return entry && entry->active;
}

std::int32_t GuiTextListCtrl::findEntryById(std::int32_t id) const
{
    // A linear search from the top: if two rows share an id, the first one is found.
    for (std::int32_t i = 0; i < rowCount(); ++i)
        if (mRows[static_cast<std::size_t>(i)].id == id)
            return i;
    return -1;
}

std::int32_t GuiTextListCtrl::findEntryByText(const char* text) const
{
    const char* needle = text ? text : "";
    // Compares the whole row text, tabs included, without regard to case. Null searches for an
    // empty row.
    for (std::int32_t i = 0; i < rowCount(); ++i)
        if (strcasecmp(mRows[static_cast<std::size_t>(i)].text.c_str(), needle) == 0)
            return i;
    return -1;
}

std::int32_t GuiTextListCtrl::getSelectedId() const
{
    const Entry* entry = row(mSelectedCell.y);
    return entry ? entry->id : -1;
}

const char* GuiTextListCtrl::getValue()
{
    const Entry* entry = row(mSelectedCell.y);
    // The pointer belongs to the row's own string, so it holds only until that row's text or the
    // row list changes. With nothing selected it is null.
    return entry ? entry->text.c_str() : nullptr;
}

void GuiTextListCtrl::setValue(const char* value)
{
    // A text that matches no row clears the selection. A match on an inactive row is refused by
    // selectCell, and the earlier selection stays.
    const std::int32_t index = findEntryByText(value);
    (void)selectCell(index < 0 ? Point2I(-1, -1) : Point2I(0, index));
}

// ---- Layout ------------------------------------------------------------------------------

std::int32_t GuiTextListCtrl::rowWidth(const Entry& entry) const
{
    // Needs a profile with a font; the callers check for both before coming here.
    GFont* font = mProfile->mFont.getPointer();
    std::int64_t width = 1;
    const char* text = entry.text.c_str();
    for (std::uint32_t i = 0; i < mColumns.size(); ++i)
    {
        const char* tab = std::strchr(text, '\t');
        const auto bytes = static_cast<std::uint32_t>(tab ? tab - text : std::strlen(text));
        // A negative offset hides its column: the field is not measured, but the walk still moves
        // past it so that later fields keep their columns. With offsets 0 and 100, "ab\tcd" is as
        // wide as the larger of "ab" and 100 plus "cd". Fields beyond the last column are ignored.
        if (mColumns[i] >= 0)
            width = std::max<std::int64_t>(width, std::int64_t{mColumns[i]} + font->measureText(text, bytes));
        if (!tab)
            break;
        text = tab + 1;
    }
    // The margin of 8 leaves room for the padding setGridSize adds, which would overflow on top of
    // INT32_MAX.
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX - 8));
}

std::int32_t GuiTextListCtrl::widestRow()
{
    const void* font = mProfile->mFont.getPointer();
    // The cache notices a changed font or changed column offsets by itself, but not changed rows.
    // Code that edits mRows must therefore call noteAddedRow or forgetWidestRow.
    bool same = mWidestValid && font == mWidestFont && mWidestColumns.size() == mColumns.size();
    for (std::uint32_t i = 0; same && i < mColumns.size(); ++i)
        same = mWidestColumns[i] == mColumns[i];
    if (!same)
    {
        mWidest = 1;
        for (const Entry& entry : mRows)
            mWidest = std::max(mWidest, rowWidth(entry));
        mWidestColumns = mColumns;
        mWidestFont = font;
        mWidestValid = true;
    }
    return mWidest;
}

void GuiTextListCtrl::noteAddedRow(const Entry& entry)
{
    // With a valid cache only the new row is measured, so filling a long list does not measure all
    // earlier rows again for each addition. Changed columns need no test here: widestRow compares
    // them and measures afresh.
    if (mWidestValid && mProfile && mProfile->mFont.getPointer() == mWidestFont)
        mWidest = std::max(mWidest, rowWidth(entry));
    else
        forgetWidestRow();
}

void GuiTextListCtrl::setGridSize(const Point2I& size)
{
    mGridSize = size;
    if (mProfile && !mProfile->mFont.isNull())
    {
        // A single column may take its width from the scroll control around it. If the parent is
        // no scroll control, the cell keeps the width it had.
        if (size.x == 1 && mFitParentWidth)
        {
            if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
                mCellSize.x = scroll->getContentSize().x;
        }
        else
            mCellSize.x = 8 + widestRow();
        // The cell is two pixels taller than the font. Without a profile or font this whole block
        // is skipped and the last cell size stays in use.
        mCellSize.y = static_cast<std::int32_t>(mProfile->mFont->getHeight()) + 2;
    }
    // Computed in 64 bits and then capped: 200 million rows of 20 pixels make 4,000,000,000, more
    // than a 32-bit extent can hold.
    const std::int64_t width = std::int64_t{mCellSize.x} * size.x + mHeaderDim.x;
    const std::int64_t height = std::int64_t{mCellSize.y} * size.y + mHeaderDim.y;
    (void)setExtent(Point2I(static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX)),
                            static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX))));
}

// ---- Life ----------------------------------------------------------------------------------

bool GuiTextListCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Rows can be added while there is no font to measure them with. Waking therefore drops the
    // cached width and lays the same grid out again.
    forgetWidestRow();
    setGridSize(mGridSize);
    return true;
}

void GuiTextListCtrl::setColumns(std::initializer_list<std::int32_t> offsets)
{
    mColumns.clear();
    for (std::int32_t offset : offsets)
        mColumns.push_back(offset);
    // Only the cached width is dropped here; the cells take the new offsets into account at the
    // next setGridSize.
    forgetWidestRow();
}

void GuiTextListCtrl::onRemove()
{
    clear();
    Parent::onRemove();
}

// ---- Selection -------------------------------------------------------------------------------

bool GuiTextListCtrl::selectCell(const Point2I& cell)
{
    // Clearing the selection has to pass before the row check, which would refuse -1.
    if (cell == Point2I(-1, -1))
        return Parent::selectCell(cell);
    const Entry* entry = row(cell.y);
    // A row must lie within both the row list and the grid as last laid out. A refusal leaves the
    // current selection untouched.
    if (!entry || cell.y >= mGridSize.y || !entry->active)
        return false;
    return Parent::selectCell(cell);
}

void GuiTextListCtrl::notifyCellSelected(const Point2I& cell)
{
    // A cleared selection has no row, so onSelect is not called for it, but the control's command
    // still runs.
    if (const Entry* entry = row(cell.y))
    {
        // The callback may change the rows: it gets its own copy of the text.
        const std::string text = entry->text;
        callOnSelect(entry->id, text.c_str());
    }
    (void)execCommand();
}

// ---- Input ---------------------------------------------------------------------------------------

void GuiTextListCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!mActive || !mAwake || !mVisible)
        return;
    const Point2I cell = hitCell(event.mousePoint);
    if (!isValidCell(cell))
        return;
    const Entry* entry = row(findEntryById(mRows[static_cast<std::size_t>(cell.y)].id));
    if (!entry || !entry->active)
        return;
    const Point2I before = mSelectedCell;
    (void)selectCell(cell);
    // The alternate command needs a repeated click on the cell that was already selected. If this
    // click has just moved the selection, a high click count alone does not raise it.
    if (event.mouseClickCount > 1 && mSelectedCell == before)
        (void)execAltCommand();
}

void GuiTextListCtrl::scrollParentBy(std::int32_t step)
{
    // Only the direct parent is considered; a list inside anything else does not scroll.
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll)
        return;
    const Point2I at = scroll->getScrollOffset();
    // Summed in 64 bits, since the End key's step can be close to the 32-bit limit on its own.
    const std::int64_t y = std::clamp<std::int64_t>(std::int64_t{at.y} + step, INT32_MIN, INT32_MAX);
    scroll->setScrollPosition(at.x, static_cast<std::int32_t>(y));
    scroll->onScroll();
}

bool GuiTextListCtrl::onKeyDown(const GuiInputEvent& event)
{
    // While the list is hidden, inactive or asleep, keys are reported as handled and do not reach
    // the parent class.
    if (!mVisible || !mActive || !mAwake)
        return true;
    const std::int32_t rows = rowCount();
    const std::int32_t selected = mSelectedCell.y;
    const std::int64_t all = std::int64_t{mCellSize.y} * rows;
    std::int64_t step = 0;
    std::int32_t target = selected;
    switch (event.keyCode)
    {
    case 3: // Return
        (void)execAltCommand();
        break;
    case 15: // Left
    case 16: // Up
        // Neither the first row nor an empty selection (-1) has a row above it, so nothing moves.
        if (selected >= 1)
            target = selected - 1, step = -mCellSize.y;
        break;
    case 17: // Right
    case 18: // Down
        // With nothing selected, -1 + 1 selects the first row; in an empty list -1 < -1 is false
        // and nothing moves.
        if (selected < rows - 1)
            target = selected + 1, step = mCellSize.y;
        break;
    case 14: // Home
        // The step is one pixel more than the height of all rows, so it passes the top from
        // wherever the list is scrolled to. End does the same downwards.
        if (rows > 0 && selected != 0)
            target = 0, step = -all - 1;
        break;
    case 13: // End
        if (rows > 0 && selected != rows - 1)
            target = rows - 1, step = all + 1;
        break;
    case 21: // Delete
        if (const Entry* entry = row(selected))
            callOnDeleteKey(entry->id);
        break;
    default:
        return Parent::onKeyDown(event);
    }
    // The arrow keys move the row alone and raise nothing: the column stays
    // as it was, even -1 when nothing was selected.
    mSelectedCell.y = target;
    if (target != selected)
        invalidate();
    scrollParentBy(static_cast<std::int32_t>(std::clamp<std::int64_t>(step, INT32_MIN, INT32_MAX)));
    return true;
}

// ---- Sorting ---------------------------------------------------------------------------------------

template <class MakeKey, class Compare>
void GuiTextListCtrl::sortRows(std::int32_t column, bool increasing, MakeKey&& makeKey, Compare&& compare)
{
    if (mRows.size() < 2)
        return;
    gTextListSortColumn = column;
    gTextListSortIncreasing = increasing;
    std::vector<std::string> fields;
    // Reserved in advance and never grown afterwards, so pointers taken into these strings stay
    // valid through the sort.
    fields.reserve(mRows.size());
    for (const Entry& entry : mRows)
        fields.push_back(textListSortKey(entry.text, gTextListSortColumn));
    // Each key travels with its row number, so the comparisons read no
    // second array. Keys may point into the fields, which stay in place.
    using Key = decltype(makeKey(fields.front()));
    std::vector<std::pair<Key, std::size_t>> order;
    order.reserve(mRows.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        order.emplace_back(makeKey(fields[i]), i);
    // Both comparisons are strict weak orders (keys that read as no number
    // are 0, and infinities compare equal to themselves), as std::sort needs.
    std::sort(order.begin(), order.end(),
              [&](const auto& a, const auto& b)
              {
                  const int c = compare(a.first, b.first);
                  // Decreasing order flips the test rather than negating it, so equal keys are
                  // "not before" each other in both directions. std::sort is not stable: rows with
                  // equal keys may change places.
                  return gTextListSortIncreasing ? c < 0 : c > 0;
              });
    std::vector<Entry> sorted;
    sorted.reserve(mRows.size());
    // Each row number occurs once in order, so each row is moved from exactly once. The rows
    // themselves are the same as before, which keeps the cached widest width valid.
    for (const auto& item : order)
        sorted.push_back(std::move(mRows[item.second]));
    mRows = std::move(sorted);
}

void GuiTextListCtrl::sort(std::int32_t column, bool increasing)
{
    // Upper-casing each key once and comparing with case gives the order
    // the case-blind comparison gives, without upper-casing at every step.
    sortRows(
        column, increasing,
        [](std::string& field)
        {
            // The cast matters because toupper is undefined for negative values, which bytes above
            // 127 have where char is signed. Only the key copies are changed, not the rows' text.
            for (char& c : field)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return field.c_str();
        },
        [](const char* a, const char* b) { return compareNatural(a, b, false); });
}

void GuiTextListCtrl::sortNumerical(std::int32_t column, bool increasing)
{
    sortRows(
        column, increasing, [](std::string& field) { return textListNumber(field); },
        [](float a, float b)
        {
            // Two equal infinities, as from "1e99" twice, give NaN here; both tests are then false
            // and the keys count as equal. By value "9" sorts before "10".
            const float difference = a - b;
            return difference < 0.0f ? -1 : difference > 0.0f ? 1 : 0;
        });
}

// ---- Drawing -----------------------------------------------------------------------------------------

void GuiTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver)
{
    const Entry* entry = row(cell.y);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!entry || !draw || !mProfile || mProfile->mFont.isNull())
        return;
    ColorI colour = mProfile->mFontColors[0];
    // Inactive wins over selected and hovered: such a row takes font colour 2 and gets no frame.
    if (!entry->active)
        colour = mProfile->mFontColors[2];
    else if (selected || (mouseOver && mProfile->mMouseOverSelected))
    {
        // The frame reaches one pixel above and below the cell: a cell 18 high at y 100 is framed
        // from 99 with height 20.
        drawFilledFrame(*draw, RectI(offset.x, offset.y - 1, mCellSize.x, mCellSize.y + 2),
                        mProfile->mBorderColorHL, mProfile->mFillColorHL, 1);
        colour = mProfile->mFontColors[1];
    }
    else if (mouseOver)
        colour = mProfile->mFontColors[1];
    draw->setModulationColor(colour);

    GFXDevice* device = GFX();
    const auto fontHeight = static_cast<std::int32_t>(mProfile->mFont->getHeight());
    const char* text = entry->text.c_str();
    std::string field;
    // This walk over tabs and columns has to match rowWidth, or cells would be sized for something
    // other than what is drawn.
    for (std::uint32_t i = 0; i < mColumns.size(); ++i)
    {
        const char* tab = std::strchr(text, '\t');
        const std::int32_t start = mColumns[i];
        if (start >= 0)
        {
            field.assign(text, tab ? static_cast<std::size_t>(tab - text) : std::strlen(text));
            // The 4 pixels on the left are half of the 8 that setGridSize adds to the widest row.
            const Point2I at(offset.x + 4 + start, offset.y);
            const bool last = i + 1 == mColumns.size();
            // A column reaches to the start of the next one, the last to the control's right edge.
            // With offsets 0 and 100 in a list 250 wide, the widths are 100 and 150.
            const std::int32_t width = last ? mBounds.extent.x - start : mColumns[i + 1] - start;
            RectI saved;
            bool clipped = false;
            if (mClipColumnText && !last && device)
            {
                saved = device->getClipRect();
                // Stops 4 pixels short of the column's width, so that cut text does not touch the
                // next column. Intersecting with the current clip keeps the text inside the area
                // already allowed.
                RectI cut(at, Point2I(width - 4, mCellSize.y));
                if (cut.clipTo(saved))
                {
                    device->setClipRect(cut);
                    clipped = true;
                }
            }
            drawJustifiedText(at, Point2I(width, fontHeight), field.c_str(),
                              textListAlignment(mColumnsAlignment, i));
            // Restored after each field, since the next column starts outside this one's clip.
            if (clipped)
                device->setClipRect(saved);
        }
        // A row with fewer fields than columns ends here, and its remaining columns stay empty.
        if (!tab)
            break;
        text = tab + 1;
    }
}
