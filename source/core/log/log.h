// Lines printed by the layers below the script engine (core, math, collision,
// platform): they name a level and a text and leave where it goes to one
// sink. The console installs itself as the sink when it starts, so these
// lines reach its consumers and log file exactly as its own prints do; until
// then they go to standard error, one line each.
//
// Contract: the sink may be set from any thread; a print uses the sink set
// when it starts. The text is formatted by the sink (the standard error
// fallback formats it itself and adds the line end).
#pragma once

#include <cstdarg>
#include <cstdint>

namespace Log
{
/// The console's levels, with the same numbers.
enum class Level : std::int32_t
{
    Normal = 0,
    Warning = 1,
    Error = 2,
};

using Sink = void (*)(Level level, const char* format, std::va_list args);

/// Replaces the sink; nullptr returns to standard error.
void setSink(Sink sink);
Sink getSink();

void line(Level level, const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warnLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace Log
