// ColorFade: the scene's ambient colour, which moves toward a new target
// along an easing curve over a fixed time instead of jumping when the camera
// enters another zone or the sun's ambient changes. Its clock runs on the
// simulation's time.
//
// Contract: main thread only. Readers call update before using the colour.
#pragma once

#include <cstdint>

#include "console/sim/simEvents.h"
#include "gfx/video/timeSource.h"
#include "math/mColor.h"
#include "math/mEase.h"

/// The simulation's current time in milliseconds.
struct SimMSTimer
{
    static std::uint32_t getTick() { return Sim::getCurrentTime(); }
};

class ColorFade
{
public:
    static constexpr std::uint32_t kDefaultDuration = 2000;

    /// Starts the clock at the simulation's current time.
    ColorFade();

    /// Advances a running fade; answers the colour now in effect.
    const ColorF& update();
    /// Starts a fade from the colour reached so far toward colour; a zero
    /// duration switches at once, an unchanged target does nothing.
    void setTarget(const ColorF& colour);

    void setDuration(std::uint32_t milliseconds) { mDuration = milliseconds; }
    std::uint32_t getDuration() const { return mDuration; }
    void setCurve(const EaseF& curve) { mCurve = curve; }
    const EaseF& getCurve() const { return mCurve; }
    const ColorF& getTarget() const { return mTarget; }
    bool isFading() const { return mFading; }

private:
    ColorF mCurrent{0.1f, 0.1f, 0.1f, 1.0f};
    GenericTimeSource<SimMSTimer> mClock;
    std::uint32_t mDuration = kDefaultDuration;
    EaseF mCurve{0, 0, -1.0f, -1.0f};
    std::uint32_t mStartTime = 0;
    // Kept apart from the start time: a fade that begins while the clock
    // reads 0 runs like any other.
    bool mFading = false;
    ColorF mSource;
    ColorF mTarget{0.1f, 0.1f, 0.1f, 1.0f};
};
