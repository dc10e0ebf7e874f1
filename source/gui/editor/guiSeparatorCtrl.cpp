// The separator's class record, fields and drawing.
#include "gui/editor/guiSeparatorCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Describes the separator to the console, with its orientation enum, class record, type info and
// fields, and draws its line. The enum table feeds the type info, which feeds the console type
// that registerFields uses for the orientation. onRender reads the field members afresh on each
// call, so a changed value needs no update step. It picks one of three layouts: captioned
// horizontal, plain horizontal or vertical.
constexpr EnumTable::Value kSeparatorTypeValues[] = {
    {GuiSeparatorCtrl::separatorTypeVertical, "Vertical", nullptr},
    {GuiSeparatorCtrl::separatorTypeHorizontal, "Horizontal", nullptr},
};
// The count must match the rows of the array above, so a new orientation changes both.
constexpr EnumTable kSeparatorTypeTable{2, kSeparatorTypeValues};
} // namespace

// The argument only selects the overload by its type. The static is built on the first call, so
// the global console type below can use it during static initialisation.
const EngineTypeInfo& engineEnumType(GuiSeparatorCtrl::separatorTypeOptions)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiSeparatorCtrl::separatorTypeOptions>> sType(
        "GuiSeparatorType", &EngineExportScope::root(),
        "GuiSeparatorCtrl orientations\n\n@ingroup GuiControls", EngineTypeKindEnum, &kSeparatorTypeTable);
    return *sType;
}

namespace
{
// Handed by address to the console type below, but registerFields passes it on by value as it
// stands when that runs.
std::int32_t gTypeGuiSeparatorType = -1;
EnumConsoleBaseType gGuiSeparatorType(&gTypeGuiSeparatorType, "TypeGuiSeparatorType", "GuiSeparatorType",
                                      &engineEnumType(GuiSeparatorCtrl::separatorTypeOptions{}));
} // namespace

ConcreteClassRep<GuiSeparatorCtrl> GuiSeparatorCtrl::sClassRep(
    "GuiSeparatorCtrl", "TypeGuiSeparatorCtrl", &GuiControl::sClassRep, "Gui Other",
    "A control that renders a horizontal or vertical separator with\nan optional text label (horizontal only). ");
std::int32_t TypeGuiSeparatorCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiSeparatorCtrl> gTypeGuiSeparatorCtrlRef(&TypeGuiSeparatorCtrlRef,
                                                                       "TypeGuiSeparatorCtrlRef");

const EngineTypeInfo* GuiSeparatorCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiSeparatorCtrl, _Private::_ConcreteClassBase<GuiSeparatorCtrl>>>
        sType("GuiSeparatorCtrl", &EngineExportScope::root(),
              "@brief A control that renders a horizontal or vertical separator with an optional text label "
              "(horizontal only)\n\n@tsexample\nnew GuiSeparatorCtrl()\n{\n   profile = "
              "\"GuiDefaultProfile\";\n   "
              "position = \"505 0\";\n   extent = \"10 17\";\n   minExtent = \"10 17\";\n   canSave = "
              "\"1\";\n   "
              "visible = \"1\";\n   horizSizing = \"left\";\n};\n@endtsexample\n\n@ingroup GuiControls",
              GuiControl::staticGetType());
    return &*sType;
}

GuiSeparatorCtrl::GuiSeparatorCtrl()
{
    (void)setExtent(Point2I(12, 35));
}

void GuiSeparatorCtrl::registerFields()
{
    using C = GuiSeparatorCtrl;
    addTypedField("caption", TypeRealString, fieldOffset(&C::mText), "Optional text label to display.");
    addTypedField("type", gTypeGuiSeparatorType, fieldOffset(&C::mSeparatorType), "Orientation of separator.");
    addTypedField("borderMargin", TypeS32, fieldOffset(&C::mMargin));
    addTypedField("invisible", TypeBool, fieldOffset(&C::mInvisible));
    addTypedField("leftMargin", TypeS32, fieldOffset(&C::mTextLeftMargin), "Left margin of text label.");
    Parent::registerFields();
}

void GuiSeparatorCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    Parent::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    // Leaving here also skips renderChildren, so an invisible separator draws none of its children
    // either.
    if (mInvisible || !draw || !mProfile)
        return;
    // With the constructor's 12 by 35 extent and the default margin of 2, the vertical line stands
    // at x 6 and runs from y 2 to y 33.
    const std::int32_t w = getExtent().x;
    const std::int32_t h = getExtent().y;
    const std::int32_t m = mMargin;
    // Without a font a captioned separator still gets the plain line, and a vertical one ignores
    // its caption.
    if (!mText.isEmpty() && mSeparatorType == separatorTypeHorizontal && !mProfile->mFont.isNull())
    {
        GFont* font = mProfile->mFont.getPointer();
        std::int32_t x = offset.x + m;
        // Centres the 2-pixel line on the text height, not on the control: a font 16 high puts it
        // 7 pixels down.
        const std::int32_t lineY = offset.y + (static_cast<std::int32_t>(font->getHeight()) - 2) / 2;
        if (mTextLeftMargin > 0)
        {
            drawInsetBox(*draw, RectI(x, lineY, mTextLeftMargin, 2), mProfile);
            x += mTextLeftMargin;
        }
        draw->setModulationColor(mProfile->mFontColors[0]);
        const auto penX = static_cast<std::int32_t>(draw->drawTextN(font, Point2I(x, offset.y), mText.c_str(),
                                                                    static_cast<std::uint32_t>(mText.length()),
                                                                    mProfile->mFontColors));
        // The right-hand piece starts 2 pixels after the text and ends at the control's right
        // edge: with offset 0, width 200 and penX 80 it is 118 wide, from 82 to 200. A caption
        // that reaches the edge leaves no piece to draw.
        const std::int32_t rest = offset.x + w - 2 - penX;
        if (rest > 0)
            drawInsetBox(*draw, RectI(penX + 2, lineY, rest, 2), mProfile);
    }
    else if (mSeparatorType == separatorTypeHorizontal)
        drawInsetBox(*draw, RectI(offset.x + m, offset.y + h / 2, w - 2 * m, 2), mProfile);
    else
        drawInsetBox(*draw, RectI(offset.x + w / 2, offset.y + m, 2, h - 2 * m), mProfile);
    renderChildren(offset, updateRect);
}

ENGINE_EXPORT_CREATE(GuiSeparatorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiSeparatorCtrl);
