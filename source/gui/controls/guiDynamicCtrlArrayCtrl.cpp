// The dynamic control array's class records, fields and grid layout.
#include "gui/controls/guiDynamicCtrlArrayCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiExportCall.h"

namespace
{
// Places the visible children as equal cells: one pass counts them and, with automatic cell size,
// measures the largest, and a second pass gives each its place. Adding a child, a child's resize,
// an inspector edit and the script and engine refresh methods lead to resize, where mArranging
// keeps the children's own resizes from starting a nested layout. Sums are made in 64 bits and
// clamped to 32 by the function below.
std::int32_t fitGrid(std::int64_t v)
{
    // A plain cast would wrap: 3000000000 becomes 2147483647 here, not a negative number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The most cells of size plus spacing that fit into available, at least
// one. A cell and gap that take no room would fit endlessly: one then.
std::int32_t cellsThatFit(std::int64_t available, std::int32_t size, std::int32_t spacing)
{
    const std::int64_t step = std::int64_t{size} + spacing;
    // Negative spacing can cancel the size: 64 and -64 give a step of 0, which the division below
    // could not take.
    if (step <= 0)
        return 1;
    // The last cell needs no gap after it, so one spacing is added to the room. With 212
    // available, size 64 and spacing 10, 222 / 74 gives 3 cells, while 212 / 74 would give 2.
    // Negative room still gives 1.
    return fitGrid(std::max<std::int64_t>(1, (available + spacing) / step));
}
} // namespace

ConcreteClassRep<GuiDynamicCtrlArrayControl> GuiDynamicCtrlArrayControl::sClassRep(
    "GuiDynamicCtrlArrayControl", "TypeGuiDynamicCtrlArrayControl", &GuiControl::sClassRep, "Gui Containers");
std::int32_t TypeGuiDynamicCtrlArrayControlRef = -1;
SimObjectRefConsoleBaseType<GuiDynamicCtrlArrayControl> gTypeGuiDynamicCtrlArrayControlRef(&TypeGuiDynamicCtrlArrayControlRef, "TypeGuiDynamicCtrlArrayControlRef");

const EngineTypeInfo* GuiDynamicCtrlArrayControl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiDynamicCtrlArrayControl,
                                                  _Private::_ConcreteClassBase<GuiDynamicCtrlArrayControl>>>
        sType("GuiDynamicCtrlArrayControl", &EngineExportScope::root(),
              "@brief A container that arranges children into a grid.\n\nThis container maintains a 2D grid "
              "of GUI controls. If one is added, deleted, or resized, then the grid is updated. The "
              "insertion order into the grid is determined by the internal order of the children (ie. the "
              "order of addition).",
              GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiDynamicCtrlArrayControl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiDynamicCtrlArrayControl);

GuiDynamicCtrlArrayControl::GuiDynamicCtrlArrayControl()
{
    mIsContainer = true;
}

void GuiDynamicCtrlArrayControl::registerFields()
{
    using C = GuiDynamicCtrlArrayControl;
    // None of these fields has a handler here, so a script that changes one sees the effect at the
    // next layout, for example after calling refresh.
    addTypedField("colCount", TypeS32, fieldOffset(&C::mColCount), "Number of columns the child controls have been arranged into. This value is calculated automatically when children are added, removed or resized; writing it directly has no effect.");
    addTypedField("colSize", TypeS32, fieldOffset(&C::mColSize), "Width of each column. If <i>autoCellSize</i> is set, this will be calculated automatically from the widest child control");
    addTypedField("rowCount", TypeS32, fieldOffset(&C::mRowCount), "Number of rows the child controls have been arranged into. This value is calculated automatically when children are added, removed or resized; writing it directly has no effect.");
    addTypedField("rowSize", TypeS32, fieldOffset(&C::mRowSize), "Height of each row. If <i>autoCellSize</i> is set, this will be calculated automatically from the tallest child control");
    addTypedField("rowSpacing", TypeS32, fieldOffset(&C::mRowSpacing), "Spacing between rows");
    addTypedField("colSpacing", TypeS32, fieldOffset(&C::mColSpacing), "Spacing between columns");
    addTypedField("frozen", TypeBool, fieldOffset(&C::mFrozen), "When true, the array will not update when new children are added or in response to child resize events. This is useful to prevent unnecessary resizing when adding, removing or resizing a number of child controls.");
    addTypedField("autoCellSize", TypeBool, fieldOffset(&C::mAutoCellSize), "When true, the cell size is set to the widest/tallest child control.");
    addTypedField("fillRowFirst", TypeBool, fieldOffset(&C::mFillRowFirst), "Controls whether rows or columns are filled first.\n\nIf true, controls are added to the grid left-to-right (to fill a row); then rows are added top-to-bottom as shown below:\n<pre>1 2 3 4\n5 6 7 8</pre>\nIf false, controls are added to the grid top-to-bottom (to fill a column); then columns are added left-to-right as shown below:\n<pre>1 3 5 7\n2 4 6 8</pre>");
    addTypedField("dynamicSize", TypeBool, fieldOffset(&C::mDynamicSize), "If true, the width or height of this control will be automatically calculated based on the number of child controls (width if <i>fillRowFirst</i> is false, height if <i>fillRowFirst</i> is true).");
    addTypedField("padding", TypeRectSpacingI, fieldOffset(&C::mPadding),
                  "Padding around the top, bottom, left, and right of this control. This reduces the area "
                  "available for child controls.");
    Parent::registerFields();
}

void GuiDynamicCtrlArrayControl::inspectPostApply()
{
    refresh();
    Parent::inspectPostApply();
}

void GuiDynamicCtrlArrayControl::addObject(SimObject* object)
{
    // The child has to be in the list before the layout counts it.
    Parent::addObject(object);
    if (!mFrozen)
        refresh();
}

// Resizes made by the layout itself are turned away in resize; the frozen test is for those that
// come from elsewhere.
void GuiDynamicCtrlArrayControl::onChildResized(GuiControl*)
{
    if (!mFrozen)
        refresh();
}

bool GuiDynamicCtrlArrayControl::resize(const Point2I& position, const Point2I& extent)
{
    // With no children there is nothing to arrange, and the extent is taken as given, even with
    // mDynamicSize set.
    if (empty())
        return Parent::resize(position, extent);
    if (mArranging)
        return false;
    mArranging = true;

    // Both passes pick children through this test, so the count n and the index k agree. Hidden
    // children and objects that are not controls take no cell.
    auto visibleChild = [](SimObject* object) -> GuiControl* {
        auto* child = dynamic_cast<GuiControl*>(object);
        return child && child->isVisible() ? child : nullptr;
    };
    std::int64_t n = 0;
    if (mAutoCellSize)
    {
        // Measuring starts from 1, so a cell is at least 1 by 1. The measured size replaces the
        // values set in the colSize and rowSize fields.
        mColSize = mRowSize = 1;
    }
    for (SimObject* object : *this)
        if (GuiControl* child = visibleChild(object))
        {
            ++n;
            if (mAutoCellSize)
            {
                mColSize = std::max(mColSize, child->getExtent().x);
                mRowSize = std::max(mRowSize, child->getExtent().y);
            }
        }

    // Only the extent along the fill direction, less its padding, decides how many cells go in a
    // line.
    const std::int64_t perLine =
        mFillRowFirst
            ? cellsThatFit(std::int64_t{extent.x} - mPadding.left - mPadding.right, mColSize, mColSpacing)
            : cellsThatFit(std::int64_t{extent.y} - mPadding.top - mPadding.bottom, mRowSize, mRowSpacing);
    // Rounds up, so a part-filled line counts: 7 children at 4 per line give (7 + 3) / 4 = 2
    // lines.
    const std::int64_t lines = (n + perLine - 1) / perLine;
    mColCount = fitGrid(mFillRowFirst ? perLine : lines);
    mRowCount = fitGrid(mFillRowFirst ? lines : perLine);

    std::int64_t k = 0;
    for (SimObject* object : *this)
    {
        GuiControl* child = visibleChild(object);
        if (!child)
            continue;
        // With 4 per line, child 6 goes to column 2 of row 1 when rows fill first, and to column 1
        // of row 2 when columns do; both count from 0.
        const std::int64_t column = mFillRowFirst ? k % perLine : k / perLine;
        const std::int64_t row = mFillRowFirst ? k / perLine : k % perLine;
        ++k;
        (void)child->resize(
            Point2I(fitGrid(mPadding.left + column * (std::int64_t{mColSize} + mColSpacing)),
                    fitGrid(mPadding.top + row * (std::int64_t{mRowSize} + mRowSpacing))),
            Point2I(mColSize, mRowSize));
    }

    // Only the direction in which lines are added is recalculated; the other was the input to the
    // layout. Two rows of 64 with spacing 10 and padding 4 above and below need 128 + 10 + 8 =
    // 146.
    Point2I newExtent = extent;
    if (mDynamicSize && mFillRowFirst)
        newExtent.y = fitGrid(std::int64_t{mRowCount} * mRowSize + (std::int64_t{mRowCount} - 1) * mRowSpacing +
                              mPadding.bottom + mPadding.top);
    else if (mDynamicSize)
        newExtent.x = fitGrid(std::int64_t{mColCount} * mColSize + (std::int64_t{mColCount} - 1) * mColSpacing +
                              mPadding.right + mPadding.left);
    // Cleared before the base call, so a layout asked for during that call is no longer turned
    // away.
    mArranging = false;
    return Parent::resize(position, newExtent);
}

namespace
{
void dynamicArrayScriptRefresh(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (auto* self = dynamic_cast<GuiDynamicCtrlArrayControl*>(object))
        self->refresh();
}

ConsoleConstructor
    gDynamicArrayRefresh("GuiDynamicCtrlArrayControl", "refresh", dynamicArrayScriptRefresh,
                         "() Recalculates the position and size of this control and all its children.", 2, 2);
} // namespace

namespace
{
void exportDynamicArrayRefresh(GuiDynamicCtrlArrayControl* self)
{
    guiExportDo(self, [](GuiDynamicCtrlArrayControl& c) { c.refresh(); });
}
} // namespace

ENGINE_EXPORT_METHOD0(GuiDynamicCtrlArrayControl, refresh, exportDynamicArrayRefresh, "void refresh()",
                      "Recalculates the position and size of this control and all its children.");
