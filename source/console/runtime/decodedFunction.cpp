// Decoded function bodies: the run of the steps decodedFunctionTranslate.cpp
// makes of a numeric function's code words, and the entries of method
// calls, which run it inlined (the cache and the plain calls' entries are
// decodedFunctionCalls.cpp's).
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedFunctionCalls.h"
#include "console/runtime/decodedFunctionSteps.h"
#include "console/runtime/decodedMethodCall.h"
#include "console/runtime/scriptDebugHook.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/engine/consoleObject.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptArithmetic.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/runtime/scriptValueStack.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simObject.h"

using namespace DecodedSteps;

namespace
{
// ---------------------------------------------------------------------------
// The run

/// The readings of the text a number local prints as, read back. Taken by
/// value: a reference would keep the run's results, which reach it through
/// textReading, in memory rather than in registers.
[[gnu::noinline]] Local printedReading(Local local)
{
    ScriptValue cell;
    if (local.held == Held::Int)
        cell.setInt(local.intReading);
    else
        cell.setFloat(local.floatReading);
    return readingsOfText(cell.getText());
}

/// True when the text a float cell prints reads back as the float itself:
/// below a million in size (so neither NaN nor infinite), not -0, and whole.
[[gnu::always_inline]] inline bool printsExactly(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    constexpr std::uint32_t kMillionBits = 0x49742400u; // 1e6f
    static_assert(std::bit_cast<float>(kMillionBits) == 1e6f);
    // Whole when truncated and made a float again it has the same bits (-0
    // comes back as 0).
    return (bits & 0x7FFFFFFFu) < kMillionBits &&
           std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<std::int32_t>(value))) == bits;
}

/// The readings of the local's text, as a caller reading the returned text
/// as a number gets them: those of the number itself where its text reads
/// back exactly (ints below 2^31, whole floats below a million but -0).
[[gnu::always_inline]] inline Local textReading(const Local& local)
{
    // A float, the most common, tested first.
    if (local.held == Held::Float)
        return printsExactly(local.floatReading) ? local : printedReading(local);
    switch (local.held)
    {
    case Held::Nothing:
    case Held::Empty:
        return kEmptyText;
    case Held::Text:
        return local;
    case Held::Int:
        if (local.intReading < 0x80000000u)
            return local;
        break;
    case Held::Float:
        break;
    }
    return printedReading(local);
}

using ScriptArithmetic::applyFloatOperation;
using ScriptArithmetic::applyIntOperation;
using ScriptArithmetic::compareFloats;

/// The float a step of `%local op constant` keeps (returned or passed on)
/// for the local's float reading.
[[gnu::always_inline]] inline float localConstantOperation(const FunctionStep& s, float reading)
{
    // An addition, the most common, without picking the operation.
    return ScriptStores::storedFloat(
        s.arith == OpFloatAdd ? reading + s.constant : applyFloatOperation(s.arith, reading, s.constant));
}

/// What a method's run needs besides its arguments: the object its first
/// parameter names and, for the outermost run, where its result goes.
struct RunPlace
{
    SimObject* object = nullptr;
    DecodedFunctions::MethodResult* result = nullptr;
    /// The field selections of the run and the runs it calls.
    std::uint32_t* fieldSelects = nullptr;
};

/// readField with the field's memo (function.fieldMemos[operand]) found.
[[gnu::always_inline]] inline const char* readFieldWith(const DecodedFunction& function,
                                                        std::uint32_t operand,
                                                        const DecodedFunction::FieldMemo& memo,
                                                        const RunPlace& place)
{
    ++*place.fieldSelects;
    return DecodedFunctions::readRememberedField(function, operand, memo, place.object);
}

[[gnu::always_inline]] inline const char* readField(const DecodedFunction& function, std::uint32_t operand,
                                                    const RunPlace& place)
{
    return readFieldWith(function, operand, function.fieldMemos[operand], place);
}

/// The object's own write of text into field operand.
[[gnu::noinline]] void writeFieldSlow(const DecodedFunction& function, std::uint32_t operand,
                                      SimObject* object, const char* text)
{
    object->writeDataField(function.fields[operand], nullptr, text);
}

/// Stores text into field operand of the object as the field store does:
/// in place when the entry found keeps it, as the object's own write would.
[[gnu::always_inline]] inline void writeField(const DecodedFunction& function, std::uint32_t operand,
                                              const RunPlace& place, const char* text)
{
    ++*place.fieldSelects;
    const DecodedFunction::FieldMemo& memo = function.fieldMemos[operand];
    if (DecodedFunctions::fieldMemoHolds(memo, place.object) &&
        place.object->getFieldDictionary()->replaceValueInPlace(memo.entry, text))
        return;
    writeFieldSlow(function, operand, place.object, text);
}

/// writeField of the one-character text of only: stored into the entry
/// found without a text made first, when it keeps the character. True when
/// it was stored so: the field then reads as only, where the object's own
/// write (a field of its class, a setter) may store something else or run
/// a script.
[[gnu::always_inline]] inline bool writeFieldChar(const DecodedFunction& function, std::uint32_t operand,
                                                  const RunPlace& place, char only)
{
    ++*place.fieldSelects;
    const DecodedFunction::FieldMemo& memo = function.fieldMemos[operand];
    if (DecodedFunctions::fieldMemoHolds(memo, place.object) &&
        SimFieldDictionary::replaceWithCharInPlace(memo.entry, only))
        return true;
    const char text[2] = {only, 0};
    writeFieldSlow(function, operand, place.object, text);
    return false;
}

/// field plus or minus (as arith says) step, for a field of at most two
/// digits and a whole step, when the result is 0 to 9 (the digit a float
/// store of it prints); -1 for any other.
[[gnu::always_inline]] inline std::int32_t stepSmallField(std::uint32_t field, std::uint32_t arith, double step)
{
    // NaN and the infinities fail the range test.
    if (!(step >= -100.0 && step <= 100.0))
        return -1;
    const std::int32_t whole = static_cast<std::int32_t>(step);
    if (static_cast<double>(whole) != step)
        return -1;
    const std::int32_t result = static_cast<std::int32_t>(field) + (arith == OpFloatAdd ? whole : -whole);
    return static_cast<std::uint32_t>(result) < 10 ? result : -1;
}

/// The digit "%d" prints value as when value is 0 to 9 (a flag, a state, a
/// small counter: most numbers fields hold), else 0.
[[gnu::always_inline]] inline char digitOf(std::int32_t value)
{
    return static_cast<std::uint32_t>(value) < 10 ? static_cast<char>('0' + value) : 0;
}

