#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/strings/stringFunctions.h"

namespace
{
struct NaturalCase
{
    const char* a;
    const char* b;
    bool ignoreCase;
    int expected;
};
} // namespace

TEST(StringFunctions, CompareNaturalOrdersDigitRunsAsNumbers)
{
    const NaturalCase cases[] = {
        {"img2", "img10", false, -1},
        {"img10", "img2", false, 1},
        {"img10", "img10", false, 0},
        {"x 1", "x1", false, 0},
        {"  a", "a  ", false, 0},
        {"1.05", "1.5", false, -1},
        {"1.5", "1.05", false, 1},
        {"a01", "a1", false, -1},
        {"a010", "a01", false, 1},
        {"a123", "a124", false, -1},
        {"a124", "a1233", false, -1},
        {"abc", "ABC", false, 1},
        {"abc", "ABC", true, 0},
        {"abc", "abd", true, -1},
        {"", "", false, 0},
        {"", "a", false, -1},
        {"a", "", false, 1},
        {"\xC3\xA9", "a", false, -1}, // bytes of 0x80 and above order before ASCII
        {"file9", "file10", true, -1},
    };
    for (const NaturalCase& c : cases)
        EXPECT_EQ(compareNatural(c.a, c.b, c.ignoreCase), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(compareNaturalCaseSensitive("Ab", "ab"), -1);
    EXPECT_EQ(compareNaturalNoCase("Ab", "ab"), 0);
}

TEST(StringFunctions, MatchWildcard)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool expected;
    };
    const Case cases[] = {
        {"*.dts", "Foo.DTS", false, true}, {"*.dts", "Foo.DTS", true, false},
        {"*.dts", "foo.dts", true, true},  {"a?c", "abbc", false, false},
        {"a?c", "abc", false, true},       {"*", "", false, true},
        {"*", "anything", false, true},    {"", "", false, true},
        {"", "a", false, false},           {"a", "", false, false},
        {"a*b*c", "aXXbYYc", false, true}, {"a*b*c", "aXXbYY", false, false},
        {"*ab", "aab", false, true},       {"*ab", "abab", false, true},
        {"a**", "a", false, true},         {"?", "", false, false},
        {"abc", "abcd", false, false},     {"*x*", "aaa", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWildcard(c.pattern, c.text, c.caseSensitive), c.expected)
            << c.pattern << " on " << c.text;
}

TEST(StringFunctions, MatchAnyPatternTriesEachTabSeparatedPiece)
{
    EXPECT_TRUE(matchAnyPattern("*.png\t*.jpg", "a.JPG", false));
    EXPECT_TRUE(matchAnyPattern("*.png\t*.jpg", "a.png", false));
    EXPECT_FALSE(matchAnyPattern("*.png\t*.jpg", "a.dds", false));
    EXPECT_FALSE(matchAnyPattern("", "", false));
    // Empty pieces are skipped rather than matching the empty text.
    EXPECT_FALSE(matchAnyPattern("\t\ta", "", false));
    EXPECT_TRUE(matchAnyPattern("\t\ta\t", "A", false));
}

TEST(StringFunctions, FindSubstringForwardsAndBackwards)
{
    const char* text = "abcabc";
    struct Case
    {
        const char* part;
        std::uint32_t start;
        std::uint32_t mode;
        int expected; // index or -1
    };
    const Case cases[] = {
        {"bc", 0, 0, 1},
        {"bc", 2, 0, 4},
        {"bc", 5, 0, -1},
        {"bc", 7, 0, -1}, // start past the end
        {"BC", 0, 0, -1},
        {"BC", 0, FindNoCase, 1},
        {"bc", 0, FindBackwards, 4},
        {"bc", 4, FindBackwards, 1}, // starts at index 3
        {"bc", 5, FindBackwards, 4},
        {"BC", 0, FindBackwards | FindNoCase, 4},
        {"abc", 100, FindBackwards, 3}, // clamped to the end
        {"", 0, 0, -1},
        {"abcabcd", 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        const char* found = findSubstring(text, c.part, c.start, c.mode);
        EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - text), c.expected)
            << c.part << " start " << c.start << " mode " << c.mode;
    }
    EXPECT_EQ(findSubstring(nullptr, "a"), nullptr);
    EXPECT_EQ(findSubstring("a", nullptr), nullptr);
}

