// Runs every compiled-script (".dso") image the loader accepts: execution of
// whatever passed validation must end with an error line at worst, never a
// crash, out-of-bounds access or runaway allocation. Inputs that do not start
// with the version word are compiled as script text first, with one byte of
// the image changed as chosen by the first two input bytes.
//
// Runs are kept bounded and side-effect free: a run may take so many loop
// turns and script calls (scriptRunBudget.h), and a filter of natives lets
// it call only a few that compute and print (echo, text and number
// functions): script functions and methods are defined and called, while no
// engine function that reaches files, processes or the network runs, and no
// object is made.
//
// Each image runs twice from a fresh script engine: with the decoded
// executors (stretches, functions) off and on. Where the image is the
// compiler's own (script text, no byte changed), both must print the same
// console lines; a difference aborts. A changed or outside image may jump
// into the middle of an expression and read values its stacks do not hold
// for it; each executor reads them safely, but not always the same ones.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"

namespace
{
/// Loop turns a run may take: loops with work in them turn a few hundred
/// times, and an endless one ends soon.
constexpr std::uint64_t kTurns = 2000;

std::string gPrinted;

/// The natives a run may call: they only compute and print.
bool pureNative(InternedString name)
{
    static const char* const kPure[] = {
        "echo",   "strlen", "strcmp", "getSubStr", "getWord", "getWordCount", "strReplace",
        "mFloor", "mCeil",  "mAbs",   "mSqrt",     "mPow",    "mClamp",
    };
    if (name.isNull())
        return false;
    for (const char* pure : kPure)
        if (strcasecmp(name.c_str(), pure) == 0)
            return true;
    return false;
}

void keepLine(std::uint32_t, const char* text)
{
    gPrinted += text;
    gPrinted += '\n';
}

/// The lines one run of the image prints, from a fresh engine, with the
/// decoded executors on or off; false when the loader refuses the image.
void freshEngine()
{
    Sim::shutdown();
    Con::shutdownScriptEngine();
    Con::initScriptEngine();
    Sim::init();
}

bool runOnce(const std::uint8_t* data, std::size_t size, bool decoded, std::string& printed)
{
    freshEngine();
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
    ScriptRunBudget::setNativeFilter(pureNative);
    // The run and the functions it defines hold the block; it goes away with
    // the engine.
    block->execute(0, InternedString(), nullptr, 0, nullptr, false, InternedString(), -1);
    ScriptRunBudget::setNativeFilter(nullptr);
    ScriptRunBudget::setTurns(0);
    Con::removeConsumer(keepLine);
    DecodedFunctionCache::setEnabled(true);
    StretchCache::setEnabled(true);
    printed = gPrinted;
    // The functions the run defined go with their engine.
    freshEngine();
    return true;
}

void run(const std::uint8_t* data, std::size_t size, bool compare)
{
    std::string plain;
    std::string decoded;
    if (!runOnce(data, size, false, plain) || !runOnce(data, size, true, decoded))
        return;
    if (compare && plain != decoded)
    {
        std::fprintf(stderr, "word by word:\n%s\ndecoded:\n%s\n", plain.c_str(), decoded.c_str());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Compiling needs an engine; each run starts its own. The console is
    // on, so that the runs' lines reach keepLine.
    static const bool started = (Con::initConsole(), Sim::init(), true);
    (void)started;
    if (size >= 4 && data[0] == 48 && data[1] == 0 && data[2] == 0 && data[3] == 0)
    {
        run(data, size, false);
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
    run(bytes.data(), bytes.size(), data[1] == 0);
    fuzz::reachedReader();
    return 0;
}
