/*
 * One table pairs argument and callback texts with the code scriptBridgeResultCode must return.
 */
#include <gtest/gtest.h>

#include "console/scriptBridgeTest.h"

TEST(ScriptBridge, ResultCodeFromArgumentsAndCallback)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* c;
        const char* callback;
        std::int32_t expected;
    };
    // Case matters in the arguments, so "One" gives 2. With both arguments and callback wrong the
    // code is 3, so the callback decides first.
    const Case cases[] = {
        {"one", "two", "three", "42", 0},   {"one", "two", "four", "42", 2}, {"One", "two", "three", "42", 2},
        {"one", "two", "three", "420", 3},  {"one", "two", "three", "", 3},  {"x", "y", "z", nullptr, 3},
        {nullptr, "two", "three", "42", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Con::scriptBridgeResultCode(c.a, c.b, c.c, c.callback), c.expected)
            << (c.a ? c.a : "null") << " " << (c.callback ? c.callback : "null");
}
