// GuiBitmapBorderCtrl: a skinned frame of eight pieces cut from the
// profile's bitmap array (corners and stretched edges), drawn over its
// children. GuiBackgroundCtrl: a container that draws only its children.
//
// Contract: main thread only. A profile with fewer than eight pieces is
// reported at each wake; the control then shows only its children.
#pragma once

#include "gfx/gfxTextureObject.h"
#include "gui/core/guiControl.h"

class GuiBitmapBorderCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiBitmapBorderCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    static constexpr std::int32_t kPieces = 8;

    bool hasPieces() const { return mHasPieces; }

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;

private:
    // A copy: the profile may rebuild its array while this control is awake.
    RectI mPieces[kPieces];
    bool mHasPieces = false;
    GFXTexHandle mTexture;
};

class GuiBackgroundCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiBackgroundCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiBackgroundCtrl();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
};
