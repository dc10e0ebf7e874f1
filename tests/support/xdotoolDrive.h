// Runs a folder's "drive.sh" on a virtual X display, for tests that start
// the program there and work its window with xdotool. The script writes a
// line "window=<id>" once it looked for the window; a run that found none
// (now and then xdotool misses a window that is there) is made again.
#pragma once

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace test
{
inline ProgramRun runXdotoolDrive(const std::filesystem::path& folder)
{
    // The X and D-Bus client libraries keep what they allocate for a display
    // connection until the process ends.
    writeFile(folder / "leaks.supp", "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n");
    // Each run looks for a free display from a number of its own: one just
    // left by a server still going down would take the program's window.
    const std::string command = "cd '" + folder.string() +
                                "' && env -u SDL_VIDEODRIVER LSAN_OPTIONS=suppressions=leaks.supp "
                                "timeout -k 10 180 xvfb-run -a -n $((100 + $$ % 800)) -s '-screen 0 "
                                "1024x768x24' sh drive.sh";
    ProgramRun run = runCommand(command);
    for (int again = 0; again < 2 && hasLine(run.output, "window="); ++again)
        run = runCommand(command);
    return run;
}

/// Why the run says nothing about the program: no display, or no adapter
/// of the Direct3D 9 device on it; empty when it ran.
inline std::string xdotoolDriveSkipReason(const ProgramRun& run)
{
    if (run.output.find("xvfb-run: error") != std::string::npos)
        return "the virtual X display did not start:\n" + run.output;
    if (run.output.find(" (D3D9)\n") == std::string::npos)
        return "no OpenGL adapter for the Direct3D 9 device on the virtual display:\n" + run.output;
    return std::string();
}
} // namespace test
