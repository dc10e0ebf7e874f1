// Calls of the designers' script formulas by name. A formula is called once
// per question in combat, so no statement text is compiled for it, and the
// answer is copied before any other script can run and replace it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "core/util/str.h"

namespace ScriptFormula
{
/// The global function's answer as text; the empty text when it is missing.
inline String call(const char* function, const char* argument = nullptr)
{
    const char* argv[2] = {function, argument};
    TextArgumentCells cells(argument ? 2 : 1, argv);
    return String(Con::executeFunction(cells.count(), cells.refs()).getText());
}

/// The answer to one integer argument, read as an integer (0 when none).
inline std::int32_t callInt(const char* function, std::int32_t argument)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", argument);
    return std::int32_t(std::strtol(call(function, text).c_str(), nullptr, 10));
}
} // namespace ScriptFormula
