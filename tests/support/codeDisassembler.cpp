// Listing of compiled script code, driven by the instruction table.
#include "support/codeDisassembler.h"

#include <cstdio>
#include <cstring>

#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"

namespace test
{
namespace
{
// Gives the table's text at the offset in quotes, escaped so that the listing stays on one line.
std::string quoted(const char* table, std::uint32_t size, std::uint32_t offset)
{
    // The offset is compared first so that size - offset cannot wrap around. The memchr then
    // proves that a terminator lies inside the table, which the loop below relies on to stop.
    if (!table || offset >= size || !std::memchr(table + offset, '\0', size - offset))
        return "<bad text " + std::to_string(offset) + ">";
    std::string out = "\"";
    for (const char* p = table + offset; *p; ++p)
    {
        // Unsigned, so that bytes from 0x80 up compare above 0x7F instead of as negative values. A
        // newline (10) comes out as \x0a.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c < 0x20 || c >= 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// A null name lists as null and an empty one as a pair of quotes, so the two stay apart and
// neither leaves a gap in the line.
std::string nameText(const std::uint32_t* slot)
{
    const InternedString name = Compiler::readNameSlot(slot);
    if (name.isNull())
        return "null";
    return name.c_str()[0] ? std::string(name.c_str()) : std::string("\"\"");
}

std::string number(const double* values, std::uint32_t count, std::uint32_t index)
{
    if (!values || index >= count)
        return "<bad float " + std::to_string(index) + ">";
    char text[64];
    // %g keeps six significant digits: 1234567 lists as 1.23457e+06, so values that differ only
    // beyond that look alike.
    std::snprintf(text, sizeof(text), "%g", values[index]);
    return text;
}
} // namespace

std::string disassemble(const CodeView& v)
{
    using namespace CodeInstructions;
    std::string out;
    std::uint32_t functionEnd = 0; // inside (definition, functionEnd) the function tables apply
    std::uint32_t pc = 0;
    while (pc < v.codeSize)
    {
        const std::uint32_t length = instructionLength(v.code, v.codeSize, pc);
        // A length of 0 gives no next position to go on from, so the listing ends here. The
        // instruction table is indexed only after this check.
        if (length == 0)
        {
            out += std::to_string(pc) + " <bad word " + std::to_string(v.code[pc]) + ">\n";
            break;
        }
        const Instruction& in = kInstructions[v.code[pc]];
        // Settled before the operands are read, so a definition's own operands still use the
        // tables in force outside its body. With a definition at 0 whose jump is 40, positions
        // after it and below 40 use the function tables, and 40 is global again.
        const bool inFunction = pc < functionEnd;
        std::string line = std::to_string(pc) + " " + std::string(in.name);
        std::uint32_t at = pc + 1;
        // The latest Word operand, which serves as the count for a Names operand after it.
        std::uint32_t lastWord = 0;
        for (std::uint32_t i = 0; i < in.operandCount; ++i)
        {
            // An empty name list may end the code: there is no word to read.
            const std::uint32_t w = at < v.codeSize ? v.code[at] : 0;
            switch (in.operands[i].kind)
            {
            case OperandKind::Word:
                line += " " + std::to_string(w);
                lastWord = w;
                ++at;
                break;
            case OperandKind::Jump:
                line += " @" + std::to_string(w);
                if (v.code[pc] == OpDefineFunction)
                    functionEnd = w;
                ++at;
                break;
            case OperandKind::Text:
                line += " " + (inFunction ? quoted(v.functionText, v.functionTextSize, w)
                                          : quoted(v.globalText, v.globalTextSize, w));
                ++at;
                break;
            case OperandKind::Float:
                line += " " + (inFunction ? number(v.functionFloats, v.functionFloatCount, w)
                                          : number(v.globalFloats, v.globalFloatCount, w));
                ++at;
                break;
            case OperandKind::Name:
                line += " " + nameText(v.code + at);
                // A name slot takes two code words, the other single operands one.
                at += 2;
                break;
            case OperandKind::Names:
                for (std::uint32_t n = 0; n < lastWord; ++n, at += 2)
                    line += " " + nameText(v.code + at);
                break;
            }
        }
        out += line + "\n";
        pc += length;
    }
    return out;
}

// The view borrows the compiler's tables without copying them, so call this before another compile
// changes them.
std::string disassembleCompiled(const CompiledCode& code)
{
    CodeView v;
    v.code = code.code.get();
    v.codeSize = code.codeSize;
    v.globalText = Compiler::globalTextTable().data();
    v.globalTextSize = Compiler::globalTextTable().totalSize();
    v.functionText = Compiler::functionTextTable().data();
    v.functionTextSize = Compiler::functionTextTable().totalSize();
    v.globalFloats = Compiler::globalFloatTable().values();
    v.globalFloatCount = Compiler::globalFloatTable().count();
    v.functionFloats = Compiler::functionFloatTable().values();
    v.functionFloatCount = Compiler::functionFloatTable().count();
    return disassemble(v);
}
} // namespace test
