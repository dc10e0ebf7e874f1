// The script methods every object answers (the namespace "SimObject") and
// the share of them exported through the engine interface.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/library/arrayObject.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simObjectTextForm.h"

// Gives scripts the methods they can call on any object: queries and setters, field access,
// console dumps, cloning, saving, deletion and delayed calls. Most functions in the unnamed
// namespace take the object first and forward to it, turning null names into empty text and
// interning field names before a lookup. The registrations at the end bind them to script names,
// usage texts and default arguments; the first group is also exported to the engine interface, the
// second is for scripts only. The methods call and schedule work on the raw argument array
// instead, because their argument count is open.
ENGINE_EXPORT_CREATE(SimObject);
ENGINE_EXPORT_STATIC_GET_TYPE(SimObject);

namespace
{
// ---------------------------------------------------------------------------
// Implementations shared by scripts and the engine interface

void dumpGroupHierarchy(SimObject* object)
{
    object->dumpGroupHierarchy();
}

// A null group answers false without asking the object, so a script may pass a group that does not
// exist.
bool isChildOfGroup(SimObject* object, SimGroup* group)
{
    return group && object->isChildOfGroup(group);
}

bool isSelected(SimObject* object)
{
    return object->isSelected();
}

void setIsSelected(SimObject* object, bool state)
{
    object->setSelected(state);
}

bool isEditorOnly(SimObject* object)
{
    return object->isEditorOnly();
}

void setEditorOnly(SimObject* object, bool value)
{
    object->setEditorOnly(value);
}

bool isNameChangeAllowed(SimObject* object)
{
    return object->isNameChangeAllowed();
}

void setNameChangeAllowed(SimObject* object, bool value)
{
    object->setNameChangeAllowed(value);
}

SimObject* cloneObject(SimObject* object)
{
    return object->clone();
}

SimObject* deepCloneObject(SimObject* object)
{
    return object->deepClone();
}

void setLocked(SimObject* object, bool value)
{
    object->setLocked(value);
}

void setHidden(SimObject* object, bool value)
{
    object->setHidden(value);
}

// A type id without a registered type gives a placeholder word, so a dump can still print the
// field's line.
const char* typeNameOf(std::int32_t typeId)
{
    ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
    return type ? type->typeClassName() : "<unknown>";
}

// Collects pointers to the class's fields, sorts them by name and prints one line per element,
// reading each value through getDataField as a script read would. An object without a class rep
// prints nothing.
void printStaticFields(SimObject* object, bool detailed)
{
    const AbstractClassRep* rep = object->getClassRep();
    if (!rep)
        return;
    std::vector<const AbstractClassRep::Field*> fields;
    // Markers and nameless entries are left out. The vector holds pointers, so sorting it does not
    // disturb the class's own field list, whose order getField uses for its indices.
    for (const AbstractClassRep::Field& field : rep->getFieldList())
        if (!field.isMarker() && !field.name.isNull())
            fields.push_back(&field);
    // The comparison ignores case; the stable sort keeps names that differ only in case in their
    // registered order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const AbstractClassRep::Field* a, const AbstractClassRep::Field* b)
                     { return strcasecmp(a->name.c_str(), b->name.c_str()) < 0; });
    for (const AbstractClassRep::Field* field : fields)
    {
        // A field of three elements prints three lines, marked [ 0 ] to [ 2 ]; a field of one
        // element prints a single line without an index.
        for (std::int32_t i = 0; i < field->elementCount; ++i)
        {
            const String index = String::format("%d", i);
            const char* read = object->getDataField(field->name, index.c_str());
            // Only a null read skips the line. An element holding empty text is still printed, as
            // "".
            if (!read)
                continue;
            // The value is printed between double quotes, hence the escaped form.
            const String value = Con::escapeScriptString(read);
            if (field->elementCount == 1)
                Con::printLine("  %s %s = \"%s\"", typeNameOf(field->type), field->name.c_str(),
                               value.c_str());
            else
                Con::printLine("  %s %s[ %d ] = \"%s\"", typeNameOf(field->type), field->name.c_str(), i,
                               value.c_str());
        }
        // The description stands outside the element loop, so an array field prints it once, after
        // its last element.
        if (detailed && field->docs && *field->docs)
            Con::printLine("    %s", field->docs);
    }
}

