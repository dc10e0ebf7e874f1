// Test access to the engine interface as a host sees it: exported functions
// found by their symbol names, and the UTF-16 texts they return.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "console/engine/engineAPI.h"
#include "core/strings/unicode.h"

/// Marks a function whose calls through a pointer use another type than the
/// callee's on purpose (a base class, or a host's own declaration of the same
/// layout); clang's check of function types skips it.
#if defined(__clang__)
#define QUENOR_CALLS_THROUGH_OTHER_TYPE __attribute__((no_sanitize("function")))
#else
#define QUENOR_CALLS_THROUGH_OTHER_TYPE
#endif

namespace test
{
/// The exported function of that symbol name in this process, or null. F must
/// be the export's own type when the result is called: a call through another
/// function type is undefined (and a sanitizer error), however alike the two
/// look to the processor. MethodExport and FunctionExport call with that type.
template <class F>
F exportedFunction(const char* symbolName)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    void* symbol = library ? dlsym(library, symbolName) : nullptr;
    if (library)
        dlclose(library);
    return reinterpret_cast<F>(symbol);
}

namespace detail
{
template <class R>
inline constexpr bool exportReturnsStructBytes = std::is_class_v<R>;

/// A struct result crosses as an array of its scalars (the engine's own wire type).
template <class R>
using ExportResult =
    std::conditional_t<exportReturnsStructBytes<R>, typename EngineAPI::ResultMarshal<R>::Wire, R>;

template <class R, class Call>
R returnFromExport(Call&& call)
{
    if constexpr (exportReturnsStructBytes<R>)
    {
        const auto wire = call();
        R value;
        std::memcpy(static_cast<void*>(&value), wire.values, sizeof(R));
        return value;
    }
    else
        return call();
}

/// The export's argument record, passed as the export takes it: by value up
/// to 8 bytes, by address past that.
template <class... W>
class ExportRecord
{
public:
    using Record = EngineAPI::PackedRecord<W...>;
    using Param = EngineAPI::RecordParam<Record>;

    explicit ExportRecord(W... args)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (EngineAPI::packedSet<I>(mRecord, args), ...);
        }
        (std::index_sequence_for<W...>{});
    }
    Param param() const
    {
        if constexpr (std::is_pointer_v<Param>)
            return &mRecord;
        else
            return mRecord;
    }

private:
    Record mRecord{};
};
} // namespace detail

namespace detail
{
/// The arguments an export takes before its record (the object, for a method).
template <class... L>
struct Leading
{
};

template <class R, class Lead, class... W>
class ExportCall;

/// An export found by its symbol name and called with its own type: the
/// leading arguments as they are, then the rest packed into the export's record.
template <class R, class... L, class... W>
class ExportCall<R, Leading<L...>, W...>
{
    using Result = ExportResult<R>;
    using Pointer = std::conditional_t<sizeof...(W) == 0, Result (*)(L...),
                                       Result (*)(L..., typename ExportRecord<W...>::Param)>;

public:
    explicit ExportCall(const char* symbolName) : mFunction(exportedFunction<Pointer>(symbolName)) {}
    explicit operator bool() const { return mFunction != nullptr; }
    bool operator==(std::nullptr_t) const { return mFunction == nullptr; }

    R operator()(L... leading, W... args) const
    {
        return returnFromExport<R>(
            [&]
            {
                if constexpr (sizeof...(W) == 0)
                    return mFunction(leading...);
                else
                    return mFunction(leading..., ExportRecord<W...>(args...).param());
            });
    }

private:
    Pointer mFunction;
};
} // namespace detail

template <class Signature>
class MethodExport;

/// A method export found by its symbol name and called with its own type.
/// The signature is the host's view: R(C*, W...) with the object's class C and
/// the arguments as they cross (texts as const char16_t*, structs by address);
/// the call packs them into the export's record. A struct result R is
/// returned as itself, a text result as const char16_t*.
template <class R, class C, class... W>
class MethodExport<R(C*, W...)> : public detail::ExportCall<R, detail::Leading<C*>, W...>
{
public:
    using detail::ExportCall<R, detail::Leading<C*>, W...>::ExportCall;
};

template <class Signature>
class FunctionExport;

/// A function export of signature R(W...) in the host's view, as MethodExport.
template <class R, class... W>
class FunctionExport<R(W...)> : public detail::ExportCall<R, detail::Leading<>, W...>
{
public:
    using detail::ExportCall<R, detail::Leading<>, W...>::ExportCall;
};

/// A UTF-16 text as UTF-8; null gives the empty text.
inline std::string fromUtf16(const char16_t* text)
{
    char* converted = utf16ToNewUtf8(text);
    std::string result = converted ? converted : "";
    delete[] converted;
    return result;
}
} // namespace test
