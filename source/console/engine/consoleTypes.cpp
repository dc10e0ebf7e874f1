// The standard console types.
#include "console/engine/consoleTypes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <type_traits>

#include "console/console.h"
#include "console/engine/engineTypeInfo.h"
#include "console/engine/stockColor.h"
#include "console/runtime/stringStack.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "core/util/uuid.h"
#include "math/mColor.h"
#include "math/mRect.h"

std::int32_t TypeString;
std::int32_t TypeCaseString;
std::int32_t TypeRealString;
std::int32_t TypeCommand;
std::int32_t TypeName;
std::int32_t TypeParticleParameterString;
std::int32_t TypeMaterialName;
std::int32_t TypeTerrainMaterialName;
std::int32_t TypeCubemapName;
std::int32_t TypeItemlistName;
std::int32_t TypeS8;
std::int32_t TypeS32;
std::int32_t TypeTerrainMaterialIndex;
std::int32_t TypeConstS32;
std::int32_t TypeF32;
std::int32_t TypeBool;
std::int32_t TypeFlag;
std::int32_t TypeCustomItemList;
std::int32_t TypeS32Vector;
std::int32_t TypeF32Vector;
std::int32_t TypeBoolVector;
std::int32_t TypeColorF;
std::int32_t TypeColorI;
std::int32_t TypeRectUV;
std::int32_t TypeUUID;

namespace
{
// ===========================================================================
// Reading numbers: leading blanks and a sign, then the leading digits;
// whatever follows is ignored and a text without a number reads 0. Values
// beyond 32 bits keep their low 32 bits, as scripts expect of integer wrap.

std::int32_t readInt(const char* text)
{
    return static_cast<std::int32_t>(std::strtoll(text ? text : "", nullptr, 10));
}

float readFloat(const char* text)
{
    return static_cast<float>(std::strtod(text ? text : "", nullptr));
}

bool readBool(const char* text)
{
    if (!text)
        return false;
    return strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0;
}

/// Reads up to count numbers separated by blanks into out, stopping at the
/// first text that is no number; returns how many were read.
template <class T>
int readNumbers(const char* text, T* out, int count)
{
    int read = 0;
    for (; read < count; ++read)
    {
        char* end = nullptr;
        T number;
        if constexpr (std::is_floating_point_v<T>)
            number = std::strtof(text, &end);
        else
            number = static_cast<T>(std::strtoll(text, &end, 10));
        if (end == text)
            break;
        out[read] = number;
        text = end;
    }
    return read;
}

/// The shared conversion scratch buffer with room for capacity bytes; "" when
/// it cannot grow.
char* scratch(std::uint32_t capacity)
{
    return gScriptStringStack.reserveScratch(capacity);
}

const char* formatScratch(std::uint32_t capacity, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
const char* formatScratch(std::uint32_t capacity, const char* format, ...)
{
    char* text = scratch(capacity);
    if (!text)
        return "";
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, capacity, format, args);
    va_end(args);
    return text;
}

// ===========================================================================
// Common base: one native value of T, made and freed with new and delete.

template <class T>
class ValueType : public ConsoleBaseType
{
public:
    ValueType(std::int32_t* idVariable, const char* typeName, const char* className,
              const EngineTypeInfo* engineType = nullptr)
        : ConsoleBaseType(sizeof(T), idVariable, typeName, engineType), mClassName(className)
    {
    }
    const char* typeClassName() override { return mClassName; }
    void* newNativeValue() override { return new T(initialValue()); }
    void deleteNativeValue(void* value) override { delete static_cast<T*>(value); }

protected:
    static T& value(void* data) { return *static_cast<T*>(data); }
    static const T& value(const void* data) { return *static_cast<const T*>(data); }
    virtual T initialValue() const { return T{}; }

