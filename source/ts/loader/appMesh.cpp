// The mesh base: naming conventions, bounds, normals and the conversion
// into a shape mesh.
#include "ts/loader/appMesh.h"

#include <algorithm>
#include <limits>

#include "console/console.h"
#include "ts/loader/appNode.h"
#include "ts/loader/tsShapeLoader.h"
#include "ts/tsSkinMesh.h"

// Filters skin influences, computes bounds and vertex normals, and copies the gathered lists into
// a new shape mesh. Bounds and conversion both pass skin influences through the same filter, so a
// bad one reaches neither the skinned pose nor the shape. The methods share the public lists of
// the mesh, and order matters: for a skinned mesh, computing the bounds rewrites the points, and
// normals and conversion then work from whatever the points hold at that moment.
thread_local std::vector<AppMaterial*> AppMesh::materialTable;

namespace
{
// Inverted on purpose: a first point with x = 5 is below the minimum and above the maximum, so it
// sets both. With no points the box stays inverted.
Box3F invalidBox()
{
    const float big = std::numeric_limits<float>::max();
    return Box3F{Point3F(big, big, big), Point3F(-big, -big, -big)};
}

/// Both tests per axis, as a first point must set minimum and maximum.
void growToPoint(Box3F& box, const Point3F& p)
{
    const float c[3] = {p.x, p.y, p.z};
    float* lo[3] = {&box.minExtents.x, &box.minExtents.y, &box.minExtents.z};
    float* hi[3] = {&box.maxExtents.x, &box.maxExtents.y, &box.maxExtents.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (c[axis] < *lo[axis])
            *lo[axis] = c[axis];
        if (c[axis] > *hi[axis])
            *hi[axis] = c[axis];
    }
}
} // namespace

bool AppMesh::isBillboard()
{
    return AppNames::isBillboardName(getName(true));
}

bool AppMesh::isZBillboard()
{
    return AppNames::isZBillboardName(getName(true));
}

std::vector<std::int32_t> AppMesh::validInfluences(std::size_t boneCount)
{
    // The three lists run in parallel, one entry per influence, so the shortest bounds the loop.
    const std::size_t count = std::min({weightVertices.size(), weightBones.size(), weights.size()});
    const std::size_t vertexLimit = std::min(points.size(), bindPoints.size());
    std::vector<std::int32_t> valid;
    valid.reserve(count);
    for (std::size_t j = 0; j < count; ++j)
    {
        const std::int32_t v = weightVertices[j];
        const std::int32_t b = weightBones[j];
        // The sign tests come before the casts, since -1 as a size_t would be a huge number.
        if (v >= 0 && std::size_t(v) < vertexLimit && b >= 0 && std::size_t(b) < boneCount)
            valid.push_back(std::int32_t(j));
    }
    // Entries beyond the shortest list count as dropped too: 10 vertex entries, 8 weights and one
    // bad bone leave 7 valid and report 3.
    const std::size_t dropped = weightVertices.size() - valid.size();
    if (dropped > 0)
        Con::warnLine("AppMesh - mesh '%s': %u skin influences name a vertex or bone that does not exist; "
                      "they are skipped",
                      getName(false), unsigned(dropped));
    // These are positions in the influence lists, not vertex numbers, in ascending order.
    return valid;
}

