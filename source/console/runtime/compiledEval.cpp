// The bytecode interpreter: CodeBlock::execute and the machinery its
// instructions name (typed stacks, current variable, objects and fields,
// calls, iteration, object declarations).
//
// Every stack a run uses grows on demand up to a bound far beyond what calls
// nested to the depth limit need. A run that would exceed a bound, or nest
// calls deeper than the limit, ends the whole script run with an error line:
// a computed value is never silently wrong. Pops never go below the bottom,
// so code that does not balance its stacks (a hand-made ".dso") stays inside them.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/console.h"
#include "console/remote/telnetDebugger.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/compiledEvalObjects.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/iCallMethod.h"
#include "console/runtime/numberedVariableIndex.h"
#include "console/runtime/scriptArithmetic.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/strings/stringFunctions.h"
#include "sim/netStringTable.h"

namespace
{
/// Bound of the integer and float stacks, which start at kInitialStackCells.
constexpr std::uint32_t kMaxStackCells = 131072;
constexpr std::uint32_t kInitialStackCells = 1024;
constexpr std::uint32_t kMaxIterators = 1024;
constexpr std::uint32_t kMaxObjectNesting = CodeBlock::kMaxObjectNesting;
constexpr std::uint32_t kFieldIndexSize = 256;
/// Script calls nest as machine-stack frames; deeper recursion is refused
/// long before the stack or the scratch buffer could run out.
constexpr std::uint32_t kMaxCallDepth = 1000;

// Slot 0 is the bottom: it is never pushed to, and a pop leaves the top there.
// The helpers below are forced inline: the interpreter's body is too large
// for the compiler's own inlining budget, and a call per push costs more
// than the push.
std::vector<std::int64_t> gIntStack(kInitialStackCells);
std::uint32_t gIntTop = 0;
std::vector<double> gFloatStack(kInitialStackCells);
std::uint32_t gFloatTop = 0;
// The highest top a push may start from (the size less one), kept beside
// each stack so that a push's room check is one load and one comparison
// rather than a size worked out of the vector's two ends. Only a growth
// changes a stack's size.
std::uint32_t gIntPushLimit = kInitialStackCells - 1;
std::uint32_t gFloatPushLimit = kInitialStackCells - 1;

struct IteratorRecord
{
    bool words = false;
    VariableEntry* variable = nullptr;
    SimObjectId setId = 0; ///< looked up again each step: the set may go away
    std::uint32_t textOffset = 0;
    std::uint32_t charIndex = 0;
    std::uint32_t memberIndex = 0;
};
IteratorRecord gIterators[kMaxIterators];
std::uint32_t gIteratorTop = 0;

char gCurrentFieldIndex[kFieldIndexSize];
char gPreviousFieldIndex[kFieldIndexSize];
char gTraceBuffer[1024];
std::uint32_t gCallDepth = 0;
/// Set when the script run must end (calls nested too deep or a stack
/// exhausted): every nested run returns at once, and the outermost one puts
/// the stacks back to where they stood when it began.
bool gRunEnding = false;
/// Set by a call whose next instruction reads the result as a float, for the
/// run it starts only (that run takes and clears it first thing): a number
/// returned then goes straight onto F, rounded to single precision as a
/// value cell would hold it, and gNumberOnFloatStack says so.
bool gCallerTakesNumber = false;
bool gNumberOnFloatStack = false;

void endRunStacksExhausted()
{
    if (!gRunEnding)
        Con::errorLine("CodeBlock::execute - script stacks exhausted; the script run ends");
    gRunEnding = true;
}

template <typename T>
[[gnu::noinline]] bool growOperandStack(std::vector<T>& stack, std::uint32_t& pushLimit)
{
    if (stack.size() >= kMaxStackCells)
    {
        endRunStacksExhausted();
        return false;
    }
    stack.resize(stack.size() * 2);
    pushLimit = static_cast<std::uint32_t>(stack.size()) - 1;
    return true;
}

[[gnu::always_inline]] inline void pushInt(std::int64_t value)
{
    if (gIntTop >= gIntPushLimit && !growOperandStack(gIntStack, gIntPushLimit))
        return;
    gIntStack[++gIntTop] = value;
}
[[gnu::always_inline]] inline std::int64_t& topInt()
{
    return gIntStack[gIntTop];
}
[[gnu::always_inline]] inline std::int64_t popInt()
{
    const std::int64_t value = gIntStack[gIntTop];
    if (gIntTop)
        --gIntTop;
    return value;
}
[[gnu::always_inline]] inline void pushFloat(double value)
{
    if (gFloatTop >= gFloatPushLimit && !growOperandStack(gFloatStack, gFloatPushLimit))
        return;
    gFloatStack[++gFloatTop] = value;
}
[[gnu::always_inline]] inline double& topFloat()
{
    return gFloatStack[gFloatTop];
}
[[gnu::always_inline]] inline double popFloat()
{
    const double value = gFloatStack[gFloatTop];
    if (gFloatTop)
        --gFloatTop;
    return value;
}

/// A push whose stack is exhausted ends the run.
inline void checkPush(bool pushed)
{
    if (!pushed)
        endRunStacksExhausted();
}

inline bool isSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline const char* nameText(InternedString name)
{
    return name.isNull() ? "" : name.c_str();
}

// ---------------------------------------------------------------------------
// Variables

bool refuseConstant(VariableEntry* entry)
{
    if (!entry->isConstant())
        return false;
    Con::errorLine("Cannot assign value to constant '%s'.", nameText(entry->mName));
    return true;
}

inline void notifyChange(VariableEntry* entry)
{
    if (VariableChangeSignal* signal = entry->getNotify())
        signal->notify();
}

// Every numeric store of a loop comes here: inline, the constant check and
// the change signal cost two tests of a plain variable.
[[gnu::always_inline]] inline void assignInt(VariableEntry* entry, std::uint32_t value)
{
    if (!entry || (entry->isConstant() && refuseConstant(entry)))
        return;
    entry->mValue.setInt(value);
    notifyChange(entry);
}

[[gnu::always_inline]] inline void assignFloat(VariableEntry* entry, float value)
{
    if (!entry || (entry->isConstant() && refuseConstant(entry)))
        return;
    entry->mValue.setFloat(value);
    notifyChange(entry);
}

void assignText(VariableEntry* entry, const char* text)
{
    if (!entry || refuseConstant(entry))
        return;
    entry->mValue.setText(text);
    notifyChange(entry);
}

using ScriptNumbers::readSmallNumber;
using ScriptNumbers::textToFloat;
using ScriptNumbers::textToInt;

/// The id a plain decimal text of at most ten digits spells, as the general
/// lookup reads it; false for any other text.
inline bool readObjectId(const char* text, SimObjectId& id)
{
    std::uint32_t digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) - '0';
    if (digit > 9)
        return false;
    std::uint64_t value = digit;
    std::uint32_t count = 1;
    while ((digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[count])) - '0') <= 9)
    {
        if (count == 10)
            return false;
        value = value * 10 + digit;
        ++count;
    }
    if (text[count] != '\0' || value > 0xFFFFFFFFu)
        return false;
    id = static_cast<SimObjectId>(value);
    return true;
}

/// True when a text is exactly "%d" of a number below 2^31 (digits without a
/// leading zero): an int cell of that number then gives the same text and
/// the same readings, so object ids passed on, returned and stored need not
/// be copied as texts.
inline bool readCanonicalText(const char* text, std::uint32_t& number)
{
    SimObjectId id;
    if (!readObjectId(text, id) || id > 0x7FFFFFFFu || (text[0] == '0' && text[1] != '\0'))
        return false;
    number = id;
    return true;
}

/// readCanonicalText of a value's text, read without making the text of a
/// number cell.
inline bool readCanonicalInt(ScriptValue& value, std::uint32_t& number)
{
    const std::int32_t kind = value.getKind();
    if (kind == ScriptValue::KindInt)
    {
        number = value.getIntOfIntCell();
        return number < 0x80000000u;
    }
    if (kind != ScriptValue::KindText && kind != ScriptValue::KindReferencedText &&
        kind != ScriptValue::KindStringStack)
        return false;
    return readCanonicalText(kind == ScriptValue::KindStringStack
                                 ? gScriptStringStack.textAt(static_cast<std::uint32_t>(value.getStackStringOffset()))
                                 : value.getText(),
                             number);
}

/// True for a number cell whose text ("%d" or "%g") reads back as exactly
/// its number and integer reading: such a cell can be passed on as it is
/// instead of as its text.
inline bool isPlainNumberCell(ScriptValue* value)
{
    if (!value)
        return false;
    if (value->getKind() == ScriptValue::KindInt)
        return value->getIntOfIntCell() < 0x80000000u;
    if (value->getKind() != ScriptValue::KindFloat)
        return false;
    const double number = static_cast<double>(value->getFloat());
    return number > -1e6 && number < 1e6 &&
           number == static_cast<double>(static_cast<std::int32_t>(number)) &&
           !(number == 0.0 && std::signbit(number));
}

/// True when the words at ip are "%var = <result>;": a variable selection,
/// a text store and a drop of the text.
inline bool storesCallResult(const std::uint32_t* code, std::uint32_t ip, std::uint32_t codeSize)
{
    return ip + 4 < codeSize && (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate) &&
           code[ip + 3] == OpStoreVariableText && code[ip + 4] == OpDropText;
}

/// The number OpStoreVariableText stores after a call for the text this
/// returned value prints as, without printing it: true for values whose
/// text is "%d" of a number below 2^31.
inline bool readStoredNumber(ScriptValue& value, std::uint32_t& number)
{
    if (value.getKind() == ScriptValue::KindFloat)
    {
        if (!isPlainNumberCell(&value) || value.getFloat() < 0.0f)
            return false;
        number = static_cast<std::uint32_t>(value.getFloat());
        return true;
    }
    return readCanonicalInt(value, number);
}

// A method call and its field accesses select the same few objects again
// and again; each lookup found stays the answer until the id tables change,
// which spares the table's lock.
struct RememberedId
{
    std::uint32_t changeCount;
    SimObjectId id;
    SimObject* object;
};
RememberedId gRememberedIds[16];

[[gnu::noinline]] SimObject* lookupAndRememberId(SimObjectId id, std::uint32_t changeCount)
{
    SimObject* object = Sim::lookupObjectById(id);
    gRememberedIds[id & 15] = {changeCount, id, object};
    return object;
}

/// True when the words at ip store the current text into a field of the
/// object a variable names: select %var; load it as text; select it as the
/// object; select the field; drop the object's text; store the text.
inline bool isFieldStoreOfVariable(const std::uint32_t* code, std::uint32_t ip, std::uint32_t codeSize)
{
    return ip + 9 < codeSize && (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate) &&
           code[ip + 3] == OpLoadVariableText && code[ip + 4] == OpSelectObject &&
           code[ip + 5] == OpSelectField && code[ip + 8] == OpTextRewindDrop && code[ip + 9] == OpStoreFieldText;
}

/// The object of an id, as Sim::lookupObjectById finds it.
[[gnu::always_inline]] inline SimObject* objectOfId(SimObjectId id)
{
    const std::uint32_t changeCount = SimIdDictionary::getChangeCount();
    const RememberedId& slot = gRememberedIds[id & 15];
    if (slot.object && slot.changeCount == changeCount && slot.id == id && slot.object->getId() == id)
        return slot.object;
    return lookupAndRememberId(id, changeCount);
}

// A field read at one code position meets the same object and field again
// and again: a memo per position (direct-mapped by its address) keeps the
// field's dynamic entry for the object while the object is the same, the
// name at that position is (a block loaded where another was freed), and
// the object's field access flags and dynamic fields stay as they were (a
// dictionary's version is never shared, even by one made where another
// was freed). Only objects that read fields as SimObject does (see
// SimObject::PlainFieldAccess) and fields that are no static field of
// their class (the field memo's condition) are remembered.
struct FieldSiteMemo
{
    const std::uint32_t* position;
    const char* name;
    const SimObject* object;
    const SimFieldDictionary* dictionary;
    const SimFieldDictionary::Entry* entry;
    std::uint32_t version;
};
FieldSiteMemo gFieldSiteMemos[64];

/// OpSelectField and a field load of the object, position being the
/// OpSelectField and name its non-null name: leaves the field index texts
/// as OpSelectField does and returns the text read.
[[gnu::noinline]] const char* readFieldAtSiteSlow(const std::uint32_t* position, SimObject* object,
                                                  InternedString name, FieldSiteMemo& memo)
{
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    if (gCurrentFieldIndex[0])
        std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
    else
        gPreviousFieldIndex[0] = 0;
    gCurrentFieldIndex[0] = 0;
    // Checked before the read: the field functions of other classes, and
    // the getters of static fields, may run code (even delete the object,
    // which changes the id tables).
    if ((object->getFlags() & plain) != plain)
        return object->readDataField(name, nullptr);
    const std::uint32_t idChange = SimIdDictionary::getChangeCount();
    const char* text = object->readDataField(name, nullptr);
    if (SimIdDictionary::getChangeCount() != idChange)
        return text;
    if (const SimFieldDictionary* dictionary = object->getFieldDictionary())
        if (const SimFieldDictionary::FieldMemo* held = dictionary->heldFieldMemo(name))
            memo = {position, name.c_str(), object, dictionary, held->entry, held->version};
    return text;
}

/// readFieldAtSiteSlow, answered from the position's memo when it holds.
[[gnu::noinline]] const char* readFieldAtSite(const std::uint32_t* position, SimObject* object,
                                              InternedString name)
{
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    FieldSiteMemo& memo = gFieldSiteMemos[(reinterpret_cast<std::uintptr_t>(position) >> 2) & 63];
    if (memo.position != position || memo.object != object || memo.name != name.c_str() ||
        gCurrentFieldIndex[0] || (object->getFlags() & plain) != plain ||
        object->getFieldDictionary() != memo.dictionary || memo.dictionary->getVersion() != memo.version)
        return readFieldAtSiteSlow(position, object, name, memo);
    gPreviousFieldIndex[0] = 0;
    return memo.entry && memo.entry->value ? memo.entry->value : "";
}

/// The object a plain name (no path, no blank) of length characters names,
/// as Sim::lookupObject finds it; hash picks the remembered slot.
SimObject* objectOfName(const char* text, std::uint32_t length, std::uint32_t hash)
{
    // Scripts name the same few objects (GUI controls, singletons) again and
    // again; each lookup found stays the answer until the name or id tables
    // change (a deleted object leaves both), which spares interning the text.
    struct Remembered
    {
        std::uint32_t nameChange;
        std::uint32_t idChange;
        std::uint32_t length;
        const char* name; ///< the object's interned name, spelt as the text
        SimObject* object;
    };
    static Remembered sRemembered[16];
    const std::uint32_t nameChange = SimNameDictionary::getChangeCount();
    const std::uint32_t idChange = SimIdDictionary::getChangeCount();
    Remembered& slot = sRemembered[hash & 15];
    if (slot.object && slot.nameChange == nameChange && slot.idChange == idChange && slot.length == length &&
        std::memcmp(slot.name, text, length) == 0)
        return slot.object;
    SimObject* object = Sim::lookupObject(text);
    // Only a name spelt exactly as the text is remembered: the comparison
    // above is by bytes, the name tables ignore case.
    const InternedString name = object ? object->getName() : InternedString();
    if (!name.isNull() && std::strcmp(name.c_str(), text) == 0)
        slot = {nameChange, idChange, length, name.c_str(), object};
    return object;
}

/// Object ids are most of the texts that select an object: a plain decimal
/// id goes straight to the id table (as the general lookup would take it);
/// a plain name goes through the names remembered; any other text takes the
/// general lookup (which finds nothing for a text with a space when spaces
/// are refused).
SimObject* lookupObjectText(const char* text, bool refuseSpaces)
{
    SimObjectId id;
    if (readObjectId(text, id))
        return objectOfId(id);
    const char first = text[0];
    if (first != '%' && first != '/' && first != '\0' && (first < '0' || first > '9'))
    {
        const std::size_t length = std::strcspn(text, "/ ");
        if (text[length] == '\0' && length <= 0xFFFFFFFFu)
        {
            const auto last = static_cast<unsigned char>(text[length - 1]);
            const std::uint32_t hash =
                static_cast<unsigned char>(first) * 7u + last + static_cast<std::uint32_t>(length);
            return objectOfName(text, static_cast<std::uint32_t>(length), hash);
        }
    }
    return refuseSpaces && std::strchr(text, ' ') ? Sim::lookupObject("") : Sim::lookupObject(text);
}

/// The object a value's text names when that text is a plain id, found
/// without making the text of a number; null for any other value (the
/// general lookup of its text then decides).
SimObject* objectOfValueSlow(ScriptValue& value)
{
    SimObjectId id;
    switch (value.getKind())
    {
    case ScriptValue::KindInt:
    {
        // "%d" of the signed value: digits only when it is not negative.
        const auto number = static_cast<std::int32_t>(value.getIntOfIntCell());
        return number >= 0 ? objectOfId(static_cast<SimObjectId>(number)) : nullptr;
    }
    case ScriptValue::KindFloat:
    {
        // "%g" prints whole numbers below a million as their digits.
        const float number = value.getFloat();
        if (number >= 0.0f && number < 1e6f &&
            number == static_cast<float>(static_cast<std::int32_t>(number)) && !std::signbit(number))
            return objectOfId(static_cast<SimObjectId>(number));
        return nullptr;
    }
    case ScriptValue::KindStringStack:
    {
        // Parameters and arguments: read in place, past the kind switch of getText.
        const auto offset = static_cast<std::uint32_t>(value.getStackStringOffset());
        return readObjectId(gScriptStringStack.textAt(offset), id) ? objectOfId(id) : nullptr;
    }
    case ScriptValue::KindText:
    case ScriptValue::KindReferencedText:
        return readObjectId(value.getText(), id) ? objectOfId(id) : nullptr;
    default:
        return nullptr;
    }
}

/// As objectOfValueSlow; ids passed on as numbers (see readCanonicalInt)
/// are found here without a call.
[[gnu::always_inline]] inline SimObject* objectOfValue(ScriptValue& value)
{
    if (value.getKind() == ScriptValue::KindInt)
    {
        const std::uint32_t id = value.getIntOfIntCell();
        return id < 0x80000000u ? objectOfId(static_cast<SimObjectId>(id)) : nullptr;
    }
    return objectOfValueSlow(value);
}

VariableTable* innermostFrame()
{
    const std::uint32_t depth = gEvalState.getStackDepth();
    return depth ? gEvalState.getFrame(depth - 1) : nullptr;
}

VariableEntry* selectVariable(InternedString name)
{
    if (name.isNull())
        return nullptr;
    VariableEntry* entry = nullptr;
    if (name.c_str()[0] == '$')
        entry = gEvalState.getGlobals().find(name);
    else if (VariableTable* frame = innermostFrame())
        entry = frame->find(name);
    if (!entry && gWarnUndefinedScriptVariables)
        Con::warnLineOfType(ConsoleLogEntry::Script, "Variable referenced before assignment: %s",
                            name.c_str());
    return entry;
}

VariableEntry* selectVariableCreate(InternedString name)
{
    if (name.isNull())
        return nullptr;
    if (name.c_str()[0] == '$')
        return gEvalState.getGlobals().findOrAdd(name);
    VariableTable* frame = innermostFrame();
    if (!frame)
    {
        Con::warnLineOfType(ConsoleLogEntry::Script, "Accessing local variable in global scope... failed: %s",
                            name.c_str());
        return nullptr;
    }
    return frame->addLocal(name);
}

/// Stores the text unless the variable holds that very text with no one
/// listening: engine code calling into a block stores $Con::File and
/// $Con::Root on every call, almost always unchanged.
void setGlobalTextIfChanged(InternedString name, const char* text)
{
    VariableTable& globals = gEvalState.getGlobals();
    if (VariableEntry* entry = globals.find(name))
    {
        const std::int32_t kind = entry->mValue.getKind();
        if (!entry->getNotify() && !entry->isConstant() &&
            (kind == ScriptValue::KindText || kind == ScriptValue::KindReferencedText) &&
            std::strcmp(entry->mValue.getText(), text ? text : "") == 0)
            return;
    }
    globals.setVariable(name, text);
}

