// Local crash reports: on a fatal signal the handler copies the game's log
// and preferences and writes the signal and a backtrace into
// "<user folder>crash_reports/<stamp>/", then, where screenshots are
// enabled, has the program picture the process's window there
// ("screenshot.jpg"), and lets the signal end the process as it would have.
// Nothing is uploaded.
//
// The handler uses only async-signal-safe calls; everything it needs (paths,
// the alternate stack, the backtrace machinery) is prepared at install.
//
// The same file holds the quit signals (Ctrl-C, SIGTERM) and the terminal
// settings every one of these handlers puts back before the process ends.
#pragma once

#include <termios.h>

namespace Platform
{
/// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
/// userFolder ends with '/'. False (and nothing installed) when the folder
/// is too long for the report paths.
bool installCrashReporter(const char* userFolder);
/// Restores the handlers that were in place before install.
void uninstallCrashReporter();
bool isCrashReporterInstalled();

/// The first argument of the program's run as the picture's helper; the
/// crashed process's id and the picture's file follow.
constexpr const char* CrashScreenshotOption = "-crashScreenshot";
/// A report then holds a picture of the window: the handler starts the
/// running program's own file with CrashScreenshotOption and waits for it,
/// ten seconds at most. Only a program that answers that option enables it.
void enableCrashScreenshots(bool enable);

/// Ctrl-C (SIGINT) and SIGTERM: the first asks the program to quit (see
/// takeQuitRequest); any later one ends the process at once, as the signal
/// would, even while a script never returns. Install before SDL starts:
/// SDL then leaves the handlers alone.
void installQuitSignals();
/// Restores the handlers that were in place before install.
void uninstallQuitSignals();
/// True once for a quit a signal asked for since the last call.
bool takeQuitRequest();

/// Settings of the terminal on fd that the crash and quit handlers put back
/// before the process ends (a raw-mode terminal must not outlive it).
void saveTerminalForSignals(int fd, const termios& settings);
void forgetTerminalForSignals();
} // namespace Platform
