// What the parts of the script interpreter share: the typed stacks and the
// state of a run, stores into the current variable, objects and fields found
// by id and name, natives run on numbers, and what a numeric stretch runs
// on. The handlers (compiledEval.cpp), object and field lookups
// (compiledEvalFields.cpp), calls and traces (compiledEvalCalls.cpp) and
// the stretch runner (decodedStretchRun.cpp) all work on this one state.
// Main thread only.
#pragma once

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
#include "console/runtime/codeBlock.h"
#include "console/runtime/compiledEvalObjects.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/iCallMethod.h"
#include "console/runtime/numberedVariableIndex.h"
#include "console/runtime/scriptArithmetic.h"
#include "console/runtime/scriptDebugHook.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/runtime/scriptStores.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/strings/stringFunctions.h"
#include "sim/netStringTable.h"

namespace CompiledEval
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
// The run's state below is defined once (compiledEval.cpp) and hidden in the
// library that links it: a handler reads each piece straight from its place,
// not first its address from the table of addresses (one more instruction per
// use, and a register or a spill to keep it).
extern std::vector<std::int64_t> gIntStack [[gnu::visibility("hidden")]];
extern std::uint32_t gIntTop [[gnu::visibility("hidden")]];
extern std::vector<double> gFloatStack [[gnu::visibility("hidden")]];
extern std::uint32_t gFloatTop [[gnu::visibility("hidden")]];
// The highest top a push may start from (the size less one), kept beside
// each stack so that a push's room check is one load and one comparison
// rather than a size worked out of the vector's two ends. Only a growth
// changes a stack's size.
extern std::uint32_t gIntPushLimit [[gnu::visibility("hidden")]];
extern std::uint32_t gFloatPushLimit [[gnu::visibility("hidden")]];

struct IteratorRecord
{
    bool words = false;
    VariableEntry* variable = nullptr;
    SimObjectId setId = 0; ///< looked up again each step: the set may go away
    std::uint32_t textOffset = 0;
    std::uint32_t charIndex = 0;
    std::uint32_t memberIndex = 0;
};
extern IteratorRecord gIterators [[gnu::visibility("hidden")]][kMaxIterators];
extern std::uint32_t gIteratorTop [[gnu::visibility("hidden")]];

extern char gCurrentFieldIndex [[gnu::visibility("hidden")]][kFieldIndexSize];
extern char gPreviousFieldIndex [[gnu::visibility("hidden")]][kFieldIndexSize];
/// Copies a field index text into one of the index buffers, cut to fit: an
/// index is most often a digit or two, which a byte loop copies for less
/// than the library's measure and copy.
[[gnu::always_inline]] inline void copyFieldIndex(char (&to)[kFieldIndexSize], const char* from)
{
    // Most fields carry no index.
    if (!from[0])
    {
        to[0] = 0;
        return;
    }
    std::uint32_t length = 0;
    while (length < kFieldIndexSize - 1 && from[length])
    {
        to[length] = from[length];
        ++length;
    }
    to[length] = 0;
}
inline char gTraceBuffer[1024];
extern std::uint32_t gCallDepth [[gnu::visibility("hidden")]];
/// Set when the script run must end (calls nested too deep or a stack
/// exhausted): every nested run returns at once, and the outermost one puts
/// the stacks back to where they stood when it began.
extern bool gRunEnding [[gnu::visibility("hidden")]];
/// What CodeBlock::execute's dispatch jumps through: its handlers while the
/// run goes on; once it must end, a table whose every entry ends the level,
/// so no word tests gRunEnding. Set as each level starts; endRun switches it.
extern void* const* gDispatchTable [[gnu::visibility("hidden")]];
extern void* const* gEndingDispatchTable [[gnu::visibility("hidden")]];
inline void endRun()
{
    gRunEnding = true;
    gDispatchTable = gEndingDispatchTable;
}
/// Set by a call whose next instruction reads the result as a float, for the
/// run it starts only (that run takes and clears it first thing): a number
/// returned then goes straight onto F, rounded to single precision as a
/// value cell would hold it, and gNumberOnFloatStack says so.
extern bool gCallerTakesNumber [[gnu::visibility("hidden")]];
extern bool gNumberOnFloatStack [[gnu::visibility("hidden")]];

void endRunStacksExhausted();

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

inline const char* nameText(InternedString name)
{
    return name.isNull() ? "" : name.c_str();
}

// ---------------------------------------------------------------------------
// Variables

inline bool refuseConstant(VariableEntry* entry)
{
    return entry->refusesStore();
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

void assignText(VariableEntry* entry, const char* text);
/// As assignText for a text whose readings the caller knows.
void assignNumberText(VariableEntry* entry, const char* text, std::size_t length, float floatReading,
                      std::uint32_t intReading);
/// As assignText for a text of length characters.
void assignText(VariableEntry* entry, const char* text, std::size_t length);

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
    return readCanonicalText(
        kind == ScriptValue::KindStringStack
            ? gScriptStringStack.textAt(static_cast<std::uint32_t>(value.getStackStringOffset()))
            : value.getTextOfTextCell(),
        number);
}

/// True for a float that "%g" prints as the digits of a whole number below a
/// million (not -0): its text reads back as exactly it.
[[gnu::always_inline]] inline bool wholeNumberText(double number)
{
    return ScriptNumbers::printsAsWhole(number);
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
    return wholeNumberText(static_cast<double>(value->getFloat()));
}

/// The readings of a float cell's "%g" text when that text is in fixed
/// notation with a fraction ("0.5", "-12.3457"), without reading the text:
/// a text printed from a returned float goes on with them. False for any
/// other cell or text (whole numbers, which a store keeps as numbers, and
/// exponents).
inline bool fixedReadingsOfText(ScriptValue* value, float& floatReading, std::uint32_t& intReading)
{
    return value && value->getKind() == ScriptValue::KindFloat &&
           ScriptNumbers::fixedTextReadings(static_cast<double>(value->getFloat()), floatReading, intReading) &&
           floatReading != static_cast<float>(static_cast<std::int64_t>(floatReading));
}

/// True when the words at ip are "%var = <result>;": a variable selection,
/// a text store and a drop of the text.
[[gnu::always_inline]] inline bool storesCallResult(const std::uint32_t* code, std::uint32_t ip,
                                                    std::uint32_t codeSize)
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

