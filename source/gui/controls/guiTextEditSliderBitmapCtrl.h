// GuiTextEditSliderBitmapCtrl: the numeric edit whose arrows are four images
// of the profile's bitmap array (up held, up, down held, down). Return is
// the text edit's, a release selects nothing and an unfocused wheel is left
// unhandled.
//
// Contract: main thread only. Without images it warns at every frame and
// draws no arrows; presses still use the rightmost 14 pixels.
#pragma once

#include <cstdint>

#include "gui/controls/guiTextEditSliderCtrl.h"

class GuiTextEditSliderBitmapCtrl : public GuiTextEditSliderCtrl
{
    using Parent = GuiTextEditSliderCtrl;

public:
    static ConcreteClassRep<GuiTextEditSliderBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiTextEditSliderBitmapCtrl();

    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

    std::int32_t getArrowImageCount() const { return mArrowImageCount; }

private:
    std::int32_t mArrowImageCount = 0;
    // Stored for GUI files that name one; the arrows come from the profile.
    InternedString mBitmapName;
};
