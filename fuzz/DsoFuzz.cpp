// Loads arbitrary bytes as a compiled-script (".dso") file: any input must be
// refused with an error line or accepted as code that passed validation,
// never a crash, hang or runaway allocation. Inputs that do not start with
// the version word are first compiled as script text and the resulting file
// is loaded with one byte changed, which reaches the deeper checks. Loop
// stretches are decoded from every instruction of accepted code, as a jump
// back may start one anywhere, and every function body is translated as
// its first call would translate it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/decodedStretch.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"

namespace
{
/// Decodes a stretch from every instruction start, with the constant table
/// that instruction's code reads: its function body's or the top level's;
/// translates every function body as its first call would.
void decodeEverything(CodeBlock& block)
{
    using namespace CodeInstructions;
    std::uint32_t functionEnd = 0;
    for (std::uint32_t ip = 0; ip < block.codeSize;)
    {
        const std::uint32_t op = block.code[ip];
        const std::uint32_t length = op < OpInvalid ? instructionLength(block.code, block.codeSize, ip) : 1;
        (void)decodeStretch(block.code, block.codeSize, block.localSlotWords(),
                            ip < functionEnd ? block.functionFloats : block.globalFloats, ip);
        if (op == OpDefineFunction)
            (void)block.decodedFunctions().find(block, ip + 1);
        if (op == OpDefineFunction && (block.code[ip + 7] & 1) != 0)
            functionEnd = block.code[ip + 8];
        ip += length ? length : 1;
    }
}

void load(const std::uint8_t* data, std::size_t size)
{
    CodeBlock* block = new CodeBlock();
    const bool accepted = block->readCompiledFile(InternedString(), data, static_cast<std::uint32_t>(size));
    if (accepted)
    {
        // Lines and breakpoints must cope with whatever passed validation.
        (void)block->describePosition(block->codeSize / 2);
        decodeEverything(*block);
        block->setAllBreaks();
        block->clearAllBreaks();
    }
    delete block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (Con::initScriptEngine(), true);
    (void)started;
    if (size >= 4 && data[0] == 48 && data[1] == 0 && data[2] == 0 && data[3] == 0)
    {
        load(data, size);
        return 0;
    }
    if (size < 3)
        return 0;
    // Bytes 0 and 1 choose the change, the rest is script text.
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
    bytes[data[0] % bytes.size()] ^= static_cast<std::uint8_t>(data[1] | 1);
    load(bytes.data(), bytes.size());
    fuzz::reachedReader();
    return 0;
}
