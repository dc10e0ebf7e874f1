// Runs every compiled-script (".dso") image the loader accepts: execution of
// whatever passed validation must end with an error line at worst, never a
// crash, out-of-bounds access or runaway allocation. Inputs that do not start
// with the version word are compiled as script text first, with one byte of
// the image changed as chosen by the first two input bytes.
//
// Runs are kept bounded and side-effect free: a run may take so many loop
// turns (scriptRunBudget.h), and the code runs with calls off, so no engine
// function (file, process, network) is reached and nothing recurses.
//
// Each image runs twice from a fresh script engine: with the decoded
// executors (stretches, functions) off and on. Both must print the same
// console lines; a difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"

namespace
{
/// Loop turns a run may take: loops with work in them turn a few hundred
/// times, and an endless one ends soon.
constexpr std::uint64_t kTurns = 2000;

std::string gPrinted;

void keepLine(std::uint32_t, const char* text)
{
    gPrinted += text;
    gPrinted += '\n';
}

/// The lines one run of the image prints, from a fresh engine, with the
/// decoded executors on or off; false when the loader refuses the image.
bool runOnce(const std::uint8_t* data, std::size_t size, bool decoded, std::string& printed)
{
    Sim::shutdown();
    Con::shutdownScriptEngine();
    Con::initScriptEngine();
    Sim::init();
    CodeBlock* block = new CodeBlock();
    if (!block->readCompiledFile(InternedString(), data, static_cast<std::uint32_t>(size)))
    {
        delete block;
        return false;
    }
    DecodedFunctionCache::setEnabled(decoded);
    StretchCache::setEnabled(decoded);
    gPrinted.clear();
    Con::addConsumer(keepLine);
    ScriptRunBudget::setTurns(kTurns);
    // The run holds the block; it goes away when the run ends.
    block->execute(0, InternedString(), nullptr, 0, nullptr, true, InternedString(), -1);
    ScriptRunBudget::setTurns(0);
    Con::removeConsumer(keepLine);
    DecodedFunctionCache::setEnabled(true);
    StretchCache::setEnabled(true);
    printed = gPrinted;
    return true;
}

void run(const std::uint8_t* data, std::size_t size)
{
    std::string plain;
    std::string decoded;
    if (!runOnce(data, size, false, plain) || !runOnce(data, size, true, decoded))
        return;
    if (plain != decoded)
    {
        std::fprintf(stderr, "word by word:\n%s\ndecoded:\n%s\n", plain.c_str(), decoded.c_str());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Compiling needs an engine; each run starts its own.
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