TEST(StringFunctions, FindCharForwardsAndBackwards)
{
    const char* text = "a/b/c";
    EXPECT_EQ(findChar(text, '/'), text + 1);
    EXPECT_EQ(findChar(text, '/', 2), text + 3);
    EXPECT_EQ(findChar(text, '/', 0, FindBackwards), text + 3);
    EXPECT_EQ(findChar(text, '/', 3, FindBackwards), text + 1);
    EXPECT_EQ(findChar(text, 'B', 0, FindNoCase), text + 2);
    EXPECT_EQ(findChar(text, 'x'), nullptr);
    EXPECT_EQ(findChar(text, 'x', 0, FindBackwards), nullptr);
    EXPECT_EQ(findChar(text, '/', 99), nullptr);
}

TEST(StringFunctions, CaseInsensitivePrefixSuffixAndSearch)
{
    EXPECT_TRUE(startsWithNoCase("Hello", "hE"));
    EXPECT_FALSE(startsWithNoCase("He", "hello"));
    EXPECT_TRUE(endsWithNoCase("file.PNG", ".png"));
    EXPECT_FALSE(endsWithNoCase("g", ".png"));
    const char* text = "xxHeLLo";
    EXPECT_EQ(findNoCase(text, "hello"), text + 2);
    EXPECT_EQ(findNoCase(nullptr, "a"), nullptr);
    EXPECT_FALSE(textsEqual(nullptr, nullptr));
    EXPECT_FALSE(textsEqual("a", nullptr));
    EXPECT_TRUE(textsEqual("a", "a"));
    EXPECT_FALSE(textsEqual("a", "A"));
}

TEST(StringFunctions, CompareUtf16IsUnsigned)
{
    EXPECT_EQ(compareUtf16(u"abc", u"abc"), 0);
    EXPECT_EQ(compareUtf16(u"ab", u"abc"), -1);
    EXPECT_EQ(compareUtf16(u"\xE9", u"a"), 1);
    EXPECT_EQ(compareUtf16(u"\xFFFF", u"\x0001"), 1);
}

TEST(StringFunctions, CharacterClasses)
{
    EXPECT_TRUE(isWhiteSpace(' '));
    EXPECT_TRUE(isWhiteSpace('\t'));
    EXPECT_FALSE(isWhiteSpace('\xA0'));
    EXPECT_FALSE(isWhiteSpace('\x85'));
    EXPECT_TRUE(isDigit('7'));
    EXPECT_FALSE(isDigit('a'));
    char text[] = "MiXed 1";
    toUpperInPlace(text);
    EXPECT_STREQ(text, "MIXED 1");
    toLowerInPlace(text);
    EXPECT_STREQ(text, "mixed 1");
    // Only ASCII letters change case: the neighbours of the letter ranges
    // and bytes beyond ASCII stay as they are.
    char edges[] = "@AZ[`az{\xC3\xA9\xFF";
    toUpperInPlace(edges);
    EXPECT_STREQ(edges, "@AZ[`AZ{\xC3\xA9\xFF");
    toLowerInPlace(edges);
    EXPECT_STREQ(edges, "@az[`az{\xC3\xA9\xFF");
}

TEST(StringFunctions, FormatToBufferReportsTextThatDoesNotFit)
{
    char buffer[8];
    EXPECT_EQ(formatToBuffer(buffer, sizeof(buffer), "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
    EXPECT_EQ(formatToBuffer(buffer, sizeof(buffer), "%s", "12345678"), -1);
    EXPECT_STREQ(buffer, "1234567"); // cut and terminated
    EXPECT_EQ(formatToBuffer(buffer, 0, "x"), -1);
}

TEST(StringFunctions, ScanFormattedLimitsConversions)
{
    int a = 0;
    float f = 0;
    EXPECT_EQ(scanFormatted("7 2.5", "%d %f", &a, &f), 2);
    EXPECT_EQ(a, 7);
    EXPECT_FLOAT_EQ(f, 2.5f);

    int v[21] = {};
    const char* text = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21";
    EXPECT_EQ(scanFormatted(text, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0],
                            &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
                            &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[20]),
              0);
    for (int x : v)
        EXPECT_EQ(x, 0);

    int percent = 0;
    EXPECT_EQ(scanFormatted("50%", "%d%%", &percent), 1);
    EXPECT_EQ(percent, 50);
}

TEST(StringFunctions, DuplicateAndConcatenate)
{
    char* copy = duplicateText("abc", __FILE__, __LINE__);
    EXPECT_STREQ(copy, "abc");
    delete[] copy;
    EXPECT_EQ(duplicateText(nullptr), nullptr);

    char buffer[6];
    EXPECT_STREQ(concatenateTexts(buffer, sizeof(buffer), "ab", "cd", static_cast<const char*>(nullptr)),
                 "abcd");
    EXPECT_STREQ(
        concatenateTexts(buffer, sizeof(buffer), "abc", "def", "g", static_cast<const char*>(nullptr)),
        "abcde");
}

TEST(StringFunctions, CountUnits)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"a b c", " ", 3}, {"a b ", " ", 2},     {"", " ", 0},    {" a", " ", 2},
        {"a,,b", ",", 3},  {"a\tb c", " \t", 3}, {"abc", " ", 1}, {" ", " ", 1},
        {"a\xE9" "b\xE9", "\xE9", 2}, {"a b", "", 1}, {"a b", nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countUnits(c.text, c.delimiters), c.expected) << '"' << c.text << '"';
}

