// exportEngineAPIToXML: a walk over the export tree that writes one element
// per export into a SimXMLDocument. Element and attribute order is the
// order hosts read them in.
#include "console/remote/engineXMLExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineFunctions.h"
#include "console/engine/engineTypeInfo.h"
#include "console/library/simXMLDocument.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"

namespace
{
// Exports written nowhere, with everything inside them.
const char* const kExcludedExports[] = {"Console"};

// Compares the whole qualified name, with case. The writers return on a match before they push
// anything, which is what drops the nested exports too.
bool xmlIsExcluded(const EngineExport& exported)
{
    const String name = exported.getFullyQualifiedExportName();
    for (const char* excluded : kExcludedExports)
        if (std::strcmp(name.c_str(), excluded) == 0)
            return true;
    return false;
}

std::string xmlTypeName(const EngineTypeInfo* type)
{
    return type ? std::string(type->getFullyQualifiedExportName().c_str()) : std::string("void");
}

bool xmlIsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// The argument names of a prototype such as "virtual void f( S32 a, F32 )",
/// "this" first for methods; an argument given as a bare type has an empty name.
std::vector<std::string> xmlArgumentNames(const char* prototype)
{
    // Reads the list from right to left, since the name is the last word of an argument. For
    // "virtual void f( S32 a, F32 )" the first pass finds F32 right after a comma and adds an
    // empty name, the second finds a with a type before it, and "this" goes in front, giving this,
    // a and an empty name.
    std::vector<std::string> names;
    if (!prototype)
        return names;
    const char* close = std::strrchr(prototype, ')');
    if (!close)
        return names;
    // Walks back to the parenthesis that matches close, counting nested pairs, so that parentheses
    // in an argument's own type do not end the search. open stops just after the match.
    const char* open = close;
    for (int depth = 0; open > prototype; --open)
    {
        if (open[-1] == ')')
            ++depth;
        else if (open[-1] == '(' && depth-- == 0)
            break;
    }
    // Without this test "()" would yield one unnamed argument instead of none.
    bool emptyList = true;
    for (const char* c = open; c < close && emptyList; ++c)
        emptyList = std::isspace(static_cast<unsigned char>(*c)) != 0;

    if (!emptyList)
    {
        auto pos = static_cast<std::ptrdiff_t>(close - prototype) - 1;
        for (;;)
        {
            while (pos >= 0 && std::isspace(static_cast<unsigned char>(prototype[pos])))
                --pos;
            const std::ptrdiff_t end = pos;
            while (pos >= 0 && xmlIsIdentifierChar(prototype[pos]))
                --pos;
            // The run is empty when the argument ends in some other character, such as the star of
            // "const char*".
            const std::string run(prototype + pos + 1, prototype + end + 1);
            std::ptrdiff_t before = pos;
            while (before >= 0 && std::isspace(static_cast<unsigned char>(prototype[before])))
                --before;
            // A word that directly follows the opening parenthesis or a comma is the type itself,
            // so the argument counts as unnamed.
            const bool named =
                before >= 0 && prototype[before] != '(' && prototype[before] != ',' && !run.empty();
            names.insert(names.begin(), named ? run : std::string());

            // Back to the comma before this argument; commas inside parentheses
            // belong to the argument.
            int depth = 0;
            bool more = false;
            for (; pos >= 0; --pos)
            {
                const char c = prototype[pos];
                if (c == ')')
                    ++depth;
                else if (c == '(')
                {
                    if (depth == 0)
                        break;
                    --depth;
                }
                else if (c == ',' && depth == 0)
                {
                    more = true;
                    --pos;
                    break;
                }
            }
            if (!more)
                break;
        }
    }
    // Names are matched to argument types by index, so the object a method is called on needs an
    // entry although the parentheses do not list it.
    if (std::strncmp(prototype, "virtual ", 8) == 0)
        names.insert(names.begin(), "this");
    return names;
}

/// Bytes an argument takes in a default-argument block.
std::uint32_t xmlSlotSize(const EngineTypeInfo* type)
{
    if (!type)
        return 0;
    switch (type->getTypeKind())
    {
    case EngineTypeKindClass:
    case EngineTypeKindFunction:
        return sizeof(void*);
    case EngineTypeKindStruct:
        // A struct whose default is held by pointer takes only the pointer's room in the block.
        return type->isDefaultByPointer() ? sizeof(void*) : type->getInstanceSize();
    default:
        return type->getInstanceSize();
    }
}

// Slots are packed without padding, so one may lie at an address unfit for T; copying the bytes
// avoids a misaligned read. T must be trivially copyable.
template <class T>
T xmlRead(const unsigned char* slot)
{
    T value;
    std::memcpy(&value, slot, sizeof(T));
    return value;
}

/// The text of a default value whose slot holds `size` readable bytes.
std::string xmlDefaultValue(const EngineTypeInfo* type, const unsigned char* slot, std::uint32_t size)
{
    if (!type)
        return std::string();
    char buffer[64];
    // Tested before every read, so a slot cut short by the end of the block gives empty text and
    // no byte beyond it is touched.
    const auto fits = [size](std::size_t need) { return need <= size; };
    switch (type->getTypeKind())
    {
    case EngineTypeKindPrimitive:
    {
        const char* name = type->getExportName();
        if (std::strcmp(name, "bool") == 0 && fits(1))
            return xmlRead<bool>(slot) ? "true" : "false";
        if (std::strcmp(name, "byte") == 0 && fits(1))
            std::snprintf(buffer, sizeof(buffer), "%d", xmlRead<std::int8_t>(slot));
        else if (std::strcmp(name, "ubyte") == 0 && fits(1))
            std::snprintf(buffer, sizeof(buffer), "%d", xmlRead<std::uint8_t>(slot));
        else if (std::strcmp(name, "int") == 0 && fits(4))
            std::snprintf(buffer, sizeof(buffer), "%d", xmlRead<std::int32_t>(slot));
        else if (std::strcmp(name, "uint") == 0 && fits(4))
            std::snprintf(buffer, sizeof(buffer), "%u", xmlRead<std::uint32_t>(slot));
        else if (std::strcmp(name, "float") == 0 && fits(4))
            std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(xmlRead<float>(slot)));
        else if (std::strcmp(name, "double") == 0 && fits(8))
            std::snprintf(buffer, sizeof(buffer), "%g", xmlRead<double>(slot));
        else if (std::strcmp(name, "string") == 0 && fits(sizeof(const char*)))
        {
            // The slot holds a pointer to the characters; a null one is written like an empty
            // string.
            const char* text = xmlRead<const char*>(slot);
            return text ? text : "";
        }
        else
            return std::string();
        return buffer;
    }
    case EngineTypeKindEnum:
    case EngineTypeKindBitfield:
    {
        const EnumTable* table = type->getEnumTable();
        if (!table || !fits(4))
            return std::string();
        // An enumeration takes the first entry whose number matches, and no match gives empty
        // text. A bitfield joins each entry that shares a bit with the value: with entries 1, 2
        // and 4, the value 5 gives the names of 1 and 4 with a bar between them. An entry of 0
        // never shows up there.
        const std::int32_t value = xmlRead<std::int32_t>(slot);
        std::string text;
        for (std::uint32_t i = 0; i < table->getNumValues(); ++i)
        {
            const EnumTable::Value& entry = (*table)[i];
            if (type->getTypeKind() == EngineTypeKindEnum)
            {
                if (entry.getInt() == value)
                    return entry.getName() ? entry.getName() : "";
            }
            else if ((entry.getInt() & value) != 0)
            {
                if (!text.empty())
                    text += "|";
                text += entry.getName() ? entry.getName() : "";
            }
        }
        return text;
    }
    case EngineTypeKindClass:
    case EngineTypeKindFunction:
        // A null pointer becomes "null"; any other address means nothing outside this process and
        // gives empty text.
        return fits(sizeof(void*)) && xmlRead<const void*>(slot) == nullptr ? "null" : "";
    default:
        return std::string();
    }
}

