// Console output: every message the engine and the game print goes through
// here to the registered output consumers and the log file.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace ConsoleLogEntry
{
enum Level : std::int32_t
{
    Normal = 0,
    Warning = 1,
    Error = 2,
};

/// The log type of script-engine messages.
constexpr std::int32_t Script = 2;
} // namespace ConsoleLogEntry

namespace Con
{
/// Receives the complete text of every print (it may hold several lines).
/// Called on whatever thread printed.
using OutputConsumer = void (*)(std::uint32_t level, const char* text);

/// Starts accepting output. Messages printed before are dropped.
void initConsole();
/// Stops accepting output and closes the log file.
void shutdown();
/// True while console output is possible.
bool isActive();

void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warnLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warnLineOfType(std::int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void errorLineOfType(std::int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// The common core of the print functions.
void logLine(ConsoleLogEntry::Level level, std::int32_t type, const char* format, std::va_list args)
    __attribute__((format(printf, 3, 0)));

void addConsumer(OutputConsumer consumer);
/// Removes the first occurrence; nothing when absent.
void removeConsumer(OutputConsumer consumer);
} // namespace Con
