// GuiSeparatorCtrl: a thin etched line across the middle of its rectangle,
// horizontal or vertical, dividing groups of controls. A horizontal one can
// carry a caption with the line on both sides of it. No input, no methods.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "gui/core/guiControl.h"

class GuiSeparatorCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiSeparatorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    enum separatorTypeOptions : std::int32_t
    {
        separatorTypeVertical = 0,
        separatorTypeHorizontal = 1,
    };

    GuiSeparatorCtrl();

    void onRender(const Point2I& offset, const RectI& updateRect) override;

private:
    bool mInvisible = false;
    String mText;
    std::int32_t mTextLeftMargin = 0;
    std::int32_t mMargin = 2;
    separatorTypeOptions mSeparatorType = separatorTypeVertical;
};
