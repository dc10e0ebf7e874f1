// The frame set's class records, fields, frame layout, borders and script
// methods; the border dragging is in guiFrameSetCtrl_drag.cpp.
#include "gui/containers/guiFrameSetCtrl.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiGeometry.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Divides the control into cells by two lists of offsets, one for columns and one for rows, and
// resizes each child into its cell. computeSizes is the centre: it either spaces the offsets
// evenly or pushes them back to respect minimum extents, then walks the children and derives each
// rectangle from neighbouring offsets, the border width and the frame's padding. mFrameDetails
// runs parallel to the child list, so addObject and removeObject must change both together. Script
// methods edit the offsets or the details; offset changes lay out at once, while detail changes
// wait for the next layout.
constexpr EnumTable::Value kFrameStateValues[] = {
    {GuiFrameSetCtrl::AlwaysOn, "alwaysOn", nullptr},
    {GuiFrameSetCtrl::AlwaysOff, "alwaysOff", nullptr},
    {GuiFrameSetCtrl::Dynamic, "dynamic", nullptr},
};
// The count is written by hand and must match the rows above; frameStateNamed walks the same rows.
constexpr EnumTable kFrameStateTable{3, kFrameStateValues};

// Converting a float outside the integer range is undefined in C++, so it is limited first. The
// negated comparison also catches NaN, which becomes 0, while anything below the range becomes
// -MaxCoordinate. Values in range lose their fraction: 101.33 gives 101.
std::int32_t frameFitFloat(float v)
{
    const auto limit = static_cast<float>(GuiControl::MaxCoordinate);
    if (!(v >= -limit))
        return v != v ? 0 : -GuiControl::MaxCoordinate;
    return v > limit ? GuiControl::MaxCoordinate : static_cast<std::int32_t>(v);
}

// Given by computeSizes to children for which there is no row.
constexpr Point2I kOutOfSightExtent{64, 64};
} // namespace

const EngineTypeInfo& engineEnumType(GuiFrameSetCtrl::FrameState)
{
    // Built on first call, which lets the static gFrameStateType below use it during start-up
    // whatever the initialization order.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiFrameSetCtrl::FrameState>> sType(
        "GuiFrameState", &EngineExportScope::root(), "", EngineTypeKindEnum, &kFrameStateTable);
    return *sType;
}

namespace
{
// Receives the type id through the address given to gFrameStateType. registerFields passes the
// value on for two fields, so it has to be set before then.
std::int32_t gTypeGuiFrameState = -1;
EnumConsoleBaseType gFrameStateType(&gTypeGuiFrameState, "TypeGuiFrameState", "GuiFrameState",
                                    &engineEnumType(GuiFrameSetCtrl::FrameState{}));
// Shared by the class record and the engine type information, so both carry the same description.
constexpr const char* kFrameSetDoc = "A container that allows to subdivide its space into rows and columns.\n"
                                     "Child controls are assigned to the cells row by row.";
} // namespace

ConcreteClassRep<GuiFrameSetCtrl> GuiFrameSetCtrl::sClassRep("GuiFrameSetCtrl", "TypeGuiFrameSetCtrl",
                                                             &GuiContainer::sClassRep, "Gui Containers",
                                                             kFrameSetDoc);
std::int32_t TypeGuiFrameSetCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiFrameSetCtrl> gTypeGuiFrameSetCtrlRef(&TypeGuiFrameSetCtrlRef,
                                                                     "TypeGuiFrameSetCtrlRef");

const EngineTypeInfo* GuiFrameSetCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiFrameSetCtrl, _Private::_ConcreteClassBase<GuiFrameSetCtrl>>>
        sType("GuiFrameSetCtrl", &EngineExportScope::root(), kFrameSetDoc, GuiContainer::staticGetType());
    return &*sType;
}

GuiFrameSetCtrl::GuiFrameSetCtrl()
{
    // One column and one row, both at offset 0, make a single cell that covers the whole control.
    mColumnOffsets.push_back(0);
    mRowOffsets.push_back(0);
    mIsContainer = true;
}

