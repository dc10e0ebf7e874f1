// The text script functions, called through their registered native bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
// One call and the text it must return. The arguments leave out the function name, and expected is
// a std::string so that a case can build its text.
struct StringCase
{
    const char* function;
    std::vector<const char*> args;
    std::string expected;
};

// The call takes a braced list, whose length is fixed when compiled, so each number of arguments
// needs a branch of its own.
std::string callString(const StringCase& c)
{
    switch (c.args.size())
    {
    case 1:
        return test::callScriptFunction(c.function, {c.args[0]});
    case 2:
        return test::callScriptFunction(c.function, {c.args[0], c.args[1]});
    case 3:
        return test::callScriptFunction(c.function, {c.args[0], c.args[1], c.args[2]});
    default:
        // A table entry with no arguments or more than three ends here, with a text that fails its
        // comparison instead of passing unnoticed.
        return "<bad case>";
    }
}

// Runs every case even after a failure, and prints the function with its arguments in brackets so
// that the failing row can be found.
void runStringTable(const std::vector<StringCase>& cases)
{
    for (const StringCase& c : cases)
    {
        std::string args;
        for (const char* arg : c.args)
            args += std::string("[") + arg + "]";
        EXPECT_EQ(callString(c), c.expected) << c.function << args;
    }
}
} // namespace

TEST(ScriptStringFunctions, RegisteredWithTheirArgumentLimits)
{
    struct Limits
    {
        const char* name;
        int min;
        int max;
    };
    // Both limits include the function name, so strlen with its single text has 2 and 2. An
    // optional last argument shows as a maximum one above the minimum, as in strpos with 3 and 4.
    const Limits limits[] = {
        {"strasc", 2, 2},
        {"strformat", 3, 3},
        {"strcmp", 3, 3},
        {"stricmp", 3, 3},
        {"strnatcmp", 3, 3},
        {"strinatcmp", 3, 3},
        {"strlen", 2, 2},
        {"strstr", 3, 3},
        {"strpos", 3, 4},
        {"strchr", 3, 3},
        {"strrchr", 3, 3},
        {"strchrpos", 3, 4},
        {"strrchrpos", 3, 4},
        {"ltrim", 2, 2},
        {"rtrim", 2, 2},
        {"trim", 2, 2},
        {"stripChars", 3, 3},
        {"strlwr", 2, 2},
        {"strupr", 2, 2},
        {"strreplace", 4, 4},
        {"strrepeat", 3, 4},
        {"getSubStr", 3, 4},
        {"startsWith", 3, 4},
        {"endsWith", 3, 4},
        {"strIsMatchExpr", 3, 4},
        {"strIsMatchMultipleExpr", 3, 4},
        {"getTrailingNumber", 2, 2},
        {"stripTrailingNumber", 2, 2},
        {"isspace", 3, 3},
        {"isalnum", 3, 3},
        {"expandEscape", 2, 2},
        {"collapseEscape", 2, 2},
    };
    for (const Limits& l : limits)
    {
        const ConsoleConstructor* record = test::findConsoleFunction(l.name);
        // ASSERT, because the record is read on the following lines. It ends the test at the first
        // missing name.
        ASSERT_NE(record, nullptr) << l.name;
        EXPECT_EQ(record->mMinArgs, l.min) << l.name;
        EXPECT_EQ(record->mMaxArgs, l.max) << l.name;
        ASSERT_NE(record->mHeader, nullptr) << l.name;
    }
    EXPECT_STREQ(test::findConsoleFunction("strpos")->mHeader->mDefaultArgs, "( 0 )");
    EXPECT_STREQ(test::findConsoleFunction("stripTrailingNumber")->mHeader->mReturnType, "String");
    EXPECT_STREQ(test::findConsoleFunction("strasc")->mHeader->mReturnType, "int");
}

