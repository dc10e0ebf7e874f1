/*
 * Exercises the process-wide script string stack through its public calls: texts are built at a
 * current start, moved past with push or advance, then rejoined, compared or dropped. The tests on
 * the stack share that one object, so they first create a FreshStack, and order matters inside
 * them because a rewind or popFrame undoes the latest matching step. Checks pair the text in the
 * buffer with the length the stack keeps, since the two can drift apart when native code writes
 * through a raw pointer. Growth, refused calls, return texts, scratch copies and namespace chains
 * are covered as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/util/str.h"
#include "support/logCapture.h"

namespace
{
// Gives a test a known starting state and restores one at scope end. The stack outlives a single
// test, so a buffer grown by one would otherwise still be large in the next, and checks such as
// "greater than 10240" would pass without any growth.
struct FreshStack
{
    FreshStack()
    {
        // Released before init so that the sizes start over; other tests measure growth against
        // the initial 10240 bytes.
        scriptStringStack().release();
        scriptStringStack().init();
    }
    ~FreshStack() { scriptStringStack().init(); }
};
} // namespace

TEST(ScriptStringStack, InitStartsEmptyWithItsSizes)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    EXPECT_EQ(stack.getBufferSize(), 10240u);
    // A lower bound, unlike the exact buffer size above, so a larger scratch area still passes.
    EXPECT_GE(stack.getScratchSize(), 4096u);
    EXPECT_EQ(stack.getStart(), 0u);
    EXPECT_EQ(stack.getFrameCount(), 0u);
    EXPECT_STREQ(stack.getText(), "");
}

TEST(ScriptStringStack, ConcatenationGrowsBufferAndKeepsEarlierStrings)
{
    // "first" is closed by push, then "abc" and 20000 more characters are joined above it. The
    // joined text alone needs 20004 bytes with its terminator, so the 10240-byte buffer has to
    // grow halfway through a join.
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    stack.setText("first");
    stack.push();
    const std::uint32_t secondStart = stack.getStart();
    stack.setText("abc");
    stack.advance();
    const std::string big(20000, 'x');
    stack.setText(big.c_str());
    stack.rewind();

    EXPECT_GT(stack.getBufferSize(), 10240u);
    // Growth may move the memory, so positions are compared as offsets; a char pointer taken
    // before the long setText could dangle.
    EXPECT_EQ(stack.getStart(), secondStart);
    EXPECT_EQ(stack.getLength(), 20003u);
    EXPECT_EQ(std::string(stack.getText()), "abc" + big);
    EXPECT_STREQ(stack.textAt(0), "first");
}

TEST(ScriptStringStack, SetTextFromInsideTheBufferSurvivesGrowth)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    // 9000 characters and a terminator take 9001 bytes. A second copy above the first brings the
    // need to 18002, past 10240, so setText has to grow the very buffer its source pointer lies in
    // and still read the old text.
    const std::string long1(9000, 'a');
    stack.setText(long1.c_str());
    stack.push();
    // Copies the text below onto the top: the copy needs more room than is left.
    stack.setText(stack.textAt(0));
    EXPECT_GT(stack.getBufferSize(), 10240u);
    EXPECT_EQ(std::string(stack.getText()), long1);
}

TEST(ScriptStringStack, OffsetsBeyondTheBufferReadEmpty)
{
    FreshStack fresh;
    // The offset is 16 below 2^32: a bounds check that added 16 or more to it in 32 bits would
    // wrap to a small number and accept it. The script value holding the same offset must read as
    // empty too.
    EXPECT_STREQ(scriptStringStack().textAt(0xFFFFFFF0u), "");
    ScriptValue value;
    value.setStringStackText(0xFFFFFFF0u);
    EXPECT_STREQ(value.getText(), "");
}

TEST(ScriptStringStack, AdvanceCharSeparatesAndRewindJoins)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    stack.setText("a");
    // The separator takes the place of a terminator between the texts, which is why one rewind
    // yields a single text of 1 + 1 + 1 = 3 characters.
    stack.advanceChar(' ');
    stack.setText("b");
    stack.rewind();
    EXPECT_STREQ(stack.getText(), "a b");
    EXPECT_EQ(stack.getLength(), 3u);
}

// Joins nested deeper than the offset stack first holds grow it, by an
// advance and by a separator alike, and every rewind finds its text.
TEST(ScriptStringStack, JoinsNestedBeyondTheFirstOffsetsGrowThem)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    std::string expected;
    // Even rounds advance and odd rounds add a space, giving "ab cd ef ...". The whole text is
    // 3000 + 1500 + 3 = 4503 characters, which fits the initial buffer, so it is the stack of
    // saved starts that is put under strain here.
    for (int i = 0; i < 3000; ++i)
    {
        const char piece[2] = {static_cast<char>('a' + i % 26), 0};
        stack.setText(piece);
        expected += piece;
        if (i % 2 == 0)
            ASSERT_TRUE(stack.advance());
        else
        {
            ASSERT_TRUE(stack.advanceChar(' '));
            expected += ' ';
        }
    }
    stack.setText("end");
    expected += "end";
    // One rewind for each of the 3000 saved starts; a start lost during growth would show in the
    // depth or in the text.
    for (int i = 0; i < 3000; ++i)
        stack.rewind();
    EXPECT_EQ(stack.getStartStackSize(), 0u);
    EXPECT_EQ(std::string(stack.getText()), expected);
    EXPECT_EQ(stack.getLength(), expected.size());
}

TEST(ScriptStringStack, RewindTerminateDropsTheLastText)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    stack.setText("keep");
    stack.advance();
    stack.setText("drop");
    stack.rewindTerminate();
    EXPECT_STREQ(stack.getText(), "keep");
    EXPECT_EQ(stack.getLength(), 4u);
}

// A join and a store take the lengths kept; a text written in place where
// the current one stood (a native's result, after its frame closed or
// into its return text) and a terminator between two texts are found by
// what lies in the buffer. Each case ends where a measure would.
TEST(ScriptStringStack, RewindAfterTextsWrittenInPlaceGivesWhatTheBufferHolds)
{
    // One scenario: build runs with "abc" as the current text, terminate picks rewindTerminate
    // over rewind, and expected is the text left afterwards. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Case
    {
        const char* name;
        void (*build)(ScriptStringStack&);
        bool terminate;
        const char* expected;
    };
    const Case cases[] = {
        {"joined",
         [](ScriptStringStack& s)
         {
             s.advance();
             s.setText("de");
         },
         false, "abcde"},
        {"separated",
         [](ScriptStringStack& s)
         {
             s.advanceChar(' ');
             s.setText("de");
         },
         false, "abc de"},
        {"terminated between",
         [](ScriptStringStack& s)
         {
             // push keeps the terminator after "abc", so after the rewind a reader stops there
             // although "de" still lies behind it. Adding the two lengths would wrongly give 5
             // instead of 3.
             s.push();
             s.setText("de");
         },
         false, "abc"},
        {"empty lower",
         [](ScriptStringStack& s)
         {
             s.setText("");
             s.advance();
             s.setText("de");
         },
         false, "de"},
        {"written after a frame closed",
         [](ScriptStringStack& s)
         {
             // Closing the frame leaves a kept length of 0, and strcpy then adds three characters
             // the stack is not told about. Trusting the 0 would lose "xyz" from the length.
             s.advance();
             s.pushFrame();
             s.popFrame();
             std::strcpy(s.getText(), "xyz");
         },
         false, "abcxyz"},
        {"emptied and cut in place",
         [](ScriptStringStack& s)
         {
             // Writing a zero at the first character leaves the upper text empty, so the join must
             // come out as "abc" with length 3, with no trace of "zz".
             s.advance();
             s.setText("zz");
             s.emptyCurrentText();
             s.getText()[0] = 0;
         },
         false, "abc"},
        {"shorter return text over the current one",
         [](ScriptStringStack& s)
         {
             // With the return text cleared, the reservation lands on the current text. "hi"
             // overwrites the start of a 13-character text, so the kept length is too long here,
             // the opposite of the closed-frame case.
             s.advance();
             s.setText("a longer text");
             s.clearReturnText();
             std::strcpy(s.reserveReturnText(8), "hi");
         },
         false, "abchi"},
        {"longer text in place, dropped",
         [](ScriptStringStack& s)
         {
             // Dropping the upper text must cut at the join position, 3, whatever was written
             // above it in place.
             s.advance();
             s.pushFrame();
             s.popFrame();
             std::strcpy(s.getText(), "xyz");
         },
         true, "abc"},
        {"separated, dropped",
         [](ScriptStringStack& s)
         {
             // The separator belongs to the lower text: dropping "de" still leaves "abc_".
             s.advanceChar('_');
             s.setText("de");
         },
         true, "abc_"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so a case cannot inherit text, saved starts or lengths from the
        // one before.
        FreshStack fresh;
        ScriptStringStack& stack = scriptStringStack();
        stack.setText("abc");
        c.build(stack);
        // What a store of the current text takes as its length.
        const std::size_t current = std::strlen(stack.getText());
        EXPECT_EQ(stack.getStoredLength(), current);
        if (c.terminate)
            stack.rewindTerminate();
        else
            stack.rewind();
        EXPECT_STREQ(stack.getText(), c.expected);
        EXPECT_EQ(stack.getLength(), std::strlen(c.expected));
        // The length carried on into the next join.
        stack.advance();
        stack.setText("!");
        stack.rewind();
        EXPECT_EQ(std::string(stack.getText()), std::string(c.expected) + "!");
        EXPECT_EQ(stack.getLength(), std::strlen(c.expected) + 1);
    }
}

TEST(ScriptStringStack, CompareIgnoresCaseAndLeavesAnEmptyText)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    stack.setText("ABC");
    stack.push();
    stack.setText("abc");
    // compare consumes both texts: the start goes back to that of the lower one, and an empty text
    // is left there.
    EXPECT_TRUE(stack.compare());
    EXPECT_EQ(stack.getStart(), 0u);
    EXPECT_EQ(stack.getLength(), 0u);
    EXPECT_STREQ(stack.getText(), "");

    // The second pair is built straight on the empty text left by the first compare, without a
    // reset in between.
    stack.setText("x");
    stack.push();
    stack.setText("y");
    EXPECT_FALSE(stack.compare());
}

TEST(ScriptStringStack, NumbersAreWrittenAsSignedAndGeneral)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    // The argument is unsigned but printed as signed 32-bit, so 2^32 - 1 becomes "-1".
    stack.setInt(4294967295u);
    EXPECT_STREQ(stack.getText(), "-1");
    EXPECT_EQ(stack.getLength(), 2u);
    stack.setFloat(0.5);
    EXPECT_STREQ(stack.getText(), "0.5");
    // Reading a number takes the leading numeric part and stops at the first character that does
    // not fit: "12abc" gives 12.
    stack.setText("12abc");
    EXPECT_EQ(stack.getInt(), 12);
    stack.setText("2.5e1");
    EXPECT_DOUBLE_EQ(stack.getFloat(), 25.0);
}

// Numbers printed in place, at every count of digits and both signs, read
// as printf prints them, alone, joined to a text and appended to one.
TEST(ScriptStringStack, NumbersPrintedInPlaceAreTheirDecimalTexts)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    // Values sit on both sides of several powers of ten, where the digit count changes, and at the
    // 32-bit limits. The lowest is written as a subtraction because 2147483648 does not fit an
    // int.
    const std::int64_t numbers[] = {0,
                                    1,
                                    9,
                                    10,
                                    99,
                                    100,
                                    12345,
                                    999999,
                                    1000000,
                                    99999999,
                                    100000000,
                                    999999999,
                                    1000000000,
                                    2147483647,
                                    -1,
                                    -10,
                                    -999999999,
                                    -1000000000,
                                    -2147483647 - 1};
    for (const std::int64_t number : numbers)
    {
        SCOPED_TRACE(number);
        char expected[32];
        std::snprintf(expected, sizeof(expected), "%d", static_cast<std::int32_t>(number));
        // Forty digits are laid down first, so a number printed without its own terminator would
        // run on into them and fail the comparison.
        stack.setText("0123456789012345678901234567890123456789");
        stack.setDecimal(static_cast<std::int32_t>(number));
        EXPECT_STREQ(stack.getText(), expected);
        EXPECT_EQ(stack.getLength(), std::strlen(expected));
        // The joining calls take an unsigned number: -1 would be printed as 4294967295, not as
        // "base-1".
        if (number < 0)
            continue;
        const std::string joined = std::string("base") + expected;
        stack.setText("0123456789012345678901234567890123456789");
        ASSERT_TRUE(stack.setJoinedNumber("base", 4, static_cast<std::uint32_t>(number)));
        EXPECT_EQ(std::string(stack.getText()), joined);
        EXPECT_EQ(stack.getLength(), joined.size());
        stack.setText("0123456789012345678901234567890123456789");
        // The shorter text leaves old digits behind its terminator, so appendDigits must both
        // overwrite that terminator and write a new one.
        stack.setText("base");
        ASSERT_TRUE(stack.appendDigits(static_cast<std::uint32_t>(number)));
        EXPECT_EQ(std::string(stack.getText()), joined);
        EXPECT_EQ(stack.getLength(), joined.size());
    }
    stack.setText("x");
    ASSERT_TRUE(stack.appendDigits(4294967295u));
    EXPECT_STREQ(stack.getText(), "x4294967295");
}

TEST(ScriptStringStack, JoinedNumbersAreTheTextsOfTheJoin)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    struct Case
    {
        const char* base;
        std::uint32_t number;
        const char* expected;
    };
    // Bases run from 0 to 17 characters, with 16 and 17 next to each other, and numbers from 0 to
    // the largest 32-bit value, so the digits start at many different offsets.
    const Case cases[] = {
        {"item", 0, "item0"},
        {"item", 7, "item7"},
        {"item", 10, "item10"},
        {"k", 999999, "k999999"},
        {"", 1000000, "1000000"},
        {"x", 4294967295u, "x4294967295"},
        {"a longer base", 42, "a longer base42"},
        {"ab", 5, "ab5"},
        {"abcdefg", 12, "abcdefg12"},
        {"abcdefghijklmnop", 3, "abcdefghijklmnop3"},
        {"abcdefghijklmnopq", 3, "abcdefghijklmnopq3"},
    };
    for (const Case& c : cases)
    {
        // Longer texts first: nothing of them shows after the join.
        stack.setText("0123456789012345678901234567890123456789");
        ASSERT_TRUE(stack.setJoinedNumber(c.base, std::strlen(c.base), c.number)) << c.expected;
        EXPECT_STREQ(stack.getText(), c.expected);
        EXPECT_EQ(stack.getLength(), std::strlen(c.expected));
        // push moves past the joined text by its length, so a wrong length would disturb what
        // rewind returns to. The pair also brings the start back for the next case.
        ASSERT_TRUE(stack.push());
        EXPECT_STREQ(stack.getText(), "");
        stack.rewind();
        EXPECT_STREQ(stack.getText(), c.expected);
    }
}

TEST(ScriptStringStack, FramesRestoreStartAndDepth)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    stack.setText("caller");
    stack.push();
    const std::uint32_t start = stack.getStart();
    const std::uint32_t depth = stack.getStartStackSize();
    ASSERT_TRUE(stack.pushFrame());
    EXPECT_EQ(stack.getStart(), start + ScriptStringStack::FrameGap);
    stack.setText("callee");
    stack.popFrame();
    EXPECT_EQ(stack.getStart(), start);
    EXPECT_EQ(stack.getStartStackSize(), depth);
    // The callee's text goes with its frame: the caller gets its start and depth back with a
    // current length of 0, while its earlier text at offset 0 is untouched.
    EXPECT_EQ(stack.getLength(), 0u);
    EXPECT_STREQ(stack.textAt(0), "caller");
}

TEST(ScriptStringStack, FrameOverflowIsRefusedWithAnError)
{
    FreshStack fresh;
    // Declared after FreshStack, so the capture ends before the stack is initialised again on the
    // way out.
    test::LogCapture log;
    ScriptStringStack& stack = scriptStringStack();
    for (std::uint32_t i = 0; i < ScriptStringStack::MaxStackDepth; ++i)
        ASSERT_TRUE(stack.pushFrame());
    // Taken at the full depth to show that a refused pushFrame moves neither the start nor the
    // frame count.
    const std::uint32_t start = stack.getStart();
    EXPECT_FALSE(stack.pushFrame());
    EXPECT_EQ(stack.getStart(), start);
    EXPECT_EQ(stack.getFrameCount(), ScriptStringStack::MaxStackDepth);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptStringStack::pushFrame - more than " +
                                                         std::to_string(ScriptStringStack::MaxStackDepth) +
                                                         " nested frames"));
    // At this depth advance is refused as well, so callers have to check its result just as they
    // do for pushFrame.
    EXPECT_FALSE(stack.advance());

    // As many pops as successful pushes lead back to 0, which shows the refused calls left nothing
    // to unwind. The extra pop after them is reported instead of counting below zero.
    for (std::uint32_t i = 0; i < ScriptStringStack::MaxStackDepth; ++i)
        stack.popFrame();
    EXPECT_EQ(stack.getStart(), 0u);
    stack.popFrame();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptStringStack::popFrame - no frame is open"));
}

TEST(ScriptStringStack, RewindWithoutSavedStringIsRefused)
{
    FreshStack fresh;
    test::LogCapture log;
    scriptStringStack().setText("alone");
    scriptStringStack().rewind();
    // With one text there is nothing to compare against. The result is false, the same as for
    // differing texts, and "alone" stays current.
    EXPECT_FALSE(scriptStringStack().compare());
    EXPECT_STREQ(scriptStringStack().getText(), "alone");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptStringStack::rewind - no string to return to"));
}

TEST(ScriptStringStack, ReturnTextSurvivesTheFrameAndIsCopiedDown)
{
    FreshStack fresh;
    ScriptStringStack& stack = scriptStringStack();
    stack.setText("caller");
    stack.push();
    const std::uint32_t callerStart = stack.getStart();
    ASSERT_TRUE(stack.pushFrame());
    char* result = Con::reserveReturnText(6000);
    ASSERT_NE(result, nullptr);
    // Fills 5999 characters plus a terminator, exactly the 6000 bytes reserved.
    std::memset(result, 'r', 5999);
    result[5999] = 0;
    const std::uint32_t size = stack.getBufferSize();
    stack.popFrame();
    // The result pointer is used after its frame has closed, and it points into the buffer being
    // written to. The copy must therefore read the bytes before overwriting them and must not need
    // a reallocation.
    stack.setText(result);
    EXPECT_EQ(stack.getBufferSize(), size); // the reservation already grew it
    EXPECT_EQ(stack.getStart(), callerStart);
    EXPECT_EQ(stack.getLength(), 5999u);
    EXPECT_STREQ(stack.textAt(0), "caller");
}

TEST(ScriptStringStack, ReturnFormatters)
{
    FreshStack fresh;
    EXPECT_STREQ(Con::formatIntReturn(-7), "-7");
    EXPECT_STREQ(Con::formatBoolReturn(true), "1");
    EXPECT_STREQ(Con::formatFloatReturn(0.25), "0.25");
    EXPECT_STREQ(Con::copyStringToReturnText(String("hello")), "hello");
    // The three number formatters account for 32 bytes apiece however short their text, and
    // "hello" for 5 characters plus a terminator: 96 + 6 = 102. The results lie one after another
    // until clearReturnText resets the offset.
    EXPECT_EQ(scriptStringStack().getReturnTextOffset(), 32u * 3 + 6);
    scriptStringStack().clearReturnText();
    EXPECT_EQ(scriptStringStack().getReturnTextOffset(), 0u);
}

TEST(ScriptStringStack, ScratchGrowsToFitCopies)
{
    FreshStack fresh;
    const std::string big(10000, 's');
    const char* copy = Con::copyToScratchText(big.c_str());
    EXPECT_EQ(std::string(copy), big);
    // The scratch area ends up at 12049 bytes, the text length plus 2049, which leaves room beyond
    // the 10001 bytes the copy itself takes.
    EXPECT_EQ(scriptStringStack().getScratchSize(), 10000u + 2049u);
    EXPECT_STREQ(Con::copyStringToScratchText(String("short")), "short");
    EXPECT_STREQ(Con::copyToScratchText(nullptr), "");
}

TEST(ScriptStringStack, NamespaceChainJoinsParents)
{
    // The parent is declared first so that it outlives the child pointing to it. Its own mParent
    // is left as constructed, and the chain is expected to end there.
    Namespace b;
    b.mName = StringTable::get().insert("ChainB");
    Namespace a;
    a.mName = StringTable::get().insert("ChainA");
    a.mParent = &b;
    EXPECT_STREQ(formatNamespaceChain(&a), "ChainA -> ChainB");
    EXPECT_STREQ(formatNamespaceChain(&b), "ChainB");
    // A null namespace gives an empty text, not a null pointer.
    EXPECT_STREQ(formatNamespaceChain(nullptr), "");
}
