// Decals over a 1024 x 1024 terrain of rolling hills. Clipping: the decal
// manager's clipDecal for 10,000 seeded decals of 1 to 8 m, against Bullet's
// btHeightfieldTerrainShape::processAllTriangles gathering the triangles in
// the same boxes, the floor of any clip that must visit them. Drawing: one
// prepareRender of 20,000 decals in 50 materials on the null device, with
// the batches it submits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "gfx/Null/gfxNullDevice.h"
#include "platform/posixVolume.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalDataFile.h"
#include "qnr/decal/decalManager.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Both clipping benchmarks draw on one shared world, built on the first call of world(): a
// generated height map becomes the terrain registered with the scene, and the spots are placed on
// the same heights. The engine side turns the spots into decal instances and clips them one per
// iteration, while the Bullet side builds its own shape from the same height map and asks for the
// triangles in a box round the same spot. The drawing benchmark adds its own decals to the world's
// manager, runs whole frames through a pass whose one bin counts what it is handed, and clears the
// manager when it ends.
constexpr std::uint32_t kSize = 1024;
constexpr std::size_t kDecalCount = 10000;
constexpr std::size_t kDrawnDecals = 20000;
constexpr int kMaterials = 50;

// Samples are stored row by row, so the one at (x, y) sits at x + y * kSize. The world's terrain,
// the spots and the Bullet shape all rely on that layout.
std::vector<std::uint16_t> decalBenchHeights()
{
    std::vector<std::uint16_t> heights(std::size_t(kSize) * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            // The two terms swing by 30 and 5 about 100, so the ground stays between 65 and 135 m.
            const float metres = 100.0f + 30.0f * std::sin(x * 0.021f) * std::cos(y * 0.017f) +
                                 5.0f * std::sin(x * 0.19f + y * 0.07f);
            heights[x + std::size_t(y) * kSize] = TerrainFile::metresToHeight(metres);
        }
    return heights;
}

struct DecalBenchSpot
{
    // A point on the ground and the full side of the decal there. The Bullet box reaches half of
    // size to each side of it.
    Point3F position;
    float size;
};

/// Seeded spots on the ground, with its height there.
std::vector<DecalBenchSpot> decalBenchSpots(const std::vector<std::uint16_t>& heights)
{
    std::uint32_t seed = 20261219;
    // The multiplication wraps at 32 bits, which is the generator's modulus. The top 24 bits are
    // used because a float holds them exactly: a seed of 0x80000000 gives 0x800000 / 2^24 = 0.5,
    // the middle of low and high.
    auto next = [&seed](float low, float high)
    {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    std::vector<DecalBenchSpot> spots(kDecalCount);
    for (DecalBenchSpot& spot : spots)
    {
        // Separate statements fix the order of the draws as x, y, then size; as arguments of one
        // constructor call the order would be left to the compiler. The margin of 16 keeps the
        // largest box, 4 m to each side, well inside the field.
        const float x = next(16, kSize - 16);
        const float y = next(16, kSize - 16);
        // The coordinates are cut down to a sample index, so one metre is one sample here: a spot
        // at x = 100.7, y = 50.2 takes the height of sample (100, 50), with no blending between
        // neighbours.
        const float z = heights[std::size_t(x) + std::size_t(y) * kSize] * TerrainFile::HeightScale;
        spot = {Point3F(x, y, z), next(1, 8)};
    }
    return spots;
}

/// The engine set up once: the script engine, a kernel, the null device, a
/// client scene holding the terrain, and the decal manager.
struct DecalBenchWorld
{
    // The members scene, terrain and manager are constructed before this body runs, hence before
    // the script engine and the device exist. Whatever needs those two has to be made in the body,
    // after the first three calls.
    DecalBenchWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        heights = decalBenchHeights();
        spots = decalBenchSpots(heights);
        auto* file = new TerrainFile;
        file->setSize(kSize);
        // The vector must hold exactly kSize * kSize samples to fit the size just set. The grid
        // map is built after the samples are in place.
        file->mHeightMap = heights;
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        // setFile takes a resource handle, so the terrain made in memory is put into one under a
        // made-up name first.
        handle.assignAndCreate(ResourceManager::get().load("bench/decals.ter"), file);
        terrain.setFile(handle);
        terrain._updateBounds();
        scene.registerSceneObject(&terrain);
        data = new DecalData;
        (void)data->addToSim();
        data->computeTextureRects();
    }

    GFXNullDevice* device = nullptr;
    std::vector<std::uint16_t> heights;
    std::vector<DecalBenchSpot> spots;
    SceneManager scene{true};
    TerrainBlock terrain;
    DecalManager manager;
    DecalData* data = nullptr;
};

