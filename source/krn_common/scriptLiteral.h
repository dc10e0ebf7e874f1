// Texts that go into evaluated script as data: the quoted, escaped literal
// of a text, so that quotes, ");" or newlines in names and typed texts never
// run as script.
#pragma once

#include <string>

/// The text as a double-quoted script string literal.
std::string scriptStringLiteral(const char* text);
