// Sleeping, wall-clock and tick-count time, the simulation's virtual clock and
// local-time records.
#pragma once

#include <cstdint>

class String;

namespace Platform
{
/// Local calendar time; field order is part of the interface.
struct LocalTime
{
    std::uint8_t sec = 0;      ///< 0-59
    std::uint8_t min = 0;      ///< 0-59
    std::uint8_t hour = 0;     ///< 0-23
    std::uint8_t month = 0;    ///< 0-11
    std::uint8_t monthday = 0; ///< 1-31
    std::uint8_t weekday = 0;  ///< 0-6, 0 = Sunday
    std::uint16_t year = 0;    ///< years since 1900
    std::uint16_t yearday = 0; ///< 0-365
    bool isdst = false;        ///< daylight saving in effect
};

/// Suspends the calling thread for about ms milliseconds.
void sleep(std::uint32_t ms);

/// Milliseconds since boot; wraps every 49.7 days, so only differences are meaningful.
std::uint32_t getRealMilliseconds();
/// Replaces the clock that getRealMilliseconds reads (tests drive time
/// through it); null restores the system clock. Main thread, outside frames.
using MillisecondsSource = std::uint32_t (*)();
void setRealMillisecondsSource(MillisecondsSource source);

/// The simulation clock. Any thread may read it; only the main thread advances it.
std::uint32_t getVirtualMilliseconds();
void advanceTime(std::uint32_t delta);

/// Seconds since 1970-01-01 UTC, low 32 bits.
std::uint32_t getTime();

/// Fills the record from the current local time; returns isdst.
bool getLocalTime(LocalTime& out);

/// Converts a file time (100 ns units since 1601-01-01 UTC) to local time.
/// A null record: nothing. A time the calendar cannot express leaves the
/// record zeroed. Years before 1900 read as year 0.
void fileTimeToLocalTime(std::uint64_t fileTime, LocalTime* out);

/// The user's locale's short date, one tab, then its time of day. A part the
/// locale cannot format is left empty.
String localTimeToDateString(const LocalTime& time);
} // namespace Platform
