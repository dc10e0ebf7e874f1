// Run-time descriptions of the types that cross the engine interface:
// primitives, enumerations, bit fields, value structs, classes and function
// signatures. Each type has one static record, linked at start-up into the
// global list of types and into its scope's export list.
//
// Contract: records live in static storage for the whole process and are
// read-only after static initialisation. constructValue answers false for
// types that cannot be constructed (abstract classes, function types).
#pragma once

#include <cstdint>

#include "console/engine/engineExports.h"

class EngineTypeInfo;

enum EngineTypeKind : std::int32_t
{
    EngineTypeKindPrimitive = 0,
    EngineTypeKindEnum = 1,
    EngineTypeKindBitfield = 2,
    EngineTypeKindFunction = 3,
    EngineTypeKindStruct = 4,
    EngineTypeKindClass = 5,
};

enum EngineTypeFlags : std::uint32_t
{
    EngineTypeAbstract = 1u << 0,
    EngineTypeInstantiable = 1u << 1,
    EngineTypeDisposable = 1u << 2,
    EngineTypeSingleton = 1u << 3,
    EngineTypeVariadic = 1u << 4,
    /// A value struct with constructors: default-argument blocks hold a
    /// pointer to its default, not the value.
    EngineTypeDefaultByPointer = 1u << 5,
};

/// Values and labels of an enumeration (for a bit field, each value one bit).
struct EnumTable
{
    struct Value
    {
        std::int32_t mInt;
        const char* mName;
        const char* mDocString;

        std::int32_t getInt() const { return mInt; }
        const char* getName() const { return mName; }
        const char* getDocString() const { return mDocString; }
    };

    std::uint32_t mNumValues;
    const Value* mValues;

    std::uint32_t getNumValues() const { return mNumValues; }
    const Value& operator[](std::uint32_t index) const { return mValues[index]; }
};

/// The fields of a value struct.
struct EngineFieldTable
{
    struct Field
    {
        const char* mName;
        const char* mDocString;
        std::uint32_t mNumElements;
        const EngineTypeInfo* mType;
        std::uint32_t mOffset;
    };

    std::uint32_t mNumFields;
    const Field* mFields;

    std::uint32_t getNumFields() const { return mNumFields; }
    const Field& operator[](std::uint32_t index) const { return mFields[index]; }
};

/// The properties of a class.
struct EnginePropertyTable
{
    enum Flags : std::uint32_t
    {
        Transient = 1u << 0,
        Constant = 1u << 1,
        Hidden = 1u << 2,
        GroupBegin = 1u << 3,
        GroupEnd = 1u << 4,
    };

    struct Property
    {
        const char* mName;
        const char* mDocString;
        std::int32_t mNumElements;
        std::uint32_t mFlags;

        bool isTransient() const { return mFlags & Transient; }
        bool isConstant() const { return mFlags & Constant; }
        bool hideInInspectors() const { return mFlags & Hidden; }
        bool isGroupBegin() const { return mFlags & GroupBegin; }
        bool isGroupEnd() const { return mFlags & GroupEnd; }
    };

    std::uint32_t mNumProperties;
    const Property* mProperties;

    std::uint32_t getNumProperties() const { return mNumProperties; }
    const Property& operator[](std::uint32_t index) const { return mProperties[index]; }
};

/// The return and argument types of a function signature; a null return type is void.
struct EngineArgumentTypeTable
{
    const EngineTypeInfo* mReturnType;
    std::uint32_t mNumArguments;
    const EngineTypeInfo* const* mArgumentTypes;

    const EngineTypeInfo* getReturnType() const { return mReturnType; }
    std::uint32_t getNumArguments() const { return mNumArguments; }
    const EngineTypeInfo* operator[](std::uint32_t index) const
    {
        return index < mNumArguments ? mArgumentTypes[index] : nullptr;
    }
};

/// The members a type record carries beyond its export data.
struct EngineTypeDesc
{
    EngineTypeKind kind = EngineTypeKindPrimitive;
    std::uint32_t instanceSize = 0;
    std::uint32_t flags = 0;
    const EnumTable* enumTable = nullptr;
    const EngineFieldTable* fieldTable = nullptr;
    const EnginePropertyTable* propertyTable = nullptr;
    const EngineArgumentTypeTable* argumentTypeTable = nullptr;
    const EngineTypeInfo* superType = nullptr;
};

