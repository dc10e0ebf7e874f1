// The COLLADA shape import of a document assimp's exporter wrote (a grid
// with normals and two texture coordinate sets), beside assimp importing the
// same file with its vertices joined; the cached load, and a bare parse of
// the document as the floor. 250,000 and 1,000,000 triangles show the cost
// growing with the count.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/strings/frameScratchBuffer.h"
#include "gfx/gfxUtil.h"
#include "platform/platformFile.h"
#include "platform/posixVolume.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaUtils.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace
{
class QuietColladaMessages final : public daeErrorHandler
{
public:
    void handleError(daeString) override {}
    void handleWarning(daeString) override {}
};

/// The script engine, the object model and the native drive, started once;
/// the folder of the documents of a triangle count.
std::filesystem::path benchFolder(int triangles)
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        Quenor::FS::getMountSystem().mount(String("C"), Platform::createNativeFS(String("C:/")));
        return true;
    }();
    (void)started;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("collada_import_bench_" + std::to_string(triangles));
    std::filesystem::create_directories(folder);
    return folder;
}

/// The exported document of a grid of triangles / 2 quads; written once.
const std::filesystem::path& benchDocument(int triangles)
{
    static std::map<int, std::filesystem::path> made;
    auto found = made.find(triangles);
    if (found != made.end())
        return found->second;
    const std::filesystem::path folder = benchFolder(triangles);
    int columns = 1;
    while (2 * columns * columns < triangles)
        ++columns;
    const int rows = triangles / (2 * columns);
    {
        std::ofstream obj(folder / "grid.obj");
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x)
                obj << "v " << x << ' ' << y << ' ' << ((x * 7 + y * 3) % 5) * 0.1f << '\n'
                    << "vt " << float(x) / float(columns) << ' ' << float(y) / float(rows) << '\n';
        obj << "vn 0 0 1\n";
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                const int a = y * (columns + 1) + x + 1, b = a + 1, c = a + columns + 1, d = c + 1;
                obj << "f " << a << '/' << a << "/1 " << b << '/' << b << "/1 " << d << '/' << d << "/1\n"
                    << "f " << a << '/' << a << "/1 " << d << '/' << d << "/1 " << c << '/' << c << "/1\n";
            }
    }
    const std::string command = "assimp export '" + (folder / "grid.obj").string() + "' '" +
                                (folder / "grid.dae").string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "assimp export failed\n");
    return made.emplace(triangles, folder / "grid.dae").first->second;
}

/// A grid of triangles / 2 quads whose corners share their vertices, its
/// triangles in a seeded random order as an unoptimised exporter might
/// write them; written once. triangles gets the document's own index list.
const std::filesystem::path& sharedGridDocument(int count, std::vector<std::uint32_t>& triangles)
{
    static std::map<int, std::pair<std::filesystem::path, std::vector<std::uint32_t>>> made;
    auto found = made.find(count);
    if (found != made.end())
    {
        triangles = found->second.second;
        return found->second.first;
    }
    const std::filesystem::path folder = benchFolder(count);
    int columns = 1;
    while (2 * columns * columns < count)
        ++columns;
    const int rows = count / (2 * columns);
    std::vector<std::array<std::uint32_t, 3>> list;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const auto a = std::uint32_t(y * (columns + 1) + x), b = a + 1,
                       c = a + std::uint32_t(columns) + 1, d = c + 1;
            list.push_back({a, b, d});
            list.push_back({a, d, c});
        }
    std::mt19937 random(252);
    std::shuffle(list.begin(), list.end(), random);
    std::string text =
        "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
        "version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh><source id=\"p\">"
        "<float_array id=\"pa\" count=\"" +
        std::to_string(3 * (rows + 1) * (columns + 1)) + "\">";
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            text +=
                std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * 7 + y * 3) % 5) + " ";
    text += "</float_array><technique_common><accessor source=\"#pa\" count=\"" +
            std::to_string((rows + 1) * (columns + 1)) +
            "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param "
            "name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"v\"><input "
            "semantic=\"POSITION\" source=\"#p\"/></vertices><triangles count=\"" +
            std::to_string(list.size()) + "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>";
    std::vector<std::uint32_t> indices;
    for (const auto& t : list)
        for (const std::uint32_t v : t)
        {
            text += std::to_string(v) + " ";
            indices.push_back(v);
        }
    text += "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene "
            "id=\"s\"><node id=\"grid\" name=\"grid\"><instance_geometry url=\"#g\"/></node></visual_scene>"
            "</library_visual_scenes></COLLADA>\n";
    const std::filesystem::path file = folder / "shared.dae";
    std::ofstream(file, std::ios::binary) << text;
    triangles = indices;
    return made.emplace(count, std::make_pair(file, indices)).first->second.first;
}

/// Post-transform cache misses per triangle (ACMR) of an index list, as
/// meshoptimizer's analyser counts them for a cache of that many entries.
double cacheMisses(const std::uint32_t* indices, std::size_t count, std::size_t vertices, unsigned cache)
{
    return double(meshopt_analyzeVertexCache(indices, count, vertices, cache, 0, 0).vertices_transformed) /
           double(count / 3);
}

