// Decoded function bodies: the translation of a numeric function's code
// words into steps on fixed registers, and the run of those steps.
#include "console/runtime/decodedFunction.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/engine/consoleObject.h"
#include "console/remote/telnetDebugger.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptArithmetic.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/runtime/scriptValueStack.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simObject.h"

namespace
{
// Bounds of one activation: a body needing more runs word by word. They
// keep the register file small enough that calls nested to the
// interpreter's depth limit fit the machine stack with room to spare.
constexpr std::uint32_t kMaxLocals = 16;
constexpr std::uint32_t kMaxOperands = 16;
constexpr std::uint32_t kMaxArguments = 24;
constexpr std::uint32_t kMaxSteps = 2048;
constexpr std::uint8_t kNoSlot = 0xFF;

/// What a local's cell holds, as far as numbers tell: no variable, a
/// variable of the empty text, an int cell or a float cell.
enum class Held : std::uint8_t
{
    Nothing,
    Empty,
    Int,
    Float,
    /// A text, by its readings.
    Text,
};

/// A local's cell by its readings: intReading and floatReading are what the
/// cell's getInt and getFloat give (0 for Nothing and Empty). A float cell's
/// int reading follows from its float and is worked out only when read
/// (intOf): most floats are never read as ints.
struct Local
{
    Held held;
    std::uint32_t intReading;
    float floatReading;
};

constexpr Local kNoVariable{Held::Nothing, 0, 0.0f};
constexpr Local kEmptyText{Held::Empty, 0, 0.0f};

[[gnu::always_inline]] inline Local floatCell(float value)
{
    return {Held::Float, 0, value};
}

[[gnu::always_inline]] inline std::uint32_t intOf(const Local& local)
{
    return local.held == Held::Float ? ScriptValue::intReadingOf(local.floatReading) : local.intReading;
}

Local intCell(std::uint32_t value)
{
    return {Held::Int, value, static_cast<float>(value)};
}

enum class Step : std::uint8_t
{
    PushFloat, ///< F[index] = constant
    PushInt,   ///< I[index] = operand
    Create,    ///< the local slot becomes an empty variable when it is none
    LoadFloat, ///< F[index] = the local slot read as a float
    LoadInt,   ///< I[index] = the local slot read as an int
    StoreFloat,
    StoreInt,
    /// The local slot becomes a copy of the local source (kNoSlot: of no
    /// variable, which stores the empty text).
    StoreCopy,
    FloatOperation, ///< F[index] = F[index + 1] arith F[index]
    FloatCompare,   ///< I[other] = F[index + 1] arith F[index]
    FloatNegate,
    FloatNot,     ///< I[other] = F[index] == 0
    IntOperation, ///< I[index] = I[index + 1] arith I[index], as the handlers do
    IntNot,
    IntComplement,
    FloatToInt, ///< I[other] = F[index] truncated
    IntToFloat, ///< F[index] = I[other] as single precision
    Jump,
    JumpIfFloatZero,
    JumpIfFloatNonzero,
    JumpIfIntZero,
    JumpIfIntNonzero,
    ArgFloat, ///< argument other = F[index] as a float cell
    ArgInt,   ///< argument other = I[index] as an int cell
    /// Argument other = the text whose readings are operand (int) and
    /// constant (float).
    ArgText,
    /// Argument other = the text of the local slot.
    ArgLocal,
    /// The function of call site operand with the count arguments from
    /// argument other; its result goes to F[index], I[index] or argument
    /// index as taken says.
    Call,
    ReturnFloat,
    ReturnInt,
    ReturnNothing,
    ReturnLocal, ///< returns the text of the local slot
    /// F[index] = the local slot (as a float) arith constant.
    LocalConstantOperation,
    /// As LocalConstantOperation, into argument other as a float cell.
    ArgLocalConstantOperation,
    /// I[other] = the local slot compared with constant by arith.
    LocalConstantCompare,
    /// The comparison's jump: taken when the comparison's value is
    /// jumpIfTrue. One step for each comparison, the most common test of
    /// all, so that running it picks no operation.
    LocalConstantEqualJump,
    LocalConstantGreaterJump,
    LocalConstantGreaterEqualJump,
    LocalConstantLessJump,
    LocalConstantLessEqualJump,
    LocalConstantNotEqualJump,
    /// I[index] = field operand of the object read as an int.
    FieldInt,
    /// F[index] = field operand of the object read as a float.
    FieldFloat,
    /// Field operand of the object = "%d" of I[index].
    StoreFieldInt,
    /// Field operand of the object = "%g" of F[index].
    StoreFieldFloat,
    /// Field operand of the object = the constant text target of the
    /// function's stored texts.
    StoreFieldText,
    /// Returns the text of field operand of the object.
    ReturnField,
};

/// Where a call's result goes.
enum class Taken : std::uint8_t
{
    Float,
    Int,
    Dropped,
    /// Passed on as the next argument, as its text would be.
    Argument,
    /// Returned as text.
    Returned,
    /// Its text stored into the local slot (create as a store's).
    Stored,
};

struct FunctionStep
{
    Step step = Step::ReturnNothing;
    std::uint8_t arith = 0;
    std::uint8_t index = 0;
    std::uint8_t other = 0;
    std::uint8_t slot = 0;
    std::uint8_t source = kNoSlot;
    std::uint8_t count = 0;
    bool create = false;
    bool jumpIfTrue = false;
    Taken taken = Taken::Dropped;
    std::uint16_t target = 0;
    std::uint32_t operand = 0;
    double constant = 0.0;
};

/// The function a call instruction names, as last resolved.
struct FunctionCallSite
{
    InternedString name;
    /// For a lookup call, the namespace it names (null: the global one).
    InternedString space;
    bool lookup = false;
    /// A Parent:: call on the caller's object: looked up in the parent of
    /// the caller's namespace.
    bool parent = false;
    /// A Parent:: call whose first argument is the caller's unchanged first
    /// parameter: the callee names the caller's object.
    bool passesObject = false;
    std::int32_t sequence = 0;
    bool resolved = false;
    const DecodedFunction* callee = nullptr;
    /// The stretch cache version of the callee's block when it was found:
    /// the callee is gone once that moves on.
    std::uint32_t version = 0;
};

/// How a run ended.
enum class Outcome : std::uint8_t
{
    Done,
    /// Calls would nest deeper than the interpreter allows.
    TooDeep,
    /// A callee is no function that runs decoded.
    Unresolved,
    /// The run's turns ran out (scriptRunBudget.h): the script run ends.
    OutOfTurns,
};
} // namespace

struct DecodedFunction
{
    CodeBlock* block = nullptr;
    std::vector<FunctionStep> steps;
    /// The local slot of each parameter (kNoSlot for an empty name).
    std::vector<std::uint8_t> parameterSlots;
    std::uint32_t localCount = 0;
    /// Call sites by their steps' operand; resolved as the runs go.
    mutable std::vector<FunctionCallSite> sites;
    /// The function sequence at which a callee did not resolve: calls run
    /// word by word until functions change.
    mutable std::int32_t unresolvedSequence = 0;
    mutable bool unresolved = false;
    /// The namespace the function is defined in (its entry's), where its
    /// Parent:: calls look: noted whenever an entry leads to the function.
    mutable Namespace* space = nullptr;
    /// True when steps read or write fields of the object the first
    /// parameter names: the function runs only from a method call that
    /// knows the object.
    bool usesObject = false;
    /// True when the result may be a text the caller of a method cannot be
    /// handed (a local other than an unchanged first parameter).
    bool returnsLocalText = false;
    /// The fields the steps name, by their operand.
    std::vector<InternedString> fields;
    /// The constant texts stored into fields, as offsets in the function
    /// strings, by their steps' target.
    std::vector<std::uint32_t> storedTexts;
    /// By field operand: the entry last found in the dictionary of that
    /// version (null: the field is absent). Dictionary versions are never
    /// shared, so a memo whose version matches is the answer.
    struct FieldMemo
    {
        const SimFieldDictionary* dictionary = nullptr;
        std::uint32_t version = 0;
        SimFieldDictionary::Entry* entry = nullptr;
    };
    mutable std::vector<FieldMemo> fieldMemos;
    /// The class whose objects were found to hold every field in fields as
    /// a plain dynamic field.
    mutable const void* plainFieldsClass = nullptr;
    /// The last finding that a method run cannot give up (see runsWhole):
    /// it holds while functions stay the same, for calls from the same
    /// namespace with depth nesting left, on objects of objectClass (any
    /// object when no function of the run uses one). Kept only when every
    /// function of the run is of this block, whose rewrite drops them all.
    struct WholeMemo
    {
        bool held = false;
        std::int32_t sequence = 0;
        Namespace* space = nullptr;
        const void* objectClass = nullptr;
        std::uint32_t depth = 0;
    };
    mutable WholeMemo whole;
};

