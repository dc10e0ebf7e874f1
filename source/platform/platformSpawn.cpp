/*
 * Turns a SpawnRequest into a posix_spawn call. The words are copied into a null-terminated
 * pointer array, and the redirections are queued as file actions that the child performs, in the
 * order added, before the program starts. The first error skips the remaining steps and is
 * returned as an error number.
 */
#include "platform/platformSpawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace Platform
{
int spawnProcess(const SpawnRequest& request, pid_t* child)
{
    if (request.argv.empty() || request.argv[0].empty())
        return EINVAL;
    // posix_spawn takes pointers to non-const characters, so they point into this copy. It must
    // not change once argv is filled, or the pointers would dangle.
    std::vector<std::string> words = request.argv;
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0)
        return error;
    int error = 0;
    if (request.directory && *request.directory)
        error = posix_spawn_file_actions_addchdir_np(&actions, request.directory);
    // Also when it is descriptor 1 already: the action then clears its close-on-exec flag.
    if (error == 0 && request.standardOutput >= 0)
        error = posix_spawn_file_actions_adddup2(&actions, request.standardOutput, STDOUT_FILENO);
    if (error == 0 && request.standardInputFromNull)
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Close-on-exec guards the descriptors we open ourselves; this also
    // covers those libraries open without it.
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // By now the closing of descriptors from 3 up has been queued last; queued earlier, it would
    // close standardOutput before the dup2 could use it.
    if (error == 0)
    {
        pid_t started = 0;
        error = request.searchPath ? posix_spawnp(&started, argv[0], &actions, nullptr, argv.data(), environ)
                                   : posix_spawn(&started, argv[0], &actions, nullptr, argv.data(), environ);
        if (error == 0 && child)
            *child = started;
    }
    // Reached on success and failure alike once the init succeeded, so the actions are released
    // exactly once.
    posix_spawn_file_actions_destroy(&actions);
    return error;
}
} // namespace Platform
