// The bit-mask editor: a header row with the mask as text over a folding
// grid of one check box per named bit.
#include <cctype>
#include <cstdio>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/controls/guiDynamicCtrlArrayCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorLayout.h"
#include "gui/editor/guiInspectorTypes.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeBitMask32, GuiInspectorField,
                               "Inspector field type for TypeBitMask32.");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeBitMask32Helper, GuiInspectorField,
                               "Inspector field type support for TypeBitMask32.");

namespace
{
// Letters continue after 9, so 'f' is 15 and 'g' is 16. Callers compare the result with their
// base, which is at most 16; 99 therefore ends a number at any other character, the terminating
// zero included.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Each check box runs this through its Command. No bit number is passed, because commitValue
// rebuilds the mask from all the boxes.
void bitMaskApplyBit(GuiInspectorTypeBitMask32* self)
{
    self->commitValue();
}
} // namespace

// Applies the mask the check boxes show; its usage text is empty.
ENGINE_SCRIPT_METHOD0(GuiInspectorTypeBitMask32, applyBit, bitMaskApplyBit, "void applyBit()", "");

// ---- Reading masks -------------------------------------------------------------

std::uint32_t GuiInspectorTypeBitMask32::parseMask(const char* text)
{
    if (!text)
        return 0;
    const char* at = text;
    // The cast matters for bytes above 127: isspace is undefined for negative values, which a
    // plain char may hold.
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    bool negative = false;
    if (*at == '+' || *at == '-')
        negative = *at++ == '-';
    int base = 10;
    // The prefix counts only if a hex digit follows. "0x1F" is read as 31, while "0xg" falls to
    // base 8, reads the 0 and stops at the x. The tests run left to right, so at[2] is not read
    // past the end of a short text.
    if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && digitValue(at[2]) < 16)
    {
        base = 16;
        at += 2;
    }
    else if (at[0] == '0')
        base = 8;
    std::uint64_t value = 0;
    bool overflow = false;
    // Reading stops at the first character that is no digit of the base: "12abc" gives 12, and
    // "09" gives 0 because 9 is not octal.
    for (; digitValue(*at) < base; ++at)
    {
        // Before each step value fits in 32 bits, so multiplying by at most 16 and adding a digit
        // cannot wrap 64 bits. After an overflow the value is frozen, which keeps this true for a
        // text of any length.
        if (!overflow)
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digitValue(*at));
        overflow |= value > 0xFFFFFFFFull;
    }
    // Tested before the sign is applied, so "-4294967296" also gives all bits set.
    if (overflow)
        return 0xFFFFFFFFu;
    const auto result = static_cast<std::uint32_t>(value);
    // Unsigned subtraction wraps, so "-1" becomes 0xFFFFFFFF and "-2" becomes 0xFFFFFFFE.
    return negative ? 0u - result : result;
}

// ---- The editor ----------------------------------------------------------------

void GuiInspectorTypeBitMask32::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfKind(EngineTypeKindBitfield, "GuiInspectorTypeBitMask32");
}

