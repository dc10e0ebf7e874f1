// Interval timer over the monotonic clock.
#include "platform/platformTimer.h"

#include <cmath>
#include <ctime>

#include "platform/platformTime.h"

namespace
{
class MonotonicClock final : public TimerClock
{
public:
    bool queryFrequency(std::int64_t& frequency) const override
    {
        timespec resolution{};
        if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
            return false;
        frequency = 1000000000LL;
        return true;
    }

    bool queryCounter(std::int64_t& counter) const override
    {
        timespec now{};
        if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
            return false;
        counter = std::int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
        return true;
    }

    std::uint32_t tickCount() const override { return Platform::getRealMilliseconds(); }
};

constexpr double kMaxElapsedMs = 4294967295.0;
} // namespace

const TimerClock& TimerClock::system()
{
    static const MonotonicClock clock;
    return clock;
}

std::unique_ptr<PlatformTimer> PlatformTimer::create()
{
    return std::make_unique<Win32Timer>();
}

Win32Timer::Win32Timer(const TimerClock& clock) : mClock(clock)
{
    mUsingPerfCounter =
        mClock.queryFrequency(mFrequency) && mFrequency > 0 && mClock.queryCounter(mCounterStart);
    if (mUsingPerfCounter)
        mCounterCurrent = mCounterStart;
    else
        mStartTick = mCurrentTick = mClock.tickCount(); // a reset before any reading keeps the start
}

std::uint32_t Win32Timer::getElapsedMs()
{
    if (!mUsingPerfCounter)
    {
        mCurrentTick = mClock.tickCount();
        // Unsigned arithmetic keeps the difference true across a wrap of the tick count.
        return mCurrentTick - mStartTick;
    }

    // A failed read keeps the previous reading, so the interval only stalls.
    mClock.queryCounter(mCounterCurrent);
    const double elapsed =
        double(mCounterCurrent - mCounterStart) * 1000.0 / double(mFrequency) + mRemainderStart;
    // Rounded down in double precision: a float would round long intervals up
    // by as much as 128 ms and report time that has not passed yet.
    std::uint32_t result = 0;
    if (elapsed > kMaxElapsedMs)
        result = 0xFFFFFFFFu;
    else if (elapsed > 0.0)
        result = std::uint32_t(std::floor(elapsed));
    mRemainderCurrent = elapsed - double(result);
    return result;
}

void Win32Timer::reset()
{
    mStartTick = mCurrentTick;
    mCounterStart = mCounterCurrent;
    mRemainderStart = mRemainderCurrent;
}
