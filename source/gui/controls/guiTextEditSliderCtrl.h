// GuiTextEditSliderCtrl: a text edit holding a number clamped to a range,
// written through a format and stepped by up and down arrows at its right
// edge (click, or hold to repeat faster and faster), by dragging the mouse
// above or below it, and by the wheel. The text stays editable; the value
// follows the text at the next press or Return.
//
// Contract: main thread only. format is "%d" or one floating conversion; any
// other text is refused with a warning and "%3.2f" used. The written value
// is never cut, so whatever the value, the next press reads it back whole.
#pragma once

#include <cstdint>

#include "gui/controls/guiTextEditCtrl.h"

class GuiTextEditSliderCtrl : public GuiTextEditCtrl
{
    using Parent = GuiTextEditCtrl;

public:
    static ConcreteClassRep<GuiTextEditSliderCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Width of the arrow area at the right edge.
    static constexpr std::int32_t ArrowWidth = 14;

    /// Whether format is "%d" (without case) or has exactly one floating
    /// conversion and nothing else a value could be read into.
    static bool isUsableFormat(const char* format);

    GuiTextEditSliderCtrl();

    /// Parses, clamps and shows the formatted number.
    void setText(const char* text) override;
    using GuiTextEditCtrl::setText;
    bool onKeyDown(const GuiInputEvent& event) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;

    /// The text as UTF-8 into buffer (MaxTextBytes + 1 bytes).
    virtual void getNumericText(char* buffer) { getText(buffer); }

    float getNumericValue() const { return mValue; }
    float getStepVelocity() const { return mStepVelocity; }
    std::int32_t getPressState() const { return mPressState; }

protected:
    enum PressState : std::int32_t
    {
        PressIdle = 0,
        PressValueDrag = 1,
        PressUpArrow = 2,
        PressDownArrow = 3,
    };

    /// The fields both numeric edits register ahead of the text edit's.
    static void registerNumericFields();

    /// Writes the value through the format into the text; the cursor to the end.
    void updateTextFromValue();
    /// Steps by the held arrow or the drag's velocity; called each frame.
    void stepAtRenderTime();
    void stepBy(float direction);
    float clamped(float value) const;
    float parsedText();

    Point2F mRange{0.0f, 1.0f};
    float mIncrement = 1.0f;
    float mValue = 0.0f;
    float mStepAccum = 0.0f;
    float mStepVelocity = 0.0f;
    InternedString mFormat;
    std::uint32_t mPressTime = 0;
    bool mFocusOnMouseWheel = false;
    std::int32_t mPressState = PressIdle;
    // The bitmap variant leaves Return to the text edit, selects nothing on
    // release and reports an unfocused wheel unhandled.
    bool mDrawnArrows = true;

private:
    bool wheel(const GuiInputEvent& event, float direction, bool up);
    void renderArrows(const RectI& rect);

    static bool setFormatField(void* object, const char* index, const char* data);
};
