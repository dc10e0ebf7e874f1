// Console types of file names: interned (TypeFilename, TypeShapeFilename) or
// kept as a String (TypeStringFilename, TypePrefabFilename, TypeImageFilename).
#include "console/engine/consoleTypesFilename.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consolePaths.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"

std::int32_t TypeFilename = -1;
std::int32_t TypeStringFilename = -1;
std::int32_t TypePrefabFilename = -1;
std::int32_t TypeImageFilename = -1;
std::int32_t TypeShapeFilename = -1;

namespace
{
/// How a stored name is read from the text: a '$' name is a variable the
/// reader resolves later, so it stays as written; anything else is expanded.
/// False when the name could not be expanded (the warning is printed).
bool resolveName(char (&buffer)[Con::PathBufferSize], const char* text, const char* warningTag)
{
    if (text[0] == '$')
    {
        const std::size_t length = std::min<std::size_t>(std::strlen(text), sizeof(buffer) - 1);
        std::memcpy(buffer, text, length);
        buffer[length] = '\0';
        return true;
    }
    if (Con::expandOldStyleScriptFilename(buffer, sizeof(buffer), text))
        return true;
    Con::warnLine("%s illegal filename detected: %s", warningTag, text);
    return false;
}

/// What the five types share: the class name, the prepared text and the
/// messages; storage is the subclass's.
class FilenameTypeBase : public ConsoleBaseType
{
public:
    FilenameTypeBase(std::int32_t size, std::int32_t* idVariable, const char* typeName,
                     const char* countMessage, const char* setTag, const char* prepTag)
        : ConsoleBaseType(size, idVariable, typeName), mCountMessage(countMessage), mSetTag(setTag),
          mPrepTag(prepTag)
    {
    }

    const char* typeClassName() override { return "filename"; }

    const char* prepData(const char* data, char* buffer, std::uint32_t bufferSize) override
    {
        if (!data || !buffer || bufferSize == 0)
            return data;
        if (Con::expandOldStyleScriptFilename(buffer, bufferSize, data))
            return buffer;
        Con::warnLine("%s illegal filename detected: %s", mPrepTag, data);
        return data;
    }

protected:
    /// The expanded name, or null (after the messages) when nothing is to be
    /// stored.
    const char* resolve(char (&buffer)[Con::PathBufferSize], std::int32_t argc, const char** argv) const
    {
        if (argc != 1 || !argv)
        {
            Con::printLine("%s", mCountMessage);
            return nullptr;
        }
        return resolveName(buffer, argv[0] ? argv[0] : "", mSetTag) ? buffer : nullptr;
    }

private:
    const char* mCountMessage;
    const char* mSetTag;
    const char* mPrepTag;
};

class InternedFilenameType : public FilenameTypeBase
{
public:
    InternedFilenameType(std::int32_t* idVariable, const char* typeName, const char* prepTag)
        : FilenameTypeBase(static_cast<std::int32_t>(sizeof(InternedString)), idVariable, typeName,
                           "(TypeFilename) Cannot set multiple args to a single filename.", "(TypeFilename)",
                           prepTag)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        char buffer[Con::PathBufferSize];
        if (const char* name = resolve(buffer, argc, argv))
            *static_cast<InternedString*>(dest) = StringTable::get().insert(name);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const char* text = static_cast<const InternedString*>(src)->c_str();
        return text ? text : "";
    }
    void* newNativeValue() override { return new InternedString(StringTable::get().getEmptyName()); }
    void deleteNativeValue(void* value) override { delete static_cast<InternedString*>(value); }
};

class StringFilenameType : public FilenameTypeBase
{
public:
    StringFilenameType(std::int32_t* idVariable, const char* typeName, const char* prepTag)
        : FilenameTypeBase(static_cast<std::int32_t>(sizeof(String)), idVariable, typeName,
                           "(TypeStringFilename) Cannot set multiple args to a single filename.",
                           "(TypeStringFilename)", prepTag)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        char buffer[Con::PathBufferSize];
        if (const char* name = resolve(buffer, argc, argv))
            *static_cast<String*>(dest) = name;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return static_cast<const String*>(src)->c_str();
    }
    void* newNativeValue() override { return new String; }
    void deleteNativeValue(void* value) override { delete static_cast<String*>(value); }
};

InternedFilenameType gTypeFilename(&TypeFilename, "TypeFilename", "(TypeFilename)");
StringFilenameType gTypeStringFilename(&TypeStringFilename, "TypeStringFilename", "(TypeFilename)");
StringFilenameType gTypePrefabFilename(&TypePrefabFilename, "TypePrefabFilename", "(TypePrefabFilename)");
StringFilenameType gTypeImageFilename(&TypeImageFilename, "TypeImageFilename", "(TypeImageFilename)");
InternedFilenameType gTypeShapeFilename(&TypeShapeFilename, "TypeShapeFilename", "(TypeShapeFilename)");
} // namespace

bool Con::isFilenameType(const ConsoleBaseType* type)
{
    return type && (type == &gTypeFilename || type == &gTypeStringFilename || type == &gTypePrefabFilename ||
                    type == &gTypeImageFilename || type == &gTypeShapeFilename);
}
