// Script functions that test the bridge to outside callers.
#include "console/library/scriptBridgeTest.h"

#include <cstdio>
#include <cstring>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"

namespace
{
// Runs a script callback through the evaluator and turns the outcome into a number that the script
// caller gets back as text. The test function compares its own arguments, evaluates the callback,
// and passes both findings to the result code helpers. The comparison here is exact and treats a
// null text as no match, so the helpers accept null.
bool same(const char* text, const char* expected)
{
    return text && std::strcmp(text, expected) == 0;
}
} // namespace

namespace Con
{
std::int32_t scriptBridgeResultCode(bool argumentsMatched, const char* callbackResult)
{
    // The callback is judged first, so a wrong result gives 3 even when the arguments were wrong
    // too.
    if (!same(callbackResult, "42"))
        return 3;
    return argumentsMatched ? 0 : 2;
}

std::int32_t scriptBridgeResultCode(const char* arg1, const char* arg2, const char* arg3,
                                    const char* callbackResult)
{
    return scriptBridgeResultCode(same(arg1, "one") && same(arg2, "two") && same(arg3, "three"),
                                  callbackResult);
}
} // namespace Con

namespace
{
const ConsoleFunctionHeader kBridgeHeader{"const char *",
                                          "(const char* arg1, const char* arg2, const char* arg3)", ""};
} // namespace

// The bounds count argv[0], so 4 and 4 admit exactly three arguments.
ConsoleFunction(testJavaScriptBridge, const char*, 4, 4, "testBridge(arg1, arg2, arg3)", false,
                &kBridgeHeader)
{
    // The arguments are compared before the evaluation: their texts live on
    // the string stack, which the evaluated script reuses.
    const bool matched =
        same(argv[1].getText(), "one") && same(argv[2].getText(), "two") && same(argv[3].getText(), "three");
    const ScriptValueRef result =
        Con::evaluateText("JS::bridgeCallback(\"one\",\"two\",\"three\");", false, nullptr);
    const char* text = result.isNull() ? "" : result.getText();
    const std::int32_t code = Con::scriptBridgeResultCode(matched, text);
    // The code is formatted into string stack scratch because the returned pointer must outlive
    // this call, which a local array would not.
    char* out = gScriptStringStack.reserveScratch(256);
    if (!out)
        return "";
    std::snprintf(out, 256, "%i", code);
    return out;
}

ConsoleFunction(TestFunction2Args, const char*, 3, 3, "")
{
    return "Return Value";
}