// Only the typed callback kinds have a return word. Every other kind, script functions among them,
// gets empty text, which printEntries pads to a blank column.
const char* returnWord(const NamespaceEntry* entry)
{
    switch (entry->mType)
    {
    case NamespaceEntry::StringCallbackKind:
        return "string";
    case NamespaceEntry::IntCallbackKind:
        return "int";
    case NamespaceEntry::FloatCallbackKind:
        return "float";
    case NamespaceEntry::VoidCallbackKind:
        return "void";
    case NamespaceEntry::BoolCallbackKind:
        return "bool";
    default:
        return "";
    }
}

void printEntries(const std::vector<NamespaceEntry*>& entries, bool detailed)
{
    for (const NamespaceEntry* entry : entries)
    {
        const char* word = returnWord(entry);
        const std::size_t length = std::strlen(word);
        // Pads the return word to eight columns so that the function names line up: "void" gets 4
        // spaces, "string" gets 2 and an empty word gets 8. The check against 8 keeps the unsigned
        // subtraction from wrapping for a longer word.
        const String padding(String::format("%*s", static_cast<int>(length < 8 ? 8 - length : 0), ""));
        Con::printLine("  %s%s%s%s", word, padding.c_str(), entry->mFunctionName.c_str(),
                       entry->getArgumentsString().c_str());
        if (detailed && entry->mUsage && *entry->mUsage)
            Con::printLine("    %s", entry->mUsage);
    }
}

// Prints the class, static fields, dynamic fields, methods and callbacks in that order. The
// detailed flag adds descriptions to static fields, methods and callbacks; dynamic fields print
// the same either way.
void dumpObject(SimObject* object, bool detailed)
{
    Con::printLine("Class: %s", object->getClassName());
    Con::printLine("Static Fields:");
    printStaticFields(object, detailed);
    Con::printLine("Dynamic Fields:");
    // An object without a dictionary has no dynamic fields, so the heading above stands alone.
    if (SimFieldDictionary* dictionary = object->getFieldDictionary())
        dictionary->printFields(object);

    Con::printLine("Methods:");
    // An object outside the simulation has no namespace, so no methods.
    Namespace* ns = object->getNamespace();
    if (!ns)
        return;
    Vector<NamespaceEntry*> list;
    ns->getEntryList(&list);
    std::vector<NamespaceEntry*> methods;
    std::vector<NamespaceEntry*> callbacks;
    for (NamespaceEntry* entry : list)
    {
        // Script callbacks are picked out first, whatever their type number is. Of the remaining
        // entries only those with a type of 0 or more are methods; negative kinds appear in
        // neither list.
        if (entry->mType == NamespaceEntry::ScriptCallbackKind)
            callbacks.push_back(entry);
        else if (entry->mType >= 0)
            methods.push_back(entry);
    }
    const auto byName = [](const NamespaceEntry* a, const NamespaceEntry* b)
    { return strcasecmp(a->mFunctionName.c_str(), b->mFunctionName.c_str()) < 0; };
    std::stable_sort(methods.begin(), methods.end(), byName);
    std::stable_sort(callbacks.begin(), callbacks.end(), byName);
    printEntries(methods, detailed);
    // Unlike the other sections, this heading is printed only when there is something to put under
    // it.
    if (!callbacks.empty())
    {
        Con::printLine("Callbacks:");
        printEntries(callbacks, detailed);
    }
}

