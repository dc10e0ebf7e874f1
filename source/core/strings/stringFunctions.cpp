// Zero-terminated text toolkit.
#include "core/strings/stringFunctions.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Shared result buffer of the unit functions (main thread only).
char gUnitBuffer[UnitBufferSize];

// The program runs in the "C" locale, where case is ASCII's: changed here
// without a call per character.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// A null delimiter set is taken as the empty set.
const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Length of the unit starting at text (up to the next delimiter or the end).
std::uint32_t unitLength(const char* text, const char* delimiters)
{
    // With an empty delimiter set strcspn runs to the terminator, so the whole text is one unit.
    return static_cast<std::uint32_t>(std::strcspn(text, delimiters));
}

// Start of unit index, or null when the text runs out before it. A trailing
// delimiter opens no unit, in line with countUnits.
const char* findUnit(const char* text, std::uint32_t index, const char* delimiters)
{
    // An empty text has no units at all, so even index 0 is missing.
    if (text == nullptr || *text == '\0')
        return nullptr;
    const char* p = text;
    // Each pass steps over one unit and the delimiter that closes it. With "," as the set, index 1
    // of "a,,b" points at the second comma, which is an empty unit, while index 1 of "a," is null.
    for (std::uint32_t i = 0; i < index; ++i)
    {
        p += unitLength(p, delimiters);
        if (*p == '\0')
            return nullptr;
        ++p;
        if (*p == '\0')
            return nullptr;
    }
    return p;
}

// Appends into a fixed buffer, cutting at its capacity and keeping it terminated.
class BoundedWriter
{
public:
    // The size must be at least 1, because the terminator is written at once. That write also
    // happens before a source text is read, so a source lying at the start of the same buffer
    // would be lost.
    BoundedWriter(char* buffer, std::uint32_t size) : mBuffer(buffer), mSize(size) { mBuffer[0] = '\0'; }

    void put(const char* text, std::uint32_t length)
    {
        // mLength stays at or below mSize - 1, so this subtraction cannot wrap. With size 8 and 5
        // bytes stored the room is 2, and a text of 4 bytes is cut to its first 2.
        const std::uint32_t room = mSize - 1 - mLength;
        if (length > room)
            length = room;
        std::memcpy(mBuffer + mLength, text, length);
        mLength += length;
        mBuffer[mLength] = '\0';
    }
    void put(char c) { put(&c, 1); }

    const char* text() const { return mBuffer; }

private:
    char* mBuffer;
    std::uint32_t mSize;
    std::uint32_t mLength = 0;
};

// Digit runs compared as integers: the longer run is larger; equal lengths are
// decided by the first differing digit.
int compareDigitRunsAsIntegers(const char* a, const char* b)
{
    // Holds the order of the first differing digit, which counts only if both runs end together.
    // For "19" and "123" it becomes 1 at the second digit, but the first run then ends and the
    // result is -1.
    int bias = 0;
    for (;; ++a, ++b)
    {
        const bool digitA = isDigit(*a);
        const bool digitB = isDigit(*b);
        if (!digitA && !digitB)
            return bias;
        if (!digitA)
            return -1;
        if (!digitB)
            return 1;
        if (bias == 0 && *a != *b)
            bias = *a < *b ? -1 : 1;
    }
}

