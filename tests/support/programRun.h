// Runs the game program in a folder, as a player would from a shell, and
// collects what it prints.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/testPaths.h"

namespace test
{
/// Replaces every "PORT" in text by the port.
inline std::string withPort(std::string text, int port)
{
    const std::string number = std::to_string(port);
    for (std::size_t at = text.find("PORT"); at != std::string::npos; at = text.find("PORT", at))
        text.replace(at, 4, number);
    return text;
}

/// Script lines that write "ready.txt" into the program's folder: a test
/// that starts a server program waits for the file (waitForFile) before it
/// starts the clients.
inline const char* const kWriteReadyFile = "%ready = new FileObject();\n"
                                           "%ready.openForWrite(\"ready.txt\");\n"
                                           "%ready.writeLine(\"ready\");\n"
                                           "%ready.close();\n"
                                           "%ready.delete();\n";

/// Waits up to the seconds for the file to exist; true once it does.
inline bool waitForFile(const std::filesystem::path& file, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(file))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct ProgramRun
{
    std::string output; ///< standard output and standard error
    int status = -1;    ///< the exit status; -1 when it did not exit
};

/// A shell command with no standard input, its standard error joined to
/// its output.
inline ProgramRun runCommand(const std::string& command)
{
    ProgramRun run;
    FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, count);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

/// An item-list file without lists where the game looks for its item lists,
/// so that a run in the folder starts without the missing file's warning.
inline void writeEmptyGameItemLists(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "scripts/data/core");
    // List count 0, record size 136, format 1.
    const char header[12] = {0, 0, 0, 0, char(136), 0, 0, 0, 1, 0, 0, 0};
    std::FILE* file = std::fopen((folder / "scripts/data/core/itemlists.dat").c_str(), "wb");
    if (!file)
        return;
    (void)std::fwrite(header, 1, sizeof(header), file);
    std::fclose(file);
}

/// The lines of the expected file that output does not hold as whole lines
/// in that order; empty when all appear.
inline std::vector<std::string> linesMissingInOrder(const std::string& output,
                                                    const std::filesystem::path& expectedFile)
{
    std::ifstream in(expectedFile);
    std::stringstream expected;
    expected << in.rdbuf();
    const std::string text = "\n" + output;
    std::vector<std::string> missing;
    std::size_t at = 0;
    std::istringstream lines(expected.str());
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t found = text.find("\n" + line + "\n", at);
        if (found == std::string::npos)
            missing.push_back(line);
        else
            at = found + line.size() + 1;
    }
    return missing;
}

/// The command line that runs command (a program and its quoted arguments)
/// on a virtual X display of its own. Each run looks for a free display from
/// a number of its own, since one just left by a server still going down
/// would take the program's window. On a loaded machine xvfb-run may start
/// the command before the new server takes connections; a program whose
/// first connection fails goes on without a window (its video layer falls
/// back to other drivers), so the command waits, up to ten seconds, until
/// the display answers. The server keeps going when its last client leaves
/// (-noreset): a reset then, after that check or after the program's own
/// probe of the display, refuses the program's next connection for as long
/// as it takes, which on a busy machine is long enough to lose the window.
/// The virtual display has no vertical retrace to wait for, so a program
/// left at its own pace draws a still screen as fast as the software
/// renderer can, a whole core's worth while a test mostly waits: the
/// scripts run here set "$platform::timeManagerProcessInterval = 16;", a
/// monitor's rate, at their start (a run that counts frames or measures
/// their rate keeps the program's own pace).
/// The display's authority file is ".Xauthority" in the folder the command
/// line is run from (the run's own): left to itself, xvfb-run keeps it in a
/// folder of its own under the temporary folder, which it cannot remove when
/// a signal stops it (as timeout does to a run past its limit).
/// The screen is 1024 x 768 unless another size ("WxH") is given.
inline std::string onVirtualDisplay(const std::string& command, const std::string& screen = "1024x768")
{
    return "xvfb-run -a -n $((100 + $$ % 800)) -f \"$PWD/.Xauthority\" -s '-screen 0 " + screen +
           "x24 -noreset' "
           "sh -c 'for i in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; "
           "done; exec \"$0\" \"$@\"' " +
           command;
}

/// What a run found in its folder, so that a try given up and made again
/// starts from the same folder: a screenshot or save the lost try wrote
/// would otherwise already be there for the next try's script to find,
/// which then goes on before its own file is written.
class FolderStart
{
public:
    explicit FolderStart(const std::filesystem::path& folder) : mFolder(folder)
    {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            mEntries.insert(it->path());
    }

