// The engine's main loop: start-up, command-line handling, frames and
// shutdown, bracketed by runEngine.
//
// Contract: init starts the console, the object model and the platform
// layer; handleCommandLine hands the arguments to the services that read
// them and runs the game's main script (the first argument, else "main.cs"
// in the current folder), false when the script cannot run; runFrame runs
// one frame, false once the program should end; shutdown undoes init.
// Main thread only.
#pragma once

#include <cstdint>

class StandardMainLoop
{
public:
    static void init();
    [[nodiscard]] static bool handleCommandLine(std::int32_t argc, const char** argv);
    [[nodiscard]] static bool runFrame();
    static void shutdown();
};