void storeCopyVariable()
{
    VariableEntry* target = gEvalState.mCurrentVariable;
    VariableEntry* source = gEvalState.mCopyVariable;
    if (!source)
    {
        assignText(target, "");
        return;
    }
    switch (source->mValue.getKind())
    {
    case ScriptValue::KindInt:
        assignInt(target, source->mValue.getInt());
        break;
    case ScriptValue::KindFloat:
        assignFloat(target, source->mValue.getFloat());
        break;
    default:
        assignText(target, source->mValue.getText());
        break;
    }
}

// ---------------------------------------------------------------------------
// Field components

/// Word 0..3 for x/y/z/w and r/g/b/a, -1 for any other field name.
std::int32_t componentWord(InternedString component)
{
    static const InternedString names[8] = {
        StringTable::get().insert("x"), StringTable::get().insert("y"), StringTable::get().insert("z"),
        StringTable::get().insert("w"), StringTable::get().insert("r"), StringTable::get().insert("g"),
        StringTable::get().insert("b"), StringTable::get().insert("a"),
    };
    for (std::int32_t i = 0; i < 8; ++i)
        if (names[i] == component)
            return i & 3;
    return -1;
}

inline bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

/// Word `word` of text into out (size bytes), the empty text when missing.
void copyWord(const char* text, std::int32_t word, char* out, std::uint32_t size)
{
    out[0] = 0;
    if (!text || word < 0)
        return;
    for (std::int32_t i = 0; i < word; ++i)
    {
        while (*text && !isSeparator(*text))
            ++text;
        if (!*text)
            return;
        ++text;
    }
    std::uint32_t length = 0;
    while (text[length] && !isSeparator(text[length]) && length + 1 < size)
        ++length;
    std::memcpy(out, text, length);
    out[length] = 0;
}

void getFieldComponent(SimObject* object, InternedString field, const char* index, InternedString component,
                       char* out, std::uint32_t size)
{
    const char* source =
        object && !field.isNull() ? object->getDataField(field, index) : gScriptStringStack.getText();
    copyWord(source, componentWord(component), out, size < 2048 ? size : 2048);
}

void setFieldComponent(SimObject* object, InternedString field, const char* index, InternedString component)
{
    const char* newWord = gScriptStringStack.getText();
    const bool onObject = object && !field.isNull();
    VariableEntry* variable = gEvalState.mCurrentVariable;
    if (!onObject && !variable)
        return;
    const char* old = onObject ? object->getDataField(field, index) : variable->mValue.getText();
    const std::int32_t word = componentWord(component);
    String result;
    if (word == 0)
    {
        const char* rest = old;
        while (*rest && !isSeparator(*rest))
            ++rest;
        result = String(newWord);
        result += rest;
    }
    else if (word > 0)
        result = String(replaceUnit(old, static_cast<std::uint32_t>(word), newWord, " \t\n"));
    if (result.length() == 0)
        return;
    if (onObject)
        object->setDataField(field, index, result.c_str());
    else
        assignText(variable, result.c_str());
}

// ---------------------------------------------------------------------------
// Tracing

void traceEntry(InternedString package, Namespace* ns, InternedString function, std::uint32_t count,
                ScriptValueRef* argv)
{
    std::int32_t used = 0;
    auto add = [&](const char* text)
    {
        const std::int32_t room = static_cast<std::int32_t>(sizeof(gTraceBuffer)) - used;
        if (room > 1)
        {
            const std::int32_t n =
                std::snprintf(gTraceBuffer + used, static_cast<std::size_t>(room), "%s", text);
            used += n < room ? n : room - 1;
        }
    };
    add("Entering ");
    if (!package.isNull())
    {
        add("[");
        add(package.c_str());
        add("]");
    }
    if (ns && !ns->mName.isNull())
    {
        add(ns->mName.c_str());
        add("::");
    }
    add(nameText(function));
    add("(");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i)
            add(", ");
        add(argv[i + 1].isNull() ? "" : argv[i + 1].getText());
    }
    add(")");
    Con::printLine("%s", gTraceBuffer);
}

/// Typed returns leave the current text untouched, so the returned value
/// is shown from the result itself.
void traceExit(InternedString package, Namespace* ns, InternedString function, ScriptValueRef result)
{
    const char* returned = result.isNull() ? gScriptStringStack.getText() : result.getText();
    const char* packageOpen = package.isNull() ? "" : "[";
    const char* packageText = package.isNull() ? "" : package.c_str();
    const char* packageClose = package.isNull() ? "" : "]";
    if (ns && !ns->mName.isNull())
        std::snprintf(gTraceBuffer, sizeof(gTraceBuffer), "Leaving %s%s%s%s::%s() - return %s", packageOpen,
                      packageText, packageClose, ns->mName.c_str(), nameText(function), returned);
    else
        std::snprintf(gTraceBuffer, sizeof(gTraceBuffer), "Leaving %s%s%s%s() - return %s", packageOpen,
                      packageText, packageClose, nameText(function), returned);
    Con::printLine("%s", gTraceBuffer);
}

/// $Con::warnVoidAssignment, true unless set otherwise.
bool warnVoidAssignment()
{
    static const InternedString name = StringTable::get().insert("$Con::warnVoidAssignment");
    VariableEntry* entry = gEvalState.getGlobals().find(name);
    return !entry || entry->mValue.getBool();
}

/// The empty text, for setShortText: ending a call with it needs no call
/// out of line.
constexpr char kNoText[1] = "";

/// The current text becomes "%d" of value, without going through printf.
inline void setTextInt(std::int32_t value)
{
    char text[12];
    const std::uint32_t length = ScriptNumbers::formatDecimal(value, text);
    gScriptStringStack.setShortText(text, length);
}

/// The current text becomes "%g" of value. Whole numbers below a million
/// print the same digits either way, and are by far the most common.
inline void setTextFloat(double value)
{
    if (value > -1e6 && value < 1e6 && value == static_cast<double>(static_cast<std::int32_t>(value)) &&
        !(value == 0.0 && std::signbit(value)))
        setTextInt(static_cast<std::int32_t>(value));
    else
        gScriptStringStack.setFloat(value);
}

/// A variable's text; numbers take the fast formatting above.
inline void setTextOfValue(ScriptValue& value)
{
    if (value.getKind() == ScriptValue::KindFloat)
        setTextFloat(static_cast<double>(value.getFloat()));
    else if (value.getKind() == ScriptValue::KindInt)
        setTextInt(static_cast<std::int32_t>(value.getIntOfIntCell()));
    else
        gScriptStringStack.setText(value.getText());
}

// The chained handlers take these opcodes as ranges.
static_assert(OpLoadFieldFloat == OpLoadFieldInt + 1 && OpLoadFieldText == OpLoadFieldInt + 2,
              "field loads are chained as a range");
static_assert(OpFloatGreater == OpFloatEqual + 1 && OpFloatGreaterEqual == OpFloatEqual + 2 &&
              OpFloatLess == OpFloatEqual + 3 && OpFloatLessEqual == OpFloatEqual + 4 &&
              OpFloatNotEqual == OpFloatEqual + 5);
static_assert(OpFloatSubtract == OpFloatAdd + 1 && OpFloatMultiply == OpFloatAdd + 2 &&
              OpFloatDivide == OpFloatAdd + 3);

using ScriptArithmetic::applyFloatOperation;
using ScriptArithmetic::compareFloats;

// Interned on first use, out of the way of every call that never needs them.
[[gnu::noinline]] InternedString conFileName()
{
    static const InternedString name = StringTable::get().insert("$Con::File");
    return name;
}
[[gnu::noinline]] InternedString conRootName()
{
    static const InternedString name = StringTable::get().insert("$Con::Root");
    return name;
}

/// Both frames a call or declaration opened.
inline void popFrames()
{
    gScriptStringStack.popFrame();
    gScriptValueStack.popFrame();
}

/// How runNumberNative ended.
enum class NativeRun
{
    NotTaken,  ///< nothing changed: the general call path takes the call
    Done,      ///< the native ran; both frames are closed
    Exhausted, ///< the value stack had no cell left for the name
};

/// The argument count and vector of a native call on the current frame:
/// NotTaken when the native refuses the count (the general path reports
/// it), Exhausted when the value stack had no cell for the name.
[[gnu::always_inline]] inline NativeRun nativeArguments(const NamespaceEntry& native, InternedString name,
                                                        std::int32_t& count, ScriptValueRef*& argv)
{
    const std::uint32_t passed = gScriptValueStack.getFrameSize();
    count = static_cast<std::int32_t>(passed) + 1;
    if (passed > ScriptValueStack::MaxArgs - 1 || (native.mMinArgs && count < native.mMinArgs) ||
        (native.mMaxArgs && count > native.mMaxArgs))
        return NativeRun::NotTaken;
    std::uint32_t argc = 0;
    gScriptValueStack.getArgcArgv(name, &argc, &argv);
    return argv[0].isNull() ? NativeRun::Exhausted : NativeRun::Done;
}

/// After a native ran: its object is the run's again and both frames close.
[[gnu::always_inline]] inline NativeRun closeNativeCall(SimObject* object)
{
    gEvalState.mThisObject = object;
    gScriptStringStack.popFrame();
    gScriptValueStack.popFrame();
    return NativeRun::Done;
}

/// Calls a native with a number result (a float, int or bool callback, not
/// tools-only) on the arguments of the current frame, and closes both frames.
/// Out of line, where its few values stay in registers rather than in the
/// interpreter's crowded frame.
[[gnu::noinline]] NativeRun runNumberNative(const NamespaceEntry& native, InternedString name, double& result)
{
    std::int32_t count = 0;
    ScriptValueRef* argv = nullptr;
    if (const NativeRun taken = nativeArguments(native, name, count, argv); taken != NativeRun::Done)
        return taken;
    SimObject* const object = gEvalState.mThisObject;
    if (native.mType == NamespaceEntry::FloatCallbackKind)
        result = native.cb.mFloatCallback(object, count, argv);
    else if (native.mType == NamespaceEntry::IntCallbackKind)
        result = native.cb.mIntCallback(object, count, argv);
    else
        result = native.cb.mBoolCallback(object, count, argv) ? 1.0 : 0.0;
    return closeNativeCall(object);
}

/// As runNumberNative for a native with a text result (a string callback).
[[gnu::noinline]] NativeRun runTextNative(const NamespaceEntry& native, InternedString name,
                                          const char*& text)
{
    std::int32_t count = 0;
    ScriptValueRef* argv = nullptr;
    if (const NativeRun taken = nativeArguments(native, name, count, argv); taken != NativeRun::Done)
        return taken;
    SimObject* const object = gEvalState.mThisObject;
    text = native.cb.mStringCallback(object, count, argv);
    return closeNativeCall(object);
}

/// As runNumberNative for a call made from a loop on registers, whose
/// arguments are numbers held there: the name and the arguments go into
/// cells of the call's own, as the value stack would hold them (the name an
/// interned text, each argument a float cell), and the frame on S the call
/// opened closes after it.
[[gnu::always_inline]] inline double runNumberNativeOn(const NamespaceEntry& native, InternedString name,
                                                       const float* arguments, std::uint32_t count)
{
    // Only the cells the call passes are made.
    union Cells
    {
        Cells() {}
        ~Cells() {}
        ScriptValue cell[DecodedStretch::kMaxNativeArguments + 1];
    } cells;
    ScriptValueRef argv[DecodedStretch::kMaxNativeArguments + 1];
    ScriptValue* const nameCell = new (&cells.cell[0]) ScriptValue();
    nameCell->setInternedText(name.c_str());
    argv[0] = nameCell;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ScriptValue* const cell = new (&cells.cell[i + 1]) ScriptValue();
        cell->setFloat(arguments[i]);
        argv[i + 1] = cell;
    }
    const auto argc = static_cast<std::int32_t>(count + 1);
    SimObject* const object = gEvalState.mThisObject;
    double result;
    if (native.mType == NamespaceEntry::FloatCallbackKind)
        result = native.cb.mFloatCallback(object, argc, argv);
    else if (native.mType == NamespaceEntry::IntCallbackKind)
        result = native.cb.mIntCallback(object, argc, argv);
    else
        result = native.cb.mBoolCallback(object, argc, argv) ? 1.0 : 0.0;
    gEvalState.mThisObject = object;
    gScriptStringStack.popFrame();
    for (std::uint32_t i = 0; i <= count; ++i)
        cells.cell[i].~ScriptValue();
    return result;
}

/// Whether a plain call at site (by OpCallLookup when lookup is set, else
/// OpCall) runs the native of numbers it remembers straight away with count
/// arguments (the name included), as handler_OpCall does: the site found
/// it in the namespace the call names (the global one for OpCall), no
/// function or package changed since, it is not tools-only, and it takes
/// that many.
[[gnu::always_inline]] inline bool siteRunsNumberNative(const CodeBlock::CallSite& site, std::uint32_t count,
                                                        bool lookup)
{
    const NamespaceEntry* const native = site.entry;
    return native && site.sequence == Namespace::getCacheSequence() &&
           (lookup ? site.named && site.lookedIn == site.named : site.lookedIn == Namespace::global()) &&
           (native->mType == NamespaceEntry::FloatCallbackKind || native->mType == NamespaceEntry::IntCallbackKind ||
            native->mType == NamespaceEntry::BoolCallbackKind) &&
           !native->mToolOnly && (!native->mMinArgs || count >= static_cast<std::uint32_t>(native->mMinArgs)) &&
           (!native->mMaxArgs || count <= static_cast<std::uint32_t>(native->mMaxArgs));
}

/// The pending documentation of a run.
struct PendingDocs
{
    const char* functionDoc = nullptr;
    const char* namespaceDoc = nullptr;
    // Only ever read up to its terminator; every run makes one of these.
    char className[128];

    PendingDocs() { className[0] = 0; }

    void clear()
    {
        functionDoc = nullptr;
        namespaceDoc = nullptr;
        className[0] = 0;
    }
};

void recordDocText(PendingDocs& docs, const char* text)
{
    const char* marker = std::strstr(text, "@class");
    if (!marker)
        marker = std::strstr(text, "\\class");
    if (!marker)
    {
        docs.functionDoc = text;
        return;
    }
    const char* start = marker;
    for (int i = 0; i < 7 && *start; ++i)
        ++start;
    std::uint32_t length = 0;
    while (start[length] && start[length] != ' ' && start[length] != '\n' && length < 127)
        ++length;
    std::memcpy(docs.className, start, length);
    docs.className[length] = 0;
    docs.namespaceDoc = start[length] ? start + length + 1 : start + length;
}

/// What a numeric stretch needs of the run it belongs to.
struct NumericStretch
{
    CodeBlock& block;
    /// The block's local slot words, one per code word.
    const std::uint32_t* slotWords;
    const double* floats;
    VariableEntry** localSlots;
    std::uint32_t slotScope;
    std::uint32_t slotCount;
    /// Set when the stretch selected a variable: the run then forgets its
    /// current object, field and pending documentation, as a selection does.
    bool selected = false;
    /// The last loop turned by a jump back: from its first word up to the
    /// jump. A constant pushed in there may start the loop's count and test
    /// (`%i++; %i <= %count`) after a body that runs word by word.
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    /// Whether the run may call nothing (noCalls), for native calls made
    /// from registers; set by runNumericStretch, where runs without loops
    /// never pay for it.
    bool noCalls = false;
};

/// The variable the selection at position selects (OpSelectVariableCreate
/// when create is set): through the run's local slot when the word has one,
/// else by name. The caller says which selection it runs, since a
/// breakpoint may have patched the word at position.
[[gnu::always_inline]] inline VariableEntry* selectAt(NumericStretch& run, const std::uint32_t* code,
                                                      std::uint32_t position, bool create)
{
    const std::uint32_t slotWord = run.slotWords[position];
    const std::uint32_t slot = slotWord & 0xFF;
    if (run.slotScope && (slotWord >> 8) == run.slotScope && slot <= run.slotCount && slot)
    {
        // Only found entries are kept: a missing variable is reported (and
        // created) on every selection, as by name.
        VariableEntry*& cached = run.localSlots[slot - 1];
        if (!cached)
        {
            const InternedString varName = Compiler::readNameSlot(code + position + 1);
            cached = create ? selectVariableCreate(varName) : selectVariable(varName);
        }
        return cached;
    }
    const InternedString varName = Compiler::readNameSlot(code + position + 1);
    return create ? selectVariableCreate(varName) : selectVariable(varName);
}

/// The rest of "%var = f();" (the words storesCallResult looks for at
/// position) after a script call returned value, when value prints as "%d"
/// of a number below 2^31: closes the call's argument cells and restores the
/// object, selects the variable as the selection's handler would and gives
/// it the number OpStoreVariableText would have read back from that text.
/// Typed variables and variables with listeners take the text as before.
/// Kept out of line, so that the call handler's other paths stay as they
/// were compiled. False, with nothing done, for other words or values.
[[gnu::noinline]] bool storeReturnedNumber(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                                           std::uint32_t codeSize, ScriptValue* value, SimObject* savedThis)
{
    std::uint32_t number;
    if (!value || !storesCallResult(code, position, codeSize) || !readStoredNumber(*value, number))
        return false;
    gScriptValueStack.popFrame();
    gEvalState.mThisObject = savedThis;
    VariableEntry* variable = selectAt(run, code, position, code[position] == OpSelectVariableCreate);
    gEvalState.mCurrentVariable = variable;
    if (variable && (variable->mValue.isTyped() || variable->getNotify()))
    {
        setTextInt(static_cast<std::int32_t>(number));
        if (variable->mValue.isTyped())
            assignText(variable, gScriptStringStack.getText());
        else
            assignInt(variable, number);
    }
    else
        assignInt(variable, number);
    return true;
}

/// The variable selectAt gives at position when it gives it without looking
/// anything up (a local slot found before); null otherwise.
inline VariableEntry* knownSelectionAt(const NumericStretch& run, std::uint32_t position)
{
    const std::uint32_t slotWord = run.slotWords[position];
    const std::uint32_t slot = slotWord & 0xFF;
    if (run.slotScope && (slotWord >> 8) == run.slotScope && slot <= run.slotCount && slot)
        return run.localSlots[slot - 1];
    return nullptr;
}

/// The number an array element's index names when its variable holds a
/// whole number printed as plain digits (as setTextOfValue prints it: whole
/// floats below a million, not -0, and ints below 2^31);
/// NumberedVariableIndex::MaxNumber otherwise, and for no variable.
[[gnu::always_inline]] inline std::uint32_t elementNumberOf(VariableEntry* index)
{
    std::uint32_t number = NumberedVariableIndex::MaxNumber;
    if (index && index->mValue.getKind() == ScriptValue::KindFloat)
    {
        const double value = static_cast<double>(index->mValue.getFloat());
        if (value >= 0.0 && value < 1e6 && value == static_cast<double>(static_cast<std::int32_t>(value)) &&
            !std::signbit(value))
            number = static_cast<std::uint32_t>(value);
    }
    else if (index && index->mValue.getKind() == ScriptValue::KindInt)
        number = index->mValue.getInt();
    return number;
}

/// Finds the global element of base and number (below MaxNumber) through
/// the numbered index, made with create; element is null when the index
/// does not give it. Returns whether base and number name the element at
/// all (a base ending in a digit would split elsewhere), with baseLength
/// set then. An element of the base selected last is found inline; the
/// base selected last passed the digit test and has its length known.
[[gnu::always_inline]] inline bool findElementByNumber(InternedString base, std::uint32_t number, bool create,
                                                       VariableEntry*& element, std::size_t& baseLength)
{
    element = nullptr;
    if (number >= NumberedVariableIndex::MaxNumber)
        return false;
    VariableTable& globals = gEvalState.getGlobals();
    const NumberedVariableIndex* known = globals.madeNumberedIndex();
    element = known ? known->knownElement(base.c_str(), number, baseLength) : nullptr;
    bool splits = baseLength != 0;
    if (!splits)
    {
        baseLength = std::strlen(base.c_str());
        const char last = base.c_str()[baseLength - 1];
        splits = !(last >= '0' && last <= '9');
    }
    if (!element && splits && !globals.findElement(base, baseLength, number, element, create))
        element = nullptr;
    return splits;
}

