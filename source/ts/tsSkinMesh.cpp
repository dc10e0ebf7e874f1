/*
 * Skins a mesh on the CPU by summing, for each vertex, its bind-pose position and normal moved by
 * several bones and scaled by weight. readData fills the bind pose and influence arrays,
 * buildBatches regroups them by bone once, and applySkin clears the vertex array and adds one bone
 * batch at a time. updateSkinBuffers runs these steps in order and then refills the caller's
 * vertex and primitive buffers, which render submits. The per-vertex work goes through two
 * replaceable function pointers. The vertex array belongs to the mesh, so it holds whichever pose
 * was skinned last.
 */
#include "ts/tsSkinMesh.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "core/module.h"
#include "ts/tsShapeStream.h"

// ---- Installed routines ------------------------------------------------------------

namespace TSMeshIntrinsics
{
// Both pointers start on the portable routines, so skinning works even before the module below has
// been initialized.
ClearSkinnedVertices clearSkinnedVertices = &clearSkinnedVerticesPortable;
AddBoneInfluence addBoneInfluence = &addBoneInfluencePortable;

// Zeroes three floats each of position and normal, and leaves the rest of each vertex alone. This
// must run before the first addBoneInfluence of a pose, because that routine adds to what is
// already there.
void clearSkinnedVerticesPortable(std::uint32_t count, std::uint8_t* base, std::uint32_t stride)
{
    for (std::uint32_t i = 0; i < count; ++i, base += stride)
    {
        std::memset(base + TSMesh::OffsetPosition, 0, 12);
        std::memset(base + TSMesh::OffsetNormal, 0, 12);
    }
}

// Adds one bone's weighted share to the vertices its entries name. If two bones shift x by 2 and 4
// with weight 0.5 each, a vertex at x = 1 gets 1.5 and then 2.5, ending at 4. Indices are not
// checked here, so the caller must pass entries that fit the buffer.
void addBoneInfluencePortable(const MatrixF& bone, std::uint32_t count, const WeightedVertex* entries,
                              std::uint8_t* base, std::uint32_t stride)
{
    const float* m = bone.m;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const WeightedVertex& e = entries[i];
        // Widening the index before the multiply keeps a large byte offset from wrapping at 32
        // bits.
        auto* position =
            reinterpret_cast<Point3F*>(base + std::size_t(e.vertexIndex) * stride + TSMesh::OffsetPosition);
        auto* normal =
            reinterpret_cast<Point3F*>(base + std::size_t(e.vertexIndex) * stride + TSMesh::OffsetNormal);
        const Point3F& p = e.position;
        const Point3F& q = e.normal;
        // The matrix is read row by row, with the translation in elements 3, 7 and 11.
        position->x += (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) * e.weight;
        position->y += (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) * e.weight;
        position->z += (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) * e.weight;
        // Normals are directions, so the translation is left out. The sum is not rescaled to unit
        // length.
        normal->x += (m[0] * q.x + m[1] * q.y + m[2] * q.z) * e.weight;
        normal->y += (m[4] * q.x + m[5] * q.y + m[6] * q.z) * e.weight;
        normal->z += (m[8] * q.x + m[9] * q.y + m[10] * q.z) * e.weight;
    }
}
} // namespace TSMeshIntrinsics

namespace _TSMeshIntrinsics
{
struct _ModuleInst final : Module
{
    // Makes initialize wait until the "3D" module has been initialized.
    Dependency mAfter3D{this, ModeInitialize, Dependency::DependencyAfter, "3D"};
    const char* getName() const override { return "TSMeshIntrinsics"; }
    void initialize() override
    {
        TSMeshIntrinsics::clearSkinnedVertices = &TSMeshIntrinsics::clearSkinnedVerticesPortable;
        TSMeshIntrinsics::addBoneInfluence = &TSMeshIntrinsics::addBoneInfluencePortable;
    }
    void shutdown() override {}
} gModuleInst;
} // namespace _TSMeshIntrinsics

