// console/engine: what scripts and hosts see of the engine's classes: the
// class registry (consoleObject.h), the console types (dynamicTypes.h,
// consoleTypes.h, typeValidators.h), the registration records of script
// functions (consoleConstructor.h) and the exported interface (this header,
// engineExports.h, engineFunctions.h, engineTypeInfo.h). It may include
// console/compiler. Upward, because it hands script values and objects
// across: this header includes runtime/consoleCalls.h, and the registry and
// the type conversions use the runtime's stacks, namespaces and variables
// and sim/simObject.h, in .cpp files only.
//
// The engine's exported interface: the C-callable thunks `fn...`, the
// callback slots `cb...` with their setters `set_cb...`, the per-class `create`
// and `staticGetType` exports, and the script functions that the same
// definitions register.
//
// Binary interface on Linux (x86-64 and every other target built here):
// - Every export is an `extern "C"` symbol of default visibility in the engine
//   library (libquenor.so), found with dlsym; the System V calling convention
//   of the platform applies.
// - A method thunk takes the object pointer, then the argument record; a
//   function thunk takes the argument record alone; without arguments the
//   record parameter is left out. The record holds the arguments (after the
//   object) in order, packed without padding: numbers and enumerations by their
//   own size, bool as one byte, texts as `const char16_t*` (UTF-16, 0-terminated,
//   null accepted as the empty text), objects and type records as pointers,
//   value structs as pointers to the value. A record larger than 8 bytes is
//   passed as a pointer to it, a smaller one by value.
// - Text results are `const char16_t*` into one process-wide store; the
//   pointer stays valid until the next text result of any thunk (on any
//   thread). Struct results are returned by value.
// - Callback slots hold a function taking the object pointer and the
//   callback's arguments in native form: numbers and bools by value, objects
//   as pointers, texts as 8-bit (UTF-8) `const char*`, structs as pointers to
//   a copy made for the call.
//
// Contract: guarded thunks refuse with "EngineAPI: Engine not initialized
// when calling <name>" and a zero result until setEngineInitialized(true);
// create, staticGetType and the setters always work. Scripts call the
// implementations directly and never consult the flag. Thunks run on the
// calling thread; callbacks raised off the main thread run on it while the
// raising thread waits.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineFunctions.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/scriptValue.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/uuid.h"
#include "math/mathTypes.h"

class SimObject;
struct ColorF;
struct ColorI;

#define QUENOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace EngineAPI
{
/// The engine-initialised flag: false at start. The program sets it once its
/// start-up is complete; until then guarded thunks refuse.
bool isEngineInitialized();
void setEngineInitialized(bool initialized);

/// False (after the error line naming calledName) while the flag is false.
bool checkInitialized(const char* calledName);

/// Replaces the content of the string result store; its UTF-16 copy, valid
/// until the next text result.
const char16_t* storeStringResult(const String& text);

/// A text argument from the host: null and the empty text give the empty String;
/// a text that is not well-formed UTF-16 (a lone surrogate) is refused with an
/// error line and also gives the empty String.
String stringFromUtf16(const char16_t* text);

/// Keeps a script result text alive until the next text result of a script wrapper.
const char* storeScriptResult(const String& text);

/// The object's id text ("0" for null) and the object a script text names.
const char* objectIdText(const SimObject* object);
SimObject* lookupScriptObject(const char* text);
bool isObjectRegistered(const SimObject* object);

/// Boolean text as scripts write it: "true" or a non-zero number.
bool textToBool(const char* text);

// ---------------------------------------------------------------------------
// Type records of the C++ types that cross the interface

template <class T>
struct TypeOf
{
    static const EngineTypeInfo* get()
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, bool>)
            return &EngineTypes::boolType();
        else if constexpr (std::is_same_v<U, std::int8_t>)
            return &EngineTypes::byteType();
        else if constexpr (std::is_same_v<U, std::uint8_t>)
            return &EngineTypes::ubyteType();
        else if constexpr (std::is_same_v<U, std::int32_t>)
            return &EngineTypes::intType();
        else if constexpr (std::is_same_v<U, std::uint32_t>)
            return &EngineTypes::uintType();
        else if constexpr (std::is_same_v<U, float>)
            return &EngineTypes::floatType();
        else if constexpr (std::is_same_v<U, double>)
            return &EngineTypes::doubleType();
        else if constexpr (std::is_same_v<U, String> || std::is_same_v<U, const char*>)
            return &EngineTypes::stringType();
        else if constexpr (std::is_same_v<U, EngineTypeKind>)
            return &EngineTypes::typeKindType();
        else if constexpr (std::is_same_v<U, Quenor::UUID>)
            return &EngineTypes::uuidType();
        else if constexpr (std::is_same_v<U, TransformF>)
            return &EngineTypes::transformFType();
        else if constexpr (std::is_same_v<U, Point3F>)
            return &EngineTypes::point3FType();
        else if constexpr (std::is_same_v<U, Box3F>)
            return &EngineTypes::box3FType();
        else if constexpr (std::is_same_v<U, ColorI>)
            return &EngineTypes::colorIType();
        // An enumeration names its record through engineEnumType, found by
        // argument-dependent lookup beside the enumeration.
        else if constexpr (std::is_enum_v<U> && requires { engineEnumType(U{}); })
            return &engineEnumType(U{});
        else if constexpr (std::is_pointer_v<U>)
        {
            using P = std::remove_cv_t<std::remove_pointer_t<U>>;
            if constexpr (requires { P::staticGetType(); })
                return P::staticGetType();
            else
                return &EngineTypes::ptrType();
        }
        else if constexpr (requires { U::staticGetType(); })
            return U::staticGetType();
        else
            return nullptr;
    }
};
template <>
struct TypeOf<void>
{
    static const EngineTypeInfo* get() { return nullptr; }
};

/// The function type record of one signature (the object first for methods).
template <class R, class... A>
const EngineTypeInfo* functionTypeOf()
{
    static const EngineTypeInfo* const sArguments[sizeof...(A) + 1] = {TypeOf<A>::get()..., nullptr};
    static const EngineArgumentTypeTable sTable{TypeOf<R>::get(), sizeof...(A), sArguments};
    static Lasting<EngineFunctionTypeInfo<R(A...)>> sType("function", nullptr, &sTable);
    return &*sType;
}

