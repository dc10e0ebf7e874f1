// The picture of the screen a crash report holds. A crashed process cannot
// read its own window back (that takes the graphics device and allocations,
// neither of which a signal handler may touch), so its crash handler starts
// the program once more as a helper that reads the crashed process's window
// from the X display and writes it as a JPEG of quality 75 into the report
// folder, while the crashed process waits.
//
// Contract: only the game program is its own helper (it enables the
// screenshot at its start, and takes Platform::CrashScreenshotOption as its
// first argument for the helper's run); a process without a visible window
// on an X display gets no picture, and its report is complete without one.
#pragma once

namespace CrashScreenshot
{
/// Writes the largest visible window of the process with the id the text
/// gives, on the display $DISPLAY names, to the file (which must not exist
/// yet). 0 on success; 1 when there is no display, no window or the file
/// cannot be written.
int writeWindowOfProcess(const char* processId, const char* file);
} // namespace CrashScreenshot