// ---- Batches ---------------------------------------------------------------------

TSSkinMesh::BatchData::BatchedTransform* TSSkinMesh::BatchData::find(std::int32_t bone) const
{
    // Bones share 64 chains, so the bone number must still be compared: bones 6 and 70 both land
    // in chain 6. The unsigned cast keeps the slot in range for a negative bone too, and a bone
    // without a batch gives null.
    for (const Bucket* b = boneBatches[std::uint32_t(bone) % 64u].get(); b; b = b->next.get())
        if (b->bone == bone)
            return b->batch.get();
    return nullptr;
}

// Does not look for an existing batch, so call it only after find returned null. A second add
// would list the bone twice in boneKeys, and applySkin would then apply its batch twice. The
// returned pointer stays valid as more bones are added, since each batch has its own allocation.
TSSkinMesh::BatchData::BatchedTransform* TSSkinMesh::BatchData::add(std::int32_t bone)
{
    auto bucket = std::make_unique<Bucket>();
    bucket->bone = bone;
    bucket->batch = std::make_unique<BatchedTransform>();
    std::unique_ptr<Bucket>& head = boneBatches[std::uint32_t(bone) % 64u];
    // The old chain has to move into the new bucket before head is overwritten, or the assignment
    // would destroy it.
    bucket->next = std::move(head);
    head = std::move(bucket);
    boneKeys.push_back(bone);
    return head->batch.get();
}

TSSkinMesh::TSSkinMesh()
{
    typeAndFlags = SkinMeshType;
    dynamicBuffers = true;
}

