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

/// The typed entry of a native that computes only numbers: its result for
/// the count arguments after the name, each given as the float a float cell
/// holding it reads as. It gives exactly the number the native's own body
/// gives for those arguments passed in float cells (an int or bool result
/// as a double of it, 1 or 0 for a bool), touches no stack and logs nothing.
using NumberEntry = double (*)(const float* arguments, std::uint32_t count);
/// A NumberEntry of a native whose result is a float, giving that float
/// itself: the caller stores or operates it without narrowing a double.
using FloatEntry = float (*)(const float* arguments, std::uint32_t count);
/// A FloatEntry of a native of one float argument, given it as it is.
using UnaryFloatEntry = float (*)(float argument);
/// The typed entry of a native of numbers that only reads its arguments'
/// texts: its result for the count texts after the name, exactly the number
/// its own body gives for cells holding those texts (an int or bool result
/// as a double of it). It touches no stack and logs nothing.
using TextsEntry = double (*)(const char* const* texts, std::uint32_t count);

/// The engine-style prototype of a native function, for its documentation and
/// its default arguments.
struct ConsoleFunctionHeader
{
    const char* mReturnType;  ///< for example "F32" or "const char*"
    const char* mArguments;   ///< parenthesised "type name" items, "( F32 a, S32 b )"
    const char* mDefaultArgs; ///< parenthesised defaults of the trailing arguments, or ""
    /// Set for a body that only computes its number result from its number
    /// arguments: it reads and writes no script variable, runs no script and
    /// changes nothing a script sees. A loop that keeps its locals in
    /// registers calls it without writing them out first or reading them anew.
    bool mNumbersOnly = false;
    /// Optional, only with mNumbersOnly: the entry such a loop calls in place
    /// of the body, on its register values, without building argument cells.
    NumberEntry mNumberEntry = nullptr;
    /// Set for a body that only reads its arguments' texts and numbers: it
    /// keeps no pointer to them past its call, reads and writes no script
    /// variable, runs no script and changes nothing a script sees; a text
    /// result is one it made, never a pointer into an argument. A call
    /// passes it a local's text itself, not a copy.
    bool mReadsArgumentsOnly = false;
    /// Whether a call may pass the body a local's text itself: set for a
    /// body that only reads its arguments, and for one that computes only
    /// numbers, which reads no more than their numbers.
    constexpr bool readsArgumentsOnly() const { return mReadsArgumentsOnly || mNumbersOnly; }
    /// Optional, with mNumberEntry: the same entry for a float result.
    FloatEntry mFloatEntry = nullptr;
    /// Optional, with mFloatEntry: the same entry for one float argument.
    UnaryFloatEntry mUnaryFloatEntry = nullptr;
    /// Optional, with mReadsArgumentsOnly: the entry a call whose arguments
    /// are all texts held in variables makes, given the texts themselves.
    TextsEntry mTextsEntry = nullptr;
};

/// The header of a native that only reads its arguments: it takes a
/// local's text without a copy (ConsoleFunctionHeader::mReadsArgumentsOnly).
/// A native whose arguments are all texts also gives its body's function
/// of them as its texts entry.
constexpr ConsoleFunctionHeader readingHeader(const char* returnType, const char* arguments,
                                              const char* defaults = "", TextsEntry texts = nullptr)
{
    ConsoleFunctionHeader header{returnType, arguments, defaults};
    header.mReadsArgumentsOnly = true;
    header.mTextsEntry = texts;
    return header;
}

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

/// The header of a script function that is also exported to the engine
/// interface: Signature is the C signature of the exported form, with the
/// exported types of its arguments (const char* or String for texts, bool,
/// std::int32_t, float, object pointers) and of its result.
template <class Signature>
struct ConsoleExportHeader : ConsoleFunctionHeader
{
    using Type = Signature;
    constexpr ConsoleExportHeader(const char* returnType, const char* arguments, const char* defaultArgs)
        : ConsoleFunctionHeader{returnType, arguments, defaultArgs}
    {
    }
};

// ---------------------------------------------------------------------------
// Declaring script functions and methods: the one way.
//
//   ConsoleFunction(cls, void, 1, 1, "()Clears the console output.") { Con::clearLog(); }
//   ConsoleMethod(SimSet, getCount, std::int32_t, 2, 2, "()...") { ... }
//
// The result type picks the record kind (const char*, std::int32_t, float,
// void or bool). The body sees argc and argv (argv[0] the name; for a method
// argv[1] the object's id and `object` the object). The optional trailing
// arguments are either
//   - the tools-only flag, then optionally the address of a
//     ConsoleFunctionHeader: a script function only; or
//   - the word Exported, then the address of a ConsoleExportHeader: the same
//     body is also the engine interface's export "fn<name>" (for a method
//     "fn<Class>_<name>", taking the object first). The export refuses until
//     the engine is initialised, takes every argument of its signature
//     (maxArgs counts them) and runs the body as a script call would.
// Files that export include console/engine/engineAPI.h. A class whose methods
// already have typed C++ implementations (SimObject's) registers them through
// ENGINE_SCRIPT_METHOD of that header, which makes the same two records.

