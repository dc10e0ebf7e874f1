// The frame pacer, precision timers, the adapter profile and freeMemoryDump.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/process.h"
#include "platform/platformProcess.h"
#include "platform/platformTime.h"
#include "platform/platformVideoInfo.h"
#include "platform/timeManager.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
struct Ticks
{
    std::vector<std::int32_t> elapsed;
    std::vector<std::chrono::steady_clock::time_point> at;
    void onTime(std::int32_t ms)
    {
        elapsed.push_back(ms);
        at.push_back(std::chrono::steady_clock::now());
    }
};

// A source that answers from a table; an absent entry is a failed query.
class TableVideoInfo final : public PlatformVideoInfo
{
public:
    bool initialize() override { return mInitializes; }
    bool queryProperty(std::uint32_t property, std::uint32_t adapter, String* value) override
    {
        auto found = mAnswers.find({property, adapter});
        if (found == mAnswers.end())
            return false;
        *value = String(found->second.c_str());
        return true;
    }

    bool mInitializes = true;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> mAnswers;
};
} // namespace

TEST(TimeManager, TicksComeAtLeastTheIntervalApart)
{
    TimeManager timeManager;
    EXPECT_EQ(timeManager.getProcessInterval(), 5u);
    EXPECT_EQ(timeManager.getBackgroundSleep(), 10u);
    Ticks ticks;
    timeManager.timeEvent.subscribe(TimeManagerEvent::DelegateSig::fromMethod<&Ticks::onTime>(&ticks));
    timeManager.setProcessInterval(200);
    timeManager.tick(); // the first interval started with the timer
    timeManager.tick();
    ASSERT_EQ(ticks.elapsed.size(), 2u);
    // Measured between the two ticks themselves: the time the first tick
    // takes to return (long on a loaded machine) is part of the interval.
    // Each stamp is taken in the callback, after the manager read its
    // clock, so a first stamp taken late on a loaded machine shortens the
    // gap by that delay: the manager's own count, checked next, is exact.
    const auto took = ticks.at[1] - ticks.at[0];
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 190);
    EXPECT_GE(ticks.elapsed[1], 200);

    // Out of focus the background sleep paces instead.
    timeManager.setBackgroundSleep(20);
    timeManager.setBackground(true);
    timeManager.tick();
    EXPECT_GE(ticks.elapsed[2], 20);
    EXPECT_LT(ticks.elapsed[2], 200);
}

TEST(TimeManager, RunsInTheProcessFrame)
{
    Ticks ticks;
    {
        TimeManager timeManager;
        timeManager.setProcessInterval(1);
        timeManager.timeEvent.subscribe(TimeManagerEvent::DelegateSig::fromMethod<&Ticks::onTime>(&ticks));
        Process::processEvents();
        EXPECT_EQ(ticks.elapsed.size(), 1u);
    }
    Process::processEvents(); // gone with the time manager
    EXPECT_EQ(ticks.elapsed.size(), 1u);
}

TEST(PrecisionTimers, IdsAndStopping)
{
    const std::int32_t first = Platform::startPrecisionTimer();
    const std::int32_t second = Platform::startPrecisionTimer();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Platform::stopPrecisionTimer(-5), -1);
    Platform::sleep(5);
    EXPECT_GE(Platform::stopPrecisionTimer(first), 4);
    EXPECT_EQ(Platform::stopPrecisionTimer(first), -1);
    EXPECT_GE(Platform::stopPrecisionTimer(second), 0);
}

TEST(PlatformVideoInfo, ProfilesTheAdapters)
{
    TableVideoInfo source;
    source.mAnswers = {{{7, 0}, "2"},     {{0, 0}, "1"},           {{1, 0}, "First card"},
                       {{2, 0}, "card0"}, {{3, 0}, "chip"},        {{4, 0}, "1.0"},
                       {{5, 0}, "512"},   {{1, 1}, "Second card"}, {{5, 1}, "256"}};
    ASSERT_TRUE(source.profileAdapters());
    ASSERT_EQ(source.getAdapters().size(), 2u);
    const auto& first = source.getAdapters()[0];
    EXPECT_EQ(first.maxNumberControlled, 1);
    EXPECT_STREQ(first.description.c_str(), "First card");
    EXPECT_STREQ(first.name.c_str(), "card0");
    EXPECT_STREQ(first.chipSet.c_str(), "chip");
    EXPECT_STREQ(first.driverVersion.c_str(), "1.0");
    EXPECT_EQ(first.vramMB, 512);
    EXPECT_EQ(source.getAdapters()[1].vramMB, 256);

    // No adapter count: one adapter.
    TableVideoInfo uncounted;
    uncounted.mAnswers = {{{1, 0}, "Only card"}};
    ASSERT_TRUE(uncounted.profileAdapters());
    ASSERT_EQ(uncounted.getAdapters().size(), 1u);
    EXPECT_STREQ(uncounted.getAdapters()[0].description.c_str(), "Only card");

    TableVideoInfo broken;
    broken.mInitializes = false;
    EXPECT_FALSE(broken.profileAdapters());
}

TEST(ProcessServices, RegistrationRecords)
{
    test::expectRegistrations({
        {"restartInstance", 1, 1, ""},
        {"startPrecisionTimer", 1, 1,
         "startPrecisionTimer() - Create and start a high resolution platform timer. Returns the timer id."},
    });
}

TEST(ProcessServices, FreeMemoryDumpPrintsOnlyTheTotal)
{
    test::LogCapture log;
    test::callVoid("freeMemoryDump", {});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Total free blocks: 0  Max Depth: 0  Min Depth: 1000  Average Depth: 0");
}
