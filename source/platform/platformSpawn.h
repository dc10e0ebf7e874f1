// Starting another program: always an argument vector, never a shell, and
// the child holds none of the game's descriptors (sockets, journals, locks)
// beyond its standard input, output and error.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Platform
{
struct SpawnRequest
{
    /// The program first, then its arguments, each passed as it is.
    std::vector<std::string> argv;
    /// Looks a program name without a '/' up on PATH.
    bool searchPath = false;
    /// The child's working folder; null or empty keeps ours.
    const char* directory = nullptr;
    /// A descriptor that becomes the child's standard output; -1 keeps ours.
    int standardOutput = -1;
    /// The child reads /dev/null instead of our standard input.
    bool standardInputFromNull = false;
};

/// Starts the program; 0 with the child's id in *child, or the system's
/// error number (nothing started). The caller reaps the child.
[[nodiscard]] int spawnProcess(const SpawnRequest& request, pid_t* child);
} // namespace Platform
