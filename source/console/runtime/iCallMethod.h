// Objects that route script method calls: the interpreter and Con::execute
// hand a method call to such an object before (or instead of) its own
// namespace lookup, so that it can call the method on others first.
#pragma once

#include <cstdint>

#include "console/runtime/scriptValue.h"
#include "core/util/str.h"

class ICallMethod
{
public:
    virtual ~ICallMethod() = default;
    /// Calls methodName with texts: count + 1 texts follow the name, count at
    /// most 126. A larger or negative count is refused (empty result).
    virtual String callMethod(std::int32_t count, const char* methodName, ...) = 0;
    /// argv[0] is the method name, argv[1] the place of the object.
    virtual String callMethodArgv(std::int32_t argc, ScriptValueRef* argv, bool callThis) = 0;
};

class SimObject;

namespace Con
{
/// Whether the object routes calls (is an ICallMethod). Main thread only:
/// the answer is kept by the object's dynamic type.
bool routesMethodCalls(SimObject* object);
/// When the object routes calls, runs its callMethodArgv (callThis false) on
/// a copy of the arguments in a fresh stack frame and returns its result;
/// the empty text otherwise.
String routeMethodCall(SimObject* object, std::int32_t argc, ScriptValueRef* argv);
} // namespace Con
