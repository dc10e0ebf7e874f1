// Translation of numeric stretches into steps, and the per-block cache.
// The translation follows the word-by-word stretch runner shape for shape,
// and also takes the int stack's words (constants, int operations,
// conversions, int stores), which that runner leaves to the interpreter's
// handlers; wherever neither goes on, the translation has an Exit. Which
// of the steps then run on registers is planStretchRegisters'
// (decodedStretchRegisterPlan.cpp).
#include "console/runtime/decodedStretch.h"

#include <algorithm>
#include <unordered_map>

#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/runtime/compiledEvalInternal.h"

namespace
{
/// Jumps followed when a step's successor is itself a jump.
constexpr std::uint32_t kMaxJumpHops = 16;

/// Shapes a stretch without a loop of its own needs to be worth entering.
constexpr std::uint32_t kFewestStraightShapes = 8;

bool isSelection(std::uint32_t word)
{
    return word == OpSelectVariable || word == OpSelectVariableCreate;
}

class StretchDecoder
{
public:
    StretchDecoder(const std::uint32_t* code, std::uint32_t size, const std::uint32_t* slotWords,
                   const double* floats, DecodedStretch& out, const NativeSitePredicate& nativeSite)
        : mCode(code), mSize(size), mSlotWords(slotWords), mFloats(floats), mOut(out), mNativeSite(nativeSite)
    {
    }

    void run(std::uint32_t start)
    {
        stepAt(start);
        // Steps are appended as positions are first reached; each is decoded
        // in turn, which may append more.
        for (std::uint32_t i = 0; i < mOut.ops.size(); ++i)
            if (i < mDecodeLimit)
                decode(i);
        const bool loops = turns();
        skipJumps();
        fuse();
        specialise();
        // Room for the steps that hand back before later loops (one a loop
        // at most), so that no step moves once pointed at.
        mOut.ops.reserve(2 * mOut.ops.size());
        for (StretchOp& op : mOut.ops)
        {
            op.nextOp = &mOut.ops[op.next];
            op.targetOp = &mOut.ops[op.target];
            // Its own frame opens for it (see the register runner's frames).
            if (op.step == StretchStep::TextArgumentCall)
                op.secondOp = &op;
        }
        fuseCountAndTest();
        planStretchRegisters(mOut, mNativeSite);
        for (StretchOp& op : mOut.ops)
            op.countsNext = op.step == StretchStep::MethodCall &&
                            (op.nextOp->step == StretchStep::CountThenCompareJump ||
                             op.nextOp->step == StretchStep::CountThenCompareLocalJump);
        std::uint32_t shapes = 0;
        for (const StretchOp& op : mOut.ops)
            shapes += op.step != StretchStep::Exit && op.step != StretchStep::Jump;
        // A few steps that do not loop run a turn's first shapes and hand
        // back: the handlers run those as fast, and the way in and out
        // costs more than the steps save. A loop's count and test after a
        // body run word by word is the exception: it hands back from a
        // step of its own before any set-up.
        const StretchStep first = mOut.ops[0].step;
        const bool headCount =
            first == StretchStep::CountThenCompareJump || first == StretchStep::CountThenCompareLocalJump;
        mOut.handBack = shapes < 2 || (!loops && !headCount && shapes < kFewestStraightShapes);
    }

private:
    /// Whether a path from the start comes back to a step it passed: the
    /// steps then take a loop's turns themselves. Read before jumps are
    /// skipped and steps fused, while a step's ways on are its next (but
    /// for a jump or an exit) and a jump's target.
    bool turns() const
    {
        enum : std::uint8_t { Unseen, OnPath, Done };
        std::vector<std::uint8_t> state(mOut.ops.size(), Unseen);
        // Each step of the path with how many of its ways on were tried.
        std::vector<std::pair<std::uint16_t, std::uint8_t>> path{{0, 0}};
        while (!path.empty())
        {
            const auto [index, tried] = path.back();
            const StretchOp& op = mOut.ops[index];
            state[index] = OnPath;
            if (tried == 2)
            {
                state[index] = Done;
                path.pop_back();
                continue;
            }
            ++path.back().second;
            const bool goesOn = tried == 0 ? op.step != StretchStep::Exit && op.step != StretchStep::Jump
                                           : index < mJumps.size() && mJumps[index];
            const std::uint16_t to = tried == 0 ? op.next : op.target;
            if (goesOn && state[to] == OnPath)
                return true;
            if (goesOn && state[to] == Unseen)
                path.emplace_back(to, 0);
        }
        return false;
    }

