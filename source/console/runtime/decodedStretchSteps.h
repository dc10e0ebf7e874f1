// What the runners of decoded stretches share: the selections, loads,
// stores, loop operations and tests their steps are made of, and the
// register runner the step-by-step runner enters for loops on locals only
// (decodedStretchRegisters.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "console/runtime/compiledEvalDirectCalls.h"

namespace CompiledEval
{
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
/// decodedStretchRegisters.cpp); made for each kind of loop.
template <RegisterSteps kLoop>
const StretchOp* runRegisterSteps(NumericStretch& run, const std::vector<std::uint8_t>& slots,
                                  RegisterMask numberRegisters, RegisterMask floatRegisters,
                                  std::uint32_t operandDepth, std::uint32_t intOperandDepth,
                                  const StretchOp* op);
} // namespace CompiledEval
