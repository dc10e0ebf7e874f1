#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/runtime/scriptEvalState.h"

namespace
{
/// What a cell that starts as `start` holds after taking source's number, set
/// both through setNumberFrom and through the reading setters.
void expectSameAsReadingSetters(ScriptValue& source, const char* start)
{
    ScriptValue copied;
    ScriptValue read;
    copied.setText(start);
    read.setText(start);
    copied.setNumberFrom(source);
    if (source.getKind() == ScriptValue::KindInt)
        read.setInt(source.getInt());
    else
        read.setFloat(source.getFloat());
    EXPECT_EQ(copied.getKind(), read.getKind());
    EXPECT_EQ(copied.getInt(), read.getInt());
    EXPECT_EQ(copied.getFloat(), read.getFloat());
    EXPECT_EQ(copied.getSignedInt(), read.getSignedInt());
    EXPECT_EQ(copied.getBufferSize(), read.getBufferSize());
    EXPECT_EQ(std::string(copied.getText()), std::string(read.getText()));
}
} // namespace

TEST(ScriptValue, NumberFromACellMatchesReadingIt)
{
    // Empty and owned-text cells: the inline store and the one that frees the text.
    for (const char* start : {"", "an owned text that the cell keeps in its own buffer"})
    {
        for (const std::uint32_t value : {0u, 1u, 7u, 4294967295u, 2147483648u})
        {
            ScriptValue source;
            source.setInt(value);
            SCOPED_TRACE(value);
            expectSameAsReadingSetters(source, start);
        }
        for (const float value : {0.0f, -0.0f, 1.5f, -2.75f, 24.0f, 3e9f, -3e9f, 1e30f})
        {
            ScriptValue source;
            source.setFloat(value);
            SCOPED_TRACE(value);
            expectSameAsReadingSetters(source, start);
        }
    }
}

TEST(ScriptValue, AStoredFloatReadsAsItsIntegerTruncatedTowardZero)
{
    // The sign, the ends of the range and what lies beyond them: the low 32
    // bits of the truncated number inside [-2^31, 2^32), 0 outside and for NaN.
    const struct
    {
        float value;
        std::uint32_t reading;
    } cases[] = {
        {0.0f, 0u},
        {-0.0f, 0u},
        {0.75f, 0u},
        {-0.75f, 0u},
        {7.9f, 7u},
        {-7.9f, 4294967289u},
        {-1.0f, 4294967295u},
        {2147483648.0f, 2147483648u},
        {-2147483648.0f, 2147483648u},
        {-2147483904.0f, 0u},
        {4294967040.0f, 4294967040u},
        {4294967296.0f, 0u},
        {1e30f, 0u},
        {-1e30f, 0u},
        {__builtin_inff(), 0u},
        {-__builtin_inff(), 0u},
        {__builtin_nanf(""), 0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ScriptValue::intReadingOf(c.value), c.reading);
        ScriptValue cell;
        cell.setFloat(c.value);
        EXPECT_EQ(cell.getInt(), c.reading);
    }
}

TEST(ScriptValue, NumberTextsMatchTheCLibrary)
{
    // Numbers print as "%d" and "%g" do.
    for (const std::uint32_t value : {0u, 9u, 10u, 123456u, 2147483647u, 2147483648u, 4294967295u})
    {
        ScriptValue cell;
        cell.setInt(value);
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%d", static_cast<std::int32_t>(value));
        EXPECT_STREQ(cell.getText(), expected);
    }
    for (const float value : {0.0f, -0.0f, 1.5f, -2.75f, 1e6f, 123456.7f, 3e9f, 1e-7f})
    {
        ScriptValue cell;
        cell.setFloat(value);
        char expected[32];
        std::snprintf(expected, sizeof(expected), "%g", static_cast<double>(value));
        EXPECT_STREQ(cell.getText(), expected);
    }
}

TEST(ScriptValue, NumbersKeepingTheNumberBufferReadAsPlainStores)
{
    // A cell printed as one number and given the next, as the value stack's
    // cells are, against a cell given the same number by the plain setter.
    ScriptValue kept;
    kept.setFloat(1.5f);
    EXPECT_STREQ(kept.getText(), "1.5");
    for (const float value : {2.0f, -0.0f, 123456.7f, 3e9f})
    {
        SCOPED_TRACE(value);
        kept.setFloatKeepingNumberBuffer(value);
        ScriptValue plain;
        plain.setFloat(value);
        EXPECT_EQ(kept.getKind(), ScriptValue::KindFloat);
        EXPECT_EQ(kept.getInt(), plain.getInt());
        EXPECT_EQ(kept.getFloat(), plain.getFloat());
        EXPECT_STREQ(kept.getText(), plain.getText());
    }
    kept.setIntKeepingNumberBuffer(4294967295u);
    EXPECT_EQ(kept.getKind(), ScriptValue::KindInt);
    EXPECT_EQ(kept.getInt(), 4294967295u);
    EXPECT_STREQ(kept.getText(), "-1");
    kept.setInternedText("name");
    EXPECT_EQ(kept.getBufferSize(), 0u);
    EXPECT_STREQ(kept.getText(), "name");

    // An owned text is no number's buffer: it goes.
    ScriptValue owned;
    owned.setText("12");
    owned.setFloatKeepingNumberBuffer(3.0f);
    EXPECT_EQ(owned.getBufferSize(), 0u);
    EXPECT_STREQ(owned.getText(), "3");
}