// One pair per callable entry of the namespace chain: the key is the name, the
// value its argument bounds, prototype, script file and line, then its doc.
ArrayObject* dumpMethods(SimObject* object)
{
    Namespace* ns = object->getNamespace();
    // Tested before the array is created, so an object without a namespace leaves no empty array
    // behind.
    if (!ns)
        return nullptr;
    auto* methods = new ArrayObject;
    // The array must be registered before a script can refer to it. If registration fails it is
    // deleted directly, as nobody else holds it; on success it stays registered and nothing here
    // deletes it afterwards.
    if (!methods->addToSim())
    {
        delete methods;
        return nullptr;
    }
    Vector<NamespaceEntry*> list;
    ns->getEntryList(&list);
    for (const NamespaceEntry* entry : list)
    {
        if (entry->mType < 0)
            continue;
        const bool script = entry->mType == NamespaceEntry::ScriptFunctionKind;
        String value = String::format("%d\n%d\n", entry->mMinArgs, entry->mMaxArgs);
        value += entry->getPrototypeString();
        value += "\n";
        if (script && entry->mCode && !entry->mCode->fullPath.isNull())
            value += entry->mCode->fullPath.c_str();
        // This line break is added even when no path was written. A native method thus has empty
        // path and line entries, and a description still starts at the same position.
        value += "\n";
        if (script)
            value += String::format("%u", entry->mFunctionLineNumber);
        const String doc = entry->getDocString();
        // The separator is added only together with a description, so a value without one ends at
        // the line number.
        if (!doc.isEmpty())
        {
            value += "\n";
            value += doc;
        }
        methods->push_back(String(entry->mFunctionName.c_str()), value);
    }
    return methods;
}

void setName(SimObject* object, String newName)
{
    (void)object->assignName(newName.c_str());
}

// A null interned name becomes empty text, so scripts can compare the result with "" for an
// unnamed object. The internal name, namespace and file name getters follow the same rule.
const char* getName(SimObject* object)
{
    return object->getName().isNull() ? "" : object->getName().c_str();
}

void setInternalName(SimObject* object, String newName)
{
    object->setInternalName(newName.c_str());
}

const char* getInternalName(SimObject* object)
{
    return object->getInternalName().isNull() ? "" : object->getInternalName().c_str();
}

std::int32_t getId(SimObject* object)
{
    return static_cast<std::int32_t>(object->getId());
}

SimGroup* getGroup(SimObject* object)
{
    return object->getGroup();
}

// ---------------------------------------------------------------------------
// Script-only methods

bool isMethod(SimObject* object, String name)
{
    return object->isMethod(name.c_str());
}

const char* getClassNamespace(SimObject* object)
{
    return object->getClassNamespace().isNull() ? "" : object->getClassNamespace().c_str();
}

const char* getSuperClassNamespace(SimObject* object)
{
    return object->getSuperClassNamespace().isNull() ? "" : object->getSuperClassNamespace().c_str();
}

void setClassNamespace(SimObject* object, String name)
{
    object->setClassNamespace(name.c_str());
}

void setSuperClassNamespace(SimObject* object, String name)
{
    object->setSuperClassNamespace(name.c_str());
}

bool isExpanded(SimObject* object)
{
    return object->isExpanded();
}

void setIsExpanded(SimObject* object, bool state)
{
    object->setExpanded(state);
}

const char* getFilename(SimObject* object)
{
    return object->getFilename().isNull() ? "" : object->getFilename().c_str();
}

void setFilename(SimObject* object, String fileName)
{
    object->setFilename(fileName.c_str());
}

std::int32_t getDeclarationLine(SimObject* object)
{
    return object->getDeclarationLine();
}

// A null source leaves the object unchanged instead of being passed on.
void assignFieldsFrom(SimObject* object, SimObject* source)
{
    if (source)
        object->assignFieldsFrom(source);
}

bool getCanSave(SimObject* object)
{
    return object->getCanSave();
}

void setCanSave(SimObject* object, bool value)
{
    object->setCanSave(value);
}

// Passes on the result of the object's save, so a script can test whether it succeeded. The last
// two arguments have defaults in the registration below.
bool saveObject(SimObject* object, String fileName, bool selectedOnly, String preAppend)
{
    return object->save(fileName.c_str(), selectedOnly, preAppend.c_str());
}

const char* getClassName(SimObject* object)
{
    // Answers empty text when the object has no class rep, and asks for the name only when there
    // is one.
    return object->getClassRep() ? object->getClassName() : "";
}

bool isField(SimObject* object, String fieldName)
{
    // The empty name is refused first, so it is neither interned nor looked up.
    return !fieldName.isEmpty() && object->isField(StringTable::get().insert(fieldName.c_str()), true, true);
}

