// Toolkit for zero-terminated texts: bounded printf/scanf, natural-order
// comparison, wildcard patterns, delimiter-separated "units" and the
// character classes every text format of the engine agrees on.
//
// The unit functions return their result in one shared 2,048-byte buffer that
// stays valid until the next unit call; they are for the main thread only.
// Everything else is reentrant.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// ---- Formatting and scanning ----------------------------------------------

/// printf into buffer (size bytes). Returns the characters written, or -1 when
/// the text did not fit; the buffer then holds the text cut to size - 1 and
/// terminated (nothing is written when size is 0).
[[nodiscard]] int formatToBuffer(char* buffer, std::uint32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[nodiscard]] int formatToBufferV(char* buffer, std::uint32_t size, const char* format, std::va_list args)
    __attribute__((format(printf, 3, 0)));

void printToStdout(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printToStdoutV(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));

/// The most conversions scanFormatted accepts.
constexpr std::uint32_t MaxScanConversions = 20;

/// sscanf with at most MaxScanConversions conversions (each '%' not followed
/// by another '%' counts). A format with more returns 0 and stores nothing.
int scanFormatted(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

/// A new heap copy (free it with delete[]); null gives null. The file and
/// line of the caller are accepted for call sites that pass them and unused.
[[nodiscard]] char* duplicateText(const char* text, const char* file = nullptr, int line = 0);

/// Copies the texts (a null pointer ends the list) one after another into
/// buffer, at most size - 1 characters in all, and terminates. Returns buffer.
char* concatenateTexts(char* buffer, std::uint32_t size, ...) __attribute__((sentinel));

/// The text without the spaces, tabs and carriage returns at its ends (the
/// line-oriented file formats' idea of a blank).
[[nodiscard]] std::string trimmedLine(const std::string& text);

// ---- Comparing and matching ----------------------------------------------

/// Natural order: white space skipped, digit runs compared as numbers (runs
/// with a leading '0' as fractions). Returns -1, 0 or 1.
int compareNatural(const char* a, const char* b, bool ignoreCase);
int compareNaturalCaseSensitive(const char* a, const char* b);
int compareNaturalNoCase(const char* a, const char* b);

/// Unit by unit as unsigned values; -1, 0 or 1.
int compareUtf16(const char16_t* a, const char16_t* b);

/// False when either is null, else byte equality.
bool textsEqual(const char* a, const char* b);
bool startsWithNoCase(const char* text, const char* prefix);
/// False when the suffix is longer than the text.
bool endsWithNoCase(const char* text, const char* suffix);
/// First occurrence of part ignoring case, or null (also for null arguments).
const char* findNoCase(const char* text, const char* part);

/// Mode bits for findSubstring and findChar (and the String searches).
enum FindMode : std::uint32_t
{
    FindCaseSensitive = 0,
    FindNoCase = 1,
    FindBackwards = 2,
};

/// Pointer to the occurrence of part in text, or null. Forwards the search
/// starts at text + start; backwards at text + start - 1 (the terminator when
/// start is 0) moving towards the first byte. A start past the end is clamped
/// to the terminator. Null arguments and an empty part find nothing.
const char* findSubstring(const char* text, const char* part, std::uint32_t start = 0,
                          std::uint32_t mode = 0);
/// The same rules for one (non-zero) character.
const char* findChar(const char* text, char character, std::uint32_t start = 0, std::uint32_t mode = 0);

/// '*' matches any run (also none), '?' exactly one character. Other
/// characters compare exactly when caseSensitive is set, else after
/// upper-casing. The whole text must match.
bool matchWildcard(const char* pattern, const char* text, bool caseSensitive);
/// True when any tab-separated pattern of the list matches (in list order;
/// empty pieces are skipped, so an empty list matches nothing).
bool matchAnyPattern(const char* patternList, const char* text, bool caseSensitive);

// ---- Character classes ---------------------------------------------------

bool isDigit(char c);
/// The standard white-space test for bytes below 0x80; never true above.
bool isWhiteSpace(char c);
void toUpperInPlace(char* text);
void toLowerInPlace(char* text);

// ---- Units ---------------------------------------------------------------
// A text seen as fields separated by any character of a delimiter set; two
// adjacent delimiters enclose an empty unit, a trailing one adds none.

/// Size of the shared unit buffer (results hold at most one byte less).
constexpr std::uint32_t UnitBufferSize = 2048;

/// Unit index into buffer (at most size - 1 characters), or into the shared
/// unit buffer when buffer is null. A missing unit, or size 0 with a caller
/// buffer, gives the empty text.
const char* getUnit(const char* text, std::uint32_t index, const char* delimiters, char* buffer = nullptr,
                    std::uint32_t size = 0);
/// Units first to last with their delimiters, in the shared unit buffer.
const char* getUnits(const char* text, std::uint32_t first, std::uint32_t last, const char* delimiters);
// The forms with a result of their own below keep texts of any length whole,
// for callers (script functions, component stores) whose result replaces a value.
void getUnits(std::string& result, const char* text, std::uint32_t first, std::uint32_t last,
              const char* delimiters);
std::uint32_t countUnits(const char* text, const char* delimiters);
/// The text with unit index replaced, in the shared unit buffer; missing units
/// are padded with the first delimiter character.
const char* replaceUnit(const char* text, std::uint32_t index, const char* replacement,
                        const char* delimiters);
void replaceUnit(std::string& result, const char* text, std::uint32_t index, const char* replacement,
                 const char* delimiters);
/// The text without unit index (and the delimiter after it, or before it for
/// the last unit), in the shared unit buffer. A missing unit returns text itself.
const char* removeUnit(const char* text, std::uint32_t index, const char* delimiters);
/// As above into result; a missing unit copies the text.
void removeUnit(std::string& result, const char* text, std::uint32_t index, const char* delimiters);
