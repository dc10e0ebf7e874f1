// Calls a registered native script function straight through its record, as
// the interpreter would after its argument check (argument 0 is the
// function's name), for tests that need no script text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"

namespace test
{
/// The record of a global script function (className null) or method.
inline ConsoleConstructor* findConsoleFunction(const char* name, const char* className = nullptr)
{
    for (ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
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

/// What a global script function's record holds: its counts (the name
/// included) and its usage text.
struct Registration
{
    const char* name;
    std::int32_t minArgs;
    std::int32_t maxArgs;
    const char* usage;
};

/// Each function is registered with its counts and usage text.
inline void expectRegistrations(std::initializer_list<Registration> registrations)
{
    for (const Registration& r : registrations)
    {
        const ConsoleConstructor* record = findConsoleFunction(r.name);
        ASSERT_NE(record, nullptr) << r.name;
        EXPECT_EQ(record->mMinArgs, r.minArgs) << r.name;
        EXPECT_EQ(record->mMaxArgs, r.maxArgs) << r.name;
        EXPECT_STREQ(record->mUsage, r.usage) << r.name;
    }
}

/// Argument cells of one call: the function name, then the texts.
class ScriptArgs
{
public:
    ScriptArgs(const char* name, std::initializer_list<const char*> args)
    {
        mCells.reset(new ScriptValue[args.size() + 1]);
        mCells[0].setText(name);
        std::size_t i = 1;
        for (const char* arg : args)
            mCells[i++].setText(arg);
        for (std::size_t j = 0; j <= args.size(); ++j)
            mRefs.emplace_back(&mCells[j]);
    }
    std::int32_t argc() const { return static_cast<std::int32_t>(mRefs.size()); }
    ScriptValueRef* argv() { return mRefs.data(); }

private:
    std::unique_ptr<ScriptValue[]> mCells;
    std::vector<ScriptValueRef> mRefs;
};

/// Starts the script engine as the console does: namespaces, registered
/// functions, console types and class representations.
inline void startScriptEngine()
{
    Con::initScriptEngine();
}

/// Releases the script functions' code blocks; the next start enters the
/// registered functions again.
inline void stopScriptEngine()
{
    Con::shutdownScriptEngine();
}

inline std::string callText(const char* name, std::initializer_list<const char*> args)
{
    ConsoleConstructor* record = findConsoleFunction(name);
    if (!record || !record->mStringCallback)
        return "<no such function>";
    ScriptArgs call(name, args);
    const char* result = record->mStringCallback(nullptr, call.argc(), call.argv());
    return result ? result : "<null>";
}

inline bool callBool(const char* name, std::initializer_list<const char*> args)
{
    ConsoleConstructor* record = findConsoleFunction(name);
    ScriptArgs call(name, args);
    return record && record->mBoolCallback && record->mBoolCallback(nullptr, call.argc(), call.argv());
}

/// Runs a void function; a missing function fails the test.
inline void callVoid(const char* name, std::initializer_list<const char*> args)
{
    ConsoleConstructor* record = findConsoleFunction(name);
    ASSERT_NE(record, nullptr) << name;
    ASSERT_NE(record->mVoidCallback, nullptr) << name;
    ScriptArgs call(name, args);
    record->mVoidCallback(nullptr, call.argc(), call.argv());
}
/// Runs any global function with the given arguments and gives its result as
/// text (integers in decimal, booleans as "1" or "0"), checking the argument
/// count as the interpreter would.
inline std::string callScriptFunction(const char* name, std::initializer_list<const char*> args)
{
    const ConsoleConstructor* record = findConsoleFunction(name);
    if (!record)
        return "<no such function>";
    ScriptArgs call(name, args);
    const std::int32_t argc = call.argc();
    if (argc < record->mMinArgs || (record->mMaxArgs != 0 && argc > record->mMaxArgs))
        return "<wrong number of arguments>";
    if (record->mStringCallback)
    {
        const char* result = record->mStringCallback(nullptr, argc, call.argv());
        return result ? result : "<null>";
    }
    if (record->mIntCallback)
        return std::to_string(record->mIntCallback(nullptr, argc, call.argv()));
    if (record->mBoolCallback)
        return record->mBoolCallback(nullptr, argc, call.argv()) ? "1" : "0";
    if (record->mFloatCallback)
        return std::to_string(record->mFloatCallback(nullptr, argc, call.argv()));
    if (record->mVoidCallback)
    {
        record->mVoidCallback(nullptr, argc, call.argv());
        return "";
    }
    return "<no callback>";
}
} // namespace test
