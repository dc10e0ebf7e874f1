// Time services over the POSIX clocks and the C library's calendar conversion.
#include "platform/platformTime.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <locale.h>

#include "core/util/str.h"

namespace
{
// Wraps at 32 bits. Relaxed access is enough because the count stands alone and announces no other
// data.
std::atomic<std::uint32_t> gVirtualMilliseconds{0};
// Null selects the system clock.
std::atomic<Platform::MillisecondsSource> gRealMillisecondsSource{nullptr};

// Seconds from 1601-01-01 (file-time epoch) to 1970-01-01 (Unix epoch).
constexpr std::int64_t kFileTimeEpochOffset = 11644473600LL;
// One unit is 100 ns.
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ULL;
constexpr std::uint64_t kFirstInvalidFileTime = 0x8000000000000000ULL;

// Copies the fields that both callers treat alike. The year, yearday and isdst are left to them.
void copyCalendar(const std::tm& tm, Platform::LocalTime& out)
{
    out.sec = std::uint8_t(tm.tm_sec > 59 ? 59 : tm.tm_sec); // a leap second reads as :59
    out.min = std::uint8_t(tm.tm_min);
    out.hour = std::uint8_t(tm.tm_hour);
    out.month = std::uint8_t(tm.tm_mon);
    out.monthday = std::uint8_t(tm.tm_mday);
    out.weekday = std::uint8_t(tm.tm_wday);
}
} // namespace

namespace Platform
{
void sleep(std::uint32_t ms)
{
    // The nanosecond part must stay below one second, hence the split: 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec remaining{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep writes the unslept time back into remaining,
    // so the loop continues with the rest instead of starting over.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

void setRealMillisecondsSource(MillisecondsSource source)
{
    // Pairs with the acquire load in getRealMilliseconds: a thread that sees the new source also
    // sees what was written before it was installed.
    gRealMillisecondsSource.store(source, std::memory_order_release);
}

std::uint32_t getRealMilliseconds()
{
    if (MillisecondsSource source = gRealMillisecondsSource.load(std::memory_order_acquire))
        return source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits and cut only at the end, so the wrap is a clean modulo: 4294968 s is
    // 4294968000 ms and reads as 704.
    return std::uint32_t(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
}

std::uint32_t getVirtualMilliseconds()
{
    return gVirtualMilliseconds.load(std::memory_order_relaxed);
}

void advanceTime(std::uint32_t delta)
{
    gVirtualMilliseconds.fetch_add(delta, std::memory_order_relaxed);
}

std::uint32_t getTime()
{
    return std::uint32_t(std::time(nullptr));
}

bool getLocalTime(LocalTime& out)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    copyCalendar(tm, out);
    out.year = std::uint16_t(tm.tm_year);
    out.yearday = std::uint16_t(tm.tm_yday);
    out.isdst = tm.tm_isdst > 0;
    return out.isdst;
}

// The record is zeroed before any check on the time, so each early return leaves it in a defined
// state. yearday and isdst keep their zero values here.
void fileTimeToLocalTime(std::uint64_t fileTime, LocalTime* out)
{
    if (!out)
        return;
    *out = LocalTime{};
    // File times keep the top bit clear; a value with it set is no time at all.
    if (fileTime >= kFirstInvalidFileTime)
        return;

    // The division drops the fraction of a second. A file time of 116444736000000000 gives
    // 11644473600 s, less the offset 0, the Unix epoch; earlier times come out negative.
    const std::time_t seconds =
        std::time_t(std::int64_t(fileTime / kFileTimeUnitsPerSecond) - kFileTimeEpochOffset);
    std::tm tm{};
    if (!localtime_r(&seconds, &tm))
        return;
    copyCalendar(tm, *out);
    // tm_year counts from 1900, so an earlier year is negative here.
    out->year = std::uint16_t(tm.tm_year < 0 ? 0 : tm.tm_year);
}

String localTimeToDateString(const LocalTime& time)
{
    std::tm tm{};
    tm.tm_sec = time.sec;
    tm.tm_min = time.min;
    tm.tm_hour = time.hour;
    tm.tm_mday = time.monthday;
    tm.tm_mon = time.month;
    tm.tm_year = time.year;
    tm.tm_wday = time.weekday;
    tm.tm_yday = time.yearday;
    tm.tm_isdst = time.isdst ? 1 : 0;

    // The user's locale comes from the environment; the program's own stays "C".
    locale_t userLocale = newlocale(LC_ALL_MASK, "", locale_t(0));
    // The environment can name a locale that is not installed; newlocale then fails and the "C"
    // formats serve instead.
    if (!userLocale)
        userLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));

    char date[1024] = "";
    char clock[1024] = "";
    if (userLocale)
    {
        // strftime_l returns 0 when the text does not fit and leaves the buffer's contents
        // unspecified, so the buffer is emptied by hand.
        if (strftime_l(date, sizeof(date), "%x", &tm, userLocale) == 0)
            date[0] = 0;
        if (strftime_l(clock, sizeof(clock), "%X", &tm, userLocale) == 0)
            clock[0] = 0;
        freelocale(userLocale);
    }
    // The tab is written even when a part is empty, so a caller can always split the text there.
    return String(date) + "\t" + clock;
}
} // namespace Platform
