// The single-instance guard and the self-restart.
//
// Contract: excludeOtherInstances takes a per-user lock named after the
// identifier and holds it until releaseInstanceLock (Platform::shutdown) or
// the process ends; a second process asking for the same identifier gets
// false. Main thread only.
#pragma once

namespace Platform
{
/// False when another running process holds the identifier, when the lock
/// cannot be taken, or when the identifier is empty or contains '/', ".."
/// or control characters (error line).
[[nodiscard]] bool excludeOtherInstances(const char* appIdentifier);
/// Lets the identifier go again; nothing happens without one.
void releaseInstanceLock();

/// Starts the running executable again, without arguments, and waits at
/// most 5,000 ms for it to settle. A start that fails, or a program that
/// fails at once, is logged.
void restartInstance();
/// Waits at most timeoutMs for a started child to settle (to first wait
/// for input); false, with an error line, when it ended meanwhile with a
/// failure status.
bool waitForRelaunch(int child, int timeoutMs);
/// Asks runEngine to restart the program once it has shut down.
void setRestartRequested(bool requested);
bool isRestartRequested();
} // namespace Platform
