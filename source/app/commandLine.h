// The options the program itself reads from its command line, before the
// main script runs.
#pragma once

#include <cstdint>

#include "core/util/str.h"

namespace CommandLine
{
/// Longest absolute folder or script path the start-up accepts, in bytes.
constexpr std::uint32_t MaxPathBytes = 1024;

/// The folder of an argument "-user_path=<folder>" (the option's name in any
/// letter case), ending with '/'; the empty text for any other argument,
/// including one with no or more than one '='.
String userPathFrom(const char* argument);

/// True when the arguments start (after the program's path) with
/// "-project <folder>" in any letter case; "-project" as the last argument
/// is no option.
bool hasProjectOption(std::int32_t argc, const char* const* argv);
} // namespace CommandLine
