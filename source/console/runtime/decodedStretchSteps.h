// What the runners of decoded stretches share: the selections, loads,
// stores, loop operations and tests their steps are made of, the cells of
// the natives their loops on registers call, and the register runner the
// step-by-step runner enters for loops on locals only
// (decodedStretchRegisters.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "console/runtime/compiledEvalDirectCalls.h"

namespace CompiledEval
{
/// Closes the frame on S a native call from a loop on registers opened
/// (else empties the current text, as closing a frame opened for it would).
[[gnu::always_inline]] inline void closeRegisterCallFrame(bool frameOpened)
{
    if (frameOpened)
        gScriptStringStack.popFrame();
    else
        gScriptStringStack.emptyCurrentText();
}

/// Notes in the frame of the function running the words (when one runs)
/// that they stand at position of the run's block, as a call word's handler
/// notes it before the native runs: what the native reports says where.
[[gnu::always_inline]] inline void noteCallPosition(NumericStretch& run, std::uint32_t position)
{
    if (VariableTable* const frame = callingFrame())
    {
        frame->mCode = &run.block;
        frame->mIp = position;
    }
}

/// The cells of the native calls a loop on registers makes, as the value
/// stack would hold them (the name an interned text, each argument a float
/// cell): made at the first call that passes that many. A native that
/// computes only numbers (ConsoleFunctionHeader::mNumbersOnly) keeps no
/// reference to them past its call: the cells of one loop serve all its
/// calls of such natives, each filled in place.
class RegisterCallCells
{
public:
    RegisterCallCells() {}
    ~RegisterCallCells()
    {
        for (std::uint32_t i = 0; i < mMade; ++i)
            mCells.cell[i].~ScriptValue();
    }
    RegisterCallCells(const RegisterCallCells&) = delete;
    RegisterCallCells& operator=(const RegisterCallCells&) = delete;

    /// Calls native (a float, int or bool callback) on the arguments, and
    /// closes the frame on S the call opened (else empties the current text,
    /// as closing a frame opened for it would).
    [[gnu::always_inline]] double call(const NamespaceEntry& native, InternedString name,
                                       const float* arguments, std::uint32_t count, bool frameOpened = true)
    {
        make(count);
        for (std::uint32_t i = 0; i < count; ++i)
            mCells.cell[i + 1].setFloat(arguments[i]);
        return callFilled(native, name, count, frameOpened);
    }

    /// The cells of count arguments, made if they are not yet, for a caller
    /// that fills them in place itself (a native that only reads its
    /// arguments, passed texts) before callFilled.
    [[gnu::always_inline]] ScriptValue* argumentCells(std::uint32_t count)
    {
        make(count);
        return mCells.cell + 1;
    }

    /// As call, on the count arguments already filled in their cells.
    [[gnu::always_inline]] double callFilled(const NamespaceEntry& native, InternedString name,
                                             std::uint32_t count, bool frameOpened)
    {
        mCells.cell[0].setInternedText(name.c_str());
        SimObject* const object = gEvalState.mThisObject;
        const double result = callNumberNative(native, object, static_cast<std::int32_t>(count + 1), mArgv);
        gEvalState.mThisObject = object;
        closeRegisterCallFrame(frameOpened);
        return result;
    }

private:
    /// Makes the cells up to last (the name's is cell 0).
    [[gnu::always_inline]] void make(std::uint32_t last)
    {
        while (mMade <= last)
        {
            mArgv[mMade] = new (&mCells.cell[mMade]) ScriptValue();
            ++mMade;
        }
    }

