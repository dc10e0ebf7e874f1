// Reading a COLLADA document: parsed, repaired, every polygon triangulated
// and every channel sampled at 30 frames a second, beside assimp importing
// and triangulating the same file. The scale argument multiplies every count
// (4: one million polylist indices over 200,000 positions, 50 channels).
// The import readers' pair reads every material from its effect and vendor
// extras, every vertex through its stream readers, and binds one clip's
// channels to their nodes' transforms and applies them at 30 frames a second,
// beside assimp importing that file (materials, meshes and animations); its
// scale gives 200 x scale materials, 50 x scale animated nodes of two
// channels and 50,000 x scale vertices.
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

#include <dom/domGeometry.h>
#include <dom/domLibrary_animation_clips.h>
#include <dom/domLibrary_geometries.h>
#include <dom/domLibrary_materials.h>
#include <dom/domMesh.h>

#include "ts/collada/colladaAppMaterial.h"
#include "ts/collada/colladaAppSequence.h"
#include "ts/collada/colladaDocumentWalk.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaTextReader.h"
#include "ts/collada/colladaTransforms.h"
#include "ts/collada/colladaUtils.h"

namespace
{
// Keys lie 10 / 299 = 0.03344 seconds apart, slightly more than the 1 / 30 second between samples,
// so most samples fall between two keys and have to be interpolated.
constexpr int kKeysPerChannel = 300;
constexpr float kChannelSeconds = 10.0f;

/// A document of 50,000 x scale positions, one polylist of quads holding
/// 250,000 x scale indices, and 12.5 x scale channels of 300 BEZIER keys.
std::string benchDocument(int scale)
{
    const int positions = 50000 * scale;
    const int quads = 62500 * scale;
    // Integer division: scale 1 gives 12 channels and scale 4 gives 50.
    const int channels = scale * 25 / 2;
    std::string text;
    // Reserved up front so that appending millions of short numbers does not keep reallocating and
    // copying the text.
    text.reserve(std::size_t(scale) * 8000000);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
            "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
            "<asset><up_axis>Z_UP</up_axis></asset>\n<library_animations>\n";
    char number[64];
    for (int c = 0; c < channels; ++c)
    {
        // Appended, not concatenated: g++ 12 misjudges the bound of "a" + text.
        std::string id("a");
        id += std::to_string(c);
        std::string times, values, tangents, names;
        for (int k = 0; k < kKeysPerChannel; ++k)
        {
            // Dividing by the key count less one puts the first key at 0 and the last at exactly
            // 10 seconds, the time of the last sample taken.
            const float t = kChannelSeconds * float(k) / float(kKeysPerChannel - 1);
            std::snprintf(number, sizeof(number), "%g ", t);
            times += number;
            // Values jump about within 0 to 99 instead of rising evenly: channel 0 starts 0, 37,
            // 74, 11.
            std::snprintf(number, sizeof(number), "%g ", float((k * 37 + c) % 100));
            values += number;
            tangents += "0 ";
            names += "BEZIER ";
        }
        // Writes one source of 300 entries, one per key. The accessor finds its array by id, so
        // the "-a" suffix has to be the same in both places: source "a0-in" holds the array
        // "a0-in-a".
        auto source = [&](const std::string& suffix, const std::string& body, const char* array)
        {
            return "<source id=\"" + id + suffix + "\"><" + array + " id=\"" + id + suffix + "-a\" count=\"" +
                   std::to_string(kKeysPerChannel) + "\">" + body + "</" + array +
                   "><technique_common><accessor source=\"#" + id + suffix + "-a\" count=\"" +
                   std::to_string(kKeysPerChannel) +
                   "\" stride=\"1\"><param name=\"X\" "
                   "type=\"float\"/></accessor></technique_common></source>\n";
        };
        // The sampler ties the five sources together by id. All channels aim at the X translation
        // of the single node "n", which is written near the end of the document with a translate
        // whose sid is "translate".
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
        // Positions form rows of 500, with a height that varies from 0 to 12: position 501 is "1 1
        // 10".
        std::snprintf(number, sizeof(number), "%d %d %d ", i % 500, i / 500, (i * 7) % 13);
        text += number;
    }
    text += "</float_array><technique_common><accessor source=\"#pa\" count=\"" + std::to_string(positions) +
            "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
            "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
            "<polylist count=\"" +
            std::to_string(quads) + "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>";
    // Each polygon declares four corners, so the index list below must hold exactly four numbers
    // per quad.
    for (int q = 0; q < quads; ++q)
        text += "4 ";
    text += "</vcount><p>";
    for (int q = 0; q < quads; ++q)
    {
        // The remainder keeps the largest corner, a + 501, inside the positions: at scale 1, a is
        // at most 49,498 and the corner 49,999, the last one. Adding 500 moves up one row, so a =
        // 3 gives the quad 3 4 504 503.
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

// Writes a float source of count entries with stride numbers each: 50,000 entries of stride 3
// declare an array of 150,000. The caller must pass that many values, and params must have one
// letter per number of the stride, as nothing here checks either.
std::string readersSource(const std::string& id, const std::string& values, int count, int stride,
                          const char* params)
{
    std::string accessorParams;
    // Each character becomes the name of one accessor parameter, so "ST" yields the two parameters
    // S and T.
    for (const char* p = params; *p; ++p)
        accessorParams += std::string("<param name=\"") + *p + "\" type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" +
           std::to_string(count * stride) + "\">" + values +
           "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">" + accessorParams +
           "</accessor></technique_common></source>\n";
}

std::string readersDocument(int scale)
{
    // Scale 4 gives 800 materials, 200 nodes with 400 channels, and 200,000 vertices.
    const int materials = 200 * scale;
    const int nodes = 50 * scale;
    const int vertices = 50000 * scale;
    char number[96];
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
                       "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
                       "<library_images>\n";
    for (int m = 0; m < materials; ++m)
        text += "<image id=\"i" + std::to_string(m) + "\"><init_from>tex" + std::to_string(m) +
                ".png</init_from></image>\n";
    text += "</library_images>\n<library_effects>\n";
    for (int m = 0; m < materials; ++m)
    {
        // The number links a chain of references that must all agree for the texture to be found:
        // material m3 uses effect fx3, whose texture names sampler p3, which names surface s3,
        // which names image i3 and so tex3.png.
        const std::string id = std::to_string(m);
        text +=
            "<effect id=\"fx" + id + "\"><profile_COMMON><newparam sid=\"s" + id +
            "\"><surface type=\"2D\"><init_from>i" + id +
            "</init_from></surface></newparam><newparam sid=\"p" + id + "\"><sampler2D><source>s" + id +
            "</source><wrap_s>WRAP</wrap_s></sampler2D></newparam><technique sid=\"c\"><phong><diffuse>"
            "<texture texture=\"p" +
            id +
            "\" texcoord=\"uv\"><extra><technique profile=\"MAYA\"><repeatU>2</repeatU><offsetV>0.5</offsetV>"
            "</technique></extra></texture></diffuse><specular><color>0.5 0.5 0.5 1</color></specular>"
            "<shininess><float>0.5</float></shininess><transparency><float>0.25</float></transparency>"
            "</phong></technique></profile_COMMON><extra><technique profile=\"MAX3D\"><double_sided>1"
            "</double_sided></technique></extra></effect>\n";
    }
    text += "</library_effects>\n<library_materials>\n";
    for (int m = 0; m < materials; ++m)
        text += "<material id=\"m" + std::to_string(m) + "\" name=\"mat." + std::to_string(m) +
                "\"><instance_effect url=\"#fx" + std::to_string(m) + "\"/></material>\n";
    text += "</library_materials>\n<library_geometries><geometry id=\"g\"><mesh>\n";
    std::string positions, normals, uvs, indices;
    for (int v = 0; v < vertices; ++v)
    {
        std::snprintf(number, sizeof(number), "%d %d %d ", v % 500, v / 500, (v * 7) % 13);
        positions += number;
        normals += "0 0 1 ";
        // The coordinates repeat with periods of 100 and 37 vertices and stay below 1.
        std::snprintf(number, sizeof(number), "%g %g ", float(v % 100) / 100.0f, float(v % 37) / 37.0f);
        uvs += number;
    }
    // Each triangle takes three new vertices and shares none. The bound drops an incomplete last
    // triangle: 50,000 vertices give 16,666 triangles, the same as the vertices / 3 written as the
    // count, and leave two vertices unused.
    for (int t = 0; t + 2 < vertices; t += 3)
    {
        std::snprintf(number, sizeof(number), "%d %d %d ", t, t + 1, t + 2);
        indices += number;
    }
    // Positions and normals are joined in the vertices element, and the coordinates use the same
    // offset 0, so a single index per corner selects from all three sources.
    text += readersSource("p", positions, vertices, 3, "XYZ") +
            readersSource("n", normals, vertices, 3, "XYZ") + readersSource("t", uvs, vertices, 2, "ST") +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/><input semantic=\"NORMAL\" "
            "source=\"#n\"/></vertices><triangles count=\"" +
            std::to_string(vertices / 3) +
            "\" material=\"m0\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><input "
            "semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\" set=\"0\"/><p>" +
            indices + "</p></triangles></mesh></geometry></library_geometries>\n<library_animations>\n";

    // The key times are the same for each channel, so their text is made once and reused.
    std::string times;
    for (int k = 0; k < kKeysPerChannel; ++k)
    {
        std::snprintf(number, sizeof(number), "%g ", kChannelSeconds * float(k) / float(kKeysPerChannel - 1));
        times += number;
    }
    // The clip is collected on the side while the animations are written, because its library
    // follows theirs in the document. It has to name each animation, since the benchmark binds
    // channels through this clip.
    std::string clip = "<library_animation_clips><animation_clip id=\"all\" name=\"all\">";
    for (int n = 0; n < nodes; ++n)
    {
        for (const char* member : {"translate.X", "rot.ANGLE"})
        {
            std::string id("a");
            id += std::to_string(n);
            // The first letter tells the node's two animations apart, giving node 0 the ids "a0t"
            // and "a0r".
            id += member[0] == 't' ? "t" : "r";
            std::string values;
            for (int k = 0; k < kKeysPerChannel; ++k)
            {
                std::snprintf(number, sizeof(number), "%d ", (k * 37 + n) % 100);
                values += number;
            }
            // These samplers have only times and values, without the tangents and interpolation
            // names of the other document. A target such as "n7/rot.ANGLE" relies on the node ids
            // and the sids "translate" and "rot" written below.
            text += "<animation id=\"" + id + "\">" +
                    readersSource(id + "-in", times, kKeysPerChannel, 1, "T") +
                    readersSource(id + "-out", values, kKeysPerChannel, 1, "X") + "<sampler id=\"" + id +
                    "-s\"><input semantic=\"INPUT\" source=\"#" + id +
                    "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id +
                    "-out\"/></sampler><channel source=\"#" + id + "-s\" target=\"n" + std::to_string(n) +
                    "/" + member + "\"/></animation>\n";
            clip += "<instance_animation url=\"#" + id + "\"/>";
        }
    }
    text += "</library_animations>\n" + clip +
            "</animation_clip></library_animation_clips>\n"
            "<library_visual_scenes><visual_scene id=\"s\">";
    // Only the first node places the geometry, so the mesh appears once in the scene however many
    // nodes are animated.
    for (int n = 0; n < nodes; ++n)
        text += "<node id=\"n" + std::to_string(n) + "\" sid=\"n" + std::to_string(n) +
                "\"><translate sid=\"translate\">0 0 0</translate><rotate sid=\"rot\">0 0 1 0</rotate>" +
                (n == 0 ? "<instance_geometry url=\"#g\"/>" : "") + "</node>";
    text += "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#s\"/></scene>\n"
            "</COLLADA>\n";
    return text;
}

/// The document of a scale, made once and kept in memory and in a file.
struct BenchFile
{
    std::string text;
    std::filesystem::path path;

    ~BenchFile()
    {
        // The overload taking an error code does not throw for a file that is already gone, which
        // matters in a destructor.
        std::error_code ignored;
        // Slots whose scale was never requested have no path and nothing to remove.
        if (!path.empty())
            std::filesystem::remove(path, ignored);
    }
};

/// The document make gives for a scale, made once into files and kept in
/// memory and in a file named after stem.
const BenchFile& benchFileOf(BenchFile (&files)[5], int scale, std::string (*make)(int), const char* stem)
{
    // The scale is the index into five slots, so it must lie between 0 and 4.
    BenchFile& file = files[scale];
    // Empty text marks a slot not made yet; make must therefore return some text, or the document
    // would be built again at each call.
    if (file.text.empty())
    {
        file.text = make(scale);
        // The stem separates the two kinds of document and the process id separates runs at the
        // same time, so no two of them share a file.
        file.path = std::filesystem::temp_directory_path() /
                    (stem + std::to_string(getpid()) + "_" + std::to_string(scale) + ".dae");
        // The temporary stream is closed at the end of this statement, so the whole document is on
        // disk before an importer opens it.
        std::ofstream(file.path, std::ios::binary) << file.text;
    }
    return file;
}

const BenchFile& benchFile(int scale)
{
    // The static array lasts until the program ends, when its destructors delete the files. Until
    // then the returned references stay valid, and repeated runs of a benchmark do not build the
    // document again.
    static BenchFile files[5];
    return benchFileOf(files, scale, benchDocument, "collada_read_bench_");
}

const BenchFile& readersFile(int scale)
{
    static BenchFile files[5];
    return benchFileOf(files, scale, readersDocument, "collada_readers_bench_");
}

// Drops the messages of the document library, so that printing them neither clutters the results
// nor adds to the time.
class QuietColladaMessages : public daeErrorHandler
{
public:
    void handleError(daeString) override {}
    void handleWarning(daeString) override {}
};

/// The file's document parsed into dae and repaired; null, with the
/// benchmark stopped, when it does not parse.
domCOLLADA* benchOpen(DAE& dae, const BenchFile& file, benchmark::State& state)
{
    // The returned root lives in dae's database, so the caller must keep dae alive for as long as
    // it uses any element.
    domCOLLADA* root = ColladaUtils::openFromMemory(dae, file.path.string().c_str(), file.text.c_str());
    if (!root)
    {
        state.SkipWithError("the document did not parse");
        return nullptr;
    }
    // Done inside the caller's timed loop and before any reader sees the document, so the repair
    // is part of the measured cost.
    ColladaUtils::fixupDocument(root);
    return root;
}

/// assimp importing the file with the given steps, once per iteration.
void benchAssimp(benchmark::State& state, const BenchFile& file, unsigned steps)
{
    // Adds up counts from each scene and is handed to DoNotOptimize after the loop, so the
    // compiler cannot discard the reads.
    std::uint64_t seen = 0;
    for (auto _ : state)
    {
        // The importer owns the scene it returns and frees it when it goes out of scope, so the
        // scene must be used within the iteration and its release is timed as well.
        Assimp::Importer importer;
        // Reads from disk, which is why BenchFile keeps a file beside the text in memory.
        const aiScene* scene = importer.ReadFile(file.path.string(), steps);
        if (!scene)
        {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        seen += scene->mNumMaterials + scene->mNumAnimations;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            seen += scene->mMeshes[m]->mNumFaces;
    }
    benchmark::DoNotOptimize(seen);
}

void BM_ColladaRead_Quenor(benchmark::State& state)
{
    const BenchFile& file = benchFile(int(state.range(0)));
    QuietColladaMessages quiet;
    // The handler is global and quiet is a local, so it has to be cleared again before this
    // function returns. That is why a failed parse leaves the loop with break and not with return.
    daeErrorHandler::setErrorHandler(&quiet);
    std::uint64_t triangles = 0;
    double sum = 0.0;
    for (auto _ : state)
    {
        // A new database per iteration, so each one parses from the start and none finds the
        // document already loaded.
        ColladaUtils::DocumentDatabase documents;
        domCOLLADA* root = benchOpen(documents.dae(), file, state);
        if (!root)
            break;
        test::forEachColladaPrimitive(root,
                                      [&](const domGeometry*, BasePrimitive& primitive)
                                      {
                                          // A primitive may give no index list and then counts as
                                          // no triangles; otherwise three indices make one
                                          // triangle.
                                          const domListOfUInts* list = primitive.triangleIndices();
                                          triangles += list ? list->getCount() / 3 : 0;
                                      });
        for (const auto& walked : test::colladaChannels(root, 3))
        {
            // Both ends are included, so a channel is sampled 301 times, from 0 to 10 seconds.
            for (int frame = 0; frame <= int(kChannelSeconds * 30.0f); ++frame)
            {
                // Starts at zero, so the sum stays defined even if the curve writes nothing.
                double value = 0.0;
                walked->curve.evaluate(float(frame) / 30.0f, 0, value);
                sum += value;
            }
        }
    }
    daeErrorHandler::setErrorHandler(nullptr);
    benchmark::DoNotOptimize(triangles);
    benchmark::DoNotOptimize(sum);
    // Items are polylist indices, 250,000 for each step of scale. The assimp benchmark counts the
    // same way, so the rates compare directly.
    state.SetItemsProcessed(state.iterations() * std::int64_t(state.range(0)) * 250000);
}
BENCHMARK(BM_ColladaRead_Quenor)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ColladaRead_Assimp(benchmark::State& state)
{
    // Without this step assimp would keep the quads as they are, and the triangulation would be
    // missing from its time.
    benchAssimp(state, benchFile(int(state.range(0))), aiProcess_Triangulate);
    state.SetItemsProcessed(state.iterations() * std::int64_t(state.range(0)) * 250000);
}
BENCHMARK(BM_ColladaRead_Assimp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
void BM_ColladaImportReaders_Quenor(benchmark::State& state)
{
    const BenchFile& file = readersFile(int(state.range(0)));
    QuietColladaMessages quiet;
    daeErrorHandler::setErrorHandler(&quiet);
    double sum = 0.0;
    for (auto _ : state)
    {
        ColladaUtils::DocumentDatabase documents;
        domCOLLADA* root = benchOpen(documents.dae(), file, state);
        if (!root)
            break;

        // The fixed [0] lookups here and below depend on readersDocument writing one library of
        // each kind, with one geometry, one triangles element and one clip.
        const domLibrary_materials* materials = root->getLibrary_materials_array()[0];
        for (std::size_t k = 0; k < materials->getMaterial_array().getCount(); ++k)
        {
            ColladaAppMaterial material(materials->getMaterial_array()[k]);
            // Uses a number and a string that the constructor read, so that its work counts
            // towards the final sum.
            sum += material.specularPower + material.diffuseMap.length();
        }

        const domMesh* mesh = root->getLibrary_geometries_array()[0]->getGeometry_array()[0]->getMesh();
        VertexStreamReaders streams;
        streams.initFromInputs(mesh->getTriangles_array()[0]->getInput_array());
        // The number of points also bounds the normals and coordinates, which holds because
        // readersDocument writes all three sources with the same count. The loop visits entries of
        // the sources, not triangle corners, so the two unused vertices at scale 1 are read too.
        const std::int32_t count = streams[StreamKind::Points].size();
        for (std::int32_t v = 0; v < count; ++v)
            sum += streams[StreamKind::Points].point3At(v).z + streams[StreamKind::Normals].point3At(v).z +
                   streams[StreamKind::UVs].point2At(v).x;

        // Declared before the sequence and so destroyed after it: the curve lists filled in by the
        // binding outlive the sequence.
        AnimCurveLists owned;
        ColladaAppSequence sequence(
            root->getLibrary_animation_clips_array()[0]->getAnimation_clip_array()[0]);
        bindColladaClip(sequence, owned);
        // The binding comes first, and all the sampling lies between this call and the matching
        // setActive(false).
        sequence.setActive(true);
        for (int frame = 0; frame <= int(kChannelSeconds * 30.0f); ++frame)
        {
            for (const auto& list : owned)
            {
                // Reset for each list and frame, so no result carries over from another channel.
                // The default is the Z axis with an angle of 0, the same four numbers as the
                // document's rotate element.
                double values[4] = {0, 0, 1, 0};
                list->apply(float(frame) / 30.0f, values, 4);
                // The fourth number is the angle, so a value other than zero there marks a
                // rotation. An angle of exactly 0 takes the translation branch, as at frame 0 of
                // node 0, whose first key is 0.
                const MatrixF matrix =
                    values[3] != 0.0 ? rotateMatrix(values, 4) : translateMatrix(values, 3);
                sum += matrix[3] + matrix[1];
            }
        }
        sequence.setActive(false);
    }
    daeErrorHandler::setErrorHandler(nullptr);
    benchmark::DoNotOptimize(sum);
    // Items are steps of scale, 1 or 4 per iteration, not vertices or materials; the assimp side
    // uses the same unit.
    state.SetItemsProcessed(state.iterations() * std::int64_t(state.range(0)));
}
BENCHMARK(BM_ColladaImportReaders_Quenor)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ColladaImportReaders_Assimp(benchmark::State& state)
{
    // No extra steps are asked for, since the document already consists of triangles.
    benchAssimp(state, readersFile(int(state.range(0))), 0);
    state.SetItemsProcessed(state.iterations() * std::int64_t(state.range(0)));
}
BENCHMARK(BM_ColladaImportReaders_Assimp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