// Walks exports into the document through its stack of current elements. setAttribute works on the
// top element, so an element's attributes have to be written before its first child is pushed.
// Each method that writes an element must pop as many as it pushed, or the rest of the tree lands
// under the wrong parent. Scopes and types recurse through writeExports.
class XmlExportWriter
{
public:
    explicit XmlExportWriter(SimXMLDocument& document) : mDoc(document) {}

    void writeScope(const EngineExportScope& scope);

private:
    void push(const char* element) { mDoc.pushNewElement(element); }
    void pop() { mDoc.popElement(); }
    // A null string becomes an empty attribute, so absent docs or names still show up as
    // attributes.
    void attribute(const char* name, const char* value) { mDoc.setAttribute(name, value ? value : ""); }
    void attribute(const char* name, const std::string& value) { attribute(name, value.c_str()); }
    void attribute(const char* name, std::uint32_t value) { attribute(name, std::to_string(value)); }
    void flag(const char* name, bool value) { attribute(name, value ? "1" : "0"); }

    void writeExports(const EngineExportScope& scope);
    void writeFunction(const EngineFunctionInfo& function);
    void writeType(const EngineTypeInfo& type);
    void writeProperties(const EnginePropertyTable& table);

    SimXMLDocument& mDoc;
};

// Follows the linked list of a scope's direct children. The kind tells which class the export
// really is, so the casts use no run-time check; a kind not listed is skipped.
void XmlExportWriter::writeExports(const EngineExportScope& scope)
{
    for (const EngineExport* walk = scope.getExports(); walk; walk = walk->getNextExport())
    {
        switch (walk->getExportKind())
        {
        case EngineExportKindScope:
            writeScope(*static_cast<const EngineExportScope*>(walk));
            break;
        case EngineExportKindFunction:
            writeFunction(*static_cast<const EngineFunctionInfo*>(walk));
            break;
        case EngineExportKindType:
            writeType(*static_cast<const EngineTypeInfo*>(walk));
            break;
        }
    }
}

