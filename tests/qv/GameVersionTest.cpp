/*
 * Checks the program's version as text and number, the conversion between them for well-formed and
 * odd texts, and the same values through the script functions. Only the script test needs the
 * engine, which its fixture starts and stops around it.
 */
#include "qv/gameVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "support/consoleFunctionCall.h"

namespace
{
class GameVersionScript : public testing::Test
{
protected:
    void SetUp() override { test::startScriptEngine(); }
    void TearDown() override { test::stopScriptEngine(); }
};
} // namespace

TEST(GameVersion, TheProgramsVersionAsTextAndNumber)
{
    EXPECT_STREQ(gameVersionText().c_str(), "1.0.6.0057");
    // The parts weigh 1000000, 100000, 10000 and 1: 1000000 + 0 + 60000 + 57 = 1060057.
    EXPECT_EQ(gameVersionNumber(), 1060057);
    EXPECT_EQ(versionPartsToNumber(1, 0, 6, 57), 1060057);
    EXPECT_EQ(versionPartsToNumber(1, 10, 0, 0), 2000000) << "a minor of 10 carries into the major";
}

TEST(GameVersion, TextsToNumbers)
{
    const std::string fortyDigits(40, '9');
    // Four pieces are weighted, an empty one counting as 0: "1..2.3" gives 1000000 + 0 + 20000 +
    // 3. With another number of pieces the digits run together, so "1.0.6" gives 106. A closing
    // dot adds no piece.
    const struct
    {
        std::string text;
        std::int32_t number;
    } cases[] = {
        {"1.0.6.0057", 1060057},
        {"1.0.6.57", 1060057},
        {"1.0.6.57.", 1060057},
        {"1.0.6", 106},
        {"1.2.3.4.5", 12345},
        {"", 0},
        {"1..2.3", 1020003},
        {"1.10.0.0", 2000000},
        {"2.0.0.0", 2000000},
        {"1.0.6b.57", 1060057},
        {" 1.+0. 6.57", 1060057},
        {"x.y.z.w", 0},
        {"-5.0.0.0", -5000000},
        // Pieces saturate to 32 bits, the sum wraps to 32: defined for any text.
        {"99999.99999.9.9", -1670159687},
        {fortyDigits, 2147483647},
        {fortyDigits + ".0.0.0", -1000000},
        {"-" + fortyDigits, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionTextToNumber(c.text.c_str()), c.number) << '"' << c.text << '"';
    // Null stands outside the table because a std::string cannot be built from it.
    EXPECT_EQ(versionTextToNumber(nullptr), 0);
}

TEST_F(GameVersionScript, ScriptFunctionsGiveTheSameValues)
{
    // Script results arrive as text, so the numbers are compared as strings too.
    EXPECT_EQ(test::callScriptFunction("getKRNVersion", {}), "1.0.6.0057");
    EXPECT_EQ(test::callScriptFunction("getKRNVersionNum", {}), "1060057");
    EXPECT_EQ(test::callScriptFunction("KRNVersionTextToNum", {"1.0.6.0057"}), "1060057");
    EXPECT_EQ(test::callScriptFunction("KRNVersionTextToNum", {"1.0.6"}), "106");
    EXPECT_EQ(test::callScriptFunction("KRNVersionTextToNum", {}), "<wrong number of arguments>");
    EXPECT_EQ(test::callScriptFunction("getKRNVersion", {"x"}), "<wrong number of arguments>");
}
