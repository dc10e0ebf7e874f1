// The translation of a run of a loop's steps on registers into
// three-address instructions (RegisterInstruction): the register plan
// (decodedStretchRegisterPlan.cpp) follows the operands each step leaves
// on F and I and gives each operation its operands where they are.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/runtime/decodedStretch.h"

namespace StretchOperandRuns
{
/// An OperandRun being translated: the operands F would hold (a
/// local's register read when the value is used, a temporary, or a
/// constant), and the instructions so far.
struct OperandRunTranslation
{
    /// F's operands and I's: the same records, I's temporaries from
    /// kIntTemporary and its constants' ints held as their bits.
    struct Operands
    {
        std::vector<std::uint8_t> stack;
        std::vector<double> constants;
    };
    Operands floats;
    Operands ints;
    std::vector<RegisterInstruction> instructions;
    RegisterMask stored = 0;
    std::uint8_t selected = DecodedStretch::kNoRegister;

    void push(std::uint8_t operand, double constant = 0.0, bool onInts = false)
    {
        Operands& to = onInts ? ints : floats;
        to.stack.push_back(operand);
        to.constants.push_back(constant);
    }
    /// Adds instruction; an int temporary it writes that F still
    /// holds as a float is first converted into F's temporary there.
    void append(const RegisterInstruction& instruction)
    {
        keepIntTemporary(instruction.temp);
        instructions.push_back(instruction);
    }
    /// Before the int temporary temp is written: F's operands that
    /// read it as a float are converted into F's temporaries first.
    void keepIntTemporary(std::uint8_t temp)
    {
        if (temp < RegisterInstruction::kIntTemporary || temp >= RegisterInstruction::kConstant)
            return;
        for (std::size_t i = 0; i < floats.stack.size(); ++i)
            if (floats.stack[i] == temp)
            {
                RegisterInstruction convert;
                convert.code = RegisterInstruction::IntToFloat;
                convert.a = temp;
                convert.temp = static_cast<std::uint8_t>(RegisterInstruction::kTemporary + i);
                instructions.push_back(convert);
                floats.stack[i] = convert.temp;
            }
    }
    void pushInt(std::uint8_t operand, std::int64_t constant = 0)
    {
        push(operand, std::bit_cast<double>(constant), true);
    }
    /// The top operand, taken off; constant gets a constant's value.
    std::uint8_t pop(double& constant, bool onInts = false)
    {
        Operands& from = onInts ? ints : floats;
        const std::uint8_t operand = from.stack.back();
        constant = from.constants.back();
        from.stack.pop_back();
        from.constants.pop_back();
        return operand;
    }
    std::uint8_t pushedTemporary(bool onInts = false) const
    {
        return static_cast<std::uint8_t>(onInts ? RegisterInstruction::kIntTemporary + ints.stack.size()
                                                : RegisterInstruction::kTemporary + floats.stack.size());
    }
    /// A local read later than its load would find a store made since:
    /// before reg is stored, each of its loads still held, on F or I,
    /// is read into the temporary of its place.
    void keepLoads(std::uint8_t reg)
    {
        for (const bool onInts : {false, true})
        {
            std::vector<std::uint8_t>& held = onInts ? ints.stack : floats.stack;
            for (std::size_t i = 0; i < held.size(); ++i)
                if (held[i] == reg)
                {
                    RegisterInstruction move = moveInto(onInts, i);
                    move.a = reg;
                    append(move);
                    held[i] = move.temp;
                }
        }
    }
    /// A move into the temporary of place on F, or on I when onInts.
    static RegisterInstruction moveInto(bool onInts, std::size_t place)
    {
        RegisterInstruction move;
        move.code = onInts ? RegisterInstruction::IntMove : RegisterInstruction::Move;
        move.temp = static_cast<std::uint8_t>(
            (onInts ? RegisterInstruction::kIntTemporary : RegisterInstruction::kTemporary) + place);
        return move;
    }
    /// An instruction of code on a and b, which at most one constant
    /// feeds: a constant b goes first into the temporary (an int's when
    /// onInts) of place bPlace.
    RegisterInstruction& emit(RegisterInstruction::Code code, std::uint8_t arith, std::uint8_t a,
                              double aConstant, std::uint8_t b, double bConstant, std::size_t bPlace,
                              bool onInts = false)
    {
        if (a == RegisterInstruction::kConstant && b == RegisterInstruction::kConstant)
        {
            RegisterInstruction move = moveInto(onInts, bPlace);
            move.constant = bConstant;
            append(move);
            b = move.temp;
        }
        RegisterInstruction instruction;
        instruction.code = code;
        instruction.arith = arith;
        instruction.a = a;
        instruction.b = b;
        instruction.constant = a == RegisterInstruction::kConstant ? aConstant : bConstant;
        append(instruction);
        return instructions.back();
    }

