// GuiColorPickerCtrl: an editor control that draws a colour field (a swatch
// of the base colour, hue bands, brightness and alpha ramps, a blend square,
// or nothing as an eyedropper) and picks the colour under its selector by
// reading that pixel back from the frame the next time it is drawn, so the
// pick is what the user sees there.
//
// Contract: main thread only. A read-back that fails (the point off the
// canvas, no copy of the frame) keeps the previous pick and runs no action.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"
#include "math/mColor.h"

class GuiColorPickerCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiColorPickerCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum PickMode : std::int32_t
    {
        pPallete = 0,
        pHorizColorRange = 1,
        pVertColorRange = 2,
        pHorizColorBrightnessRange = 3,
        pVertColorBrightnessRange = 4,
        pBlendColorRange = 5,
        pHorizAlphaRange = 6,
        pVertAlphaRange = 7,
        pDropperBackground = 8,
    };

    GuiColorPickerCtrl();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    const char* getValue() override;
    /// Up to four numbers into the base colour; channels not given are kept.
    void setValue(const char* value) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;

    /// Places the selector (control-local), held inside the field.
    void setSelectorPos(const Point2I& position);
    const Point2I& getSelectorPos() const { return mSelectorPos; }
    /// The next render reads the pick colour again.
    void updateColor() { mPickPending = true; }
    const ColorF& getPickColor() const { return mPickColor; }
    PickMode getDisplayMode() const { return mDisplayMode; }

private:
    void drawField(const RectI& bounds);
    void drawHueBands(const RectI& area, bool across);
    void drawCornerGradient(const RectI& area, const ColorF& upperLeft, const ColorF& upperRight,
                            const ColorF& lowerRight, const ColorF& lowerLeft);
    void drawReticle(const RectI& area, const Point2I& selector, bool horizontal);
    void readPickColor(const Point2I& offset);

    ColorF mPickColor{0.0f, 0.0f, 0.0f, 1.0f};
    ColorF mBaseColor{1.0f, 0.0f, 1.0f, 1.0f};
    PickMode mDisplayMode = pPallete;
    Point2I mSelectorPos{0, 0};
    bool mPickPending = false;
    bool mPressActive = false;
    bool mActionOnMove = false;
    std::int32_t mSelectorGap = 1;
    GFXStateBlockRef mStateBlock;
    bool mShowReticle = true;
};

const EngineTypeInfo& engineEnumType(GuiColorPickerCtrl::PickMode);
extern std::int32_t TypeGuiColorPickMode;