    /// False (after printing message) unless exactly one text is given.
    static bool single(std::int32_t argc, const char* message)
    {
        if (argc == 1)
            return true;
        Con::printLine("%s", message);
        return false;
    }

private:
    const char* mClassName;
};

// ===========================================================================
// Texts

/// A text kept as an interned name (case kept or not).
class InternedTextType : public ValueType<InternedString>
{
public:
    InternedTextType(std::int32_t* idVariable, const char* typeName, const char* className,
                     const char* message, bool caseSensitive)
        : ValueType(idVariable, typeName, className), mMessage(message), mCaseSensitive(caseSensitive)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (single(argc, mMessage))
            value(dest) = StringTable::get().insert(argv[0], mCaseSensitive);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const char* text = value(src).c_str();
        return text ? text : "";
    }

protected:
    InternedString initialValue() const override { return StringTable::get().getEmptyName(); }

private:
    const char* mMessage;
    bool mCaseSensitive;
};

/// A text kept as a String.
class StringTextType : public ValueType<String>
{
public:
    StringTextType(std::int32_t* idVariable, const char* typeName, const char* className, const char* message)
        : ValueType(idVariable, typeName, className), mMessage(message)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (single(argc, mMessage))
            value(dest) = argv[0];
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return value(src).c_str();
    }

private:
    const char* mMessage;
};

/// Names are set by their field's own setter, never through the type.
class NameType : public InternedTextType
{
public:
    NameType() : InternedTextType(&TypeName, "TypeName", "string", "", false) {}
    void setData(void*, std::int32_t, const char**, const EnumTable*, std::uint32_t) override
    {
        Con::warnLine(
            "ConsoleSetType( TypeName ) should not be called. A ProtectedSetMethod does this work!");
    }
};

InternedTextType gTypeString(&TypeString, "TypeString", "string",
                             "(TypeString) Cannot set multiple args to a single string.", false);
InternedTextType gTypeCaseString(&TypeCaseString, "TypeCaseString", "caseString",
                                 "(TypeCaseString) Cannot set multiple args to a single string.", true);
StringTextType gTypeRealString(&TypeRealString, "TypeRealString", "string",
                               "(TypeRealString) Cannot set multiple args to a single string.");
StringTextType gTypeCommand(&TypeCommand, "TypeCommand", "string",
                            "(TypeCommand) Cannot set multiple args to a single command.");
NameType gTypeName;
InternedTextType
    gTypeParticleParameterString(&TypeParticleParameterString, "TypeParticleParameterString", "string",
                                 "(TypeParticleParameterString) Cannot set multiple args to a single string.",
                                 false);
StringTextType gTypeMaterialName(&TypeMaterialName, "TypeMaterialName", "string",
                                 "(TypeMaterialName) Cannot set multiple args to a single string.");
InternedTextType
    gTypeTerrainMaterialName(&TypeTerrainMaterialName, "TypeTerrainMaterialName", "string",
                             "(TypeTerrainMaterialName) Cannot set multiple args to a single string.", false);
StringTextType gTypeCubemapName(&TypeCubemapName, "TypeCubemapName", "string",
                                "(TypeCubemapName) Cannot set multiple args to a single string.");
StringTextType gTypeItemlistName(&TypeItemlistName, "TypeItemlistName", "itemlistname",
                                 "(TypeItemlistName) Cannot set multiple args to a single string.");

// ===========================================================================
// Numbers and flags

class S8Type : public ValueType<std::uint8_t>
{
public:
    S8Type() : ValueType(&TypeS8, "TypeS8", "char") {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (single(argc, "(TypeU8) Cannot set multiple args to a single S8."))
            value(dest) = static_cast<std::uint8_t>(readInt(argv[0]));
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return formatScratch(256, "%d", static_cast<int>(value(src)));
    }
};

class S32Type : public ValueType<std::int32_t>
{
public:
    S32Type(std::int32_t* idVariable, const char* typeName, const char* message, std::uint32_t capacity)
        : ValueType(idVariable, typeName, "int", &EngineTypes::intType()), mMessage(message),
          mCapacity(capacity)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (single(argc, mMessage))
            value(dest) = readInt(argv[0]);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return formatScratch(mCapacity, "%d", value(src));
    }

private:
    const char* mMessage;
    std::uint32_t mCapacity;
};

