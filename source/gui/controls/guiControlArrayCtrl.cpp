// The control array's class records, fields and table layout.
#include "gui/controls/guiControlArrayCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Places children in a grid in two passes: the first works out a left edge and a width per column,
// the second resizes the controls cell by cell. Adding, removing, reordering, resizing and
// applying inspector edits all call arrangeChildren directly after the base class has done its
// part, so nothing waits for a later frame. mArranging keeps a call that comes back during the
// second pass from starting over. Offsets are summed in 64 bits and clamped to 32 by the helper
// here.
std::int32_t fitTable(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

ConcreteClassRep<GuiControlArrayControl> GuiControlArrayControl::sClassRep(
    "GuiControlArrayControl", "TypeGuiControlArrayControl", &GuiControl::sClassRep, "Gui Containers");
std::int32_t TypeGuiControlArrayControlRef = -1;
SimObjectRefConsoleBaseType<GuiControlArrayControl> gTypeGuiControlArrayControlRef(&TypeGuiControlArrayControlRef, "TypeGuiControlArrayControlRef");

const EngineTypeInfo* GuiControlArrayControl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiControlArrayControl, _Private::_ConcreteClassBase<GuiControlArrayControl>>>
        sType("GuiControlArrayControl", &EngineExportScope::root(), "", GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiControlArrayControl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiControlArrayControl);

GuiControlArrayControl::GuiControlArrayControl()
{
    mIsContainer = true;
}

void GuiControlArrayControl::registerFields()
{
    using C = GuiControlArrayControl;
    beginFieldGroup("Array");
    addTypedField("colCount", TypeS32, fieldOffset(&C::mColCount), "Number of colums in the array.");
    addTypedField("colSizes", TypeS32Vector, fieldOffset(&C::mColSizes), "Size of each individual column.");
    addTypedField("rowSize", TypeS32, fieldOffset(&C::mRowSize), "Heigth of a row in the array.");
    addTypedField("rowSpacing", TypeS32, fieldOffset(&C::mRowSpacing), "Padding to put between rows.");
    addTypedField("colSpacing", TypeS32, fieldOffset(&C::mColSpacing), "Padding to put between columns.");
    endFieldGroup("Array");
    Parent::registerFields();
}

// Writing a field only changes its member. Edits made in the inspector reach the children through
// this call.
void GuiControlArrayControl::inspectPostApply()
{
    Parent::inspectPostApply();
    (void)arrangeChildren();
}

bool GuiControlArrayControl::reorder(SimObject* object, SimObject* target)
{
    const bool moved = Parent::reorder(object, target);
    // The position in the list decides the cell, so a move shifts the children between the old and
    // the new position as well.
    if (moved)
        (void)arrangeChildren();
    return moved;
}

void GuiControlArrayControl::addObject(SimObject* object)
{
    Parent::addObject(object);
    (void)arrangeChildren();
}

void GuiControlArrayControl::removeObject(SimObject* object)
{
    // The base call comes first, so the later children are counted without the removed one and
    // move up a cell.
    Parent::removeObject(object);
    (void)arrangeChildren();
}

bool GuiControlArrayControl::resize(const Point2I& position, const Point2I& extent)
{
    if (!Parent::resize(position, extent))
        return false;
    return arrangeChildren();
}

bool GuiControlArrayControl::arrangeChildren()
{
    // Resizing a child can lead back here; the nested call does nothing. The flag must be cleared
    // on each way out, or no later arrangement would run.
    if (mArranging)
        return false;
    mArranging = true;
    // Besides skipping useless work, this keeps a column count of zero away from the division and
    // remainder below.
    if (mColCount <= 0 || empty())
    {
        mArranging = false;
        return false;
    }
    // Only columns that some child lands in need a place; a column count
    // far above the children must not size the table.
    const std::int32_t columns = std::min<std::int32_t>(mColCount, static_cast<std::int32_t>(size()));
    std::vector<std::int32_t> width(static_cast<std::size_t>(columns), 0);
    std::vector<std::int32_t> left(static_cast<std::size_t>(columns), 0);
    std::int64_t x = 0;
    bool restTaken = false;
    for (std::int32_t c = 0; c < columns; ++c)
    {
        const std::size_t i = static_cast<std::size_t>(c);
        // Columns without an entry in colSizes get a width of 0.
        width[i] = c < static_cast<std::int32_t>(mColSizes.size()) ? mColSizes[i] : 0;
        if (restTaken)
        {
            // The rest of the width is gone: later columns sit at the right
            // edge with their own widths.
            left[i] = mBounds.extent.x;
            continue;
        }
        left[i] = fitTable(x);
        // With an extent of 100, sizes 30, -1, 20 and a spacing of 5, the columns start at 0, 35
        // and 100 and are 30, 65 and 20 wide.
        if (width[i] == -1)
        {
            width[i] = fitTable(std::int64_t{mBounds.extent.x} - x);
            restTaken = true;
            continue;
        }
        x += std::int64_t{width[i]} + mColSpacing;
    }

    std::int64_t index = 0;
    for (SimObject* object : *this)
    {
        // Counted before the type test, so an object that is no control still uses up a cell.
        const std::int64_t i = index++;
        auto* child = dynamic_cast<GuiControl*>(object);
        if (!child)
            continue;
        // With 3 columns, child 7 lands in column 1 of row 2, at y 64 for the default row size 30
        // and spacing 2. The index stays inside the tables, since the remainder is below the
        // column count and never above i.
        const std::size_t column = static_cast<std::size_t>(i % mColCount);
        const std::int64_t row = i / mColCount;
        (void)child->resize(Point2I(left[column], fitTable(row * (std::int64_t{mRowSize} + mRowSpacing))),
                            Point2I(width[column], mRowSize));
    }
    mArranging = false;
    return true;
}
