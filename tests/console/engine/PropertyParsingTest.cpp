/*
 * Fixes how text is read into numbers, integer and float tuples, rectangles and a matrix. Targets
 * start at marker values such as 9 or 42, so an element the scan leaves alone can be told from one
 * it writes. Short text still counts as success for scalars and tuples, but a matrix needs all 16
 * numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/engine/propertyParsing.h"

TEST(PropertyParsing, ScalarsReadTheLeadingNumber)
{
    struct Case
    {
        const char* text;
        float f;
        std::int32_t i;
    };
    // Integers are cut toward zero here ("-2.25 7" gives -2) and held at INT32_MAX when too large.
    // Text without a number succeeds and writes 0 over the 42.
    const Case cases[] = {
        {"1.5", 1.5f, 1},
        {"-2.25 7", -2.25f, -2},
        {"+3", 3.0f, 3},
        {"abc", 0.0f, 0},
        {"", 0.0f, 0},
        {"  12x", 12.0f, 12},
        {"99999999999", 99999999999.0f, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        float f = 42.0f;
        std::int32_t i = 42;
        EXPECT_TRUE(PropertyParsing::scan(String(c.text), f));
        EXPECT_TRUE(PropertyParsing::scan(String(c.text), i));
        EXPECT_FLOAT_EQ(f, c.f) << c.text;
        EXPECT_EQ(i, c.i) << c.text;
    }
}

TEST(PropertyParsing, IntegerTuplesRoundDownWhenTheTextHasADot)
{
    struct Case
    {
        const char* text;
        Point2I expected;
    };
    // A dot anywhere switches to rounding down, so "-0.5 0" gives -1. Without one, "7 1e9" stops
    // at the e and gives 1, and "x 1" stops at once and keeps both nines.
    const Case cases[] = {
        {"1.7 2.2", {1, 2}}, {"-0.5 0", {-1, 0}}, {"3 4", {3, 4}},
        {"5", {5, 9}},       {"x 1", {9, 9}},     {"7 1e9", {7, 1}},
    };
    for (const Case& c : cases)
    {
        Point2I value(9, 9);
        EXPECT_TRUE(PropertyParsing::scan(String(c.text), value));
        EXPECT_EQ(value, c.expected) << c.text;
    }

    Point3I three(9, 9, 9);
    EXPECT_TRUE(PropertyParsing::scan(String("1 2 3"), three));
    EXPECT_EQ(three, Point3I(1, 2, 3));
    // The third element keeps the 3 from the scan before, as this text has two numbers.
    EXPECT_TRUE(PropertyParsing::scan(String("4.9 -1.1"), three));
    EXPECT_EQ(three, Point3I(4, -2, 3));

    RectI rect(9, 9, 9, 9);
    EXPECT_TRUE(PropertyParsing::scan(String("1 2 30 40"), rect));
    EXPECT_EQ(rect.point, Point2I(1, 2));
    EXPECT_EQ(rect.extent, Point2I(30, 40));
}

TEST(PropertyParsing, FloatTuplesKeepWhatTheScanDoesNotReach)
{
    Point2F two(9.0f, 9.0f);
    EXPECT_TRUE(PropertyParsing::scan(String("0.5"), two));
    EXPECT_EQ(two, Point2F(0.5f, 9.0f));

    Point3F three(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(PropertyParsing::scan(String("1 2.5 -3"), three));
    EXPECT_FLOAT_EQ(three.x, 1.0f);
    EXPECT_FLOAT_EQ(three.y, 2.5f);
    EXPECT_FLOAT_EQ(three.z, -3.0f);

    Point4F four(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(PropertyParsing::scan(String("1 2 3 4"), four));
    EXPECT_EQ(four, Point4F(1.0f, 2.0f, 3.0f, 4.0f));
}

TEST(PropertyParsing, MatrixFillsColumnByColumn)
{
    MatrixF matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = -1.0f;
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += std::to_string(i) + " ";
    ASSERT_TRUE(PropertyParsing::scan(String(text.c_str()), matrix));
    // Number n lands in column n / 4 and row n % 4: 6 goes to column 1, row 2.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_FLOAT_EQ(matrix(row, column), float(column * 4 + row)) << row << "," << column;

    MatrixF untouched;
    for (int i = 0; i < 16; ++i)
        untouched[i] = 7.0f;
    // One number short, the scan fails and must leave the whole matrix as it was.
    EXPECT_FALSE(PropertyParsing::scan(String("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"), untouched));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(untouched[i], 7.0f);
}