void TSSkinMesh::buildBatches()
{
    // The batches are built once. While this flag is set, later changes to the weights, indices or
    // bind pose do not reach them.
    if (batchesBuilt)
        return;
    batchesBuilt = true;
    struct Influence
    {
        std::int32_t bone;
        float weight;
    };
    struct VertexEntry
    {
        std::int32_t vertex;
        std::vector<Influence> influences;
    };
    std::vector<VertexEntry> entries;
    bool warned = false;
    // Stops at the shortest array, so each index read below exists in all three.
    const std::size_t count = std::min({weights.size(), boneIndices.size(), vertexIndices.size()});
    for (std::size_t j = 0; j < count; ++j)
    {
        const std::int32_t vertex = vertexIndices[j];
        const std::int32_t bone = boneIndices[j];
        const float weight = weights[j];
        if (vertex < 0 || bone < 0 || weight == 0.0f)
            continue;
        // Only adjacent influences of the same vertex are merged. If a vertex turns up again later
        // in the arrays, it gets a second entry with its own influence limit, and both entries
        // still add into the same output vertex.
        if (entries.empty() || entries.back().vertex != vertex)
        {
            entries.push_back({vertex, {{bone, weight}}});
            continue;
        }
        std::vector<Influence>& list = entries.back().influences;
        if (list.size() < std::size_t(MaxBonesPerVertex))
        {
            list.push_back({bone, weight});
            continue;
        }
        if (!warned)
        {
            Con::warnLine(
                "At least one vertex has too many bone weights - limiting to the largest %d influences "
                "(see maxBonePerVert in tsMesh).",
                MaxBonesPerVertex);
            warned = true;
        }
        // The list is full, so the new influence must beat the weakest one kept. With 0.5, 0.3 and
        // 0.1 in a full list, a new 0.2 replaces the 0.1, while a new 0.05 is dropped.
        std::size_t smallest = 0;
        for (std::size_t k = 1; k < list.size(); ++k)
            if (list[k].weight < list[smallest].weight)
                smallest = k;
        if (weight > list[smallest].weight)
            list[smallest] = {bone, weight};
    }
    // Dropped influences leave a vertex with a total below its original one, which would pull it
    // toward the origin. Weights of 0.4, 0.3 and 0.1 sum to 0.8 and become 0.5, 0.375 and 0.125.
    // Once one vertex went over the limit, all entries are rescaled, not just the trimmed ones.
    if (warned)
        for (VertexEntry& entry : entries)
        {
            float sum = 0.0f;
            for (const Influence& influence : entry.influences)
                sum += influence.weight;
            // Weights of opposite sign can cancel out, so a zero sum is left alone rather than
            // divided by.
            if (sum != 0.0f)
                for (Influence& influence : entry.influences)
                    influence.weight /= sum;
        }
    const std::vector<Point3F>& positionsIn = batchData.initialPositions;
    const std::vector<Point3F>& normalsIn = batchData.initialNormals;
    for (const VertexEntry& entry : entries)
    {
        const std::size_t v = std::size_t(entry.vertex);
        // A vertex index past the bind pose falls back to zeros instead of reading outside the
        // array.
        const Point3F position = v < positionsIn.size() ? positionsIn[v] : Point3F(0.0f, 0.0f, 0.0f);
        const Point3F normal = v < normalsIn.size() ? normalsIn[v] : Point3F(0.0f, 0.0f, 0.0f);
        for (const Influence& influence : entry.influences)
        {
            BatchData::BatchedTransform* batch = batchData.find(influence.bone);
            if (!batch)
                batch = batchData.add(influence.bone);
            // Each entry carries its own copy of the bind position and normal, so the skinning
            // loop needs no lookup into the source arrays.
            batch->building.push_back({position, influence.weight, normal, entry.vertex});
        }
    }
    for (std::int32_t bone : batchData.boneKeys)
    {
        BatchData::BatchedTransform* batch = batchData.find(bone);
        std::vector<WeightedVertex>& list = batch->building;
        // Ascending vertex order makes the skinning loop walk the output buffer in one direction.
        std::stable_sort(list.begin(), list.end(),
                         [](const WeightedVertex& a, const WeightedVertex& b)
                         { return a.vertexIndex < b.vertexIndex; });
        batch->entryCount = static_cast<std::uint32_t>(list.size());
        // Asking for at least one element keeps the allocation size above zero even for an empty
        // list.
        batch->alignedEntries = reinterpret_cast<WeightedVertex*>(
            TSMeshVertexArray::allocate(std::max<std::size_t>(1, list.size()) * sizeof(WeightedVertex)));
        if (batch->alignedEntries && !list.empty())
            std::memcpy(static_cast<void*>(batch->alignedEntries), list.data(),
                        list.size() * sizeof(WeightedVertex));
        // Swapping with an empty vector releases the build storage, which clear() would keep as
        // capacity.
        std::vector<WeightedVertex>().swap(list);
    }
}

// Writes the given pose into the mesh's vertex array. It relies on buildBatches having run, since
// boneKeys is empty before that and the vertices would merely be cleared.
void TSSkinMesh::applySkin(const std::vector<MatrixF>& nodeTransforms)
{
    // One scratch array serves all skinned meshes and keeps its capacity between calls, so two
    // calls must not overlap.
    static std::vector<MatrixF> sBoneTransforms;
    const std::size_t bones = batchData.initialTransforms.size();
    sBoneTransforms.resize(bones);
    for (std::size_t i = 0; i < bones; ++i)
    {
        // A bone with no node, or with a node outside the supplied pose, uses its initial
        // transform alone.
        const std::int32_t node = i < batchData.nodeIndices.size() ? batchData.nodeIndices[i] : -1;
        if (node >= 0 && std::size_t(node) < nodeTransforms.size())
            sBoneTransforms[i].mul(nodeTransforms[node], batchData.initialTransforms[i]);
        else
            sBoneTransforms[i] = batchData.initialTransforms[i];
    }
    if (!vertexArray.address())
        return;
    TSMeshIntrinsics::clearSkinnedVertices(vertexCount, vertexArray.address(), vertexArray.stride());
    for (std::int32_t bone : batchData.boneKeys)
    {
        const BatchData::BatchedTransform* batch = batchData.find(bone);
        // boneKeys holds no negative bones because buildBatches skips them, so this cast cannot
        // wrap. The test keeps the index inside sBoneTransforms.
        if (!batch || std::size_t(bone) >= bones)
            continue;
        TSMeshIntrinsics::addBoneInfluence(sBoneTransforms[bone], batch->entryCount, batch->alignedEntries,
                                           vertexArray.address(), vertexArray.stride());
    }
}

