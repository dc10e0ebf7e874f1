// The check a GUI editor paste passes before its text runs: any program can
// fill the platform clipboard, so only the object text the editor itself
// writes is run.
//
// Contract: parses the text and walks its syntax tree; runs nothing and
// creates nothing. Main thread only (the script parser is global).
#pragma once

namespace GuiClipboardText
{
/// True when the text is one `new SimSet(name) { ... };` block whose body is
/// field assignments of literal values and nested `new Class(name) { ... };`
/// blocks of GuiControl classes of the same form (a literal name, no copy
/// source, no constructor arguments).
[[nodiscard]] bool isGuiObjectText(const char* text);
} // namespace GuiClipboardText
