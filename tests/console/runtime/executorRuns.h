// Runs a script under every executor the interpreter has: its decoded
// functions and decoded stretches each on and off, from source and through
// a ".dso" round trip. Every run starts from a fresh script engine and
// object kernel (or, for a run of many scripts, from a reset one) and gives
// the console lines the script printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedStretch.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace test
{
struct Executors
{
    bool decodedFunctions = true;
    bool decodedStretches = true;
    bool throughDso = false;

    std::string describe() const
    {
        return std::string(decodedFunctions ? "functions on" : "functions off") +
               (decodedStretches ? ", stretches on" : ", stretches off") +
               (throughDso ? ", .dso" : ", source");
    }
};

/// The eight executor settings, the plain interpreter (everything off, from
/// source) first.
inline std::vector<Executors> allExecutors()
{
    std::vector<Executors> all;
    for (int dso = 0; dso < 2; ++dso)
        for (int functions = 0; functions < 2; ++functions)
            for (int stretches = 0; stretches < 2; ++stretches)
                all.push_back({functions != 0, stretches != 0, dso != 0});
    return all;
}

/// Keeps the executor switches as a test set them and puts them back on.
class ExecutorSwitches
{
public:
    explicit ExecutorSwitches(const Executors& executors)
    {
        DecodedFunctionCache::setEnabled(executors.decodedFunctions);
        StretchCache::setEnabled(executors.decodedStretches);
    }
    ~ExecutorSwitches()
    {
        DecodedFunctionCache::setEnabled(true);
        StretchCache::setEnabled(true);
    }
    ExecutorSwitches(const ExecutorSwitches&) = delete;
    ExecutorSwitches& operator=(const ExecutorSwitches&) = delete;
};

inline std::string joinedLines(const LogCapture& log)
{
    std::string out;
    for (const LoggedLine& line : log.lines())
        out += line.text + "\n";
    return out;
}

/// Compiles the text to ".dso" bytes, loads them into a new block and runs it;
/// the run's result (empty when it failed to load).
inline ScriptValueRef runThroughDsoBytes(const char* name, const std::string& text)
{
    MemStream stream(4096);
    {
        CodeBlock compiler;
        if (!compiler.compileToStream(stream, StringTable::get().insert(name, true), text.c_str()))
        {
            Con::printLine("<compile failed>");
            return ScriptValueRef();
        }
    }
    std::vector<std::uint8_t> bytes(stream.getStreamSize());
    if (!stream.setPosition(0) || !stream.read(static_cast<std::uint32_t>(bytes.size()), bytes.data()))
    {
        Con::printLine("<read failed>");
        return ScriptValueRef();
    }
    CodeBlock* block = new CodeBlock();
    if (!block->readCompiledFile(StringTable::get().insert(name, true), bytes.data(),
                                 static_cast<std::uint32_t>(bytes.size())))
    {
        delete block;
        Con::printLine("<load failed>");
        return ScriptValueRef();
    }
    return block->execute(0, block->name, nullptr, 0, nullptr, false, InternedString(), -1);
}

/// The decoded stretches the block of a script function keeps now.
inline std::vector<const DecodedStretch*> stretchesOfFunction(const char* function)
{
    std::vector<const DecodedStretch*> stretches;
    NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert(function));
    if (!entry || !entry->mCode)
        return stretches;
    CodeBlock& block = *entry->mCode;
    for (std::uint32_t ip = 0; ip < block.codeSize; ++ip)
        if (const DecodedStretch* stretch = block.stretchCache().find(ip))
            stretches.push_back(stretch);
    return stretches;
}

/// Starts a fresh script engine and object kernel, which stay initialised
/// after the run, as a test's SetUp would leave them.
inline void restartScriptEngine()
{
    Sim::shutdown();
    Con::shutdownScriptEngine();
    Con::initScriptEngine();
    Sim::init();
}

/// The console lines of the script run under the executors in the engine as
/// it is.
inline std::string runInEngine(const Executors& executors, const std::string& text, const char* name)
{
    const ExecutorSwitches switches(executors);
    LogCapture log;
    if (executors.throughDso)
        runThroughDsoBytes(name, text);
    else
        Con::evaluateText(text.c_str(), false, name);
    return joinedLines(log);
}

/// The console lines of the script run under the executors, from a fresh
/// engine (which the run leaves initialised, as a test's SetUp would).
inline std::string runUnder(const Executors& executors, const std::string& text, const char* name = "exec.cs")
{
    restartScriptEngine();
    return runInEngine(executors, text, name);
}

/// The console lines of each script, run one after another under the
/// executors in one fresh engine. Before each, the reset text (run plainly,
/// its lines not kept) takes away what the scripts before it left that the
/// script could see, so that it runs as in an engine of its own: starting
/// the engine anew for each script cost most of a long run of scripts.
/// beforeEach, when given, runs ahead of each reset (to set a bound anew).
inline std::vector<std::string> runEachUnder(const Executors& executors,
                                             const std::vector<std::string>& texts, const std::string& reset,
                                             const std::function<void()>& beforeEach = {})
{
    restartScriptEngine();
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        if (beforeEach)
            beforeEach();
        {
            const LogCapture quiet;
            Con::evaluateText(reset.c_str(), false, "reset.cs");
        }
        const std::string name = "exec" + std::to_string(i) + ".cs";
        outputs.push_back(runInEngine(executors, texts[i], name.c_str()));
    }
    return outputs;
}
} // namespace test