/// readCanonicalInt of a value that is neither an int nor a text of its own:
/// the number of a text on the string stack (a parameter's), or -1. Out of
/// line: locals seldom hold one.
[[gnu::noinline]] inline std::int64_t canonicalNumberOnStringStack(ScriptValue& value)
{
    std::uint32_t number;
    if (value.getKind() != ScriptValue::KindStringStack || !readCanonicalInt(value, number))
        return -1;
    return number;
}

/// How a local's value, passed to a call as its text, goes into the cell of
/// the argument: as its number when the text is exactly that number's (an
/// id, a flag, a counter, a whole float), so the callee sees the same text
/// and reads none; as its own text with the readings it has when
/// byReference() says the callee only reads its arguments (asked for text
/// values only); else not here (false): its text is copied. cellOf() gives
/// the cell, called once the way is known: the value stack's next one (null
/// when the stack is full; cell is then null) or a cell of a call's own.
/// Every argument of a local that goes by number or by reference goes so.
template <typename ByReference, typename CellOf>
[[gnu::always_inline]] inline bool passLocalArgument(ScriptValue& value, ByReference&& byReference,
                                                     CellOf&& cellOf, ScriptValue*& cell)
{
    // readCanonicalInt, then a plain float, taken kind by kind.
    std::uint32_t number;
    const char* text;
    switch (value.getKind())
    {
    case ScriptValue::KindInt:
        number = value.getIntOfIntCell();
        if (number >= 0x80000000u)
            return false;
        break;
    case ScriptValue::KindFloat:
        if (!isPlainNumberCell(&value))
            return false;
        if ((cell = cellOf()))
            cell->setFloatKeepingNumberBuffer(value.getFloat());
        return true;
    case ScriptValue::KindText:
    case ScriptValue::KindReferencedText:
        text = value.getTextOfTextCell();
        if (readCanonicalText(text, number))
            break;
        if (!byReference())
            return false;
        // Readings not made yet are left to the callee, which seldom reads
        // a text as a number.
        if ((cell = cellOf()))
        {
            if (value.readingsKnown())
                cell->setInternedNumberText(text, value.getFloat(), value.getInt());
            else
                cell->setInternedText(text);
        }
        return true;
    default:
    {
        // A parameter's text still on the string stack.
        const std::int64_t onStack = canonicalNumberOnStringStack(value);
        if (onStack < 0)
            return false;
        number = static_cast<std::uint32_t>(onStack);
        break;
    }
    }
    if ((cell = cellOf()))
        cell->setIntKeepingNumberBuffer(number);
    return true;
}

/// passLocalArgument onto the value stack.
template <typename ByReference>
[[gnu::always_inline]] inline bool pushLocalArgumentCell(ScriptValue& value, ByReference&& byReference,
                                                         ScriptValue*& cell)
{
    return passLocalArgument(
        value, byReference, [] { return gScriptValueStack.pushForSetting(); }, cell);
}

/// A variable passed to a call as its text goes as its number instead when
/// the text is exactly that number's (see passLocalArgument). True when it
/// went so; cell is then the pushed cell, null when the value stack is full.
inline bool pushArgumentAsNumber(ScriptValue& value, ScriptValue*& cell)
{
    return pushLocalArgumentCell(
        value, [] { return false; }, cell);
}

// A method call and its field accesses select the same few objects again
// and again; each object found stays the answer until an object leaves the
// id tables (objects made meanwhile change no answer), which spares the
// table's lock. A miss is not remembered.
struct RememberedId
{
    std::uint32_t removalCount;
    SimObjectId id;
    SimObject* object;
};
inline constexpr std::uint32_t kRememberedIdCount = 256;
inline RememberedId gRememberedIds[kRememberedIdCount];

[[gnu::noinline]] SimObject* lookupAndRememberId(SimObjectId id, std::uint32_t removalCount);

/// True when the words at ip store the current text into a field of the
/// object a variable names: select %var; load it as text; select it as the
/// object; select the field; drop the object's text; store the text.
inline bool isFieldStoreOfVariable(const std::uint32_t* code, std::uint32_t ip, std::uint32_t codeSize)
{
    return ip + 9 < codeSize && (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate) &&
           code[ip + 3] == OpLoadVariableText && code[ip + 4] == OpSelectObject &&
           code[ip + 5] == OpSelectField && code[ip + 8] == OpTextRewindDrop &&
           code[ip + 9] == OpStoreFieldText;
}

/// The object of an id, as Sim::lookupObjectById finds it.
[[gnu::always_inline]] inline SimObject* objectOfId(SimObjectId id)
{
    const std::uint32_t removalCount = SimIdDictionary::getRemovalCount();
    const RememberedId& slot = gRememberedIds[id & (kRememberedIdCount - 1)];
    if (slot.object && slot.removalCount == removalCount && slot.id == id && slot.object->getId() == id)
        return slot.object;
    return lookupAndRememberId(id, removalCount);
}

// A field read or store at one code position meets the same object and
// field again and again: a memo per position (direct-mapped by its address)
// keeps the name at that position (a block loaded where another was freed
// names others), the class of the object it met and whether that class has
// a static field of the name. Where it has none, the field is the object's
// dynamic one: the memo keeps that field's entry for the dictionary at its
// version (a dictionary's version is never shared, even by one made where
// another was freed), and the joined names of the small indexes met there
// (%o.items[%i]), found by the index's number. A loop over many objects of
// one class meets another object at every access, and the name is still no
// static field of it, so that object's own dynamic fields answer without
// the general lookup; a loop over an object's elements reaches each one
// without joining and interning its name again. Only objects that read and
// store fields as SimObject does (see SimObject::PlainFieldAccess) are
// remembered. The joined names hold while the string table keeps each text
// in one spelling (see SimObject::joinedFieldName).
struct FieldSiteMemo
{
    const std::uint32_t* position;
    const char* name;
    const AbstractClassRep* rep;
    const SimObject* object;
    const SimFieldDictionary* dictionary;
    SimFieldDictionary::Entry* entry;
    std::uint32_t version;
    /// The dictionary bucket of the name, the same in every object.
    std::uint32_t bucket;
    /// A class met that has a static field of the name (rep has none).
    const AbstractClassRep* staticRep;
    /// By the index's number, for the canonical digits "0" to "15"; null
    /// until met.
    InternedString joined[16];
};
/// Enough places that the field reads and stores of a program's hot code (a
/// few hundred positions, over the code blocks of many methods) seldom
/// share one.
inline constexpr std::size_t kFieldSiteMemoCount = 2048;
inline FieldSiteMemo gFieldSiteMemos[kFieldSiteMemoCount];

