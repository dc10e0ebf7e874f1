// Runs every compiled-script (".dso") image the loader accepts: execution of
// whatever passed validation must end with an error line at worst, never a
// crash, out-of-bounds access or runaway allocation. Inputs that do not start
// with the version word are compiled as script text first, with one byte of
// the image changed as chosen by the first two input bytes.
//
// Runs are kept bounded and side-effect free: images with a backward jump
// (loops) are skipped, and the code runs with calls off, so no engine
// function (file, process, network) is reached and nothing recurses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"

namespace
{
using namespace CodeInstructions;

/// True when no jump of the code leads back to or before its own instruction.
bool onlyForwardJumps(const CodeBlock& block)
{
    for (std::uint32_t ip = 0; ip < block.codeSize;)
    {
        const std::uint32_t length = instructionLength(block.code, block.codeSize, ip);
        const Instruction* row = find(block.code[ip]);
        if (!row || length == 0)
        {
            ++ip;
            continue;
        }
        std::uint32_t at = ip + 1;
        for (std::uint32_t o = 0; o < row->operandCount; ++o)
        {
            if (row->operands[o].kind == OperandKind::Jump && block.code[at] <= ip)
                return false;
            at += operandWords(row->operands[o].kind);
        }
        ip += length;
    }
    return true;
}

void run(const std::uint8_t* data, std::size_t size)
{
    CodeBlock* block = new CodeBlock();
    if (!block->readCompiledFile(InternedString(), data, static_cast<std::uint32_t>(size)) ||
        !onlyForwardJumps(*block))
    {
        delete block;
        return;
    }
    // The run holds the block; it goes away when the run ends.
    block->execute(0, InternedString(), nullptr, 0, nullptr, true, InternedString(), -1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (Con::initScriptEngine(), Sim::init(), true);
    (void)started;
    if (size >= 4 && data[0] == 48 && data[1] == 0 && data[2] == 0 && data[3] == 0)
    {
        run(data, size);
        return 0;
    }
    if (size < 3)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    MemStream stream(4096);
    {
        CodeBlock compiler;
        if (!compiler.compileToStream(stream, InternedString(), text.c_str()))
            return 0;
    }
    std::vector<std::uint8_t> bytes(stream.getStreamSize());
    if (bytes.empty() || !stream.setPosition(0) ||
        !stream.read(static_cast<std::uint32_t>(bytes.size()), bytes.data()))
        return 0;
    if (data[1] != 0)
        bytes[data[0] % bytes.size()] ^= data[1];
    run(bytes.data(), bytes.size());
    return 0;
}