DecalBenchWorld& world()
{
    // The world is made on the first call and never deleted, so no engine teardown runs at exit.
    // Callers fetch it before their timed loop, which keeps the setup out of the measurement.
    static DecalBenchWorld* sWorld = new DecalBenchWorld;
    return *sWorld;
}

void BM_EngineClipDecal(benchmark::State& state)
{
    DecalBenchWorld& w = world();
    // The instances come from a data file local to this run. The shared manager is handed them for
    // clipping and for freeing the geometry, so its own decals are not involved.
    DecalDataFile file;
    std::vector<DecalInstance*> decals;
    for (const DecalBenchSpot& spot : w.spots)
    {
        DecalInstance* decal =
            file.addDecal(spot.position, Point3F(0, 0, 1), Point3F(1, 0, 0), w.data, 1.0f, 0, 0);
        // Set by hand so that the decal's size is the spot's own, the same number the Bullet
        // benchmark halves for its box.
        decal->size = spot.size;
        decals.push_back(decal);
    }
    std::size_t i = 0;
    std::uint64_t vertices = 0;
    for (auto _ : state)
    {
        DecalInstance* decal = decals[i++ % kDecalCount];
        benchmark::DoNotOptimize(w.manager.clipDecal(decal));
        vertices += decal->vertexCount;
    }
    // The geometry is given back while file and its instances still exist.
    for (DecalInstance* decal : decals)
        w.manager.freeGeometry(decal);
    state.counters["verts"] = double(vertices) / double(state.iterations());
}

// Receives the triangles of all queries of a run; count is never reset, so the benchmark divides
// it by the iterations. Touching the first vertex keeps the compiler from dropping the work that
// produced it.
struct DecalBenchTriangles : btTriangleCallback
{
    void processTriangle(btVector3* triangle, int, int) override
    {
        ++count;
        benchmark::DoNotOptimize(triangle[0]);
    }
    std::uint64_t count = 0;
};

void BM_BulletHeightfieldTriangles(benchmark::State& state)
{
    DecalBenchWorld& w = world();
    // This constructor of the shape reads signed 16-bit samples, so heights up to 32767 keep their
    // value in the copy. Bullet keeps the pointer and does not copy the samples, so data has to
    // outlive shape.
    std::vector<short> data(w.heights.begin(), w.heights.end());
    std::uint16_t low = 0xFFFF, high = 0;
    for (std::uint16_t h : w.heights)
        low = std::min(low, h), high = std::max(high, h);
    // The least and greatest heights are passed in metres because Bullet derives its vertical
    // centre from them, and offset below must use the same pair. The 2 makes z the up axis.
    btHeightfieldTerrainShape shape(static_cast<int>(kSize), static_cast<int>(kSize), data.data(),
                                    TerrainFile::HeightScale, low * TerrainFile::HeightScale,
                                    high * TerrainFile::HeightScale, 2, false);
    // Bullet centres the field on its local origin.
    const btVector3 offset((kSize - 1) * 0.5f, (kSize - 1) * 0.5f,
                           (low + high) * 0.5f * TerrainFile::HeightScale);
    std::size_t i = 0;
    DecalBenchTriangles triangles;
    for (auto _ : state)
    {
        const DecalBenchSpot& spot = w.spots[i++ % kDecalCount];
        const float a = spot.size * 0.5f;
        // Moves the spot from terrain coordinates into the shape's own: offset is 1023 / 2 = 511.5
        // in x and y, so a spot at x = 600 is queried at 88.5.
        const btVector3 centre = btVector3(spot.position.x, spot.position.y, spot.position.z) - offset;
        shape.processAllTriangles(&triangles, centre - btVector3(a, a, a), centre + btVector3(a, a, a));
    }
    state.counters["tris"] = double(triangles.count) / double(state.iterations());
}

/// Counts the decal batches a frame submits.
class DecalBenchBin : public RenderBinManager
{
public:
    DecalBenchBin() : RenderBinManager(RenderPassManager::RIT_Decal, 1.0f, 1.0f) {}
    // Called for each render instance submitted to the bin. Counting is all that happens, and the
    // empty render leaves the cost of drawing out of the frame.
    void addElement(RenderInst*) override { ++batches; }
    void render(SceneRenderState*) override {}
    std::uint64_t batches = 0;
};

