// The run of numeric stretches: from their decoded steps (runDecodedStretch)
// and, for loops on locals only, in registers (runRegisterSteps,
// decodedStretchRegisters.cpp). decodedStretch.cpp
// makes the steps; every step here does what the words it stands for do,
// through the interpreter's own stores and scriptArithmetic.h.
#include "console/engine/consoleConstructor.h"
#include "console/runtime/decodedStretchSteps.h"

namespace CompiledEval
{
/// The first half of a step on two variables: the first one selected and
/// its value loaded into pushed, which stays in a register. False when the
/// run must hand back between the two halves (it ends, or the code
/// changed): pushed is then on F, where the words leave it.
[[gnu::always_inline]] inline bool loadFirstOfTwo(NumericStretch& run, const StretchOp* op,
                                                  const StretchCache& cache, std::uint32_t version,
                                                  bool& outside, double& pushed)
{
    run.selected = true;
    VariableEntry* const first = selectNoting(run, op->slot, op->create, op->name, outside);
    gEvalState.mCurrentVariable = first;
    pushed = loadNoting(first, outside);
    if (outside && (gRunEnding || cache.version() != version))
    {
        gFloatStack[++gFloatTop] = pushed;
        return false;
    }
    return true;
}

/// Runs the CountThenCompareJump or CountThenCompareLocalJump op as its
/// case in runDecodedStretch does when it reaches nothing outside: a found
/// local holding a plain value without listeners or constant mark (F's room
/// for the count's constant is the caller's to check). Returns the step to
/// go on at: op itself when the count did not run, the test's own step
/// when its bound is not a plain local found yet; null when the turn ran
/// out the budget (the run then hands back at the test's target).
[[gnu::always_inline]] inline const StretchOp* runLeanCount(NumericStretch& run, const StretchOp* op)
{
    VariableEntry* const variable = run.localSlots[op->slot - 1];
    if (!variable || variable->mExtras || variable->mValue.getKind() >= 0 ||
        variable->mValue.getBufferSize() != 0)
        return op;
    run.selected = true;
    gEvalState.mCurrentVariable = variable;
    const float stored = ScriptStores::storedFloat(
        loopOperate(op->arith, ScriptStores::loadedFloat(variable->mValue.getFloat()), op->constant));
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
        bound = ScriptStores::loadedFloat(bounding->mValue.getUntypedFloat());
        comparison = test->secondArith;
    }
    if (loopCompare(comparison, static_cast<double>(stored), bound) != test->jumpIfTrue)
        return test->nextOp;
    return turnRanOut(op, test->targetOp) ? nullptr : test->targetOp;
}

/// A MethodCall step whose call did not run kSkipAfterDeclines times in a
/// row hands back at once, trying again only once in kRetryInterval
/// hand-backs: a try that fails costs about as much as the call, and the
/// handler tries again anyway.
constexpr std::uint8_t kSkipAfterDeclines = 2;
constexpr std::uint8_t kRetryInterval = 255;

/// Whether the MethodCall step op hands back without trying its call.
[[gnu::always_inline]] inline bool skipsMethodCall(const NumericStretch& run, const StretchOp* op)
{
    if (run.noCalls)
        return true;
    if (op->declines < kSkipAfterDeclines)
        return false;
    if (++op->untried < kRetryInterval)
        return true;
    // Tried once more: a failure goes back to skipping.
    op->untried = 0;
    op->declines = kSkipAfterDeclines - 1;
    return false;
}

/// Where the words go on after the MethodCall step op's call ran as how
/// says, its last call word at callAt: the step's own position when the
/// call did not run (the words then make it), its nextPosition when the
/// result was stored or dropped. A text result the next argument passes
/// with its readings is passed here, as that argument's word would pass it
/// right after the handler.
[[gnu::always_inline]] inline std::uint32_t afterMethodCall(NumericStretch& run, const StretchOp* op,
                                                            DirectCall how, std::uint32_t callAt,
                                                            const DirectCallReadings& readings)
{
    if (how == DirectCall::NotRun)
    {
        if (op->declines < kSkipAfterDeclines)
            ++op->declines;
        return op->position;
    }
    op->declines = 0;
    // The handler forgets the run's object and field selections, as a
    // selection does.
    run.selected = true;
    const std::uint32_t after = callAt + 6;
    switch (how)
    {
    case DirectCall::Stored:
        return after + 5;
    case DirectCall::PassedOn:
    case DirectCall::Dropped:
        return after + 1;
    default:
        break;
    }
    if (!readings.withReadings || gRunEnding)
        return after;
    // The OpArgText at after (the call read that word after it ran), given
    // the readings.
    ScriptStringStack& S = gScriptStringStack;
    const std::uint32_t offset = S.getStart();
    checkPush(S.push() &&
              gScriptValueStack.pushStringStackNumber(offset, readings.floatReading, readings.intReading));
    return after + 1;
}

/// Runs a MethodCall step as its frame's handler runs the call directly
/// (compiledEvalHandlersCalls.inc), and returns where the words go on after
/// it (see afterMethodCall).
[[gnu::always_inline]] inline std::uint32_t runMethodCall(NumericStretch& run, const StretchOp* op)
{
    if (skipsMethodCall(run, op))
        return op->position;
    CodeBlock& block = run.block;
    std::uint32_t callAt = op->secondPosition;
    DirectCallReadings readings;
    const DirectCall how =
        runDirectMethodCall(block, run, block.code, op->operand, block.codeSize, run.callSites,
                            run.callSiteCount, run.isCall, op->create, callAt, readings);
    return afterMethodCall(run, op, how, callAt, readings);
}

