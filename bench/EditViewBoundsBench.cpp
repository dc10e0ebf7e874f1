// The editor view's scene bounds, which every orthographic frame of an
// editor view computes over the client scene, against the same union taken
// by std::accumulate, at 2,500 to 160,000 placed boxes.
//
// The view walks the container's object list and reads four cache lines of
// every object (the list link, the type mask, the world box and the
// collision flags): about 240 bytes and one page an object, one dependent
// load after another. Its instructions per object are the same at every
// size; its time per object is not, because what it reads outgrows one level
// of the memory after another: the L2 caches past 2,500 objects, the data
// TLB's reach of 4 KB pages near 40,000 and a 32 MB L3 at 160,000. So the
// larger sizes measure the memory, not the code. Two anchors separate the
// two:
// - BM_AccumulateObjectBoxes folds the same objects, in the walk's order,
//   through the same tests, so it reads the same memory without the list's
//   chain of loads, and grows with the sizes much as the walk does.
// - BM_AccumulateBoxes folds a plain array of the boxes, 24 bytes each,
//   which stays in cache at every size: the floor of the arithmetic alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "gui/worldeditor/editTSCtrl.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
class BoundsBox : public SceneObject
{
public:
    BoundsBox() { mNetFlags |= ClientGhost; }
};

/// count boxes of the client scene, placed once for all runs of a size.
struct BoundsScene
{
    std::vector<std::unique_ptr<BoundsBox>> objects;
    /// The objects in the order the container walks them.
    std::vector<const SceneObject*> walkOrder;
    std::vector<Box3F> boxes;

    explicit BoundsScene(std::int64_t count)
    {
        std::mt19937 random(77);
        std::uniform_real_distribution<float> place(-1024.0f, 1024.0f);
        std::uniform_real_distribution<float> size(0.5f, 8.0f);
        for (std::int64_t i = 0; i < count; ++i)
        {
            auto object = std::make_unique<BoundsBox>();
            object->setTypeMask(StaticShapeObjectType);
            const float s = size(random);
            object->setObjBox(Box3F(Point3F(-s, -s, 0.0f), Point3F(s, s, 2.0f * s)));
            object->setPosition(Point3F(place(random), place(random), 0.0f));
            gClientContainer.addObject(object.get());
            boxes.push_back(object->getWorldBox());
            objects.push_back(std::move(object));
        }
        for (SceneObject* object = gClientContainer.getFirstObject(); object;
             object = gClientContainer.getNextObject(object))
            walkOrder.push_back(object);
    }
    ~BoundsScene()
    {
        for (auto& object : objects)
            gClientContainer.removeObject(object.get());
    }
};

void BM_EditViewSceneBounds(benchmark::State& state)
{
    const BoundsScene scene(state.range(0));
    EditTSCtrl view;
    Box3F bounds;
    for (auto _ : state)
    {
        view.computeSceneBounds(bounds);
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

Box3F emptyBounds()
{
    return Box3F(Point3F(1e10f, 1e10f, 1e10f), Point3F(-1e10f, -1e10f, -1e10f));
}

Box3F unite(Box3F sum, const Box3F& box)
{
    for (std::int32_t axis = 0; axis < 3; ++axis)
    {
        sum.minExtents[axis] = std::min(sum.minExtents[axis], box.minExtents[axis]);
        sum.maxExtents[axis] = std::max(sum.maxExtents[axis], box.maxExtents[axis]);
    }
    return sum;
}

void BM_AccumulateObjectBoxes(benchmark::State& state)
{
    const BoundsScene scene(state.range(0));
    for (auto _ : state)
    {
        Box3F bounds = std::accumulate(scene.walkOrder.begin(), scene.walkOrder.end(), emptyBounds(),
                                       [](const Box3F& sum, const SceneObject* object)
                                       {
                                           const bool counted = object->getTypeMask() != 0 &&
                                                                object->isCollisionEnabled() &&
                                                                !object->isGlobalBounds();
                                           return counted ? unite(sum, object->getWorldBox()) : sum;
                                       });
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AccumulateBoxes(benchmark::State& state)
{
    const BoundsScene scene(state.range(0));
    for (auto _ : state)
    {
        Box3F bounds = std::accumulate(scene.boxes.begin(), scene.boxes.end(), emptyBounds(), unite);
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_EditViewSceneBounds)->Arg(2500)->Arg(10000)->Arg(40000)->Arg(160000);
BENCHMARK(BM_AccumulateObjectBoxes)->Arg(2500)->Arg(10000)->Arg(40000)->Arg(160000);
BENCHMARK(BM_AccumulateBoxes)->Arg(2500)->Arg(10000)->Arg(40000)->Arg(160000);

BENCHMARK_MAIN();
