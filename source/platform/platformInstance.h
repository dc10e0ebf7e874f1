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

/// Starts the running executable again, without arguments, and does not
/// wait for it. A start that fails is logged.
void restartInstance();
/// Asks runEngine to restart the program once it has shut down.
void setRestartRequested(bool requested);
bool isRestartRequested();
} // namespace Platform
