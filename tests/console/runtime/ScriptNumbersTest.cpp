// The script's number texts: formatFloat must print exactly what printf's
// "%g" prints, since scripts compare, store and send those texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "console/runtime/scriptNumbers.h"

namespace
{
/// What "%g" prints, but for NaN, which prints as "nan" whatever its sign:
/// the sign depends on the order in which an executor took the operands.
std::string printfText(double value)
{
    if (std::isnan(value))
        return "nan";
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string formattedText(double value)
{
    char text[ScriptNumbers::kFloatTextSize];
    const std::uint32_t length = ScriptNumbers::formatFloat(value, text);
    EXPECT_EQ(length, std::strlen(text));
    return text;
}
} // namespace

TEST(ScriptNumbers, FloatTextsAreThePrintfTexts)
{
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            100000.0,
                            999999.0,
                            999999.5,
                            1e6,
                            9999995.0,
                            1234567.0,
                            0.0001,
                            0.00009999995,
                            1e-5,
                            static_cast<double>(16777217.0f),
                            static_cast<double>(3.4028235e38f),
                            static_cast<double>(std::numeric_limits<float>::denorm_min()),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : cases)
        EXPECT_EQ(formattedText(value), printfText(value)) << "value " << value;
}

TEST(ScriptNumbers, WholeNumbersPrintAsPrintfDoes)
{
    // The digits of whole numbers below a million take a path of their own.
    std::uint32_t mismatches = 0;
    for (std::int32_t whole = -1000001; whole <= 1000001; whole += 7)
        for (const double value : {static_cast<double>(whole), static_cast<double>(whole) + 0.5})
            if (formattedText(value) != printfText(value) && ++mismatches < 5)
                ADD_FAILURE() << "value " << value;
    for (const double value : {-999999.0, 999999.0, -1e6, 1e6, -1.0, 0.0, -0.0, 999999.75, -0.25})
        EXPECT_EQ(formattedText(value), printfText(value)) << "value " << value;
    EXPECT_EQ(mismatches, 0u);
}

TEST(ScriptNumbers, DecimalTextsAreThePrintfTexts)
{
    // Every digit count and both ends of the range, then a stride through
    // all 32-bit patterns.
    auto check = [](std::uint32_t bits)
    {
        const auto value = static_cast<std::int32_t>(bits);
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%d", value);
        char text[12];
        const std::uint32_t length = ScriptNumbers::formatDecimal(value, text);
        char digits[10];
        char* const end = digits + sizeof(digits);
        const char* const first = ScriptNumbers::writeDigitsBefore(end, bits);
        char unsignedText[16];
        std::snprintf(unsignedText, sizeof(unsignedText), "%u", bits);
        return std::string(text) == expected && length == std::strlen(expected) &&
               std::string(first, static_cast<std::size_t>(end - first)) == unsignedText &&
               ScriptNumbers::digitCountOf(bits) == std::strlen(unsignedText);
    };
    const std::uint32_t cases[] = {0u,         1u,          9u,          10u,         99u,        100u,
                                   999u,       1000u,       9999u,       10000u,      99999u,     100000u,
                                   999999u,    1000000u,    4194303u,    4194304u,    9999999u,   10000000u,
                                   99999999u,  100000000u,  999999999u,  1000000000u, 2147483647u, 2147483648u,
                                   4294967295u};
    for (const std::uint32_t bits : cases)
    {
        EXPECT_TRUE(check(bits)) << "value " << bits;
        EXPECT_TRUE(check(0u - bits)) << "value -" << bits;
    }
    std::uint32_t mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
        if (!check(static_cast<std::uint32_t>(bits)) && ++mismatches < 5)
            ADD_FAILURE() << "value " << bits;
    EXPECT_EQ(mismatches, 0u);
}

