// The render pass and its bins: a frame of routing, sorting and clearing
// 100,000 instances; the bin sort beside std::sort and Boost's spreadsort on
// the same 16-byte elements; and 10,000 instances of one instanced material
// drawn through the mesh bin as 50 draws, beside a loop making the same
// device calls. The frame benchmark also counts heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/sort/spreadsort/spreadsort.hpp>
#include <cstdint>
#include <random>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "materials/baseMatInstance.h"
#include "materials/materialSceneData.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"

#include "countingAllocator.h"

namespace
{
constexpr int FrameInstances = 100000;
constexpr int InstancedDraws = 10000;
// InstancedDraws has to stay a multiple of this: 10,000 / 200 gives 50 full batches, and the plain
// loop draws only when a batch is full, so a remainder would go undrawn.
constexpr std::uint32_t InstanceBatch = 200;

/// The script engine, the kernel and the null device, started once.
GFXDevice* world()
{
    // The static initialiser runs once however many benchmarks call in, and it brings up the
    // script engine and the kernel before the device exists.
    static GFXDevice* const device = []
    {
        Con::initScriptEngine();
        Sim::init();
        return static_cast<GFXDevice*>(new GFXNullDevice());
    }();
    return device;
}

/// A bin that keeps what it receives and draws nothing.
class KeepingBin : public RenderBinManager
{
public:
    KeepingBin(const RenderInstType& type, float processAddOrder)
        : RenderBinManager(type, 1.0f, processAddOrder)
    {
    }
};

void BM_FrameRouteSortClear(benchmark::State& state)
{
    // Called for its side effect: the kernel has to be up before the pass is registered with it.
    world();
    auto* pass = new RenderPassManager;
    (void)pass->addToSim();
    pass->addManager(new RenderMeshMgr());
    pass->addManager(new KeepingBin(RenderPassManager::RIT_Mesh, 2.0f));
    pass->addManager(new RenderObjectMgr());
    std::mt19937 random(1);
    // Keys are drawn ahead of the loop, so the random generator adds nothing to the frame time.
    std::vector<std::uint32_t> keys(FrameInstances);
    for (std::uint32_t& key : keys)
        key = static_cast<std::uint32_t>(random());
    // Hashes are looked up once. Instance i takes types[i % 3], which makes 33,334 mesh instances
    // and 33,333 each of object and water.
    const std::uint32_t types[3] = {RenderPassManager::RIT_Mesh.getHash(),
                                    RenderPassManager::RIT_Object.getHash(),
                                    RenderPassManager::RIT_Water.getHash()};
    std::uint64_t frames = 0;
    std::uint64_t allocationsAfterFirst = 0;
    for (auto _ : state)
    {
        // The counter is global, so a frame's share is the difference between its end and its
        // start.
        const std::uint64_t before = gAllocations.load();
        for (int i = 0; i < FrameInstances; ++i)
        {
            RenderInst* inst = pass->allocInst<DelegateRenderInst>();
            inst->typeHash = types[i % 3];
            inst->primaryKey = keys[i];
            pass->addInst(inst);
        }
        for (std::int32_t b = 0; b < pass->getManagerCount(); ++b)
            pass->getManager(b)->sort();
        pass->clearFrame();
        // The first frame is left out because storage that later frames may reuse is first grown
        // there. frames++ yields the old value, so frame 0 is skipped and counting starts with the
        // second.
        if (frames++ > 0)
            allocationsAfterFirst += gAllocations.load() - before;
    }
    // Five frames leave four counted ones, hence the division by frames - 1. With a single frame
    // there is nothing to average, and the test avoids dividing by zero.
    state.counters["allocs/frame"] =
        benchmark::Counter(frames > 1 ? double(allocationsAfterFirst) / double(frames - 1) : 0.0);
    state.SetItemsProcessed(state.iterations() * FrameInstances);
    pass->deleteObject();
}

/// The same random elements for every contender.
const std::vector<RenderBinManager::SortElement>& sortInput(std::size_t count)
{
    // One cached set, rebuilt when another size is asked for, which also changes what an earlier
    // returned reference shows. The generator restarts from the same seed on each rebuild, and
    // braces evaluate left to right, so a given count yields the same elements for each contender,
    // and the 1,000 elements equal the first 1,000 of the 100,000.
    static std::vector<RenderBinManager::SortElement> elements;
    if (elements.size() != count)
    {
        std::mt19937 random(2);
        elements.resize(count);
        for (RenderBinManager::SortElement& e : elements)
            e = {nullptr, static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random() % 64)};
    }
    return elements;
}