TEST(ScriptStringFunctions, LengthsCodesAndComparison)
{
    // Lengths count bytes, so the two-byte letter C3 A9 has length 2, while strasc decodes it: 3
    // times 64 plus 41 is 233. A four-byte character and a lone lead byte both give 65533, the
    // replacement character. The byte 80 sorts after a, so bytes compare as unsigned. Natural
    // order reads 9 as less than 10, skips spaces, and compares digits after a leading zero one by
    // one, which puts 1.05 before 1.5.
    runStringTable({
        {"strlen", {"abc"}, "3"},
        {"strlen", {""}, "0"},
        {"strlen", {"\xC3\xA9"}, "2"},
        {"strasc", {""}, "0"},
        {"strasc", {"A"}, "65"},
        {"strasc", {"\xC3\xA9x"}, "233"},
        {"strasc", {"\xF0\x9F\x98\x80"}, "65533"},
        {"strasc", {"\xC3"}, "65533"},
        {"strcmp", {"a", "b"}, "-1"},
        {"strcmp", {"b", "a"}, "1"},
        {"strcmp", {"a", "a"}, "0"},
        {"strcmp", {"\x80", "a"}, "1"},
        {"stricmp", {"ABC", "abc"}, "0"},
        {"strnatcmp", {"img12", "img10"}, "1"},
        {"strnatcmp", {"1.05", "1.5"}, "-1"},
        {"strnatcmp", {"file9", "file10"}, "-1"},
        {"strnatcmp", {"x 1", "x1"}, "0"},
        {"strnatcmp", {"ABC", "abc"}, "-1"},
        {"strinatcmp", {"ABC", "abc"}, "0"},
    });
    // Unlike the exact -1 and 1 in the table, only the sign is checked for stricmp.
    EXPECT_LT(std::stoi(test::callScriptFunction("stricmp", {"abc", "ABD"})), 0);
    EXPECT_GT(std::stoi(test::callScriptFunction("stricmp", {"b", "A"})), 0);
}

TEST(ScriptStringFunctions, Searching)
{
    // An empty search text is found at the start position itself, up to and including the end: in
    // abc start 3 gives 3, but 4 gives -1. The strchr family takes a set of characters, so .x
    // stops at the first dot. With an empty set the position functions answer the length of the
    // text. For strrchrpos the start is a lower bound, not the place to search back from: a at
    // position 0 is not found from 1, while b from 2 is found at 3.
    runStringTable({
        {"strstr", {"abcabc", "ca"}, "2"},
        {"strstr", {"abc", ""}, "0"},
        {"strstr", {"abc", "x"}, "-1"},
        {"strpos", {"abcb", "b"}, "1"},
        {"strpos", {"abcb", "b", "2"}, "3"},
        {"strpos", {"abc", "", "2"}, "2"},
        {"strpos", {"abc", "", "3"}, "3"},
        {"strpos", {"abc", "", "4"}, "-1"},
        {"strpos", {"abc", "b", "-1"}, "-1"},
        {"strpos", {"abc", "bcd"}, "-1"},
        {"strchr", {"a.b.c", ".x"}, ".b.c"},
        {"strrchr", {"a.b.c", "."}, ".c"},
        {"strchr", {"abc", "x"}, ""},
        {"strchr", {"abc", ""}, ""},
        {"strrchr", {"abc", ""}, ""},
        {"strchrpos", {"abc", ""}, "3"},
        {"strchrpos", {"abc", "c", "3"}, "-1"},
        {"strchrpos", {"abcb", "b", "2"}, "3"},
        {"strchrpos", {"abcb", "b"}, "1"},
        {"strchrpos", {"abc", "a", "-1"}, "-1"},
        {"strrchrpos", {"abcb", "b", "2"}, "3"},
        {"strrchrpos", {"abcb", "b", "4"}, "-1"},
        {"strrchrpos", {"abcb", "a", "1"}, "-1"},
        {"strrchrpos", {"abcb", ""}, "4"},
    });
}

TEST(ScriptStringFunctions, TrimmingAndCase)
{
    // The trim functions remove spaces, tabs and newlines but not carriage returns: in the first
    // case the last newline goes and the \r before it stops the trimming. Case changes leave the
    // bytes of accented letters alone.
    runStringTable({
        {"trim", {" \t\nab\r\n"}, "ab\r"},
        {"ltrim", {" a "}, "a "},
        {"rtrim", {" a "}, " a"},
        {"trim", {" \t\n"}, ""},
        {"ltrim", {"\ra"}, "\ra"},
        {"stripChars", {"a-b_c-", "-_"}, "abc"},
        {"stripChars", {"abc", ""}, "abc"},
        {"strlwr", {"AbC1\xC3\x89"}, "abc1\xC3\x89"},
        {"strupr", {"aBc1\xC3\xA9"}, "ABC1\xC3\xA9"},
    });
}

