// Engine-side access to script variables and object fields by name, typed
// native values, input-line completion and the $instantGroup stack.
#include "console/runtime/consoleVariables.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "console/sim/simObject.h"
#include "core/strings/stringFunctions.h"

namespace
{
// Lets engine code reach script state by name: a text name is tried as "object.field" first, and
// otherwise gets its '$' and goes to the global table. Numeric stores to globals write the entry's
// value directly and then raise its change signal, while stores to object fields travel as text.
// Name building, path splitting and completion work in fixed static buffers of this size, so their
// results must be used or interned before the next call. The $instantGroup functions at the end
// are built on the same text getter and setter, plus a cached check that the start-up binding
// still stands.
constexpr std::uint32_t ScratchSize = 4096;

// Names are prefixed and paths split in here; the next call overwrites it.
char gNameScratch[ScratchSize];

// Completion state of the console input line.
char gCompletionLine[ScratchSize];
// Offset in the line where the word being completed begins, and how many of its characters were
// typed. The length stays at the typed part while repeated tabs replace the word.
std::uint32_t gCompletionStart = 0;
std::uint32_t gCompletionLength = 0;
char gCompletionObjectName[ScratchSize];
// Id of the object before the '.', or 0 when the word is a global or a function.
SimObjectId gCompletionObjectId = 0;

String gInstantGroup;
// The entry made at start-up. It is only compared by address, never read through, because a script
// may have deleted it since.
VariableEntry* gInstantGroupEntry = nullptr;
InternedString gInstantGroupName;
Vector<String>& instantGroupStack()
{
    // A function-local static is built on first use, so a push is valid even during static
    // initialization of another source file.
    static Vector<String> stack;
    return stack;
}

// Gives back one of three pointers: null for a null or too long name, the caller's own pointer
// when the prefix is already there, or the shared scratch buffer. Callers intern or look up the
// result at once, because the next prefixing or path split overwrites the buffer.
const char* prependChar(char prefix, const char* name)
{
    if (!name)
        return nullptr;
    if (name[0] == prefix)
        return name;
    const std::size_t length = std::strlen(name);
    // The 2 covers the prefix and the terminating NUL, so the longest name that can be prefixed
    // has 4,094 characters. A name that already carries its prefix returned earlier and has no
    // such limit.
    if (length + 2 > ScratchSize)
    {
        Con::errorLine("Con::prependName - variable name too long: %.64s...", name);
        return nullptr;
    }
    gNameScratch[0] = prefix;
    std::memcpy(gNameScratch + 1, name, length + 1);
    return gNameScratch;
}

// Interning at once gives callers a name that outlives the scratch buffer. The result is null
// exactly when no prefixed name could be made, which callers test before touching the table.
InternedString globalName(const char* name)
{
    const char* prefixed = Con::prependDollar(name);
    return prefixed ? StringTable::get().insert(prefixed) : InternedString();
}

VariableTable& globals()
{
    return gEvalState.getGlobals();
}

// The global entry of a name, ready to take a value: null (after the error
// line) when it is a constant.
VariableEntry* assignableGlobal(const char* name)
{
    const InternedString interned = globalName(name);
    if (interned.isNull())
        return nullptr;
    VariableEntry* entry = globals().findOrAdd(interned);
    return entry && !entry->refusesStore() ? entry : nullptr;
}

// setInt and setFloat are called on the entry itself rather than through the table's setVariable,
// so their callers follow each store with this call. It must come after the store, so that
// listeners see the new value.
void notifyChanged(VariableEntry* entry)
{
    if (VariableChangeSignal* signal = entry->getNotify())
        signal->notify();
}

// Empty text means "no value" and yields the default. "TRUE" and "0.5" are true; "0", "false" and
// "yes" are false, because strtof finds no number in the words and gives 0.
bool readBool(const char* text, bool defaultValue)
{
    if (!text || !*text)
        return defaultValue;
    if (strcasecmp(text, "true") == 0)
        return true;
    return std::strtof(text, nullptr) != 0.0f;
}
} // namespace

