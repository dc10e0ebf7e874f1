// Instance locks are flock()ed files in a per-user folder, so they vanish with
// the process that held them, whatever way it ended.
#include "platform/platformInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/log/log.h"
#include "platform/platformCommandLine.h"
#include "platform/platformFile.h"
#include "platform/platformSpawn.h"

namespace
{
// Every instance lock taken: a guard for a second identifier keeps the first.
std::vector<int> gLockFiles;
constexpr std::int32_t kRelaunchWaitMs = 5000;
bool gRestartRequested = false;

bool isSafeIdentifier(const char* identifier)
{
    if (!identifier || !*identifier || std::strstr(identifier, ".."))
        return false;
    for (const char* c = identifier; *c; ++c)
        if (*c == '/' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    return true;
}

// $XDG_RUNTIME_DIR when set, else a folder of this user's own under /tmp.
std::string lockFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime);
    const std::string folder = "/tmp/quenor-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat info
    {
    };
    // Someone else's folder of that name is not ours to lock in.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return std::string();
    return folder;
}
// The scheduler's state letter of a process ('R', 'S', ...); 0 when unknown.
char processState(pid_t process)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", int(process));
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    char text[512];
    const std::size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The name in parentheses may hold blanks; the state follows its end.
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' ? close[2] : 0;
}
} // namespace

namespace Platform
{
bool waitForRelaunch(int child, int timeoutMs)
{
    // Started means settled once it first sleeps waiting for something (its
    // frame timer or its input); one that ends meanwhile with a failure
    // status did not start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do
    {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
        {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (code == 0)
                return true;
            Log::errorLine("Platform::restartInstance - the relaunched program ended at once with status %d",
                           code);
            return false;
        }
        if (done < 0)
            return false;
        if (processState(child) == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return true;
}

bool excludeOtherInstances(const char* appIdentifier)
{
    if (!isSafeIdentifier(appIdentifier))
    {
        Log::errorLine("Platform::excludeOtherInstances - invalid application identifier [%s]",
                       appIdentifier ? appIdentifier : "");
        return false;
    }
    const std::string folder = lockFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + appIdentifier + ".lock";
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return false;
    if (flock(file, LOCK_EX | LOCK_NB) != 0)
    {
        close(file);
        return false;
    }
    gLockFiles.push_back(file);
    return true;
}

void releaseInstanceLock()
{
    for (const int file : gLockFiles)
        close(file);
    gLockFiles.clear();
}

FolderLock::Result FolderLock::acquire(const char* nativeFolder)
{
    release();
    if (!nativeFolder || !*nativeFolder)
        return Result::Failed;
    // The volume's form names the drive ("C:/..."), which the system's does not.
    std::string folder = findSystemPath(nativeFolder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    (void)mkdir(folder.c_str(), 0777);
    const std::string path = folder + "/.vorlith.lock";
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return Result::Failed;
    if (flock(file, LOCK_EX | LOCK_NB) != 0)
    {
        const bool busy = errno == EWOULDBLOCK;
        close(file);
        return busy ? Result::InUse : Result::Failed;
    }
    mHandle = file;
    return Result::Held;
}

void FolderLock::release()
{
    if (mHandle >= 0)
        close(mHandle);
    mHandle = -1;
}

// A relaunch that does not start is said in the log: the old program ends
// as asked either way, and without the line a restart that never came would
// pass for one that did.
void restartInstance()
{
    const std::string path = runningExecutablePath();
    if (path.empty())
    {
        Log::errorLine("Platform::restartInstance - cannot find the running executable");
        return;
    }
    SpawnRequest request;
    request.argv.emplace_back(path);
    pid_t child = 0;
    const int result = spawnProcess(request, &child);
    if (result != 0)
    {
        Log::errorLine("Platform::restartInstance - cannot start %s: %s", path.c_str(), std::strerror(result));
        return;
    }
    waitForRelaunch(child, kRelaunchWaitMs);
}

void setRestartRequested(bool requested)
{
    gRestartRequested = requested;
}

bool isRestartRequested()
{
    return gRestartRequested;
}
} // namespace Platform
