// Arbitrary bytes through the UTF-8 decoder, both conversions, the
// byte-order-mark checks and the text functions that take outside text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/strings/stringFunctions.h"
#include "core/strings/unicode.h"
#include "core/strings/wideTextBuffer.h"
#include "core/util/str.h"
#include "fuzzReach.h"

// Runs one input through UTF-8 decoding, both UTF-16 conversions, WideTextBuffer edits and the
// String and unit functions. Results are dropped rather than compared, so a run fails only by
// crashing, hanging or tripping a check inside the called code. The text calls share one
// NUL-terminated copy of the input, whose first byte also supplies the lengths and positions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char* utf8 = text.data();

    std::uint32_t used = 0;
    // The scan ends only if the decoder reports at least one byte for each character and never
    // steps over the terminator.
    for (const char* p = utf8; *p != '\0'; p += used)
        decodeUtf8Char(p, &used);

    // Ranges over 0 to 63, so 0x45 (69) gives 5 and long texts meet an output limit shorter than
    // themselves.
    const std::uint32_t count = size > 0 ? data[0] % 64 : 1;
    // Zeroed and one unit longer than the limit, so the buffer reads as an empty string even when
    // a limit of 0 writes nothing.
    std::vector<char16_t> units(count + 1);
    utf8ToUtf16(utf8, units.data(), count);
    delete[] utf16ToNewUtf8(units.data());

    char16_t* wide = utf8ToNewUtf16(utf8);
    std::vector<char> back(count + 1);
    utf16ToUtf8(wide, back.data(), count);
    WideTextBuffer buffer(wide);
    // Positions ignore the buffer's length and may lie past its end: a count of 13 inserts at 6,
    // then cuts with 3 and 2.
    buffer.insert(count % 7, utf8);
    buffer.cut(count % 5, count % 11);
    buffer.getPtr8();
    delete[] wide;

    const char* start = nullptr;
    chompUtf8Bom(utf8, &start);
    // The check receives no length, hence the guard on four real input bytes.
    if (size >= 4)
        isValidUtf8Bom(data);

    // The first half as a pattern or separator, the rest as the text.
    const std::size_t half = size / 2;
    // Five bytes split into a pattern of two and a text of three; a zero byte inside either part
    // ends it early.
    const std::vector<char> pattern(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(half));
    std::vector<char> patternText(pattern);
    patternText.push_back('\0');
    const char* rest = utf8 + half;
    matchWildcard(patternText.data(), rest, false);
    matchAnyPattern(patternText.data(), rest, true);
    compareNatural(patternText.data(), rest, true);
    countUnits(rest, patternText.data());
    getUnit(rest, count, patternText.data());
    replaceUnit(rest, count % 9, "x", patternText.data());
    removeUnit(rest, count % 9, patternText.data());

    const String value(rest);
    Vector<String> pieces;
    value.split(patternText.data(), pieces);
    String replaced(value);
    replaced.replace(String(patternText.data()), String("~"));
    std::int32_t number = 0;
    String::splitTrailingNumber(value, number);
    value.trim();
    value.find(patternText.data(), count, String::NoCase | String::Right);
    value.compare(patternText.data(), count, String::NoCase | String::Right);
    fuzz::reachedReader();
    return 0;
}
