// The console type registry: every script-visible value type (numbers,
// colours, names, object references, enumerations) registers one
// ConsoleBaseType that turns its native value into text and back.
//
// Contract: types are constructed during static initialisation and get ids in
// that order (not stable across builds; never persist them). The table is built
// once by initialize; getType answers null for -1 and ids beyond it. Texts that
// getData returns live in the stored value or in the shared conversion scratch
// buffer, which the next conversion overwrites. Main thread only.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"

struct EnumTable;
class EngineTypeInfo;

class ConsoleBaseType
{
public:
    virtual ~ConsoleBaseType() = default;
    ConsoleBaseType(const ConsoleBaseType&) = delete;
    ConsoleBaseType& operator=(const ConsoleBaseType&) = delete;

    /// Parses argc texts into the native value at dest; wrong counts print a line and keep the value.
    virtual void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable* table,
                         std::uint32_t flags) = 0;
    /// The text of the native value at src.
    virtual const char* getData(const void* src, const EnumTable* table, std::uint32_t flags) = 0;
    /// Short name of the native type ("int", "float").
    virtual const char* typeClassName() = 0;
    /// One native value of getTypeSize bytes, initialised as the type requires; null without memory.
    virtual void* newNativeValue() = 0;
    virtual void deleteNativeValue(void* value) = 0;
    virtual bool isDatablockType() { return false; }
    /// The text to store, expanded where the type needs it (file names).
    virtual const char* prepData(const char* data, char* buffer, std::uint32_t bufferSize) { return data; }
    virtual InternedString typePrefix() { return StringTable::get().getEmptyName(); }

    std::int32_t getTypeID() const { return mTypeID; }
    std::int32_t getTypeSize() const { return mTypeSize; }
    InternedString getTypeName() const { return mTypeName; }
    const char* getInspectorControlClass() const { return mInspectorControlClass; }
    void setInspectorControlClass(const char* name) { mInspectorControlClass = name; }
    ConsoleBaseType* getNextType() const { return mNextType; }
    const EngineTypeInfo* getEngineTypeInfo() const { return mEngineTypeInfo; }

    /// Builds the id-indexed table from the list of constructed types.
    static void initialize();
    /// The type of that id; null for -1, other negative ids and ids beyond the table.
    static ConsoleBaseType* getType(std::int32_t typeID);
    /// The first listed type of exactly that name (case matters); null when none.
    static ConsoleBaseType* getTypeByName(const char* name);
    static ConsoleBaseType* getListHead();
    /// Types constructed so far.
    static std::int32_t getTypeCount();

protected:
    /// Takes the next id, stores it into *idVariable and links the type into the list.
    ConsoleBaseType(std::int32_t size, std::int32_t* idVariable, const char* typeName,
                    const EngineTypeInfo* engineType = nullptr);

private:
    std::int32_t mTypeID;
    std::int32_t mTypeSize;
    InternedString mTypeName;
    const char* mInspectorControlClass = nullptr;
    ConsoleBaseType* mNextType;
    const EngineTypeInfo* mEngineTypeInfo;
};

/// The console type of an enumeration: a 4-byte value named by a table of labels.
class EnumConsoleBaseType : public ConsoleBaseType
{
public:
    /// Stores the value of the first label equal to the text without case, 0 when none.
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable* table,
                 std::uint32_t flags) override;
    /// The label of the first entry with the stored value; the empty text when none.
    const char* getData(const void* src, const EnumTable* table, std::uint32_t flags) override;
    const char* typeClassName() override { return mClassName; }
    void* newNativeValue() override;
    void deleteNativeValue(void* value) override;

    EnumConsoleBaseType(std::int32_t* idVariable, const char* typeName, const char* className,
                        const EngineTypeInfo* engineType);

private:
    const EnumTable* tableFor(const EnumTable* table) const;
    const char* mClassName;
};

/// The console type of a bit set: a 4-byte value written as "0x%08x".
class BitfieldConsoleBaseType : public ConsoleBaseType
{
public:
    /// Reads decimal, "0x" hexadecimal or leading-zero octal.
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable* table,
                 std::uint32_t flags) override;
    const char* getData(const void* src, const EnumTable* table, std::uint32_t flags) override;
    const char* typeClassName() override { return mClassName; }
    void* newNativeValue() override;
    void deleteNativeValue(void* value) override;

    BitfieldConsoleBaseType(std::int32_t* idVariable, const char* typeName, const char* className,
                            const EngineTypeInfo* engineType);

private:
    const char* mClassName;
};
