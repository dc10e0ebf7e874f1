// The translation of a numeric function's code words into the steps of
// decodedFunctionSteps.h, checking every word it takes.
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedFunctionSteps.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/engine/consoleObject.h"
#include "console/runtime/codeBlock.h"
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
// Translation

/// What the words leave on the stacks at one position, followed along the
/// body: the depths of F and I and the arguments of each open call frame.
struct StackState
{
    // False while no path is known to reach the words being read, as after a return or an
    // unconditional jump. Comparisons of two states leave it out, so callers test it first.
    bool known = false;
    std::uint32_t floats = 0;
    std::uint32_t ints = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t arguments = 0; ///< all open frames' arguments
    // The value of arguments when each open frame began, so a frame's first argument is cell
    // frameStarts[i] and its count is arguments minus that. The four entries bound how deep call
    // frames may nest; decodeBody refuses a fifth.
    std::uint32_t frameStarts[4] = {};
    /// Bit i: the first argument of open frame i is the first parameter.
    std::uint8_t thisFirst = 0;

    bool operator==(const StackState& o) const
    {
        if (floats != o.floats || ints != o.ints || frameCount != o.frameCount || arguments != o.arguments ||
            thisFirst != o.thisFirst)
            return false;
        // Entries from frameCount on are left over from frames already closed. Comparing them
        // would refuse two paths that really agree.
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
    // Runs parallel to mCode: the word at an instruction that names a local has the scope above
    // its low byte and the slot, counted from 1, in the low byte.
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
    // Filled for the whole body before the first step is made, so that a fusion can look ahead and
    // see that no jump leads into the words it joins.
    std::vector<bool> mIsTarget;
    /// Jumps to patch: step index and target position.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mJumps;
    /// The first parameter's slot, and whether any step stores into it.
    std::uint8_t mThisSlot = kNoSlot;
    bool mThisStored = false;
    // Weighed against mThisStored only when all steps exist, because the store may stand after the
    // return in the words and still run before it.
    bool mReturnsThis = false;
};

std::uint32_t Translator::fieldStoreEnd(std::uint32_t ip, InternedString& field) const
{
    // TextAdvance; SelectVariable this; LoadVariableText; SelectObject;
    // SelectField field; TextRewindDrop; StoreFieldText; DropText
    constexpr std::uint32_t kWords = 12;
    // The word at ip itself is not tested for a jump leading to it: addFieldStore has done so. The
    // offsets follow from the two instructions of three words, the selections of the variable and
    // of the field, whose names take two words each.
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
    // The end lies past ip + 11, so it is never 0 and cannot be mistaken for the refusal.
    return ip + kWords;
}

// Gives each name one operand however often the body uses it, so that its reads and writes share
// one entry in fieldMemos. Names are interned, and equal ones are the same field.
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
    // The value may be made by any word before, but a jump to the advance would arrive without the
    // step that holds the value, so such a store is not joined.
    const std::uint32_t end = at >= mBodyEnd || mIsTarget[at - mBodyStart] ? 0 : fieldStoreEnd(at, field);
    if (end == 0)
        return false;
    // Nothing is added before the store is recognised, so a caller that gets false can still
    // translate the word in another way, as OpLoadText does for an argument. On true the caller
    // fills in the step's value through steps.back().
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
    // The scope must be this function's own. With mScope 3 and 4 locals, the word 0x0302 gives
    // slot 1; 0x0300 names no local, 0x0305 is past the count and 0x0402 belongs to another scope,
    // so these three are refused.
    if ((word >> 8) != mScope || value == 0 || value > mSlotCount || value > kMaxLocals)
        return false;
    slot = static_cast<std::uint8_t>(value - 1);
    return true;
}

// Hands out the depth before the push as the index, so operands get 0 to kMaxOperands - 1, the
// size of a run's F. A body that needs a seventeenth is refused here, which is why runs need not
// check.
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

