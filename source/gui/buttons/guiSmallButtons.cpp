// The border, swatch and toolbox buttons: their fields, images, drawing
// and script face.
#include "gui/buttons/guiSmallButtons.h"

#include <algorithm>
#include <cmath>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kSwatchDoc = "A color swatch button.";
} // namespace

ConcreteClassRep<GuiBorderButtonCtrl> GuiBorderButtonCtrl::sClassRep("GuiBorderButtonCtrl",
                                                                     "TypeGuiBorderButtonCtrl",
                                                                     &GuiButtonBaseCtrl::sClassRep, "Gui Buttons");
std::int32_t TypeGuiBorderButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBorderButtonCtrl> gTypeGuiBorderButtonCtrlRef(&TypeGuiBorderButtonCtrlRef, "TypeGuiBorderButtonCtrlRef");

const EngineTypeInfo* GuiBorderButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiBorderButtonCtrl, _Private::_ConcreteClassBase<GuiBorderButtonCtrl>>>
        sType("GuiBorderButtonCtrl", &EngineExportScope::root(), "", GuiButtonBaseCtrl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiSwatchButtonCtrl> GuiSwatchButtonCtrl::sClassRep("GuiSwatchButtonCtrl",
                                                                     "TypeGuiSwatchButtonCtrl",
                                                                     &GuiButtonBaseCtrl::sClassRep, "Gui Buttons",
                                                                     kSwatchDoc);
std::int32_t TypeGuiSwatchButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiSwatchButtonCtrl> gTypeGuiSwatchButtonCtrlRef(&TypeGuiSwatchButtonCtrlRef, "TypeGuiSwatchButtonCtrlRef");

const EngineTypeInfo* GuiSwatchButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiSwatchButtonCtrl, _Private::_ConcreteClassBase<GuiSwatchButtonCtrl>>>
        sType("GuiSwatchButtonCtrl", &EngineExportScope::root(), kSwatchDoc,
              GuiButtonBaseCtrl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiToolboxButtonCtrl> GuiToolboxButtonCtrl::sClassRep("GuiToolboxButtonCtrl",
                                                                       "TypeGuiToolboxButtonCtrl",
                                                                       &GuiButtonCtrl::sClassRep, "Gui Buttons");
std::int32_t TypeGuiToolboxButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiToolboxButtonCtrl> gTypeGuiToolboxButtonCtrlRef(&TypeGuiToolboxButtonCtrlRef, "TypeGuiToolboxButtonCtrlRef");

const EngineTypeInfo* GuiToolboxButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiToolboxButtonCtrl, _Private::_ConcreteClassBase<GuiToolboxButtonCtrl>>>
        sType("GuiToolboxButtonCtrl", &EngineExportScope::root(), "", GuiButtonCtrl::staticGetType());
    return &*sType;
}

// ---- Border button -------------------------------------------------------------------

namespace
{
void nestedOutlines(GFXDrawHelper& draw, const Point2I& offset, const Point2I& extent, std::int32_t thickness,
                    const ColorI& color)
{
    for (std::int32_t i = 0; i < thickness; ++i)
        draw.outlineRect(Point2I(offset.x + i, offset.y + i),
                         Point2I(offset.x + extent.x - 1 - i, offset.y + extent.y - 1 - i), color);
}
} // namespace

void GuiBorderButtonCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        // Nested outlines past the middle of the button would only repaint it.
        const std::int32_t thickness =
            std::min(mProfile->mBorderThickness, (std::min(getExtent().x, getExtent().y) + 1) / 2);
        if (mProfile->mBorder > 0)
            nestedOutlines(*draw, offset, getExtent(), thickness, mProfile->mBorderColor);
        if (mActive)
        {
            if (mDepressed || mStateOn)
                nestedOutlines(*draw, offset, getExtent(), thickness, mProfile->mFontColors[3]);
            if (mHighlighted)
                nestedOutlines(*draw, offset, getExtent(), thickness, mProfile->mFontColors[1]);
        }
    }
    renderChildren(offset, updateRect);
}

// ---- Swatch --------------------------------------------------------------------------

GuiSwatchButtonCtrl::GuiSwatchButtonCtrl()
{
    setText("");
    (void)GuiControl::setExtent(Point2I(140, 30));
    setDataField(StringTable::get().insert("profile"), nullptr, "GuiInspectorSwatchButtonProfile");
}

