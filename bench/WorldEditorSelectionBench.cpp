// One bulk move of the world editor's selection with the refresh of its
// centroid and bounds, over 2,000 to 32,000 members, against the same move
// and fold over a plain array of positions and boxes. Both must grow
// linearly: four times the members, about four times the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/worldEditorSelection.h"
#include "scene/sceneObject.h"

namespace
{
void initEngine()
{
    static const bool ready = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)ready;
}

class BenchBox : public SceneObject
{
public:
    BenchBox() { mNetFlags |= ClientGhost; }
    void place(float x)
    {
        setObjBox(Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
        setPosition(Point3F(x, 0.0f, 0.0f));
    }
};

void BM_SelectionOffsetAndRefresh(benchmark::State& state)
{
    initEngine();
    auto* selection = new WorldEditorSelection();
    (void)selection->addToSim();
    std::vector<BenchBox*> boxes;
    for (std::int64_t i = 0; i < state.range(0); ++i)
    {
        auto* box = new BenchBox();
        box->place(static_cast<float>(i));
        (void)box->addToSim();
        boxes.push_back(box);
    }
    // Members go in through the base set: the refusal checks of each add are
    // not what is measured here.
    for (BenchBox* box : boxes)
        selection->SimSet::addObject(box);
    for (auto _ : state)
    {
        selection->offset(Point3F(0.5f, 0.0f, 0.0f), 0.0f);
        selection->refreshCentroid();
        benchmark::DoNotOptimize(selection->getBoxCentroid());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    selection->deleteObject();
    for (BenchBox* box : boxes)
        box->deleteObject();
}
BENCHMARK(BM_SelectionOffsetAndRefresh)->Arg(2'000)->Arg(8'000)->Arg(32'000)->Unit(benchmark::kMicrosecond);

void BM_ArrayOffsetAndFold(benchmark::State& state)
{
    std::vector<MatrixF> transforms(static_cast<std::size_t>(state.range(0)), MatrixF(true));
    std::vector<Box3F> boxes(transforms.size());
    for (std::size_t i = 0; i < transforms.size(); ++i)
        transforms[i].setPosition(Point3F(static_cast<float>(i), 0.0f, 0.0f));
    for (auto _ : state)
    {
        Point3F centroid(0.0f, 0.0f, 0.0f);
        Box3F bounds(Point3F(1e10f, 1e10f, 1e10f), Point3F(-1e10f, -1e10f, -1e10f));
        for (std::size_t i = 0; i < transforms.size(); ++i)
        {
            const Point3F position = transforms[i].getPosition() + Point3F(0.5f, 0.0f, 0.0f);
            transforms[i].setPosition(position);
            boxes[i] = Box3F(position - Point3F(1, 1, 1), position + Point3F(1, 1, 1));
            centroid += position;
            bounds.minExtents.set(std::min(bounds.minExtents.x, boxes[i].minExtents.x),
                                  std::min(bounds.minExtents.y, boxes[i].minExtents.y),
                                  std::min(bounds.minExtents.z, boxes[i].minExtents.z));
            bounds.maxExtents.set(std::max(bounds.maxExtents.x, boxes[i].maxExtents.x),
                                  std::max(bounds.maxExtents.y, boxes[i].maxExtents.y),
                                  std::max(bounds.maxExtents.z, boxes[i].maxExtents.z));
        }
        benchmark::DoNotOptimize(centroid);
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayOffsetAndFold)->Arg(2'000)->Arg(8'000)->Arg(32'000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
