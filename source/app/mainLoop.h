// The engine's main loop: start-up, command-line handling, frames and
// shutdown, bracketed by runEngine.
//
// Contract: init starts the console, the object model and the platform
// layer; handleCommandLine hands the arguments to the services that read
// them and runs the game's main script (the first argument, else "main.cs"
// in the current folder), false when the script cannot run; runFrame runs
// one frame, false once the program should end: after a quit request, at the
// end of a played journal, or when no window, queued event, socket or remote
// console is left that could ever ask for one; shutdown undoes init and
// init's services, calling the script's "onExit" first.
// Main thread only.
#pragma once

#include <cstdint>

class StandardMainLoop
{
public:
    static void init();
    [[nodiscard]] static bool handleCommandLine(std::int32_t argc, const char** argv);
    [[nodiscard]] static bool runFrame();
    static void shutdown();

    /// Local crash reports into the user folder's "crash_reports/"; chooses
    /// the user folder first when that has not happened yet.
    static void installCrashReporter();
    /// Calls the script's "onExit" when it is defined.
    static void callOnExit();

    /// The time manager's time event: advances everything that follows time
    /// by the elapsed milliseconds (at most 1,024 per step, so a stall makes
    /// the simulation fall behind rather than race to catch up).
    static void onTimeStep(std::int32_t elapsedMs);
    /// The server list's advance alone; true when a tick ran.
    static bool serverProcess(std::uint32_t timeDelta);
    /// The client lists' advance alone; true when a tick ran.
    static bool clientProcess(std::uint32_t timeDelta);
};

// The parts of start-up and shutdown that the platform services hang on:
// the GLOBAL thread pool, the time manager, the single-thread switch, the
// frame-pacing settings.
class TimeManager;

namespace MainLoop
{
/// Binds the script globals, creates the GLOBAL pool and the time manager,
/// whose time event drives StandardMainLoop::onTimeStep.
void init();
/// Deletes the time manager and the GLOBAL pool.
void shutdown();
/// Deletes the time manager alone (the first step of shutdown).
void destroyTimeManager();

/// True while something can still wake the loop: a window, a queued
/// simulation or real-time event, an open socket, a listening telnet
/// console or debugger, or a journal being played.
bool hasPendingWork();

/// True when the program has windows and none of them has focus.
bool isInBackground();

/// The time manager between init and shutdown, else null.
TimeManager* getTimeManager();

/// Feeds the frame-pacing settings ($platform::timeManagerProcessInterval,
/// $platform::backgroundSleepTime, each limited to 1..200) and the window's
/// focus to the time manager; called every frame.
void applyTimeSettings(TimeManager& timeManager, bool isBackground);

/// "$timeScale", "$timeAdvance" and "$frameSkip", bound by init.
void bindTimeStepVariables();
void unbindTimeStepVariables();
} // namespace MainLoop
