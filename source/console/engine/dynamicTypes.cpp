// The console type registry and the enumeration and bit-set types.
#include "console/engine/dynamicTypes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "console/compiler/scriptLexer.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/stringStack.h"

namespace
{
// Constant-initialised, so types constructed from any unit's static
// initialisation find the list ready.
ConsoleBaseType* gTypeListHead = nullptr;
std::int32_t gTypeCount = 0;
ConsoleBaseType** gTypeTable = nullptr;
std::int32_t gTypeTableSize = 0;

// The scanner asks for every identifier it reads, nearly always one that
// names no type: a walk of the list per word cost more than the scan itself.
// Built again whenever a type was constructed since; a name held twice keeps
// the type a walk from the head finds first.
struct TypeNameIndex
{
    std::unordered_map<std::string_view, ConsoleBaseType*> byName;
    std::int32_t builtForCount = -1;
};

TypeNameIndex& typeNameIndex()
{
    static TypeNameIndex index;
    return index;
}
} // namespace

ConsoleBaseType::ConsoleBaseType(std::int32_t size, std::int32_t* idVariable, const char* typeName,
                                 const EngineTypeInfo* engineType)
    : mTypeID(gTypeCount++), mTypeSize(size), mTypeName(StringTable::get().insert(typeName)),
      mNextType(gTypeListHead), mEngineTypeInfo(engineType)
{
    if (idVariable)
        *idVariable = mTypeID;
    gTypeListHead = this;
}

void ConsoleBaseType::initialize()
{
    delete[] gTypeTable;
    gTypeTableSize = gTypeCount + 1;
    gTypeTable = new ConsoleBaseType*[static_cast<std::size_t>(gTypeTableSize)]();
    for (ConsoleBaseType* walk = gTypeListHead; walk; walk = walk->mNextType)
        gTypeTable[walk->mTypeID] = walk;
    // Scripts may name types (for typed variables); the scanner asks the registry.
    setScanTypeResolver(
        [](const char* name) -> std::int32_t
        {
            ConsoleBaseType* type = getTypeByName(name);
            return type ? type->getTypeID() : -1;
        });
}

ConsoleBaseType* ConsoleBaseType::getType(std::int32_t typeID)
{
    if (typeID < 0 || typeID >= gTypeTableSize)
        return nullptr;
    return gTypeTable[typeID];
}

ConsoleBaseType* ConsoleBaseType::getTypeByName(const char* name)
{
    if (!name)
        return nullptr;
    TypeNameIndex& index = typeNameIndex();
    if (index.builtForCount != gTypeCount)
    {
        index.byName.clear();
        for (ConsoleBaseType* walk = gTypeListHead; walk; walk = walk->mNextType)
            if (walk->mTypeName.c_str())
                index.byName.emplace(std::string_view(walk->mTypeName.c_str()), walk);
        index.builtForCount = gTypeCount;
    }
    const auto found = index.byName.find(std::string_view(name));
    return found == index.byName.end() ? nullptr : found->second;
}

ConsoleBaseType* ConsoleBaseType::getListHead()
{
    return gTypeListHead;
}

std::int32_t ConsoleBaseType::getTypeCount()
{
    return gTypeCount;
}

// ===========================================================================
// Enumerations

EnumConsoleBaseType::EnumConsoleBaseType(std::int32_t* idVariable, const char* typeName,
                                         const char* className, const EngineTypeInfo* engineType)
    : ConsoleBaseType(sizeof(std::int32_t), idVariable, typeName, engineType), mClassName(className)
{
}

const EnumTable* EnumConsoleBaseType::tableFor(const EnumTable* table) const
{
    if (table)
        return table;
    return getEngineTypeInfo() ? getEngineTypeInfo()->getEnumTable() : nullptr;
}

void EnumConsoleBaseType::setData(void* dest, std::int32_t argc, const char** argv, const EnumTable* table,
                                  std::uint32_t)
{
    if (argc != 1)
        return;
    const char* text = argv[0] ? argv[0] : "";
    std::int32_t value = 0;
    if (const EnumTable* labels = tableFor(table))
    {
        for (std::uint32_t i = 0; i < labels->getNumValues(); ++i)
        {
            if (strcasecmp((*labels)[i].getName(), text) == 0)
            {
                value = (*labels)[i].getInt();
                break;
            }
        }
    }
    *static_cast<std::int32_t*>(dest) = value;
}

const char* EnumConsoleBaseType::getData(const void* src, const EnumTable* table, std::uint32_t)
{
    const std::int32_t value = *static_cast<const std::int32_t*>(src);
    if (const EnumTable* labels = tableFor(table))
    {
        for (std::uint32_t i = 0; i < labels->getNumValues(); ++i)
        {
            if ((*labels)[i].getInt() == value)
                return (*labels)[i].getName();
        }
    }
    return "";
}

void* EnumConsoleBaseType::newNativeValue()
{
    return new std::int32_t(0);
}

void EnumConsoleBaseType::deleteNativeValue(void* value)
{
    delete static_cast<std::int32_t*>(value);
}

// ===========================================================================
// Bit sets

BitfieldConsoleBaseType::BitfieldConsoleBaseType(std::int32_t* idVariable, const char* typeName,
                                                 const char* className, const EngineTypeInfo* engineType)
    : ConsoleBaseType(sizeof(std::int32_t), idVariable, typeName, engineType), mClassName(className)
{
}

void BitfieldConsoleBaseType::setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*,
                                      std::uint32_t)
{
    if (argc != 1)
        return;
    *static_cast<std::uint32_t*>(dest) =
        static_cast<std::uint32_t>(std::strtoul(argv[0] ? argv[0] : "", nullptr, 0));
}

const char* BitfieldConsoleBaseType::getData(const void* src, const EnumTable*, std::uint32_t)
{
    char* text = gScriptStringStack.reserveScratch(16);
    if (!text)
        return "";
    std::snprintf(text, 16, "0x%08x", *static_cast<const std::uint32_t*>(src));
    return text;
}

void* BitfieldConsoleBaseType::newNativeValue()
{
    return new std::uint32_t(0);
}

void BitfieldConsoleBaseType::deleteNativeValue(void* value)
{
    delete static_cast<std::uint32_t*>(value);
}