/// The memo slot of a field read or store at position.
[[gnu::always_inline]] inline FieldSiteMemo& fieldSiteMemoOf(const std::uint32_t* position)
{
    return gFieldSiteMemos[(reinterpret_cast<std::uintptr_t>(position) >> 2) & (kFieldSiteMemoCount - 1)];
}

/// OpSelectField and a field load of the object, position being the
/// OpSelectField and name its non-null name: leaves the field index texts
/// as OpSelectField does and returns the text read, learning the memo
/// (position's) where the field allows.
[[gnu::noinline]] const char* readFieldAtSiteSlow(const std::uint32_t* position, SimObject* object,
                                                  InternedString name, FieldSiteMemo& memo);

/// True when the memo is position's, of the name, and the object reads the
/// whole field plainly: the memo then answers for it, or for another
/// object of its class (see readFieldOfAnotherObject).
[[gnu::always_inline]] inline bool fieldSiteMemoFits(const FieldSiteMemo& memo, const std::uint32_t* position,
                                                     const SimObject* object, InternedString name)
{
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    return memo.position == position && memo.name == name.c_str() && gCurrentFieldIndex[0] == 0 &&
           (object->getFlags() & plain) == plain;
}

/// The entry the fitting memo holds for the object, when the object's
/// fields are as they were; else null.
[[gnu::always_inline]] inline const SimFieldDictionary::Entry* fieldOfMemo(const FieldSiteMemo& memo,
                                                                           const SimObject* object)
{
    const SimFieldDictionary* dictionary = object->getFieldDictionary();
    // The version first: only then is the entry still the object's, and
    // not one back in the pool.
    return memo.object == object && memo.dictionary == dictionary && dictionary->getVersion() == memo.version &&
                   memo.entry && memo.entry->buffer
               ? memo.entry
               : nullptr;
}

/// readFieldAtSiteSlow with a memo that fits but does not hold the object.
/// entry is set to the dynamic field read, when the memo knows it (else
/// null), and the text is then null: the entry's value() is the text, made
/// only when it is read as one.
[[gnu::noinline]] const char* readFieldOfAnotherObject(FieldSiteMemo& memo, SimObject* object,
                                                       InternedString name,
                                                       const SimFieldDictionary::Entry*& entry);

/// The field load at position of the element of the object's field name at
/// the current index, as readDataField reads it; entry and the text are as
/// readFieldOfAnotherObject leaves them, where the element is a dynamic
/// field of the object's.
const char* readIndexedFieldAtSite(const std::uint32_t* position, SimObject* object, InternedString name,
                                   const SimFieldDictionary::Entry*& entry);

/// The number a field's text is "%d" of, when below 2^31 (an id, a flag, a
/// count), read without making a text the entry owes; -1 for other texts.
/// entry, when given, is the field read, else text is.
std::int64_t numberOfFieldText(const SimFieldDictionary::Entry* entry, const char* text);

/// A field store of the object at position (the store instruction), as
/// writeDataField with the current field index: when the position has
/// stored a name that is no static field of the object's class before (a
/// loop storing into many objects of one class, a declaration's fields),
/// the value goes to the object's dynamic fields at once, in place when it
/// fits the buffer of the field the object has.
void writeFieldAtSite(const std::uint32_t* position, SimObject* object, InternedString name, const char* value);

/// A number a field store is to keep, with the kind of its text.
struct HeldFieldNumber
{
    enum Kind : std::uint8_t
    {
        None,
        Int,
        Float
    };
    Kind kind = None;
    std::int32_t integer = 0;
    double number = 0.0;
};

/// writeFieldAtSite of "%d" of an int32, or "%g" of a double, when the store
/// goes straight to a field the object has: the field keeps the number and
/// makes its text when the text is read. False, with nothing stored, for
/// every other store, which then takes the number's text.
template <typename Number>
bool writeFieldNumberAtSite(const std::uint32_t* position, SimObject* object, InternedString name,
                            Number number);

/// The object a plain name (no path, no blank) of length characters names,
/// as Sim::lookupObject finds it; hash picks the remembered slot.
SimObject* objectOfName(const char* text, std::uint32_t length, std::uint32_t hash);

/// Object ids are most of the texts that select an object: a plain decimal
/// id goes straight to the id table (as the general lookup would take it);
/// a plain name goes through the names remembered; any other text takes the
/// general lookup (which finds nothing for a text with a space when spaces
/// are refused). spaced, when given, is told whether the text holds a space.
SimObject* lookupObjectText(const char* text, bool refuseSpaces, bool* spaced = nullptr);

/// lookupObjectText (spaces allowed) for the object of a method call at
/// site, answered from the site while the name and id tables stay as they
/// were when it found an object by a plain name spelt as the text.
SimObject* lookupObjectTextAtSite(const char* text, CodeBlock::CallSite& site, bool* spaced);

/// True when text is exactly name, of size bytes (its end included). room
/// is how many bytes of text may be read (0 when not known): an owned text
/// of a name's length is compared a word at a time.
[[gnu::always_inline]] inline bool textIsName(const char* text, std::uint32_t room, const char* name,
                                              std::uint32_t size)
{
    if (text == name)
        return true;
    if (room < size || size == 0)
        return std::strcmp(name, text) == 0;
    return NumberedVariableIndex::sameBytes(name, text, size);
}

/// The object site remembers for text (see lookupObjectTextAtSite), readable
/// for room bytes as textIsName takes it; null when the site remembers
/// another text or none, or the name or id tables changed since.
[[gnu::always_inline]] inline SimObject* rememberedObjectAtSite(const char* text, std::uint32_t room,
                                                                const CodeBlock::CallSite& site)
{
    return site.objectName && site.nameChange == SimNameDictionary::getChangeCount() &&
                   site.idChange == SimIdDictionary::getChangeCount() &&
                   textIsName(text, room, site.objectName, site.objectNameSize)
               ? site.object
               : nullptr;
}

