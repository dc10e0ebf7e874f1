// The choice of the loops of a decoded stretch that run on registers
// (runRegisterSteps, decodedStretchRegisters.cpp): which steps keep to
// locals, or keep F's and I's values in an order the registers can hold,
// the registers each loop's locals get, and the register runner's entry
// of every step, fused runs of steps included. decodeStretch calls it once
// the steps are decoded and linked.
#include "console/runtime/decodedStretch.h"

#include <algorithm>
#include <optional>

#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/decodedStretchOperandRuns.h"

namespace
{
using StretchOperandRuns::OperandRunTranslation;
using StretchOperandRuns::takeConstantForm;

/// Most values on I a loop on registers may find at its start.
constexpr std::uint32_t kMaxInheritedInts = 4;

class StretchRegisterPlan
{
public:
    StretchRegisterPlan(DecodedStretch& out, const NativeSitePredicate& nativeSite)
        : mOut(out), mNativeSite(nativeSite)
    {
    }

    void run()
    {
        // A Keep jump of `&&` or `||` lands on the jump that tests the kept
        // value again: on registers it goes where that jump goes, so that
        // no loop is found through a way the kept value never takes.
        for (StretchOp& op : mOut.ops)
            if (op.step == StretchStep::IntJumpKeep && op.targetOp->step == StretchStep::IntJump)
                op.keptJumpOp = op.targetOp;
        assignRegisters();
        // Outside registers a call is the words' from its frame on: such a
        // step is an Exit, which a loop's head count leaves to at once.
        for (StretchOp& op : mOut.ops)
            if ((op.step == StretchStep::ArgFrame || op.step == StretchStep::NativeCall ||
                 (op.step == StretchStep::Select && op.tail == StretchTail::LoadTextArg)) &&
                !op.inRegisters)
                op.step = StretchStep::Exit;
        notePassedRegisters();
        std::uint32_t calls = 0;
        for (StretchOp& op : mOut.ops)
            if (op.inRegisters && (op.step == StretchStep::NativeCall || op.step == StretchStep::TextArgumentCall))
                op.callSlot = static_cast<std::uint8_t>(std::min(calls++, DecodedStretch::kReadyCalls));
        // A frame's step finds its call's place in its own.
        for (StretchOp& op : mOut.ops)
            if (op.inRegisters && op.step == StretchStep::ArgFrame && op.secondOp)
                op.callSlot = op.secondOp->callSlot;
        constexpr std::uint32_t stepCount = static_cast<std::uint32_t>(StretchStep::FloatNot) + 1;
        for (StretchOp& op : mOut.ops)
        {
            op.floatConstant = static_cast<float>(op.constant);
            op.constantIsFloat = static_cast<double>(op.floatConstant) == op.constant;
        }
        for (StretchOp& op : mOut.ops)
            op.registerDispatch = static_cast<std::uint8_t>(
                !op.inRegisters                  ? 0
                : op.step == StretchStep::Select ? 1 + stepCount + static_cast<std::uint32_t>(op.tail)
                                                 : 1 + static_cast<std::uint32_t>(op.step));
        fuseRegisterSteps();
        planOperandRuns();
    }

private:
    /// Gives each frame in registers the registers its locals are passed
    /// from as their texts.
    void notePassedRegisters()
    {
        for (StretchOp& frame : mOut.ops)
        {
            if (!frame.inRegisters || frame.step != StretchStep::ArgFrame || !frame.secondOp)
                continue;
            for (const StretchOp* op = frame.nextOp; op != frame.secondOp; op = op->nextOp)
                if (op->step == StretchStep::Select && op->tail == StretchTail::LoadTextArg &&
                    op->reg < DecodedStretch::kMaxRegisters)
                    frame.passedRegisters = static_cast<RegisterMask>(frame.passedRegisters | (1u << op->reg));
        }
    }

    /// Gives the first step of each run of steps in registers that the
    /// register runner takes as one (RegisterFusion) its entry there.
    void fuseRegisterSteps()
    {
        // A call frame for `-%x` passed alone to a call with a number
        // result; the call's step, null when the frame is not one.
        auto negatedArgumentCall = [](const StretchOp& frame) -> const StretchOp*
        {
            if (!frame.inRegisters || frame.step != StretchStep::ArgFrame)
                return nullptr;
            const StretchOp& load = *frame.nextOp;
            if (!load.inRegisters || load.step != StretchStep::Select || load.tail != StretchTail::LoadPush ||
                load.hasConstant)
                return nullptr;
            const StretchOp& negate = *load.nextOp;
            const StretchOp& argument = *negate.nextOp;
            const StretchOp* const call = argument.nextOp;
            if (!negate.inRegisters || negate.step != StretchStep::FloatNegate || !argument.inRegisters ||
                argument.step != StretchStep::ArgFloat || call != frame.secondOp || !call->inRegisters ||
                call->step != StretchStep::NativeCall || call->arith != OpTextToFloat ||
                call->argumentCount != 1)
                return nullptr;
            return call;
        };
        // A local operated on with the number on F and stored, dropping it.
        auto storesResult = [](const StretchOp& store)
        {
            return store.inRegisters && store.step == StretchStep::Select &&
                   store.tail == StretchTail::LoadOperateStoreDrop && !store.hasConstant;
        };
        for (StretchOp& op : mOut.ops)
        {
            if ((op.step == StretchStep::CountThenCompareJump ||
                 op.step == StretchStep::CountThenCompareLocalJump) &&
                op.secondOp)
            {
                op.testTargetOp = op.secondOp->targetOp;
                op.testNextOp = op.secondOp->nextOp;
                const StretchOp& test = *op.secondOp;
                if (op.inRegisters && op.step == StretchStep::CountThenCompareJump && op.arith == OpFloatAdd &&
                    op.constantIsFloat && test.jumpIfTrue && op.testTargetOp->position <= op.position &&
                    (test.arith == OpFloatLess || test.arith == OpFloatLessEqual))
                    op.registerDispatch = fusedRegisterDispatch(test.arith == OpFloatLess
                                                                    ? RegisterFusion::CountThenLessJump
                                                                    : RegisterFusion::CountThenLessEqualJump);
            }
            if (const StretchOp* const call = negatedArgumentCall(op))
            {
                const bool stores = storesResult(*call->nextOp);
                op.registerDispatch = fusedRegisterDispatch(stores ? RegisterFusion::NegatedArgumentCallThenStore
                                                                   : RegisterFusion::NegatedArgumentCall);
                op.fusedLastOp = stores ? call->nextOp : call;
                op.fusedNextOp = op.fusedLastOp->nextOp;
            }
        }
    }

