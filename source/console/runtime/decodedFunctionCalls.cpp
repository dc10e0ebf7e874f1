// How calls reach decoded function bodies: the cache of bodies per code
// block, the callees of the call sites in a run, whether a method's run
// reaches only decoded functions that find what they need, and the entries
// the interpreter calls for plain calls (by script or by name).
#include "console/runtime/decodedFunctionCalls.h"

#include <bit>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/sim/simObject.h"

using namespace DecodedSteps;

namespace DecodedSteps
{
[[gnu::noinline]] bool namesUnchangedByCallOfOther(const CodeBlock* running, const CodeBlock& callee)
{
    const CodeBlock* last = running && !running->name.isNull() ? running
                            : !callee.name.isNull()            ? &callee
                                                               : nullptr;
    return !last || (Con::gRunningScriptFile == last->name && Con::gRunningScriptRoot == last->modPath);
}

[[gnu::noinline]] Local readingsOfText(const char* text)
{
    ScriptValue cell;
    cell.setText(text);
    return {Held::Text, cell.getInt(), cell.getFloat()};
}

bool gCallsWatched = false;

void noteSpace(const DecodedFunction& function, Namespace* space)
{
    if (function.space == space)
        return;
    // A function is first noted before any memo finds it; a later change
    // also drops the copies of memos call sites keep (see SiteMethodMemo).
    if (function.space)
        Namespace::moveCallGeneration();
    function.space = space;
    for (FunctionCallSite& site : function.sites)
        if (site.parent)
        {
            site.resolved = false;
            site.plainSequence = FunctionCallSite::kNotPlain;
        }
    forgetMethodMemosOf(function);
}
} // namespace DecodedSteps

namespace
{
/// The callee of a call site, resolved again whenever functions changed
/// (sequence is the function sequence now) or, for a Parent:: call, the
/// caller's namespace (space) changed (see noteSpace); null when it is no
/// function that runs decoded in the caller's place. A plain call's callee
/// knows no object, so a method there is none.
[[gnu::noinline]] const DecodedFunction* resolveCallee(FunctionCallSite& site, Namespace* space,
                                                       std::int32_t sequence)
{
    site.resolved = true;
    site.sequence = sequence;
    site.callee = nullptr;
    // As the call instruction looks: a lookup in the namespace it names
    // (which the global one is for no name), or in the caller's parent.
    Namespace* lookIn = site.parent   ? (space ? space->mParent : nullptr)
                        : site.lookup ? Namespace::find(site.space)
                                      : Namespace::global();
    NamespaceEntry* entry = lookIn ? lookIn->findEntry(site.name) : nullptr;
    if (entry && entry->mType == NamespaceEntry::ScriptFunctionKind && entry->mFunctionOffset && entry->mCode)
    {
        site.callee = entry->mCode->decodedFunctions().find(*entry->mCode, entry->mFunctionOffset);
        site.version = entry->mCode->stretchCache().version();
        if (site.callee)
            noteSpace(*site.callee, entry->mNamespace);
        if (site.callee && site.callee->usesObject && !site.passesObject)
            site.callee = nullptr;
    }
    return site.callee;
}

/// True when a call from a run may hand the callee the caller's argument
/// cells from first on as its locals: the parameters are the first locals
/// and the locals fit in what is left of the caller's arguments, which the
/// caller reads no more once the call starts (later arguments are passed
/// above earlier ones).
[[gnu::always_inline]] inline bool runsInPlace(const DecodedFunction& callee, std::uint32_t first)
{
    return callee.parametersInOrder && first + callee.localCount <= kMaxArguments;
}
} // namespace

