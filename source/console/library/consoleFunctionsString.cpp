// Script functions on texts: lengths and codes, searching, comparison,
// wildcard matching, trimming, case, replacement, substrings, trailing
// numbers, one-value formatting and script-literal escapes.
//
// Texts are byte strings: lengths and positions count bytes. New texts are
// returned in the console's shared scratch buffer, valid until the next
// script function uses it. Main thread only.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <strings.h>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/textBuilder.h"
#include "core/strings/unicode.h"
#include "core/util/str.h"

namespace
{
// Texts built by strreplace and strrepeat stop here: a script asking for more
// gets an error line instead of an allocation of gigabytes.
constexpr std::uint64_t kMaxBuiltTextLength = 64u * 1024u * 1024u;

// argc includes the function name in argv[0], so index 3 is the third script argument and is
// present only when argc is at least 4. The fallback given by the caller should match the default
// in that function's header.
std::int32_t argInt(ScriptValueRef* argv, std::int32_t argc, std::int32_t index, std::int32_t fallback)
{
    return index < argc ? static_cast<std::int32_t>(argv[index].getInt()) : fallback;
}

bool argBool(ScriptValueRef* argv, std::int32_t argc, std::int32_t index, bool fallback)
{
    return index < argc ? argv[index].getBool() : fallback;
}

const char* argText(ScriptValueRef* argv, std::int32_t argc, std::int32_t index, const char* fallback)
{
    return index < argc ? argv[index].getText() : fallback;
}

// A carriage return is not in the set, so trimming a line that ends in "\r\n" removes nothing but
// the newline.
bool isTrimSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Copies length bytes of text into the scratch buffer; "" when it cannot grow.
const char* scratchCopy(const char* text, std::size_t length)
{
    // One byte more than the text, for the terminator written below.
    char* scratch = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(length + 1));
    if (!scratch)
        return "";
    // Most cuts are a few characters: copied without a call.
    if (length <= 16)
        moveShortText(scratch, text, length);
    else
        std::memmove(scratch, text, length);
    // The source need not be terminated at length, as trimImpl and getSubStrImpl pass pieces out
    // of longer texts, so the end is always written here.
    scratch[length] = '\0';
    // The length is already known, so it is recorded with the buffer; it has to be the length of
    // the text just terminated.
    gScriptStringStack.noteScratchTextLength(scratch, static_cast<std::uint32_t>(length));
    return scratch;
}

