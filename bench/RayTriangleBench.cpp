// The ray segment against triangle test beside GLM's ray/triangle test over
// the same 1,000,000 random segment and triangle pairs. GLM casts an
// unbounded line (it reports hits behind the origin too), so its hits are cut
// to the segment afterwards.
#include <benchmark/benchmark.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/intersect.hpp>

#include <array>
#include <random>
#include <vector>

#include "util/triRayCheck.h"

namespace
{
constexpr std::size_t PairCount = 1000000;

struct Pair
{
    // direction spans the whole segment and is not a unit vector: the far end is origin +
    // direction, so a hit lies on the segment when its parameter is between 0 and 1.
    Point3F origin, direction, a, b, c;
};

const std::vector<Pair>& pairs()
{
    // Filled on the first call and shared afterwards. Both benchmarks call this ahead of their
    // timed loop, so generating the pairs is not measured.
    static const std::vector<Pair> data = []
    {
        std::mt19937 random(20261217);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        // C++ leaves the evaluation order of these three arguments open, so the same seed can give
        // swapped coordinates under another compiler.
        auto point = [&] { return Point3F(coordinate(random), coordinate(random), coordinate(random)); };
        std::vector<Pair> result(PairCount);
        for (Pair& pair : result)
        {
            pair.a = point();
            pair.b = point();
            pair.c = point();
            pair.origin = point() * 2.0f;
            pair.direction = point() * 3.0f;
        }
        return result;
    }();
    return data;
}

glm::vec3 toGlm(const Point3F& p)
{
    return {p.x, p.y, p.z};
}

void BM_Engine(benchmark::State& state)
{
    const std::vector<Pair>& data = pairs();
    for (auto _ : state)
    {
        std::size_t hits = 0;
        for (const Pair& pair : data)
        {
            float t = 0;
            Point2F bary;
            hits += intersectRayTriangle(pair.origin, pair.direction, pair.a, pair.b, pair.c, t, bary);
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = static_cast<double>(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void BM_Glm(benchmark::State& state)
{
    const std::vector<Pair>& data = pairs();
    // Converted before the timed loop, so GLM is not charged for the change of type.
    std::vector<std::array<glm::vec3, 5>> converted;
    converted.reserve(data.size());
    for (const Pair& pair : data)
        converted.push_back(
            {toGlm(pair.origin), toGlm(pair.direction), toGlm(pair.a), toGlm(pair.b), toGlm(pair.c)});
    for (auto _ : state)
    {
        std::size_t hits = 0;
        for (const auto& pair : converted)
        {
            glm::vec2 bary;
            float distance = 0;
            // distance is measured in lengths of pair[1]. From z = 2 towards a triangle at z = 0,
            // a direction of (0, 0, -3) gives 2/3 and counts, while (0, 0, -1.5) gives 1.33 and is
            // dropped. The && reads distance only after a reported hit.
            hits += glm::intersectRayTriangle(pair[0], pair[1], pair[2], pair[3], pair[4], bary, distance) &&
                    distance >= 0.0f && distance <= 1.0f;
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = static_cast<double>(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(converted.size()));
}
} // namespace

BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glm)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