// The reference points into the steps vector and holds only until the next add, which may move
// them all. Jumps are therefore kept in mJumps by index, not by pointer.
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
    // The words are the constant's push (two words), the selection (three), the load at ip + 5 and
    // the operation at ip + 6. The local is pushed last and so is the left operand: F[index + 1]
    // is the local and F[index] the constant.
    const std::uint32_t select = ip + 2;
    const std::uint32_t operation = ip + 6;
    // A selection that creates its variable is left out, since it needs a Create step of its own.
    // So is a constant index out of range, which the plain push then refuses. No is returned
    // before anything is added or changed.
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
    // `%n - 1` as `%n + -1`: the same double in every case (a subtraction
    // is the addition of the negated operand), and the addition is the
    // operation a run tells without picking.
    if (op == OpFloatSubtract)
    {
        s.arith = static_cast<std::uint8_t>(OpFloatAdd);
        s.constant = -s.constant;
    }
    // The selection was swallowed with the rest, but words after it may use the selected variable
    // without naming it again.
    current = slot;
    currentCreate = false;
    if (compare && (follower == OpJumpIfIntZero || follower == OpJumpIfIntNonzero) && after + 1 < mBodyEnd)
    {
        static_assert(OpFloatNotEqual - OpFloatEqual == static_cast<int>(Step::LocalConstantNotEqualJump) -
                                                            static_cast<int>(Step::LocalConstantEqualJump));
        // Both enums must list the six comparisons in the same order: the step is found by
        // distance alone, and the assertion checks only that the first and last lie equally far
        // apart. For `%n < 2` followed by a jump on zero the step is LocalConstantLessJump with
        // jumpIfTrue false: it jumps when the comparison fails.
        s.step =
            static_cast<Step>(static_cast<std::uint32_t>(Step::LocalConstantEqualJump) + (op - OpFloatEqual));
        s.jumpIfTrue = follower == OpJumpIfIntNonzero;
        mJumps.emplace_back(mFunction->steps.size() - 1, mCode[after + 1]);
        // The comparison's value is pushed and popped within the one step, so the target and the
        // words after the jump both see the stacks as they were before the constant.
        if (!noteJump(mCode[after + 1], state))
            return Fused::Refused;
        nextIp = after + 2;
        return Fused::Yes;
    }
    // When no frame is open or the arguments are full, the result is pushed instead, and the
    // argument word that follows then refuses the body itself.
    if (!compare && follower == OpArgFloat && state.frameCount > 0 && state.arguments < kMaxArguments)
    {
        s.step = Step::ArgLocalConstantOperation;
        s.other = static_cast<std::uint8_t>(state.arguments++);
        nextIp = after + 1;
        return Fused::Yes;
    }
    if (!compare && follower == OpReturnFloat)
    {
        s.step = Step::ReturnLocalConstantOperation;
        state.known = false;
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

/// Lets a step run the one after it without going back to pick it: an
/// argument of `%local op constant` the call after it, a comparison's jump
/// the return of a local it falls to (`if (%n < 2) return %n;`). The step
/// after stays as it is, for the jumps that lead to it.
void fuseNeighbours(std::vector<FunctionStep>& steps)
{
    // Only the kind or a flag of a step changes and none is removed, so jump targets already
    // patched stay right. The bound is written as i + 1 < size so that an empty list does not wrap
    // around.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
    {
        FunctionStep& s = steps[i];
        const Step after = steps[i + 1].step;
        // The addition of a float constant adds the local's float and it
        // (see ArgLocalConstantAddCall).
        if (s.step == Step::ArgLocalConstantOperation && after == Step::Call)
            s.step =
                s.arith == OpFloatAdd && static_cast<double>(static_cast<float>(s.constant)) == s.constant
                    ? Step::ArgLocalConstantAddCall
                    : Step::ArgLocalConstantOperationCall;
        else if (s.step >= Step::LocalConstantEqualJump && s.step <= Step::LocalConstantNotEqualJump &&
                 after == Step::ReturnLocal)
            s.fallsToReturnLocal = true;
    }
}

// The first jump to a target sets the state expected there, and later ones must agree with it. For
// a jump forward decodeBody compares again when it reaches the target; for a jump back it has
// already recorded the state it passed with, so a loop that leaves one more operand each turn is
// refused.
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
    // The count is bounded before it is doubled, so a huge one cannot wrap the sum and pass the
    // size test.
    if (parameterCount > ScriptValueStack::MaxArgs || mOffset + 9 + 2 * parameterCount > codeSize)
        return nullptr;
    const std::uint32_t scopeWord = mSlots[mOffset - 1];
    mScope = scopeWord >> 8;
    mSlotCount = scopeWord & 0xFF;
    // The slot word at the definition's opcode holds the function's scope and, in its low byte,
    // how many locals it has. Scope 0 is taken as none, and more than kMaxLocals would not fit a
    // run's locals.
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
        // A parameter with an empty name keeps kNoSlot and its argument is bound to no local. One
        // with a name but no slot refuses the function.
        if (!Compiler::readNameSlot(mCode + at).isNull() && !localSlot(at, slot))
            return nullptr;
        mFunction->parameterSlots.push_back(slot);
    }
    mFunction->parameterCount = parameterCount;
    mFunction->parametersInOrder = true;
    for (std::uint32_t i = 0; i < parameterCount; ++i)
        mFunction->parametersInOrder = mFunction->parametersInOrder && mFunction->parameterSlots[i] == i;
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
    // `return %this;` hands back the object's own name only while the parameter is as it was
    // passed; once a step may have stored into it, it is a local text like any other.
    if (mThisStored && mReturnsThis)
        mFunction->returnsLocalText = true;
    for (FunctionCallSite& site : mFunction->sites)
        site.passesObject = site.parent && !mThisStored;
    mFunction->fieldMemos.resize(mFunction->fields.size());
    for (const auto& [stepIndex, position] : mJumps)
    {
        const std::uint32_t target = mStepAt[position - mBodyStart];
        // A jump into the middle of an instruction has no step, and neither has a target that was
        // passed while no path was known to reach it, for instance one to which only a jump
        // further down leads back. Both end the translation here.
        if (target == ~0u)
            return nullptr;
        // The step count is held to kMaxSteps, so the index fits 16 bits. A target equal to the
        // jump itself is a loop of one step, hence <= in the test below.
        mFunction->steps[stepIndex].target = static_cast<std::uint16_t>(target);
        mFunction->loops = mFunction->loops || target <= stepIndex;
    }
    // This must come before floatThen is worked out, since it makes the ArgLocalConstantAddCall
    // steps looked for there.
    fuseNeighbours(mFunction->steps);
    for (std::size_t i = 0; i < mFunction->steps.size(); ++i)
    {
        FunctionStep& s = mFunction->steps[i];
        if (s.step != Step::Call || s.taken != Taken::Float)
            continue;
        const FunctionStep* const after =
            i + 1 < mFunction->steps.size() ? &mFunction->steps[i + 1] : nullptr;
        // In `return fib(%n - 1) + fib(%n - 2);` the call that runs first is followed by the other
        // call's argument and gets ArgAddCall; the second is followed by the returned sum and gets
        // ReturnAddition.
        s.floatThen = !after                                          ? FloatThen::Step
                      : after->step == Step::ArgLocalConstantAddCall ? FloatThen::ArgAddCall
                      : after->step != Step::ReturnFloatOperation    ? FloatThen::Step
                      : after->arith == OpFloatAdd                   ? FloatThen::ReturnAddition
                                                                     : FloatThen::ReturnOperation;
    }
    for (FunctionStep& s : mFunction->steps)
    {
        // With a Local of 12 bytes, slot 2 lies at byte 24 of the locals, and argument 1 at 256 +
        // 12 = 268 of the activation, after 16 doubles and 16 ints of 8 bytes.
        s.slotAt = cellAt(s.slot);
        s.otherAt = passedAt(s.other);
        if (s.step == Step::Call)
            s.site = &mFunction->sites[s.operand];
    }
    const FunctionStep* first = mFunction->steps.empty() ? nullptr : &mFunction->steps.front();
    // With the parameters in order, a slot below parameterCount is the argument of that position,
    // so the caller can compute the result from its arguments alone. A later local would be no
    // variable yet.
    if (first && first->step == Step::ReturnLocalConstantOperation &&
        first->slot < mFunction->parameterCount && mFunction->parametersInOrder && !mFunction->usesObject)
        mFunction->returnsAtOnce = DecodedFunction::AtOnce::LocalConstantOperation;
    else if (first && first->step == Step::ReturnField)
        mFunction->returnsAtOnce = DecodedFunction::AtOnce::Field;
    // mFunction is a member, not a local, so it has to be moved out explicitly; the Translator
    // holds nothing usable afterwards.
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
        // A length of 0 would keep the walk on the same word for ever. The second walk relies on
        // this test and does not repeat it.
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
    // Differs from kNoSlot on purpose: a copy source of kNoSlot is a known one, no variable, which
    // StoreCopy accepts, while kUnknown makes the words that need a selection refuse.
    constexpr std::uint8_t kUnknown = 0xFE;
    std::uint8_t current = kUnknown; // the selected local
    bool currentCreate = false;
    std::uint8_t copySource = kUnknown; // the marked one (kNoSlot: none)
    for (std::uint32_t ip = mBodyStart; ip < mBodyEnd;)
    {
        const std::uint32_t at = ip - mBodyStart;
        if (mIsTarget[at])
        {
            // The paths that meet here may have selected or marked different variables, so what
            // follows must select again or the body is refused.
            current = kUnknown;
            copySource = kUnknown;
            // A jump back to here is checked against the state met here.
            StackState& expected = mExpected[at];
            // When the words above lead here, their state must match what earlier jumps brought
            // and is then kept for jumps back. When they do not, the jumps' state is taken over;
            // if no jump has come yet either, the state stays unknown and the words are skipped.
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
        // Noted before the word is translated. A word that makes no step, such as a selection or a
        // drop, thus maps to the next step added, which is right for a jump to it because its
        // effect is wholly in the indices given to later steps.
        mStepAt[at] = static_cast<std::uint32_t>(mFunction->steps.size());
        switch (op)
        {
        case OpPushFloat:
        {
            // ip is passed twice, by value to read from and by reference as nextIp, so it moves
            // only when the words were joined.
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
                // The object is known only for the first parameter, so a field of any other local
                // refuses the body. The load stands five words on: this word, the object's
                // selection and the field's selection with its two name words.
                if (current != mThisSlot || load >= mBodyEnd || !straight(ip + 1, load + 1) ||
                    mCode[ip + 2] != OpSelectField || mCode[load] < OpLoadFieldInt ||
                    mCode[load] > OpLoadFieldText)
                    return false;
                const InternedString field = Compiler::readNameSlot(mCode + ip + 3);
                if (field.isNull())
                    return false;
                const std::uint32_t loadOp = mCode[load];
                // A field read as text has nowhere to go but the return that follows, as steps
                // keep no texts between them. The return is swallowed with it, so reading goes on
                // at load + 2.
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
                // Marks the frame only when this is its first argument, as in `Parent::f(%this,
                // 1)`. OpCall reads the mark to tell that the parent's method is called on the
                // caller's object.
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
            // The store takes the number off its stack, so the depth goes down first and the new
            // depth is the operand's index. The step is the one addFieldStore has just added.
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
            // The value is read from the top but stays there, as the words leave it: a drop that
            // follows takes it off, or an outer expression goes on to use it.
            s.index = static_cast<std::uint8_t>((isFloat ? state.floats : state.ints) - 1);
            break;
        }
        case OpMarkVariableCopy:
            if (current == kUnknown)
                return false;
            // No step is made: the source is remembered until OpStoreVariableCopy, which names it
            // and the destination in one step.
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
            // Holds for the ten operations of this case because the comparisons are numbered below
            // the arithmetic.
            const bool compare = op <= OpFloatNotEqual;
            FunctionStep& s = add(compare ? Step::FloatCompare : Step::FloatOperation);
            s.arith = static_cast<std::uint8_t>(op);
            state.floats -= 2;
            s.index = static_cast<std::uint8_t>(state.floats);
            // The result returned at once: one step, with no operand written and read back.
            if (!compare && ip + length < mBodyEnd && !mIsTarget[at + length] &&
                mCode[ip + length] == OpReturnFloat)
            {
                s.step = Step::ReturnFloatOperation;
                state.known = false;
                ip += length + 1;
                continue;
            }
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
            // A negation works in place. The other two take their operand off F and put the result
            // on I, so index and other count on different stacks.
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
            // With three ints, 2 are left and the index is 1: I[1] = I[2] arith I[1].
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
            // The words after a jump are reached only if some other jump leads to them; until such
            // a target is met they are skipped.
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
            // Keeping or popping the tested value makes no difference to the step, since a run has
            // no stack pointer to move. It shows only in the depths that the two ways on start
            // from.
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
            // The target has to be told before a kept value is popped. With one int on I, a
            // keeping jump arrives at its target with depth 1 and goes on below with 0, while a
            // plain one has 0 both ways.
            if (!noteJump(mCode[ip + 1], state))
                return false;
            if (keep)
                --state.ints;
            break;
        }
        case OpArgFrame:
            if (state.frameCount >= 4)
                return false;
            // The bit may still be set from states of an earlier frame at this depth; a new frame
            // has no first argument yet.
            state.thisFirst &= static_cast<std::uint8_t>(~(1u << state.frameCount));
            state.frameStarts[state.frameCount++] = state.arguments;
            break;
        case OpLoadText:
        {
            // Only a constant passed as an argument or stored into a field.
            const std::uint32_t offset = mCode[ip + 1];
            // The field store is tried first and adds nothing when it does not match, so the
            // argument case below starts from an unchanged list of steps.
            if (offset < mBlock.functionStringsMaxLen && addFieldStore(ip, length, Step::StoreFieldText, ip))
            {
                if (mFunction->storedTexts.size() > 0xFFFF)
                    return false;
                // For this step target is an index into storedTexts, not a step. Patching leaves
                // it alone, as it touches only the steps listed in mJumps.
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
            // The readings are worked out once, here, so that a run passes the argument without
            // looking at the text again.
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
            // A Parent:: call qualifies only if its first argument is the first parameter, as
            // thisFirst has noted for the innermost open frame. That the parameter is never stored
            // into is settled later, when translate() sets passesObject.
            const bool parent = mCode[ip + 5] == static_cast<std::uint32_t>(CallKind::ToParent) &&
                                op == OpCall && state.frameCount > 0 &&
                                (state.thisFirst & (1u << (state.frameCount - 1))) != 0;
            if (name.isNull() || (mCode[ip + 5] != static_cast<std::uint32_t>(CallKind::Plain) && !parent) ||
                state.frameCount == 0 ||
                (next != OpTextToFloat && next != OpTextToInt && next != OpDropText && next != OpArgText &&
                 next != OpReturnText && next != OpSelectVariable && next != OpSelectVariableCreate) ||
                mIsTarget[at + length])
                return false;
            // Closing the frame frees its argument cells. In `f(1, g(2))` f's frame starts at 0
            // and g's at 1; g is called with first 1 and count 1, arguments falls back to 1, g's
            // result takes cell 1, and f is called with first 0 and count 2.
            const std::uint32_t start = state.frameStarts[--state.frameCount];
            state.thisFirst &= static_cast<std::uint8_t>(~(1u << state.frameCount));
            const std::uint32_t count = state.arguments - start;
            // One of the interpreter's argument cells is the function's name, which count does not
            // include.
            if (count > ScriptValueStack::MaxArgs - 1)
                return false;
            FunctionStep& s = add(Step::Call);
            s.other = static_cast<std::uint8_t>(start);
            s.count = static_cast<std::uint8_t>(count);
            // An index for now: the site's address is not fixed until every site has been made.
            s.operand = static_cast<std::uint32_t>(mFunction->sites.size());
            state.arguments = start;
            FunctionCallSite site;
            site.name = name;
            site.parent = parent;
            site.lookup = op == OpCallLookup;
            site.space = Compiler::readNameSlot(mCode + ip + 3);
            site.first = s.other;
            site.count = s.count;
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
                // The frame just closed was the callee's, so an outer one must be open to receive
                // the result.
                if (state.frameCount == 0 || state.arguments >= kMaxArguments)
                    return false;
                s.taken = Taken::Argument;
                s.index = static_cast<std::uint8_t>(state.arguments++);
            }
            else if (next == OpReturnText)
            {
                s.taken = Taken::Returned;
                // What the callee returns is not known here, so the result must be treated as a
                // text that a method's caller may not be given.
                mFunction->returnsLocalText = true;
                state.known = false;
            }
            else if (next == OpSelectVariable || next == OpSelectVariableCreate)
            {
                // "%local = f();": the selection, the text's store and its drop.
                const std::uint32_t select = ip + length;
                // The selection takes three words, so the store is at select + 3 and the drop at
                // select + 4. A jump to the selection itself was refused above. The step does all
                // three, and reading goes on after the drop with the variable still selected.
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
            // Passes over the call and the one word that says what becomes of its result.
            // OpDropText has no branch above because a step's taken is Dropped unless set.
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
            // Operands left below the returned one do not matter, since the activation ends with
            // the return.
            state.known = false;
            break;
        }
        case OpReturnNothing:
            add(Step::ReturnNothing);
            state.known = false;
            break;
        default:
            // A word not listed here refuses the whole function, so a new instruction needs a case
            // before bodies that use it can be decoded.
            return false;
        }
        ip += length;
    }
    // Running off the body's end would leave the function.
    return !state.known;
}
} // namespace

std::unique_ptr<DecodedFunction> DecodedSteps::translate(CodeBlock& block, std::uint32_t functionOffset)
{
    // A Translator serves one function: its jumps and flags are not reset, so each translation
    // makes its own.
    Translator translator(block, functionOffset);
    return translator.translate();
}