/// The imported triangles' post-transform cache misses per triangle
/// (ACMR), as meshoptimizer's analyser counts them for caches of 16 and 32
/// entries: the quality of the triangle order the import writes. With
/// withEngineOrder also that of the same primitives put in order by the
/// engine's own reordering (gfx), the order the import wrote before.
void reportCacheMisses(benchmark::State& state, const TSShape& shape, bool withEngineOrder = false)
{
    double misses16 = 0.0, misses32 = 0.0, engine16 = 0.0, engine32 = 0.0, triangles = 0.0;
    for (const TSMesh* mesh : shape.meshes)
    {
        if (!mesh)
            continue;
        for (const MeshPrimitive& primitive : mesh->primitives)
        {
            if (primitive.start < 0 || primitive.indexCount < 3 ||
                std::size_t(primitive.start + primitive.indexCount) > mesh->indices.size())
                continue;
            const std::uint32_t* indices = mesh->indices.data() + primitive.start;
            const std::size_t count = std::size_t(primitive.indexCount) / 3 * 3;
            const std::size_t vertices = mesh->positions.size();
            misses16 += cacheMisses(indices, count, vertices, 16) * double(count / 3);
            misses32 += cacheMisses(indices, count, vertices, 32) * double(count / 3);
            if (withEngineOrder)
            {
                std::vector<std::uint32_t> engine(count);
                reorderTrianglesForVertexCache(std::uint32_t(vertices), std::uint32_t(count), indices,
                                               engine.data());
                engine16 += cacheMisses(engine.data(), count, vertices, 16) * double(count / 3);
                engine32 += cacheMisses(engine.data(), count, vertices, 32) * double(count / 3);
            }
            triangles += double(count / 3);
        }
    }
    if (triangles > 0.0)
    {
        state.counters["ACMR16"] = misses16 / triangles;
        state.counters["ACMR32"] = misses32 / triangles;
        if (withEngineOrder)
        {
            state.counters["engineACMR16"] = engine16 / triangles;
            state.counters["engineACMR32"] = engine32 / triangles;
        }
    }
}

Quenor::Path enginePath(const std::filesystem::path& path)
{
    return Quenor::Path(("c:" + path.string()).c_str());
}

/// Imports the document afresh once per iteration (its cache removed, its
/// time changed so that it is parsed again), reporting the cache misses of
/// the triangle order it writes untimed.
void benchImport(benchmark::State& state, const std::filesystem::path& file, bool withEngineOrder)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove(std::filesystem::path(file).replace_extension("cached.dts"));
        Platform::touchFile(file.c_str());
        state.ResumeTiming();
        TSShape* shape = importColladaShape(enginePath(file));
        if (!shape)
        {
            state.SkipWithError("the import failed");
            break;
        }
        benchmark::DoNotOptimize(shape->meshes.size());
        state.PauseTiming();
        reportCacheMisses(state, *shape, withEngineOrder);
        state.ResumeTiming();
        delete shape;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ColladaImport_Quenor(benchmark::State& state)
{
    benchImport(state, benchDocument(int(state.range(0))), false);
}
BENCHMARK(BM_ColladaImport_Quenor)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A grid of 100,000 triangles whose 50,000 vertices fit one primitive,
// its order made for the vertex cache by the import; beside it (untimed)
// the order the engine's own reordering (gfx) gives the same primitives,
// both as meshoptimizer counts them.
void BM_ColladaImport_SharedGrid(benchmark::State& state)
{
    std::vector<std::uint32_t> triangles;
    const std::filesystem::path& file = sharedGridDocument(int(state.range(0)), triangles);
    FrameScratchBuffer::init();
    benchImport(state, file, true);
    const std::size_t vertices = *std::max_element(triangles.begin(), triangles.end()) + 1;
    state.counters["documentACMR32"] = cacheMisses(triangles.data(), triangles.size(), vertices, 32);
}
BENCHMARK(BM_ColladaImport_SharedGrid)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ColladaImport_Cached(benchmark::State& state)
{
    const std::filesystem::path& file = benchDocument(int(state.range(0)));
    delete importColladaShape(enginePath(file));
    for (auto _ : state)
    {
        TSShape* shape = importColladaShape(enginePath(file));
        benchmark::DoNotOptimize(shape);
        delete shape;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColladaImport_Cached)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColladaImport_Assimp(benchmark::State& state)
{
    const std::filesystem::path& file = benchDocument(int(state.range(0)));
    for (auto _ : state)
    {
        const aiScene* scene = aiImportFile(file.c_str(), aiProcess_JoinIdenticalVertices);
        if (!scene)
        {
            state.SkipWithError("assimp could not import the document");
            break;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
        aiReleaseImport(scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColladaImport_Assimp)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ColladaImport_ParseOnly(benchmark::State& state)
{
    const std::filesystem::path& file = benchDocument(int(state.range(0)));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QuietColladaMessages quiet;
    daeErrorHandler::setErrorHandler(&quiet);
    for (auto _ : state)
    {
        DAE dae(nullptr, nullptr, "1.4.1");
        benchmark::DoNotOptimize(dae.openFromMemory(file.string(), text.c_str()));
    }
    daeErrorHandler::setErrorHandler(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColladaImport_ParseOnly)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

BENCHMARK_MAIN();
