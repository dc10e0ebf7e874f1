// Grid geometry, selection, mouse and keyboard handling and default drawing
// of the array control.
#include "gui/core/guiArrayCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

ConcreteClassRep<GuiArrayCtrl> GuiArrayCtrl::sClassRep("GuiArrayCtrl", "TypeGuiArrayCtrl",
                                                       &GuiControl::sClassRep, "Gui Core");

const EngineTypeInfo* GuiArrayCtrl::staticGetType()
{
    // Built on the first call, which also makes the base class's type exist first, since it is an
    // argument here. Later calls return the same object.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiArrayCtrl, _Private::_ConcreteClassBase<GuiArrayCtrl>>>
        sType("GuiArrayCtrl", &EngineExportScope::root(),
              "@brief Abstract base class for controls that store and display multiple elements in a single "
              "view.",
              GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiArrayCtrl::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiArrayCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiArrayCtrl);

// Stays at -1 until the type object below, which receives its address, supplies an id.
std::int32_t TypeGuiArrayCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiArrayCtrl> gTypeGuiArrayCtrlRef(&TypeGuiArrayCtrlRef, "TypeGuiArrayCtrlRef");
} // namespace

// These callbacks are raised through callOnCellSelected and callOnCellHighlighted, separately from
// the script method onSelect.
ENGINE_CALLBACK(
    GuiArrayCtrl, onCellSelected, void, "void onCellSelected( Point2I cell )",
    "Call when a cell in the array is selected (clicked).\n\n@param @cell Coordinates of the cell", Point2I);
ENGINE_CALLBACK(
    GuiArrayCtrl, onCellHighlighted, void, "void onCellHighlighted( Point2I cell )",
    "Call when a cell in the array is highlighted (moused over).\n\n@param @cell Coordinates of the cell",
    Point2I);

GuiArrayCtrl::GuiArrayCtrl()
{
    mActive = true;
    mIsContainer = true;
}

bool GuiArrayCtrl::onWake()
{
    // The base must wake first; if it refuses, no font is taken.
    if (!Parent::onWake())
        return false;
    if (mProfile)
        mFont = mProfile->mFont;
    return true;
}

void GuiArrayCtrl::onSleep()
{
    Parent::onSleep();
    // Assigning an empty resource gives up the font reference taken in onWake, so the font is held
    // only while the control is awake.
    mFont = Resource<GFont>();
}

// ---- Cells and selection ---------------------------------------------------------------

bool GuiArrayCtrl::isValidCell(const Point2I& cell) const
{
    // The upper bounds are exclusive, so a grid with zero rows or columns has no valid cell.
    return cell.x >= 0 && cell.x < mGridSize.x && cell.y >= 0 && cell.y < mGridSize.y;
}

// Turns a canvas point into a cell without checking the upper bounds, so callers must still ask
// isValidCell. With cells of 40 by 20 and a header 16 high, the local point (85, 50) gives (2, 1),
// and (85, 10) in the header gives (2, -1).
Point2I GuiArrayCtrl::hitCell(const Point2I& canvasPoint) const
{
    // A zero cell size has no cells to hit.
    if (mCellSize.x <= 0 || mCellSize.y <= 0)
        return Point2I(-1, -1);
    const Point2I local = toLocalCoord(canvasPoint);
    const std::int32_t y = local.y - mHeaderDim.y;
    const std::int32_t x = local.x - mHeaderDim.x;
    // Negative values need their own test because integer division rounds towards zero: -5 / 40
    // would be 0 and look like the first column. Above the cells the column is kept and only the
    // row becomes -1.
    if (x < 0)
        return Point2I(-1, -1);
    return Point2I(x / mCellSize.x, y < 0 ? -1 : y / mCellSize.y);
}

// The cell is written even when the result is false, and may then be outside the grid.
bool GuiArrayCtrl::cellAtPoint(const Point2I& canvasPoint, Point2I& cell)
{
    cell = hitCell(canvasPoint);
    return isValidCell(cell);
}

void GuiArrayCtrl::invalidateCell(const Point2I& cell)
{
    invalidateRegion(Point2I(mHeaderDim.x + cell.x * mCellSize.x, mHeaderDim.y + cell.y * mCellSize.y),
                     mCellSize);
}

bool GuiArrayCtrl::selectCell(const Point2I& cell)
{
    // An invalid cell clears the selection silently: no scrolling, no callback and no command.
    if (!isValidCell(cell))
    {
        mSelectedCell = Point2I(-1, -1);
        return false;
    }
    // The selection is stored before scrolling and notifying, so handlers that read it see the new
    // cell.
    mSelectedCell = cell;
    scrollToCell(cell);
    notifyCellSelected(cell);
    invalidate();
    return true;
}