/// runMethodCall of a step with a shape (see MethodCallShape) that has not
/// declined of late, where the run may call and the stacks take the call's
/// frames: the call runs from its shape, or else the general way. A stored
/// result is the last call's: the words go on where the step leads.
[[gnu::always_inline]] inline std::uint32_t runShapedCall(NumericStretch& run, const StretchOp* op,
                                                          std::uint32_t depthLeft)
{
    DirectCallReadings readings;
    const DirectCall how = runShapedMethodCall(run, op->shape, op->secondPosition, depthLeft, readings);
    if (how == DirectCall::NotRun)
        return runMethodCall(run, op);
    if (how == DirectCall::Stored) [[likely]]
    {
        op->declines = 0;
        run.selected = true;
        return op->nextPosition;
    }
    return afterMethodCall(run, op, how, readings.lastCallAt, readings);
}

/// What runCallSteps returns when the stretch goes on at the step it left.
constexpr std::uint32_t kCallStepsGoOn = ~0u;

/// Runs the MethodCall step op and the statements of method calls one after
/// another, with a loop's count and test after the last, without the
/// stretch's dispatch: a loop of calls turns here. Returns the position the
/// stretch hands back at, or kCallStepsGoOn with op the step it goes on at.
/// cache, version and constantRoom are the stretch's (see
/// runDecodedStretch). Out of line, with what the steps keep across their
/// calls in registers of its own.
[[gnu::noinline]] std::uint32_t runCallSteps(NumericStretch& run, const StretchOp*& op,
                                             const StretchCache& cache, std::uint32_t version,
                                             std::uint32_t constantRoom)
{
    // Between the steps the stacks stand as they stand now (a call that ran
    // closed what it opened), and each call returns at the nesting it was
    // made at. Room for two frames: a chain whose frames are left shut may
    // open both.
    const bool shapedCallsRun = !run.noCalls && !directCallOverflows(true);
    const std::uint32_t depthLeft = directCallDepthLeft();
    const StretchOp* step = op;
    for (;;)
    {
        const std::uint32_t after = shapedCallsRun && step->shape.count && step->declines < kSkipAfterDeclines
                                        ? runShapedCall(run, step, depthLeft)
                                        : runMethodCall(run, step);
        if (after != step->nextPosition || gRunEnding || cache.version() != version)
            return after;
        const bool counts = step->countsNext;
        step = step->nextOp;
        if (counts && gFloatTop < constantRoom)
        {
            const StretchOp* const next = runLeanCount(run, step);
            if (!next)
                return step->secondOp->targetOp->position;
            step = next;
        }
        if (step->step != StretchStep::MethodCall)
        {
            op = step;
            return kCallStepsGoOn;
        }
    }
}

/// Fills cell with value, a local passed as its text to a native that only
/// reads its arguments, as pushLocalArgument would push it (see
/// passLocalArgument). False, with the cell left to be filled again, for a
/// value whose text would be copied (its copy would go on the string stack).
[[gnu::always_inline]] inline bool fillTextArgument(ScriptValue& value, ScriptValue& cell)
{
    ScriptValue* filled = nullptr;
    return passLocalArgument(
        value, [] { return true; }, [&cell] { return &cell; }, filled);
}

/// runTextArgumentCall of a call some argument of which goes on the string
/// stack, or whose cells the value stack would not take in place: the
/// frames opened, each local pushed, the native called, both frames closed.
[[gnu::noinline]] std::uint32_t runTextArgumentCallOnStacks(NumericStretch& run, const StretchOp* op,
                                                            const NamespaceEntry& native,
                                                            VariableEntry* const* arguments)
{
    const MethodCallShape& shape = op->shape;
    // The two frames open together or not at all, so popFrames stays balanced.
    if (!gScriptStringStack.pushFrame())
    {
        endRunStacksExhausted();
        return op->position;
    }
    if (!gScriptValueStack.pushFrame())
    {
        gScriptStringStack.popFrame();
        endRunStacksExhausted();
        return op->position;
    }
    run.selected = true;
    const auto byReference = [] { return true; };
    for (std::uint32_t i = 0; i < shape.count; ++i)
    {
        gEvalState.mCurrentVariable = arguments[i];
        checkPush(pushLocalArgument(arguments[i], byReference) != nullptr);
    }
    if (gRunEnding)
        return op->secondPosition;
    noteCallPosition(run, op->secondPosition);
    double value = 0.0;
    const NativeRun ran = runNumberNative(native, op->name, value);
    if (ran == NativeRun::Exhausted)
    {
        endRunStacksExhausted();
        popFrames();
        return op->secondPosition;
    }
    // Refused after all: the call's handler takes the frames as they stand.
    if (ran != NativeRun::Done)
        return op->secondPosition;
    if (op->arith == OpTextToFloat)
        pushFloat(value);
    return kCallStepsGoOn;
}

