// Calendar conversions of the time value.
#include "core/util/timeClass.h"

#include <ctime>

namespace
{
// Days before 1970-01-01 counted from the value's day 1 (0001-01-01), so that
// the Unix epoch falls on day 719,163.
constexpr std::int64_t UnixEpochSeconds = 62'135'683'200;

constexpr std::int32_t DaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

constexpr std::int64_t DaysPer400Years = 146'097;
constexpr std::int64_t DaysPer100Years = 36'524;
constexpr std::int64_t DaysPer4Years = 1'461;

// Division rounding towards minus infinity, so that values before day 1 still
// give a time of day in range and a day number one lower.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}
} // namespace

bool Time::isLeapYear(std::int32_t year)
{
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

Time& Time::set(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                std::int32_t minute, std::int32_t second, std::int32_t fraction)
{
    // Wide arithmetic throughout: carried parts of 32-bit inputs never overflow.
    std::int64_t fr = fraction;
    std::int64_t sec = second + fr / OneSecond;
    std::int64_t min = minute + sec / 60;
    std::int64_t hr = hour + min / 60;
    std::int64_t dayNumber = day + hr / 24;

    const std::int64_t y = std::int64_t(year) - 1;
    const std::int64_t m = month;
    dayNumber += 365 * y + y / 4 - y / 100 + y / 400 + (367 * m - 362) / 12;
    if (m >= 3)
        dayNumber -= isLeapYear(year) ? 1 : 2;

    // Years far outside the representable span (about 2.9 million years) wrap
    // around in unsigned arithmetic instead of overflowing a signed value.
    const std::uint64_t seconds =
        std::uint64_t((min % 60) * 60 + (hr % 24) * 3'600 + (sec % 60)) + std::uint64_t(dayNumber) * 86'400u;
    mUnits = std::int64_t(seconds * std::uint64_t(OneSecond) + std::uint64_t(fr % OneSecond));
    return *this;
}

void Time::get(std::int32_t* year, std::int32_t* month, std::int32_t* day, std::int32_t* hour,
               std::int32_t* minute, std::int32_t* second, std::int32_t* fraction) const
{
    std::int64_t n = floorDiv(mUnits, OneDay) - 1;

    const std::int64_t cycles400 = floorDiv(n, DaysPer400Years);
    n -= cycles400 * DaysPer400Years;
    std::int64_t centuries = n / DaysPer100Years;
    // The last day of a 400-year cycle would make a fifth century.
    if (centuries == 4)
        centuries = 3;
    n -= centuries * DaysPer100Years;
    const std::int64_t groups4 = n / DaysPer4Years;
    n -= groups4 * DaysPer4Years;
    std::int64_t years = n / 365;
    // Likewise the last day of a 4-year group is day 366 of its leap year.
    if (years == 4)
        years = 3;
    n -= years * 365;

    const std::int64_t y = cycles400 * 400 + centuries * 100 + groups4 * 4 + years + 1;
    const std::int32_t dayOfYear = std::int32_t(n) + 1;
    const std::int32_t* table = DaysBeforeMonth[isLeapYear(std::int32_t(y)) ? 1 : 0];
    std::int32_t mon = 1;
    while (mon < 12 && table[mon] < dayOfYear)
        ++mon;

    if (year)
        *year = std::int32_t(y);
    if (month)
        *month = mon;
    if (day)
        *day = dayOfYear - table[mon - 1];
    if (hour)
        *hour = std::int32_t(floorMod(mUnits, OneDay) / OneHour);
    if (minute)
        *minute = std::int32_t(floorMod(mUnits, OneHour) / OneMinute);
    if (second)
        *second = std::int32_t(floorMod(mUnits, OneMinute) / OneSecond);
    if (fraction)
        *fraction = std::int32_t(floorMod(mUnits, OneSecond));
}

Time Time::getCurrentTime()
{
    return fromUnixSeconds(static_cast<std::uint32_t>(std::time(nullptr)));
}

Time Time::fromUnixSeconds(std::uint32_t seconds)
{
    return Time((std::int64_t(seconds) + UnixEpochSeconds) * OneSecond);
}
