// Script statements that run after a delay in wall-clock milliseconds, so
// they keep their timing while the simulation is slowed, stopped or held back
// by the main loop. The main loop's time step checks them once per step.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/util/str.h"
#include "core/util/tVector.h"

struct RealTimeEvent
{
    String statement;
    std::int32_t delayMs = 0;
    std::uint32_t createdTick = 0;
};

class RealTimeEventsQuery
{
public:
    /// Milliseconds; tests inject their own.
    using TickClock = std::function<std::uint32_t()>;

    /// Becomes the one query (gRealTimeEventsQuery).
    RealTimeEventsQuery();
    /// Drops the pending events without running them.
    ~RealTimeEventsQuery();
    RealTimeEventsQuery(const RealTimeEventsQuery&) = delete;
    RealTimeEventsQuery& operator=(const RealTimeEventsQuery&) = delete;

    /// Appends the statement stamped with the current tick; the number of
    /// events now pending.
    std::uint32_t addEvent(std::int32_t delayMs, const String& statement);
    /// Runs the due statements in scheduling order, after all of them have
    /// left the list.
    void checkEvents();

    std::uint32_t getPendingCount() const { return mEvents.size(); }
    /// Null restores the default clock: milliseconds since program start,
    /// so the 32-bit wrap counts this run rather than the machine's uptime.
    void setClock(TickClock clock);

private:
    Vector<RealTimeEvent> mEvents;
    TickClock mClock;
};

/// The game singleton's query while it exists, else null.
extern RealTimeEventsQuery* gRealTimeEventsQuery;