void GuiArrayCtrl::scrollToCell(const Point2I& cell)
{
    // Only a scroll control that is the direct parent is used; under any other parent nothing
    // scrolls.
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll || cell.x < 0 || cell.y < 0)
        return;
    // The rectangle is the cell's own, header bands included, so a cell
    // below a column header comes fully into view.
    const std::int64_t x = std::int64_t{mHeaderDim.x} + std::int64_t{cell.x} * mCellSize.x;
    const std::int64_t y = std::int64_t{mHeaderDim.y} + std::int64_t{cell.y} * mCellSize.y;
    // Products and sums are made in 64 bits and limited afterwards. Row 200,000,000 with cells 20
    // high lies at 4,000,000,000, which becomes 2,147,483,647 instead of wrapping to a negative
    // number.
    auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The scroll container takes rectangles in its content's coordinates,
    // which start inside its border, not at its own corner.
    const Point2I at = mBounds.point - scroll->getContentPos();
    // Adding the scroll offset undoes the shift that scrolling gives this control. With the
    // content starting at 2 and an offset of 100, the control sits at -98, and -98 - 2 + 100 gives
    // 0 again.
    const Point2I& offset = scroll->getScrollOffset();
    scroll->scrollToShowRect(RectI(fit(x + at.x + offset.x), fit(y + at.y + offset.y), mCellSize.x, mCellSize.y));
}

// Listeners are told in a fixed order: the script method onSelect with column and row as text,
// then the engine callback, then the control's command.
void GuiArrayCtrl::notifyCellSelected(const Point2I& cell)
{
    char column[32];
    char row[32];
    std::snprintf(column, sizeof(column), "%g", static_cast<double>(cell.x));
    std::snprintf(row, sizeof(row), "%g", static_cast<double>(cell.y));
    raiseScriptCallback("onSelect", {column, row});
    callOnCellSelected(cell);
    (void)execCommand();
}

void GuiArrayCtrl::callOnCellSelected(const Point2I& cell)
{
    GuiArrayCtrl_onCellSelected_callback.raise(this, cell);
}

void GuiArrayCtrl::callOnCellHighlighted(const Point2I& cell)
{
    GuiArrayCtrl_onCellHighlighted_callback.raise(this, cell);
}

// The extent follows from the grid, so the cell size and header must be set before this call. Ten
// by five cells of 20 by 10 with a header of 30 by 15 give 230 by 65.
void GuiArrayCtrl::setGridSize(const Point2I& size)
{
    mGridSize = size;
    (void)setExtent(Point2I(mCellSize.x * size.x + mHeaderDim.x, mCellSize.y * size.y + mHeaderDim.y));
}

// ---- Mouse -----------------------------------------------------------------------------------

void GuiArrayCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!mActive || !mAwake || !mVisible)
        return;
    // A release on a header or past the last cell is dropped here. Passing it on to selectCell
    // would clear the selection.
    const Point2I cell = hitCell(event.mousePoint);
    if (!isValidCell(cell))
        return;
    // Remembered so that a double click counts only when both clicks hit the same cell. The first
    // click selects it, and the second finds it unchanged and runs the alternative command after
    // the normal one.
    const Point2I before = mSelectedCell;
    (void)selectCell(cell);
    if (event.mouseClickCount > 1 && mSelectedCell == before)
        (void)execAltCommand();
}

void GuiArrayCtrl::onMouseMove(const GuiInputEvent& event)
{
    Point2I cell = hitCell(event.mousePoint);
    // hitCell can return half-valid cells such as (2, -1). Reducing them all to (-1, -1) lets one
    // comparison detect a change, and the x value alone then tells whether there is a cell.
    if (!isValidCell(cell))
        cell = Point2I(-1, -1);
    // Only the cell left and the cell entered are redrawn, not the whole grid.
    if (cell != mMouseOverCell)
    {
        if (mMouseOverCell.x != -1)
            invalidateCell(mMouseOverCell);
        if (cell.x != -1)
            invalidateCell(cell);
        mMouseOverCell = cell;
    }
    // This runs on every move, even when the cell is the same as before.
    notifyCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onMouseEnter(const GuiInputEvent& event)
{
    const Point2I cell = hitCell(event.mousePoint);
    if (!isValidCell(cell))
        return;
    // Stored here so that the first move within the same cell finds no change to redraw.
    mMouseOverCell = cell;
    invalidateCell(cell);
    notifyCellHighlighted(cell);
}

void GuiArrayCtrl::onMouseLeave(const GuiInputEvent&)
{
    // The old cell must be invalidated before its index is overwritten, or its highlight would
    // stay on screen.
    invalidateCell(mMouseOverCell);
    mMouseOverCell = Point2I(-1, -1);
    notifyCellHighlighted(mMouseOverCell);
}

// Reports the cell and the canvas point to script without changing the selection.
void GuiArrayCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    if (!mActive || !mAwake || !mVisible)
        return;
    const Point2I cell = hitCell(event.mousePoint);
    if (!isValidCell(cell))
        return;
    // The longest 32-bit number takes 11 characters with its sign, so 16 bytes hold one, and two
    // with a space and the terminator need 24 of the 32.
    char column[16];
    char row[16];
    char point[32];
    std::snprintf(column, sizeof(column), "%d", cell.x);
    std::snprintf(row, sizeof(row), "%d", cell.y);
    std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
    raiseScriptCallback("onRightMouseDown", {column, row, point});
}