/// The object the text of a value other than an int cell names when that
/// text is a plain id, found without making the text of a number; null for
/// any other value (the general lookup of its text then decides).
SimObject* objectOfValueSlow(ScriptValue& value);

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

VariableEntry* selectVariable(InternedString name);

VariableEntry* selectVariableCreate(InternedString name);

void storeCopyVariable();

// ---------------------------------------------------------------------------
// Field components

/// Word 0..3 for x/y/z/w and r/g/b/a, -1 for any other field name.
std::int32_t componentWord(InternedString component);

inline bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

/// Word `word` of text into out (size bytes), the empty text when missing.
void copyWord(const char* text, std::int32_t word, char* out, std::uint32_t size);

void getFieldComponent(SimObject* object, InternedString field, const char* index, InternedString component,
                       char* out, std::uint32_t size);

void setFieldComponent(SimObject* object, InternedString field, const char* index, InternedString component);

// ---------------------------------------------------------------------------
// Calls

/// Binds the first count parameters of a function entered with argv into
/// frame, just opened, as findOrAdd would make them, with their arguments'
/// values, and keeps each in localSlots where the function's slot words
/// (slotScope, slotCount) give it one. header and slotWords are at the
/// function's name operand. Out of the run's body, whose registers serve
/// the handlers.
void bindParameters(VariableTable& frame, const std::uint32_t* header, const std::uint32_t* slotWords,
                    std::uint32_t count, ScriptValueRef* argv, VariableEntry** localSlots,
                    std::uint32_t slotScope, std::uint32_t slotCount);
/// The argument value (null: none) stored into a parameter of a frame just
/// opened, which is never a constant and has no listeners yet.
[[gnu::noinline]] void storeParameter(VariableEntry* parameter, ScriptValue* value);

// ---------------------------------------------------------------------------
// Tracing

void traceEntry(InternedString package, Namespace* ns, InternedString function, std::uint32_t count,
                ScriptValueRef* argv);

/// Typed returns leave the current text untouched, so the returned value
/// is shown from the result itself.
void traceExit(InternedString package, Namespace* ns, InternedString function, ScriptValueRef result);

/// $Con::warnVoidAssignment, true unless set otherwise.
bool warnVoidAssignment();

/// The empty text, for setShortText: ending a call with it needs no call
/// out of line.
constexpr char kNoText[1] = "";

/// The current text becomes "%d" of value, without going through printf.
inline void setTextInt(std::int32_t value)
{
    gScriptStringStack.setDecimal(value);
}