void GuiFrameSetCtrl::registerFields()
{
    using C = GuiFrameSetCtrl;
    // The border fields live inside the nested mDefaults, so their place is the offset of
    // mDefaults plus the offset within FrameDetail.
    const std::int32_t defaults = fieldOffset(&C::mDefaults);
    addTypedField("columns", TypeS32Vector, fieldOffset(&C::mColumnOffsets),
                  "A vector of column offsets (determines the width of each column).");
    addTypedField("rows", TypeS32Vector, fieldOffset(&C::mRowOffsets),
                  "A vector of row offsets (determines the height of each row).");
    addTypedField("borderWidth", TypeS32,
                  defaults + static_cast<std::int32_t>(offsetof(FrameDetail, borderWidth)),
                  "Width of interior borders between cells in pixels.");
    addTypedField("borderColor", TypeColorI,
                  defaults + static_cast<std::int32_t>(offsetof(FrameDetail, borderColor)),
                  "Color of interior borders between cells.");
    addTypedField("borderEnable", gTypeGuiFrameState,
                  defaults + static_cast<std::int32_t>(offsetof(FrameDetail, borderEnable)),
                  "Whether borders between cells are enabled.");
    addTypedField("borderMovable", gTypeGuiFrameState,
                  defaults + static_cast<std::int32_t>(offsetof(FrameDetail, borderMovable)),
                  "Whether borders can be dynamically repositioned with the mouse by the user.");
    addTypedField(
        "autoBalance", TypeBool, fieldOffset(&C::mAutoBalance),
        "If true, row and column offsets are automatically scaled to match the new extents when the "
        "control is resized.");
    addTypedField("fudgeFactor", TypeS32, fieldOffset(&C::mFudgeFactor),
                  "Offset for row and column dividers in pixels");
    Parent::registerFields();
}

// Letter case is ignored, so "DYNAMIC" gives Dynamic. Null and unknown words fall back to
// AlwaysOn.
GuiFrameSetCtrl::FrameState GuiFrameSetCtrl::frameStateNamed(const char* text)
{
    for (const EnumTable::Value& value : kFrameStateValues)
        if (text && strcasecmp(text, value.mName) == 0)
            return static_cast<FrameState>(value.mInt);
    return AlwaysOn;
}

// ---- Layout -------------------------------------------------------------------------------

void GuiFrameSetCtrl::balanceOffsets()
{
    const std::int32_t columns = static_cast<std::int32_t>(mColumnOffsets.size());
    const std::int32_t rows = static_cast<std::int32_t>(mRowOffsets.size());
    const auto bw = static_cast<float>(mDefaults.borderWidth);
    const auto balance = [bw](Vector<std::int32_t>& offsets, std::int32_t count, std::int32_t length)
    {
        // Borders lie only between cells, so there is one fewer than cells. For 300 pixels, 3
        // columns and a border of 4, a cell is (300 - 8) / 3 = 97.33 and the offsets are 0, 101
        // and 202. The cells come out 97, 97 and 98 wide, the last taking up what truncation left.
        const float cell =
            (static_cast<float>(length) - bw * static_cast<float>(count - 1)) / static_cast<float>(count);
        // Borders wider than the control would give offsets below 0.
        for (std::int32_t k = 0; k < count; ++k)
            offsets[static_cast<std::uint32_t>(k)] =
                std::max(0, frameFitFloat(std::trunc(static_cast<float>(k) * (bw + cell))));
    };
    balance(mColumnOffsets, columns, getExtent().x);
    balance(mRowOffsets, rows, getExtent().y);
}

void GuiFrameSetCtrl::fitOffsets()
{
    const std::int32_t columns = static_cast<std::int32_t>(mColumnOffsets.size());
    const std::int32_t rows = static_cast<std::int32_t>(mRowOffsets.size());
    // Pushes the last offsets back inside the control, each by what its
    // frame's minimum extent overruns the next offset (or the far edge).
    const auto fit = [this](Vector<std::int32_t>& offsets, std::int32_t count, std::int32_t length,
                            std::int32_t stride, bool alongX)
    {
        // A lone column or row has no divider to move.
        if (count <= 1)
            return;
        const auto minimum = [&](std::int32_t i) -> std::int64_t
        {
            // Only the first row's frames speak for the columns (stride 1) and only the first
            // column's for the rows (stride of one row). With 3 columns, row 2 reads detail 6. An
            // entry without a detail asks for no minimum.
            const FrameDetail* detail = mFrameDetails[static_cast<std::size_t>(i * stride)].get();
            return detail ? (alongX ? detail->minExtent.x : detail->minExtent.y) : 0;
        };
        std::int32_t i = count - 1;
        // At length 300, a last offset of 280 with a minimum of 50 overruns by 30 and moves to
        // 250. The offset before it is then measured against 250.
        std::int64_t over = minimum(i) + offsets[static_cast<std::uint32_t>(i)] - length;
        // Ends at the first offset that needs no push; those before it keep their places and are
        // not examined.
        while (over > 0)
        {
            offsets[static_cast<std::uint32_t>(i)] =
                guiFitCoordinate(offsets[static_cast<std::uint32_t>(i)] - over);
            // Without this stop the index would go below 0 and, cast to unsigned, point far
            // outside the list.
            if (i == 0)
                break;
            --i;
            over = minimum(i) + offsets[static_cast<std::uint32_t>(i)] -
                   offsets[static_cast<std::uint32_t>(i + 1)];
        }
    };
    fit(mColumnOffsets, columns, getExtent().x, 1, true);
    fit(mRowOffsets, rows, getExtent().y, columns, false);
}

