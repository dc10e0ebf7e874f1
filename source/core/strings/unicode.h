// UTF-8 <-> UTF-16 conversion for the Basic Multilingual Plane, single
// character coding, byte-order-mark checks and WideTextBuffer.
//
// Every character outside the Basic Multilingual Plane and every malformed,
// overlong, truncated or surrogate input becomes U+FFFD; decoding never reads
// past a text's terminator. Conversions from UTF-8 are memoised in a
// process-wide cache and use the frame scratch buffer: main thread only.
#pragma once

#include <cstdint>

constexpr std::uint32_t ReplacementChar = 0xFFFD;

/// Converts into buffer (count units): at most count - 1 units, then a zero
/// unit. Returns the units written without the terminator (0 when count is 0).
std::uint32_t utf8ToUtf16(const char* text, char16_t* buffer, std::uint32_t count);
/// Converts into buffer (size bytes), stopping before a character when fewer
/// than 4 bytes remain, then terminates. Returns the bytes written without
/// the terminator (0 when size is 0).
std::uint32_t utf16ToUtf8(const char16_t* text, char* buffer, std::uint32_t size);
/// A new converted copy (free with delete[]); null, or a text beyond 4 GiB
/// once converted, gives null.
[[nodiscard]] char16_t* utf8ToNewUtf16(const char* text);
[[nodiscard]] char* utf16ToNewUtf8(const char16_t* text);

/// The code point at text; outLength (optional) receives the bytes used
/// (1 for the terminator and for a bad lead or continuation byte).
std::uint32_t decodeUtf8Char(const char* text, std::uint32_t* outLength = nullptr);
/// One character; a surrogate pair (outside the plane) or a lone surrogate
/// gives U+FFFD. outLength (optional) receives 1 or 2.
std::uint32_t decodeUtf16Char(const char16_t* text, std::uint32_t* outLength = nullptr);
/// Writes 1 to 3 bytes (no terminator) and returns the count.
std::uint32_t encodeUtf8Char(std::uint32_t codePoint, char* buffer);
/// The code point as one UTF-16 unit, or U+FFFD.
char16_t toUtf16Unit(std::uint32_t codePoint);
/// The position n characters further; stops at the terminator.
const char* skipUtf8Chars(const char* text, std::uint32_t n);
/// Units before the terminator; 0 for null.
std::uint32_t utf16Length(const char16_t* text);
const char16_t* findLastSlashUtf16(const char16_t* text);
const char16_t* findFirstSlashUtf16(const char16_t* text);

/// Sets outStart to text, or past a UTF-8 byte-order mark (then true). A
/// UTF-16 mark is reported with a warning line; both give false.
bool chompUtf8Bom(const char* text, const char** outStart);
/// True for a UTF-8 mark in the first bytes; UTF-16 and UTF-32 marks are
/// reported with a warning line.
bool isValidUtf8Bom(const std::uint8_t bytes[4]);