void BM_BinSort(benchmark::State& state)
{
    world();
    const auto& input = sortInput(std::size_t(state.range(0)));
    RenderBinManager bin(RenderPassManager::RIT_Mesh);
    // The bin is handed pointers to these instances, so the vector gets its full size here and
    // must not grow while the bin is in use.
    std::vector<RenderInst> insts(input.size());
    for (auto _ : state)
    {
        // The bin is refilled outside the timed part, since the last iteration left it sorted and
        // sorting it again would measure ordered input.
        state.PauseTiming();
        bin.clear();
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            insts[i].primaryKey = input[i].key;
            insts[i].secondaryKey = input[i].key2;
            bin.pushElement(&insts[i]);
        }
        state.ResumeTiming();
        bin.sort();
        // Element 0 exists because the benchmark is registered with counts of 1,000 and 100,000; a
        // count of zero would not be valid here.
        benchmark::DoNotOptimize(bin.getElement(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Sorts a fresh copy of the input with sortCopy each iteration.
template <class Sort>
void sortCopies(benchmark::State& state, Sort sortCopy)
{
    const auto& input = sortInput(std::size_t(state.range(0)));
    std::vector<RenderBinManager::SortElement> elements;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Restores the unsorted order. After the first iteration the vector already has the
        // capacity, so the assignment copies without allocating.
        elements = input;
        state.ResumeTiming();
        sortCopy(elements);
        benchmark::DoNotOptimize(elements.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSort(benchmark::State& state)
{
    sortCopies(state, [](std::vector<RenderBinManager::SortElement>& elements)
               { std::sort(elements.begin(), elements.end(), &RenderBinManager::sortsBefore); });
}

/// Spreadsort on the same elements, keyed by the bin's order as one 64-bit
/// number: the first key inverted above the second.
struct SpreadLess
{
    // Spreadsort falls back to this comparison for small ranges, so it has to agree with the order
    // of the shifted 64-bit number below; otherwise the result would mix two orders.
    bool operator()(const RenderBinManager::SortElement& a, const RenderBinManager::SortElement& b) const
    {
        return RenderBinManager::sortsBefore(a, b);
    }
};

void BM_Spreadsort(benchmark::State& state)
{
    sortCopies(state,
               [](std::vector<RenderBinManager::SortElement>& elements)
               {
                   boost::sort::spreadsort::integer_sort(
                       elements.begin(), elements.end(),
                       [](const RenderBinManager::SortElement& e, unsigned offset)
                       { return ((std::uint64_t(~e.key) << 32) | e.key2) >> offset; },
                       SpreadLess());
               });
}

/// An instanced material: the stream takes InstanceBatch draws.
class InstancedMaterial : public BaseMatInstance
{
public:
    BaseMaterialDefinition* getMaterial() override { return nullptr; }
    bool nextPass(SceneRenderState*, const MaterialSceneData&) override
    {
        // Alternates true and false, so a caller looping until false gets exactly one pass and
        // leaves the material ready for the next group. Stopping before the false would make the
        // next group start with no pass.
        mInPass = !mInPass;
        return mInPass;
    }
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState*) override
    {
        // The same matrix read as in the plain loop, kept alive by DoNotOptimize so that both
        // sides pay for it.
        benchmark::DoNotOptimize(&matrices.get(LazyMatrixSet::ObjectToWorld));
    }
    void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) override
    {
        GFXDevice::get()->bindVertexBuffer(vertexBuffer->getPointer());
        GFXDevice::get()->bindPrimitiveBuffer(primitiveBuffer->getPointer());
    }
    bool isInstanced() const override { return true; }
    bool advanceInstance() override
    {
        // Returns true for 199 calls, then false on the 200th, when the count starts over. One
        // call per instance therefore gives 50 full batches in 10,000 and leaves the count at zero
        // for the next iteration.
        if (++mInBatch < InstanceBatch)
            return true;
        mInBatch = 0;
        return false;
    }
    const String& getSortText() const override { return mSortText; }

private:
    String mSortText{"instanced"};
    bool mInPass = false;
    std::uint32_t mInBatch = 0;
};

struct InstancedScene
{
    InstancedScene()
    {
        device = world();
        vertices.set(device, 24, GFXVertexLayout::getPosVertex(), 12, StaticBuffer);
        indices.set(device, 36, 1, StaticBuffer);
        // The 12 triangles of the list use all 36 indices, and 24 is the size of the vertex
        // buffer; these numbers have to change together with the two set calls above.
        record = GFXPrimitiveRecord{GFXTriangleList, 0, 0, 0, 12, 24};
        for (int i = 0; i < InstancedDraws; ++i)
        {
            MatrixF m(true);
            m.setPosition(Point3F(float(i), 0.0f, 0.0f));
            worlds.push_back(m);
        }
    }
    GFXDevice* device;
    GFXVertexBufferRef vertices;
    GFXPrimitiveBufferRef indices;
    GFXPrimitiveRecord record;
    std::vector<MatrixF> worlds;
    MatrixF identity{true};
};

void BM_InstancedMeshBin(benchmark::State& state)
{
    // The render instances hold pointers into the scene (its buffers, record and identity matrix),
    // so it has to outlive the pass. Being static, it is also built only once when the library
    // enters the function repeatedly.
    static InstancedScene scene;
    auto* pass = new RenderPassManager;
    (void)pass->addToSim();
    pass->addManager(new RenderMeshMgr());
    // Shared by all instances through matInst; it stays alive until after the pass is deleted at
    // the end of the function.
    InstancedMaterial material;
    for (auto _ : state)
    {
        for (const MatrixF& m : scene.worlds)
        {
            GeometryRenderInst* inst = pass->allocMeshInst();
            inst->setType(RenderPassManager::RIT_Mesh);
            inst->matInst = &material;
            inst->objectToWorld = pass->allocMatrix(m);
            inst->worldToCamera = &scene.identity;
            inst->projection = &scene.identity;
            inst->vertBuff = &scene.vertices;
            inst->primBuff = &scene.indices;
            inst->prim = &scene.record;
            pass->addInst(inst);
        }
        // The null scene state is passed on the strength of InstancedMaterial, whose overrides
        // ignore that argument. A material that reads it could not be used here.
        pass->renderBins(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * InstancedDraws);
    pass->deleteObject();
}

/// The same device work by hand: a world matrix per instance into a matrix
/// set, one bind and draw per batch.
void BM_InstancedPlainLoop(benchmark::State& state)
{
    static InstancedScene scene;
    LazyMatrixSet matrices;
    for (auto _ : state)
    {
        for (int i = 0; i < InstancedDraws; ++i)
        {
            matrices.setObjectToWorld(scene.worlds[std::size_t(i)]);
            benchmark::DoNotOptimize(&matrices.get(LazyMatrixSet::ObjectToWorld));
            // True at i = 199, 399 and so on up to 9,999, which makes 50 draws, each after its
            // batch's matrices have been set.
            if ((i + 1) % int(InstanceBatch) == 0)
            {
                scene.device->bindVertexBuffer(scene.vertices);
                scene.device->bindPrimitiveBuffer(scene.indices);
                scene.device->drawBufferPrimitive(scene.record);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * InstancedDraws);
}
} // namespace

BENCHMARK(BM_FrameRouteSortClear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spreadsort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstancedMeshBin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstancedPlainLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
