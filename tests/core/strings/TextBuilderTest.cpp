/*
 * Checks that TextBuilder keeps its text and length exact while appends, formatted appends and a
 * full reset change the content, whether the text is short or grows to thousands of characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/strings/textBuilder.h"

TEST(TextBuilder, FormatsAtConstructionAndAppends)
{
    TextBuilder text("%s=%d", "a", 1);
    EXPECT_STREQ(text.data(), "a=1");
    // Both append calls return the new total length, not the count added: 3 + 3 = 6, then 6 + 4 =
    // 10.
    EXPECT_EQ(text.append(", b", 3), 6u);
    EXPECT_EQ(text.appendFormat("=%.1f", 2.5), 10u);
    EXPECT_STREQ(text.data(), "a=1, b=2.5");
    char copy[16];
    text.copy(copy);
    EXPECT_STREQ(copy, "a=1, b=2.5");
}

TEST(TextBuilder, MovesToTheHeapAsTheTextGrows)
{
    struct Case
    {
        std::uint32_t bytes;
        bool byFormat;
    };
    // The sizes lie around 2048 and 4096, where a miscounted terminator would show: 2048
    // characters need 2049 bytes.
    const Case cases[] = {{2047, false}, {2048, false}, {3000, false}, {4095, false}, {4096, false},
                          {9000, false}, {2047, true},  {2048, true},  {3000, true},  {4096, true}};
    for (const Case& c : cases)
    {
        const std::string source(c.bytes, 'q');
        TextBuilder text;
        if (c.byFormat)
            text.appendFormat("%s", source.c_str());
        else
            text.append(source.c_str(), c.bytes);
        EXPECT_EQ(text.length(), c.bytes);
        EXPECT_EQ(std::string(text.data()), source) << c.bytes;
    }
}

TEST(TextBuilder, StepwiseGrowthKeepsEveryByte)
{
    TextBuilder text;
    std::string expected;
    for (int i = 0; i < 3000; ++i)
    {
        text.appendFormat("%d,", i);
        expected += std::to_string(i) + ",";
    }
    EXPECT_EQ(text.length(), expected.size());
    EXPECT_EQ(std::string(text.data()), expected);
}

TEST(TextBuilder, SetFormatReplacesTheText)
{
    TextBuilder text;
    const std::string big(5000, 'z');
    text.append(big.c_str(), 5000);
    text.setFormat("%s", "short");
    EXPECT_STREQ(text.data(), "short");
    EXPECT_EQ(text.length(), 5u);
}
