// PersistenceManager: loading a script file, writing live objects into its
// declarations and writing it back.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/persistenceManager.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/stringTable.h"
#include "sim/netStringTable.h"

namespace
{
constexpr const char* kFieldIndent = "   ";

// Gives a text that is never null, so callers can test the first character to see whether the
// object has a name.
const char* fileModelNameOf(const SimObject* object)
{
    const InternedString name = object->getName();
    return name.isNull() ? "" : name.c_str();
}

/// A name as the header of a declaration carries it: bare when the lexer
/// reads it as one name, else as a string literal.
std::string declarationNameText(const char* name)
{
    // An unnamed object gives an empty text, which leaves the parentheses of its header empty. A
    // name the lexer would not read as one word is quoted, so that spaces or punctuation in it
    // cannot change how the declaration is parsed.
    if (!name || !*name)
        return std::string();
    if (Con::isScriptName(name))
        return name;
    return Con::quoteScriptString(name).c_str();
}

/// A plain decimal number, which stays bare when it replaces a bare value.
bool isPlainNumber(const char* text)
{
    if (!text || !*text)
        return false;
    const char* p = text;
    // Accepts an optional minus, digits and at most one point, with at least one digit somewhere.
    // "-1.5", ".5" and "5." pass; "-", ".", "+3", "1e5" and text with spaces do not, and are
    // quoted by rewriteValue.
    if (*p == '-')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9')
        ++p, digits = true;
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
            digits = true;
    return digits && *p == '\0';
}

/// The object a declaration keyword creates: singletons for the shared
/// kinds, datablocks for blocks in the datablock id range.
const char* declarationKeyword(SimObject* object)
{
    static const char* const kSingletonClasses[] = {"Material", "CustomMaterial", "GuiControlProfile",
                                                    "TSShapeConstructor"};
    // Compares the object's own class name, so a class derived from one of these is not matched.
    // This test runs before the datablock test and wins over it.
    for (const char* name : kSingletonClasses)
        if (strcasecmp(object->getClassName(), name) == 0)
            return "singleton";
    if (dynamic_cast<SimDataBlock*>(object))
    {
        // Both ends of the id range are included. A datablock outside the range becomes a
        // singleton when it has a name and a plain "new" when it has none.
        if (object->getId() >= Sim::DataBlockObjectIdFirst && object->getId() <= Sim::DataBlockObjectIdLast)
            return "datablock";
        return *fileModelNameOf(object) ? "singleton" : "new";
    }
    return "new";
}

ParsedProperty* findParsedProperty(ParsedObject* declaration, InternedString name, std::uint32_t arrayPos)
{
    if (!declaration || name.isNull())
        return nullptr;
    // Removed properties stay in the list with their flag set, so they have to be passed over
    // here. Otherwise a cut field would be found again and edited in text that is no longer there.
    for (ParsedProperty& property : declaration->properties)
        if (!property.removed && property.arrayPos == arrayPos &&
            strcasecmp(property.name.c_str(), name.c_str()) == 0)
            return &property;
    return nullptr;
}

/// Ends an unregistered default instance however the object model wants it ended.
struct DefaultInstance
{
    SimObject* object = nullptr;
    ~DefaultInstance()
    {
        if (object)
            object->deleteObject();
    }
};
} // namespace

// ---------------------------------------------------------------------------
// Loading and writing the file

bool PersistenceManager::readFile(const char* fileName)
{
    // Loading begins by discarding whatever was loaded. Edits that have not gone through writeFile
    // are lost, which is why callers write the current file or refuse first.
    clearFileData();
    if (!fileName || !*fileName)
        return false;
    const Quenor::Path path(fileName);
    // A missing file is not an error: it loads with no lines, and writeFile creates it later. This
    // is how objects are saved to a file that does not exist yet.
    if (!Quenor::FS::isFile(path))
    {
        mFile.loadEmpty(fileName);
        return true;
    }
    void* buffer = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(path, buffer, size))
    {
        Con::errorLine("PersistenceManager::readFile() - Failed to open %s", fileName);
        return false;
    }
    const bool loaded = mFile.load(fileName, static_cast<const char*>(buffer), size);
    // The buffer was allocated by the file system call and is freed here, whether or not the text
    // could be loaded. It must stay alive until load has returned.
    delete[] static_cast<char*>(buffer);
    return loaded;
}

