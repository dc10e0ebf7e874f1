// The icon button: its icon, its auto size and its drawing.
#include "gui/buttons/guiIconButtonCtrl.h"

#include <algorithm>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "math/mathTypes.h"
#include "platform/platformPaths.h"

namespace
{
constexpr const char* kIconButtonDoc =
    "A button control that displays an icon on the button in addition\nto the optional text label.";

constexpr EnumTable::Value kIconLocationValues[] = {
    {GuiIconButtonCtrl::IconLocNone, "None", nullptr},
    {GuiIconButtonCtrl::IconLocLeft, "Left", nullptr},
    {GuiIconButtonCtrl::IconLocRight, "Right", nullptr},
    {GuiIconButtonCtrl::IconLocCenter, "Center", nullptr},
};
constexpr EnumTable kIconLocationTable{4, kIconLocationValues};

constexpr EnumTable::Value kTextLocationValues[] = {
    {GuiIconButtonCtrl::TextLocNone, "None", nullptr},
    {GuiIconButtonCtrl::TextLocBottom, "Bottom", nullptr},
    {GuiIconButtonCtrl::TextLocRight, "Right", nullptr},
    {GuiIconButtonCtrl::TextLocTop, "Top", nullptr},
    {GuiIconButtonCtrl::TextLocLeft, "Left", nullptr},
    {GuiIconButtonCtrl::TextLocCenter, "Center", nullptr},
};
constexpr EnumTable kTextLocationTable{6, kTextLocationValues};

// The icon path completion's buffer.
constexpr std::uint32_t kFullPathSize = 512;
} // namespace

const EngineTypeInfo& engineEnumType(GuiIconButtonCtrl::IconLocation)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiIconButtonCtrl::IconLocation>> sType(
        "GuiIconButtonIconLocation", &EngineExportScope::root(), "@ingroup GuiImages", EngineTypeKindEnum,
        &kIconLocationTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(GuiIconButtonCtrl::TextLocation)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiIconButtonCtrl::TextLocation>> sType(
        "GuiIconButtonTextLocation", &EngineExportScope::root(), "@ingroup GuiImages", EngineTypeKindEnum,
        &kTextLocationTable);
    return *sType;
}

std::int32_t TypeGuiIconButtonIconLocation = -1;
std::int32_t TypeGuiIconButtonTextLocation = -1;

namespace
{
EnumConsoleBaseType gTypeIconLocation(&TypeGuiIconButtonIconLocation, "TypeGuiIconButtonIconLocation",
                                      "GuiIconButtonIconLocation",
                                      &engineEnumType(GuiIconButtonCtrl::IconLocation{}));
EnumConsoleBaseType gTypeTextLocation(&TypeGuiIconButtonTextLocation, "TypeGuiIconButtonTextLocation",
                                      "GuiIconButtonTextLocation",
                                      &engineEnumType(GuiIconButtonCtrl::TextLocation{}));
} // namespace

ConcreteClassRep<GuiIconButtonCtrl> GuiIconButtonCtrl::sClassRep("GuiIconButtonCtrl", "TypeGuiIconButtonCtrl",
                                                                 &GuiButtonCtrl::sClassRep, "Gui Buttons",
                                                                 kIconButtonDoc);
std::int32_t TypeGuiIconButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiIconButtonCtrl> gTypeGuiIconButtonCtrlRef(&TypeGuiIconButtonCtrlRef, "TypeGuiIconButtonCtrlRef");

const EngineTypeInfo* GuiIconButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiIconButtonCtrl, _Private::_ConcreteClassBase<GuiIconButtonCtrl>>>
        sType("GuiIconButtonCtrl", &EngineExportScope::root(), kIconButtonDoc,
              GuiButtonCtrl::staticGetType());
    return &*sType;
}

GuiIconButtonCtrl::GuiIconButtonCtrl()
{
    (void)GuiControl::setExtent(Point2I(140, 30));
}

void GuiIconButtonCtrl::registerFields()
{
    using C = GuiIconButtonCtrl;
    addTypedField("buttonMargin", TypePoint2I, fieldOffset(&C::mButtonMargin),
                  "Margin area around the button.\n");
    addTypedField("iconBitmap", TypeFilename, fieldOffset(&C::mIconBitmap),
                  "Bitmap file for the icon to display on the button.\n");
    addTypedField(
        "iconLocation", TypeGuiIconButtonIconLocation, fieldOffset(&C::mIconLocation),
        "Where to place the icon on the control. Options are 0 (None), 1 (Left), 2 (Right), 3 (Center).\n");
    addTypedField("sizeIconToButton", TypeBool, fieldOffset(&C::mSizeIconToButton),
                  "If true, the icon will be scaled to be the same size as the button.\n");
    addTypedField("makeIconSquare", TypeBool, fieldOffset(&C::mMakeIconSquare),
                  "If true, will make sure the icon is square.\n");
    addTypedField("textLocation", TypeGuiIconButtonTextLocation, fieldOffset(&C::mTextLocation),
                  "Where to place the text on the control.\n"
                  "Options are 0 (None), 1 (Bottom), 2 (Right), 3 (Top), 4 (Left), 5 (Center).\n");
    addTypedField("textMargin", TypeS32, fieldOffset(&C::mTextMargin),
                  "Margin between the icon and the text.\n");
    addTypedField("autoSize", TypeBool, fieldOffset(&C::mAutoSize),
                  "If true, the text and icon will be automatically sized to the size of the control.\n");
    Parent::registerFields();
}

