// The scene container's bin grid against Boost.Geometry's R-tree and
// Bullet's btDbvt on the same 100,000 boxes of mixed sizes: box queries,
// radius queries, nearest-hit ray casts and moves, per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// The strategies first, as <boost/geometry.hpp> has them: the R-tree's code
// then compiles to the same instructions as under the whole library.
#include <boost/geometry/strategies/strategies.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "collision/rayHitInfo.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::point<float, 3, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostValue = std::pair<BoostBox, std::uint32_t>;
using BoostTree = bgi::rtree<BoostValue, bgi::quadratic<16>>;

// The move benchmarks pick objects with a stride of 7919, which shares no factor with 100,000.
// Until the 32-bit product wraps, past q of about 542,000, the stride reaches each index once per
// 100,000 moves: 0, 7919, 15838 and so on.
constexpr std::uint32_t kObjectCount = 100000;
constexpr float kWorldSize = 2048.0f;
// Query loops take their counter modulo this value. Because 1024 is a power of two, the sequence
// runs on without a jump even when the 32-bit counter wraps to zero.
constexpr std::uint32_t kQueryCount = 1024;

/// A box that rays hit on its object box, as a shape would.
class BenchBoxObject : public SceneObject
{
public:
    // The segment has to be in the object's own space, since it is tested against the object box,
    // which EngineScene centres on the origin. On a miss info is left untouched. On a hit t,
    // normal and object are filled together, so info must point to a real record.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        float t = 0.0f;
        Point3F normal;
        if (!getObjBox().collideLine(start, end, &t, &normal))
            return false;
        info->t = t;
        info->normal = normal;
        info->object = this;
        return true;
    }
};

// One set of inputs for all three libraries, held in parallel arrays: centres[i] and halfSizes[i]
// describe object i, while the query, ray and target arrays share one query index.
struct BenchData
{
    std::vector<Point3F> centres;
    std::vector<Point3F> halfSizes;
    std::vector<Box3F> queryBoxes;
    std::vector<Point3F> queryPoints;
    std::vector<Point3F> rayStarts, rayEnds;
    std::vector<Point3F> moveTargets;

    BenchData()
    {
        // The fixed seed gives each run of the same build the same scene. All the values come from
        // this one generator, so adding, removing or reordering a draw changes everything drawn
        // after it.
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> place(0.0f, kWorldSize);
        std::uniform_real_distribution<float> height(0.0f, 100.0f);
        std::uniform_real_distribution<float> small(0.5f, 4.0f);
        std::uniform_real_distribution<float> large(10.0f, 60.0f);
        std::uniform_int_distribution<int> kind(0, 99);
        for (std::uint32_t i = 0; i < kObjectCount; ++i)
        {
            centres.emplace_back(place(random), place(random), height(random));
            // About 95 in 100 boxes are small, 1 to 8 units wide, and the rest are 20 to 120 wide.
            // The mix matters because a grid and a tree cope differently with boxes much larger
            // than their neighbours.
            const float s = kind(random) < 95 ? small(random) : large(random);
            halfSizes.emplace_back(s, s, s);
        }
        std::uniform_real_distribution<float> span(5.0f, 40.0f);
        std::uniform_real_distribution<float> offset(-200.0f, 200.0f);
        for (std::uint32_t i = 0; i < kQueryCount; ++i)
        {
            const Point3F at(place(random), place(random), height(random));
            const float s = span(random);
            queryBoxes.emplace_back(at - Point3F(s, s, s), at + Point3F(s, s, s));
            queryPoints.push_back(at);
            rayStarts.push_back(at);
            // Rays run mostly level: x and y change by up to 200 but z by at most 20, so the
            // longest is about 283 units.
            rayEnds.emplace_back(at.x + offset(random), at.y + offset(random), at.z + offset(random) * 0.1f);
            moveTargets.emplace_back(place(random), place(random), height(random));
        }
    }
};

// Built on the first call and then shared. The benchmarks reach it before their timed loops, so
// generating the data is not measured.
const BenchData& data()
{
    static const BenchData instance;
    return instance;
}