/// The scope that holds a class's exports: its type record.
template <class C>
EngineExportScope* scopeOf()
{
    return const_cast<EngineTypeInfo*>(C::staticGetType());
}

// ---------------------------------------------------------------------------
// Host side: argument records and results

template <class T>
struct ArgMarshal
{
    using Wire = T;
    static T in(Wire value) { return value; }
};
template <>
struct ArgMarshal<String>
{
    using Wire = const char16_t*;
    static String in(Wire value) { return stringFromUtf16(value); }
};
/// An 8-bit text argument arrives as UTF-16 like every other text; the
/// implementation reads the UTF-8 copy, which lives until its call returns
/// (a temporary of the call's full expression).
struct Utf8Argument
{
    String text;
    operator const char*() const { return text.c_str(); }
};
template <>
struct ArgMarshal<const char*>
{
    using Wire = const char16_t*;
    static Utf8Argument in(Wire value) { return Utf8Argument{stringFromUtf16(value)}; }
};
template <class T>
requires(std::is_class_v<T> && !std::is_same_v<T, String>) struct ArgMarshal<T>
{
    using Wire = const T*;
    static T in(Wire value) { return value ? *value : T{}; }
};

template <class R>
struct ResultMarshal
{
    using Wire = R;
    static R out(R value) { return value; }
    static R none() { return R{}; }
};
template <>
struct ResultMarshal<void>
{
    using Wire = void;
};
template <>
struct ResultMarshal<String>
{
    using Wire = const char16_t*;
    static Wire out(const String& value) { return storeStringResult(value); }
    static Wire none() { return storeStringResult(String()); }
};
template <>
struct ResultMarshal<const char*>
{
    using Wire = const char16_t*;
    static Wire out(const char* value) { return storeStringResult(String(value ? value : "")); }
    static Wire none() { return storeStringResult(String()); }
};
/// The scalar a struct result is made of, as the host declares its members.
/// The calling convention returns a small struct of floats in vector
/// registers and one of integers in general registers, so the wire must be
/// made of the same scalars as the struct: plain bytes serve integer members
/// and structs that return through memory (over 16 bytes); every small
/// struct of floats is listed here.
template <class R>
using StructResultScalar = std::conditional_t<(std::is_same_v<R, Point2F> || std::is_same_v<R, Point3F> ||
                                               std::is_same_v<R, Point4F> || std::is_same_v<R, RectF> ||
                                               std::is_same_v<R, AngAxisF> || std::is_same_v<R, ColorF>),
                                              float, unsigned char>;

/// A struct result leaves by value as an array of its scalars of the same
/// size and alignment: a type C accepts, in the registers or memory that a
/// host declaring the struct itself reads.
template <class R>
requires(std::is_class_v<R> && !std::is_same_v<R, String>) struct ResultMarshal<R>
{
    using Scalar = StructResultScalar<R>;
    static_assert(sizeof(R) % sizeof(Scalar) == 0, "a struct result is a whole number of its scalars");
    struct Wire
    {
        alignas(alignof(R)) Scalar values[sizeof(R) / sizeof(Scalar)];
    };
    // Completes Wire wherever the result type is named (a C declaration needs it).
    static_assert(sizeof(Wire) == sizeof(R));
    static Wire out(const R& value)
    {
        Wire wire;
        std::memcpy(static_cast<void*>(wire.values), static_cast<const void*>(&value), sizeof(R));
        return wire;
    }
    static Wire none() { return out(R{}); }
};

template <class... A>
using RecordOf = PackedRecord<typename ArgMarshal<std::remove_cvref_t<A>>::Wire...>;

/// Records larger than 8 bytes travel by reference.
template <class Record>
using RecordParam = std::conditional_t<(sizeof(Record) > 8), const Record*, Record>;

template <class Record>
const Record& recordRef(const Record& record)
{
    return record;
}
template <class Record>
const Record& recordRef(const Record* record)
{
    return *record;
}

template <class R, class F>
typename ResultMarshal<R>::Wire callAndMarshal(F&& call)
{
    if constexpr (std::is_void_v<R>)
        call();
    else
        return ResultMarshal<R>::out(call());
}

template <class R>
typename ResultMarshal<R>::Wire refuse()
{
    if constexpr (!std::is_void_v<R>)
        return ResultMarshal<R>::none();
}

template <auto Impl>
struct MethodThunk;

/// The host's door to a method implementation R impl(C* object, A... args).
template <class R, class C, class... A, R (*Impl)(C*, A...)>
struct MethodThunk<Impl>
{
    using Result = typename ResultMarshal<R>::Wire;
    using Record = RecordOf<A...>;
    using Param = RecordParam<Record>;

    static Result call(const char* calledName, C* object, Param record)
    {
        if (!checkInitialized(calledName))
            return refuse<R>();
        const Record& r = recordRef(record);
        return invoke(object, r, std::index_sequence_for<A...>{});
    }
    static Result call(const char* calledName, C* object)
    {
        static_assert(sizeof...(A) == 0, "a method with arguments takes its record");
        if (!checkInitialized(calledName))
            return refuse<R>();
        return callAndMarshal<R>([&] { return Impl(object); });
    }
    static const EngineTypeInfo* functionType() { return functionTypeOf<R, C*, A...>(); }

private:
    template <std::size_t... I>
    static Result invoke(C* object, const Record& r, std::index_sequence<I...>)
    {
        return callAndMarshal<R>(
            [&] { return Impl(object, ArgMarshal<std::remove_cvref_t<A>>::in(packedGet<I>(r))...); });
    }
};

template <auto Impl>
struct FunctionThunk;

/// The host's door to a function implementation R impl(A... args).
template <class R, class... A, R (*Impl)(A...)>
struct FunctionThunk<Impl>
{
    using Result = typename ResultMarshal<R>::Wire;
    using Record = RecordOf<A...>;
    using Param = RecordParam<Record>;
    static constexpr std::size_t ArgumentCount = sizeof...(A);

