// GuiGradientCtrl: an editor control that shows a horizontal gradient made
// from a list of stops, each with a swatch child below the gradient. A click
// on the gradient adds a stop of the colour shown there (read back from the
// frame), a drag moves a swatch, a right click drops it, and a double click
// opens the editor's colour dialog. One list holds colours, another grey
// levels; the display mode chooses the one shown and edited.
//
// Contract: main thread only. Each list keeps at least one stop. The shown
// list's stops take place and colour from their swatches, which every
// change of the display mode rebuilds. A swatch deleted from outside leaves
// its stop with the place and colour it had when the swatches were built.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "core/util/tVector.h"
#include "gui/buttons/guiSmallButtons.h"
#include "gui/core/guiControl.h"
#include "math/mColor.h"

class GuiGradientCtrl;

class GuiGradientSwatchCtrl : public GuiSwatchButtonCtrl
{
    using Parent = GuiSwatchButtonCtrl;

public:
    static ConcreteClassRep<GuiGradientSwatchCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiSwatchButtonCtrl::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiGradientSwatchCtrl();

    void setStopColor(const ColorF& color) { mSwatchColor = color; }

    bool onWake() override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void callOnMouseDown() override;
    void callOnDoubleClick() override;

private:
    GuiGradientCtrl* gradient() const;

    Point2I mMouseDownPosition{0, 0};
    RectI mOrigBounds;
    InternedString mColorFunction;
};

class GuiGradientCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiGradientCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum PickMode : std::int32_t
    {
        pHorizColorRange = 0,
        pHorizAlphaRange = 1,
    };

    struct GradientStop
    {
        SimObjectPtr<GuiGradientSwatchCtrl> swatch;
        std::int32_t position = 0;
        ColorF color;
    };
    using StopList = Vector<GradientStop>;

    GuiGradientCtrl();

    bool onAdd() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void inspectPreApply() override;
    void inspectPostApply() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;

    /// The colour stops while HorizColor is shown, otherwise 0.
    std::int32_t getColorCount() const;
    /// The colour of a colour stop; (1, 1, 1, 1) outside the list or mode.
    ColorF getColor(std::int32_t index) const;

    /// Adds a stop at the control-local point (nothing outside the range).
    void insertStop(const Point2I& local, const ColorF& color);
    /// Takes out the swatch's stop, unless it is the list's last; the swatch
    /// dies when the event queue next runs, not inside its own handler.
    void dropStop(GuiGradientSwatchCtrl* swatch);
    /// Sorts the shown list by swatch place.
    void orderStops();
    void rebuildSwatches();

    StopList& currentList() { return mDisplayMode == pHorizAlphaRange ? mAlphaRange : mColorRange; }
    const StopList& currentList() const
    {
        return mDisplayMode == pHorizAlphaRange ? mAlphaRange : mColorRange;
    }
    const Point2I& getBlendStart() const { return mBlendRangeStart; }
    const Point2I& getBlendEnd() const { return mBlendRangeEnd; }
    std::int32_t getSwatchFactor() const { return mSwatchFactor; }

private:
    void createDefaultStops(std::int32_t left, std::int32_t right);
    GuiGradientSwatchCtrl* makeSwatch(std::int32_t x, const ColorF& color);
    void drawBlendRange(const RectI& bounds);
    /// Rebuilds the swatches when the mode shown is not the one they were made for.
    void followDisplayMode();

    StopList mColorRange;
    StopList mAlphaRange;
    std::int32_t mSwatchFactor = 7;
    Point2I mBlendRangeStart{0, 0};
    Point2I mBlendRangeEnd{0, 0};
    ColorF mPickColor{0.0f, 0.0f, 0.0f, 1.0f};
    ColorF mBaseColor{1.0f, 0.0f, 1.0f, 1.0f};
    PickMode mDisplayMode = pHorizColorRange;
    std::int32_t mSaveDisplayMode = pHorizColorRange;
    // The mode whose list owns the swatches; -1 before any are made.
    std::int32_t mSwatchesMode = -1;
    bool mActionOnMove = false;
    GFXStateBlockRef mStateBlock;
    bool mShowReticle = true;
};

const EngineTypeInfo& engineEnumType(GuiGradientCtrl::PickMode);
extern std::int32_t TypeGuiGradientPickMode;
