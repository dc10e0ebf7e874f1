// Writing a poly list of a million triangles over eight materials as a
// COLLADA document, beside assimp's exporter writing the same mesh as
// "collada". The scale argument multiplies the triangle count (1: 250,000,
// 4: one million).
#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "collision/optimizedPolyList.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "ts/collada/colladaUtils.h"

namespace
{
// Sizes the material arrays, the cycle of materials over the cells and the number of assimp
// meshes, so both exporters change together when it changes.
constexpr int kMaterials = 8;
constexpr int kTrianglesPerScale = 250000;

class BenchMatInstance : public BaseMatInstance
{
public:
    explicit BenchMatInstance(BaseMaterialDefinition* definition) : mDefinition(definition) {}
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }

private:
    // Not owned: the definition has to outlive this object.
    BaseMaterialDefinition* mDefinition;
};

/// A grid of triangles (two per cell), the cells' materials cycling; every
/// vertex has its own point, normal and coordinate index into a grid of
/// (side + 1)^2 points. Filled directly: the welding insert is quadratic.
struct BenchMesh
{
    // Declared before the instances that point at them, and those before the list that holds raw
    // pointers to the instances. Members are destroyed in reverse, so no pointer outlives its
    // target.
    Material materials[kMaterials];
    std::unique_ptr<BenchMatInstance> instances[kMaterials];
    OptimizedPolyList list;
    std::uint32_t side = 0;

    explicit BenchMesh(int scale)
    {
        for (int m = 0; m < kMaterials; ++m)
        {
            // assimpScene builds the same names, "bench_0" to "bench_7", for its materials, so a
            // change here belongs there too.
            materials[m].mDiffuseMapFilename[0] = String::format("bench_%d", m);
            instances[m] = std::make_unique<BenchMatInstance>(&materials[m]);
            list.mMaterialList.push_back(instances[m].get());
        }
        // The grid grows to the smallest square with enough cells. For scale 1, 2 * 353 * 353 is
        // 249,218 and falls short, while 2 * 354 * 354 is 250,632, so side becomes 354 and there
        // are 355 * 355 = 126,025 points.
        const std::uint32_t triangles = std::uint32_t(scale) * kTrianglesPerScale;
        while (2u * side * side < triangles)
            ++side;
        for (std::uint32_t y = 0; y <= side; ++y)
            for (std::uint32_t x = 0; x <= side; ++x)
            {
                list.mPoints.push_back(Point3F(float(x) * 0.37f, float(y) * 0.41f, float((x * y) % 17) * 0.013f));
                list.mNormals.push_back(Point3F(0.0f, 0.0f, 1.0f));
                list.mUV0s.push_back(Point2F(float(x) / float(side), float(y) / float(side)));
                OptimizedPolyList::VertexKey key;
                // One key is pushed per point, so entry i of the vertex list refers to point,
                // normal and coordinate i. The index list can therefore use grid positions
                // directly.
                key.vertIdx = key.normalIdx = key.uv0Idx = std::int32_t(list.mPoints.size() - 1);
                list.mVertexList.push_back(key);
            }
        // The grid usually has more cells than needed, so the count ends both loops. It is tested
        // once per cell and grows by two, which lands exactly on the even totals used here:
        // 125,000 cells for 250,000 triangles.
        std::uint32_t made = 0;
        for (std::uint32_t y = 0; y < side && made < triangles; ++y)
            for (std::uint32_t x = 0; x < side && made < triangles; ++x)
            {
                // A row holds side + 1 points, one more than it has cells. With side 2, the cell x
                // = 1, y = 1 gets a = 4, b = 5, c = 7, d = 8.
                const std::uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
                // Both triangles share the diagonal a-d and run counter-clockwise seen from +Z,
                // which agrees with the normals of (0, 0, 1).
                const std::uint32_t corners[2][3] = {{a, b, d}, {a, d, c}};
                for (const auto& corner : corners)
                {
                    OptimizedPolyList::IndexedPolygon polygon;
                    // Materials run in diagonal stripes, so neighbouring cells differ and the
                    // polygons of one material lie scattered through the list instead of in one
                    // run.
                    polygon.material = std::int32_t((x + y) % kMaterials);
                    // Taken before the corners are pushed, so it is the position of this polygon's
                    // first index.
                    polygon.vertexStart = list.mIndexList.size();
                    polygon.vertexCount = 3;
                    for (std::uint32_t v : corner)
                        list.mIndexList.push_back(v);
                    list.mPolyList.push_back(polygon);
                    ++made;
                }
            }
    }

