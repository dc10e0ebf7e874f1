// Three buttons with looks of their own: the border button draws only a
// border whose colour follows the state; the swatch shows a colour over a
// transparency grid image; the toolbox button is a square radio-type tool
// button drawn from a normal image over lowered and hover images.
//
// Contract: main thread only. Images that do not load leave their handles
// empty and are not reported: the swatch shows its colour alone and the
// toolbox button its label.
#pragma once

#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "math/mColor.h"

class GuiBorderButtonCtrl : public GuiButtonBaseCtrl
{
public:
    static ConcreteClassRep<GuiBorderButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiButtonBaseCtrl::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
};

class GuiSwatchButtonCtrl : public GuiButtonBaseCtrl
{
    using Parent = GuiButtonBaseCtrl;

public:
    static ConcreteClassRep<GuiSwatchButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiSwatchButtonCtrl();

    /// Sets "color" from its text form, then runs the alt command.
    void setColor(const char* text);
    const ColorF& getColor() const { return mSwatchColor; }
    /// Sets the colour as it is, unclamped and without running a command.
    void setSwatchColor(const ColorF& color) { mSwatchColor = color; }
    /// The 8-bit colour drawn: each channel held to 0..1 (NaN as 0), then
    /// rounded to the nearest step.
    static ColorI swatchBytes(const ColorF& color);

    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

protected:
    ColorF mSwatchColor{1.0f, 1.0f, 1.0f, 1.0f};
    String mGridBitmap{"tools/gui/images/transp_grid"};
    GFXTexHandle mGridTexture;
};

class GuiToolboxButtonCtrl : public GuiButtonCtrl
{
    using Parent = GuiButtonCtrl;

public:
    static ConcreteClassRep<GuiToolboxButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiToolboxButtonCtrl();

    void setNormalBitmap(const char* name);
    void setLoweredBitmap(const char* name);
    void setHoverBitmap(const char* name);
    GFXTextureObject* getNormalTexture() const { return mTextureNormal; }

    void inspectPostApply() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;

protected:
    /// Stores the name; while awake also (re)loads the handle and redraws.
    void setImage(InternedString& name, GFXTexHandle& handle, const char* file);

    InternedString mNormalBitmapName;
    InternedString mLoweredBitmapName;
    InternedString mHoverBitmapName;
    GFXTexHandle mTextureNormal;
    GFXTexHandle mTextureLowered;
    GFXTexHandle mTextureHover;
};
