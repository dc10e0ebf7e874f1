// The script functions for the game's screens, fonts and tile dumps; this
// header gives the one that is also a plain operation.
#pragma once

#include <cstdint>

/// The number written between the last '_' before a file name's first '.'
/// and that dot, read as strtol reads it; 0 when the name has no such part
/// or it is a single character.
std::int32_t getGuiFileResolution(const char* fileName);
