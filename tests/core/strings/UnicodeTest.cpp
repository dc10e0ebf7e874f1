/*
 * Checks the conversions between UTF-8 and UTF-16, from single characters up to whole texts,
 * together with the byte order mark checks and small text helpers. Two rules run through the
 * cases: input that cannot be represented turns into U+FFFD instead of failing, and output is cut
 * to whole characters that fit, with a terminator. toUnits() and toBytes() wrap the fixed-buffer
 * converters and check that terminator on each call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/strings/frameScratchBuffer.h"
#include "core/strings/unicode.h"
#include "support/logCapture.h"

namespace
{
// Converts into a buffer filled with 0x7777, so a zero after the last unit proves that the
// converter wrote the terminator itself. The count includes that terminator: a count of 2 leaves
// room for one unit. The vector holds one unit more than the converter is told about.
std::vector<char16_t> toUnits(const std::string& utf8, std::uint32_t count = 64)
{
    std::vector<char16_t> buffer(count + 1, 0x7777);
    const std::uint32_t units = utf8ToUtf16(utf8.c_str(), buffer.data(), count);
    EXPECT_EQ(buffer[units], 0);
    return std::vector<char16_t>(buffer.begin(), buffer.begin() + units);
}

std::string toBytes(const std::u16string& units, std::uint32_t size = 64)
{
    std::vector<char> buffer(size + 1, 'z');
    const std::uint32_t bytes = utf16ToUtf8(units.c_str(), buffer.data(), size);
    EXPECT_EQ(buffer[bytes], '\0');
    return std::string(buffer.data(), bytes);
}

constexpr char16_t FFFD = 0xFFFD;
} // namespace

TEST(Unicode, Utf8ToUtf16ConvertsAndCutsToTheBuffer)
{
    EXPECT_EQ(toUnits("\x41\xC3\xA9", 10), (std::vector<char16_t>{0x41, 0xE9}));
    EXPECT_EQ(toUnits("\x41\xC3\xA9", 2), (std::vector<char16_t>{0x41}));
    // Characters that fit are kept even when the UTF-8 text has more bytes
    // than the buffer has units.
    EXPECT_EQ(toUnits("\xC3\xA9\xC3\xA9", 3), (std::vector<char16_t>{0xE9, 0xE9}));
    EXPECT_EQ(toUnits("\xE2\x82\xAC"), (std::vector<char16_t>{0x20AC}));
    EXPECT_EQ(toUnits(""), std::vector<char16_t>{});

    char16_t untouched = 0x7777;
    // With no room even for a terminator, nothing may be written.
    EXPECT_EQ(utf8ToUtf16("abc", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 0x7777);
}

TEST(Unicode, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case
    {
        const char* bytes;
        std::vector<char16_t> expected;
    };
    // Some literals are split because a following 'A' or 'a' would be read as another hex digit of
    // the escape. A complete but forbidden sequence gives one replacement for all its bytes, as
    // with the four bytes F0 9F 98 80. A broken one gives up just its lead byte, so E2 82 yields
    // two: one for the lead, one for the stray continuation.
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", {FFFD}}, // outside the plane
        {"\xED\xA0\x80", {FFFD}},     // encoded surrogate
        {"\x80"
         "A",
         {FFFD, 'A'}}, // stray continuation byte, resumes at the next
        {"\xC3"
         "A",
         {FFFD, 'A'}},              // continuation missing
        {"\xE2\x82", {FFFD, FFFD}}, // truncated at the terminator
        {"\xC3", {FFFD}},           // truncated lead byte alone
        {"\xFE\xFF"
         "a",
         {FFFD, FFFD, 'a'}},  // never valid bytes
        {"\xC0\xAF", {FFFD}}, // overlong '/'
        {"\xC0\x80"
         "a",
         {FFFD, 'a'}},                    // overlong terminator
        {"\xE0\x80\xAF", {FFFD}},         // overlong, three bytes
        {"\xF8\x88\x80\x80\x80", {FFFD}}, // five-byte form
        {"\xEF\xBF\xBD", {FFFD}},         // the replacement character itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUnits(c.bytes), c.expected) << c.bytes;
}

TEST(Unicode, TruncatedUtf8NeverReadsPastItsEnd)
{
    // Exactly sized heap copies: the sanitizer reports any read past them.
    const char* inputs[] = {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xFC\x80\x80", "a\xE2"};
    for (const char* input : inputs)
    {
        const std::size_t length = std::strlen(input);
        std::unique_ptr<char[]> exact(new char[length + 1]);
        std::memcpy(exact.get(), input, length + 1);
        std::uint32_t used = 0;
        // Each call must report at least one byte, or the loop would not end, and must not step
        // over the terminator, or it would miss the end.
        for (const char* p = exact.get(); *p != '\0'; p += used)
            decodeUtf8Char(p, &used);
        char16_t* units = utf8ToNewUtf16(exact.get());
        // Each input ends in a broken sequence, so the last unit before the terminator has to be
        // the replacement character.
        EXPECT_EQ(units[utf16Length(units) - 1], FFFD);
        delete[] units;
    }
}

TEST(Unicode, DecodeUtf8CharReportsTheBytesUsed)
{
    struct Case
    {
        const char* bytes;
        std::uint32_t codePoint;
        std::uint32_t length;
    };
    // The empty text decodes to 0 with a length of 1, so a caller that walks a text has to test
    // for the terminator before it advances.
    const Case cases[] = {
        {"A", 'A', 1},
        {"", 0, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\x80", 0xFFFD, 1},
        {"\xC3"
         "A",
         0xFFFD, 1},
        {"\xF0\x9F\x98\x80", 0xFFFD, 4},
        {"\xED\xA0\x80", 0xFFFD, 3},
    };
    for (const Case& c : cases)
    {
        // Preset to a value that no row expects, so a length left unwritten would fail the check.
        std::uint32_t length = 99;
        EXPECT_EQ(decodeUtf8Char(c.bytes, &length), c.codePoint) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
    }
    EXPECT_EQ(decodeUtf8Char("x"), static_cast<std::uint32_t>('x'));
}

TEST(Unicode, Utf16ToUtf8ReplacesSurrogates)
{
    EXPECT_EQ(toBytes(u"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(toBytes(std::u16string{0xD83D, 0xDE00}), "\xEF\xBF\xBD"); // pair: one replacement
    EXPECT_EQ(toBytes(std::u16string{0xDC00}), "\xEF\xBF\xBD");
    // A lone surrogate uses up one unit, so the 'a' after it survives.
    EXPECT_EQ(toBytes(std::u16string{0xD800, 'a'}), "\xEF\xBF\xBD"
                                                    "a");
    EXPECT_EQ(toBytes(std::u16string{'a', 0xD800}), "a\xEF\xBF\xBD");
}

TEST(Unicode, Utf16ToUtf8StopsWhenFewerThanFourBytesRemain)
{
    // Before each character at least four bytes must be left. With size 4, 'a' is written and 3
    // bytes remain, so 'b' is not. With size 3 not even the first character is written, just the
    // terminator.
    EXPECT_EQ(toBytes(u"abc", 4), "a");
    EXPECT_EQ(toBytes(u"\u20AC\u20AC", 4), "\xE2\x82\xAC");
    EXPECT_EQ(toBytes(u"abcd", 5), "ab");
    EXPECT_EQ(toBytes(u"abc", 3), "");
    char untouched = 'z';
    EXPECT_EQ(utf16ToUtf8(u"abc", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'z');
}

TEST(Unicode, DecodeUtf16Char)
{
    std::uint32_t length = 0;
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(decodeUtf16Char(pair, &length), 0xFFFDu);
    EXPECT_EQ(length, 2u);
    const char16_t lone[] = {0xD83D, 'a', 0};
    EXPECT_EQ(decodeUtf16Char(lone, &length), 0xFFFDu);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(decodeUtf16Char(u"\u00E9", &length), 0xE9u);
    EXPECT_EQ(length, 1u);
}

TEST(Unicode, EncodeUtf8Char)
{
    struct Case
    {
        std::uint32_t codePoint;
        const char* bytes;
    };
    // The values sit on the edges of the encoded lengths: 0x7F is the last with one byte, 0x80 the
    // first with two, 0x800 the first with three. Surrogates and values above 0xFFFF become EF BF
    // BD.
    const Case cases[] = {{'A', "A"},
                          {0x7F, "\x7F"},
                          {0x80, "\xC2\x80"},
                          {0x7FF, "\xDF\xBF"},
                          {0x800, "\xE0\xA0\x80"},
                          {0xFFFF, "\xEF\xBF\xBF"},
                          {0xD800, "\xEF\xBF\xBD"},
                          {0x1F600, "\xEF\xBF\xBD"}};
    for (const Case& c : cases)
    {
        char buffer[4] = {};
        const std::uint32_t bytes = encodeUtf8Char(c.codePoint, buffer);
        EXPECT_EQ(std::string(buffer, bytes), c.bytes) << std::hex << c.codePoint;
    }
    EXPECT_EQ(toUtf16Unit(0x41), u'A');
    EXPECT_EQ(toUtf16Unit(0x10000), FFFD);
    EXPECT_EQ(toUtf16Unit(0xDC00), FFFD);
}

TEST(Unicode, NewCopiesRoundTrip)
{
    const std::uint32_t watermark = FrameScratchBuffer::getWatermark();
    const char* text = "Caf\xC3\xA9 \xE2\x82\xAC";
    char16_t* units = utf8ToNewUtf16(text);
    EXPECT_EQ(std::u16string(units), u"Caf\u00E9 \u20AC");
    char* bytes = utf16ToNewUtf8(units);
    EXPECT_STREQ(bytes, text);
    delete[] units;
    delete[] bytes;
    // Scratch space taken during the conversions must have been given back. The returned arrays
    // are separate memory that the caller frees with delete[].
    EXPECT_EQ(FrameScratchBuffer::getWatermark(), watermark);
    EXPECT_EQ(utf8ToNewUtf16(nullptr), nullptr);
    EXPECT_EQ(utf16ToNewUtf8(nullptr), nullptr);
}

TEST(Unicode, NewCopyOfATextLargerThanTheScratchBuffer)
{
    // At two bytes per unit, Size / 2 + 16 units need more than Size bytes, so the UTF-16 form
    // cannot fit in the scratch buffer and must still come out whole.
    const std::string big(FrameScratchBuffer::Size / 2 + 16, 'x');
    char16_t* units = utf8ToNewUtf16(big.c_str());
    EXPECT_EQ(utf16Length(units), big.size());
    char* bytes = utf16ToNewUtf8(units);
    EXPECT_EQ(std::strlen(bytes), big.size());
    delete[] units;
    delete[] bytes;
}

TEST(Unicode, TextHelpers)
{
    const char* text = "a\xC3\xA9"
                       "b\xE2\x82\xAC"
                       "c";
    // The characters take 1, 2, 1, 3 and 1 bytes, so skipping two lands at offset 3 and skipping
    // four at offset 7. A larger count stops at the terminator.
    EXPECT_EQ(skipUtf8Chars(text, 2), text + 3);
    EXPECT_EQ(skipUtf8Chars(text, 4), text + 7);
    EXPECT_EQ(skipUtf8Chars(text, 99), text + std::strlen(text));
    EXPECT_EQ(utf16Length(nullptr), 0u);
    const char16_t* path = u"a/b/c";
    EXPECT_EQ(findFirstSlashUtf16(path), path + 1);
    EXPECT_EQ(findLastSlashUtf16(path), path + 3);
    EXPECT_EQ(findLastSlashUtf16(u"abc"), nullptr);
    EXPECT_EQ(findFirstSlashUtf16(nullptr), nullptr);
}

TEST(Unicode, ChompUtf8Bom)
{
    test::LogCapture log;
    const char* start = nullptr;
    const char withBom[] = "\xEF\xBB\xBF"
                           "A";
    EXPECT_TRUE(chompUtf8Bom(withBom, &start));
    EXPECT_EQ(start, withBom + 3);

    const char utf16[] = "\xFF\xFE"
                         "A";
    EXPECT_FALSE(chompUtf8Bom(utf16, &start));
    EXPECT_EQ(start, utf16);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Encountered a UTF16 LE BOM in this file; Quenor does NOT support this file encoding. "
                     "Use UTF8!"));
    // Cleared so that the next check cannot be met by an earlier warning.
    log.clear();
    EXPECT_FALSE(chompUtf8Bom("\xFE\xFF"
                              "A",
                              &start));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Encountered a UTF16 BE BOM in this file; Quenor does NOT support this file encoding. "
                     "Use UTF8!"));
    log.clear();
    EXPECT_FALSE(chompUtf8Bom("\xFF\xFE", &start)); // a zero among the first three bytes: silent
    EXPECT_FALSE(chompUtf8Bom("plain", &start));
    EXPECT_TRUE(log.lines().empty());
}

TEST(Unicode, IsValidUtf8Bom)
{
    struct Case
    {
        std::uint8_t bytes[4];
        bool valid;
        const char* warning;
    };
    // FF FE opens both the UTF16 LE and the UTF32 LE mark, so the next two bytes decide: 00 00
    // means UTF32, anything else UTF16.
    const Case cases[] = {
        {{0x00, 0x00, 0xFE, 0xFF}, false, "UTF32 BE"}, {{0xFF, 0xFE, 0x41, 0x00}, false, "UTF16 LE"},
        {{0xFF, 0xFE, 0x00, 0x00}, false, "UTF32 LE"}, {{0xFE, 0xFF, 0x00, 0x41}, false, "UTF16 BE"},
        {{0xEF, 0xBB, 0xBF, 0x41}, true, nullptr},     {{0x41, 0x42, 0x43, 0x44}, false, nullptr},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(isValidUtf8Bom(c.bytes), c.valid);
        if (c.warning == nullptr)
            EXPECT_TRUE(log.lines().empty());
        else
            EXPECT_TRUE(
                log.contains(ConsoleLogEntry::Warning,
                             std::string("Encountered a ") + c.warning +
                                 " BOM in this file; Quenor does NOT support this file encoding. Use UTF8!"))
                << c.warning;
    }
}

// A cache lookup has to compare the text and not just the hash, or one text would be given the
// other's units. The second round repeats both conversions after each has had a chance to be
// cached.
TEST(Unicode, CachedConversionsStayCorrectForTextsSharingAHash)
{
    // "t14447" and "t31255" have the same lookup2 hash.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(toUnits("t14447"), (std::vector<char16_t>{'t', '1', '4', '4', '4', '7'}));
        EXPECT_EQ(toUnits("t31255"), (std::vector<char16_t>{'t', '3', '1', '2', '5', '5'}));
    }
    // A cached text served into a smaller buffer is cut to it.
    EXPECT_EQ(toUnits("t14447", 3), (std::vector<char16_t>{'t', '1'}));
}