// Brings the caller's buffers up to date with the pose. When both buffers exist, their counts
// match and skinDirty is false, nothing is reskinned, so a caller that changed nodeTransforms must
// set skinDirty.
void TSSkinMesh::updateSkinBuffers(bool skinDirty, const std::vector<MatrixF>& nodeTransforms,
                                   GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb)
{
    if (!vertexCount && vertexArray.isReady())
        return;
    if (!vertexArray.isReady())
        buildVertexArray();
    // Tested again because building the vertex array may have just settled the count.
    if (!vertexCount)
        return;
    buildBatches();
    // The null tests come first so that the counts are read only from buffers that exist.
    if (vb.isNull() || vb->mNumVerts != vertexCount || pb.isNull() || pb->mIndexCount != indices.size() ||
        skinDirty)
    {
        // These two calls belong together: the vertex array is shared by all users of the mesh, so
        // it must be copied out before another pose overwrites it.
        applySkin(nodeTransforms);
        createBuffers(vb, pb);
    }
}

void TSSkinMesh::buildVertexArray()
{
    buildVertexArrayFrom(batchData.initialPositions, batchData.initialNormals);
}

void TSSkinMesh::drawPrimitives(GFXVertexBufferRef& vb, GFXPrimitiveBufferRef& pb)
{
    drawBuffers(vb, pb);
}

void TSSkinMesh::render(TSMaterialList* materials, const ShapeRenderState& state, bool skinDirty,
                        const std::vector<MatrixF>& nodeTransforms, GFXVertexBufferRef& vb,
                        GFXPrimitiveBufferRef& pb)
{
    updateSkinBuffers(skinDirty, nodeTransforms, vb, pb);
    submitRenderInstances(materials, state, vb, pb);
}

void TSSkinMesh::calcBounds(const MatrixF& transform, Box3F& box, std::int32_t frame, Point3F* centerOut,
                            float* radiusOut)
{
    // A negative frame asks for the bind pose. The bind positions temporarily stand in for the
    // mesh's own, and the array is marked not ready so that the base does not use skinned
    // vertices. Both are restored afterwards, so the mesh must not be used elsewhere during the
    // call.
    if (frame < 0)
    {
        // The bind pose, through the base's plain position path.
        std::vector<Point3F> saved;
        saved.swap(positions);
        positions = batchData.initialPositions;
        const bool ready = vertexArray.isReady();
        vertexArray.setReady(false);
        TSMesh::calcBounds(transform, box, -1, centerOut, radiusOut);
        vertexArray.setReady(ready);
        positions.swap(saved);
        return;
    }
    // The frame number is not passed on. The base works from the mesh's positions and vertex array
    // as they currently stand.
    TSMesh::calcBounds(transform, box, -1, centerOut, radiusOut);
}

