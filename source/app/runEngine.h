// The program's outermost control flow.
#pragma once

#include <cstdint>

/// Runs the main loop from start-up to shutdown and returns the process exit
/// code: the process's return status, or 1 (after the "Error" box) when the
/// command line could not be handled, in which case nothing is shut down.
/// Relaunches the program once it has shut down when a restart was asked for.
std::int32_t runEngine(std::int32_t argc, const char** argv);
