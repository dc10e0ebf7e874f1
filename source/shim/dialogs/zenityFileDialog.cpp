// zenity as the file dialog: arguments, process and pipe.
#include "shim/dialogs/zenityFileDialog.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZenityFileDialog
{
namespace
{
constexpr std::size_t kMaxOutput = 1u << 20;

std::string joinPatterns(const std::string& patterns)
{
    std::string joined;
    for (char c : patterns)
        joined += c == ';' ? ' ' : c;
    return joined;
}
} // namespace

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
    std::vector<std::string> args = buildArguments(request);
    std::string program = "zenity";
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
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
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    const bool chosen = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !tooLong;
    if (!chosen)
        output.clear();
    return chosen;
}
} // namespace ZenityFileDialog