/// "name[index]" splits into the name and the index text; an explicit index
/// other than -1 replaces the index text.
struct FieldReference
{
    InternedString name;
    // Kept as text, not as a number: whatever stands between the brackets reaches the object
    // unchanged.
    String index;
    // Tells "a" from "a[]": both leave the index text empty, but only the second one names an
    // index.
    bool hasIndex = false;
};

// Splits at the first '[' when the text ends in ']'; any other text is taken whole as the name.
// Returns false for an empty name or an overlong part, and the caller must then ignore out, whose
// index may already be filled.
bool parseFieldReference(const String& text, std::int32_t index, FieldReference& out)
{
    const char* field = text.c_str();
    const std::size_t length = std::strlen(field);
    const char* open = std::strchr(field, '[');
    String name(field);
    if (length && field[length - 1] == ']' && open)
    {
        const std::size_t nameLength = static_cast<std::size_t>(open - field);
        // The 2 stands for the brackets. For "pos[12]" the length is 7 and the name takes 3, which
        // leaves 2 characters of index.
        const std::size_t indexLength = length - nameLength - 2;
        // Longer texts are refused, not cut: a cut name or index would
        // reach another field than the one the script named.
        if (nameLength > 1023 || indexLength > 63)
            return false;
        name = String(field, static_cast<std::uint32_t>(nameLength));
        out.index = String(open + 1, static_cast<std::uint32_t>(indexLength));
        out.hasIndex = true;
    }
    // Runs after the split so that the argument wins: "pos[2]" with index 5 gives the name "pos"
    // and the index "5". The brackets are still stripped from the name.
    if (index != -1)
    {
        out.index = String::format("%d", index);
        out.hasIndex = true;
    }
    // Checked after the split, so "[3]" is refused as well as empty text.
    if (name.isEmpty())
        return false;
    // Interned last, so a refused reference adds nothing to the string table.
    out.name = StringTable::get().insert(name.c_str());
    return true;
}

// Reads "pos[2]" or "pos" with index 2 in the same way, since both become the name "pos" and the
// index text "2". A reference that cannot be parsed reads as empty text.
const char* getFieldValue(SimObject* object, String fieldName, std::int32_t index)
{
    FieldReference ref;
    if (!parseFieldReference(fieldName, index, ref))
        return "";
    // With no index given in either form the object receives null rather than "0", which leaves
    // the meaning of a missing index to getDataField.
    return object->getDataField(ref.name, ref.hasIndex ? ref.index.c_str() : nullptr);
}

bool setFieldValue(SimObject* object, String fieldName, String value, std::int32_t index)
{
    FieldReference ref;
    // Uses the same parsing as getFieldValue, so a reference that reads an element also writes
    // that element. A refused reference writes nothing.
    if (parseFieldReference(fieldName, index, ref))
        object->setDataField(ref.name, ref.hasIndex ? ref.index.c_str() : nullptr, value.c_str());
    return true;
}

// Goes from the name to a type id and from there to the registered type. An empty name, or an id
// that no type is registered for, gives empty text.
const char* getFieldType(SimObject* object, String fieldName)
{
    if (fieldName.isEmpty())
        return "";
    ConsoleBaseType* type =
        ConsoleBaseType::getType(object->getDataFieldType(StringTable::get().insert(fieldName.c_str())));
    return type ? type->getTypeName().c_str() : "";
}

void setFieldType(SimObject* object, String fieldName, String typeName)
{
    // An empty name is ignored here too, before it can reach the string table.
    if (!fieldName.isEmpty())
        object->setDataFieldTypeByName(StringTable::get().insert(fieldName.c_str()), typeName.c_str());
}

void dumpClassHierarchy(SimObject* object)
{
    object->dumpClassHierarchy();
}

bool isMemberOfClass(SimObject* object, String className)
{
    return object->isMemberOfClass(className.c_str());
}

bool isInNamespaceHierarchy(SimObject* object, String name)
{
    return object->isInNamespaceHierarchy(name.c_str());
}

