// Baking a terrain light map: a 512 x 512 map over a 1024 x 1024 height
// field under 500 boxes, one shadow ray per texel towards a low sun. The
// engine's bake (terrain proxy, container ray casts, blur, bitmap) whole,
// then its 262,144 container casts alone against Embree's rtcIntersect1 over
// the same rays, the terrain as two triangles per grid square and each box
// as twelve.
#include <benchmark/benchmark.h>

#include <embree3/rtcore.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/strings/stringTable.h"
#include "lighting/basic/blTerrainSystem.h"
#include "lighting/lightManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// One LightingBenchScene, built on the first call of scene(), serves all three benchmarks. It
// registers the terrain and the boxes in gClientContainer and works out a start and an end point
// per texel. The bake goes through blTerrainProxy; the other two loops walk the stored rays, one
// through castRay() and one through an Embree scene made from the same terrain heights and world
// boxes. Their "hit%" counters should therefore be close, and a large gap would mean that the two
// geometries or ray lengths have drifted apart.
constexpr std::uint32_t kTerrainSize = 1024;
constexpr std::uint32_t kLightMapSize = 512;
constexpr std::uint32_t kBoxCount = 500;

/// A box that the shadow rays hit, as a static shape would be.
class LightingBenchBox : public SceneObject
{
public:
    // The ray is tested against the object box, so start and end have to be in the box's own
    // space, and the normal comes back in that space too. info is filled in only on a hit.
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

struct LightingBenchScene
{
    LightingBenchScene()
    {
        Con::initScriptEngine();
        Sim::init();
        auto* file = new TerrainFile;
        file->setSize(kTerrainSize);
        for (std::uint32_t y = 0; y < kTerrainSize; ++y)
            for (std::uint32_t x = 0; x < kTerrainSize; ++x)
            {
                // The waves keep the height between 5 and 115 m (60 - 40 - 15 and 60 + 40 + 15).
                const float metres = 60.0f + 40.0f * std::sin(x * 0.021f) * std::cos(y * 0.017f) +
                                     15.0f * std::sin((x + 2 * y) * 0.009f);
                file->mHeightMap[x + std::size_t(y) * kTerrainSize] = TerrainFile::metresToHeight(metres);
            }
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("bench/terrainLighting.ter"), file);
        terrain.setFile(handle);
        terrain.setSquareSize(1.0f);
        // The text has to name the same size as kLightMapSize, or the bake would work on a
        // different number of texels from the stored rays.
        terrain.setDataField(StringTable::get().insert("lightMapSize"), nullptr, "512");
        terrain._updateBounds();
        terrain.setTypeMask(TerrainObjectType);
        gClientContainer.addObject(&terrain);

        std::mt19937 random(95);
        std::uniform_real_distribution<float> place(0.0f, float(kTerrainSize));
        std::uniform_real_distribution<float> half(1.0f, 6.0f);
        for (std::uint32_t i = 0; i < kBoxCount; ++i)
        {
            LightingBenchBox& box = boxes[i];
            const Point3F at(place(random), place(random), 0.0f);
            float ground = 0.0f;
            (void)terrain.sampleHeight(Point2F(at.x, at.y), ground);
            const float h = half(random);
            box.setTypeMask(StaticShapeObjectType);
            // The origin is the middle of the base: with h = 3 the box is 6 units wide, deep and
            // high, and the transform below puts it from 2 to 8 units above the ground sampled at
            // its centre.
            box.setObjBox(Box3F(-h, -h, 0.0f, h, h, 2.0f * h));
            MatrixF transform(true);
            transform.setPosition(Point3F(at.x, at.y, ground + 2.0f));
            box.setTransform(transform);
            gClientContainer.addObject(&box);
        }
        sun.setType(LightInfo::Vector);
        sun.setDirection(Point3F(0.6f, 0.3f, -0.5f));

        // The rays of the bake, as the proxy casts them.
        Point3F toLight = -sun.getDirection();
        // With unit length, 1000 units along toLight is the same reach as the tfar of 1000 given
        // to Embree. The result is about (-0.72, -0.36, 0.60), so a ray climbs some 598 units,
        // well above the terrain and the boxes.
        toLight.normalizeSafe();
        const float step = float(kTerrainSize) / float(kLightMapSize);
        for (std::uint32_t y = 0; y < kLightMapSize; ++y)
            for (std::uint32_t x = 0; x < kLightMapSize; ++x)
            {
                // Two terrain units per texel: texel (10, 20) samples (20, 40).
                const Point2F p(x * step, y * step);
                Point3F normal(0, 0, 1), found;
                if (terrain.getNormal(p, found))
                    normal = found;
                float h = 0.0f;
                (void)terrain.sampleHeight(p, h);
                // The start is lifted 0.1 along the normal, or straight up where no normal was
                // found, so that the ray does not hit the surface it leaves.
                const Point3F start = Point3F(p.x, p.y, h) + normal * 0.1f;
                starts.push_back(start);
                ends.push_back(start + toLight * 1000.0f);
            }
        direction = toLight;
    }
    ~LightingBenchScene()
    {
        // The container was given plain pointers, so the objects are taken out here, while the
        // members still exist.
        for (std::uint32_t i = 0; i < kBoxCount; ++i)
            gClientContainer.removeObject(&boxes[i]);
        gClientContainer.removeObject(&terrain);
    }