/// The local an argument is: as passed on by a run, or as handed over by
/// the interpreter (the cell readArguments would make a local of).
[[gnu::always_inline]] inline Local localOf(const Local& local)
{
    return local;
}

[[gnu::always_inline]] inline Local localOf(const DecodedFunctions::Argument& argument)
{
    using Kind = DecodedFunctions::Argument::Kind;
    static_assert(static_cast<std::uint8_t>(Held::Float) - static_cast<std::uint8_t>(Held::Int) ==
                      static_cast<std::uint8_t>(Kind::Float) - static_cast<std::uint8_t>(Kind::Int) &&
                  static_cast<std::uint8_t>(Held::Text) - static_cast<std::uint8_t>(Held::Int) ==
                      static_cast<std::uint8_t>(Kind::Text) - static_cast<std::uint8_t>(Kind::Int));
    const Held held =
        static_cast<Held>(static_cast<std::uint8_t>(argument.kind) - static_cast<std::uint8_t>(Kind::Int) +
                          static_cast<std::uint8_t>(Held::Int));
    // An int cell's float reading follows from the int (see intCell).
    return {held, argument.asInt,
            argument.kind == Kind::Int ? ScriptStores::floatReadingOfInt(argument.asInt) : argument.asFloat};
}

/// Fills a run's locals: each parameter with its argument (of the count
/// given), every other local with no variable.
template <class Source>
[[gnu::always_inline]] inline void bindArguments(const DecodedFunction& function, const Source* arguments,
                                                 std::uint32_t count, Local* locals)
{
    const std::uint32_t parameterCount = function.parameterCount;
    const std::uint32_t bound = count < parameterCount ? count : parameterCount;
    if (function.parametersInOrder)
    {
        std::uint32_t i = 0;
        for (; i < bound; ++i)
            locals[i] = localOf(arguments[i]);
        for (; i < function.localCount; ++i)
            locals[i] = kNoVariable;
        return;
    }
    for (std::uint32_t i = 0; i < function.localCount; ++i)
        locals[i] = kNoVariable;
    for (std::uint32_t i = 0; i < bound; ++i)
        if (const std::uint8_t slot = function.parameterSlots[i]; slot != kNoSlot)
            locals[slot] = localOf(arguments[i]);
}

/// The place of a run that is no method's: nothing, passed as nothing.
struct NoPlace
{
};

template <bool onObject>
using PlaceOf = std::conditional_t<onObject, const RunPlace&, NoPlace>;

/// Runs the function's steps on the arguments. sequence is the function
/// sequence, which stays as it is while a decoded run lasts. A run of a
/// method (onObject) knows the object of its first parameter; any other
/// run, of the many a function of numbers makes, is kept free of the object
/// and result work (a function that uses the object never runs so: its
/// callers refuse it).
// A jump back is a loop's turn, spent where the interpreter spends it. A
// run that may give up hands a loop that keeps turning over to the words
// (see handsLoopOver).
#define QUENOR_DECODED_JUMP()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        const FunctionStep* const target = fn->steps.data() + s->target;                                     \
        if (target <= s)                                                                                     \
        {                                                                                                    \
            if (ScriptRunBudget::spend())                                                                    \
                return Outcome::OutOfTurns;                                                                  \
            if constexpr (!onObject)                                                                         \
                if (++frame->turns == kTurnsBeforeWords && handsLoopOver(*fn))                               \
                    return Outcome::HandedOver;                                                              \
        }                                                                                                    \
        next = target;                                                                                       \
    } while (0)

// A run returns value: a method's run to its caller, a run of numbers to
// the frame below (see returnValue) or, from its first frame, to its caller.
#define QUENOR_DECODED_RETURN(value)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if constexpr (onObject)                                                                              \
        {                                                                                                    \
            returned = (value);                                                                              \
            return Outcome::Done;                                                                            \
        }                                                                                                    \
        else                                                                                                 \
        {                                                                                                    \
            returning = (value);                                                                             \
            goto returnValue;                                                                                \
        }                                                                                                    \
    } while (0)

// A run returns the float value (already stored as a float cell stores it):
// a run of numbers takes it to the caller's frame as a float.
#define QUENOR_DECODED_RETURN_FLOAT(value)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if constexpr (onObject)                                                                              \
        {                                                                                                    \
            const float valueOnObject = (value);                                                             \
            if (result)                                                                                      \
                *result = {Kind::Float, nullptr, valueOnObject, 0};                                          \
            returned = floatCell(valueOnObject);                                                             \
            return Outcome::Done;                                                                            \
        }                                                                                                    \
        else                                                                                                 \
        {                                                                                                    \
            returningFloat = (value);                                                                        \
            goto returnFloatValue;                                                                           \
        }                                                                                                    \
    } while (0)

// A run of numbers back in its caller's frame, at the call that waits on
// the value returned.
#define QUENOR_DECODED_BACK_TO_CALLER()                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        --frame;                                                                                             \
        fn = frame->function;                                                                                \
        locals = frame->locals;                                                                              \
        s = frame->resume;                                                                                   \
        next = s + 1;                                                                                        \
    } while (0)

// A comparison's jump not taken that falls to a ReturnLocal runs it at once.
#define QUENOR_DECODED_FALL_TO_RETURN()                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        if (s->fallsToReturnLocal)                                                                           \
        {                                                                                                    \
            s = next++;                                                                                      \
            goto returnLocal;                                                                                \
        }                                                                                                    \
    } while (0)

// A number a method's step leaves as its operand goes on to a field store
// of that operand right after it (`%this.n = %this.n + 1;`,
// `%this.on = !%this.on;`) without being read back from the operands,
// which would wait for it to be written there first.
// store is StoreFieldFloat or StoreFieldInt, held the variable its value
// goes in and label where its run takes it.
#define QUENOR_DECODED_TAKE_FIELD(store, held, label, value)                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if constexpr (onObject)                                                                              \
            if (next->step == Step::store && next->index == s->index)                                        \
            {                                                                                                \
                s = next++;                                                                                  \
                held = (value);                                                                              \
                goto label;                                                                                  \
            }                                                                                                \
    } while (0)
#define QUENOR_DECODED_TAKE_FIELD_FLOAT(value)                                                               \
    QUENOR_DECODED_TAKE_FIELD(StoreFieldFloat, fieldFloat, storeFieldFloat, value)
#define QUENOR_DECODED_TAKE_FIELD_INT(value)                                                                 \
    QUENOR_DECODED_TAKE_FIELD(StoreFieldInt, fieldInt, storeFieldInt, value)

