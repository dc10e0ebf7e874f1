// The word, field and record script functions, called through their
// registered native bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringTable.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
// The texts are owned strings, so a table can hold values built at run time, such as words of 3000
// letters.
struct WordCase
{
    std::string function;
    std::vector<std::string> args;
    std::string expected;
};

std::string callWord(const WordCase& c)
{
    const auto& a = c.args;
    // An initializer list has its length fixed in the source, so each argument count needs its own
    // case. Any other count returns a marker that no table expects, and the faulty row then fails
    // visibly.
    switch (a.size())
    {
    case 1:
        return test::callScriptFunction(c.function.c_str(), {a[0].c_str()});
    case 2:
        return test::callScriptFunction(c.function.c_str(), {a[0].c_str(), a[1].c_str()});
    case 3:
        return test::callScriptFunction(c.function.c_str(), {a[0].c_str(), a[1].c_str(), a[2].c_str()});
    default:
        return "<bad case>";
    }
}

void runWordTable(const std::vector<WordCase>& cases)
{
    for (const WordCase& c : cases)
    {
        std::string args;
        // The brackets make spaces and empty arguments visible when a row fails: getWord with "a
        // b" and "1" is shown as getWord[a  b][1].
        for (const std::string& arg : c.args)
            args += "[" + arg + "]";
        EXPECT_EQ(callWord(c), c.expected) << c.function << args;
    }
}
} // namespace

TEST(ScriptWordFunctions, RegisteredWithTheirArgumentLimits)
{
    // The limits count the function name as an argument. getWord takes a text and an index, so it
    // has 3 and 3, while getWords may also take an end index and has 3 and 4.
    for (const char* family : {"Word", "Field", "Record"})
    {
        const std::string f = family;
        struct Limits
        {
            std::string name;
            int min;
            int max;
        };
        for (const Limits& l :
             {Limits{"get" + f, 3, 3}, Limits{"get" + f + "s", 3, 4}, Limits{"set" + f, 4, 4},
              Limits{"remove" + f, 3, 3}, Limits{"get" + f + "Count", 2, 2}})
        {
            const ConsoleConstructor* record = test::findConsoleFunction(l.name.c_str());
            // The record is dereferenced next, so a missing function must end the test here.
            ASSERT_NE(record, nullptr) << l.name;
            EXPECT_EQ(record->mMinArgs, l.min) << l.name;
            EXPECT_EQ(record->mMaxArgs, l.max) << l.name;
        }
    }
    for (const char* name : {"firstWord", "restWords"})
        EXPECT_EQ(test::findConsoleFunction(name)->mMaxArgs, 2) << name;
    EXPECT_EQ(test::findConsoleFunction("nextToken")->mMinArgs, 4);
    // A missing end index becomes -1, which the range functions read as "up to the last unit".
    EXPECT_STREQ(test::findConsoleFunction("getWords")->mHeader->mDefaultArgs, "( -1 )");
}

TEST(ScriptWordFunctions, CountsAndSingleUnits)
{
    // Every separator ends a unit, so "a  b" has three words, the middle one empty, and " a"
    // starts with an empty one. A separator at the very end adds none: "a " has one word. Words
    // also break at tabs and newlines, while fields keep spaces and records keep spaces and tabs.
    // An index outside the text gives "", just as an empty unit does.
    runWordTable({
        {"getWordCount", {"a  b"}, "3"},
        {"getWordCount", {"a b"}, "2"},
        {"getWordCount", {" a"}, "2"},
        {"getWordCount", {"a "}, "1"},
        {"getWordCount", {""}, "0"},
        {"getWordCount", {"a\tb\nc"}, "3"},
        {"getFieldCount", {"a b\tc"}, "2"},
        {"getRecordCount", {"a\tb\nc\n"}, "2"},
        {"getWord", {"a  b", "1"}, ""},
        {"getWord", {"a  b", "2"}, "b"},
        {"getWord", {"a ", "1"}, ""},
        {"getWord", {"a\tb", "1"}, "b"},
        {"getWord", {"a b", "-1"}, ""},
        {"getWord", {" a", "0"}, ""},
        {"getField", {"a b", "1"}, ""},
        {"getField", {"a b\tc", "0"}, "a b"},
        {"getRecord", {"a b\tc\nd", "1"}, "d"},
    });
}