// Digit runs compared as fractions: the first differing digit decides and the
// run that ends first is smaller.
int compareDigitRunsAsFractions(const char* a, const char* b)
{
    // Works like the digits after a decimal point: "05" sorts before "1" and "010" before "02",
    // and "0" sorts before "05" because it ends first.
    for (;; ++a, ++b)
    {
        const bool digitA = isDigit(*a);
        const bool digitB = isDigit(*b);
        if (!digitA && !digitB)
            return 0;
        if (!digitA)
            return -1;
        if (!digitB)
            return 1;
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
}

bool charsMatch(char p, char t, bool caseSensitive)
{
    return caseSensitive ? p == t : upper(p) == upper(t);
}

// The pattern runs to patternEnd so that the pieces of a pattern list can be
// matched in place.
bool matchWildcardRange(const char* p, const char* patternEnd, const char* t, bool caseSensitive)
{
    // The part before the first '*' has to match character by character from the start of the
    // text, so a mismatch here is final.
    while (*t != '\0' && p != patternEnd && *p != '*')
    {
        if (*p != '?' && !charsMatch(*p, *t, caseSensitive))
            return false;
        ++p;
        ++t;
    }

    // The place to resume after a mismatch: the pattern just behind the latest '*', and the next
    // text position to try it at. Earlier stars need no retry, since the latest one can take up
    // any further characters.
    const char* retryPattern = nullptr;
    const char* retryText = nullptr;
    while (*t != '\0')
    {
        if (p != patternEnd && *p == '*')
        {
            // A '*' that ends the pattern accepts whatever text is left.
            if (++p == patternEnd)
                return true;
            retryPattern = p;
            retryText = t + 1;
        }
        else if (p != patternEnd && (*p == '?' || charsMatch(*p, *t, caseSensitive)))
        {
            ++p;
            ++t;
        }
        else
        {
            // Without a '*' to stretch, a mismatch or leftover text means failure.
            if (retryPattern == nullptr)
                return false;
            // Lets the '*' swallow one more character and tries again. For "*ab" on "aab", 'b'
            // fails against the second 'a', so matching resumes with pattern 'a' at text position
            // 1 and then succeeds.
            p = retryPattern;
            t = retryText++;
        }
    }

    // The text is used up, so the rest of the pattern may hold only stars, each matching an empty
    // run.
    while (p != patternEnd && *p == '*')
        ++p;
    return p == patternEnd;
}
} // namespace

// ---- Formatting and scanning ----------------------------------------------

int formatToBuffer(char* buffer, std::uint32_t size, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int written = formatToBufferV(buffer, size, format, args);
    va_end(args);
    return written;
}

int formatToBufferV(char* buffer, std::uint32_t size, const char* format, std::va_list args)
{
    if (buffer == nullptr || size == 0)
        return -1;
    // vsnprintf returns the length the full text needs, not what it stored. A text of 8 characters
    // in a buffer of 8 therefore counts as cut, since the terminator takes the last byte and only
    // 7 characters remain.
    const int needed = std::vsnprintf(buffer, size, format, args);
    if (needed < 0 || static_cast<std::uint32_t>(needed) >= size)
        return -1;
    return needed;
}

void printToStdout(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    printToStdoutV(format, args);
    va_end(args);
}

void printToStdoutV(const char* format, std::va_list args)
{
    std::vprintf(format, args);
    // Flushing makes the output appear at once even when stdout is a pipe or a file, which is
    // normally buffered in blocks.
    std::fflush(stdout);
}

int scanFormatted(const char* text, const char* format, ...)
{
    if (text == nullptr || format == nullptr)
        return 0;
    // Counts before scanning, so a refused format has touched none of the caller's variables.
    // "%d%%%s" counts as 2, and a suppressed conversion such as "%*d" counts as well.
    std::uint32_t conversions = 0;
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (*p != '%')
            continue;
        // Skips the second '%' of a pair, which would otherwise be taken for the start of a
        // conversion.
        if (p[1] == '%')
            ++p;
        else
            ++conversions;
    }
    if (conversions > MaxScanConversions)
        return 0;

    std::va_list args;
    va_start(args, format);
    // The result is passed on as it is, so it can be EOF, a negative value, when the text ends
    // before the first conversion.
    const int result = std::vsscanf(text, format, args);
    va_end(args);
    return result;
}