/// The site of the TextArgumentCall op where it holds a native of numbers
/// that only reads its arguments, which the stretch may call itself; null
/// where the interpreter's handlers make the call (a script function, a
/// native of texts, calls off in this run, warnings on).
[[gnu::always_inline]] inline const CodeBlock::CallSite* textArgumentNativeSite(const NumericStretch& run,
                                                                                const StretchOp* op)
{
    const CodeBlock::CallSite* const site =
        op->operand < run.callSiteCount ? run.callSites + op->operand : nullptr;
    if (run.noCalls || gWarnUndefinedScriptVariables || !site ||
        !siteRunsNumberNative(*site, op->shape.count + 1u, op->create) || !site->entry->mHeader ||
        !site->entry->mHeader->readsArgumentsOnly())
        return nullptr;
    return site;
}

/// Runs the TextArgumentCall op as the frame's handler and the call's run
/// its words while the call's site holds a native of numbers that only
/// reads its arguments and every local passed was found before, and pushes
/// the result on F or drops it. Such a native sees its arguments only
/// through the vector it is given, so the cells the value stack would hold
/// are filled in cells of the step's own, without opening and closing a frame there,
/// wherever that frame and its cells would go in place; the frame on S
/// only where it would not open in place. Returns where
/// the stretch hands back, kCallStepsGoOn when it goes on at the next step.
/// Out of line, away from the stretch's other steps.
[[gnu::noinline]] std::uint32_t runTextArgumentCall(NumericStretch& run, const StretchOp* op)
{
    const MethodCallShape& shape = op->shape;
    const CodeBlock::CallSite* const site = textArgumentNativeSite(run, op);
    if (!site)
        return op->position;
    VariableEntry* arguments[MethodCallShape::kMaxArguments];
    for (std::uint32_t i = 0; i < shape.count; ++i)
        if (!(arguments[i] = run.localSlots[shape.argumentSlots[i] - 1]))
            return op->position;
    const NamespaceEntry& native = *site->entry;
    // One set of cells serves every such call: these natives keep no
    // reference to a cell past the call and run no script that could make
    // another.
    static RegisterCallCells cells;
    static_assert(MethodCallShape::kMaxArguments <= DecodedStretch::kMaxNativeArguments);
    bool inCells = gScriptValueStack.getFrameCount() < ScriptValueStack::MaxFrames &&
                   gScriptValueStack.getTop() + shape.count + 1u <= ScriptValueStack::MaxCells;
    // A native with a texts entry is called on the locals' texts from the
    // step's next run on (see runReadyTextsCall).
    op->readyNative = site->entry;
    op->readyTexts = site->entry->mHeader->mTextsEntry;
    op->readySequence = site->sequence;
    ScriptValue* const cell = cells.argumentCells(shape.count);
    for (std::uint32_t i = 0; inCells && i < shape.count; ++i)
        inCells = fillTextArgument(arguments[i]->mValue, cell[i]);
    if (!inCells)
        return runTextArgumentCallOnStacks(run, op, native, arguments);
    // Such a native leaves the stacks alone: where the frame on S would
    // open in place, opening and closing it only empties the current text.
    const bool frameOpened = !gScriptStringStack.frameFitsInPlace();
    if (frameOpened && !gScriptStringStack.pushFrame())
    {
        endRunStacksExhausted();
        return op->position;
    }
    run.selected = true;
    gEvalState.mCurrentVariable = arguments[shape.count - 1];
    noteCallPosition(run, op->secondPosition);
    const double value = cells.callFilled(native, op->name, shape.count, frameOpened);
    if (op->arith == OpTextToFloat)
        pushFloat(value);
    return kCallStepsGoOn;
}

/// The runner made for a loop on registers that holds steps.
[[gnu::always_inline]] inline auto registerRunner(RegisterSteps steps)
{
    return steps == RegisterSteps::Calls      ? runRegisterSteps<RegisterSteps::Calls>
           : steps == RegisterSteps::Elements ? runRegisterSteps<RegisterSteps::Elements>
                                              : runRegisterSteps<RegisterSteps::Locals>;
}

/// runTextArgumentCall of a call whose site still holds the native with a
/// texts entry a run found for it before (see StretchOp::readyNative), each
/// local passed holding a text, where the stacks would take the call's
/// frames in place: the entry called on the texts, the current text left
/// empty, and value set to the result, which the caller pushes on F or
/// drops. False, with nothing done, otherwise.
[[gnu::always_inline]] inline bool runReadyTextsCall(NumericStretch& run, const StretchOp* op, double& value)
{
    const std::int32_t sequence = Namespace::getCacheSequence();
    const CodeBlock::CallSite* const site =
        op->operand < run.callSiteCount ? run.callSites + op->operand : nullptr;
    if (!op->readyTexts || !site || site->entry != op->readyNative || op->readySequence != sequence ||
        site->sequence != sequence || run.noCalls || gWarnUndefinedScriptVariables ||
        !(op->create ? site->named && site->lookedIn == site->named : site->lookedIn == Namespace::global()) ||
        !ScriptRunBudget::allowsNative(site->entry->mFunctionName))
        return false;
    const MethodCallShape& shape = op->shape;
    const char* texts[MethodCallShape::kMaxArguments];
    VariableEntry* last = nullptr;
    for (std::uint32_t i = 0; i < shape.count; ++i)
    {
        last = run.localSlots[shape.argumentSlots[i] - 1];
        if (!last || (last->mValue.getKind() != ScriptValue::KindText &&
                      last->mValue.getKind() != ScriptValue::KindReferencedText))
            return false;
        texts[i] = last->mValue.getTextOfTextCell();
    }
    if (gScriptValueStack.getFrameCount() >= ScriptValueStack::MaxFrames ||
        gScriptValueStack.getTop() + shape.count + 1u > ScriptValueStack::MaxCells ||
        !gScriptStringStack.frameFitsInPlace())
        return false;
    run.selected = true;
    gEvalState.mCurrentVariable = last;
    noteCallPosition(run, op->secondPosition);
    value = op->readyTexts(texts, shape.count);
    closeRegisterCallFrame(false);
    return true;
}