/// Query number i of the radius searches: the centre, the squared radius
/// and the box every library searches before the exact distance test.
struct RadiusQuery
{
    Point3F centre;
    float radiusSq;
    Box3F reach;
};

// Returns the cube around the centre along with the squared radius, so callers compare squared
// distances and need no square root. The cube alone is too generous: a box whose nearest point is
// (20, 20, 20) away overlaps it, but its squared distance of 1200 exceeds 900 and the exact test
// rejects it.
RadiusQuery radiusQuery(std::uint32_t i)
{
    constexpr float kRadius = 30.0f;
    const Point3F& at = data().queryPoints[i % kQueryCount];
    const Point3F half(kRadius, kRadius, kRadius);
    return {at, kRadius * kRadius, Box3F(at - half, at + half)};
}

/// The box a segment sweeps, which the tree libraries search for ray hits.
Box3F segmentBox(const Point3F& start, const Point3F& end)
{
    // Each axis is sorted separately because a ray may run towards smaller coordinates. A start x
    // of 10 and an end x of 4 give extents 4 to 10, whichever way y and z run.
    return Box3F(Point3F(std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)),
                 Point3F(std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)));
}

// ---- Engine ----------------------------------------------------------------------

struct EngineScene
{
    // Declared before objects, so it is destroyed after them.
    SceneContainer container;
    std::vector<std::unique_ptr<BenchBoxObject>> objects;

    EngineScene()
    {
        const BenchData& d = data();
        objects.reserve(kObjectCount);
        for (std::uint32_t i = 0; i < kObjectCount; ++i)
        {
            auto object = std::make_unique<BenchBoxObject>();
            // The queries below ask for StaticObjectType, so an object without this mask would not
            // match what they search for.
            object->setTypeMask(StaticObjectType);
            object->setObjBox(Box3F(-d.halfSizes[i], d.halfSizes[i]));
            object->setPosition(d.centres[i]);
            // The container gets a plain pointer while objects keeps the ownership. Box and
            // position are set beforehand, so the object enters with its final bounds and the
            // build causes no moves.
            container.addObject(object.get());
            objects.push_back(std::move(object));
        }
    }
    // The body runs before the members are destroyed, so every object leaves the container while
    // it still exists. Without this the container would be left with pointers to freed objects.
    ~EngineScene()
    {
        for (auto& object : objects)
            container.removeObject(object.get());
    }
};

// Built by the first engine benchmark that runs and kept until the process ends. All engine
// benchmarks share it, so positions changed by BM_EngineMove stay changed for whatever runs later.
EngineScene& engineScene()
{
    static EngineScene* scene = new EngineScene;
    return *scene;
}

// A findObjects callback. The key must point to a std::uint32_t, as the cast cannot check it.
void countObject(SceneObject*, void* key)
{
    ++*static_cast<std::uint32_t*>(key);
}

// The callback receives a single pointer, so the inputs of the distance test and its running
// result travel in one struct.
struct RadiusKey
{
    Point3F centre;
    float radiusSq;
    std::uint32_t count;
};

// The exact step after the cube search. The comparison is strict, so a box exactly 30 units away
// is not counted; the Boost and Bullet versions use the same comparison to keep the counts alike.
void countWithinRadius(SceneObject* object, void* key)
{
    auto* k = static_cast<RadiusKey*>(key);
    if (object->getWorldBox().squaredDistanceTo(k->centre) < k->radiusSq)
        ++k->count;
}

