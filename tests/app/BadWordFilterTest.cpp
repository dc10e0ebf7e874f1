#include "app/badWordFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A filter holding only the words a test adds, so results do not depend on
// the built-in list.
struct FilterCase
{
    const char* text;
    bool contains;
};

TEST(BadWordFilter, FindsWordsThroughCaseAccentsDigitsAndPunctuation)
{
    BadWordFilter filter;
    ASSERT_TRUE(filter.addBadWord("bolt"));
    ASSERT_TRUE(filter.addBadWord("shit"));
    ASSERT_TRUE(filter.addBadWord("zap"));
    ASSERT_TRUE(filter.addBadWord("cow"));
    ASSERT_TRUE(filter.addBadWord("toy"));
    const FilterCase cases[] = {
        {"bolt", true},
        {"a thunderbolt!", true},
        {"b.o.l.t", true},
        {"B O L T", true},
        {"b0lt", true},
        {"BÖLT", true}, // Ö folds to O
        {"bot", false},
        {"bol", false},
        {"", false},
        {"... --- !!!", false},
        {"b\xC3\x98lt", true},  // Ø (U+00D8) folds to O
        {"b\xD0\x9Elt", false}, // Cyrillic О is no letter here
        // Bytes that begin no UTF-8 character count as Latin-1 letters.
        {"b\xD6lt", true},  // Ö
        {"b\xF8lt", true},  // ø
        {"b\x81olt", true}, // 129 is no letter and is skipped
        {"b\xFFlt", false}, // ÿ folds to Y
        // The code page's letters among the bytes 128 to 159, as UTF-8
        // writes them and as single bytes.
        {"\xC5\xA0hit", true}, // Š (U+0160) folds to S
        {"\x8Ahit", true},     // Š as its byte
        {"\xC5\xBD"
         "ap",
         true},                   // Ž (U+017D) folds to Z
        {"\xC5\x92ow", true},     // Œ (U+0152) folds to C
        {"to\xC5\xB8", true},     // Ÿ (U+0178) folds to Y
        {"\xE2\x82\xACow", true}, // € (U+20AC) folds to C
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(filter.containsBadWords(c.text), c.contains) << c.text;
}

TEST(BadWordFilter, AddingFollowsTheTreeRules)
{
    BadWordFilter filter;
    EXPECT_TRUE(filter.addBadWord("hat"));
    EXPECT_FALSE(filter.addBadWord("hat")) << "the same word twice";
    EXPECT_FALSE(filter.addBadWord("hats")) << "begins with a listed word";
    EXPECT_TRUE(filter.addBadWord("ha")) << "a prefix of a listed word is accepted";
    EXPECT_FALSE(filter.containsBadWords("ha ha")) << "but is never matched";
    EXPECT_TRUE(filter.addBadWord(""));
    for (const char* refused : {"ca2t", "ca t", "ca-t", "abcdefghijklmnopqrstuvwxyzabcdefg"})
        EXPECT_FALSE(filter.addBadWord(refused)) << refused;
    EXPECT_TRUE(filter.addBadWord("abcdefghijklmnopqrstuvwxyzabcdef")) << "32 letters";
    EXPECT_TRUE(filter.addBadWord("C0OL")) << "0 and 1 are letters";
    EXPECT_TRUE(filter.containsBadWords("cool"));
}

TEST(BadWordFilter, ReplacesOnlyTheLettersOfMatches)
{
    BadWordFilter filter;
    ASSERT_TRUE(filter.addBadWord("bolt"));
    const std::string filtered = filter.filterString("Ab.o.l.t! bo", "x").c_str();
    EXPECT_EQ(filtered, "Ax.x.x.x! bo");

    // Non-letters and clean texts come back unchanged.
    EXPECT_STREQ(filter.filterString("123 -- ?!", "x").c_str(), "123 -- ?!");
    EXPECT_STREQ(filter.filterString("clean text", nullptr).c_str(), "clean text");

    // An accented letter is replaced as a whole character: the result stays UTF-8.
    EXPECT_STREQ(filter.filterString("b\xC3\x96lt", "x").c_str(), "xxxx");
    EXPECT_STREQ(filter.filterString("bolt", "\xC3\xA9").c_str(), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    // So is a Latin-1 byte.
    EXPECT_STREQ(filter.filterString("b\xD6lt.", "x").c_str(), "xxxx.");
}

TEST(BadWordFilter, ReplacementLettersMoveOnBetweenCalls)
{
    BadWordFilter filter;
    ASSERT_TRUE(filter.addBadWord("bolt"));
    const std::string first = filter.filterString("bolt", nullptr).c_str();
    const std::string second = filter.filterString("bolt", "").c_str();
    ASSERT_EQ(first.size(), 4u);
    for (const char letter : first + second)
        EXPECT_NE(std::string(BadWordFilter::DefaultReplacements).find(letter), std::string::npos);
    EXPECT_NE(first, second);

    std::string inPlace = "a bolt";
    filter.filterInPlace(inPlace, "z");
    EXPECT_EQ(inPlace, "a zzzz");
}

TEST(BadWordFilter, MatchesRunAfterThePreviousMatch)
{
    BadWordFilter filter;
    ASSERT_TRUE(filter.addBadWord("abab"));
    // "ababab": the first match covers letters 0-3; the next attempt starts at 4.
    EXPECT_STREQ(filter.filterString("ababab", "x").c_str(), "xxxxab");
}

TEST(BadWordFilter, LongTextsWithoutLettersStayCheap)
{
    BadWordFilter filter;
    ASSERT_TRUE(filter.addBadWord("bolt"));
    const std::string text = "b" + std::string(1'000'000, ' ') + "olt";
    EXPECT_TRUE(filter.containsBadWords(text.c_str()));
    EXPECT_FALSE(filter.containsBadWords(std::string(1'000'000, '.').c_str()));
}

TEST(BadWordFilter, NodeCountStaysBelowTheSlotMarkers)
{
    BadWordFilter filter;
    // Each 6-letter word with a fresh first pair of letters needs 5 nodes.
    std::uint32_t added = 0;
    bool refused = false;
    for (char a = 'a'; a <= 'z' && !refused; ++a)
        for (char b = 'a'; b <= 'z' && !refused; ++b)
            for (char c = 'a'; c <= 'z' && !refused; ++c)
                for (char d = 'a'; d <= 'z' && !refused; ++d)
                {
                    const char word[] = {a, b, c, d, 'x', 'y', 'z', 'q', 'w', 'v', 'k', 'j', 0};
                    if (filter.addBadWord(word))
                        ++added;
                    else
                        refused = true;
                }
    EXPECT_TRUE(refused);
    EXPECT_LT(filter.getNodeCount(), BadWordFilter::MaxNodes + 1);
    EXPECT_GT(added, 1000u);
}

TEST(BadWordFilter, BuiltInWordsAreListedAtCreation)
{
    BadWordFilter::create();
    ASSERT_NE(BadWordFilter::get(), nullptr);
    EXPECT_TRUE(BadWordFilter::get()->containsBadWords("you B.A.S.T.A.R.D"));
    EXPECT_FALSE(BadWordFilter::get()->containsBadWords("hello there"));
    BadWordFilter::destroy();
    EXPECT_EQ(BadWordFilter::get(), nullptr);
}
} // namespace

#include "console/engine/engineAPI.h"
#include "support/exportedFunction.h"

namespace
{
using FilterFn = test::FunctionExport<const char16_t*(const char16_t*, const char16_t*)>;
using WordFn = test::FunctionExport<bool(const char16_t*)>;

TEST(BadWordFilter, ExportsTakeUtf16Texts)
{
    const FilterFn filterString("fnfilterString");
    const WordFn addBadWord("fnaddBadWord");
    const WordFn containsBadWords("fncontainsBadWords");
    ASSERT_TRUE(filterString && addBadWord && containsBadWords);

    BadWordFilter::create();
    EngineAPI::setEngineInitialized(true);
    EXPECT_TRUE(addBadWord(u"Gr\u00fcn"));
    EXPECT_TRUE(containsBadWords(u"GRUN"));
    EXPECT_EQ(test::fromUtf16(filterString(u"gr\u00fcner", u"x")), "xxxxer");
    EngineAPI::setEngineInitialized(false);
    BadWordFilter::destroy();
}
} // namespace
