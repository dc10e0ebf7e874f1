// Reading a COLLADA document: parsed, repaired, every polygon triangulated
// and every channel sampled at 30 frames a second, beside assimp importing
// and triangulating the same file. The scale argument multiplies every count
// (4: one million polylist indices over 200,000 positions, 50 channels).
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ts/collada/colladaDocumentWalk.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaUtils.h"

namespace
{
constexpr int kKeysPerChannel = 300;
constexpr float kChannelSeconds = 10.0f;

/// A document of 50,000 x scale positions, one polylist of quads holding
/// 250,000 x scale indices, and 12.5 x scale channels of 300 BEZIER keys.
std::string benchDocument(int scale)
{
    const int positions = 50000 * scale;
    const int quads = 62500 * scale;
    const int channels = scale * 25 / 2;
    std::string text;
    text.reserve(std::size_t(scale) * 8000000);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
            "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
            "<asset><up_axis>Z_UP</up_axis></asset>\n<library_animations>\n";
    char number[64];
    for (int c = 0; c < channels; ++c)
    {
        const std::string id = "a" + std::to_string(c);
        std::string times, values, tangents, names;
        for (int k = 0; k < kKeysPerChannel; ++k)
        {
            const float t = kChannelSeconds * float(k) / float(kKeysPerChannel - 1);
            std::snprintf(number, sizeof(number), "%g ", t);
            times += number;
            std::snprintf(number, sizeof(number), "%g ", float((k * 37 + c) % 100));
            values += number;
            tangents += "0 ";
            names += "BEZIER ";
        }
        auto source = [&](const std::string& suffix, const std::string& body, const char* array)
        {
            return "<source id=\"" + id + suffix + "\"><" + array + " id=\"" + id + suffix + "-a\" count=\"" +
                   std::to_string(kKeysPerChannel) + "\">" + body + "</" + array +
                   "><technique_common><accessor source=\"#" + id + suffix + "-a\" count=\"" +
                   std::to_string(kKeysPerChannel) +
                   "\" stride=\"1\"><param name=\"X\" "
                   "type=\"float\"/></accessor></technique_common></source>\n";
        };
        text += "<animation id=\"" + id + "\">" + source("-in", times, "float_array") +
                source("-out", values, "float_array") + source("-intan", tangents, "float_array") +
                source("-outtan", tangents, "float_array") + source("-interp", names, "Name_array") +
                "<sampler id=\"" + id + "-s\"><input semantic=\"INPUT\" source=\"#" + id +
                "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id +
                "-out\"/><input semantic=\"IN_TANGENT\" "
                "source=\"#" +
                id + "-intan\"/><input semantic=\"OUT_TANGENT\" source=\"#" + id +
                "-outtan\"/><input semantic=\"INTERPOLATION\" source=\"#" + id +
                "-interp\"/></sampler>"
                "<channel source=\"#" +
                id + "-s\" target=\"n/translate.X\"/></animation>\n";
    }
    text += "</library_animations>\n<library_geometries><geometry id=\"g\"><mesh><source id=\"p\">"
            "<float_array id=\"pa\" count=\"" +
            std::to_string(positions * 3) + "\">";
    for (int i = 0; i < positions; ++i)
    {
        std::snprintf(number, sizeof(number), "%d %d %d ", i % 500, i / 500, (i * 7) % 13);
        text += number;
    }
    text += "</float_array><technique_common><accessor source=\"#pa\" count=\"" + std::to_string(positions) +
            "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
            "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
            "<polylist count=\"" +
            std::to_string(quads) + "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>";
    for (int q = 0; q < quads; ++q)
        text += "4 ";
    text += "</vcount><p>";
    for (int q = 0; q < quads; ++q)
    {
        const int a = (q * 3) % (positions - 501);
        std::snprintf(number, sizeof(number), "%d %d %d %d ", a, a + 1, a + 501, a + 500);
        text += number;
    }
    text += "</p></polylist></mesh></geometry></library_geometries>\n"
            "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><translate sid=\"translate\">0 0 0"
            "</translate><instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes>\n"
            "<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";
    return text;
}

/// The document of a scale, made once and kept in memory and in a file.
struct BenchFile
{
    std::string text;
    std::filesystem::path path;

    ~BenchFile()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove(path, ignored);
    }
};

const BenchFile& benchFile(int scale)
{
    static BenchFile files[5];
    BenchFile& file = files[scale];
    if (file.text.empty())
    {
        file.text = benchDocument(scale);
        file.path = std::filesystem::temp_directory_path() /
                    ("collada_read_bench_" + std::to_string(getpid()) + "_" + std::to_string(scale) + ".dae");
        std::ofstream(file.path, std::ios::binary) << file.text;
    }
    return file;
}

class QuietColladaMessages : public daeErrorHandler
{
public:
    void handleError(daeString) override {}
    void handleWarning(daeString) override {}
};

void BM_ColladaRead_Quenor(benchmark::State& state)
{
    const BenchFile& file = benchFile(int(state.range(0)));
    QuietColladaMessages quiet;
    daeErrorHandler::setErrorHandler(&quiet);
    std::uint64_t triangles = 0;
    double sum = 0.0;
    for (auto _ : state)
    {
        DAE dae(nullptr, nullptr, "1.4.1");
        domCOLLADA* root = ColladaUtils::openFromMemory(dae, file.path.string().c_str(), file.text.c_str());
        if (!root)
        {
            state.SkipWithError("the document did not parse");
            break;
        }
        ColladaUtils::fixupDocument(root);
        test::forEachColladaPrimitive(root,
                                      [&](const domGeometry*, BasePrimitive& primitive)
                                      {
                                          const domListOfUInts* list = primitive.triangleIndices();
                                          triangles += list ? list->getCount() / 3 : 0;
                                      });
        for (const auto& walked : test::colladaChannels(root, 3))
        {
            for (int frame = 0; frame <= int(kChannelSeconds * 30.0f); ++frame)
            {
                double value = 0.0;
                walked->curve.evaluate(float(frame) / 30.0f, 0, value);
                sum += value;
            }
        }
    }
    daeErrorHandler::setErrorHandler(nullptr);
    benchmark::DoNotOptimize(triangles);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * std::int64_t(state.range(0)) * 250000);
}
BENCHMARK(BM_ColladaRead_Quenor)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ColladaRead_Assimp(benchmark::State& state)
{
    const BenchFile& file = benchFile(int(state.range(0)));
    std::uint64_t faces = 0;
    for (auto _ : state)
    {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file.path.string(), aiProcess_Triangulate);
        if (!scene)
        {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            faces += scene->mMeshes[m]->mNumFaces;
    }
    benchmark::DoNotOptimize(faces);
    state.SetItemsProcessed(state.iterations() * std::int64_t(state.range(0)) * 250000);
}
BENCHMARK(BM_ColladaRead_Assimp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
