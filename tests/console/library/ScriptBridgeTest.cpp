/*
 * Checks the number a script bridge call answers with, first from a table given to the C++
 * function, then through the registered script function with callbacks defined in script. A 0
 * needs both the three exact words and a callback result of 42.
 */
#include <gtest/gtest.h>

#include "console/library/scriptBridgeTest.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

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
    // The callback is judged before the words: x, y, z with a null callback gives 3, not 2. Words
    // are compared with case, so One gives 2.
    const Case cases[] = {
        {"one", "two", "three", "42", 0},   {"one", "two", "four", "42", 2}, {"One", "two", "three", "42", 2},
        {"one", "two", "three", "420", 3},  {"one", "two", "three", "", 3},  {"x", "y", "z", nullptr, 3},
        {nullptr, "two", "three", "42", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Con::scriptBridgeResultCode(c.a, c.b, c.c, c.callback), c.expected)
            << (c.a ? c.a : "null") << " " << (c.callback ? c.callback : "null");
}

namespace
{
class ScriptBridgeCall : public ::testing::Test
{
protected:
    void SetUp() override { test::startScriptEngine(); }
    void TearDown() override { test::stopScriptEngine(); }
};
} // namespace

TEST_F(ScriptBridgeCall, AnswersFromTheBridgedCallback)
{
    test::LogCapture log;
    // No callback is defined yet, so the answer is 3.
    EXPECT_EQ(test::callText("testJavaScriptBridge", {"one", "two", "three"}), "3");

    Con::evaluateText("function JS::bridgeCallback(%a, %b, %c) { return 42; }");
    EXPECT_EQ(test::callText("testJavaScriptBridge", {"one", "two", "three"}), "0");
    EXPECT_EQ(test::callText("testJavaScriptBridge", {"one", "two", "3"}), "2");

    // Defining the function again replaces its body. 420 shows that starting with 42 is not
    // enough.
    Con::evaluateText("function JS::bridgeCallback(%a, %b, %c) { return 420; }");
    EXPECT_EQ(test::callText("testJavaScriptBridge", {"one", "two", "three"}), "3");
}
