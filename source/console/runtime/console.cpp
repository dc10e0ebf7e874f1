// Console output path, log file and console log list.
#include "console/console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/log/log.h"
#include "platform/consoleLogFile.h"
#include "platform/platformTime.h"
#include "platform/threads/mutex.h"

namespace
{
constexpr std::size_t kPrintBufferSize = 8192;

// Output is accepted while gActive is set; gPrinting is held by the one print
// that runs. Kept apart so that a shutdown during a print on another thread is
// not undone when that print ends.
std::atomic<bool> gActive{false};
std::atomic<bool> gPrinting{false};
std::vector<Con::OutputConsumer> gConsumers;

bool gLogBufferEnabled = true;
bool gUseTimestamp = false;
std::int32_t gPrintLevel = 10;

// Log file state. Prints are serialised by gPrinting, but setLogMode and
// closeLogFile may come from another thread than a running print, so all file
// state is also held under this lock. Never destroyed: prints can come late
// in static destruction.
Mutex& logFileLock()
{
    static Mutex* lock = new Mutex;
    return *lock;
}
std::atomic<std::int32_t> gLogMode{0};
bool gNewLogFile = false;
ConsoleLogFile gLogFile;

std::vector<ConsoleLogEntry> gLog;
bool gLogLocked = false;
// The entries' texts; a deque keeps each text where it is while more come.
std::deque<std::string> gLogTexts;
// The list is read on the thread that started the console; lines printed
// on other threads reach the consumers and the file but not the list.
std::thread::id gLogThread;

std::uint32_t timestampOrigin()
{
    // Taken on the first time-stamped message; function statics initialise
    // once even when two threads race here.
    static const std::uint32_t origin = Platform::getRealMilliseconds();
    return origin;
}

// The file path of the log in the user data folder, or false when it does not
// fit the buffer.
bool logFilePath(char* buffer, std::size_t size)
{
    const int written = std::snprintf(buffer, size, "%s", Con::getUserLogFile().c_str());
    return written >= 0 && static_cast<std::size_t>(written) < size;
}

bool openLogFile(ConsoleLogFile::Access access)
{
    char path[4096];
    if (!logFilePath(path, sizeof(path)))
        return false;
    return gLogFile.open(path, access);
}

void writeLogText(const char* text)
{
    gLogFile.write(text, std::strlen(text));
    gLogFile.write("\r\n", 2);
}

void writeLogHeader()
{
    Platform::LocalTime now;
    Platform::getLocalTime(now);
    char header[128];
    std::snprintf(header, sizeof(header), "//-------------------------- %d/%d/%d -- %02d:%02d:%02d -----\r\n",
                  now.month + 1, now.monthday, now.year + 1900, now.hour, now.min, now.sec);
    gLogFile.write(header, std::strlen(header));
}
} // namespace

// ---- Output path --------------------------------------------------------------

namespace
{
/// Scripts set the output switches through these variables.
void bindOutputVariables()
{
    Con::addVariable("$Con::logBufferEnabled", TypeBool, &gLogBufferEnabled,
                     "If true, the log buffer will be enabled.\n@ingroup Console\n");
    Con::addVariable(
        "$Con::printLevel", TypeS32, &gPrintLevel,
        "@brief This is deprecated.\n\nIt is no longer in use and does nothing.\n@ingroup Console\n");
    Con::addVariable("$Con::useTimestamp", TypeBool, &gUseTimestamp,
                     "If true a timestamp is prepended to every console message.\n@ingroup Console\n");
}
void consoleLogSink(Log::Level level, const char* format, std::va_list args)
{
    Con::logLine(static_cast<ConsoleLogEntry::Level>(level), ConsoleLogEntry::General, format, args);
}
} // namespace