    union Cells
    {
        Cells() {}
        ~Cells() {}
        ScriptValue cell[DecodedStretch::kMaxNativeArguments + 1];
    } mCells;
    ScriptValueRef mArgv[DecodedStretch::kMaxNativeArguments + 1];
    std::uint32_t mMade = 0;
};

/// As runNumberNative for a call made from a loop on registers, whose
/// arguments are numbers held there: the name and the arguments go into
/// cells of the call's own, and the frame on S the call opened closes after
/// it.
[[gnu::always_inline]] inline double runNumberNativeOn(const NamespaceEntry& native, InternedString name,
                                                       const float* arguments, std::uint32_t count)
{
    RegisterCallCells cells;
    return cells.call(native, name, arguments, count);
}

/// A jump of a step to target is a loop's turn when it leads back; spends
/// it (scriptRunBudget.h). True when the turn ran out the budget: the
/// script run ends.
[[gnu::always_inline]] inline bool turnRanOut(const StretchOp* from, const StretchOp* target)
{
    return target->position <= from->position && ScriptRunBudget::spend();
}

/// turnRanOut of a step's jump word (at secondPosition), which leads back
/// as the word's handler tells it: to a position not after the word.
[[gnu::always_inline]] inline bool jumpRanOut(const StretchOp* op)
{
    return op->targetOp->position <= op->secondPosition && ScriptRunBudget::spend();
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
            cached = create ? createInSlot(run.placedBySlots, name) : selectVariable(name);
        return cached;
    }
    return create ? selectVariableCreate(name) : selectVariable(name);
}

[[gnu::always_inline]] inline double loadFloat(VariableEntry* variable)
{
    return ScriptStores::loadFloat(variable);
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
    return ScriptStores::loadedFloat(variable->mValue.getFloat());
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

/// loopOperate of two float readings, narrowed as a float store keeps it.
/// The double sum of two floats narrowed to single precision is their
/// single-precision sum (53 bits are more than twice 24 and 2: rounding
/// twice gives what rounding once does), so an addition is made as one: a
/// loop's running sum or counter then waits each turn on one addition
/// instead of on an addition and two conversions.
[[gnu::always_inline]] inline float operatedFloats(std::uint32_t op, float a, float b)
{
    if (op == OpFloatAdd)
        return a + b;
    return ScriptStores::storedFloat(
        applyFloatOperation(op, ScriptStores::loadedFloat(a), ScriptStores::loadedFloat(b)));
}

/// loopOperate of a float reading and a constant, narrowed as a float store
/// keeps it; a constant that is itself a float (the 1 of `%i++`) as
/// operatedFloats computes it.
[[gnu::always_inline]] inline float countedFloat(std::uint32_t op, float value, double constant)
{
    const float narrowed = static_cast<float>(constant);
    if (static_cast<double>(narrowed) == constant)
        return operatedFloats(op, value, narrowed);
    return ScriptStores::storedFloat(loopOperate(op, ScriptStores::loadedFloat(value), constant));
}

/// countedFloat of a step's operation and constant, the constant's float
/// kept in the step.
[[gnu::always_inline]] inline float countedFloat(const StretchOp& op, float value)
{
    if (op.constantIsFloat)
        return operatedFloats(op.arith, value, op.floatConstant);
    return ScriptStores::storedFloat(loopOperate(op.arith, ScriptStores::loadedFloat(value), op.constant));
}

/// applyIntOperation, the modulo first: `%s = (...) % N` is the usual int
/// step of a loop.
[[gnu::always_inline]] inline std::int64_t loopIntOperate(std::uint32_t op, std::int64_t a, std::int64_t b)
{
    return op == OpIntModulo ? applyIntOperation(OpIntModulo, a, b) : applyIntOperation(op, a, b);
}

/// A constant operated into a variable and stored (`%i++`), the value
/// stored given back for a test that follows.
[[gnu::always_inline]] inline float runCount(NumericStretch& run, const StretchOp* op, bool& outside)
{
    run.selected = true;
    VariableEntry* const variable = selectNoting(run, op->slot, op->create, op->name, outside);
    gEvalState.mCurrentVariable = variable;
    const float stored =
        ScriptStores::storedFloat(loopOperate(op->arith, loadNoting(variable, outside), op->constant));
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

/// Runs the steps of a stretch with registers from op while they last and
/// returns the first step it leaves to runDecodedStretch (see
/// decodedStretchRegisters.cpp); made for each kind of loop. Hidden, so
/// that each step's jump reads the table of steps at its place.
template <RegisterSteps kLoop>
[[gnu::visibility("hidden")]] const StretchOp*
runRegisterSteps(NumericStretch& run, const std::vector<std::uint8_t>& slots, RegisterMask numberRegisters,
                 RegisterMask floatRegisters, std::uint32_t operandDepth, std::uint32_t intOperandDepth,
                 const StretchOp* op);
} // namespace CompiledEval
