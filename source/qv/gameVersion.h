// The program's version: four constants, their text and their number, and
// the rule that turns a version text into a number scripts can compare.
#pragma once

#include <cstdint>

#include "core/util/str.h"

namespace GameVersion
{
inline constexpr std::uint32_t Major = 1;
inline constexpr std::uint32_t Minor = 0;
inline constexpr std::uint32_t Revision = 6;
inline constexpr std::uint32_t Build = 57;
} // namespace GameVersion

/// (major * 100 + minor * 10 + revision) * 10000 + build, wrapped to 32 bits:
/// minor and revision get one decimal digit each, so larger ones carry into
/// the part above.
std::int32_t versionPartsToNumber(std::uint32_t major, std::uint32_t minor, std::uint32_t revision,
                                  std::uint32_t build);
/// "1.0.6.0057": the build padded to four digits.
String gameVersionText();
/// 1060057.
std::int32_t gameVersionNumber();
/// Four dot-separated pieces are weighted as versionPartsToNumber weighs
/// the parts; any other count reads the text without its dots as one number.
/// Every piece reads as strtol reads it, saturated to 32 bits, so no text
/// overflows.
std::int32_t versionTextToNumber(const char* text);