void GuiFrameSetCtrl::computeSizes(bool balance)
{
    const std::int32_t columns = static_cast<std::int32_t>(mColumnOffsets.size());
    const std::int32_t rows = static_cast<std::int32_t>(mRowOffsets.size());
    // Balancing divides by both counts, so it is skipped when either list is empty.
    if (balance && columns > 0 && rows > 0)
        balanceOffsets();
    else if (!balance &&
             mFrameDetails.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        fitOffsets();

    // Held in 64 bits so that the sums below cannot overflow before guiFitCoordinate limits them.
    const std::int64_t bw = mDefaults.borderWidth;
    const Point2I extent = getExtent();
    walkFrames(
        [&](std::uint32_t position, GuiControl* child, std::int32_t r, std::int32_t c)
        {
            // More children than cells: the extra ones are put at the control's far corner, so in
            // a 300 by 200 control they start at (300, 200), just outside it.
            if (r >= rows)
            {
                (void)child->resize(extent, kOutOfSightExtent);
                return true;
            }
            // Widens each offset to 64 bits before any arithmetic is done with it.
            const auto col = [&](std::int32_t k) -> std::int64_t
            { return mColumnOffsets[static_cast<std::uint32_t>(k)]; };
            const auto row = [&](std::int32_t k) -> std::int64_t
            { return mRowOffsets[static_cast<std::uint32_t>(k)]; };
            std::int64_t x = col(c);
            // The border takes the last pixels before the next offset. With offsets 0 and 101 and
            // a border of 4 the first column is 97 wide, leaving 97 to 100 for the border; the
            // last column runs to the control's edge. drawBorders relies on the same placement.
            std::int64_t w = (c < columns - 1 ? col(c + 1) - bw : std::int64_t{extent.x}) - x;
            std::int64_t y = row(r);
            std::int64_t h = (r < rows - 1 ? row(r + 1) - bw : std::int64_t{extent.y}) - y;
            // The list can be shorter than the walk, and an entry can be null, so both are tested
            // before the padding is read.
            if (position < mFrameDetails.size() && mFrameDetails[position])
            {
                const RectSpacingI& padding = mFrameDetails[position]->padding;
                x += padding.left;
                y += padding.top;
                // Moving the near edge alone would push the far edge out, so both paddings come
                // off the size: 5 left and 5 right shift x by 5 and narrow the cell by 10.
                w -= std::int64_t{padding.left} + padding.right;
                h -= std::int64_t{padding.top} + padding.bottom;
            }
            (void)child->resize(Point2I(guiFitCoordinate(x), guiFitCoordinate(y)),
                                Point2I(guiFitCoordinate(w), guiFitCoordinate(h)));
            return true;
        });
}

void GuiFrameSetCtrl::scaleOffsets(const Point2I& newExtent)
{
    const Point2I& extent = getExtent();
    // An axis without extent has no scale to take.
    const auto scale = [](Vector<std::int32_t>& offsets, std::int32_t from, std::int32_t to)
    {
        if (from == 0)
            return;
        const float factor = static_cast<float>(to) / static_cast<float>(from);
        // Starts at 1, leaving the first offset as it is. Growing from 300 to 450 gives a factor
        // of 1.5, so 101 becomes 151 and 202 becomes 303.
        for (std::uint32_t k = 1; k < offsets.size(); ++k)
            offsets[k] = frameFitFloat(std::trunc(static_cast<float>(offsets[k]) * factor));
    };
    scale(mColumnOffsets, extent.x, newExtent.x);
    scale(mRowOffsets, extent.y, newExtent.y);
}

bool GuiFrameSetCtrl::resize(const Point2I& position, const Point2I& extent)
{
    // Scaled ahead of Parent::resize, after which the old extent is no longer at hand.
    if (mAutoBalance)
        scaleOffsets(extent);
    if (!Parent::resize(position, extent))
        return false;
    // With mAutoBalance the scaled offsets keep their proportions and are only fitted; without it,
    // each successful resize spaces the columns and rows evenly again.
    computeSizes(!mAutoBalance);
    return true;
}

bool GuiFrameSetCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Children added or removed while asleep changed the lists without a layout, so it is caught
    // up here, with the offsets kept.
    computeSizes(false);
    return true;
}

