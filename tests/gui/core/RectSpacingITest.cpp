/*
 * Checks how the console type for RectSpacingI turns script arguments into a value and back.
 * Script text runs top, bottom, left, right while the struct holds left, top, bottom, right, so
 * the numbers differ per side to expose a swap. Values pass through the registered type's own
 * setData and getData, which need the script engine the fixture starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleInit.h"
#include "gui/core/guiTypes.h"
#include "support/logCapture.h"

namespace
{
class RectSpacingITest : public ::testing::Test
{
protected:
    RectSpacingITest() { Con::initScriptEngine(); }
    ~RectSpacingITest() override { Con::shutdownScriptEngine(); }

    static ConsoleBaseType* type() { return ConsoleBaseType::getType(TypeRectSpacingI); }
};
} // namespace

TEST_F(RectSpacingITest, ReadsAndPrintsTopBottomLeftRight)
{
    ASSERT_NE(type(), nullptr);
    EXPECT_STREQ(type()->typeClassName(), "RectSpacingI");
    const struct
    {
        // One entry is a whole text to be split, four entries are one side each. Given separately,
        // the word x becomes 0.
        std::vector<const char*> args;
        RectSpacingI start;
        RectSpacingI expected; // left, top, bottom, right
    } cases[] = {
        {{"5 6 7 8"}, {}, {7, 5, 6, 8}},
        {{"1", "x", "3", "4"}, {9, 9, 9, 9}, {3, 1, 0, 4}},
        // One text is read from the front; what it lacks keeps its value.
        {{"1 x 3 4"}, {9, 8, 7, 6}, {9, 1, 7, 6}},
        {{""}, {9, 8, 7, 6}, {9, 8, 7, 6}},
        {{"-3 99999999999 2"}, {}, {2, -3, 2147483647, 0}},
    };
    for (const auto& c : cases)
    {
        RectSpacingI value = c.start;
        type()->setData(&value, static_cast<std::int32_t>(c.args.size()),
                        const_cast<const char**>(c.args.data()), nullptr, 0);
        EXPECT_EQ(value, c.expected) << c.args[0];
    }
    RectSpacingI value{1, 2, 3, 4};
    // Left 1, top 2, bottom 3 and right 4 print as 2 3 1 4.
    EXPECT_STREQ(type()->getData(&value, nullptr, 0), "2 3 1 4");
}

TEST_F(RectSpacingITest, OtherArgumentCountsPrintAndKeepTheValue)
{
    test::LogCapture log;
    RectSpacingI value{1, 2, 3, 4};
    // Two arguments fit neither accepted form.
    const char* args[] = {"5", "6"};
    type()->setData(&value, 2, args, nullptr, 0);
    EXPECT_EQ(value, (RectSpacingI{1, 2, 3, 4}));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Normal, "RectSpacingI must be set as { t, b, l, r } or \"t b l r\""));
}

TEST_F(RectSpacingITest, ANewValueIsAllZero)
{
    void* fresh = type()->newNativeValue();
    EXPECT_EQ(*static_cast<RectSpacingI*>(fresh), RectSpacingI{});
    type()->deleteNativeValue(fresh);
}