    static Result call(const char* calledName, Param record)
    {
        if (!checkInitialized(calledName))
            return refuse<R>();
        const Record& r = recordRef(record);
        return invoke(r, std::index_sequence_for<A...>{});
    }
    static Result call(const char* calledName)
    {
        static_assert(sizeof...(A) == 0, "a function with arguments takes its record");
        if (!checkInitialized(calledName))
            return refuse<R>();
        return callAndMarshal<R>([&] { return Impl(); });
    }
    static const EngineTypeInfo* functionType() { return functionTypeOf<R, A...>(); }

private:
    template <std::size_t... I>
    static Result invoke(const Record& r, std::index_sequence<I...>)
    {
        return callAndMarshal<R>(
            [&] { return Impl(ArgMarshal<std::remove_cvref_t<A>>::in(packedGet<I>(r))...); });
    }
};

// ---------------------------------------------------------------------------
// Script side: texts to values and back

/// True, with the number, for a text of one to nine decimal digits after an
/// optional minus sign and nothing else: strtod, strtol and strtoul all read
/// such a text exactly ("-0" as negative zero).
inline bool readPlainInteger(const char* text, double& number)
{
    const bool negative = *text == '-';
    const char* digit = text + (negative ? 1 : 0);
    std::uint32_t magnitude = 0;
    std::uint32_t count = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit, ++count)
    {
        if (count == 9)
            return false;
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(*digit - '0');
    }
    if (count == 0 || *digit != 0)
        return false;
    number = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

/// A value struct with a console type text form (mathTypes.h).
template <class U>
concept HasScriptText = std::is_class_v<U> && requires(U& value, const char* text) {
    { fromScriptText(value, text) } -> std::same_as<bool>;
    { toScriptText(static_cast<const U&>(value)) } -> std::same_as<const char*>;
};

template <class T>
struct ScriptArg
{
    using U = std::remove_cvref_t<T>;
    /// What fromText gives for the text of a number that reads back exactly
    /// (a whole number for every type but bool and the floating ones): the
    /// conversions of strtod, strtol and strtoul, negative texts included.
    static U fromNumber(double number)
    {
        if constexpr (std::is_same_v<U, bool>)
            return number != 0.0;
        else if constexpr (std::is_floating_point_v<U>)
            return static_cast<U>(number);
        else if constexpr (std::is_enum_v<U> || std::is_signed_v<U>)
            return static_cast<U>(static_cast<long>(number));
        else
            return static_cast<U>(static_cast<unsigned long>(static_cast<long>(number)));
    }
    static U fromText(const char* text)
    {
        if (!text)
            text = "";
        if constexpr (std::is_same_v<U, bool>)
            return textToBool(text);
        else if constexpr (std::is_same_v<U, String>)
            return String(text);
        else if constexpr (std::is_same_v<U, const char*>)
            return text;
        else if constexpr (std::is_floating_point_v<U>)
            return static_cast<U>(std::strtod(text, nullptr));
        else if constexpr (std::is_enum_v<U> || std::is_signed_v<U>)
            return static_cast<U>(std::strtol(text, nullptr, 10));
        else if constexpr (std::is_unsigned_v<U>)
            return static_cast<U>(std::strtoul(text, nullptr, 10));
        else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<SimObject, std::remove_pointer_t<U>>)
            return dynamic_cast<U>(lookupScriptObject(text));
        else if constexpr (HasScriptText<U>)
        {
            // A value struct reads its console type's text form.
            U value{};
            (void)fromScriptText(value, text);
            return value;
        }
        else
            static_assert(!sizeof(U), "no script conversion for this argument type");
    }
    /// The argument a script value gives: fromText of the value's text,
    /// read without the C library where that text reads back as a number
    /// exactly: any int cell; a float cell holding a whole number of fewer
    /// than seven digits, which "%g" prints in full; a text of one to nine
    /// decimal digits after an optional minus sign.
    static U fromValue(ScriptValueRef value)
    {
        if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>)
        {
            ScriptValue* cell = value.getValue();
            if (!cell)
                return fromText("");
            double number = 0.0;
            if (cell->getKind() == ScriptValue::KindInt)
                return fromNumber(static_cast<double>(static_cast<std::int32_t>(cell->getInt())));
            if (cell->getKind() == ScriptValue::KindFloat)
            {
                number = static_cast<double>(cell->getFloat());
                // Any float that is not zero prints digits that are not all
                // zeros, so it reads as true even where its text rounds.
                if (std::is_same_v<U, bool> ||
                    (number > -1e6 && number < 1e6 && number == std::trunc(number)))
                    return fromNumber(number);
            }
            const char* text = cell->getText();
            if (readPlainInteger(text, number))
                return fromNumber(number);
            return fromText(text);
        }
        else
            return fromText(value.getText());
    }
    /// From a default-argument slot (texts are stored as 8-bit pointers).
    template <class Slot>
    static U fromSlot(Slot value)
    {
        if constexpr (std::is_same_v<U, String>)
            return String(value ? value : "");
        else if constexpr (std::is_same_v<Slot, const U*>)
            return value ? *value : U{}; // a value struct's default is kept behind a pointer
        else
            return static_cast<U>(value);
    }
};

/// The script result kind of a native result type.
template <class R>
struct ScriptResult
{
    using U = std::remove_cvref_t<R>;
    static constexpr bool isText =
        std::is_same_v<U, String> || std::is_same_v<U, const char*> || HasScriptText<U> ||
        (std::is_pointer_v<U> && std::is_base_of_v<SimObject, std::remove_cv_t<std::remove_pointer_t<U>>>);
    using Type = std::conditional_t<
        std::is_void_v<U>, void,
        std::conditional_t<std::is_same_v<U, bool>, bool,
                           std::conditional_t<std::is_floating_point_v<U>, float,
                                              std::conditional_t<isText, const char*, std::int32_t>>>>;

    template <class V>
    static Type convert(const V& value)
    {
        if constexpr (std::is_same_v<U, String>)
            return storeScriptResult(value);
        else if constexpr (std::is_same_v<U, const char*>)
            return storeScriptResult(String(value ? value : ""));
        else if constexpr (HasScriptText<U>)
            return storeScriptResult(String(toScriptText(value)));
        else if constexpr (isText)
            return value ? objectIdText(value) : "";
        else
            return static_cast<Type>(value);
    }
    static Type none()
    {
        if constexpr (isText)
            return "";
        else if constexpr (!std::is_void_v<U>)
            return Type{};
    }
};

