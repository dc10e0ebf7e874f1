// The frame pacer: once per process tick it sleeps until the process
// interval (or, out of focus, the background sleep) has passed since the
// previous tick, then raises its journaled time signal with the elapsed
// milliseconds, so a recorded run replays its frame timing without the
// clock. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/util/journal/journaledSignal.h"
#include "platform/platformTimer.h"

using TimeManagerEvent = JournaledSignal<void(std::int32_t elapsedMs)>;

class TimeManager
{
public:
    /// Creates the timer and hooks the tick into the frame (after the socket layer).
    TimeManager();
    ~TimeManager();
    TimeManager(const TimeManager&) = delete;
    TimeManager& operator=(const TimeManager&) = delete;

    /// Registered with the journal while the time manager exists.
    TimeManagerEvent timeEvent;

    void setProcessInterval(std::uint32_t ms) { mProcessInterval = ms; }
    void setBackgroundSleep(std::uint32_t ms) { mBackgroundSleep = ms; }
    void setBackground(bool isBackground) { mIsBackground = isBackground; }
    std::uint32_t getProcessInterval() const { return mProcessInterval; }
    std::uint32_t getBackgroundSleep() const { return mBackgroundSleep; }

    /// Replaces the timer the pacer reads, so a test can make every frame
    /// last the same time; null keeps the current one.
    void setTimer(std::unique_ptr<PlatformTimer> timer)
    {
        if (timer)
            mTimer = std::move(timer);
    }

    /// One process tick: sleep out the rest of the interval, then raise the time event.
    void tick();

    /// Raises the time signal; a negative elapsed time (a clock that went
    /// back) is passed as INT_MAX.
    void raiseTimeEvent(std::int32_t elapsedMs);

private:
    std::unique_ptr<PlatformTimer> mTimer;
    std::uint32_t mProcessInterval = 5;
    std::uint32_t mBackgroundSleep = 10;
    bool mIsBackground = false;
};
