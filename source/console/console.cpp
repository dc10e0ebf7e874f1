// Console output path.
#include "console/console.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
// Both the on/off switch and the guard of a running print: logLine holds it false while it works,
// so isActive answers false inside a consumer.
std::atomic<bool> gActive{false};
std::vector<Con::OutputConsumer> gConsumers;
} // namespace

namespace Con
{
void initConsole()
{
    gActive = true;
}

void shutdown()
{
    gActive = false;
}

bool isActive()
{
    return gActive;
}

// The exchange tests and claims the flag in one atomic step, so of two threads printing at once
// just one goes on.
void logLine(ConsoleLogEntry::Level level, std::int32_t type, const char* format, std::va_list args)
{
    // A print from inside a consumer, or while another print runs, is dropped.
    if (!gActive.exchange(false))
        return;
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    // A consumer must not add or remove consumers when called from here, as changing the vector
    // can invalidate this loop's iterators.
    for (OutputConsumer consumer : gConsumers)
        consumer(static_cast<std::uint32_t>(level), buffer);
    // Paths past the exchange have to reach this line; a return added above it would leave output
    // off until the next initConsole.
    gActive = true;
}

void printLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Normal, 0, format, args);
    va_end(args);
}

void warnLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Warning, 0, format, args);
    va_end(args);
}

void errorLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Error, 0, format, args);
    va_end(args);
}

void warnLineOfType(std::int32_t type, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Warning, type, format, args);
    va_end(args);
}

void errorLineOfType(std::int32_t type, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Error, type, format, args);
    va_end(args);
}

void addConsumer(OutputConsumer consumer)
{
    gConsumers.push_back(consumer);
}

void removeConsumer(OutputConsumer consumer)
{
    for (auto it = gConsumers.begin(); it != gConsumers.end(); ++it)
    {
        if (*it == consumer)
        {
            // Erasing invalidates the iterator, so the search ends here. With A, B, A registered,
            // removing A leaves B, A.
            gConsumers.erase(it);
            return;
        }
    }
}
} // namespace Con