/// Argument counts of the script wrapper: fixed arguments plus the name (and
/// the object), up to every argument.
constexpr std::int32_t scriptMinArgs(std::int32_t leading, std::int32_t arguments, std::int32_t defaults)
{
    return leading + arguments - defaults;
}
constexpr std::int32_t scriptMaxArgs(std::int32_t leading, std::int32_t arguments)
{
    return leading + arguments;
}

template <auto Impl, const auto* Defaults>
struct ScriptMethod;

/// The script method of R impl(C* object, A... args); missing trailing
/// arguments come from the default-argument block.
template <class R, class C, class... A, R (*Impl)(C*, A...), const auto* Defaults>
struct ScriptMethod<Impl, Defaults>
{
    using Result = typename ScriptResult<R>::Type;

    static Result call(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
    {
        C* self = dynamic_cast<C*>(object);
        if (!self)
            return ScriptResult<R>::none();
        return invoke(self, argc, argv, std::index_sequence_for<A...>{});
    }
    static constexpr std::int32_t minArgs(std::int32_t defaults)
    {
        return scriptMinArgs(2, sizeof...(A), defaults);
    }
    static constexpr std::int32_t maxArgs() { return scriptMaxArgs(2, sizeof...(A)); }

private:
    template <std::size_t I>
    static auto arg(std::int32_t argc, ScriptValueRef* argv)
    {
        using T = std::tuple_element_t<I, std::tuple<A...>>;
        if (static_cast<std::int32_t>(I) + 2 < argc)
            return ScriptArg<T>::fromValue(argv[I + 2]);
        // The object takes slot 0 of a method's block.
        return ScriptArg<T>::fromSlot(Defaults->template slot<I + 1>());
    }
    template <std::size_t... I>
    static Result invoke(C* self, std::int32_t argc, ScriptValueRef* argv, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
            Impl(self, arg<I>(argc, argv)...);
        else
            return ScriptResult<R>::convert(Impl(self, arg<I>(argc, argv)...));
    }
};

template <auto Impl, const auto* Defaults>
struct ScriptFunction;

template <class R, class... A, R (*Impl)(A...), const auto* Defaults>
struct ScriptFunction<Impl, Defaults>
{
    using Result = typename ScriptResult<R>::Type;

    static Result call(SimObject*, std::int32_t argc, ScriptValueRef* argv)
    {
        return invoke(argc, argv, std::index_sequence_for<A...>{});
    }
    static constexpr std::int32_t minArgs(std::int32_t defaults)
    {
        return scriptMinArgs(1, sizeof...(A), defaults);
    }
    static constexpr std::int32_t maxArgs() { return scriptMaxArgs(1, sizeof...(A)); }

private:
    template <std::size_t I>
    static auto arg(std::int32_t argc, ScriptValueRef* argv)
    {
        using T = std::tuple_element_t<I, std::tuple<A...>>;
        if (static_cast<std::int32_t>(I) + 1 < argc)
            return ScriptArg<T>::fromValue(argv[I + 1]);
        return ScriptArg<T>::fromSlot(Defaults->template slot<I>());
    }
    template <std::size_t... I>
    static Result invoke(std::int32_t argc, ScriptValueRef* argv, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
            Impl(arg<I>(argc, argv)...);
        else
            return ScriptResult<R>::convert(Impl(arg<I>(argc, argv)...));
    }
};

/// The default-argument block type of an implementation (the object first for methods).
template <auto Impl>
struct DefaultsOf;
template <class R, class... A, R (*Impl)(A...)>
struct DefaultsOf<Impl>
{
    using Type = DefaultArgumentBlock<A...>;
};

// ---------------------------------------------------------------------------
// Exports of native script bodies
//
// A script function or method declared with ConsoleFunction / ConsoleMethod
// (or any ConsoleConstructor record) has one native body that takes script
// values. Its exported form takes the typed arguments of the declared C
// signature, turns each into the script value the interpreter would pass,
// runs the same body and turns its result into the declared result type.

/// What a native body gave back, whichever of the five kinds it is.
struct ScriptBodyResult
{
    enum Kind
    {
        None,
        Text,
        Int,
        Float,
        Bool,
    };
    Kind kind = None;
    String text; ///< copied out of the body's return buffer
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;

    /// The result as scripts would read it.
    const char* asText() const;
    std::int32_t asInt() const;
    float asFloat() const;
    bool asBool() const;
};

/// Runs the record's body with argv (argv[0] the name, argv[1] the object of
/// a method) inside its own string-stack and value-stack frame.
ScriptBodyResult runScriptBody(const ConsoleConstructor& record, SimObject* object, std::int32_t argc,
                               ScriptValueRef* argv);

/// The script value of one exported argument.
void setScriptArgument(ScriptValue& cell, const char16_t* text);
void setScriptArgument(ScriptValue& cell, bool value);
void setScriptArgument(ScriptValue& cell, std::int32_t value);
void setScriptArgument(ScriptValue& cell, std::uint32_t value);
void setScriptArgument(ScriptValue& cell, float value);
void setScriptArgument(ScriptValue& cell, double value);
void setScriptArgument(ScriptValue& cell, const SimObject* value);

/// The exported wire form of argument type T: texts as UTF-16.
template <class T>
struct BodyArgWire
{
    using U = std::remove_cvref_t<T>;
    using Type =
        std::conditional_t<std::is_same_v<U, String> || std::is_same_v<U, const char*>, const char16_t*, U>;
};

/// The body's result as the declared result type.
template <class R>
R convertBodyResult(const ScriptBodyResult& result)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, bool>)
        return result.asBool();
    else if constexpr (std::is_same_v<U, String> || std::is_same_v<U, const char*>)
        return String(result.asText());
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<U>(result.asFloat());
    else if constexpr (std::is_enum_v<U> || std::is_integral_v<U>)
        return static_cast<U>(result.asInt());
    else if constexpr (std::is_same_v<U, Quenor::UUID>)
    {
        Quenor::UUID uuid;
        (void)Quenor::UUID::fromString(result.asText(), uuid);
        return uuid;
    }
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<SimObject, std::remove_pointer_t<U>>)
        return dynamic_cast<U>(lookupScriptObject(result.asText()));
    else
        static_assert(!sizeof(U), "no conversion of a script result to this type");
}