#define ConsoleFunction(name, resultType, minArgs, maxArgs, usage, ...)                                      \
    static resultType consoleFunction_##name(SimObject*, std::int32_t argc, ScriptValueRef* argv);           \
    CONSOLE_PP_CAT(CONSOLE_FUNCTION_RECORD_, CONSOLE_PP_IS_EXPORTED(__VA_ARGS__))                            \
    (name, minArgs, maxArgs, usage __VA_OPT__(, ) __VA_ARGS__);                                              \
    static resultType consoleFunction_##name(SimObject*, std::int32_t argc, ScriptValueRef* argv)

#define ConsoleMethod(className, name, resultType, minArgs, maxArgs, usage, ...)                             \
    static resultType consoleMethod_##className##_##name(SimObject* object, std::int32_t argc,               \
                                                         ScriptValueRef* argv);                              \
    CONSOLE_PP_CAT(CONSOLE_METHOD_RECORD_, CONSOLE_PP_IS_EXPORTED(__VA_ARGS__))                              \
    (className, name, minArgs, maxArgs, usage __VA_OPT__(, ) __VA_ARGS__);                                   \
    static resultType consoleMethod_##className##_##name([[maybe_unused]] SimObject* object,                 \
                                                         [[maybe_unused]] std::int32_t argc,                 \
                                                         [[maybe_unused]] ScriptValueRef* argv)