    /// Whether a local's selection with tail loads, operates, stores or
    /// compares with F's values.
    static bool worksOnF(StretchTail tail)
    {
        switch (tail)
        {
        case StretchTail::LoadPush:
        case StretchTail::LoadOperate:
        case StretchTail::LoadOperateStore:
        case StretchTail::LoadOperateStoreDrop:
        case StretchTail::Store:
        case StretchTail::StoreDrop:
        case StretchTail::LoadCompare:
        case StretchTail::LoadCompareJump:
            return true;
        default:
            return false;
        }
    }

    /// Whether op, on registers, may be a step of an OperandRun: a local's
    /// load, operation, store or comparison on F's values, or its int load
    /// or store on I's, an operation or comparison on F, an int operation,
    /// a conversion between F and I, or a constant pushed on either.
    static bool inOperandRun(const StretchOp& op)
    {
        if (!op.inRegisters || op.inArgumentFrame)
            return false;
        switch (op.step)
        {
        case StretchStep::Select:
            return op.slot != 0 && op.reg < DecodedStretch::kMaxRegisters &&
                   (worksOnF(op.tail) || worksOnInts(op));
        case StretchStep::ConstOperateStoreDrop:
        case StretchStep::ConstCompareJump:
            return op.reg < DecodedStretch::kMaxRegisters;
        case StretchStep::PushThenOperateStore:
            // A sum whose turn runs as one with its count is left so.
            if (op.turnsWithCount)
                return false;
            [[fallthrough]];
        case StretchStep::PushThenCompareJump:
            return op.reg < DecodedStretch::kMaxRegisters && op.secondReg < DecodedStretch::kMaxRegisters;
        case StretchStep::FloatOperation:
        case StretchStep::FloatNegate:
        case StretchStep::PushFloat:
        case StretchStep::FloatCompare:
        case StretchStep::CompareJump:
            return true;
        default:
            return worksOnInts(op);
        }
    }

    /// How a run whose last step is op ends when op is a test: its
    /// comparison pushed on I, or its jump taken on it; none for any other
    /// step, after which a run may go on.
    static std::optional<OperandRunEnd> testOf(const StretchOp& op)
    {
        const bool select = op.step == StretchStep::Select;
        if (op.step == StretchStep::CompareJump || op.step == StretchStep::ConstCompareJump ||
            op.step == StretchStep::PushThenCompareJump ||
            (select && op.tail == StretchTail::LoadCompareJump))
            return OperandRunEnd::CompareJump;
        if (op.step == StretchStep::FloatCompare || (select && op.tail == StretchTail::LoadCompare))
            return OperandRunEnd::PushCompare;
        return std::nullopt;
    }

    /// The step a run goes on to after op, which is not a test: the sum of
    /// a local goes on at its target.
    static const StretchOp* runSuccessor(const StretchOp& op)
    {
        return op.step == StretchStep::PushThenOperateStore ? op.targetOp : op.nextOp;
    }

    /// Makes OperandRuns of the steps in registers that a loop with
    /// operands runs one after another: from each step F holds none of the
    /// run's values at, taken on while F's values are only these steps',
    /// to the last step after which F holds none again (or the test that
    /// takes the last ones). Every step keeps its own entry for the ways
    /// into it; only a run's first step enters the run.
    void planOperandRuns()
    {
        if (!mWithOperands)
            return;
        constexpr std::uint32_t kMaxRunSteps = 32;
        const std::uint8_t firstFusion = fusedRegisterDispatch(RegisterFusion::NegatedArgumentCall);
        struct Run
        {
            StretchOp* first;
            std::size_t begin;
        };
        std::vector<Run> runs;
        for (StretchOp& first : mOut.ops)
        {
            if (!inOperandRun(first) || first.operandDepth != 0 || first.registerDispatch >= firstFusion)
                continue;
            OperandRunTranslation run;
            // What the run holds at the last step that left F as it found it.
            std::size_t endInstructions = 0;
            std::uint32_t endSteps = 0;
            const StretchOp* last = nullptr;
            OperandRunEnd end = OperandRunEnd::Plain;
            std::uint8_t selected = DecodedStretch::kNoRegister;
            RegisterMask stored = 0;
            const StretchOp* op = &first;
            for (std::uint32_t steps = 1; steps <= kMaxRunSteps && op && inOperandRun(*op); ++steps)
            {
                if (!run.add(*op))
                    break;
                const std::optional<OperandRunEnd> test = testOf(*op);
                if (run.floats.stack.empty() && run.ints.stack.empty())
                {
                    endInstructions = run.instructions.size();
                    endSteps = steps;
                    last = op;
                    selected = run.selected;
                    stored = run.stored;
                    end = test.value_or(OperandRunEnd::Plain);
                }
                if (test)
                    break;
                op = runSuccessor(*op);
            }
            if (endSteps < 2)
                continue;
            runs.push_back({&first, mOut.instructions.size()});
            mOut.instructions.insert(mOut.instructions.end(), run.instructions.begin(),
                                     run.instructions.begin() + static_cast<std::ptrdiff_t>(endInstructions));
            first.instructionCount = static_cast<std::uint8_t>(endInstructions);
            first.runEnd = end;
            first.runSelected = selected;
            first.runStoredRegisters = stored;
            first.fusedLastOp = last;
            first.fusedNextOp = runSuccessor(*last);
            const bool onInts =
                std::any_of(run.instructions.begin(),
                            run.instructions.begin() + static_cast<std::ptrdiff_t>(endInstructions),
                            [](const RegisterInstruction& instruction)
                            { return instruction.code >= RegisterInstruction::IntOperation; });
            first.registerDispatch =
                fusedRegisterDispatch(onInts ? RegisterFusion::IntOperandRun : RegisterFusion::OperandRun);
            if (onInts)
                for (auto it = mOut.instructions.begin() + static_cast<std::ptrdiff_t>(runs.back().begin);
                     it != mOut.instructions.end(); ++it)
                    takeConstantForm(*it);
            mOut.instructions.push_back({.code = RegisterInstruction::End});
        }
        for (const Run& run : runs)
            run.first->instructions = mOut.instructions.data() + run.begin;
    }

