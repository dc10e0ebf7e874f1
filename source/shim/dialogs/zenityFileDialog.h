// The native file dialog on Linux: `zenity --file-selection`, started with an
// argument vector (never through a shell) and read back from its output.
//
// Contract: run blocks until the dialog closes. It is false when zenity is
// missing, cannot start, was cancelled or failed (so always false on a
// machine without a display). Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZenityFileDialog
{
/// Separates the names of a multiple selection: a byte no typed file name
/// holds, unlike zenity's default '|'.
constexpr char MultipleSeparator = '\x1e';

struct Request
{
    bool save = false;
    bool multiple = false;
    bool directory = false;
    bool confirmOverwrite = false;
    std::string title;
    /// Folder (ending in '/') or file the dialog starts at; empty for none.
    std::string startPath;
    /// (description, patterns separated by ';').
    std::vector<std::pair<std::string, std::string>> filters;
};

/// The program's arguments after its name.
std::vector<std::string> buildArguments(const Request& request);

/// Runs the dialog; on success output holds what zenity printed (at most
/// 1 MiB; more counts as a failure).
[[nodiscard]] bool run(const Request& request, std::string& output);
} // namespace ZenityFileDialog