/// Runs the numeric shapes of loop bodies and conditions from ip on and
/// returns the position of the first instruction it leaves to the main loop
/// (ip itself when it ran none). A shape is an optional float constant, a
/// variable selection, a float load and then a float operation on the
/// loaded value with a store and drop of its result, or a comparison and
/// the jump on it; or a store of the value on F. The values between the
/// instructions of a shape stay in registers, and the main loop's body is
/// too large to keep anything there. Each word is read as it is reached, so
/// a word the debugger patched ends the stretch there; a run that must end
/// leaves before its next shape.
[[gnu::noinline]] std::uint32_t runNumericStretchWords(NumericStretch& run, std::uint32_t ip)
{
    const std::uint32_t* const code = run.block.code;
    const std::uint32_t size = run.block.codeSize;
    for (;;)
    {
        if (gRunEnding || ip >= size)
            return ip;
        std::uint32_t at = ip;
        // The word at at + k, or OpInvalid past the end.
        auto word = [&](std::uint32_t k) -> std::uint32_t
        { return at + k < size ? code[at + k] : static_cast<std::uint32_t>(OpInvalid); };
        std::uint32_t op = code[at];
        // A constant pushed right before a selection waits in a register.
        bool haveConstant = false;
        double constant = 0.0;
        if (op == OpPushFloat)
        {
            const std::uint32_t after = word(2);
            // Near a full F stack the main loop does the pushing (and the growing).
            if (at + 1 >= size || (after != OpSelectVariable && after != OpSelectVariableCreate) ||
                gFloatTop + 2 >= gFloatStack.size())
                return ip;
            constant = run.floats[code[at + 1]];
            haveConstant = true;
            at += 2;
            op = after;
        }
        if (op != OpSelectVariable && op != OpSelectVariableCreate)
        {
            switch (op)
            {
            case OpJump:
                if (at + 1 >= size)
                    return ip;
                ip = code[at + 1];
                continue;
            case OpFloatAdd:
            case OpFloatSubtract:
            case OpFloatMultiply:
            case OpFloatDivide:
            {
                const double a = popFloat();
                topFloat() = applyFloatOperation(op, a, topFloat());
                ip = at + 1;
                continue;
            }
            case OpFloatNegate:
                topFloat() = -topFloat();
                ip = at + 1;
                continue;
            case OpDropFloat:
                popFloat();
                ip = at + 1;
                continue;
            case OpArgFloat:
                checkPush(gScriptValueStack.pushFloat(static_cast<float>(popFloat())) != nullptr);
                ip = at + 1;
                continue;
            default:
                return ip;
            }
        }
        if (at + 2 >= size)
            return ip;
        run.selected = true;
        VariableEntry* const variable = selectAt(run, code, at, code[at] == OpSelectVariableCreate);
        gEvalState.mCurrentVariable = variable;
        const std::uint32_t next = word(3);
        if (next == OpLoadVariableFloat)
        {
            const double loaded = variable ? static_cast<double>(variable->mValue.getFloat()) : 0.0;
            const std::uint32_t use = word(4);
            if (use >= OpFloatAdd && use <= OpFloatDivide)
            {
                // The loaded value is the top operand; the one below it is the constant.
                const double computed =
                    applyFloatOperation(use, loaded, haveConstant ? constant : topFloat());
                const std::uint32_t then = word(5);
                if (then == OpStoreVariableFloat)
                {
                    assignFloat(gEvalState.mCurrentVariable, static_cast<float>(computed));
                    if (word(6) == OpDropFloat)
                    {
                        if (!haveConstant)
                            popFloat();
                        ip = at + 7;
                        continue;
                    }
                    ip = at + 6;
                }
                else if (then == OpArgFloat)
                {
                    if (!haveConstant)
                        popFloat();
                    checkPush(gScriptValueStack.pushFloat(static_cast<float>(computed)) != nullptr);
                    ip = at + 6;
                    continue;
                }
                else
                    ip = at + 5;
                if (haveConstant)
                    pushFloat(computed);
                else
                    topFloat() = computed;
                continue;
            }
            if (use >= OpFloatEqual && use <= OpFloatNotEqual)
            {
                const bool value = compareFloats(use, loaded, haveConstant ? constant : popFloat());
                // A condition jumps on the comparison at once; the integer
                // pushed and popped between them is seen by nothing.
                const std::uint32_t jump = word(5);
                if ((jump == OpJumpIfIntZero || jump == OpJumpIfIntNonzero) && at + 6 < size)
                    ip = value == (jump == OpJumpIfIntNonzero) ? code[at + 6] : at + 7;
                else
                {
                    pushInt(value ? 1 : 0);
                    ip = at + 5;
                }
                continue;
            }
            if (haveConstant)
                pushFloat(constant);
            pushFloat(loaded);
            ip = at + 4;
            continue;
        }
        if (next == OpStoreVariableFloat)
        {
            assignFloat(gEvalState.mCurrentVariable,
                        static_cast<float>(haveConstant ? constant : topFloat()));
            if (word(4) == OpDropFloat)
            {
                if (!haveConstant)
                    popFloat();
                ip = at + 5;
                continue;
            }
            if (haveConstant)
                pushFloat(constant);
            ip = at + 4;
            continue;
        }
        if (haveConstant)
            pushFloat(constant);
        if (next == OpLoadVariableInt)
        {
            pushInt(variable ? static_cast<std::int32_t>(variable->mValue.getInt()) : 0);
            ip = at + 4;
            continue;
        }
        ip = at + 3;
    }
}

/// The variable a decoded step selects: through the run's local slot (the
/// stretch was checked to belong to the run's scope), else by name.
[[gnu::always_inline]] inline VariableEntry* selectDecoded(NumericStretch& run, std::uint8_t slot,
                                                           bool create, InternedString name)
{
    if (slot)
    {
        // Only found entries are kept: a missing variable is reported (and
        // created) on every selection, as by name.
        VariableEntry*& cached = run.localSlots[slot - 1];
        if (!cached)
            cached = create ? selectVariableCreate(name) : selectVariable(name);
        return cached;
    }
    return create ? selectVariableCreate(name) : selectVariable(name);
}

[[gnu::always_inline]] inline double loadFloat(VariableEntry* variable)
{
    return variable ? static_cast<double>(variable->mValue.getFloat()) : 0.0;
}

// The loop steps below note in outside whatever may have reached code
// outside the stretch, and look at the run's end and the code's version
// only then.

/// selectDecoded; a lookup by name may report a missing variable.
[[gnu::always_inline]] inline VariableEntry* selectNoting(NumericStretch& run, std::uint8_t slot, bool create,
                                                          InternedString name, bool& outside)
{
    if (slot && run.localSlots[slot - 1])
        return run.localSlots[slot - 1];
    outside = true;
    return selectDecoded(run, slot, create, name);
}

/// loadFloat; a typed cell reads through its console type.
[[gnu::always_inline]] inline double loadNoting(VariableEntry* variable, bool& outside)
{
    if (!variable)
        return 0.0;
    if (variable->mValue.isTyped())
        outside = true;
    return static_cast<double>(variable->mValue.getFloat());
}

/// assignFloat; a refusal is reported, listeners run, and a cell that is not
/// a plain value converts through its type or frees its text.
[[gnu::always_inline]] inline void assignNoting(VariableEntry* entry, float value, bool& outside)
{
    if (!entry)
        return;
    // Constants and listeners live in the entry's rarely present extras.
    if (entry->mExtras)
    {
        outside = true;
        if (refuseConstant(entry))
            return;
    }
    if (entry->mValue.getKind() >= 0 || entry->mValue.getBufferSize() != 0)
        outside = true;
    entry->mValue.setFloat(value);
    if (entry->mExtras)
        notifyChange(entry);
}

/// a OP b, the addition first: `%i++` and `%s += %i` are the usual loop steps.
[[gnu::always_inline]] inline double loopOperate(std::uint32_t op, double a, double b)
{
    return op == OpFloatAdd ? a + b : applyFloatOperation(op, a, b);
}

/// A constant operated into a variable and stored (`%i++`), the value
/// stored given back for a test that follows.
[[gnu::always_inline]] inline float runCount(NumericStretch& run, const StretchOp* op, bool& outside)
{
    run.selected = true;
    VariableEntry* const variable = selectNoting(run, op->slot, op->create, op->name, outside);
    gEvalState.mCurrentVariable = variable;
    const float stored = static_cast<float>(loopOperate(op->arith, loadNoting(variable, outside), op->constant));
    assignNoting(variable, stored, outside);
    return stored;
}

/// compareFloats, the usual loop tests first.
[[gnu::always_inline]] inline bool loopCompare(std::uint32_t op, double a, double b)
{
    if (op == OpFloatLess)
        return a < b;
    if (op == OpFloatLessEqual)
        return a <= b;
    return compareFloats(op, a, b);
}

/// The page of an array's elements a loop on registers selected from last:
/// pages stay where they are while the loop runs (nothing outside runs).
struct ElementPage
{
    const char* base = nullptr;
    std::size_t baseLength = 0;
    std::uint32_t page = ~0u;
    VariableEntry** slots = nullptr;
};

/// The global element an element step in registers selects, its index
/// read from a register holding the variable's float: found or made (with
/// create) by number as findElementByNumber finds it. False when the index
/// does not print as plain digits or the element is not found so: the
/// step-by-step run then selects it.
[[gnu::always_inline]] inline bool registerElement(InternedString name, bool create, float index,
                                                   ElementPage& cached, VariableEntry*& element)
{
    // As elementNumberOf reads a float cell: whole, below a million, not -0.
    if (!(index >= 0.0f && index < 1e6f))
        return false;
    const auto number = static_cast<std::uint32_t>(index);
    if (static_cast<float>(number) != index || (number == 0 && std::signbit(index)))
        return false;
    const char* const base = name.c_str();
    if (base == cached.base && (number >> NumberedVariableIndex::PageBits) == cached.page)
    {
        VariableEntry** const slot = &cached.slots[number & (NumberedVariableIndex::PageSize - 1)];
        element = *slot;
        if (element)
            return true;
        // The trusted index holds every element: a missing one is new, made
        // by the table as findElementByNumber would have it made.
        if (!create)
            return false;
        element = gEvalState.getGlobals().makeElementAt(slot, name, cached.baseLength);
        return element != nullptr;
    }
    std::size_t baseLength = 0;
    findElementByNumber(name, number, create, element, baseLength);
    if (!element)
        return false;
    // Found by number, the base is the one the index named last.
    if (const NumberedVariableIndex* known = gEvalState.getGlobals().madeNumberedIndex())
        if (VariableEntry** slots = known->knownPage(base, number))
            cached = {base, baseLength, number >> NumberedVariableIndex::PageBits, slots};
    return true;
}

/// registerElement for the single element steps of runRegisterSteps.
[[gnu::noinline]] bool findRegisterElement(const StretchOp* op, float index, ElementPage& cached,
                                           VariableEntry*& element)
{
    return registerElement(op->name, op->create, index, cached, element);
}

/// The count and test after an array's fill or sum step, on registers,
/// read out of their steps once for the loop's turns: stores into element
/// cells would otherwise make the compiler read them again every turn.
struct LoopCount
{
    explicit LoopCount(const StretchOp* counting)
    {
        const StretchOp* const test = counting->secondOp;
        local = counting->step == StretchStep::CountThenCompareLocalJump;
        counter = counting->reg;
        boundRegister = counting->secondReg;
        arith = counting->arith;
        comparison = local ? test->secondArith : test->arith;
        jumpIfTrue = test->jumpIfTrue;
        constant = counting->constant;
        bound = test->constant;
        storedRegisters = counting->storedRegisters;
        taken = test->targetOp;
        notTaken = test->nextOp;
    }
    /// Counts and tests; returns the step the test leads to.
    [[gnu::always_inline]] const StretchOp* run(float* values) const
    {
        float& count = values[counter];
        count = static_cast<float>(loopOperate(arith, static_cast<double>(count), constant));
        const double limit = local ? static_cast<double>(values[boundRegister]) : bound;
        return loopCompare(comparison, static_cast<double>(count), limit) == jumpIfTrue ? taken : notTaken;
    }

    bool local;
    bool jumpIfTrue;
    std::uint32_t counter;
    std::uint32_t boundRegister;
    std::uint32_t arith;
    std::uint32_t comparison;
    std::uint32_t storedRegisters;
    double constant;
    double bound;
    const StretchOp* taken;
    const StretchOp* notTaken;
};

/// The turns of an array's fill on registers (`$t[%i] = %i` before the
/// count and test that turn back to the mark): a float copy of the marked
/// local stored into each element. Returns the step it leaves at; atStore
/// is set when it leaves at the store, after the mark (an element the
/// step-by-step run must store).
[[gnu::noinline]] const StretchOp* turnArrayFill(float* values, std::uint32_t& stored, ElementPage& page,
                                                 const StretchOp* mark, bool& atStore)
{
    const StretchOp* const store = mark->nextOp;
    const LoopCount count(store->nextOp);
    const std::uint32_t source = mark->reg;
    const std::uint32_t index = store->reg;
    const InternedString base = store->name;
    const bool create = store->create;
    std::uint32_t storedHere = 0;
    const StretchOp* op;
    do
    {
        VariableEntry* element;
        if (!registerElement(base, create, values[index], page, element) || element->mExtras ||
            element->mValue.isTyped())
        {
            stored |= storedHere;
            atStore = true;
            return store;
        }
        element->mValue.setFloat(values[source]);
        op = count.run(values);
        storedHere = count.storedRegisters;
    } while (op == mark);
    stored |= storedHere;
    return op;
}

/// The turns of an array's sum on registers (`%s += $t[%i]` before the
/// count and test that turn back to it). Returns the step it leaves at;
/// handedBack is set when it leaves at body, before its turn (turned then
/// tells whether a turn ran before).
[[gnu::noinline]] const StretchOp* turnArraySum(float* values, std::uint32_t& stored, ElementPage& page,
                                                const StretchOp* body, bool& turned, bool& handedBack)
{
    const LoopCount count(body->targetOp);
    const std::uint32_t index = body->reg;
    const std::uint32_t sum = body->secondReg;
    const std::uint32_t arith = body->secondArith;
    const std::uint32_t storedRegisters = body->storedRegisters | count.storedRegisters;
    const InternedString base = body->name;
    const bool create = body->create;
    bool any = false;
    const StretchOp* op;
    do
    {
        VariableEntry* element;
        if (!registerElement(base, create, values[index], page, element) || element->mValue.isTyped())
        {
            if (any)
            {
                stored |= storedRegisters;
                turned = true;
            }
            handedBack = true;
            return body;
        }
        float& target = values[sum];
        target = static_cast<float>(
            loopOperate(arith, static_cast<double>(target), static_cast<double>(element->mValue.getFloat())));
        op = count.run(values);
        any = true;
    } while (op == body);
    stored |= storedRegisters;
    turned = true;
    return op;
}