    /// Removes what was made in the folder since it was looked at.
    void restore() const
    {
        std::vector<std::filesystem::path> made;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(mFolder, error), end; !error && it != end;
             it.increment(error))
        {
            if (!mEntries.contains(it->path()))
            {
                made.push_back(it->path());
                it.disable_recursion_pending();
            }
        }
        for (const std::filesystem::path& path : made)
            std::filesystem::remove_all(path, error);
    }

private:
    std::filesystem::path mFolder;
    std::set<std::filesystem::path> mEntries;
};

/// Whether a failed run's leak checker had its own thread die while it
/// stopped the program's threads at exit (llvmpipe's among them): such a run
/// says nothing about the program.
inline bool leakTracerDied(const ProgramRun& run)
{
    return run.status != 0 && run.output.find("Tracer caught signal") != std::string::npos;
}

/// "vorlith <arguments>" in folder, with environment assignments before it
/// ("NAME=value ", or "env -u NAME "). The folder is the player's home too,
/// so that the user data folder the program makes there goes with it. A run
/// whose leak checker died runs once more from the folder as the first found
/// it, and then once without the leak check, which still checks everything
/// the program does.
inline ProgramRun runProgram(const std::filesystem::path& folder, const std::string& arguments,
                             const std::string& environment = "")
{
    const std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() + "' " +
                                environment + "'" + vorlithPath() + "' " + arguments;
    const FolderStart start(folder);
    ProgramRun run = runCommand(command);
    if (leakTracerDied(run))
    {
        start.restore();
        run = runCommand(command);
    }
    if (leakTracerDied(run))
    {
        start.restore();
        run = runCommand("export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; " + command);
    }
    return run;
}

/// "vorlith <arguments>" in folder on a virtual X display of its own
/// (onVirtualDisplay), whatever video driver the tests run under. timeout
/// ends a program that hangs. environment holds assignments for the program
/// ("NAME=value "), as for runProgram. The X and D-Bus client libraries
/// keep what they allocate for a display connection until the process ends: a
/// "leaks.supp" in folder tells the leak checker so (by its full path, as
/// the program may change its working folder).
inline ProgramRun runOnVirtualDisplay(const std::filesystem::path& folder, const std::string& arguments,
                                      const std::string& environment = "")
{
    if (FILE* supp = std::fopen((folder / "leaks.supp").c_str(), "w"))
    {
        std::fputs("leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n", supp);
        std::fclose(supp);
    }
    const std::string command = "cd '" + folder.string() + "' && env -u SDL_VIDEODRIVER " + environment +
                                "LSAN_OPTIONS=suppressions='" + (folder / "leaks.supp").string() +
                                "' timeout -k 10 180 " +
                                onVirtualDisplay(std::string("'") + vorlithPath() + "' " + arguments);
    // The leak checker's own thread sometimes dies while it stops the
    // program's threads (llvmpipe's among them) at exit; such a run says
    // nothing, so it runs again, and a third time without the leak check,
    // which still checks everything the program does. A run killed by a
    // broken pipe (status 141) before its script printed anything was seen
    // once under a parallel ctest; its cause is not found, so such a run
    // also goes once more. Each try starts from the folder as the first
    // found it.
    const FolderStart start(folder);
    ProgramRun run = runCommand(command);
    if (run.status == 141)
    {
        start.restore();
        run = runCommand(command);
    }
    if (leakTracerDied(run))
    {
        start.restore();
        run = runCommand(command);
    }
    if (leakTracerDied(run))
    {
        start.restore();
        run = runCommand("export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; " + command);
    }
    return run;
}

/// The peak resident size in KiB that "/usr/bin/time -f '\npeak %M'" printed
/// at the end of output; -1 when it is not there.
inline long peakKiB(const std::string& output)
{
    const std::size_t at = output.rfind("\npeak ");
    return at == std::string::npos ? -1 : std::stol(output.substr(at + 6));
}

/// The text after the first line of output starting with the prefix, or
/// "(none)".
inline std::string lineAfter(const std::string& output, const std::string& prefix)
{
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return "(none)";
}

/// True when output holds the line exactly.
inline bool hasLine(const std::string& output, const std::string& line)
{
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

/// Why a run on the virtual display tells nothing about the canvas: the
/// display did not start, or the canvas looked for adapters and found no
/// OpenGL one for the Direct3D 9 device. Empty when the run counts.
inline std::string virtualDisplaySkipReason(const ProgramRun& run)
{
    if (run.output.find("xvfb-run: error") != std::string::npos)
        return "the virtual X display did not start:\n" + run.output;
    if (hasLine(run.output, "GuiCanvas::onAdd - selecting best adapter...") &&
        run.output.find(" (D3D9)\n") == std::string::npos)
        return "no OpenGL adapter for the Direct3D 9 device on the virtual display:\n" + run.output;
    return std::string();
}
} // namespace test