void GuiIconButtonCtrl::setBitmap(const char* name)
{
    mIconBitmap = StringTable::get().insert(name ? name : "");
    if (!isAwake())
        return;
    mIconTexture = GFXTexHandle();
    if (*mIconBitmap)
        (void)mIconTexture.setFromFile(String(static_cast<const char*>(mIconBitmap)),
                                       &GFXDefaultPersistentProfile, "GuiIconButtonCtrl::setBitmap");
    (void)resize(getPosition(), getExtent());
    invalidate();
}

bool GuiIconButtonCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    setActive(true);
    setBitmap(mIconBitmap);
    if (mProfile)
        (void)mProfile->constructBitmapArray();
    return true;
}

void GuiIconButtonCtrl::onSleep()
{
    mIconTexture = GFXTexHandle();
    GuiControl::onSleep();
}

void GuiIconButtonCtrl::inspectPostApply()
{
    GuiControl::inspectPostApply();
}

void GuiIconButtonCtrl::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    if (isProperlyAdded() && slotName && strcasecmp(slotName, "autoSize") == 0)
        (void)resize(getPosition(), getExtent());
}

bool GuiIconButtonCtrl::resize(const Point2I& position, const Point2I& extent)
{
    if (!mAutoSize || !mProfile || !mProfile->mFont)
        return Parent::resize(position, extent);
    Point2I size = getMinExtent();
    if (mIconLocation != IconLocNone)
    {
        const Point2I icon = mIconTexture.isNull()
                                 ? Point2I(0, 0)
                                 : Point2I(mIconTexture->getWidth(), mIconTexture->getHeight());
        size = Point2I(icon.x + 2 * mButtonMargin.x, icon.y + 2 * mButtonMargin.y);
    }
    if (mTextLocation != TextLocNone && getText()[0] != '\0')
    {
        const std::int32_t textWidth =
            static_cast<std::int32_t>(mProfile->mFont->measureTextTight(getText()));
        if (mTextLocation == TextLocLeft || mTextLocation == TextLocRight)
            size.x += 2 * mTextMargin + textWidth;
        else
            size.x = static_cast<std::int32_t>(std::max(
                static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(textWidth + 2 * mTextMargin)));
    }
    return Parent::resize(position, size);
}

bool GuiIconButtonCtrl::hasProfileBitmapArray() const
{
    return mProfile && mProfile->mUseBitmapArray && !mProfile->getBitmapArrayRects().empty();
}

void GuiIconButtonCtrl::drawArrayFrame(const RectI& bounds, std::int32_t state)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (mProfile->mBorder == -2)
        drawSizableBitmapFrame(*draw, bounds, state, mProfile);
    else
        drawBitmapArrayFrame(*draw, bounds, state, mProfile);
}

void GuiIconButtonCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
    {
        renderChildren(offset, updateRect);
        return;
    }
    const std::int32_t x = offset.x, y = offset.y;
    const std::int32_t w = getExtent().x, h = getExtent().y;
    const RectI bounds(offset, getExtent());
    const ColorI& fontColor = !mActive ? mProfile->mFontColors[2]
                                       : (mHighlighted ? mProfile->mFontColors[1] : mProfile->mFontColors[0]);
    const bool bitmapArray = hasProfileBitmapArray();

    if (mDepressed || mStateOn)
    {
        if (bitmapArray)
            drawArrayFrame(bounds, 3);
        else
            drawSlightlyLoweredBox(*draw, bounds, mProfile);
    }
    else if (mHighlighted && mActive)
    {
        if (bitmapArray)
            drawArrayFrame(bounds, 2);
        else
        {
            draw->fillRect(bounds, mProfile->mFillColor);
            const ColorI& line = mProfile->mBorderColor;
            draw->drawLine(Point2I(x + 1, y + 1), Point2I(x + 1, y + h - 1), line);
            draw->drawLine(Point2I(x + 1, y + 1), Point2I(x + w - 1, y + 1), line);
            draw->drawLine(Point2I(x + 2, y + h - 1), Point2I(x + w - 1, y + h - 1), line);
            draw->drawLine(Point2I(x + w - 1, y + 2), Point2I(x + w - 1, y + h - 2), line);
        }
    }
    else if (bitmapArray)
        drawArrayFrame(bounds, mActive ? 1 : 4);
    else
    {
        draw->fillRect(Point2I(x, y), Point2I(x + w - 1, y + h - 1), mProfile->mFillColorNA);
        draw->outlineRect(Point2I(x, y), Point2I(x + w - 1, y + h - 1), mProfile->mBorderColorNA);
    }

    const bool iconDrawn = !mIconTexture.isNull() && mIconLocation != IconLocNone;
    std::int32_t iconWidth = 0;
    if (iconDrawn)
    {
        draw->resetModulationColor();
        const std::int32_t mx = mButtonMargin.x, my = mButtonMargin.y;
        RectI destination;
        if (mSizeIconToButton)
        {
            std::int32_t iw = w - 2 * mx, ih = h - 2 * my;
            if (mMakeIconSquare)
                iw = ih = std::min(iw, ih);
            destination = RectI(x + mx, y + my, iw, ih);
        }
        else
        {
            const std::int32_t tw = mIconTexture->getWidth(), th = mIconTexture->getHeight();
            switch (mIconLocation)
            {
            case IconLocLeft:
                destination = RectI(x + mx, y + (h - th) / 2, tw, th);
                break;
            case IconLocRight:
                destination = RectI(x + w - tw - mx, y + (h - th) / 2, tw, th);
                break;
            case IconLocCenter:
                destination = RectI(x + (w - tw) / 2, y + (h - th) / 2, tw, th);
                break;
            default:
                destination = RectI(x + mx, y + my, tw, th);
                break;
            }
        }
        draw->drawBitmapStretchRegion(
            mIconTexture, guiRectF(destination),
            guiRectF(RectI(0, 0, mIconTexture->mBitmapSize.x, mIconTexture->mBitmapSize.y)),
            GFXDrawHelper::FlipNone, GFXTextureFilterPoint, true);
        iconWidth = destination.extent.x;
    }

    if (mTextLocation != TextLocNone && mProfile->mFont)
    {
        String text = getText();
        const std::int32_t tw = truncateTextToWidth(text, w - mTextMargin - 4);
        draw->setModulationColor(fontColor);
        const std::int32_t fh = static_cast<std::int32_t>(mProfile->mFont->getHeight());
        const std::int32_t m = mTextMargin;
        Point2I corner(x + m, y + (h - fh) / 2);
        switch (mTextLocation)
        {
        case TextLocRight:
            if (iconDrawn)
                corner.x += mButtonMargin.x + iconWidth;
            break;
        case TextLocCenter:
            corner.x = (!mIconTexture.isNull() && mIconLocation == IconLocLeft)
                           ? x + iconWidth + (w - tw - iconWidth) / 2
                           : x + (w - tw) / 2;
            break;
        case TextLocBottom:
            corner = Point2I(tw > w ? x : x + (w - tw) / 2, y + h - fh - m);
            break;
        case TextLocTop:
            // Centred above the middle, mirroring the bottom placement.
            corner = Point2I(tw > w ? x : x + (w - tw) / 2, y + m);
            break;
        default:
            break;
        }
        draw->drawTextN(mProfile->mFont, corner, text.c_str(), text.length(), mProfile->mFontColors);
    }
    renderChildren(offset, updateRect);
}

namespace
{
void iconSetBitmapFromPath(GuiIconButtonCtrl& button, const char* name)
{
    char full[kFullPathSize];
    if (Platform::makeFullPath(name, full, sizeof(full)))
        button.setBitmap(full);
}

void iconScriptSetBitmap(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (auto* self = dynamic_cast<GuiIconButtonCtrl*>(object))
        iconSetBitmapFromPath(*self, argv[2].getText());
}

ConsoleConstructor
    gIconSetBitmap("GuiIconButtonCtrl", "setBitmap", iconScriptSetBitmap,
                   "@brief Set the bitmap to use for the button portion of this control.\n\n"
                   "@param buttonFilename Filename for the image\n"
                   "@tsexample\n// Define the button filename\n"
                   "%buttonFilename = \"pearlButton\";\n\n"
                   "// Inform the GuiIconButtonCtrl control to update its main button graphic "
                   "to the defined bitmap\n%thisGuiIconButtonCtrl.setBitmap(%buttonFilename);\n"
                   "@endtsexample\n",
                   3, 3);

void exportIconSetBitmap(GuiIconButtonCtrl* self, String name)
{
    guiExportDo(self, [&](GuiIconButtonCtrl& c) { iconSetBitmapFromPath(c, name.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiIconButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiIconButtonCtrl);
ENGINE_EXPORT_METHOD(GuiIconButtonCtrl, setBitmap, exportIconSetBitmap,
                     "void setBitmap( const char* buttonFilename )",
                     "Set the bitmap to use for the button portion of this control.");