/// The default-argument block of an export, with the texts its text slots
/// point to; owner keeps both alive.
struct ScriptBodyDefaults
{
    std::shared_ptr<const void> owner;
    const EngineFunctionDefaultArguments* block = nullptr;
};

/// The items of a header's default text, "( \"\", true )" giving the empty
/// text and true; quoted items lose their quotes and escapes.
std::vector<String> splitDefaultTexts(const char* text);

/// One default value read from its text as the slot's type.
template <class T>
T defaultSlotValue(const String& text)
{
    if constexpr (std::is_same_v<T, const char*>)
        return text.c_str();
    else if constexpr (std::is_same_v<T, bool>)
        return textToBool(text.c_str());
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(std::strtod(text.c_str(), nullptr));
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
    {
        // A default written as a bool word stands for its number.
        if (strcasecmp(text.c_str(), "true") == 0)
            return static_cast<T>(1);
        return static_cast<T>(std::strtol(text.c_str(), nullptr, 0));
    }
    else
        return T{};
}

/// The block of a function whose arguments (the object first for methods)
/// are Args, its last values read from the header's default text.
template <class... Args>
ScriptBodyDefaults makeScriptBodyDefaults(const ConsoleFunctionHeader* header)
{
    struct Holder
    {
        std::vector<String> texts;
        DefaultArgumentBlock<Args...> block;
    };
    auto holder = std::make_shared<Holder>();
    holder->texts = splitDefaultTexts(header ? header->mDefaultArgs : nullptr);
    constexpr std::size_t Total = sizeof...(Args);
    const std::size_t count = std::min<std::size_t>(holder->texts.size(), Total);
    holder->block.mNumDefaultArgs = static_cast<std::int32_t>(count);
    const std::size_t first = Total - count;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        using Slots = std::tuple<typename DefaultSlot<Args>::Type...>;
        ((I >= first ? packedSet<I>(holder->block.mSlots, defaultSlotValue<std::tuple_element_t<I, Slots>>(
                                                              holder->texts[I - first]))
                     : void()),
         ...);
    }
    (std::index_sequence_for<Args...>{});
    return {holder, holder->block.get()};
}

template <class Signature>
struct ScriptBodyExport;

/// The exported form of a script body whose C signature is R(A...); methods
/// take their object first, functions a null object.
template <class R, class... A>
struct ScriptBodyExport<R(A...)>
{
    using Host = std::conditional_t<std::is_same_v<std::remove_cvref_t<R>, const char*>, String, R>;
    using Result = typename ResultMarshal<Host>::Wire;
    using Record = PackedRecord<typename BodyArgWire<A>::Type...>;
    using Param = RecordParam<Record>;
    static constexpr std::int32_t ArgumentCount = sizeof...(A);

    static Result call(const ConsoleConstructor* body, const char* calledName, SimObject* object,
                       bool isMethod, Param record)
    {
        if (!checkInitialized(calledName))
            return refuse<Host>();
        return run(body, object, isMethod, &recordRef(record), std::index_sequence_for<A...>{});
    }
    static Result call(const ConsoleConstructor* body, const char* calledName, SimObject* object,
                       bool isMethod)
    {
        static_assert(sizeof...(A) == 0, "an export with arguments takes its record");
        if (!checkInitialized(calledName))
            return refuse<Host>();
        return run(body, object, isMethod, nullptr, std::index_sequence<>{});
    }
    template <class C = void>
    static ScriptBodyDefaults defaults(const ConsoleFunctionHeader* header)
    {
        if constexpr (std::is_void_v<C>)
            return makeScriptBodyDefaults<A...>(header);
        else
            return makeScriptBodyDefaults<C*, A...>(header);
    }
    template <class C = void>
    static const EngineTypeInfo* functionType()
    {
        if constexpr (std::is_void_v<C>)
            return functionTypeOf<Host, A...>();
        else
            return functionTypeOf<Host, C*, A...>();
    }

private:
    template <std::size_t... I>
    static Result run(const ConsoleConstructor* body, SimObject* object, bool isMethod, const Record* record,
                      std::index_sequence<I...>)
    {
        // A body registered under this name is missing only when the
        // declaration that binds to it by name is wrong.
        if (!body)
            return refuse<Host>();
        constexpr std::int32_t MaxCells = sizeof...(A) + 2;
        ScriptValue cells[MaxCells];
        ScriptValueRef argv[MaxCells];
        std::int32_t argc = 0;
        cells[argc].setText(body->mFuncName);
        argv[argc] = &cells[argc];
        ++argc;
        if (isMethod)
        {
            setScriptArgument(cells[argc], object);
            argv[argc] = &cells[argc];
            ++argc;
        }
        if constexpr (sizeof...(A) > 0)
            ((setScriptArgument(cells[argc + I], packedGet<I>(*record)), argv[argc + I] = &cells[argc + I]),
             ...);
        argc += static_cast<std::int32_t>(sizeof...(A));
        const ScriptBodyResult result = runScriptBody(*body, object, argc, argv);
        if constexpr (std::is_void_v<Host>)
            return;
        else
            return ResultMarshal<Host>::out(convertBodyResult<Host>(result));
    }
};

/// The export type named by a ConsoleExportHeader pointer.
template <class HeaderPointer>
using ExportOf = ScriptBodyExport<typename std::remove_cvref_t<std::remove_pointer_t<HeaderPointer>>::Type>;

/// The function record of an exported script body, with the prototype text
/// made from the header ("bool isClass( const char* identifier )"; methods
/// start with "virtual ").
class ScriptBodyExportRecord
{
public:
    ScriptBodyExportRecord(const char* name, EngineExportScope* scope, const char* docString,
                           const ConsoleFunctionHeader* header, bool isMethod, const char* bindingName,
                           const EngineTypeInfo* functionType, ScriptBodyDefaults defaults, void* address);
    ScriptBodyExportRecord(const ScriptBodyExportRecord&) = delete;
    ScriptBodyExportRecord& operator=(const ScriptBodyExportRecord&) = delete;