    /// The store of value (constant's when a constant) into reg, as a
    /// float or an int: a value the instruction before made stores
    /// from there (and goes no further when dropped).
    void storeFrom(std::uint8_t value, double constant, std::uint8_t reg, bool drops, bool onInts)
    {
        if (value >= (onInts ? RegisterInstruction::kIntTemporary : RegisterInstruction::kTemporary) &&
            value < (onInts ? RegisterInstruction::kConstant : RegisterInstruction::kIntTemporary) &&
            !instructions.empty() && instructions.back().temp == value &&
            instructions.back().reg == RegisterInstruction::kNone)
        {
            instructions.back().reg = reg;
            if (drops)
                instructions.back().temp = RegisterInstruction::kNone;
        }
        else
        {
            RegisterInstruction store;
            store.code = onInts ? RegisterInstruction::IntMove : RegisterInstruction::Move;
            store.a = value;
            store.constant = constant;
            store.reg = reg;
            append(store);
        }
        stored = static_cast<RegisterMask>(stored | (1u << reg));
    }

    /// The instruction of a float operation's opcode (any other
    /// divides, as the operation's word does).
    static RegisterInstruction::Code operation(std::uint8_t arith)
    {
        switch (arith)
        {
        case OpFloatAdd:
            return RegisterInstruction::Add;
        case OpFloatSubtract:
            return RegisterInstruction::Subtract;
        case OpFloatMultiply:
            return RegisterInstruction::Multiply;
        default:
            return RegisterInstruction::Divide;
        }
    }

