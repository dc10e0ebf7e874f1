/*
 * Holds script statements with a delay and evaluates them once that much wall-clock time has
 * passed. scheduleRealTime hands a statement to addEvent, which stamps it from mClock; checkEvents
 * later compares that stamp with one new reading of the same clock. Events that are still waiting
 * are packed to the front of the list, and the due statements are copied out and run last. The
 * constructor publishes the object in gRealTimeEventsQuery, through which the console function
 * finds it.
 */
#include "qv/realTimeEventsQuery.h"

#include <chrono>
#include <utility>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptValue.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameSystemsOnFirstUse.h"

RealTimeEventsQuery* gRealTimeEventsQuery = nullptr;

namespace
{
const std::chrono::steady_clock::time_point gRealTimeEventsStart = std::chrono::steady_clock::now();

std::uint32_t millisecondsSinceStart()
{
    const auto elapsed = std::chrono::steady_clock::now() - gRealTimeEventsStart;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
} // namespace

RealTimeEventsQuery::RealTimeEventsQuery() : mClock(&millisecondsSinceStart)
{
    gRealTimeEventsQuery = this;
}

RealTimeEventsQuery::~RealTimeEventsQuery()
{
    // A query constructed later may have taken the pointer over; that one must stay published.
    if (gRealTimeEventsQuery == this)
        gRealTimeEventsQuery = nullptr;
}

void RealTimeEventsQuery::setClock(TickClock clock)
{
    // Keeps mClock callable: calling an empty std::function would throw.
    mClock = clock ? std::move(clock) : TickClock(&millisecondsSinceStart);
}

std::uint32_t RealTimeEventsQuery::addEvent(std::int32_t delayMs, const String& statement)
{
    RealTimeEvent event;
    event.statement = statement;
    event.delayMs = delayMs;
    event.createdTick = mClock();
    mEvents.push_back(event);
    return mEvents.size();
}

void RealTimeEventsQuery::checkEvents()
{
    if (mEvents.empty())
        return;
    const std::uint32_t now = mClock();
    Vector<String> due;

    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < mEvents.size(); ++i)
    {
        RealTimeEvent& event = mEvents[i];
        // A clock replaced through setClock can read lower than the stamp. The unsigned
        // subtraction below would then wrap to a huge elapsed time, so the event is dropped unrun.
        if (now < event.createdTick)
        {
            CIO::warning("%s - incorrect creation time", "RealTimeEventsQuery::checkEvents");
            continue;
        }
        // With a stamp of 1000 and a delay of 500, the event is kept at 1499 and due at 1500.
        if (now - event.createdTick < static_cast<std::uint32_t>(event.delayMs))
        {
            if (kept != i)
                mEvents[kept] = event;
            ++kept;
            continue;
        }
        if (!event.statement.isEmpty())
            due.push_back(event.statement);
    }
    while (mEvents.size() > kept)
        mEvents.pop_back();

    // A statement may schedule again; the list is already compact then and
    // the new event waits for the next check.
    for (const String& statement : due)
        Con::evaluateText(statement.c_str(), false, nullptr);
}

// Runs the statement once delayMs of wall-clock time have passed.
ConsoleFunction(scheduleRealTime, void, 3, 3, "")
{
    startGameSystemsOnFirstUse();
    if (gRealTimeEventsQuery)
        (void)gRealTimeEventsQuery->addEvent(static_cast<std::int32_t>(argv[1].getInt()),
                                             String(argv[2].getText()));
}