void XmlExportWriter::writeScope(const EngineExportScope& scope)
{
    if (xmlIsExcluded(scope))
        return;
    push("EngineExportScope");
    attribute("name", scope.getExportName());
    attribute("docs", scope.getDocString());
    push("exports");
    writeExports(scope);
    pop();
    pop();
}

void XmlExportWriter::writeFunction(const EngineFunctionInfo& function)
{
    if (xmlIsExcluded(function))
        return;
    const EngineTypeInfo* functionType = function.getFunctionType();
    // Without a function type the entry is still written, with return type void, not variadic and
    // with an empty argument list.
    const EngineArgumentTypeTable* arguments = functionType ? functionType->getArgumentTypeTable() : nullptr;

    push("EngineFunction");
    attribute("name", function.getExportName());
    attribute("returnType", xmlTypeName(arguments ? arguments->getReturnType() : nullptr));
    attribute("symbol", function.getBindingName());
    flag("isCallback", function.isCallback());
    flag("isVariadic", functionType && functionType->isVariadic());
    attribute("docs", function.getDocString());

    push("arguments");
    const std::uint32_t count = arguments ? arguments->getNumArguments() : 0;
    const EngineFunctionDefaultArguments* defaults = function.getDefaultArguments();
    // A count that is not positive means no defaults, and the cap at count keeps count - defaulted
    // below from wrapping around.
    const std::uint32_t defaulted =
        defaults && defaults->getNumDefaultArguments() > 0
            ? std::min<std::uint32_t>(static_cast<std::uint32_t>(defaults->getNumDefaultArguments()), count)
            : 0;
    const std::vector<std::string> names = xmlArgumentNames(function.getPrototypeString());

    // The slots are packed without padding; the block ends after the last one.
    std::uint32_t blockSize = 0;
    // The block has a slot for every argument, not just the defaulted ones. With sizes 4, 8 and 1
    // the slots start at 0, 4 and 12, and blockSize is 13.
    for (std::uint32_t i = 0; i < count; ++i)
        blockSize += xmlSlotSize((*arguments)[i]);

    // A slot of a type without a record has no known size: the defaults
    // after it cannot be placed and are left out.
    std::uint32_t offset = 0;
    bool placed = true;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const EngineTypeInfo* type = (*arguments)[i];
        push("EngineFunctionArgument");
        // The names come from parsing text and can be fewer than the types; the surplus arguments
        // get an empty name.
        attribute("name", i < names.size() ? names[i] : std::string());
        attribute("type", xmlTypeName(type));
        placed = placed && type;
        // Defaults belong to the last arguments: with 3 arguments and 1 default, only index 2 gets
        // the attribute. The size passed is what remains of the block, which bounds the read: 13 -
        // 12 = 1 byte for sizes 4, 8 and 1.
        if (i >= count - defaulted && placed)
            attribute("defaultValue",
                      xmlDefaultValue(type, defaults->getSlots() + offset, blockSize - offset));
        pop();
        offset += xmlSlotSize(type);
    }
    pop();
    pop();
}

