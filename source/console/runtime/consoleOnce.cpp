// Lines said once a run: the set of texts already said, per level.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "console/console.h"

namespace
{
std::mutex gSaidMutex;
std::set<std::pair<std::int32_t, std::string>>& saidLines()
{
    static std::set<std::pair<std::int32_t, std::string>> said;
    return said;
}

// True the first time this run the text is given at this level.
bool firstTime(ConsoleLogEntry::Level level, const char* format, std::va_list args)
    __attribute__((format(printf, 2, 0)));
bool firstTime(ConsoleLogEntry::Level level, const char* format, std::va_list args)
{
    // Cut as every print is, so two texts alike up to the cut are one line.
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    const std::lock_guard<std::mutex> lock(gSaidMutex);
    return saidLines().emplace(level, buffer).second;
}

void logLineOnce(ConsoleLogEntry::Level level, const char* format, std::va_list args)
    __attribute__((format(printf, 2, 0)));
void logLineOnce(ConsoleLogEntry::Level level, const char* format, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    const bool first = firstTime(level, format, copy);
    va_end(copy);
    if (first)
        Con::logLine(level, ConsoleLogEntry::General, format, args);
}
} // namespace

namespace Con
{
void warnLineOnce(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLineOnce(ConsoleLogEntry::Warning, format, args);
    va_end(args);
}

void errorLineOnce(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLineOnce(ConsoleLogEntry::Error, format, args);
    va_end(args);
}

void forgetLinesSaidOnce()
{
    const std::lock_guard<std::mutex> lock(gSaidMutex);
    saidLines().clear();
}
} // namespace Con
