// Numeric property scanners.
#include "console/engine/propertyParsing.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Turns number lists in text into native scalars, points, rectangles and matrices. The tuple
// overloads of scan gather pointers to the destination's members and hand them to a shared loop,
// which calls a reader once per value. A reader moves the cursor past what it consumed, or leaves
// cursor and destination alone when no number follows, and that ends the loop.
std::int32_t clampToInt(double value)
{
    // NaN fails both range comparisons below and would reach the cast, where its conversion is
    // undefined.
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// Reads the next float after white space; false (cursor unchanged) when no
// number follows.
bool nextFloat(const char*& cursor, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    if (end == cursor)
        return false;
    out = value;
    cursor = end;
    return true;
}

// Reads the next base-10 integer after white space, clamped to 32 bits.
bool nextInt(const char*& cursor, std::int32_t& out)
{
    char* end = nullptr;
    const long long value = std::strtoll(cursor, &end, 10);
    if (end == cursor)
        return false;
    // strtoll saturates at the 64-bit limits, so an overlong run of digits still clamps to the
    // correct end. A double holds every 32-bit integer exactly, so values in range pass unchanged.
    out = clampToInt(static_cast<double>(value));
    cursor = end;
    return true;
}

// Reads the next float and rounds it down to an integer.
bool nextFlooredInt(const char*& cursor, std::int32_t& out)
{
    float value = 0.0f;
    if (!nextFloat(cursor, value))
        return false;
    out = clampToInt(std::floor(static_cast<double>(value)));
    return true;
}

void scanFloats(const String& text, float* const* values, int count)
{
    const char* cursor = text.c_str();
    for (int i = 0; i < count && nextFloat(cursor, *values[i]); ++i)
    {
    }
}

void scanInts(const String& text, std::int32_t* const* values, int count)
{
    const char* cursor = text.c_str();
    // One '.' anywhere switches the whole tuple: "1 -2.5" gives 1 and -3, because flooring goes
    // towards negative infinity.
    const bool asFloats = std::strchr(cursor, '.') != nullptr;
    for (int i = 0; i < count; ++i)
        if (!(asFloats ? nextFlooredInt(cursor, *values[i]) : nextInt(cursor, *values[i])))
            break;
}

int countWords(const char* text)
{
    int words = 0;
    bool inWord = false;
    for (const char* walk = text; *walk; ++walk)
    {
        const bool blank = std::isspace(static_cast<unsigned char>(*walk)) != 0;
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}
} // namespace

namespace PropertyParsing
{
bool scan(const String& text, float& value)
{
    // The reader leaves its output alone on failure, so the zero must be stored first. The tuple
    // overloads skip this and keep old members.
    value = 0.0f;
    const char* cursor = text.c_str();
    nextFloat(cursor, value);
    return true;
}

bool scan(const String& text, std::int32_t& value)
{
    value = 0;
    const char* cursor = text.c_str();
    nextInt(cursor, value);
    return true;
}

bool scan(const String& text, Point2F& value)
{
    float* const values[] = {&value.x, &value.y};
    scanFloats(text, values, 2);
    return true;
}

bool scan(const String& text, Point3F& value)
{
    float* const values[] = {&value.x, &value.y, &value.z};
    scanFloats(text, values, 3);
    return true;
}

bool scan(const String& text, Point4F& value)
{
    float* const values[] = {&value.x, &value.y, &value.z, &value.w};
    scanFloats(text, values, 4);
    return true;
}

bool scan(const String& text, Point2I& value)
{
    std::int32_t* const values[] = {&value.x, &value.y};
    scanInts(text, values, 2);
    return true;
}

bool scan(const String& text, Point3I& value)
{
    std::int32_t* const values[] = {&value.x, &value.y, &value.z};
    scanInts(text, values, 3);
    return true;
}

bool scan(const String& text, RectI& value)
{
    std::int32_t* const values[] = {&value.point.x, &value.point.y, &value.extent.x, &value.extent.y};
    scanInts(text, values, 4);
    return true;
}

bool scan(const String& text, MatrixF& value)
{
    // Words are counted, not parsed, before anything is written, so a short text leaves the matrix
    // as it was.
    if (countWords(text.c_str()) < 16)
        return false;
    const char* cursor = text.c_str();
    // The first index runs fastest: i = 4 goes to (0, 1) and i = 7 to (3, 1).
    for (int i = 0; i < 16; ++i)
        if (!nextFloat(cursor, value(i % 4, i / 4)))
            break;
    return true;
}
} // namespace PropertyParsing