char* duplicateText(const char* text, const char* file, int line)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    // The extra byte brings the terminator along.
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* concatenateTexts(char* buffer, std::uint32_t size, ...)
{
    // The writer needs room for at least the terminator.
    if (buffer == nullptr || size == 0)
        return buffer;
    BoundedWriter out(buffer, size);
    std::va_list args;
    va_start(args, size);
    // Only the null pointer ends this loop, so the caller must pass one. Once the buffer is full
    // the remaining texts are still walked but add nothing.
    while (const char* text = va_arg(args, const char*))
        out.put(text, static_cast<std::uint32_t>(std::strlen(text)));
    va_end(args);
    return buffer;
}

// ---- Comparing and matching ----------------------------------------------

int compareNatural(const char* a, const char* b, bool ignoreCase)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    // Each turn skips white space, compares whole digit runs if both texts stand at a digit, and
    // then compares and steps over one character. Since white space is skipped between any two
    // characters, "a b" and "ab" are equal.
    for (;;)
    {
        while (isWhiteSpace(*a))
            ++a;
        while (isWhiteSpace(*b))
            ++b;
        char ca = *a;
        char cb = *b;

        if (isDigit(ca) && isDigit(cb))
        {
            // One leading '0' on either side is enough to choose fractions. In "1.05" and "1.1"
            // the runs "05" and "1" give -1 that way, while "9" and "10" are compared as integers
            // and give -1 by length.
            const int result = (ca == '0' || cb == '0') ? compareDigitRunsAsFractions(a, b)
                                                        : compareDigitRunsAsIntegers(a, b);
            // A result of 0 means both runs hold the same digits, so the code below can step
            // through them one at a time without changing the outcome.
            if (result != 0)
                return result;
        }

        // If only one text has ended, its terminator takes part below as 0 and differs from the
        // other character, so the loop returns before stepping past an end.
        if (ca == '\0' && cb == '\0')
            return 0;
        if (ignoreCase)
        {
            ca = upper(ca);
            cb = upper(cb);
        }
        // Signed on purpose: bytes 0x80 and above order before ASCII.
        if (static_cast<signed char>(ca) < static_cast<signed char>(cb))
            return -1;
        if (static_cast<signed char>(ca) > static_cast<signed char>(cb))
            return 1;
        ++a;
        ++b;
    }
}

int compareNaturalCaseSensitive(const char* a, const char* b)
{
    return compareNatural(a, b, false);
}

int compareNaturalNoCase(const char* a, const char* b)
{
    return compareNatural(a, b, true);
}

// Both pointers must be valid, as null is not tested here. When one text is a prefix of the other,
// its terminator is the smaller value and it sorts first.
int compareUtf16(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
    }
}

bool textsEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    if (text == nullptr || prefix == nullptr)
        return false;
    // A text shorter than the prefix fails at its terminator, which differs from the prefix
    // character there, so nothing behind it is read. An empty prefix matches every text.
    for (; *prefix != '\0'; ++prefix, ++text)
    {
        if (lower(*text) != lower(*prefix))
            return false;
    }
    return true;
}

bool endsWithNoCase(const char* text, const char* suffix)
{
    if (text == nullptr || suffix == nullptr)
        return false;
    const std::size_t textLength = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    // Has to come before the pointer arithmetic below, which would otherwise point in front of the
    // text.
    if (suffixLength > textLength)
        return false;
    return startsWithNoCase(text + textLength - suffixLength, suffix);
}

const char* findNoCase(const char* text, const char* part)
{
    return findSubstring(text, part, 0, FindNoCase);
}

