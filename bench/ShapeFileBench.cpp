// Shape files: reading a 500,000-triangle ".dts" (block, checks, strip
// grouping, tangents and the interleaved vertex array) beside assimp
// importing the same geometry from binary PLY; and the mesh's tangent
// building beside assimp's tangent-space step on the same mesh.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace
{
constexpr std::uint32_t kGrid = 500; // 500 x 500 quads: 500,000 triangles

// The first three arrays run in parallel, one entry per vertex, and indices holds three entries
// per triangle.
struct Geometry
{
    std::vector<Point3F> positions;
    std::vector<Point3F> normals;
    std::vector<Point2F> texCoords;
    std::vector<std::uint32_t> indices;
};

/// A wavy grid, so normals and tangents vary from vertex to vertex.
const Geometry& geometry()
{
    static const Geometry sGeometry = []
    {
        Geometry g;
        // 500 quads need 501 vertices per side, 251,001 in all, which is more than 16-bit indices
        // could address.
        const std::uint32_t side = kGrid + 1;
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x)
            {
                const float fx = float(x) / kGrid, fy = float(y) / kGrid;
                g.positions.push_back(
                    Point3F(fx * 10, fy * 10, 0.3f * std::sin(fx * 20) * std::cos(fy * 15)));
                // The z of 1 keeps the length above zero, so normalising always works.
                Point3F n(-std::cos(fx * 20) * 0.2f, std::sin(fy * 15) * 0.2f, 1.0f);
                n.normalize();
                g.normals.push_back(n);
                g.texCoords.push_back(Point2F(fx * 4, fy * 4));
            }
        for (std::uint32_t y = 0; y < kGrid; ++y)
            for (std::uint32_t x = 0; x < kGrid; ++x)
            {
                // Index of the quad's first corner. The first quad has a = 0 and gives the
                // triangles 0, 501, 1 and 1, 501, 502, which share the edge from 1 to 501 and have
                // the same winding.
                const std::uint32_t a = y * side + x;
                g.indices.insert(g.indices.end(), {a, a + side, a + 1, a + 1, a + side, a + side + 1});
            }
        return g;
    }();
    return sGeometry;
}

// Returns a new mesh with its own copy of the shared geometry. The caller takes it over: dtsBytes
// puts it into a shape, and BM_BuildTangents holds it in a unique_ptr.
TSMesh* makeMesh()
{
    const Geometry& g = geometry();
    auto* mesh = new TSMesh;
    mesh->positions = g.positions;
    mesh->normals = g.normals;
    mesh->texCoords = g.texCoords;
    mesh->indices = g.indices;
    // A single primitive spans all 1,500,000 indices.
    mesh->primitives.push_back({0, std::int32_t(g.indices.size()), 0});
    // With one frame, the vertices per frame are simply all the vertices.
    mesh->frameCount = mesh->matFrameCount = 1;
    mesh->frameVertexCount = std::int32_t(g.positions.size());
    mesh->updateBounds();
    return mesh;
}

