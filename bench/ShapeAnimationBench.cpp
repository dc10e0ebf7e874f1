// Shape animation: 200 instances of a 64-node shape, each with two threads
// (one of them in a running transition), advanced and animated every frame.
// A counting allocator reports the heap allocations per frame ("allocs"),
// which must be zero once the first frames have sized the shared arrays.
// The rotation interpolation of the node animation is measured beside
// glm::slerp and the normalised lerp of glm::normalize, with the largest
// angle between its result and theirs ("maxAngleDeg").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "countingAllocator.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr int NodeCount = 64;
constexpr int InstanceCount = 200;
// Keys per node in each sequence; the key arrays are laid out in runs of this length.
constexpr int Keyframes = 8;
constexpr int PairCount = 4096;

// Four normally distributed components, once normalised, spread evenly over all rotations. The
// generator belongs to the caller and moves on with each call, so a fixed seed there gives a
// repeatable series.
QuaternionF randomRotation(std::mt19937& random)
{
    std::normal_distribution<float> normal;
    QuaternionF q(normal(random), normal(random), normal(random), normal(random));
    return q.normalize();
}

/// A chain of 64 nodes; sequence 0 animates the first half, 1 the second,
/// 2 every node; all cyclic with rotation and translation keys.
std::unique_ptr<TSShape> makeShape()
{
    std::mt19937 random(7);
    auto shape = std::make_unique<TSShape>();
    for (int i = 0; i < NodeCount; ++i)
    {
        shape->names.push_back(String::format("node%d", i));
        // The second number is the parent: node 0 has -1 and is the root, and node 5 hangs from
        // node 4. The transform of the last node therefore depends on all the others.
        shape->nodes.push_back({i, i - 1});
        shape->defaultRotations.push_back(Quat16());
        shape->defaultTranslations.push_back(Point3F(0.0f, 0.0f, 0.1f));
    }
    // One sub-shape owns all the nodes and no objects, so animating an instance is node work
    // without meshes.
    shape->subShapeFirstNode = {0};
    shape->subShapeNumNodes = {NodeCount};
    shape->subShapeFirstObject = {0};
    shape->subShapeNumObjects = {0};
    shape->details.resize(1);
    // Half-open node ranges: 0 to 31, 32 to 63, and 0 to 63.
    const int ranges[3][2] = {{0, NodeCount / 2}, {NodeCount / 2, NodeCount}, {0, NodeCount}};
    for (const auto& range : ranges)
    {
        TSShape::Sequence sequence;
        sequence.flags = TSShape::Cyclic;
        sequence.numKeyframes = Keyframes;
        sequence.duration = 2.0f;
        // Both bases are read before this sequence adds its keys. With 8 keys per node the
        // sequences start at 0, 256 and 512, and key k of the n-th node in a range lies at base +
        // n * 8 + k. Keys must therefore be added node by node in ascending order.
        sequence.baseRotation = std::int32_t(shape->nodeRotations.size());
        sequence.baseTranslation = std::int32_t(shape->nodeTranslations.size());
        for (int node = range[0]; node < range[1]; ++node)
        {
            sequence.rotationNodes.set(node);
            sequence.translationNodes.set(node);
            for (int k = 0; k < Keyframes; ++k)
            {
                Quat16 q;
                q.set(randomRotation(random));
                shape->nodeRotations.push_back(q);
                shape->nodeTranslations.push_back(Point3F(0.0f, 0.0f, 0.1f + 0.01f * float(k)));
            }
        }
        // Has to follow the loop above, since the flags are worked out from the finished sequence.
        sequence.computeDirtyFlags();
        shape->sequences.push_back(sequence);
    }
    // Comes last, when the nodes, the detail and all three sequences are in place.
    shape->rebuildTables();
    return shape;
}

void BM_AnimateInstances(benchmark::State& state)
{
    // Declared before the instances, which hold a plain pointer to it, so that it is destroyed
    // after them.
    std::unique_ptr<TSShape> shape = makeShape();
    std::vector<std::unique_ptr<TSShapeInstance>> instances;
    std::vector<TSThread*> threads;
    for (int i = 0; i < InstanceCount; ++i)
    {
        instances.push_back(std::make_unique<TSShapeInstance>(shape.get(), false));
        TSShapeInstance& instance = *instances.back();
        TSThread* first = instance.createThread();
        TSThread* second = instance.createThread();
        // Staggers the start positions so the instances do not all sit between the same two keys:
        // instance 37 starts at 0.37, and so does instance 137.
        instance.setThreadSequence(first, 0, 0.01f * float(i % 100));
        instance.setThreadSequence(second, 1, 0.0f);
        // A transition long enough to run through the whole measurement.
        instance.transitionThreadToSequence(first, 2, 0.0f, 1.0e6f, true);
        threads.push_back(first);
        threads.push_back(second);
    }
    // Advances every thread before the first instance is animated. The warm-up and the timed loop
    // share this lambda, so both do exactly the same work.
    const auto frame = [&]()
    {
        for (TSThread* thread : threads)
            thread->advanceTime(1.0f / 60.0f);
        for (const std::unique_ptr<TSShapeInstance>& instance : instances)
            instance->updateAnimation(0);
    };
    // These frames run before the allocation counter is read, which keeps the first growth of the
    // shared arrays out of "allocs".
    for (int warm = 0; warm < 4; ++warm)
        frame();

    const std::uint64_t before = gAllocations.load();
    std::uint64_t frames = 0;
    for (auto _ : state)
    {
        frame();
        ++frames;
        // Reads the last node of the chain, whose transform rests on all the nodes before it.
        benchmark::DoNotOptimize(instances.front()->getNodeTransforms().back());
    }
    // The fallback to 1 avoids a division by zero if the loop never ran.
    state.counters["allocs"] = double(gAllocations.load() - before) / double(frames ? frames : 1);
    // An item is one node of one instance, so a frame counts 200 * 64 = 12,800 items.
    state.SetItemsProcessed(std::int64_t(frames) * InstanceCount * NodeCount);
}
BENCHMARK(BM_AnimateInstances)->Unit(benchmark::kMicrosecond);