/// The export "fn<Class>_<name>" of a script method whose body a
/// ConsoleConstructor record of another file holds (found by name at the
/// first call); maxArgs is the method's script maximum.
#define ConsoleMethodExport(className, name, maxArgs, header)                                                \
    CONSOLE_PP_CAT(CONSOLE_METHOD_EXPORT_, CONSOLE_PP_HAS_RECORD(maxArgs, 3))                                \
    (className, name, header,                                                                                \
     []                                                                                                      \
     {                                                                                                       \
         static const ConsoleConstructor* const found = EngineAPI::findScriptBody(#className, #name);        \
         return found;                                                                                       \
     }())

// ---- Machinery of the declarations above -----------------------------------

#define CONSOLE_PP_CAT_(a, b) a##b
#define CONSOLE_PP_CAT(a, b) CONSOLE_PP_CAT_(a, b)
#define CONSOLE_PP_FIRST_(a, ...) a
#define CONSOLE_PP_FIRST(...) CONSOLE_PP_FIRST_(__VA_ARGS__, )
#define CONSOLE_PP_SECOND_(a, b, ...) b
#define CONSOLE_PP_SECOND(...) CONSOLE_PP_SECOND_(__VA_ARGS__, , )
// 1 when the first trailing argument is the word Exported.
#define CONSOLE_PP_PROBE_Exported ~, 1
#define CONSOLE_PP_IS_EXPORTED(...)                                                                          \
    CONSOLE_PP_SECOND(CONSOLE_PP_CAT(CONSOLE_PP_PROBE_, CONSOLE_PP_FIRST(__VA_ARGS__)), 0)
// 1 when a maximum argument count leaves room for typed arguments after the
// leading ones (the name, and the object of a method); 0 and 1 are the
// counts of functions without arguments.
#define CONSOLE_PP_NO_ARGS_0 ~, 0
#define CONSOLE_PP_NO_ARGS_1 ~, 0
#define CONSOLE_PP_NO_METHOD_ARGS_0 ~, 0
#define CONSOLE_PP_NO_METHOD_ARGS_1 ~, 0
#define CONSOLE_PP_NO_METHOD_ARGS_2 ~, 0
#define CONSOLE_PP_HAS_RECORD(maxArgs, leading)                                                              \
    CONSOLE_PP_SECOND(CONSOLE_PP_CAT(CONSOLE_PP_NO_ARGS_PROBE_##leading, maxArgs), 1)
#define CONSOLE_PP_NO_ARGS_PROBE_2 CONSOLE_PP_NO_ARGS_
#define CONSOLE_PP_NO_ARGS_PROBE_3 CONSOLE_PP_NO_METHOD_ARGS_

#define CONSOLE_FUNCTION_RECORD_0(name, minArgs, maxArgs, usage, ...)                                        \
    static ConsoleConstructor consoleRecord_##name(nullptr, #name, consoleFunction_##name, usage, minArgs,   \
                                                   maxArgs __VA_OPT__(, ) __VA_ARGS__)

#define CONSOLE_FUNCTION_RECORD_1(name, minArgs, maxArgs, usage, exported, header)                           \
    static ConsoleConstructor consoleRecord_##name(nullptr, #name, consoleFunction_##name, usage, minArgs,   \
                                                   maxArgs, false, header);                                  \
    static_assert(EngineAPI::ExportOf<decltype(header)>::ArgumentCount == ((maxArgs) > 1 ? (maxArgs)-1 : 0), \
                  "the exported signature takes every script argument");                                     \
    CONSOLE_PP_CAT(CONSOLE_FUNCTION_EXPORT_, CONSOLE_PP_HAS_RECORD(maxArgs, 2))(name, usage, header)

#define CONSOLE_FUNCTION_EXPORT_0(name, usage, header)                                                       \
    QUENOR_EXPORT EngineAPI::ExportOf<decltype(header)>::Result fn##name()                                   \
    {                                                                                                        \
        return EngineAPI::ExportOf<decltype(header)>::call(&consoleRecord_##name, #name, nullptr, false);    \
    }                                                                                                        \
    CONSOLE_FUNCTION_EXPORT_RECORD(name, usage, header)

#define CONSOLE_FUNCTION_EXPORT_1(name, usage, header)                                                       \
    QUENOR_EXPORT EngineAPI::ExportOf<decltype(header)>::Result fn##name(                                    \
        EngineAPI::ExportOf<decltype(header)>::Param record)                                                 \
    {                                                                                                        \
        return EngineAPI::ExportOf<decltype(header)>::call(&consoleRecord_##name, #name, nullptr, false,     \
                                                           record);                                          \
    }                                                                                                        \
    CONSOLE_FUNCTION_EXPORT_RECORD(name, usage, header)

#define CONSOLE_FUNCTION_EXPORT_RECORD(name, usage, header)                                                  \
    static EngineAPI::Lasting<EngineAPI::ScriptBodyExportRecord> consoleExportRecord_##name(                 \
        #name, &EngineExportScope::root(), usage, header, false, "fn" #name,                                 \
        EngineAPI::ExportOf<decltype(header)>::functionType(),                                               \
        EngineAPI::ExportOf<decltype(header)>::defaults(header), reinterpret_cast<void*>(&fn##name))

#define CONSOLE_METHOD_RECORD_0(className, name, minArgs, maxArgs, usage, ...)                               \
    static ConsoleConstructor consoleRecord_##className##_##name(                                            \
        #className, #name, consoleMethod_##className##_##name, usage, minArgs,                               \
        maxArgs __VA_OPT__(, ) __VA_ARGS__)

#define CONSOLE_METHOD_RECORD_1(className, name, minArgs, maxArgs, usage, exported, header)                  \
    static ConsoleConstructor consoleRecord_##className##_##name(                                            \
        #className, #name, consoleMethod_##className##_##name, usage, minArgs, maxArgs, false, header);      \
    static_assert(EngineAPI::ExportOf<decltype(header)>::ArgumentCount == ((maxArgs) > 2 ? (maxArgs)-2 : 0), \
                  "the exported signature takes every script argument");                                     \
    CONSOLE_PP_CAT(CONSOLE_METHOD_EXPORT_, CONSOLE_PP_HAS_RECORD(maxArgs, 3))                                \
    (className, name, header, &consoleRecord_##className##_##name)

#define CONSOLE_METHOD_EXPORT_0(className, name, header, body)                                               \
    QUENOR_EXPORT EngineAPI::ExportOf<decltype(header)>::Result fn##className##_##name(className* object)    \
    {                                                                                                        \
        return EngineAPI::ExportOf<decltype(header)>::call(body, #className "::" #name, object, true);       \
    }                                                                                                        \
    CONSOLE_METHOD_EXPORT_RECORD(className, name, header)

#define CONSOLE_METHOD_EXPORT_1(className, name, header, body)                                               \
    QUENOR_EXPORT EngineAPI::ExportOf<decltype(header)>::Result fn##className##_##name(                      \
        className* object, EngineAPI::ExportOf<decltype(header)>::Param record)                              \
    {                                                                                                        \
        return EngineAPI::ExportOf<decltype(header)>::call(body, #className "::" #name, object, true,        \
                                                           record);                                          \
    }                                                                                                        \
    CONSOLE_METHOD_EXPORT_RECORD(className, name, header)

#define CONSOLE_METHOD_EXPORT_RECORD(className, name, header)                                                \
    static EngineAPI::Lasting<EngineAPI::ScriptBodyExportRecord> consoleExportRecord_##className##_##name(   \
        #name, EngineAPI::scopeOf<className>(), nullptr, header, true, "fn" #className "_" #name,            \
        EngineAPI::ExportOf<decltype(header)>::functionType<className>(),                                    \
        EngineAPI::ExportOf<decltype(header)>::defaults<className>(header),                                  \
        reinterpret_cast<void*>(&fn##className##_##name))