    /// Whether the turns of body, a PushThenOperateStore before counting
    /// whose test turns back to it on one way only, are each the same two
    /// float additions and a comparison chosen once (see sumCounted): the
    /// counter added to the sum, a constant exact in a float added to or
    /// taken from the counter, compared with `<`, `<=`, `>` or `>=`.
    static bool sumsInTurns(const StretchOp& body, const StretchOp& counting)
    {
        const StretchOp& test = *counting.secondOp;
        const std::uint32_t comparison =
            counting.step == StretchStep::CountThenCompareLocalJump ? test.secondArith : test.arith;
        return body.secondArith == OpFloatAdd &&
               (counting.arith == OpFloatAdd || counting.arith == OpFloatSubtract) &&
               static_cast<double>(static_cast<float>(counting.constant)) == counting.constant &&
               (comparison == OpFloatLess || comparison == OpFloatLessEqual || comparison == OpFloatGreater ||
                comparison == OpFloatGreaterEqual) &&
               (test.targetOp == &body) != (test.nextOp == &body);
    }

    /// Whether op may run on registers: a step on locals only (see
    /// onlyLocals) or, where the loop keeps operands (mWithOperands), one
    /// of the steps traceOperands found to keep F's and I's values in order.
    bool inLoopOnRegisters(const StretchOp& op) const
    {
        // Steps that hand back before later loops come after those traced.
        const auto index = static_cast<std::size_t>(&op - mOut.ops.data());
        return onlyLocals(op) || (mWithOperands && index < mOperandSteps.size() && mOperandSteps[index]);
    }

    /// Whether op is one of the int stack's steps, or a local's int load or
    /// store.
    static bool worksOnInts(const StretchOp& op)
    {
        switch (op.step)
        {
        case StretchStep::PushInt:
        case StretchStep::IntOperation:
        case StretchStep::FloatToInt:
        case StretchStep::IntToFloat:
            return true;
        case StretchStep::Select:
            return op.tail == StretchTail::LoadInt || op.tail == StretchTail::StoreInt ||
                   op.tail == StretchTail::StoreIntDrop;
        default:
            return false;
        }
    }

    /// Whether op works on F's and I's values and locals only, so that a
    /// loop on registers may keep those values too: a local's selection
    /// whose tail loads, operates, stores or passes an argument, an
    /// operation on F or I, a conversion between them, and an argument
    /// frame of a native call with the call.
    bool usesOperands(const StretchOp& op) const
    {
        if (worksOnInts(op))
            return mOperandInts && (op.step != StretchStep::Select || op.slot != 0);
        switch (op.step)
        {
        case StretchStep::Select:
            return op.slot != 0 && (worksOnF(op.tail) || op.tail == StretchTail::LoadOperateArg ||
                                    op.tail == StretchTail::LoadTextArg);
        case StretchStep::FloatCompare:
        case StretchStep::CompareJump:
        case StretchStep::IntJump:
        case StretchStep::IntJumpKeep:
        case StretchStep::FloatJump:
        case StretchStep::IntNot:
        case StretchStep::IntComplement:
        case StretchStep::FloatNot:
        case StretchStep::FloatOperation:
        case StretchStep::FloatNegate:
        case StretchStep::DropFloat:
        case StretchStep::ArgFloat:
        case StretchStep::PushFloat:
        case StretchStep::ArgIntConstant:
        case StretchStep::ArgFrame:
        case StretchStep::NativeCall:
        case StretchStep::TextArgumentCall:
            return true;
        default:
            return false;
        }
    }

    /// Whether op, a step on F's and I's values, may go on at its target as
    /// well as at the next step: a test's jump, or a Keep jump of `&&` and
    /// `||`, which leaves the tested value on I when it jumps.
    static bool jumpsOnOperands(const StretchOp& op)
    {
        switch (op.step)
        {
        case StretchStep::CompareJump:
        case StretchStep::IntJump:
        case StretchStep::IntJumpKeep:
        case StretchStep::FloatJump:
            return true;
        case StretchStep::Select:
            return op.tail == StretchTail::LoadCompareJump;
        default:
            return false;
        }
    }

    /// Where a jump on operands goes when it jumps, on registers: a Keep
    /// jump whose target tests the kept value again goes on where that
    /// test sends it (the kept value is not zero exactly when the Keep
    /// jump is taken on true).
    static const StretchOp* jumpTarget(const StretchOp& op)
    {
        if (const StretchOp* const test = op.keptJumpOp)
            return op.jumpIfTrue == test->jumpIfTrue ? test->targetOp : test->nextOp;
        return op.targetOp;
    }

