#include "platform/script/platformStdout.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"

namespace
{
bool gEchoing = false;
// Scopes of StartupLinesOffStandardOutput open on this thread.
thread_local int tLinesOff = 0;
// Read on whatever thread prints; set on the main thread.
std::atomic<bool> gQuiet{false};

struct HeldLine
{
    std::uint32_t level;
    std::string text;
};
// Lines printed while the program starts, before the main script has said
// whether it wants them on standard output.
std::mutex gHeldMutex;
bool gHolding = false;
std::vector<HeldLine> gHeld;
// A start that prints this much is not held back any longer.
constexpr std::size_t kMostHeldLines = 4096;
// Warnings and errors printed before standard output shows the console (the
// game folder and its archives are mounted, and may be refused, before the
// banner), kept for it; normal start-up lines stay in the log.
bool gKeepingEarly = false;
std::vector<HeldLine> gEarly;
constexpr std::size_t kMostEarlyLines = 256;

void writeLine(const char* text)
{
    // Consumers run on whatever thread printed: hold the stream so lines
    // from different threads stay whole.
    flockfile(stdout);
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

bool shows(std::uint32_t level, bool quiet)
{
    return !quiet || level != ConsoleLogEntry::Normal;
}

/// Ends the hold, writing the held lines that the quiet setting shows.
void releaseHeld(bool quiet)
{
    std::vector<HeldLine> held;
    {
        const std::lock_guard<std::mutex> lock(gHeldMutex);
        gHolding = false;
        held.swap(gHeld);
    }
    for (const HeldLine& line : held)
        if (shows(line.level, quiet))
            writeLine(line.text.c_str());
}

void echoToStandardOutput(std::uint32_t level, const char* text)
{
    if (tLinesOff > 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(gHeldMutex);
        if (gKeepingEarly)
        {
            if (level != ConsoleLogEntry::Normal && gEarly.size() < kMostEarlyLines)
                gEarly.push_back({level, text});
            return;
        }
        if (gHolding && gHeld.size() < kMostHeldLines)
        {
            gHeld.push_back({level, text});
            return;
        }
    }
    if (gHolding)
        releaseHeld(gQuiet.load(std::memory_order_relaxed));
    if (shows(level, gQuiet.load(std::memory_order_relaxed)))
        writeLine(text);
}

const ConsoleFunctionHeader kSetStandardOutputQuiet{"void", "( bool quiet )", ""};
} // namespace

namespace Platform
{
void keepStartupWarnings()
{
    if (gEchoing)
        return;
    {
        const std::lock_guard<std::mutex> lock(gHeldMutex);
        gKeepingEarly = true;
    }
    Con::addConsumer(echoToStandardOutput);
    gEchoing = true;
}

void echoConsoleToStandardOutput()
{
    {
        const std::lock_guard<std::mutex> lock(gHeldMutex);
        gKeepingEarly = false;
    }
    if (gEchoing)
        return;
    Con::addConsumer(echoToStandardOutput);
    gEchoing = true;
}

void writeKeptStartupWarnings()
{
    std::vector<HeldLine> early;
    {
        const std::lock_guard<std::mutex> lock(gHeldMutex);
        gKeepingEarly = false;
        early.swap(gEarly);
    }
    for (const HeldLine& line : early)
        echoToStandardOutput(line.level, line.text.c_str());
}

void stopEchoingConsole()
{
    if (!gEchoing)
        return;
    releaseStandardOutput();
    Con::removeConsumer(echoToStandardOutput);
    gEchoing = false;
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    gKeepingEarly = false;
    gEarly.clear();
}

void holdStandardOutput()
{
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    gHolding = true;
}

void releaseStandardOutput()
{
    releaseHeld(gQuiet.load(std::memory_order_relaxed));
}

void setStandardOutputQuiet(bool quiet)
{
    gQuiet.store(quiet, std::memory_order_relaxed);
    releaseHeld(quiet);
}

bool isStandardOutputQuiet()
{
    return gQuiet.load(std::memory_order_relaxed);
}

StartupLinesOffStandardOutput::StartupLinesOffStandardOutput()
{
    ++tLinesOff;
}

StartupLinesOffStandardOutput::~StartupLinesOffStandardOutput()
{
    --tLinesOff;
}
} // namespace Platform

ConsoleFunction(setStandardOutputQuiet, void, 2, 2,
                "( bool quiet )@brief While quiet, standard output shows only warnings and errors; the "
                "console, its log and its other listeners keep every line. The lines the program printed "
                "while it started are shown or left out by the first call.\n\n@internal",
                false, &kSetStandardOutputQuiet)
{
    Platform::setStandardOutputQuiet(argv[1].getBool());
}
