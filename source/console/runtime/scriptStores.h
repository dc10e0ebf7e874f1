// What a script variable keeps when a number is stored into it, and what a
// load reads back from it. Every executor (the interpreter's handlers, its
// numeric stretches, decoded stretches and their register form, decoded
// function bodies) stores, loads, passes and returns numbers through these
// functions only, as it computes through scriptArithmetic.h, so that all of
// them keep and read the same bits.
#pragma once

#include <cstdint>

#include "console/runtime/scriptValue.h"
#include "console/runtime/variableTable.h"

namespace ScriptStores
{
/// The float a store of F's top keeps (OpStoreVariableFloat, a float
/// argument or return): the value narrowed to single precision.
[[gnu::always_inline]] inline float storedFloat(double value)
{
    return static_cast<float>(value);
}

/// The int a store of I's top keeps (OpStoreVariableInt, an int argument or
/// return): its low 32 bits.
[[gnu::always_inline]] inline std::uint32_t storedInt(std::int64_t value)
{
    return static_cast<std::uint32_t>(value);
}

/// What OpLoadVariableFloat pushes for a variable whose float reading is
/// reading (no variable pushes 0).
[[gnu::always_inline]] inline double loadedFloat(float reading)
{
    return static_cast<double>(reading);
}

/// What OpLoadVariableInt pushes for a variable whose int reading is
/// reading: the 32 bits as a signed int (no variable pushes 0).
[[gnu::always_inline]] inline std::int64_t loadedInt(std::uint32_t reading)
{
    return static_cast<std::int32_t>(reading);
}

/// The int reading of a cell holding the float value.
[[gnu::always_inline]] inline std::uint32_t intReadingOfFloat(float value)
{
    return ScriptValue::intReadingOf(value);
}

/// The float reading of a cell holding the int value.
[[gnu::always_inline]] inline float floatReadingOfInt(std::uint32_t value)
{
    return static_cast<float>(value);
}

/// OpLoadVariableFloat and OpLoadVariableInt of a variable (null: none).
[[gnu::always_inline]] inline double loadFloat(VariableEntry* variable)
{
    return variable ? loadedFloat(variable->mValue.getFloat()) : 0.0;
}
[[gnu::always_inline]] inline std::int64_t loadInt(VariableEntry* variable)
{
    return variable ? loadedInt(variable->mValue.getInt()) : 0;
}
} // namespace ScriptStores
