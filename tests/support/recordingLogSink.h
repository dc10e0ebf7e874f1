// A log sink that keeps the lines printed through the core's log interface,
// for tests that link no console. Header only, so that programs without the
// test support library can use it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log/log.h"

namespace test
{
struct SunkLine
{
    Log::Level level;
    std::string text;
};

inline std::vector<SunkLine>& sunkLines()
{
    static std::vector<SunkLine> lines;
    return lines;
}

inline void recordingLogSink(Log::Level level, const char* format, std::va_list args)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    sunkLines().push_back({level, buffer});
}
} // namespace test
