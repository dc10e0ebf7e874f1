/*
 * Checks the conversion between calendar parts and a single count of time units, mostly by passing
 * parts through set and reading them back with get. The unit is 1/100000 of a second, which is why
 * fractions run from 0 to 99'999. Other tests pin fixed points such as the Unix epoch, the carry
 * of oversized parts and the behaviour at the ends of the integer range.
 */
#include <gtest/gtest.h>

#include "core/util/timeClass.h"

namespace
{
struct Parts
{
    std::int32_t year, month, day, hour, minute, second, fraction;
};

Parts partsOf(Time t)
{
    Parts p{};
    t.get(&p.year, &p.month, &p.day, &p.hour, &p.minute, &p.second, &p.fraction);
    return p;
}
} // namespace

TEST(Time, FirstDayIsOneDayOfUnits)
{
    Time t;
    t.set(1, 1, 1, 0, 0, 0, 0);
    // Day 1 of year 1 counts as one full day, not zero: 86'400 seconds times 100'000 units. Unit 0
    // is therefore the day before it.
    EXPECT_EQ(t.getUnits(), 8'640'000'000);
    Parts p = partsOf(t);
    EXPECT_EQ(p.year, 1);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour + p.minute + p.second + p.fraction, 0);
}

TEST(Time, CalendarPartsRoundTrip)
{
    // The dates sit where day arithmetic tends to slip: the last day of leap years, 29 February,
    // and 1 March of 1900 and 100, century years without a leap day.
    const Parts cases[] = {
        {2021, 7, 31, 23, 59, 59, 0}, {2020, 12, 31, 0, 0, 0, 0},  {2020, 2, 29, 12, 30, 15, 99'999},
        {2019, 2, 28, 1, 2, 3, 4},    {2000, 12, 31, 23, 0, 0, 0}, {2000, 1, 1, 0, 0, 0, 1},
        {1900, 3, 1, 0, 0, 0, 0},     {1600, 12, 31, 5, 6, 7, 8},  {400, 12, 31, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 0},     {2038, 1, 19, 3, 14, 8, 0},  {9999, 12, 31, 23, 59, 59, 99'999},
        {4, 12, 31, 0, 0, 0, 0},      {100, 3, 1, 0, 0, 0, 0},
    };
    for (const Parts& c : cases)
    {
        Time t;
        t.set(c.year, c.month, c.day, c.hour, c.minute, c.second, c.fraction);
        Parts p = partsOf(t);
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(p.year, c.year);
        EXPECT_EQ(p.month, c.month);
        EXPECT_EQ(p.day, c.day);
        EXPECT_EQ(p.hour, c.hour);
        EXPECT_EQ(p.minute, c.minute);
        EXPECT_EQ(p.second, c.second);
        EXPECT_EQ(p.fraction, c.fraction);
    }
}

TEST(Time, EveryDayOfFourCenturiesRoundTripsAndIsConsecutive)
{
    Time previous;
    // Seeded with the day before the loop starts, so that 1600-01-01 is also checked for being
    // exactly one day later.
    previous.set(1599, 12, 31, 0, 0, 0, 0);
    for (std::int32_t year = 1600; year < 2001; ++year)
    {
        const std::int32_t monthDays[] = {
            31, Time::isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (std::int32_t month = 1; month <= 12; ++month)
        {
            for (std::int32_t day = 1; day <= monthDays[month - 1]; ++day)
            {
                Time t;
                t.set(year, month, day, 0, 0, 0, 0);
                // ASSERT ends the test at the first bad day. The loop visits 146'463 days, and one
                // slip would otherwise repeat for many of them.
                ASSERT_EQ(t.getUnits() - previous.getUnits(), Time::OneDay)
                    << year << "-" << month << "-" << day;
                Parts p = partsOf(t);
                ASSERT_EQ(p.year, year);
                ASSERT_EQ(p.month, month);
                ASSERT_EQ(p.day, day);
                previous = t;
            }
        }
    }
}

TEST(Time, LeapYearRule)
{
    const std::pair<std::int32_t, bool> cases[] = {{2020, true}, {2021, false}, {1900, false},
                                                   {2000, true}, {2400, true},  {2100, false}};
    for (auto [year, leap] : cases)
        EXPECT_EQ(Time::isLeapYear(year), leap) << year;
}

TEST(Time, OverflowingPartsCarryUpward)
{
    Time a, b;
    a.set(2021, 3, 4, 10, 75, 0, 0);
    // 75 minutes are one hour and 15 minutes, so 10:75 equals 11:15.
    b.set(2021, 3, 4, 11, 15, 0, 0);
    EXPECT_EQ(a, b);

    // A fraction of 100'000 is one whole second, which here carries through minute, hour, day and
    // month into the next year.
    a.set(2021, 12, 31, 23, 59, 59, 100'000);
    b.set(2022, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(a, b);
}

TEST(Time, UnixSecondsStartAtTheEpoch)
{
    Time epoch;
    epoch.set(1970, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(Time::fromUnixSeconds(0), epoch);

    Time later;
    later.set(2009, 2, 13, 23, 31, 30, 0);
    EXPECT_EQ(Time::fromUnixSeconds(1'234'567'890u), later);
    // The full unsigned range stays meaningful past 2038.
    Parts p = partsOf(Time::fromUnixSeconds(0xFFFFFFFFu));
    // 0xFFFFFFFF is 4'294'967'295 seconds, which falls on 2106-02-07. Read as a signed 32-bit
    // number it would be -1, just before the epoch.
    EXPECT_EQ(p.year, 2106);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 7);
}

TEST(Time, CurrentTimeIsAfterTheEpoch)
{
    Time now = Time::getCurrentTime();
    EXPECT_GT(now, Time::fromUnixSeconds(0));
    // The current time has whole-second resolution, so its fraction is zero.
    EXPECT_EQ(now.getUnits() % Time::OneSecond, 0);
}

TEST(Time, ValuesBeforeTheFirstDayStayInRange)
{
    Parts p = partsOf(Time(0));
    EXPECT_EQ(p.year, 0);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 0);

    // One unit below zero must borrow from the day before. Division that rounds toward zero would
    // give negative parts here instead of 23:59:59 and 99'999.
    p = partsOf(Time(-1));
    EXPECT_EQ(p.year, 0);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 30);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.fraction, 99'999);

    // Extreme values neither crash nor read outside the month tables.
    for (std::int64_t units : {INT64_MIN, INT64_MAX})
    {
        p = partsOf(Time(units));
        EXPECT_GE(p.month, 1);
        EXPECT_LE(p.month, 12);
    }
    // No result is compared for these parts; the call just has to return.
    Time huge;
    huge.set(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    SUCCEED();
}
