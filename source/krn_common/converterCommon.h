// CConverterCommon: the game's dictionary between names and ids, and its
// text variables. Only the display names of unit commands are here so far.
//
// Contract: unknown input gives the fallback text, never a failure.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class CConverterCommon
{
public:
    /// The display name of a unit command in log lines.
    static String cmdToString(std::int32_t code, std::int32_t category);
};
