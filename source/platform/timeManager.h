// The time manager's journaled time signal: once per process tick it carries
// the elapsed milliseconds, so a recorded run replays its frame timing
// without the clock. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/journal/journaledSignal.h"

using TimeManagerEvent = JournaledSignal<void(std::int32_t elapsedMs)>;

class TimeManager
{
public:
    /// Registered with the journal while the time manager exists.
    TimeManagerEvent timeEvent;

    /// Raises the time signal; a negative elapsed time (a clock that went
    /// back) is passed as INT_MAX.
    void raiseTimeEvent(std::int32_t elapsedMs);
};