    /// Notes that the step at index jumps to its target.
    void noteJump(std::uint32_t index)
    {
        if (mJumps.size() <= index)
            mJumps.resize(index + 1, false);
        mJumps[index] = true;
    }

    /// Makes op, the frame at at, a MethodCall when the words after it are
    /// a method call on locals as the frame's handler takes it to run
    /// directly (see CompiledEval::directMethodCallAt), with a chain of
    /// calls on the objects their results name, and the last result stored
    /// into a local or dropped: other results go on in the words.
    bool methodCall(StretchOp& op, std::uint32_t at)
    {
        if (!mSlotWords || at + 2 >= mSize)
            return false;
        const bool framesLeftShut = mCode[at + 1] == OpArgFrame;
        const std::uint32_t words = framesLeftShut ? at + 2 : at + 1;
        const std::uint32_t callAt = CompiledEval::directMethodCallAt(mCode, words, mSize);
        if (!callAt)
            return false;
        std::uint32_t last = callAt;
        while (last + 12 < mSize && mCode[last + 6] == OpArgText && mCode[last + 7] == OpCall &&
               mCode[last + 12] == static_cast<std::uint32_t>(CallKind::OnObject))
            last += 7;
        if (CompiledEval::storesCallResult(mCode, last + 6, mSize))
            op.nextPosition = last + 11;
        else if (word(last + 6) == OpDropText)
            op.nextPosition = last + 7;
        else
            return false;
        op.step = StretchStep::MethodCall;
        op.operand = words;
        op.create = framesLeftShut;
        op.secondPosition = callAt;
        shapeMethodCall(op, words, callAt, last, framesLeftShut);
        return true;
    }

    /// Makes op, the frame at at, a TextArgumentCall when the words after
    /// it pass locals of the stretch's scope as their texts to a plain call
    /// with a site, whose result is read as a number or dropped.
    bool textArgumentCall(StretchOp& op, std::uint32_t at)
    {
        if (!mSlotWords)
            return false;
        const std::uint32_t callAt = CompiledEval::localArgumentsEnd(mCode, at + 1, mSize);
        const std::uint32_t count = (callAt - at - 1) / 5;
        if (count == 0 || count > MethodCallShape::kMaxArguments || !numberCallAt(callAt))
            return false;
        MethodCallShape shape;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!slotOf(at + 1 + 5 * i, shape.argumentSlots[i]) || !shape.argumentSlots[i])
                return false;
        shape.count = static_cast<std::uint8_t>(count);
        op.shape = shape;
        takeCall(op, StretchStep::TextArgumentCall, callAt);
        op.secondPosition = callAt;
        op.nextPosition = callAt + 7;
        return true;
    }

    /// Whether the word at callAt is a plain call with a site whose result
    /// is read as a number or dropped.
    bool numberCallAt(std::uint32_t callAt) const
    {
        return mSlotWords && callAt + 6 < mSize &&
               (mCode[callAt] == OpCallLookup || mCode[callAt] == OpCall) && mSlotWords[callAt] &&
               mCode[callAt + 5] == static_cast<std::uint32_t>(CallKind::Plain) &&
               (mCode[callAt + 6] == OpTextToFloat || mCode[callAt + 6] == OpDropText);
    }

    /// Makes op a step (step) of that call: create tells OpCallLookup,
    /// arith how the result is taken, operand the site, name the function's
    /// (the empty name for none).
    void takeCall(StretchOp& op, StretchStep step, std::uint32_t callAt) const
    {
        op.step = step;
        op.create = mCode[callAt] == OpCallLookup;
        op.arith = static_cast<std::uint8_t>(mCode[callAt + 6]);
        op.operand = mSlotWords[callAt] - 1;
        op.name = Compiler::readNameSlot(mCode + callAt + 1);
        if (op.name.isNull())
            op.name = StringTable::get().getEmptyName();
    }

