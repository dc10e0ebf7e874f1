// Filling and linking the static registration records of script functions.
#include "console/engine/consoleConstructor.h"

// Fills each registration record and pushes it onto the front of the shared list that starts at
// smFirst. Every constructor calls setup first, which resets the record and links it, and then
// sets the callback or the flags that give the record its kind. That order matters, because setup
// clears those same fields. A record is therefore already reachable from the list before its kind
// is set, which relies on nothing walking the list during static initialisation.
void ConsoleConstructor::setup(const char* className, const char* funcName, const char* usage,
                               std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                               const ConsoleFunctionHeader* header)
{
    mStringCallback = nullptr;
    mIntCallback = nullptr;
    mFloatCallback = nullptr;
    mVoidCallback = nullptr;
    mBoolCallback = nullptr;
    mGroup = false;
    mNamespaceUsage = false;
    mScriptCallback = false;
    mMinArgs = minArgs;
    mMaxArgs = maxArgs;
    // The name, class, usage and header pointers are stored without copying, so what they point to
    // must live as long as the record.
    mFuncName = funcName;
    mClassName = className;
    mUsage = usage;
    mToolOnly = toolOnly;
    mHeader = header;
    // The old head must be saved before smFirst is replaced; the other way round, the record would
    // point to itself and the older ones would be lost. After A and then B, smFirst is B, B's
    // mNext is A and A's mNext is null.
    mNext = smFirst;
    smFirst = this;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* funcName, StringCallback callback,
                                       const char* usage, std::int32_t minArgs, std::int32_t maxArgs,
                                       bool toolOnly, const ConsoleFunctionHeader* header)
{
    setup(className, funcName, usage, minArgs, maxArgs, toolOnly, header);
    // The callback's pointer type selects this overload, and the other four callbacks stay null,
    // so a caller can find the result kind by looking for the one that is set.
    mStringCallback = callback;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* funcName, IntCallback callback,
                                       const char* usage, std::int32_t minArgs, std::int32_t maxArgs,
                                       bool toolOnly, const ConsoleFunctionHeader* header)
{
    setup(className, funcName, usage, minArgs, maxArgs, toolOnly, header);
    mIntCallback = callback;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* funcName, FloatCallback callback,
                                       const char* usage, std::int32_t minArgs, std::int32_t maxArgs,
                                       bool toolOnly, const ConsoleFunctionHeader* header)
{
    setup(className, funcName, usage, minArgs, maxArgs, toolOnly, header);
    mFloatCallback = callback;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* funcName, VoidCallback callback,
                                       const char* usage, std::int32_t minArgs, std::int32_t maxArgs,
                                       bool toolOnly, const ConsoleFunctionHeader* header)
{
    setup(className, funcName, usage, minArgs, maxArgs, toolOnly, header);
    mVoidCallback = callback;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* funcName, BoolCallback callback,
                                       const char* usage, std::int32_t minArgs, std::int32_t maxArgs,
                                       bool toolOnly, const ConsoleFunctionHeader* header)
{
    setup(className, funcName, usage, minArgs, maxArgs, toolOnly, header);
    mBoolCallback = callback;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* groupName, const char* usage)
{
    // The list runs newest first, so a walk from the head meets a group's entries before their
    // marker.
    setup(className, groupName, usage, GroupMinArgs, GroupMaxArgs);
    mGroup = true;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* callbackName, const char* usage,
                                       const ConsoleFunctionHeader* header)
{
    // toolOnly is spelled out here just to reach the header parameter after it.
    setup(className, callbackName, usage, CallbackMinArgs, CallbackMaxArgs, false, header);
    mScriptCallback = true;
    // Both flags are set on a callback slot, so mNamespaceUsage alone does not identify a usage
    // text; mScriptCallback tells the two apart.
    mNamespaceUsage = true;
}

ConsoleConstructor::ConsoleConstructor(const char* className, const char* usage)
{
    // The name is null and the bounds are 0, which on a function would mean no limit, so readers
    // must check the flag before using either.
    setup(className, nullptr, usage, 0, 0);
    mNamespaceUsage = true;
}