    /// Follows the steps on locals and F's and I's values from the start,
    /// keeping how many values each finds on F and on I and whether an
    /// argument frame is open: each must find the same on every way in,
    /// never take more than there are, never leave the steps with a frame
    /// open, and call only natives mNativeSite accepts. Marks the steps so
    /// found (in mOperandSteps) and their depths; false when there are none
    /// or the loop cannot be kept on registers this way. The start finds
    /// inherited values of the stretch on I (see runRegisterSteps).
    bool traceOperands(std::uint32_t inherited)
    {
        const std::size_t count = mOut.ops.size();
        for (StretchOp& op : mOut.ops)
        {
            op.operandDepth = op.intOperandDepth = 0;
            op.inArgumentFrame = false;
        }
        mOperandSteps.assign(count, false);
        std::vector<bool>& reached = mReached;
        reached.assign(count, false);
        // An argument frame joins only when its arguments lead straight to
        // a call the site takes: otherwise the loop leaves its registers
        // there, before the frame opens.
        std::vector<bool> callable(count, false);
        for (std::size_t i = 0; i < count; ++i)
        {
            const StretchOp& op = mOut.ops[i];
            if (op.step == StretchStep::ArgFrame)
                callable[i] = leadsToNativeCall(op);
            else if (op.step == StretchStep::TextArgumentCall)
                callable[i] = mNativeSite && mNativeSite(op.operand, op.shape.count + 1u, op.create);
        }
        std::vector<std::uint16_t> frameOf(count, 0);
        std::vector<std::uint8_t> argumentsOf(count, 0);
        mSelectedBefore.assign(count, 0);
        std::vector<std::uint16_t> pending;
        std::uint32_t deepest = 0;
        std::uint32_t deepestInt = 0;
        bool callsNative = false;
        bool onInts = false;
        // Where a step leads with the depths on F and I, frame, arguments
        // and the local selected last (none after a call): false when the
        // depths, frame or arguments there differ from those already found.
        // A step reached with different locals selected, like the start,
        // keeps none: a run on registers that starts there keeps the
        // variable the words selected, and a run that reaches it keeps
        // whichever its way there selected.
        auto reach = [&](const StretchOp* next, std::uint32_t depth, std::uint32_t intDepth, bool frame,
                         std::uint16_t frameStep, std::uint32_t arguments, std::uint8_t selected) -> bool
        {
            if (!next)
                return true;
            const auto index = static_cast<std::uint16_t>(next - mOut.ops.data());
            if (!onlyLocals(*next) &&
                (!usesOperands(*next) ||
                 ((next->step == StretchStep::ArgFrame || next->step == StretchStep::TextArgumentCall) &&
                  !callable[index])))
                return !frame; // the loop leaves its registers here
            if (depth > DecodedStretch::kMaxOperands || intDepth > DecodedStretch::kMaxOperands ||
                arguments > DecodedStretch::kMaxNativeArguments)
                return false;
            if (reached[index])
            {
                if (mSelectedBefore[index] != selected)
                    mSelectedBefore[index] = 0;
                return mOut.ops[index].operandDepth == depth && mOut.ops[index].intOperandDepth == intDepth &&
                       mOut.ops[index].inArgumentFrame == frame &&
                       (!frame || (frameOf[index] == frameStep && argumentsOf[index] == arguments));
            }
            reached[index] = true;
            mSelectedBefore[index] = selected;
            mOut.ops[index].operandDepth = static_cast<std::uint8_t>(depth);
            mOut.ops[index].intOperandDepth = static_cast<std::uint8_t>(intDepth);
            mOut.ops[index].inArgumentFrame = frame;
            frameOf[index] = frameStep;
            argumentsOf[index] = static_cast<std::uint8_t>(arguments);
            pending.push_back(index);
            return true;
        };
        if (!count || !reach(&mOut.ops[0], 0, inherited, false, 0, 0, 0))
            return false;
        while (!pending.empty())
        {
            const std::uint16_t index = pending.back();
            pending.pop_back();
            StretchOp& op = mOut.ops[index];
            std::uint32_t depth = op.operandDepth;
            std::uint32_t intDepth = op.intOperandDepth;
            bool frame = op.inArgumentFrame;
            std::uint16_t frameStep = frameOf[index];
            std::uint32_t arguments = argumentsOf[index];
            std::uint8_t selected = mSelectedBefore[index];
            if (onlyLocals(op))
            {
                // Element steps keep pages and index kinds checked once as
                // the loop starts, which a native's script may change.
                if (onElements(op))
                    return false;
                const StretchOp* next[2];
                successors(op, next);
                selected = op.step == StretchStep::PushThenOperateStore ||
                                   op.step == StretchStep::PushThenCompareJump
                               ? op.secondSlot
                               : op.slot;
                if (!reach(next[0], depth, intDepth, frame, frameStep, arguments, selected) ||
                    !reach(next[1], depth, intDepth, frame, frameStep, arguments, selected))
                    return false;
                continue;
            }
            mOperandSteps[index] = true;
            onInts = onInts || worksOnInts(op);
            // Values the step takes from F and I, and leaves on them after.
            std::uint32_t takes = 0;
            std::uint32_t leaves = 0;
            std::uint32_t intTakes = 0;
            std::uint32_t intLeaves = 0;
            bool passes = false;
            switch (op.step)
            {
            case StretchStep::ArgFrame:
                if (frame)
                    return false;
                frame = true;
                frameStep = index;
                arguments = 0;
                break;
            case StretchStep::NativeCall:
            {
                StretchOp& opening = mOut.ops[frameStep];
                if (!frame || (opening.secondOp && opening.secondOp != &op) || !mNativeSite ||
                    !mNativeSite(op.operand, arguments + 1, op.create))
                    return false;
                opening.secondOp = &op;
                op.argumentCount = static_cast<std::uint8_t>(arguments);
                frame = false;
                leaves = op.arith == OpTextToFloat ? 1 : 0;
                callsNative = true;
                selected = 0;
                break;
            }
            case StretchStep::TextArgumentCall:
                // A frame of its own, never inside another.
                if (frame)
                    return false;
                op.argumentCount = op.shape.count;
                leaves = op.arith == OpTextToFloat ? 1 : 0;
                callsNative = true;
                selected = 0;
                break;
            default:
                operandEffect(op, takes, leaves, intTakes, intLeaves, passes);
                if (passes && !frame)
                    return false;
                arguments += passes ? 1 : 0;
                selected = op.step == StretchStep::Select ? op.slot : selected;
                break;
            }
            if (depth < takes || intDepth < intTakes)
                return false;
            depth = depth - takes + leaves;
            intDepth = intDepth - intTakes + intLeaves;
            deepest = std::max(deepest, depth);
            deepestInt = std::max(deepestInt, intDepth);
            if (!reach(op.nextOp, depth, intDepth, frame, frameStep, arguments, selected))
                return false;
            // A jump's target finds what its next step finds, but for the
            // value a Keep jump leaves on I. No test's jump is taken inside
            // an argument frame: its call's arguments are passed in order.
            if (jumpsOnOperands(op))
            {
                const std::uint32_t kept = op.step == StretchStep::IntJumpKeep && !op.keptJumpOp ? 1 : 0;
                deepestInt = std::max(deepestInt, intDepth + kept);
                if (frame ||
                    !reach(jumpTarget(op), depth, intDepth + kept, frame, frameStep, arguments, selected))
                    return false;
            }
        }
        mOut.operandDepth = static_cast<std::uint8_t>(deepest);
        mOut.intOperandDepth = static_cast<std::uint8_t>(deepestInt);
        // A loop that keeps values only on F (a body on floats) takes them
        // into registers as one that calls natives does.
        return (callsNative || onInts || deepest > 0) && deepest <= DecodedStretch::kMaxOperands &&
               deepestInt <= DecodedStretch::kMaxOperands;
    }

