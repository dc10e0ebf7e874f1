// Console output echoed to the process's standard output, as a program
// started from a terminal is expected to print.
#pragma once

namespace Platform
{
/// Adds a console consumer that writes every printed text to standard
/// output, one plain line per line of text. Calling it again adds nothing.
void echoConsoleToStandardOutput();
/// Removes that consumer again.
void stopEchoingConsole();
} // namespace Platform
