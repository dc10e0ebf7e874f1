// The float arithmetic and comparisons of script instructions, shared by the
// interpreter, its decoded stretches and decoded function bodies so that all
// of them compute exactly the same results.
#pragma once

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
} // namespace ScriptArithmetic