    const EngineFunctionInfo& info() const { return mInfo; }

private:
    String mPrototype;
    ScriptBodyDefaults mDefaults;
    EngineFunctionInfo mInfo;
};

/// The record of a script body declared in another file, found by class
/// (null for functions) and name; null when there is none.
const ConsoleConstructor* findScriptBody(const char* className, const char* name);

// ---------------------------------------------------------------------------
// Callbacks

/// How a callback argument reaches a native slot.
template <class T>
struct NativeArg
{
    using U = std::remove_cvref_t<T>;
    using Type = std::conditional_t<std::is_same_v<U, String>, const char*,
                                    std::conditional_t<std::is_class_v<U>, const U*, U>>;
};

/// A callback argument as script text.
String callbackArgText(bool value);
String callbackArgText(std::int32_t value);
String callbackArgText(std::uint32_t value);
String callbackArgText(float value);
String callbackArgText(double value);
String callbackArgText(const char* value);
String callbackArgText(const String& value);
String callbackArgText(const SimObject* value);

/// Runs the script side of a callback: the method on a registered object (on
/// the main thread; other threads post and wait), the global function when
/// object is null. The result text, empty when nothing ran.
String raiseScriptCallback(InternedString name, SimObject* object, std::int32_t argc, const String* args);

/// One callback of class C with result R and arguments A: its slot type and
/// the raise that prefers the native slot over the script.
template <class C, class R, class... A>
class CallbackRaiser
{
public:
    using Slot = R (*)(C*, typename NativeArg<A>::Type...);

    /// The name is interned here, at start-up on the main thread: the
    /// string table takes no entries from other threads.
    CallbackRaiser(const char* name, Slot* slot) : mSlot(slot), mInterned(StringTable::get().insert(name)) {}

    /// Any thread may raise: the slot is read atomically.
    R raise(C* object, A... args)
    {
        if (Slot native = std::atomic_ref<Slot>(*mSlot).load(std::memory_order_acquire))
            return native(object, toNative(args)...);
        // Most objects define few of their class's callbacks: one that no
        // method answers costs the lookup, not its argument texts.
        if constexpr (std::is_base_of_v<SimObject, C>)
            if (Con::findsNoMethod(object, mInterned))
            {
                if constexpr (!std::is_void_v<R>)
                    return ScriptArg<R>::fromText("");
                else
                    return;
            }
        const String texts[sizeof...(A) + 1] = {callbackArgText(args)..., String()};
        const String result = raiseScriptCallback(mInterned, object, sizeof...(A), texts);
        if constexpr (!std::is_void_v<R>)
            return ScriptArg<R>::fromText(result.c_str());
    }

private:
    template <class T>
    static typename NativeArg<T>::Type toNative(const T& value)
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, String>)
            return value.c_str();
        else if constexpr (std::is_class_v<U>)
            return &value; // the by-value parameter is the copy made for the call
        else
            return value;
    }

    Slot* mSlot;
    InternedString mInterned;
};

/// create: one strong count; simulation objects are registered (a refused
/// registration still hands the object out, unregistered).
template <class T>
T* createObject()
{
    T* object = new T();
    object->addRef();
    if constexpr (requires(T & t) { t.addToSim(); })
        (void)object->addToSim();
    return object;
}
} // namespace EngineAPI

// ---------------------------------------------------------------------------
// Definition macros. Each places one export (and its record) in a source file;
// the prototype and documentation texts are the record's.