/// The current text becomes "%g" of value. Whole numbers below a million
/// print the same digits either way, and are by far the most common.
inline void setTextFloat(double value)
{
    if (ScriptNumbers::printsAsWhole(value))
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
    else if (value.getKind() == ScriptValue::KindText || value.getKind() == ScriptValue::KindReferencedText)
        gScriptStringStack.setText(value.getTextOfTextCell());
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
using ScriptArithmetic::applyIntOperation;
using ScriptArithmetic::compareFloats;
using ScriptArithmetic::floatNot;
using ScriptArithmetic::floatToInt;
using ScriptArithmetic::intNot;
using ScriptArithmetic::intToFloat;

/// Both frames a call or declaration opened.
inline void popFrames()
{
    gScriptStringStack.popFrame();
    gScriptValueStack.popFrame();
}

/// The number a native of a float, int or bool callback returns for argv.
[[gnu::always_inline]] inline double callNumberNative(const NamespaceEntry& native, SimObject* object,
                                                      std::int32_t argc, ScriptValueRef* argv)
{
    if (native.mType == NamespaceEntry::FloatCallbackKind)
        return native.cb.mFloatCallback(object, argc, argv);
    if (native.mType == NamespaceEntry::IntCallbackKind)
        return native.cb.mIntCallback(object, argc, argv);
    return native.cb.mBoolCallback(object, argc, argv) ? 1.0 : 0.0;
}

/// How runNumberNative ended.
enum class NativeRun
{
    NotTaken,  ///< nothing changed: the general call path takes the call
    Done,      ///< the native ran; both frames are closed
    Exhausted, ///< the value stack had no cell left for the name
};

/// Whether a native takes a call of passed arguments, which the run allows.
[[gnu::always_inline]] inline bool nativeTakes(const NamespaceEntry& native, std::uint32_t passed)
{
    const auto count = static_cast<std::int32_t>(passed) + 1;
    return passed <= ScriptValueStack::MaxArgs - 1 && (!native.mMinArgs || count >= native.mMinArgs) &&
           (!native.mMaxArgs || count <= native.mMaxArgs) && ScriptRunBudget::allowsNative(native.mFunctionName);
}

/// The argument count and vector of a native call on the current frame:
/// NotTaken when the native refuses the count (the general path reports
/// it), Exhausted when the value stack had no cell for the name.
[[gnu::always_inline]] inline NativeRun nativeArguments(const NamespaceEntry& native, InternedString name,
                                                        std::int32_t& count, ScriptValueRef*& argv)
{
    const std::uint32_t passed = gScriptValueStack.getFrameSize();
    count = static_cast<std::int32_t>(passed) + 1;
    if (!nativeTakes(native, passed))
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
[[gnu::noinline]] NativeRun runNumberNative(const NamespaceEntry& native, InternedString name,
                                            double& result);

/// Calls native (a string, void, float, int or bool callback) on the
/// arguments of the current frame, from the call at instructionIp of block in
/// the function callerName, and closes both frames; a tools-only native or a
/// wrong argument count is refused with a console line and the empty text.
/// A number result goes where next, the instruction after the call, would
/// take it: true when it went onto I or F (or was dropped) and next is done.
/// When next selects a variable, a number result is left in held (its
/// text not printed; see printNativeNumber) for the caller to store.
struct HeldNativeNumber
{
    bool held = false;
    bool isFloat = false;
    double value = 0.0;
};
bool callNative(CodeBlock& block, std::uint32_t instructionIp, NamespaceEntry& native, InternedString name,
                InternedString callerName, std::uint32_t argc, ScriptValueRef* argv, std::uint32_t next,
                HeldNativeNumber& held);

/// The current text a native of numbers leaves for its result.
inline void printNativeNumber(double value, bool isFloat)
{
    if (isFloat)
        setTextFloat(value);
    else
        setTextInt(static_cast<std::int32_t>(value));
}

/// As runNumberNative for a native with a text result (a string callback).
[[gnu::noinline]] NativeRun runTextNative(const NamespaceEntry& native, InternedString name,
                                          const char*& text);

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
           (native->mType == NamespaceEntry::FloatCallbackKind ||
            native->mType == NamespaceEntry::IntCallbackKind ||
            native->mType == NamespaceEntry::BoolCallbackKind) &&
           !native->mToolOnly &&
           (!native->mMinArgs || count >= static_cast<std::uint32_t>(native->mMinArgs)) &&
           (!native->mMaxArgs || count <= static_cast<std::uint32_t>(native->mMaxArgs)) &&
           ScriptRunBudget::allowsNative(native->mFunctionName);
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
    /// The slot words of this run's local slots are slotFirst up to
    /// slotFirst + slotsTaken - 1 (scope times 256 plus a slot from 1):
    /// every local selection asks with one subtraction and one compare.
    std::uint32_t slotFirst = slotScope ? (slotScope << 8) + 1 : 0;
    std::uint32_t slotsTaken = slotScope ? (slotCount < 0xFF ? slotCount : 0xFF) : 0;
    /// The 0-based local slot of a slot word, or slotsTaken and above when
    /// the word has none of this run's.
    [[gnu::always_inline]] std::uint32_t slotIndexOf(std::uint32_t slotWord) const { return slotWord - slotFirst; }
    /// How many variables of the frame the run opened came through the
    /// run's slots (see VariableTable::addSlotLocal); ~0u in a frame the
    /// run shares, which its slots never make variables in unchecked.
    std::uint32_t placedBySlots = ~0u;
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
    /// For method calls made from decoded stretches: whether the run is a
    /// function's (see runDirectMethodCall's isCall), and the block's call
    /// sites.
    bool isCall = false;
    CodeBlock::CallSite* callSites = nullptr;
    std::uint32_t callSiteCount = 0;
    /// The run's text table, which the texts its steps join are read from.
    const char* strings = nullptr;
};

/// The global the selection at position selects, looked up by name, kept
/// by its site when found (see CodeBlock::GlobalSite). Only found entries
/// are kept, as for locals: a missing global is reported (and created) on
/// every selection.
[[gnu::noinline]] inline VariableEntry* findGlobalAt(CodeBlock::GlobalSite& site, const std::uint32_t* code,
                                                     std::uint32_t position, bool create)
{
    // The stamp as it was before the lookup: whatever the lookup set off
    // that could remove a global leaves the site to look again.
    const std::uint64_t stamp = VariableTable::globalsStamp();
    const InternedString varName = Compiler::readNameSlot(code + position + 1);
    VariableEntry* const found = create ? selectVariableCreate(varName) : selectVariable(varName);
    if (found)
    {
        site.entry = found;
        site.stamp = stamp;
    }
    return found;
}

/// The variable a run's first store into a local slot makes: by its slot
/// in the frame the run opened, the innermost (see NumericStretch::placedBySlots),
/// else by name. Out of line, as the first store of each slot is, so that
/// the handlers stay as compiled.
[[gnu::noinline]] inline VariableEntry* createInSlot(std::uint32_t& placedBySlots, InternedString name)
{
    if (placedBySlots == ~0u)
        return selectVariableCreate(name);
    return gEvalState.getFrame(gEvalState.getStackDepth() - 1)->addSlotLocal(name, placedBySlots);
}

/// The variable the selection at position selects (OpSelectVariableCreate
/// when create is set): through the run's local slot when the word has one,
/// else by name. The caller says which selection it runs, since a
/// breakpoint may have patched the word at position.
[[gnu::always_inline]] inline VariableEntry* selectAt(NumericStretch& run, const std::uint32_t* code,
                                                      std::uint32_t position, bool create)
{
    const std::uint32_t slot = run.slotIndexOf(run.slotWords[position]);
    if (slot < run.slotsTaken) [[likely]]
    {
        // Only found entries are kept: a missing variable is reported (and
        // created) on every selection, as by name.
        VariableEntry*& cached = run.localSlots[slot];
        if (!cached) [[unlikely]]
        {
            const InternedString varName = Compiler::readNameSlot(code + position + 1);
            cached = create ? createInSlot(run.placedBySlots, varName) : selectVariable(varName);
        }
        return cached;
    }
    const std::uint32_t word = run.slotWords[position];
    if ((word & 0xFF) == 0 && word != 0)
    {
        // A global: the entry its site found, while no global went away since.
        CodeBlock::GlobalSite& site = run.block.globalSites()[(word >> 8) - 1];
        return site.stamp == VariableTable::globalsStamp() ? site.entry
                                                           : findGlobalAt(site, code, position, create);
    }
    const InternedString varName = Compiler::readNameSlot(code + position + 1);
    return create ? selectVariableCreate(varName) : selectVariable(varName);
}

/// A call's result stored into the variable its store's selection selected,
/// as OpStoreVariableText stores the result's text "%d" of number.
[[gnu::always_inline]] inline void storeNumberInto(VariableEntry* variable, std::uint32_t number)
{
    gEvalState.mCurrentVariable = variable;
    if (variable && (variable->mValue.isTyped() || variable->getNotify()))
    {
        setTextInt(static_cast<std::int32_t>(number));
        if (variable->mValue.isTyped())
            assignText(variable, gScriptStringStack.getText());
        else
            assignInt(variable, number);
    }
    else if (variable && !(variable->isConstant() && refuseConstant(variable)))
        variable->mValue.setInt(number); // assignInt of a variable known to have no listener
}

/// A call's result stored as storeReturnedNumber stores it, with the call's
/// frames closed and its object restored already.
[[gnu::always_inline]] inline void storeNumberAt(NumericStretch& run, const std::uint32_t* code,
                                                 std::uint32_t position, std::uint32_t number)
{
    storeNumberInto(selectAt(run, code, position, code[position] == OpSelectVariableCreate), number);
}

/// The rest of "%var = f();" (the words storesCallResult looks for at
/// position) after a script call returned value, when value prints as "%d"
/// of a number below 2^31: closes the call's argument cells and restores the
/// object, selects the variable as the selection's handler would and gives
/// it the number OpStoreVariableText would have read back from that text.
/// Typed variables and variables with listeners take the text as before.
/// Kept out of line, so that the call handler's other paths stay as they
/// were compiled. False, with nothing done, for other words or values.
[[gnu::noinline]] inline bool storeReturnedNumber(NumericStretch& run, const std::uint32_t* code,
                                                  std::uint32_t position, std::uint32_t codeSize,
                                                  ScriptValue* value, SimObject* savedThis)
{
    std::uint32_t number;
    if (!value || !storesCallResult(code, position, codeSize) || !readStoredNumber(*value, number))
        return false;
    gScriptValueStack.popFrame();
    gEvalState.mThisObject = savedThis;
    if (!run.isCall) // top-level code returns the text its last statement left
        setTextInt(static_cast<std::int32_t>(number));
    storeNumberAt(run, code, position, number);
    return true;
}

/// The rest of "%var = f();" (the words storesCallResult looks for at
/// position) after a script call returned a float of fixedReadingsOfText:
/// the variable takes the float's text as OpStoreVariableText stores it,
/// with its readings, so that reading it as a number reads no text. False,
/// with nothing done, for other words or values.
bool storeReturnedFloat(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                        std::uint32_t codeSize, ScriptValue* value, SimObject* savedThis);

/// The rest of "%var = f();" in a function body (the words storesCallResult
/// looks for at position) after a script call returned value, a text on the
/// string stack above the current one: closes the call's argument cells,
/// restores the object and stores the text into the variable as the
/// selection and OpStoreVariableText store it once it is copied down as the
/// current text, without that copy: the drop after the store leaves the
/// current text to the next statement, which sets it before reading it.
/// Not while undefined variables are reported, whose report might run
/// script over the text. False, with nothing done, for other words or values.
bool storeReturnedText(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                       std::uint32_t codeSize, ScriptValue* value, SimObject* savedThis);
/// As storeReturnedText for the text a native of texts returned, stored from
/// where the native left it (any variable: as the words would store it).
bool storeNativeText(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                     std::uint32_t codeSize, const char* text);

/// The number OpStoreVariableText reads back from the text a native of
/// numbers leaves for its result value (setTextFloat of a float native's,
/// "%d" of an int or bool native's) when that text is "%d" of a number
/// below 2^31; false for any other result.
[[gnu::always_inline]] inline bool storedNumberOfNative(double value, bool isFloat, std::uint32_t& number)
{
    if (isFloat)
    {
        if (!(value >= 0.0 && value < 1e6) ||
            value != static_cast<double>(static_cast<std::int32_t>(value)) ||
            (value == 0.0 && std::signbit(value)))
            return false;
        number = static_cast<std::uint32_t>(value);
        return true;
    }
    const std::int32_t printed = static_cast<std::int32_t>(value);
    if (printed < 0)
        return false;
    number = static_cast<std::uint32_t>(printed);
    return true;
}

/// The rest of "%var = f();" (the words storesCallResult looks for at
/// position) after a native of numbers returned value, when the text it
/// leaves for value is "%d" of a number below 2^31 (see
/// storedNumberOfNative): the variable takes that number as
/// storeReturnedNumber gives it, without the text printed. Out of line, as
/// that is. False, with nothing done, for other words or values.
[[gnu::noinline]] inline bool storeNativeNumber(NumericStretch& run, const std::uint32_t* code,
                                                std::uint32_t position, std::uint32_t codeSize, double value,
                                                bool isFloat)
{
    std::uint32_t number;
    if (!storesCallResult(code, position, codeSize) || !storedNumberOfNative(value, isFloat, number))
        return false;
    if (!run.isCall) // top-level code returns the text its last statement left
        setTextInt(static_cast<std::int32_t>(number));
    storeNumberAt(run, code, position, number);
    return true;
}

/// The variable selectAt gives at position when it gives it without looking
/// anything up (a local slot found before); null otherwise.
[[gnu::always_inline]] inline VariableEntry* knownSelectionAt(const NumericStretch& run, std::uint32_t position)
{
    const std::uint32_t slot = run.slotIndexOf(run.slotWords[position]);
    return slot < run.slotsTaken ? run.localSlots[slot] : nullptr;
}

/// The words after a variable's text load that make "%s = %s @ a @ b;":
/// for each joined text an advance (with or without a separator), a
/// constant text or another variable's text and the rewind; then a
/// selection of the variable to store into, the text store and its drop.
/// Positions are of the words in the code.
struct SelfAppendShape
{
    static constexpr std::uint32_t MaxJoins = 8;
    std::uint32_t joins = 0;
    char separator[MaxJoins] = {}; ///< the joining character, 0 for "@"
    /// OpLoadText, or the OpSelectVariable of a right-hand variable.
    std::uint32_t right[MaxJoins] = {};
    std::uint32_t store = 0; ///< the OpSelectVariableCreate of the stored variable
    std::uint32_t end = 0;   ///< the word after the OpDropText
};

/// Reads the shape from at, the word after the load; false for other words.
inline bool readSelfAppendShape(const std::uint32_t* code, std::uint32_t at, std::uint32_t codeSize,
                                SelfAppendShape& shape)
{
    shape.joins = 0;
    while (shape.joins < SelfAppendShape::MaxJoins && at + 2 < codeSize)
    {
        char& separator = shape.separator[shape.joins];
        if (code[at] == OpTextAdvance)
            separator = 0;
        else if (code[at] == OpTextAdvanceChar && code[at + 1] != 0 && code[at + 1] <= 0xFF)
            separator = static_cast<char>(code[at + 1]);
        else
            return false;
        std::uint32_t rewind = at + (code[at] == OpTextAdvance ? 1 : 2);
        shape.right[shape.joins++] = rewind;
        if (rewind + 1 < codeSize && code[rewind] == OpLoadText)
            rewind += 2;
        else if (rewind + 3 < codeSize && code[rewind] == OpSelectVariable &&
                 code[rewind + 3] == OpLoadVariableText)
            rewind += 4;
        else
            return false;
        if (rewind + 5 >= codeSize || code[rewind] != OpTextRewind)
            return false;
        at = rewind + 1;
        if (code[at] == OpSelectVariableCreate)
        {
            shape.store = at;
            shape.end = at + 5;
            return code[at + 3] == OpStoreVariableText && code[at + 4] == OpDropText;
        }
    }
    return false;
}

/// The variable a name selects, found without making it or warning.
VariableEntry* findVariable(InternedString name);

/// Runs the words of "%s = %s @ a @ b;" (shape, read after the load of
/// variable's text) when the store selects variable itself, an unbound text
/// variable that is not a constant: each joined text is made as its words
/// make it, then appended to the variable's own text in place, and the
/// variable stands selected as after the store. A loop of such appends then
/// costs what the appended characters cost, not a copy of the whole text
/// both ways on each turn. The joined text, which the drop throws away, is
/// never written; the current text is the last joined one. False, with
/// nothing done, for any other variable, and when the variable itself is
/// joined after another text (it has changed by then).
[[gnu::noinline]] inline bool appendToVariable(NumericStretch& run, const std::uint32_t* code,
                                               const SelfAppendShape& shape, VariableEntry* variable,
                                               const char* strings)
{
    const std::int32_t kind = variable->mValue.getKind();
    if ((kind != ScriptValue::KindText && kind != ScriptValue::KindReferencedText) || variable->isConstant())
        return false;
    const auto knownOrFound = [&](std::uint32_t position)
    {
        VariableEntry* found = knownSelectionAt(run, position);
        return found ? found : findVariable(Compiler::readNameSlot(code + position + 1));
    };
    if (knownOrFound(shape.store) != variable)
        return false;
    for (std::uint32_t join = 1; join < shape.joins; ++join)
        if (code[shape.right[join]] == OpSelectVariable && knownOrFound(shape.right[join]) == variable)
            return false;
    ScriptStringStack& S = gScriptStringStack;
    for (std::uint32_t join = 0; join < shape.joins; ++join)
    {
        const std::uint32_t right = shape.right[join];
        const char* text;
        std::size_t length;
        if (code[right] == OpLoadText)
        {
            text = strings + code[right + 1];
            length = std::strlen(text);
        }
        else
        {
            // The right side's selection runs as its handler would (a
            // missing variable is reported), and its text is made on the
            // string stack as its load makes it, the appended variable's
            // own included.
            if (VariableEntry* selected = selectAt(run, code, right, false))
                setTextOfValue(selected->mValue);
            else
                S.setText("");
            text = S.getText();
            length = S.getLength();
        }
        variable->mValue.appendText(shape.separator[join], text, length);
    }
    notifyChange(variable);
    gEvalState.mCurrentVariable = variable;
    return true;
}

/// Runs the numeric stretch from ip through its decoded form (decoding it on
/// the first visit), or word by word when that form does not fit this run;
/// returns the position of the first word left to the handlers.
std::uint32_t runNumericStretch(NumericStretch& run, std::uint32_t ip, bool noCalls);

/// What runDirectMethodCall did with a call's result.
enum class DirectCall : std::uint8_t
{
    /// Nothing changed: the call runs the normal way.
    NotRun,
    /// "%var = %o.f(...);" ran whole, the store's words included.
    Stored,
    /// The result went on as the next argument: the OpArgText after the
    /// call is done.
    PassedOn,
    /// The OpDropText after the call is done.
    Dropped,
    /// The result is the current text; when withReadings, the OpArgText
    /// after the call passes it with the readings given.
    Text,
};

/// The readings a text result goes on with (see DirectCall::Text).
struct DirectCallReadings
{
    bool withReadings = false;
    float floatReading = 0.0f;
    std::uint32_t intReading = 0;
    /// For a shaped call (see runShapedMethodCall) whose result is not
    /// stored: the call word of the last call that ran.
    std::uint32_t lastCallAt = 0;
};

/// The most arguments a direct method call passes; more go the normal way.
constexpr std::uint32_t kDirectArguments = 8;

/// Whether the stacks do not take a direct method call's frames in place
/// (two when framesLeftShut: the call's own and those of the call it is the
/// first argument of) or its arguments' cells.
[[gnu::always_inline]] inline bool directCallOverflows(bool framesLeftShut)
{
    ScriptStringStack& S = gScriptStringStack;
    return !(framesLeftShut ? S.twoFramesFitInPlace() : S.frameFitsInPlace()) ||
           gScriptValueStack.getFrameCount() + 2 >= ScriptValueStack::MaxFrames ||
           gScriptValueStack.getTop() + kDirectArguments + 4 >= ScriptValueStack::MaxCells;
}

/// How many more calls a direct method call may nest.
[[gnu::always_inline]] inline std::uint32_t directCallDepthLeft()
{
    return gCallDepth >= kMaxCallDepth ? 0 : kMaxCallDepth - gCallDepth;
}

/// Pushes variable, a local passed to a call as its text (select, load its
/// text, pass it), as the argument handlers would: as its number when its
/// text is exactly that number's, as its own text when byReference() says
/// the callee only reads its arguments (asked for text values only), as
/// the text where it lies when it is a parameter's on the string stack,
/// else as a copy of its text with the readings the variable has. The
/// pushed cell, null when a stack is full.
template <typename ByReference>
[[gnu::always_inline]] inline ScriptValue* pushLocalArgument(VariableEntry* variable,
                                                             ByReference&& byReference)
{
    ScriptValue* cell = nullptr;
    if (variable && variable->mValue.getKind() == ScriptValue::KindStringStack)
    {
        // A parameter's text lies in the part of the string stack its
        // caller's call opened, which keeps it unchanged until this run has
        // returned: the argument refers to it there, as a copy of the cell
        // would (ScriptValueStack::pushValue), with the readings it has.
        ScriptValue& value = variable->mValue;
        if (pushLocalArgumentCell(value, byReference, cell))
            return cell;
        const auto at = static_cast<std::uint32_t>(value.getStackStringOffset());
        return value.readingsKnown()
                   ? gScriptValueStack.pushStringStackNumber(at, value.getFloat(), value.getInt())
                   : gScriptValueStack.pushStringStackOffset(at);
    }
    if (!variable || !pushLocalArgumentCell(variable->mValue, byReference, cell))
    {
        const std::uint32_t offset = gScriptStringStack.getStart();
        if (!variable)
        {
            gScriptStringStack.setText("");
            cell = gScriptStringStack.push() ? gScriptValueStack.pushStringStackOffset(offset) : nullptr;
        }
        else
        {
            ScriptValue& value = variable->mValue;
            setTextOfValue(value);
            const bool pushed = gScriptStringStack.push();
            if (value.getKind() == ScriptValue::KindInt)
            {
                const std::uint32_t printed = value.getIntOfIntCell();
                cell = pushed ? gScriptValueStack.pushStringStackNumber(
                                    offset, static_cast<float>(static_cast<std::int32_t>(printed)), printed)
                              : nullptr;
            }
            else if (value.getKind() == ScriptValue::KindText ||
                     value.getKind() == ScriptValue::KindReferencedText)
            {
                // The copy reads as the variable reads, whose
                // readings stay with it while it holds the text: a
                // callee reading them (every decoded one does)
                // reads nothing.
                const float floatReading = value.getFloat();
                cell = pushed ? gScriptValueStack.pushStringStackNumber(offset, floatReading, value.getInt())
                              : nullptr;
            }
            else
                cell = pushed ? gScriptValueStack.pushStringStackOffset(offset) : nullptr;
        }
    }
    return cell;
}

/// Where the words from ip stop passing locals as their texts (select a
/// local, load its text, pass it), each argument three words; ip when none
/// does.
[[gnu::always_inline]] inline std::uint32_t localArgumentsEnd(const std::uint32_t* code, std::uint32_t ip,
                                                              std::uint32_t codeSize)
{
    std::uint32_t at = ip;
    while (at + 4 < codeSize && code[at] == OpSelectVariable && code[at + 3] == OpLoadVariableText &&
           code[at + 4] == OpArgText)
        at += 5;
    return at;
}

/// As directMethodCallAt, where at is localArgumentsEnd(code, ip, codeSize).
[[gnu::always_inline]] inline std::uint32_t directMethodCallAfter(const std::uint32_t* code, std::uint32_t ip,
                                                                  std::uint32_t at, std::uint32_t codeSize)
{
    return at != ip && at + 6 < codeSize && code[at] == OpCall &&
                   code[at + 5] == static_cast<std::uint32_t>(CallKind::OnObject)
               ? at
               : 0;
}

/// The position of the call word when the words at ip are of the shape
/// runDirectMethodCall takes (locals passed as their texts, then a call on
/// an object), else 0: the only look a call of another kind pays for.
[[gnu::always_inline]] inline std::uint32_t directMethodCallAt(const std::uint32_t* code, std::uint32_t ip,
                                                               std::uint32_t codeSize)
{
    return directMethodCallAfter(code, ip, localArgumentsEnd(code, ip, codeSize), codeSize);
}

/// Where the words from at stop passing constants (a number or a text
/// pushed and passed, three words each); at when none does. A constant
/// argument runs nothing that could change a variable.
[[gnu::always_inline]] inline std::uint32_t constantArgumentsEnd(const std::uint32_t* code, std::uint32_t at,
                                                                 std::uint32_t codeSize)
{
    while (at + 2 < codeSize && ((code[at] == OpPushInt && code[at + 2] == OpArgInt) ||
                                 (code[at] == OpPushFloat && code[at + 2] == OpArgFloat) ||
                                 (code[at] == OpLoadText && code[at + 2] == OpArgText)))
        at += 3;
    return at;
}

/// Whether the word at callAt, past any constant arguments, is a plain call
/// whose site, with nothing changed since it looked, runs a native that only
/// reads its arguments (ConsoleFunctionHeader::readsArgumentsOnly), as
/// handler_OpCall finds it. Such a native may be passed a local's text
/// itself: nothing it does changes the variable while it runs.
[[gnu::always_inline]] inline bool callReadsArgumentsOnly(const std::uint32_t* code, std::uint32_t callAt,
                                                          std::uint32_t codeSize,
                                                          const std::uint32_t* slotWords,
                                                          const CodeBlock::CallSite* callSites,
                                                          std::uint32_t callSiteCount)
{
    callAt = constantArgumentsEnd(code, callAt, codeSize);
    if (callAt + 5 >= codeSize || (code[callAt] != OpCall && code[callAt] != OpCallLookup) ||
        code[callAt + 5] != static_cast<std::uint32_t>(CallKind::Plain))
        return false;
    const std::uint32_t siteNote = slotWords[callAt] - 1;
    if (siteNote >= callSiteCount)
        return false;
    const CodeBlock::CallSite& site = callSites[siteNote];
    const NamespaceEntry* const native = site.entry;
    return native && site.sequence == Namespace::getCacheSequence() &&
           (code[callAt] == OpCallLookup ? site.named && site.lookedIn == site.named
                                         : site.lookedIn == Namespace::global()) &&
           (native->mType == NamespaceEntry::IntCallbackKind ||
            native->mType == NamespaceEntry::FloatCallbackKind ||
            native->mType == NamespaceEntry::BoolCallbackKind ||
            native->mType == NamespaceEntry::StringCallbackKind) &&
           !native->mToolOnly && native->mHeader && native->mHeader->readsArgumentsOnly();
}

/// A method call on locals ("%v = %o.step(%v);", "%o.a().b()") whose words
/// start at ip, just past its OpArgFrame, with the call word at callAt (as
/// directMethodCallAt finds it), run from the callee's decoded body with
/// the locals' readings and no frames, cells or argument texts: the
/// results, the variables, the object and the stacks are left as the
/// argument handlers, the call and its return would leave them. callAt is
/// then the position of the last call word run (a chain runs on). NotRun
/// when the locals, the object, the method or the next word are of
/// another shape.
/// With framesLeftShut, the call is the first argument of a call whose
/// OpArgFrame, just before the call's own, has not opened its frames yet:
/// they are opened when the result is not passed on directly.
DirectCall runDirectMethodCall(CodeBlock& block, NumericStretch& run, const std::uint32_t* code,
                               std::uint32_t ip, std::uint32_t codeSize, CodeBlock::CallSite* callSites,
                               std::uint32_t callSiteCount, bool isCall, bool framesLeftShut,
                               std::uint32_t& callAt, DirectCallReadings& readings);

/// A method call run from the callee's decoded body (compiledEvalCalls.cpp);
/// false, with nothing changed, when the call must run the normal way, and
/// then noBody (when given) set to whether the method has no decoded body.
bool runDecodedMethod(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv,
                      SimObject* object, std::int32_t sequence, ScriptValueRef& result, bool* noBody);
} // namespace CompiledEval

// Array elements found by base and number.
#include "console/runtime/compiledEvalElements.h"