// Parallel arrays: entry i of from, to and t makes up one interpolation.
struct RotationPairs
{
    std::vector<QuaternionF> from, to;
    std::vector<float> t;
    RotationPairs()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < PairCount; ++i)
        {
            from.push_back(randomRotation(random));
            // Neighbouring keys: a second rotation within about 30 degrees.
            QuaternionF step;
            step.setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), 0.5f * unit(random));
            QuaternionF next;
            next.mul(from.back(), step);
            to.push_back(next);
            t.push_back(unit(random));
        }
    }
};

// Built on the first call and then shared, so all the rotation benchmarks work on the same input.
// Callers fetch it before their timed loop to keep the construction out of the measurement.
const RotationPairs& pairs()
{
    static const RotationPairs sPairs;
    return sPairs;
}

glm::quat toGlm(const QuaternionF& q)
{
    // This glm constructor takes w first, while QuaternionF is read here by name. Passing x first
    // would give a different rotation.
    return glm::quat(q.w, q.x, q.y, q.z);
}

/// Degrees between two rotations, the same rotation for q and -q.
float angleBetween(const QuaternionF& a, const glm::quat& b)
{
    // Only a is divided by its length, so a result that is not quite normalised is judged by its
    // direction alone. The other rotation must already have unit length.
    const float length = std::sqrt(a.dot(a));
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) / length;
    // Rounding can push the dot product just above 1, where acos returns NaN, hence the clamp. A
    // dot product of 0.5 gives 2 * 60 = 120 degrees.
    return 2.0f * std::acos(std::min(dot, 1.0f)) * 57.29578f;
}

// Runs the node interpolation and the reference over all pairs and reports the largest angle.
// Callers use it after their timed loop, so it adds nothing to the time.
template <class Reference>
void compareRotations(benchmark::State& state, Reference reference)
{
    const RotationPairs& p = pairs();
    float maxAngle = 0.0f;
    for (int i = 0; i < PairCount; ++i)
    {
        QuaternionF ours;
        interpolateRotation(p.from[std::size_t(i)], p.to[std::size_t(i)], p.t[std::size_t(i)], ours);
        maxAngle = std::max(maxAngle,
                            angleBetween(ours, reference(toGlm(p.from[std::size_t(i)]),
                                                         toGlm(p.to[std::size_t(i)]), p.t[std::size_t(i)])));
    }
    state.counters["maxAngleDeg"] = maxAngle;
}

void BM_InterpolateRotation(benchmark::State& state)
{
    const RotationPairs& p = pairs();
    for (auto _ : state)
        for (int i = 0; i < PairCount; ++i)
        {
            QuaternionF out;
            interpolateRotation(p.from[std::size_t(i)], p.to[std::size_t(i)], p.t[std::size_t(i)], out);
            benchmark::DoNotOptimize(out);
        }
    compareRotations(state,
                     [](const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, t); });
    state.SetItemsProcessed(std::int64_t(state.iterations()) * PairCount);
}
BENCHMARK(BM_InterpolateRotation);

void BM_GlmSlerp(benchmark::State& state)
{
    const RotationPairs& p = pairs();
    // The conversion to glm types is done up front, so the loop times only the slerp.
    std::vector<glm::quat> from, to;
    for (int i = 0; i < PairCount; ++i)
    {
        from.push_back(toGlm(p.from[std::size_t(i)]));
        to.push_back(toGlm(p.to[std::size_t(i)]));
    }
    for (auto _ : state)
        for (int i = 0; i < PairCount; ++i)
            benchmark::DoNotOptimize(
                glm::slerp(from[std::size_t(i)], to[std::size_t(i)], p.t[std::size_t(i)]));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * PairCount);
}
BENCHMARK(BM_GlmSlerp);

void BM_GlmNormalizedLerp(benchmark::State& state)
{
    const RotationPairs& p = pairs();
    std::vector<glm::quat> from, to;
    for (int i = 0; i < PairCount; ++i)
    {
        from.push_back(toGlm(p.from[std::size_t(i)]));
        to.push_back(toGlm(p.to[std::size_t(i)]));
    }
    const auto nlerp = [](const glm::quat& a, const glm::quat& b, float t)
    {
        // Since q and -q are the same rotation, a negative dot product means the blend would go
        // the long way round. Flipping a avoids that, and it also avoids a zero sum to normalise
        // when b equals -a and t is 0.5.
        const glm::quat near = glm::dot(a, b) < 0.0f ? -a : a;
        return glm::normalize(near + (b - near) * t);
    };
    for (auto _ : state)
        for (int i = 0; i < PairCount; ++i)
            benchmark::DoNotOptimize(nlerp(from[std::size_t(i)], to[std::size_t(i)], p.t[std::size_t(i)]));
    // The angle reported here is between the node interpolation and this lerp, not between this
    // lerp and slerp.
    compareRotations(state, nlerp);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * PairCount);
}
BENCHMARK(BM_GlmNormalizedLerp);
} // namespace

BENCHMARK_MAIN();