const char* findSubstring(const char* text, const char* part, std::uint32_t start, std::uint32_t mode)
{
    if (text == nullptr || part == nullptr || *part == '\0')
        return nullptr;
    const std::size_t textLength = std::strlen(text);
    const std::size_t partLength = std::strlen(part);
    const bool noCase = (mode & FindNoCase) != 0;

    auto matchesAt = [&](const char* p)
    {
        // Stops at the text's terminator, which never equals a byte of part.
        for (std::size_t i = 0; i < partLength; ++i)
        {
            const char t = noCase ? lower(p[i]) : p[i];
            const char q = noCase ? lower(part[i]) : part[i];
            if (t != q)
                return false;
        }
        return true;
    };

    if ((mode & FindBackwards) != 0)
    {
        // Turns start into the first position to test, one before it. For "bc" in "abcabc", start
        // 0 begins at the terminator and finds offset 4, while start 4 begins at offset 3 and
        // finds offset 1.
        std::size_t position = start == 0 ? textLength : start - 1;
        if (position > textLength)
            position = textLength;
        for (const char* p = text + position;; --p)
        {
            if (matchesAt(p))
                return p;
            // Tested after the match so that the first byte is tried too and p does not move in
            // front of the text.
            if (p == text)
                return nullptr;
        }
    }

    // Besides finding nothing, a start past the end would make the unsigned remainder in the loop
    // below wrap to a huge value.
    if (start > textLength)
        return nullptr;
    // Stops as soon as the remaining text is shorter than part. As part has at least one byte, p
    // does not pass the terminator.
    for (const char* p = text + start; textLength - (p - text) >= partLength; ++p)
    {
        if (matchesAt(p))
            return p;
    }
    return nullptr;
}

const char* findChar(const char* text, char character, std::uint32_t start, std::uint32_t mode)
{
    // A zero character is refused because the backward search begins at the terminator and would
    // report it as a match.
    if (text == nullptr || character == '\0')
        return nullptr;
    const std::size_t textLength = std::strlen(text);
    const bool noCase = (mode & FindNoCase) != 0;
    // Folded once here, so the search loops only have to fold the text's side.
    const char wanted = noCase ? lower(character) : character;
    auto matches = [&](char c) { return (noCase ? lower(c) : c) == wanted; };

    if ((mode & FindBackwards) != 0)
    {
        // The first position may be the terminator; it cannot match, since the wanted character is
        // not zero.
        std::size_t position = start == 0 ? textLength : start - 1;
        if (position > textLength)
            position = textLength;
        for (const char* p = text + position;; --p)
        {
            if (matches(*p))
                return p;
            if (p == text)
                return nullptr;
        }
    }

    if (start > textLength)
        return nullptr;
    for (const char* p = text + start; *p != '\0'; ++p)
    {
        if (matches(*p))
            return p;
    }
    return nullptr;
}

bool matchWildcard(const char* pattern, const char* text, bool caseSensitive)
{
    if (pattern == nullptr || text == nullptr)
        return false;
    return matchWildcardRange(pattern, pattern + std::strlen(pattern), text, caseSensitive);
}

bool matchAnyPattern(const char* patternList, const char* text, bool caseSensitive)
{
    if (patternList == nullptr || text == nullptr)
        return false;
    const char* piece = patternList;
    while (*piece != '\0')
    {
        // Each piece is matched where it stands, from piece up to the tab or the end of the list,
        // so nothing is copied.
        const char* end = std::strchr(piece, '\t');
        if (end == nullptr)
            end = piece + std::strlen(piece);
        // Without the first test an empty piece, as between two adjacent tabs, would match an
        // empty text.
        if (end != piece && matchWildcardRange(piece, end, text, caseSensitive))
            return true;
        // Steps over a tab, or stays on the terminator so that the loop ends.
        piece = *end == '\t' ? end + 1 : end;
    }
    return false;
}

// ---- Character classes ---------------------------------------------------

bool isDigit(char c)
{
    // The cast is needed because a plain char may be negative, and the standard classification
    // functions are undefined for such values.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isWhiteSpace(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && std::isspace(byte) != 0;
}

void toUpperInPlace(char* text)
{
    // The null test in the loop condition makes a null text a no-op.
    for (; text != nullptr && *text != '\0'; ++text)
        *text = upper(*text);
}

void toLowerInPlace(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
        *text = lower(*text);
}

// ---- Units ---------------------------------------------------------------