/// The plain local (found, untyped, without listeners or constant mark)
/// the Select step op operates F's top into and drops it (`%n += f(...)`
/// after the call that pushes f's result), else null: a store into it
/// reaches nothing outside the stretch.
[[gnu::always_inline]] inline VariableEntry* operatedPlainLocal(NumericStretch& run, const StretchOp* op)
{
    if (op->step != StretchStep::Select || op->tail != StretchTail::LoadOperateStoreDrop || op->hasConstant ||
        !op->slot)
        return nullptr;
    VariableEntry* const variable = run.localSlots[op->slot - 1];
    return variable && !variable->mExtras && !variable->mValue.isTyped() ? variable : nullptr;
}

/// Runs a decoded stretch; the same effects, in the same order, as the
/// interpreter's handlers running the words it was decoded from. A run can only
/// be told to end, and the code only be rewritten, from outside the
/// stretch: by a store's listeners, a report of a missing variable or a
/// constant, or a push that exhausts a stack. Each step that may reach
/// outside looks at both afterwards and hands back where the words lead
/// (the interpreter then ends the run, or goes on with the words as they
/// now are); the other steps need not look.
/// Whether an element step's tail only reads its element's number or
/// stores one (stores: only stores one), or marks it as a copy whose store
/// is the next step's, or stores a copy of a number into it: an element
/// kept as its float is then reached in place (see findElementByNumber). A
/// load after a selection that makes the element is an operation's, whose
/// store may come from the words after: that element goes through its
/// entry, as it does for an int store or a copy that a float would not
/// keep as it is.
[[gnu::always_inline]] inline bool tailOfNumberOnly(const StretchOp* op, bool stores)
{
    constexpr auto bit = [](StretchTail tail) { return 1u << static_cast<unsigned>(tail); };
    constexpr std::uint32_t storing =
        bit(StretchTail::Store) | bit(StretchTail::StoreDrop) | bit(StretchTail::StoreInt) | bit(StretchTail::StoreIntDrop);
    constexpr std::uint32_t loading = bit(StretchTail::LoadInt) | bit(StretchTail::LoadPush) |
                                      bit(StretchTail::LoadCompare) | bit(StretchTail::LoadCompareJump);
    constexpr std::uint32_t copying = bit(StretchTail::StoreCopy) | bit(StretchTail::StoreCopyClear);
    static_assert(static_cast<unsigned>(StretchTail::LoadTextArg) < 32);
    const std::uint32_t tail = bit(op->tail);
    if ((tail & (stores || op->create ? storing : storing | loading)) != 0)
        return (op->tail != StretchTail::StoreInt && op->tail != StretchTail::StoreIntDrop) ||
               intStoresAsFloat(ScriptStores::storedInt(topInt()));
    if (stores)
        return false;
    if (op->tail == StretchTail::MarkCopy)
    {
        // The next step selects the copy's target, which runs nothing, and
        // stores the copy.
        const StretchOp* const next = op->nextOp;
        return !op->create && next && (next->step == StretchStep::Select || next->step == StretchStep::SelectElement) &&
               (bit(next->tail) & copying) != 0;
    }
    if ((tail & copying) != 0)
    {
        VariableEntry* const source = gEvalState.mCopyVariable;
        return source && (source->mValue.getKind() == ScriptValue::KindFloat ||
                          (source->mValue.getKind() == ScriptValue::KindInt &&
                           intStoresAsFloat(source->mValue.getIntOfIntCell())));
    }
    return false;
}

/// What a Store or StoreDrop tail leaves on F once the value is stored.
[[gnu::always_inline]] inline void finishFloatStore(const StretchOp* op, bool haveConstant)
{
    if (op->tail == StretchTail::StoreDrop)
    {
        if (!haveConstant)
            popFloat();
    }
    else if (haveConstant)
        pushFloat(op->constant);
}

/// What a StoreIntDrop tail takes off I once the value is stored.
[[gnu::always_inline]] inline void finishIntStore(const StretchOp* op)
{
    if (op->tail == StretchTail::StoreIntDrop)
        popInt();
}

