// Calls a registered native script function straight through its record, for
// tests of script functions that need no interpreter.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "console/consoleConstructor.h"
#include "console/consoleInternal.h"

namespace test
{
/// The record of a global script function (className null) or method.
inline const ConsoleConstructor* findConsoleFunction(const char* name, const char* className = nullptr)
{
    for (const ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
    {
        if (record->mGroup || record->mNamespaceUsage || record->mScriptCallback || !record->mFuncName)
            continue;
        const bool sameClass = className == nullptr
                                   ? record->mClassName == nullptr
                                   : record->mClassName != nullptr && std::strcmp(record->mClassName, className) == 0;
        if (sameClass && std::strcmp(record->mFuncName, name) == 0)
            return record;
    }
    return nullptr;
}

/// Argument cells as a script call passes them: argument 0 is the function name.
class ConsoleArgs
{
public:
    ConsoleArgs(const char* name, std::initializer_list<const char*> args) : mValues(args.size() + 1)
    {
        mValues[0].setText(name);
        std::size_t i = 1;
        for (const char* arg : args)
            mValues[i++].setText(arg);
        for (ScriptValue& value : mValues)
            mRefs.emplace_back(&value);
    }
    std::int32_t argc() const { return static_cast<std::int32_t>(mRefs.size()); }
    ScriptValueRef* argv() { return mRefs.data(); }

private:
    std::vector<ScriptValue> mValues;
    std::vector<ScriptValueRef> mRefs;
};

/// Runs a void global script function with text arguments.
inline void callVoidFunction(const char* name, std::initializer_list<const char*> args)
{
    const ConsoleConstructor* record = findConsoleFunction(name);
    ASSERT_NE(record, nullptr) << name;
    ASSERT_NE(record->mVoidCallback, nullptr) << name;
    ConsoleArgs call(name, args);
    record->mVoidCallback(nullptr, call.argc(), call.argv());
}
} // namespace test
