// One frame of the showcase level as the program draws it: on the null
// device (the engine's own cost: culling, bins, material binding, lighting
// set-up, with no drawing behind them) and on Mesa's llvmpipe under a virtual
// X display, the basic (forward) lighting side by side with the advanced
// (deferred) one. Each iteration runs the program in a copy of the game
// folder for a fixed count of frames; the time of an iteration is the time
// of those frames as the program measured them, without its start-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchPaths.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kFrames = 200;

/// The copy of the game folder the runs share; made once.
const fs::path& benchGameFolder()
{
    static const fs::path folder = []
    {
        const fs::path copy = fs::temp_directory_path() / "vorlith_showcase_bench";
        std::error_code error;
        fs::remove_all(copy, error);
        fs::copy(bench::gameFolder(), copy, fs::copy_options::recursive, error);
        return copy;
    }();
    return folder;
}

/// What a shell command printed.
std::string outputOf(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r"))
    {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

/// The frame rate the program reports, or 0.
double framesPerSecond(const std::string& output)
{
    const std::string mark = " frames a second";
    const std::size_t end = output.find(mark);
    if (end == std::string::npos)
        return 0.0;
    const std::size_t start = output.rfind(' ', end - 1);
    return start == std::string::npos ? 0.0 : std::atof(output.c_str() + start + 1);
}

void runFrames(benchmark::State& state, const std::string& prefix, const std::string& lighting)
{
    const std::string command = "cd '" + benchGameFolder().string() + "' && HOME='" +
                                benchGameFolder().string() + "' " + prefix + "'" + bench::vorlithPath() +
                                "' main.cs -lighting " + lighting + " -frames " + std::to_string(kFrames);
    for (auto _ : state)
    {
        const std::string output = outputOf(command);
        const double rate = framesPerSecond(output);
        if (rate <= 0.0)
        {
            state.SkipWithError(("no frame rate reported:\n" + output).c_str());
            return;
        }
        // One frame's time.
        state.SetIterationTime(1.0 / rate);
    }
}

void BM_ShowcaseFrame_NullDevice(benchmark::State& state)
{
    runFrames(state, "SDL_VIDEODRIVER=dummy ", "basic");
}

constexpr const char* kVirtualDisplay = "xvfb-run -a -s '-screen 0 1024x768x24' ";

void BM_ShowcaseFrame_LlvmpipeBasic(benchmark::State& state)
{
    runFrames(state, kVirtualDisplay, "basic");
}

void BM_ShowcaseFrame_LlvmpipeAdvanced(benchmark::State& state)
{
    runFrames(state, kVirtualDisplay, "advanced");
}
} // namespace

BENCHMARK(BM_ShowcaseFrame_NullDevice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseFrame_LlvmpipeBasic)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseFrame_LlvmpipeAdvanced)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
