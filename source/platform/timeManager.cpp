// The time manager's journaled time signal.
#include "platform/timeManager.h"

#include <climits>

void TimeManager::raiseTimeEvent(std::int32_t elapsedMs)
{
    timeEvent.trigger(elapsedMs < 0 ? INT_MAX : elapsedMs);
}