/// The tail of an element step whose element is kept as its float in
/// slot, the tail only reading or storing its number (tailOfNumberOnly):
/// as the tail does with an entry. Returns whether a compare's jump is
/// taken.
[[gnu::always_inline]] inline bool runFloatElementTail(const StretchOp* op, ElementSlot& slot, bool haveConstant)
{
    const double constant = op->constant;
    switch (op->tail)
    {
    case StretchTail::LoadCompareJump:
        return compareFloats(op->arith, ScriptStores::loadedFloat(slot.getFloat()),
                             haveConstant ? constant : popFloat()) == op->jumpIfTrue;
    case StretchTail::LoadInt:
        if (haveConstant)
            pushFloat(constant);
        pushInt(ScriptStores::loadedInt(ScriptStores::intReadingOfFloat(slot.getFloat())));
        break;
    case StretchTail::LoadPush:
        if (haveConstant)
            pushFloat(constant);
        pushFloat(ScriptStores::loadedFloat(slot.getFloat()));
        break;
    case StretchTail::LoadCompare:
        pushInt(compareFloats(op->arith, ScriptStores::loadedFloat(slot.getFloat()),
                              haveConstant ? constant : popFloat())
                    ? 1
                    : 0);
        break;
    case StretchTail::Store:
    case StretchTail::StoreDrop:
        slot.setFloat(ScriptStores::storedFloat(haveConstant ? constant : topFloat()));
        finishFloatStore(op, haveConstant);
        break;
    case StretchTail::StoreInt:
    case StretchTail::StoreIntDrop:
        if (haveConstant)
            pushFloat(constant);
        slot.setFloat(static_cast<float>(ScriptStores::storedInt(topInt())));
        finishIntStore(op);
        break;
    case StretchTail::MarkCopy:
        if (haveConstant)
            pushFloat(constant);
        markElementFloatCopy(slot);
        break;
    case StretchTail::StoreCopy:
    case StretchTail::StoreCopyClear:
        if (haveConstant)
            pushFloat(constant);
        storeCopyIntoElementFloat(slot);
        if (op->tail == StretchTail::StoreCopyClear)
            gEvalState.mCopyVariable = nullptr;
        break;
    default:
        // tailOfNumberOnly takes no other tail.
        __builtin_unreachable();
    }
    return false;
}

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
        op = registerRunner(stretch.steps)(run, stretch.registerSlots, stretch.numberRegisters,
                                           stretch.floatRegisters, stretch.operandDepth,
                                           stretch.intOperandDepth, op);
        // A native called from there may have ended the run or rewritten code.
        QUENOR_STRETCH_CHECK(op->position);
    }

    // Each step ends in a jump of its own through this table, in the order
    // of StretchStep, so that the processor learns which step follows which.
    static const void* const kSteps[] = {
        &&onExit, &&onJump, &&onFloatOperation, &&onFloatNegate, &&onDropFloat, &&onArgFloat, &&onSelect,
        &&onPushThenOperateStore, &&onConstOperateStoreDrop, &&onConstCompareJump, &&onCountThenCompareJump,
        &&onPushThenCompareJump, &&onPushInt, &&onIntOperation, &&onFloatToInt, &&onIntToFloat,
        &&onCountThenCompareLocalJump, &&onSelectElement, &&onArgFrame, &&onNativeCall,
        &&onElementThenOperateStore, &&onPushFloat, &&onTextArgumentCall, &&onArgIntConstant, &&onMethodCall,
        &&onTextJoinStore, &&onFloatCompare, &&onCompareJump, &&onIntJump, &&onIntJumpKeep, &&onFloatJump,
        &&onIntNot, &&onIntComplement, &&onFloatNot};
    static_assert(std::size(kSteps) == static_cast<std::size_t>(StretchStep::FloatNot) + 1);
