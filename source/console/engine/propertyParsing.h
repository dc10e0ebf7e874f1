// Readers of numeric property texts: a property kept as text ("1 2 3") is
// turned into the native value a caller asks for.
//
// Contract: every scanner reads from the start of the text and stops at the
// first word that is not a number; values it does not reach keep what the
// destination held. Integers outside the 32-bit range are clamped. Only the
// matrix scanner can refuse a text.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "math/mRect.h"

namespace PropertyParsing
{
/// The leading decimal number; 0 when the text does not start with one.
bool scan(const String& text, float& value);
/// The leading base-10 integer with an optional sign; 0 when there is none.
bool scan(const String& text, std::int32_t& value);

bool scan(const String& text, Point2F& value);
bool scan(const String& text, Point3F& value);
bool scan(const String& text, Point4F& value);
/// Integer tuples: a text with a '.' is read as floats, each rounded down.
bool scan(const String& text, Point2I& value);
bool scan(const String& text, Point3I& value);
/// x, y, width and height, as for the other integer tuples.
bool scan(const String& text, RectI& value);

/// Sixteen numbers filling the matrix column by column (the first four are
/// the first column). False, and the matrix untouched, for a text of fewer
/// than 16 blank-separated words.
[[nodiscard]] bool scan(const String& text, MatrixF& value);
} // namespace PropertyParsing