void deleteObject(SimObject* object)
{
    // Nothing may touch the object after this call, so it has to stay the last step.
    object->deleteObject();
}

std::int32_t getDynamicFieldCount(SimObject* object)
{
    SimFieldDictionary* dictionary = object->getFieldDictionary();
    // The dictionary may be missing, which counts as having no dynamic fields.
    return dictionary ? dictionary->getNumFields() : 0;
}

// Returns the name and value of one dynamic field, separated by a tab. The dictionary is walked
// from its start on each call, so a script that loops over all indices pays for the walk every
// time.
const char* getDynamicField(SimObject* object, std::int32_t index)
{
    if (SimFieldDictionary* dictionary = object->getFieldDictionary())
    {
        std::int32_t position = 0;
        // Positions follow the dictionary's iteration order, and the walk ends at a null entry. An
        // index that is negative or not below the field count matches nothing and falls through to
        // the warning.
        for (SimFieldDictionaryIterator it(dictionary); *it; ++it, ++position)
            if (position == index)
            {
                const SimFieldDictionary::Entry* entry = *it;
                // The formatted String is a temporary, so its text is handed to the script result
                // storage before the pointer is returned. A null value is written as empty text
                // after the tab.
                return EngineAPI::storeScriptResult(
                    String::format("%s\t%s", entry->slotName.c_str(), entry->value() ? entry->value() : ""));
            }
    }
    Con::warnLine("Invalid dynamic field index passed to SimObject::getDynamicField!");
    return "";
}

// Counts exactly the entries that getField numbers, markers excluded, so a script can loop from 0
// to this count minus 1. The two must keep skipping the same entries.
std::int32_t getFieldCount(SimObject* object)
{
    std::int32_t count = 0;
    if (const AbstractClassRep* rep = object->getClassRep())
        for (const AbstractClassRep::Field& field : rep->getFieldList())
            count += field.isMarker() ? 0 : 1;
    return count;
}

// With a marker, a field A, another marker and a field B registered in that order, index 0 is A
// and index 1 is B. An index outside the range, negative ones included, gives empty text.
const char* getField(SimObject* object, std::int32_t index)
{
    std::int32_t position = 0;
    if (const AbstractClassRep* rep = object->getClassRep())
        for (const AbstractClassRep::Field& field : rep->getFieldList())
        {
            // Skipped before position is advanced, so markers use up no index.
            if (field.isMarker())
                continue;
            // The spelling the class registered: the interned name keeps the
            // first spelling the string table met.
            if (position++ == index)
                return field.spelling ? field.spelling : field.name.isNull() ? "" : field.name.c_str();
        }
    return "";
}

// "call" and "schedule" take any number of arguments and pass them on as they came.

ConsoleMethod(SimObject, call, const char*, 3, 0, "")
{
    // argv: "call", object, method, arguments... -> method, object, arguments...
    std::vector<ScriptValueRef> args(argv + 1, argv + argc);
    // The registered minimum of 3 arguments guarantees that both entries exist. For "call",
    // object, "fire", "x" the copy holds object, "fire", "x" and becomes "fire", object, "x", the
    // order execute expects.
    std::swap(args[0], args[1]);
    const ScriptValueRef result =
        Con::execute(object, static_cast<std::int32_t>(args.size()), args.data(), false);
    // The text is copied into the script result storage because result and args end with this
    // function.
    return EngineAPI::storeScriptResult(String(result.getText()));
}

// Queues a method call on the object for later and returns queueEvent's result to the script. The
// minimum of 4 covers the delay and the method name, so argv[2] and argv[3] can be read without a
// check.
ConsoleMethod(SimObject, schedule, std::int32_t, 4, 0, "")
{
    // argv: "schedule", object, time, method, arguments... -> method, object, arguments...
    const SimTime delay = Sim::delayFromText(argv[2].getText());
    std::vector<ScriptValueRef> args;
    // The method name goes first and the object second, as in call. The time stays out of the
    // list, because the method itself does not receive it.
    args.push_back(argv[3]);
    args.push_back(argv[1]);
    // Starts behind the method name; a call without further arguments leaves just the two entries
    // above.
    for (std::int32_t i = 4; i < argc; ++i)
        args.push_back(argv[i]);
    auto* event = new SimConsoleEvent(static_cast<std::int32_t>(args.size()), args.data(), true);
    // The queue is given a point in time, not a span: a delay of 250 requested at time 5000 is
    // queued for 5250.
    return static_cast<std::int32_t>(Sim::queueEvent(object, event, Sim::getCurrentTime() + delay));
}

} // namespace

