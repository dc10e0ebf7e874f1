// The player's preferences ("prefs.cs") and key bindings ("binds.cs"): script
// text in the user data folder, one statement per line.
//
// Contract: lines are read whole (a carriage return anywhere is dropped) and
// each is handed on by itself, so a statement never spans lines; a line
// longer than MaxScriptLineLength is reported and skipped whole, never split
// into pieces that would run as statements of their own. Lines are not cut
// at 510 characters as a fixed line buffer would cut them: the rest of a
// long line would then run as a statement of its own, so that the tail of a
// long quoted text (a saved name, a bound command) became script. Saving
// replaces "prefs.cs" only after the complete new file is written. Main
// thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class Stream;

namespace Con
{
/// The preferences version stored in $pref::KRN::version.
constexpr std::int32_t PrefsVersion = 1060057;
/// Longest line a preferences or bindings file may hold. Each line runs as a
/// statement of its own, so a line cut short would split a saved value (a
/// long text preference, a binding's command) into two statements: the first
/// broken, the second run as script. A line is kept whole up to this length,
/// and a longer one is skipped with an error rather than cut.
constexpr std::uint32_t MaxScriptLineLength = 64 * 1024;
/// Largest preferences or bindings file read.
constexpr std::uint32_t MaxScriptLineFileSize = 16 * 1024 * 1024;

enum class LineRead
{
    Line,    ///< line holds the next line
    TooLong, ///< the next line was longer than the limit and has been passed over
    End,     ///< nothing is left
};

/// Reads the next line of stream into line: leading carriage returns are
/// skipped, the line ends at a line feed or the end of the stream, carriage
/// returns inside it are dropped.
LineRead readScriptLine(Stream& stream, String& line, std::uint32_t maxLength = MaxScriptLineLength);

/// Hands one line of script to the evaluator.
using ScriptLineEvaluator = void (*)(const char* line);

/// The two files the console reads line by line.
enum class UserScriptFile
{
    Prefs,
    Binds,
};

/// Reads the user data folder's file of that kind and hands every line to
/// evaluate, with the found, importing and done messages (or the not-found
/// message). False when the file cannot be read.
bool importUserScriptFile(UserScriptFile file, ScriptLineEvaluator evaluate);
/// As importUserScriptFile, from the file at path.
bool importScriptLines(const char* path, UserScriptFile file, ScriptLineEvaluator evaluate);

/// Stores the preferences version and writes every "$pref::*" global to the
/// user data folder's "prefs.cs", replacing it. False when the file cannot
/// be written (reported by the export).
bool saveClientPrefs();
} // namespace Con
