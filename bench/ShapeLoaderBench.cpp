// The shape loader over scenes of n and 4n nodes, each with a box and
// moved by one clip: building a shape should cost about 4 times as much for
// 4 times the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "support/shapeLoaderScene.h"

namespace
{
std::string lettersOf(int i)
{
    std::string name;
    for (int rest = i; rest > 0; rest /= 26)
        name += char('a' + rest % 26);
    return name;
}

void buildScene(test::SceneLoader& loader, int count)
{
    auto* root = loader.top(new test::SceneNode("root"));
    for (int i = 0; i < count; ++i)
    {
        auto* node = root->child(new test::SceneNode("node" + lettersOf(i)));
        const float x = float(i);
        node->transform = [x](float time) { return test::translation(x, 0, time < 0 ? 0 : time); };
        node->mesh(test::newBox(("part" + lettersOf(i)).c_str()));
    }
    loader.clip(new test::SceneClip("move", 0.0f, 1.0f));
}

void BM_BuildShape(benchmark::State& state)
{
    test::ScriptEngine engine;
    // Progress goes to a script function that does nothing, as a game's
    // progress bar would between frames.
    Con::evaluateText("function updateTSShapeLoadProgress(%value, %text) {}");
    for (auto _ : state)
    {
        state.PauseTiming();
        auto loader = std::make_unique<test::SceneLoader>();
        buildScene(*loader, int(state.range(0)));
        state.ResumeTiming();
        std::unique_ptr<TSShape> shape = loader->build();
        benchmark::DoNotOptimize(shape.get());
        state.PauseTiming();
        shape.reset();
        loader.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildShape)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace

BENCHMARK_MAIN();