    /// What a step on F's and I's values other than a frame or call does
    /// there: the values it takes from each and leaves, and whether it
    /// passes one as an argument.
    static void operandEffect(const StretchOp& op, std::uint32_t& takes, std::uint32_t& leaves,
                              std::uint32_t& intTakes, std::uint32_t& intLeaves, bool& passes)
    {
        takes = leaves = intTakes = intLeaves = 0;
        passes = false;
        switch (op.step)
        {
        case StretchStep::PushInt:
            intLeaves = 1;
            break;
        case StretchStep::IntOperation:
            intTakes = 2;
            intLeaves = 1;
            break;
        case StretchStep::FloatToInt:
            takes = 1;
            intLeaves = 1;
            break;
        case StretchStep::IntToFloat:
            intTakes = 1;
            leaves = 1;
            break;
        case StretchStep::Select:
            // A constant before the selection stands for the value below,
            // except before the int stack's tails, which push it on F.
            switch (op.tail)
            {
            case StretchTail::LoadInt:
                leaves = op.hasConstant ? 1 : 0;
                intLeaves = 1;
                break;
            case StretchTail::StoreInt:
            case StretchTail::StoreIntDrop:
                leaves = op.hasConstant ? 1 : 0;
                intTakes = 1;
                intLeaves = op.tail == StretchTail::StoreInt ? 1 : 0;
                break;
            case StretchTail::LoadPush:
                leaves = op.hasConstant ? 2 : 1;
                break;
            case StretchTail::LoadOperate:
            case StretchTail::LoadOperateStore:
            case StretchTail::Store:
                takes = op.hasConstant ? 0 : 1;
                leaves = 1;
                break;
            case StretchTail::LoadTextArg:
                passes = true;
                break;
            case StretchTail::LoadCompare:
                takes = op.hasConstant ? 0 : 1;
                intLeaves = 1;
                break;
            default: // LoadOperateArg, LoadOperateStoreDrop, StoreDrop, LoadCompareJump
                takes = op.hasConstant ? 0 : 1;
                passes = op.tail == StretchTail::LoadOperateArg;
                break;
            }
            break;
        case StretchStep::FloatOperation:
            takes = 2;
            leaves = 1;
            break;
        case StretchStep::FloatNegate:
            takes = leaves = 1;
            break;
        case StretchStep::PushFloat:
            leaves = 1;
            break;
        case StretchStep::ArgIntConstant:
            passes = true;
            break;
        case StretchStep::FloatCompare:
            takes = 2;
            intLeaves = 1;
            break;
        case StretchStep::CompareJump:
            takes = 2;
            break;
        case StretchStep::IntJump:
        case StretchStep::IntJumpKeep: // as it goes on; its target keeps the value
            intTakes = 1;
            break;
        case StretchStep::FloatJump:
            takes = 1;
            break;
        case StretchStep::IntNot:
        case StretchStep::IntComplement:
            intTakes = intLeaves = 1;
            break;
        case StretchStep::FloatNot:
            takes = 1;
            intLeaves = 1;
            break;
        case StretchStep::DropFloat:
            takes = 1;
            break;
        default: // ArgFloat
            takes = 1;
            passes = true;
            break;
        }
    }

    /// Whether the tail of op, a Select, stores the local it selects.
    static bool storesLocal(const StretchOp& op)
    {
        return op.tail == StretchTail::LoadOperateStore || op.tail == StretchTail::LoadOperateStoreDrop ||
               op.tail == StretchTail::Store || op.tail == StretchTail::StoreDrop ||
               op.tail == StretchTail::StoreInt || op.tail == StretchTail::StoreIntDrop;
    }