// ---- Keyboard ------------------------------------------------------------------------------------

bool GuiArrayCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mVisible || !mActive || !mAwake)
        return true;
    std::int32_t page = 1;
    // A page is one row less than fits the parent, so one row of the old view remains as context.
    // A height of 200 with rows of 20 gives 10 - 1 = 9. The minimum of 1 covers parents lower than
    // two rows, and the height test avoids dividing by zero.
    if (GuiControl* parent = getParent(); parent && mCellSize.y > 0)
        page = std::max(1, parent->getExtent().y / mCellSize.y - 1);

    Point2I move(0, 0);
    // Codes 11 and 12 move by a page, 13 and 14 jump straight to the last and first row in column
    // 0, and 15 to 18 move by one cell. Other keys go to Parent.
    switch (event.keyCode)
    {
    case 11:
        move.y = page;
        break;
    case 12:
        move.y = -page;
        break;
    // In a grid without rows this asks for row -1, which selectCell rejects, clearing the
    // selection.
    case 13:
        (void)selectCell(Point2I(0, mGridSize.y - 1));
        return true;
    case 14:
        (void)selectCell(Point2I(0, 0));
        return true;
    case 15:
        move.x = -1;
        break;
    case 16:
        move.y = -1;
        break;
    case 17:
        move.x = 1;
        break;
    case 18:
        move.y = 1;
        break;
    default:
        return Parent::onKeyDown(event);
    }
    // Without this test the limits below would turn an empty grid's -1 into 0 and ask for a cell
    // that does not exist.
    if (mGridSize.x < 1 || mGridSize.y < 1)
        return true;
    // With nothing selected, a movement key selects the first cell instead of counting from -1.
    if (mSelectedCell.x == -1 || mSelectedCell.y == -1)
    {
        (void)selectCell(Point2I(0, 0));
        return true;
    }
    // Movement stops at the borders and does not wrap. From row 3 of 5, a page of 9 gives 12,
    // which is limited to 4. At a border the same cell is selected again, so its notifications are
    // repeated.
    const Point2I target(std::max(0, std::min(mSelectedCell.x + move.x, mGridSize.x - 1)),
                         std::max(0, std::min(mSelectedCell.y + move.y, mGridSize.y - 1)));
    (void)selectCell(target);
    return true;
}

// ---- Rendering --------------------------------------------------------------------------------------

void GuiArrayCtrl::renderColumnHeaders(const Point2I& offset, const Point2I& parentOffset,
                                       const Point2I& headerDim)
{
    GFXDrawHelper* draw = guiDrawHelper();
    // The default header band is drawn only when the profile asks for a border, because it uses
    // the border colour.
    if (!draw || !mProfile || mProfile->mBorder == 0)
        return;
    // x comes from the control and moves with horizontal scrolling; y comes from the parent, so
    // the band stays at the top while the rows scroll.
    const Point2I corner(offset.x + headerDim.x, parentOffset.y);
    draw->fillRect(Point2F(static_cast<float>(corner.x), static_cast<float>(corner.y)),
                   Point2F(static_cast<float>(corner.x + mBounds.extent.x - headerDim.x - 1),
                           static_cast<float>(corner.y + headerDim.y - 1)),
                   mProfile->mBorderColor);
}

void GuiArrayCtrl::renderRowHeader(const Point2I& offset, const Point2I& parentOffset,
                                   const Point2I& headerDim, const Point2I& cell)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    const ColorI color = (cell.x % 2) ? ColorI(255, 0, 0, 255) : ColorI(0, 255, 0, 255);
    draw->fillRect(Point2F(static_cast<float>(parentOffset.x), static_cast<float>(offset.y)),
                   Point2F(static_cast<float>(parentOffset.x + headerDim.x - 1),
                           static_cast<float>(offset.y + mCellSize.y - 1)),
                   color);
}

void GuiArrayCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // Each colour channel follows the parity of the column, the row and their sum, so neighbouring
    // cells differ. Cell (1, 2) gets red 255, green 0 and blue 255.
    ColorI color(cell.x % 2 ? 255 : 0, cell.y % 2 ? 255 : 0, (cell.x + cell.y) % 2 ? 255 : 0, 255);
    // Selection is tested first, so a selected cell keeps its colour under the mouse.
    if (selected)
        color = ColorI(255, 0, 0, 255);
    else if (mouseOver)
        color = ColorI(0, 0, 255, 255);
    // The second point is the last pixel: a cell 20 wide at x = 100 runs to 119.
    draw->fillRect(Point2F(static_cast<float>(offset.x), static_cast<float>(offset.y)),
                   Point2F(static_cast<float>(offset.x + mCellSize.x - 1),
                           static_cast<float>(offset.y + mCellSize.y - 1)),
                   color);
}

void GuiArrayCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        if (mProfile->mOpaque)
            draw->fillRect(Point2F(static_cast<float>(offset.x), static_cast<float>(offset.y)),
                           Point2F(static_cast<float>(offset.x + mBounds.extent.x - 1),
                                   static_cast<float>(offset.y + mBounds.extent.y - 1)),
                           mProfile->mFillColor);
        if (mProfile->mBorder != 0)
            drawProfileBorder(*draw, RectI(offset, mBounds.extent), mProfile);
    }
    // The header positions come from the parent, so without one only the background and border are
    // drawn.
    GuiControl* parent = getParent();
    if (!parent)
        return;
    GFXDevice* device = GFXDevice::get();
    // Each header and cell draws inside its own rectangle: text wider than
    // a cell does not spill into its neighbours.
    auto clipTo = [device](const RectI& rect)
    {
        // Without a device the drawing calls still run, just without a clip rectangle.
        if (device)
            device->setClipRect(rect);
    };
    const Point2I parentOffset = parent->getGlobalPosition();
    RectI clip = updateRect;
    Point2I cellOffset = offset;
    if (mHeaderDim.y > 0)
    {
        RectI band(parentOffset.x + mHeaderDim.x, parentOffset.y, updateRect.extent.x, mHeaderDim.y);
        if (band.clipTo(clip))
        {
            clipTo(band);
            renderColumnHeaders(offset, parentOffset, mHeaderDim);
            // The rows must not paint over the band, so its visible part is cut off the top of the
            // clip area. If the update begins 6 pixels into a band 16 high, only the remaining 10
            // are removed.
            clip.point.y += band.extent.y;
            clip.extent.y -= band.extent.y;
        }
        // The cells start below the header even when the update misses the band, so this step
        // stands outside the test.
        cellOffset.y += mHeaderDim.y;
    }
    if (mHeaderDim.x > 0)
    {
        clip.point.x = std::max(clip.point.x, parentOffset.x + mHeaderDim.x);
        cellOffset.x += mHeaderDim.x;
    }
    // Only rows and columns the update area touches are drawn; a zero cell
    // size draws none.
    if (mCellSize.x > 0 && mCellSize.y > 0)
        for (std::int32_t r = 0; r < mGridSize.y; ++r)
        {
            // Tops only grow with r, so rows above the update are skipped and the first one past
            // its end stops the loop. With rows of 20 and an update from 100 to 150, a top of 79
            // is skipped and a top of 150 ends it. The columns work the same way.
            const std::int32_t top = cellOffset.y + r * mCellSize.y;
            if (top + mCellSize.y < updateRect.point.y)
                continue;
            if (top >= updateRect.point.y + updateRect.extent.y)
                break;
            if (mHeaderDim.x > 0)
            {
                RectI header(parentOffset.x, top, mHeaderDim.x, mCellSize.y);
                if (header.clipTo(clip))
                {
                    clipTo(header);
                    renderRowHeader(Point2I(0, top), Point2I(parentOffset.x, top), mHeaderDim, Point2I(0, r));
                }
            }
            for (std::int32_t c = 0; c < mGridSize.x; ++c)
            {
                const std::int32_t left = cellOffset.x + c * mCellSize.x;
                if (left + mCellSize.x < updateRect.point.x)
                    continue;
                if (left >= updateRect.point.x + updateRect.extent.x)
                    break;
                RectI cellRect(left, top, mCellSize.x, mCellSize.y);
                // The clipped rectangle only limits the drawing. renderCell still gets the cell's
                // full corner, so a partly visible cell is cut and not moved.
                if (cellRect.clipTo(clip))
                {
                    clipTo(cellRect);
                    renderCell(Point2I(left, top), Point2I(c, r), Point2I(c, r) == mSelectedCell,
                               Point2I(c, r) == mMouseOverCell);
                }
            }
        }
    // Children are drawn last and so appear on top of the cells.
    renderChildren(offset, updateRect);
}
