// A method call on locals answered at the call: the interpreter's call step
// looks at the method memo and, for a method whose memo holds, reads the
// field it returns or runs its decoded body, without a call between. What
// the memo rests on and how a method qualifies is decodedFunction.cpp's.
#pragma once

#include <cassert>
#include <cstdint>

#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedFunctionSteps.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/runtime/scriptValueStack.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simObject.h"

namespace DecodedFunctions
{
/// True when the globals naming the running file already name block's, as
/// a run of it leaves them (a script may have assigned them since).
[[gnu::always_inline]] inline bool namesHeldBy(const CodeBlock& block)
{
    return block.name.isNull() ||
           (Con::gRunningScriptFile == block.name && Con::gRunningScriptRoot == block.modPath);
}

/// What the decoded method lookup last found for an entry called from its
/// own block: the function (null: none that a decoded run may take), with
/// what its finding rests on (the call
/// generation, which every change of the entry's code, of any block's
/// words, of the functions and packages and of what watches calls moves on;
/// the running file's names, which move with every call into another file
/// and back and are compared on each call; and the whole-run memo's depth
/// and object class; the namespace the function's Parent:: calls look in is
/// the function's own note, whose change drops the memos of the function).
/// While all of them stay, the finding stays, and a repeated call is
/// answered by one comparison of each.
// A cache line each, two to a set found by a product and a shift: two
// entries whose addresses share a set keep a memo each, where one place
// for both had each call of one throw out the other's finding.
struct alignas(64) MethodMemo
{
    const NamespaceEntry* entry = nullptr;
    const CodeBlock* code = nullptr;
    std::uint32_t generation = 0;
    std::uint32_t depth = 0;
    const void* objectClass = nullptr;
    const DecodedFunction* function = nullptr;
    /// For a function that returns a field at once (see returnsAtOnce), the
    /// field's operand and memo (the function's memos are made with it):
    /// the call reads the field without going through the function's steps.
    const DecodedFunction::FieldMemo* field = nullptr;
    std::uint32_t fieldOperand = 0;
};
static_assert(sizeof(MethodMemo) == 64);
// Room for the methods a program of many classes calls in turn; the
// entries' addresses, which lie at regular strides, are spread by a product.
constexpr std::uint32_t kMethodMemoBits = 8;
constexpr std::uint32_t kMethodMemoCount = 1u << kMethodMemoBits;
extern MethodMemo gMethodMemos [[gnu::visibility("hidden")]][kMethodMemoCount];

/// The two memos an entry's finding may be kept in.
[[gnu::always_inline]] inline MethodMemo* methodMemoSetOf(const NamespaceEntry& entry)
{
    const std::uint64_t spread = (reinterpret_cast<std::uintptr_t>(&entry) >> 4) * 0x9E3779B97F4A7C15ull;
    return &gMethodMemos[(spread >> (64 - kMethodMemoBits + 1)) * 2];
}

/// The memo of the entry's set that is the entry's, or one that is not
/// (whose entry then differs).
[[gnu::always_inline]] inline const MethodMemo& methodMemoOf(const NamespaceEntry& entry)
{
    const MethodMemo* set = methodMemoSetOf(entry);
    return set[set[0].entry != &entry];
}

/// methodMemoSetOf for a caller outside the runtime (a test).
const MethodMemo* methodMemoSetFor(const NamespaceEntry& entry);

/// Keeps memo in its entry's set: in place of the entry's earlier memo,
/// else first, moving the first second.
void keepMethodMemo(const MethodMemo& memo);

/// True when the entry's memo holds the finding that its method has no
/// decoded body a run may take, for calls from block: such a call goes the
/// normal way whatever its object and depth.
[[gnu::always_inline]] inline bool methodKnownWithoutBody(const CodeBlock& block, const NamespaceEntry& entry)
{
    const MethodMemo& memo = methodMemoOf(entry);
    return memo.entry == &entry && memo.generation == Namespace::getCallGeneration() && memo.code == &block &&
           !memo.function;
}

/// Whether the method a call site found last, while no function has
/// changed since, is known not to run decoded: a native, or a script
/// function the site's last call found methodKnownWithoutBody (noted until
/// the site looks its method up again). A method call there goes the normal
/// way before its arguments are read and its object and method looked up for a
/// decoded run that cannot happen; a call whose object is of another class
/// than the last one's goes so as well, and runs its method decoded from
/// there when it has a body.
[[gnu::always_inline]] inline bool siteMethodKnownWithoutBody(const CodeBlock::CallSite& site)
{
    const NamespaceEntry* const entry = site.entry;
    return entry && site.sequence == Namespace::getCacheSequence() &&
           (entry->mType != NamespaceEntry::ScriptFunctionKind || !entry->mFunctionOffset || !entry->mCode ||
            site.noDecodedRun);
}

/// True when object is one a memo for objects of objectClass (any object
/// when null) answers for: of that class, its fields read and written as
/// plain ones.
[[gnu::always_inline]] inline bool objectFitsMemo(const void* objectClass, const SimObject* object)
{
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    return !objectClass ||
           (object && (object->getFlags() & plain) == plain && object->getAddedClassRep() == objectClass);
}

/// True when a memo of entry of the current generation still says what
/// made it (the entry's code its own, nothing watching calls); for the
/// assertion below.
bool methodMemoConsistent(const MethodMemo& memo, const NamespaceEntry& entry);

/// True when the entry's memo answers the lookup for a method call of
/// entry with argc cells (the name's included) on object, from block.
[[gnu::always_inline]] inline bool methodMemoHolds(const MethodMemo& memo, CodeBlock& block,
                                                   NamespaceEntry& entry, std::uint32_t argc,
                                                   SimObject* object, std::uint32_t depthLeft)
{
    // The generation stands for the entry's code and offset, the block's
    // words and what watches calls (the memo is made while they are as a
    // call from block needs them).
    assert(memo.entry != &entry || memo.generation != Namespace::getCallGeneration() ||
           methodMemoConsistent(memo, entry));
    return memo.entry == &entry && memo.generation == Namespace::getCallGeneration() && memo.code == &block &&
           depthLeft >= memo.depth && objectFitsMemo(memo.objectClass, object) &&
           argc <= ScriptValueStack::MaxArgs && namesHeldBy(block);
}

/// The text of field operand of the object, read as the field load reads it
/// (the object is of a class that holds the field as a plain dynamic one),
/// noted in the function's memo of the field.
const char* readFieldSlow(const DecodedFunction& function, std::uint32_t operand, SimObject* object);

/// True when a field's memo answers for the object's dictionary as it is.
[[gnu::always_inline]] inline bool fieldMemoHolds(const DecodedFunction::FieldMemo& memo,
                                                  const SimObject* object)
{
    const SimFieldDictionary* dictionary = object->getFieldDictionary();
    return dictionary && dictionary == memo.dictionary && dictionary->getVersion() == memo.version;
}

/// The text of field operand of the object, through the field's memo
/// (function.fieldMemos[operand]) while the object's dictionary is the one
/// it was found in.
[[gnu::always_inline]] inline const char* readRememberedField(const DecodedFunction& function,
                                                              std::uint32_t operand,
                                                              const DecodedFunction::FieldMemo& memo,
                                                              SimObject* object)
{
    if (fieldMemoHolds(memo, object))
    {
        const char* text = memo.entry ? memo.entry->value() : nullptr;
        return text ? text : "";
    }
    return readFieldSlow(function, operand, object);
}

/// `return %this.field;` answered as the function's run answers it, memo
/// being the field's (the lookup found the object's class holds the field
/// as a plain one): one field selection.
[[gnu::always_inline]] inline void returnFieldAtOnce(const DecodedFunction& function, std::uint32_t operand,
                                                     const DecodedFunction::FieldMemo& memo,
                                                     SimObject* object, MethodResult& result)
{
    result = {MethodResult::Kind::FieldText, readRememberedField(function, operand, memo, object), 0.0f, 0};
    result.fieldSelects = 1;
}

/// The decoded body of a method whose memo holds or that the lookup found,
/// on count arguments: a body that returns at its first step is answered as
/// its run would answer it, any other runs.
bool runRememberedMethod(const DecodedFunction& function, std::uint32_t count, const Argument* arguments,
                         SimObject* object, std::uint32_t depthLeft, std::int32_t sequence,
                         MethodResult& result);

/// runMethodWith when the entry's memo does not answer: the lookup, and the
/// body's run when it qualifies.
bool runMethodWithSlow(CodeBlock& block, NamespaceEntry& entry, std::uint32_t count,
                       const Argument* arguments, SimObject* object, std::uint32_t depthLeft,
                       std::int32_t sequence, MethodResult& result);

/// As runMethod for a call that passes its count arguments (the object's
/// first) without cells or frames: the interpreter hands a call of locals
/// over directly. False, with nothing changed, when the call must run the
/// normal way (and then also when the run of a budget that can run out
/// ended early: such callers go the normal way).
[[gnu::always_inline]] inline bool runMethodWith(CodeBlock& block, NamespaceEntry& entry, std::uint32_t count,
                                                 const Argument* arguments, SimObject* object,
                                                 std::uint32_t depthLeft, std::int32_t sequence,
                                                 MethodResult& result)
{
    // One look at the entry's memo, the object's class included (read
    // without a virtual call), and the body's run from here.
    const MethodMemo& memo = methodMemoOf(entry);
    if (!methodMemoHolds(memo, block, entry, count + 1, object, depthLeft)) [[unlikely]]
        return runMethodWithSlow(block, entry, count, arguments, object, depthLeft, sequence, result);
    // A method found to have no decoded body.
    if (!memo.function)
        return false;
    // A field returned at once, found through the memo.
    if (memo.field && object && !ScriptRunBudget::gBounded)
    {
        returnFieldAtOnce(*memo.function, memo.fieldOperand, *memo.field, object, result);
        return true;
    }
    return runRememberedMethod(*memo.function, count, arguments, object, depthLeft, sequence, result);
}

/// runMethodWith, then the copy of the entry's memo into site when it holds
/// for calls from block as the memo found it.
bool runMethodCopyingMemo(SiteMethodMemo& site, CodeBlock& block, NamespaceEntry& entry, std::uint32_t count,
                          const Argument* arguments, SimObject* object, std::uint32_t depthLeft,
                          std::int32_t sequence, MethodResult& result);

/// runMethodWith of the call site's entry through the site's copy of its
/// memo: the same answer without finding the memo or comparing what the
/// site's entry already stands for (the entry, its block). namesHeld tells
/// that namesHeldBy(block) is known to hold: a decoded run leaves the
/// running file's names as they were, so the calls of a chain after its
/// first, from the same block, need not compare them again.
[[gnu::always_inline]] inline bool runMethodAtSite(SiteMethodMemo& site, CodeBlock& block,
                                                   NamespaceEntry& entry, std::uint32_t count,
                                                   const Argument* arguments, SimObject* object,
                                                   std::uint32_t depthLeft, std::int32_t sequence,
                                                   MethodResult& result, bool namesHeld = false)
{
    if (site.generation != Namespace::getCallGeneration() || depthLeft < site.depth ||
        !objectFitsMemo(site.objectClass, object) || count + 1 > ScriptValueStack::MaxArgs ||
        (!namesHeld && !namesHeldBy(block))) [[unlikely]]
        return runMethodCopyingMemo(site, block, entry, count, arguments, object, depthLeft, sequence,
                                    result);
    if (site.field && object && !ScriptRunBudget::gBounded)
    {
        returnFieldAtOnce(*site.function, site.fieldOperand, *site.field, object, result);
        return true;
    }
    return runRememberedMethod(*site.function, count, arguments, object, depthLeft, sequence, result);
}
} // namespace DecodedFunctions
