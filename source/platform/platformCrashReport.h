// Local crash reports: on a fatal signal the handler copies the game's log
// and preferences and writes the signal and a backtrace into
// "<user folder>crash_reports/<stamp>/", then lets the signal end the
// process as it would have. Nothing is uploaded.
//
// The handler uses only async-signal-safe calls; everything it needs (paths,
// the alternate stack, the backtrace machinery) is prepared at install.
#pragma once

namespace Platform
{
/// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
/// userFolder ends with '/'. False (and nothing installed) when the folder
/// is too long for the report paths.
bool installCrashReporter(const char* userFolder);
/// Restores the handlers that were in place before install.
void uninstallCrashReporter();
bool isCrashReporterInstalled();
} // namespace Platform