namespace
{
// Collects a text of any length, for callers that must not lose what the
// shared unit buffer cannot hold.
class GrowingWriter
{
public:
    // Clears the result first, so an operation that writes nothing leaves it empty. The source
    // text must therefore not point into the result string.
    explicit GrowingWriter(std::string& text) : mText(text) { mText.clear(); }
    void put(const char* text, std::uint32_t length) { mText.append(text, length); }
    void put(char c) { mText.push_back(c); }

private:
    std::string& mText;
};

// Each unit operation is written once over a writer: the shared buffer's
// bounded one, or the growing one of the whole-text forms.
template <class Writer>
void writeUnit(Writer& out, const char* text, std::uint32_t index, const char* delimiters)
{
    // A missing unit writes nothing and leaves the empty text the writer began with.
    if (const char* unit = findUnit(text, index, delimiters))
        out.put(unit, unitLength(unit, delimiters));
}

template <class Writer>
void writeUnits(Writer& out, const char* text, std::uint32_t first, std::uint32_t last,
                const char* delimiters)
{
    if (first > last)
        return;
    const char* begin = findUnit(text, first, delimiters);
    if (begin == nullptr)
        return;
    // Extends the range one unit at a time, and a last beyond the final unit simply stops there.
    // Units 1 to 2 of "a b c d" give "b c".
    const char* end = begin + unitLength(begin, delimiters);
    // When end[1] is the terminator, only a trailing delimiter is left. It opens no unit and is
    // not copied: units 0 to 5 of "a b " give "a b".
    for (std::uint32_t i = first; i < last && *end != '\0' && end[1] != '\0'; ++i)
    {
        ++end;
        end += unitLength(end, delimiters);
    }
    out.put(begin, static_cast<std::uint32_t>(end - begin));
}

template <class Writer>
void writeReplacedUnit(Writer& out, const char* text, std::uint32_t index, const char* replacement,
                       const char* delimiters)
{
    if (text == nullptr)
        text = "";
    if (replacement == nullptr)
        replacement = "";
    // An empty delimiter set has no first character to pad with, so a space is used.
    const char padding = *delimiters != '\0' ? *delimiters : ' ';

    // Copies the units before index with their own delimiters, so a mix of delimiters in the text
    // is kept.
    const char* p = text;
    for (std::uint32_t i = 0; i < index; ++i)
    {
        const std::uint32_t length = unitLength(p, delimiters);
        out.put(p, length);
        p += length;
        if (*p == '\0')
        {
            // The text ran out: pad with delimiters up to the wanted unit.
            for (; i < index; ++i)
                out.put(padding);
            break;
        }
        out.put(*p++);
    }
    out.put(replacement, static_cast<std::uint32_t>(std::strlen(replacement)));
    // Skips the old unit and copies the rest, starting with the delimiter behind it. After
    // padding, p is at the terminator and both steps add nothing.
    p += unitLength(p, delimiters);
    out.put(p, static_cast<std::uint32_t>(std::strlen(p)));
}

// The caller has checked that unit index exists.
template <class Writer>
void writeRemovedUnit(Writer& out, const char* text, std::uint32_t index, const char* delimiters)
{
    const char* unit = findUnit(text, index, delimiters);
    const char* end = unit + unitLength(unit, delimiters);
    // A delimiter follows the unit, so the two go together: removing unit 1 of "a b c" joins "a "
    // and "c".
    if (*end != '\0')
    {
        out.put(text, static_cast<std::uint32_t>(unit - text));
        out.put(end + 1, static_cast<std::uint32_t>(std::strlen(end + 1)));
    }
    else if (index > 0)
    {
        // The last unit takes the delimiter before it along, so removing unit 1 of "a b" leaves
        // "a". A sole unit at index 0 has no such delimiter; nothing is written and the result is
        // empty.
        out.put(text, static_cast<std::uint32_t>(unit - 1 - text));
    }
}
} // namespace

