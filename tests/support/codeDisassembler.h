// Test-only disassembler of compiled script code: one line per instruction,
// derived from the instruction table, so golden listings read like the code.
#pragma once

#include <cstdint>
#include <string>

struct CompiledCode;

namespace test
{
/// The pieces of a compiled block the listing needs. Every count is trusted
/// only as far as the arrays it describes; operands that point outside them
/// are listed as bad rather than read.
struct CodeView
{
    const std::uint32_t* code = nullptr;
    std::uint32_t codeSize = 0;
    const char* globalText = nullptr;
    std::uint32_t globalTextSize = 0;
    const char* functionText = nullptr;
    std::uint32_t functionTextSize = 0;
    const double* globalFloats = nullptr;
    std::uint32_t globalFloatCount = 0;
    const double* functionFloats = nullptr;
    std::uint32_t functionFloatCount = 0;
};

/// One line per instruction: "<position> <name> <operands>", operands
/// separated by spaces: names as their text ("null" for an empty slot),
/// words as numbers, jump targets as "@<position>", texts quoted, floats with
/// "%g". Inside a function body the function tables are used.
std::string disassemble(const CodeView& view);

/// The code just compiled, read against the compiler's current tables.
std::string disassembleCompiled(const CompiledCode& code);
} // namespace test