TEST(ScriptStringFunctions, CutsOfEveryShortLengthAndOfMoreThanTheScratchHeld)
{
    // Cuts are copied without a call up to 16 bytes, and the scratch buffer
    // they lie in grows for a long one.
    std::string text;
    // The letters run through the alphabet, so a cut that starts one byte off gives a different
    // text.
    for (int i = 0; i < 12000; ++i)
        text += static_cast<char>('a' + i % 26);
    // Counts from 0 to 20 pass the 16-byte limit on both sides, and the starts make the copies
    // begin at different offsets.
    for (int start : {0, 3, 11})
        for (int count = 0; count <= 20; ++count)
            EXPECT_EQ(test::callScriptFunction(
                          "getSubStr", {text.c_str(), std::to_string(start).c_str(), std::to_string(count).c_str()}),
                      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)))
                << start << " " << count;
    EXPECT_EQ(test::callScriptFunction("getSubStr", {text.c_str(), "5", "11000"}), text.substr(5, 11000));
    // 11990 plus 30 lies beyond the 12000 characters, so the cut is shortened to the last 10.
    EXPECT_EQ(test::callScriptFunction("getSubStr", {text.c_str(), "11990", "30"}), text.substr(11990));
    EXPECT_EQ(test::callScriptFunction("getSubStr", {"abc", "1", "5"}), "bc");
}

TEST(ScriptStringFunctions, CaseChangesOnlyTheAsciiLettersOfEveryByte)
{
    // Every byte from 1 to 255, twice over (long texts change case in wide
    // steps, their last bytes one by one), and at every shorter length.
    std::string all;
    // Byte 0 is left out because it would end the text. Two rounds of 255 bytes make 510.
    for (int round = 0; round < 2; ++round)
        for (int c = 1; c < 256; ++c)
            all += static_cast<char>(c);
    // Lengths go up one by one to 40 and then in steps of 37: 77, 114 and so on up to 484. As 37
    // is odd, the number of bytes left over after wide steps keeps changing.
    for (std::size_t length = 0; length <= all.size(); length += length < 40 ? 1 : 37)
    {
        const std::string text = all.substr(all.size() - length);
        std::string upper = text;
        std::string lower = text;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // The expected text is worked out by hand and not with toupper, which depends on the
            // locale. Upper and lower case lie 32 apart in ASCII, and bytes from 128 up fall
            // outside both ranges whether char is signed or not.
            if (text[i] >= 'a' && text[i] <= 'z')
                upper[i] = static_cast<char>(text[i] - 32);
            if (text[i] >= 'A' && text[i] <= 'Z')
                lower[i] = static_cast<char>(text[i] + 32);
        }
        EXPECT_EQ(test::callScriptFunction("strupr", {text.c_str()}), upper) << length;
        EXPECT_EQ(test::callScriptFunction("strlwr", {text.c_str()}), lower) << length;
    }
}

TEST(ScriptStringFunctions, ReplacementRepetitionAndSubstrings)
{
    // Matches are taken from the left without overlapping: in aaa the first two letters become b
    // and the third stays. Inserted text is not searched again, so replacing a with aa ends after
    // six letters. strrepeat puts the separator before every copy, the first included. The
    // 2147483647 cases would overflow a 32-bit sum of start and count, yet the cut must still stop
    // at the end of the text.
    runStringTable({
        {"strreplace", {"aaa", "aa", "b"}, "ba"},
        {"strreplace", {"abc", "", "x"}, "abc"},
        {"strreplace", {"a.b.c", ".", "--"}, "a--b--c"},
        {"strreplace", {"aaa", "a", "aa"}, "aaaaaa"},
        {"strreplace", {"abc", "abc", ""}, ""},
        {"strrepeat", {"ab", "3"}, "ababab"},
        {"strrepeat", {"ab", "3", ","}, ",ab,ab,ab"},
        {"strrepeat", {"ab", "2", "-"}, "-ab-ab"},
        {"strrepeat", {"ab", "0"}, ""},
        {"strrepeat", {"ab", "-2"}, ""},
        {"getSubStr", {"abc", "1"}, "bc"},
        {"getSubStr", {"abc", "3", "1"}, ""},
        {"getSubStr", {"abc", "1", "1"}, "b"},
        {"getSubStr", {"abc", "1", "2147483647"}, "bc"},
        {"getSubStr", {"abc", "2147483647", "2147483647"}, ""},
        {"getSubStr", {"abc", "5", "1"}, ""},
        {"getSubStr", {"abc", "3", "5"}, ""},
        {"getSubStr", {"abc", "2", "1"}, "c"},
        {"getSubStr", {"abc", "0", "0"}, ""},
        {"getSubStr", {"abc", "0", "3"}, "abc"},
    });
}

