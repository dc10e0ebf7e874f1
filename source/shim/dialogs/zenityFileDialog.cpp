// zenity as the file dialog: arguments, process and pipe.
#include "shim/dialogs/zenityFileDialog.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platformSpawn.h"

namespace ZenityFileDialog
{
namespace
{
// Upper limit of the dialog output kept in memory, in bytes.
constexpr std::size_t kMaxOutput = 1u << 20;

// zenity parts the patterns of one filter by spaces, so "*.png;*.jpg" becomes "*.png *.jpg".
std::string joinPatterns(const std::string& patterns)
{
    std::string joined;
    for (char c : patterns)
        joined += c == ';' ? ' ' : c;
    return joined;
}
} // namespace

// Each option and its value form one element joined by '=', so spaces or quotes in a title or path
// need no escaping.
std::vector<std::string> buildArguments(const Request& request)
{
    std::vector<std::string> args = {"--file-selection"};
    if (!request.title.empty())
        args.push_back("--title=" + request.title);
    if (!request.startPath.empty())
        args.push_back("--filename=" + request.startPath);
    if (request.directory)
        args.push_back("--directory");
    if (request.save)
    {
        args.push_back("--save");
        if (request.confirmOverwrite)
            args.push_back("--confirm-overwrite");
    }
    if (request.multiple)
    {
        args.push_back("--multiple");
        args.push_back(std::string("--separator=") + MultipleSeparator);
    }
    for (const auto& [description, patterns] : request.filters)
        args.push_back("--file-filter=" + description + " | " + joinPatterns(patterns));
    return args;
}

bool run(const Request& request, std::string& output)
{
    output.clear();
    Platform::SpawnRequest spawn;
    spawn.argv = buildArguments(request);
    spawn.argv.insert(spawn.argv.begin(), "zenity");
    spawn.searchPath = true;
    spawn.standardInputFromNull = true;

    int pipeEnds[2];
    // Close-on-exec keeps both ends out of unrelated child processes; a stray copy of the write
    // end would delay the end of the output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    spawn.standardOutput = pipeEnds[1];
    pid_t child = 0;
    const int spawned = Platform::spawnProcess(spawn, &child);
    // The parent must drop its write end before reading: read reports the end only when no writer
    // is left, so the loop below would otherwise never finish.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return false;
    }

    bool tooLong = false;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (output.size() + static_cast<std::size_t>(got) > kMaxOutput)
            tooLong = true; // keep draining so the child can end
        else
            output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Collects the child so that it does not stay a zombie, and tries again when a signal
    // interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // zenity exits with 0 only after a choice; cancelling gives another code, and death by a
    // signal fails WIFEXITED.
    const bool chosen = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !tooLong;
    if (!chosen)
        output.clear();
    return chosen;
}
} // namespace ZenityFileDialog
