#include "core/log/log.h"

#include <atomic>
#include <cstdio>

namespace
{
// Prints can come from any thread and late in static destruction: a plain
// atomic pointer needs no construction order.
std::atomic<Log::Sink> gSink{nullptr};

void standardErrorSink(Log::Level, const char* format, std::va_list args)
{
    // One call per line, so that lines of two threads are not mixed.
    char buffer[8192];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::fprintf(stderr, "%s\n", buffer);
}
} // namespace

namespace Log
{
void setSink(Sink sink)
{
    gSink.store(sink);
}

Sink getSink()
{
    return gSink.load();
}

void line(Level level, const char* format, std::va_list args)
{
    const Sink sink = gSink.load();
    (sink != nullptr ? sink : standardErrorSink)(level, format, args);
}

void printLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    line(Level::Normal, format, args);
    va_end(args);
}

void warnLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    line(Level::Warning, format, args);
    va_end(args);
}

void errorLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    line(Level::Error, format, args);
    va_end(args);
}
} // namespace Log