const char* getUnit(const char* text, std::uint32_t index, const char* delimiters, char* buffer,
                    std::uint32_t size)
{
    // Without a caller buffer the size argument is ignored and the shared buffer's own size
    // applies.
    if (buffer == nullptr)
    {
        buffer = gUnitBuffer;
        size = UnitBufferSize;
    }
    else if (size == 0)
    {
        // The writer cannot work with zero bytes, so the result is a constant empty text and not
        // the caller's buffer.
        return "";
    }
    BoundedWriter out(buffer, size);
    writeUnit(out, text, index, orEmpty(delimiters));
    return out.text();
}

const char* getUnits(const char* text, std::uint32_t first, std::uint32_t last, const char* delimiters)
{
    BoundedWriter out(gUnitBuffer, UnitBufferSize);
    writeUnits(out, text, first, last, orEmpty(delimiters));
    return out.text();
}

void getUnits(std::string& result, const char* text, std::uint32_t first, std::uint32_t last,
              const char* delimiters)
{
    GrowingWriter out(result);
    writeUnits(out, text, first, last, orEmpty(delimiters));
}

std::uint32_t countUnits(const char* text, const char* delimiters)
{
    delimiters = orEmpty(delimiters);
    if (text == nullptr || *text == '\0')
        return 0;
    // The delimiters as a set of bytes: a word count reads every character
    // of its text.
    bool isSeparator[256] = {};
    for (const char* d = delimiters; *d != '\0'; ++d)
        isSeparator[static_cast<unsigned char>(*d)] = true;
    // Every delimiter closes one unit, and text behind the last delimiter forms one more. "a b c"
    // counts 2 + 1 = 3, "a b " counts 2, and ",," with "," as the set counts 2 empty units.
    std::uint32_t count = 0;
    const char* p = text;
    for (; *p != '\0'; ++p)
        count += isSeparator[static_cast<unsigned char>(*p)] ? 1 : 0;
    // Reading p[-1] is valid because the empty text has already returned above.
    if (!isSeparator[static_cast<unsigned char>(p[-1])])
        ++count;
    return count;
}

const char* replaceUnit(const char* text, std::uint32_t index, const char* replacement,
                        const char* delimiters)
{
    BoundedWriter out(gUnitBuffer, UnitBufferSize);
    writeReplacedUnit(out, text, index, replacement, orEmpty(delimiters));
    return out.text();
}

void replaceUnit(std::string& result, const char* text, std::uint32_t index, const char* replacement,
                 const char* delimiters)
{
    GrowingWriter out(result);
    writeReplacedUnit(out, text, index, replacement, orEmpty(delimiters));
}

const char* removeUnit(const char* text, std::uint32_t index, const char* delimiters)
{
    delimiters = orEmpty(delimiters);
    // This test guarantees that the unit exists, which writeRemovedUnit relies on. The pointer
    // returned here is the caller's own text, so it lives as long as that text and not until the
    // next unit call.
    if (text == nullptr || index >= countUnits(text, delimiters))
        return text;
    BoundedWriter out(gUnitBuffer, UnitBufferSize);
    writeRemovedUnit(out, text, index, delimiters);
    return out.text();
}

void removeUnit(std::string& result, const char* text, std::uint32_t index, const char* delimiters)
{
    delimiters = orEmpty(delimiters);
    // Created before the null test so that a null text also leaves result empty and not with its
    // old value.
    GrowingWriter out(result);
    if (text == nullptr)
        return;
    if (index >= countUnits(text, delimiters))
        out.put(text, static_cast<std::uint32_t>(std::strlen(text)));
    else
        writeRemovedUnit(out, text, index, delimiters);
}

std::string trimmedLine(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    // A text of blanks only, or an empty one, has no first character to keep.
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    // Only the ends are cut and inner blanks stay. For " a b\t\r" first is 1 and last is 3, which
    // gives the 3 characters "a b". A newline is not in the set and is kept.
    return text.substr(first, last - first + 1);
}