    TerrainBlock terrain;
    std::unique_ptr<LightingBenchBox[]> boxes{new LightingBenchBox[kBoxCount]};
    LightInfo sun;
    std::vector<Point3F> starts, ends;
    Point3F direction;
};

LightingBenchScene& scene()
{
    static LightingBenchScene sScene;
    return sScene;
}

void BM_EngineTerrainBake(benchmark::State& state)
{
    LightingBenchScene& s = scene();
    blTerrainProxy proxy(&s.terrain);
    for (auto _ : state)
    {
        proxy.prepare();
        proxy.applyLight(&s.sun);
        benchmark::DoNotOptimize(proxy.getAccumulation().data());
    }
    // The mean red of the last bake, times 100: a mean of 0.8 shows as 80. It measures brightness,
    // so it need not equal 100 minus "hit%".
    double lit = 0;
    for (const ColorF& c : proxy.getAccumulation())
        lit += c.red;
    state.counters["lit%"] = 100.0 * lit / double(proxy.getAccumulation().size());
}
BENCHMARK(BM_EngineTerrainBake)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineContainerShadowRays(benchmark::State& state)
{
    LightingBenchScene& s = scene();
    std::size_t hits = 0;
    for (auto _ : state)
    {
        // Counted afresh in each pass, so the counter after the loop is the share of one pass and
        // not the sum of three.
        hits = 0;
        for (std::size_t i = 0; i < s.starts.size(); ++i)
        {
            RayHitInfo info;
            hits += gClientContainer.castRay(s.starts[i], s.ends[i],
                                             StaticShapeObjectType | TerrainObjectType, &info);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(s.starts.size());
}
BENCHMARK(BM_EngineContainerShadowRays)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The terrain's squares and the boxes as one Embree scene.
struct EmbreeLightingScene
{
    EmbreeLightingScene()
    {
        LightingBenchScene& s = scene();
        device = rtcNewDevice(nullptr);
        rtcScene = rtcNewScene(device);
        std::vector<Point3F> vertices;
        std::vector<std::uint32_t> indices;
        // 1024 squares need 1025 vertices a side. The grid indices serve as positions unscaled,
        // which holds only while the square size is 1.
        const std::uint32_t n = kTerrainSize + 1;
        for (std::uint32_t y = 0; y < n; ++y)
            for (std::uint32_t x = 0; x < n; ++x)
                vertices.emplace_back(float(x), float(y), s.terrain.getHeight(Point2I(x, y)));
        for (std::uint32_t y = 0; y < kTerrainSize; ++y)
            for (std::uint32_t x = 0; x < kTerrainSize; ++x)
            {
                // The corners of one square, d opposite a: for x = 2, y = 1 they are 1027, 1028,
                // 2052 and 2053. The two triangles share the edge from a to d.
                const std::uint32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        for (std::uint32_t b = 0; b < kBoxCount; ++b)
        {
            const Box3F& w = s.boxes[b].getWorldBox();
            const std::uint32_t base = std::uint32_t(vertices.size());
            // Bits 0, 1 and 2 of i choose the larger x, y and z, so corner 5 is at max x, min y,
            // max z. kFaces relies on this numbering.
            for (std::uint32_t i = 0; i < 8; ++i)
                vertices.emplace_back(i & 1 ? w.maxExtents.x : w.minExtents.x,
                                      i & 2 ? w.maxExtents.y : w.minExtents.y,
                                      i & 4 ? w.maxExtents.z : w.minExtents.z);
            static const std::uint32_t kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5},
                                                        {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6},
                                                        {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
            for (const auto& face : kFaces)
                indices.insert(indices.end(), {base + face[0], base + face[1], base + face[2]});
        }
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertices.size()));
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            v[3 * i] = vertices[i].x;
            v[3 * i + 1] = vertices[i].y;
            v[3 * i + 2] = vertices[i].z;
        }
        auto* idx = static_cast<std::uint32_t*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(std::uint32_t), indices.size() / 3));
        std::copy(indices.begin(), indices.end(), idx);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(rtcScene, geometry);
        // The scene holds its own reference to the attached geometry, so this one can be dropped.
        // rtcCommitScene() then builds the search structure, outside the timed loop.
        rtcReleaseGeometry(geometry);
        rtcCommitScene(rtcScene);
    }
    ~EmbreeLightingScene()
    {
        rtcReleaseScene(rtcScene);
        rtcReleaseDevice(device);
    }
    RTCDevice device;
    RTCScene rtcScene;
};

void BM_EmbreeShadowRays(benchmark::State& state)
{
    LightingBenchScene& s = scene();
    static EmbreeLightingScene embree;
    std::size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        for (std::size_t i = 0; i < s.starts.size(); ++i)
        {
            RTCRayHit ray{};
            ray.ray.org_x = s.starts[i].x;
            ray.ray.org_y = s.starts[i].y;
            ray.ray.org_z = s.starts[i].z;
            ray.ray.dir_x = s.direction.x;
            ray.ray.dir_y = s.direction.y;
            ray.ray.dir_z = s.direction.z;
            ray.ray.tnear = 0.0f;
            ray.ray.tfar = 1000.0f;
            ray.ray.mask = 0xFFFFFFFFu;
            // Embree leaves geomID alone on a miss, so it has to start as invalid for the test
            // below. A hit shortens tfar, which is why each ray is set up anew.
            ray.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(embree.rtcScene, &context, &ray);
            hits += ray.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(s.starts.size());
}
BENCHMARK(BM_EmbreeShadowRays)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
