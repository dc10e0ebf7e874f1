// exec of a generated 10,000-line script, cold against warm. Cold parses and
// compiles the source: once in memory with $Scripts::ignoreDSOs set, and once
// as the first run of a script without a ".dso" (compiled, written, read back
// and run). Warm reads the ".dso" the first run left and runs it. The script
// defines functions and runs a few statements, so every exec also executes
// the loaded code; $execRuns counts the runs to check each exec really ran.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/fileSystemFunctions.h"
#include "core/util/path.h"
#include "platform/posixVolume.h"

namespace fs = std::filesystem;

namespace
{
constexpr int FunctionCount = 999; // 10 lines each
constexpr int StatementCount = 10; // with the functions: 10,000 lines
const char* const kScriptName = "scripts/big.cs";

std::string scriptText()
{
    std::string out;
    for (int i = 0; i < FunctionCount; ++i)
    {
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
    for (int i = 0; i < StatementCount - 1; ++i)
        out += "$execTop[" + std::to_string(i) + "] = f" + std::to_string(i) + "(3, 4) @ \"t\";\n";
    out += "$execRuns++;\n";
    return out;
}

/// A temporary game folder with the script, mounted as "game" and made the
/// working directory, as the executable does with its game folder.
class GameFolder
{
public:
    GameFolder()
    {
        char name[] = "/tmp/quenorExecBenchXXXXXX";
        if (!mkdtemp(name))
            return;
        mRoot = name;
        fs::create_directories(mRoot / "scripts");
        std::ofstream(mRoot / kScriptName, std::ios::binary) << scriptText();
        Con::initScriptEngine();
        mReady = Quenor::FS::mount(String("game"),
                                   Quenor::FS::FileSystemRef(
                                       new Quenor::Posix::PosixFileSystem(String(mRoot.string().c_str())))) &&
                 Quenor::FS::setCwd(Quenor::Path("game:/"));
    }
    ~GameFolder()
    {
        if (!mRoot.empty())
        {
            Quenor::FS::unmount(String("game"));
            std::error_code ignored;
            fs::remove_all(mRoot, ignored);
        }
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    bool ready() const { return mReady; }
    fs::path compiledFile() const { return mRoot / (std::string(kScriptName) + ".dso"); }

private:
    fs::path mRoot;
    bool mReady = false;
};

GameFolder& gameFolder()
{
    static GameFolder folder;
    return folder;
}

// Through executeFunction, which opens a frame of its own: a native result
// called from outside the interpreter would otherwise keep its value cell.
bool exec()
{
    ScriptValue cells[2];
    cells[0].setText("exec");
    cells[1].setText(kScriptName);
    ScriptValueRef args[2] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1])};
    return Con::executeFunction(2, args).getBool();
}

// Runs exec once per iteration. A warm run first writes the ".dso" every
// timed exec then reads; a cold one with ".dso" files removes it untimed
// before each exec.
enum class Mode
{
    ColdInMemory,
    ColdFirstRun,
    Warm,
};

void runExec(benchmark::State& state, Mode mode)
{
    GameFolder& folder = gameFolder();
    if (!folder.ready())
    {
        state.SkipWithError("cannot mount the game folder");
        return;
    }
    Con::setVariableText("$Scripts::ignoreDSOs", mode == Mode::ColdInMemory ? "1" : "0");
    std::error_code ignored;
    fs::remove(folder.compiledFile(), ignored);
    if (mode == Mode::Warm && (!exec() || !fs::exists(folder.compiledFile())))
    {
        state.SkipWithError("the first exec wrote no .dso");
        return;
    }
    Con::setVariableText("$execRuns", "0");
    std::int64_t runs = 0;
    bool failed = false;
    for (auto _ : state)
    {
        if (mode == Mode::ColdFirstRun)
        {
            state.PauseTiming();
            fs::remove(folder.compiledFile(), ignored);
            state.ResumeTiming();
        }
        failed |= !exec();
        ++runs;
    }
    if (failed || Con::getVariableText("$execRuns") != std::to_string(runs))
        state.SkipWithError("exec did not run the script every time");
    if (mode != Mode::ColdInMemory && !fs::exists(folder.compiledFile()))
        state.SkipWithError("exec wrote no .dso");
    state.SetItemsProcessed(runs * (FunctionCount * 10 + StatementCount));
}

void BM_Exec_Cold_IgnoreDSOs(benchmark::State& state)
{
    runExec(state, Mode::ColdInMemory);
}
void BM_Exec_Cold_WritesDSO(benchmark::State& state)
{
    runExec(state, Mode::ColdFirstRun);
}
void BM_Exec_Warm_ReadsDSO(benchmark::State& state)
{
    runExec(state, Mode::Warm);
}

BENCHMARK(BM_Exec_Cold_IgnoreDSOs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exec_Cold_WritesDSO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exec_Warm_ReadsDSO)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