// A text a native returned (in the scratch buffer) passed on as it stands:
// the replacement, longer than the buffer holds, grows and moves the buffer
// while it still reads the argument.
TEST(ScriptStringFunctions, ReplacementReadsArgumentsLeftInTheScratchBuffer)
{
    // The native body is called directly because the test has to choose where each argument's text
    // lies, which the usual helper does not let it do.
    const ConsoleConstructor* record = test::findConsoleFunction("strreplace");
    ASSERT_NE(record, nullptr);
    std::string source;
    // 6000 characters go in and 12000 come out, as each dot turns into three characters.
    for (int i = 0; i < 3000; ++i)
        source += "a.";
    std::string expected;
    for (int i = 0; i < 3000; ++i)
        expected += "a-=-";
    // The number is the index of the argument placed in the scratch buffer: 1 is the text to
    // search, 2 the text to look for.
    for (const int inScratch : {1, 2})
    {
        SCOPED_TRACE(inScratch);
        ScriptValue cells[4];
        cells[0].setText("strreplace");
        cells[1].setText(source.c_str());
        cells[2].setText(".");
        cells[3].setText("-=-");
        // Overwrites the text set just above for this one cell; the others keep theirs outside the
        // buffer.
        cells[inScratch].setInternedText(Con::copyToScratchText(inScratch == 1 ? source.c_str() : "."));
        ScriptValueRef refs[4] = {&cells[0], &cells[1], &cells[2], &cells[3]};
        // The count of 4 includes the function name in cell 0. The refs point at the local cells,
        // which live until the end of this round.
        const char* result = record->mStringCallback(nullptr, 4, refs);
        ASSERT_NE(result, nullptr);
        // Copied and compared within the round, before the next one writes to the scratch buffer
        // again.
        EXPECT_EQ(std::string(result), expected);
    }
}

TEST(ScriptStringFunctions, SubstringOutsideTheTextLogsAnError)
{
    test::LogCapture log;
    // Without a count the rest of the text is meant, 3 minus 5, so the message reports a length of
    // -2 that the script never passed.
    EXPECT_EQ(test::callScriptFunction("getSubStr", {"abc", "5"}), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "getSubStr(...): error, starting position and desired length must be >= 0: (5, -2)"));
    // Cleared so that the second check cannot be met by the first call's message.
    log.clear();
    EXPECT_EQ(test::callScriptFunction("getSubStr", {"abc", "-1", "2"}), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "getSubStr(...): error, starting position and desired length must be >= 0: (-1, 2)"));
}

TEST(ScriptStringFunctions, PrefixesSuffixesAndWildcards)
{
    // Case is ignored unless the third argument is true. The wildcard functions take the pattern
    // first and the text second. An empty pattern matches just the empty text, but in a list of
    // patterns an empty piece is passed over: x*, nothing, *c matches abc through its last piece,
    // and a list that is empty altogether matches nothing.
    runStringTable({
        {"startsWith", {"", ""}, "1"},
        {"startsWith", {"", "a"}, "0"},
        {"startsWith", {"Abc", "ab"}, "1"},
        {"startsWith", {"Abc", "ab", "1"}, "0"},
        {"startsWith", {"ab", "abc"}, "0"},
        {"endsWith", {"ab", "AB"}, "1"},
        {"endsWith", {"ab", "AB", "true"}, "0"},
        {"endsWith", {"b", "ab"}, "0"},
        {"endsWith", {"", ""}, "1"},
        {"strIsMatchExpr", {"A*", "abc"}, "1"},
        {"strIsMatchExpr", {"A*", "abc", "1"}, "0"},
        {"strIsMatchExpr", {"a?c", "abc"}, "1"},
        {"strIsMatchExpr", {"*", ""}, "1"},
        {"strIsMatchExpr", {"", ""}, "1"},
        {"strIsMatchExpr", {"", "a"}, "0"},
        {"strIsMatchMultipleExpr", {"x*\t\t*c", "abc"}, "1"},
        {"strIsMatchMultipleExpr", {"x*\ty*", "abc"}, "0"},
        {"strIsMatchMultipleExpr", {"", "abc"}, "0"},
    });
}

TEST(ScriptStringFunctions, NumbersAndCharacters)
{
    // A minus directly before the digits belongs to the number, and spaces after it are ignored.
    // Without a number the answer is -1, the same as for a text that ends in -1. Stripping also
    // takes the space before the number, so room 7 becomes room. The character tests take a
    // position, and one outside the text gives 0. isspace accepts a carriage return, which trim
    // does not, and isalnum accepts neither an underscore nor the bytes of an accented letter.
    runStringTable({
        {"getTrailingNumber", {"abc12"}, "12"},
        {"getTrailingNumber", {"abc-5"}, "-5"},
        {"getTrailingNumber", {"12"}, "12"},
        {"getTrailingNumber", {"room 7 "}, "7"},
        {"getTrailingNumber", {"abc"}, "-1"},
        {"getTrailingNumber", {""}, "-1"},
        {"stripTrailingNumber", {"abc12"}, "abc"},
        {"stripTrailingNumber", {"abc-5"}, "abc"},
        {"stripTrailingNumber", {"room 7"}, "room"},
        {"stripTrailingNumber", {"12"}, ""},
        {"stripTrailingNumber", {"abc"}, "abc"},
        {"isspace", {"a\tb", "1"}, "1"},
        {"isspace", {"a\rb", "1"}, "1"},
        {"isspace", {"ab", "5"}, "0"},
        {"isspace", {"a b", "-1"}, "0"},
        {"isalnum", {"ab", "2"}, "0"},
        {"isalnum", {"a_", "1"}, "0"},
        {"isalnum", {"a1", "1"}, "1"},
        {"isalnum", {"a\xC3\xA9", "1"}, "0"},
    });
}