TEST(ScriptNumbers, EverySampledSinglePrecisionValuePrintsAsPrintfDoes)
{
    // Script variables hold single-precision numbers: a stride through all
    // bit patterns reaches every exponent and many rounding cases.
    std::uint32_t mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 16381)
    {
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof(value));
        if (formattedText(static_cast<double>(value)) != printfText(static_cast<double>(value)) &&
            ++mismatches < 5)
            ADD_FAILURE() << "bits " << pattern;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(ScriptNumbers, TextsReadAsTheLibraryReadsThem)
{
    // What the readings give for a text must be atof's and strtol's: the
    // texts "%g" prints (exponents among them) and texts that only start
    // as numbers.
    auto check = [](const char* text)
    {
        const float expectedFloat = static_cast<float>(std::atof(text));
        const auto expectedInt = static_cast<std::uint32_t>(std::strtol(text, nullptr, 10));
        const float readFloat = ScriptNumbers::textToFloat(text);
        return std::memcmp(&readFloat, &expectedFloat, sizeof(float)) == 0 &&
               ScriptNumbers::textToInt(text) == expectedInt;
    };
    const char* const cases[] = {"1e",        "1e+",      "1.5E3",     "-2.5e-3",   "  7e2x",   "1e22",
                                 "1e23",      "1e-22",    "1e-23",     "0e500",     "-0e0",     "4.5e-30",
                                 "1.34628e+08", "16777217", "1.67772e+07", "1e+06",   "-1e+06",   "3.40282e+38",
                                 "1.17549e-38", "9007199254740993e-5", "123456789012345678e-3", "inf", "nan",
                                 "0x1p3",     "+.5e1",    ".e1",       "e5",        "5e0000003", "2e-0",
                                 "1e100000000", "7.e2",   "-",         "",          "12abc",    "1e5e3"};
    for (const char* text : cases)
        EXPECT_TRUE(check(text)) << "text '" << text << "'";
    std::uint32_t mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 32749)
    {
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof(value));
        const std::string text = printfText(static_cast<double>(value));
        if (!check(text.c_str()) && ++mismatches < 5)
            ADD_FAILURE() << "text " << text;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(ScriptNumbers, FractionsNearTheRoundingPointsPrintAsPrintfDoes)
{
    // Fixed-notation texts are rounded at the sixth digit: values around
    // each half, at every power of ten from 1e-4 to a million.
    std::uint32_t mismatches = 0;
    for (double power = 1e-4; power < 2e6; power *= 10)
        for (std::int32_t step = -40; step <= 40; ++step)
            for (const double sixth : {0.5, 1.5, 4.5, 9.5, 12345.5, 99999.5, 899999.5})
            {
                const double value = (100000.0 + sixth) * power / 1e5 + step * power * 1e-12;
                for (const double signedValue : {value, -value, static_cast<double>(static_cast<float>(value))})
                    if (formattedText(signedValue) != printfText(signedValue) && ++mismatches < 5)
                        ADD_FAILURE() << "value " << signedValue;
            }
    EXPECT_EQ(mismatches, 0u);
}

TEST(ScriptNumbers, FixedTextReadingsAreTheReadingsOfThePrintedText)
{
    // The readings worked out for a fraction's text without printing it
    // must be those reading the printed text gives: every exponent of
    // fixed notation and both signs, by a stride through the bit patterns,
    // and values around the sixth digit's halves.
    std::uint32_t mismatches = 0, checked = 0;
    auto check = [&](double value)
    {
        float floatReading;
        std::uint32_t intReading;
        if (!ScriptNumbers::fixedTextReadings(value, floatReading, intReading))
            return;
        ++checked;
        const std::string text = printfText(value);
        const float expected = ScriptNumbers::textToFloat(text.c_str());
        if ((std::memcmp(&floatReading, &expected, sizeof(float)) != 0 ||
             intReading != ScriptNumbers::textToInt(text.c_str())) &&
            ++mismatches < 5)
            ADD_FAILURE() << "value " << value << " text " << text;
    };
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093)
    {
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof(value));
        check(static_cast<double>(value));
    }
    for (double power = 1e-4; power < 1e6; power *= 10)
        for (double digits = 100000.5; digits < 1000000; digits += 12345.0)
            for (const double nudge : {-1e-7, 0.0, 1e-7})
            {
                const auto value = static_cast<float>(power * (digits + nudge) / 100000);
                check(static_cast<double>(value));
                check(-static_cast<double>(value));
            }
    EXPECT_GT(checked, 100000u);
    EXPECT_EQ(mismatches, 0u);
}