void GuiSwatchButtonCtrl::registerFields()
{
    using C = GuiSwatchButtonCtrl;
    addTypedField("color", TypeColorF, fieldOffset(&C::mSwatchColor), "The foreground color of GuiSwatchButtonCtrl");
    addTypedField("gridBitmap", TypeRealString, fieldOffset(&C::mGridBitmap),
                  "The bitmap used for the transparent grid");
    Parent::registerFields();
}

ColorI GuiSwatchButtonCtrl::swatchBytes(const ColorF& color)
{
    const auto byte = [](float channel)
    {
        // NaN fails both tests and counts as 0.
        const float held = channel > 1.0f ? 1.0f : (channel >= 0.0f ? channel : 0.0f);
        return static_cast<std::uint8_t>(std::trunc(held * 255.0f + 0.5f));
    };
    return ColorI(byte(color.red), byte(color.green), byte(color.blue), byte(color.alpha));
}

void GuiSwatchButtonCtrl::setColor(const char* text)
{
    (void)setFieldByName("color", text ? text : "");
    (void)execAltCommand();
}

bool GuiSwatchButtonCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    if (mGridTexture.isNull() && !mGridBitmap.isEmpty())
        (void)mGridTexture.setFromFile(mGridBitmap, &GFXDefaultGUIProfile, "GuiSwatchButtonCtrl::onWake");
    return true;
}

void GuiSwatchButtonCtrl::onRender(const Point2I& offset, const RectI&)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
        return;
    const ColorI& border = !mActive      ? mProfile->mBorderColorNA
                           : mHighlighted ? mProfile->mBorderColorHL
                                          : mProfile->mBorderColor;
    const RectI swatch = mHighlighted ? RectI(offset, getExtent())
                                      : RectI(offset.x + 1, offset.y + 1, getExtent().x - 2, getExtent().y - 2);
    draw->setModulationColor(ColorI(255, 255, 255, 255));
    if (!mGridTexture.isNull())
    {
        GFXTextureObject* grid = mGridTexture;
        const RectI source(0, 0, grid->mBitmapSize.x, grid->mBitmapSize.y);
        draw->drawBitmapStretchRegion(grid, swatch, source, GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
    }
    const Point2I lowerRight(swatch.point.x + swatch.extent.x - 1, swatch.point.y + swatch.extent.y - 1);
    draw->fillRect(swatch.point, lowerRight, swatchBytes(mSwatchColor));
    draw->outlineRect(swatch.point, lowerRight, border);
}

// ---- Toolbox button ------------------------------------------------------------------

GuiToolboxButtonCtrl::GuiToolboxButtonCtrl()
{
    mLoweredBitmapName = StringTable::get().insert("sceneeditor/client/images/buttondown");
    mHoverBitmapName = StringTable::get().insert("sceneeditor/client/images/buttonup");
    setMinExtent(Point2I(16, 16));
    (void)GuiControl::setExtent(Point2I(48, 48));
    mButtonType = ButtonTypeRadio;
    mTipHoverTime = 100;
}

void GuiToolboxButtonCtrl::registerFields()
{
    using C = GuiToolboxButtonCtrl;
    addTypedField("normalBitmap", TypeFilename, fieldOffset(&C::mNormalBitmapName));
    addTypedField("loweredBitmap", TypeFilename, fieldOffset(&C::mLoweredBitmapName));
    addTypedField("hoverBitmap", TypeFilename, fieldOffset(&C::mHoverBitmapName));
    Parent::registerFields();
}

void GuiToolboxButtonCtrl::setImage(InternedString& name, GFXTexHandle& handle, const char* file)
{
    name = StringTable::get().insert(file ? file : "");
    if (!isAwake())
        return;
    handle.free();
    if (*name.c_str())
        (void)handle.setFromFile(name.c_str(), &GFXDefaultPersistentProfile, "GuiToolboxButtonCtrl");
    invalidate();
}

void GuiToolboxButtonCtrl::setNormalBitmap(const char* name)
{
    setImage(mNormalBitmapName, mTextureNormal, name);
}

void GuiToolboxButtonCtrl::setLoweredBitmap(const char* name)
{
    setImage(mLoweredBitmapName, mTextureLowered, name);
}

void GuiToolboxButtonCtrl::setHoverBitmap(const char* name)
{
    setImage(mHoverBitmapName, mTextureHover, name);
}

bool GuiToolboxButtonCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    setActive(true);
    // The setters intern again; the names are copied first.
    const String normal(mNormalBitmapName.c_str()), lowered(mLoweredBitmapName.c_str()),
        hover(mHoverBitmapName.c_str());
    setNormalBitmap(normal.c_str());
    setLoweredBitmap(lowered.c_str());
    setHoverBitmap(hover.c_str());
    return true;
}