// ---- Children ------------------------------------------------------------------------------

void GuiFrameSetCtrl::addObject(SimObject* object)
{
    // Must be asked before the parent adds the object: afterwards a new member and an old one look
    // alike, and an old one would get a second detail.
    const bool member = object && object->getGroup() == this;
    Parent::addObject(object);
    // Only an object that really joined takes a place in the details.
    if (member || !object || object->getGroup() != this)
        return;
    if (auto* control = dynamic_cast<GuiControl*>(object))
    {
        auto detail = std::make_unique<FrameDetail>();
        // The control's own minimum is copied once, at this moment; frameMinExtent can replace it
        // later.
        detail->minExtent = control->getMinExtent();
        mFrameDetails.push_back(std::move(detail));
    }
    else
        mFrameDetails.push_back(nullptr);
    if (isAwake())
        computeSizes(false);
}

void GuiFrameSetCtrl::removeObject(SimObject* object)
{
    // The index must be found before the parent removes the object, since it is gone from the list
    // afterwards. Erasing the same index keeps the later details with their children as these move
    // up a place.
    for (std::uint32_t i = 0; i < size(); ++i)
        if (at(i) == object)
        {
            if (i < mFrameDetails.size())
                mFrameDetails.erase(mFrameDetails.begin() + i);
            break;
        }
    Parent::removeObject(object);
    if (isAwake())
        computeSizes(false);
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiFrameSetCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GuiControl::onRender(offset, updateRect);
    // AlwaysOn and Dynamic both draw; the control-wide setting in mDefaults decides, not the one
    // in a frame's detail.
    if (mDefaults.borderEnable != AlwaysOff)
        drawBorders(offset);
}

void GuiFrameSetCtrl::drawBorders(const Point2I& offset)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    const std::int64_t bw = mDefaults.borderWidth, fudge = mFudgeFactor;
    const std::int64_t w = getExtent().x, h = getExtent().y;
    const auto fill = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
    {
        draw->fillRect(Point2I(guiFitCoordinate(x0), guiFitCoordinate(y0)),
                       Point2I(guiFitCoordinate(x1), guiFitCoordinate(y1)), mDefaults.borderColor);
    };
    // Starts at 1 because a border lies before an offset, and nothing lies before the first
    // column.
    for (std::uint32_t k = 1; k < mColumnOffsets.size(); ++k)
    {
        const std::int64_t x0 = offset.x + std::int64_t{mColumnOffsets[k]} - bw, y0 = offset.y + fudge;
        // The corners are reckoned as first and last pixel, hence the - 1: offset 101 with a
        // border of 4 covers 97 to 100. The fudge factor trims both ends, so height 200 and fudge
        // 2 run from 2 to 197, and a negative fudge lengthens the line.
        fill(x0, y0, x0 + bw - 1, y0 + h - 2 * fudge - 1);
    }
    for (std::uint32_t k = 1; k < mRowOffsets.size(); ++k)
    {
        const std::int64_t x0 = offset.x + fudge, y0 = offset.y + std::int64_t{mRowOffsets[k]} - bw;
        fill(x0, y0, x0 + w - 2 * fudge - 1, y0 + bw - 1);
    }
}

// ---- Script interface ---------------------------------------------------------------------

GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::frameDetail(std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= size() ||
        !dynamic_cast<GuiControl*>(at(static_cast<std::uint32_t>(index))) ||
        static_cast<std::size_t>(index) >= mFrameDetails.size())
        return nullptr;
    return mFrameDetails[static_cast<std::size_t>(index)].get();
}

void GuiFrameSetCtrl::addColumn()
{
    // The 0 merely makes room; balancing overwrites it along with the other offsets when there is
    // at least one row.
    mColumnOffsets.push_back(0);
    computeSizes(true);
}

void GuiFrameSetCtrl::addRow()
{
    mRowOffsets.push_back(0);
    computeSizes(true);
}

void GuiFrameSetCtrl::removeColumn()
{
    // pop_back on an empty list is undefined. The last column may still be removed, and
    // computeSizes then skips the balancing that would divide by 0.
    if (mColumnOffsets.empty())
    {
        Con::errorLine("No columns exist to remove");
        return;
    }
    mColumnOffsets.pop_back();
    computeSizes(true);
}