bool GuiInspectorTypeBitMask32::onAdd()
{
    // Calls GuiControl's onAdd directly, passing over Parent's, and then builds the field's own
    // children: a rollout holding the grid of boxes and the header.
    if (!GuiControl::onAdd() || !mInspector)
        return false;
    // The boxes take their names from this table, so a field without one is refused before any
    // child is created.
    const EnumTable* table = inspectorFieldTable(mField);
    if (!table)
        return false;
    setDataField(inspectorName("profile"), nullptr, "GuiInspectorFieldProfile");
    setBounds(RectI(0, 0, 100, 18));

    mRollout = new GuiRolloutCtrl();
    (void)mRollout->setFieldByName("margin", "14 0 0 0");
    (void)mRollout->setFieldByName("clickCollapse", "0");
    // A control that fails to register has not been added to a parent yet, so it is deleted here.
    // Clearing the member matters because the other methods test it for null.
    if (!mRollout->addToSim())
    {
        delete mRollout;
        mRollout = nullptr;
        return false;
    }
    addObject(mRollout);

    mBoxes = new GuiDynamicCtrlArrayControl();
    (void)mBoxes->setFieldByName("profile", "GuiInspectorBitMaskArrayProfile");
    (void)mBoxes->setFieldByName("autoCellSize", "true");
    (void)mBoxes->setFieldByName("fillRowFirst", "true");
    (void)mBoxes->setFieldByName("dynamicSize", "true");
    (void)mBoxes->setFieldByName("rowSpacing", "4");
    (void)mBoxes->setFieldByName("colSpacing", "1");
    (void)mBoxes->setFieldByName("frozen", "true");
    if (!mBoxes->addToSim())
    {
        delete mBoxes;
        mBoxes = nullptr;
        return false;
    }
    mRollout->addObject(mBoxes);

    char command[512];
    std::snprintf(command, sizeof command, "%d.applyBit();", static_cast<int>(getId()));
    GuiCheckBoxCtrl* last = nullptr;
    // The order of the boxes is part of the data: getValue and setValue take a child's position in
    // the grid as its bit number, so the child at index 3 stands for bit 3, value 8.
    for (std::uint32_t i = 0; i < table->getNumValues(); ++i)
    {
        auto* box = new GuiCheckBoxCtrl();
        const char* name = (*table)[i].getName();
        box->setText(StringTable::get().insert(name ? name : "", true).c_str());
        if (!box->addToSim())
        {
            delete box;
            continue;
        }
        mBoxes->addObject(box);
        box->autoSize();
        (void)box->setFieldByName("Command", command);
        last = box;
    }
    (void)mBoxes->setFieldByName("frozen", "false");
    // The grid is marked frozen while the boxes go in and released just before this, so the layout
    // is requested once for the full set.
    mBoxes->refresh();

    auto* header = new GuiInspectorTypeBitMask32Helper();
    header->init(mInspector, mParent);
    // The header's buildEditControl uses the rollout's id and the mask field, so both are handed
    // over before the header is registered.
    header->setParents(mRollout, this);
    header->bindField(mField, mCaption, mArrayIndex.c_str());
    if (header->addToSim())
    {
        // Set only on success; a header that fails is deleted and the field carries on with its
        // boxes alone.
        mHeader = header;
        // Without a named bit there is no box to take the size from: the header spans the field.
        header->setExtent(last ? last->getExtent() : Point2I(getExtent().x, 18));
        header->setPosition(Point2I(0, 0));
        mRollout->addObject(header);
    }
    else
        delete header;

    mRollout->sizeToContents();
    mRollout->instantCollapse();
    // Comes last so that the boxes and the header exist when the value is shown.
    showCurrentValue();
    return true;
}

const char* GuiInspectorTypeBitMask32::getValue()
{
    if (!mRollout || !mBoxes)
        return StringTable::get().getEmptyName().c_str();
    std::uint32_t mask = 0;
    std::uint32_t index = 0;
    for (SimObject* child : *mBoxes)
    {
        // Children that are not buttons add no bit but still advance the index, in step with
        // setValue. Boxes 0 and 2 checked give 1 | 4, so "5". The remainder keeps the shift below
        // 32, as a larger one is undefined; index 32 would share bit 0.
        if (auto* box = dynamic_cast<GuiButtonBaseCtrl*>(child))
            mask |= static_cast<std::uint32_t>(box->getStateOn()) << (index % 32);
        ++index;
    }
    char text[16];
    // The mask is written as a signed number: bit 31 alone becomes "-2147483648", which parseMask
    // turns back into the same bit. That is 11 characters, so 16 bytes are enough.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(mask));
    return inspectorName(text).c_str();
}

void GuiInspectorTypeBitMask32::setValue(const char* text)
{
    const std::uint32_t mask = parseMask(text);
    if (mBoxes)
    {
        std::uint32_t index = 0;
        for (SimObject* child : *mBoxes)
        {
            auto* box = dynamic_cast<GuiButtonBaseCtrl*>(child);
            // Inactive boxes keep their state, whatever the mask says.
            if (box && box->isActive())
            {
                box->setStateOn(((mask >> (index % 32)) & 1u) != 0);
                box->invalidate();
            }
            ++index;
        }
    }
    // The header gets the text as it came, so "0x5" is shown that way while boxes 0 and 2 are
    // checked.
    if (mHeader)
        mHeader->setValue(text);
}

