// The camera path spline over 128 knots: building its arc-length table and
// evaluating position, rotation and speed, beside the same work done with
// glm's catmullRom and slerp on the same knots (glm builds no table, so its
// "table" is the same 0.05-step sampling with accumulated lengths).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/spline.hpp>

#include "qnr/camera/cameraSpline.h"

namespace
{
// Both sides take their knot count from here. Valid spline parameters run from 0 to KnotCount - 1,
// which is 127.
constexpr int KnotCount = 128;
constexpr int Samples = 1024;

struct KnotValues
{
    Point3F position;
    QuaternionF rotation;
};

std::vector<KnotValues> makeKnots()
{
    // A fixed seed gives each benchmark the same knots.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
    std::vector<KnotValues> knots;
    for (int i = 0; i < KnotCount; ++i)
    {
        // With w fixed at 1 the length is at least 1 before normalising, so a zero quaternion
        // cannot arise.
        QuaternionF q(offset(random), offset(random), offset(random), 1.0f);
        // Knots lie 10 units apart along x with a jitter of at most 1 either way, so neighbours
        // stay at least about 8 apart and x keeps rising.
        knots.push_back({Point3F(10.0f * float(i) + offset(random), offset(random) * 5.0f, offset(random)),
                         q.normalize()});
    }
    return knots;
}

// Only position and rotation differ between knots; the remaining constructor arguments are the
// same for all of them.
void fill(CameraSpline& spline, const std::vector<KnotValues>& knots)
{
    for (const KnotValues& k : knots)
        spline.pushBack(new CameraSpline::Knot(k.position, k.rotation, 5.0f, CameraSpline::Knot::NORMAL,
                                               CameraSpline::Knot::SPLINE));
}

void BM_SplineBuildDistanceTable(benchmark::State& state)
{
    CameraSpline spline;
    fill(spline, makeKnots());
    for (auto _ : state)
    {
        // Taking the last knot off and back on marks the table for a rebuild.
        CameraSpline::Knot* last = spline.remove(spline.back());
        // The very same knot goes back to the end, so the path is unchanged from pass to pass and
        // no knot is allocated in the timed loop. The removal and the return are timed with the
        // build.
        spline.pushBack(last);
        spline.buildDistanceTable();
        benchmark::DoNotOptimize(spline.distanceTable().data());
    }
}
BENCHMARK(BM_SplineBuildDistanceTable);

void BM_GlmSampledDistanceTable(benchmark::State& state)
{
    const std::vector<KnotValues> knots = makeKnots();
    std::vector<glm::vec3> points;
    for (const KnotValues& k : knots)
        points.emplace_back(k.position.x, k.position.y, k.position.z);
    std::vector<glm::vec2> table;
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so after the first pass the table grows without new
        // allocations.
        table.clear();
        // Each entry holds the parameter in x and the length travelled so far in y, beginning at
        // zero for both.
        table.emplace_back(0.0f, 0.0f);
        glm::vec3 previous = points[0];
        float length = 0.0f;
        // Covering 127 segments in steps of 0.05 takes about 2,540 samples.
        for (float t = 0.05f; t <= float(KnotCount - 1); t += 0.05f)
        {
            // The whole part picks the segment and the fraction the place in it: t = 3.25 gives i
            // = 3 and u = 0.25, using points 2, 3, 4 and 5.
            const int i = int(t);
            const float u = t - float(i);
            // The curve needs a point on either side of the segment. At the ends the index is
            // clamped, so point 0 or point 127 is used twice instead of reading outside the
            // vector.
            const glm::vec3& r = points[std::size_t(i > 0 ? i - 1 : 0)];
            const glm::vec3& q = points[std::size_t(std::min(i + 1, KnotCount - 1))];
            const glm::vec3& s = points[std::size_t(std::min(i + 2, KnotCount - 1))];
            const glm::vec3 p = glm::catmullRom(r, points[std::size_t(i)], q, s, u);
            // Length is summed from straight chords between successive samples.
            length += glm::length(p - previous);
            previous = p;
            table.emplace_back(t, length);
        }
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_GlmSampledDistanceTable);

void BM_SplineEvaluate(benchmark::State& state)
{
    CameraSpline spline;
    fill(spline, makeKnots());
    // Built ahead of the loop, so only evaluation is timed.
    spline.buildDistanceTable();
    CameraSpline::Knot out;
    for (auto _ : state)
    {
        for (int i = 0; i < Samples; ++i)
        {
            // Samples are spread evenly from 0 to just under 127; the last is 1023 * 127 / 1024,
            // about 126.88. The glm benchmark uses the same expression.
            spline.evaluate(float(i) * float(KnotCount - 1) / float(Samples), &out);
            benchmark::DoNotOptimize(out.mPosition);
        }
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BM_SplineEvaluate);

void BM_GlmCatmullRomSlerp(benchmark::State& state)
{
    const std::vector<KnotValues> knots = makeKnots();
    std::vector<glm::vec3> points;
    std::vector<glm::quat> rotations;
    for (const KnotValues& k : knots)
    {
        points.emplace_back(k.position.x, k.position.y, k.position.z);
        // glm's quaternion constructor takes w first.
        rotations.emplace_back(k.rotation.w, k.rotation.x, k.rotation.y, k.rotation.z);
    }
    for (auto _ : state)
    {
        for (int n = 0; n < Samples; ++n)
        {
            const float t = float(n) * float(KnotCount - 1) / float(Samples);
            const int i = int(t);
            const float u = t - float(i);
            // As t stays below 127, i is at most 126 and i + 1 is a real knot; the outer neighbour
            // i + 2 does reach 128 and is clamped to 127.
            const std::size_t p = std::size_t(i), q = std::size_t(std::min(i + 1, KnotCount - 1));
            const glm::vec3 position =
                glm::catmullRom(points[i > 0 ? p - 1 : p], points[p], points[q],
                                points[std::size_t(std::min(i + 2, KnotCount - 1))], u);
            const glm::quat rotation = glm::slerp(rotations[p], rotations[q], u);
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(rotation);
        }
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}
BENCHMARK(BM_GlmCatmullRomSlerp);
} // namespace

BENCHMARK_MAIN();
