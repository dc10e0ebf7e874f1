// Calls a registered global script function's native body directly, the way
// the interpreter would after its argument-count check, and gives the result
// as text (integers in decimal, booleans as "1" or "0").
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/consoleConstructor.h"
#include "console/consoleInternal.h"

namespace test
{
/// The record of the global function name, or null.
inline const ConsoleConstructor* findScriptFunction(const char* name)
{
    for (const ConsoleConstructor* walk = ConsoleConstructor::getFirst(); walk; walk = walk->mNext)
    {
        if (!walk->mClassName && walk->mFuncName && !walk->mGroup && !walk->mScriptCallback &&
            !walk->mNamespaceUsage && std::strcmp(walk->mFuncName, name) == 0)
            return walk;
    }
    return nullptr;
}

/// Runs the function with the given arguments (the name is added as argument 0).
inline std::string callScriptFunction(const char* name, std::initializer_list<const char*> args)
{
    const ConsoleConstructor* record = findScriptFunction(name);
    if (!record)
        return "<no such function>";
    std::vector<std::unique_ptr<ScriptValue>> values;
    std::vector<ScriptValueRef> argv;
    values.push_back(std::make_unique<ScriptValue>());
    values.back()->setText(name);
    for (const char* arg : args)
    {
        values.push_back(std::make_unique<ScriptValue>());
        values.back()->setText(arg);
    }
    for (auto& value : values)
        argv.emplace_back(value.get());
    const std::int32_t argc = static_cast<std::int32_t>(argv.size());
    if (argc < record->mMinArgs || (record->mMaxArgs != 0 && argc > record->mMaxArgs))
        return "<wrong number of arguments>";
    if (record->mStringCallback)
    {
        const char* result = record->mStringCallback(nullptr, argc, argv.data());
        return result ? result : "<null>";
    }
    if (record->mIntCallback)
        return std::to_string(record->mIntCallback(nullptr, argc, argv.data()));
    if (record->mBoolCallback)
        return record->mBoolCallback(nullptr, argc, argv.data()) ? "1" : "0";
    if (record->mFloatCallback)
        return std::to_string(record->mFloatCallback(nullptr, argc, argv.data()));
    if (record->mVoidCallback)
    {
        record->mVoidCallback(nullptr, argc, argv.data());
        return "";
    }
    return "<no callback>";
}
} // namespace test
