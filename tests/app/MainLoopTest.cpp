// The main loop's platform start-up: the GLOBAL pool, the single-thread
// switch, frame pacing from the script settings and the restart request.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/mainLoop.h"
#include "console/runtime/consoleVariables.h"
#include "core/process.h"
#include "platform/platformInstance.h"
#include "platform/threads/threadPool.h"
#include "platform/timeManager.h"
#include "support/consoleFunctionCall.h"

namespace
{
// Records the milliseconds passed with each time event, one entry per event.
struct Ticks
{
    std::vector<std::int32_t> elapsed;
    void onTime(std::int32_t ms) { elapsed.push_back(ms); }
};

// Counts its runs in a plain int. That suffices because the test forces the work onto the calling
// thread, so no other thread touches the count.
struct CountingItem : ThreadPool::WorkItem
{
    void execute() override { ++runs; }
    int runs = 0;
};

// The start-up binds script globals, so the script engine runs around it.
class MainLoopStartUp : public ::testing::Test
{
protected:
    void SetUp() override { test::startScriptEngine(); }
    void TearDown() override { test::stopScriptEngine(); }
};
} // namespace

TEST_F(MainLoopStartUp, StartUpCreatesAndShutdownRemovesThePlatformServices)
{
    EXPECT_EQ(ThreadPool::getGlobal(), nullptr);
    MainLoop::init();
    ASSERT_NE(ThreadPool::getGlobal(), nullptr);
    EXPECT_STREQ(ThreadPool::getGlobal()->getName().c_str(), "GLOBAL");
    ASSERT_NE(MainLoop::getTimeManager(), nullptr);

    // init ties this script variable to the static switch, so setting it from script changes the
    // pool at once.
    Con::setVariableBool("$_forceAllMainThread", true);
    EXPECT_TRUE(ThreadPool::sForceAllMainThread);
    // The reference keeps the item alive after the pool is done with it, so its count can still be
    // read. With the switch on, queueWorkItem runs the item before it returns: one run, nothing
    // pending.
    ThreadPool::WorkItemRef item(new CountingItem);
    ThreadPool::getGlobal()->queueWorkItem(item.ptr());
    EXPECT_EQ(static_cast<CountingItem*>(item.ptr())->runs, 1);
    EXPECT_EQ(ThreadPool::getGlobal()->getNumPendingItems(), 0u);

    MainLoop::shutdown();
    EXPECT_EQ(ThreadPool::getGlobal(), nullptr);
    EXPECT_EQ(MainLoop::getTimeManager(), nullptr);
    EXPECT_FALSE(ThreadPool::sForceAllMainThread);
}

// Both settings are brought into range when applied: an interval of 500 becomes 200, and a
// background sleep of 0 becomes 1.
TEST_F(MainLoopStartUp, TheProcessIntervalIsLimitedTo200)
{
    MainLoop::init();
    TimeManager& timeManager = *MainLoop::getTimeManager();
    Con::setVariableInt("$platform::timeManagerProcessInterval", 500);
    Con::setVariableInt("$platform::backgroundSleepTime", 0);
    MainLoop::applyTimeSettings(timeManager, false);
    EXPECT_EQ(timeManager.getProcessInterval(), 200u);
    EXPECT_EQ(timeManager.getBackgroundSleep(), 1u);

    Ticks ticks;
    timeManager.timeEvent.subscribe(TimeManagerEvent::DelegateSig::fromMethod<&Ticks::onTime>(&ticks));
    timeManager.tick();
    timeManager.tick();
    ASSERT_EQ(ticks.elapsed.size(), 2u);
    // The second tick comes a full interval after the first, so at least 200 ms must have passed.
    // The first value is not checked, as no earlier tick sets its length.
    EXPECT_GE(ticks.elapsed[1], 200);
    // The event holds a pointer to the local ticks. An equal delegate, built from the same method
    // and object, finds the subscription and ends it.
    timeManager.timeEvent.removeDelegate(TimeManagerEvent::DelegateSig::fromMethod<&Ticks::onTime>(&ticks));
    MainLoop::shutdown();
}

TEST(MainLoopRestart, RestartInstanceAsksForARestartAndQuits)
{
    // The request is a process-wide flag, so it is cleared before the call, to show that the call
    // sets it, and again afterwards for later tests.
    Platform::setRestartRequested(false);
    test::callVoid("restartInstance", {});
    EXPECT_TRUE(Platform::isRestartRequested());
    EXPECT_FALSE(Process::processEvents()); // the quit request ends the loop
    Platform::setRestartRequested(false);
}
