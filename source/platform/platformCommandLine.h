// Splitting a command line given as one text into an argument vector, the
// way the engine's entry reads a command line that arrives unsplit (a
// relaunch request, a program started by shellExecute).
#pragma once

#include <string>
#include <vector>

namespace Platform
{
/// Element 0 is the executable's path, cut to 255 bytes (never inside a
/// UTF-8 sequence). The rest of the text splits at ASCII white space only:
/// quotes and backslashes are ordinary bytes, and bytes 128..255 always
/// belong to a token.
std::vector<std::string> splitCommandLine(const char* executablePath, const char* commandLine);

/// The program's arguments as the entry hands them on: element 0 the
/// running executable's full path (cut as above; the given first argument
/// when the system cannot tell the path), then the arguments after the first
/// as they arrived, already split.
std::vector<std::string> programArguments(int argc, const char* const* argv);

/// The running executable's full path as the system gives it; empty when
/// the system cannot tell.
std::string runningExecutablePath();
} // namespace Platform
