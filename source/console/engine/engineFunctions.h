// Records of exported engine functions and callbacks, and the byte block of
// their default argument values.
//
// Contract: every record is a static object, linked during static
// initialisation at the head of its scope's export list and of the global
// function list (so both run newest first); records never change afterwards.
// The default-argument block is a packed byte layout that the script side and
// any reader of the records share: a 32-bit count N of defaulted (trailing)
// arguments, then one slot per argument of the function type (the object first
// for methods) without padding; only the last N slots carry values.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "console/engine/engineExports.h"
#include "core/util/str.h"

class EngineTypeInfo;

/// The head of a default-argument block; the slots follow it in memory.
struct EngineFunctionDefaultArguments
{
    std::int32_t mNumDefaultArgs;

    std::int32_t getNumDefaultArguments() const { return mNumDefaultArgs; }
    /// The first byte of the slots.
    const unsigned char* getSlots() const { return reinterpret_cast<const unsigned char*>(this) + 4; }
};

class EngineFunctionInfo : public EngineExport
{
public:
    enum Flags : std::uint32_t
    {
        /// The record describes a callback slot, not a callable function.
        CallbackFlag = 1u << 0,
    };

    /// Fields in the order the records are written; links the record into
    /// its scope and the global list.
    EngineFunctionInfo(const char* name, EngineExportScope* scope, const char* docString,
                       const char* prototypeString, const char* bindingName,
                       const EngineTypeInfo* functionType, const EngineFunctionDefaultArguments* defaultArgs,
                       void* address, std::uint32_t flags);

    std::uint32_t getFunctionFlags() const { return mFunctionFlags; }
    bool isCallback() const { return (mFunctionFlags & CallbackFlag) != 0; }
    const EngineTypeInfo* getFunctionType() const { return mFunctionType; }
    /// Null for callbacks.
    const EngineFunctionDefaultArguments* getDefaultArguments() const { return mDefaultArgumentValues; }
    const char* getBindingName() const { return mBindingName; }
    const char* getPrototypeString() const { return mPrototypeString; }
    /// The thunk, or for a callback the address of its slot.
    void* getAddress() const { return mAddress; }
    EngineFunctionInfo* getNextFunction() const { return mNextFunction; }

    /// The head of the list of every function record (newest first).
    static EngineFunctionInfo* getFirstFunction() { return smFirstFunction; }
    /// The record with that binding name, or null.
    static EngineFunctionInfo* findFunction(const char* bindingName);

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

private:
    std::uint32_t mFunctionFlags;
    const EngineTypeInfo* mFunctionType;
    const EngineFunctionDefaultArguments* mDefaultArgumentValues;
    const char* mBindingName;
    const char* mPrototypeString;
    void* mAddress;
    EngineFunctionInfo* mNextFunction;

    // Zero before any constructor runs, so records join in any order.
    static inline EngineFunctionInfo* smFirstFunction = nullptr;
};

// ---------------------------------------------------------------------------
// Packed layouts shared by argument records and default-argument blocks

namespace EngineAPI
{
/// Values laid one after the other without padding.
template <class... T>
struct __attribute__((packed)) PackedRecord
{
};
template <class H>
struct __attribute__((packed)) PackedRecord<H>
{
    H head;
};
template <class H, class N, class... T>
struct __attribute__((packed)) PackedRecord<H, N, T...>
{
    H head;
    PackedRecord<N, T...> tail;
};

/// Byte offset of element I of PackedRecord<T...>.
template <std::size_t I, class... T>
constexpr std::size_t packedOffset()
{
    constexpr std::size_t sizes[] = {sizeof(T)..., 0};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < I; ++i)
        offset += sizes[i];
    return offset;
}

/// Element I of a packed record, copied out (packed members have no aligned address).
template <std::size_t I, class... T>
auto packedGet(const PackedRecord<T...>& record)
{
    using E = std::tuple_element_t<I, std::tuple<T...>>;
    E value;
    std::memcpy(static_cast<void*>(&value),
                reinterpret_cast<const unsigned char*>(&record) + packedOffset<I, T...>(), sizeof(E));
    return value;
}

template <std::size_t I, class... T>
void packedSet(PackedRecord<T...>& record, const std::tuple_element_t<I, std::tuple<T...>>& value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + packedOffset<I, T...>(),
                static_cast<const void*>(&value), sizeof(value));
}

template <class T>
struct IsString : std::false_type
{
};
template <>
struct IsString<String> : std::true_type
{
};

/// The storage slot of one argument in a default-argument block: texts as
/// 8-bit text pointers, objects and value structs with constructors as
/// pointers, everything else by value.
template <class T>
struct DefaultSlot
{
    using Type = std::remove_cvref_t<T>;
};
template <class T>
requires IsString<std::remove_cvref_t<T>>::value struct DefaultSlot<T>
{
    using Type = const char*;
};
template <class T>
requires(!IsString<std::remove_cvref_t<T>>::value &&
         kDefaultBehindPointer<std::remove_cvref_t<T>>) struct DefaultSlot<T>
{
    using Type = const std::remove_cvref_t<T>*;
};

/// A default-argument block for a function whose arguments (the object first
/// for methods) are Args; the given values fill the last sizeof...(D) slots.
template <class... Args>
struct __attribute__((packed, aligned(4))) DefaultArgumentBlock
{
    std::int32_t mNumDefaultArgs = 0;
    PackedRecord<typename DefaultSlot<Args>::Type...> mSlots{};

    DefaultArgumentBlock() { std::memset(static_cast<void*>(&mSlots), 0, sizeof(mSlots)); }

    /// A value struct's default may be given as a named constant of static
    /// storage (Point3F::Zero): the slot keeps its address.
    template <class... D>
    explicit DefaultArgumentBlock(D&&... values) : DefaultArgumentBlock()
    {
        static_assert(sizeof...(D) <= sizeof...(Args), "more defaults than arguments");
        mNumDefaultArgs = static_cast<std::int32_t>(sizeof...(D));
        fill<sizeof...(Args) - sizeof...(D)>(std::index_sequence_for<D...>{}, std::forward<D>(values)...);
    }

    const EngineFunctionDefaultArguments* get() const
    {
        return static_cast<const EngineFunctionDefaultArguments*>(static_cast<const void*>(this));
    }

    /// Slot I's value.
    template <std::size_t I>
    auto slot() const
    {
        return packedGet<I>(mSlots);
    }

private:
    template <class Slot, class D>
    static Slot slotValue(D&& value)
    {
        using V = std::remove_cvref_t<D>;
        if constexpr (std::is_pointer_v<Slot> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<Slot>>, V>)
        {
            static_assert(std::is_lvalue_reference_v<D>, "a value struct default names a constant, not a temporary");
            return &value;
        }
        else
            return static_cast<Slot>(value);
    }
    template <std::size_t First, std::size_t... I, class... D>
    void fill(std::index_sequence<I...>, D&&... values)
    {
        (packedSet<First + I>(
             mSlots,
             slotValue<std::tuple_element_t<First + I, std::tuple<typename DefaultSlot<Args>::Type...>>>(
                 std::forward<D>(values))),
         ...);
    }
};
} // namespace EngineAPI
