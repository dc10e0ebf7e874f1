// Loops of decoded steps on locals only, run on copies of the locals'
// values in registers (runRegisterSteps).
//
// What it speeds: every turn of a loop whose steps touch only its locals,
// array elements by number and natives on numbers (counted loops, sums,
// fills, float arithmetic in locals, tests computed or joined by `&&` and
// `||`, branches and breaks inside the body). The step-by-step runner
// finds each local's variable entry and reads or writes its cell at every
// step; here the values are taken into registers once as the loop starts
// and written back as it leaves, and a statement's float and int steps
// run as three-address instructions on those registers
// (runOperandInstructions) with no operand stack between them. That is
// sound only for a loop the translation proves keeps to its locals (see
// registerSlots) and for locals whose stores reach nothing outside (no
// listener, constant mark, console type or owned text), which the
// step-by-step runner cannot assume of any stretch: so this stays a tier of
// its own, entered where both hold.
#include "console/runtime/decodedStretchLoops.h"

#include <bit>

namespace CompiledEval
{
/// An operand stack of a run on registers whose top value is a variable of
/// its own, which the compiler keeps in a processor register: a step on the
/// top reads and writes no memory. The values below it are below[1] up to
/// below[size - 1], from the bottom; below[0] takes the empty top a first
/// push moves down.
template <typename T>
struct TopHeldStack
{
    T top{};
    T below[DecodedStretch::kMaxOperands + 1];
    std::uint32_t size = 0;

    [[gnu::always_inline]] void push(T value)
    {
        below[size++] = top;
        top = value;
    }
    [[gnu::always_inline]] T pop()
    {
        const T value = top;
        top = below[--size];
        return value;
    }
    /// The value i from the bottom.
    T at(std::uint32_t i) const { return i + 1 == size ? top : below[i + 1]; }
};

/// The element a loop on registers without elements selected last: none,
/// whatever a step notes.
struct NoElement
{
    void operator=(VariableEntry*) {}
    operator VariableEntry*() const { return nullptr; }
};

/// The registers' int readings a run on I's values keeps as the steps keep
/// them (see runRegisterSteps): ints[r] is register r's where intReadings
/// has its bit, intStores marks the registers whose last store was an int's.
struct IntReadings
{
    std::uint32_t* ints;
    std::uint32_t& intReadings;
    std::uint32_t& intStores;

