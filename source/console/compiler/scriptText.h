// The one way engine code puts data into script text it builds and then
// evaluates: values as quoted string literals with the script's escapes,
// names only after they pass the name grammar.
//
// Contract: quoteScriptString's result, read by the script lexer, is exactly
// the given text; isScriptName accepts only what the lexer reads as one
// identifier, so neither can end a statement or start another.
#pragma once

#include "core/util/str.h"

namespace Con
{
/// text as a script string literal: a double quote, the escaped text, a double quote.
String quoteScriptString(const char* text);
/// The escaped text without the surrounding quotes.
String escapeScriptString(const char* text);
/// True for a letter or '_' followed by letters, digits and '_'; false for the empty text.
bool isScriptName(const char* text);
} // namespace Con