TEST(ScriptStringFunctions, FormattingOneValue)
{
    // The value passes through a 32-bit float, so ten decimals of 0.1 show 0.1000000015. Whole
    // numbers beyond the 32-bit range stop at its ends. A doubled percent sign is plain text and
    // not a second conversion. The last case would be 72 characters long and is cut to 63: two for
    // 1. and 61 zeros.
    runStringTable({
        {"strformat", {"%5.2f", "3.14159"}, " 3.14"},
        {"strformat", {"%x", "255"}, "ff"},
        {"strformat", {"%.10f", "0.1"}, "0.1000000015"},
        {"strformat", {"%d", "99999999999"}, "2147483647"},
        {"strformat", {"%d", "-99999999999"}, "-2147483648"},
        {"strformat", {"<%03d>", "7"}, "<007>"},
        {"strformat", {"%d%%", "50"}, "50%"},
        {"strformat", {"%.70f", "1"}, "1." + std::string(61, '0')},
    });
}

TEST(ScriptStringFunctions, UnusableFormatsLogAnError)
{
    // A second conversion would read a value that was never passed: refused.
    for (const char* format : {"%s", "abc", "%", "%ld", "%F", "%d %d", "%*d", "%n"})
    {
        // A new capture for every format, so that exactly one line can be demanded each time.
        // Besides extra conversions, the list covers a format with none, an unfinished one, a
        // length prefix, a width taken from an argument, and types that are not accepted.
        test::LogCapture log;
        EXPECT_EQ(test::callScriptFunction("strformat", {format, "1"}), "") << format;
        // ASSERT, since the first line is read right after it.
        ASSERT_EQ(log.lines().size(), 1u) << format;
        EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
        EXPECT_EQ(log.lines()[0].text.rfind("strFormat: Invalid format string!", 0), 0u) << format;
    }
}

TEST(ScriptStringFunctions, Escapes)
{
    // Control bytes with a short form of their own use it: 01, 0E and 0F become \c0, \c9 and \cr,
    // while 08 has none and is written in hex. Collapsing an unknown escape drops only the
    // backslash, so \q gives q, but \x without hex digits stays as it was.
    runStringTable({
        {"expandEscape", {"\x08"}, "\\x08"},
        {"expandEscape", {"a\"b'c\\"}, "a\\\"b\\'c\\\\"},
        {"expandEscape", {"\t\n\r"}, "\\t\\n\\r"},
        {"expandEscape", {"\x01\x0E\x0F"}, "\\c0\\c9\\cr"},
        {"expandEscape", {"\xC3\xA9"}, "\xC3\xA9"},
        {"collapseEscape", {"a\\x41"}, "aA"},
        {"collapseEscape", {"\\n\\t\\r"}, "\n\t\r"},
        {"collapseEscape", {"a\\qb"}, "aqb"},
        {"collapseEscape", {"x\\c9\\cr\\cp\\co"}, "x\x0E\x0F\x10\x11"},
        {"collapseEscape", {"a\\xZZ"}, "a\\xZZ"},
    });
}

TEST(ScriptStringFunctions, OversizedResultsAreRefusedWithoutAllocating)
{
    test::LogCapture log;
    // The length is known before anything is built: 4 characters times 100000000 is 400000000,
    // which the message reports.
    EXPECT_EQ(test::callScriptFunction("strrepeat", {"abcd", "100000000"}), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "strrepeat: result of 400000000 characters is too long"));
    // Both inputs are modest. Only the product, 70000 matches times 1000 characters, is too long,
    // so the matches have to be counted before the result is written.
    const std::string many(70000, 'a');
    const std::string big(1000, 'b');
    EXPECT_EQ(test::callScriptFunction("strreplace", {many.c_str(), "a", big.c_str()}), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "strreplace: result of 70000000 characters is too long"));
}
