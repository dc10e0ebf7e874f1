// The character database editor's side of its dialogs: statements that
// name the dialogs' controls, evaluated, and their results read back.
#pragma once

#include <cstdint>

#include "core/util/str.h"

namespace chargen
{
/// Evaluates a statement of the dialogs; reading statements may be written
/// with or without "return".
String readText(const char* statement);
/// The statement's result as a number; no result or text that is no number
/// reads 0.
std::int32_t readInt(const char* statement);
bool readBool(const char* statement);
void run(const char* statement);
void runFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// A text as one script string literal, quotes included.
String quoted(const char* text);
/// Pushes (layer 0, centred) or pops the named dialog; a missing dialog or
/// canvas is skipped.
void showDialog(const char* name, bool shown);
/// Skill level of a stored raw value: raw + 1 within 1..10.
std::int32_t skillLevel(std::int32_t raw);
} // namespace chargen