TEST(ScriptWordFunctions, Ranges)
{
    // Both ends of a range are included. "a b  c" has the words a, b, an empty one and c, so 1 to
    // 2 gives "b ", the b with the separator before the empty word. An end past the last unit
    // stops at the last one; an end before the start, or a negative start, gives "". The separator
    // that closes the text is not part of the range.
    runWordTable({
        {"getFields", {"a\tb\tc", "1"}, "b\tc"},
        {"getFields", {"a\tb\tc", "2", "1"}, ""},
        {"getFields", {"a\tb\tc", "0", "1"}, "a\tb"},
        {"getWords", {"a b c ", "1", "-1"}, "b c"},
        {"getWords", {"a b  c", "1", "2"}, "b "},
        {"getWords", {"a b", "-1", "1"}, ""},
        {"getWords", {"a b", "5"}, ""},
        {"getRecords", {"x\ny\nz", "1", "5"}, "y\nz"},
    });
}

TEST(ScriptWordFunctions, SettingUnits)
{
    // An index past the end is reached by adding empty units: "a b" has words 0 and 1, so word 4
    // needs three more spaces before the x. Separators already in the text are kept, which is why
    // the tab in "a\tb c" survives a setWord.
    runWordTable({
        {"setField", {"a", "2", "x"}, "a\t\tx"},
        {"setWord", {"a b c", "1", "x"}, "a x c"},
        {"setWord", {"a b", "4", "x"}, "a b   x"},
        {"setWord", {"a\tb c", "2", "x"}, "a\tb x"},
        {"setWord", {"", "0", "x"}, "x"},
        {"setRecord", {"a\nb", "0", "x y"}, "x y\nb"},
        // A negative index leaves the text alone.
        {"setWord", {"a b", "-1", "x"}, "a b"},
    });
    // A huge index pads a million separators past the text's units, then
    // places the replacement: bounded, with nothing of the text lost.
    const std::string padded = test::callScriptFunction("setWord", {"a", "2000000000", "x"});
    // The sum is the "a", the separators and the "x". One unit plus a million more puts the x at
    // index 1000001, which takes that many separators.
    ASSERT_EQ(padded.size(), 1u + 1000001u + 1u);
    EXPECT_EQ(padded.front(), 'a');
    EXPECT_EQ(padded.back(), 'x');
    // From the second character on, the first one that is not a space must be the last, so the
    // whole gap is padding.
    EXPECT_EQ(padded.find_first_not_of(' ', 1), padded.size() - 1);
}

TEST(ScriptWordFunctions, RemovingUnits)
{
    // One separator goes with the removed unit: the one after it, or the one before it for the
    // last unit. "a b c" without word 2 is therefore "a b", with no space left at the end. An
    // index outside the text changes nothing.
    runWordTable({
        {"removeWord", {"a b c", "2"}, "a b"},
        {"removeWord", {"a b c", "0"}, "b c"},
        {"removeWord", {"a b c", "1"}, "a c"},
        {"removeWord", {"a b c", "5"}, "a b c"},
        {"removeWord", {"a b c", "-1"}, "a b c"},
        {"removeWord", {"a", "0"}, ""},
        {"removeField", {"a b\tc", "0"}, "c"},
        {"removeRecord", {"a\nb\nc", "1"}, "a\nc"},
    });
}

TEST(ScriptWordFunctions, FirstAndRestWords)
{
    // A leading space makes the first word empty. restWords drops the first word and a single
    // separator, so "a  b" leaves " b" with the second space still in front.
    runWordTable({
        {"firstWord", {"ab cd"}, "ab"},
        {"firstWord", {" ab"}, ""},
        {"firstWord", {"a\tb"}, "a"},
        {"restWords", {"ab"}, ""},
        {"restWords", {"a  b"}, " b"},
        {"restWords", {"a\nb c"}, "b c"},
    });
}

TEST(ScriptWordFunctions, LongUnitsAreCut)
{
    // A single unit comes back with at most 2047 characters, so a word of 3000 is shortened. No
    // error is expected for it.
    const std::string word(3000, 'w');
    EXPECT_EQ(test::callScriptFunction("getWord", {(word + " b").c_str(), "0"}), std::string(2047, 'w'));
    EXPECT_EQ(test::callScriptFunction("firstWord", {word.c_str()}), std::string(2047, 'w'));
}