/// Runs the steps of a stretch with registers from op while they last, on
/// copies of their locals' values; returns the first step it leaves to
/// runDecodedStretch. The copies are taken only when every local is a
/// plain found value whose stores reach nothing outside (no listener, no
/// constant mark, no console type, no owned text), so nothing outside can
/// run, and see a variable, before they are written back; F stays as it
/// is, so the room on it checked once holds for every step. A copy holds
/// what the variable's cell would: the single-precision value of every
/// store.
[[gnu::noinline]] const StretchOp* runRegisterSteps(NumericStretch& run,
                                                    const std::vector<std::uint8_t>& slots,
                                                    std::uint8_t numberRegisters, std::uint8_t floatRegisters,
                                                    std::uint32_t operandDepth, const StretchOp* op)
{
    // A loop that calls natives starts only where F holds nothing of its
    // own, with room on F for all it may keep (see runRegisterNative).
    if (!op->registerEntry || gFloatTop + operandDepth > gFloatPushLimit)
        return op;
    const std::size_t count = slots.size();
    VariableEntry* cells[DecodedStretch::kMaxRegisters] = {};
    float values[DecodedStretch::kMaxRegisters];
    for (std::size_t r = 0; r < count; ++r)
    {
        VariableEntry* const cell = run.localSlots[slots[r] - 1];
        if (!cell || cell->mExtras || cell->mValue.getKind() >= 0 || cell->mValue.getBufferSize() != 0)
            return op;
        // An element's index names the element by its text and a copy
        // keeps its source's kind: a register reads a variable's float.
        const std::int32_t kind = cell->mValue.getKind();
        if (((numberRegisters >> r) & 1) && kind != ScriptValue::KindFloat && kind != ScriptValue::KindInt)
            return op;
        if (((floatRegisters >> r) & 1) && kind != ScriptValue::KindFloat)
            return op;
        cells[r] = cell;
    }
    for (std::size_t r = 0; r < count; ++r)
        values[r] = cells[r]->mValue.getFloat();
    // Stores made, by register; the variable selected last (none yet, or
    // none since a native call, which leaves the current variable as the
    // native's script left it).
    std::uint32_t stored = 0;
    std::uint8_t current = op->lastReg;
    // Set once a native was called after a selection (current then
    // forgets it).
    bool selected = false;
    // The values a loop that calls natives keeps on F, above what F held,
    // and the arguments of the native call being prepared.
    double operands[DecodedStretch::kMaxOperands];
    std::uint32_t depth = 0;
    float arguments[DecodedStretch::kMaxNativeArguments];
    std::uint32_t argumentCount = 0;
    // The site of that call, checked as its frame opened; the call whose
    // site was last found to hold its native, and the namespace cache
    // sequence then: while no function or package changes, no lookup
    // rewrites the site, so it still holds the same native.
    const CodeBlock::CallSite* callSite = nullptr;
    const StretchOp* checkedCall = nullptr;
    std::int32_t checkedSequence = 0;
    const std::uint32_t version = run.block.stretchCache().version();
    // The element selected last, when selected after every local; the
    // copy's source while marked here (copyMarked), or null once cleared.
    VariableEntry* currentElement = nullptr;
    bool copyMarked = false;
    bool copyChanged = false;
    std::int32_t copyRegister = -1;
    ElementPage page;
    // Each step that selects notes its selection (current, currentElement)
    // once it ran, so that a step handing back before it runs leaves the
    // one before it. The steps on F's values that select nothing have the
    // selection before them as their lastReg, which current holds then.
    for (;;)
    {
        if (!op->inRegisters)
            break;
        switch (op->step)
        {
        case StretchStep::SelectElement:
        {
            // A copy of a local stored into the element, as storeCopyVariable
            // stores a float's copy. Elements whose stores reach outside
            // (listeners, constants, console types), and a source marked
            // before the loop, are the step-by-step run's.
            if (copyRegister < 0)
                goto leave;
            VariableEntry* element;
            if (!findRegisterElement(op, values[op->reg], page, element) || element->mExtras ||
                element->mValue.isTyped())
                goto leave;
            element->mValue.setFloat(values[copyRegister]);
            if (op->tail == StretchTail::StoreCopyClear)
            {
                copyRegister = -1;
                copyMarked = false;
            }
            currentElement = element;
            op = op->nextOp;
            continue;
        }
        case StretchStep::ElementThenOperateStore:
        {
            // `%s += $t[%i]`: the element's float read as loadFloat reads
            // it (a text's reading), the sum kept in the local's register.
            if (op->turnsWithCount)
            {
                // The loop's turns: this step, then the count and its test.
                const StretchOp* const body = op;
                bool turned = false;
                bool handedBack = false;
                op = turnArraySum(values, stored, page, body, turned, handedBack);
                const std::uint8_t counted = body->targetOp->lastReg;
                if (handedBack)
                {
                    // Nothing of the last turn ran.
                    if (turned)
                    {
                        current = counted;
                        currentElement = nullptr;
                    }
                    goto leave;
                }
                current = counted;
                currentElement = nullptr;
                continue;
            }
            VariableEntry* element;
            if (!findRegisterElement(op, values[op->reg], page, element) || element->mValue.isTyped())
                goto leave;
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->secondReg];
            target = static_cast<float>(loopOperate(op->secondArith, static_cast<double>(target),
                                                    static_cast<double>(element->mValue.getFloat())));
            stored |= op->storedRegisters;
            op = op->targetOp;
            continue;
        }
        case StretchStep::PushThenOperateStore:
        {
            current = op->lastReg;
            currentElement = nullptr;
            if (op->turnsWithCount)
            {
                // The loop's turns: this step, then the count and its test,
                // with the two values (and the bound) held in locals.
                const StretchOp* const body = op;
                const StretchOp* const counting = op->targetOp;
                const StretchOp* const test = counting->secondOp;
                const bool local = counting->step == StretchStep::CountThenCompareLocalJump;
                const double bound = local ? static_cast<double>(values[counting->secondReg]) : test->constant;
                const std::uint32_t comparison = local ? test->secondArith : test->arith;
                float target = values[body->secondReg];
                float counter = values[counting->reg];
                do
                {
                    target = static_cast<float>(loopOperate(body->secondArith, static_cast<double>(target),
                                                            static_cast<double>(counter)));
                    counter = static_cast<float>(
                        loopOperate(counting->arith, static_cast<double>(counter), counting->constant));
                    const bool taken = loopCompare(comparison, static_cast<double>(counter), bound) == test->jumpIfTrue;
                    op = taken ? test->targetOp : test->nextOp;
                } while (op == body);
                values[body->secondReg] = target;
                values[counting->reg] = counter;
                stored |= body->storedRegisters | counting->storedRegisters;
                current = counting->lastReg;
                continue;
            }
            float& target = values[op->secondReg];
            target = static_cast<float>(loopOperate(op->secondArith, static_cast<double>(target),
                                                    static_cast<double>(values[op->reg])));
            stored |= op->storedRegisters;
            op = op->targetOp;
            continue;
        }
        case StretchStep::ConstOperateStoreDrop:
        {
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->reg];
            target = static_cast<float>(loopOperate(op->arith, static_cast<double>(target), op->constant));
            stored |= op->storedRegisters;
            op = op->nextOp;
            continue;
        }
        case StretchStep::CountThenCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->reg];
            target = static_cast<float>(loopOperate(op->arith, static_cast<double>(target), op->constant));
            stored |= op->storedRegisters;
            const StretchOp* const test = op->secondOp;
            const bool taken =
                loopCompare(test->arith, static_cast<double>(target), test->constant) == test->jumpIfTrue;
            op = taken ? test->targetOp : test->nextOp;
            continue;
        }
        case StretchStep::CountThenCompareLocalJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->reg];
            target = static_cast<float>(loopOperate(op->arith, static_cast<double>(target), op->constant));
            stored |= op->storedRegisters;
            const StretchOp* const test = op->secondOp;
            const bool taken = loopCompare(test->secondArith, static_cast<double>(target),
                                           static_cast<double>(values[op->secondReg])) == test->jumpIfTrue;
            op = taken ? test->targetOp : test->nextOp;
            continue;
        }
        case StretchStep::PushThenCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            const bool taken = loopCompare(op->secondArith, static_cast<double>(values[op->secondReg]),
                                           static_cast<double>(values[op->reg])) == op->jumpIfTrue;
            op = taken ? op->targetOp : op->nextOp;
            continue;
        }
        case StretchStep::ConstCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            const bool taken =
                loopCompare(op->arith, static_cast<double>(values[op->reg]), op->constant) == op->jumpIfTrue;
            op = taken ? op->targetOp : op->nextOp;
            continue;
        }
        case StretchStep::Select:
        {
            current = op->lastReg;
            currentElement = nullptr;
            // A local's selection with its tail, as runDecodedStretch runs it,
            // F's values kept in operands.
            float& value = values[op->reg];
            const bool haveConstant = op->hasConstant;
            const double constant = op->constant;
            switch (op->tail)
            {
            case StretchTail::MarkCopy:
                // A copy's source marked.
                if (op->turnsWithCount)
                {
                    // The loop's turns: the mark, the copy stored into the
                    // element, then the count and its test.
                    const StretchOp* const mark = op;
                    bool atStore = false;
                    op = turnArrayFill(values, stored, page, mark, atStore);
                    if (atStore)
                    {
                        // The mark ran: the store is the step-by-step run's.
                        copyRegister = mark->reg;
                        copyMarked = copyChanged = true;
                        current = mark->lastReg;
                        goto leave;
                    }
                    current = mark->nextOp->nextOp->lastReg;
                    copyRegister = -1;
                    copyMarked = false;
                    copyChanged = true;
                    continue;
                }
                copyRegister = op->reg;
                copyMarked = copyChanged = true;
                op = op->nextOp;
                continue;
            case StretchTail::LoadPush:
                if (haveConstant)
                    operands[depth++] = constant;
                operands[depth++] = static_cast<double>(value);
                break;
            case StretchTail::LoadOperate:
            case StretchTail::LoadOperateStore:
            case StretchTail::LoadOperateStoreDrop:
            case StretchTail::LoadOperateArg:
            {
                const double computed =
                    loopOperate(op->arith, static_cast<double>(value), haveConstant ? constant : operands[depth - 1]);
                if (op->tail == StretchTail::LoadOperateArg)
                {
                    depth -= haveConstant ? 0 : 1;
                    arguments[argumentCount++] = static_cast<float>(computed);
                    break;
                }
                if (op->tail != StretchTail::LoadOperate)
                {
                    value = static_cast<float>(computed);
                    stored |= op->storedRegisters;
                }
                if (op->tail == StretchTail::LoadOperateStoreDrop)
                    depth -= haveConstant ? 0 : 1;
                else if (haveConstant)
                    operands[depth++] = computed;
                else
                    operands[depth - 1] = computed;
                break;
            }
            default: // Store, StoreDrop
                value = static_cast<float>(haveConstant ? constant : operands[depth - 1]);
                stored |= op->storedRegisters;
                if (op->tail == StretchTail::StoreDrop)
                    depth -= haveConstant ? 0 : 1;
                else if (haveConstant)
                    operands[depth++] = constant;
                break;
            }
            op = op->nextOp;
            continue;
        }
        case StretchStep::FloatOperation:
        {
            const double a = operands[--depth];
            operands[depth - 1] = applyFloatOperation(op->arith, a, operands[depth - 1]);
            op = op->nextOp;
            continue;
        }
        case StretchStep::FloatNegate:
            operands[depth - 1] = -operands[depth - 1];
            op = op->nextOp;
            continue;
        case StretchStep::DropFloat:
            --depth;
            op = op->nextOp;
            continue;
        case StretchStep::ArgFloat:
            arguments[argumentCount++] = static_cast<float>(operands[--depth]);
            op = op->nextOp;
            continue;
        case StretchStep::ArgFrame:
        {
            // The call is taken here or not at all: where its site no
            // longer holds a native of numbers for these arguments, or the
            // stacks could not take the call's frames, the words open the
            // frame and make the call.
            const StretchOp* const call = op->secondOp;
            const std::int32_t sequence = Namespace::getCacheSequence();
            if (call != checkedCall || sequence != checkedSequence)
            {
                callSite = run.block.callSite(call->operand);
                if (run.noCalls || !callSite ||
                    !siteRunsNumberNative(*callSite, call->argumentCount + 1u, call->create))
                    goto leave;
                checkedCall = call;
                checkedSequence = sequence;
            }
            if (gScriptValueStack.getFrameCount() >= ScriptValueStack::MaxFrames ||
                gScriptValueStack.getTop() + call->argumentCount + 1u >= ScriptValueStack::MaxCells)
                goto leave;
            op = op->nextOp;
            argumentCount = 0;
            // The frame on S opens where the words open it.
            if (!gScriptStringStack.pushFrame())
            {
                endRunStacksExhausted();
                goto leave;
            }
            continue;
        }
        case StretchStep::NativeCall:
        {
            // The native sees the variables, and the current one, as the
            // words leave them before the call.
            for (std::uint32_t bits = stored; bits; bits &= bits - 1)
            {
                const auto r = static_cast<std::uint32_t>(__builtin_ctz(bits));
                cells[r]->mValue.setFloat(values[r]);
            }
            stored = 0;
            if (current != DecodedStretch::kNoRegister)
                gEvalState.mCurrentVariable = cells[current];
            if (const std::uint32_t frames = gEvalState.getStackDepth())
            {
                VariableTable* frame = gEvalState.getFrame(frames - 1);
                frame->mCode = &run.block;
                frame->mIp = op->position;
            }
            const InternedString name = op->name.isNull() ? StringTable::get().getEmptyName() : op->name;
            const double value = runNumberNativeOn(*callSite->entry, name, arguments, argumentCount);
            selected = selected || current != DecodedStretch::kNoRegister;
            current = DecodedStretch::kNoRegister;
            // The result where the word after the call reads it.
            if (op->arith == OpTextToFloat)
                operands[depth++] = value;
            op = op->nextOp;
            // Whatever the native ran may have ended the run, rewritten code,
            // or given a local listeners, a constant mark, a type or a text:
            // the words go on then. Otherwise the copies are read anew.
            if (gRunEnding || run.block.stretchCache().version() != version)
                goto leave;
            // A copy read before a later local is found changed is never used.
            for (std::size_t r = 0; r < count; ++r)
            {
                VariableEntry* const cell = cells[r];
                if (cell->mExtras || cell->mValue.getKind() >= 0 || cell->mValue.getBufferSize() != 0)
                    goto leave;
                values[r] = cell->mValue.getFloat();
            }
            continue;
        }
        default:
            // The decoder marks no other step.
            __builtin_unreachable();
        }
    }
leave:
    for (std::size_t r = 0; r < count; ++r)
        if (stored & (1u << r))
            cells[r]->mValue.setFloat(values[r]);
    // Values kept for F go onto it in order, within the room checked first.
    for (std::uint32_t i = 0; i < depth; ++i)
        gFloatStack[++gFloatTop] = operands[i];
    if (currentElement)
    {
        run.selected = true;
        gEvalState.mCurrentVariable = currentElement;
    }
    else if (current != DecodedStretch::kNoRegister)
    {
        run.selected = true;
        gEvalState.mCurrentVariable = cells[current];
    }
    else if (selected)
        run.selected = true;
    if (copyChanged)
        gEvalState.mCopyVariable = copyMarked ? cells[copyRegister] : nullptr;
    return op;
}

/// Runs a decoded stretch; the same effects, in the same order, as
/// runNumericStretchWords on the words it was decoded from. A run can only
/// be told to end, and the code only be rewritten, from outside the
/// stretch: by a store's listeners, a report of a missing variable or a
/// constant, or a push that exhausts a stack. Each step that may reach
/// outside looks at both afterwards and hands back where the words lead
/// (the interpreter then ends the run, or goes on with the words as they
/// now are); the other steps need not look.
[[gnu::noinline]] std::uint32_t runDecodedStretch(NumericStretch& run, const DecodedStretch& stretch,
                                                  const StretchOp* op)
{
    StretchCache& cache = run.block.stretchCache();
    const StretchCache::Running running(cache);
    const std::uint32_t version = cache.version();
    // F only grows: a limit taken now is never beyond its size. Steps that
    // start with a constant hand back near it, as the words do.
    const std::uint32_t floatLimit = static_cast<std::uint32_t>(gFloatStack.size());
    // gFloatTop + 2 >= floatLimit (a constant's push) and gFloatTop + 1 >=
    // floatLimit (a load's) as single comparisons.
    const std::uint32_t constantRoom = floatLimit > 2 ? floatLimit - 2 : 0;
    const std::uint32_t loadRoom = floatLimit > 1 ? floatLimit - 1 : 0;
    // After a step that may reach outside the stretch: hand back at position
    // when the run must end or the code changed.
#define QUENOR_STRETCH_CHECK(position)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (gRunEnding || cache.version() != version)                                                        \
            return (position);                                                                               \
    } while (0)

    if (gRunEnding)
        return op->position;
    // A loop of steps on locals only: the constant's room on F covers the
    // load's.
    if (op->inRegisters && gFloatTop < constantRoom)
    {
        op = runRegisterSteps(run, stretch.registerSlots, stretch.numberRegisters, stretch.floatRegisters,
                              stretch.operandDepth, op);
        // A native called from there may have ended the run or rewritten code.
        QUENOR_STRETCH_CHECK(op->position);
    }

    for (;;)
    {
        switch (op->step)
        {
        case StretchStep::EnterRegisters:
        {
            // A later loop of steps on locals, on its own registers.
            const RegisterLoop& loop = *op->registerLoop;
            op = op->nextOp;
            if (gFloatTop < constantRoom)
                op = runRegisterSteps(run, loop.slots, loop.numberRegisters, loop.floatRegisters, 0, op);
            continue;
        }
        case StretchStep::Exit:
            return op->position;
        case StretchStep::Jump:
            op = op->targetOp;
            continue;
        case StretchStep::FloatOperation:
        {
            const double a = popFloat();
            topFloat() = applyFloatOperation(op->arith, a, topFloat());
            op = op->nextOp;
            continue;
        }
        case StretchStep::FloatNegate:
            topFloat() = -topFloat();
            op = op->nextOp;
            continue;
        case StretchStep::DropFloat:
            popFloat();
            op = op->nextOp;
            continue;
        case StretchStep::ArgFloat:
            checkPush(gScriptValueStack.pushFloat(static_cast<float>(popFloat())) != nullptr);
            QUENOR_STRETCH_CHECK(op->nextPosition);
            op = op->nextOp;
            continue;
        // The int stack's words as their handlers run them; where a push
        // would grow a stack, the handler runs the word.
        case StretchStep::PushInt:
            if (gIntTop >= gIntPushLimit)
                return op->position;
            gIntStack[++gIntTop] = op->operand;
            op = op->nextOp;
            continue;
        case StretchStep::IntOperation:
        {
            const std::int64_t a = popInt();
            std::int64_t& b = topInt();
            switch (op->arith)
            {
            case OpIntModulo:
                // x mod -1 is 0; computing it could overflow for the smallest x.
                b = (b == 0 || b == -1) ? 0 : a % b;
                break;
            case OpIntAnd:
                b &= a;
                break;
            case OpIntOr:
                b |= a;
                break;
            case OpIntXor:
                b ^= a;
                break;
            case OpIntShiftLeft:
                b = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (b & 63));
                break;
            default: // OpIntShiftRight
                b = a >> (b & 63);
                break;
            }
            op = op->nextOp;
            continue;
        }
        case StretchStep::FloatToInt:
        {
            if (gIntTop >= gIntPushLimit)
                return op->position;
            const double value = popFloat();
            // Out-of-range values have no integer; keep the conversion defined.
            gIntStack[++gIntTop] = std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
            op = op->nextOp;
            continue;
        }
        case StretchStep::IntToFloat:
        {
            if (gFloatTop >= gFloatPushLimit)
                return op->position;
            const double value = static_cast<double>(static_cast<float>(popInt()));
            gFloatStack[++gFloatTop] = value;
            op = op->nextOp;
            continue;
        }
        case StretchStep::ConstOperateStoreDrop:
        {
            if (gFloatTop >= constantRoom)
                return op->position;
            bool outside = false;
            runCount(run, op, outside);
            if (outside)
                QUENOR_STRETCH_CHECK(op->nextPosition);
            op = op->nextOp;
            continue;
        }
        case StretchStep::CountThenCompareJump:
        {
            if (gFloatTop >= constantRoom)
                return op->position;
            bool outside = false;
            const float stored = runCount(run, op, outside);
            if (outside)
            {
                // The comparison then runs as a step of its own.
                QUENOR_STRETCH_CHECK(op->nextPosition);
                op = op->nextOp;
                continue;
            }
            // Nothing reached outside: the slot still holds the same plain
            // cell, which reads back the float it was just given, and F is
            // as the count found it.
            const StretchOp* const test = op->secondOp;
            const bool taken =
                loopCompare(test->arith, static_cast<double>(stored), test->constant) == test->jumpIfTrue;
            op = taken ? test->targetOp : test->nextOp;
            continue;
        }
        case StretchStep::CountThenCompareLocalJump:
        {
            // As CountThenCompareJump, the bound read from its local.
            if (gFloatTop >= constantRoom)
                return op->position;
            bool outside = false;
            const float stored = runCount(run, op, outside);
            if (outside)
            {
                QUENOR_STRETCH_CHECK(op->nextPosition);
                op = op->nextOp;
                continue;
            }
            // The bound's local, read where the words read it: after the
            // store. One not found yet, or typed, runs the test as its own
            // step.
            const StretchOp* const test = op->secondOp;
            VariableEntry* const bounding = run.localSlots[test->slot - 1];
            if (!bounding || bounding->mValue.isTyped())
            {
                op = test;
                continue;
            }
            const bool taken = loopCompare(test->secondArith, static_cast<double>(stored),
                                           static_cast<double>(bounding->mValue.getFloat())) == test->jumpIfTrue;
            op = taken ? test->targetOp : test->nextOp;
            continue;
        }
        case StretchStep::PushThenCompareJump:
        {
            // As PushThenOperateStore: the pushed value stays in a register.
            if (gFloatTop >= loadRoom)
                return op->position;
            run.selected = true;
            bool outside = false;
            VariableEntry* const first = selectNoting(run, op->slot, op->create, op->name, outside);
            gEvalState.mCurrentVariable = first;
            const double pushed = loadNoting(first, outside);
            if (outside && (gRunEnding || cache.version() != version))
            {
                gFloatStack[++gFloatTop] = pushed;
                return op->secondPosition;
            }
            VariableEntry* const second =
                selectNoting(run, op->secondSlot, op->secondCreate, op->secondName, outside);
            gEvalState.mCurrentVariable = second;
            const bool taken =
                loopCompare(op->secondArith, loadNoting(second, outside), pushed) == op->jumpIfTrue;
            if (outside)
                QUENOR_STRETCH_CHECK(taken ? op->targetPosition : op->nextPosition);
            op = taken ? op->targetOp : op->nextOp;
            continue;
        }
        case StretchStep::ConstCompareJump:
        {
            if (gFloatTop >= constantRoom)
                return op->position;
            run.selected = true;
            bool outside = false;
            VariableEntry* const variable = selectNoting(run, op->slot, op->create, op->name, outside);
            gEvalState.mCurrentVariable = variable;
            const bool taken =
                loopCompare(op->arith, loadNoting(variable, outside), op->constant) == op->jumpIfTrue;
            if (outside)
                QUENOR_STRETCH_CHECK(taken ? op->targetPosition : op->nextPosition);
            op = taken ? op->targetOp : op->nextOp;
            continue;
        }
        case StretchStep::PushThenOperateStore:
        {
            // The pushed value would sit just above F's top; where pushing it
            // would grow F, the words run.
            if (gFloatTop >= loadRoom)
                return op->position;
            run.selected = true;
            bool outside = false;
            VariableEntry* const source = selectNoting(run, op->slot, op->create, op->name, outside);
            gEvalState.mCurrentVariable = source;
            // The pushed value lives in a register; only a hand-back between
            // the two halves puts it on F.
            const double pushed = loadNoting(source, outside);
            if (outside && (gRunEnding || cache.version() != version))
            {
                gFloatStack[++gFloatTop] = pushed;
                return op->nextPosition;
            }
            VariableEntry* const target =
                selectNoting(run, op->secondSlot, op->secondCreate, op->secondName, outside);
            gEvalState.mCurrentVariable = target;
            assignNoting(
                target, static_cast<float>(loopOperate(op->secondArith, loadNoting(target, outside), pushed)),
                outside);
            if (outside)
                QUENOR_STRETCH_CHECK(op->targetPosition);
            op = op->targetOp;
            continue;
        }
        case StretchStep::Select:
        case StretchStep::SelectElement:
        case StretchStep::ElementThenOperateStore:
            break;
        case StretchStep::ArgFrame:
        case StretchStep::NativeCall:
            // Outside registers calls are the words'.
            return op->position;
        default:
            // Steps come only from the decoder, which makes no other kind.
            __builtin_unreachable();
        }

        // A selection and its tail, as the word-by-word runner takes them.
        const bool haveConstant = op->hasConstant;
        if (haveConstant && gFloatTop >= constantRoom)
            return op->position;
        VariableEntry* variable;
        // An ElementThenOperateStore runs as its element's load, then its
        // local's shape as the next step.
        if (op->step == StretchStep::SelectElement || op->step == StretchStep::ElementThenOperateStore)
        {
            // As the base's words select it when the element is found by
            // number (the joined name stays unwritten before the tail's
            // word); any other way is the words'.
            std::size_t baseLength = 0;
            findElementByNumber(op->name, elementNumberOf(run.localSlots[op->secondSlot - 1]), op->create,
                                variable, baseLength);
            if (!variable)
                return op->position;
        }
        else
            variable = selectDecoded(run, op->slot, op->create, op->name);
        run.selected = true;
        gEvalState.mCurrentVariable = variable;
        const double constant = op->constant;
        switch (op->tail)
        {
        case StretchTail::None:
            if (haveConstant)
                pushFloat(constant);
            break;
        case StretchTail::LoadInt:
            if (haveConstant)
                pushFloat(constant);
            pushInt(variable ? static_cast<std::int32_t>(variable->mValue.getInt()) : 0);
            break;
        case StretchTail::LoadPush:
        {
            const double loaded = loadFloat(variable);
            if (haveConstant)
                pushFloat(constant);
            pushFloat(loaded);
            break;
        }
        case StretchTail::LoadOperate:
        case StretchTail::LoadOperateStore:
        case StretchTail::LoadOperateStoreDrop:
        case StretchTail::LoadOperateArg:
        {
            // The loaded value is the top operand; the one below it is the constant.
            const double computed =
                loopOperate(op->arith, loadFloat(variable), haveConstant ? constant : topFloat());
            if (op->tail == StretchTail::LoadOperateArg)
            {
                if (!haveConstant)
                    popFloat();
                checkPush(gScriptValueStack.pushFloat(static_cast<float>(computed)) != nullptr);
                break;
            }
            if (op->tail != StretchTail::LoadOperate)
                assignFloat(gEvalState.mCurrentVariable, static_cast<float>(computed));
            if (op->tail == StretchTail::LoadOperateStoreDrop)
            {
                if (!haveConstant)
                    popFloat();
                break;
            }
            if (haveConstant)
                pushFloat(computed);
            else
                topFloat() = computed;
            break;
        }
        case StretchTail::LoadCompare:
        case StretchTail::LoadCompareJump:
        {
            const double loaded = loadFloat(variable);
            const bool value = compareFloats(op->arith, loaded, haveConstant ? constant : popFloat());
            if (op->tail == StretchTail::LoadCompare)
            {
                pushInt(value ? 1 : 0);
                break;
            }
            if (value == op->jumpIfTrue)
            {
                QUENOR_STRETCH_CHECK(op->targetPosition);
                op = op->targetOp;
                continue;
            }
            break;
        }
        case StretchTail::Store:
        case StretchTail::StoreDrop:
            assignFloat(gEvalState.mCurrentVariable,
                        static_cast<float>(haveConstant ? constant : topFloat()));
            if (op->tail == StretchTail::StoreDrop)
            {
                if (!haveConstant)
                    popFloat();
            }
            else if (haveConstant)
                pushFloat(constant);
            break;
        case StretchTail::StoreInt:
        case StretchTail::StoreIntDrop:
            if (haveConstant)
                pushFloat(constant);
            assignInt(gEvalState.mCurrentVariable, static_cast<std::uint32_t>(topInt()));
            if (op->tail == StretchTail::StoreIntDrop)
                popInt();
            break;
        case StretchTail::MarkCopy:
            if (haveConstant)
                pushFloat(constant);
            gEvalState.mCopyVariable = variable;
            break;
        case StretchTail::StoreCopy:
        case StretchTail::StoreCopyClear:
            if (haveConstant)
                pushFloat(constant);
            storeCopyVariable();
            if (op->tail == StretchTail::StoreCopyClear)
                gEvalState.mCopyVariable = nullptr;
            break;
        }
        QUENOR_STRETCH_CHECK(op->nextPosition);
        op = op->nextOp;
    }