namespace DecodedSteps
{
const DecodedFunction* resolveSite(const DecodedFunction& caller, FunctionCallSite& site, std::int32_t sequence)
{
    const DecodedFunction* const callee = resolveCallee(site, caller.space, sequence);
    site.plainSequence = callee && callee->block == caller.block && !callee->usesObject
                             ? static_cast<std::int64_t>(sequence)
                             : FunctionCallSite::kNotPlain;
    if (callee)
    {
        site.bound = static_cast<std::uint8_t>(site.count < callee->parameterCount ? site.count
                                                                                   : callee->parameterCount);
        site.placed = !runsInPlace(*callee, site.first)   ? Placed::Own
                      : site.bound < callee->localCount ? Placed::InPlaceCleared
                                                        : Placed::InPlace;
        site.localCount = static_cast<std::uint8_t>(callee->localCount);
        site.start = callee->steps.data();
    }
    return callee;
}
} // namespace DecodedSteps

namespace
{
/// True when the object's class reads and writes every field the function
/// names as a plain dynamic field: no field function of its own and no
/// static field of the name, so that no read or write runs other code.
bool holdsPlainFields(const DecodedFunction& function, SimObject& object)
{
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    if ((object.getFlags() & plain) != plain)
        return false;
    const AbstractClassRep* rep = object.getClassRep();
    if (!rep)
        return false;
    if (function.plainFieldsClass == rep)
        return true;
    for (const InternedString field : function.fields)
        if (rep->lookupField(field))
            return false;
    function.plainFieldsClass = rep;
    return true;
}

/// What runsWhole found of the functions a run may reach.
struct Reach
{
    /// Calls nested, the run's own included.
    std::uint32_t depth = 0;
    bool usesObject = false;
    /// Every function is of the block the walk started in.
    bool oneBlock = true;
};

/// True when a run of the function on object (null: none) cannot give up
/// once started: it and every function it may call, nested at most
/// depthLeft deep, resolve to decoded functions that find what they need.
/// budget bounds the walk (recursive calls use it up); reach gathers what
/// the walk met.
bool runsWhole(const DecodedFunction& function, SimObject* object, std::int32_t sequence,
               std::uint32_t depthLeft, std::uint32_t& budget, const CodeBlock* start, Reach& reach)
{
    if (depthLeft == 0 || budget == 0)
        return false;
    --budget;
    if (function.usesObject && (!object || !holdsPlainFields(function, *object)))
        return false;
    // Such a run cannot hand a loop over to the words (see handsLoopOver).
    if (keepsLoopInWords(function))
        return false;
    reach.usesObject = reach.usesObject || function.usesObject;
    reach.oneBlock = reach.oneBlock && function.block == start;
    std::uint32_t deepest = 0;
    for (FunctionCallSite& site : function.sites)
    {
        const DecodedFunction* callee = calleeOf(function, site, sequence);
        Reach below;
        if (!callee ||
            (callee->block != function.block && !namesUnchangedByCall(function.block, *callee->block)) ||
            !runsWhole(*callee, site.passesObject ? object : nullptr, sequence, depthLeft - 1, budget, start,
                       below))
            return false;
        deepest = below.depth > deepest ? below.depth : deepest;
        reach.usesObject = reach.usesObject || below.usesObject;
        reach.oneBlock = reach.oneBlock && below.oneBlock;
    }
    reach.depth = deepest + 1;
    return true;
}
} // namespace

namespace DecodedSteps
{
[[gnu::noinline]] bool methodRunsWholeSlow(const DecodedFunction& function, SimObject* object,
                                           std::int32_t sequence, std::uint32_t depthLeft)
{
    Namespace* const space = function.space;
    // Every call site at most once for the common shapes, with room for a
    // few levels of Parent:: calls.
    std::uint32_t budget = 16;
    Reach reach;
    if (!runsWhole(function, object, sequence, depthLeft, budget, function.block, reach))
        return false;
    if (reach.oneBlock)
        function.whole = {true, sequence, space, reach.usesObject ? object->getClassRep() : nullptr,
                          reach.depth};
    return true;
}
} // namespace DecodedSteps