namespace Con
{
// ---------------------------------------------------------------------------
// Names

const char* prependDollar(const char* name)
{
    return prependChar('$', name);
}

const char* prependPercent(const char* name)
{
    return prependChar('%', name);
}

// Splits at the first '.', so "a.b.c" means field "b.c" of object "a". The '$' test comes first,
// so a global whose name contains a '.' is never taken for an object field. object and fieldName
// are written only on success; after false they hold what the caller put there.
bool resolveObjectFieldPath(const char* name, SimObject*& object, InternedString& fieldName)
{
    if (!name || name[0] == '$')
        return false;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return false;
    const std::size_t objectLength = static_cast<std::size_t>(dot - name);
    // The object name needs room for its NUL in the scratch buffer, and "name." with nothing after
    // the '.' is refused here, before any object lookup.
    if (objectLength + 1 > ScratchSize || dot[1] == '\0')
        return false;
    std::memcpy(gNameScratch, name, objectLength);
    gNameScratch[objectLength] = '\0';
    SimObject* found = Sim::lookupObject(gNameScratch);
    if (!found)
        return false;
    object = found;
    fieldName = StringTable::get().insert(dot + 1);
    return true;
}

// The null and "" results differ on purpose for the getters: null sends them on to the globals,
// while "" ends the search and makes the numeric getters use their default.
const char* getObjectFieldPathText(const char* name)
{
    if (!name || name[0] == '$' || !std::strchr(name, '.'))
        return nullptr;
    SimObject* object = nullptr;
    InternedString field;
    if (!resolveObjectFieldPath(name, object, field))
        return "";
    return object->getDataField(field, nullptr);
}

// ---------------------------------------------------------------------------
// Globals and object fields

void setVariableText(const char* name, const char* value)
{
    SimObject* object = nullptr;
    InternedString field;
    // An object field takes precedence over a global. A null value is stored as the empty text on
    // both routes.
    if (resolveObjectFieldPath(name, object, field))
    {
        object->setDataField(field, nullptr, value ? value : "");
        return;
    }
    const InternedString interned = globalName(name);
    if (!interned.isNull())
        globals().setVariable(interned, value ? value : "");
}

void setVariableBool(const char* name, bool value)
{
    setVariableText(name, value ? "1" : "0");
}

void setVariableInt(const char* name, std::int32_t value)
{
    SimObject* object = nullptr;
    InternedString field;
    if (resolveObjectFieldPath(name, object, field))
    {
        // The longest 32-bit value, "-2147483648", needs 12 bytes with its NUL, so 16 are enough.
        char text[16];
        (void)formatToBuffer(text, sizeof(text), "%d", value);
        object->setDataField(field, nullptr, text);
        return;
    }
    if (VariableEntry* entry = assignableGlobal(name))
    {
        // The value is stored as unsigned: -1 goes in as 4294967295, and the cast in
        // getVariableInt turns that back into -1.
        entry->mValue.setInt(static_cast<std::uint32_t>(value));
        notifyChanged(entry);
    }
}

// Skips the object field test, the '$' prefixing and the interning of the text overload, so it
// leaves the scratch buffer alone. A constant is refused here just as in assignableGlobal.
void setVariableInt(InternedString name, std::int32_t value)
{
    if (name.isNull())
        return;
    VariableEntry* entry = globals().findOrAdd(name);
    if (!entry || entry->refusesStore())
        return;
    entry->mValue.setInt(static_cast<std::uint32_t>(value));
    notifyChanged(entry);
}

void setVariableFloat(const char* name, float value)
{
    SimObject* object = nullptr;
    InternedString field;
    if (resolveObjectFieldPath(name, object, field))
    {
        // "%g" keeps six significant digits, so 1234567 reaches the field as "1.23457e+06". A
        // global receives the float itself and loses nothing on the way in.
        char text[64];
        (void)formatToBuffer(text, sizeof(text), "%g", static_cast<double>(value));
        object->setDataField(field, nullptr, text);
        return;
    }
    if (VariableEntry* entry = assignableGlobal(name))
    {
        entry->mValue.setFloat(value);
        notifyChanged(entry);
    }
}

const char* getVariableText(const char* name)
{
    if (const char* text = getObjectFieldPathText(name))
        return text;
    VariableEntry* entry = findGlobalVariable(name);
    return entry ? entry->mValue.getText() : "";
}

bool getVariableBool(const char* name, bool defaultValue)
{
    if (const char* text = getObjectFieldPathText(name))
        return readBool(text, defaultValue);
    VariableEntry* entry = findGlobalVariable(name);
    // Goes through the text rather than a number so that a global holding "true" counts as true. A
    // global that exists but is empty still gives the default.
    return entry ? readBool(entry->mValue.getText(), defaultValue) : defaultValue;
}

std::int32_t getVariableInt(const char* name, std::int32_t defaultValue)
{
    // The default stands in for empty text only. Text that does not start with a number, such as
    // "abc", reads as 0, and "12abc" reads as 12.
    if (const char* text = getObjectFieldPathText(name))
        return *text ? static_cast<std::int32_t>(std::strtol(text, nullptr, 10)) : defaultValue;
    VariableEntry* entry = findGlobalVariable(name);
    return entry ? static_cast<std::int32_t>(entry->mValue.getInt()) : defaultValue;
}

float getVariableFloat(const char* name, float defaultValue)
{
    if (const char* text = getObjectFieldPathText(name))
        return *text ? std::strtof(text, nullptr) : defaultValue;
    VariableEntry* entry = findGlobalVariable(name);
    return entry ? entry->mValue.getFloat() : defaultValue;
}

VariableEntry* findGlobalVariable(const char* name)
{
    const char* prefixed = prependDollar(name);
    if (!prefixed)
        return nullptr;
    // A name that was never interned names no variable.
    const InternedString interned = globals().lookupName(prefixed);
    return findGlobalVariable(interned);
}

VariableEntry* findGlobalVariable(InternedString name)
{
    return name.isNull() ? nullptr : globals().find(name);
}

// Unlike findGlobalVariable, this interns the name and creates the entry when it is absent, so
// null is no sign of an unknown variable.
VariableEntry* findOrAddGlobalVariable(const char* name)
{
    const InternedString interned = globalName(name);
    return interned.isNull() ? nullptr : globals().findOrAdd(interned);
}

VariableEntry* addVariable(const char* name, std::int32_t type, void* storage, const char* usage)
{
    return globals().bindVariable(name, type, storage, usage);
}

VariableEntry* addConstant(const char* name, const std::int32_t* storage, const char* usage)
{
    // The const_cast is there because bindVariable takes untyped writable storage. Marking the
    // entry constant straight after binding is what makes refusesStore turn later assignments
    // away.
    VariableEntry* entry = globals().bindVariable(name, TypeS32, const_cast<std::int32_t*>(storage), usage);
    globals().setConstant(entry, true);
    return entry;
}

bool removeVariable(const char* name)
{
    const char* prefixed = prependDollar(name);
    if (!prefixed)
        return false;
    const InternedString interned = globals().lookupName(prefixed);
    return !interned.isNull() && globals().removeVariable(interned);
}

void addVariableNotify(const char* name, const VariableNotify& callback)
{
    globals().addNotify(name, callback);
}

void removeVariableNotify(const char* name, const VariableNotify& callback)
{
    globals().removeNotify(name, callback);
}

// ---------------------------------------------------------------------------
// Locals

void setLocalVariable(const char* name, const char* value)
{
    const std::uint32_t depth = gEvalState.getStackDepth();
    const char* prefixed = prependPercent(name);
    // With no script function running there is no frame, and depth - 1 would wrap around to
    // 4294967295. The store is then dropped silently, and the getter below answers "".
    if (depth == 0 || !prefixed)
        return;
    gEvalState.getFrame(depth - 1)->setVariable(StringTable::get().insert(prefixed), value ? value : "");
}

const char* getLocalVariable(const char* name)
{
    const std::uint32_t depth = gEvalState.getStackDepth();
    const char* prefixed = prependPercent(name);
    if (depth == 0 || !prefixed)
        return "";
    return gEvalState.getFrame(depth - 1)->getVariableText(StringTable::get().insert(prefixed));
}

// ---------------------------------------------------------------------------
// Typed native values

void setTypedValue(std::int32_t type, void* storage, std::uint32_t index, std::int32_t argc,
                   const char** argv, const EnumTable* table, std::uint32_t flags)
{
    ConsoleBaseType* consoleType = ConsoleBaseType::getType(type);
    if (!consoleType)
    {
        Con::errorLine("Con::setTypedValue - unknown console type %d", type);
        return;
    }
    if (!storage)
        return;
    // index counts elements, not bytes: with a type size of 4, index 3 addresses storage + 12. The
    // range is not checked here, so the caller must keep index inside its array.
    void* element =
        static_cast<char*>(storage) + static_cast<std::size_t>(index) * consoleType->getTypeSize();
    consoleType->setData(element, argc, argv, table, flags);
}

const char* getTypedValueText(std::int32_t type, const void* storage, std::uint32_t index,
                              const EnumTable* table, std::uint32_t flags)
{
    ConsoleBaseType* consoleType = ConsoleBaseType::getType(type);
    if (!consoleType)
    {
        Con::errorLine("Con::getTypedValueText - unknown console type %d", type);
        return "";
    }
    if (!storage)
        return "";
    const void* element =
        static_cast<const char*>(storage) + static_cast<std::size_t>(index) * consoleType->getTypeSize();
    const char* text = consoleType->getData(element, table, flags);
    return text ? text : "";
}

const char* getFormattedTypedText(std::int32_t type, const char* data, const EnumTable* table,
                                  std::uint32_t flags)
{
    ConsoleBaseType* consoleType = ConsoleBaseType::getType(type);
    if (!consoleType)
    {
        Con::errorLine("Con::getFormattedTypedText - unknown console type %d", type);
        return data ? data : "";
    }
    if (!data)
        data = "";
    // Datablock values are passed through as given, without the variable lookup or the parse and
    // print round trip below.
    if (consoleType->isDatablockType())
        return data;

    // data is usually a plain value rather than a variable's name, so a failed lookup is normal
    // and must not warn. The previous setting is saved and put back instead of being forced on,
    // since it may have been off already.
    const bool warn = gWarnUndefinedScriptVariables;
    gWarnUndefinedScriptVariables = false;
    const char* variable = getVariableText(data);
    gWarnUndefinedScriptVariables = warn;
    if (variable && *variable)
        return variable;

    // A temporary native value is parsed from the text and printed back, which gives the type's
    // own spelling. It belongs to this function and is deleted once its text has been copied; a
    // type that makes none leaves data unchanged.
    void* value = consoleType->newNativeValue();
    if (!value)
        return data;
    const char* argv[1] = {data};
    consoleType->setData(value, 1, argv, table, flags);
    // The type's text may itself live in the scratch buffer it is copied into.
    const String text(consoleType->getData(value, table, flags));
    consoleType->deleteNativeValue(value);
    char* buffer = gScriptStringStack.reserveScratch(2048);
    if (!buffer)
        return "";
    (void)formatToBuffer(buffer, 2048, "%s", text.c_str());
    return buffer;
}

// ---------------------------------------------------------------------------
// Input line

std::uint32_t tabComplete(char* inputBuffer, std::uint32_t cursorPos, std::uint32_t maxResultLength,
                          bool forwardTab)
{
    if (!inputBuffer || !*inputBuffer)
        return cursorPos;
    const std::uint32_t usable = maxResultLength < ScratchSize ? maxResultLength : ScratchSize;
    const std::uint32_t lineLength = static_cast<std::uint32_t>(std::strlen(inputBuffer));
    if (cursorPos > lineLength)
        cursorPos = lineLength;
    if (usable == 0)
        return cursorPos;

    // A cursor moved in front of the recorded word starts a new word too.
    if (std::strcmp(inputBuffer, gCompletionLine) != 0 || gCompletionStart > cursorPos)
    {
        (void)formatToBuffer(gCompletionLine, sizeof(gCompletionLine), "%s", inputBuffer);
        std::uint32_t start = cursorPos;
        // Walks back to the start of the word. For "echo($pl" with the cursor at 8 it stops behind
        // the '(', giving start 5 and length 3.
        while (start > 0 && inputBuffer[start - 1] != ' ' && inputBuffer[start - 1] != '(' &&
               inputBuffer[start - 1] != '.')
            --start;
        gCompletionStart = start;
        gCompletionLength = cursorPos - start;
        gCompletionObjectId = 0;

        // A '.' before the word asks for a member of an object. For "player.get" with the cursor
        // at 10, start is 7 and the name covers offsets 0 to 5. start must be at least 2 to leave
        // room for a name before the '.'.
        if (start >= 2 && inputBuffer[start - 1] == '.')
        {
            const std::uint32_t nameEnd = start - 1;
            std::uint32_t nameStart = nameEnd;
            // This walk does not stop at '.', so "a.b.c" looks up the object "a.b".
            while (nameStart > 0 && inputBuffer[nameStart - 1] != ' ' && inputBuffer[nameStart - 1] != '(')
                --nameStart;
            const std::uint32_t nameLength = nameEnd - nameStart;
            if (nameLength == 0)
                return cursorPos;
            std::memcpy(gCompletionObjectName, inputBuffer + nameStart, nameLength);
            gCompletionObjectName[nameLength] = '\0';
            SimObject* object = Sim::lookupObject(gCompletionObjectName);
            if (!object)
                return cursorPos;
            gCompletionObjectId = object->getId();
        }
    }

    // Cuts the line at the cursor, so whatever followed it is dropped even when no candidate is
    // found.
    inputBuffer[cursorPos] = '\0';
    const char* word = inputBuffer + gCompletionStart;
    const char* candidate = nullptr;
    // The object is held by id: it may have been deleted since the word was typed.
    SimObject* object = gCompletionObjectId ? Sim::lookupObjectById(gCompletionObjectId) : nullptr;
    // When an id is recorded but its object is gone, neither branch runs and there is no
    // candidate. A member name is never completed from the global functions instead.
    if (object)
    {
        if (Namespace* ns = object->getNamespace())
            candidate = ns->tabComplete(word, gCompletionLength, forwardTab);
    }
    else if (!gCompletionObjectId)
    {
        if (word[0] == '$')
            candidate = globals().tabComplete(word, gCompletionLength, forwardTab);
        else
            candidate = Namespace::global()->tabComplete(word, gCompletionLength, forwardTab);
    }

    if (candidate && gCompletionStart < usable)
    {
        std::uint32_t length = static_cast<std::uint32_t>(std::strlen(candidate));
        // Shortens the candidate to leave room for the NUL: with usable 16, start 10 and a
        // candidate of 8 characters, 5 are copied and the NUL lands at offset 15.
        if (gCompletionStart + length >= usable)
            length = usable - gCompletionStart - 1;
        std::memcpy(inputBuffer + gCompletionStart, candidate, length);
        cursorPos = gCompletionStart + length;
        inputBuffer[cursorPos] = '\0';
    }
    (void)formatToBuffer(gCompletionLine, sizeof(gCompletionLine), "%s", inputBuffer);
    // The completed line was recorded just before this, so another tab on the unchanged line skips
    // the word search. After "ec" became "echo", the recorded length is still 2, and the search
    // can move on among names matching "ec".
    return cursorPos;
}

void stripColorChars(char* line)
{
    if (!line)
        return;
    char* out = line;
    for (const char* in = line; *in; ++in)
    {
        const unsigned char c = static_cast<unsigned char>(*in);
        // Tab (9), newline (10) and carriage return (13) lie between the colour codes and are
        // kept. Since out never runs ahead of in, the line can be rewritten in place.
        const bool colour = (c >= 1 && c <= 7) || c == 11 || c == 12 || (c >= 14 && c <= 17);
        if (!colour)
            *out++ = *in;
    }
    *out = '\0';
}

// ---------------------------------------------------------------------------
// $instantGroup

void initInstantGroup()
{
    gInstantGroupName = StringTable::get().insert("$instantGroup");
    gInstantGroupEntry =
        addVariable("$instantGroup", TypeRealString, &gInstantGroup,
                    "The group that objects will be added to when they are created.\n@ingroup Console\n");
}

const char* getInstantGroupText()
{
    // The bound entry can only go away, or another be made at its place,
    // when the globals' stamp moves on: it is looked for again only then.
    static std::uint64_t checkedStamp = 0;
    // The starting values are harmless even if the first stamp is 0: bound stays false and the
    // lookup at the end gives the answer.
    static bool bound = false;
    if (const std::uint64_t stamp = VariableTable::globalsStamp(); stamp != checkedStamp)
    {
        VariableEntry* entry = findGlobalVariable(gInstantGroupName);
        // The address alone proves little, since a new entry may occupy the old one's memory.
        // isTyped also demands that the entry is bound to native storage, as a plain variable made
        // by a script is not.
        bound = entry && entry == gInstantGroupEntry && entry->mValue.isTyped();
        checkedStamp = stamp;
    }
    if (bound)
        return gInstantGroup.c_str();
    // Deleted by a script, and perhaps made again as a plain variable.
    VariableEntry* entry = findGlobalVariable(gInstantGroupName);
    return entry ? entry->mValue.getText() : "";
}

void pushInstantGroup(const String& name)
{
    // The old text is copied into a String before the variable changes, because the pointer
    // returned may refer to the very storage that is about to be overwritten.
    instantGroupStack().push_back(String(getVariableText("$instantGroup")));
    setVariableText("$instantGroup", name.c_str());
}

void popInstantGroup()
{
    Vector<String>& stack = instantGroupStack();
    // A pop without a matching push clears the group instead of failing.
    if (stack.empty())
    {
        setVariableText("$instantGroup", "");
        return;
    }
    // The text is stored before pop_back, which destroys the String that c_str points into.
    setVariableText("$instantGroup", stack.last().c_str());
    stack.pop_back();
}
} // namespace Con