TEST(ScriptValue, ShortTextsStoredOverOwnedTextsAreTheirTexts)
{
    // Every length across the short stores, over owned texts short and
    // long, and the cell's own text moved down by one (the two overlap):
    // the text, its readings and the buffer size as a fresh cell's store
    // leaves them.
    const std::string letters = "12345678901234567890x";
    for (const char* start : {"ab", "an owned text of more than sixteen bytes"})
        for (std::size_t length = 1; length <= 20; ++length)
        {
            const std::string text = letters.substr(0, length);
            ScriptValue cell;
            cell.setText(start);
            cell.setText(text.c_str(), length);
            ScriptValue fresh;
            fresh.setText(text.c_str(), length);
            EXPECT_STREQ(cell.getText(), text.c_str()) << start << " " << length;
            EXPECT_EQ(cell.getBufferSize(), fresh.getBufferSize()) << start << " " << length;
            EXPECT_EQ(cell.getFloat(), fresh.getFloat()) << text;
            EXPECT_EQ(cell.getInt(), fresh.getInt()) << text;

            ScriptValue own;
            own.setText((text + "!").c_str());
            own.setText(own.getText() + 1, length);
            EXPECT_STREQ(own.getText(), (text.substr(1) + "!").c_str()) << length;
        }
}

TEST(ScriptValue, AppendingGivesTheJoinedTextAndRefusesOtherKinds)
{
    // From every kind of text cell, across the length at which a long
    // text's buffer notes its length, and after setText shortened or
    // lengthened it in place: the text and its readings are the joined
    // text's, and the buffer grows by half again when it grows.
    for (const char* start : {"", "12", "an owned text", "interned"})
    {
        ScriptValue cell;
        std::string expected = start;
        if (std::string(start) == "interned")
            cell.setInternedText(StringTable::get().insert(start).c_str());
        else
            cell.setText(start);
        std::uint32_t grownFrom = 0;
        for (int turn = 0; turn < 400; ++turn)
        {
            const std::uint32_t before = cell.getBufferSize();
            const char separator = turn % 7 == 0 ? ' ' : 0;
            ASSERT_TRUE(cell.appendText(separator, "3x", turn % 3 == 0 ? 1 : 2));
            if (separator)
                expected += separator;
            expected += turn % 3 == 0 ? "3" : "3x";
            if (before != 0 && cell.getBufferSize() > before)
                grownFrom = before;
            if (grownFrom >= 64 && cell.getBufferSize() > grownFrom)
            {
                EXPECT_GE(cell.getBufferSize(), grownFrom + grownFrom / 2);
            }
            if (turn == 150)
            {
                cell.setText("5");
                expected = "5";
            }
            if (turn == 250)
            {
                const std::string longer(300, 'y');
                cell.setText(longer.c_str());
                expected = longer;
            }
        }
        EXPECT_EQ(std::string(cell.getText()), expected) << start;
        EXPECT_EQ(cell.getKind(), ScriptValue::KindText);
        EXPECT_EQ(cell.getInt(), 0u) << "a text of more than 256 characters reads as 0";
    }
    ScriptValue number;
    number.setText("1");
    ASSERT_TRUE(number.appendText(0, "25", 2));
    EXPECT_EQ(number.getInt(), 125u) << "the readings are the joined text's";
    EXPECT_FLOAT_EQ(number.getFloat(), 125.0f);

    ScriptValue integer;
    integer.setInt(4);
    EXPECT_FALSE(integer.appendText(0, "1", 1));
    EXPECT_EQ(integer.getInt(), 4u);
    ScriptValue floating;
    floating.setFloat(1.5f);
    EXPECT_FALSE(floating.appendText(0, "1", 1));
    EXPECT_EQ(std::string(floating.getText()), "1.5");
}

TEST(ScriptValue, OnlyAStringStackCellGivesTheLengthItWasMadeWith)
{
    // A cell that held a measured string-stack text and then took another
    // kind keeps the old length in its storage: asking for it must answer
    // unmeasured, or a store would trust a length of a text it no longer holds.
    struct Case
    {
        const char* name;
        void (*make)(ScriptValue&);
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"measured stack text", [](ScriptValue& cell) { cell.setStringStackText(0, 3); }, 3u},
        {"unmeasured stack text", [](ScriptValue& cell) { cell.setStringStackText(0); },
         ScriptValue::kUnmeasured},
        {"stack number text", [](ScriptValue& cell) { cell.setStringStackNumberText(0, 5.0f, 5u); },
         ScriptValue::kUnmeasured},
        {"int", [](ScriptValue& cell) { cell.setInt(7u); }, ScriptValue::kUnmeasured},
        {"float", [](ScriptValue& cell) { cell.setFloat(2.5f); }, ScriptValue::kUnmeasured},
        {"short text", [](ScriptValue& cell) { cell.setText("ab"); }, ScriptValue::kUnmeasured},
        {"owned text", [](ScriptValue& cell) { cell.setText("an owned text longer than sixteen"); },
         ScriptValue::kUnmeasured},
        {"interned text",
         [](ScriptValue& cell) { cell.setInternedText(StringTable::get().insert("stackLengthCase").c_str()); },
         ScriptValue::kUnmeasured},
        {"cleared", [](ScriptValue& cell) { cell.clear(); }, ScriptValue::kUnmeasured},
    };
    for (const Case& entry : cases)
    {
        ScriptValue fresh;
        entry.make(fresh);
        EXPECT_EQ(fresh.getStackTextLength(), entry.expected) << entry.name;
        ScriptValue reused;
        reused.setStringStackText(0, 2);
        entry.make(reused);
        EXPECT_EQ(reused.getStackTextLength(), entry.expected) << "after a stack text: " << entry.name;
    }
}