void BM_EngineBoxQuery(benchmark::State& state)
{
    // The scene is fetched before the loop because only the loop is timed. The first call builds
    // 100,000 objects, which would otherwise swamp the queries.
    EngineScene& scene = engineScene();
    const BenchData& d = data();
    std::uint32_t i = 0, found = 0;
    for (auto _ : state)
    {
        // found is a running total over all iterations, not a count per query. It exists to give
        // the callback real work whose result is kept alive by DoNotOptimize.
        scene.container.findObjects(d.queryBoxes[i++ % kQueryCount], StaticObjectType, countObject, &found);
        benchmark::DoNotOptimize(found);
    }
    // One query counts as one item, so the reported items per second are queries per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineRadiusQuery(benchmark::State& state)
{
    EngineScene& scene = engineScene();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        // Building the query is inside the timed loop here and in the Boost and Bullet versions,
        // so its small cost falls on each of them.
        const RadiusQuery query = radiusQuery(i++);
        RadiusKey key{query.centre, query.radiusSq, 0};
        scene.container.findObjects(query.reach, StaticObjectType, countWithinRadius, &key);
        benchmark::DoNotOptimize(key.count);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineRayCast(benchmark::State& state)
{
    EngineScene& scene = engineScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        // A fresh record for each ray, so no hit carries over from the ray before.
        RayHitInfo info;
        const std::uint32_t q = i++ % kQueryCount;
        const bool hit = scene.container.castRay(d.rayStarts[q], d.rayEnds[q], StaticObjectType, &info);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineMove(benchmark::State& state)
{
    EngineScene& scene = engineScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const std::uint32_t q = i++;
        BenchBoxObject* object = scene.objects[(q * 7919u) % kObjectCount].get();
        // Back and forth, so the set stays the same on average.
        const Point3F target =
            (q & 1) ? d.centres[(q * 7919u) % kObjectCount] : d.moveTargets[q % kQueryCount];
        // The object stays registered while it moves, so the engine's cost of a move is whatever
        // this one call sets off.
        object->setPosition(target);
    }
    state.SetItemsProcessed(state.iterations());
}

// ---- Boost.Geometry R-tree -------------------------------------------------------

BoostBox toBoost(const Box3F& box)
{
    return BoostBox(BoostPoint(box.minExtents.x, box.minExtents.y, box.minExtents.z),
                    BoostPoint(box.maxExtents.x, box.maxExtents.y, box.maxExtents.z));
}

// Turns a stored box back into the engine's type, so that the exact distance and ray tests run the
// engine's own code in each benchmark and the difference lies in the search. The floats are copied
// unchanged.
Box3F fromBoost(const BoostBox& box)
{
    return Box3F(bg::get<bg::min_corner, 0>(box), bg::get<bg::min_corner, 1>(box),
                 bg::get<bg::min_corner, 2>(box), bg::get<bg::max_corner, 0>(box),
                 bg::get<bg::max_corner, 1>(box), bg::get<bg::max_corner, 2>(box));
}

struct BoostScene
{
    BoostTree tree;
    // The current box of each object by index. The tree removes by value, so BM_BoostMove needs
    // the exact box it last inserted.
    std::vector<BoostBox> boxes;

    BoostScene()
    {
        const BenchData& d = data();
        std::vector<BoostValue> values;
        for (std::uint32_t i = 0; i < kObjectCount; ++i)
        {
            boxes.push_back(toBoost(Box3F(d.centres[i] - d.halfSizes[i], d.centres[i] + d.halfSizes[i])));
            values.emplace_back(boxes.back(), i);
        }
        // Values go in one at a time, which shapes the tree by its quadratic split. Passing the
        // whole range to the constructor would bulk-load a differently packed tree.
        for (const BoostValue& value : values)
            tree.insert(value);
    }
};

BoostScene& boostScene()
{
    static BoostScene* scene = new BoostScene;
    return *scene;
}

/// Counts results without storing them.
struct CountingOutput
{
    // Points at the caller's counter, because the tree copies output iterators freely. With a
    // plain number inside, the copies would count and the caller would still read zero.
    std::uint32_t* count;
    // Dereferencing and stepping return the iterator itself, so a write such as *out = value lands
    // in operator= below and adds one.
    CountingOutput& operator*() { return *this; }
    CountingOutput& operator++() { return *this; }
    CountingOutput operator++(int) { return *this; }
    CountingOutput& operator=(const BoostValue&)
    {
        ++*count;
        return *this;
    }
};

void BM_BoostBoxQuery(benchmark::State& state)
{
    BoostScene& scene = boostScene();
    const BenchData& d = data();
    std::uint32_t i = 0, found = 0;
    for (auto _ : state)
    {
        scene.tree.query(bgi::intersects(toBoost(d.queryBoxes[i++ % kQueryCount])), CountingOutput{&found});
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BoostRadiusQuery(benchmark::State& state)
{
    BoostScene& scene = boostScene();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const RadiusQuery query = radiusQuery(i++);
        std::uint32_t found = 0;
        // The box predicate prunes the tree's nodes, and the lambda then decides on single values.
        // Only values passing both reach the output and are counted.
        scene.tree.query(
            bgi::intersects(toBoost(query.reach)) &&
                bgi::satisfies(
                    [&](const BoostValue& value)
                    { return fromBoost(value.first).squaredDistanceTo(query.centre) < query.radiusSq; }),
            CountingOutput{&found});
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BoostRayCast(benchmark::State& state)
{
    BoostScene& scene = boostScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const std::uint32_t q = i++ % kQueryCount;
        const Point3F start = d.rayStarts[q];
        const Point3F end = d.rayEnds[q];
        const Box3F reach = segmentBox(start, end);
        // Above any fraction from 0 to 1 along the segment, so the first hit replaces it and 2
        // left at the end means no hit.
        float best = 2.0f;
        std::uint32_t found = 0;
        scene.tree.query(bgi::intersects(toBoost(reach)) &&
                             bgi::satisfies(
                                 [&](const BoostValue& value)
                                 {
                                     float t = 0.0f;
                                     Point3F normal;
                                     if (fromBoost(value.first).collideLine(start, end, &t, &normal) &&
                                         t < best)
                                         best = t;
                                     // Rejecting each value keeps the output empty and the search
                                     // going. The answer is gathered in best as a side effect, so
                                     // with hits at 0.6 and then 0.3 it ends at 0.3.
                                     return false;
                                 }),
                         CountingOutput{&found});
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BoostMove(benchmark::State& state)
{
    BoostScene& scene = boostScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const std::uint32_t q = i++;
        const std::uint32_t index = (q * 7919u) % kObjectCount;
        const Point3F target = (q & 1) ? d.centres[index] : d.moveTargets[q % kQueryCount];
        // Removal must use the old box, before boxes[index] is overwritten. With the new box the
        // tree would find no equal value, and the insert would leave the object in it twice.
        scene.tree.remove(BoostValue(scene.boxes[index], index));
        scene.boxes[index] = toBoost(Box3F(target - d.halfSizes[index], target + d.halfSizes[index]));
        scene.tree.insert(BoostValue(scene.boxes[index], index));
    }
    state.SetItemsProcessed(state.iterations());
}

// ---- Bullet btDbvt ---------------------------------------------------------------

btDbvtVolume toBullet(const Box3F& box)
{
    return btDbvtVolume::FromMM(btVector3(box.minExtents.x, box.minExtents.y, box.minExtents.z),
                                btVector3(box.maxExtents.x, box.maxExtents.y, box.maxExtents.z));
}

struct BulletScene
{
    btDbvt tree;
    // Leaf nodes by object index, owned by the tree. BM_BulletMove hands them back to say which
    // object moves.
    std::vector<btDbvtNode*> leaves;

    BulletScene()
    {
        const BenchData& d = data();
        for (std::uint32_t i = 0; i < kObjectCount; ++i)
            leaves.push_back(
                tree.insert(toBullet(Box3F(d.centres[i] - d.halfSizes[i], d.centres[i] + d.halfSizes[i])),
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))));
        // Rebuilds the inner nodes from the top for a better tree than single inserts give. The
        // leaf nodes are kept, so the pointers in leaves stay valid.
        tree.optimizeTopDown();
    }
};

BulletScene& bulletScene()
{
    static BulletScene* scene = new BulletScene;
    return *scene;
}

struct BulletCounter : btDbvt::ICollide
{
    std::uint32_t count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

// Bullet calls Process for each leaf whose volume overlaps the cube, and the exact distance test
// is made here.
struct BulletRadius : btDbvt::ICollide
{
    Point3F centre;
    float radiusSq = 0.0f;
    std::uint32_t count = 0;
    void Process(const btDbvtNode* leaf) override
    {
        const btVector3 mn = leaf->volume.Mins();
        const btVector3 mx = leaf->volume.Maxs();
        if (Box3F(mn.x(), mn.y(), mn.z(), mx.x(), mx.y(), mx.z()).squaredDistanceTo(centre) < radiusSq)
            ++count;
    }
};

// Leaves do not arrive nearest first, so best keeps the smallest t seen so far.
struct BulletRay : btDbvt::ICollide
{
    Point3F start, end;
    float best = 2.0f;
    void Process(const btDbvtNode* leaf) override
    {
        const btVector3 mn = leaf->volume.Mins();
        const btVector3 mx = leaf->volume.Maxs();
        float t = 0.0f;
        Point3F normal;
        if (Box3F(mn.x(), mn.y(), mn.z(), mx.x(), mx.y(), mx.z()).collideLine(start, end, &t, &normal) &&
            t < best)
            best = t;
    }
};

void BM_BulletBoxQuery(benchmark::State& state)
{
    BulletScene& scene = bulletScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    BulletCounter counter;
    for (auto _ : state)
    {
        scene.tree.collideTV(scene.tree.m_root, toBullet(d.queryBoxes[i++ % kQueryCount]), counter);
        benchmark::DoNotOptimize(counter.count);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BulletRadiusQuery(benchmark::State& state)
{
    BulletScene& scene = bulletScene();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const RadiusQuery query = radiusQuery(i++);
        BulletRadius radiusTest;
        radiusTest.centre = query.centre;
        radiusTest.radiusSq = query.radiusSq;
        scene.tree.collideTV(scene.tree.m_root, toBullet(query.reach), radiusTest);
        benchmark::DoNotOptimize(radiusTest.count);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BulletRayCast(benchmark::State& state)
{
    BulletScene& scene = bulletScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const std::uint32_t q = i++ % kQueryCount;
        BulletRay ray;
        ray.start = d.rayStarts[q];
        ray.end = d.rayEnds[q];
        // rayTest follows the segment itself down the tree, so this version needs no segmentBox.
        btDbvt::rayTest(scene.tree.m_root, btVector3(ray.start.x, ray.start.y, ray.start.z),
                        btVector3(ray.end.x, ray.end.y, ray.end.z), ray);
        benchmark::DoNotOptimize(ray.best);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BulletMove(benchmark::State& state)
{
    BulletScene& scene = bulletScene();
    const BenchData& d = data();
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const std::uint32_t q = i++;
        const std::uint32_t index = (q * 7919u) % kObjectCount;
        const Point3F target = (q & 1) ? d.centres[index] : d.moveTargets[q % kQueryCount];
        // A named variable because update takes the volume by non-const reference. It takes the
        // leaf out and inserts it again with the new volume, and the node pointer stays the same.
        btDbvtVolume volume = toBullet(Box3F(target - d.halfSizes[index], target + d.halfSizes[index]));
        scene.tree.update(scene.leaves[index], volume);
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// Registered by kind of query, so the three libraries' figures for the same work appear next to
// each other.
BENCHMARK(BM_EngineBoxQuery);
BENCHMARK(BM_BoostBoxQuery);
BENCHMARK(BM_BulletBoxQuery);
BENCHMARK(BM_EngineRadiusQuery);
BENCHMARK(BM_BoostRadiusQuery);
BENCHMARK(BM_BulletRadiusQuery);
BENCHMARK(BM_EngineRayCast);
BENCHMARK(BM_BoostRayCast);
BENCHMARK(BM_BulletRayCast);
// Moves are registered last, so in the default order the queries before them see the scenes as
// they were built.
BENCHMARK(BM_EngineMove);
BENCHMARK(BM_BoostMove);
BENCHMARK(BM_BulletMove);

BENCHMARK_MAIN();