void GuiToolboxButtonCtrl::onSleep()
{
    mTextureNormal.free();
    mTextureLowered.free();
    mTextureHover.free();
    GuiControl::onSleep();
}

void GuiToolboxButtonCtrl::inspectPostApply()
{
    GuiControl::inspectPostApply();
    if (getExtent().x == 0 && getExtent().y == 0 && !mTextureNormal.isNull())
        (void)setExtent(Point2I(mTextureNormal->getWidth(), mTextureNormal->getHeight()));
}

void GuiToolboxButtonCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
    {
        renderChildren(offset, updateRect);
        return;
    }
    const RectI bounds(offset, getExtent());
    if (mActive)
    {
        GFXTextureObject* back = nullptr;
        if (mDepressed || mStateOn)
            back = mTextureLowered;
        else if (mHighlighted)
            back = mTextureHover;
        draw->setModulationColor(ColorI(255, 255, 255, 255));
        if (back)
            draw->drawBitmapStretch(back, bounds);
    }
    if (GFXTextureObject* normal = mTextureNormal)
    {
        draw->setModulationColor(ColorI(255, 255, 255, 255));
        draw->drawBitmap(normal, Point2I(offset.x + getExtent().x / 2 - normal->getWidth() / 2,
                                         offset.y + getExtent().y / 2 - normal->getHeight() / 2));
        renderChildren(offset, updateRect);
        return;
    }
    if (mProfile)
    {
        draw->setModulationColor(mProfile->mFontColors[0]);
        const std::int32_t d = mDepressed ? 1 : 0;
        drawJustifiedText(Point2I(offset.x + d + mProfile->mTextOffset.x, offset.y + d + mProfile->mTextOffset.y),
                          getExtent(), getText());
    }
}

// ---- Script face -----------------------------------------------------------------------

namespace
{
void swatchScriptSetColor(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (auto* self = dynamic_cast<GuiSwatchButtonCtrl*>(object))
        self->setColor(argc > 2 ? argv[2].getText() : "");
}

template <void (GuiToolboxButtonCtrl::*Setter)(const char*)>
void toolboxScriptSetImage(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (auto* self = dynamic_cast<GuiToolboxButtonCtrl*>(object))
        (self->*Setter)(argc > 2 ? argv[2].getText() : "");
}

ConsoleConstructor gSwatchSetColor("GuiSwatchButtonCtrl", "setColor", swatchScriptSetColor,
                                   "( string newColor ) Set the color of the swatch control.\n"
                                   "@param newColor The new color string given to the swatch control in float "
                                   "format \"r g b a\".\n"
                                   "@note It's also important to note that when setColor is called causes the "
                                   "control's altCommand field to be executed.",
                                   3, 3);
ConsoleConstructor gToolboxSetNormal("GuiToolboxButtonCtrl", "setNormalBitmap",
                                     toolboxScriptSetImage<&GuiToolboxButtonCtrl::setNormalBitmap>,
                                     "( string filename ) Set the bitmap drawn centred on the button.", 3, 3);
ConsoleConstructor gToolboxSetLowered("GuiToolboxButtonCtrl", "setLoweredBitmap",
                                      toolboxScriptSetImage<&GuiToolboxButtonCtrl::setLoweredBitmap>,
                                      "( string filename ) Set the bitmap drawn while pressed or on.", 3, 3);
ConsoleConstructor gToolboxSetHover("GuiToolboxButtonCtrl", "setHoverBitmap",
                                    toolboxScriptSetImage<&GuiToolboxButtonCtrl::setHoverBitmap>,
                                    "( string filename ) Set the bitmap drawn while the cursor is over the button.",
                                    3, 3);

void exportSwatchSetColor(GuiSwatchButtonCtrl* self, String newColor)
{
    guiExportDo(self, [&](GuiSwatchButtonCtrl& c) { c.setColor(newColor.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiBorderButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBorderButtonCtrl);
ENGINE_EXPORT_CREATE(GuiSwatchButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiSwatchButtonCtrl);
ENGINE_EXPORT_CREATE(GuiToolboxButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiToolboxButtonCtrl);
ENGINE_EXPORT_METHOD(GuiSwatchButtonCtrl, setColor, exportSwatchSetColor, "void setColor( const char* newColor )",
                     "Set the color of the swatch control.");
