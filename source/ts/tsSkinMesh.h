// TSSkinMesh: a mesh whose vertices follow the shape's nodes. Each vertex
// has up to 16 weighted bone influences; skinning runs per bone over
// batches of the vertices each bone moves, through two routines the
// "TSMeshIntrinsics" module installs.
//
// Contract: main thread only; the bone transform buffer is shared by all
// skinned meshes and valid during one applySkin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/mMatrix.h"
#include "ts/tsMesh.h"

/// One vertex a bone moves; the layout the installed routines read.
struct WeightedVertex
{
    Point3F position;
    float weight;
    Point3F normal;
    std::int32_t vertexIndex;
};
static_assert(sizeof(WeightedVertex) == 32, "weighted vertices are 32 bytes");

class TSSkinMesh : public TSMesh
{
public:
    static constexpr std::int32_t MaxBonesPerVertex = 16;

    struct BatchData
    {
        /// The vertices one bone moves, sorted by vertex index.
        struct BatchedTransform
        {
            virtual ~BatchedTransform() { std::free(alignedEntries); }
            WeightedVertex* alignedEntries = nullptr;
            std::uint32_t entryCount = 0;
            std::vector<WeightedVertex> building;
        };

        /// 64 buckets by bone slot; a new entry goes to the front of its bucket.
        struct Bucket
        {
            std::int32_t bone;
            std::unique_ptr<BatchedTransform> batch;
            std::unique_ptr<Bucket> next;
        };
        std::unique_ptr<Bucket> boneBatches[64];
        std::vector<std::int32_t> boneKeys;
        std::vector<std::int32_t> nodeIndices;
        std::vector<MatrixF> initialTransforms;
        std::vector<Point3F> initialPositions;
        std::vector<Point3F> initialNormals;

        BatchedTransform* find(std::int32_t bone) const;
        BatchedTransform* add(std::int32_t bone);
    };

    TSSkinMesh();

    void buildVertexArray() override;
    void drawPrimitives(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb) override;
    /// Skins into the given buffers when needed, then submits with them.
    void render(TSMaterialList* materials, const ShapeRenderState& state, bool skinDirty,
                const std::vector<MatrixF>& nodeTransforms, GFXVertexBufferRef& vb,
                GFXPrimitiveBufferRef& pb) override;
    bool castRay(std::int32_t, const Point3F&, const Point3F&, RayHitInfo*, TSMaterialList*) override
    {
        return false;
    }
    void buildHullPlanes() override {}
    bool buildPolyList(std::int32_t, AbstractPolyList*, std::uint32_t&, TSMaterialList*) override
    {
        return false;
    }
    void calcBounds(const MatrixF& transform, Box3F& box, std::int32_t frame, Point3F* center,
                    float* radius) override;
    /// The box of the vertices as skinned at the shape's node transforms:
    /// where they are drawn, in shape space (the bind pose alone lies in
    /// the document's space, without its up-axis turn).
    void calcSkinnedBounds(const std::vector<MatrixF>& nodeTransforms, Box3F& box) const;
    [[nodiscard]] bool readData(TSBlockReader& reader, bool skip) override;
    void writeData(TSBlockWriter& writer) override;

    /// Gathers the influences into per-bone batches, once.
    void buildBatches();
    /// Skins the vertex array with the node transforms of the shape.
    void applySkin(const std::vector<MatrixF>& nodeTransforms);
    /// Skins when the buffers are missing, of the wrong size or dirty, and
    /// refills them.
    void updateSkinBuffers(bool skinDirty, const std::vector<MatrixF>& nodeTransforms, GFXVertexBufferRef& vb,
                           GFXPrimitiveBufferRef& pb);

    BatchData batchData;
    bool batchesBuilt = false;
    std::vector<float> weights;
    std::vector<std::int32_t> boneIndices;
    std::vector<std::int32_t> vertexIndices;

protected:
    std::uint32_t sourceVertexCount() const override
    {
        return static_cast<std::uint32_t>(batchData.initialPositions.size());
    }
};

/// The routines skinning runs through (installed by "TSMeshIntrinsics").
namespace TSMeshIntrinsics
{
using ClearSkinnedVertices = void (*)(std::uint32_t count, std::uint8_t* base, std::uint32_t stride);
using AddBoneInfluence = void (*)(const MatrixF& bone, std::uint32_t count, const WeightedVertex* entries,
                                  std::uint8_t* base, std::uint32_t stride);
extern ClearSkinnedVertices clearSkinnedVertices;
extern AddBoneInfluence addBoneInfluence;
void clearSkinnedVerticesPortable(std::uint32_t count, std::uint8_t* base, std::uint32_t stride);
void addBoneInfluencePortable(const MatrixF& bone, std::uint32_t count, const WeightedVertex* entries,
                              std::uint8_t* base, std::uint32_t stride);
} // namespace TSMeshIntrinsics