namespace
{
/// Calls nested deeper than where the last run gave up run word by word,
/// so that the word-by-word run of a call that gave up does not try again
/// at every level below it.
std::uint32_t gGaveUpWithDepthLeft = 0;

/// False when a run of the function could give up after much work: a call
/// site of it, or of a function its calls reach, resolves to no decoded
/// function of numbers that may be called from it (as a run of numbers
/// needs at each call, see the Call step), and a loop or a call back may
/// come before it. Such a run gives up at that call, and the call runs
/// again word by word from the start: after a loop, the run was all
/// wasted. Bodies without loops that reach each function once give up at
/// little cost, so their runs are tried as before (a call they cannot make
/// may sit in a branch rarely taken). A callee whose loop a run once handed over to the words
/// counts as such a call too. Calls the walk cannot see the end of (more
/// functions than it looks at) are left to the run, which gives up as
/// before if it must.
bool reachesOnlyDecoded(const DecodedFunction& function, std::int32_t sequence)
{
    constexpr std::uint32_t kMostFunctions = 32;
    const DecodedFunction* seen[kMostFunctions];
    std::uint32_t seenCount = 0;
    seen[seenCount++] = &function;
    bool repeats = false;
    bool givesUp = false;
    for (std::uint32_t at = 0; at < seenCount; ++at)
    {
        const DecodedFunction& caller = *seen[at];
        repeats = repeats || caller.loops;
        // (A run of the body itself gives up in its first loop, at little cost.)
        if (at != 0 && caller.handedLoopOver && keepsLoopInWords(caller))
            return false;
        for (FunctionCallSite& site : caller.sites)
        {
            const DecodedFunction* const callee = calleeOf(caller, site, sequence);
            if (!callee || callee->usesObject ||
                (callee->block != caller.block && !namesUnchangedByCall(caller.block, *callee->block)))
            {
                givesUp = true;
                continue;
            }
            bool known = false;
            for (std::uint32_t i = 0; i < seenCount && !known; ++i)
                known = seen[i] == callee;
            repeats = repeats || known;
            if (known)
                continue;
            if (seenCount == kMostFunctions)
                return true;
            seen[seenCount++] = callee;
        }
        if (givesUp && repeats)
            return false;
    }
    return !(givesUp && repeats);
}

/// The argument texts (argv[0] the name, null an empty text) as locals,
/// with the readings cells holding them would give.
[[gnu::always_inline]] inline bool readArgumentTexts(std::uint32_t argc, const char* const* argv,
                                                     Local* arguments)
{
    for (std::uint32_t i = 1; i < argc; ++i)
    {
        const char* text = argv[i] ? argv[i] : "";
        std::uint32_t small = 0;
        arguments[i - 1] = ScriptNumbers::readSmallNumber(text, small)
                               ? Local{Held::Text, small, static_cast<float>(small)}
                               : readingsOfText(text);
    }
    return true;
}

/// The decoded function entry calls with argc - 1 arguments, when it may
/// run now; read(arguments) fills their locals, false for an argument a
/// decoded body cannot take; find() gives the body (null: none).
template <class FindFunction, class ReadArguments>
[[gnu::always_inline]] inline Outcome runEntryReading(NamespaceEntry& entry, std::uint32_t argc,
                                                      FindFunction find, ReadArguments read, Local& returned)
{
    // As every change of what watches calls notes it.
    if (!callsUnwatchedAsNoted(argc))
        return Outcome::Unresolved;
    const std::uint32_t depthLeft = DecodedFunctions::callDepthLeft();
    if (depthLeft < gGaveUpWithDepthLeft)
        return Outcome::Unresolved;
    gGaveUpWithDepthLeft = 0;
    const DecodedFunction* function = find();
    const std::int32_t sequence = Namespace::getCacheSequence();
    // A method's body needs the object a method call names.
    if (!function || function->usesObject ||
        (function->unresolved && function->unresolvedSequence == sequence))
        return Outcome::Unresolved;
    Local arguments[ScriptValueStack::MaxArgs];
    if (!read(arguments))
        return Outcome::Unresolved;
    const std::uint32_t count = argc > 0 ? argc - 1 : 0;
    noteSpace(*function, entry.mNamespace);
    if (!function->reachesDecoded || function->reachesDecodedSequence != sequence) [[unlikely]]
    {
        if (!reachesOnlyDecoded(*function, sequence))
        {
            // Not tried while functions stay the same: the calls below the
            // word-by-word run go on decoded each on its own.
            function->unresolved = true;
            function->unresolvedSequence = sequence;
            return Outcome::Unresolved;
        }
        function->reachesDecoded = true;
        function->reachesDecodedSequence = sequence;
    }
    // A run that gives up spent nothing: the word-by-word run spends again.
    const std::uint64_t turnsLeft = ScriptRunBudget::gTurnsLeft;
    // A call from a run spends a turn, as the interpreter's call does.
    if (depthLeft > 0 && DecodedFunctions::calledFromARun() && ScriptRunBudget::spend())
        return Outcome::OutOfTurns;
    const Outcome outcome =
        runFunction(*function, arguments, count, depthLeft, sequence, returned);
    if (outcome == Outcome::OutOfTurns)
        return outcome;
    if (outcome != Outcome::Done)
    {
        ScriptRunBudget::gTurnsLeft = turnsLeft;
        // The calls a loop handed over makes below it run decoded as before.
        if (outcome != Outcome::HandedOver)
            gGaveUpWithDepthLeft = depthLeft;
    }
    if (outcome == Outcome::Unresolved || outcome == Outcome::HandedOver)
    {
        function->unresolved = true;
        function->unresolvedSequence = sequence;
    }
    return outcome;
}

/// runEntryReading of argv's cells, for the decoded body of entry found already.
Outcome runEntry(const DecodedFunction* function, NamespaceEntry& entry, std::uint32_t argc,
                 ScriptValueRef* argv, Local& returned)
{
    return runEntryReading(
        entry, argc, [function] { return function; },
        [argc, argv](Local* arguments) { return readArguments(argc, argv, arguments); }, returned);
}
} // namespace