void XmlExportWriter::writeProperties(const EnginePropertyTable& table)
{
    push("properties");
    // Counts the groups still open. The table is a flat list in which begin and end markers nest,
    // and each begin pushes two elements: the group and its properties list.
    std::uint32_t openGroups = 0;
    for (std::uint32_t i = 0; i < table.getNumProperties(); ++i)
    {
        const EnginePropertyTable::Property& property = table[i];
        if (property.isGroupBegin())
        {
            push("EnginePropertyGroup");
            attribute("name", property.mName);
            attribute("indexedSize", static_cast<std::uint32_t>(property.mNumElements));
            attribute("docs", property.mDocString);
            push("properties");
            ++openGroups;
        }
        else if (property.isGroupEnd())
        {
            // An end without a begin would climb out of the type element.
            if (openGroups > 0)
            {
                pop();
                pop();
                --openGroups;
            }
        }
        else
        {
            push("EngineProperty");
            attribute("name", property.mName);
            attribute("indexedSize", static_cast<std::uint32_t>(property.mNumElements));
            flag("isConstant", property.isConstant());
            flag("isTransient", property.isTransient());
            flag("isVisible", !property.hideInInspectors());
            attribute("docs", property.mDocString);
            pop();
        }
    }
    // Groups the table never closed are closed here, so the last pop matches the first push and
    // the caller's element is on top again.
    for (; openGroups > 0; --openGroups)
    {
        pop();
        pop();
    }
    pop();
}

void XmlExportWriter::writeType(const EngineTypeInfo& type)
{
    const char* name = type.getExportName();
    if (!name || !*name || xmlIsExcluded(type))
        return;
    const char* element = nullptr;
    switch (type.getTypeKind())
    {
    case EngineTypeKindPrimitive:
        element = "EnginePrimitiveType";
        break;
    case EngineTypeKindEnum:
        element = "EngineEnumType";
        break;
    case EngineTypeKindBitfield:
        element = "EngineBitfieldType";
        break;
    case EngineTypeKindStruct:
        element = "EngineStructType";
        break;
    case EngineTypeKindClass:
        element = "EngineClassType";
        break;
    // Function types and other kinds have no element; the exports nested in them are left out as
    // well.
    default:
        return;
    }

    push(element);
    attribute("name", name);
    attribute("size", type.getInstanceSize());
    flag("isAbstract", type.isAbstract());
    flag("isInstantiable", type.isInstantiable());
    flag("isDisposable", type.isDisposable());
    flag("isSingleton", type.isSingleton());
    attribute("docs", type.getDocString());
    if (type.getSuperType())
        attribute("superType", xmlTypeName(type.getSuperType()));

    // Only the first table present is written, in the order enum, field, property; a type with
    // none of them gets no such list.
    if (const EnumTable* table = type.getEnumTable())
    {
        push("enums");
        for (std::uint32_t i = 0; i < table->getNumValues(); ++i)
        {
            push("EngineEnum");
            attribute("name", (*table)[i].getName());
            attribute("value", std::to_string((*table)[i].getInt()));
            attribute("docs", (*table)[i].getDocString());
            pop();
        }
        pop();
    }
    else if (const EngineFieldTable* fields = type.getFieldTable())
    {
        push("fields");
        for (std::uint32_t i = 0; i < fields->getNumFields(); ++i)
        {
            const EngineFieldTable::Field& field = (*fields)[i];
            push("EngineField");
            attribute("name", field.mName);
            attribute("type", xmlTypeName(field.mType));
            attribute("offset", field.mOffset);
            attribute("indexedSize", field.mNumElements);
            attribute("docs", field.mDocString);
            pop();
        }
        pop();
    }
    else if (const EnginePropertyTable* properties = type.getPropertyTable())
        writeProperties(*properties);

    // A type is also a scope, so exports declared inside it are written under it.
    push("exports");
    writeExports(type);
    pop();
    pop();
}
} // namespace

namespace EngineXMLExport
{
SimXMLDocument* exportEngineAPIToXML()
{
    auto* document = new SimXMLDocument();
    // Registration has to come before any writing, because the XML document inside exists only
    // from onAdd on. The root group is used only if registration worked.
    if (document->addToSim())
        if (SimGroup* root = Sim::getRootGroup())
            root->addObject(document);
    // An XML declaration must stand before the root element, so it goes in while the element stack
    // is still empty.
    document->addHeader();
    XmlExportWriter writer(*document);
    writer.writeScope(EngineExportScope::root());
    return document;
}
} // namespace EngineXMLExport

namespace
{
// The exported signature promises a document pointer, while the console function below returns the
// document's id as text.
const ConsoleExportHeader<SimXMLDocument*()> kExportEngineAPIToXML{"SimXMLDocument*", "()", ""};
} // namespace

ConsoleFunction(
    exportEngineAPIToXML, const char*, 0, 0,
    "Create a XML document containing a dump of the entire exported engine API.\n\n@return A "
    "SimXMLDocument containing a dump of the engine's export information or NULL if the operation "
    "failed.\n\n@ingroup Console",
    Exported, &kExportEngineAPIToXML)
{
    SimXMLDocument* document = EngineXMLExport::exportEngineAPIToXML();
    return document ? document->getIdString() : "";
}
