// Console output echoed to the process's standard output, as a program
// started from a terminal is expected to print.
#pragma once

namespace Platform
{
/// Adds the console consumer of standard output before it shows the
/// console: the warnings and errors printed from now on are kept (a start
/// that refuses a damaged archive does so before the banner), normal lines
/// reach only the console's other consumers and its log.
void keepStartupWarnings();
/// Adds a console consumer that writes every printed text to standard
/// output, one plain line per line of text (or ends the keeping of
/// keepStartupWarnings). Calling it again adds nothing.
void echoConsoleToStandardOutput();
/// Writes the warnings and errors kept before standard output showed the
/// console, as if printed now, and keeps no more.
void writeKeptStartupWarnings();
/// Removes that consumer again.
void stopEchoingConsole();
/// Keeps the lines printed from now on off standard output until the main
/// script chooses quiet or not, or the hold is released: a start whose
/// script asks for quiet prints none of its own start-up lines.
void holdStandardOutput();
/// Writes the held lines (those the quiet setting shows) and ends the hold.
void releaseStandardOutput();
/// While quiet, normal lines stay off standard output (warnings and errors
/// still show): a run that only measures prints only what it measured.
/// Ends a hold, leaving out or writing the held lines accordingly.
void setStandardOutputQuiet(bool quiet);
bool isStandardOutputQuiet();

/// While one lives, the lines its thread prints reach the console and its
/// other consumers but not standard output: start-up work done later, on
/// first use, prints its lines where the start printed them.
class StartupLinesOffStandardOutput
{
public:
    StartupLinesOffStandardOutput();
    ~StartupLinesOffStandardOutput();
    StartupLinesOffStandardOutput(const StartupLinesOffStandardOutput&) = delete;
    StartupLinesOffStandardOutput& operator=(const StartupLinesOffStandardOutput&) = delete;
};
} // namespace Platform