namespace
{
// ---------------------------------------------------------------------------
// Translation

/// What the words leave on the stacks at one position, followed along the
/// body: the depths of F and I and the arguments of each open call frame.
struct StackState
{
    bool known = false;
    std::uint32_t floats = 0;
    std::uint32_t ints = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t arguments = 0; ///< all open frames' arguments
    std::uint32_t frameStarts[4] = {};
    /// Bit i: the first argument of open frame i is the first parameter.
    std::uint8_t thisFirst = 0;

    bool operator==(const StackState& o) const
    {
        if (floats != o.floats || ints != o.ints || frameCount != o.frameCount || arguments != o.arguments ||
            thisFirst != o.thisFirst)
            return false;
        for (std::uint32_t i = 0; i < frameCount; ++i)
            if (frameStarts[i] != o.frameStarts[i])
                return false;
        return true;
    }
};

class Translator
{
public:
    Translator(CodeBlock& block, std::uint32_t functionOffset) : mBlock(block), mOffset(functionOffset) {}

    std::unique_ptr<DecodedFunction> translate();

private:
    bool localSlot(std::uint32_t position, std::uint8_t& slot) const;
    bool decodeBody();
    bool noteJump(std::uint32_t target, const StackState& state);
    bool pushFloat(StackState& state, std::uint8_t& index);
    bool pushInt(StackState& state, std::uint8_t& index);
    FunctionStep& add(Step step);
    /// How an attempt to fuse words went.
    enum class Fused : std::uint8_t
    {
        No,
        Yes,
        /// The words cannot be translated.
        Refused,
    };
    Fused fuseConstantWithLocal(std::uint32_t ip, StackState& state, std::uint8_t& current,
                                bool& currentCreate, std::uint32_t& nextIp);
    /// The end of "%this.field = <current text>;" from the advance at ip
    /// (field set to its name), or 0 when the words there are not that.
    std::uint32_t fieldStoreEnd(std::uint32_t ip, InternedString& field) const;
    /// The operand of a field step naming field.
    std::uint32_t fieldOperand(InternedString field);
    /// The step of a field store after the value step at ip, when the words
    /// after it store the current text into a field of the object.
    bool addFieldStore(std::uint32_t ip, std::uint32_t length, Step step, std::uint32_t& nextIp);
    /// True when no jump leads into the words (first, end).
    bool straight(std::uint32_t first, std::uint32_t end) const
    {
        for (std::uint32_t p = first; p < end; ++p)
            if (mIsTarget[p - mBodyStart])
                return false;
        return true;
    }