/// Read-only integers: assignments are ignored.
class ConstS32Type : public ValueType<std::int32_t>
{
public:
    ConstS32Type() : ValueType(&TypeConstS32, "TypeConstS32", "cint") {}
    void setData(void*, std::int32_t, const char**, const EnumTable*, std::uint32_t) override {}
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return formatScratch(256, "%d", value(src));
    }
};

class F32Type : public ValueType<float>
{
public:
    F32Type() : ValueType(&TypeF32, "TypeF32", "float", &EngineTypes::floatType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (single(argc, "(TypeF32) Cannot set multiple args to a single F32."))
            value(dest) = readFloat(argv[0]);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return formatScratch(256, "%g", static_cast<double>(value(src)));
    }
};

class BoolType : public ValueType<bool>
{
public:
    BoolType() : ValueType(&TypeBool, "TypeBool", "bool", &EngineTypes::boolType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (single(argc, "(TypeBool) Cannot set multiple args to a single bool."))
            value(dest) = readBool(argv[0]);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return value(src) ? "1" : "0";
    }
};

/// Bits of a flag word; the caller's flags word names the bits.
class FlagType : public ValueType<std::uint32_t>
{
public:
    FlagType() : ValueType(&TypeFlag, "TypeFlag", "flag") {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*,
                 std::uint32_t flags) override
    {
        bool set = true;
        if (argc == 1)
            set = readBool(argv[0]);
        else
            Con::printLine("flag must be true or false");
        if (set)
            value(dest) |= flags;
        else
            value(dest) &= ~flags;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t flags) override
    {
        return (value(src) & flags) ? "true" : "false";
    }
};

class CustomItemListType : public ValueType<std::uint8_t>
{
public:
    CustomItemListType() : ValueType(&TypeCustomItemList, "TypeCustomItemList", "customitemlist") {}
    void setData(void*, std::int32_t, const char**, const EnumTable*, std::uint32_t) override {}
    const char* getData(const void*, const EnumTable*, std::uint32_t) override { return "true"; }
};

S32Type gTypeS32(&TypeS32, "TypeS32", "(TypeS32) Cannot set multiple args to a single S32.", 512);
S32Type gTypeTerrainMaterialIndex(&TypeTerrainMaterialIndex, "TypeTerrainMaterialIndex",
                                  "(TypeTerrainMaterialIndex) Cannot set multiple args to a single S32.",
                                  256);
S8Type gTypeS8;
ConstS32Type gTypeConstS32;
F32Type gTypeF32;
BoolType gTypeBool;
FlagType gTypeFlag;
CustomItemListType gTypeCustomItemList;

// ===========================================================================
// Number lists

/// Reads "a b c": one number, then the next after the next blank, wherever
/// it lies ("1.5 2" as integers is 1 and 2); stops at the end, where no blank
/// follows or where no number can be read.
template <class T, class Read>
void readList(Vector<T>& list, const char* text, Read read)
{
    const char* walk = text;
    while (*walk)
    {
        char* end = nullptr;
        const T element = read(walk, &end);
        if (end == walk)
            break;
        list.push_back(element);
        const char* blank = std::strchr(end, ' ');
        if (!blank)
            break;
        walk = blank + 1;
    }
}

template <class T>
class ListType : public ValueType<Vector<T>>
{
    using Base = ValueType<Vector<T>>;

public:
    ListType(std::int32_t* idVariable, const char* typeName, const char* className, const char* message,
             const EngineTypeInfo* engineType)
        : Base(idVariable, typeName, className, engineType), mMessage(message)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        Vector<T>& list = Base::value(dest);
        list.clear();
        if (argc == 1)
            readText(list, argv[0] ? argv[0] : "");
        else if (argc >= 2)
        {
            for (std::int32_t i = 0; i < argc; ++i)
                list.push_back(readArgument(argv[i]));
        }
        else
            Con::printLine("%s", mMessage);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const Vector<T>& list = Base::value(src);
        const std::uint64_t capacity = std::uint64_t(list.size()) * 15 + 16;
        if (capacity > 0x7fffffff)
            return "";
        char* text = scratch(static_cast<std::uint32_t>(capacity));
        if (!text)
            return "";
        char* end = text;
        for (const T& element : list)
            end += writeElement(end, static_cast<std::size_t>(text + capacity - end), element);
        if (end != text)
            end[-1] = 0; // the last blank
        else
            *end = 0;
        return text;
    }