// A method that returns its object after a field store (`%this.on = 1;
// return %this;`) returns at once.
#define QUENOR_DECODED_STORED_FIELD()                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        if (next->step == Step::ReturnLocal)                                                                 \
        {                                                                                                    \
            s = next++;                                                                                      \
            goto returnLocal;                                                                                \
        }                                                                                                    \
    } while (0)

// A call's result taken as a float goes to its operand; what most often
// follows (`return f(%n - 1) + f(%n - 2);`) runs from here.
#define QUENOR_DECODED_TAKE_FLOAT(value)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        frame->floats[s->index] = static_cast<double>(value);                                                \
        if (s->floatThen == FloatThen::ArgAddCall)                                                           \
        {                                                                                                    \
            s = next++;                                                                                      \
            goto argLocalConstantAddCall;                                                                    \
        }                                                                                                    \
        if (s->floatThen == FloatThen::ReturnAddition)                                                       \
        {                                                                                                    \
            s = next++;                                                                                      \
            goto returnFloatAddition;                                                                        \
        }                                                                                                    \
        if (s->floatThen == FloatThen::ReturnOperation)                                                      \
        {                                                                                                    \
            s = next++;                                                                                      \
            goto returnFloatOperation;                                                                       \
        }                                                                                                    \
        goto stepDone;                                                                                       \
    } while (0)

/// No field (see runDecodedBody's knownField).
constexpr std::uint32_t kNoKnownField = ~0u;

/// Runs of methods going on: a method's run changes its object, so neither
/// it nor any run it calls may give up (see runMethodOn).
std::uint32_t gWholeRuns = 0;

/// The turns of its own loops after which a run of a function of numbers
/// gives up for the words, which keep a loop's locals in the register loop
/// of decoded stretches, several times faster a turn than these steps but
/// dearer to enter: about six turns pay for the words' call.
constexpr std::uint32_t kTurnsBeforeWords = 8;

/// True when a run whose loop has turned kTurnsBeforeWords times gives up,
/// to run again word by word from the start (it changed nothing outside
/// its locals; its entry takes back the turns it spent and marks the
/// function, so that its next calls go to the words at once). The body is
/// marked too: a run that reaches it from another is not tried again (see
/// reachesOnlyDecoded), since it could give up there after any amount of
/// work.
[[gnu::always_inline]] inline bool handsLoopOver(const DecodedFunction& function)
{
    if (gWholeRuns != 0 || !keepsLoopInWords(function))
        return false;
    function.handedLoopOver = true;
    return true;
}

template <bool onObject>
Outcome runDecoded(const DecodedFunction& function, const Local* arguments, std::uint32_t argumentCount,
                   std::uint32_t depthLeft, std::int32_t sequence, Local& returned, PlaceOf<onObject> place,
                   Local* argumentsInPlace = nullptr);

/// One activation of a run of a function of numbers: its operands, the
/// arguments it passes, its locals (unless it runs in place) and, while it
/// calls, where it goes on.
struct PlainFrame
{
    double floats[kMaxOperands];
    std::int64_t ints[kMaxOperands];
    Local passed[kMaxArguments];
    Local ownLocals[kMaxLocals];
    const DecodedFunction* function;
    Local* locals;
    /// The Call step the frame is waiting on.
    const FunctionStep* resume;
    /// The turns of the run's own loops (see kTurnsBeforeWords).
    std::uint32_t turns;
};

static_assert(offsetof(PlainFrame, passed) == kPassedAt);

/// The frames of runs of functions of numbers: such a run's calls of its
/// kind go on in the same loop, a frame further, without a machine call.
/// Enough for calls nested to the interpreter's depth limit; a run that
/// would need more gives up as one nested too deep.
constexpr std::uint32_t kPlainFrameCount = 1024;
PlainFrame* gPlainFrames = nullptr;
PlainFrame* gPlainFramesTop = nullptr;

/// The frames a run of numbers may use: those from the first unused one
/// on (made on first use, kept for the process), all of them its own while
/// it lasts. A run never starts another (it calls nothing but its callees'
/// steps), so its base is the first frame, after the one that tells a
/// return from it; one that found none left would give up as nested too
/// deep.
class PlainFramesInUse
{
public:
    PlainFramesInUse() : mBase(gPlainFramesTop)
    {
        if (!gPlainFrames) [[unlikely]]
            mBase = makeFrames();
        gPlainFramesTop = end();
    }
    ~PlainFramesInUse() { gPlainFramesTop = mBase; }
    PlainFramesInUse(const PlainFramesInUse&) = delete;
    PlainFramesInUse& operator=(const PlainFramesInUse&) = delete;

    PlainFrame* base() const { return mBase; }
    /// The frame after the last a run may use.
    static PlainFrame* end() { return gPlainFrames + kPlainFrameCount; }

private:
    [[gnu::noinline]] static PlainFrame* makeFrames()
    {
        // The frame before the first waits on no call: a return to it ends
        // the run. Zeroed, as a call's test may read an argument cell not
        // yet written (a callee without a test reads one, and compares it
        // with no float). Zeroed by the allocator, whose fresh pages are
        // zero until touched: a run touches only the frames it nests, and
        // clearing all of them cost the first run of every program some
        // 200 page faults (a tenth of a millisecond).
        static_assert(std::is_trivially_default_constructible_v<PlainFrame> &&
                      std::is_trivially_destructible_v<PlainFrame>);
        auto* const frames = static_cast<PlainFrame*>(std::calloc(kPlainFrameCount + 1, sizeof(PlainFrame)));
        if (!frames)
            throw std::bad_alloc();
        frames[0].function = nullptr;
        gPlainFrames = frames + 1;
        return gPlainFrames;
    }
    PlainFrame* mBase;
};