void GuiInspectorTypeBitMask32::commitValue()
{
    writeValue(getValue(), true);
}

bool GuiInspectorTypeBitMask32::layoutRects()
{
    if (!mRollout)
        return false;
    const Point2I before = mRollout->getExtent();
    mRollout->setExtent(getExtent());
    // Compares with the extent the rollout really took, which tells resize whether anything moved.
    // The header's layout runs in either case.
    bool changed = before != mRollout->getExtent();
    if (mHeader)
        changed |= mHeader->layoutRects();
    return changed;
}

bool GuiInspectorTypeBitMask32::resize(const Point2I& position, const Point2I& extent)
{
    // The header is resized only after the field's own resize and layout both report a change. It
    // keeps a height of 18 however tall the open rollout makes the field.
    if (GuiControl::resize(position, extent) && layoutRects() && mHeader)
        return mHeader->resize(Point2I(0, 0), Point2I(extent.x, 18));
    return false;
}

void GuiInspectorTypeBitMask32::onChildResized(GuiControl* child)
{
    Parent::onChildResized(child);
    // Folding changes the rollout's height, and the field follows it here. As layoutRects sizes
    // the rollout from the field in turn, the comparison ends the exchange once both agree.
    if (mRollout && getExtent() != mRollout->getExtent())
        setExtent(mRollout->getExtent());
}

// ---- The header row --------------------------------------------------------------

GuiControl* GuiInspectorTypeBitMask32Helper::buildEditControl()
{
    GuiTextEditCtrl* edit = inspectorApplyEdit(*this, new GuiTextEditCtrl(), mParentField);
    if (!edit)
        return nullptr;
    mButton = new GuiBitmapButtonCtrl();
    // Measured from the right edge: a header at 0,0 with extent 100 by 18 gives a button at x 74,
    // y 2, 20 wide and 14 high.
    mButtonRect = RectI(getPosition().x + getExtent().x - 26, getPosition().y + 2, 20, getExtent().y - 4);
    char command[512];
    std::snprintf(command, sizeof command, "%d.toggleExpanded(false);",
                  mParentRollout ? static_cast<int>(mParentRollout->getId()) : 0);
    (void)mButton->setFieldByName("Command", command);
    (void)mButton->setFieldByName("buttonType", "ToggleButton");
    (void)mButton->setFieldByName("Profile", "GuiInspectorButtonProfile");
    mButton->setBitmap("tools/gui/images/arrowBtn");
    mButton->setStateOn(true);
    mButton->setExtent(Point2I(16, 16));
    // Losing the arrow is not fatal: the edit is still returned, and mButton goes back to null so
    // that no deleted button is used.
    if (!mButton->addToSim())
    {
        delete mButton;
        mButton = nullptr;
        return edit;
    }
    addObject(mButton);
    (void)mButton->resize(mButtonRect.point, mButtonRect.extent);
    return edit;
}

void GuiInspectorTypeBitMask32Helper::setValue(const char* text)
{
    // The cast yields null when there is no edit control or it is of another kind, and the text is
    // then dropped.
    if (auto* edit = dynamic_cast<GuiTextEditCtrl*>(mEditControl))
        edit->setText(text);
}

bool GuiInspectorTypeBitMask32Helper::layoutRects()
{
    const Point2I extent = getExtent();
    return inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 32, mButton, mButtonRect,
                                 RectI(extent.x - 26, 2, 16, 16));
}

bool GuiInspectorTypeBitMask32Helper::resize(const Point2I& position, const Point2I& extent)
{
    // The layout measures getExtent, so it has to follow the resize of the control itself.
    if (GuiControl::resize(position, extent) && layoutRects() && mEditControl)
        return layoutRects();
    return false;
}