const std::vector<std::uint8_t>& dtsBytes()
{
    // The shape is built and written once, on the first call, and later calls return the same
    // bytes.
    static const std::vector<std::uint8_t> sBytes = []
    {
        TSShape shape;
        // Other entries refer to these names by position: the node uses 0, the object 1 and the
        // detail 2, so the order must not change.
        shape.names = {"Root", "Grid", "detail64"};
        shape.nodes.push_back({0, -1});
        // The rotation and translation arrays need one entry for each node, and there is one node.
        shape.defaultRotations.resize(1);
        shape.defaultTranslations.assign(1, Point3F(0, 0, 0));
        shape.objects.push_back({1, 1, 0, 0});
        shape.objectStates.resize(1);
        shape.subShapeFirstNode = {0};
        shape.subShapeNumNodes = {1};
        shape.subShapeFirstObject = {0};
        shape.subShapeNumObjects = {1};
        TSShape::Detail detail;
        detail.nameIndex = 2;
        detail.size = 64;
        shape.details.push_back(detail);
        shape.meshes.push_back(makeMesh());
        shape.materialList = std::make_unique<TSMaterialList>();
        shape.materialList->push_back("grid", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
        // Must come after the detail has been added, as the lookup is built from the details.
        shape.updateDetailLookup();
        MemStream stream(1 << 20);
        shape.write(stream);
        // Copies the written part out, because the stream and its buffer end with this lambda.
        return std::vector<std::uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
    }();
    return sBytes;
}

// A text header followed by binary records. The property order in the header must match the order
// in which the loops below append the values.
const std::string& plyBytes()
{
    static const std::string sBytes = []
    {
        const Geometry& g = geometry();
        std::string ply =
            "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(g.positions.size()) +
            "\nproperty float x\nproperty float y\nproperty float z\n"
            "property float nx\nproperty float ny\nproperty float nz\n"
            "property float s\nproperty float t\nelement face " +
            std::to_string(g.indices.size() / 3) + "\nproperty list uchar int vertex_indices\nend_header\n";
        for (std::size_t i = 0; i < g.positions.size(); ++i)
        {
            // One vertex is 8 floats, or 32 bytes, copied as they lie in memory. The header
            // promises little-endian data, so this holds on a little-endian machine.
            const float v[8] = {g.positions[i].x, g.positions[i].y, g.positions[i].z, g.normals[i].x,
                                g.normals[i].y,   g.normals[i].z,   g.texCoords[i].x, g.texCoords[i].y};
            ply.append(reinterpret_cast<const char*>(v), sizeof(v));
        }
        for (std::size_t i = 0; i < g.indices.size(); i += 3)
        {
            // Each face starts with a one-byte count, as the "list uchar int" property declares,
            // and is 13 bytes long with its three indices.
            ply.push_back(char(3));
            const std::int32_t face[3] = {std::int32_t(g.indices[i]), std::int32_t(g.indices[i + 1]),
                                          std::int32_t(g.indices[i + 2])};
            ply.append(reinterpret_cast<const char*>(face), sizeof(face));
        }
        return ply;
    }();
    return sBytes;
}

void BM_ReadDts(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = dtsBytes();
    for (auto _ : state)
    {
        // The cast serves the constructor's pointer type. All iterations read the same bytes, so a
        // read must leave them unchanged.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<std::uint8_t*>(bytes.data()), true, false);
        // Created inside the loop, so each pass starts from an empty shape, and freeing the
        // previous one is part of the time.
        TSShape shape;
        if (!shape.read(stream))
            state.SkipWithError("the shape did not read");
        benchmark::DoNotOptimize(shape.meshes.data());
    }
    // The rate uses the size of this format's own file. The .dts and PLY sizes differ, so compare
    // the time per iteration and not the bytes per second.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ReadDts)->Unit(benchmark::kMillisecond);

void BM_AssimpReadPly(benchmark::State& state)
{
    const std::string& bytes = plyBytes();
    for (auto _ : state)
    {
        // The importer owns the scene, which is valid only as long as the importer lives.
        Assimp::Importer importer;
        // Data in memory has no file name, so the "ply" hint tells assimp which format to expect.
        // The flags of 0 ask for no post-processing.
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "ply");
        if (!scene || !scene->mNumMeshes)
            state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_AssimpReadPly)->Unit(benchmark::kMillisecond);

void BM_BuildTangents(benchmark::State& state)
{
    std::unique_ptr<TSMesh> mesh(makeMesh());
    for (auto _ : state)
    {
        // The same mesh is used in each pass, so the tangents are built again from unchanged
        // positions and normals.
        mesh->buildTangents(mesh->positions, mesh->normals);
        benchmark::DoNotOptimize(mesh->tangents.data());
    }
}
BENCHMARK(BM_BuildTangents)->Unit(benchmark::kMillisecond);

void BM_AssimpCalcTangentSpace(benchmark::State& state)
{
    const std::string& bytes = plyBytes();
    for (auto _ : state)
    {
        // The import is left out of the time. A new scene is needed for each pass, since the step
        // must start from a mesh that has no tangents yet.
        state.PauseTiming();
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "ply");
        state.ResumeTiming();
        // The step needs normals and texture coordinates, both of which the PLY file carries. A
        // failure can return null, so the result replaces the old scene pointer and is checked
        // before use.
        scene = importer.ApplyPostProcessing(aiProcess_CalcTangentSpace);
        if (!scene || !scene->mMeshes[0]->mTangents)
            state.SkipWithError("no tangents");
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        // Frees the scene while the clock is stopped; otherwise the importer's destructor would do
        // it in timed code.
        importer.FreeScene();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AssimpCalcTangentSpace)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
