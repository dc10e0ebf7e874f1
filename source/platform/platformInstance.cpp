// Instance locks are flock()ed files in a per-user folder, so they vanish with
// the process that held them, whatever way it ended.
#include "platform/platformInstance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"

extern char** environ;

namespace
{
int gLockFile = -1;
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
} // namespace

namespace Platform
{
bool excludeOtherInstances(const char* appIdentifier)
{
    if (!isSafeIdentifier(appIdentifier))
    {
        Con::errorLine("Platform::excludeOtherInstances - invalid application identifier [%s]",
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
    releaseInstanceLock();
    gLockFile = file;
    return true;
}

void releaseInstanceLock()
{
    if (gLockFile >= 0)
        close(gLockFile);
    gLockFile = -1;
}

void restartInstance()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
    {
        Con::errorLine("Platform::restartInstance - cannot find the running executable");
        return;
    }
    path[length] = '\0';
    char* arguments[] = {path, nullptr};
    pid_t child = 0;
    const int result = posix_spawn(&child, path, nullptr, nullptr, arguments, environ);
    if (result != 0)
        Con::errorLine("Platform::restartInstance - cannot start %s: %s", path, std::strerror(result));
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