    CodeBlock& mBlock;
    std::uint32_t mOffset;
    const std::uint32_t* mCode = nullptr;
    const std::uint32_t* mSlots = nullptr;
    std::uint32_t mScope = 0;
    std::uint32_t mSlotCount = 0;
    std::uint32_t mBodyStart = 0;
    std::uint32_t mBodyEnd = 0;
    std::unique_ptr<DecodedFunction> mFunction;
    /// Per body word: the first step of the instruction there (or ~0), and
    /// the stack state jumps expect there.
    std::vector<std::uint32_t> mStepAt;
    std::vector<StackState> mExpected;
    std::vector<bool> mIsTarget;
    /// Jumps to patch: step index and target position.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mJumps;
    /// The first parameter's slot, and whether any step stores into it.
    std::uint8_t mThisSlot = kNoSlot;
    bool mThisStored = false;
    bool mReturnsThis = false;
};

std::uint32_t Translator::fieldStoreEnd(std::uint32_t ip, InternedString& field) const
{
    // TextAdvance; SelectVariable this; LoadVariableText; SelectObject;
    // SelectField field; TextRewindDrop; StoreFieldText; DropText
    constexpr std::uint32_t kWords = 12;
    if (mThisSlot == kNoSlot || ip + kWords > mBodyEnd || !straight(ip + 1, ip + kWords) ||
        mCode[ip] != OpTextAdvance || mCode[ip + 1] != OpSelectVariable ||
        mCode[ip + 4] != OpLoadVariableText || mCode[ip + 5] != OpSelectObject ||
        mCode[ip + 6] != OpSelectField || mCode[ip + 9] != OpTextRewindDrop ||
        mCode[ip + 10] != OpStoreFieldText || mCode[ip + 11] != OpDropText)
        return 0;
    std::uint8_t slot = 0;
    field = Compiler::readNameSlot(mCode + ip + 7);
    if (!localSlot(ip + 1, slot) || slot != mThisSlot || field.isNull())
        return 0;
    return ip + kWords;
}

std::uint32_t Translator::fieldOperand(InternedString field)
{
    std::vector<InternedString>& fields = mFunction->fields;
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        if (fields[i] == field)
            return i;
    fields.push_back(field);
    return static_cast<std::uint32_t>(fields.size() - 1);
}

bool Translator::addFieldStore(std::uint32_t ip, std::uint32_t length, Step step, std::uint32_t& nextIp)
{
    InternedString field;
    const std::uint32_t at = ip + length;
    const std::uint32_t end = at >= mBodyEnd || mIsTarget[at - mBodyStart] ? 0 : fieldStoreEnd(at, field);
    if (end == 0)
        return false;
    FunctionStep& s = add(step);
    s.operand = fieldOperand(field);
    mFunction->usesObject = true;
    nextIp = end;
    return true;
}

bool Translator::localSlot(std::uint32_t position, std::uint8_t& slot) const
{
    const std::uint32_t word = mSlots[position];
    const std::uint32_t value = word & 0xFF;
    if ((word >> 8) != mScope || value == 0 || value > mSlotCount || value > kMaxLocals)
        return false;
    slot = static_cast<std::uint8_t>(value - 1);
    return true;
}

bool Translator::pushFloat(StackState& state, std::uint8_t& index)
{
    if (state.floats >= kMaxOperands)
        return false;
    index = static_cast<std::uint8_t>(state.floats++);
    return true;
}

bool Translator::pushInt(StackState& state, std::uint8_t& index)
{
    if (state.ints >= kMaxOperands)
        return false;
    index = static_cast<std::uint8_t>(state.ints++);
    return true;
}

FunctionStep& Translator::add(Step step)
{
    mFunction->steps.emplace_back();
    mFunction->steps.back().step = step;
    return mFunction->steps.back();
}

// A constant, then a local and an operation of the two: `%n - 1`, `%n < 2`;
// as one step, with the comparison's jump or the result's argument when
// they follow.
Translator::Fused Translator::fuseConstantWithLocal(std::uint32_t ip, StackState& state,
                                                    std::uint8_t& current, bool& currentCreate,
                                                    std::uint32_t& nextIp)
{
    const std::uint32_t select = ip + 2;
    const std::uint32_t operation = ip + 6;
    if (operation >= mBodyEnd || mCode[select] != OpSelectVariable || mCode[ip + 5] != OpLoadVariableFloat ||
        mCode[ip + 1] >= mBlock.functionFloatCount || !straight(ip + 1, operation + 1))
        return Fused::No;
    const std::uint32_t op = mCode[operation];
    const bool compare = op >= OpFloatEqual && op <= OpFloatNotEqual;
    if (!compare && !(op >= OpFloatAdd && op <= OpFloatDivide))
        return Fused::No;
    std::uint8_t slot = 0;
    if (!localSlot(select, slot))
        return Fused::Refused;
    const std::uint32_t after = operation + 1;
    const std::uint32_t follower =
        after < mBodyEnd && !mIsTarget[after - mBodyStart] ? mCode[after] : OpInvalid;
    FunctionStep& s = add(Step::LocalConstantOperation);
    s.slot = slot;
    s.arith = static_cast<std::uint8_t>(op);
    s.constant = mBlock.functionFloats[mCode[ip + 1]];
    current = slot;
    currentCreate = false;
    if (compare && (follower == OpJumpIfIntZero || follower == OpJumpIfIntNonzero) && after + 1 < mBodyEnd)
    {
        static_assert(OpFloatNotEqual - OpFloatEqual == static_cast<int>(Step::LocalConstantNotEqualJump) -
                                                            static_cast<int>(Step::LocalConstantEqualJump));
        s.step =
            static_cast<Step>(static_cast<std::uint32_t>(Step::LocalConstantEqualJump) + (op - OpFloatEqual));
        s.jumpIfTrue = follower == OpJumpIfIntNonzero;
        mJumps.emplace_back(mFunction->steps.size() - 1, mCode[after + 1]);
        if (!noteJump(mCode[after + 1], state))
            return Fused::Refused;
        nextIp = after + 2;
        return Fused::Yes;
    }
    if (!compare && follower == OpArgFloat && state.frameCount > 0 && state.arguments < kMaxArguments)
    {
        s.step = Step::ArgLocalConstantOperation;
        s.other = static_cast<std::uint8_t>(state.arguments++);
        nextIp = after + 1;
        return Fused::Yes;
    }
    if (compare)
    {
        s.step = Step::LocalConstantCompare;
        if (!pushInt(state, s.other))
            return Fused::Refused;
    }
    else if (!pushFloat(state, s.index))
        return Fused::Refused;
    nextIp = after;
    return Fused::Yes;
}

bool Translator::noteJump(std::uint32_t target, const StackState& state)
{
    if (target < mBodyStart || target >= mBodyEnd)
        return false;
    StackState& expected = mExpected[target - mBodyStart];
    if (!expected.known)
    {
        expected = state;
        expected.known = true;
        return true;
    }
    return expected == state;
}

std::unique_ptr<DecodedFunction> Translator::translate()
{
    const std::uint32_t codeSize = mBlock.codeSize;
    mCode = mBlock.code;
    mSlots = mBlock.localSlotWords();
    // The function's words from the name operand: name, namespace, package,
    // line and body flag, end, parameter count, parameter names.
    if (!mCode || !mSlots || mOffset == 0 || mOffset + 9 > codeSize ||
        mCode[mOffset - 1] != OpDefineFunction || (mCode[mOffset + 6] & 1) == 0)
        return nullptr;
    const std::uint32_t parameterCount = mCode[mOffset + 8];
    if (parameterCount > ScriptValueStack::MaxArgs || mOffset + 9 + 2 * parameterCount > codeSize)
        return nullptr;
    const std::uint32_t scopeWord = mSlots[mOffset - 1];
    mScope = scopeWord >> 8;
    mSlotCount = scopeWord & 0xFF;
    if (mScope == 0 || mSlotCount > kMaxLocals)
        return nullptr;
    mBodyStart = mOffset + 9 + 2 * parameterCount;
    mBodyEnd = mCode[mOffset + 7];
    if (mBodyEnd <= mBodyStart || mBodyEnd > codeSize)
        return nullptr;
    mFunction = std::make_unique<DecodedFunction>();
    mFunction->block = &mBlock;
    mFunction->localCount = mSlotCount;
    for (std::uint32_t i = 0; i < parameterCount; ++i)
    {
        const std::uint32_t at = mOffset + 9 + 2 * i;
        std::uint8_t slot = kNoSlot;
        if (!Compiler::readNameSlot(mCode + at).isNull() && !localSlot(at, slot))
            return nullptr;
        mFunction->parameterSlots.push_back(slot);
    }
    mThisSlot = parameterCount > 0 ? mFunction->parameterSlots[0] : kNoSlot;
    if (!decodeBody())
        return nullptr;
    for (const FunctionStep& s : mFunction->steps)
        if (mThisSlot != kNoSlot && s.slot == mThisSlot &&
            (s.step == Step::Create || s.step == Step::StoreFloat || s.step == Step::StoreInt ||
             s.step == Step::StoreCopy || (s.step == Step::Call && s.taken == Taken::Stored)))
            mThisStored = true;
    // A method whose object parameter changes may name another object later.
    if (mThisStored && mFunction->usesObject)
        return nullptr;
    if (mThisStored && mReturnsThis)
        mFunction->returnsLocalText = true;
    for (FunctionCallSite& site : mFunction->sites)
        site.passesObject = site.parent && !mThisStored;
    mFunction->fieldMemos.resize(mFunction->fields.size());
    for (const auto& [stepIndex, position] : mJumps)
    {
        const std::uint32_t target = mStepAt[position - mBodyStart];
        if (target == ~0u)
            return nullptr;
        mFunction->steps[stepIndex].target = static_cast<std::uint16_t>(target);
    }
    return std::move(mFunction);
}

bool Translator::decodeBody()
{
    const std::uint32_t span = mBodyEnd - mBodyStart;
    mStepAt.assign(span, ~0u);
    mExpected.assign(span, StackState{});
    mIsTarget.assign(span, false);
    // Every jump target first: the variable a selection made current is
    // followed only along straight code.
    for (std::uint32_t ip = mBodyStart; ip < mBodyEnd;)
    {
        const std::uint32_t length = CodeInstructions::instructionLength(mCode, mBodyEnd, ip);
        if (length == 0)
            return false;
        const std::uint32_t op = mCode[ip];
        if ((op >= OpJumpIfFloatZero && op <= OpJump))
        {
            const std::uint32_t target = mCode[ip + 1];
            if (target < mBodyStart || target >= mBodyEnd)
                return false;
            mIsTarget[target - mBodyStart] = true;
        }
        ip += length;
    }

    StackState state;
    state.known = true;
    constexpr std::uint8_t kUnknown = 0xFE;
    std::uint8_t current = kUnknown; // the selected local
    bool currentCreate = false;
    std::uint8_t copySource = kUnknown; // the marked one (kNoSlot: none)
    for (std::uint32_t ip = mBodyStart; ip < mBodyEnd;)
    {
        const std::uint32_t at = ip - mBodyStart;
        if (mIsTarget[at])
        {
            current = kUnknown;
            copySource = kUnknown;
            // A jump back to here is checked against the state met here.
            StackState& expected = mExpected[at];
            if (state.known)
            {
                if (expected.known && !(state == expected))
                    return false;
                expected = state;
            }
            else
                state = expected;
        }
        const std::uint32_t op = mCode[ip];
        const std::uint32_t length = CodeInstructions::instructionLength(mCode, mBodyEnd, ip);
        if (!state.known)
        {
            // Words no path reaches (the closing return after a return).
            ip += length;
            continue;
        }
        if (mFunction->steps.size() >= kMaxSteps)
            return false;
        mStepAt[at] = static_cast<std::uint32_t>(mFunction->steps.size());
        switch (op)
        {
        case OpPushFloat:
        {
            const Fused fused = fuseConstantWithLocal(ip, state, current, currentCreate, ip);
            if (fused == Fused::Refused)
                return false;
            if (fused == Fused::Yes)
                continue;
            FunctionStep& s = add(Step::PushFloat);
            if (mCode[ip + 1] >= mBlock.functionFloatCount || !pushFloat(state, s.index))
                return false;
            s.constant = mBlock.functionFloats[mCode[ip + 1]];
            break;
        }
        case OpPushInt:
        {
            FunctionStep& s = add(Step::PushInt);
            s.operand = mCode[ip + 1];
            if (!pushInt(state, s.index))
                return false;
            break;
        }
        case OpSelectVariable:
        case OpSelectVariableCreate:
        {
            if (!localSlot(ip, current))
                return false;
            currentCreate = op == OpSelectVariableCreate;
            // Only what follows decides whether a step is needed: a load
            // creates the variable apart, a store as it stores.
            const std::uint32_t next = ip + length < mBodyEnd ? mCode[ip + length] : OpInvalid;
            if (currentCreate && next != OpStoreVariableFloat && next != OpStoreVariableInt &&
                next != OpStoreVariableCopy)
            {
                FunctionStep& s = add(Step::Create);
                s.slot = current;
            }
            break;
        }
        case OpLoadVariableFloat:
        {
            if (current == kUnknown)
                return false;
            FunctionStep& s = add(Step::LoadFloat);
            s.slot = current;
            if (!pushFloat(state, s.index))
                return false;
            break;
        }
        case OpLoadVariableInt:
        {
            if (current == kUnknown)
                return false;
            FunctionStep& s = add(Step::LoadInt);
            s.slot = current;
            if (!pushInt(state, s.index))
                return false;
            break;
        }
        case OpLoadVariableText:
        {
            // Only "return %local;", a local passed as an argument and a
            // field of the object the first parameter names: the text goes
            // nowhere else.
            const std::uint32_t next = ip + 1 < mBodyEnd ? mCode[ip + 1] : OpInvalid;
            if (current == kUnknown ||
                (next != OpReturnText && next != OpArgText && next != OpSelectObject) || mIsTarget[at + 1])
                return false;
            if (next == OpSelectObject)
            {
                // "%this.field" read as an int, a float or returned as text.
                const std::uint32_t load = ip + 5;
                if (current != mThisSlot || load >= mBodyEnd || !straight(ip + 1, load + 1) ||
                    mCode[ip + 2] != OpSelectField || mCode[load] < OpLoadFieldInt ||
                    mCode[load] > OpLoadFieldText)
                    return false;
                const InternedString field = Compiler::readNameSlot(mCode + ip + 3);
                if (field.isNull())
                    return false;
                const std::uint32_t loadOp = mCode[load];
                if (loadOp == OpLoadFieldText && (load + 1 >= mBodyEnd || mCode[load + 1] != OpReturnText ||
                                                  mIsTarget[load + 1 - mBodyStart]))
                    return false;
                FunctionStep& s = add(loadOp == OpLoadFieldInt     ? Step::FieldInt
                                      : loadOp == OpLoadFieldFloat ? Step::FieldFloat
                                                                   : Step::ReturnField);
                s.operand = fieldOperand(field);
                mFunction->usesObject = true;
                if (loadOp == OpLoadFieldText)
                {
                    state.known = false;
                    ip = load + 2;
                    continue;
                }
                if (loadOp == OpLoadFieldInt ? !pushInt(state, s.index) : !pushFloat(state, s.index))
                    return false;
                ip = load + 1;
                continue;
            }
            if (next == OpArgText)
            {
                if (state.frameCount == 0 || state.arguments >= kMaxArguments)
                    return false;
                if (current == mThisSlot && state.arguments == state.frameStarts[state.frameCount - 1])
                    state.thisFirst |= static_cast<std::uint8_t>(1u << (state.frameCount - 1));
                FunctionStep& s = add(Step::ArgLocal);
                s.slot = current;
                s.other = static_cast<std::uint8_t>(state.arguments++);
                ip += 2;
                continue;
            }
            FunctionStep& s = add(Step::ReturnLocal);
            s.slot = current;
            if (current == mThisSlot)
                mReturnsThis = true;
            else
                mFunction->returnsLocalText = true;
            state.known = false;
            ip += 2;
            continue;
        }
        case OpIntToText:
        case OpFloatToText:
        {
            // Only a number stored into a field of the object.
            const bool isFloat = op == OpFloatToText;
            if ((isFloat ? state.floats : state.ints) == 0 ||
                !addFieldStore(ip, length, isFloat ? Step::StoreFieldFloat : Step::StoreFieldInt, ip))
                return false;
            mFunction->steps.back().index =
                static_cast<std::uint8_t>(isFloat ? --state.floats : --state.ints);
            current = mThisSlot;
            currentCreate = false;
            continue;
        }
        case OpStoreVariableFloat:
        case OpStoreVariableInt:
        {
            const bool isFloat = op == OpStoreVariableFloat;
            if (current == kUnknown || (isFloat ? state.floats : state.ints) == 0)
                return false;
            FunctionStep& s = add(isFloat ? Step::StoreFloat : Step::StoreInt);
            s.slot = current;
            s.create = currentCreate;
            s.index = static_cast<std::uint8_t>((isFloat ? state.floats : state.ints) - 1);
            break;
        }
        case OpMarkVariableCopy:
            if (current == kUnknown)
                return false;
            copySource = current;
            break;
        case OpClearVariableCopy:
            copySource = kNoSlot;
            break;
        case OpStoreVariableCopy:
        {
            if (current == kUnknown || copySource == kUnknown)
                return false;
            FunctionStep& s = add(Step::StoreCopy);
            s.slot = current;
            s.source = copySource;
            s.create = currentCreate;
            break;
        }
        case OpFloatAdd:
        case OpFloatSubtract:
        case OpFloatMultiply:
        case OpFloatDivide:
        case OpFloatEqual:
        case OpFloatGreater:
        case OpFloatGreaterEqual:
        case OpFloatLess:
        case OpFloatLessEqual:
        case OpFloatNotEqual:
        {
            if (state.floats < 2)
                return false;
            const bool compare = op <= OpFloatNotEqual;
            FunctionStep& s = add(compare ? Step::FloatCompare : Step::FloatOperation);
            s.arith = static_cast<std::uint8_t>(op);
            state.floats -= 2;
            s.index = static_cast<std::uint8_t>(state.floats);
            if (compare ? !pushInt(state, s.other) : !pushFloat(state, s.other))
                return false;
            break;
        }
        case OpFloatNegate:
        case OpFloatNot:
        case OpFloatToInt:
        case OpDropFloat:
        {
            if (state.floats == 0)
                return false;
            const std::uint8_t top = static_cast<std::uint8_t>(state.floats - 1);
            if (op == OpDropFloat)
            {
                --state.floats;
                break;
            }
            FunctionStep& s = add(op == OpFloatNegate ? Step::FloatNegate
                                  : op == OpFloatNot  ? Step::FloatNot
                                                      : Step::FloatToInt);
            s.index = top;
            if (op != OpFloatNegate)
            {
                --state.floats;
                if (!pushInt(state, s.other))
                    return false;
            }
            break;
        }
        case OpIntXor:
        case OpIntModulo:
        case OpIntAnd:
        case OpIntOr:
        case OpIntShiftRight:
        case OpIntShiftLeft:
        case OpIntLogicalAnd:
        case OpIntLogicalOr:
        {
            if (state.ints < 2)
                return false;
            FunctionStep& s = add(Step::IntOperation);
            s.arith = static_cast<std::uint8_t>(op);
            --state.ints;
            s.index = static_cast<std::uint8_t>(state.ints - 1);
            break;
        }
        case OpIntNot:
        case OpIntComplement:
        case OpIntToFloat:
        case OpDropInt:
        {
            if (state.ints == 0)
                return false;
            const std::uint8_t top = static_cast<std::uint8_t>(state.ints - 1);
            if (op == OpDropInt)
            {
                --state.ints;
                break;
            }
            FunctionStep& s = add(op == OpIntNot          ? Step::IntNot
                                  : op == OpIntComplement ? Step::IntComplement
                                                          : Step::IntToFloat);
            if (op == OpIntToFloat)
            {
                s.other = top;
                --state.ints;
                if (!pushFloat(state, s.index))
                    return false;
            }
            else
                s.index = top;
            break;
        }
        case OpJump:
        {
            add(Step::Jump);
            mJumps.emplace_back(mFunction->steps.size() - 1, mCode[ip + 1]);
            if (!noteJump(mCode[ip + 1], state))
                return false;
            state.known = false;
            break;
        }
        case OpJumpIfFloatZero:
        case OpJumpIfFloatNonzero:
        case OpJumpIfIntZero:
        case OpJumpIfIntNonzero:
        case OpJumpIfIntZeroKeep:
        case OpJumpIfIntNonzeroKeep:
        {
            const bool onFloat = op == OpJumpIfFloatZero || op == OpJumpIfFloatNonzero;
            const bool keep = op == OpJumpIfIntZeroKeep || op == OpJumpIfIntNonzeroKeep;
            if ((onFloat ? state.floats : state.ints) == 0)
                return false;
            const Step step = op == OpJumpIfFloatZero      ? Step::JumpIfFloatZero
                              : op == OpJumpIfFloatNonzero ? Step::JumpIfFloatNonzero
                              : (op == OpJumpIfIntZero || op == OpJumpIfIntZeroKeep) ? Step::JumpIfIntZero
                                                                                     : Step::JumpIfIntNonzero;
            FunctionStep& s = add(step);
            s.index = static_cast<std::uint8_t>((onFloat ? state.floats : state.ints) - 1);
            mJumps.emplace_back(mFunction->steps.size() - 1, mCode[ip + 1]);
            // A kept value stays on I where the jump leads; it is popped
            // on the way on either way.
            if (onFloat)
                --state.floats;
            else if (!keep)
                --state.ints;
            if (!noteJump(mCode[ip + 1], state))
                return false;
            if (keep)
                --state.ints;
            break;
        }
        case OpArgFrame:
            if (state.frameCount >= 4)
                return false;
            state.thisFirst &= static_cast<std::uint8_t>(~(1u << state.frameCount));
            state.frameStarts[state.frameCount++] = state.arguments;
            break;
        case OpLoadText:
        {
            // Only a constant passed as an argument or stored into a field.
            const std::uint32_t offset = mCode[ip + 1];
            if (offset < mBlock.functionStringsMaxLen && addFieldStore(ip, length, Step::StoreFieldText, ip))
            {
                if (mFunction->storedTexts.size() > 0xFFFF)
                    return false;
                mFunction->steps.back().target = static_cast<std::uint16_t>(mFunction->storedTexts.size());
                mFunction->storedTexts.push_back(offset);
                current = mThisSlot;
                currentCreate = false;
                continue;
            }
            if (ip + length >= mBodyEnd || mCode[ip + length] != OpArgText || mIsTarget[at + length] ||
                state.frameCount == 0 || state.arguments >= kMaxArguments ||
                offset >= mBlock.functionStringsMaxLen)
                return false;
            ScriptValue text;
            text.setText(mBlock.functionStrings + offset);
            FunctionStep& s = add(Step::ArgText);
            s.operand = text.getInt();
            s.constant = static_cast<double>(text.getFloat());
            s.other = static_cast<std::uint8_t>(state.arguments++);
            ip += length + 1;
            continue;
        }
        case OpArgFloat:
        case OpArgInt:
        {
            const bool isFloat = op == OpArgFloat;
            if (state.frameCount == 0 || (isFloat ? state.floats : state.ints) == 0 ||
                state.arguments >= kMaxArguments)
                return false;
            FunctionStep& s = add(isFloat ? Step::ArgFloat : Step::ArgInt);
            s.index = static_cast<std::uint8_t>(isFloat ? --state.floats : --state.ints);
            s.other = static_cast<std::uint8_t>(state.arguments++);
            break;
        }
        case OpCall:
        case OpCallLookup:
        {
            // A plain call of a global function, or of one in the namespace
            // a lookup names, whose result is read as a number, passed on,
            // stored, returned or dropped.
            // Or a Parent:: call on the object the first parameter names.
            const InternedString name = Compiler::readNameSlot(mCode + ip + 1);
            const std::uint32_t next = ip + length < mBodyEnd ? mCode[ip + length] : OpInvalid;
            const bool parent = mCode[ip + 5] == static_cast<std::uint32_t>(CallKind::ToParent) &&
                                op == OpCall && state.frameCount > 0 &&
                                (state.thisFirst & (1u << (state.frameCount - 1))) != 0;
            if (name.isNull() || (mCode[ip + 5] != static_cast<std::uint32_t>(CallKind::Plain) && !parent) ||
                state.frameCount == 0 ||
                (next != OpTextToFloat && next != OpTextToInt && next != OpDropText && next != OpArgText &&
                 next != OpReturnText && next != OpSelectVariable && next != OpSelectVariableCreate) ||
                mIsTarget[at + length])
                return false;
            const std::uint32_t start = state.frameStarts[--state.frameCount];
            state.thisFirst &= static_cast<std::uint8_t>(~(1u << state.frameCount));
            const std::uint32_t count = state.arguments - start;
            if (count > ScriptValueStack::MaxArgs - 1)
                return false;
            FunctionStep& s = add(Step::Call);
            s.other = static_cast<std::uint8_t>(start);
            s.count = static_cast<std::uint8_t>(count);
            s.operand = static_cast<std::uint32_t>(mFunction->sites.size());
            state.arguments = start;
            FunctionCallSite site;
            site.name = name;
            site.parent = parent;
            site.lookup = op == OpCallLookup;
            site.space = Compiler::readNameSlot(mCode + ip + 3);
            mFunction->sites.push_back(site);
            if (next == OpTextToFloat)
            {
                s.taken = Taken::Float;
                if (!pushFloat(state, s.index))
                    return false;
            }
            else if (next == OpTextToInt)
            {
                s.taken = Taken::Int;
                if (!pushInt(state, s.index))
                    return false;
            }
            else if (next == OpArgText)
            {
                if (state.frameCount == 0 || state.arguments >= kMaxArguments)
                    return false;
                s.taken = Taken::Argument;
                s.index = static_cast<std::uint8_t>(state.arguments++);
            }
            else if (next == OpReturnText)
            {
                s.taken = Taken::Returned;
                mFunction->returnsLocalText = true;
                state.known = false;
            }
            else if (next == OpSelectVariable || next == OpSelectVariableCreate)
            {
                // "%local = f();": the selection, the text's store and its drop.
                const std::uint32_t select = ip + length;
                if (select + 4 >= mBodyEnd || mCode[select + 3] != OpStoreVariableText ||
                    mCode[select + 4] != OpDropText || mIsTarget[select + 3 - mBodyStart] ||
                    mIsTarget[select + 4 - mBodyStart] || !localSlot(select, s.slot))
                    return false;
                s.taken = Taken::Stored;
                s.create = next == OpSelectVariableCreate;
                current = s.slot;
                currentCreate = s.create;
                ip = select + 5;
                continue;
            }
            // The callee's selections are its own.
            current = kUnknown;
            ip += length + 1;
            continue;
        }
        case OpReturnFloat:
        case OpReturnInt:
        {
            const bool isFloat = op == OpReturnFloat;
            if ((isFloat ? state.floats : state.ints) == 0)
                return false;
            FunctionStep& s = add(isFloat ? Step::ReturnFloat : Step::ReturnInt);
            s.index = static_cast<std::uint8_t>((isFloat ? state.floats : state.ints) - 1);
            state.known = false;
            break;
        }
        case OpReturnNothing:
            add(Step::ReturnNothing);
            state.known = false;
            break;
        default:
            return false;
        }
        ip += length;
    }
    // Running off the body's end would leave the function.
    return !state.known;
}

// ---------------------------------------------------------------------------
// The run

/// True when the global variable holds text as a text of its own and no
/// one listens to it: storing text there again would change nothing.
bool globalTextIs(InternedString name, const char* text)
{
    const VariableEntry* entry = gEvalState.getGlobals().find(name);
    if (!entry || entry->getNotify() || entry->isConstant())
        return false;
    const std::int32_t kind = entry->mValue.getKind();
    return (kind == ScriptValue::KindText || kind == ScriptValue::KindReferencedText) &&
           std::strcmp(const_cast<ScriptValue&>(entry->mValue).getText(), text) == 0;
}

InternedString conFileName()
{
    static const InternedString name = StringTable::get().insert("$Con::File");
    return name;
}

InternedString conRootName()
{
    static const InternedString name = StringTable::get().insert("$Con::Root");
    return name;
}

/// True when a run of a function of block callee, started while block
/// running runs, leaves $Con::File and $Con::Root as they are and tells no
/// one of them: a run names its block there and names the running one
/// again when it returns.
bool namesUnchangedByCall(const CodeBlock* running, const CodeBlock& callee)
{
    if (running == &callee)
        return true;
    const CodeBlock* last = running && !running->name.isNull() ? running
                            : !callee.name.isNull()            ? &callee
                                                               : nullptr;
    return !last || (globalTextIs(conFileName(), last->name.c_str()) &&
                     globalTextIs(conRootName(), last->modPath.isNull() ? "" : last->modPath.c_str()));
}

/// The readings of a text, as a cell holding it gives them.
[[gnu::noinline]] Local readingsOfText(const char* text)
{
    ScriptValue cell;
    cell.setText(text);
    return {Held::Text, cell.getInt(), cell.getFloat()};
}

/// The readings of the text a number local prints as, read back.
[[gnu::noinline]] Local printedReading(const Local& local)
{
    ScriptValue cell;
    if (local.held == Held::Int)
        cell.setInt(local.intReading);
    else
        cell.setFloat(local.floatReading);
    return readingsOfText(cell.getText());
}

/// The readings of the local's text, as a caller reading the returned text
/// as a number gets them: those of the number itself where its text reads
/// back exactly (ints below 2^31, whole floats below a million but -0).
[[gnu::always_inline]] inline Local textReading(const Local& local)
{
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
    {
        const double number = static_cast<double>(local.floatReading);
        if (number > -1e6 && number < 1e6 &&
            number == static_cast<double>(static_cast<std::int32_t>(number)) &&
            !(number == 0.0 && std::signbit(number)))
            return local;
        break;
    }
    }
    return printedReading(local);
}

