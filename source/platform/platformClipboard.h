// The system clipboard's text, UTF-8 both ways.
#pragma once

#include <string>

namespace Platform
{
/// The clipboard's text; empty when it holds none.
std::string getClipboard();
/// False when text is null or the clipboard cannot take it.
bool setClipboard(const char* text);
} // namespace Platform
