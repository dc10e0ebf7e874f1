/*
 * Drives Win32Timer with a clock whose readings are set by hand, so elapsed milliseconds can be
 * checked exactly. The timer uses a counter with a frequency, or a 32-bit millisecond tick when
 * the counter is unavailable. Readings round down, and reset carries the dropped fraction forward.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/platformTimer.h"

namespace
{
// Both queries return hasCounter, so clearing it before the timer is built selects the tick. The
// timer sees fields changed after its construction, so the clock must outlive it.
class FakeClock final : public TimerClock
{
public:
    bool hasCounter = true;
    std::int64_t frequency = 1000;
    std::int64_t counter = 0;
    std::uint32_t tick = 0;

    bool queryFrequency(std::int64_t& out) const override
    {
        out = frequency;
        return hasCounter;
    }
    bool queryCounter(std::int64_t& out) const override
    {
        out = counter;
        return hasCounter;
    }
    std::uint32_t tickCount() const override { return tick; }
};
} // namespace

TEST(PlatformTimer, ReadAndResetEveryFrameLosesNoTime)
{
    // A frame of 50 counts at 3,000 per second is 16.67 ms, so every reading drops a fraction.
    FakeClock clock;
    clock.frequency = 3000;
    Win32Timer timer(clock);
    std::uint64_t total = 0;
    const int frames = 10000;
    for (int i = 0; i < frames; ++i)
    {
        clock.counter += 50;
        // The first three readings are 16, 17 and 17 ms, together the exact 50 ms of three frames.
        // Without the carried fraction each would be 16, and the total 160,000.
        total += timer.getElapsedMs();
        timer.reset();
    }
    // 500,000 counts at 3,000 per second is 166,666.67 ms.
    EXPECT_EQ(total, 166666u);
}

TEST(PlatformTimer, ElapsedCountsFromTheLastResetAndRoundsDown)
{
    FakeClock clock;
    clock.frequency = 4000;
    Win32Timer timer(clock);
    clock.counter = 6; // 1.5 ms
    EXPECT_EQ(timer.getElapsedMs(), 1u);
    clock.counter = 10; // 2.5 ms, still measured from the start
    EXPECT_EQ(timer.getElapsedMs(), 2u);
    timer.reset();      // restarts at 2 ms, carrying 0.5 ms
    clock.counter = 12; // 0.5 ms later
    // 12 counts are 3 ms from the start, less the 2 ms already taken by reset. Losing the carried
    // half would read 0.
    EXPECT_EQ(timer.getElapsedMs(), 1u);
}

TEST(PlatformTimer, ElapsedBeyond32BitsReadsAllOnes)
{
    FakeClock clock;
    clock.frequency = 1;
    Win32Timer timer(clock);
    clock.counter = 4294968; // 4,294,968,000 ms
    // Wrapping at 32 bits would give 704 here. The limit applies to each reading alone, so the
    // smaller counter below reads normally again.
    EXPECT_EQ(timer.getElapsedMs(), 0xFFFFFFFFu);
    clock.counter = 4294967; // 4,294,967,000 ms fits
    EXPECT_EQ(timer.getElapsedMs(), 4294967000u);
}

TEST(PlatformTimer, LongIntervalsAreNotRoundedUp)
{
    // 16,777,217.75 ms is not exactly representable as a float, which would round it up.
    FakeClock clock;
    clock.frequency = 4000;
    Win32Timer timer(clock);
    clock.counter = 67108871;
    EXPECT_EQ(timer.getElapsedMs(), 16777217u);
}

TEST(PlatformTimer, TickCountFallbackSurvivesAWrap)
{
    FakeClock clock;
    clock.hasCounter = false;
    clock.tick = 0xFFFFFFF0u;
    Win32Timer timer(clock);
    clock.tick = 0x10;
    // Unsigned subtraction crosses the wrap: 0x10 minus 0xFFFFFFF0 is 0x20, or 32 ms.
    EXPECT_EQ(timer.getElapsedMs(), 0x20u);
    timer.reset();
    clock.tick = 0x15;
    EXPECT_EQ(timer.getElapsedMs(), 5u);
}

TEST(PlatformTimer, ResetBeforeAnyReadingKeepsTheStart)
{
    FakeClock clock;
    clock.hasCounter = false;
    clock.tick = 1000;
    Win32Timer timer(clock);
    // With no reading taken yet, reset must still leave the start at 1000, so 1007 reads 7.
    timer.reset();
    clock.tick = 1007;
    EXPECT_EQ(timer.getElapsedMs(), 7u);
}

TEST(PlatformTimer, SystemTimerAdvances)
{
    const auto timer = PlatformTimer::create();
    ASSERT_TRUE(timer);
    const std::uint32_t first = timer->getElapsedMs();
    // Two readings may fall within the same millisecond, so equality is allowed.
    EXPECT_LE(first, timer->getElapsedMs());
}