// ---------------------------------------------------------------------------
// Registration: exported methods first, then the script-only ones.

ENGINE_SCRIPT_METHOD0(SimObject, dumpGroupHierarchy, dumpGroupHierarchy, "virtual void dumpGroupHierarchy()",
                      "Dump the hierarchy of this object up to RootGroup to the console.");
// Has no default, so the script must name a group; the implementation answers false when that
// group is null.
ENGINE_SCRIPT_METHOD(
    SimObject, isChildOfGroup, isChildOfGroup, "virtual bool isChildOfGroup( SimGroup* group )",
    "Test whether the object belongs directly or indirectly to the given group.\n@param group The "
    "SimGroup object.\n@return True if the object is a child of the given group or a child of a "
    "group that the given group is directly or indirectly a child to.");
ENGINE_SCRIPT_METHOD0(SimObject, isSelected, isSelected, "virtual bool isSelected()",
                      "Get whether the object has been marked as selected. (in editor)\n@return True if the "
                      "object is currently selected.");
// The trailing true is the default for state: calling the method without an argument selects the
// object, and clearing the mark needs an explicit false. The other flag setters in this group work
// the same way.
ENGINE_SCRIPT_METHOD(SimObject, setIsSelected, setIsSelected, "virtual void setIsSelected( bool state )",
                     "Set whether the object has been marked as selected. (in editor)\n@param state True if "
                     "object is to be marked selected; false if not.",
                     true);
ENGINE_SCRIPT_METHOD0(SimObject, isEditorOnly, isEditorOnly, "virtual bool isEditorOnly()",
                      "Return true if the object is only used by the editor.\n@return True if this object "
                      "exists only for the sake of editing.");
ENGINE_SCRIPT_METHOD(
    SimObject, setEditorOnly, setEditorOnly, "virtual void setEditorOnly( bool value )",
    "Set/clear the editor-only flag on this object.\n@param value If true, the object is marked "
    "as existing only for the editor.",
    true);
ENGINE_SCRIPT_METHOD0(
    SimObject, isNameChangeAllowed, isNameChangeAllowed, "virtual bool isNameChangeAllowed()",
    "Get whether this object may be renamed.\n@return True if this object can be renamed; false "
    "otherwise.");
ENGINE_SCRIPT_METHOD(SimObject, setNameChangeAllowed, setNameChangeAllowed,
                     "virtual void setNameChangeAllowed( bool value )",
                     "Set whether this object can be renamed from its first name.\n@param value If true, "
                     "renaming is allowed for this object; if false, trying to change the name of the object "
                     "will generate a console error.",
                     true);
// The script name and the implementation differ here: clone is bound to cloneObject, deepClone to
// deepCloneObject and dump to dumpObject.
ENGINE_SCRIPT_METHOD0(SimObject, clone, cloneObject, "virtual SimObject* clone()",
                      "Create a copy of this object.\n@return An exact duplicate of this object.");
ENGINE_SCRIPT_METHOD0(
    SimObject, deepClone, deepCloneObject, "virtual SimObject* deepClone()",
    "Create a copy of this object and all its subobjects.\n@return An exact duplicate of this "
    "object and all objects it references.");
ENGINE_SCRIPT_METHOD(
    SimObject, setLocked, setLocked, "virtual void setLocked( bool value )",
    "Lock/unlock the object in the editor.\n@param value If true, the object will be locked; if "
    "false, the object will be unlocked.",
    true);
ENGINE_SCRIPT_METHOD(
    SimObject, setHidden, setHidden, "virtual void setHidden( bool value )",
    "Hide/unhide the object.\n@param value If true, the object will be hidden; if false, the "
    "object will be unhidden.",
    true);