class EngineTypeInfo : public EngineExportScope
{
public:
    EngineTypeInfo(const char* name, EngineExportScope* scope, const char* docString,
                   const EngineTypeDesc& desc);

    EngineTypeKind getTypeKind() const { return mTypeKind; }
    const EngineTypeInfo* getSuperType() const { return mSuperType; }
    std::uint32_t getInstanceSize() const { return mInstanceSize; }
    /// Bytes a value takes when passed through the engine interface (structs and
    /// objects pass by pointer); -1 for an unknown kind.
    std::int32_t getValueSize() const;

    bool isAbstract() const { return mTypeFlags & EngineTypeAbstract; }
    bool isInstantiable() const { return mTypeFlags & EngineTypeInstantiable; }
    bool isDisposable() const { return mTypeFlags & EngineTypeDisposable; }
    bool isSingleton() const { return mTypeFlags & EngineTypeSingleton; }
    bool isVariadic() const { return mTypeFlags & EngineTypeVariadic; }
    bool isDefaultByPointer() const { return mTypeFlags & EngineTypeDefaultByPointer; }

    const EnumTable* getEnumTable() const { return mEnumTable; }
    const EngineFieldTable* getFieldTable() const { return mFieldTable; }
    const EnginePropertyTable* getPropertyTable() const { return mPropertyTable; }
    const EngineArgumentTypeTable* getArgumentTypeTable() const { return mArgumentTypeTable; }

    /// Stores the type's default value into storage; false when it cannot.
    virtual bool constructValue(void* storage) const { return false; }
    virtual void destroyValue(void* storage) const {}

    /// The head of the list of all types (newest first).
    static const EngineTypeInfo* getFirstType();
    const EngineTypeInfo* getNextType() const { return mNext; }

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

private:
    EngineTypeKind mTypeKind;
    std::uint32_t mInstanceSize;
    std::uint32_t mTypeFlags;
    const EnumTable* mEnumTable;
    const EngineFieldTable* mFieldTable;
    const EnginePropertyTable* mPropertyTable;
    const EngineArgumentTypeTable* mArgumentTypeTable;
    const EngineTypeInfo* mSuperType;
    const EngineTypeInfo* mNext;
};

// ---------------------------------------------------------------------------
// Record families

/// A primitive, enumeration or bit field: its default value is zero.
template <class T>
class EngineSimpleTypeInfo : public EngineTypeInfo
{
public:
    EngineSimpleTypeInfo(const char* name, EngineExportScope* scope, const char* docString,
                         EngineTypeKind kind = EngineTypeKindPrimitive, const EnumTable* enumTable = nullptr)
        : EngineTypeInfo(name, scope, docString, makeDesc(kind, enumTable))
    {
    }

    bool constructValue(void* storage) const override
    {
        *static_cast<T*>(storage) = T{};
        return true;
    }

private:
    static EngineTypeDesc makeDesc(EngineTypeKind kind, const EnumTable* enumTable)
    {
        EngineTypeDesc desc;
        desc.kind = kind;
        desc.instanceSize = sizeof(T);
        desc.flags = EngineTypeInstantiable;
        desc.enumTable = enumTable;
        return desc;
    }
};

/// A value struct with its field table.
template <class T>
class EngineStructTypeInfo : public EngineTypeInfo
{
public:
    EngineStructTypeInfo(const char* name, EngineExportScope* scope, const char* docString,
                         const EngineFieldTable* fields)
        : EngineTypeInfo(name, scope, docString, makeDesc(fields))
    {
    }

    bool constructValue(void* storage) const override
    {
        *static_cast<T*>(storage) = T{};
        return true;
    }
    void destroyValue(void* storage) const override
    {
        if constexpr (requires(T & value) { value.clear(); })
            static_cast<T*>(storage)->clear();
    }

private:
    static EngineTypeDesc makeDesc(const EngineFieldTable* fields)
    {
        EngineTypeDesc desc;
        desc.kind = EngineTypeKindStruct;
        desc.instanceSize = sizeof(T);
        desc.flags = EngineTypeInstantiable;
        if constexpr (EngineAPI::kDefaultBehindPointer<T>)
            desc.flags |= EngineTypeDefaultByPointer;
        desc.fieldTable = fields;
        return desc;
    }
};