// ---------------------------------------------------------------------------
// The cache

DecodedFunctionCache::DecodedFunctionCache() = default;
DecodedFunctionCache::~DecodedFunctionCache() = default;

const DecodedFunction* DecodedFunctionCache::find(CodeBlock& block, std::uint32_t functionOffset)
{
    if (block.stretchCache().version() == mVersion && !mTable.empty())
    {
        const Slot& slot = mTable[placeOf(functionOffset + 1)];
        if (slot.key == functionOffset + 1)
            return slot.function;
    }
    return findSlow(block, functionOffset);
}

std::uint32_t DecodedFunctionCache::placeOf(std::uint32_t key) const
{
    const std::uint32_t mask = static_cast<std::uint32_t>(mTable.size()) - 1;
    std::uint32_t place = (key * 2654435761u) >> mShift;
    while (mTable[place].key != key && mTable[place].key != 0)
        place = (place + 1) & mask;
    return place;
}

void DecodedFunctionCache::grow()
{
    std::vector<Slot> old = std::move(mTable);
    mTable.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    mShift = 32 - static_cast<std::uint32_t>(std::countr_zero(mTable.size()));
    for (const Slot& slot : old)
        if (slot.key != 0)
            mTable[placeOf(slot.key)] = slot;
}

const DecodedFunction* DecodedFunctionCache::findSlow(CodeBlock& block, std::uint32_t functionOffset)
{
    const std::uint32_t version = block.stretchCache().version();
    if (version != mVersion)
    {
        mTable.clear();
        mFunctions.clear();
        mVersion = version;
    }
    const std::uint32_t key = functionOffset + 1;
    if (!mTable.empty())
        if (const Slot& slot = mTable[placeOf(key)]; slot.key == key)
            return slot.function;
    std::unique_ptr<DecodedFunction> made = DecodedSteps::translate(block, functionOffset);
    const DecodedFunction* const function = made.get();
    mFunctions.push_back(std::move(made));
    if ((mFunctions.size() + 1) * 2 > mTable.size())
        grow();
    mTable[placeOf(key)] = {key, function};
    return function;
}

// ---------------------------------------------------------------------------
// Entries