    /// Makes op, the constant text at at, a TextJoinStore when the words
    /// after it join it with a local of the stretch's scope, store the text
    /// into a variable and drop it.
    bool textJoinStore(StretchOp& op, std::uint32_t at)
    {
        if (!mSlotWords || at + 12 >= mSize || word(at + 2) != OpTextAdvance ||
            word(at + 3) != OpSelectVariable || word(at + 6) != OpLoadVariableText ||
            word(at + 7) != OpTextRewind || !isSelection(word(at + 8)) ||
            word(at + 11) != OpStoreVariableText || word(at + 12) != OpDropText)
            return false;
        if (!slotOf(at + 3, op.secondSlot) || !op.secondSlot || !slotOf(at + 8, op.slot))
            return false;
        op.step = StretchStep::TextJoinStore;
        op.operand = mCode[at + 1];
        op.create = word(at + 8) == OpSelectVariableCreate;
        op.name = Compiler::readNameSlot(mCode + at + 9);
        op.secondPosition = at + 11;
        op.nextPosition = at + 13;
        return true;
    }

    /// Gives the MethodCall op, whose locals start at words, whose first
    /// call word is at callAt and last at last, its shape when every local
    /// it passes and the one it stores into has a slot of the stretch's
    /// scope, and every call a site note (see MethodCallShape).
    void shapeMethodCall(StretchOp& op, std::uint32_t words, std::uint32_t callAt, std::uint32_t last,
                         bool framesLeftShut)
    {
        MethodCallShape shape;
        const std::uint32_t count = (callAt - words) / 5;
        const std::uint32_t links = (last - callAt) / 7 + 1;
        if (count > MethodCallShape::kMaxArguments || links > MethodCallShape::kMaxLinks ||
            (framesLeftShut && links < 2))
            return;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!slotOf(words + 5 * i, shape.argumentSlots[i]) || !shape.argumentSlots[i])
                return;
        const bool stores = op.nextPosition == last + 11;
        std::uint8_t& target = links == 1 ? shape.targetSlot : shape.chainTargetSlot;
        if (stores && (!slotOf(last + 6, target) || !target))
            return;
        for (std::uint32_t i = 0; i < links; ++i)
        {
            const std::uint32_t at = callAt + 7 * i;
            if (!mSlotWords[at])
                return;
            MethodCallLink& link = shape.links[i];
            link.siteNote = mSlotWords[at] - 1;
            link.methodName = Compiler::readNameSlot(mCode + at + 1);
            if (link.methodName.isNull())
                link.methodName = StringTable::get().getEmptyName();
        }
        shape.linkCount = static_cast<std::uint8_t>(links);
        shape.framesLeftShut = framesLeftShut;
        shape.count = static_cast<std::uint8_t>(count);
        op.shape = shape;
    }

    /// The word at position, OpInvalid past the end (as the runner reads).
    std::uint32_t word(std::uint32_t position) const
    {
        return position < mSize ? mCode[position] : static_cast<std::uint32_t>(OpInvalid);
    }

    /// The step that starts at position, made (as an Exit for now) when new.
    std::uint16_t stepAt(std::uint32_t position)
    {
        const auto found = mSteps.find(position);
        if (found != mSteps.end())
            return found->second;
        const auto index = static_cast<std::uint16_t>(mOut.ops.size());
        StretchOp op;
        op.position = op.nextPosition = position;
        mOut.ops.push_back(op);
        mSteps.emplace(position, index);
        // Past the limit a new position stays an Exit.
        if (mOut.ops.size() > DecodedStretch::kMaxSteps && mDecodeLimit == ~0u)
            mDecodeLimit = index;
        return index;
    }

    /// Local slot of the selection at position, 0 for by name; false when
    /// the slot belongs to another scope than the stretch's others.
    bool slotOf(std::uint32_t position, std::uint8_t& slot)
    {
        slot = 0;
        if (!mSlotWords)
            return true;
        const std::uint32_t slotWord = mSlotWords[position];
        const std::uint32_t scope = slotWord >> 8;
        if (!scope || !(slotWord & 0xFF))
            return true;
        if (mOut.scope && mOut.scope != scope)
            return false;
        mOut.scope = scope;
        slot = static_cast<std::uint8_t>(slotWord & 0xFF);
        if (slot > mOut.highestSlot)
            mOut.highestSlot = slot;
        return true;
    }

    void decode(std::uint32_t index)
    {
        const std::uint32_t ip = mOut.ops[index].position;
        if (ip >= mSize)
            return;
        StretchOp op = mOut.ops[index];
        std::uint32_t at = ip;
        std::uint32_t code = mCode[at];
        if (code == OpPushFloat)
        {
            const std::uint32_t after = word(at + 2);
            if (at + 1 >= mSize)
                return;
            if (!isSelection(after))
            {
                op.step = StretchStep::PushFloat;
                op.constant = mFloats[mCode[at + 1]];
                finish(index, op, at + 2);
                return;
            }
            op.hasConstant = true;
            op.constant = mFloats[mCode[at + 1]];
            at += 2;
            code = after;
        }
        const bool element = code == OpLoadName;
        if (element)
        {
            // An array element indexed by a local ($t[%i], %t[%i]): the base's
            // name, the index's selection, and the selection by the joined
            // name. The tail is parsed as a selection's, from at + 10.
            if (op.hasConstant || at + 10 >= mSize || word(at + 3) != OpTextAdvance ||
                word(at + 4) != OpSelectVariable || word(at + 7) != OpLoadVariableText ||
                word(at + 8) != OpTextRewind ||
                (word(at + 9) != OpSelectVariableByText && word(at + 9) != OpSelectVariableByTextCreate))
                return;
            op.name = Compiler::readNameSlot(mCode + at + 1);
            if (op.name.isNull() || (op.name.c_str()[0] != '$' && op.name.c_str()[0] != '%') ||
                !slotOf(at + 4, op.secondSlot) ||
                !op.secondSlot)
                return;
            // The words leave the joined name unwritten only before these.
            const std::uint32_t use = word(at + 10);
            if (use != OpLoadVariableFloat && use != OpStoreVariableFloat && use != OpLoadVariableInt &&
                use != OpStoreVariableInt && use != OpStoreVariableCopy && use != OpMarkVariableCopy)
                return;
            op.step = StretchStep::SelectElement;
            op.create = word(at + 9) == OpSelectVariableByTextCreate;
            at += 7;
        }
        else if (!isSelection(code))
        {
            switch (code)
            {
            case OpJump:
                if (at + 1 >= mSize)
                    return;
                op.step = StretchStep::Jump;
                op.targetPosition = mCode[at + 1];
                mOut.ops[index] = op;
                mOut.ops[index].target = stepAt(op.targetPosition);
                noteJump(index);
                return;
            case OpFloatAdd:
            case OpFloatSubtract:
            case OpFloatMultiply:
            case OpFloatDivide:
                op.step = StretchStep::FloatOperation;
                op.arith = static_cast<std::uint8_t>(code);
                break;
            case OpFloatNegate:
                op.step = StretchStep::FloatNegate;
                break;
            case OpDropFloat:
                op.step = StretchStep::DropFloat;
                break;
            case OpArgFloat:
                op.step = StretchStep::ArgFloat;
                break;
            case OpPushInt:
                if (at + 1 >= mSize)
                    return;
                if (word(at + 2) == OpArgInt && mCode[at + 1] < 1000000)
                {
                    op.step = StretchStep::ArgIntConstant;
                    op.operand = mCode[at + 1];
                    finish(index, op, at + 3);
                    return;
                }
                op.step = StretchStep::PushInt;
                op.operand = mCode[at + 1];
                finish(index, op, at + 2);
                return;
            case OpIntModulo:
            case OpIntAnd:
            case OpIntOr:
            case OpIntXor:
            case OpIntShiftLeft:
            case OpIntShiftRight:
                op.step = StretchStep::IntOperation;
                op.arith = static_cast<std::uint8_t>(code);
                break;
            case OpFloatToInt:
                op.step = StretchStep::FloatToInt;
                break;
            case OpFloatEqual:
            case OpFloatGreater:
            case OpFloatGreaterEqual:
            case OpFloatLess:
            case OpFloatLessEqual:
            case OpFloatNotEqual:
            {
                op.arith = static_cast<std::uint8_t>(code);
                const std::uint32_t jump = word(at + 1);
                if ((jump == OpJumpIfIntZero || jump == OpJumpIfIntNonzero) && at + 2 < mSize)
                {
                    op.step = StretchStep::CompareJump;
                    op.jumpIfTrue = jump == OpJumpIfIntNonzero;
                    op.secondPosition = at + 1;
                    addJump(index, op, mCode[at + 2], at + 3);
                    return;
                }
                op.step = StretchStep::FloatCompare;
                break;
            }
            case OpJumpIfIntZero:
            case OpJumpIfIntNonzero:
            case OpJumpIfIntZeroKeep:
            case OpJumpIfIntNonzeroKeep:
            case OpJumpIfFloatZero:
            case OpJumpIfFloatNonzero:
                if (at + 1 >= mSize)
                    return;
                op.step = code == OpJumpIfFloatZero || code == OpJumpIfFloatNonzero ? StretchStep::FloatJump
                          : code == OpJumpIfIntZero || code == OpJumpIfIntNonzero   ? StretchStep::IntJump
                                                                                    : StretchStep::IntJumpKeep;
                op.jumpIfTrue =
                    code == OpJumpIfIntNonzero || code == OpJumpIfIntNonzeroKeep || code == OpJumpIfFloatNonzero;
                op.secondPosition = at;
                addJump(index, op, mCode[at + 1], at + 2);
                return;
            case OpIntNot:
                op.step = StretchStep::IntNot;
                break;
            case OpIntComplement:
                op.step = StretchStep::IntComplement;
                break;
            case OpFloatNot:
                op.step = StretchStep::FloatNot;
                break;
            case OpIntToFloat:
                op.step = StretchStep::IntToFloat;
                break;
            case OpArgFrame:
                if (methodCall(op, at) || textArgumentCall(op, at))
                {
                    finish(index, op, op.nextPosition);
                    return;
                }
                op.step = StretchStep::ArgFrame;
                break;
            case OpLoadText:
                if (!textJoinStore(op, at))
                    return;
                finish(index, op, op.nextPosition);
                return;
            case OpCallLookup:
            case OpCall:
                if (!numberCallAt(at))
                    return;
                takeCall(op, StretchStep::NativeCall, at);
                finish(index, op, at + 7);
                return;
            default:
                return;
            }
            finish(index, op, at + 1);
            return;
        }
        else
        {
            if (at + 2 >= mSize || !slotOf(at, op.slot))
                return;
            op.step = StretchStep::Select;
            op.create = code == OpSelectVariableCreate;
            op.name = Compiler::readNameSlot(mCode + at + 1);
        }
        const std::uint32_t next = word(at + 3);
        std::uint32_t after = at + 3;
        // The tail whose words end before position, or, where the word at
        // position is follower, withFollower, which takes that word too (a
        // store's drop).
        const auto tailOf = [&](StretchTail alone, std::uint32_t position,
                                StretchTail withFollower = StretchTail::None, std::uint32_t follower = 0)
        {
            const bool follows = withFollower != StretchTail::None && word(position) == follower;
            op.tail = follows ? withFollower : alone;
            after = follows ? position + 1 : position;
        };
        if (next == OpLoadVariableFloat)
        {
            const std::uint32_t use = word(at + 4);
            if (use >= OpFloatAdd && use <= OpFloatDivide)
            {
                op.arith = static_cast<std::uint8_t>(use);
                const std::uint32_t then = word(at + 5);
                if (then == OpStoreVariableFloat)
                    tailOf(StretchTail::LoadOperateStore, at + 6, StretchTail::LoadOperateStoreDrop, OpDropFloat);
                else if (then == OpArgFloat)
                    tailOf(StretchTail::LoadOperateArg, at + 6);
                else
                    tailOf(StretchTail::LoadOperate, at + 5);
            }
            else if (use >= OpFloatEqual && use <= OpFloatNotEqual)
            {
                op.arith = static_cast<std::uint8_t>(use);
                const std::uint32_t jump = word(at + 5);
                if ((jump == OpJumpIfIntZero || jump == OpJumpIfIntNonzero) && at + 6 < mSize)
                {
                    op.tail = StretchTail::LoadCompareJump;
                    op.jumpIfTrue = jump == OpJumpIfIntNonzero;
                    op.targetPosition = mCode[at + 6];
                    after = at + 7;
                }
                else
                    tailOf(StretchTail::LoadCompare, at + 5);
            }
            else
                tailOf(StretchTail::LoadPush, at + 4);
        }
        else if (next == OpStoreVariableFloat)
            tailOf(StretchTail::Store, at + 4, StretchTail::StoreDrop, OpDropFloat);
        else if (next == OpMarkVariableCopy)
            tailOf(StretchTail::MarkCopy, at + 4);
        else if (next == OpStoreVariableCopy)
            tailOf(StretchTail::StoreCopy, at + 4, StretchTail::StoreCopyClear, OpClearVariableCopy);
        else if (next == OpLoadVariableInt)
            tailOf(StretchTail::LoadInt, at + 4);
        else if (next == OpLoadVariableText && word(at + 4) == OpArgText && op.slot && !op.hasConstant)
            tailOf(StretchTail::LoadTextArg, at + 5);
        else if (next == OpStoreVariableInt)
            tailOf(StretchTail::StoreInt, at + 4, StretchTail::StoreIntDrop, OpDropInt);
        finish(index, op, after);
    }

    /// finish for a step that jumps to target or goes on at after.
    void addJump(std::uint32_t index, StretchOp op, std::uint32_t target, std::uint32_t after)
    {
        op.targetPosition = target;
        finish(index, op, after);
        const std::uint16_t targetIndex = stepAt(target);
        mOut.ops[index].target = targetIndex;
        noteJump(index);
    }

    void finish(std::uint32_t index, StretchOp op, std::uint32_t after)
    {
        op.nextPosition = after;
        mOut.ops[index] = op;
        // stepAt may grow the vector: store the indices through it afterwards.
        const std::uint16_t next = stepAt(after);
        mOut.ops[index].next = next;
        if (op.tail == StretchTail::LoadCompareJump)
        {
            const std::uint16_t target = stepAt(op.targetPosition);
            mOut.ops[index].target = target;
            noteJump(index);
        }
    }

    /// A successor that is a jump becomes the jump's target. The positions
    /// stay: a stretch handing back after a step returns to the jump word.
    std::uint16_t through(std::uint16_t index) const
    {
        for (std::uint32_t hops = 0; hops < kMaxJumpHops && mOut.ops[index].step == StretchStep::Jump; ++hops)
            index = mOut.ops[index].target;
        return index;
    }

    void skipJumps()
    {
        for (StretchOp& op : mOut.ops)
        {
            op.next = through(op.next);
            op.target = through(op.target);
        }
    }

    /// The commonest loop shapes get steps of their own.
    void specialise()
    {
        for (StretchOp& op : mOut.ops)
        {
            if (op.step != StretchStep::Select || !op.hasConstant)
                continue;
            if (op.tail == StretchTail::LoadOperateStoreDrop)
                op.step = StretchStep::ConstOperateStoreDrop;
            else if (op.tail == StretchTail::LoadCompareJump)
                op.step = StretchStep::ConstCompareJump;
        }
    }

    /// `%i++` straight before `%i < 10` or `%i <= %count`: the test reads
    /// the value the count just stored. The comparison's step stays for other ways in.
    void fuseCountAndTest()
    {
        for (StretchOp& op : mOut.ops)
        {
            if (op.step != StretchStep::ConstOperateStoreDrop || !op.slot)
                continue;
            const StretchOp& test = *op.nextOp;
            if (test.position != op.nextPosition)
                continue;
            // A bound held in a local is read through its slot; one by name
            // runs as a step of its own.
            const bool testsConstant = test.step == StretchStep::ConstCompareJump && test.slot == op.slot;
            const bool testsLocal =
                test.step == StretchStep::PushThenCompareJump && test.secondSlot == op.slot && test.slot;
            if (!testsConstant && !testsLocal)
                continue;
            op.step =
                testsConstant ? StretchStep::CountThenCompareJump : StretchStep::CountThenCompareLocalJump;
            op.secondOp = &test;
        }
    }

    /// `%s += %i` and its like: a load pushed for the very next shape, which
    /// operates on it, stores and drops, becomes one step.
    void fuse()
    {
        for (StretchOp& op : mOut.ops)
        {
            if (op.step == StretchStep::SelectElement && op.tail == StretchTail::LoadPush)
            {
                fuseElementLoad(op);
                continue;
            }
            if (op.step != StretchStep::Select || op.tail != StretchTail::LoadPush || op.hasConstant)
                continue;
            const StretchOp& second = mOut.ops[op.next];
            if (second.position != op.nextPosition || second.step != StretchStep::Select ||
                second.hasConstant)
                continue;
            if (second.tail == StretchTail::LoadCompareJump)
            {
                op.step = StretchStep::PushThenCompareJump;
                op.secondSlot = second.slot;
                op.secondCreate = second.create;
                op.secondArith = second.arith;
                op.secondName = second.name;
                op.secondPosition = second.position;
                op.jumpIfTrue = second.jumpIfTrue;
                // The pair goes on where the comparison's jump leads.
                op.nextPosition = second.nextPosition;
                op.next = second.next;
                op.targetPosition = second.targetPosition;
                op.target = second.target;
                continue;
            }
            if (second.tail != StretchTail::LoadOperateStoreDrop)
                continue;
            op.step = StretchStep::PushThenOperateStore;
            op.secondSlot = second.slot;
            op.secondCreate = second.create;
            op.secondArith = second.arith;
            op.secondName = second.name;
            op.secondPosition = second.position;
            // Where the pair hands back after its second half.
            op.targetPosition = second.nextPosition;
            op.target = second.next;
        }
    }


    /// `%s += $t[%i]`: an element's load pushed for an operation stored
    /// into a local. The element step stays as it is for the step-by-step
    /// run, which goes on at next (the local's shape); registers take the
    /// pair as one step.
    void fuseElementLoad(StretchOp& op)
    {
        const StretchOp& second = mOut.ops[op.next];
        if (second.position != op.nextPosition || second.step != StretchStep::Select || second.hasConstant ||
            second.tail != StretchTail::LoadOperateStoreDrop || !second.slot)
            return;
        op.step = StretchStep::ElementThenOperateStore;
        op.slot = second.slot;
        op.secondArith = second.arith;
        op.targetPosition = second.nextPosition;
        op.target = second.next;
    }

    const std::uint32_t* mCode;
    std::uint32_t mSize;
    const std::uint32_t* mSlotWords;
    const double* mFloats;
    DecodedStretch& mOut;
    const NativeSitePredicate& mNativeSite;
    std::unordered_map<std::uint32_t, std::uint16_t> mSteps;
    std::vector<bool> mJumps;
    std::uint32_t mDecodeLimit = ~0u;
};
} // namespace