// Brings a 64-bit value into the 32-bit range by stopping at the nearest end, where a plain cast
// would keep the low bits: 3000000000 becomes 2147483647 and not -1294967296.
std::int32_t clampToInt(long long value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// ---- Formatting --------------------------------------------------------------

bool isIntegerConversion(char c)
{
    // strchr also finds the terminator of the set, so a zero byte would count as a conversion here
    // and in isFloatConversion. Callers have to rule out zero first.
    return std::strchr("cCdiouxX", c) != nullptr;
}

bool isFloatConversion(char c)
{
    return std::strchr("eEfgG", c) != nullptr;
}

// The C library gets the script's format text with one value. Every
// conversion in it other than the chosen one would read a missing argument,
// so the format may hold exactly the chosen conversion (flags, width and
// precision digits only) besides literal "%%".
bool formatIsSafe(const char* format, char letter)
{
    // Counts the real conversions met so far; a second one would read a second value, and only one
    // is passed.
    std::uint32_t conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        // Both signs are stepped over together, otherwise the second one would be taken for the
        // start of a conversion.
        if (p[1] == '%')
        {
            ++p;
            continue;
        }
        ++p;
        // The parts are skipped in the order printf expects them: flags, width, then a point with
        // the precision. The test for a non-zero byte is needed because strchr would match the
        // terminator and the loop would run past the end.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.')
        {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        // Whatever stands here must be the chosen letter. This refuses "%*d", whose star would
        // read a width argument, "%ld", whose value would have another size, and a format that
        // ends in the middle of a conversion, such as "%5".
        if (*p != letter || ++conversions > 1)
            return false;
    }
    return true;
}

// Picks the conversion letter, checks the whole format against it, then converts value to the one
// C type that letter reads. A format that fails the check gives an error line and an empty text.
const char* strformatImpl(const char* format, const char* value)
{
    const char* percent = std::strchr(format, '%');
    char letter = 0;
    if (percent)
    {
        // The first letter after the first percent sign is the candidate. Flags, digits and the
        // point are not letters and are passed over, so "%05.1f" gives 'f'.
        for (const char* p = percent + 1; *p; ++p)
        {
            // The cast is needed because isalpha is undefined for negative values, which bytes
            // above 0x7F may have as plain char.
            if (std::isalpha(static_cast<unsigned char>(*p)))
            {
                letter = *p;
                break;
            }
        }
    }
    // A zero letter means no conversion was found, and it must be tested before the set look-up,
    // which would accept it.
    const bool isInteger = letter && isIntegerConversion(letter);
    const bool isFloat = letter && isFloatConversion(letter);
    if ((!isInteger && !isFloat) || !formatIsSafe(format, letter))
    {
        Con::errorLine("strFormat: Invalid format string!\n");
        return "";
    }

    // A wide format cannot overrun this: snprintf stops at 63 characters and terminates, so
    // "%100d" comes out cut.
    char output[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The type passed must be the type the conversion reads: an int for the integer letters, a
    // double for the others. Text after the number is ignored and text without one counts as 0, so
    // "12abc" formats as 12 and "abc" as 0. Float values pass through single precision first.
    if (isInteger)
        std::snprintf(output, sizeof(output), format, clampToInt(std::strtoll(value, nullptr, 10)));
    else
        std::snprintf(output, sizeof(output), format, static_cast<double>(std::strtof(value, nullptr)));
#pragma GCC diagnostic pop
    return Con::copyToScratchText(output);
}

// ---- Searching ---------------------------------------------------------------

std::int32_t strposImpl(const char* haystack, const char* needle, std::int32_t offset)
{
    // This has to precede the cast to size_t, which would turn a negative offset into a huge
    // position.
    if (offset < 0)
        return -1;
    const std::size_t haystackLength = std::strlen(haystack);
    const std::size_t needleLength = std::strlen(needle);
    // The bound is written as a sum so that a needle longer than the text cannot wrap a
    // subtraction. With "banana", "an" and offset 2 the tries at 2 and 3 run, and 3 is returned.
    // An empty needle matches at offset itself as long as offset is not past the end.
    for (std::size_t i = static_cast<std::size_t>(offset); i + needleLength <= haystackLength; ++i)
    {
        if (std::memcmp(haystack + i, needle, needleLength) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t strchrposImpl(const char* str, const char* chr, std::int32_t start)
{
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(str));
    // A negative start would read before the text: nothing is found there.
    if (start < 0 || (start != 0 && start >= length))
        return -1;
    // An empty chr means the terminator, whose position is the length. The range test above comes
    // first, so a start at or past the end still gives -1, except for start 0.
    if (chr[0] == '\0')
        return length;
    // The search begins at start, but the position is counted from the beginning of str: "abcabc"
    // with 'a' and start 1 gives 3.
    const char* found = std::strchr(str + start, chr[0]);
    return found ? static_cast<std::int32_t>(found - str) : -1;
}

std::int32_t strrchrposImpl(const char* str, const char* chr, std::int32_t start)
{
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(str));
    // Start 0 is let through even for an empty text, so that an empty chr there gives 0, the
    // length.
    if (start != 0 && start >= length)
        return -1;
    if (chr[0] == '\0')
        return length;
    const char* found = std::strrchr(str, chr[0]);
    // The search covers the whole text, and start only decides whether the last match counts: in
    // "abcabc" the last 'a' is at 3, so start 3 gives 3 and start 4 gives -1.
    if (!found || found - str < start)
        return -1;
    return static_cast<std::int32_t>(found - str);
}

// ---- Replacement and substrings ----------------------------------------------------

const char* strreplaceImpl(const char* source, const char* from, const char* to)
{
    // Works in two passes, one to count the matches and so learn the exact size, one to write.
    // Both go from left to right over matches that do not overlap, and they must find the same
    // ones or the size would be wrong: "aaa" with "aa" replaced by "b" has one match and gives
    // "ba".
    const std::size_t fromLength = std::strlen(from);
    const std::size_t sourceLength = std::strlen(source);
    // An empty pattern would match at every position without advancing the search, so the source
    // is returned unchanged.
    if (fromLength == 0)
        return scratchCopy(source, sourceLength);
    const std::size_t toLength = std::strlen(to);

    // Each search starts where the last match ended, so long texts cost linear
    // time (strstr would measure the rest of the text again on every call).
    const std::string_view sourceView(source, sourceLength);
    const std::string_view fromView(from, fromLength);
    std::uint64_t count = 0;
    for (std::size_t at = sourceView.find(fromView); at != std::string_view::npos;
         at = sourceView.find(fromView, at + fromLength))
        ++count;
    // The addition comes before the subtraction, so the unsigned value does not drop below zero on
    // the way: the matches are all part of the source. For "aXbX" with "X" replaced by "--" it is
    // 4 + 2*2 - 2*1 = 6.
    const std::uint64_t resultLength = sourceLength + count * toLength - count * fromLength;
    if (resultLength > kMaxBuiltTextLength)
    {
        Con::errorLine("strreplace: result of %llu characters is too long",
                       static_cast<unsigned long long>(resultLength));
        return "";
    }

    // An argument in the scratch buffer, about to be reused, is read from a
    // copy; the others (variables, the string stack) are read where they are.
    std::string sourceCopy, fromCopy, toCopy;
    // This has to happen before reserveScratch below. One argument in the buffer is enough to copy
    // all three, which keeps the pointers simple.
    if (gScriptStringStack.isScratchText(source) || gScriptStringStack.isScratchText(from) ||
        gScriptStringStack.isScratchText(to))
    {
        sourceCopy.assign(source, sourceLength);
        fromCopy.assign(from, fromLength);
        toCopy.assign(to, toLength);
        source = sourceCopy.c_str();
        from = fromCopy.c_str();
        to = toCopy.c_str();
    }
    // New views are made because source and from may now point to the copies; the views used for
    // counting still refer to the old places.
    const std::string_view text(source, sourceLength);
    const std::string_view pattern(from, fromLength);
    char* out = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(resultLength + 1));
    if (!out)
        return "";
    char* end = out;
    // Everything before done has been written out. Each round copies the untouched piece between
    // done and the match, then the replacement, and moves done past the match.
    std::size_t done = 0;
    for (std::size_t match = text.find(pattern); match != std::string_view::npos;
         match = text.find(pattern, done))
    {
        std::memcpy(end, source + done, match - done);
        end += match - done;
        std::memcpy(end, to, toLength);
        end += toLength;
        done = match + fromLength;
    }
    // What follows the last match, or the whole source when there was none.
    const std::size_t rest = sourceLength - done;
    std::memcpy(end, source + done, rest);
    end[rest] = '\0';
    return out;
}

const char* strrepeatImpl(const char* str, std::int32_t numTimes, const char* delimiter)
{
    // A negative count repeats nothing.
    if (numTimes <= 0)
        return scratchCopy("", 0);
    const std::size_t strLength = std::strlen(str);
    const std::size_t delimiterLength = std::strlen(delimiter);
    // Computed in 64 bits before any text is built, so a large count meets the limit instead of
    // wrapping. Each copy carries its own delimiter in front: "ab" three times with "-" is 3 * (2
    // + 1) = 9 bytes, "-ab-ab-ab".
    const std::uint64_t total = std::uint64_t(numTimes) * (strLength + delimiterLength);
    if (total > kMaxBuiltTextLength)
    {
        Con::errorLine("strrepeat: result of %llu characters is too long",
                       static_cast<unsigned long long>(total));
        return "";
    }
    // The text is gathered outside the scratch buffer, so str and delimiter may themselves lie in
    // it; the buffer is written only once both have been read for the last time.
    TextBuilder builder;
    // With both texts empty the total is 0 and the loop is skipped, whatever the count.
    for (std::int32_t i = 0; i < numTimes && total > 0; ++i)
    {
        builder.append(delimiter, static_cast<std::uint32_t>(delimiterLength));
        builder.append(str, static_cast<std::uint32_t>(strLength));
    }
    return Con::copyBuilderToScratchText(builder);
}

const char* getSubStrImpl(const char* str, std::int32_t start, std::int32_t numChars)
{
    // A count given bounds the measure: a parser taking a few bytes at a time
    // from a long text does not measure all of it at every cut.
    std::int64_t length = 0;
    // Kept in 64 bits so that the differences with start below cannot overflow.
    std::int64_t wanted = numChars;
    // A count of -1 stands for the rest of the text, and only this case needs the full length. A
    // start past the end then makes wanted negative: "hello" from 7 gives -2 and takes the error
    // branch below.
    if (numChars == -1)
    {
        length = static_cast<std::int64_t>(std::strlen(str));
        wanted = length - start;
    }
    // Must come before the casts to size_t below, where a negative value would become a huge
    // bound.
    if (start < 0 || wanted < 0)
    {
        Con::errorLine("getSubStr(...): error, starting position and desired length must be >= 0: (%d, %d)",
                       start, static_cast<std::int32_t>(wanted));
        return "";
    }
    if (numChars != -1)
        length = static_cast<std::int64_t>(
            strnlen(str, static_cast<std::size_t>(start) + static_cast<std::size_t>(wanted)));
    // With a count given, a start past the end is an empty result and no error. A start equal to
    // the length passes and takes 0 bytes.
    if (start > length)
        return "";
    // A count beyond the end is cut to what is left: "hello" from 3 with 10 wanted has length 5
    // and takes 2 bytes, "lo".
    const std::int64_t take = wanted < length - start ? wanted : length - start;
    return scratchCopy(str + start, static_cast<std::size_t>(take));
}

// ---- Prefixes and suffixes ------------------------------------------------------

bool startsWithImpl(const char* str, const char* prefix, bool caseSensitive)
{
    // An empty prefix begins every text, the empty one included, so this test has to stand before
    // the one for an empty str.
    if (prefix[0] == '\0')
        return true;
    if (str[0] == '\0')
        return false;
    const std::size_t length = std::strlen(prefix);
    // A str shorter than the prefix needs no length check, since the comparison stops at its
    // terminator and finds a difference there.
    return caseSensitive ? std::strncmp(str, prefix, length) == 0 : strncasecmp(str, prefix, length) == 0;
}

bool endsWithImpl(const char* str, const char* suffix, bool caseSensitive)
{
    if (suffix[0] == '\0')
        return true;
    const std::size_t strLength = std::strlen(str);
    const std::size_t suffixLength = std::strlen(suffix);
    // Without the length test the subtraction below would put tail before the start of str.
    if (strLength == 0 || strLength < suffixLength)
        return false;
    const char* tail = str + strLength - suffixLength;
    return caseSensitive ? std::strcmp(tail, suffix) == 0 : strcasecmp(tail, suffix) == 0;
}

// ---- Trimming and case -----------------------------------------------------------

const char* trimImpl(const char* str, bool left, bool right)
{
    // Only the two ends are moved, and the bytes between them are copied once at the end. The left
    // end goes first and the right one stops at it, so a text of nothing but spaces ends with
    // begin equal to end and gives an empty text.
    const char* begin = str;
    const char* end = str + std::strlen(str);
    if (left)
        while (begin < end && isTrimSpace(*begin))
            ++begin;
    if (right)
        while (end > begin && isTrimSpace(end[-1]))
            --end;
    return scratchCopy(begin, static_cast<std::size_t>(end - begin));
}

const char* stripCharsImpl(const char* str, const char* chars)
{
    // Collected in a string of its own, so str and chars can both be read to the end before the
    // scratch buffer is written.
    std::string kept;
    for (const char* p = str; *p; ++p)
        if (!std::strchr(chars, *p))
            kept.push_back(*p);
    return scratchCopy(kept.data(), kept.size());
}

const char* changeCaseImpl(const char* str, bool upper)
{
    char* copy = Con::copyToScratchText(str);
    if (!copy)
        return "";
    // The letters of one case flip their 0x20 bit, every other byte stays:
    // over the measured length, without a test of each byte for the end,
    // the compiler makes it a few wide steps.
    const std::size_t length = std::strlen(copy);
    // The first letter of the case to be changed, which is the opposite of the one wanted.
    const unsigned first = upper ? 'a' : 'A';
    for (std::size_t i = 0; i < length; ++i)
    {
        const unsigned c = static_cast<unsigned char>(copy[i]);
        // The subtraction is unsigned, so bytes below first wrap to large values and one
        // comparison tests both ends of the range. To upper case, 'c' gives 99 - 97 = 2 and
        // becomes 99 ^ 32 = 67, 'C', while 'A' wraps and stays. Bytes from 0x80 up are out of
        // range too, which keeps UTF-8 sequences whole.
        copy[i] = static_cast<char>(c ^ (c - first < 26u ? 0x20u : 0u));
    }
    return copy;
}

// ---- Escapes -----------------------------------------------------------------------

const char* expandEscapeImpl(const char* text)
{
    // The argument may lie in the scratch buffer that is reserved below for the output, and the
    // output can be longer than the input, so the input is read from a copy.
    const std::string source(text);
    // Four bytes out per byte in: the size must not wrap.
    if (source.size() > kMaxBuiltTextLength / 4)
    {
        Con::errorLine("expandEscape: text of %zu characters is too long", source.size());
        return "";
    }
    char* out = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(source.size() * 4 + 1));
    if (!out)
        return "";
    expandEscapes(out, source.c_str());
    return out;
}

const char* collapseEscapeImpl(const char* text)
{
    // The collapse works in place, so it is done on the scratch copy and the caller's text, which
    // may belong to a variable, is left as it was.
    char* copy = Con::copyToScratchText(text);
    if (!copy)
        return "";
    // A malformed sequence stops the collapse; the partly collapsed text is the result.
    (void)collapseEscapes(copy);
    return copy;
}

bool indexInText(const char* str, std::int32_t index)
{
    // The sign is tested before the cast, which would make a negative index large. The position of
    // the terminator is refused as well, so an empty text has no valid index.
    return index >= 0 && static_cast<std::size_t>(index) < std::strlen(str);
}

/// The texts entry of Texts, the number a body of one or two texts gives.
template <auto Texts>
double oneTextEntry(const char* const* texts, std::uint32_t)
{
    // The texts array holds the arguments alone, without the function name, so the first one is
    // texts[0] here and argv[1] in the console function. Both run the same body and so agree. A
    // 32-bit result fits a double exactly.
    return static_cast<double>(Texts(texts[0]));
}
template <auto Texts>
double twoTextsEntry(const char* const* texts, std::uint32_t)
{
    return static_cast<double>(Texts(texts[0], texts[1]));
}

/// strlen of str. The first bytes are looked at one by one: a short text
/// a script has just joined is read back from the stores that wrote it,
/// where the C library's wide reads of it would wait for them to land.
std::int32_t textLength(const char* str)
{
    constexpr std::size_t kShort = 16;
    // Ends at the first zero byte, so the strlen below runs only when 16 bytes of text are known
    // to precede it: a text of 20 bytes gives 16 + 4.
    for (std::size_t i = 0; i < kShort; ++i)
        if (str[i] == '\0')
            return static_cast<std::int32_t>(i);
    return static_cast<std::int32_t>(kShort + std::strlen(str + kShort));
}

std::int32_t compareWithCase(const char* str1, const char* str2)
{
    const int result = std::strcmp(str1, str2);
    // The C library promises only the sign of the result, so it is brought to the -1, 0 or 1 that
    // the script function documents.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::int32_t compareWithoutCase(const char* str1, const char* str2)
{
    // Passed on as it comes: only the sign has a meaning, unlike in compareWithCase.
    return strcasecmp(str1, str2);
}

std::int32_t compareNaturalWithCase(const char* str1, const char* str2)
{
    // The last argument is the one that turns case off; the two natural-order wrappers differ in
    // nothing else. They exist because a header entry takes a function of two texts.
    return compareNatural(str1, str2, false);
}

std::int32_t compareNaturalWithoutCase(const char* str1, const char* str2)
{
    return compareNatural(str1, str2, true);
}

std::int32_t firstPosition(const char* text, const char* substring)
{
    const char* found = std::strstr(text, substring);
    // An empty substring is found at 0, as strstr defines it.
    return found ? static_cast<std::int32_t>(found - text) : -1;
}

std::int32_t firstCodePoint(const char* chr)
{
    return static_cast<std::int32_t>(decodeUtf8Char(chr));
}

std::int32_t trailingNumber(const char* str)
{
    // The -1 set here stands for a text that ends in no digit. The call also returns the text
    // without its number, which only stripTrailingNumber uses.
    std::int32_t number = -1;
    (void)String::splitTrailingNumber(String(str), number);
    return number;
}

/// A reading header of one or two texts (a S32 result) with Texts as its entry.
template <auto Texts>
constexpr ConsoleFunctionHeader oneTextHeader(const char* arguments)
{
    // The body is a template argument, so the entry is a plain function pointer made for that body
    // and the header can be a constant. It suits bodies that take texts only and give an integer.
    return readingHeader("S32", arguments, "", &oneTextEntry<Texts>);
}
template <auto Texts>
constexpr ConsoleFunctionHeader twoTextsHeader(const char* arguments)
{
    return readingHeader("S32", arguments, "", &twoTextsEntry<Texts>);
}

const ConsoleFunctionHeader kStrlen = oneTextHeader<textLength>("( const char* str )");
const ConsoleFunctionHeader kTrailingNumber = oneTextHeader<trailingNumber>("( const char* str )");
// Each of these makes its result anew: a call may pass it a variable's own text.
const ConsoleFunctionHeader kTextResult = readingHeader("const char*", "( const char* str )");
// Built by hand because its result is written "int", where oneTextHeader writes "S32"; the entry
// is of the same kind.
const ConsoleFunctionHeader kStrasc =
    readingHeader("int", "( const char* chr )", "", &oneTextEntry<firstCodePoint>);
const ConsoleFunctionHeader kStrformat{"const char*", "( const char* format, const char* value )", ""};
const ConsoleFunctionHeader kStrcmp =
    twoTextsHeader<compareWithCase>("( const char* str1, const char* str2 )");
const ConsoleFunctionHeader kStricmp =
    twoTextsHeader<compareWithoutCase>("( const char* str1, const char* str2 )");
const ConsoleFunctionHeader kStrnatcmp =
    twoTextsHeader<compareNaturalWithCase>("( const char* str1, const char* str2 )");
const ConsoleFunctionHeader kStrinatcmp =
    twoTextsHeader<compareNaturalWithoutCase>("( const char* str1, const char* str2 )");
const ConsoleFunctionHeader kStrstr =
    twoTextsHeader<firstPosition>("( const char* string, const char* substring )");
// The third argument is a number, which the text-only entries cannot carry, so this header has
// none.
const ConsoleFunctionHeader kStrpos =
    readingHeader("S32", "( const char* haystack, const char* needle, S32 offset )", "( 0 )");
// Shared by strchr and strrchr, which take the same arguments.
const ConsoleFunctionHeader kStrchr{"const char*", "( const char* str, const char* chr )", ""};
const ConsoleFunctionHeader kStrchrpos{"S32", "( const char* str, const char* chr, S32 start )", "( 0 )"};
const ConsoleFunctionHeader kStripChars{"const char*", "( const char* str, const char* chars )", ""};
const ConsoleFunctionHeader kStrreplace{"const char*",
                                        "( const char* source, const char* from, const char* to )", ""};
// The default delimiter here is the same empty text that the function passes to argText as its
// fallback.
const ConsoleFunctionHeader kStrrepeat{
    "const char*", "( const char* str, S32 numTimes, const char* delimiter )", "( \"\" )"};
// Its result is a copy made apart: a call may pass it a variable's own text.
const ConsoleFunctionHeader kGetSubStr =
    readingHeader("const char*", "( const char* str, S32 start, S32 numChars )", "( -1 )");
const ConsoleFunctionHeader kStartsWith{"bool", "( const char* str, const char* prefix, bool caseSensitive )",
                                        "( false )"};
const ConsoleFunctionHeader kEndsWith{"bool", "( const char* str, const char* suffix, bool caseSensitive )",
                                      "( false )"};
const ConsoleFunctionHeader kMatchExpr{"bool", "( const char* pattern, const char* str, bool caseSensitive )",
                                       "( false )"};
const ConsoleFunctionHeader kMatchMultiple{
    "bool", "( const char* patterns, const char* str, bool caseSensitive )", "( false )"};
const ConsoleFunctionHeader kStripTrailing{"String", "( const char* str )", ""};
// Serves both isspace and isalnum, which take a text and a byte index.
const ConsoleFunctionHeader kCharClass{"bool", "( const char* str, S32 index )", ""};
const ConsoleFunctionHeader kEscape{"const char*", "( const char* text )", ""};
} // namespace

// ---- Lengths, codes and comparison ---------------------------------------------------

ConsoleFunction(strasc, std::int32_t, 2, 2, "( chr ) The code point of the first UTF-8 character of chr.",
                false, &kStrasc)
{
    // Calls the same function as the entry in kStrasc, so the header's entry and this body cannot
    // drift apart; the other functions with such an entry are built likewise.
    return firstCodePoint(argv[1].getText());
}

ConsoleFunction(strformat, const char*, 3, 3,
                "( format, value ) Formats one number with a printf-style format of one conversion.", false,
                &kStrformat)
{
    return strformatImpl(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(strcmp, std::int32_t, 3, 3, "( str1, str2 ) Compares two texts with case: -1, 0 or 1.", false,
                &kStrcmp)
{
    return compareWithCase(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(stricmp, std::int32_t, 3, 3,
                "( str1, str2 ) Compares two texts without case: negative, 0 or positive.", false, &kStricmp)
{
    return compareWithoutCase(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(strnatcmp, std::int32_t, 3, 3,
                "( str1, str2 ) Compares two texts in natural order with case.", false, &kStrnatcmp)
{
    return compareNaturalWithCase(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(strinatcmp, std::int32_t, 3, 3,
                "( str1, str2 ) Compares two texts in natural order without case.", false, &kStrinatcmp)
{
    return compareNaturalWithoutCase(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(strlen, std::int32_t, 2, 2, "( str ) The number of bytes of str.", false, &kStrlen)
{
    return textLength(argv[1].getText());
}

// ---- Searching -------------------------------------------------------------------

ConsoleFunction(strstr, std::int32_t, 3, 3, "( string, substring ) The first position of substring, or -1.",
                false, &kStrstr)
{
    return firstPosition(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(strpos, std::int32_t, 3, 4,
                "( haystack, needle, offset ) The first position of needle at or after offset, or -1.", false,
                &kStrpos)
{
    return strposImpl(argv[1].getText(), argv[2].getText(), argInt(argv, argc, 3, 0));
}

ConsoleFunction(strchr, const char*, 3, 3,
                "( str, chr ) The rest of str from the first occurrence of chr's first byte.", false,
                &kStrchr)
{
    const char* text = argv[1].getText();
    const char* chr = argv[2].getText();
    // An empty chr is set apart because std::strchr would look for the terminator and find it,
    // reporting a match where there is no byte to look for.
    const char* found = chr[0] ? std::strchr(text, chr[0]) : nullptr;
    // The match points into the argument's own text, so the rest is copied out before it is
    // returned.
    return found ? Con::copyToScratchText(found) : "";
}

ConsoleFunction(strrchr, const char*, 3, 3,
                "( str, chr ) The rest of str from the last occurrence of chr's first byte.", false, &kStrchr)
{
    const char* text = argv[1].getText();
    const char* chr = argv[2].getText();
    // Same rule for an empty chr as in strchr; only the direction of the search differs.
    const char* found = chr[0] ? std::strrchr(text, chr[0]) : nullptr;
    return found ? Con::copyToScratchText(found) : "";
}

ConsoleFunction(strchrpos, std::int32_t, 3, 4,
                "( str, chr, start ) The position of chr's first byte at or after start, or -1.", false,
                &kStrchrpos)
{
    return strchrposImpl(argv[1].getText(), argv[2].getText(), argInt(argv, argc, 3, 0));
}

ConsoleFunction(strrchrpos, std::int32_t, 3, 4,
                "( str, chr, start ) The last position of chr's first byte when not before start, or -1.",
                false, &kStrchrpos)
{
    return strrchrposImpl(argv[1].getText(), argv[2].getText(), argInt(argv, argc, 3, 0));
}

// ---- Trimming and case --------------------------------------------------------------

ConsoleFunction(ltrim, const char*, 2, 2, "( str ) str without leading spaces, tabs and newlines.", false,
                &kTextResult)
{
    return trimImpl(argv[1].getText(), true, false);
}

ConsoleFunction(rtrim, const char*, 2, 2, "( str ) str without trailing spaces, tabs and newlines.", false,
                &kTextResult)
{
    return trimImpl(argv[1].getText(), false, true);
}

ConsoleFunction(trim, const char*, 2, 2,
                "( str ) str without leading and trailing spaces, tabs and newlines.", false, &kTextResult)
{
    return trimImpl(argv[1].getText(), true, true);
}

ConsoleFunction(stripChars, const char*, 3, 3, "( str, chars ) str without any of the bytes of chars.", false,
                &kStripChars)
{
    return stripCharsImpl(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(strlwr, const char*, 2, 2, "( str ) str with its ASCII letters in lower case.", false,
                &kTextResult)
{
    return changeCaseImpl(argv[1].getText(), false);
}

ConsoleFunction(strupr, const char*, 2, 2, "( str ) str with its ASCII letters in upper case.", false,
                &kTextResult)
{
    return changeCaseImpl(argv[1].getText(), true);
}

// ---- Replacement, repetition and substrings ---------------------------------------------

ConsoleFunction(strreplace, const char*, 4, 4,
                "( source, from, to ) source with every occurrence of from replaced.", false, &kStrreplace)
{
    return strreplaceImpl(argv[1].getText(), argv[2].getText(), argv[3].getText());
}

ConsoleFunction(strrepeat, const char*, 3, 4,
                "( str, numTimes, delimiter ) str numTimes over, each copy preceded by delimiter.", false,
                &kStrrepeat)
{
    // The count is a required argument, so its fallback of 0 is not reached through a script call
    // with the declared three or four cells; the delimiter is the one that may be left out.
    return strrepeatImpl(argv[1].getText(), argInt(argv, argc, 2, 0), argText(argv, argc, 3, ""));
}

ConsoleFunction(getSubStr, const char*, 3, 4, "( str, start, numChars ) numChars bytes of str from start.",
                false, &kGetSubStr)
{
    // The fallback of -1 is the value getSubStrImpl reads as "up to the end", so leaving numChars
    // out and passing -1 are the same call.
    return getSubStrImpl(argv[1].getText(), argInt(argv, argc, 2, 0), argInt(argv, argc, 3, -1));
}

// ---- Prefixes, suffixes and wildcards ----------------------------------------------------

ConsoleFunction(startsWith, bool, 3, 4, "( str, prefix, caseSensitive ) Whether str begins with prefix.",
                false, &kStartsWith)
{
    // Without the third argument the comparison ignores case, as it does in endsWith and in the
    // two wildcard functions.
    return startsWithImpl(argv[1].getText(), argv[2].getText(), argBool(argv, argc, 3, false));
}

ConsoleFunction(endsWith, bool, 3, 4, "( str, suffix, caseSensitive ) Whether str ends with suffix.", false,
                &kEndsWith)
{
    return endsWithImpl(argv[1].getText(), argv[2].getText(), argBool(argv, argc, 3, false));
}

ConsoleFunction(strIsMatchExpr, bool, 3, 4,
                "( pattern, str, caseSensitive ) Whether str matches the pattern of '*' and '?'.", false,
                &kMatchExpr)
{
    return matchWildcard(argv[1].getText(), argv[2].getText(), argBool(argv, argc, 3, false));
}

ConsoleFunction(strIsMatchMultipleExpr, bool, 3, 4,
                "( patterns, str, caseSensitive ) Whether str matches any of the tab-separated patterns.",
                false, &kMatchMultiple)
{
    return matchAnyPattern(argv[1].getText(), argv[2].getText(), argBool(argv, argc, 3, false));
}

// ---- Numbers and characters ---------------------------------------------------------------

ConsoleFunction(getTrailingNumber, std::int32_t, 2, 2,
                "( str ) The number str ends with, or -1 when it ends in no digit.", false, &kTrailingNumber)
{
    return trailingNumber(argv[1].getText());
}

ConsoleFunction(stripTrailingNumber, const char*, 2, 2, "( str ) str without the number it ends with.", false,
                &kStripTrailing)
{
    std::int32_t number = -1;
    // The counterpart of getTrailingNumber: here the shortened text is the result and the number,
    // which the call needs a place for, is dropped.
    return Con::copyStringToScratchText(String::splitTrailingNumber(String(argv[1].getText()), number));
}

ConsoleFunction(isspace, bool, 3, 3, "( str, index ) Whether the byte at index is ASCII white space.", false,
                &kCharClass)
{
    const char* text = argv[1].getText();
    const std::int32_t index = static_cast<std::int32_t>(argv[2].getInt());
    // The index check has to stand on the left, since it is what keeps the read of text[index]
    // inside the text.
    return indexInText(text, index) && isWhiteSpace(text[index]);
}

ConsoleFunction(isalnum, bool, 3, 3, "( str, index ) Whether the byte at index is an ASCII letter or digit.",
                false, &kCharClass)
{
    const char* text = argv[1].getText();
    const std::int32_t index = static_cast<std::int32_t>(argv[2].getInt());
    if (!indexInText(text, index))
        return false;
    const unsigned char c = static_cast<unsigned char>(text[index]);
    // The test against 0x80 comes first because isalnum follows the current locale, where a byte
    // of a UTF-8 sequence could count as a letter. The unsigned char above keeps such bytes from
    // being negative, for which isalnum is undefined.
    return c < 0x80 && std::isalnum(c) != 0;
}

// ---- Escapes ------------------------------------------------------------------------------

ConsoleFunction(expandEscape, const char*, 2, 2,
                "( text ) text escaped as the body of a script string literal.", false, &kEscape)
{
    return expandEscapeImpl(argv[1].getText());
}

ConsoleFunction(collapseEscape, const char*, 2, 2, "( text ) text with its script escape sequences replaced.",
                false, &kEscape)
{
    return collapseEscapeImpl(argv[1].getText());
}