/// runDecoded's body, on arguments as a run passes them on (Local) or as
/// the interpreter hands them over (DecodedFunctions::Argument); inlined
/// into the entry of the outermost run of a method, whose calls are the
/// most frequent of all. A run of a function of numbers runs the calls of
/// functions of its kind in the same loop, in frames of its own (see
/// PlainFrame); a callee in place (see runsInPlace) keeps its locals in the
/// caller's argument cells, so that a parameter is read where the caller
/// wrote it, without a copy between.
template <bool onObject, class Source>
[[gnu::always_inline]] inline Outcome
runDecodedBody(const DecodedFunction& function, const Source* arguments, std::uint32_t argumentCount,
               std::uint32_t depthLeft, std::int32_t sequence, Local& returned, PlaceOf<onObject> place,
               Local* argumentsInPlace = nullptr)
{
    using Kind = DecodedFunctions::MethodResult::Kind;
    if (depthLeft == 0)
        return Outcome::TooDeep;
    DecodedFunctions::MethodResult* result = nullptr;
    if constexpr (onObject)
    {
        if (function.usesObject && !place.object)
            return Outcome::Unresolved;
        result = place.result;
    }
    // A method's run keeps its activation here; a run of numbers in its frames.
    struct OwnFrame
    {
        double floats[kMaxOperands];
        std::int64_t ints[kMaxOperands];
        Local passed[kMaxArguments];
        Local ownLocals[kMaxLocals];
    };
    static_assert(offsetof(OwnFrame, passed) == kPassedAt);
    using Frame = std::conditional_t<onObject, OwnFrame, PlainFrame>;
    [[maybe_unused]] std::conditional_t<onObject, OwnFrame, char> own;
    [[maybe_unused]] std::conditional_t<onObject, char, PlainFramesInUse> inUse;
    Frame* frame;
    if constexpr (onObject)
        frame = &own;
    else
    {
        // A call nests only with depth left for it: depthLeft frames at most.
        frame = inUse.base();
        if (static_cast<std::uint32_t>(PlainFramesInUse::end() - frame) < depthLeft) [[unlikely]]
            return Outcome::TooDeep;
    }
    [[maybe_unused]] Frame* const base = frame;
    // A run of numbers tells its depth by its frame: the run of this one
    // has no call left to nest (depthLeft 1 there).
    [[maybe_unused]] Frame* deepest = nullptr;
    if constexpr (!onObject)
        deepest = frame + (depthLeft - 1);
    const DecodedFunction* fn = &function;
    Local* locals = frame->ownLocals;
    // A caller's argument cells it reads no more (see runsInPlace) are the
    // run's locals as they are.
    if (argumentsInPlace)
    {
        locals = argumentsInPlace;
        const std::uint32_t bound =
            argumentCount < function.parameterCount ? argumentCount : function.parameterCount;
        for (std::uint32_t i = bound; i < function.localCount; ++i)
            locals[i] = kNoVariable;
    }
    else
        bindArguments(function, arguments, argumentCount, locals);
    if constexpr (!onObject)
        frame->turns = 0;
    const FunctionStep* next = function.steps.data();
    // The sequence as a site holds it for a call it answers alone.
    const std::int64_t plainSequence = sequence;
    // What a call returned (its float reading alone when taken as a float),
    // and what a run of numbers returns.
    Local calleeResult;
    float calleeFloat;
    [[maybe_unused]] Local returning;
    [[maybe_unused]] float returningFloat;
    // A number a step of a method hands to the field store after it (see
    // QUENOR_DECODED_TAKE_FIELD_FLOAT).
    [[maybe_unused]] double fieldFloat;
    [[maybe_unused]] std::int64_t fieldInt;
    // The field the run last stored a digit into, and the digit, while no
    // other store or call came after: a read of it as a float takes the
    // digit (`%this.n = %this.n + 1; if (%this.n >= %this.max)`), as the
    // field's text reads, without waiting for the store to be read back.
    [[maybe_unused]] std::uint32_t knownField = kNoKnownField;
    [[maybe_unused]] std::uint32_t knownDigit = 0;
    for (;;)
    {
        const FunctionStep* s = next++;
        switch (s->step)
        {
        case Step::PushFloat:
            frame->floats[s->index] = s->constant;
            break;
        case Step::PushInt:
            frame->ints[s->index] = s->operand;
            break;
        case Step::Create:
            if (locals[s->slot].held == Held::Nothing)
                locals[s->slot].held = Held::Empty;
            break;
        case Step::LoadFloat:
            frame->floats[s->index] = ScriptStores::loadedFloat(locals[s->slot].floatReading);
            break;
        case Step::LoadInt:
            frame->ints[s->index] = ScriptStores::loadedInt(intOf(locals[s->slot]));
            break;
        case Step::StoreFloat:
            if (s->create || locals[s->slot].held != Held::Nothing)
                locals[s->slot] = floatCell(ScriptStores::storedFloat(frame->floats[s->index]));
            break;
        case Step::StoreInt:
            if (s->create || locals[s->slot].held != Held::Nothing)
                locals[s->slot] = intCell(ScriptStores::storedInt(frame->ints[s->index]));
            break;
        case Step::StoreCopy:
            if (s->create || locals[s->slot].held != Held::Nothing)
            {
                // A copy holds whatever the source holds; no variable copies as the empty text.
                const Local source = s->source == kNoSlot ? kNoVariable : locals[s->source];
                locals[s->slot] = source.held == Held::Nothing ? kEmptyText : source;
            }
            break;
        case Step::LocalConstantOperation:
            frame->floats[s->index] =
                applyFloatOperation(s->arith, locals[s->slot].floatReading, s->constant);
            break;
        case Step::ArgLocalConstantOperation:
            frame->passed[s->other] = floatCell(localConstantOperation(*s, locals[s->slot].floatReading));
            break;
        case Step::ArgLocalConstantOperationCall:
            frame->passed[s->other] = floatCell(localConstantOperation(*s, locals[s->slot].floatReading));
            s = next++;
            goto call;
        case Step::ArgLocalConstantAddCall:
        argLocalConstantAddCall:
            cellOf(frame, s->otherAt) =
                floatCell(cellOf(locals, s->slotAt).floatReading + static_cast<float>(s->constant));
            s = next++;
            goto call;
        case Step::LocalConstantCompare:
            frame->ints[s->other] =
                compareFloats(s->arith, locals[s->slot].floatReading, s->constant) ? 1 : 0;
            break;
        case Step::LocalConstantEqualJump:
            if ((locals[s->slot].floatReading == s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            else
                QUENOR_DECODED_FALL_TO_RETURN();
            break;
        case Step::LocalConstantGreaterJump:
            if ((locals[s->slot].floatReading > s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            else
                QUENOR_DECODED_FALL_TO_RETURN();
            break;
        case Step::LocalConstantGreaterEqualJump:
            if ((locals[s->slot].floatReading >= s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            else
                QUENOR_DECODED_FALL_TO_RETURN();
            break;
        case Step::LocalConstantLessJump:
            if ((locals[s->slot].floatReading < s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            else
                QUENOR_DECODED_FALL_TO_RETURN();
            break;
        case Step::LocalConstantLessEqualJump:
            if ((locals[s->slot].floatReading <= s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            else
                QUENOR_DECODED_FALL_TO_RETURN();
            break;
        case Step::LocalConstantNotEqualJump:
            if ((locals[s->slot].floatReading != s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            else
                QUENOR_DECODED_FALL_TO_RETURN();
            break;
        case Step::FloatOperation:
        {
            const double value =
                applyFloatOperation(s->arith, frame->floats[s->index + 1u], frame->floats[s->index]);
            frame->floats[s->index] = value;
            QUENOR_DECODED_TAKE_FIELD_FLOAT(value);
            break;
        }
        case Step::FloatCompare:
        {
            const bool holds = compareFloats(s->arith, frame->floats[s->index + 1u], frame->floats[s->index]);
            frame->ints[s->other] = holds ? 1 : 0;
            // A method's test of its fields (`if (%this.n >= %this.max)`)
            // jumps or not at once.
            if constexpr (onObject)
                if ((next->step == Step::JumpIfIntZero || next->step == Step::JumpIfIntNonzero) &&
                    next->index == s->other)
                {
                    s = next++;
                    if (holds == (s->step == Step::JumpIfIntNonzero))
                        QUENOR_DECODED_JUMP();
                }
            break;
        }
        case Step::FloatNegate:
            frame->floats[s->index] = -frame->floats[s->index];
            break;
        case Step::FloatNot:
            frame->ints[s->other] = ScriptArithmetic::floatNot(frame->floats[s->index]);
            break;
        case Step::IntOperation:
            frame->ints[s->index] =
                applyIntOperation(s->arith, frame->ints[s->index + 1u], frame->ints[s->index]);
            break;
        case Step::IntNot:
        {
            const std::int64_t value = ScriptArithmetic::intNot(frame->ints[s->index]);
            frame->ints[s->index] = value;
            QUENOR_DECODED_TAKE_FIELD_INT(value);
            break;
        }
        case Step::IntComplement:
            frame->ints[s->index] = ~frame->ints[s->index];
            break;
        case Step::FloatToInt:
            frame->ints[s->other] = ScriptArithmetic::floatToInt(frame->floats[s->index]);
            break;
        case Step::IntToFloat:
            frame->floats[s->index] = ScriptArithmetic::intToFloat(frame->ints[s->other]);
            break;
        case Step::Jump:
            QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfFloatZero:
            if (frame->floats[s->index] == 0.0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfFloatNonzero:
            if (frame->floats[s->index] != 0.0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfIntZero:
            if (frame->ints[s->index] == 0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfIntNonzero:
            if (frame->ints[s->index] != 0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::ArgFloat:
            frame->passed[s->other] = floatCell(ScriptStores::storedFloat(frame->floats[s->index]));
            break;
        case Step::ArgInt:
            frame->passed[s->other] = intCell(ScriptStores::storedInt(frame->ints[s->index]));
            break;
        case Step::ArgText:
            frame->passed[s->other] = {Held::Text, s->operand, static_cast<float>(s->constant)};
            break;
        case Step::ArgLocal:
            frame->passed[s->other] = textReading(locals[s->slot]);
            break;
        case Step::Call:
        call:
        {
            // The callee may store into any field of the object.
            knownField = kNoKnownField;
            FunctionCallSite& site = *s->site;
            if (onObject || site.plainSequence != plainSequence)
            {
                const DecodedFunction* const callee = calleeOf(*fn, site, sequence);
                if (!callee ||
                    (callee->block != fn->block && !namesUnchangedByCall(fn->block, *callee->block)))
                    return Outcome::Unresolved;
                // A Parent:: call of a method, from a run without its object
                // (a callee of the caller's own kind is none).
                if (!onObject && callee->usesObject)
                    return Outcome::Unresolved;
            }
            if constexpr (onObject)
            {
                // The call's turn, spent as the interpreter spends it: after
                // the depth check the callee makes.
                if (depthLeft > 1 && ScriptRunBudget::spend())
                    return Outcome::OutOfTurns;
                const DecodedFunction* const callee = site.callee;
                // A Parent:: call's first argument is the first parameter: the same object.
                const Outcome outcome =
                    site.passesObject ? runDecoded<true>(*callee, frame->passed + s->other, s->count,
                                                         depthLeft - 1, sequence, calleeResult,
                                                         RunPlace{place.object, nullptr, place.fieldSelects},
                                                         site.placed == Placed::Own ? nullptr
                                                                                    : frame->passed + s->other)
                                      : runDecoded<false>(*callee, frame->passed + s->other, s->count,
                                                          depthLeft - 1, sequence, calleeResult, NoPlace{});
                if (outcome != Outcome::Done)
                    return outcome;
                goto called;
            }
            else
            {
                // The callee's own first check (its frame is within the
                // frames the run found room for), then the call's turn.
                if (frame == deepest)
                    return Outcome::TooDeep;
                if (ScriptRunBudget::spend())
                    return Outcome::OutOfTurns;
                frame->function = fn;
                frame->locals = locals;
                frame->resume = s;
                Local* const calleeArguments = &cellOf(frame, s->otherAt);
                ++frame;
                // The caller's cells from the arguments on are the callee's alone.
                if (site.placed == Placed::InPlace)
                    locals = calleeArguments;
                else if (site.placed == Placed::InPlaceCleared)
                {
                    locals = calleeArguments;
                    for (std::uint32_t i = site.bound; i < site.localCount; ++i)
                        locals[i] = kNoVariable;
                }
                else
                {
                    locals = frame->ownLocals;
                    bindArguments(*site.callee, calleeArguments, s->count, locals);
                }
                // The callee is the site's (calleeOf leaves it there).
                fn = site.callee;
                frame->turns = 0;
                next = site.start;
                // A callee that goes on to call at once (`return f(%n - 1) + ...`).
                if (next->step == Step::ArgLocalConstantAddCall)
                {
                    s = next++;
                    goto argLocalConstantAddCall;
                }
                break;
            }
        }
        // The caller's Call step s goes on with the callee's result.
        called:
        {
            if (s->floatThen != FloatThen::NotFloat)
            {
                calleeFloat = calleeResult.floatReading;
            [[maybe_unused]] calledFloat:
                QUENOR_DECODED_TAKE_FLOAT(calleeFloat);
            }
            else if (s->taken == Taken::Int)
                frame->ints[s->index] = static_cast<std::int64_t>(intOf(calleeResult));
            else if (s->taken == Taken::Argument)
                frame->passed[s->index] = textReading(calleeResult);
            else if (s->taken == Taken::Returned)
            {
                // "return f();" returns a number whose text reads back as
                // itself as that number, as the words return it; any other
                // result as its text.
                QUENOR_DECODED_RETURN(textReading(calleeResult));
            }
            else if (s->taken == Taken::Stored && (s->create || locals[s->slot].held != Held::Nothing))
            {
                const Local text = textReading(calleeResult);
                locals[s->slot] =
                    text.held == Held::Empty ? kEmptyText : Local{Held::Text, intOf(text), text.floatReading};
            }
            break;
        }
        case Step::ReturnFloat:
            QUENOR_DECODED_RETURN_FLOAT(ScriptStores::storedFloat(frame->floats[s->index]));
        case Step::ReturnFloatOperation:
        returnFloatOperation:
        {
            // An addition, the most common, without picking the operation.
            const double* const operands = frame->floats + s->index;
            const double top = operands[1];
            const double below = operands[0];
            QUENOR_DECODED_RETURN_FLOAT(ScriptStores::storedFloat(
                s->arith == OpFloatAdd ? top + below : applyFloatOperation(s->arith, top, below)));
        }
        // A ReturnFloatOperation known to add (see FloatThen::ReturnAddition).
        returnFloatAddition:
        {
            const double* const operands = frame->floats + s->index;
            QUENOR_DECODED_RETURN_FLOAT(ScriptStores::storedFloat(operands[1] + operands[0]));
        }
        case Step::ReturnLocalConstantOperation:
            QUENOR_DECODED_RETURN_FLOAT(localConstantOperation(*s, locals[s->slot].floatReading));
        case Step::ReturnInt:
        {
            const Local value = intCell(ScriptStores::storedInt(frame->ints[s->index]));
            if (result)
                *result = {Kind::Int, nullptr, 0.0f, value.intReading};
            QUENOR_DECODED_RETURN(value);
        }
        case Step::ReturnNothing:
        {
            const Local value = kEmptyText;
            if (result)
                *result = {Kind::Empty, nullptr, 0.0f, 0};
            QUENOR_DECODED_RETURN(value);
        }
        case Step::ReturnLocal:
        returnLocal:
            // A method's result is a local only when it is the unchanged
            // first parameter (see returnsLocalText): its caller pushes the
            // argument it passed, and reads nothing of returned.
            if (result)
            {
                *result = {Kind::This, nullptr, 0.0f, 0};
                return Outcome::Done;
            }
            QUENOR_DECODED_RETURN(textReading(locals[s->slot]));
        // The steps of fields: only in a method's run (see usesObject).
        case Step::FieldInt:
            if constexpr (onObject)
            {
                std::int64_t value =
                    static_cast<std::int64_t>(ScriptNumbers::textToInt(readField(*fn, s->operand, place)));
                frame->ints[s->index] = value;
                // `!%this.flag`, the most common use of a field read as an int.
                if (next->step == Step::IntNot && next->index == s->index)
                {
                    s = next++;
                    value = ScriptArithmetic::intNot(value);
                    frame->ints[s->index] = value;
                }
                QUENOR_DECODED_TAKE_FIELD_INT(value);
                break;
            }
            return Outcome::Unresolved;
        case Step::FieldFloat:
            if constexpr (onObject)
            {
                // A field of one or two digits, the most common, is its number
                // as a double at once (as a float it is the same number).
                const char* text = nullptr;
                std::uint32_t small = knownDigit;
                bool isSmall = true;
                if (s->operand == knownField)
                    ++*place.fieldSelects;
                else
                {
                    text = readField(*fn, s->operand, place);
                    isSmall = ScriptNumbers::readSmallNumber(text, small);
                }
                double value =
                    isSmall ? static_cast<double>(small) : static_cast<double>(ScriptNumbers::textToFloat(text));
                frame->floats[s->index] = value;
                // The field as the top operand of an operation with the one
                // below it (`%this.n + 1`: the constant is pushed first).
                if (next->step == Step::FloatOperation && next->index + 1u == s->index)
                {
                    s = next++;
                    const double below = frame->floats[s->index];
                    // A counter kept in a field, stepped by a whole number and
                    // stored back (`%this.n = %this.n + 1;`, `%this.left =
                    // %this.left - 1;`): the sum of two whole numbers this
                    // small is the same in doubles, so the digit stored follows
                    // from the field's digits without going through a double
                    // and back, which made the next call's read of the field
                    // wait for the conversions.
                    if (isSmall && (s->arith == OpFloatAdd || s->arith == OpFloatSubtract) &&
                        next->step == Step::StoreFieldFloat && next->index == s->index)
                        if (const std::int32_t digit = stepSmallField(small, s->arith, below); digit >= 0)
                        {
                            frame->floats[s->index] = static_cast<double>(digit);
                            s = next++;
                            knownField = writeFieldChar(*fn, s->operand, place, static_cast<char>('0' + digit))
                                             ? s->operand
                                             : kNoKnownField;
                            knownDigit = static_cast<std::uint32_t>(digit);
                            QUENOR_DECODED_STORED_FIELD();
                            break;
                        }
                    value = applyFloatOperation(s->arith, value, below);
                    frame->floats[s->index] = value;
                }
                QUENOR_DECODED_TAKE_FIELD_FLOAT(value);
                break;
            }
            return Outcome::Unresolved;
        case Step::StoreFieldInt:
            fieldInt = frame->ints[s->index];
        [[maybe_unused]] storeFieldInt:
            if constexpr (onObject)
            {
                const std::int32_t value = static_cast<std::int32_t>(fieldInt);
                if (const char digit = digitOf(value))
                {
                    knownField = writeFieldChar(*fn, s->operand, place, digit) ? s->operand : kNoKnownField;
                    knownDigit = static_cast<std::uint32_t>(digit - '0');
                    QUENOR_DECODED_STORED_FIELD();
                    break;
                }
                char text[12];
                ScriptNumbers::formatDecimal(value, text);
                knownField = kNoKnownField;
                writeField(*fn, s->operand, place, text);
                break;
            }
            return Outcome::Unresolved;
        case Step::StoreFieldFloat:
            fieldFloat = frame->floats[s->index];
        [[maybe_unused]] storeFieldFloat:
            if constexpr (onObject)
            {
                const double value = fieldFloat;
                // A whole number 0 to 9 ("%g" prints -0 with its sign).
                if (value >= 0.0 && value < 10.0 && !std::signbit(value) &&
                    value == static_cast<double>(static_cast<std::int32_t>(value)))
                {
                    knownField = writeFieldChar(*fn, s->operand, place, digitOf(static_cast<std::int32_t>(value)))
                                     ? s->operand
                                     : kNoKnownField;
                    knownDigit = static_cast<std::uint32_t>(value);
                    QUENOR_DECODED_STORED_FIELD();
                    break;
                }
                char text[ScriptNumbers::kFloatTextSize];
                ScriptNumbers::formatFloat(value, text);
                knownField = kNoKnownField;
                writeField(*fn, s->operand, place, text);
                break;
            }
            return Outcome::Unresolved;
        case Step::StoreFieldText:
            if constexpr (onObject)
            {
                knownField = kNoKnownField;
                writeField(*fn, s->operand, place, fn->block->functionStrings + fn->storedTexts[s->target]);
                break;
            }
            return Outcome::Unresolved;
        case Step::ReturnField:
            if constexpr (onObject)
            {
                const char* text = readField(*fn, s->operand, place);
                if (result)
                {
                    *result = {Kind::FieldText, text, 0.0f, 0};
                    return Outcome::Done;
                }
                QUENOR_DECODED_RETURN(readingsOfText(text));
            }
            return Outcome::Unresolved;
        default:
            // Steps come only from the translator, which makes none other.
            __builtin_unreachable();
        }
    stepDone:
        continue;
        // Where a run of numbers returns (see QUENOR_DECODED_RETURN).
        [[maybe_unused]] returnValue : if constexpr (!onObject)
        {
            // The frame below the first waits on nothing (see makeFrames).
            assert(frame != base || (frame - 1)->function == nullptr);
            if ((frame - 1)->function)
            {
                QUENOR_DECODED_BACK_TO_CALLER();
                if (s->floatThen != FloatThen::NotFloat)
                    QUENOR_DECODED_TAKE_FLOAT(returning.floatReading);
                calleeResult = returning;
                goto called;
            }
            returned = returning;
            return Outcome::Done;
        }
        // Where a run of numbers returns a float (see QUENOR_DECODED_RETURN_FLOAT).
        [[maybe_unused]] returnFloatValue : if constexpr (!onObject)
        {
            if ((frame - 1)->function)
            {
                QUENOR_DECODED_BACK_TO_CALLER();
                if (s->floatThen != FloatThen::NotFloat)
                    QUENOR_DECODED_TAKE_FLOAT(returningFloat);
                calleeResult = floatCell(returningFloat);
                goto called;
            }
            returned = floatCell(returningFloat);
            return Outcome::Done;
        }
    }
}
#undef QUENOR_DECODED_JUMP
#undef QUENOR_DECODED_TAKE_FLOAT
#undef QUENOR_DECODED_TAKE_FIELD_FLOAT
#undef QUENOR_DECODED_TAKE_FIELD_INT
#undef QUENOR_DECODED_TAKE_FIELD
#undef QUENOR_DECODED_STORED_FIELD
#undef QUENOR_DECODED_FALL_TO_RETURN
#undef QUENOR_DECODED_RETURN
#undef QUENOR_DECODED_RETURN_FLOAT
#undef QUENOR_DECODED_BACK_TO_CALLER

template <bool onObject>
Outcome runDecoded(const DecodedFunction& function, const Local* arguments, std::uint32_t argumentCount,
                   std::uint32_t depthLeft, std::int32_t sequence, Local& returned, PlaceOf<onObject> place,
                   Local* argumentsInPlace)
{
    return runDecodedBody<onObject>(function, arguments, argumentCount, depthLeft, sequence, returned, place,
                                    argumentsInPlace);
}

/// runsWhole for the outermost run of a method, answered from the
/// function's memo while it holds.
[[gnu::always_inline]] inline bool methodRunsWhole(const DecodedFunction& function, SimObject* object,
                                                   std::int32_t sequence, std::uint32_t depthLeft)
{
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    const DecodedFunction::WholeMemo& memo = function.whole;
    if (memo.held && memo.sequence == sequence && memo.space == function.space && depthLeft >= memo.depth &&
        (!memo.objectClass ||
         (object && (object->getFlags() & plain) == plain && object->getAddedClassRep() == memo.objectClass)))
        return true;
    return methodRunsWholeSlow(function, object, sequence, depthLeft);
}
} // namespace

Outcome DecodedSteps::runFunction(const DecodedFunction& function, const Local* arguments, std::uint32_t count,
                                  std::uint32_t depthLeft, std::int32_t sequence, Local& returned)
{
    return runDecoded<false>(function, arguments, count, depthLeft, sequence, returned, NoPlace{});
}

namespace DecodedFunctions
{
MethodMemo gMethodMemos[kMethodMemoCount];

const MethodMemo* methodMemoSetFor(const NamespaceEntry& entry)
{
    return methodMemoSetOf(entry);
}

void keepMethodMemo(const MethodMemo& memo)
{
    MethodMemo* set = methodMemoSetOf(*memo.entry);
    if (set[0].entry == memo.entry)
        set[0] = memo;
    else if (set[1].entry == memo.entry)
        set[1] = memo;
    else
    {
        set[1] = set[0];
        set[0] = memo;
    }
}

bool methodMemoConsistent(const MethodMemo& memo, const NamespaceEntry& entry)
{
    return entry.mCode == memo.code && callsUnwatchedAsNoted(0);
}

const char* readFieldSlow(const DecodedFunction& function, std::uint32_t operand, SimObject* object)
{
    const InternedString name = function.fields[operand];
    const char* text = object->readDataField(name, nullptr);
    if (const SimFieldDictionary* dictionary = object->getFieldDictionary())
        if (const SimFieldDictionary::FieldMemo* held = dictionary->heldFieldMemo(name))
            function.fieldMemos[operand] = {dictionary, held->version, held->entry};
    return text;
}
} // namespace DecodedFunctions

void DecodedSteps::forgetMethodMemosOf(const DecodedFunction& function)
{
    for (DecodedFunctions::MethodMemo& memo : DecodedFunctions::gMethodMemos)
        if (memo.function == &function)
            memo = DecodedFunctions::MethodMemo{};
}

namespace
{
using DecodedFunctions::keepMethodMemo;
using DecodedFunctions::methodMemoHolds;
using DecodedFunctions::methodMemoOf;
using DecodedFunctions::MethodMemo;

/// methodToRun when the entry's memo does not answer; notes the finding in
/// the memo when it may be kept.
[[gnu::noinline]] const DecodedFunction* methodToRunSlow(CodeBlock& block, NamespaceEntry& entry,
                                                         std::uint32_t argc, SimObject* object,
                                                         std::uint32_t depthLeft, std::int32_t sequence)
{
    CodeBlock* code = entry.mCode;
    if (!code || !callsUnwatched(argc) || !namesUnchangedByCall(&block, *code))
        return nullptr;
    const DecodedFunction* function = code->decodedFunctions().find(*code, entry.mFunctionOffset);
    if (!function || function->returnsLocalText)
    {
        // A method with no decoded body to run keeps that answer as well,
        // while its code and the block's words stay: its later calls go
        // the normal way at once.
        if (code == &block)
            keepMethodMemo({&entry, code, Namespace::getCallGeneration(), 0, nullptr, nullptr, nullptr, 0});
        return nullptr;
    }
    noteSpace(*function, entry.mNamespace);
    if (!methodRunsWhole(*function, object, sequence, depthLeft))
        return nullptr;
    // Kept only for a call from the function's own block (whose names are
    // checked on each call) whose whole-run memo holds now (every function of the run is
    // of that block, whose rewrite moves its version on).
    const DecodedFunction::WholeMemo& whole = function->whole;
    if (code == &block && whole.held && whole.sequence == sequence && whole.space == function->space &&
        function->space == entry.mNamespace)
    {
        const bool field = function->returnsAtOnce == DecodedFunction::AtOnce::Field;
        const std::uint32_t operand = field ? function->steps.front().operand : 0;
        keepMethodMemo({&entry,
                        code,
                        Namespace::getCallGeneration(),
                        whole.depth,
                        whole.objectClass,
                        function,
                        field ? &function->fieldMemos[operand] : nullptr,
                        operand});
    }
    return function;
}

/// The decoded body a method call of entry with argc cells (the name's
/// included) runs on object, when it may run now and cannot give up once
/// started; null otherwise.
[[gnu::always_inline]] inline const DecodedFunction* methodToRun(CodeBlock& block, NamespaceEntry& entry,
                                                                 std::uint32_t argc, SimObject* object,
                                                                 std::uint32_t depthLeft,
                                                                 std::int32_t sequence)
{
    const MethodMemo& memo = methodMemoOf(entry);
    if (methodMemoHolds(memo, block, entry, argc, object, depthLeft))
        return memo.function;
    return methodToRunSlow(block, entry, argc, object, depthLeft, sequence);
}

/// Runs the method methodToRun gave on count arguments.
template <class Source>
[[gnu::always_inline]] inline bool
runMethodOn(const DecodedFunction& function, const Source* arguments, std::uint32_t count, SimObject* object,
            std::uint32_t depthLeft, std::int32_t sequence, DecodedFunctions::MethodResult& result)
{
    // Nothing the run meets can differ from what runsWhole found: it ends
    // done, having changed the object, and is never run again word by word.
    Local returned;
    std::uint32_t fieldSelects = 0;
    // The call's turn; an unbounded budget never runs out, so only a bound
    // needs to know whether the call is one from a run.
    if (ScriptRunBudget::gBounded && depthLeft > 0 && DecodedFunctions::calledFromARun() &&
        ScriptRunBudget::spend())
        return false; // the run ends: the word-by-word call finds it ending
    ++gWholeRuns;
    const Outcome outcome = runDecodedBody<true>(function, arguments, count, depthLeft, sequence, returned,
                                                 RunPlace{object, &result, &fieldSelects});
    --gWholeRuns;
    result.fieldSelects = fieldSelects;
    return outcome == Outcome::Done;
}

/// runMethodOn of arguments handed over by the interpreter: the run set up
/// out of the call step's line (see runRememberedMethod).
[[gnu::always_inline]] inline bool runMethodFound(const DecodedFunction& function,
                                      const DecodedFunctions::Argument* arguments, std::uint32_t count,
                                      SimObject* object, std::uint32_t depthLeft, std::int32_t sequence,
                                      DecodedFunctions::MethodResult& result)
{
    return runMethodOn(function, arguments, count, object, depthLeft, sequence, result);
}

} // namespace

namespace DecodedFunctions
{
bool runRememberedMethod(const DecodedFunction& function, std::uint32_t count, const Argument* arguments,
                         SimObject* object, std::uint32_t depthLeft, std::int32_t sequence,
                         MethodResult& result)
{
    using Kind = MethodResult::Kind;
    // Either way the depth left is at least one call (the memo's depth, or
    // what methodRunsWhole asked for). A bounded budget spends a turn first
    // (see runMethodOn).
    if (function.returnsAtOnce != DecodedFunction::AtOnce::No && !ScriptRunBudget::gBounded)
    {
        const FunctionStep& step = function.steps.front();
        if (function.returnsAtOnce == DecodedFunction::AtOnce::Field && object)
        {
            returnFieldAtOnce(function, step.operand, function.fieldMemos[step.operand], object, result);
            return true;
        }
        // Its one local is the argument bound to it (see localOf) or none:
        // the local is a parameter (see returnsAtOnce).
        if (function.returnsAtOnce == DecodedFunction::AtOnce::LocalConstantOperation)
        {
            const float reading = step.slot < count ? localOf(arguments[step.slot]).floatReading : 0.0f;
            result = {Kind::Float, nullptr, localConstantOperation(step, reading), 0};
            return true;
        }
    }
    // The arguments become the run's locals as readArguments makes them of
    // the cells the call would pass (see localOf).
    return runMethodFound(function, arguments, count, object, depthLeft, sequence, result);
}

bool runMethodCopyingMemo(SiteMethodMemo& site, CodeBlock& block, NamespaceEntry& entry, std::uint32_t count,
                          const Argument* arguments, SimObject* object, std::uint32_t depthLeft,
                          std::int32_t sequence, MethodResult& result)
{
    const bool ran = runMethodWith(block, entry, count, arguments, object, depthLeft, sequence, result);
    const MethodMemo& memo = methodMemoOf(entry);
    // A site keeps only a body to run: that a method has none its entry's
    // memo answers, off the path of every call that runs one.
    if (memo.entry == &entry && memo.code == &block && memo.generation == Namespace::getCallGeneration() &&
        memo.function)
        site = {memo.generation, memo.depth, memo.objectClass, memo.function, memo.field, memo.fieldOperand};
    else
        site.generation = 0;
    return ran;
}

bool runMethodWithSlow(CodeBlock& block, NamespaceEntry& entry, std::uint32_t count, const Argument* arguments,
                       SimObject* object, std::uint32_t depthLeft, std::int32_t sequence, MethodResult& result)
{
    const DecodedFunction* function = methodToRunSlow(block, entry, count + 1, object, depthLeft, sequence);
    return function && runRememberedMethod(*function, count, arguments, object, depthLeft, sequence, result);
}
} // namespace DecodedFunctions

namespace DecodedFunctions
{
bool runMethod(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv,
               SimObject* object, std::uint32_t depthLeft, std::int32_t sequence, MethodResult& result)
{
    const DecodedFunction* function = methodToRun(block, entry, argc, object, depthLeft, sequence);
    if (!function)
        return false;
    Local arguments[ScriptValueStack::MaxArgs];
    if (!readArguments(argc, argv, arguments))
        return false;
    return runMethodOn(*function, arguments, argc > 0 ? argc - 1 : 0, object, depthLeft, sequence, result);
}

} // namespace DecodedFunctions
