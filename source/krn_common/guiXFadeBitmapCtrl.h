// GuiXFadeBitmapCtrl: a bitmap that fades in from transparent, stays, and
// fades out, timed by the millisecond tick count; when the fade-out ends it
// hides itself and sets its "done" field. A click can end it early, "start"
// sets one-shot durations for the next run and can push the control onto
// the canvas, and scripts can build up a command to run later.
//
// Contract: main thread only. Tick differences wrap as unsigned 32-bit
// values, so a run keeps its phases across the tick counter's wrap.
#pragma once

#include <cstdint>

#include "gui/controls/guiBitmapCtrl.h"

class GuiXFadeBitmapCtrl : public GuiBitmapCtrl
{
    using Parent = GuiBitmapCtrl;

public:
    static ConcreteClassRep<GuiXFadeBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiXFadeBitmapCtrl();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Starts a run: the bitmap loads, the durations are taken, the clock starts.
    bool onWake() override;
    void beforeRender() override { invalidate(); }
    void onMouseDown(const GuiInputEvent& event) override;

    /// Starts a new run at once.
    void restart();
    /// One-shot durations for the next run (a fade by the first, the wait
    /// by the second) and, with popOnDone, the push onto the canvas.
    void start(bool hasFade, std::int32_t fade, bool hasWait, std::int32_t wait);
    /// The transparency 0..255 at tick now; hides the control once when the
    /// run has ended.
    std::int32_t transparencyAt(std::uint32_t now);
    void appendCommand(const char* text);
    bool isDone() const { return mDone; }

private:
    std::int32_t mFadeinTime = 1000;
    std::int32_t mWaitTime = 2000;
    std::int32_t mFadeoutTime = 1000;
    bool mDone = false;
    bool mSkipOnClick = false;
    bool mPopOnDone = false;

    std::uint32_t mStartTick = 0;
    std::uint32_t mCurFadein = 1000;
    std::uint32_t mCurWait = 2000;
    std::uint32_t mCurFadeout = 1000;
    std::int32_t mFadeinOverride = -1;
    std::int32_t mWaitOverride = -1;
    std::int32_t mFadeoutOverride = -1;
};