// Computes the box of a pose from local copies, leaving the vertex array and batches untouched, so
// no earlier build step is needed.
void TSSkinMesh::calcSkinnedBounds(const std::vector<MatrixF>& nodeTransforms, Box3F& box) const
{
    // As applySkin draws them: each vertex the weighted sum of its bones'
    // moves, the weights of a vertex made to add up to one.
    const std::vector<Point3F>& initial = batchData.initialPositions;
    const std::size_t bones = batchData.initialTransforms.size();
    std::vector<MatrixF> boneTransforms(bones);
    for (std::size_t i = 0; i < bones; ++i)
    {
        const std::int32_t node = i < batchData.nodeIndices.size() ? batchData.nodeIndices[i] : -1;
        if (node >= 0 && std::size_t(node) < nodeTransforms.size())
            boneTransforms[i].mul(nodeTransforms[std::size_t(node)], batchData.initialTransforms[i]);
        else
            boneTransforms[i] = batchData.initialTransforms[i];
    }
    // Totals are gathered in a first pass because each share is divided by the full sum of its
    // vertex: weights 0.6 and 0.2 count as 0.75 and 0.25.
    std::vector<float> sums(initial.size(), 0.0f);
    const std::size_t influences = std::min({vertexIndices.size(), boneIndices.size(), weights.size()});
    for (std::size_t j = 0; j < influences; ++j)
        if (vertexIndices[j] >= 0 && std::size_t(vertexIndices[j]) < initial.size())
            sums[std::size_t(vertexIndices[j])] += weights[j];
    std::vector<Point3F> skinned(initial.size(), Point3F(0.0f, 0.0f, 0.0f));
    for (std::size_t j = 0; j < influences; ++j)
    {
        const std::int32_t v = vertexIndices[j], b = boneIndices[j];
        // Skips influences that name no existing vertex or bone, and a total of zero or less,
        // which could not be used as a divisor. A vertex left without influences stays at the
        // origin and still counts toward the box.
        if (v < 0 || std::size_t(v) >= initial.size() || b < 0 || std::size_t(b) >= bones ||
            sums[std::size_t(v)] <= 0.0f)
            continue;
        Point3F moved;
        boneTransforms[std::size_t(b)].mulP(initial[std::size_t(v)], moved);
        skinned[std::size_t(v)] += moved * (weights[j] / sums[std::size_t(v)]);
    }
    if (skinned.empty())
    {
        box = Box3F(0, 0, 0, 0, 0, 0);
        return;
    }
    // Starting from the first vertex keeps the origin out of the box unless a vertex reaches it.
    box = Box3F(skinned[0], skinned[0]);
    for (const Point3F& p : skinned)
        box.extend(Box3F(p, p));
}

// ---- File record -------------------------------------------------------------------

