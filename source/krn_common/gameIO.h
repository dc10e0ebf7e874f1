// CIO: the game's logger. Only the warning output that the object model uses
// is here so far.
#pragma once

class CIO
{
public:
    /// Prints "Warning: <message>" to the console log; the message is cut at 4 KB.
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