DecodedStretch::~DecodedStretch() = default;

std::unique_ptr<DecodedStretch> decodeStretch(const std::uint32_t* code, std::uint32_t codeSize,
                                              const std::uint32_t* slotWords, const double* floats,
                                              std::uint32_t start, const NativeSitePredicate& nativeSite)
{
    auto stretch = std::make_unique<DecodedStretch>();
    stretch->floats = floats;
    StretchDecoder(code, codeSize, slotWords, floats, *stretch, nativeSite).run(start);
    return stretch;
}

const DecodedStretch* StretchCache::add(std::uint32_t position, std::uint32_t codeSize,
                                        std::unique_ptr<DecodedStretch> stretch)
{
    if (position >= codeSize)
        return nullptr;
    if (mIndex.size() != codeSize)
        mIndex.assign(codeSize, 0);
    // A start the cache has no room for is not translated again either.
    if (stretch->handBack || mStretches.size() >= kMaxStretches)
    {
        mIndex[position] = kHandsBack;
        return nullptr;
    }
    mStretches.push_back(std::move(stretch));
    mIndex[position] = static_cast<std::uint16_t>(mStretches.size());
    return mStretches.back().get();
}

void StretchCache::clear()
{
    ++mVersion;
    Namespace::moveCallGeneration();
    if (mRunning)
        for (auto& stretch : mStretches)
            mRetired.push_back(std::move(stretch));
    mStretches.clear();
    mIndex.clear();
    mLast = nullptr;
}
