/*
 * Checks the virtual clock, the conversion of file times to calendar fields, the current local
 * time and the date text. File times count 100-nanosecond units from 1601. Results that depend on
 * the time zone or locale are made predictable by setting TZ or LC_ALL for the length of a test
 * and restoring it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/util/str.h"
#include "platform/platformTime.h"

namespace
{
// Pins the local time zone to UTC for one test so calendar fields are known.
class UtcZone
{
public:
    UtcZone()
    {
        const char* old = std::getenv("TZ");
        mHadOld = old != nullptr;
        if (mHadOld)
            mOld = old;
        setenv("TZ", "UTC", 1);
        // tzset makes the C library reread TZ, so it follows the change both here and in the
        // destructor.
        tzset();
    }
    ~UtcZone()
    {
        if (mHadOld)
            setenv("TZ", mOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool mHadOld = false;
    std::string mOld;
};

constexpr std::uint64_t kUnitsPerSecond = 10000000ULL;
constexpr std::uint64_t kUnixEpochAsFileTime = 11644473600ULL * kUnitsPerSecond;
} // namespace

TEST(PlatformTime, VirtualTimeMovesOnlyWhenAdvanced)
{
    // The clock is shared by the whole process, so the test compares with a starting value instead
    // of zero.
    const std::uint32_t before = Platform::getVirtualMilliseconds();
    EXPECT_EQ(Platform::getVirtualMilliseconds(), before);
    Platform::advanceTime(32);
    EXPECT_EQ(Platform::getVirtualMilliseconds(), before + 32);
}

TEST(PlatformTime, FileTimeConvertsToCalendarFields)
{
    UtcZone utc;
    // 2021-03-04 05:06:07 UTC, a Thursday.
    const std::uint64_t fileTime = kUnixEpochAsFileTime + 1614834367ULL * kUnitsPerSecond + 1234;
    Platform::LocalTime t;
    // These two start with wrong values to show that the conversion overwrites them. It gives
    // yearday 0, not the calendar's 62 for 4 March.
    t.yearday = 99;
    t.isdst = true;
    Platform::fileTimeToLocalTime(fileTime, &t);
    // Years count from 1900 and months from 0, so 2021 is 121 and March is 2. The extra 1,234
    // units are a fraction of a second and vanish.
    EXPECT_EQ(t.year, 121);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.monthday, 4);
    EXPECT_EQ(t.weekday, 4);
    EXPECT_EQ(t.hour, 5);
    EXPECT_EQ(t.min, 6);
    EXPECT_EQ(t.sec, 7);
    EXPECT_EQ(t.yearday, 0);
    EXPECT_FALSE(t.isdst);
}

TEST(PlatformTime, FileTimeBefore1900GivesYearZero)
{
    UtcZone utc;
    // 1601-01-01 is the file-time epoch.
    Platform::LocalTime t;
    Platform::fileTimeToLocalTime(0, &t);
    // 1601 would be -299 counted from 1900. The year stops at 0, while month and day keep their
    // real values.
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.month, 0);
    EXPECT_EQ(t.monthday, 1);
}

TEST(PlatformTime, UnconvertibleFileTimeLeavesRecordZeroed)
{
    Platform::LocalTime t;
    t.year = 50;
    t.monthday = 3;
    Platform::fileTimeToLocalTime(0xFFFFFFFFFFFFFFFFULL, &t);
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.monthday, 0);
    // A null record is accepted and ignored.
    Platform::fileTimeToLocalTime(0, nullptr);
}

TEST(PlatformTime, LocalTimeMatchesTheCalendar)
{
    UtcZone utc;
    Platform::LocalTime t;
    // Taken before the other readings, so getTime may not be smaller. The year and day compared
    // below change only at midnight, so a passing second does no harm.
    const std::time_t before = std::time(nullptr);
    EXPECT_FALSE(Platform::getLocalTime(t));
    std::tm tm{};
    gmtime_r(&before, &tm);
    EXPECT_EQ(t.year, tm.tm_year);
    EXPECT_EQ(t.yearday, tm.tm_yday);
    EXPECT_GE(Platform::getTime(), std::uint32_t(before));
}

TEST(PlatformTime, DateStringSeparatesDateAndTimeByOneTab)
{
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    Platform::LocalTime t;
    t.year = 121;
    t.month = 2;
    t.monthday = 4;
    t.weekday = 4;
    t.hour = 5;
    t.min = 6;
    t.sec = 7;
    EXPECT_STREQ(Platform::localTimeToDateString(t).c_str(), "03/04/21\t05:06:07");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
