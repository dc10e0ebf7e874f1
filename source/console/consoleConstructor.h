// Static registration records of script functions, methods, callback slots,
// documentation groups and namespace usage texts.
//
// Contract: every record is a static object; its constructor fills it and
// links it at the head of one process-wide list during static
// initialisation, so the list runs in reverse order of initialisation. The
// console walks the list once at start-up and enters each record into its
// namespace; records are never removed. Not thread-safe: records are only
// made during static initialisation.
#pragma once

#include <cstdint>

class SimObject;
class ScriptValueRef;

// The native bodies of script functions, by result kind. Each gets the
// current object (null for a global function), the argument count and the
// arguments; argument 0 is the function name, argument 1 the object of a
// method.
using StringCallback = const char* (*)(SimObject* object, std::int32_t argc, ScriptValueRef* argv);
using IntCallback = std::int32_t (*)(SimObject* object, std::int32_t argc, ScriptValueRef* argv);
using FloatCallback = float (*)(SimObject* object, std::int32_t argc, ScriptValueRef* argv);
using VoidCallback = void (*)(SimObject* object, std::int32_t argc, ScriptValueRef* argv);
using BoolCallback = bool (*)(SimObject* object, std::int32_t argc, ScriptValueRef* argv);

/// The engine-style prototype of a native function, for its documentation and
/// its default arguments.
struct ConsoleFunctionHeader
{
    const char* mReturnType;  ///< for example "F32" or "const char*"
    const char* mArguments;   ///< parenthesised "type name" items, "( F32 a, S32 b )"
    const char* mDefaultArgs; ///< parenthesised defaults of the trailing arguments, or ""
};

class ConsoleConstructor
{
public:
    // Argument counts include the function name (and the object of a method);
    // 0 means no limit. These bounds mark the records that are not callable.
    static constexpr std::int32_t GroupMinArgs = -1;
    static constexpr std::int32_t GroupMaxArgs = -2;
    static constexpr std::int32_t CallbackMinArgs = -2;
    static constexpr std::int32_t CallbackMaxArgs = -3;

    /// A native function (className null) or method, one constructor per
    /// result kind.
    ConsoleConstructor(const char* className, const char* funcName, StringCallback callback,
                       const char* usage, std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                       const ConsoleFunctionHeader* header = nullptr);
    ConsoleConstructor(const char* className, const char* funcName, IntCallback callback, const char* usage,
                       std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                       const ConsoleFunctionHeader* header = nullptr);
    ConsoleConstructor(const char* className, const char* funcName, FloatCallback callback, const char* usage,
                       std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                       const ConsoleFunctionHeader* header = nullptr);
    ConsoleConstructor(const char* className, const char* funcName, VoidCallback callback, const char* usage,
                       std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                       const ConsoleFunctionHeader* header = nullptr);
    ConsoleConstructor(const char* className, const char* funcName, BoolCallback callback, const char* usage,
                       std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                       const ConsoleFunctionHeader* header = nullptr);
    /// A documentation group marker: the entries registered after it, up to
    /// the next marker, belong to groupName. usage may be null.
    ConsoleConstructor(const char* className, const char* groupName, const char* usage);
    /// A script callback slot: a function that scripts may define and the
    /// engine raises by name.
    ConsoleConstructor(const char* className, const char* callbackName, const char* usage,
                       const ConsoleFunctionHeader* header);
    /// The documentation text of a class's namespace.
    ConsoleConstructor(const char* className, const char* usage);

    ConsoleConstructor(const ConsoleConstructor&) = delete;
    ConsoleConstructor& operator=(const ConsoleConstructor&) = delete;

    /// The newest record, or null when none was made.
    static ConsoleConstructor* getFirst() { return smFirst; }

    /// Clears every callback and flag, fills the common fields and links the
    /// record at the head of the list.
    void setup(const char* className, const char* funcName, const char* usage, std::int32_t minArgs,
               std::int32_t maxArgs, bool toolOnly = false, const ConsoleFunctionHeader* header = nullptr);

    // Fields in record order; at most one callback is set.
    StringCallback mStringCallback;
    IntCallback mIntCallback;
    FloatCallback mFloatCallback;
    VoidCallback mVoidCallback;
    BoolCallback mBoolCallback;
    bool mGroup;
    bool mNamespaceUsage;
    bool mScriptCallback;
    std::int32_t mMinArgs;
    std::int32_t mMaxArgs;
    const char* mFuncName;  ///< group name of a marker, callback name of a slot
    const char* mClassName; ///< null for the global namespace
    const char* mUsage;
    bool mToolOnly;
    const ConsoleFunctionHeader* mHeader;
    ConsoleConstructor* mNext;

private:
    // Zero-initialised before any constructor runs, so records made in any
    // order of static initialisation all land in the list.
    static inline ConsoleConstructor* smFirst = nullptr;
};

/// Declares a global script function with its native body in one line:
///   ConsoleFunction(cls, void, 1, 1, "()Clears the console output.") { Con::clearLog(); }
/// The result type picks the record kind (const char*, std::int32_t, float,
/// void or bool). Optional trailing arguments: the tools-only flag and the
/// address of a ConsoleFunctionHeader. The body sees argc and argv.
#define ConsoleFunction(name, resultType, minArgs, maxArgs, usage, ...)                                      \
    static resultType consoleFunction_##name(SimObject*, std::int32_t argc, ScriptValueRef* argv);           \
    static ConsoleConstructor consoleRecord_##name(nullptr, #name, consoleFunction_##name, usage, minArgs,   \
                                                   maxArgs __VA_OPT__(, ) __VA_ARGS__);                      \
    static resultType consoleFunction_##name(SimObject*, std::int32_t argc, ScriptValueRef* argv)
