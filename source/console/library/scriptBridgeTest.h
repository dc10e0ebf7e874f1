// Round-trip check between the script engine and a bridged caller: the
// script function testJavaScriptBridge calls the bridged script function
// JS::bridgeCallback and reports what came back.
#pragma once

#include <cstdint>

namespace Con
{
/// The bridge test's answer: 3 when the callback's result is not exactly
/// "42", else 0 when the arguments were exactly "one", "two" and "three",
/// else 2. Null texts count as empty.
std::int32_t scriptBridgeResultCode(const char* arg1, const char* arg2, const char* arg3,
                                    const char* callbackResult);
/// The same answer once the arguments have been compared.
std::int32_t scriptBridgeResultCode(bool argumentsMatched, const char* callbackResult);
} // namespace Con