    /// Whether the arguments after the frame op opens lead straight, taking
    /// only what they push, to a native call mNativeSite accepts.
    bool leadsToNativeCall(const StretchOp& frame) const
    {
        if (!mNativeSite)
            return false;
        std::uint32_t depth = 0;
        std::uint32_t arguments = 0;
        // The locals passed as their texts, and those the frame's steps
        // store: the frame opens once their numbers are known.
        std::vector<std::uint8_t> passed;
        std::vector<std::uint8_t> stored;
        const StretchOp* op = frame.nextOp;
        for (std::uint32_t steps = 0; steps < DecodedStretch::kMaxSteps && op && usesOperands(*op);
             ++steps, op = op->nextOp)
        {
            std::uint32_t takes = 0;
            std::uint32_t leaves = 0;
            std::uint32_t intTakes = 0;
            std::uint32_t intLeaves = 0;
            bool passes = false;
            if (jumpsOnOperands(*op))
                return false;
            switch (op->step)
            {
            case StretchStep::ArgFrame:
            case StretchStep::TextArgumentCall:
                return false;
            case StretchStep::NativeCall:
                for (const std::uint8_t slot : passed)
                    if (std::find(stored.begin(), stored.end(), slot) != stored.end())
                        return false;
                return depth == 0 && arguments <= DecodedStretch::kMaxNativeArguments &&
                       mNativeSite(op->operand, arguments + 1, op->create);
            default:
                operandEffect(*op, takes, leaves, intTakes, intLeaves, passes);
                arguments += passes ? 1 : 0;
                if (op->step == StretchStep::Select && op->tail == StretchTail::LoadTextArg)
                    passed.push_back(op->slot);
                else if (op->step == StretchStep::Select && storesLocal(*op))
                    stored.push_back(op->slot);
                break;
            }
            if (depth < takes || depth - takes + leaves > DecodedStretch::kMaxOperands)
                return false;
            depth = depth - takes + leaves;
        }
        return false;
    }

    /// Whether op, run on registers, reads and writes only locals, and
    /// global array elements indexed by locals, and nothing else: no F, no
    /// other lookup by name, nothing that reaches outside.
    static bool onlyLocals(const StretchOp& op)
    {
        switch (op.step)
        {
        case StretchStep::Select:
            // `$t[%i] = %i` marks %i as the copy's source.
            return op.slot && !op.hasConstant && op.tail == StretchTail::MarkCopy;
        case StretchStep::SelectElement:
            return op.tail == StretchTail::StoreCopy || op.tail == StretchTail::StoreCopyClear;
        case StretchStep::ElementThenOperateStore:
            return true;
        case StretchStep::PushThenOperateStore:
        case StretchStep::PushThenCompareJump:
            return op.slot && op.secondSlot;
        case StretchStep::ConstOperateStoreDrop:
        case StretchStep::ConstCompareJump:
        case StretchStep::CountThenCompareJump:
            return op.slot;
        case StretchStep::CountThenCompareLocalJump:
            return op.slot && op.secondOp->slot;
        default:
            return false;
        }
    }

    /// Whether op is one of onlyLocals' steps on array elements, or the
    /// mark of a copy stored into one.
    static bool onElements(const StretchOp& op)
    {
        return op.step == StretchStep::SelectElement || op.step == StretchStep::ElementThenOperateStore ||
               (op.step == StretchStep::Select && op.tail == StretchTail::MarkCopy);
    }

    /// Where op may go on to: up to two steps.
    void successors(const StretchOp& op, const StretchOp* (&out)[2]) const
    {
        out[0] = out[1] = nullptr;
        // The steps on F's values that join a loop go on in order, or at a
        // test's target.
        if (usesOperands(op))
        {
            out[0] = op.nextOp;
            out[1] = jumpsOnOperands(op) ? jumpTarget(op) : nullptr;
            return;
        }
        switch (op.step)
        {
        case StretchStep::PushThenOperateStore:
        case StretchStep::ElementThenOperateStore:
            out[0] = op.targetOp;
            break;
        case StretchStep::ConstOperateStoreDrop:
        case StretchStep::Select:
        case StretchStep::SelectElement:
            out[0] = op.nextOp;
            break;
        case StretchStep::CountThenCompareJump:
        case StretchStep::CountThenCompareLocalJump:
            out[0] = op.secondOp->nextOp;
            out[1] = op.secondOp->targetOp;
            break;
        default:
            out[0] = op.nextOp;
            out[1] = op.targetOp;
            break;
        }
    }

    /// Finds the loops of steps that read and write only locals: from the
    /// start, and from each later step that begins one (the stretch may
    /// hold several loops, one after another). The loop from the start gets
    /// registers for its locals and keeps its operands and native calls
    /// (see traceOperands) where it can, else goes without them; the
    /// stretch hands back before each later one that could have them, to
    /// the stretch the loop's own turns start.
    void assignRegisters()
    {
        const std::size_t count = mOut.ops.size();
        // Steps taken by a loop, or tried as part of none.
        std::vector<std::uint8_t> taken(count, 0);
        for (std::size_t root = 0; root < count; ++root)
        {
            std::vector<std::uint32_t> members;
            RegisterLoop registers;
            bool assigned = root == 0 && count && assignStartWithOperands(taken, members, registers);
            if (!assigned)
            {
                if (taken[root] || !inLoopOnRegisters(mOut.ops[root]))
                    continue;
                assigned = findLoop(root, taken, members) && assignLoop(members, registers, false);
            }
            for (const std::uint32_t member : members)
                taken[member] = 1;
            if (!assigned)
                continue;
            if (root == 0)
            {
                mOut.registerSlots = std::move(registers.slots);
                mOut.numberRegisters = registers.numberRegisters;
                mOut.floatRegisters = registers.floatRegisters;
                mOut.steps = registers.steps;
            }
            else
            {
                // A later loop runs on registers from a stretch of its own,
                // which the interpreter decodes at the loop's head as the
                // loop turns: this one hands back on the ways into it.
                for (const std::uint32_t member : members)
                    mOut.ops[member].inRegisters = false;
                if (mOut.ops.size() < mOut.ops.capacity())
                    handBackBeforeLoop(root, members);
            }
        }
    }

