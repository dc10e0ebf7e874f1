// The multi-line markup text control. For now only its markup stripping,
// which player names and other plain texts already go through.
#pragma once

#include <cstddef>
#include <string>

class GuiMLTextCtrl
{
public:
    /// Longest stripped text, in bytes.
    static constexpr std::size_t MaxStrippedBytes = 63;

    /// The text without characters below 32 and without the well-formed
    /// markup tags that change style, layout or links; other tags stay as
    /// text. At most MaxStrippedBytes bytes, never ending inside a UTF-8
    /// sequence.
    static std::string stripControlChars(const char* text);
};