namespace DecodedFunctions
{
namespace
{
/// True while a decoded run gave up at a level above this call's: every
/// call below it runs word by word (see runEntryReading), so a call asks
/// that before it reads its arguments.
[[gnu::always_inline]] inline bool gaveUpAbove()
{
    return gGaveUpWithDepthLeft != 0 && callDepthLeft() < gGaveUpWithDepthLeft;
}

/// True when no call of function (null: no decoded body) can run decoded
/// until a definition changes: there is no body, or it reads an object or
/// gave up since (what CodeBlock::CallSite::noDecodedRun keeps).
bool neverRunsDecoded(const DecodedFunction* function)
{
    if (!function)
        return DecodedFunctionCache::isEnabled();
    return function->usesObject ||
           (function->unresolved && function->unresolvedSequence == Namespace::getCacheSequence());
}
} // namespace

void noteCallWatchers()
{
    gCallsWatched = !callsUnwatched(0);
    Namespace::moveCallGeneration();
    // Heard at the engine's start and shutdown too: a new engine's calls
    // owe nothing to where the last one's runs gave up.
    gGaveUpWithDepthLeft = 0;
}

bool runCall(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv, bool asFloat,
             bool* noBody)
{
    if (!entry.mCode || gaveUpAbove() || !namesUnchangedByCall(&block, *entry.mCode))
        return false;
    Local returned = kNoVariable;
    const auto* const function = entry.mCode->decodedFunctions().find(*entry.mCode, entry.mFunctionOffset);
    if (runEntry(function, entry, argc, argv, returned) != Outcome::Done)
    {
        if (noBody)
            *noBody = neverRunsDecoded(function);
        return false;
    }
    CompiledEval::popFrames();
    if (asFloat)
        CompiledEval::pushFloat(static_cast<double>(returned.floatReading));
    else
        CompiledEval::pushInt(static_cast<std::int64_t>(intOf(returned)));
    return true;
}

bool runCallByName(NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv, ScriptValueRef& result,
                   bool* noBody)
{
    CodeBlock* block = entry.mCode;
    if (!block || !namesUnchangedByCall(CodeBlock::getCurrentBlock(), *block))
        return false;
    const DecodedFunction* function = block->decodedFunctions().find(*block, entry.mFunctionOffset);
    Local returned = kNoVariable;
    if (!function || function->returnedText || gaveUpAbove() ||
        runEntry(function, entry, argc, argv, returned) != Outcome::Done)
    {
        // A body that returned a text returns texts from then on.
        if (noBody)
            *noBody = (function && function->returnedText) || neverRunsDecoded(function);
        return false;
    }
    // The cell the return would push: a number returned, or a local whose
    // number reads back as its text.
    ScriptValue* cell = nullptr;
    if (returned.held == Held::Float)
        cell = gScriptValueStack.pushFloat(returned.floatReading);
    else if (returned.held == Held::Int)
        cell = gScriptValueStack.pushInt(returned.intReading);
    else
        function->returnedText = true;
    if (!cell)
        return false;
    result = ScriptValueRef(cell);
    return true;
}

bool runCallByNameTexts(NamespaceEntry& entry, std::uint32_t argc, const char* const* argv,
                        ScriptValue& result)
{
    CodeBlock* block = entry.mCode;
    if (!block || !namesUnchangedByCall(CodeBlock::getCurrentBlock(), *block))
        return false;
    Local returned = kNoVariable;
    const auto find = [&] { return block->decodedFunctions().find(*block, entry.mFunctionOffset); };
    const auto read = [&](Local* arguments) { return readArgumentTexts(argc, argv, arguments); };
    if (runEntryReading(entry, argc, find, read, returned) != Outcome::Done)
        return false;
    if (returned.held == Held::Float)
        result.setFloatKeepingNumberBuffer(returned.floatReading);
    else if (returned.held == Held::Int)
        result.setIntKeepingNumberBuffer(returned.intReading);
    else
        return false;
    return true;
}
} // namespace DecodedFunctions