TEST(StringFunctions, GetUnitAndGetUnits)
{
    struct Case
    {
        const char* text;
        std::uint32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"a b c", 0, "a"}, {"a b c", 1, "b"}, {"a b c", 2, "c"}, {"a b", 5, ""},
        {"a  b", 1, ""},   {"a  b", 2, "b"},  {"", 0, ""},       {"a b ", 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(getUnit(c.text, c.index, " "), c.expected) << '"' << c.text << "\" " << c.index;

    char small[3];
    EXPECT_STREQ(getUnit("x abcd", 1, " ", small, sizeof(small)), "ab");
    EXPECT_STREQ(getUnit("x abcd", 1, " ", small, 0), "");

    EXPECT_STREQ(getUnits("a b c d", 1, 2, " "), "b c");
    EXPECT_STREQ(getUnits("a b c d", 2, 9, " "), "c d");
    EXPECT_STREQ(getUnits("a b c d", 3, 1, " "), "");
    EXPECT_STREQ(getUnits("a b", 2, 3, " "), "");
    std::string grown = "stale";
    getUnits(grown, "a b c d", 1, 2, " ");
    EXPECT_EQ(grown, "b c");
    getUnits(grown, "a b", 2, 3, " ");
    EXPECT_EQ(grown, "");
}

TEST(StringFunctions, ReplaceUnitPadsMissingUnits)
{
    struct Case
    {
        const char* text;
        std::uint32_t index;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"a b", 4, "X", "a b   X"}, {"a b c", 1, "X", "a X c"}, {"a b c", 0, "", " b c"},
        {"a b ", 2, "X", "a b X"},  {"", 0, "X", "X"},          {"", 2, "X", "  X"},
    };
    std::string grown;
    for (const Case& c : cases)
    {
        EXPECT_STREQ(replaceUnit(c.text, c.index, c.replacement, " "), c.expected)
            << '"' << c.text << "\" " << c.index;
        replaceUnit(grown, c.text, c.index, c.replacement, " ");
        EXPECT_EQ(grown, c.expected) << '"' << c.text << "\" " << c.index;
    }
}

TEST(StringFunctions, RemoveUnit)
{
    struct Case
    {
        const char* text;
        std::uint32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"a b c", 2, "a b"}, {"a b c", 0, "b c"}, {"a b c", 1, "a c"}, {"a", 0, ""}, {"a b ", 1, "a "},
    };
    std::string grown;
    for (const Case& c : cases)
    {
        EXPECT_STREQ(removeUnit(c.text, c.index, " "), c.expected) << '"' << c.text << "\" " << c.index;
        removeUnit(grown, c.text, c.index, " ");
        EXPECT_EQ(grown, c.expected) << '"' << c.text << "\" " << c.index;
    }

    const char* text = "a b";
    EXPECT_EQ(removeUnit(text, 2, " "), text); // the same pointer, not a copy
    removeUnit(grown, text, 2, " ");
    EXPECT_EQ(grown, text);
    removeUnit(grown, nullptr, 0, " ");
    EXPECT_EQ(grown, "");
}

TEST(StringFunctions, UnitResultsAreCutToTheSharedBuffer)
{
    const std::string longUnit(5000, 'x');
    EXPECT_EQ(std::strlen(getUnit(longUnit.c_str(), 0, " ")), UnitBufferSize - 1);
    const std::string text = "a " + longUnit;
    EXPECT_EQ(std::strlen(replaceUnit(text.c_str(), 0, "b", " ")), UnitBufferSize - 1);
    EXPECT_EQ(std::strlen(removeUnit(text.c_str(), 0, " ")), UnitBufferSize - 1);
    EXPECT_EQ(std::strlen(getUnits(text.c_str(), 0, 1, " ")), UnitBufferSize - 1);

    // The forms with their own result keep the whole text.
    std::string grown;
    replaceUnit(grown, (longUnit + " 2 3").c_str(), 1, "9", " ");
    EXPECT_EQ(grown, longUnit + " 9 3");
    removeUnit(grown, text.c_str(), 0, " ");
    EXPECT_EQ(grown, longUnit);
    getUnits(grown, text.c_str(), 0, 1, " ");
    EXPECT_EQ(grown, text);
}