    /// Tries the loop from the start with operands: F's values only (a loop
    /// that calls natives), then also I's, with none up to
    /// kMaxInheritedInts of its own found there at the start (pushed by the
    /// words before the stretch's start, as a constant operand of `%`).
    /// True once one way takes the loop, which members and registers then
    /// hold; otherwise they are empty and no step keeps operands.
    bool assignStartWithOperands(const std::vector<std::uint8_t>& taken, std::vector<std::uint32_t>& members,
                                 RegisterLoop& registers)
    {
        for (std::uint32_t way = 0; way <= kMaxInheritedInts + 1; ++way)
        {
            mOperandInts = way > 0;
            mWithOperands = traceOperands(way > 0 ? way - 1 : 0);
            if (!mWithOperands)
                continue;
            members.clear();
            registers = RegisterLoop{};
            if (inLoopOnRegisters(mOut.ops[0]) && findLoop(0, taken, members) &&
                assignLoop(members, registers, true))
                return true;
        }
        mWithOperands = mOperandInts = false;
        mOut.operandDepth = mOut.intOperandDepth = 0;
        members.clear();
        registers = RegisterLoop{};
        return false;
    }

    /// An Exit at the later loop starting at root, put before it on every
    /// way in from outside the loop: the loop's own steps turn straight to
    /// root.
    void handBackBeforeLoop(std::size_t root, const std::vector<std::uint32_t>& members)
    {
        const auto rootIndex = static_cast<std::uint16_t>(root);
        const auto index = static_cast<std::uint16_t>(mOut.ops.size());
        StretchOp handBack;
        handBack.position = handBack.nextPosition = mOut.ops[root].position;
        handBack.next = rootIndex;
        mOut.ops.push_back(handBack);
        StretchOp& added = mOut.ops.back();
        added.nextOp = &mOut.ops[root];
        added.targetOp = added.nextOp;
        std::vector<std::uint8_t> inside(mOut.ops.size(), 0);
        for (const std::uint32_t member : members)
            inside[member] = 1;
        inside[index] = 1;
        for (std::size_t i = 0; i < mOut.ops.size(); ++i)
        {
            if (inside[i])
                continue;
            StretchOp& op = mOut.ops[i];
            if (op.next == rootIndex)
            {
                op.next = index;
                op.nextOp = &added;
            }
            if (op.target == rootIndex)
            {
                op.target = index;
                op.targetOp = &added;
            }
        }
    }

    /// Depth-first over the steps on locals from root that no loop took:
    /// a step met again while still on the path closes a loop. members
    /// gets every step reached.
    bool findLoop(std::size_t root, const std::vector<std::uint8_t>& taken,
                  std::vector<std::uint32_t>& members)
    {
        enum : std::uint8_t
        {
            Unseen,
            OnPath,
            Done
        };
        std::vector<std::uint8_t> state(mOut.ops.size(), Unseen);
        std::vector<std::pair<const StretchOp*, std::uint32_t>> path;
        bool loops = false;
        path.emplace_back(&mOut.ops[root], 0);
        state[root] = OnPath;
        members.push_back(static_cast<std::uint32_t>(root));
        while (!path.empty())
        {
            auto& [op, tried] = path.back();
            const StretchOp* next[2];
            successors(*op, next);
            if (tried == 2)
            {
                state[static_cast<std::size_t>(op - mOut.ops.data())] = Done;
                path.pop_back();
                continue;
            }
            const StretchOp* const candidate = next[tried++];
            if (!candidate || !inLoopOnRegisters(*candidate))
                continue;
            const auto index = static_cast<std::size_t>(candidate - mOut.ops.data());
            if (taken[index])
                continue;
            if (state[index] == OnPath)
                loops = true;
            else if (state[index] == Unseen)
            {
                state[index] = OnPath;
                members.push_back(static_cast<std::uint32_t>(index));
                path.emplace_back(candidate, 0);
            }
        }
        return loops;
    }