// Ranges, set and remove give whole texts that scripts store back over their
// own (`%t = setWord(%t, ...)`): past the unit buffer nothing is cut.
TEST(ScriptWordFunctions, LongTextsStayWhole)
{
    const std::string big(3000, 'w');
    struct Family
    {
        const char* name;
        std::string separator;
    };
    for (const Family& f : {Family{"Word", " "}, Family{"Field", "\t"}, Family{"Record", "\n"}})
    {
        const std::string& sep = f.separator;
        // The long unit comes first in one text and last in the other, so both the part copied
        // before the changed unit and the part copied after it exceed the limit for single units.
        const std::string text = big + sep + "b" + sep + "c";
        const std::string tail = "a" + sep + big;
        const std::string name = f.name;
        runWordTable({
            {"get" + name + "s", {text, "0"}, text},
            {"get" + name + "s", {text, "0", "1"}, big + sep + "b"},
            {"get" + name + "s", {tail, "1"}, big},
            {"set" + name, {text, "1", "x"}, big + sep + "x" + sep + "c"},
            {"set" + name, {text, "4", "x"}, text + sep + sep + "x"},
            {"set" + name, {text, "0", "x"}, "x" + sep + "b" + sep + "c"},
            {"set" + name, {tail, "0", "x"}, "x" + sep + big},
            {"remove" + name, {text, "1"}, big + sep + "c"},
            {"remove" + name, {text, "2"}, big + sep + "b"},
            {"remove" + name, {text, "7"}, text},
            {"remove" + name, {tail, "0"}, big},
        });
    }
}

TEST(ScriptWordFunctions, NextTokenSetsTheGlobalOutsideFunctions)
{
    Con::setVariableText("$nextTokenTest", "untouched");
    EXPECT_EQ(test::callScriptFunction("nextToken", {"a,b", "$nextTokenTest", ","}), "b");
    EXPECT_STREQ(Con::getVariableText("$nextTokenTest"), "a");
    // Separators before the token are skipped, and so is the whole run after it: ",,x,,y,z" stores
    // "x" and returns "y,z", not ",y,z".
    EXPECT_EQ(test::callScriptFunction("nextToken", {",,x,,y,z", "$nextTokenTest", ","}), "y,z");
    EXPECT_STREQ(Con::getVariableText("$nextTokenTest"), "x");
    EXPECT_EQ(test::callScriptFunction("nextToken", {"last", "$nextTokenTest", ","}), "");
    EXPECT_STREQ(Con::getVariableText("$nextTokenTest"), "last");

    // With no token to find, the variable keeps its old value. A script loop must therefore test
    // the text before the call and not the variable after it.
    Con::setVariableText("$nextTokenTest", "untouched");
    EXPECT_EQ(test::callScriptFunction("nextToken", {"", "$nextTokenTest", ","}), "");
    EXPECT_STREQ(Con::getVariableText("$nextTokenTest"), "untouched");
}

TEST(ScriptWordFunctions, NextTokenSetsTheLocalInsideAFunction)
{
    // While a frame is active, a name without a prefix is stored as a local of that frame. It has
    // to be read before popFrame, and the pop must match the push because the evaluation state is
    // shared with other tests.
    scriptEvalState().pushFrame(StringTable::get().insert("tokenUser"), nullptr);
    EXPECT_EQ(test::callScriptFunction("nextToken", {"one two", "item", " "}), "two");
    EXPECT_STREQ(Con::getLocalVariable("item"), "one");
    scriptEvalState().popFrame();
}

TEST(ScriptWordFunctions, NextTokenCutsLongInput)
{
    // The text has no comma, so the token is everything that was read: the first 4095 characters.
    // The rest is not returned as a remainder either; the result is "".
    const std::string text(5000, 'x');
    test::LogCapture log;
    EXPECT_EQ(test::callScriptFunction("nextToken", {text.c_str(), "$nextTokenTest", ","}), "");
    EXPECT_EQ(std::string(Con::getVariableText("$nextTokenTest")), std::string(4095, 'x'));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "nextToken - the text is longer than 4095 characters; the rest is not read"));
    // The earlier warning is dropped so that the last check sees only the second call. Exactly
    // 4095 characters still fit and must log nothing.
    log.clear();
    EXPECT_EQ(test::callScriptFunction("nextToken", {std::string(4095, 'y').c_str(), "$nextTokenTest", ","}),
              "");
    EXPECT_TRUE(log.lines().empty());
}
