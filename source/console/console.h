// Console output: every message the engine and the game print goes through
// here to the registered output consumers and the log file "console.log".
//
// Contract: a print formats its text once (cut at 8,191 characters), hands it
// unchanged to every consumer in registration order, then, when logging asks
// for it, writes it line by line to the log file with tabs shown as '^'. A
// print made while another print runs (on this thread from inside a consumer,
// or on another thread) is dropped, never interleaved. Output before
// Con::initConsole and after Con::shutdown is dropped. Nothing here reports
// errors: a log file that cannot be written loses its lines silently.
#pragma once

#include <cstdarg>
#include <cstdint>

/// One entry of the console log list, and the level and type numbers every
/// print carries.
struct ConsoleLogEntry
{
    enum Level : std::int32_t
    {
        Normal = 0,
        Warning = 1,
        Error = 2,
    };

    /// Log types: callers pass them with warnings and errors; the output path
    /// accepts them and passes them on to nobody.
    static constexpr std::int32_t General = 0;
    static constexpr std::int32_t Script = 2;

    std::int32_t mLevel;
    std::int32_t mType;
    const char* mText;
};

namespace Con
{
/// Receives the complete text of every print (it may hold several lines and
/// tabs). Called on whatever thread printed.
using OutputConsumer = void (*)(std::uint32_t level, const char* text);

/// Log mode bits: 0-1 the file mode, bit 2 asks for the log list to be
/// written after the next header.
enum LogMode : std::int32_t
{
    LogOff = 0,         ///< no log file
    LogOpenPerLine = 1, ///< open, append and close for every line
    LogKeepOpen = 2,    ///< keep the file open
    LogFileModeMask = 3,
    LogDumpList = 4,
};

/// Starts accepting output; the next line written to the log file gets a
/// header first.
void initConsole();
/// Stops accepting output and closes the log file.
void shutdown();
/// True while console output is possible: after initConsole, before shutdown,
/// and not while a print is running.
bool isActive();

void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warnLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warnLineOfType(std::int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void errorLineOfType(std::int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// The common core of the print functions.
void logLine(ConsoleLogEntry::Level level, std::int32_t type, const char* format, std::va_list args)
    __attribute__((format(printf, 3, 0)));

// ---- Lines said once a run ------------------------------------------------
// For a failure met again at every try (each frame, each copy of an object,
// each drop and splash), where one line tells it all: the first print of a
// text at its level goes out as warnLine/errorLine would, every later print
// of that same text is dropped. The text is the key, so a line naming a
// material or a shader is said once for each name. Any thread may call these.

void warnLineOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLineOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Forgets every line said once, so that each is said again (for tests).
void forgetLinesSaidOnce();

/// Appends a consumer; the same one twice is called twice. Register and
/// unregister while no other thread prints.
void addConsumer(OutputConsumer consumer);
/// Removes the first occurrence, keeping the order of the others; nothing
/// when absent.
void removeConsumer(OutputConsumer consumer);

// ---- Log file -------------------------------------------------------------

/// Switches the log mode. A mode with the same file mode as the current one
/// changes nothing (bit 2 included). Switching on from mode 0 makes the next
/// line start with a header; switching to mode 2 empties the file.
void setLogMode(std::int32_t mode);
std::int32_t getLogMode();
/// Closes the log file if it is open.
void closeLogFile();
/// Writes one line (without its line end) to the log file as the mode says.
void logToFile(const char* line);

// ---- Console log list (main thread) ---------------------------------------

/// The list's entries and count; marks the list locked until unlockLog.
void lockLog(ConsoleLogEntry*& entries, std::uint32_t& count);
void unlockLog();
/// Empties the list unless it is locked.
void clearLog();

// ---- Output switches ------------------------------------------------------
// Engine-side storage of the script variables $Con::logBufferEnabled,
// $Con::useTimestamp and $Con::printLevel. Set them on the main thread.

bool getLogBufferEnabled();
void setLogBufferEnabled(bool enabled);
bool getUseTimestamp();
void setUseTimestamp(bool enabled);
/// Kept for scripts that set it; it has no effect.
std::int32_t getPrintLevel();
void setPrintLevel(std::int32_t level);
} // namespace Con
