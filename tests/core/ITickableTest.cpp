/*
 * Drives ITickable::advanceAll with chosen frame lengths and compares the exact sequence of calls
 * that reaches the registered objects. Recorder objects append text to a shared log, so one
 * comparison covers call order, number of ticks and arguments together. Within a frame the ticks
 * come first, then interpolation, then time. The clock is static, so the fixture resets it before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/iTickable.h"

namespace
{
/// Records its calls as "name:tick", "name:interp:<32ths>", "name:time:<ms>".
class Recorder : public ITickable
{
public:
    // Keeps a reference to the log, which must outlive the recorder; the fixture's log does, as
    // recorders are local to the tests.
    Recorder(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}

    void interpolateTick(float delta) override
    {
        // Adding 0.5 rounds to the nearest whole number, so a float just below 22 is not cut to
        // 21. A delta of 0.6875 is logged as 22.
        mLog.push_back(mName + ":interp:" + std::to_string(static_cast<int>(delta * 32.0f + 0.5f)));
    }
    void processTick() override
    {
        mLog.push_back(mName + ":tick");
        // Must stay the last step: the callback may delete this recorder, after which no member
        // can be touched.
        if (onTick)
            onTick();
    }
    void advanceTime(float timeDelta) override
    {
        mLog.push_back(mName + ":time:" + std::to_string(static_cast<int>(timeDelta * 1000.0f + 0.5f)));
    }

    std::function<void()> onTick;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class ITickableTest : public ::testing::Test
{
protected:
    void SetUp() override { ITickable::resetTime(); }
    void TearDown() override { ITickable::resetTime(); }
    std::vector<std::string> log;
};
} // namespace

TEST_F(ITickableTest, TenMillisecondFramesFromZero)
{
    Recorder a("a", log);
    struct Frame
    {
        bool ticked;
        std::vector<std::string> calls;
    };
    // Ticks are 32 ms apart, and the fraction is the time left until the last tick's mark. At 10
    // ms the tick for 32 has run, leaving 22; at 20 and 30 ms 12 and 2 remain; 40 ms passes 32, so
    // a tick runs up to 64 and leaves 24.
    const Frame frames[] = {
        {true, {"a:tick", "a:interp:22", "a:time:10"}},
        {false, {"a:interp:12", "a:time:10"}},
        {false, {"a:interp:2", "a:time:10"}},
        {true, {"a:tick", "a:interp:24", "a:time:10"}},
    };
    for (const Frame& frame : frames)
    {
        log.clear();
        EXPECT_EQ(ITickable::advanceAll(10), frame.ticked);
        EXPECT_EQ(log, frame.calls);
    }
    EXPECT_EQ(ITickable::getLastTime(), 40u);
    EXPECT_EQ(ITickable::getLastTick(), 64u);
    EXPECT_EQ(ITickable::getLastDelta(), 24u);
}

TEST_F(ITickableTest, HundredMillisecondsFromABoundaryRunsFourTicks)
{
    Recorder a("a", log);
    EXPECT_TRUE(ITickable::advanceAll(100));
    // From 0, ticks run until their mark reaches 100: 32, 64, 96 and 128. That leaves 128 - 100 =
    // 28, while interpolation and time are each called once for the whole frame.
    EXPECT_EQ(
        log, (std::vector<std::string>{"a:tick", "a:tick", "a:tick", "a:tick", "a:interp:28", "a:time:100"}));
    EXPECT_EQ(ITickable::getLastTick(), 128u);
}

TEST_F(ITickableTest, ZeroFrameKeepsThePreviousFraction)
{
    Recorder a("a", log);
    ITickable::advanceAll(10);
    log.clear();
    EXPECT_FALSE(ITickable::advanceAll(0));
    // No time passes, so the 22 left by the 10 ms frame is reported again, and advanceTime is
    // still called with 0.
    EXPECT_EQ(log, (std::vector<std::string>{"a:interp:22", "a:time:0"}));
}

TEST_F(ITickableTest, ObjectsWithTicksOffStillGetTime)
{
    Recorder a("a", log);
    Recorder b("b", log);
    // Turning ticks off also stops interpolation: b gets neither call, only its time.
    b.setProcessTicks(false);
    EXPECT_TRUE(a.isProcessingTicks());
    EXPECT_FALSE(b.isProcessingTicks());
    ITickable::advanceAll(32);
    EXPECT_EQ(log, (std::vector<std::string>{"a:tick", "a:interp:0", "a:time:32", "b:time:32"}));
}

TEST_F(ITickableTest, SelfDeletionDuringATickSkipsNobody)
{
    auto a = std::make_unique<Recorder>("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    Recorder c("c", log);
    // Frees b from within its own processTick. 64 ms makes two passes: c must still be reached in
    // the first, and b must be absent from the second.
    b->onTick = [&b] { b.reset(); };
    ITickable::advanceAll(64);
    EXPECT_EQ(log, (std::vector<std::string>{"a:tick", "b:tick", "c:tick", "a:tick", "c:tick", "a:interp:0",
                                             "c:interp:0", "a:time:64", "c:time:64"}));
}

TEST_F(ITickableTest, ObjectMadeDuringAPassIsReachedInThatPass)
{
    Recorder a("a", log);
    std::unique_ptr<Recorder> late;
    a.onTick = [&]
    {
        // The guard creates one object only, during a's first tick. It then joins the running tick
        // pass and the two calls that follow.
        if (!late)
            late = std::make_unique<Recorder>("late", log);
    };
    ITickable::advanceAll(32);
    EXPECT_EQ(log, (std::vector<std::string>{"a:tick", "late:tick", "a:interp:0", "late:interp:0",
                                             "a:time:32", "late:time:32"}));
}
