// GuiConsoleTextCtrl: shows the value of a script expression, evaluated
// every frame, one row per line of the value, and sizes itself to fit.
// Part of the console: it runs its expression as script, so no game screen
// routes outside text into it.
//
// Contract: main thread only. An expression that fails shows the value the
// shared result variable held before; one too long to evaluate whole is
// refused with an error line, never run cut.
#pragma once

#include <cstdint>

#include "core/resource.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gui/core/guiControl.h"

class GFont;

class GuiConsoleTextCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiConsoleTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The longest statement the expression may make.
    static constexpr std::size_t MaxStatementBytes = 4095;

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void beforeRender() override;
    /// The expression, not its value.
    const char* getValue() override;
    void setValue(const char* value) override;
    virtual void setText(const char* text);

    const String& getResult() const { return mResult; }
    std::uint32_t getLineCount() const { return mLineStarts.size(); }

private:
    void calcResize();

    String mExpression;
    String mResult;
    Resource<GFont> mFont;
    Vector<std::uint32_t> mLineStarts;
    Vector<std::uint32_t> mLineLengths;
};
