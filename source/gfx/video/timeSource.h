// A millisecond clock that can be started, paused, moved and reset: the
// playback clock of videos, the pacing clock of captures and the play
// clock of null sound voices.
//
// Contract: the position is 0 until started, frozen while paused, and moves
// with the timer otherwise. Main thread only.
#pragma once

#include <cstdint>

#include "core/stream/ioInterfaces.h"
#include "platform/platformTime.h"

/// The system tick count in milliseconds.
struct RealMSTimer
{
    static std::uint32_t getTick() { return Platform::getRealMilliseconds(); }
};

/// The simulation's virtual clock in milliseconds: it moves only as the
/// main loop's time step advances it.
struct VirtualMSTimer
{
    static std::uint32_t getTick() { return Platform::getVirtualMilliseconds(); }
};

template <class Timer, class Tick = std::uint32_t>
class GenericTimeSource : public IPositionable<Tick>, public IProcess, public IResettable
{
public:
    static constexpr Tick Unset = Tick(~Tick(0));

    bool isStarted() const { return mStartTime != Unset; }
    bool isPaused() const { return mPauseTime != Unset; }

    void start() override
    {
        const Tick now = Timer::getTick();
        if (!isStarted())
            mStartTime = now;
        else if (isPaused())
            mStartTime += now - mPauseTime;
        mPauseTime = Unset;
    }
    void stop() override { reset(); }
    void pause() override
    {
        if (!isPaused())
            mPauseTime = Timer::getTick();
    }
    void reset() override
    {
        mStartTime = Unset;
        mPauseTime = Unset;
    }

    Tick getPosition() override
    {
        if (!isStarted())
            return 0;
        if (isPaused())
            return mPauseTime - mStartTime;
        return Timer::getTick() - mStartTime;
    }

    /// On a source that was never started this starts it paused at the
    /// position, so a later start() plays on from there.
    void setPosition(Tick position) override
    {
        const Tick now = Timer::getTick();
        if (!isStarted())
        {
            mStartTime = now - position;
            mPauseTime = now;
            return;
        }
        // A paused clock stays paused, now at the new position.
        mStartTime = (isPaused() ? mPauseTime : now) - position;
    }

private:
    Tick mStartTime = Unset;
    Tick mPauseTime = Unset;
};