void GuiFrameSetCtrl::removeRow()
{
    if (mRowOffsets.empty())
    {
        Con::errorLine("No rows exist to remove");
        return;
    }
    mRowOffsets.pop_back();
    computeSizes(true);
}

namespace
{
bool frameOffsetIndexValid(const Vector<std::int32_t>& offsets, std::int32_t index)
{
    return index >= 0 && static_cast<std::uint32_t>(index) < offsets.size();
}

// "Column" or "Row" completes the messages.
std::int32_t frameGetOffset(const Vector<std::int32_t>& offsets, std::int32_t index, const char* axis)
{
    if (!frameOffsetIndexValid(offsets, index))
    {
        Con::errorLine("%s index out of range", axis);
        // The 0 returned next is also a legal offset, so only this message tells a caller that the
        // index was bad.
        return 0;
    }
    return offsets[static_cast<std::uint32_t>(index)];
}

bool frameSetOffset(Vector<std::int32_t>& offsets, std::int32_t index, std::int32_t offset, const char* axis,
                    const char* lowerAxis)
{
    if (!frameOffsetIndexValid(offsets, index))
    {
        Con::errorLine("%s index out of range", axis);
        return false;
    }
    const auto k = static_cast<std::uint32_t>(index);
    // Keeps the offsets in rising order, equal neighbours allowed. With 0, 101 and 202, index 1
    // accepts 0 to 202. The first has no lower neighbour and the last no upper one, so each is
    // checked on one side only.
    if ((k > 0 && offset < offsets[k - 1]) || (k + 1 < offsets.size() && offset > offsets[k + 1]))
    {
        Con::errorLine("Invalid %s offset", lowerAxis);
        return false;
    }
    offsets[k] = offset;
    return true;
}
} // namespace

std::int32_t GuiFrameSetCtrl::getColumnOffset(std::int32_t index) const
{
    return frameGetOffset(mColumnOffsets, index, "Column");
}

std::int32_t GuiFrameSetCtrl::getRowOffset(std::int32_t index) const
{
    return frameGetOffset(mRowOffsets, index, "Row");
}

void GuiFrameSetCtrl::setColumnOffset(std::int32_t index, std::int32_t offset)
{
    // Lays out only after an accepted change, and passes false because balancing would throw the
    // new offset away.
    if (frameSetOffset(mColumnOffsets, index, offset, "Column", "column"))
        computeSizes(false);
}

void GuiFrameSetCtrl::setRowOffset(std::int32_t index, std::int32_t offset)
{
    if (frameSetOffset(mRowOffsets, index, offset, "Row", "row"))
        computeSizes(false);
}