using ScriptArithmetic::applyFloatOperation;
using ScriptArithmetic::applyIntOperation;
using ScriptArithmetic::compareFloats;

/// Notes the namespace an entry leading to the function is in; its Parent::
/// calls look there, so their callees are looked up again when it changes.
void noteSpace(const DecodedFunction& function, Namespace* space)
{
    if (function.space == space)
        return;
    function.space = space;
    for (FunctionCallSite& site : function.sites)
        if (site.parent)
            site.resolved = false;
}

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

/// resolveCallee, answered from the site while functions stay the same. A
/// callee of the caller's own block is current with the caller; one of
/// another block is while that block's stretch cache version stays.
[[gnu::always_inline]] inline const DecodedFunction* calleeOf(const DecodedFunction& caller,
                                                              FunctionCallSite& site, std::int32_t sequence)
{
    if (site.resolved && site.sequence == sequence &&
        (!site.callee || site.callee->block == caller.block ||
         site.callee->block->stretchCache().version() == site.version))
        return site.callee;
    return resolveCallee(site, caller.space, sequence);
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

/// The text of field operand of the object, read as the field load reads it
/// (the object is of a class that holds the field as a plain dynamic one).
[[gnu::noinline]] const char* readFieldSlow(const DecodedFunction& function, std::uint32_t operand,
                                            SimObject* object)
{
    const InternedString name = function.fields[operand];
    const char* text = object->readDataField(name, nullptr);
    if (const SimFieldDictionary* dictionary = object->getFieldDictionary())
        if (const SimFieldDictionary::FieldMemo* held = dictionary->heldFieldMemo(name))
            function.fieldMemos[operand] = {dictionary, held->version, held->entry};
    return text;
}

[[gnu::always_inline]] inline const char* readField(const DecodedFunction& function, std::uint32_t operand,
                                                    const RunPlace& place)
{
    ++*place.fieldSelects;
    const DecodedFunction::FieldMemo& memo = function.fieldMemos[operand];
    const SimFieldDictionary* dictionary = place.object->getFieldDictionary();
    if (dictionary && dictionary == memo.dictionary && dictionary->getVersion() == memo.version)
        return memo.entry && memo.entry->value ? memo.entry->value : "";
    return readFieldSlow(function, operand, place.object);
}

/// Stores text into field operand of the object as the field store does:
/// in place when the entry found keeps it, as the object's own write would.
void writeField(const DecodedFunction& function, std::uint32_t operand, const RunPlace& place,
                const char* text)
{
    ++*place.fieldSelects;
    const DecodedFunction::FieldMemo& memo = function.fieldMemos[operand];
    SimFieldDictionary* dictionary = place.object->getFieldDictionary();
    if (dictionary && dictionary == memo.dictionary && dictionary->getVersion() == memo.version &&
        dictionary->replaceValueInPlace(memo.entry, text))
        return;
    place.object->writeDataField(function.fields[operand], nullptr, text);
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
// A jump back is a loop's turn, spent where the interpreter spends it.
#define QUENOR_DECODED_JUMP()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (s->target <= static_cast<std::uint32_t>(s - steps) && ScriptRunBudget::spend())                  \
            return Outcome::OutOfTurns;                                                                      \
        next = steps + s->target;                                                                            \
    } while (0)

template <bool onObject>
Outcome runDecoded(const DecodedFunction& function, const Local* arguments, std::uint32_t argumentCount,
                   std::uint32_t depthLeft, std::int32_t sequence, Local& returned, PlaceOf<onObject> place)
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
    Local locals[kMaxLocals];
    for (std::uint32_t i = 0; i < function.localCount; ++i)
        locals[i] = kNoVariable;
    const std::uint32_t parameterCount = static_cast<std::uint32_t>(function.parameterSlots.size());
    const std::uint32_t bound = argumentCount < parameterCount ? argumentCount : parameterCount;
    for (std::uint32_t i = 0; i < bound; ++i)
        if (const std::uint8_t slot = function.parameterSlots[i]; slot != kNoSlot)
            locals[slot] = arguments[i];
    double floats[kMaxOperands];
    std::int64_t ints[kMaxOperands];
    Local passed[kMaxArguments];
    const FunctionStep* const steps = function.steps.data();
    const FunctionStep* next = steps;
    for (;;)
    {
        const FunctionStep* const s = next++;
        switch (s->step)
        {
        case Step::PushFloat:
            floats[s->index] = s->constant;
            break;
        case Step::PushInt:
            ints[s->index] = s->operand;
            break;
        case Step::Create:
            if (locals[s->slot].held == Held::Nothing)
                locals[s->slot].held = Held::Empty;
            break;
        case Step::LoadFloat:
            floats[s->index] = static_cast<double>(locals[s->slot].floatReading);
            break;
        case Step::LoadInt:
            ints[s->index] = static_cast<std::int32_t>(intOf(locals[s->slot]));
            break;
        case Step::StoreFloat:
            if (s->create || locals[s->slot].held != Held::Nothing)
                locals[s->slot] = floatCell(static_cast<float>(floats[s->index]));
            break;
        case Step::StoreInt:
            if (s->create || locals[s->slot].held != Held::Nothing)
                locals[s->slot] = intCell(static_cast<std::uint32_t>(ints[s->index]));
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
            floats[s->index] = applyFloatOperation(s->arith, locals[s->slot].floatReading, s->constant);
            break;
        case Step::ArgLocalConstantOperation:
            passed[s->other] = floatCell(
                static_cast<float>(applyFloatOperation(s->arith, locals[s->slot].floatReading, s->constant)));
            break;
        case Step::LocalConstantCompare:
            ints[s->other] = compareFloats(s->arith, locals[s->slot].floatReading, s->constant) ? 1 : 0;
            break;
        case Step::LocalConstantEqualJump:
            if ((locals[s->slot].floatReading == s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            break;
        case Step::LocalConstantGreaterJump:
            if ((locals[s->slot].floatReading > s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            break;
        case Step::LocalConstantGreaterEqualJump:
            if ((locals[s->slot].floatReading >= s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            break;
        case Step::LocalConstantLessJump:
            if ((locals[s->slot].floatReading < s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            break;
        case Step::LocalConstantLessEqualJump:
            if ((locals[s->slot].floatReading <= s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            break;
        case Step::LocalConstantNotEqualJump:
            if ((locals[s->slot].floatReading != s->constant) == s->jumpIfTrue)
                QUENOR_DECODED_JUMP();
            break;
        case Step::FloatOperation:
            floats[s->index] = applyFloatOperation(s->arith, floats[s->index + 1], floats[s->index]);
            break;
        case Step::FloatCompare:
            ints[s->other] = compareFloats(s->arith, floats[s->index + 1], floats[s->index]) ? 1 : 0;
            break;
        case Step::FloatNegate:
            floats[s->index] = -floats[s->index];
            break;
        case Step::FloatNot:
            ints[s->other] = ScriptArithmetic::floatNot(floats[s->index]);
            break;
        case Step::IntOperation:
            ints[s->index] = applyIntOperation(s->arith, ints[s->index + 1], ints[s->index]);
            break;
        case Step::IntNot:
            ints[s->index] = ScriptArithmetic::intNot(ints[s->index]);
            break;
        case Step::IntComplement:
            ints[s->index] = ~ints[s->index];
            break;
        case Step::FloatToInt:
            ints[s->other] = ScriptArithmetic::floatToInt(floats[s->index]);
            break;
        case Step::IntToFloat:
            floats[s->index] = ScriptArithmetic::intToFloat(ints[s->other]);
            break;
        case Step::Jump:
            QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfFloatZero:
            if (floats[s->index] == 0.0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfFloatNonzero:
            if (floats[s->index] != 0.0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfIntZero:
            if (ints[s->index] == 0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::JumpIfIntNonzero:
            if (ints[s->index] != 0)
                QUENOR_DECODED_JUMP();
            break;
        case Step::ArgFloat:
            passed[s->other] = floatCell(static_cast<float>(floats[s->index]));
            break;
        case Step::ArgInt:
            passed[s->other] = intCell(static_cast<std::uint32_t>(ints[s->index]));
            break;
        case Step::ArgText:
            passed[s->other] = {Held::Text, s->operand, static_cast<float>(s->constant)};
            break;
        case Step::ArgLocal:
            passed[s->other] = textReading(locals[s->slot]);
            break;
        case Step::Call:
        {
            FunctionCallSite& site = function.sites[s->operand];
            const DecodedFunction* callee = calleeOf(function, site, sequence);
            if (!callee ||
                (callee->block != function.block && !namesUnchangedByCall(function.block, *callee->block)))
                return Outcome::Unresolved;
            // The call's turn, spent as the interpreter spends it: after the
            // depth check the callee makes.
            if (depthLeft > 1 && ScriptRunBudget::spend())
                return Outcome::OutOfTurns;
            Local calleeResult = kNoVariable;
            Outcome outcome;
            // A Parent:: call's first argument is the first parameter: the same object.
            if constexpr (onObject)
                outcome =
                    site.passesObject
                        ? runDecoded<true>(*callee, passed + s->other, s->count, depthLeft - 1, sequence,
                                           calleeResult, RunPlace{place.object, nullptr, place.fieldSelects})
                        : runDecoded<false>(*callee, passed + s->other, s->count, depthLeft - 1, sequence,
                                            calleeResult, NoPlace{});
            else if (callee->usesObject)
                return Outcome::Unresolved; // a Parent:: call of a method, from a run without its object
            else
                outcome = runDecoded<false>(*callee, passed + s->other, s->count, depthLeft - 1, sequence,
                                            calleeResult, NoPlace{});
            if (outcome != Outcome::Done)
                return outcome;
            if (s->taken == Taken::Float)
                floats[s->index] = static_cast<double>(calleeResult.floatReading);
            else if (s->taken == Taken::Int)
                ints[s->index] = static_cast<std::int64_t>(intOf(calleeResult));
            else if (s->taken == Taken::Argument)
                passed[s->index] = textReading(calleeResult);
            else if (s->taken == Taken::Returned)
            {
                const Local text = textReading(calleeResult);
                returned = {Held::Text, intOf(text), text.floatReading};
                return Outcome::Done;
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
            returned = floatCell(static_cast<float>(floats[s->index]));
            if (result)
                *result = {Kind::Float, nullptr, returned.floatReading, 0};
            return Outcome::Done;
        case Step::ReturnInt:
            returned = intCell(static_cast<std::uint32_t>(ints[s->index]));
            if (result)
                *result = {Kind::Int, nullptr, 0.0f, returned.intReading};
            return Outcome::Done;
        case Step::ReturnNothing:
            returned = kEmptyText;
            if (result)
                *result = {Kind::Empty, nullptr, 0.0f, 0};
            return Outcome::Done;
        case Step::ReturnLocal:
            returned = textReading(locals[s->slot]);
            // A method's result is a local only when it is the unchanged
            // first parameter (see returnsLocalText).
            if (result)
                *result = {Kind::This, nullptr, 0.0f, 0};
            return Outcome::Done;
        // The steps of fields: only in a method's run (see usesObject).
        case Step::FieldInt:
            if constexpr (onObject)
            {
                ints[s->index] = static_cast<std::int64_t>(
                    ScriptNumbers::textToInt(readField(function, s->operand, place)));
                break;
            }
            return Outcome::Unresolved;
        case Step::FieldFloat:
            if constexpr (onObject)
            {
                floats[s->index] =
                    static_cast<double>(ScriptNumbers::textToFloat(readField(function, s->operand, place)));
                break;
            }
            return Outcome::Unresolved;
        case Step::StoreFieldInt:
            if constexpr (onObject)
            {
                char text[12];
                ScriptNumbers::formatDecimal(static_cast<std::int32_t>(ints[s->index]), text);
                writeField(function, s->operand, place, text);
                break;
            }
            return Outcome::Unresolved;
        case Step::StoreFieldFloat:
            if constexpr (onObject)
            {
                char text[ScriptNumbers::kFloatTextSize];
                ScriptNumbers::formatFloat(floats[s->index], text);
                writeField(function, s->operand, place, text);
                break;
            }
            return Outcome::Unresolved;
        case Step::StoreFieldText:
            if constexpr (onObject)
            {
                writeField(function, s->operand, place,
                           function.block->functionStrings + function.storedTexts[s->target]);
                break;
            }
            return Outcome::Unresolved;
        case Step::ReturnField:
            if constexpr (onObject)
            {
                const char* text = readField(function, s->operand, place);
                if (result)
                {
                    *result = {Kind::FieldText, text, 0.0f, 0};
                    return Outcome::Done;
                }
                returned = readingsOfText(text);
                return Outcome::Done;
            }
            return Outcome::Unresolved;
        default:
            // Steps come only from the translator, which makes none other.
            __builtin_unreachable();
        }
    }
}
#undef QUENOR_DECODED_JUMP

/// Calls nested deeper than where the last run gave up run word by word,
/// so that the word-by-word run of a call that gave up does not try again
/// at every level below it.
std::uint32_t gGaveUpWithDepthLeft = 0;

/// True when nothing watches calls (trace, a debugger's client) and decoded
/// runs are on.
bool callsUnwatched(std::uint32_t argc)
{
    // Decoded bodies read locals without the warning of a variable read
    // before assignment; a run that must warn goes word by word.
    if (!DecodedFunctionCache::isEnabled() || gEvalState.mTraceOn || gWarnUndefinedScriptVariables ||
        argc > ScriptValueStack::MaxArgs)
        return false;
    const TelnetDebugger* debugger = TelnetDebugger::get();
    return !debugger || debugger->getState() == TelnetDebugger::NotConnected;
}

/// argv's cells (argv[0] the name) as locals; false for a cell of another kind.
[[gnu::always_inline]] inline bool readArguments(std::uint32_t argc, ScriptValueRef* argv, Local* arguments)
{
    const std::uint32_t count = argc > 0 ? argc - 1 : 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ScriptValue* value = argv[i + 1].getValue();
        if (!value)
            return false;
        const std::int32_t kind = value->getKind();
        if (kind == ScriptValue::KindInt)
            arguments[i] = intCell(value->getInt());
        else if (kind == ScriptValue::KindFloat)
            arguments[i] = {Held::Float, value->getInt(), value->getFloat()};
        else if (kind == ScriptValue::KindText || kind == ScriptValue::KindReferencedText ||
                 kind == ScriptValue::KindStringStack)
            arguments[i] = {Held::Text, value->getInt(), value->getFloat()};
        else
            return false;
    }
    return true;
}

/// The decoded function entry calls with argv's numbers, when it may run
/// now; the arguments' cells read into locals.
Outcome runEntry(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv,
                 Local& returned)
{
    if (!callsUnwatched(argc))
        return Outcome::Unresolved;
    const std::uint32_t depthLeft = DecodedFunctions::callDepthLeft();
    if (depthLeft < gGaveUpWithDepthLeft)
        return Outcome::Unresolved;
    gGaveUpWithDepthLeft = 0;
    const DecodedFunction* function = block.decodedFunctions().find(block, entry.mFunctionOffset);
    const std::int32_t sequence = Namespace::getCacheSequence();
    // A method's body needs the object a method call names.
    if (!function || function->usesObject ||
        (function->unresolved && function->unresolvedSequence == sequence))
        return Outcome::Unresolved;
    Local arguments[ScriptValueStack::MaxArgs];
    if (!readArguments(argc, argv, arguments))
        return Outcome::Unresolved;
    const std::uint32_t count = argc > 0 ? argc - 1 : 0;
    noteSpace(*function, entry.mNamespace);
    // A run that gives up spent nothing: the word-by-word run spends again.
    const std::uint64_t turnsLeft = ScriptRunBudget::gTurnsLeft;
    // A call from a run spends a turn, as the interpreter's call does.
    if (depthLeft > 0 && DecodedFunctions::calledFromARun() && ScriptRunBudget::spend())
        return Outcome::OutOfTurns;
    const Outcome outcome =
        runDecoded<false>(*function, arguments, count, depthLeft, sequence, returned, NoPlace{});
    if (outcome == Outcome::OutOfTurns)
        return outcome;
    if (outcome != Outcome::Done)
    {
        ScriptRunBudget::gTurnsLeft = turnsLeft;
        gGaveUpWithDepthLeft = depthLeft;
    }
    if (outcome == Outcome::Unresolved)
    {
        function->unresolved = true;
        function->unresolvedSequence = sequence;
    }
    return outcome;
}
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

/// runsWhole for the outermost run of a method, answered from the
/// function's memo while it holds.
bool methodRunsWhole(const DecodedFunction& function, SimObject* object, std::int32_t sequence,
                     std::uint32_t depthLeft)
{
    Namespace* const space = function.space;
    constexpr std::uint32_t plain = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;
    const DecodedFunction::WholeMemo& memo = function.whole;
    if (memo.held && memo.sequence == sequence && memo.space == space && depthLeft >= memo.depth &&
        (!memo.objectClass ||
         (object && (object->getFlags() & plain) == plain && object->getClassRep() == memo.objectClass)))
        return true;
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
} // namespace

// ---------------------------------------------------------------------------
// The cache

DecodedFunctionCache::DecodedFunctionCache() = default;
DecodedFunctionCache::~DecodedFunctionCache() = default;

const DecodedFunction* DecodedFunctionCache::find(CodeBlock& block, std::uint32_t functionOffset)
{
    // Offset 0 is no function's: it marks a recent answer empty.
    const Recent& recent = mRecent[(functionOffset * 2654435761u) >> 29];
    if (functionOffset == recent.offset && functionOffset != 0 && block.stretchCache().version() == mVersion)
        return recent.function;
    return findSlow(block, functionOffset);
}

const DecodedFunction* DecodedFunctionCache::findSlow(CodeBlock& block, std::uint32_t functionOffset)
{
    const std::uint32_t version = block.stretchCache().version();
    if (version != mVersion)
    {
        mFunctions.clear();
        for (Recent& recent : mRecent)
            recent = Recent{};
        mVersion = version;
    }
    auto found = mFunctions.find(functionOffset);
    if (found == mFunctions.end())
    {
        Translator translator(block, functionOffset);
        found = mFunctions.emplace(functionOffset, translator.translate()).first;
    }
    Recent& recent = mRecent[(functionOffset * 2654435761u) >> 29];
    recent = {functionOffset, found->second.get()};
    return recent.function;
}

// ---------------------------------------------------------------------------
// Entries

namespace DecodedFunctions
{
bool runCall(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv,
             Reading& reading)
{
    if (!entry.mCode || !namesUnchangedByCall(&block, *entry.mCode))
        return false;
    Local returned = kNoVariable;
    if (runEntry(*entry.mCode, entry, argc, argv, returned) != Outcome::Done)
        return false;
    reading.asFloat = static_cast<double>(returned.floatReading);
    reading.asInt = static_cast<std::int64_t>(intOf(returned));
    return true;
}

bool runMethod(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv,
               SimObject* object, std::uint32_t depthLeft, std::int32_t sequence, MethodResult& result)
{
    CodeBlock* code = entry.mCode;
    if (!code || !callsUnwatched(argc) || !namesUnchangedByCall(&block, *code))
        return false;
    const DecodedFunction* function = code->decodedFunctions().find(*code, entry.mFunctionOffset);
    if (!function || function->returnsLocalText)
        return false;
    Local arguments[ScriptValueStack::MaxArgs];
    noteSpace(*function, entry.mNamespace);
    if (!methodRunsWhole(*function, object, sequence, depthLeft) || !readArguments(argc, argv, arguments))
        return false;
    // Nothing the run meets can differ from what runsWhole found: it ends
    // done, having changed the object, and is never run again word by word.
    Local returned = kNoVariable;
    const std::uint32_t count = argc > 0 ? argc - 1 : 0;
    std::uint32_t fieldSelects = 0;
    if (depthLeft > 0 && calledFromARun() && ScriptRunBudget::spend())
        return false; // the run ends: the word-by-word call finds it ending
    const Outcome outcome = runDecoded<true>(*function, arguments, count, depthLeft, sequence, returned,
                                             RunPlace{object, &result, &fieldSelects});
    result.fieldSelects = fieldSelects;
    return outcome == Outcome::Done;
}

bool runCallByName(NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv, ScriptValueRef& result)
{
    CodeBlock* block = entry.mCode;
    if (!block || !namesUnchangedByCall(CodeBlock::getCurrentBlock(), *block))
        return false;
    Local returned = kNoVariable;
    if (runEntry(*block, entry, argc, argv, returned) != Outcome::Done)
        return false;
    // The cell the return would push: a number returned, or a local whose
    // number reads back as its text.
    ScriptValue* cell = nullptr;
    if (returned.held == Held::Float)
        cell = gScriptValueStack.pushFloat(returned.floatReading);
    else if (returned.held == Held::Int)
        cell = gScriptValueStack.pushInt(returned.intReading);
    if (!cell)
        return false;
    result = ScriptValueRef(cell);
    return true;
}
} // namespace DecodedFunctions