/// Method export with an argument record; the trailing arguments are the
/// default values of the last arguments.
#define ENGINE_EXPORT_METHOD(cls, method, impl, prototype, doc, ...)                                         \
    QUENOR_EXPORT EngineAPI::MethodThunk<&impl>::Result fn##cls##_##method(                                  \
        cls* object, EngineAPI::MethodThunk<&impl>::Param record)                                            \
    {                                                                                                        \
        return EngineAPI::MethodThunk<&impl>::call(#cls "::" #method, object, record);                       \
    }                                                                                                        \
    ENGINE_METHOD_RECORD(cls, method, impl, prototype, doc __VA_OPT__(, ) __VA_ARGS__)

/// Method export of a method without arguments after the object.
#define ENGINE_EXPORT_METHOD0(cls, method, impl, prototype, doc)                                             \
    QUENOR_EXPORT EngineAPI::MethodThunk<&impl>::Result fn##cls##_##method(cls* object)                      \
    {                                                                                                        \
        return EngineAPI::MethodThunk<&impl>::call(#cls "::" #method, object);                               \
    }                                                                                                        \
    ENGINE_METHOD_RECORD(cls, method, impl, prototype, doc)

#define ENGINE_METHOD_RECORD(cls, method, impl, prototype, doc, ...)                                         \
    static const EngineAPI::DefaultsOf<&impl>::Type engineDefaults_##cls##_##method{__VA_ARGS__};            \
    static EngineAPI::Lasting<EngineFunctionInfo> engineFunction_##cls##_##method(                           \
        #method, EngineAPI::scopeOf<cls>(), doc, prototype, "fn" #cls "_" #method,                           \
        EngineAPI::MethodThunk<&impl>::functionType(), engineDefaults_##cls##_##method.get(),                \
        reinterpret_cast<void*>(&fn##cls##_##method), 0)

/// A method export that is also the script method of the same name.
#define ENGINE_SCRIPT_METHOD(cls, method, impl, prototype, doc, ...)                                         \
    ENGINE_EXPORT_METHOD(cls, method, impl, prototype, doc __VA_OPT__(, ) __VA_ARGS__);                      \
    ENGINE_METHOD_SCRIPT_RECORD(cls, method, impl, doc)

#define ENGINE_SCRIPT_METHOD0(cls, method, impl, prototype, doc)                                             \
    ENGINE_EXPORT_METHOD0(cls, method, impl, prototype, doc);                                                \
    ENGINE_METHOD_SCRIPT_RECORD(cls, method, impl, doc)

#define ENGINE_METHOD_SCRIPT_RECORD(cls, method, impl, doc)                                                  \
    using engineScript_##cls##_##method = EngineAPI::ScriptMethod<&impl, &engineDefaults_##cls##_##method>;  \
    static ConsoleConstructor engineScriptRecord_##cls##_##method(                                           \
        #cls, #method, &engineScript_##cls##_##method::call, doc,                                            \
        engineScript_##cls##_##method::minArgs(engineDefaults_##cls##_##method.mNumDefaultArgs),             \
        engineScript_##cls##_##method::maxArgs())

// Script methods whose console record carries a header (result type,
// argument list, defaults) made from the prototype text. A method without
// arguments then has the counts 0 and 0, which the console does not check.
namespace EngineAPI
{
class PrototypeHeader
{
public:
    /// prototype as "virtual bool isClickingLink()"; defaults as "false, 2"
    /// (the header reads "( false, 2 )"), a text in its own parentheses such
    /// as "(0)" (read as written), or "" for none.
    PrototypeHeader(const char* prototype, const char* defaults);
    PrototypeHeader(const PrototypeHeader&) = delete;
    PrototypeHeader& operator=(const PrototypeHeader&) = delete;
    const ConsoleFunctionHeader* get() const { return &mHeader; }

private:
    String mReturnType;
    String mArguments;
    String mDefaults;
    ConsoleFunctionHeader mHeader;
};

constexpr std::int32_t headedMinArgs(std::int32_t minArgs, std::int32_t maxArgs, std::int32_t leading)
{
    return maxArgs == leading ? 0 : minArgs;
}
constexpr std::int32_t headedMaxArgs(std::int32_t maxArgs, std::int32_t leading)
{
    return maxArgs == leading ? 0 : maxArgs;
}
} // namespace EngineAPI

/// ENGINE_SCRIPT_METHOD with a headed console record; the header's default
/// text is that of the trailing default values, "( false )" for false.
#define ENGINE_SCRIPT_METHOD_HEADED(cls, method, impl, prototype, doc, ...)                                  \
    ENGINE_EXPORT_METHOD(cls, method, impl, prototype, doc __VA_OPT__(, ) __VA_ARGS__);                      \
    ENGINE_METHOD_HEADED_RECORD(cls, method, impl, prototype, doc, #__VA_ARGS__)

#define ENGINE_SCRIPT_METHOD0_HEADED(cls, method, impl, prototype, doc)                                      \
    ENGINE_EXPORT_METHOD0(cls, method, impl, prototype, doc);                                                \
    ENGINE_METHOD_HEADED_RECORD(cls, method, impl, prototype, doc, "")

/// ENGINE_SCRIPT_METHOD_HEADED whose header shows the default text given
/// (for example "2000, 0xFFFFFFFF" or "(0)") rather than the C++ values.
#define ENGINE_SCRIPT_METHOD_HEADED_TEXT(cls, method, impl, prototype, doc, defaultText, ...)                \
    ENGINE_EXPORT_METHOD(cls, method, impl, prototype, doc __VA_OPT__(, ) __VA_ARGS__);                      \
    ENGINE_METHOD_HEADED_RECORD(cls, method, impl, prototype, doc, defaultText)

#define ENGINE_METHOD_HEADED_RECORD(cls, method, impl, prototype, doc, defaultText)                          \
    static const EngineAPI::Lasting<EngineAPI::PrototypeHeader> engineHeader_##cls##_##method(prototype,     \
                                                                                              defaultText);  \
    using engineScript_##cls##_##method = EngineAPI::ScriptMethod<&impl, &engineDefaults_##cls##_##method>;  \
    static ConsoleConstructor engineScriptRecord_##cls##_##method(                                           \
        #cls, #method, &engineScript_##cls##_##method::call, doc,                                            \
        EngineAPI::headedMinArgs(                                                                            \
            engineScript_##cls##_##method::minArgs(engineDefaults_##cls##_##method.mNumDefaultArgs),         \
            engineScript_##cls##_##method::maxArgs(), 2),                                                    \
        EngineAPI::headedMaxArgs(engineScript_##cls##_##method::maxArgs(), 2), false,                        \
        engineHeader_##cls##_##method->get())

/// Function export of the root scope ("fn<name>") that is also the script
/// function of that name; ENGINE_SCRIPT_FUNCTION0 for a function without
/// arguments, whose export takes no record.
#define ENGINE_SCRIPT_FUNCTION(name, impl, prototype, doc, ...)                                              \
    static_assert(EngineAPI::FunctionThunk<&impl>::ArgumentCount > 0,                                        \
                  "a function without arguments is exported by ENGINE_SCRIPT_FUNCTION0");                    \
    QUENOR_EXPORT EngineAPI::FunctionThunk<&impl>::Result fn##name(                                          \
        EngineAPI::FunctionThunk<&impl>::Param record)                                                       \
    {                                                                                                        \
        return EngineAPI::FunctionThunk<&impl>::call(#name, record);                                         \
    }                                                                                                        \
    ENGINE_ROOT_FUNCTION_RECORDS(name, impl, prototype, doc __VA_OPT__(, ) __VA_ARGS__)

#define ENGINE_SCRIPT_FUNCTION0(name, impl, prototype, doc)                                                  \
    QUENOR_EXPORT EngineAPI::FunctionThunk<&impl>::Result fn##name()                                         \
    {                                                                                                        \
        return EngineAPI::FunctionThunk<&impl>::call(#name);                                                 \
    }                                                                                                        \
    ENGINE_ROOT_FUNCTION_RECORDS(name, impl, prototype, doc)

#define ENGINE_ROOT_FUNCTION_RECORDS(name, impl, prototype, doc, ...)                                        \
    static const EngineAPI::DefaultsOf<&impl>::Type engineDefaults_##name{__VA_ARGS__};                      \
    static EngineAPI::Lasting<EngineFunctionInfo> engineFunction_##name(                                     \
        #name, &EngineExportScope::root(), doc, prototype, "fn" #name,                                       \
        EngineAPI::FunctionThunk<&impl>::functionType(), engineDefaults_##name.get(),                        \
        reinterpret_cast<void*>(&fn##name), 0);                                                              \
    using engineScript_##name = EngineAPI::ScriptFunction<&impl, &engineDefaults_##name>;                    \
    static ConsoleConstructor engineScriptRecord_##name(                                                     \
        nullptr, #name, &engineScript_##name::call, doc,                                                     \
        engineScript_##name::minArgs(engineDefaults_##name.mNumDefaultArgs), engineScript_##name::maxArgs())

/// Function export of a named scope ("fn<Scope>_<name>") that is also the
/// script function "<Scope>::<name>"; scopeRecord is the scope's export
/// record. ENGINE_SCRIPT_STATIC_FUNCTION0 for a function without arguments.
#define ENGINE_SCRIPT_STATIC_FUNCTION(scope, name, scopeRecord, impl, prototype, doc, ...)                   \
    static_assert(EngineAPI::FunctionThunk<&impl>::ArgumentCount > 0,                                        \
                  "a function without arguments is exported by ENGINE_SCRIPT_STATIC_FUNCTION0");             \
    QUENOR_EXPORT EngineAPI::FunctionThunk<&impl>::Result fn##scope##_##name(                                \
        EngineAPI::FunctionThunk<&impl>::Param record)                                                       \
    {                                                                                                        \
        return EngineAPI::FunctionThunk<&impl>::call(#scope "::" #name, record);                             \
    }                                                                                                        \
    ENGINE_STATIC_FUNCTION_RECORDS(scope, name, scopeRecord, impl, prototype, doc __VA_OPT__(, ) __VA_ARGS__)

#define ENGINE_SCRIPT_STATIC_FUNCTION0(scope, name, scopeRecord, impl, prototype, doc)                       \
    QUENOR_EXPORT EngineAPI::FunctionThunk<&impl>::Result fn##scope##_##name()                               \
    {                                                                                                        \
        return EngineAPI::FunctionThunk<&impl>::call(#scope "::" #name);                                     \
    }                                                                                                        \
    ENGINE_STATIC_FUNCTION_RECORDS(scope, name, scopeRecord, impl, prototype, doc)

#define ENGINE_STATIC_FUNCTION_RECORDS(scope, name, scopeRecord, impl, prototype, doc, ...)                  \
    static const EngineAPI::DefaultsOf<&impl>::Type engineDefaults_##scope##_##name{__VA_ARGS__};            \
    static EngineAPI::Lasting<EngineFunctionInfo> engineFunction_##scope##_##name(                           \
        #name, &(scopeRecord), doc, prototype, "fn" #scope "_" #name,                                        \
        EngineAPI::FunctionThunk<&impl>::functionType(), engineDefaults_##scope##_##name.get(),              \
        reinterpret_cast<void*>(&fn##scope##_##name), 0);                                                    \
    using engineScript_##scope##_##name =                                                                    \
        EngineAPI::ScriptFunction<&impl, &engineDefaults_##scope##_##name>;                                  \
    static ConsoleConstructor engineScriptRecord_##scope##_##name(                                           \
        #scope, #name, &engineScript_##scope##_##name::call, doc,                                            \
        engineScript_##scope##_##name::minArgs(engineDefaults_##scope##_##name.mNumDefaultArgs),             \
        engineScript_##scope##_##name::maxArgs())

/// fn<Class>_staticGetType.
#define ENGINE_EXPORT_STATIC_GET_TYPE(cls)                                                                   \
    QUENOR_EXPORT const EngineTypeInfo* fn##cls##_staticGetType()                                            \
    {                                                                                                        \
        return cls::staticGetType();                                                                         \
    }                                                                                                        \
    static EngineAPI::Lasting<EngineFunctionInfo> engineFunction_##cls##_staticGetType(                      \
        "staticGetType", EngineAPI::scopeOf<cls>(),                                                          \
        "Get the type info object for the " #cls " class.\n\n@return The type info object for " #cls,        \
        "const EngineTypeInfo* staticGetType()", "fn" #cls "_staticGetType",                                 \
        EngineAPI::functionTypeOf<const EngineTypeInfo*>(), nullptr,                                         \
        reinterpret_cast<void*>(&fn##cls##_staticGetType), 0)

/// fn<Class>_create.
#define ENGINE_EXPORT_CREATE(cls)                                                                            \
    QUENOR_EXPORT cls* fn##cls##_create()                                                                    \
    {                                                                                                        \
        return EngineAPI::createObject<cls>();                                                               \
    }                                                                                                        \
    static EngineAPI::Lasting<EngineFunctionInfo> engineFunction_##cls##_create(                             \
        "create", EngineAPI::scopeOf<cls>(),                                                                 \
        "Create a new " #cls " instance.\n@return A new " #cls " instance with a reference count of 1.",     \
        #cls "* create()", "fn" #cls "_create", EngineAPI::functionTypeOf<cls*>(), nullptr,                  \
        reinterpret_cast<void*>(&fn##cls##_create), 0)

/// A callback of class cls: the slot cb<cls>_<name>, its setter, its record,
/// and the raiser object <cls>_<name>_callback. The variadic part lists the
/// callback's argument types after the object.
#define ENGINE_CALLBACK(cls, name, result, prototype, doc, ...)                                              \
    using cls##_##name##_callbackType = EngineAPI::CallbackRaiser<cls, result __VA_OPT__(, ) __VA_ARGS__>;   \
    extern "C"                                                                                               \
    {                                                                                                        \
        __attribute__((visibility("default"))) cls##_##name##_callbackType::Slot cb##cls##_##name = nullptr; \
    }                                                                                                        \
    QUENOR_EXPORT void set_cb##cls##_##name(cls##_##name##_callbackType::Slot function)                      \
    {                                                                                                        \
        std::atomic_ref<cls##_##name##_callbackType::Slot>(cb##cls##_##name)                                 \
            .store(function, std::memory_order_release);                                                     \
    }                                                                                                        \
    static EngineAPI::Lasting<EngineFunctionInfo> engineCallback_##cls##_##name(                             \
        #name, EngineAPI::scopeOf<cls>(), doc, prototype, "cb" #cls "_" #name,                               \
        EngineAPI::functionTypeOf<result, cls * __VA_OPT__(, ) __VA_ARGS__>(), nullptr,                      \
        reinterpret_cast<void*>(&cb##cls##_##name), EngineFunctionInfo::CallbackFlag);                       \
    static cls##_##name##_callbackType cls##_##name##_callback(#name, &cb##cls##_##name)