    /// Gives the locals of a loop's steps registers and marks the steps;
    /// false (nothing marked) past kMaxRegisters. withOperands: the loop is
    /// the one from the start, with its native calls.
    bool assignLoop(const std::vector<std::uint32_t>& members, RegisterLoop& registers, bool withOperands)
    {
        std::vector<std::uint8_t>& slots = registers.slots;
        auto registerOf = [&](std::uint8_t slot) -> std::uint8_t
        {
            for (std::size_t r = 0; r < slots.size(); ++r)
                if (slots[r] == slot)
                    return static_cast<std::uint8_t>(r);
            slots.push_back(slot);
            return static_cast<std::uint8_t>(slots.size() - 1);
        };
        std::vector<std::uint8_t> numberSlots;
        std::vector<std::uint8_t> floatSlots;
        for (const std::uint32_t member : members)
        {
            StretchOp& op = mOut.ops[member];
            op.inRegisters = true;
            // Without native calls any step may start a run on registers.
            op.registerEntry =
                !withOperands || (mReached[member] && op.operandDepth == 0 && !op.inArgumentFrame);
            if (withOperands && usesOperands(op))
            {
                // Only selections select, and only storing tails store; any
                // other step leaves selected the local selected before it,
                // if any since the last call.
                if (op.step == StretchStep::TextArgumentCall)
                {
                    // The locals it passes must hold numbers; the last is
                    // selected last.
                    for (std::uint32_t i = 0; i < op.shape.count; ++i)
                    {
                        op.argumentRegisters[i] = registerOf(op.shape.argumentSlots[i]);
                        numberSlots.push_back(op.shape.argumentSlots[i]);
                    }
                    op.lastReg = op.argumentRegisters[op.shape.count - 1];
                    continue;
                }
                if (op.step != StretchStep::Select)
                {
                    const std::uint8_t before = mSelectedBefore[member];
                    op.lastReg = before ? registerOf(before) : DecodedStretch::kNoRegister;
                    continue;
                }
                op.reg = op.lastReg = registerOf(op.slot);
                if (op.tail == StretchTail::LoadTextArg)
                    numberSlots.push_back(op.slot);
                if (storesLocal(op) && op.reg < DecodedStretch::kMaxRegisters)
                    op.storedRegisters = static_cast<RegisterMask>(1u << op.reg);
                continue;
            }
            if (op.step == StretchStep::SelectElement || op.step == StretchStep::ElementThenOperateStore)
            {
                // reg is the index's register; the fused load stores the
                // local of slot, held in secondReg.
                op.reg = registerOf(op.secondSlot);
                numberSlots.push_back(op.secondSlot);
                if (op.step == StretchStep::ElementThenOperateStore)
                {
                    op.secondReg = registerOf(op.slot);
                    op.lastReg = op.secondReg;
                    if (op.secondReg < DecodedStretch::kMaxRegisters)
                        op.storedRegisters = static_cast<RegisterMask>(1u << op.secondReg);
                }
                continue;
            }
            op.reg = registerOf(op.slot);
            op.lastReg = op.reg;
            if (op.step == StretchStep::Select)
            {
                // A copy's source: selected, nothing stored.
                floatSlots.push_back(op.slot);
                continue;
            }
            if (op.step == StretchStep::PushThenOperateStore || op.step == StretchStep::PushThenCompareJump)
            {
                op.secondReg = registerOf(op.secondSlot);
                op.lastReg = op.secondReg;
            }
            // Past kMaxRegisters the marks are cleared below.
            const std::uint32_t stored =
                op.step == StretchStep::PushThenOperateStore ? op.secondReg
                : op.step == StretchStep::PushThenCompareJump || op.step == StretchStep::ConstCompareJump
                    ? DecodedStretch::kMaxRegisters
                    : op.reg;
            if (stored < DecodedStretch::kMaxRegisters)
                op.storedRegisters = static_cast<RegisterMask>(1u << stored);
        }
        // The bound of a count's test against a local.
        for (const std::uint32_t member : members)
        {
            StretchOp& op = mOut.ops[member];
            if (op.step == StretchStep::CountThenCompareLocalJump)
                op.secondReg = registerOf(op.secondOp->slot);
        }
        for (const std::uint32_t member : members)
        {
            StretchOp& op = mOut.ops[member];
            if (op.step != StretchStep::PushThenOperateStore)
                continue;
            const StretchOp& counting = *op.targetOp;
            const bool local = counting.step == StretchStep::CountThenCompareLocalJump;
            if (!counting.inRegisters || (counting.step != StretchStep::CountThenCompareJump && !local))
                continue;
            op.turnsWithCount =
                op.reg == counting.reg && op.secondReg != counting.reg && sumsInTurns(op, counting) &&
                (!local || (counting.secondReg != op.secondReg && counting.secondReg != counting.reg));
        }
        // An array's fill (`$t[%i] = %i` marks, then stores the copy) or
        // sum (`%s += $t[%i]`) before the count and its test, which turns
        // back to it: the turn runs as one.
        for (const std::uint32_t member : members)
        {
            StretchOp& op = mOut.ops[member];
            const StretchOp* counting = nullptr;
            if (op.step == StretchStep::Select && op.tail == StretchTail::MarkCopy &&
                op.nextOp->inRegisters && op.nextOp->step == StretchStep::SelectElement &&
                op.nextOp->tail == StretchTail::StoreCopyClear)
                counting = op.nextOp->nextOp;
            else if (op.step == StretchStep::ElementThenOperateStore)
                counting = op.targetOp;
            if (!counting || !counting->inRegisters ||
                (counting->step != StretchStep::CountThenCompareJump &&
                 counting->step != StretchStep::CountThenCompareLocalJump))
                continue;
            const StretchOp& test = *counting->secondOp;
            op.turnsWithCount = test.targetOp == &op || test.nextOp == &op;
        }
        // The turns run as one keep float readings only: a loop that also
        // reads or stores a local's int runs its steps one by one.
        const bool onInts =
            std::any_of(members.begin(), members.end(),
                        [this](std::uint32_t member) { return worksOnInts(mOut.ops[member]); });
        if (onInts)
            for (const std::uint32_t member : members)
                mOut.ops[member].turnsWithCount = false;
        if (slots.size() > DecodedStretch::kMaxRegisters)
        {
            for (const std::uint32_t member : members)
            {
                mOut.ops[member].inRegisters = mOut.ops[member].registerEntry = false;
                mOut.ops[member].turnsWithCount = false;
            }
            return false;
        }
        for (const std::uint32_t member : members)
        {
            const StretchOp& op = mOut.ops[member];
            if (op.step == StretchStep::ArgFrame || op.step == StretchStep::NativeCall ||
                op.step == StretchStep::TextArgumentCall)
                registers.steps = RegisterSteps::Calls;
            else if (onElements(op) && registers.steps == RegisterSteps::Locals)
                registers.steps = RegisterSteps::Elements;
        }
        for (const std::uint8_t slot : numberSlots)
            registers.numberRegisters |= static_cast<RegisterMask>(1u << registerOf(slot));
        for (const std::uint8_t slot : floatSlots)
            registers.floatRegisters |= static_cast<RegisterMask>(1u << registerOf(slot));
        return true;
    }

    DecodedStretch& mOut;
    const NativeSitePredicate& mNativeSite;
    /// Set while registers are given with native calls; the steps on F's
    /// values traceOperands found, by index.
    bool mWithOperands = false;
    /// Set when I's steps, and locals' int loads and stores, are among the
    /// steps on operands.
    bool mOperandInts = false;
    std::vector<bool> mOperandSteps;
    std::vector<bool> mReached;
    /// By step, the local slot selected last before it (0: none, or none
    /// since a native call).
    std::vector<std::uint8_t> mSelectedBefore;
};
} // namespace

void planStretchRegisters(DecodedStretch& out, const NativeSitePredicate& nativeSite)
{
    StretchRegisterPlan(out, nativeSite).run();
}
