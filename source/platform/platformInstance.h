// The single-instance guard and the self-restart.
//
// Contract: excludeOtherInstances takes a per-user lock named after the
// identifier and holds it until releaseInstanceLock (Platform::shutdown) or
// the process ends; a second process asking for the same identifier gets
// false, and so does this one asking again. A later guard, failing or for
// another identifier, keeps the locks taken before. Main thread only.
#pragma once

namespace Platform
{
/// False when another running process holds the identifier, when the lock
/// cannot be taken, or when the identifier is empty or contains '/', ".."
/// or control characters (error line).
[[nodiscard]] bool excludeOtherInstances(const char* appIdentifier);
/// Lets every identifier taken go again; nothing happens without one.
void releaseInstanceLock();

/// A folder one process at a time may write into while it runs: a lock file
/// in it, flock()ed, so that it lets go with the process whatever way it
/// ends. A second holder in any process, this one included, is refused.
class FolderLock
{
public:
    enum class Result
    {
        Held,
        /// Another holder has the folder.
        InUse,
        /// The lock file cannot be made in the folder.
        Failed,
    };
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// nativeFolder: the folder as its volume names it (drive kept), made
    /// when missing. Lets any folder held before go first.
    Result acquire(const char* nativeFolder);
    void release();
    bool held() const { return mHandle >= 0; }

private:
    int mHandle = -1;
};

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
