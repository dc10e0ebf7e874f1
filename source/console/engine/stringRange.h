// Small text helpers shared across the engine: a script argument's text as
// a String read by the console type registered for String, and the search,
// removal and growth of ranges of String. Two Strings are equal by String's
// own == (shared buffer, else length, hashes and bytes). Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "core/util/str.h"

namespace Con
{
/// The text through the String console type's parse; null reads as "".
String consoleArgToString(const char* text);
/// The first element equal to value, else end.
String* findStringInRange(String* begin, String* end, const String& value);
/// Moves the elements not equal to value forward over the others, in their
/// order, releases the texts left behind it and answers the new end.
String* removeStringFromRange(String* begin, String* end, const String& value);
/// Resizes the vector; new elements share the empty text. A growing vector
/// takes half again its capacity, or the size asked when that is more.
void resizeStringVector(std::vector<String>& strings, std::size_t size);
} // namespace Con
