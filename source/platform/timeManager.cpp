// The frame pacer.
#include "platform/timeManager.h"

#include <climits>

#include "core/process.h"
#include "platform/platformTime.h"

// Hooks tick() into the process signal and unhooks it on destruction; each tick sleeps out the
// remaining interval, restarts the timer and raises the time event.
TimeManager::TimeManager() : mTimer(PlatformTimer::create())
{
    Process::notifyProcess(Process::ProcessSignal::DelegateSig::fromMethod<&TimeManager::tick>(this), 0.75f);
}

TimeManager::~TimeManager()
{
    Process::processSignal().removeDelegate(
        Process::ProcessSignal::DelegateSig::fromMethod<&TimeManager::tick>(this));
}

void TimeManager::tick()
{
    const std::uint32_t elapsed = mTimer->getElapsedMs();
    const std::uint32_t target = mIsBackground ? mBackgroundSleep : mProcessInterval;
    // With a target of 5 ms and 2 elapsed, it sleeps 3.
    if (elapsed < target)
        Platform::sleep(target - elapsed);
    // Read again so that the reported time includes the sleep and its overrun.
    const std::uint32_t total = mTimer->getElapsedMs();
    mTimer->reset();
    raiseTimeEvent(static_cast<std::int32_t>(total));
}

void TimeManager::raiseTimeEvent(std::int32_t elapsedMs)
{
    timeEvent.trigger(elapsedMs < 0 ? INT_MAX : elapsedMs);
}
