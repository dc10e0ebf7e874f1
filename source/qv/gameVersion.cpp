/*
 * Turns versions into single 32-bit numbers and gives scripts the program's own version as text
 * and number. A four-piece text and the built-in constants go through the same weighting, so their
 * results can be compared directly. The sums are made in 64 bits and cut to 32 only at the end.
 */
#include "qv/gameVersion.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "core/util/tVector.h"

namespace
{
/// strtol's reading of a decimal piece, held to 32 bits the way strtol
/// saturates a long.
std::int64_t readVersionPiece(const char* text)
{
    // Reading stops at the first character that isn't part of the number, so "6b" gives 6 and
    // "beta" gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return value;
}

/// The low 32 bits, as the game's int arithmetic keeps them.
std::int32_t wrapTo32(std::int64_t value)
{
    // Going through unsigned types drops the high bits by plain modulo: 4294967297 becomes 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int32_t weighParts(std::int64_t major, std::int64_t minor, std::int64_t revision, std::int64_t build)
{
    // Parts of at most 32 bits keep this sum below about 5e15, far inside 64 bits, so only the
    // final wrap loses anything.
    return wrapTo32((major * 100 + minor * 10 + revision) * 10000 + build);
}
} // namespace

std::int32_t versionPartsToNumber(std::uint32_t major, std::uint32_t minor, std::uint32_t revision,
                                  std::uint32_t build)
{
    return weighParts(major, minor, revision, build);
}

String gameVersionText()
{
    char text[64];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%04u", GameVersion::Major, GameVersion::Minor,
                  GameVersion::Revision, GameVersion::Build);
    return String(text);
}

std::int32_t gameVersionNumber()
{
    return versionPartsToNumber(GameVersion::Major, GameVersion::Minor, GameVersion::Revision,
                                GameVersion::Build);
}

std::int32_t versionTextToNumber(const char* text)
{
    // Null is read as empty text, which ends as 0.
    const String whole(text ? text : "");
    Vector<String> pieces;
    whole.split(".", pieces);
    if (pieces.size() == 4)
        return weighParts(readVersionPiece(pieces[0].c_str()), readVersionPiece(pieces[1].c_str()),
                          readVersionPiece(pieces[2].c_str()), readVersionPiece(pieces[3].c_str()));
    String digits;
    for (const char* at = whole.c_str(); *at != '\0'; ++at)
        if (*at != '.')
            digits += *at;
    return wrapTo32(readVersionPiece(digits.c_str()));
}

ConsoleFunction(getKRNVersion, const char*, 1, 1, "() The program's version as text, e.g. 1.0.6.0057.")
{
    // The String is a temporary that ends with this call, so the script gets a copy in scratch
    // memory.
    return Con::copyStringToScratchText(gameVersionText());
}

ConsoleFunction(getKRNVersionNum, std::int32_t, 1, 1, "() The program's version as a comparable number.")
{
    return gameVersionNumber();
}

ConsoleFunction(KRNVersionTextToNum, std::int32_t, 2, 2,
                "(versionText) The comparable number of a version text such as 1.0.6.57.")
{
    return versionTextToNumber(argv[1].getText());
}
