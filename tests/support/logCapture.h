// Captures console output for the length of a test so that it can assert the
// exact messages rather than silencing them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.h"

namespace test
{
struct LoggedLine
{
    ConsoleLogEntry::Level level;
    std::string text;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& lines() const;
    /// True when some captured line equals text exactly.
    bool contains(const std::string& text) const;
    /// True when some captured line of that level equals text exactly.
    bool contains(ConsoleLogEntry::Level level, const std::string& text) const;
    /// How many captured lines equal text exactly.
    std::size_t count(const std::string& text) const;
    void clear();

private:
    bool mWasActive;
};
} // namespace test