// Defaults to the short form, so descriptions are printed only when the script passes true.
ENGINE_SCRIPT_METHOD(
    SimObject, dump, dumpObject, "virtual void dump( bool detailed )",
    "Dump a description of all fields and methods defined on this object to the console.\n@param "
    "detailed Whether to print detailed information about members.",
    false);
ENGINE_SCRIPT_METHOD(
    SimObject, setName, setName, "virtual void setName( const char* newName )",
    "Set the global name of the object.\n@param newName The new global name to assign to the "
    "object.\n@note If name changing is disallowed on the object, the method will fail with a "
    "console error.");
ENGINE_SCRIPT_METHOD0(SimObject, getName, getName, "virtual const char* getName()",
                      "Get the global name of the object.\n@return The global name assigned to the object.");
ENGINE_SCRIPT_METHOD(
    SimObject, setInternalName, setInternalName,
    "virtual void setInternalName( const char* newInternalName )",
    "Set the internal name of the object.\n@param newInternalName The new internal name for the "
    "object.");
ENGINE_SCRIPT_METHOD0(SimObject, getInternalName, getInternalName, "virtual const char* getInternalName()",
                      "Get the internal name of the object.\n@return The internal name of the object.");
ENGINE_SCRIPT_METHOD0(SimObject, getId, getId, "virtual S32 getId()",
                      "Get the underlying unique numeric ID of the object.\n@note Object IDs are unique only "
                      "during single engine runs.\n@return The unique numeric ID of the object.");
ENGINE_SCRIPT_METHOD0(
    SimObject, getGroup, getGroup, "virtual SimGroup* getGroup()",
    "Get the group that this object is contained in.\n@note If not assigned to particular "
    "SimGroup, an object belongs to RootGroup.\n@return The SimGroup object to which the object "
    "belongs.");

/// A script method that is not exported: the same wrapper, no thunk.
#define SIM_OBJECT_SCRIPT_METHOD(method, impl, usage, ...)                                                   \
    static const EngineAPI::DefaultsOf<&impl>::Type scriptDefaults_##method{__VA_ARGS__};                    \
    using scriptWrapper_##method = EngineAPI::ScriptMethod<&impl, &scriptDefaults_##method>;                 \
    static ConsoleConstructor scriptRecord_##method(                                                         \
        "SimObject", #method, &scriptWrapper_##method::call, usage,                                          \
        scriptWrapper_##method::minArgs(scriptDefaults_##method.mNumDefaultArgs),                            \
        scriptWrapper_##method::maxArgs())

// Each use creates three static items whose names are built from the method name, so a name can be
// registered only once in this file. The record keeps pointers to the wrapper, whose argument
// bounds come from the implementation's signature and the number of defaults.
SIM_OBJECT_SCRIPT_METHOD(isMethod, isMethod,
                         "( string methodName )Test whether the given method is defined on this object.");
SIM_OBJECT_SCRIPT_METHOD(getClassNamespace, getClassNamespace,
                         "()Get the name of the class namespace assigned to this object.");
SIM_OBJECT_SCRIPT_METHOD(getSuperClassNamespace, getSuperClassNamespace,
                         "()Get the name of the superclass namespace assigned to this object.");
SIM_OBJECT_SCRIPT_METHOD(setClassNamespace, setClassNamespace,
                         "( string name )Assign a class namespace to this object.");
SIM_OBJECT_SCRIPT_METHOD(setSuperClassNamespace, setSuperClassNamespace,
                         "( string name )Assign a superclass namespace to this object.");
SIM_OBJECT_SCRIPT_METHOD(isExpanded, isExpanded,
                         "()Get whether the object has been marked as expanded. (in editor)");
SIM_OBJECT_SCRIPT_METHOD(setIsExpanded, setIsExpanded,
                         "( bool state=true )Set whether the object has been marked as expanded. (in editor)",
                         true);
SIM_OBJECT_SCRIPT_METHOD(getFilename, getFilename, "()Returns the filename the object is attached to.");
SIM_OBJECT_SCRIPT_METHOD(setFilename, setFilename,
                         "( string fileName )Sets the object's file name and path.");
