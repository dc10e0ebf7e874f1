// The progress bars: a value from 0 to 1 shown as a bar growing from the
// left edge, filled in the profile's colour (GuiProgressCtrl) or built from
// the profile's bitmap pieces (GuiProgressBitmapCtrl), with the text
// control's text over it.
//
// Contract: main thread only. The value is always within 0..1; bad numbers
// clamp, and a text that is no number counts 0. A bound variable drives the
// value at each render.
#pragma once

#include <cstdint>

#include "gui/controls/guiTextCtrl.h"

/// The value both bars keep, and its texts.
class GuiProgressValue
{
public:
    /// Parsed as a float, a null text 0, clamped to 0..1, no number 0.
    static float parse(const char* text);

    float get() const { return mValue; }
    void set(const char* text) { mValue = parse(text); }
    /// The value in "%g" form.
    const char* text();
    /// Takes the value of a bound variable (a field path or a global; a
    /// missing one counts ""); true when it changed.
    bool syncFromVariable(const InternedString& variable);
    /// Pixels of width that the value fills, truncated toward zero.
    std::int32_t filledWidth(std::int32_t width) const;

private:
    float mValue = 0.0f;
    char mText[64] = {};
};

class GuiProgressCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<GuiProgressCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Takes the bound variable's value; no child layout and no text update.
    void beforeRender() override;
    const char* getValue() override { return mProgress.text(); }
    /// Stores the value; the text stays as it is.
    void setValue(const char* value) override;

    float getProgress() const { return mProgress.get(); }

private:
    GuiProgressValue mProgress;
};

class GuiProgressBitmapCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<GuiProgressBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Takes the number of the profile's bitmap pieces anew.
    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void beforeRender() override;
    const char* getValue() override { return mProgress.text(); }
    void setValue(const char* value) override;

    /// Stores the name; an awake control sleeps and wakes to take the
    /// profile's pieces again. Drawing always uses the profile's bitmap.
    void setBitmap(const char* name);
    float getProgress() const { return mProgress.get(); }
    std::int32_t getPieceCount() const { return mPieceCount; }

private:
    static bool setBitmapField(void* object, const char* index, const char* data);

    GuiProgressValue mProgress;
    InternedString mBitmapName;
    std::int32_t mPieceCount = 0;
    std::int32_t mCapSize = 0;
};