#undef QUENOR_STRETCH_CHECK
}

/// The count and test a stretch starts with, run without the set-up of
/// runDecodedStretch when they reach nothing outside (see its
/// CountThenCompareJump): a found local holding a plain value without
/// listeners or constant mark, and room on F for the count's constant.
/// Returns the step to go on at, op itself when the count did not run.
[[gnu::always_inline]] inline const StretchOp* runHeadCount(NumericStretch& run, const StretchOp* op)
{
    VariableEntry* const variable = run.localSlots[op->slot - 1];
    if (gRunEnding || !variable || variable->mExtras || variable->mValue.getKind() >= 0 ||
        variable->mValue.getBufferSize() != 0 || gFloatTop + 2 >= gFloatStack.size())
        return op;
    run.selected = true;
    gEvalState.mCurrentVariable = variable;
    const float stored =
        static_cast<float>(loopOperate(op->arith, static_cast<double>(variable->mValue.getFloat()), op->constant));
    variable->mValue.setFloat(stored);
    const StretchOp* const test = op->secondOp;
    double bound = test->constant;
    std::uint32_t comparison = test->arith;
    if (op->step == StretchStep::CountThenCompareLocalJump)
    {
        // The bound's local, read after the store as the words read it; one
        // not found yet, or typed, runs the test as its own step.
        VariableEntry* const bounding = run.localSlots[test->slot - 1];
        if (!bounding || bounding->mValue.isTyped())
            return test;
        bound = static_cast<double>(bounding->mValue.getFloat());
        comparison = test->secondArith;
    }
    const bool taken = loopCompare(comparison, static_cast<double>(stored), bound) == test->jumpIfTrue;
    return taken ? test->targetOp : test->nextOp;
}

/// The stretch from ip decoded for this run: natives join a loop on
/// registers where their sites hold them now. Out of line, away from the
/// path of every later turn.
[[gnu::noinline]] std::unique_ptr<DecodedStretch> decodeRunStretch(NumericStretch& run, std::uint32_t ip)
{
    const NativeSitePredicate nativeSite = [&run](std::uint32_t site, std::uint32_t count, bool lookup)
    {
        const CodeBlock::CallSite* const found = run.block.callSite(site);
        return !run.noCalls && found && siteRunsNumberNative(*found, count, lookup);
    };
    return decodeStretch(run.block.code, run.block.codeSize, run.slotWords, run.floats, ip, nativeSite);
}

/// Runs the numeric stretch from ip (see runNumericStretchWords) through
/// its decoded form, decoding it on the first visit; word by word when the
/// decoded form does not fit this run.
[[gnu::noinline]] std::uint32_t runNumericStretch(NumericStretch& run, std::uint32_t ip, bool noCalls)
{
    run.noCalls = noCalls;
    if (!StretchCache::isEnabled())
        return runNumericStretchWords(run, ip);
    StretchCache& cache = run.block.stretchCache();
    // A loop enters at the same position every turn.
    const DecodedStretch* stretch = cache.findLast(ip);
    if (!stretch)
    {
        stretch = cache.find(ip);
        if (!stretch)
        {
            stretch = cache.add(ip, run.block.codeSize, decodeRunStretch(run, ip));
            if (!stretch)
                return runNumericStretchWords(run, ip);
        }
        if (stretch->handBack)
            return ip;
        cache.setLast(ip, stretch);
    }
    if (stretch->floats != run.floats ||
        (stretch->scope && (stretch->scope != run.slotScope || stretch->highestSlot > run.slotCount)))
        return runNumericStretchWords(run, ip);
    const StretchOp* op = stretch->ops.data();
    if (op->step == StretchStep::CountThenCompareJump || op->step == StretchStep::CountThenCompareLocalJump)
    {
        // A loop's count and test whose body runs word by word: most turns
        // leave the stretch right after them.
        op = runHeadCount(run, op);
        if (op->step == StretchStep::Exit)
            return op->position;
    }
    return runDecodedStretch(run, *stretch, op);
}

/// A call whose next word (next) reads its result as a number, run from
/// the callee's decoded body when it has one: the call's frames closed and
/// the number pushed as the conversion would push it. False, with nothing
/// changed, when the call must run the normal way.
[[gnu::noinline]] bool runDecodedCall(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc,
                                      ScriptValueRef* argv, std::uint32_t next)
{
    DecodedFunctions::Reading reading;
    if (!DecodedFunctions::runCall(block, entry, argc, argv, reading))
        return false;
    popFrames();
    if (next == OpTextToFloat)
        pushFloat(reading.asFloat);
    else
        pushInt(reading.asInt);
    return true;
}

/// The field index texts as count field selections without an index leave
/// them: the first moves the current index text to the previous one and
/// empties it; every later one moves that empty text on.
inline void noteFieldSelections(std::uint32_t count)
{
    if (count == 0)
        return;
    if (count == 1 && gCurrentFieldIndex[0])
        std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
    else
        gPreviousFieldIndex[0] = 0;
    gCurrentFieldIndex[0] = 0;
}

/// A method call (on an object, or Parent::) of entry with argv, run from
/// the callee's decoded body when it has one; result is then the cell the
/// callee's return would have pushed, and the call's frames are as a return
/// leaves them. object is what the callee's selection of its first
/// parameter would find, when the caller knows it already (null: worked out
/// here); sequence is the function sequence now. False, with nothing
/// changed, when the call must run the normal way.
[[gnu::noinline]] bool runDecodedMethod(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc,
                                        ScriptValueRef* argv, SimObject* object, std::int32_t sequence,
                                        ScriptValueRef& result)
{
    ScriptValue* first = argc > 1 ? argv[1].getValue() : nullptr;
    // The body selects the object by its parameter's text, which is the
    // argument's: an id found by the value, else a name the text spells.
    if (!object && first)
    {
        object = objectOfValue(*first);
        if (!object)
            object = lookupObjectText(argv[1].getText(), true);
    }
    using Kind = DecodedFunctions::MethodResult::Kind;
    DecodedFunctions::MethodResult returned;
    const std::uint32_t depthLeft =
        gRunEnding || gCallDepth >= kMaxCallDepth ? 0 : kMaxCallDepth - gCallDepth;
    if (!DecodedFunctions::runMethod(block, entry, argc, argv, object, depthLeft, sequence, returned))
        return false;
    noteFieldSelections(returned.fieldSelects);
    ScriptStringStack& S = gScriptStringStack;
    ScriptValue* cell = nullptr;
    // The texts are made on the string stack above the call's arguments,
    // where the callee's own texts would have been.
    switch (returned.kind)
    {
    case Kind::This:
        if (first && first->getKind() == ScriptValue::KindStringStack)
            cell = gScriptValueStack.pushStringStackOffset(
                static_cast<std::uint32_t>(first->getStackStringOffset()));
        else if (isPlainNumberCell(first))
            cell = first->getKind() == ScriptValue::KindInt
                       ? gScriptValueStack.pushInt(first->getIntOfIntCell())
                       : gScriptValueStack.pushFloat(first->getFloat());
        else
        {
            if (first)
                setTextOfValue(*first);
            else
                S.setShortText(kNoText, 0);
            cell = gScriptValueStack.pushStringStackOffset(S.getStart());
        }
        break;
    case Kind::FieldText:
    {
        // As "return %this.field;" returns the digits of a small number.
        std::uint32_t number;
        if (readSmallNumber(returned.text, number) && (number >= 10 || returned.text[1] == '\0'))
            cell = gScriptValueStack.pushInt(number);
        else
        {
            S.setText(returned.text);
            cell = gScriptValueStack.pushStringStackOffset(S.getStart());
        }
        break;
    }
    case Kind::Float:
        cell = gScriptValueStack.pushFloat(returned.asFloat);
        break;
    case Kind::Int:
        cell = gScriptValueStack.pushInt(returned.asInt);
        break;
    case Kind::Empty:
        S.setShortText(kNoText, 0);
        cell = gScriptValueStack.pushStringStackOffset(S.getStart());
        break;
    }
    checkPush(cell != nullptr);
    result = ScriptValueRef(cell);
    return true;
}
} // namespace

std::uint32_t DecodedFunctions::callDepthLeft()
{
    return gRunEnding || gCallDepth >= kMaxCallDepth ? 0 : kMaxCallDepth - gCallDepth;
}

// ---------------------------------------------------------------------------
// The run

ScriptValueRef CodeBlock::execute(std::uint32_t ip, InternedString functionName, Namespace* thisNamespace,
                                  std::uint32_t argc, ScriptValueRef* argv, bool noCalls,
                                  InternedString thisPackage, std::int32_t setFrame)
{
    const bool numberReturn = gCallerTakesNumber;
    gCallerTakesNumber = false;
    if (gRunEnding || gCallDepth >= kMaxCallDepth)
    {
        // Reached only from inside a run; the run's outermost level unwinds.
        if (!gRunEnding)
            Con::errorLine("CodeBlock::execute - %s: script calls nested deeper than %u; the script run ends",
                           nameText(functionName), kMaxCallDepth);
        gRunEnding = true;
        gScriptStringStack.clearReturnText();
        return ScriptValueRef();
    }
    // Where the stacks stand, for the outermost level to return to when the
    // run ends early; a nested level never goes back to them, so it does not
    // keep them.
    const bool outermost = gCallDepth == 0;
    struct
    {
        ScriptStringStack::Mark stringMark;
        std::uint32_t valueTop;
        std::uint32_t valueFrames;
        std::uint32_t intTop;
        std::uint32_t floatTop;
    } runStart{};
    if (outermost)
        runStart = {gScriptStringStack.mark(), gScriptValueStack.getTop(), gScriptValueStack.getFrameCount(),
                    gIntTop, gFloatTop};
    // A variable marked for copying belongs to the run that marked it: a
    // callee's marked variable lives in the callee's frame, which closes
    // when it returns.
    VariableEntry* const callerCopyVariable = gEvalState.mCopyVariable;
    ++gCallDepth;
    addReference();
    gScriptStringStack.clearReturnText();
    // The slot words and call sites are made with the code and never change
    // while the block lives; every position read below is a validated one, so
    // the run reads them through plain pointers.
    if (mLocalSlots.size() != codeSize)
        buildLocalSlots();
    const std::uint32_t* const slotWords = mLocalSlots.data();
    CallSite* const callSites = mCallSites.data();
    const std::uint32_t callSiteCount = static_cast<std::uint32_t>(mCallSites.size());

    const char* curStrings;
    const double* curFloats;
    const bool isCall = argv != nullptr && argc > 0;
    // The entries of this run's local names by slot (see buildLocalSlots);
    // valid for the whole run, since a frame loses entries only when it closes.
    VariableEntry* localSlots[kMaxLocalSlots];
    std::uint32_t slotScope = 0;
    std::uint32_t slotCount = 0;
    if (isCall)
    {
        functionName = Compiler::readNameSlot(code + ip);
        const std::uint32_t parameterCount = code[ip + 8];
        const std::uint32_t bound = argc - 1 < parameterCount ? argc - 1 : parameterCount;
        if (gEvalState.mTraceOn)
            traceEntry(thisPackage, thisNamespace, functionName, bound, argv);
        gEvalState.pushFrame(functionName, thisNamespace);
        const std::uint32_t scopeWord = slotWords[ip - 1];
        slotScope = scopeWord >> 8;
        slotCount = scopeWord & 0xFF;
        // Most functions have a few locals: a fixed clear of the first eight
        // is a few stores, where a counted clear becomes a string store
        // whose start-up costs more than the call's arithmetic.
        static_assert(kMaxLocalSlots >= 8);
        std::memset(localSlots, 0, 8 * sizeof(VariableEntry*));
        for (std::uint32_t i = 8; i < slotCount; ++i)
            localSlots[i] = nullptr;
        VariableTable* frame = innermostFrame();
        for (std::uint32_t i = 0; i < bound; ++i)
        {
            const InternedString parameterName = Compiler::readNameSlot(code + ip + 9 + 2 * i);
            VariableEntry* parameter = parameterName.isNull() ? nullptr : frame->bindParameter(parameterName);
            const std::uint32_t slotWord = slotWords[ip + 9 + 2 * i];
            if (slotScope && (slotWord >> 8) == slotScope && (slotWord & 0xFF) <= slotCount)
                localSlots[(slotWord & 0xFF) - 1] = parameter;
            // A parameter of a frame just opened is never a constant and has
            // no listeners yet: its value is stored as it is.
            ScriptValue* value = argv[i + 1].getValue();
            if (!parameter)
                continue;
            if (!value)
                parameter->mValue.setText("");
            else if (value->getKind() == ScriptValue::KindInt || value->getKind() == ScriptValue::KindFloat)
                parameter->mValue.setNumberFrom(*value);
            else if (value->getKind() == ScriptValue::KindStringStack)
                parameter->mValue.setStringStackText(static_cast<std::uint32_t>(value->getStackStringOffset()));
            else
                parameter->mValue.setText(value->getText());
        }
        ip = ip + 9 + 2 * parameterCount;
        curStrings = functionStrings;
        curFloats = functionFloats;
    }
    else
    {
        curStrings = globalStrings;
        curFloats = globalFloats;
        if (ip == 0)
        {
            slotScope = kTopLevelScope;
            slotCount = mTopLevelSlotCount;
            for (std::uint32_t i = 0; i < slotCount; ++i)
                localSlots[i] = nullptr;
        }
        const std::uint32_t depth = gEvalState.getStackDepth();
        if (setFrame >= 0 && static_cast<std::uint32_t>(setFrame) < depth)
            gEvalState.pushFrameRef(depth - 1 - static_cast<std::uint32_t>(setFrame));
        else
            gEvalState.pushFrame(InternedString(), nullptr);
    }

    // A debugger that no client is connected to does nothing with frames.
    if (TelnetDebugger* debugger = setFrame < 0 ? TelnetDebugger::get() : nullptr;
        debugger && debugger->getState() != TelnetDebugger::NotConnected)
        debugger->pushStackFrame();
    CodeBlock* previousBlock = smCurrentBlock;
    smCurrentBlock = this;
    // A call within the same block leaves both names as they are: the
    // common case of script calling script costs no variable stores.
    if (!name.isNull() && previousBlock != this)
    {
        setGlobalTextIfChanged(conFileName(), name.c_str());
        setGlobalTextIfChanged(conRootName(), nameText(modPath));
    }

    ScriptValueRef result;
    const std::uint32_t watermark = FrameScratchBuffer::getWatermark();
    // When the current text was just printed from a number, the position of
    // the instruction after the printing one and the text's number readings:
    // a return or argument of that text takes them instead of reading it.
    std::uint32_t numberTextAt = ~0u;
    float numberTextFloat = 0.0f;
    std::uint32_t numberTextInt = 0;
    // Both are forced inline: a copy out of line would need their captures
    // gathered in memory at every run's start.
    auto noteIntText = [&](std::int32_t value) __attribute__((always_inline))
    {
        numberTextAt = ip;
        numberTextFloat = static_cast<float>(value);
        numberTextInt = static_cast<std::uint32_t>(value);
    };
    // Only texts setTextFloat prints as whole numbers read back exactly.
    auto noteFloatText = [&](double value) __attribute__((always_inline))
    {
        if (value > -1e6 && value < 1e6 && value == static_cast<double>(static_cast<std::int32_t>(value)) &&
            !(value == 0.0 && std::signbit(value)))
            noteIntText(static_cast<std::int32_t>(value));
    };
    // Taken on first use: few runs read vector components.
    char* componentBuffer = nullptr;
    // The text a field load read (OpLoadField*, or the one step of "%var.field").
    const char* loadedFieldText = nullptr;

    SimObject* curObject = nullptr;
    SimObject* prevObject = nullptr;
    // The object a parameter last selected in this run named. A parameter
    // refers to its caller's argument text, which stays as it is while
    // this run lasts: the same cell at the same offset names the same
    // object until the id tables change.
    ScriptValue* namingValue = nullptr;
    std::int32_t namingOffset = -1;
    std::uint32_t namingChange = 0;
    SimObject* namedObject = nullptr;
    InternedString curField;
    InternedString prevField;
    SimObject* curNewObject = nullptr;
    std::uint32_t failJump = 0;
    struct ObjectCreationRecord
    {
        SimObject* newObject;
        std::uint32_t failJump;
    } creation[kMaxObjectNesting];
    std::uint32_t creationTop = 0;
    std::uint32_t iteratorCount = 0;
    PendingDocs docs;
    ScriptStringStack& S = gScriptStringStack;

    auto textAt = [&](std::uint32_t offset) { return curStrings + offset; };
    NumericStretch stretch{*this, slotWords, curFloats, localSlots, slotScope, slotCount};

    // Every handler is also a label: the loop head and the end of most
    // handlers jump straight to the next one, so each handler has its own
    // indirect jump for the branch predictor. Any word from OpInvalid up ends
    // the block without a value.
    static void* const kHandlers[] = {
#define QUENOR_HANDLER_ADDRESS(code, name, operands, effect) &&handler_##name,
        QUENOR_SCRIPT_INSTRUCTIONS(QUENOR_HANDLER_ADDRESS)
#undef QUENOR_HANDLER_ADDRESS
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == OpInvalid, "one handler per opcode");
#define QUENOR_NEXT_INSTRUCTION()                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (gRunEnding)                                                                                      \
            goto done;                                                                                       \
        instructionIp = ip;                                                                                  \
        op = code[ip++];                                                                                     \
        if (op >= OpInvalid)                                                                                 \
            goto done;                                                                                       \
        goto* kHandlers[op];                                                                                 \
    } while (0)

    // A variable selection, the most common next instruction, is reached
    // without the indirect jump of a dispatch.
#define QUENOR_CHAIN_SELECT()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!gRunEnding && ip < codeSize && (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate)) \
        {                                                                                                    \
            instructionIp = ip;                                                                              \
            op = code[ip++];                                                                                 \
            goto handler_OpSelectVariable;                                                                   \
        }                                                                                                    \
    } while (0)

    // Runs the numeric stretch from position; ip is where it hands back.