SIM_OBJECT_SCRIPT_METHOD(getDeclarationLine, getDeclarationLine,
                         "()Get the line number at which the object is defined in its file.");
SIM_OBJECT_SCRIPT_METHOD(assignFieldsFrom, assignFieldsFrom,
                         "( SimObject fromObject )Copy fields from another object onto this one.");
SIM_OBJECT_SCRIPT_METHOD(getCanSave, getCanSave, "()Get whether the object will be included in saves.");
SIM_OBJECT_SCRIPT_METHOD(setCanSave, setCanSave,
                         "( bool value=true )Set whether the object will be included in saves.", true);
// The two defaults belong to the last two parameters, selectedOnly and preAppend, so a script may
// pass just the file name. Their order must follow the parameters of saveObject.
SIM_OBJECT_SCRIPT_METHOD(save, saveObject,
                         "( string fileName, bool selectedOnly=false, string preAppendString=\"\" )Save out "
                         "the object to the given file.",
                         false, "");
SIM_OBJECT_SCRIPT_METHOD(getClassName, getClassName,
                         "()Get the name of the C++ class which the object is an instance of.");
SIM_OBJECT_SCRIPT_METHOD(isField, isField,
                         "( string fieldName )Test whether the given field is defined on this object.");
// The default -1 is the value parseFieldReference treats as "no explicit index". Changing it here
// alone would make every plain read address an element.
SIM_OBJECT_SCRIPT_METHOD(
    getFieldValue, getFieldValue,
    "( string fieldName, int index=-1 )Return the value of the given field on this object.", -1);
// Only the index has a default; the value must be given, even to store empty text.
SIM_OBJECT_SCRIPT_METHOD(
    setFieldValue, setFieldValue,
    "( string fieldName, string value, int index=-1 )Set the value of the given field on this object.", -1);
SIM_OBJECT_SCRIPT_METHOD(getFieldType, getFieldType,
                         "( string fieldName )Get the console type code of the given field.");
SIM_OBJECT_SCRIPT_METHOD(setFieldType, setFieldType,
                         "( string fieldName, string type )Set the console type code for the given field.");
// The layout described in this usage text is the one dumpMethods builds, so the two have to change
// together.
SIM_OBJECT_SCRIPT_METHOD(
    dumpMethods, dumpMethods,
    "()List the methods defined on this object.\n@return An ArrayObject with one pair per "
    "method: its name as key, and as value its minimum and maximum argument counts, its "
    "prototype, script file and line, and its description, one per line.");
SIM_OBJECT_SCRIPT_METHOD(dumpClassHierarchy, dumpClassHierarchy,
                         "()Dump the native C++ class hierarchy of this object's C++ class to the console.");
SIM_OBJECT_SCRIPT_METHOD(isMemberOfClass, isMemberOfClass,
                         "( string className )Test whether this object is a member of the specified class.");
SIM_OBJECT_SCRIPT_METHOD(isInNamespaceHierarchy, isInNamespaceHierarchy,
                         "( string name )Test whether the namespace of this object is a direct or indirect "
                         "child to the given namespace.");
// The method name may be a C++ keyword because the macro only turns it into text or joins it to a
// prefix. The implementation needs another name, deleteObject.
SIM_OBJECT_SCRIPT_METHOD(delete, deleteObject, "Delete and remove the object.");
SIM_OBJECT_SCRIPT_METHOD(getDynamicFieldCount, getDynamicFieldCount,
                         "()Get the number of dynamic fields defined on the object.");
SIM_OBJECT_SCRIPT_METHOD(getDynamicField, getDynamicField,
                         "( int index )Get a value of a dynamic field by index.");
// Meant to be used with getField below: valid indices run from 0 to this count minus 1.
SIM_OBJECT_SCRIPT_METHOD(getFieldCount, getFieldCount,
                         "Get the number of static fields on the object.\n@return The number of static "
                         "fields defined on the object.");
SIM_OBJECT_SCRIPT_METHOD(getField, getField,
                         "( int index )Retrieve the name of the static field at the given index.");