namespace Con
{
void initConsole()
{
    // The layers below print through the log interface; from now on their
    // lines are console lines. The sink stays after shutdown, so that their
    // late lines are dropped as the console's own are.
    Log::setSink(&consoleLogSink);
    {
        logFileLock().lock(true);
        gNewLogFile = true;
        logFileLock().unlock();
    }
    gLogThread = std::this_thread::get_id();
    gActive = true;
    initScriptEngine();
    bindOutputVariables();
}

void shutdown()
{
    gActive = false;
    closeLogFile();
}

bool isActive()
{
    return gActive.load() && !gPrinting.load();
}

void logLine(ConsoleLogEntry::Level level, std::int32_t type, const char* format, std::va_list args)
{
    if (!gActive.load())
        return;
    if (gPrinting.exchange(true))
        return;

    char buffer[kPrintBufferSize];
    std::size_t offset = 0;
    // Traced runs read as a call tree: every line is set in by the call depth.
    if (gEvalState.mTraceOn)
    {
        const std::size_t depth = gEvalState.getStackDepth();
        offset = std::min<std::size_t>(depth * 3, sizeof(buffer) - 1);
        std::memset(buffer, ' ', offset);
        buffer[offset] = '\0';
    }
    if (gUseTimestamp)
    {
        const std::uint32_t elapsed = Platform::getRealMilliseconds() - timestampOrigin();
        const int seconds = static_cast<int>(elapsed * 0.001);
        const int written = std::snprintf(buffer + offset, sizeof(buffer) - offset, "[+%4d.%03d]", seconds,
                                          static_cast<int>(elapsed % 1000));
        if (written > 0)
            offset = std::min(offset + static_cast<std::size_t>(written), sizeof(buffer) - 1);
    }
    std::vsnprintf(buffer + offset, sizeof(buffer) - offset, format, args);

    for (OutputConsumer consumer : gConsumers)
        consumer(static_cast<std::uint32_t>(level), buffer);

    if (gLogBufferEnabled || gLogMode.load() != 0)
    {
        for (char* c = buffer; *c != '\0'; ++c)
            if (*c == '\t')
                *c = '^';
        char* line = buffer;
        for (;;)
        {
            char* end = std::strchr(line, '\n');
            if (end != nullptr)
                *end = '\0';
            logToFile(line);
            if (gLogBufferEnabled && std::this_thread::get_id() == gLogThread)
            {
                gLogTexts.emplace_back(line);
                gLog.push_back(ConsoleLogEntry{level, type, gLogTexts.back().c_str()});
            }
            if (end == nullptr)
                break;
            line = end + 1;
        }
    }

    gPrinting = false;
}

void printLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Normal, ConsoleLogEntry::General, format, args);
    va_end(args);
}

void warnLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Warning, ConsoleLogEntry::General, format, args);
    va_end(args);
}

void errorLine(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logLine(ConsoleLogEntry::Error, ConsoleLogEntry::General, format, args);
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
            gConsumers.erase(it);
            return;
        }
    }
}

// ---- Log file -----------------------------------------------------------------

void setLogMode(std::int32_t mode)
{
    Mutex& lock = logFileLock();
    lock.lock(true);
    const std::int32_t current = gLogMode.load();
    if ((mode & LogFileModeMask) != (current & LogFileModeMask))
    {
        if (mode != 0 && current == 0)
            gNewLogFile = true;
        if ((current & LogFileModeMask) == LogKeepOpen)
            gLogFile.close();
        else if ((mode & LogFileModeMask) == LogKeepOpen)
            openLogFile(ConsoleLogFile::Access::WriteTruncate);
        gLogMode = mode;
    }
    lock.unlock();
}

std::int32_t getLogMode()
{
    return gLogMode.load();
}

void closeLogFile()
{
    Mutex& lock = logFileLock();
    lock.lock(true);
    gLogFile.close();
    lock.unlock();
}

void logToFile(const char* line)
{
    Mutex& lock = logFileLock();
    lock.lock(true);
    const std::int32_t mode = gLogMode.load();
    if (mode != 0)
    {
        const bool openPerLine = (mode & LogFileModeMask) == LogOpenPerLine;
        if (openPerLine)
            openLogFile(ConsoleLogFile::Access::ReadWriteKeep);
        if (gLogFile.isOpen())
        {
            gLogFile.seekToEnd();
            if (gNewLogFile)
            {
                writeLogHeader();
                gNewLogFile = false;
                if ((mode & LogDumpList) != 0)
                {
                    gLogMode = mode & ~LogDumpList;
                    ConsoleLogEntry* entries = nullptr;
                    std::uint32_t count = 0;
                    lockLog(entries, count);
                    for (std::uint32_t i = 0; i < count; ++i)
                        writeLogText(entries[i].mText);
                    unlockLog();
                }
            }
            writeLogText(line);
        }
        if (openPerLine)
            gLogFile.close();
    }
    lock.unlock();
}

// ---- Console log list ---------------------------------------------------------

void lockLog(ConsoleLogEntry*& entries, std::uint32_t& count)
{
    gLogLocked = true;
    entries = gLog.data();
    count = static_cast<std::uint32_t>(gLog.size());
}

void unlockLog()
{
    gLogLocked = false;
}

void clearLog()
{
    if (gLogLocked)
        return;
    gLog.clear();
    gLogTexts.clear();
}

// ---- Output switches ----------------------------------------------------------

bool getLogBufferEnabled()
{
    return gLogBufferEnabled;
}

void setLogBufferEnabled(bool enabled)
{
    gLogBufferEnabled = enabled;
}

bool getUseTimestamp()
{
    return gUseTimestamp;
}

void setUseTimestamp(bool enabled)
{
    gUseTimestamp = enabled;
}

std::int32_t getPrintLevel()
{
    return gPrintLevel;
}

void setPrintLevel(std::int32_t level)
{
    gPrintLevel = level;
}
} // namespace Con

// ---- Script functions ---------------------------------------------------------

ConsoleFunction(cls, void, 0, 0, "()@brief Clears the console output.\n\n@ingroup Console")
{
    Con::clearLog();
}
