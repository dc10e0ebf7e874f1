// The fading bitmaps: GuiFadeinBitmapCtrl runs one splash cycle per wake (a
// coloured overlay fades out, the image waits, the overlay fades back in);
// GuiIdleCamFadeBitmapCtrl fades its image itself when a script asks.
//
// Contract: main thread only. Time is the platform's 32-bit millisecond
// tick count (Platform::getRealMilliseconds); differences wrap, so a cycle
// that spans the counter's wrap still sees the right elapsed time. Fade
// times compare as unsigned, so a negative one lasts very long. Alphas are
// kept within 0..255 whatever the easing curve gives.
#pragma once

#include <cstdint>

#include "gui/controls/guiBitmapCtrl.h"
#include "math/mEase.h"

class GuiFadeinBitmapCtrl : public GuiBitmapCtrl
{
    using Parent = GuiBitmapCtrl;

public:
    static ConcreteClassRep<GuiFadeinBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Restarts the cycle at the next render; done stays as it was.
    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void beforeRender() override { invalidate(); }
    void onMouseDown(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    virtual void click();
    virtual void onDone();

    /// The overlay alpha for a time since the cycle started.
    std::uint8_t overlayAlpha(std::uint32_t elapsed) const;
    bool isDone() const { return mDone; }

    ColorF mFadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t mFadeInTime = 1000;
    std::int32_t mWaitTime = 2000;
    std::int32_t mFadeOutTime = 1000;
    EaseF mFadeInEase;
    EaseF mFadeOutEase;
    bool mDone = false;

private:
    std::uint32_t mStartTime = 0;
    bool mStarted = false;
};

class GuiIdleCamFadeBitmapCtrl : public GuiBitmapCtrl
{
    using Parent = GuiBitmapCtrl;

public:
    static ConcreteClassRep<GuiIdleCamFadeBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Restarts the clock of the current fade.
    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void beforeRender() override { invalidate(); }
    void onMouseDown(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    void fadeIn();
    void fadeOut();
    /// The image alpha for a time since the fade started; sets done at its end.
    std::uint8_t fadeAlpha(std::uint32_t elapsed);
    bool isDone() const { return mDone; }

    std::int32_t mFadeInTime = 1000;
    std::int32_t mFadeOutTime = 1000;
    bool mDone = false;

private:
    void click();

    std::uint32_t mStartTime = 0;
    bool mFadingIn = false;
    bool mFadingOut = false;
};