protected:
    virtual void readText(Vector<T>& list, const char* text) = 0;
    virtual T readArgument(const char* text) = 0;
    /// Writes the element and one blank; returns the characters written.
    virtual int writeElement(char* out, std::size_t room, const T& element) = 0;

private:
    const char* mMessage;
};

class S32ListType : public ListType<std::int32_t>
{
public:
    S32ListType()
        : ListType(&TypeS32Vector, "TypeS32Vector", "intList",
                   "Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"",
                   &EngineTypes::intVectorType())
    {
    }

protected:
    void readText(Vector<std::int32_t>& list, const char* text) override
    {
        readList(list, text,
                 [](const char* from, char** end)
                 { return static_cast<std::int32_t>(std::strtoll(from, end, 10)); });
    }
    std::int32_t readArgument(const char* text) override { return readInt(text); }
    int writeElement(char* out, std::size_t room, const std::int32_t& element) override
    {
        return std::snprintf(out, room, "%d ", element);
    }
};

class F32ListType : public ListType<float>
{
public:
    F32ListType()
        : ListType(&TypeF32Vector, "TypeF32Vector", "floatList",
                   "Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"",
                   &EngineTypes::floatVectorType())
    {
    }

protected:
    void readText(Vector<float>& list, const char* text) override
    {
        readList(list, text, [](const char* from, char** end) { return std::strtof(from, end); });
    }
    float readArgument(const char* text) override { return readFloat(text); }
    int writeElement(char* out, std::size_t room, const float& element) override
    {
        return std::snprintf(out, room, "%g ", static_cast<double>(element));
    }
};

class BoolListType : public ListType<bool>
{
public:
    BoolListType()
        : ListType(&TypeBoolVector, "TypeBoolVector", "boolList",
                   "Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"",
                   &EngineTypes::boolVectorType())
    {
    }

protected:
    void readText(Vector<bool>& list, const char* text) override
    {
        readList(list, text, [](const char* from, char** end) { return std::strtoll(from, end, 10) != 0; });
    }
    bool readArgument(const char* text) override { return readBool(text); }
    int writeElement(char* out, std::size_t room, const bool& element) override
    {
        return std::snprintf(out, room, "%d ", element ? 1 : 0);
    }
};

S32ListType gTypeS32Vector;
F32ListType gTypeF32Vector;
BoolListType gTypeBoolVector;

// ===========================================================================
// Colours and rectangles

/// True when the text is exactly one blank-separated word.
bool isOneWord(const char* text)
{
    while (*text == ' ')
        ++text;
    if (!*text)
        return false;
    while (*text && *text != ' ')
        ++text;
    while (*text == ' ')
        ++text;
    return *text == 0;
}

class ColorFType : public ValueType<ColorF>
{
public:
    ColorFType() : ValueType(&TypeColorF, "TypeColorF", "ColorF", &EngineTypes::colorFType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        ColorF& color = value(dest);
        if (argc == 1)
        {
            const char* text = argv[0] ? argv[0] : "";
            if (isOneWord(text))
            {
                if (!StockColor::isStockName(text))
                {
                    Con::warnLine(
                        "TypeColorF() - Invalid single argument of '%s' could not be interpreted as a "
                        "stock color name.  Using default.",
                        text);
                    text = "White";
                }
                color = StockColor::findColorF(text);
                return;
            }
            float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const int read = readNumbers(text, channels, 4);
            color = ColorF(channels[0], channels[1], channels[2], read == 4 ? channels[3] : 1.0f);
        }
        else if (argc == 3)
            color = ColorF(readFloat(argv[0]), readFloat(argv[1]), readFloat(argv[2]), 1.0f);
        else if (argc == 4)
            color = ColorF(readFloat(argv[0]), readFloat(argv[1]), readFloat(argv[2]), readFloat(argv[3]));
        else
            Con::printLine("Color must be set as { r, g, b [,a] }, { r g b [b] } or { stockColorName }");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const ColorF& color = value(src);
        const char* name = StockColor::nameOfColor(color);
        if (*name)
            return name;
        return formatScratch(256, "%g %g %g %g", static_cast<double>(color.red),
                             static_cast<double>(color.green), static_cast<double>(color.blue),
                             static_cast<double>(color.alpha));
    }
};