    /// Adds op; false when it cannot join (F or I too deep, or I
    /// holding fewer of the run's values than it takes).
    bool add(const StretchOp& op)
    {
        constexpr std::uint8_t kConstant = RegisterInstruction::kConstant;
        constexpr std::uint8_t kTemporary = RegisterInstruction::kTemporary;
        if (floats.stack.size() + 2 > DecodedStretch::kMaxOperands ||
            ints.stack.size() + 2 > DecodedStretch::kMaxOperands)
            return false;
        double aConstant = 0.0;
        double bConstant = 0.0;
        const std::size_t depth = floats.stack.size();
        const std::size_t intDepth = ints.stack.size();
        switch (op.step)
        {
        case StretchStep::PushFloat:
            push(kConstant, op.constant);
            return true;
        case StretchStep::PushInt:
            pushInt(kConstant, static_cast<std::int64_t>(op.operand));
            return true;
        case StretchStep::IntOperation:
        {
            // The top is the operation's first operand, as on F.
            if (intDepth < 2)
                return false;
            const std::uint8_t a = pop(aConstant, true);
            const std::uint8_t b = pop(bConstant, true);
            keepIntTemporary(pushedTemporary(true));
            RegisterInstruction& made = emit(RegisterInstruction::IntOperation, op.arith, a, aConstant, b,
                                             bConstant, intDepth - 2, true);
            made.temp = pushedTemporary(true);
            push(made.temp, 0.0, true);
            return true;
        }
        case StretchStep::FloatToInt:
        case StretchStep::IntToFloat:
        {
            const bool toInt = op.step == StretchStep::FloatToInt;
            if (!toInt && intDepth == 0)
                return false;
            const std::uint8_t a = pop(aConstant, !toInt);
            // An int a temporary holds goes on F as that temporary, read
            // as its float by the instruction that uses it.
            if (!toInt && a >= RegisterInstruction::kIntTemporary && a < kConstant)
            {
                push(a);
                return true;
            }
            if (toInt)
                keepIntTemporary(pushedTemporary(true));
            RegisterInstruction& made =
                emit(toInt ? RegisterInstruction::FloatToInt : RegisterInstruction::IntToFloat, 0, a,
                     aConstant, kTemporary, 0.0, 0);
            made.temp = pushedTemporary(toInt);
            push(made.temp, 0.0, toInt);
            return true;
        }
        case StretchStep::FloatNegate:
        {
            const std::uint8_t a = pop(aConstant);
            RegisterInstruction& negate =
                emit(RegisterInstruction::Negate, 0, a, aConstant, RegisterInstruction::kTemporary, 0.0, 0);
            negate.temp = pushedTemporary();
            push(negate.temp);
            return true;
        }
        case StretchStep::ConstOperateStoreDrop:
        case StretchStep::PushThenOperateStore:
        {
            // `%i++`, `%s += %i`: the local operated on with the
            // constant or the other local, and stored.
            const bool constant = op.step == StretchStep::ConstOperateStoreDrop;
            const std::uint8_t target = constant ? op.reg : op.secondReg;
            const std::uint8_t arith = constant ? op.arith : op.secondArith;
            keepLoads(target);
            RegisterInstruction& made = emit(operation(arith), arith, target, 0.0,
                                             constant ? kConstant : op.reg, op.constant, depth);
            made.reg = target;
            stored = static_cast<RegisterMask>(stored | (1u << target));
            selected = target;
            return true;
        }
        case StretchStep::ConstCompareJump:
            emit(RegisterInstruction::Compare, op.arith, op.reg, 0.0, kConstant, op.constant, depth);
            selected = op.reg;
            return true;
        case StretchStep::PushThenCompareJump:
            emit(RegisterInstruction::Compare, op.secondArith, op.secondReg, 0.0, op.reg, 0.0, depth);
            selected = op.secondReg;
            return true;
        case StretchStep::FloatOperation:
        case StretchStep::FloatCompare:
        case StretchStep::CompareJump:
        {
            // The top is the operation's first operand.
            const std::uint8_t a = pop(aConstant);
            const std::uint8_t b = pop(bConstant);
            const bool compares = op.step != StretchStep::FloatOperation;
            RegisterInstruction& made =
                emit(compares ? RegisterInstruction::Compare : operation(op.arith), op.arith, a,
                     aConstant, b, bConstant, depth - 2);
            if (!compares)
            {
                made.temp = pushedTemporary();
                push(made.temp);
            }
            return true;
        }
        default:
            break;
        }
        // A local's selection and its tail.
        const std::uint8_t reg = op.reg;
        selected = reg;
        switch (op.tail)
        {
        case StretchTail::LoadInt:
            if (op.hasConstant)
                push(kConstant, op.constant);
            push(reg, 0.0, true);
            return true;
        case StretchTail::StoreInt:
        case StretchTail::StoreIntDrop:
        {
            // I's top stored as an int (taken off by StoreIntDrop).
            if (intDepth == 0)
                return false;
            keepLoads(reg);
            std::uint8_t value;
            if (op.tail == StretchTail::StoreIntDrop)
                value = pop(aConstant, true);
            else
            {
                value = ints.stack.back();
                aConstant = ints.constants.back();
            }
            storeFrom(value, aConstant, reg, op.tail == StretchTail::StoreIntDrop, true);
            if (op.hasConstant)
                push(kConstant, op.constant);
            return true;
        }
        case StretchTail::LoadPush:
            if (op.hasConstant)
                push(kConstant, op.constant);
            push(reg);
            return true;
        case StretchTail::Store:
        case StretchTail::StoreDrop:
        {
            // The value stored: the constant, or F's top (taken off by
            // StoreDrop, kept by Store).
            keepLoads(reg);
            std::uint8_t value = kConstant;
            if (op.hasConstant)
                aConstant = op.constant;
            else if (op.tail == StretchTail::StoreDrop)
                value = pop(aConstant);
            else
            {
                value = floats.stack.back();
                aConstant = floats.constants.back();
            }
            storeFrom(value, aConstant, reg, op.tail == StretchTail::StoreDrop, false);
            if (op.tail == StretchTail::Store && op.hasConstant)
                push(kConstant, op.constant);
            return true;
        }
        default:
            break;
        }
        // The local operated on, or compared with, F's top or the
        // constant.
        const std::uint8_t b = op.hasConstant ? kConstant : pop(bConstant);
        if (op.hasConstant)
            bConstant = op.constant;
        const std::size_t place = floats.stack.size();
        if (op.tail == StretchTail::LoadCompare || op.tail == StretchTail::LoadCompareJump)
        {
            emit(RegisterInstruction::Compare, op.arith, reg, 0.0, b, bConstant, place);
            return true;
        }
        const bool stores = op.tail != StretchTail::LoadOperate;
        if (stores)
            keepLoads(reg);
        RegisterInstruction& made = emit(operation(op.arith), op.arith, reg, 0.0, b, bConstant, place);
        if (stores)
        {
            made.reg = reg;
            stored = static_cast<RegisterMask>(stored | (1u << reg));
        }
        if (op.tail != StretchTail::LoadOperateStoreDrop)
        {
            made.temp = pushedTemporary();
            push(made.temp);
        }
        return true;
    }
};

/// Gives an instruction of a run on I's values whose b is a constant
/// the form that reads it so (RegisterInstruction::ModuloConstant,
/// IntOperationConstant, CompareConstant).
inline void takeConstantForm(RegisterInstruction& instruction)
{
    if (instruction.b != RegisterInstruction::kConstant || instruction.a == RegisterInstruction::kConstant)
        return;
    if (instruction.code == RegisterInstruction::Compare)
        instruction.code = RegisterInstruction::CompareConstant;
    else if (instruction.code == RegisterInstruction::IntOperation)
    {
        const std::int64_t divisor = std::bit_cast<std::int64_t>(instruction.constant);
        instruction.code = instruction.arith == OpIntModulo && divisor != 0 && divisor != -1 &&
                                   divisor == static_cast<std::int32_t>(divisor)
                               ? RegisterInstruction::ModuloConstant
                               : RegisterInstruction::IntOperationConstant;
    }
}
} // namespace StretchOperandRuns