void BM_EnginePrepareRender(benchmark::State& state)
{
    DecalBenchWorld& w = world();
    // The decal file goes into a scratch folder of its own.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quenor_decal_bench";
    std::filesystem::create_directories(folder);
    Quenor::FS::FileSystemRef fs(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
    Quenor::FS::getMountSystem().mount(String("decalbench"), fs);
    // Set after the mount, so that the decalbench prefix already names a mounted file system.
    Con::setVariable("$Client::MissionFile", "decalbench:/m.mis");
    // A static switch, shared by all scenes, which is why it is put back to false at the end of
    // the run.
    SceneManager::smDisableZoneCulling = true;
    std::vector<DecalData*> datas;
    for (int m = 0; m < kMaterials; ++m)
    {
        const std::string name = "BenchDecalMaterial" + std::to_string(m);
        // The script creates the material before the DecalData that refers to it by name is
        // preloaded.
        Con::evaluateText(("new Material(" + name + ") {};").c_str());
        auto* data = new DecalData;
        data->material = name.c_str();
        (void)data->addToSim();
        String error;
        (void)data->preload(false, error);
        datas.push_back(data);
    }
    // Saved decals in a 100 m square in front of the camera, twelve
    // vertices and eighteen indices each, as a small clip gives.
    for (std::size_t i = 0; i < kDrawnDecals; ++i)
    {
        // Rows of 141 columns, 0.7 m apart: decal 142 is column 1 of row 1, at x = -49.3, y =
        // 20.7. The division i / 141 is done in integers to give the row. 141 rows hold 19,881
        // decals, so the last 119 begin one more row.
        const Point3F at(float(i % 141) * 0.7f - 50.0f, 20.0f + float(i / 141) * 0.7f, 0.0f);
        // Materials take turns, so neighbours in a row differ and decals 0, 50 and 100 share one.
        DecalInstance* decal = w.manager.addDecal(at, Point3F(0, 0, 1), Point3F(1, 0, 0),
                                                  datas[i % kMaterials], 1.0f, 0, SaveDecal | PermanentDecal);
        if (!decal)
            continue;
        // The geometry is filled in by hand below, so the clip bit is taken off and the other
        // flags are kept.
        decal->flags &= std::uint8_t(~ClipDecal);
        // allocGeometry is given nothing but the decal, so both counts have to be set before the
        // call and the indices written after it.
        decal->vertexCount = 12;
        decal->indexCount = 18;
        w.manager.allocGeometry(decal);
        // The indices run 0 to 11 and then 0 to 5: six triangles, none pointing past the twelve
        // vertices.
        for (std::uint32_t k = 0; k < 18; ++k)
            decal->indices[k] = std::uint16_t(k % 12);
    }
    auto* pass = new RenderPassManager;
    (void)pass->addToSim();
    auto* bin = new DecalBenchBin;
    pass->addManager(bin);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 1000.0f, MatrixF(true));
    const SceneCameraView camera(RectI(0, 0, 800, 600), frustum, MatrixF(true), MatrixF(true));
    for (auto _ : state)
    {
        // One iteration is one frame: a new render state, the preparation, then clearFrame and the
        // end-of-frame event, so that nothing submitted is carried into the next. All of it is
        // timed.
        SceneRenderState renderState(&w.scene, SPT_Diffuse, camera, pass);
        w.manager.prepareRender(&renderState);
        pass->clearFrame();
        GFXDevice::raiseDeviceEvent(GFXDevice::deEndOfFrame);
    }
    // The bin counts over all frames, hence the division; it is read before the pass is deleted.
    state.counters["batches"] = double(bin->batches) / double(state.iterations());
    w.manager.clearData();
    pass->deleteObject();
    SceneManager::smDisableZoneCulling = false;
    // The file system is unmounted before the folder beneath it is removed.
    Quenor::FS::getMountSystem().unmountFileSystem(fs);
    std::filesystem::remove_all(folder);
}
} // namespace

// Equal to kDecalCount, so a run clips each decal exactly once and the vertex counter is the mean
// over all of them.
BENCHMARK(BM_EngineClipDecal)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHeightfieldTriangles)->Iterations(10000)->Unit(benchmark::kMicrosecond);
// A fixed count keeps the library from calling the function again and again to find one, which
// would rebuild the materials and all the decals each time.
BENCHMARK(BM_EnginePrepareRender)->Iterations(50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