void AppMesh::computeMeshBounds(Box3F& bounds)
{
    bounds = invalidBox();
    if (isSkinned())
    {
        const std::size_t boneCount = std::min({boneNodes.size(), bones.size(), boneBindTransforms.size()});
        std::vector<MatrixF> skinning(boneCount);
        for (std::size_t b = 0; b < boneCount; ++b)
        {
            // A null bone stands as identity, so its vertices move by the bind transform alone.
            MatrixF bone = bones[b] ? bones[b]->getTransformAt(-1.0f) : MatrixF(true);
            removeScale(bone);
            skinning[b] = bone * boneBindTransforms[b];
        }
        const std::size_t n = std::min(bindPoints.size(), points.size());
        // Influences are summed into the points, so they must start at zero. The source is
        // bindPoints, which stays untouched, so a second call does not skin twice.
        for (std::size_t i = 0; i < n; ++i)
            points[i] = Point3F(0.0f, 0.0f, 0.0f);
        for (const std::int32_t j : validInfluences(boneCount))
        {
            const std::size_t v = std::size_t(weightVertices[std::size_t(j)]);
            Point3F skinned;
            skinning[std::size_t(weightBones[std::size_t(j)])].mulP(bindPoints[v], skinned);
            points[v] += skinned * weights[std::size_t(j)];
        }
        for (std::size_t i = 0; i < n; ++i)
            growToPoint(bounds, points[i]);
        return;
    }
    MatrixF transform = getTransformAt(-1.0f);
    removeScale(transform);
    for (const Point3F& p : points)
    {
        Point3F moved;
        transform.mulP(p, moved);
        growToPoint(bounds, moved);
    }
}

void AppMesh::computeVertexNormals()
{
    normals.assign(points.size(), Point3F(0.0f, 0.0f, 0.0f));
    const std::size_t pointCount = points.size();
    for (const MeshPrimitive& primitive : primitives)
    {
        // A negative value would turn into a huge one in the casts below.
        if (primitive.start < 0 || primitive.indexCount < 0)
            continue;
        const std::size_t start = std::size_t(primitive.start);
        const std::size_t end = std::min(indices.size(), start + std::size_t(primitive.indexCount));
        // Leftover indices that make no full triangle are ignored: with start 0 and count 7, index
        // 6 is not read.
        for (std::size_t i = start; i + 3 <= end; i += 3)
        {
            const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // Indices come from the document: a corner past the points is a
            // broken triangle, not a place to write.
            if (a >= pointCount || b >= pointCount || c >= pointCount)
                continue;
            Point3F face = mCross(points[c] - points[a], points[b] - points[a]);
            // Unit length before summing gives each triangle the same say at a shared point,
            // whatever its area.
            face.normalize();
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
    }
    for (Point3F& n : normals)
        n.normalize();
}

TSMesh* AppMesh::createShapeMesh()
{
    TSMesh* mesh = nullptr;
    if (isSkinned())
    {
        auto* skin = new TSSkinMesh;
        for (const std::int32_t j : validInfluences(boneNodes.size()))
        {
            skin->weights.push_back(weights[std::size_t(j)]);
            skin->boneIndices.push_back(weightBones[std::size_t(j)]);
            skin->vertexIndices.push_back(weightVertices[std::size_t(j)]);
        }
        skin->batchData.nodeIndices = boneNodes;
        skin->batchData.initialTransforms = boneBindTransforms;
        // Keeps one transform per bone node: 4 nodes with 3 transforms get identity for the
        // fourth, and surplus transforms are cut.
        skin->batchData.initialTransforms.resize(boneNodes.size(), MatrixF(true));
        skin->batchData.initialPositions = bindPoints;
        skin->batchData.initialNormals = bindNormals;
        mesh = skin;
    }
    else
        mesh = new TSMesh;

    mesh->positions = points;
    mesh->normals = normals;
    mesh->texCoords = uvs;
    mesh->primitives = primitives;
    mesh->indices = indices;
    mesh->colors = colors;
    mesh->texCoords2 = uvs2;
    mesh->hasColors = !colors.empty();
    mesh->hasTexCoords2 = !uvs2.empty();

    // Or-ed in, so bits the new mesh already carries survive.
    mesh->typeAndFlags |= flags;
    mesh->updateBounds();
    mesh->frameCount = frameCount;
    mesh->matFrameCount = materialFrameCount;
    mesh->frameVertexCount = pointsPerFrame;
    // Has to follow the copies above, as it takes the mesh's own positions and normals.
    mesh->buildTangents(mesh->positions, mesh->normals);
    mesh->packedNormals.clear();
    return mesh;
}
