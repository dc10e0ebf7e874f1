// The COLLADA shape import of a document assimp's exporter wrote (a grid
// with normals and two texture coordinate sets), beside assimp importing the
// same file with its vertices joined; the cached load, and a bare parse of
// the document as the floor. 250,000 and 1,000,000 triangles show the cost
// growing with the count.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "console/console.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "platform/platformFile.h"
#include "platform/posixVolume.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaUtils.h"
#include "ts/tsShape.h"

namespace
{
class QuietColladaMessages final : public daeErrorHandler
{
public:
    void handleError(daeString) override {}
    void handleWarning(daeString) override {}
};

/// The exported document of a grid of triangles / 2 quads; written once.
const std::filesystem::path& benchDocument(int triangles)
{
    static std::map<int, std::filesystem::path> made;
    auto found = made.find(triangles);
    if (found != made.end())
        return found->second;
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

Quenor::Path enginePath(const std::filesystem::path& path)
{
    return Quenor::Path(("c:" + path.string()).c_str());
}

void BM_ColladaImport_Quenor(benchmark::State& state)
{
    const std::filesystem::path& file = benchDocument(int(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove(std::filesystem::path(file).replace_extension("cached.dts"));
        // A changed document time makes every import parse again.
        Platform::touchFile(file.c_str());
        state.ResumeTiming();
        TSShape* shape = importColladaShape(enginePath(file));
        if (!shape)
        {
            state.SkipWithError("the import failed");
            break;
        }
        benchmark::DoNotOptimize(shape->meshes.size());
        delete shape;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColladaImport_Quenor)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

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
