// Main-loop start-up and shutdown of the platform services.
#include "app/mainLoop.h"

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/engineAPI.h"
#include "platform/platformProcess.h"
#include "platform/threads/threadPool.h"
#include "platform/timeManager.h"

namespace
{
struct MainLoopState
{
    std::unique_ptr<ThreadPool> globalPool;
    std::unique_ptr<TimeManager> timeManager;
    std::int32_t backgroundSleepTime = 25;
    std::int32_t processInterval = 1;
    bool restartRequested = false;
};

MainLoopState& state()
{
    static MainLoopState instance;
    return instance;
}

std::uint32_t limited(std::int32_t ms)
{
    return static_cast<std::uint32_t>(std::clamp(ms, 1, 200));
}
} // namespace

namespace MainLoop
{
void init()
{
    MainLoopState& loop = state();
    Con::addVariable(
        "$_forceAllMainThread", TypeBool, &ThreadPool::sForceAllMainThread,
        "Force all work items to execute on main thread. turns this into a single-threaded system. "
        "Primarily useful to find whether malfunctions are caused by parallel execution or not.\n"
        "@ingroup Platform");
    Con::addVariable(
        "$platform::backgroundSleepTime", TypeS32, &loop.backgroundSleepTime,
        "Controls processor time usage when the game window is out of focus.\n@ingroup Platform\n");
    Con::addVariable("$platform::timeManagerProcessInterval", TypeS32, &loop.processInterval,
                     "Controls processor time usage when the game window is in focus.\n@ingroup Platform\n");

    loop.globalPool = std::make_unique<ThreadPool>("GLOBAL", 0);
    ThreadPool::setGlobal(loop.globalPool.get());
    loop.timeManager = std::make_unique<TimeManager>();
}

void shutdown()
{
    MainLoopState& loop = state();
    loop.timeManager.reset();
    ThreadPool::setGlobal(nullptr);
    if (loop.globalPool)
        loop.globalPool->shutdown();
    loop.globalPool.reset();
    Con::removeVariable("$platform::timeManagerProcessInterval");
    Con::removeVariable("$platform::backgroundSleepTime");
    Con::removeVariable("$_forceAllMainThread");
    ThreadPool::sForceAllMainThread = false;
}

TimeManager* getTimeManager()
{
    return state().timeManager.get();
}

void applyTimeSettings(TimeManager& timeManager, bool isBackground)
{
    const MainLoopState& loop = state();
    timeManager.setBackgroundSleep(limited(loop.backgroundSleepTime));
    timeManager.setProcessInterval(limited(loop.processInterval));
    timeManager.setBackground(isBackground);
}

bool isRestartRequested()
{
    return state().restartRequested;
}

void setRestartRequested(bool requested)
{
    state().restartRequested = requested;
}
} // namespace MainLoop

ConsoleFunction(restartInstance, void, 1, 1, "")
{
    MainLoop::setRestartRequested(true);
    Platform::requestQuit();
}
