// High-resolution interval timer whose read-and-reset cycles lose no time.
#pragma once

#include <cstdint>
#include <memory>

/// Measures whole milliseconds since a start point. A timer belongs to one user.
class PlatformTimer
{
public:
    virtual ~PlatformTimer() = default;
    /// Whole milliseconds since the start point; 0xFFFFFFFF when that does not fit.
    virtual std::uint32_t getElapsedMs() = 0;
    /// Moves the start point to the last getElapsedMs reading, carrying the
    /// fraction of a millisecond that reading dropped into the next interval.
    virtual void reset() = 0;

    /// A new timer started now.
    static std::unique_ptr<PlatformTimer> create();
};

/// The clock a Win32Timer reads. The system one serves the engine; tests give
/// their own to drive time by hand.
class TimerClock
{
public:
    virtual ~TimerClock() = default;
    /// Counter ticks per second; false when there is no high-resolution counter.
    virtual bool queryFrequency(std::int64_t& frequency) const = 0;
    /// The current high-resolution counter; false when it cannot be read.
    virtual bool queryCounter(std::int64_t& counter) const = 0;
    /// Milliseconds since boot, wrapping at 32 bits.
    virtual std::uint32_t tickCount() const = 0;

    static const TimerClock& system();
};

/// The timer implementation: a high-resolution counter when the clock has one,
/// else the millisecond tick count.
class Win32Timer final : public PlatformTimer
{
public:
    /// The clock must outlive the timer.
    explicit Win32Timer(const TimerClock& clock = TimerClock::system());

    std::uint32_t getElapsedMs() override;
    void reset() override;

private:
    const TimerClock& mClock;
    std::uint32_t mStartTick = 0;
    std::uint32_t mCurrentTick = 0;
    std::int64_t mCounterStart = 0;
    std::int64_t mCounterCurrent = 0;
    std::int64_t mFrequency = 0;
    double mRemainderStart = 0.0;
    double mRemainderCurrent = 0.0;
    bool mUsingPerfCounter = false;
};