    /// What OpLoadVariableInt pushes for the local of register reg.
    [[gnu::always_inline]] std::int64_t load(std::uint8_t reg, const float* values) const
    {
        return ScriptStores::loadedInt((intReadings >> reg) & 1 ? ints[reg]
                                                                : ScriptStores::intReadingOfFloat(values[reg]));
    }
};

/// Runs the instructions of an OperandRun (an IntOperandRun when kInts), up
/// to the End after them, on the locals' registers and the temporaries: each computes its
/// value as the step it stands for (F's values are doubles, a local's
/// float store rounds to single precision, an int store keeps its int
/// reading and a float store forgets it); returns the last one's
/// comparison (1 when it holds), 0 when the last compares nothing. A run
/// on F's values alone has no int instruction and leaves the readings to
/// its caller. Each code has its own entry and goes on to the next
/// instruction by a jump of its own, so that a statement's instructions
/// cost little more than their operations.
template <bool kInts>
[[gnu::noinline]] int runOperandInstructions(const RegisterInstruction* instruction, float* values,
                                             double* temporaries, std::int64_t* intTemporaries,
                                             const IntReadings& readings)
{
    constexpr std::uint8_t kTemporary = RegisterInstruction::kTemporary;
    constexpr std::uint8_t kIntTemporary = RegisterInstruction::kIntTemporary;
    constexpr std::uint8_t kConstant = RegisterInstruction::kConstant;
    constexpr std::uint8_t kNone = RegisterInstruction::kNone;
    static_assert(RegisterInstruction::End == 14);
    static const void* const kCodes[] = {&&onAdd,           &&onSubtract,
                                         &&onMultiply,      &&onDivide,
                                         &&onNegate,        &&onMove,
                                         &&onCompare,       &&onIntOperation,
                                         &&onIntMove,       &&onFloatToInt,
                                         &&onIntToFloat,    &&onModuloConstant,
                                         &&onIntOperationConstant, &&onCompareConstant,
                                         &&onEnd};
    double result;
    std::int64_t intResult;
    // A float operand may read an int temporary as its float, as
    // OpIntToFloat converts it (only in a run on I's values).
#define QUENOR_FLOAT(operand)                                                                                  \
    (instruction->operand < kTemporary ? static_cast<double>(values[instruction->operand])                    \
     : instruction->operand < (kInts ? kIntTemporary : kConstant)                                             \
         ? temporaries[instruction->operand - kTemporary]                                                     \
     : instruction->operand < kConstant ? intToFloat(intTemporaries[instruction->operand - kIntTemporary])    \
                                        : instruction->constant)
#define QUENOR_INT(operand)                                                                                    \
    (instruction->operand < kTemporary  ? readings.load(instruction->operand, values)                         \
     : instruction->operand < kConstant ? intTemporaries[instruction->operand - kIntTemporary]                \
                                        : std::bit_cast<std::int64_t>(instruction->constant))
#define QUENOR_NEXT()                                                                                          \
    ++instruction;                                                                                             \
    goto* kCodes[instruction->code]
    // A float result kept and stored as a float, rounded as its store word
    // rounds it; an int result as OpSaveVariableInt stores it.
#define QUENOR_FLOAT_DONE()                                                                                    \
    if (instruction->temp != kNone)                                                                            \
        temporaries[instruction->temp - kTemporary] = result;                                                  \
    if (const std::uint8_t reg = instruction->reg; reg != kNone)                                               \
    {                                                                                                          \
        values[reg] = ScriptStores::storedFloat(result);                                                       \
        if constexpr (kInts)                                                                                   \
        {                                                                                                      \
            readings.intReadings &= ~(1u << reg);                                                              \
            readings.intStores &= ~(1u << reg);                                                                \
        }                                                                                                      \
    }                                                                                                          \
    QUENOR_NEXT()
#define QUENOR_INT_DONE()                                                                                      \
    if (instruction->temp != kNone)                                                                            \
        intTemporaries[instruction->temp - kIntTemporary] = intResult;                                         \
    if (const std::uint8_t reg = instruction->reg; reg != kNone)                                               \
    {                                                                                                          \
        const std::uint32_t stores = ScriptStores::storedInt(intResult);                                       \
        readings.ints[reg] = stores;                                                                           \
        values[reg] = ScriptStores::floatReadingOfInt(stores);                                                 \
        readings.intReadings |= 1u << reg;                                                                     \
        readings.intStores |= 1u << reg;                                                                       \
    }                                                                                                          \
    QUENOR_NEXT()
    goto* kCodes[instruction->code];
onAdd:
    result = QUENOR_FLOAT(a) + QUENOR_FLOAT(b);
    QUENOR_FLOAT_DONE();
onSubtract:
    result = QUENOR_FLOAT(a) - QUENOR_FLOAT(b);
    QUENOR_FLOAT_DONE();
onMultiply:
    result = QUENOR_FLOAT(a) * QUENOR_FLOAT(b);
    QUENOR_FLOAT_DONE();
onDivide:
    result = QUENOR_FLOAT(a) / QUENOR_FLOAT(b);
    QUENOR_FLOAT_DONE();
onNegate:
    result = -QUENOR_FLOAT(a);
    QUENOR_FLOAT_DONE();
onMove:
    result = QUENOR_FLOAT(a);
    QUENOR_FLOAT_DONE();
onCompare:
    return compareFloats(instruction->arith, QUENOR_FLOAT(a), QUENOR_FLOAT(b)) ? 1 : 0;
onCompareConstant:
    return compareFloats(instruction->arith, QUENOR_FLOAT(a), instruction->constant) ? 1 : 0;
    // The int codes are never in a run on F's values alone.
onIntToFloat:
    if constexpr (kInts)
    {
        result = intToFloat(QUENOR_INT(a));
        QUENOR_FLOAT_DONE();
    }
onIntOperation:
    if constexpr (kInts)
    {
        intResult = loopIntOperate(instruction->arith, QUENOR_INT(a), QUENOR_INT(b));
        QUENOR_INT_DONE();
    }
onModuloConstant:
    if constexpr (kInts)
    {
        // The divisor fits 32 bits and is neither 0 nor -1: applyIntOperation's
        // remainder with nothing left to check of it.
        intResult =
            ScriptArithmetic::remainderByInt32(QUENOR_INT(a), std::bit_cast<std::int64_t>(instruction->constant));
        QUENOR_INT_DONE();
    }
onIntOperationConstant:
    if constexpr (kInts)
    {
        intResult = loopIntOperate(instruction->arith, QUENOR_INT(a),
                                   std::bit_cast<std::int64_t>(instruction->constant));
        QUENOR_INT_DONE();
    }
onIntMove:
    if constexpr (kInts)
    {
        intResult = QUENOR_INT(a);
        QUENOR_INT_DONE();
    }
onFloatToInt:
    if constexpr (kInts)
    {
        intResult = floatToInt(QUENOR_FLOAT(a));
        QUENOR_INT_DONE();
    }
onEnd:
    return 0;
#undef QUENOR_INT_DONE
#undef QUENOR_FLOAT_DONE
#undef QUENOR_NEXT
#undef QUENOR_INT
#undef QUENOR_FLOAT
}

/// Runs the steps of a stretch with registers from op while they last, on
/// copies of their locals' values; returns the first step it leaves to
/// runDecodedStretch. The copies are taken only when every local is a
/// plain found value whose stores reach nothing outside (no listener, no
/// constant mark, no console type, no owned text), so nothing outside can
/// run, and see a variable, before they are written back; F and I stay as
/// they are, so the room on them checked once holds for every step. A copy
/// holds what the variable's cell would: its float reading (the
/// single-precision value of a float store), its int reading, and whether
/// the last store was an int's.
/// Made for each kind of loop (RegisterSteps): the steps of another kind
/// leave, and a function without them keeps more of its values in
/// processor registers. On a cache line of its own, so that its steps'
/// entries fall in the same places in every build.
template <RegisterSteps kLoop>
[[gnu::noinline, gnu::aligned(64)]] const StretchOp*
runRegisterSteps(NumericStretch& run, const std::vector<std::uint8_t>& slots, RegisterMask numberRegisters,
                 RegisterMask floatRegisters, std::uint32_t operandDepth, std::uint32_t intOperandDepth,
                 const StretchOp* start)
{
    // The step run now, a variable of its own: the seventh argument comes
    // on the stack, where every step would read it again.
    const StretchOp* op = start;
    constexpr bool kCalls = kLoop == RegisterSteps::Calls;
    constexpr bool kElements = kLoop == RegisterSteps::Elements;
    // A loop that keeps operands starts only where F holds nothing of its
    // own, with room on F and I for all it may keep; the values of its own
    // it finds on I (the step's depth there) it takes off I, and puts back
    // with the rest as it leaves.
    const std::uint32_t inherited = intOperandDepth ? op->intOperandDepth : 0;
    if (!op->registerEntry || gFloatTop + operandDepth > gFloatPushLimit || gIntTop < inherited ||
        gIntTop - inherited + intOperandDepth > gIntPushLimit)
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
    // ints[r] is register r's int reading where intReadings has its bit
    // (else the reading of its float), intStores marks the registers whose
    // last store was an int's.
    std::uint32_t ints[DecodedStretch::kMaxRegisters];
    std::uint32_t intReadings = 0;
    std::uint32_t intStores = 0;
    // Only a loop that keeps values on I reads a local's int (its depth
    // there is at least 1).
    const bool readsInts = intOperandDepth != 0;
    auto readCells = [&]
    {
        for (std::size_t r = 0; r < count; ++r)
        {
            values[r] = cells[r]->mValue.getFloat();
            if (readsInts)
                ints[r] = cells[r]->mValue.getInt();
        }
        intReadings = readsInts ? (1u << count) - 1 : 0;
    };
    auto writeCell = [&](std::size_t r)
    {
        if (intStores & (1u << r))
            cells[r]->mValue.setInt(ints[r]);
        else
            cells[r]->mValue.setFloat(values[r]);
    };
    readCells();
    TopHeldStack<std::int64_t> intOperands;
    gIntTop -= inherited;
    for (std::uint32_t i = 0; i < inherited; ++i)
        intOperands.push(gIntStack[gIntTop + 1 + i]);
    // Stores made, by register; the variable selected last (none yet, or
    // none since a native call, which leaves the current variable as the
    // native's script left it).
    std::uint32_t stored = 0;
    // Only a loop that keeps values on I stores a local's int or reads one.
    auto storeFloats = [&](std::uint32_t bits)
    {
        stored |= bits;
        if (readsInts)
        {
            intReadings &= ~bits;
            intStores &= ~bits;
        }
    };
    // The run starts with the variable the words selected, which stays
    // selected until a step of the run selects one.
    std::uint8_t current = DecodedStretch::kNoRegister;
    // Set once a native was called after a selection (current then
    // forgets it).
    bool selected = false;
    // The values a loop that calls natives keeps on F, above what F held,
    // and the arguments of the native call being prepared.
    TopHeldStack<double> operands;
    // The temporaries of operand runs, in place of F's values and I's.
    double temporaries[DecodedStretch::kMaxOperands + 2];
    std::int64_t intTemporaries[DecodedStretch::kMaxOperands + 2];
    // Made once: an operand run is handed it without building it anew.
    const IntReadings readings{ints, intReadings, intStores};
    float arguments[DecodedStretch::kMaxNativeArguments];
    std::uint32_t argumentCount = 0;
    // The site of that call, checked as its frame opened; the call whose
    // site was last found to hold its native, and the namespace cache
    // sequence then: while no function or package changes, no lookup
    // rewrites the site, so it still holds the same native.
    const CodeBlock::CallSite* callSite = nullptr;
    const StretchOp* checkedCall = nullptr;
    std::int32_t checkedSequence = 0;
    // Whether that site's native computes only numbers (see
    // ConsoleFunctionHeader::mNumbersOnly): the variables need not be
    // written out before its call nor read anew after it.
    bool numbersOnly = false;
    RegisterCallCells numbersOnlyCells;
    // Its typed entry (ConsoleFunctionHeader::mNumberEntry), when it has
    // one: called on the arguments as they are, with no cells.
    NumberEntry numberEntry = nullptr;
    // The same entry giving a float result as that float
    // (ConsoleFunctionHeader::mFloatEntry), when the native has one.
    FloatEntry floatEntry = nullptr;
    // And its entry of one float, given it in a register.
    UnaryFloatEntry unaryEntry = nullptr;
    // By call (StretchOp::callSlot), the entries of each call that ran
    // through its typed entry with no frame on S, after its stacks were
    // found to take its frames and its position was noted in the caller's
    // frame: while only typed entries run (they touch no stack, no frame
    // and no namespace, and leave the current text empty), such a call
    // finds all of that, and its site, unchanged (a loop calling mSin and
    // mCos each turn keeps both ready). Only a native run through its cells
    // may change a namespace: such a run forgets every call, so the cache
    // sequence need not be looked at again. number is null for a call not
    // ready; floats is set for a native with a float entry (its result is
    // stored or operated as the float it is), unary for one with an entry
    // of one float called with one argument.
    // 32 bytes, so that a place is found by one shift.
    struct alignas(32) ReadyNative
    {
        NumberEntry number;
        FloatEntry floats;
        UnaryFloatEntry unary;
    };
    // The last one is the place of every call past the others, never ready.
    // Only a loop of calls reads them.
    ReadyNative ready[DecodedStretch::kReadyCalls + 1];
    auto forgetReady = [&]
    {
        for (ReadyNative& entry : ready)
            entry = {};
    };
    if constexpr (kCalls)
        forgetReady();
    // Whether the frame of the call being prepared is open on S (a native
    // that computes only numbers needs none there).
    bool stringFrameOpened = true;
    const std::uint32_t version = run.block.stretchCache().version();
    // The element selected last, when selected after every local (never
    // but in a loop of elements); the copy's source while marked here
    // (copyMarked), or null once cleared.
    std::conditional_t<kElements, VariableEntry*, NoElement> currentElement{};
    bool copyMarked = false;
    bool copyChanged = false;
    std::int32_t copyRegister = -1;
    ElementPage page;
    // Whether a NegatedArgumentCall's frame op finds its call ready (as
    // ArgFrame would find it); then the steps from the frame op to the
    // call: the local loaded (and selected), negated, passed and the native
    // called through its typed entry, the current text left empty.
    auto negatedCallReady = [&](const StretchOp* frame) __attribute__((always_inline))
    { return kCalls && ready[frame->callSlot].number; };
    auto passNegated = [&](const StretchOp* frame) __attribute__((always_inline))
    {
        const StretchOp* const load = frame->nextOp;
        current = load->lastReg;
        currentElement = nullptr;
        // A float's negation is exact: the float the words pass, the
        // negated double of the local narrowed again.
        arguments[0] = -values[load->reg];
    };
    auto negatedTypedCall = [&](const StretchOp* frame) __attribute__((always_inline))
    {
        passNegated(frame);
        return ready[frame->callSlot].number(arguments, 1);
    };
    // Whether every local a TextArgumentCall passes holds a number whose
    // text is exactly that number's (see passLocalArgument): the words pass
    // it as that number, which the register holds (an int's float reading
    // is the int there).
    auto passesNumbers = [&](const StretchOp* call) __attribute__((always_inline))
    {
        for (std::uint32_t i = 0; i < call->argumentCount; ++i)
            if (!wholeNumberText(static_cast<double>(values[call->argumentRegisters[i]])))
                return false;
        return true;
    };
    // The locals a TextArgumentCall passes, the last selected.
    auto passReady = [&](const StretchOp* call) __attribute__((always_inline))
    {
        argumentCount = call->argumentCount;
        for (std::uint32_t i = 0; i < argumentCount; ++i)
            arguments[i] = values[call->argumentRegisters[i]];
        current = call->lastReg;
        currentElement = nullptr;
    };
    // The store of a call's result into a local a fused call makes (the
    // Select of tail LoadOperateStoreDrop after the call).
    auto storeCallResult = [&](const StretchOp* store, double result) __attribute__((always_inline))
    {
        current = store->lastReg;
        currentElement = nullptr;
        values[store->reg] = countedFloat(store->arith, values[store->reg], result);
        storeFloats(store->storedRegisters);
    };
    // The same for a float result: countedFloat of a constant that is a
    // float is operatedFloats of that float.
    auto storeFloatCallResult = [&](const StretchOp* store, float result) __attribute__((always_inline))
    {
        current = store->lastReg;
        currentElement = nullptr;
        values[store->reg] = operatedFloats(store->arith, values[store->reg], result);
        storeFloats(store->storedRegisters);
    };
    // A count (`%i++`, `%i -= 2`), its value given back as its test reads
    // it; one known to add a float constant (CountThenLessJump's form)
    // adds it with nothing to choose.
    auto countBy = [&](const StretchOp* counting, bool addsFloat = false) __attribute__((always_inline))
    {
        current = counting->lastReg;
        currentElement = nullptr;
        float& target = values[counting->reg];
        target = addsFloat ? operatedFloats(OpFloatAdd, target, counting->floatConstant)
                           : countedFloat(*counting, target);
        storeFloats(counting->storedRegisters);
        return static_cast<double>(target);
    };
    // Each step that selects notes its selection (current, currentElement)
    // once it ran, so that a step handing back before it runs leaves the
    // one before it. The steps on F's values that select nothing have the
    // selection before them as their lastReg, which current holds then.
    // Each step goes on to the next through a jump of its own, to the
    // entry of its registerDispatch (see StretchOp): the processor learns
    // which step follows which, and a selection goes straight to its tail.
    static_assert(static_cast<int>(StretchStep::FloatNot) == 33 &&
                  static_cast<int>(StretchTail::LoadTextArg) == 16 &&
                  static_cast<int>(RegisterFusion::IntOperandRun) == 5);
    static const void* const kSteps[] = {&&leave,
                                         &&leave,
                                         &&leave,
                                         &&onFloatOperation,
                                         &&onFloatNegate,
                                         &&onDropFloat,
                                         &&onArgFloat,
                                         &&leave,
                                         &&onPushThenOperateStore,
                                         &&onConstOperateStoreDrop,
                                         &&onConstCompareJump,
                                         &&onCountThenCompareJump,
                                         &&onPushThenCompareJump,
                                         &&onPushInt,
                                         &&onIntOperation,
                                         &&onFloatToInt,
                                         &&onIntToFloat,
                                         &&onCountThenCompareLocalJump,
                                         &&onSelectElement,
                                         &&onArgFrame,
                                         &&onNativeCall,
                                         &&onElementThenOperateStore,
                                         &&onPushFloat,
                                         &&onTextArgumentCall,
                                         &&onArgIntConstant,
                                         &&leave,
                                         &&leave,
                                         &&onFloatCompare,
                                         &&onCompareJump,
                                         &&onIntJump,
                                         &&onIntJumpKeep,
                                         &&onFloatJump,
                                         &&onIntNot,
                                         &&onIntComplement,
                                         &&onFloatNot,
                                         &&leave,
                                         &&onLoadInt,
                                         &&onLoadPush,
                                         &&onLoadOperate,
                                         &&onLoadOperate,
                                         &&onLoadOperate,
                                         &&onLoadOperate,
                                         &&onLoadCompare,
                                         &&onLoadCompare,
                                         &&onStore,
                                         &&onStore,
                                         &&onStoreInt,
                                         &&onStoreInt,
                                         &&onMarkCopy,
                                         &&leave,
                                         &&leave,
                                         &&onLoadTextArg,
                                         &&onNegatedArgumentCall,
                                         &&onNegatedArgumentCallThenStore,
                                         &&onCountThenLessJump,
                                         &&onCountThenLessEqualJump,
                                         &&onOperandRun,
                                         &&onIntOperandRun};
#define QUENOR_REGISTER_NEXT() goto* kSteps[op->registerDispatch]
    // A step's jump, from its own entry: to target when taken (leaving when
    // that spends the last turn of a bounded run), else to next.
#define QUENOR_REGISTER_JUMP(taken, target, next)                                                            \
    if ((taken) && turnRanOut(op, target))                                                                   \
    {                                                                                                        \
        op = target;                                                                                         \
        goto leave;                                                                                          \
    }                                                                                                        \
    op = (taken) ? target : next;                                                                            \
    QUENOR_REGISTER_NEXT()
    QUENOR_REGISTER_NEXT();
    {
        {
        onSelectElement:
            if constexpr (!kElements)
                goto leave;
            {
                // A copy of a local stored into the element, as storeCopyVariable
                // stores a float's copy. Elements whose stores reach outside
                // (listeners, constants, console types), and a source marked
                // before the loop, are the step-by-step run's.
                if (copyRegister < 0 || (intStores & (1u << copyRegister)))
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
                if constexpr (kElements)
                    currentElement = element;
                op = op->nextOp;
                QUENOR_REGISTER_NEXT();
            }
        onElementThenOperateStore:
            if constexpr (!kElements)
                goto leave;
            {
                // `%s += $t[%i]`: the element's float read as loadFloat reads
                // it (a text's reading), the sum kept in the local's register.
                if (op->turnsWithCount && !ScriptRunBudget::gBounded)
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
                    QUENOR_REGISTER_NEXT();
                }
                float element;
                if (!readRegisterElement(op->name, op->create, values[op->reg], page, element))
                    goto leave;
                current = op->lastReg;
                currentElement = nullptr;
                float& target = values[op->secondReg];
                target = ScriptStores::storedFloat(loopOperate(
                    op->secondArith, ScriptStores::loadedFloat(target), ScriptStores::loadedFloat(element)));
                storeFloats(op->storedRegisters);
                op = op->targetOp;
                QUENOR_REGISTER_NEXT();
            }
        onPushThenOperateStore:
        {
            current = op->lastReg;
            currentElement = nullptr;
            if (op->turnsWithCount && !ScriptRunBudget::gBounded)
            {
                // The loop's turns: this step, then the count and its test,
                // with the two values (and the bound) held in locals.
                const StretchOp* const body = op;
                const StretchOp* const counting = op->targetOp;
                const StretchOp* const test = counting->secondOp;
                const bool local = counting->step == StretchStep::CountThenCompareLocalJump;
                const double bound =
                    local ? static_cast<double>(values[counting->secondReg]) : test->constant;
                const std::uint32_t comparison = local ? test->secondArith : test->arith;
                float target = values[body->secondReg];
                float counter = values[counting->reg];
                sumCounted(body, counting, comparison, bound, target, counter);
                op = loopCompare(comparison, static_cast<double>(counter), bound) == test->jumpIfTrue
                         ? test->targetOp
                         : test->nextOp;
                values[body->secondReg] = target;
                values[counting->reg] = counter;
                storeFloats(body->storedRegisters | counting->storedRegisters);
                current = counting->lastReg;
                QUENOR_REGISTER_NEXT();
            }
            float& target = values[op->secondReg];
            target = ScriptStores::storedFloat(loopOperate(op->secondArith, ScriptStores::loadedFloat(target),
                                                           static_cast<double>(values[op->reg])));
            storeFloats(op->storedRegisters);
            op = op->targetOp;
            QUENOR_REGISTER_NEXT();
        }
        onConstOperateStoreDrop:
            countBy(op);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onCountThenCompareJump:
        {
            const StretchOp* const test = op->secondOp;
            const bool taken = loopCompare(test->arith, countBy(op), test->constant) == test->jumpIfTrue;
            QUENOR_REGISTER_JUMP(taken, op->testTargetOp, op->testNextOp);
        }
        // CountThenCompareJump's usual form (RegisterFusion): a float
        // constant's single-precision addition, the test `<` or `<=` and
        // the jump back while it holds.
        {
            bool holds;
        onCountThenLessJump:
            holds = countBy(op, true) < op->secondOp->constant;
            goto countedTest;
        onCountThenLessEqualJump:
            holds = countBy(op, true) <= op->secondOp->constant;
        countedTest:
            if (!holds)
            {
                op = op->testNextOp;
                QUENOR_REGISTER_NEXT();
            }
            op = op->testTargetOp;
            if (ScriptRunBudget::spend())
                goto leave;
            QUENOR_REGISTER_NEXT();
        }
        {
            int compared;
        onIntOperandRun:
            // Only a loop that keeps values on I has int steps, and so
            // reads its locals' ints.
            compared =
                runOperandInstructions<true>(op->instructions, values, temporaries, intTemporaries, readings);
            stored |= op->runStoredRegisters;
            goto operandRunEnd;
        onOperandRun:
            // Its instructions, then its end as its last step ends.
            compared =
                runOperandInstructions<false>(op->instructions, values, temporaries, intTemporaries, readings);
            storeFloats(op->runStoredRegisters);
        operandRunEnd:
            if (op->runSelected != DecodedStretch::kNoRegister)
            {
                current = op->runSelected;
                currentElement = nullptr;
            }
            const StretchOp* const last = op->fusedLastOp;
            if (op->runEnd == OperandRunEnd::Plain)
            {
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
            if (op->runEnd == OperandRunEnd::PushCompare)
            {
                intOperands.push(compared);
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
            if ((compared != 0) != last->jumpIfTrue)
            {
                op = last->nextOp;
                QUENOR_REGISTER_NEXT();
            }
            op = last->targetOp;
            if (last->step == StretchStep::CompareJump ? jumpRanOut(last) : turnRanOut(last, op))
                goto leave;
            QUENOR_REGISTER_NEXT();
        }
        onCountThenCompareLocalJump:
        {
            const StretchOp* const test = op->secondOp;
            // The count first: the bound is read after it, as the words read it.
            const double counted = countBy(op);
            const bool taken =
                loopCompare(test->secondArith, counted, static_cast<double>(values[op->secondReg])) ==
                test->jumpIfTrue;
            QUENOR_REGISTER_JUMP(taken, op->testTargetOp, op->testNextOp);
        }
        onPushThenCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            const bool taken = loopCompare(op->secondArith, static_cast<double>(values[op->secondReg]),
                                           static_cast<double>(values[op->reg])) == op->jumpIfTrue;
            QUENOR_REGISTER_JUMP(taken, op->targetOp, op->nextOp);
        }
        onConstCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            const bool taken =
                loopCompare(op->arith, static_cast<double>(values[op->reg]), op->constant) == op->jumpIfTrue;
            QUENOR_REGISTER_JUMP(taken, op->targetOp, op->nextOp);
        }
            // A local's selection with its tail, as runDecodedStretch runs it,
            // F's values kept in operands; one entry for each kind of tail.
            {
                {
                onMarkCopy:
                    current = op->lastReg;
                    currentElement = nullptr;
                    if constexpr (!kElements)
                        goto leave;
                    // A copy's source marked.
                    if (op->turnsWithCount && !ScriptRunBudget::gBounded)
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
                        QUENOR_REGISTER_NEXT();
                    }
                    copyRegister = op->reg;
                    copyMarked = copyChanged = true;
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                onLoadPush:
                    current = op->lastReg;
                    currentElement = nullptr;
                    if (op->hasConstant)
                        operands.push(op->constant);
                    operands.push(static_cast<double>(values[op->reg]));
                    goto selectionDone;
                onLoadOperate:
                {
                    current = op->lastReg;
                    currentElement = nullptr;
                    const double computed = loopOperate(op->arith, static_cast<double>(values[op->reg]),
                                                        op->hasConstant ? op->constant : operands.top);
                    if (op->tail == StretchTail::LoadOperateArg)
                    {
                        if (!op->hasConstant)
                            operands.pop();
                        arguments[argumentCount++] = ScriptStores::storedFloat(computed);
                        goto selectionDone;
                    }
                    if (op->tail != StretchTail::LoadOperate)
                    {
                        values[op->reg] = ScriptStores::storedFloat(computed);
                        storeFloats(op->storedRegisters);
                    }
                    if (op->tail == StretchTail::LoadOperateStoreDrop)
                    {
                        if (!op->hasConstant)
                            operands.pop();
                    }
                    else if (op->hasConstant)
                        operands.push(computed);
                    else
                        operands.top = computed;
                    goto selectionDone;
                }
                onLoadCompare:
                {
                    // A local compared with the value on F (or the
                    // constant), the result pushed on I or jumped on.
                    current = op->lastReg;
                    currentElement = nullptr;
                    const bool holds = compareFloats(op->arith, static_cast<double>(values[op->reg]),
                                                     op->hasConstant ? op->constant : operands.pop());
                    if (op->tail == StretchTail::LoadCompare)
                    {
                        intOperands.push(holds ? 1 : 0);
                        goto selectionDone;
                    }
                    if (holds != op->jumpIfTrue)
                        goto selectionDone;
                    if (turnRanOut(op, op->targetOp))
                    {
                        op = op->targetOp;
                        goto leave;
                    }
                    op = op->targetOp;
                    QUENOR_REGISTER_NEXT();
                }
                onLoadTextArg:
                    current = op->lastReg;
                    currentElement = nullptr;
                    arguments[argumentCount++] = values[op->reg];
                    goto selectionDone;
                onLoadInt:
                {
                    current = op->lastReg;
                    currentElement = nullptr;
                    if (op->hasConstant)
                        operands.push(op->constant);
                    const std::uint32_t bit = 1u << op->reg;
                    intOperands.push(ScriptStores::loadedInt(
                        (intReadings & bit) ? ints[op->reg]
                                            : ScriptStores::intReadingOfFloat(values[op->reg])));
                    goto selectionDone;
                }
                onStoreInt:
                {
                    current = op->lastReg;
                    currentElement = nullptr;
                    if (op->hasConstant)
                        operands.push(op->constant);
                    const std::uint32_t stores = ScriptStores::storedInt(intOperands.top);
                    ints[op->reg] = stores;
                    values[op->reg] = ScriptStores::floatReadingOfInt(stores);
                    stored |= op->storedRegisters;
                    intReadings |= op->storedRegisters;
                    intStores |= op->storedRegisters;
                    if (op->tail == StretchTail::StoreIntDrop)
                        intOperands.pop();
                    goto selectionDone;
                }
                onStore:
                    current = op->lastReg;
                    currentElement = nullptr;
                    values[op->reg] =
                        ScriptStores::storedFloat(op->hasConstant ? op->constant : operands.top);
                    storeFloats(op->storedRegisters);
                    if (op->tail == StretchTail::StoreDrop)
                    {
                        if (!op->hasConstant)
                            operands.pop();
                    }
                    else if (op->hasConstant)
                        operands.push(op->constant);
                    goto selectionDone;
                }
            selectionDone:
                op = op->nextOp;
                QUENOR_REGISTER_NEXT();
            }
        onFloatOperation:
        {
            const double a = operands.pop();
            operands.top = applyFloatOperation(op->arith, a, operands.top);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        onFloatNegate:
            operands.top = -operands.top;
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onDropFloat:
            operands.pop();
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onFloatCompare:
        {
            const double a = operands.pop();
            const double b = operands.pop();
            intOperands.push(compareFloats(op->arith, a, b) ? 1 : 0);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        // A test's jump takes its value off F or I as its word does (a
        // computed comparison goes straight to its jump; a Keep jump of
        // `&&` and `||` leaves its value for the target).
        {
            bool taken;
        onCompareJump:
        {
            const double a = operands.pop();
            const double b = operands.pop();
            taken = compareFloats(op->arith, a, b) == op->jumpIfTrue;
            goto jumpTaken;
        }
        onIntJump:
            taken = (intOperands.pop() != 0) == op->jumpIfTrue;
            goto jumpTaken;
        onIntJumpKeep:
            taken = (intOperands.top != 0) == op->jumpIfTrue;
            if (!taken)
                intOperands.pop();
            else if (op->keptJumpOp)
            {
                // Its jump lands on the test of the kept value, made at
                // once: that value is not zero exactly when this jump is
                // taken on true.
                if (jumpRanOut(op))
                {
                    op = op->targetOp;
                    goto leave;
                }
                intOperands.pop();
                const bool kept = op->jumpIfTrue;
                op = op->keptJumpOp;
                taken = kept == op->jumpIfTrue;
            }
            goto jumpTaken;
        onFloatJump:
            taken = (operands.pop() != 0.0) == op->jumpIfTrue;
        jumpTaken:
            if (!taken)
            {
                op = op->nextOp;
                QUENOR_REGISTER_NEXT();
            }
            if (jumpRanOut(op))
            {
                op = op->targetOp;
                goto leave;
            }
            op = op->targetOp;
            QUENOR_REGISTER_NEXT();
        }
        onIntNot:
            intOperands.top = intNot(intOperands.top);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onIntComplement:
            intOperands.top = ~intOperands.top;
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onFloatNot:
            intOperands.push(floatNot(operands.pop()));
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onPushFloat:
            operands.push(op->constant);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onArgIntConstant:
            // Below a million: its float cell reads and prints as the int's.
            arguments[argumentCount++] = static_cast<float>(op->operand);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onArgFloat:
            arguments[argumentCount++] = ScriptStores::storedFloat(operands.pop());
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onPushInt:
            intOperands.push(op->operand);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onIntOperation:
        {
            const std::int64_t a = intOperands.pop();
            intOperands.top = loopIntOperate(op->arith, a, intOperands.top);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        onFloatToInt:
            intOperands.push(floatToInt(operands.pop()));
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onIntToFloat:
            operands.push(intToFloat(intOperands.pop()));
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onArgFrame:
            if constexpr (!kCalls)
                goto leave;
            {
                // The call is taken here or not at all: where its site no
                // longer holds a native of numbers for these arguments, or the
                // stacks could not take the call's frames, the words open the
                // frame and make the call.
                const StretchOp* const call = op->secondOp;
                // Locals passed as their texts go as their numbers, or the
                // words pass them.
                if (op->passedRegisters)
                    for (std::uint32_t bits = op->passedRegisters; bits; bits &= bits - 1)
                        if (!wholeNumberText(static_cast<double>(values[__builtin_ctz(bits)])))
                            goto leave;
                if (ready[op->callSlot].number)
                {
                    stringFrameOpened = false;
                    if (op == call)
                        goto passLocals;
                    op = op->nextOp;
                    argumentCount = 0;
                    QUENOR_REGISTER_NEXT();
                }
                const std::int32_t sequence = Namespace::getCacheSequence();
                if (call != checkedCall || sequence != checkedSequence)
                {
                    if (sequence != checkedSequence)
                        forgetReady();
                    callSite = run.block.callSite(call->operand);
                    if (run.noCalls || !callSite ||
                        !siteRunsNumberNative(*callSite, call->argumentCount + 1u, call->create))
                        goto leave;
                    checkedCall = call;
                    checkedSequence = sequence;
                    const ConsoleFunctionHeader* const header = callSite->entry->mHeader;
                    numbersOnly = header && header->mNumbersOnly;
                    numberEntry = numbersOnly ? header->mNumberEntry : nullptr;
                    floatEntry = numberEntry ? header->mFloatEntry : nullptr;
                    unaryEntry = floatEntry ? header->mUnaryFloatEntry : nullptr;
                }
                if (gScriptValueStack.getFrameCount() >= ScriptValueStack::MaxFrames ||
                    gScriptValueStack.getTop() + call->argumentCount + 1u >= ScriptValueStack::MaxCells)
                    goto leave;
                // The frame on S opens where the words open it.
                stringFrameOpened = !numbersOnly || !gScriptStringStack.frameFitsInPlace();
                if (stringFrameOpened && !gScriptStringStack.pushFrame())
                {
                    endRunStacksExhausted();
                    goto leave;
                }
                if (op == call)
                    goto passLocals;
                op = op->nextOp;
                argumentCount = 0;
                QUENOR_REGISTER_NEXT();
            }
            // A TextArgumentCall: its frame open, its locals passed as the
            // numbers they hold (each selected in turn), then its call.
        passLocals:
            passReady(op);
            goto onNativeCall;
            // A TextArgumentCall (see StretchStep) goes on only where each
            // local's text is that number's, as the words would pass it as
            // its number; else the step-by-step run passes the texts, before
            // anything here ran.
            {
            onTextArgumentCall:
                if constexpr (!kCalls)
                    goto leave;
                if (!passesNumbers(op))
                    goto leave;
                if (const ReadyNative& entry = ready[op->callSlot]; entry.unary)
                {
                    passReady(op);
                    operands.push(static_cast<double>(entry.unary(arguments[0])));
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                goto onArgFrame;
            }
            // The frame, the argument `-%x` and the call (RegisterFusion)
            // once the call ran through its native's typed entry with no
            // frame on S and nothing changed since (ready, as ArgFrame
            // checks it): what those steps then do, the argument
            // and the result kept out of F. Otherwise the steps one by one.
            {
            onNegatedArgumentCall:
                if (!negatedCallReady(op))
                    goto onArgFrame;
                operands.push(negatedTypedCall(op));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            onNegatedArgumentCallThenStore:
                if (const ReadyNative& entry = ready[op->callSlot]; kCalls && entry.unary)
                {
                    const StretchOp* const load = op->nextOp;
                    current = load->lastReg;
                    currentElement = nullptr;
                    storeFloatCallResult(op->fusedLastOp, entry.unary(-values[load->reg]));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                else if (kCalls && entry.floats)
                {
                    passNegated(op);
                    storeFloatCallResult(op->fusedLastOp, entry.floats(arguments, 1));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                if (!negatedCallReady(op))
                    goto onArgFrame;
                storeCallResult(op->fusedLastOp, negatedTypedCall(op));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
        onNativeCall:
            if constexpr (!kCalls)
                goto leave;
            {
                // The native sees the variables, and the current one, as the
                // words leave them before the call; one that computes only
                // numbers sees none of them, and the copies and the current
                // variable stay as they are.
                if (const NumberEntry readyEntry = ready[op->callSlot].number)
                {
                    // The current text is empty since its last call.
                    const double value = readyEntry(arguments, argumentCount);
                    if (op->arith == OpTextToFloat)
                        operands.push(value);
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                if (!numbersOnly)
                {
                    for (std::uint32_t bits = stored; bits; bits &= bits - 1)
                        writeCell(static_cast<std::uint32_t>(__builtin_ctz(bits)));
                    stored = 0;
                    intStores = 0;
                    if (current != DecodedStretch::kNoRegister)
                        gEvalState.mCurrentVariable = cells[current];
                }
                noteCallPosition(run, op->step == StretchStep::TextArgumentCall ? op->secondPosition : op->position);
                if (numberEntry)
                {
                    const double value = numberEntry(arguments, argumentCount);
                    closeRegisterCallFrame(stringFrameOpened);
                    if (stringFrameOpened)
                        forgetReady();
                    else if (op->callSlot < DecodedStretch::kReadyCalls)
                        ready[op->callSlot] = {numberEntry, floatEntry,
                                               op->argumentCount == 1 ? unaryEntry : nullptr};
                    if (op->arith == OpTextToFloat)
                        operands.push(value);
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                // A native run through its cells may change what any site
                // holds.
                forgetReady();
                if (numbersOnly)
                {
                    const double value = numbersOnlyCells.call(*callSite->entry, op->name, arguments,
                                                               argumentCount, stringFrameOpened);
                    if (op->arith == OpTextToFloat)
                        operands.push(value);
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                const double value = runNumberNativeOn(*callSite->entry, op->name, arguments, argumentCount);
                selected = selected || current != DecodedStretch::kNoRegister;
                current = DecodedStretch::kNoRegister;
                // The result where the word after the call reads it.
                if (op->arith == OpTextToFloat)
                    operands.push(value);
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
                }
                readCells();
                QUENOR_REGISTER_NEXT();
            }
        }
    }
#undef QUENOR_REGISTER_JUMP
#undef QUENOR_REGISTER_NEXT
leave:
    for (std::size_t r = 0; r < count; ++r)
        if (stored & (1u << r))
            writeCell(r);
    // Values kept for F and I go onto them in order, within the room
    // checked first.
    for (std::uint32_t i = 0; i < operands.size; ++i)
        gFloatStack[++gFloatTop] = operands.at(i);
    for (std::uint32_t i = 0; i < intOperands.size; ++i)
        gIntStack[++gIntTop] = intOperands.at(i);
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

template const StretchOp* runRegisterSteps<RegisterSteps::Locals>(NumericStretch&, const std::vector<std::uint8_t>&,
                                                                 RegisterMask, RegisterMask, std::uint32_t,
                                                                 std::uint32_t, const StretchOp*);
template const StretchOp* runRegisterSteps<RegisterSteps::Calls>(NumericStretch&, const std::vector<std::uint8_t>&,
                                                                RegisterMask, RegisterMask, std::uint32_t,
                                                                std::uint32_t, const StretchOp*);
template const StretchOp* runRegisterSteps<RegisterSteps::Elements>(NumericStretch&,
                                                                   const std::vector<std::uint8_t>&, RegisterMask,
                                                                   RegisterMask, std::uint32_t, std::uint32_t,
                                                                   const StretchOp*);
} // namespace CompiledEval
