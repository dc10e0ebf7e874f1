// Helpers of the asset tests: a running script engine and kernel, field
// access by name, and the text of written files.
#pragma once

#include <filesystem>
#include <string>

#include "console/simTestSupport.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace test
{
/// Whether a line of exactly that text was logged at warning level.
inline bool warned(const LogCapture& log, const std::string& text)
{
    for (const LoggedLine& line : log.lines())
        if (line.level == ConsoleLogEntry::Warning && line.text == text)
            return true;
    return false;
}

inline std::size_t countLines(const LogCapture& log, const std::string& text)
{
    std::size_t count = 0;
    for (const LoggedLine& line : log.lines())
        count += line.text == text ? 1 : 0;
    return count;
}
} // namespace test
