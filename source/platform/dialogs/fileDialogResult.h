// Turns what the file dialog printed into the chosen paths.
//
// Contract: a pure function over outside bytes. One trailing line feed is
// the dialog's own and is dropped; other bytes, line feeds inside names
// included, belong to the names. Invalid UTF-8 becomes U+FFFD. Empty names
// are dropped; no names at all is a failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

[[nodiscard]] bool parseFileDialogResult(std::string_view output, bool multiple,
                                         std::vector<std::string>& paths);
