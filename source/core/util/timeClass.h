// The engine's absolute date and time: a signed count of 10-microsecond units
// on the proleptic Gregorian calendar, the value of 0001-01-01 00:00:00 being
// one day. File modification times and zip member times are carried in it.
#pragma once

#include <compare>
#include <cstdint>

class Time
{
public:
    static constexpr std::int64_t OneSecond = 100'000;
    static constexpr std::int64_t OneMinute = 60 * OneSecond;
    static constexpr std::int64_t OneHour = 60 * OneMinute;
    static constexpr std::int64_t OneDay = 24 * OneHour;

    constexpr Time() = default;
    constexpr explicit Time(std::int64_t units) : mUnits(units) {}

    static bool isLeapYear(std::int32_t year);

    /// Sets the value from calendar parts. Parts that overflow (minute 75,
    /// second 90, a fraction of more than a second) carry into the next larger
    /// part, so every input gives a value.
    Time& set(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
              std::int32_t second, std::int32_t fraction);

    /// Breaks the value into calendar parts; any output may be null. Values
    /// before 0001-01-01 continue the calendar backwards (year 0, -1, ...).
    void get(std::int32_t* year, std::int32_t* month, std::int32_t* day, std::int32_t* hour,
             std::int32_t* minute, std::int32_t* second, std::int32_t* fraction) const;

    /// The wall clock, at whole-second resolution.
    static Time getCurrentTime();
    /// Seconds since 1970-01-01 00:00:00 UTC.
    static Time fromUnixSeconds(std::uint32_t seconds);

    constexpr std::int64_t getUnits() const { return mUnits; }

    friend constexpr bool operator==(Time, Time) = default;
    friend constexpr auto operator<=>(Time, Time) = default;

private:
    std::int64_t mUnits = 0;
};
