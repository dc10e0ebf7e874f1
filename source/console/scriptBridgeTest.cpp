// Script functions that test the bridge to outside callers.
#include "console/scriptBridgeTest.h"

#include <cstring>

#include "console/consoleConstructor.h"
#include "console/consoleInternal.h"

namespace
{
// Null text never matches, since strcmp must not be given a null pointer.
bool same(const char* text, const char* expected)
{
    return text && std::strcmp(text, expected) == 0;
}
} // namespace

namespace Con
{
// Answers 0 when all four texts match, 2 for a wrong argument and 3 for a wrong callback result,
// which is tested first and so hides a wrong argument.
std::int32_t scriptBridgeResultCode(const char* arg1, const char* arg2, const char* arg3,
                                    const char* callbackResult)
{
    if (!same(callbackResult, "42"))
        return 3;
    return same(arg1, "one") && same(arg2, "two") && same(arg3, "three") ? 0 : 2;
}
} // namespace Con

ConsoleFunction(TestFunction2Args, const char*, 3, 3, "")
{
    return "Return Value";
}