    /// The same mesh as an assimp scene: one mesh per material.
    std::unique_ptr<aiScene> assimpScene() const
    {
        // The scene's destructor frees its node, materials, meshes and their arrays, which is why
        // everything below is a plain new or new[] with no matching delete here.
        auto scene = std::make_unique<aiScene>();
        scene->mRootNode = new aiNode("bench");
        scene->mNumMaterials = kMaterials;
        scene->mMaterials = new aiMaterial*[kMaterials];
        scene->mNumMeshes = kMaterials;
        scene->mMeshes = new aiMesh*[kMaterials];
        scene->mRootNode->mNumMeshes = kMaterials;
        scene->mRootNode->mMeshes = new unsigned int[kMaterials];
        for (int m = 0; m < kMaterials; ++m)
        {
            scene->mMaterials[m] = new aiMaterial();
            const aiString name(std::string("bench_") + std::to_string(m));
            scene->mMaterials[m]->AddProperty(&name, AI_MATKEY_NAME);
            // A first pass counts the material's triangles, because the mesh arrays need their
            // final size before the second pass fills them.
            std::uint32_t faces = 0;
            for (const auto& polygon : list.mPolyList)
                faces += polygon.material == m ? 1u : 0u;
            aiMesh* mesh = new aiMesh();
            mesh->mMaterialIndex = unsigned(m);
            mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
            // Corners are not shared: each face gets three vertices of its own, so the eight
            // meshes together hold 750,000 vertices at scale 1.
            mesh->mNumVertices = faces * 3;
            mesh->mVertices = new aiVector3D[faces * 3];
            mesh->mNormals = new aiVector3D[faces * 3];
            mesh->mTextureCoords[0] = new aiVector3D[faces * 3];
            // Only u and v count as coordinates; the third component is written as 0.
            mesh->mNumUVComponents[0] = 2;
            mesh->mNumFaces = faces;
            mesh->mFaces = new aiFace[faces];
            std::uint32_t f = 0;
            for (const auto& polygon : list.mPolyList)
            {
                if (polygon.material != m)
                    continue;
                aiFace& face = mesh->mFaces[f];
                face.mNumIndices = 3;
                face.mIndices = new unsigned int[3];
                for (std::uint32_t k = 0; k < 3; ++k)
                {
                    // Two steps lead to the data: the index list gives a vertex key, and the key
                    // gives the separate point and coordinate indices.
                    const auto& key = list.mVertexList[list.mIndexList[polygon.vertexStart + k]];
                    const Point3F& p = list.mPoints[std::uint32_t(key.vertIdx)];
                    const Point2F& uv = list.mUV0s[std::uint32_t(key.uv0Idx)];
                    mesh->mVertices[f * 3 + k] = aiVector3D(p.x, p.y, p.z);
                    mesh->mNormals[f * 3 + k] = aiVector3D(0, 0, 1);
                    mesh->mTextureCoords[0][f * 3 + k] = aiVector3D(uv.x, uv.y, 0);
                    // With three vertices per face the indices simply count up: face 5, corner 2
                    // is vertex 17.
                    face.mIndices[k] = f * 3 + k;
                }
                ++f;
            }
            scene->mMeshes[m] = mesh;
            scene->mRootNode->mMeshes[m] = unsigned(m);
        }
        return scene;
    }
};

const BenchMesh& benchMesh(int scale)
{
    // Built on first use and kept until the program ends, so both benchmarks measure the same mesh
    // and the returned reference stays valid. The scale is the slot number and must lie between 0
    // and 4.
    static std::unique_ptr<BenchMesh> meshes[5];
    if (!meshes[scale])
        meshes[scale] = std::make_unique<BenchMesh>(scale);
    return *meshes[scale];
}

std::filesystem::path benchTarget(const char* name)
{
    // The process id keeps two runs at the same time from writing over each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("collada_export_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

void BM_ColladaExport_Quenor(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh(int(state.range(0)));
    const std::string target = benchTarget("quenor.dae").string();
    for (auto _ : state)
        ColladaUtils::exportToCollada(Quenor::Path(target.c_str()), mesh.list);
    // Items are triangles, so the reported rates of the two exporters compare directly.
    state.SetItemsProcessed(state.iterations() * std::int64_t(mesh.list.mPolyList.size()));
    state.counters["bytes"] = double(std::filesystem::file_size(target));
}
BENCHMARK(BM_ColladaExport_Quenor)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ColladaExport_Assimp(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh(int(state.range(0)));
    // Converted before the loop, so building the assimp scene is not part of the measured time.
    const std::unique_ptr<aiScene> scene = mesh.assimpScene();
    const std::string target = benchTarget("assimp.dae").string();
    for (auto _ : state)
    {
        // A new exporter for each iteration, so its construction and destruction are timed along
        // with the export.
        Assimp::Exporter exporter;
        if (exporter.Export(scene.get(), "collada", target) != AI_SUCCESS)
            state.SkipWithError(exporter.GetErrorString());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(mesh.list.mPolyList.size()));
    state.counters["bytes"] = double(std::filesystem::file_size(target));
}
BENCHMARK(BM_ColladaExport_Assimp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