bool PersistenceManager::writeFile()
{
    if (!mFile.isLoaded())
        return false;
    // The name and the text are taken out before the file data is cleared. After this call no file
    // is loaded, whether the write worked or not, so a failed write also ends the edits made in
    // memory.
    const String fileName(mFile.getFileName().c_str());
    const std::string text = mFile.serialize();
    clearFileData();

    // The old file is replaced only once the whole new text is on disk.
    if (text.size() > 0xFFFFFFFFu ||
        !SafeFileWrite::writeFile(fileName, text.data(), static_cast<std::uint32_t>(text.size())))
    {
        Con::errorLine("PersistenceManager::writeFile() - Failed to write %s", fileName.c_str());
        return false;
    }
    return true;
}

void PersistenceManager::clearFileData()
{
    mFile.clear();
    mWriting.clear();
}

void PersistenceManager::removeObjectText(ParsedObject* declaration)
{
    if (declaration)
        mFile.removeObject(declaration);
}

bool PersistenceManager::findRemoveField(SimObject* object, InternedString fieldName,
                                         std::uint32_t arrayPos) const
{
    // Tells writeObjectFields whether a field is queued for removal. The array position must match
    // too: queuing "slots[2]" leaves "slots[1]" in the file.
    for (const RemoveFieldEntry& entry : mRemoveFields)
        if (entry.object.getPointer() == object && entry.arrayPos == arrayPos &&
            strcasecmp(entry.fieldName.c_str(), fieldName.c_str()) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Finding declarations

PersistenceManager::ParsedObject* PersistenceManager::findParsedObject(SimObject* object,
                                                                       ParsedObject* parent)
{
    // Tries three ways of recognising an object, from the surest to the loosest: a declaration
    // already bound to it, its declared name under the same parent, and last its internal name.
    if (!object || !mFile.isLoaded())
        return nullptr;
    // Without a given parent, the object's group is looked up first, and that group's group before
    // it, until one has no group. If the group is not declared in this file, parent stays null and
    // the first two searches look at top-level declarations.
    if (!parent && object->getGroup())
        parent = findParsedObject(object->getGroup(), nullptr);

    // Several declarations can be bound to one object, so the parent has to match as well before
    // one is taken.
    if (const std::vector<ParsedObject*>* bound = mFile.findByLiveObject(object))
        for (ParsedObject* declaration : *bound)
            if (declaration->object.getPointer() == object && declaration->parent == parent)
                return declaration;

    // Uses the name the declaration was written with, not the current one. An object renamed from
    // A to B since loading is still found under A, and writeObjectFields then puts B into the
    // header.
    const InternedString declared = object->getDeclaredName();
    if (!declared.isNull() && *declared.c_str())
        if (ParsedObject* declaration = mFile.findByName(parent, declared.c_str()))
            return declaration;

    const InternedString internal = object->getInternalName();
    // This search runs over every declaration in the file, whatever its parent, and compares the
    // value with case. Only the first internalName property of a declaration that is not removed
    // counts, hence the break.
    if (!internal.isNull() && *internal.c_str())
        for (ParsedObject* declaration : mFile.getObjects())
            for (const ParsedProperty& property : declaration->properties)
                if (!property.removed && std::strcmp(property.name.c_str(), "internalName") == 0)
                {
                    if (property.value == internal.c_str())
                    {
                        // Positions are brought up to date before the declaration is handed out,
                        // because callers go on to edit text through them.
                        mFile.refresh(declaration);
                        return declaration;
                    }
                    break;
                }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Edits

void PersistenceManager::rewriteValue(ParsedProperty& property, const char* value, bool addQuotes)
{
    std::string literal;
    // A value stays bare only if the caller allows it, it was bare before and the new one is a
    // plain number. With addQuotes false, a bare 5 changed to 7 is written as 7; changed to red it
    // is written as "red". Single quotes are kept as single quotes.
    if (!addQuotes && property.bare && isPlainNumber(value))
        literal = value;
    else if (property.quote == '\'')
    {
        literal.assign(1, '\'');
        literal += Con::escapeScriptString(value).c_str();
        literal += '\'';
    }
    else
        literal = Con::quoteScriptString(value).c_str();
    // The record follows the text only when the replacement succeeded, so the stored value and
    // quote style go on describing what the line really holds.
    if (mFile.replaceText(property.valueLine, property.valuePosition, property.valueEndLine,
                          property.valueEndPosition, literal))
    {
        property.value = value;
        property.bare = literal[0] != '"' && literal[0] != '\'';
        property.quote = property.bare ? 0 : literal[0];
    }
}

void PersistenceManager::addFieldLines(ParsedObject* declaration, const std::vector<std::string>& lines)
{
    // Earlier edits may have moved lines, so the positions are refreshed before any of them is
    // used.
    mFile.refresh(declaration);
    const std::string indent = mFile.getIndentation(declaration);
    std::vector<std::string> body;
    body.reserve(lines.size() + 1);
    for (const std::string& line : lines)
        if (!line.empty())
            body.push_back(indent + kFieldIndent + line);

    if (!declaration->hasBraces)
    {
        // "new X(a);" becomes "new X(a)", "{", the lines and "};".
        const std::int32_t line = declaration->endLine;
        const std::int32_t column = declaration->endPosition;
        SimObject* live = declaration->object.getPointer();
        // Notes whether the live object's recorded line pointed just past this declaration's last
        // line index. If so, it is moved along below once the declaration has grown.
        const bool liveFollows = live && live->getDeclarationLine() == declaration->endLine + 1;
        // The semicolon is cut before the line is split, or it would end up behind the new opening
        // brace.
        mFile.replaceText(line, column, line, column + 1, std::string());
        mFile.splitLine(line, column, "{");
        body.push_back(indent + "};");
        mFile.insertLines(line + 2, body);
        declaration->hasBraces = true;
        declaration->endLine = line + 1 + static_cast<std::int32_t>(body.size());
        declaration->endPosition = static_cast<std::int32_t>(indent.size()) + 1;
        declaration->closeBraceLine = declaration->endLine;
        declaration->closeBracePosition = static_cast<std::int32_t>(indent.size());
        if (liveFollows)
            live->setDeclarationLine(declaration->endLine + 1);
        return;
    }
    if (body.empty())
        return;
    std::int32_t at = declaration->closeBraceLine;
    // Walks backwards to the last editable property, so new fields go right behind the existing
    // ones and ahead of member blocks that follow them. Without such a property they go just
    // before the closing brace.
    for (auto property = declaration->properties.rbegin(); property != declaration->properties.rend();
         ++property)
        if (property->isEditable())
        {
            at = std::min(property->endLine + 1, declaration->closeBraceLine + 1);
            break;
        }
    const std::string& braceLine = mFile.getLines()[static_cast<std::size_t>(declaration->closeBraceLine)];
    const bool braceOpensLine =
        braceLine.find_first_not_of(" \t") == static_cast<std::size_t>(declaration->closeBracePosition);
    // The closing brace may share its line with other text, as in "{ a = 1; };". New lines cannot
    // go between the two unless the brace first gets a line of its own. Its line number is read
    // again after the split.
    if (at >= declaration->closeBraceLine && !braceOpensLine)
    {
        mFile.splitLine(declaration->closeBraceLine, declaration->closeBracePosition, indent);
        at = declaration->closeBraceLine;
    }
    // The limit keeps the new lines ahead of the closing brace even when the last property ends on
    // the brace's own line.
    mFile.insertLines(std::min(at, declaration->closeBraceLine), body);
}

std::int32_t PersistenceManager::getMemberInsertLine(ParsedObject* declaration)
{
    mFile.refresh(declaration);
    // An empty list of fields is enough to give a declaration without a body its pair of braces,
    // so that there is a place for members.
    if (!declaration->hasBraces)
        addFieldLines(declaration, {});
    const std::string& braceLine = mFile.getLines()[static_cast<std::size_t>(declaration->closeBraceLine)];
    // Members are inserted as whole lines before the returned one, so the closing brace has to be
    // the first text on its line.
    if (braceLine.find_first_not_of(" \t") != static_cast<std::size_t>(declaration->closeBracePosition))
        mFile.splitLine(declaration->closeBraceLine, declaration->closeBracePosition,
                        mFile.getIndentation(declaration));
    return declaration->closeBraceLine;
}

PersistenceManager::ParsedObject* PersistenceManager::writeObjectHeader(SimObject* object,
                                                                        const std::vector<std::string>& lines,
                                                                        std::int32_t at, ParsedObject* parent)
{
    auto* declaration = new ParsedObject;
    declaration->name = StringTable::get().insert(fileModelNameOf(object), true);
    declaration->className = StringTable::get().insert(object->getClassName());
    declaration->object = object;
    // Without a given parent, the object's group is looked up in the file. The result decides the
    // indentation: one step deeper than the parent, or none at the top level.
    declaration->parent = parent ? parent : findParsedObject(object->getGroup(), nullptr);
    const std::string indent =
        declaration->parent ? mFile.getIndentation(declaration->parent) + kFieldIndent : std::string();

    const std::string name = declarationNameText(fileModelNameOf(object));
    std::string header = indent + declarationKeyword(object) + " " + object->getClassName() + "(";
    const auto namePosition = static_cast<std::int32_t>(header.size());
    header += name;
    SimObject* copySource = object->getCopySource();
    // The copy source is named only when both objects have names. For B copied from A this gives
    // "(B : A)".
    if (!name.empty() && copySource && *fileModelNameOf(copySource))
        header += " : " + declarationNameText(fileModelNameOf(copySource));
    header += ")";

    // The block opens with an empty line that separates it from the text before it, which is why
    // the header's line is at + 1 further down.
    std::vector<std::string> block{std::string(), header, indent + "{"};
    for (const std::string& line : lines)
        if (!line.empty())
            block.push_back(indent + kFieldIndent + line);
    block.push_back(indent + "};");
    // A position equal to the number of lines is valid and appends the block at the end of the
    // file.
    at = std::clamp(at, 0, static_cast<std::int32_t>(mFile.getLines().size()));
    mFile.insertLines(at, block);

    // With at = 20 and two fields the block has six lines: the empty one on 20, the header on 21,
    // the brace on 22, the fields on 23 and 24, and "};" on 25. That makes startLine 21 and
    // endLine 20 + 6 - 1 = 25.
    declaration->startLine = declaration->nameLine = declaration->nameEndLine = at + 1;
    declaration->startPosition = static_cast<std::int32_t>(indent.size());
    declaration->namePosition = namePosition;
    declaration->nameEndPosition = namePosition + static_cast<std::int32_t>(name.size());
    declaration->endLine = declaration->closeBraceLine = at + static_cast<std::int32_t>(block.size()) - 1;
    declaration->closeBracePosition = static_cast<std::int32_t>(indent.size());
    declaration->endPosition = declaration->closeBracePosition + 1;
    declaration->hasBraces = true;
    // Marks the block as claimed by a live object. Without the mark, the clean-up at the end of
    // the parent set's write would cut it again.
    declaration->updated = true;
    mFile.addObject(declaration);

    // The live object now belongs to this declaration. Later searches go by the declared name, and
    // sorting goes by the line: endLine counts from 0, so the line stored is one higher.
    object->setDeclaredName(fileModelNameOf(object));
    object->setDeclarationLine(declaration->endLine + 1);
    object->setFilename(mFile.getFileName().c_str());
    return declaration;
}

bool PersistenceManager::writeObjectFields(SimObject* object, ParsedObject* parent)
{
    if (!object || !mFile.isLoaded())
        return false;
    // A set may (through other sets) hold the set being written.
    if (std::find(mWriting.begin(), mWriting.end(), object) != mWriting.end())
        return true;

    AbstractClassRep* rep = object->getClassRep();
    // A fresh instance of the same class supplies the default values that live values are compared
    // with. Without one there is no telling which fields need a line, so the write stops before
    // the file is touched.
    ConsoleObject* instance = rep ? rep->create() : nullptr;
    DefaultInstance defaults{dynamic_cast<SimObject*>(instance)};
    if (!defaults.object)
    {
        delete instance;
        return false;
    }

    ParsedObject* declaration = findParsedObject(object, parent);
    if (declaration && !declaration->isEditable())
    {
        Con::errorLine(
            "PersistenceManager::writeObjectFields() - the declaration of %s (%d) in %s does not end "
            "on a line of its own; it is left as it is",
            object->getClassName(), static_cast<std::int32_t>(object->getId()), mFile.getFileName().c_str());
        return false;
    }
    // Binds a declaration found by name to the live object, so later lookups can match it
    // directly. One that is already bound to a living object is left alone.
    if (declaration && !declaration->object.getPointer())
        mFile.setLiveObject(declaration, object);

    // Cuts the queued fields first, including those that neither loop below would visit, such as a
    // dynamic field the object no longer has.
    if (declaration)
        for (const RemoveFieldEntry& entry : mRemoveFields)
            if (entry.object.getPointer() == object)
                if (ParsedProperty* property =
                        findParsedProperty(declaration, entry.fieldName, entry.arrayPos))
                    mFile.removeProperty(*property);

    std::vector<std::string> newLines;
    SimObject* copySource = object->getCopySource();

    for (const AbstractClassRep::Field& field : rep->getFieldList())
    {
        if (field.isMarker() || field.name.isNull() || field.elementCount <= 0)
            continue;
        const bool isFileName = Con::isFilenameType(ConsoleBaseType::getType(field.type));
        // Each array element is compared and written on its own, so a change to element 2 leaves
        // the lines of elements 0 and 1 as they are.
        for (std::int32_t i = 0; i < field.elementCount; ++i)
        {
            const String index = String::format("%d", i);
            // Reads may live in shared buffers that the next read reuses.
            const String value(object->getDataField(field.name, index.c_str()));
            const String defaultValue(defaults.object->getDataField(field.name, index.c_str()));
            const bool hasCopy = copySource != nullptr;
            const String copyValue(hasCopy ? copySource->getDataField(field.name, index.c_str()) : "");
            // Comparisons use the live value, while the file gets the text in written. The two
            // differ only for file name fields, whose path is collapsed to its script form first.
            String written = value;
            if (isFileName)
            {
                char collapsed[Con::PathBufferSize];
                Con::collapseScriptPath(collapsed, sizeof(collapsed), value.c_str());
                written = String(collapsed);
            }
            const bool removed = findRemoveField(object, field.name, static_cast<std::uint32_t>(i));
            const bool refused = !object->fieldWriteFilter(field.name, value.c_str());
            ParsedProperty* property =
                findParsedProperty(declaration, field.name, static_cast<std::uint32_t>(i));
            if (property)
            {
                // A property that cannot be edited is left as it stands, and the continue also
                // keeps a second line for the same field from being added.
                if (!property->isEditable())
                    continue;
                if (removed || refused)
                {
                    mFile.removeProperty(*property);
                    continue;
                }
                // The file's text goes through the field's type before it is compared, so a value
                // that is merely spelled differently from the live one does not cause a rewrite.
                const String formatted(
                    Con::getFormattedData(field.type, property->value.c_str(), field.table, field.flags));
                if (strcasecmp(formatted.c_str(), value.c_str()) == 0)
                    continue;
                // An empty value that is also the default needs no line, so the old one goes. It
                // stays necessary when the copy source has some other value, since only an
                // explicit empty assignment overrides that one.
                if (value.isEmpty() && defaultValue.isEmpty() &&
                    !(hasCopy && strcasecmp(copyValue.c_str(), value.c_str()) != 0))
                {
                    mFile.removeProperty(*property);
                    continue;
                }
                rewriteValue(*property, written.c_str(), true);
                continue;
            }
            // A queued removal was already carried out above, so the property is no longer found.
            // Without this test the live value would be written straight back as a new line.
            if (removed || refused)
                continue;
            const bool equalsDefault = strcasecmp(value.c_str(), defaultValue.c_str()) == 0;
            const bool equalsCopy = hasCopy && strcasecmp(copyValue.c_str(), value.c_str()) == 0;
            // With a copy source, the field is skipped when it equals the copy's value; without
            // one, when it equals the default. If the default is 1, the copy has 2 and the object
            // has 1, the line is written, since the object would otherwise take over the 2.
            if (equalsDefault ? !(hasCopy && !equalsCopy) : equalsCopy)
                continue;
            std::string line = field.name.c_str();
            // Only real arrays get an index: a field with one element is written as "name = ", one
            // with four as "name[2] = ".
            if (field.elementCount != 1)
                line += String::format("[%d]", i).c_str();
            line += " = ";
            line += Con::quoteScriptString(written.c_str()).c_str();
            line += ";";
            newLines.push_back(std::move(line));
        }
    }

    if (SimFieldDictionary* dictionary = object->getFieldDictionary())
    {
        SimFieldDictionary* copyDictionary = copySource ? copySource->getFieldDictionary() : nullptr;
        const std::int32_t stringType = TypeString;
        for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
        {
            const SimFieldDictionary::Entry* entry = *it;
            // Dynamic fields without a value are passed over, so they neither add a line nor
            // change an existing one.
            if (!entry->value() || !*entry->value())
                continue;
            const String value(entry->value());
            const bool removed = findRemoveField(object, entry->slotName, 0);
            const bool refused = !object->fieldWriteFilter(entry->slotName, value.c_str());
            const char* copyValue = copyDictionary ? copyDictionary->getFieldValue(entry->slotName) : nullptr;
            // Dynamic fields have no class default, so the copy source is the one thing they can
            // repeat. A field equal to it gets no line, and an existing line for it is cut below.
            const bool equalsCopy = copyValue && std::strcmp(copyValue, value.c_str()) == 0;
            ParsedProperty* property = findParsedProperty(declaration, entry->slotName, 0);
            if (property)
            {
                if (!property->isEditable())
                    continue;
                if (removed || refused || equalsCopy)
                {
                    mFile.removeProperty(*property);
                    continue;
                }
                String text = value;
                // A tagged value is the marker followed by a decimal id into the string table. The
                // file holds the text behind it, so that text is looked up, compared and written
                // in place of the id.
                if (value.c_str()[0] == NetStringTable::TagMarker)
                {
                    // A tag without text in the table cannot be compared: its line stays.
                    const NetStringTable* table = NetStringTable::current();
                    const char* tagged = table ? table->lookup(static_cast<std::uint32_t>(
                                                     std::strtoul(value.c_str() + 1, nullptr, 10)))
                                               : nullptr;
                    if (!tagged)
                        continue;
                    text = String(tagged);
                    if (strcasecmp(text.c_str(), property->value.c_str()) != 0)
                        rewriteValue(*property, text.c_str(), false);
                    continue;
                }
                const String formatted(Con::getFormattedData(stringType, property->value.c_str()));
                // Unlike class fields, dynamic fields may keep a bare number: "health = 100;"
                // changed to 150 stays without quotes.
                if (strcasecmp(formatted.c_str(), text.c_str()) != 0)
                    rewriteValue(*property, text.c_str(), false);
                continue;
            }
            if (removed || refused || equalsCopy)
                continue;
            // A dynamic field's name comes from script data: anything but a
            // name would turn the assignment into other statements.
            if (!Con::isScriptName(entry->slotName.c_str()))
            {
                Con::errorLine(
                    "PersistenceManager::writeObjectFields() - dynamic field '%s' of object %d is not a "
                    "valid script name; left out",
                    entry->slotName.c_str(), static_cast<std::int32_t>(object->getId()));
                continue;
            }
            newLines.push_back(std::string(entry->slotName.c_str()) + " = " +
                               Con::quoteScriptString(value.c_str()).c_str() + ";");
        }
    }

    if (declaration)
    {
        // The field edits above may have moved the text, so the name's position is refreshed
        // before the header is changed.
        mFile.refresh(declaration);
        const InternedString current = StringTable::get().insert(fileModelNameOf(object), true);
        if (current != declaration->name)
        {
            // The start of the name is saved before the replacement and put back after it, so the
            // record goes on pointing at the first character of the new name.
            const std::int32_t nameLine = declaration->nameLine;
            const std::int32_t namePosition = declaration->namePosition;
            if (mFile.replaceText(nameLine, namePosition, declaration->nameEndLine,
                                  declaration->nameEndPosition, declarationNameText(current.c_str())))
            {
                declaration->nameLine = nameLine;
                declaration->namePosition = namePosition;
                mFile.setName(declaration, current);
                // Later lookups search by the declared name, so it has to change together with the
                // header. When the replacement fails, both keep the old name.
                object->setDeclaredName(current.c_str());
            }
        }
        if (!newLines.empty())
            addFieldLines(declaration, newLines);
    }
    else
    {
        // A new block goes to the end of the file by default. If the object's parent or group has
        // an editable declaration here, it goes just before that one's closing brace and becomes a
        // member.
        std::int32_t at = static_cast<std::int32_t>(mFile.getLines().size());
        ParsedObject* container = parent ? parent : findParsedObject(object->getGroup(), nullptr);
        if (container && container->isEditable())
            at = getMemberInsertLine(container);
        declaration = writeObjectHeader(object, newLines, at, container);
    }
    newLines.clear();

    // Members are written after the set's own text, because they need its declaration as their
    // parent and a new set has none until the header is written.
    if (auto* set = dynamic_cast<SimSet*>(object))
    {
        mWriting.push_back(object);
        // Members may leave the set while they are written; walk a copy.
        std::vector<WeakRefPtr<SimObject>> members;
        // The copy holds weak references, so a member deleted while another one is being written
        // turns null and is skipped.
        for (std::uint32_t i = 0; i < set->size(); ++i)
            members.emplace_back(set->at(i));
        for (const WeakRefPtr<SimObject>& member : members)
            if (SimObject* live = member.getPointer())
                writeObjectFields(live, declaration);
        mWriting.pop_back();

        // Declarations under this one that no member claimed belong to members that are gone.
        // Siblings never hold each other: cutting one leaves the others.
        for (ParsedObject* candidate : mFile.getChildren(declaration))
            if (!candidate->updated)
                mFile.removeObject(candidate);
    }
    // Tells the clean-up of an enclosing set that this declaration still has a live object. New
    // blocks were marked in writeObjectHeader already.
    declaration->updated = true;
    return true;
}

// ---------------------------------------------------------------------------
// Deleting the objects a file declares

void PersistenceManager::deleteObjectsFromFile(const char* fileName)
{
    // Reading the file would discard the edits of the one that is loaded, so the call is refused.
    if (isFileLoaded())
    {
        Con::errorLine("PersistenceManager::deleteObjectsFromFile(): Cannot process while file while another "
                       "is currently open.");
        return;
    }
    char expanded[1024] = {};
    if (!fileName || !*fileName || !Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName))
        return;
    if (!readFile(expanded))
        return;
    // Only names: a declaration's text must not reach an object by id or path.
    std::vector<String> names;
    // The names are copied because the declarations go away with clearFileData. Unnamed
    // declarations are left out, as are names the lexer would not read as one word.
    for (const ParsedObject* declaration : mFile.getObjects())
        if (!declaration->name.isNull() && Con::isScriptName(declaration->name.c_str()))
            names.emplace_back(declaration->name.c_str());
    // The file data goes before any object is deleted, so the early return below leaves no file
    // loaded.
    clearFileData();
    // A name is not enough: only the object that file declared goes, and
    // never the root group or this manager, whatever the file names.
    const InternedString file = StringTable::get().insert(expanded);
    const SimObjectPtr<PersistenceManager> self(this);
    for (const String& name : names)
    {
        // Each name is looked up only when its turn comes, since deleting one object may have
        // taken others with it. Those are simply no longer found.
        SimObject* object = Sim::lookupObject(name.c_str());
        if (!object || object == this || object == Sim::getRootGroup())
            continue;
        const InternedString declaredIn = object->getFilename();
        // The object's own file name is expanded in the same way as the argument before the two
        // are compared, so a short and a full spelling of one path match. An object with no file
        // name is left alone.
        char own[sizeof(expanded)] = {};
        if (declaredIn.isNull() || !*declaredIn.c_str() ||
            !Con::expandOldStyleScriptFilename(own, sizeof(own), declaredIn.c_str()) ||
            StringTable::get().insert(own) != file)
            continue;
        object->deleteObject();
        // The manager may be a member of a group the file declares.
        if (self.isNull())
            return;
    }
    // Only the entries of the deleted objects go: emptying the lists would
    // drop the pending saves of objects in other files without a word.
    pruneLists();
}