namespace _Private
{
/// Marks a class that can be made through the engine interface.
template <class T>
struct _ConcreteClassBase
{
};
/// Marks a class that cannot be made through the engine interface.
template <class T>
struct _AbstractClassBase
{
};
} // namespace _Private

template <class T, class Base>
class EngineClassTypeInfo;

/// A class that the engine interface may construct in given storage.
template <class T>
class EngineClassTypeInfo<T, _Private::_ConcreteClassBase<T>> : public EngineTypeInfo
{
public:
    EngineClassTypeInfo(const char* name, EngineExportScope* scope, const char* docString,
                        const EngineTypeInfo* superType, std::uint32_t flags = EngineTypeInstantiable,
                        const EnginePropertyTable* properties = nullptr)
        : EngineTypeInfo(name, scope, docString, makeDesc(superType, flags, properties))
    {
    }

    bool constructValue(void* storage) const override
    {
        if constexpr (std::is_default_constructible_v<T>)
        {
            if (!isInstantiable())
                return false;
            if (storage)
                new (storage) T();
            return true;
        }
        else
            return false;
    }
    void destroyValue(void* storage) const override
    {
        if constexpr (std::is_default_constructible_v<T>)
        {
            if (isInstantiable() && storage)
                static_cast<T*>(storage)->~T();
        }
    }

private:
    static EngineTypeDesc makeDesc(const EngineTypeInfo* superType, std::uint32_t flags,
                                   const EnginePropertyTable* properties)
    {
        EngineTypeDesc desc;
        desc.kind = EngineTypeKindClass;
        desc.instanceSize = sizeof(T);
        desc.flags = flags;
        desc.propertyTable = properties;
        desc.superType = superType;
        return desc;
    }
};

/// A class that exists only as the base of others.
template <class T>
class EngineClassTypeInfo<T, _Private::_AbstractClassBase<T>> : public EngineTypeInfo
{
public:
    EngineClassTypeInfo(const char* name, EngineExportScope* scope, const char* docString,
                        const EngineTypeInfo* superType)
        : EngineTypeInfo(name, scope, docString, makeDesc(superType))
    {
    }

private:
    static EngineTypeDesc makeDesc(const EngineTypeInfo* superType)
    {
        EngineTypeDesc desc;
        desc.kind = EngineTypeKindClass;
        desc.instanceSize = sizeof(T);
        desc.flags = EngineTypeAbstract;
        desc.superType = superType;
        return desc;
    }
};

/// A function signature.
template <class F>
class EngineFunctionTypeInfo : public EngineTypeInfo
{
public:
    EngineFunctionTypeInfo(const char* name, EngineExportScope* scope,
                           const EngineArgumentTypeTable* arguments, bool variadic = false)
        : EngineTypeInfo(name, scope, nullptr, makeDesc(arguments, variadic))
    {
    }

private:
    static EngineTypeDesc makeDesc(const EngineArgumentTypeTable* arguments, bool variadic)
    {
        EngineTypeDesc desc;
        desc.kind = EngineTypeKindFunction;
        desc.instanceSize = sizeof(F*);
        desc.flags = EngineTypeAbstract | (variadic ? EngineTypeVariadic : 0u);
        desc.argumentTypeTable = arguments;
        return desc;
    }
};

// ---------------------------------------------------------------------------
// The type records of the engine's own types

namespace EngineTypes
{
const EngineTypeInfo& boolType();
const EngineTypeInfo& byteType();
const EngineTypeInfo& ubyteType();
const EngineTypeInfo& intType();
const EngineTypeInfo& uintType();
const EngineTypeInfo& floatType();
const EngineTypeInfo& doubleType();
const EngineTypeInfo& stringType();
const EngineTypeInfo& ptrType();
const EngineTypeInfo& typeKindType();
const EngineTypeInfo& colorFType();
const EngineTypeInfo& colorIType();
const EngineTypeInfo& uuidType();
const EngineTypeInfo& floatVectorType();
const EngineTypeInfo& intVectorType();
const EngineTypeInfo& boolVectorType();
} // namespace EngineTypes
