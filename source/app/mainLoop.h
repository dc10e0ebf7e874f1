// The parts of the main loop's start-up and shutdown that the platform
// services hang on: the GLOBAL thread pool, the time manager, the
// single-thread switch, the frame-pacing settings and the restart request.
// Main thread only.
#pragma once

#include <cstdint>

class TimeManager;

namespace MainLoop
{
/// Binds the script globals, creates the GLOBAL pool and the time manager.
void init();
/// Deletes the time manager and the GLOBAL pool.
void shutdown();

/// The time manager between init and shutdown, else null.
TimeManager* getTimeManager();

/// Feeds the frame-pacing settings ($platform::timeManagerProcessInterval,
/// $platform::backgroundSleepTime, each limited to 1..200) and the window's
/// focus to the time manager; called every frame.
void applyTimeSettings(TimeManager& timeManager, bool isBackground);

/// Set by restartInstance; the program's run function starts it again.
bool isRestartRequested();
void setRestartRequested(bool requested);
} // namespace MainLoop
