// Compile throughput: a generated 50,000-line script lexed, parsed and
// compiled to bytecode, against "luac5.4 -p" (parse and compile, no output)
// on a Lua file with the same functions and statements. luac runs as its own
// process, so its start-up is measured on an empty file alongside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "console/compiler/ast.h"
#include "console/compiler/compiler.h"
#include "console/compiler/scriptLexer.h"
#include "console/compiler/scriptParser.h"

namespace
{
// Both generators write ten lines per function, which is what the "lines" counters rely on. A line
// added to one belongs in the other and in those counters.
constexpr int FunctionCount = 5000; // 10 lines each

// Built once and kept until exit, so the pointer given to setScanBuffer stays valid through every
// iteration.
const std::string& scriptText()
{
    static const std::string text = []
    {
        std::string out;
        for (int i = 0; i < FunctionCount; ++i)
        {
            // The number goes into the function name, a constant, a string and a global, so each
            // function brings new names and literals. Function 17 uses "t17" and $g17.
            const std::string n = std::to_string(i);
            out += "function f" + n + "(%a, %b)\n";
            out += "{\n";
            out += "   %c = %a * 2 + %b - " + n + ";\n";
            out += "   if (%c > 10 && %a != %b) %c = %c - 1.5; else %c = g(%c, \"t" + n + "\");\n";
            out += "   for (%i = 0; %i < %b; %i++) %c += %i;\n";
            out += "   while (%c > 100) %c = %c / 2;\n";
            out += "   $g" + n + " = \"v\" @ %c SPC %a;\n";
            out += "   %d = %c % 7 == 3 ? %a : %b;\n";
            out += "   return %d;\n";
            out += "}\n";
        }
        return out;
    }();
    return text;
}

const std::string& luaText()
{
    static const std::string text = []
    {
        std::string out;
        for (int i = 0; i < FunctionCount; ++i)
        {
            const std::string n = std::to_string(i);
            out += "function f" + n + "(a, b)\n";
            // Lua variables are global unless declared, so this line keeps c and d local, like the
            // % variables of the script.
            out += "   local c, d\n";
            out += "   c = a * 2 + b - " + n + "\n";
            out += "   if c > 10 and a ~= b then c = c - 1.5 else c = g(c, \"t" + n + "\") end\n";
            // Lua includes the upper bound, hence b - 1: with b = 3 both loops run for 0, 1 and 2.
            out += "   for i = 0, b - 1 do c = c + i end\n";
            out += "   while c > 100 do c = c / 2 end\n";
            out += "   g" + n + " = \"v\" .. c .. \" \" .. a\n";
            // Lua has no conditional operator, so an if with two assignments stands in for the ?:
            // of the script.
            out += "   if c % 7 == 3 then d = a else d = b end\n";
            out += "   return d\n";
            out += "end\n";
        }
        return out;
    }();
    return text;
}

/// A file of ours in the temporary folder holding text; removed at exit.
class TempFile
{
public:
    // The path is set only after the whole text is written. Callers therefore test path() for
    // empty to learn of any failure.
    explicit TempFile(const std::string& text)
    {
        // mkstemp replaces the six X characters in place, so this must be a writable array.
        char name[] = "/tmp/quenorCompileBenchXXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return;
        // A partial write counts as failure. An empty text passes, as 0 bytes written equals its
        // size, and BM_LuacStartup depends on that.
        const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (written)
            mPath = name;
    }
    ~TempFile()
    {
        if (!mPath.empty())
            unlink(mPath.c_str());
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

/// Runs "luac5.4 -p <path>"; the path is one mkstemp made (letters, digits,
/// '/'), so nothing outside decides what the shell runs.
bool runLuac(const std::string& path)
{
    // popen reads only standard output, so error output is joined to it; a message about a missing
    // luac5.4 then counts as failure too.
    const std::string command = "luac5.4 -p " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[256];
    bool quiet = true;
    // Reads to the end even after the first output, so the child can't block on a full pipe.
    while (std::fgets(buffer, sizeof(buffer), pipe))
        quiet = false;
    // pclose comes first so that it runs whatever quiet holds: it waits for the child and gives
    // its exit status.
    return pclose(pipe) == 0 && quiet;
}

void BM_QuenorCompile(benchmark::State& state)
{
    const std::string& text = scriptText();
    for (auto _ : state)
    {
        // The parser is driven through free functions that share state, so what the previous round
        // left is cleared before the new text is set.
        freeCompilerArena();
        clearParseResults();
        clearScriptSyntaxError();
        setScanBuffer(text.c_str(), text.size(), "bench.cs");
        restartScanner();
        if (parseScript() != 0)
        {
            state.SkipWithError("the generated script does not parse");
            // SkipWithError only marks the run as failed; leaving the loop is up to this break.
            break;
        }
        CompiledCode code =
            Compiler::compileStatementList(getParsedStatements(), Compiler::CompileTarget::Immediate);
        benchmark::DoNotOptimize(code.code.get());
        // Freed inside the loop, after compiling has read the statements, so the release is part
        // of the measured time.
        freeCompilerArena();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["lines"] = FunctionCount * 10;
}
BENCHMARK(BM_QuenorCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lexing and parsing share of the figure above.
void BM_QuenorParseOnly(benchmark::State& state)
{
    const std::string& text = scriptText();
    for (auto _ : state)
    {
        freeCompilerArena();
        clearParseResults();
        clearScriptSyntaxError();
        setScanBuffer(text.c_str(), text.size(), "bench.cs");
        restartScanner();
        // The same steps as BM_QuenorCompile without compileStatementList, so the difference
        // between the two figures is the bytecode step.
        benchmark::DoNotOptimize(parseScript());
        freeCompilerArena();
    }
}
BENCHMARK(BM_QuenorParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LuacCompile(benchmark::State& state)
{
    const TempFile file(luaText());
    // An untimed trial run, so a missing tool or a refused file is reported instead of timed.
    if (file.path().empty() || !runLuac(file.path()))
    {
        state.SkipWithError("luac5.4 is missing or refused the generated file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(runLuac(file.path()));
    // Uses the Lua text's own size, which differs from the script's, so compare times or lines
    // rather than bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(luaText().size()));
    state.counters["lines"] = FunctionCount * 10;
}
// luac works in a child process whose processor time is not counted here, so only wall-clock time
// shows its cost. The script benchmarks use it too, to be comparable.
BENCHMARK(BM_LuacCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the luac figure holds besides compiling: starting the shell and luac.
void BM_LuacStartup(benchmark::State& state)
{
    // An empty file is a valid Lua program, so nearly all the time left is process start-up, to be
    // subtracted from BM_LuacCompile.
    const TempFile file("");
    if (file.path().empty() || !runLuac(file.path()))
    {
        state.SkipWithError("luac5.4 is missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(runLuac(file.path()));
}
BENCHMARK(BM_LuacStartup)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