namespace
{
// As in the other setters for a frame, an index without a detail is ignored without a message.
void frameSetBorder(GuiFrameSetCtrl* self, std::int32_t index, const char* state)
{
    if (GuiFrameSetCtrl::FrameDetail* detail = self->frameDetail(index))
        detail->borderEnable = GuiFrameSetCtrl::frameStateNamed(state);
}
void frameSetMovable(GuiFrameSetCtrl* self, std::int32_t index, const char* state)
{
    if (GuiFrameSetCtrl::FrameDetail* detail = self->frameDetail(index))
        detail->borderMovable = GuiFrameSetCtrl::frameStateNamed(state);
}
void frameSetMinExtent(GuiFrameSetCtrl* self, std::int32_t index, std::int32_t width, std::int32_t height)
{
    // Negative sizes are raised to 0. The value is only stored; the dividers respond when
    // computeSizes next runs without balancing.
    if (GuiFrameSetCtrl::FrameDetail* detail = self->frameDetail(index))
        detail->minExtent = Point2I(std::max(width, 0), std::max(height, 0));
}
void frameSetPadding(GuiFrameSetCtrl* self, std::int32_t index, const char* padding)
{
    GuiFrameSetCtrl::FrameDetail* detail = self->frameDetail(index);
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeRectSpacingI);
    if (!detail || !type)
        return;
    // The console type reads the text from an argument array, so the one string is wrapped in an
    // array of length 1, with null turned into an empty string.
    const char* argv[] = {padding ? padding : ""};
    type->setData(&detail->padding, 1, argv, nullptr, 0);
}
// Yields text in every case: an index without a detail reads the shared kNone, and a missing
// console type gives four zeros.
const char* frameGetPadding(GuiFrameSetCtrl* self, std::int32_t index)
{
    static const RectSpacingI kNone;
    GuiFrameSetCtrl::FrameDetail* detail = self->frameDetail(index);
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeRectSpacingI);
    if (!type)
        return "0 0 0 0";
    return EngineAPI::storeScriptResult(
        String(type->getData(detail ? &detail->padding : &kNone, nullptr, 0)));
}
// The functions from here on only forward to the control, which does the checking, reporting and
// layout itself.
void frameAddColumn(GuiFrameSetCtrl* self)
{
    self->addColumn();
}
void frameAddRow(GuiFrameSetCtrl* self)
{
    self->addRow();
}
void frameRemoveColumn(GuiFrameSetCtrl* self)
{
    self->removeColumn();
}
void frameRemoveRow(GuiFrameSetCtrl* self)
{
    self->removeRow();
}
std::int32_t frameGetColumnCount(GuiFrameSetCtrl* self)
{
    return static_cast<std::int32_t>(self->getColumnOffsets().size());
}
std::int32_t frameGetRowCount(GuiFrameSetCtrl* self)
{
    return static_cast<std::int32_t>(self->getRowOffsets().size());
}
std::int32_t frameGetColumnOffset(GuiFrameSetCtrl* self, std::int32_t index)
{
    return self->getColumnOffset(index);
}
std::int32_t frameGetRowOffset(GuiFrameSetCtrl* self, std::int32_t index)
{
    return self->getRowOffset(index);
}
void frameSetColumnOffset(GuiFrameSetCtrl* self, std::int32_t index, std::int32_t offset)
{
    self->setColumnOffset(index, offset);
}
void frameSetRowOffset(GuiFrameSetCtrl* self, std::int32_t index, std::int32_t offset)
{
    self->setRowOffset(index, offset);
}
void frameUpdateSizes(GuiFrameSetCtrl* self)
{
    self->updateSizes();
}
} // namespace

ENGINE_EXPORT_CREATE(GuiFrameSetCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiFrameSetCtrl);
// Leaving out the state passes "dynamic", whereas an unknown word ends as AlwaysOn in
// frameStateNamed. The same holds for frameMovable.
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, frameBorder, frameSetBorder,
                     "void frameBorder( int index, const char* state = \"dynamic\" )",
                     "Set the border state of the frame at index.", "dynamic");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, frameMovable, frameSetMovable,
                     "void frameMovable( int index, const char* state = \"dynamic\" )",
                     "Set whether the borders of the frame at index can be moved.", "dynamic");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, frameMinExtent, frameSetMinExtent,
                     "void frameMinExtent( int index, int width, int height )",
                     "Set the minimum width and height of the frame at index.");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, framePadding, frameSetPadding,
                     "void framePadding( int index, RectSpacingI padding )",
                     "Set the padding (\"top bottom left right\") of the frame at index.");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, getFramePadding, frameGetPadding,
                     "RectSpacingI getFramePadding( int index )", "Get the padding of the frame at index.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, addColumn, frameAddColumn, "void addColumn()",
                      "Add a new column; every column and row becomes equal again.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, addRow, frameAddRow, "void addRow()",
                      "Add a new row; every column and row becomes equal again.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, removeColumn, frameRemoveColumn, "void removeColumn()",
                      "Remove the last column; every column and row becomes equal again.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, removeRow, frameRemoveRow, "void removeRow()",
                      "Remove the last row; every column and row becomes equal again.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, getColumnCount, frameGetColumnCount, "int getColumnCount()",
                      "Get the number of columns.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, getRowCount, frameGetRowCount, "int getRowCount()",
                      "Get the number of rows.");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, getColumnOffset, frameGetColumnOffset,
                     "int getColumnOffset( int index )", "Get the offset of the column at index.");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, getRowOffset, frameGetRowOffset, "int getRowOffset( int index )",
                     "Get the offset of the row at index.");
// An offset beyond a neighbouring column is refused with an error and leaves the layout as it was.
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, setColumnOffset, frameSetColumnOffset,
                     "void setColumnOffset( int index, int offset )",
                     "Set the offset of the column at index.");
ENGINE_SCRIPT_METHOD(GuiFrameSetCtrl, setRowOffset, frameSetRowOffset,
                     "void setRowOffset( int index, int offset )", "Set the offset of the row at index.");
ENGINE_SCRIPT_METHOD0(GuiFrameSetCtrl, updateSizes, frameUpdateSizes, "void updateSizes()",
                      "Recalculate the sizes of the frames.");