#define QUENOR_RUN_STRETCH(position)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        stretch.selected = false;                                                                            \
        ip = runNumericStretch(stretch, (position), noCalls);                                                \
        if (stretch.selected)                                                                                \
        {                                                                                                    \
            curObject = prevObject = nullptr;                                                                \
            prevField = InternedString();                                                                    \
            docs.clear();                                                                                    \
        }                                                                                                    \
    } while (0)

    // A jump back is a loop's next turn: its numeric shapes run in
    // runNumericStretch, which goes on while they last.
#define QUENOR_LOOP_STRETCH()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (ip < instructionIp && ip < codeSize)                                                             \
        {                                                                                                    \
            stretch.loopStart = ip;                                                                          \
            stretch.loopEnd = instructionIp;                                                                 \
            if (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate || code[ip] == OpPushFloat) \
                QUENOR_RUN_STRETCH(ip);                                                                      \
        }                                                                                                    \
    } while (0)

    // A float constant, the usual start of the next statement's arithmetic
    // (%i++, f(%n - 1)), is reached without a dispatch; it chains on to a
    // selection after it.
#define QUENOR_CHAIN_CONSTANT()                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!gRunEnding && ip < codeSize && code[ip] == OpPushFloat)                                         \
        {                                                                                                    \
            instructionIp = ip;                                                                              \
            op = code[ip++];                                                                                 \
            goto handler_OpPushFloat;                                                                        \
        }                                                                                                    \
    } while (0)

    std::uint32_t instructionIp = ip;
    // The result of a method call routed through an object's components. It
    // lives outside the instruction bodies: the computed dispatch at the end
    // of a body must not leave the scope of an object with a destructor.
    // Only the call that routed reads it, right after setting it.
    String routedResult;
    std::uint32_t op = OpInvalid;
    for (;;)
    {
        if (gRunEnding)
            goto done;
        instructionIp = ip;
        op = code[ip++];
    dispatch:
        if (op >= OpInvalid)
            goto done;
        goto* kHandlers[op];
        switch (op)
        {
        case OpDefineFunction:
        handler_OpDefineFunction:
        {
            const std::uint32_t end = code[ip + 7];
            if (noCalls)
            {
                ip = end;
                break;
            }
            const InternedString fnName = Compiler::readNameSlot(code + ip);
            const InternedString fnNamespace = Compiler::readNameSlot(code + ip + 2);
            const InternedString fnPackage = Compiler::readNameSlot(code + ip + 4);
            const std::uint32_t lineAndBody = code[ip + 6];
            if (fnName.isNull())
            {
                ip = end;
                break;
            }
            Namespace::suspendPackages();
            Namespace* ns = Namespace::find(fnNamespace, fnPackage);
            ns->addFunction(fnName, this, (lineAndBody & 1) ? ip : 0, docs.functionDoc, lineAndBody >> 1);
            if (docs.namespaceDoc && !fnNamespace.isNull())
            {
                const InternedString docClass = StringTable::get().lookup(docs.className);
                if (docClass == fnNamespace)
                {
                    ns->setUsage(docs.namespaceDoc, false);
                    docs.namespaceDoc = nullptr;
                }
            }
            Namespace::resumePackages();
            docs.functionDoc = nullptr;
            ip = end;
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- Object declarations ----------------------------------------
        case OpNewObject:
        handler_OpNewObject:
        {
            const InternedString copySource = Compiler::readNameSlot(code + ip);
            const bool isDatablock = code[ip + 2] != 0;
            const bool isInternal = code[ip + 3] != 0;
            const bool isSingleton = code[ip + 4] != 0;
            const std::uint32_t line = code[ip + 5];
            const std::uint32_t fail = code[ip + 6];
            ip += 7;
            if (noCalls)
            {
                ip = fail;
                break;
            }
            if (creationTop >= kMaxObjectNesting)
            {
                Con::errorLine("%s: object declarations nested deeper than %u.",
                               describePosition(instructionIp), kMaxObjectNesting);
                popFrames();
                ip = fail;
                break;
            }
            creation[creationTop++] = {curNewObject, failJump};
            failJump = fail;
            std::uint32_t count = 0;
            ScriptValueRef* args = nullptr;
            gScriptValueStack.getArgcArgv(InternedString(), &count, &args);
            if (!ScriptObjects::declareObject(*this, instructionIp, copySource, isDatablock, isInternal,
                                              isSingleton, line, count, args, curNewObject))
                ip = fail;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpRegisterObject:
        handler_OpRegisterObject:
        {
            // Outside a declaration there is no fail target, and a fail target
            // behind this instruction would loop: only a malformed ".dso" has
            // either, and its run ends there.
            if (creationTop == 0 || failJump <= instructionIp)
                goto done;
            docs.clear();
            const bool placeAtRoot = code[ip++] != 0;
            if (!ScriptObjects::registerObject(*this, instructionIp, curNewObject, placeAtRoot,
                                               static_cast<SimObjectId>(topInt())))
            {
                curNewObject = nullptr;
                ip = failJump;
                break;
            }
            if (placeAtRoot)
                topInt() = curNewObject->getId();
            else
                pushInt(curNewObject->getId());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpCloseObject:
        handler_OpCloseObject:
            if (code[ip++] == 0)
                popInt();
            QUENOR_NEXT_INSTRUCTION();
        case OpFinishObject:
        handler_OpFinishObject:
            if (creationTop > 0)
            {
                --creationTop;
                curNewObject = creation[creationTop].newObject;
                failJump = creation[creationTop].failJump;
            }
            QUENOR_NEXT_INSTRUCTION();

        // ---- Jumps ------------------------------------------------------
        case OpJumpIfFloatZero:
        handler_OpJumpIfFloatZero:
            ip = popFloat() == 0.0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntZero:
        handler_OpJumpIfIntZero:
            ip = popInt() == 0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfFloatNonzero:
        handler_OpJumpIfFloatNonzero:
            ip = popFloat() != 0.0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntNonzero:
        handler_OpJumpIfIntNonzero:
            ip = popInt() != 0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntZeroKeep:
        handler_OpJumpIfIntZeroKeep:
            if (topInt() == 0)
                ip = code[ip];
            else
            {
                popInt();
                ++ip;
            }
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntNonzeroKeep:
        handler_OpJumpIfIntNonzeroKeep:
            if (topInt() != 0)
                ip = code[ip];
            else
            {
                popInt();
                ++ip;
            }
            QUENOR_NEXT_INSTRUCTION();
        case OpJump:
        handler_OpJump:
            ip = code[ip];
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();

        // ---- Returns ----------------------------------------------------
        case OpReturnNothing:
        handler_OpReturnNothing:
            S.setShortText(kNoText, 0);
            [[fallthrough]];
        case OpReturnText:
        handler_OpReturnText:
        case OpReturnFloat:
        handler_OpReturnFloat:
        case OpReturnInt:
        handler_OpReturnInt:
        {
            if (iteratorCount > 0)
            {
                for (; iteratorCount > 0; --iteratorCount)
                    gIterators[--gIteratorTop].words = false;
                if (op == OpReturnText || op == OpReturnNothing)
                {
                    // Move the returned text below the iterated texts.
                    const std::uint32_t from = S.getStart();
                    S.rewind();
                    S.setText(S.textAt(from));
                }
            }
            ScriptValue* cell = nullptr;
            if (op == OpReturnFloat && numberReturn && !gEvalState.mTraceOn)
            {
                pushFloat(static_cast<double>(static_cast<float>(popFloat())));
                gNumberOnFloatStack = true;
                goto done;
            }
            if (op == OpReturnFloat)
                cell = gScriptValueStack.pushFloat(static_cast<float>(popFloat()));
            else if (op == OpReturnInt)
                cell = gScriptValueStack.pushInt(static_cast<std::uint32_t>(popInt()));
            else if (op == OpReturnText && numberTextAt == instructionIp)
                cell = gScriptValueStack.pushStringStackNumber(S.getStart(), numberTextFloat, numberTextInt);
            else
                cell = gScriptValueStack.pushStringStackOffset(S.getStart());
            checkPush(cell != nullptr);
            result = ScriptValueRef(cell);
            goto done;
        }

        // ---- Arithmetic -------------------------------------------------
        case OpFloatEqual:
        handler_OpFloatEqual:
        case OpFloatGreater:
        handler_OpFloatGreater:
        case OpFloatGreaterEqual:
        handler_OpFloatGreaterEqual:
        case OpFloatLess:
        handler_OpFloatLess:
        case OpFloatLessEqual:
        handler_OpFloatLessEqual:
        case OpFloatNotEqual:
        handler_OpFloatNotEqual:
        {
            const double a = popFloat();
            const double b = popFloat();
            bool value = false;
            switch (op)
            {
            case OpFloatEqual:
                value = a == b;
                break;
            case OpFloatGreater:
                value = a > b;
                break;
            case OpFloatGreaterEqual:
                value = a >= b;
                break;
            case OpFloatLess:
                value = a < b;
                break;
            case OpFloatLessEqual:
                value = a <= b;
                break;
            default:
                value = a != b;
                break;
            }
            pushInt(value ? 1 : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntXor:
        handler_OpIntXor:
        {
            const std::int64_t a = popInt();
            topInt() ^= a;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntModulo:
        handler_OpIntModulo:
        {
            const std::int64_t a = popInt();
            const std::int64_t b = topInt();
            // x mod -1 is 0; computing it could overflow for the smallest x.
            topInt() = (b == 0 || b == -1) ? 0 : a % b;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntAnd:
        handler_OpIntAnd:
        {
            const std::int64_t a = popInt();
            topInt() &= a;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntOr:
        handler_OpIntOr:
        {
            const std::int64_t a = popInt();
            topInt() |= a;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntNot:
        handler_OpIntNot:
            topInt() = topInt() == 0 ? 1 : 0;
            QUENOR_NEXT_INSTRUCTION();
        case OpFloatNot:
        handler_OpFloatNot:
            pushInt(popFloat() == 0.0 ? 1 : 0);
            QUENOR_NEXT_INSTRUCTION();
        case OpIntComplement:
        handler_OpIntComplement:
            topInt() = ~topInt();
            QUENOR_NEXT_INSTRUCTION();
        case OpIntShiftRight:
        handler_OpIntShiftRight:
        {
            const std::int64_t a = popInt();
            topInt() = a >> (topInt() & 63);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntShiftLeft:
        handler_OpIntShiftLeft:
        {
            const std::int64_t a = popInt();
            topInt() = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (topInt() & 63));
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntLogicalAnd:
        handler_OpIntLogicalAnd:
        {
            const std::int64_t a = popInt();
            topInt() = (a && topInt()) ? 1 : 0;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntLogicalOr:
        handler_OpIntLogicalOr:
        {
            const std::int64_t a = popInt();
            topInt() = (a || topInt()) ? 1 : 0;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatAdd:
        handler_OpFloatAdd:
        {
            const double a = popFloat();
            topFloat() = a + topFloat();
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatSubtract:
        handler_OpFloatSubtract:
        {
            const double a = popFloat();
            topFloat() = a - topFloat();
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatMultiply:
        handler_OpFloatMultiply:
        {
            const double a = popFloat();
            topFloat() = a * topFloat();
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatDivide:
        handler_OpFloatDivide:
        {
            const double a = popFloat();
            topFloat() = a / topFloat();
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatNegate:
        handler_OpFloatNegate:
            topFloat() = -topFloat();
            QUENOR_NEXT_INSTRUCTION();

        // ---- Variables --------------------------------------------------
        case OpSelectVariable:
        handler_OpSelectVariable:
        case OpSelectVariableCreate:
        handler_OpSelectVariableCreate:
        {
            curObject = prevObject = nullptr;
            prevField = InternedString();
            docs.clear();
            gEvalState.mCurrentVariable = selectAt(stretch, code, instructionIp, op == OpSelectVariableCreate);
            ip += 2;
            // The common shapes after a selection run here without dispatches
            // of their own: a numeric load; then a float operation taking the
            // loaded value as its top operand, which is never pushed; then a
            // jump on a comparison, or a store (and drop) of an arithmetic
            // result. Every word is checked as it is reached, so a word the
            // debugger patched stops the chain and runs apart.
            const std::uint32_t load = ip < codeSize ? code[ip] : static_cast<std::uint32_t>(OpInvalid);
            if (load == OpLoadVariableInt)
            {
                instructionIp = ip++;
                op = OpLoadVariableInt;
                VariableEntry* variable = gEvalState.mCurrentVariable;
                pushInt(variable ? static_cast<std::int32_t>(variable->mValue.getInt()) : 0);
            }
            else if (load == OpLoadVariableFloat)
            {
                instructionIp = ip++;
                op = OpLoadVariableFloat;
                VariableEntry* variable = gEvalState.mCurrentVariable;
                const double loaded = variable ? static_cast<double>(variable->mValue.getFloat()) : 0.0;
                const std::uint32_t next = ip < codeSize ? code[ip] : static_cast<std::uint32_t>(OpInvalid);
                if (next >= OpFloatEqual && next <= OpFloatNotEqual)
                {
                    instructionIp = ip++;
                    op = next;
                    const bool value = compareFloats(next, loaded, popFloat());
                    const std::uint32_t jump =
                        ip + 1 < codeSize ? code[ip] : static_cast<std::uint32_t>(OpInvalid);
                    if (jump == OpJumpIfIntZero || jump == OpJumpIfIntNonzero)
                    {
                        instructionIp = ip;
                        op = jump;
                        ip = value == (jump == OpJumpIfIntNonzero) ? code[ip + 1] : ip + 2;
                        QUENOR_LOOP_STRETCH();
                        QUENOR_CHAIN_SELECT();
                    }
                    else
                        pushInt(value ? 1 : 0);
                }
                else if (next >= OpFloatAdd && next <= OpFloatDivide)
                {
                    instructionIp = ip++;
                    op = next;
                    const double computed = applyFloatOperation(next, loaded, topFloat());
                    topFloat() = computed;
                    if (ip < codeSize && code[ip] == OpStoreVariableFloat)
                    {
                        instructionIp = ip++;
                        op = OpStoreVariableFloat;
                        assignFloat(gEvalState.mCurrentVariable, static_cast<float>(computed));
                        if (ip < codeSize && code[ip] == OpDropFloat)
                        {
                            instructionIp = ip++;
                            op = OpDropFloat;
                            popFloat();
                            QUENOR_CHAIN_SELECT();
                            QUENOR_CHAIN_CONSTANT();
                        }
                    }
                    else if (ip < codeSize && code[ip] == OpArgFloat)
                    {
                        instructionIp = ip++;
                        op = OpArgFloat;
                        popFloat();
                        checkPush(gScriptValueStack.pushFloat(static_cast<float>(computed)));
                    }
                }
                else if (next == OpFloatNegate)
                {
                    // -%i, most often an argument.
                    instructionIp = ip++;
                    op = next;
                    if (ip < codeSize && code[ip] == OpArgFloat)
                    {
                        instructionIp = ip++;
                        op = OpArgFloat;
                        checkPush(gScriptValueStack.pushFloat(static_cast<float>(-loaded)) != nullptr);
                    }
                    else
                        pushFloat(-loaded);
                }
                else
                    pushFloat(loaded);
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSelectVariableByText:
        handler_OpSelectVariableByText:
        case OpSelectVariableByTextCreate:
        handler_OpSelectVariableByTextCreate:
        {
            const char* varText = S.getText();
            curObject = prevObject = nullptr;
            prevField = InternedString();
            docs.clear();
            // Array elements of globals ("$t" @ %i) are found, and made, by
            // base and number; a missing one read goes the way of any name,
            // which reports it.
            VariableEntry* element = nullptr;
            // The name was just joined by a rewind, which measured it.
            std::size_t varLength = S.getLength();
            if (varText[varLength] != 0)
                varLength = std::strlen(varText);
            if (varText[0] == '$' &&
                gEvalState.getGlobals().findNumbered(varText, varLength, element,
                                                     op == OpSelectVariableByTextCreate) &&
                element)
            {
                gEvalState.mCurrentVariable = element;
                QUENOR_NEXT_INSTRUCTION();
            }
            const InternedString varName = StringTable::get().insert(varText);
            gEvalState.mCurrentVariable =
                op == OpSelectVariableByText ? selectVariable(varName) : selectVariableCreate(varName);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadVariableInt:
        handler_OpLoadVariableInt:
        {
            VariableEntry* variable = gEvalState.mCurrentVariable;
            pushInt(variable ? static_cast<std::int32_t>(variable->mValue.getInt()) : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadVariableFloat:
        handler_OpLoadVariableFloat:
        {
            VariableEntry* variable = gEvalState.mCurrentVariable;
            pushFloat(variable ? static_cast<double>(variable->mValue.getFloat()) : 0.0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadVariableText:
        handler_OpLoadVariableText:
        {
            VariableEntry* variable = gEvalState.mCurrentVariable;
            // A variable read only to select the object it names (%obj.field,
            // the object of a field store) selects it from its value. The
            // text is still made when no object is found: the components of
            // a vector text (%v.x) are read from it.
            if (variable && ip < codeSize && code[ip] == OpSelectObject)
            {
                ScriptValue& value = variable->mValue;
                SimObject* object = nullptr;
                // An id passed as a number (see readCanonicalInt) needs no memory.
                if (value.getKind() == ScriptValue::KindInt)
                    object = objectOfValue(value);
                else
                {
                    const std::uint32_t change = SimIdDictionary::getChangeCount();
                    const std::int32_t offset = value.getStackStringOffset();
                    if (&value == namingValue && offset == namingOffset && change == namingChange)
                        object = namedObject;
                    else if ((object = objectOfValue(value)) != nullptr && offset >= 0)
                    {
                        namingValue = &value;
                        namingOffset = offset;
                        namingChange = change;
                        namedObject = object;
                    }
                }
                if (object)
                {
                    instructionIp = ip++;
                    op = OpSelectObject;
                    prevObject = curObject;
                    curObject = object;
                    // A field of the object follows nearly always.
                    if (!gRunEnding && ip < codeSize && code[ip] == OpSelectField)
                        goto fieldOfSelectedObject;
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            // "return %n;" of a number whose text reads back as the same
            // number returns the number itself: the caller gets the same
            // text if it asks for one, and a caller reading a number (most
            // do) skips printing and reading it.
            if (variable && iteratorCount == 0 && ip < codeSize && code[ip] == OpReturnText)
            {
                ScriptValue& value = variable->mValue;
                ScriptValue* cell = nullptr;
                const bool toFloatStack = numberReturn && !gEvalState.mTraceOn;
                if (value.getKind() == ScriptValue::KindFloat)
                {
                    const double number = static_cast<double>(value.getFloat());
                    if (number > -1e6 && number < 1e6 &&
                        number == static_cast<double>(static_cast<std::int32_t>(number)) &&
                        !(number == 0.0 && std::signbit(number)))
                    {
                        if (toFloatStack)
                            pushFloat(number);
                        else
                            cell = gScriptValueStack.pushFloat(static_cast<float>(number));
                    }
                    else
                        goto loadText;
                }
                else if (value.getKind() == ScriptValue::KindInt && value.getIntOfIntCell() < 0x80000000u)
                {
                    if (toFloatStack)
                        pushFloat(static_cast<double>(static_cast<float>(value.getIntOfIntCell())));
                    else
                        cell = gScriptValueStack.pushInt(value.getIntOfIntCell());
                }
                else if (std::uint32_t number; readCanonicalInt(value, number))
                {
                    // "return %this;": the id stays a number.
                    if (toFloatStack)
                        pushFloat(static_cast<double>(static_cast<float>(number)));
                    else
                        cell = gScriptValueStack.pushInt(number);
                }
                else
                    goto loadText;
                instructionIp = ip++;
                op = OpReturnText;
                if (toFloatStack)
                {
                    gNumberOnFloatStack = true;
                    goto done;
                }
                checkPush(cell != nullptr);
                result = ScriptValueRef(cell);
                goto done;
            }
            // An argument whose text is an id (%obj.method(), f(%obj)) goes as
            // the number: the callee sees the same text, and selects the
            // object without reading it.
            if (variable && ip < codeSize && code[ip] == OpArgText)
            {
                std::uint32_t number;
                if (readCanonicalInt(variable->mValue, number))
                {
                    instructionIp = ip++;
                    op = OpArgText;
                    checkPush(gScriptValueStack.pushInt(number) != nullptr);
                    QUENOR_NEXT_INSTRUCTION();
                }
                // So does a float whose text reads back as itself (f(%x) of
                // a whole %x): the callee reads the same text and numbers
                // without the text being printed.
                if (variable->mValue.getKind() == ScriptValue::KindFloat && isPlainNumberCell(&variable->mValue))
                {
                    instructionIp = ip++;
                    op = OpArgText;
                    checkPush(gScriptValueStack.pushFloat(variable->mValue.getFloat()) != nullptr);
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
        loadText:
            if (variable)
            {
                setTextOfValue(variable->mValue);
                if (variable->mValue.getKind() == ScriptValue::KindFloat)
                    noteFloatText(static_cast<double>(variable->mValue.getFloat()));
                else if (variable->mValue.getKind() == ScriptValue::KindInt)
                    noteIntText(static_cast<std::int32_t>(variable->mValue.getIntOfIntCell()));
            }
            else
                S.setText("");
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpMarkVariableCopy:
        handler_OpMarkVariableCopy:
            gEvalState.mCopyVariable = gEvalState.mCurrentVariable;
            QUENOR_NEXT_INSTRUCTION();
        case OpStoreVariableInt:
        handler_OpStoreVariableInt:
            assignInt(gEvalState.mCurrentVariable, static_cast<std::uint32_t>(topInt()));
            QUENOR_NEXT_INSTRUCTION();
        case OpStoreVariableFloat:
        handler_OpStoreVariableFloat:
            assignFloat(gEvalState.mCurrentVariable, static_cast<float>(topFloat()));
            QUENOR_NEXT_INSTRUCTION();
        case OpStoreVariableText:
        handler_OpStoreVariableText:
        {
            // "%var = f();" of a call returning an id, a flag or a counter:
            // the variable keeps the number, whose text and readings are
            // those of the text, instead of a copy of the text.
            VariableEntry* variable = gEvalState.mCurrentVariable;
            std::uint32_t number;
            if (variable && instructionIp >= 9 &&
                (code[instructionIp - 9] == OpCall || code[instructionIp - 9] == OpCallLookup) &&
                !variable->mValue.isTyped() && readCanonicalText(S.getText(), number))
                assignInt(variable, number);
            else
                assignText(variable, S.getText());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpStoreVariableCopy:
        handler_OpStoreVariableCopy:
            storeCopyVariable();
            QUENOR_NEXT_INSTRUCTION();
        case OpClearVariableCopy:
        handler_OpClearVariableCopy:
            gEvalState.mCopyVariable = nullptr;
            QUENOR_NEXT_INSTRUCTION();

        // ---- Objects and fields -----------------------------------------
        case OpSelectObject:
        handler_OpSelectObject:
        {
            prevObject = curObject;
            const char* text = S.getText();
            curObject = lookupObjectText(text, true);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSelectNewObject:
        handler_OpSelectNewObject:
            curObject = curNewObject;
            QUENOR_NEXT_INSTRUCTION();
        case OpSelectChildObject:
        handler_OpSelectChildObject:
        {
            const bool recursive = code[ip++] != 0;
            if (!curObject)
            {
                pushInt(0);
                break;
            }
            SimSet* set = dynamic_cast<SimSet*>(curObject);
            if (!set)
            {
                Con::errorLineOfType(ConsoleLogEntry::Script,
                                     "%s: Attempt to use -> on non-set %s of class %s.",
                                     describePosition(instructionIp), nameText(curObject->getName()),
                                     ScriptObjects::classNameOf(curObject));
                pushInt(0);
                break;
            }
            SimObject* child =
                set->findObjectByInternalName(StringTable::get().insert(S.getText()), recursive);
            pushInt(child ? static_cast<std::int64_t>(child->getId()) : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSelectField:
        handler_OpSelectField:
            prevField = curField;
            // Most fields carry no index: copy the text, not the whole buffer.
            if (gCurrentFieldIndex[0])
                std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
            else
                gPreviousFieldIndex[0] = 0;
            curField = Compiler::readNameSlot(code + ip);
            if (curField.isNull())
                curField = StringTable::get().getEmptyName();
            ip += 2;
            gCurrentFieldIndex[0] = 0;
            // Most often the field is read right away.
            if (!gRunEnding && ip < codeSize && code[ip] >= OpLoadFieldInt && code[ip] <= OpLoadFieldText)
            {
                instructionIp = ip;
                op = code[ip++];
                goto handler_OpLoadFieldText;
            }
            QUENOR_NEXT_INSTRUCTION();
        case OpSelectFieldIndex:
        handler_OpSelectFieldIndex:
        {
            const char* text = S.getText();
            std::size_t length = std::strlen(text);
            if (length > kFieldIndexSize - 1)
                length = kFieldIndexSize - 1;
            std::memcpy(gCurrentFieldIndex, text, length);
            gCurrentFieldIndex[length] = 0;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSetFieldType:
        handler_OpSetFieldType:
        {
            const std::uint32_t typeId = code[ip++];
            if (curObject)
                curObject->setDataFieldType(static_cast<std::int32_t>(typeId), curField,
                                            gCurrentFieldIndex[0] ? gCurrentFieldIndex : nullptr);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadFieldInt:
        handler_OpLoadFieldInt:
        case OpLoadFieldFloat:
        handler_OpLoadFieldFloat:
        case OpLoadFieldText:
        handler_OpLoadFieldText:
        {
            if (curObject)
                loadedFieldText =
                    curObject->readDataField(curField, gCurrentFieldIndex[0] ? gCurrentFieldIndex : nullptr);
            else
            {
                if (!componentBuffer)
                    componentBuffer = static_cast<char*>(FrameScratchBuffer::alloc(1024));
                getFieldComponent(prevObject, prevField,
                                  gPreviousFieldIndex[0] ? gPreviousFieldIndex : nullptr, curField,
                                  componentBuffer, 1024);
                loadedFieldText = componentBuffer;
            }
        fieldTextLoaded:
            const char* text = loadedFieldText;
            if (op == OpLoadFieldInt)
            {
                const std::uint32_t value = textToInt(text);
                pushInt(curObject ? static_cast<std::int64_t>(value)
                                  : static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
            }
            else if (op == OpLoadFieldFloat)
                pushFloat(static_cast<double>(textToFloat(text)));
            else
            {
                // "return %this.flag;" of "%d" digits returns the number: the
                // caller gets the same text when it asks for one, and a
                // caller testing it reads no text.
                std::uint32_t number;
                if (iteratorCount == 0 && ip < codeSize && code[ip] == OpReturnText &&
                    readSmallNumber(text, number) && (number >= 10 || text[1] == '\0'))
                {
                    instructionIp = ip++;
                    op = OpReturnText;
                    ScriptValue* cell = gScriptValueStack.pushInt(number);
                    checkPush(cell != nullptr);
                    result = ScriptValueRef(cell);
                    goto done;
                }
                S.setText(text);
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpStoreFieldInt:
        handler_OpStoreFieldInt:
            setTextInt(static_cast<std::int32_t>(topInt()));
            goto storeField;
        case OpStoreFieldFloat:
        handler_OpStoreFieldFloat:
            setTextFloat(topFloat());
            goto storeField;
        case OpStoreFieldText:
        handler_OpStoreFieldText:
        storeField:
            if (curObject)
                curObject->writeDataField(curField, gCurrentFieldIndex[0] ? gCurrentFieldIndex : nullptr,
                                          S.getText());
            else
            {
                setFieldComponent(prevObject, prevField,
                                  gPreviousFieldIndex[0] ? gPreviousFieldIndex : nullptr, curField);
                prevObject = nullptr;
            }
            QUENOR_NEXT_INSTRUCTION();

        // The field selection after "%var" selected the object (ip at the
        // OpSelectField): a field read right away is one step.
        fieldOfSelectedObject:
        {
            const InternedString name = Compiler::readNameSlot(code + ip + 1);
            if (ip + 3 < codeSize && code[ip + 3] >= OpLoadFieldInt && code[ip + 3] <= OpLoadFieldText &&
                !name.isNull())
            {
                prevField = curField;
                curField = name;
                loadedFieldText = readFieldAtSite(code + ip, curObject, name);
                instructionIp = ip + 3;
                op = code[ip + 3];
                ip += 4;
                goto fieldTextLoaded;
            }
            instructionIp = ip++;
            op = OpSelectField;
            goto handler_OpSelectField;
        }

        // "%var.field = value;" from OpTextAdvance, the value being the
        // current text, with ip at the selection of %var (see
        // isFieldStoreOfVariable). When the variable names an object by
        // its value, the statement stores the text without putting the
        // object's text above it; the stacks and the current object, field
        // and variable end as the instructions one by one leave them.
        fieldStoreOfVariable:
        {
            // S: ... value (current)      -> S: ... value (current)
            instructionIp = ip;
            op = code[ip];
            curObject = prevObject = nullptr;
            prevField = InternedString();
            docs.clear();
            VariableEntry* variable = selectAt(stretch, code, ip, op == OpSelectVariableCreate);
            gEvalState.mCurrentVariable = variable;
            SimObject* object = variable ? objectOfValue(variable->mValue) : nullptr;
            if (!object)
            {
                // The object's text decides: the instructions run one by
                // one from the text load on, after the advance skipped.
                ip += 3;
                checkPush(S.advance());
                QUENOR_NEXT_INSTRUCTION();
            }
            prevObject = curObject;
            curObject = object;
            prevField = curField;
            if (gCurrentFieldIndex[0])
                std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
            else
                gPreviousFieldIndex[0] = 0;
            curField = Compiler::readNameSlot(code + ip + 6);
            if (curField.isNull())
                curField = StringTable::get().getEmptyName();
            gCurrentFieldIndex[0] = 0;
            instructionIp = ip + 9;
            op = OpStoreFieldText;
            ip += 10;
            curObject->writeDataField(curField, nullptr, S.getText());
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- Conversions ------------------------------------------------
        case OpTextToInt:
        handler_OpTextToInt:
            pushInt(static_cast<std::int64_t>(textToInt(S.getText())));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextToFloat:
        handler_OpTextToFloat:
            pushFloat(static_cast<double>(textToFloat(S.getText())));
            QUENOR_NEXT_INSTRUCTION();
        case OpDropText:
        handler_OpDropText:
            QUENOR_NEXT_INSTRUCTION();
        case OpFloatToInt:
        handler_OpFloatToInt:
        {
            const double value = popFloat();
            // Out-of-range values have no integer; keep the conversion defined.
            pushInt(std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value) : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatToText:
        handler_OpFloatToText:
        {
            const double value = popFloat();
            setTextFloat(value);
            noteFloatText(value);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpDropFloat:
        handler_OpDropFloat:
            popFloat();
            QUENOR_NEXT_INSTRUCTION();
        case OpIntToFloat:
        handler_OpIntToFloat:
            pushFloat(static_cast<double>(static_cast<float>(popInt())));
            QUENOR_NEXT_INSTRUCTION();
        case OpIntToText:
        handler_OpIntToText:
        {
            const auto value = static_cast<std::int32_t>(popInt());
            setTextInt(value);
            noteIntText(value);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpDropInt:
        handler_OpDropInt:
            popInt();
            QUENOR_NEXT_INSTRUCTION();

        // ---- Constants --------------------------------------------------
        case OpPushInt:
        handler_OpPushInt:
            pushInt(code[ip++]);
            QUENOR_NEXT_INSTRUCTION();
        case OpPushFloat:
        handler_OpPushFloat:
            // Inside the loop last turned, a constant may start its count
            // and test; those run decoded when the words allow.
            if (ip - 1 < stretch.loopEnd && ip - 1 >= stretch.loopStart)
            {
                const std::uint32_t pushAt = ip - 1;
                QUENOR_RUN_STRETCH(pushAt);
                if (ip != pushAt)
                    QUENOR_NEXT_INSTRUCTION();
                ip = pushAt + 1;
            }
            pushFloat(curFloats[code[ip++]]);
            QUENOR_CHAIN_SELECT();
            QUENOR_NEXT_INSTRUCTION();
        case OpPushTagText:
        handler_OpPushTagText:
            // Tags are resolved once: the text becomes its tag form in place.
            code[ip - 1] = OpLoadText;
            NetStringTable::tagTextInPlace(const_cast<char*>(textAt(code[ip])));
            [[fallthrough]];
        case OpLoadText:
        handler_OpLoadText:
            S.setText(textAt(code[ip++]));
            QUENOR_NEXT_INSTRUCTION();
        case OpDocText:
        handler_OpDocText:
            recordDocText(docs, textAt(code[ip++]));
            QUENOR_NEXT_INSTRUCTION();
        case OpLoadName:
        handler_OpLoadName:
        {
            const InternedString loadedName = Compiler::readNameSlot(code + ip);
            ip += 2;
            // A global array element indexed by a local variable ($t[%i]):
            // the name is joined from the base and the index's text, then
            // selected. When the index is a local found before and holds a
            // whole number printed as plain digits, the element is found by
            // the base and that number, without printing it and splitting the
            // name again. All words are checked before anything runs, so a
            // word the debugger patched leaves the sequence to the main loop.
            if (ip + 6 < codeSize && code[ip] == OpTextAdvance && code[ip + 1] == OpSelectVariable &&
                code[ip + 4] == OpLoadVariableText && code[ip + 5] == OpTextRewind &&
                (code[ip + 6] == OpSelectVariableByText || code[ip + 6] == OpSelectVariableByTextCreate) &&
                !loadedName.isNull() && loadedName.c_str()[0] == '$')
            {
                const std::uint32_t number = elementNumberOf(knownSelectionAt(stretch, ip + 1));
                const char* base = loadedName.c_str();
                const bool create = code[ip + 6] == OpSelectVariableByTextCreate;
                std::size_t baseLength = 0;
                VariableEntry* element = nullptr;
                const bool splits = findElementByNumber(loadedName, number, create, element, baseLength);
                // The joined name is left on the string stack, as the words
                // would leave it, unless the next word is one that neither
                // reads nor extends the current text.
                const std::uint32_t after = ip + 7 < codeSize ? code[ip + 7] : static_cast<std::uint32_t>(OpInvalid);
                const bool nameUnread = element && (after == OpLoadVariableFloat || after == OpLoadVariableInt ||
                                                    after == OpStoreVariableFloat || after == OpStoreVariableInt ||
                                                    after == OpStoreVariableCopy || after == OpMarkVariableCopy ||
                                                    after == OpTextRewindDrop);
                if (splits && (nameUnread || S.setJoinedNumber(base, baseLength, number)))
                {
                    curObject = prevObject = nullptr;
                    prevField = InternedString();
                    docs.clear();
                    instructionIp = ip + 6;
                    op = code[ip + 6];
                    ip += 7;
                    if (element)
                    {
                        gEvalState.mCurrentVariable = element;
                        QUENOR_NEXT_INSTRUCTION();
                    }
                    const InternedString varName = StringTable::get().insert(S.getText());
                    gEvalState.mCurrentVariable = create ? selectVariableCreate(varName) : selectVariable(varName);
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            S.setText(nameText(loadedName));
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- Calls ------------------------------------------------------
        case OpCallLookup:
        handler_OpCallLookup:
        case OpCall:
        handler_OpCall:
        {
            // A compiled file may leave a name slot empty: that calls nothing.
            InternedString fnName = Compiler::readNameSlot(code + ip);
            if (fnName.isNull())
                fnName = StringTable::get().getEmptyName();
            const InternedString fnNamespace = Compiler::readNameSlot(code + ip + 2);
            const std::uint32_t callKind = code[ip + 4];
            ip += 5;
            NamespaceEntry* entry = nullptr;
            // Each lookup below goes through the call site's memory of the
            // namespace it looked in and what it found there.
            const std::uint32_t siteNote = slotWords[instructionIp] - 1;
            CallSite* site = siteNote < callSiteCount ? callSites + siteNote : nullptr;
            const std::int32_t sequence = Namespace::getCacheSequence();
            // A plain call whose site found a native of numbers while no
            // function or package has changed since, in the namespace the
            // call names or the global one: the remembered entry is the one
            // the lookups below would find, so it runs straight away.
            if (callKind == static_cast<std::uint32_t>(CallKind::Plain) && site &&
                site->sequence == sequence && !noCalls && site->entry &&
                (site->entry->mType == NamespaceEntry::FloatCallbackKind ||
                 site->entry->mType == NamespaceEntry::IntCallbackKind ||
                 site->entry->mType == NamespaceEntry::BoolCallbackKind) &&
                !site->entry->mToolOnly &&
                (op == OpCallLookup ? site->named && site->lookedIn == site->named
                                    : site->lookedIn == Namespace::global()))
            {
                if (const std::uint32_t depth = gEvalState.getStackDepth())
                {
                    VariableTable* frame = gEvalState.getFrame(depth - 1);
                    frame->mCode = this;
                    frame->mIp = instructionIp;
                }
                // The native may change functions and with them the site.
                const bool isFloat = site->entry->mType == NamespaceEntry::FloatCallbackKind;
                double value = 0.0;
                const NativeRun run = runNumberNative(*site->entry, fnName, value);
                if (run == NativeRun::Exhausted)
                {
                    endRunStacksExhausted();
                    popFrames();
                    break;
                }
                if (run == NativeRun::Done)
                {
                    const std::uint32_t next = code[ip];
                    if (next == OpTextToFloat)
                    {
                        ++ip;
                        pushFloat(value);
                        QUENOR_CHAIN_SELECT();
                    }
                    else if (next == OpTextToInt)
                    {
                        ++ip;
                        pushInt(std::isfinite(value) ? static_cast<std::int64_t>(value) : 0);
                    }
                    else if (next == OpDropText)
                        ++ip;
                    else if (isFloat)
                        setTextFloat(value);
                    else
                        setTextInt(static_cast<std::int32_t>(value));
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            // The same for a native of texts.
            if (callKind == static_cast<std::uint32_t>(CallKind::Plain) && site &&
                site->sequence == sequence && !noCalls && site->entry &&
                site->entry->mType == NamespaceEntry::StringCallbackKind && !site->entry->mToolOnly &&
                (op == OpCallLookup ? site->named && site->lookedIn == site->named
                                    : site->lookedIn == Namespace::global()))
            {
                if (const std::uint32_t depth = gEvalState.getStackDepth())
                {
                    VariableTable* frame = gEvalState.getFrame(depth - 1);
                    frame->mCode = this;
                    frame->mIp = instructionIp;
                }
                const char* text = nullptr;
                const NativeRun run = runTextNative(*site->entry, fnName, text);
                if (run == NativeRun::Exhausted)
                {
                    endRunStacksExhausted();
                    popFrames();
                    break;
                }
                if (run == NativeRun::Done)
                {
                    if (text != S.getText())
                        S.setText(text ? text : "");
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            auto findIn = [&](Namespace* ns) -> NamespaceEntry*
            {
                if (!ns)
                    return nullptr;
                if (site && site->sequence == sequence && site->lookedIn == ns && site->entry)
                    return site->entry;
                NamespaceEntry* found = ns->findEntry(fnName);
                if (site)
                {
                    site->sequence = sequence;
                    site->lookedIn = ns;
                    site->entry = found;
                }
                return found;
            };
            if (op == OpCallLookup)
            {
                Namespace* named = site && site->sequence == sequence && site->named ? site->named
                                                                                     : Namespace::find(fnNamespace);
                entry = findIn(named);
                if (site)
                    site->named = named;
                if (!entry)
                {
                    Con::warnLine("%s: Unable to find function %s%s%s", describePosition(instructionIp),
                                  nameText(fnNamespace), fnNamespace.isNull() ? "" : "::", nameText(fnName));
                    popFrames();
                    S.setText("");
                    break;
                }
            }
            if (const std::uint32_t depth = gEvalState.getStackDepth())
            {
                VariableTable* frame = gEvalState.getFrame(depth - 1);
                frame->mCode = this;
                frame->mIp = instructionIp;
            }
            const std::uint32_t passed = gScriptValueStack.getFrameSize();
            if (passed > ScriptValueStack::MaxArgs - 1)
            {
                // Calls carry a fixed number of arguments; dropping the rest
                // would run the function on input the script never meant.
                Con::errorLine("%s: %s%s%s - too many arguments (%u), a call passes at most %u.",
                               describePosition(instructionIp), nameText(fnNamespace),
                               fnNamespace.isNull() ? "" : "::", nameText(fnName), passed,
                               ScriptValueStack::MaxArgs - 1);
                popFrames();
                S.setText("");
                break;
            }
            std::uint32_t callArgc = 0;
            ScriptValueRef* callArgv = nullptr;
            gScriptValueStack.getArgcArgv(fnName, &callArgc, &callArgv);
            if (callArgv[0].isNull())
            {
                endRunStacksExhausted();
                popFrames();
                break;
            }

            SimObject* savedThis = gEvalState.mThisObject;
            // The object of a method call stays held until the call has
            // ended: the method may delete it (see SimObject::holdForCall).
            SimObject* heldObject = nullptr;
            SimObject* bodyObject = nullptr;
            std::int32_t routing = -1;
            const bool isMethod = callKind == static_cast<std::uint32_t>(CallKind::OnObject);
            if (callKind == static_cast<std::uint32_t>(CallKind::Plain))
            {
                if (!entry)
                    entry = findIn(Namespace::global());
            }
            else if (isMethod)
            {
                ScriptValue* objectValue = callArgc > 1 ? callArgv[1].getValue() : nullptr;
                SimObject* object = objectValue ? objectOfValue(*objectValue) : nullptr;
                const char* objectText = "";
                if (!object)
                {
                    objectText = callArgc > 1 ? callArgv[1].getText() : "";
                    object = lookupObjectText(objectText, false);
                }
                if (!object)
                {
                    Con::warnLine("%s: Unable to find object: '%s' attempting to call function '%s'",
                                  describePosition(instructionIp), objectText, nameText(fnName));
                    popFrames();
                    S.setText("");
                    break;
                }
                gEvalState.mThisObject = object;
                object->holdForCall();
                heldObject = object;
                // The callee's selection of its first parameter finds the
                // same object: spaces in the text make no difference to it
                // but in a lookup that refuses them.
                if (!objectText[0] || !std::strchr(objectText, ' '))
                    bodyObject = object;
                // Methods only an object's components have (-2) run there
                // first; without a method of its own that is the result.
                object->handlesScriptMethod(fnName.c_str(), &routing);
                if (routing == -2)
                    routedResult = Con::routeMethodCall(object, callArgc, callArgv);
                entry = findIn(object->getNamespace());
            }
            else
                entry = findIn(thisNamespace ? thisNamespace->mParent : nullptr);

            if (!entry || noCalls)
            {
                if (!entry && !noCalls && routing != -2)
                {
                    Con::warnLine("%s: Unknown command %s.", describePosition(instructionIp),
                                  nameText(fnName));
                    if (isMethod)
                    {
                        SimObject* object = gEvalState.mThisObject;
                        Con::warnLine("  Object %s(%d) %s", nameText(object->getName()),
                                      static_cast<std::int32_t>(object->getId()),
                                      formatNamespaceChain(object->getNamespace()));
                    }
                }
                popFrames();
                S.setText(routing == -2 ? routedResult.c_str() : "");
                gEvalState.mThisObject = savedThis;
                if (heldObject)
                    heldObject->releaseFromCall();
                break;
            }

            // Before: S and V each hold the call's frame (argument texts and
            // cells). After: both frames are gone and the result is the
            // current text, or already on I or F when the next instruction
            // would only have converted the text.
            const std::uint32_t next = code[ip];
            if (entry->mType == NamespaceEntry::ScriptFunctionKind)
            {
                // A function of numbers may run decoded, with no frame at all.
                static_assert(OpTextToFloat == OpTextToInt + 1, "the number conversions are a range");
                if (next - OpTextToInt <= 1 && callKind == static_cast<std::uint32_t>(CallKind::Plain) &&
                    runDecodedCall(*this, *entry, callArgc, callArgv, next)) [[likely]]
                {
                    ++ip;
                    QUENOR_NEXT_INSTRUCTION();
                }
                ScriptValueRef callResult;
                bool onFloatStack = false;
                const bool ranDecoded =
                    entry->mFunctionOffset && entry->mCode &&
                    callKind != static_cast<std::uint32_t>(CallKind::Plain) &&
                    runDecodedMethod(*this, *entry, callArgc, callArgv, bodyObject, sequence, callResult);
                if (!ranDecoded && entry->mFunctionOffset && entry->mCode)
                {
                    gCallerTakesNumber = next == OpTextToFloat;
                    callResult = entry->mCode->execute(entry->mFunctionOffset, fnName, entry->mNamespace,
                                                       callArgc, callArgv, false, entry->mPackage, -1);
                    gCallerTakesNumber = false;
                    onFloatStack = gNumberOnFloatStack;
                    gNumberOnFloatStack = false;
                }
                S.popFrame();
                if (next == OpTextToInt)
                {
                    ++ip;
                    pushInt(static_cast<std::int64_t>(callResult.getInt()));
                }
                else if (next == OpTextToFloat)
                {
                    ++ip;
                    if (!onFloatStack)
                        pushFloat(static_cast<double>(callResult.getFloat()));
                }
                else if (next == OpArgText && isPlainNumberCell(callResult.getValue()))
                {
                    // f(g()), %obj.a().b(): a returned number whose text reads
                    // back as itself goes on as the argument without a text.
                    ++ip;
                    ScriptValue& returned = *callResult.getValue();
                    const bool isInt = returned.getKind() == ScriptValue::KindInt;
                    const std::uint32_t intValue = returned.getInt();
                    const float floatValue = returned.getFloat();
                    gScriptValueStack.popFrame();
                    checkPush((isInt ? gScriptValueStack.pushInt(intValue)
                                     : gScriptValueStack.pushFloat(floatValue)) != nullptr);
                    gEvalState.mThisObject = savedThis;
                    if (heldObject)
                        heldObject->releaseFromCall();
                    QUENOR_NEXT_INSTRUCTION();
                }
                else if ((next == OpSelectVariable || next == OpSelectVariableCreate) &&
                         storeReturnedNumber(stretch, code, ip, codeSize, callResult.getValue(), savedThis))
                {
                    if (heldObject)
                        heldObject->releaseFromCall();
                    // "%var = f();" ran whole: the selection's and the
                    // store's state as their handlers leave it.
                    curObject = prevObject = nullptr;
                    prevField = InternedString();
                    docs.clear();
                    instructionIp = ip + 3;
                    op = OpStoreVariableText;
                    ip += 5;
                    QUENOR_NEXT_INSTRUCTION();
                }
                else if (next == OpDropText && isCall)
                {
                    // "f();" as a statement of a function body: nothing there
                    // reads the current text before setting it (a body ends
                    // with OpReturnNothing), so the result is neither printed
                    // nor copied. Top-level code returns its last text: a
                    // call ending it keeps its result.
                    ++ip;
                    S.setShortText(kNoText, 0);
                }
                else if (next == OpReturnText && iteratorCount == 0 && isPlainNumberCell(callResult.getValue()))
                {
                    // "return f();" of a number whose text reads back as
                    // itself: returned as that number, as OpReturnText of
                    // its printed text would return it, without the text.
                    ScriptValue& returned = *callResult.getValue();
                    const bool isInt = returned.getKind() == ScriptValue::KindInt;
                    const std::uint32_t intValue = returned.getIntOfIntCell();
                    const float floatValue = returned.getFloat();
                    gScriptValueStack.popFrame();
                    gEvalState.mThisObject = savedThis;
                    if (heldObject)
                        heldObject->releaseFromCall();
                    instructionIp = ip++;
                    op = OpReturnText;
                    if (numberReturn && !gEvalState.mTraceOn)
                    {
                        pushFloat(static_cast<double>(floatValue));
                        gNumberOnFloatStack = true;
                        goto done;
                    }
                    ScriptValue* cell =
                        isInt ? gScriptValueStack.pushInt(intValue) : gScriptValueStack.pushFloat(floatValue);
                    checkPush(cell != nullptr);
                    result = ScriptValueRef(cell);
                    goto done;
                }
                else if (next == OpReturnText && iteratorCount == 0 && !gEvalState.mTraceOn && !gRunEnding &&
                         !callResult.isNull() && callResult->getKind() == ScriptValue::KindStringStack)
                {
                    // "return f();" of a text: the callee's text stays where
                    // it is on the string stack, above this run's texts, and
                    // is returned from there without copying it down. Nothing
                    // writes the stack before the caller takes it.
                    const auto offset = static_cast<std::uint32_t>(callResult->getStackStringOffset());
                    gScriptValueStack.popFrame();
                    gEvalState.mThisObject = savedThis;
                    if (heldObject)
                        heldObject->releaseFromCall();
                    instructionIp = ip++;
                    op = OpReturnText;
                    ScriptValue* cell = gScriptValueStack.pushStringStackOffset(offset);
                    checkPush(cell != nullptr);
                    result = ScriptValueRef(cell);
                    goto done;
                }
                else
                {
                    if (next == OpDropText)
                        ++ip;
                    // A returned number is printed straight into the string
                    // stack: the same text, without a buffer in the cell.
                    ScriptValue* returned = callResult.getValue();
                    if (returned && (returned->getKind() == ScriptValue::KindInt ||
                                     returned->getKind() == ScriptValue::KindFloat))
                        setTextOfValue(*returned);
                    else
                        S.setText(callResult.isNull() ? "" : callResult.getText());
                }
                gScriptValueStack.popFrame();
            }
            else if (entry->mType >= NamespaceEntry::StringCallbackKind &&
                     entry->mType <= NamespaceEntry::BoolCallbackKind)
            {
                const std::int32_t count = static_cast<std::int32_t>(callArgc);
                if (entry->mToolOnly)
                {
                    Con::errorLineOfType(
                        ConsoleLogEntry::Script,
                        "%s: %s::%s - attempting to call tools only function from outside of "
                        "tools.",
                        describePosition(instructionIp), nameText(entry->mNamespace->mName),
                        nameText(fnName));
                    popFrames();
                    S.setText("");
                }
                else if ((entry->mMinArgs && count < entry->mMinArgs) ||
                         (entry->mMaxArgs && count > entry->mMaxArgs))
                {
                    const char* position = describePosition(instructionIp);
                    Con::warnLineOfType(
                        ConsoleLogEntry::Script,
                        "%s: %s::%s - wrong number of arguments (got %i, expected min %i and max "
                        "%i).",
                        position, nameText(entry->mNamespace->mName), nameText(fnName), count,
                        entry->mMinArgs, entry->mMaxArgs);
                    Con::warnLineOfType(ConsoleLogEntry::Script, "%s: usage: %s",
                                        describePosition(instructionIp), entry->mUsage ? entry->mUsage : "");
                    popFrames();
                    S.setText("");
                }
                else
                {
                    SimObject* object = gEvalState.mThisObject;
                    switch (entry->mType)
                    {
                    case NamespaceEntry::StringCallbackKind:
                    {
                        const char* text = entry->cb.mStringCallback(object, count, callArgv);
                        popFrames();
                        if (text != S.getText())
                            S.setText(text ? text : "");
                        break;
                    }
                    case NamespaceEntry::VoidCallbackKind:
                        entry->cb.mVoidCallback(object, count, callArgv);
                        popFrames();
                        if (next != OpDropText && warnVoidAssignment())
                            Con::warnLine("%s: Call to %s in %s uses result of void function call.",
                                          describePosition(instructionIp), nameText(fnName),
                                          nameText(functionName));
                        S.setText("");
                        break;
                    default:
                    {
                        double value = 0.0;
                        bool isFloat = false;
                        if (entry->mType == NamespaceEntry::IntCallbackKind)
                            value = entry->cb.mIntCallback(object, count, callArgv);
                        else if (entry->mType == NamespaceEntry::BoolCallbackKind)
                            value = entry->cb.mBoolCallback(object, count, callArgv) ? 1.0 : 0.0;
                        else
                        {
                            value = entry->cb.mFloatCallback(object, count, callArgv);
                            isFloat = true;
                        }
                        popFrames();
                        if (next == OpTextToInt)
                        {
                            ++ip;
                            pushInt(std::isfinite(value) ? static_cast<std::int64_t>(value) : 0);
                        }
                        else if (next == OpTextToFloat)
                        {
                            ++ip;
                            pushFloat(value);
                        }
                        else if (next == OpDropText)
                            ++ip;
                        else if (isFloat)
                            setTextFloat(value);
                        else
                            setTextInt(static_cast<std::int32_t>(value));
                        break;
                    }
                    }
                }
            }
            else
            {
                // Group markers and callback slots are not callable.
                popFrames();
                S.setText("");
            }
            gEvalState.mThisObject = savedThis;
            if (heldObject)
                heldObject->releaseFromCall();
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- The string stack -------------------------------------------
        case OpTextAdvance:
        handler_OpTextAdvance:
            if (isFieldStoreOfVariable(code, ip, codeSize))
                goto fieldStoreOfVariable;
            checkPush(S.advance());
            QUENOR_NEXT_INSTRUCTION();
        case OpTextAdvanceChar:
        handler_OpTextAdvanceChar:
            checkPush(S.advanceChar(static_cast<char>(code[ip++])));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextAdvanceUnderscore:
        handler_OpTextAdvanceUnderscore:
            checkPush(S.advanceChar('_'));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextAdvanceTerminate:
        handler_OpTextAdvanceTerminate:
            checkPush(S.advanceChar(0));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextRewind:
        handler_OpTextRewind:
            S.rewind();
            QUENOR_NEXT_INSTRUCTION();
        case OpTextRewindDrop:
        handler_OpTextRewindDrop:
            S.rewindTerminate();
            QUENOR_NEXT_INSTRUCTION();
        case OpTextCompare:
        handler_OpTextCompare:
            // S: ... prev, cur -> S: ... (prev emptied); I: ... -> I: ..., prev == cur
            pushInt(S.compare() ? 1 : 0);
            QUENOR_NEXT_INSTRUCTION();

        // ---- Arguments --------------------------------------------------
        case OpArgText:
        handler_OpArgText:
        {
            // S: ... text          -> S: ... text\0 (new empty string)
            // V: ... args          -> V: ... args, ref(text offset)
            const std::uint32_t offset = S.getStart();
            if (numberTextAt == instructionIp)
                checkPush(S.push() &&
                          gScriptValueStack.pushStringStackNumber(offset, numberTextFloat, numberTextInt));
            else
                checkPush(S.push() && gScriptValueStack.pushStringStackOffset(offset));
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpArgInt:
        handler_OpArgInt:
            checkPush(gScriptValueStack.pushInt(static_cast<std::uint32_t>(popInt())));
            QUENOR_NEXT_INSTRUCTION();
        case OpArgFloat:
        handler_OpArgFloat:
            checkPush(gScriptValueStack.pushFloat(static_cast<float>(popFloat())));
            QUENOR_NEXT_INSTRUCTION();
        case OpArgVariable:
        handler_OpArgVariable:
            if (gEvalState.mCurrentVariable)
                checkPush(gScriptValueStack.pushValue(gEvalState.mCurrentVariable->mValue));
            else
                checkPush(gScriptValueStack.pushEmptyText());
            QUENOR_NEXT_INSTRUCTION();
        case OpArgFrame:
        handler_OpArgFrame:
            // The two frames open together or not at all, so popFrames stays balanced.
            if (!S.pushFrame())
                endRunStacksExhausted();
            else if (!gScriptValueStack.pushFrame())
            {
                S.popFrame();
                endRunStacksExhausted();
            }
            QUENOR_CHAIN_SELECT();
            QUENOR_CHAIN_CONSTANT();
            QUENOR_NEXT_INSTRUCTION();

        case OpAssert:
        handler_OpAssert:
        {
            const char* message = textAt(code[ip++]);
            if (popInt() == 0)
            {
                std::uint32_t line = 0, saved = 0;
                findLineBreak(instructionIp, line, saved);
                Con::errorLine("Fatal: %s(%u): %s", name.isNull() ? "eval" : name.c_str(), line, message);
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpBreakpoint:
        handler_OpBreakpoint:
        {
            if (const std::uint32_t depth = gEvalState.getStackDepth())
            {
                VariableTable* frame = gEvalState.getFrame(depth - 1);
                frame->mCode = this;
                frame->mIp = instructionIp;
            }
            std::uint32_t line = 0, saved = 0;
            findLineBreak(instructionIp, line, saved);
            if (TelnetDebugger* debugger = TelnetDebugger::get())
                debugger->executionStopped(this, line);
            // The covered instruction runs as if it stood in the code.
            if (saved == OpBreakpoint || saved >= OpInvalid)
                goto done;
            op = saved;
            goto dispatch;
        }

        // ---- Iteration --------------------------------------------------
        case OpForEachBegin:
        handler_OpForEachBegin:
        case OpForEachWordBegin:
        handler_OpForEachWordBegin:
        {
            const InternedString varName = Compiler::readNameSlot(code + ip);
            const std::uint32_t exit = code[ip + 2];
            ip += 3;
            if (gIteratorTop >= kMaxIterators)
            {
                Con::errorLine("%s: more than %u nested iterations.", describePosition(instructionIp),
                               kMaxIterators);
                ip = exit;
                break;
            }
            IteratorRecord& record = gIterators[gIteratorTop];
            record.words = op == OpForEachWordBegin;
            record.variable = selectVariableCreate(varName);
            if (record.words)
            {
                record.textOffset = S.getStart();
                record.charIndex = 0;
            }
            else
            {
                const char* setName = S.getText();
                SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObject(setName));
                if (!set)
                {
                    Con::errorLine("No SimSet object '%s'", setName);
                    Con::errorLine("Did you mean to use 'foreach$' instead of 'foreach'?");
                    record.words = false;
                    ip = exit;
                    break;
                }
                record.setId = set->getId();
                record.memberIndex = 0;
            }
            ++gIteratorTop;
            ++iteratorCount;
            checkPush(S.push());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpForEachNext:
        handler_OpForEachNext:
        {
            const std::uint32_t doneTarget = code[ip++];
            if (iteratorCount == 0)
            {
                ip = doneTarget;
                break;
            }
            IteratorRecord& record = gIterators[gIteratorTop - 1];
            if (record.words)
            {
                const char* text = S.textAt(record.textOffset);
                const std::uint32_t start = record.charIndex;
                if (!text[start])
                {
                    ip = doneTarget;
                    break;
                }
                std::uint32_t end = start;
                while (text[end] && !isSpaceChar(text[end]))
                    ++end;
                const bool last = text[end] == 0;
                String word(text + start, end - start);
                assignText(record.variable, word.c_str());
                record.charIndex = last ? end : end + 1;
            }
            else
            {
                SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObjectById(record.setId));
                if (!set || record.memberIndex >= set->size())
                {
                    ip = doneTarget;
                    break;
                }
                assignInt(record.variable, set->at(record.memberIndex)->getId());
                ++record.memberIndex;
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpForEachEnd:
        handler_OpForEachEnd:
            if (iteratorCount > 0)
            {
                --iteratorCount;
                gIterators[--gIteratorTop].words = false;
                S.rewind();
            }
            QUENOR_NEXT_INSTRUCTION();

        default:
            // Any other word ends the block without a value.
            goto done;
        }
    }

#undef QUENOR_NEXT_INSTRUCTION
#undef QUENOR_CHAIN_SELECT
#undef QUENOR_CHAIN_CONSTANT
#undef QUENOR_LOOP_STRETCH
#undef QUENOR_RUN_STRETCH
done:
    if (TelnetDebugger* debugger = setFrame < 0 ? TelnetDebugger::get() : nullptr;
        debugger && debugger->getState() != TelnetDebugger::NotConnected)
        debugger->popStackFrame();
    gEvalState.popFrame();
    if (isCall && gEvalState.mTraceOn)
        traceExit(thisPackage, thisNamespace, functionName, result);
    smCurrentBlock = previousBlock;
    if (previousBlock && previousBlock != this && !previousBlock->name.isNull())
    {
        gEvalState.getGlobals().setVariable(conFileName(), previousBlock->name.c_str());
        gEvalState.getGlobals().setVariable(conRootName(), nameText(previousBlock->modPath));
    }
    // Iterators a malformed block left open are closed with its run.
    for (; iteratorCount > 0; --iteratorCount)
        gIterators[--gIteratorTop].words = false;
    FrameScratchBuffer::setWatermark(watermark);
    --gCallDepth;
    if (gRunEnding)
    {
        result = ScriptValueRef();
        if (outermost)
        {
            gScriptStringStack.unwindTo(runStart.stringMark);
            gScriptValueStack.unwindTo(runStart.valueTop, runStart.valueFrames);
            gIntTop = runStart.intTop;
            gFloatTop = runStart.floatTop;
            gRunEnding = false;
        }
    }
    gEvalState.mCopyVariable = callerCopyVariable;
    // The block outlives almost every run of it: only the last reference
    // goes out of line.
    if (refCount > 1)
        --refCount;
    else
        release();
    return result;
}