bool TSSkinMesh::readData(TSBlockReader& reader, bool skip)
{
    batchData.initialPositions.clear();
    if (!readBase(reader, skip))
        return false;
    TSSharedSpan span;
    std::int32_t n = 0;
    // Three words per point, multiplied in 64 bits: a count of 1,000,000,000 gives 3,000,000,000,
    // which a signed 32-bit value could not hold.
    if (!reader.readCount(n) ||
        !reader.takeShared(TSBlockReader::SharedPositions, sharedFrom, 3ull * n, span))
        return false;
    copyShared(batchData.initialPositions, span, n);
    // Normals have no count of their own and reuse that of the positions.
    if (!reader.takeShared(TSBlockReader::SharedNormals, sharedFrom, 3ull * n, span))
        return false;
    copyShared(batchData.initialNormals, span, n);
    if (reader.getVersion() >= 22 && sharedFrom < 0)
    {
        // From version 22 on, an unshared record holds one packed byte per normal. The bytes are
        // not kept, but they must be consumed so that the next count is read from the right place.
        const std::uint8_t* packed = nullptr;
        if (!reader.bytes(n, packed))
            return false;
    }
    // With this list empty, writeData packs each byte anew from the float normals.
    packedNormals.clear();
    std::int32_t b = 0;
    if (!reader.readCount(b) ||
        !reader.takeShared(TSBlockReader::SharedInitialTransforms, sharedFrom, 16ull * b, span))
        return false;
    static_assert(sizeof(MatrixF) == 64, "bone transforms are 16 file words");
    copyShared(batchData.initialTransforms, span, b);
    std::int32_t w = 0;
    // A single count covers vertex indices, bone indices and weights, which follow in that order.
    if (!reader.readCount(w) || !reader.takeShared(TSBlockReader::SharedVertexIndices, sharedFrom, w, span))
        return false;
    copyShared(vertexIndices, span, w);
    if (!reader.takeShared(TSBlockReader::SharedBoneIndices, sharedFrom, w, span))
        return false;
    copyShared(boneIndices, span, w);
    if (!reader.takeShared(TSBlockReader::SharedWeights, sharedFrom, w, span))
        return false;
    copyShared(weights, span, w);
    std::int32_t m = 0;
    if (!reader.readCount(m) || !reader.takeShared(TSBlockReader::SharedNodeIndices, sharedFrom, m, span))
        return false;
    copyShared(batchData.nodeIndices, span, m);
    if (!reader.guard() || !checkRecord(reader))
        return false;

    // Influences and bone slots must name vertices and slots that exist.
    const std::size_t vertices = batchData.initialPositions.size();
    // A bone needs both a transform and a node index, so 30 transforms with 28 node indices allow
    // bones 0 to 27.
    const std::size_t slots = std::min(batchData.initialTransforms.size(), batchData.nodeIndices.size());
    if (vertexIndices.size() != boneIndices.size() || weights.size() != vertexIndices.size())
        return reader.fail("skin influence arrays differ in length");
    // The signed 64-bit comparison lets negative indices through instead of turning them into huge
    // values. buildBatches and calcSkinnedBounds skip such influences.
    for (std::size_t j = 0; j < vertexIndices.size(); ++j)
        if (vertexIndices[j] >= std::int64_t(vertices) || boneIndices[j] >= std::int64_t(slots))
            return reader.fail("skin influence out of range");
    buildTangents(batchData.initialPositions, batchData.initialNormals);
    return true;
}

// Writes the fields in the order readData takes them. A mesh that shares another's data still
// writes its counts, because the reader expects them, but omits the arrays.
void TSSkinMesh::writeData(TSBlockWriter& writer)
{
    writeBase(writer);
    const bool own = sharedFrom < 0;
    const std::vector<Point3F>& initial = batchData.initialPositions;
    writer.write(std::int32_t(initial.size()));
    if (own)
    {
        writer.writeWords(initial.data(), std::uint32_t(initial.size() * 3));
        std::vector<Point3F> normalsOut = batchData.initialNormals;
        // The reader takes as many normals as positions, so the list is cut or padded with (0, 0,
        // 1) to the same length.
        normalsOut.resize(initial.size(), Point3F(0.0f, 0.0f, 1.0f));
        writer.writeWords(normalsOut.data(), std::uint32_t(normalsOut.size() * 3));
        NormalPacker packer;
        // A stored byte is written back unchanged where there is one; otherwise it is packed from
        // the float normal.
        for (std::size_t k = 0; k < normalsOut.size(); ++k)
            writer.write8(k < packedNormals.size() ? packedNormals[k] : packer.pack(normalsOut[k]));
    }
    writer.write(std::int32_t(batchData.initialTransforms.size()));
    if (own)
        writer.writeWords(batchData.initialTransforms.data(),
                          std::uint32_t(batchData.initialTransforms.size() * 16));
    // This one count stands for three arrays, so they must be equally long or the reader would
    // lose its place.
    writer.write(std::int32_t(vertexIndices.size()));
    if (own)
    {
        writer.writeWords(vertexIndices.data(), std::uint32_t(vertexIndices.size()));
        writer.writeWords(boneIndices.data(), std::uint32_t(boneIndices.size()));
        writer.writeWords(weights.data(), std::uint32_t(weights.size()));
    }
    writer.write(std::int32_t(batchData.nodeIndices.size()));
    if (own)
        writer.writeWords(batchData.nodeIndices.data(), std::uint32_t(batchData.nodeIndices.size()));
    writer.guard();
}
