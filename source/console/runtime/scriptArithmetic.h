// The arithmetic of script instructions: float and int operations,
// comparisons and conversions between the float and int stacks. Every
// executor (the interpreter's handlers, its numeric stretches, decoded
// stretches and their register form, decoded function bodies) computes an
// instruction's result through these functions only, so that an
// instruction's meaning is written once and all of them agree bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

#include "console/compiler/codeInstructions.h"

namespace ScriptArithmetic
{
/// a OP b for OpFloatAdd … OpFloatDivide (a the top operand).
inline double applyFloatOperation(std::uint32_t op, double a, double b)
{
    switch (op)
    {
    case OpFloatAdd:
        return a + b;
    case OpFloatSubtract:
        return a - b;
    case OpFloatMultiply:
        return a * b;
    default:
        return a / b;
    }
}

/// a OP b for a float comparison opcode (a the top operand). Forced inline:
/// the loops' compare-and-jump steps compile tighter with it (measured; the
/// float operation is left to the compiler, which does better there alone).
[[gnu::always_inline]] inline bool compareFloats(std::uint32_t op, double a, double b)
{
    switch (op)
    {
    case OpFloatEqual:
        return a == b;
    case OpFloatGreater:
        return a > b;
    case OpFloatGreaterEqual:
        return a >= b;
    case OpFloatLess:
        return a < b;
    case OpFloatLessEqual:
        return a <= b;
    default:
        return a != b;
    }
}

/// a mod b for a divisor b that fits 32 bits and is neither 0 nor -1 (a
/// remainder by a constant checks that once): a dividend that fits 32 bits
/// too takes the processor's shorter division (the same remainder).
[[gnu::always_inline]] inline std::int64_t remainderByInt32(std::int64_t a, std::int64_t b)
{
    return a == static_cast<std::int32_t>(a) ? static_cast<std::int32_t>(a) % static_cast<std::int32_t>(b)
                                             : a % b;
}

/// b OP a for OpIntXor … OpIntLogicalOr, a the popped top and b the value
/// below, which the result replaces.
[[gnu::always_inline]] inline std::int64_t applyIntOperation(std::uint32_t op, std::int64_t a, std::int64_t b)
{
    switch (op)
    {
    case OpIntXor:
        return b ^ a;
    case OpIntModulo:
        // x mod -1 is 0; computing it could overflow for the smallest x.
        if (b == 0 || b == -1)
            return 0;
        return b == static_cast<std::int32_t>(b) ? remainderByInt32(a, b) : a % b;
    case OpIntAnd:
        return b & a;
    case OpIntOr:
        return b | a;
    case OpIntShiftRight:
        return a >> (b & 63);
    case OpIntShiftLeft:
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (b & 63));
    case OpIntLogicalAnd:
        return (a && b) ? 1 : 0;
    default: // OpIntLogicalOr
        return (a || b) ? 1 : 0;
    }
}

/// OpIntNot.
[[gnu::always_inline]] inline std::int64_t intNot(std::int64_t value)
{
    return value == 0 ? 1 : 0;
}

/// OpFloatNot: 1 for zero (either sign), else 0.
[[gnu::always_inline]] inline std::int64_t floatNot(double value)
{
    return value == 0.0 ? 1 : 0;
}

/// OpFloatToInt: truncated toward zero; values without an integer (NaN,
/// infinities, beyond the int stack's range) give 0, keeping it defined.
[[gnu::always_inline]] inline std::int64_t floatToInt(double value)
{
    return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
}

/// OpIntToFloat: the int as single precision, as a script variable keeps it.
[[gnu::always_inline]] inline double intToFloat(std::int64_t value)
{
    return static_cast<double>(static_cast<float>(value));
}
} // namespace ScriptArithmetic
