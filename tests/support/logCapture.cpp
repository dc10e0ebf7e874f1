/*
 * Collects console lines through a consumer function registered for the lifetime of a LogCapture.
 * The lines sit in one list at file scope, guarded by a mutex and shared by all captures, so
 * constructing another capture empties it.
 */
#include "support/logCapture.h"

#include <mutex>

namespace test
{
namespace
{
std::mutex gMutex;
std::vector<LoggedLine> gLines;

void captureConsumer(std::uint32_t level, const char* text)
{
    std::lock_guard lock(gMutex);
    gLines.push_back({static_cast<ConsoleLogEntry::Level>(level), text});
}
} // namespace

LogCapture::LogCapture() : mWasActive(Con::isActive())
{
    // Lines of an earlier capture go first; the consumer is added before initConsole so that
    // startup messages are caught too.
    clear();
    Con::addConsumer(captureConsumer);
    if (!mWasActive)
        Con::initConsole();
}

LogCapture::~LogCapture()
{
    // Removed before shutdown, which runs only if this capture started the console.
    Con::removeConsumer(captureConsumer);
    if (!mWasActive)
        Con::shutdown();
}

const std::vector<LoggedLine>& LogCapture::lines() const
{
    return gLines;
}

bool LogCapture::contains(const std::string& text) const
{
    std::lock_guard lock(gMutex);
    for (const LoggedLine& line : gLines)
        if (line.text == text)
            return true;
    return false;
}

bool LogCapture::contains(ConsoleLogEntry::Level level, const std::string& text) const
{
    std::lock_guard lock(gMutex);
    for (const LoggedLine& line : gLines)
        if (line.level == level && line.text == text)
            return true;
    return false;
}

std::size_t LogCapture::count(const std::string& text) const
{
    std::lock_guard lock(gMutex);
    std::size_t count = 0;
    for (const LoggedLine& line : gLines)
        count += line.text == text ? 1 : 0;
    return count;
}

void LogCapture::clear()
{
    std::lock_guard lock(gMutex);
    gLines.clear();
}
} // namespace test