class ColorIType : public ValueType<ColorI>
{
public:
    ColorIType() : ValueType(&TypeColorI, "TypeColorI", "ColorI", &EngineTypes::colorIType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        ColorI& color = value(dest);
        auto byte = [](std::int32_t channel) { return static_cast<std::uint8_t>(channel); };
        if (argc == 1)
        {
            const char* text = argv[0] ? argv[0] : "";
            if (isOneWord(text))
            {
                if (!StockColor::isStockName(text))
                {
                    Con::warnLine(
                        "TypeColorF() - Invalid single argument of '%s' could not be interpreted as a "
                        "stock color name.  Using default.",
                        text);
                    text = "White";
                }
                color = StockColor::findColorI(text);
                return;
            }
            int channels[4] = {0, 0, 0, 255};
            const int read = readNumbers(text, channels, 4);
            color = ColorI(byte(channels[0]), byte(channels[1]), byte(channels[2]),
                           byte(read == 4 ? channels[3] : 255));
        }
        else if (argc == 3)
            color = ColorI(byte(readInt(argv[0])), byte(readInt(argv[1])), byte(readInt(argv[2])), 255);
        else if (argc == 4)
            color = ColorI(byte(readInt(argv[0])), byte(readInt(argv[1])), byte(readInt(argv[2])),
                           byte(readInt(argv[3])));
        else
            Con::printLine("Color must be set as { r, g, b [,a] }, { r g b [b] }  or { stockColorName }");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const ColorI& color = value(src);
        const char* name = StockColor::nameOfColor(color);
        if (*name)
            return name;
        return formatScratch(256, "%d %d %d %d", color.red, color.green, color.blue, color.alpha);
    }
};

class RectUVType : public ValueType<RectF>
{
public:
    RectUVType() : ValueType(&TypeRectUV, "TypeRectUV", "RectF") {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        RectF& rect = value(dest);
        if (argc == 1)
        {
            float members[4];
            const int read = readNumbers(argv[0] ? argv[0] : "", members, 4);
            float* targets[4] = {&rect.point.x, &rect.point.y, &rect.extent.x, &rect.extent.y};
            for (int i = 0; i < read; ++i)
                *targets[i] = members[i];
        }
        else if (argc == 4)
            rect = RectF(readFloat(argv[0]), readFloat(argv[1]), readFloat(argv[2]), readFloat(argv[3]));
        else
            Con::printLine("RectUV must be set as { x, y, w, h } or \"x y w h\"");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const RectF& rect = value(src);
        return formatScratch(256, "%g %g %g %g", static_cast<double>(rect.point.x),
                             static_cast<double>(rect.point.y), static_cast<double>(rect.extent.x),
                             static_cast<double>(rect.extent.y));
    }
};

ColorFType gTypeColorF;
ColorIType gTypeColorI;
RectUVType gTypeRectUV;
// ===========================================================================
// Identifiers

class UUIDType : public ValueType<Quenor::UUID>
{
public:
    UUIDType() : ValueType(&TypeUUID, "TypeUUID", "uuid", &EngineTypes::uuidType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (!single(argc, "(TypeUUID) Cannot set multiple args to a single uuid."))
            return;
        if (!value(dest).fromString(argv[0]))
            Con::errorLine("Error parsing UUID: '%s'", argv[0] ? argv[0] : "");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        return Con::copyStringToScratchText(value(src).toString());
    }
};

UUIDType gTypeUUID;
} // namespace