#define QUENOR_STRETCH_NEXT() goto* kSteps[static_cast<std::uint8_t>(op->step)]
    QUENOR_STRETCH_NEXT();
    {
        {
        onExit:
            return op->position;
        onJump:
            if (turnRanOut(op, op->targetOp))
                return op->targetOp->position;
            op = op->targetOp;
            QUENOR_STRETCH_NEXT();
        onFloatOperation:
        {
            const double a = popFloat();
            topFloat() = applyFloatOperation(op->arith, a, topFloat());
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onFloatNegate:
            topFloat() = -topFloat();
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onDropFloat:
            popFloat();
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onPushFloat:
            // Where the push would grow F, the words push it.
            if (gFloatTop >= gFloatPushLimit)
                return op->position;
            gFloatStack[++gFloatTop] = op->constant;
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onArgFloat:
            checkPush(gScriptValueStack.pushFloat(ScriptStores::storedFloat(popFloat())) != nullptr);
            QUENOR_STRETCH_CHECK(op->nextPosition);
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onArgIntConstant:
            checkPush(gScriptValueStack.pushInt(op->operand) != nullptr);
            QUENOR_STRETCH_CHECK(op->nextPosition);
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        // The int stack's words as their handlers run them; where a push
        // would grow a stack, the handler runs the word.
        onPushInt:
            if (gIntTop >= gIntPushLimit)
                return op->position;
            gIntStack[++gIntTop] = op->operand;
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onIntOperation:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(op->arith, a, topInt());
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onFloatToInt:
        {
            if (gIntTop >= gIntPushLimit)
                return op->position;
            gIntStack[++gIntTop] = floatToInt(popFloat());
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onIntToFloat:
        {
            if (gFloatTop >= gFloatPushLimit)
                return op->position;
            gFloatStack[++gFloatTop] = intToFloat(popInt());
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onConstOperateStoreDrop:
        {
            if (gFloatTop >= constantRoom)
                return op->position;
            bool outside = false;
            runCount(run, op, outside);
            if (outside)
                QUENOR_STRETCH_CHECK(op->nextPosition);
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onCountThenCompareJump:
        onCountThenCompareLocalJump:
        {
            if (gFloatTop >= constantRoom)
                return op->position;
            // Nothing reaches outside: the count and test at once.
            if (const StretchOp* const next = runLeanCount(run, op); next != op)
            {
                if (!next)
                    return op->secondOp->targetOp->position;
                op = next;
                QUENOR_STRETCH_NEXT();
            }
            // The count reaches outside (every way runLeanCount declines
            // does); the comparison then runs as a step of its own.
            bool outside = false;
            runCount(run, op, outside);
            QUENOR_STRETCH_CHECK(op->nextPosition);
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onPushThenCompareJump:
        {
            // As PushThenOperateStore: the pushed value stays in a register.
            if (gFloatTop >= loadRoom)
                return op->position;
            bool outside = false;
            double pushed;
            if (!loadFirstOfTwo(run, op, cache, version, outside, pushed))
                return op->secondPosition;
            VariableEntry* const second =
                selectNoting(run, op->secondSlot, op->secondCreate, op->secondName, outside);
            gEvalState.mCurrentVariable = second;
            const bool taken =
                loopCompare(op->secondArith, loadNoting(second, outside), pushed) == op->jumpIfTrue;
            if (outside)
                QUENOR_STRETCH_CHECK(taken ? op->targetPosition : op->nextPosition);
            if (taken && turnRanOut(op, op->targetOp))
                return op->targetOp->position;
            op = taken ? op->targetOp : op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onConstCompareJump:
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
            if (taken && turnRanOut(op, op->targetOp))
                return op->targetOp->position;
            op = taken ? op->targetOp : op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onPushThenOperateStore:
        {
            // The pushed value would sit just above F's top; where pushing it
            // would grow F, the words run.
            if (gFloatTop >= loadRoom)
                return op->position;
            bool outside = false;
            double pushed;
            if (!loadFirstOfTwo(run, op, cache, version, outside, pushed))
                return op->nextPosition;
            VariableEntry* const target =
                selectNoting(run, op->secondSlot, op->secondCreate, op->secondName, outside);
            gEvalState.mCurrentVariable = target;
            assignNoting(
                target,
                ScriptStores::storedFloat(loopOperate(op->secondArith, loadNoting(target, outside), pushed)),
                outside);
            if (outside)
                QUENOR_STRETCH_CHECK(op->targetPosition);
            op = op->targetOp;
            QUENOR_STRETCH_NEXT();
        }
        onSelect:
        onSelectElement:
        onElementThenOperateStore:
            goto onSelection;
        onArgFrame:
        onNativeCall:
            // Outside registers calls are the words'.
            return op->position;
        onMethodCall:
        {
            // The step it goes on at comes back through a local of its own,
            // so that op itself stays in a register across every step.
            const StretchOp* goOnAt = op;
            const std::uint32_t handBackAt = runCallSteps(run, goOnAt, cache, version, constantRoom);
            if (handBackAt != kCallStepsGoOn)
                return handBackAt;
            op = goOnAt;
            QUENOR_STRETCH_NEXT();
        }
        onFloatCompare:
        {
            // As the comparison's handler: both popped, the result pushed.
            if (gIntTop >= gIntPushLimit)
                return op->position;
            const double a = popFloat();
            const double b = popFloat();
            gIntStack[++gIntTop] = compareFloats(op->arith, a, b) ? 1 : 0;
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onCompareJump:
        onIntJump:
        onIntJumpKeep:
        onFloatJump:
        {
            // The value tested, taken off its stack as the jump's word
            // takes it (a comparison's result goes straight to its jump; a
            // Keep jump leaves its value for the target).
            bool taken;
            if (op->step == StretchStep::CompareJump)
            {
                const double a = popFloat();
                const double b = popFloat();
                taken = compareFloats(op->arith, a, b) == op->jumpIfTrue;
            }
            else if (op->step == StretchStep::IntJump)
                taken = (popInt() != 0) == op->jumpIfTrue;
            else if (op->step == StretchStep::IntJumpKeep)
            {
                taken = (topInt() != 0) == op->jumpIfTrue;
                if (!taken)
                    popInt();
            }
            else
                taken = (popFloat() != 0.0) == op->jumpIfTrue;
            if (taken && jumpRanOut(op))
                return op->targetOp->position;
            op = taken ? op->targetOp : op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onIntNot:
            topInt() = intNot(topInt());
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onIntComplement:
            topInt() = ~topInt();
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        onFloatNot:
        {
            if (gIntTop >= gIntPushLimit)
                return op->position;
            const std::int64_t value = floatNot(popFloat());
            gIntStack[++gIntTop] = value;
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onTextJoinStore:
        {
            // As OpLoadText's handler joins and stores: only a whole number
            // printed as plain digits, written at once.
            ScriptStringStack& S = gScriptStringStack;
            const std::uint32_t number = elementNumberOf(run.localSlots[op->secondSlot - 1]);
            const char* const text = run.strings + op->operand;
            if (text != op->measuredText)
            {
                op->measuredLength = static_cast<std::uint32_t>(std::strlen(text));
                op->measuredText = text;
            }
            if (number >= NumberedVariableIndex::MaxNumber ||
                !S.setTextJoinedNumber(text, op->measuredLength, number))
                return op->position;
            run.selected = true;
            VariableEntry* const target = selectDecoded(run, op->slot, op->create, op->name);
            gEvalState.mCurrentVariable = target;
            QUENOR_STRETCH_CHECK(op->secondPosition);
            // assignText, whose checks a plain local passes at once.
            if (target && !target->mExtras)
                target->mValue.setText(S.getText(), S.getLength());
            else
            {
                assignText(target, S.getText(), S.getLength());
                QUENOR_STRETCH_CHECK(op->nextPosition);
            }
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        onTextArgumentCall:
        {
            if (op->arith == OpTextToFloat && gFloatTop >= loadRoom)
                return op->position;
            if (double value; runReadyTextsCall(run, op, value))
            {
                if (op->arith != OpTextToFloat)
                {
                    op = op->nextOp;
                    QUENOR_STRETCH_NEXT();
                }
                // A result operated into a plain local right away is
                // operated there as the selection's step would take it off
                // F; any other step finds it on F.
                const StretchOp* const next = op->nextOp;
                if (VariableEntry* const target = operatedPlainLocal(run, next))
                {
                    gEvalState.mCurrentVariable = target;
                    assignFloat(target,
                                ScriptStores::storedFloat(loopOperate(next->arith, loadFloat(target), value)));
                    op = next->nextOp;
                    QUENOR_STRETCH_NEXT();
                }
                pushFloat(value);
                op = next;
                QUENOR_STRETCH_NEXT();
            }
            const std::uint32_t handBackAt = runTextArgumentCall(run, op);
            if (handBackAt != kCallStepsGoOn)
                return handBackAt;
            // The native ran no script and changed nothing a script sees:
            // the run goes on, on the same code.
            op = op->nextOp;
            QUENOR_STRETCH_NEXT();
        }
        }

    onSelection:
        // A selection and its tail, as the word-by-word runner takes them.
        // Every step's jump may reach the tails below, so no local
        // initialised here is in their scope: they read the step's own fields.
        if (op->hasConstant && gFloatTop >= constantRoom)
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
            const std::uint32_t number = elementNumberOf(run.localSlots[op->secondSlot - 1]);
            // An element kept as its float, for a tail that reads or stores it.
            ElementSlot* floats = nullptr;
            // A base ending in a digit (%perm1[%i]) names the element its
            // joined name splits into.
            if (!findElementByNumber(op->name, number, op->create, variable, baseLength,
                                     op->step == StretchStep::SelectElement ? &floats : nullptr,
                                     [op] { return tailOfNumberOnly(op, true); }) &&
                number < NumberedVariableIndex::MaxNumber)
                variable = elementOfDigitBase(op->name, baseLength, number, op->create);
            if (!variable)
            {
                if (!floats)
                    return op->position;
                if (!tailOfNumberOnly(op, false))
                {
                    floats = nullptr;
                    variable = entryOfElementFloat(op->name, number);
                    if (!variable)
                        return op->position;
                }
                else
                {
                    run.selected = true;
                    gEvalState.mCurrentVariable = nullptr;
                    if (runFloatElementTail(op, *floats, op->hasConstant))
                    {
                        QUENOR_STRETCH_CHECK(op->targetPosition);
                        if (turnRanOut(op, op->targetOp))
                            return op->targetOp->position;
                        op = op->targetOp;
                        QUENOR_STRETCH_NEXT();
                    }
                    QUENOR_STRETCH_CHECK(op->nextPosition);
                    op = op->nextOp;
                    QUENOR_STRETCH_NEXT();
                }
            }
        }
        else
            variable = selectDecoded(run, op->slot, op->create, op->name);
        run.selected = true;
        gEvalState.mCurrentVariable = variable;
        // The tail as its own jump through a table in the order of StretchTail.
        static const void* const kTails[] = {
            &&tailNone, &&tailLoadInt, &&tailLoadPush, &&tailLoadOperate, &&tailLoadOperateStore,
            &&tailLoadOperateStoreDrop, &&tailLoadOperateArg, &&tailLoadCompare, &&tailLoadCompareJump,
            &&tailStore, &&tailStoreDrop, &&tailStoreInt, &&tailStoreIntDrop, &&tailMarkCopy,
            &&tailStoreCopy, &&tailStoreCopyClear, &&tailLoadTextArg};
        static_assert(std::size(kTails) == static_cast<std::size_t>(StretchTail::LoadTextArg) + 1);
        goto* kTails[static_cast<std::uint8_t>(op->tail)];
        {
        tailNone:
            if (op->hasConstant)
                pushFloat(op->constant);
            goto tailDone;
        tailLoadInt:
            if (op->hasConstant)
                pushFloat(op->constant);
            pushInt(ScriptStores::loadInt(variable));
            goto tailDone;
        tailLoadPush:
        {
            const double loaded = loadFloat(variable);
            if (op->hasConstant)
                pushFloat(op->constant);
            pushFloat(loaded);
            goto tailDone;
        }
        tailLoadOperate:
        tailLoadOperateStore:
        tailLoadOperateStoreDrop:
        tailLoadOperateArg:
        {
            // The loaded value is the top operand; the one below it is the constant.
            const double computed =
                loopOperate(op->arith, loadFloat(variable), op->hasConstant ? op->constant : topFloat());
            if (op->tail == StretchTail::LoadOperateArg)
            {
                if (!op->hasConstant)
                    popFloat();
                checkPush(gScriptValueStack.pushFloat(ScriptStores::storedFloat(computed)) != nullptr);
                goto tailDone;
            }
            if (op->tail != StretchTail::LoadOperate)
                assignFloat(gEvalState.mCurrentVariable, ScriptStores::storedFloat(computed));
            if (op->tail == StretchTail::LoadOperateStoreDrop)
            {
                if (!op->hasConstant)
                    popFloat();
                goto tailDone;
            }
            if (op->hasConstant)
                pushFloat(computed);
            else
                topFloat() = computed;
            goto tailDone;
        }
        tailLoadCompare:
        tailLoadCompareJump:
        {
            const double loaded = loadFloat(variable);
            const bool value = compareFloats(op->arith, loaded, op->hasConstant ? op->constant : popFloat());
            if (op->tail == StretchTail::LoadCompare)
            {
                pushInt(value ? 1 : 0);
                goto tailDone;
            }
            if (value == op->jumpIfTrue)
            {
                QUENOR_STRETCH_CHECK(op->targetPosition);
                if (turnRanOut(op, op->targetOp))
                    return op->targetOp->position;
                op = op->targetOp;
                QUENOR_STRETCH_NEXT();
            }
            goto tailDone;
        }
        tailStore:
        tailStoreDrop:
            assignFloat(gEvalState.mCurrentVariable,
                        ScriptStores::storedFloat(op->hasConstant ? op->constant : topFloat()));
            finishFloatStore(op, op->hasConstant);
            goto tailDone;
        tailStoreInt:
        tailStoreIntDrop:
            if (op->hasConstant)
                pushFloat(op->constant);
            assignInt(gEvalState.mCurrentVariable, ScriptStores::storedInt(topInt()));
            finishIntStore(op);
            goto tailDone;
        tailMarkCopy:
            if (op->hasConstant)
                pushFloat(op->constant);
            gEvalState.mCopyVariable = variable;
            goto tailDone;
        tailStoreCopy:
        tailStoreCopyClear:
            if (op->hasConstant)
                pushFloat(op->constant);
            storeCopyVariable();
            if (op->tail == StretchTail::StoreCopyClear)
                gEvalState.mCopyVariable = nullptr;
            goto tailDone;
        tailLoadTextArg:
            // Only a loop on registers passes it (outside one the step is an
            // Exit): the words pass the text.
            return op->position;
        }
    tailDone:
        QUENOR_STRETCH_CHECK(op->nextPosition);
        op = op->nextOp;
        QUENOR_STRETCH_NEXT();
    }
#undef QUENOR_STRETCH_NEXT
#undef QUENOR_STRETCH_CHECK
}

/// The count and test a stretch starts with, run without the set-up of
/// runDecodedStretch when they reach nothing outside (see runLeanCount).
/// Returns the step to go on at, op itself when the count did not run.
[[gnu::always_inline]] inline const StretchOp* runHeadCount(NumericStretch& run, const StretchOp* op)
{
    if (gRunEnding || gFloatTop + 2 >= gFloatStack.size())
        return op;
    // A turn that runs out leaves the ending to runDecodedStretch, which
    // returns at once.
    const StretchOp* const next = runLeanCount(run, op);
    return next ? next : op->secondOp->targetOp;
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

/// Runs the numeric stretch from ip (the shapes of loop bodies and
/// conditions decodeStretch reads) through its decoded form, decoding it on
/// the first visit, and returns the position of the first word it leaves to
/// the interpreter: ip itself when no decoded form fits this run (stretches
/// switched off, the block's cache full, another scope of locals), whose
/// handlers then run the words as they stand.
[[gnu::noinline]] std::uint32_t runNumericStretch(NumericStretch& run, std::uint32_t ip, bool noCalls)
{
    run.noCalls = noCalls;
    if (!StretchCache::isEnabled())
        return ip;
    StretchCache& cache = run.block.stretchCache();
    // A loop enters at the same position every turn.
    const DecodedStretch* stretch = cache.findLast(ip);
    if (!stretch)
    {
        if (cache.handsBack(ip))
            return ip;
        stretch = cache.find(ip);
        if (!stretch)
        {
            stretch = cache.add(ip, run.block.codeSize, decodeRunStretch(run, ip));
            if (!stretch)
                return ip;
        }
        cache.setLast(ip, stretch);
    }
    if (stretch->floats != run.floats ||
        (stretch->scope && (stretch->scope != run.slotScope || stretch->highestSlot > run.slotCount)))
        return ip;
    const StretchOp* op = stretch->ops.data();
    if (op->step == StretchStep::CountThenCompareJump || op->step == StretchStep::CountThenCompareLocalJump)
    {
        // A loop's count and test whose body runs word by word: most turns
        // leave the stretch right after them.
        op = runHeadCount(run, op);
        // A call the handlers make (a script function's, most often) is
        // handed to them before the stretch's set-up, on every turn.
        if (op->step == StretchStep::Exit ||
            (op->step == StretchStep::MethodCall && skipsMethodCall(run, op)) ||
            (op->step == StretchStep::TextArgumentCall && !op->inRegisters && !textArgumentNativeSite(run, op)))
            return op->position;
    }
    return runDecodedStretch(run, *stretch, op);
}
} // namespace CompiledEval
