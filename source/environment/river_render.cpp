// How a river draws: the far mesh of one quad per segment built with the
// geometry, the per-frame split into near and far runs of segments, the
// near grid rebuilt every frame, the draw itself through the water
// materials, the river's constants and its water plane.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/console.h"
#include "environment/river.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "materials/baseMatInstance.h"
#include "materials/materialParameters.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "math/mathUtils.h"
#include "scene/sceneRenderState.h"

namespace
{
// Gives the spacing of slice centres, from which both the row counts and the texture coordinate
// along the river are derived.
float riverDistance(const Point3F& a, const Point3F& b)
{
    return std::sqrt((a - b).lenSquared());
}
} // namespace

// Works in three steps whose order matters: grid sizes per segment, then vCoord per slice, then
// the far mesh, which copies vCoord into its vertices. The near grid is only measured here;
// buildHighDetailBuffers fills it while drawing.
void River::buildRenderBuffers()
{
    // The near grid of the last frame belongs to the old segments.
    mHighVertexBuffer = nullptr;
    mHighPrimitiveBuffer = nullptr;
    mHighVertCount = 0;
    mHighTriangleCount = 0;
    // The floor of 0.1 keeps the column count at one or more for a positive subdivide length, even
    // with no nodes. buildHighDetailBuffers divides by that count.
    float maxWidth = 0.1f;
    for (const RiverNode& node : mNodes)
        maxWidth = std::max(maxWidth, node.width);
    const float subdivide = usedSubdivideLength();
    // Counted wide: a crafted width over a tiny length must not wrap.
    const double columns =
        std::min(std::ceil(double(maxWidth) / double(subdivide)), double(kMaxHighVertices));
    // The cast is done after the limit, so it can't overflow. A width of 10 over a length of 4
    // gives ceil(2.5) = 3 columns, shared by all segments.
    mColumnCount = std::int32_t(columns);
    for (RiverSegment& segment : mSegments)
    {
        const float length = riverDistance(mSlices[segment.slice1].center, mSlices[segment.slice0].center);
        // A segment of no length still gets one row, since the row count is a divisor later. A
        // length of 9 over 5 gives 2 rows.
        const double rows = length > 0.0f ? std::ceil(double(length) / double(subdivide)) : 1.0;
        segment.rows = std::int32_t(std::min(rows, double(kMaxHighVertices)));
        segment.columns = mColumnCount;
        // A grid has one more line of vertices than cells each way: 2 rows and 3 columns make 3 *
        // 4 = 12 vertices and 2 * 3 * 2 = 12 triangles. The products are formed in 64 bits and
        // then capped for the 32-bit fields.
        const std::int64_t verts = std::int64_t(segment.rows + 1) * (segment.columns + 1);
        const std::int64_t triangles = std::int64_t(segment.rows) * segment.columns * 2;
        segment.numVerts = std::int32_t(std::min<std::int64_t>(verts, INT32_MAX));
        segment.numTriangles = std::int32_t(std::min<std::int64_t>(triangles, INT32_MAX));
        // The totals stop at the maximum and do not wrap. They cover the whole river until
        // buildHighDetailBuffers replaces them with the counts of the near segments.
        mHighVertCount = std::uint32_t(
            std::min<std::uint64_t>(std::uint64_t(mHighVertCount) + segment.numVerts, UINT32_MAX));
        mHighTriangleCount = std::uint32_t(
            std::min<std::uint64_t>(std::uint64_t(mHighTriangleCount) + segment.numTriangles, UINT32_MAX));
    }

    // vCoord is the distance travelled along the slice centres: centres 10 and then 5 apart get 0,
    // 10 and 15.
    float d = 0.0f;
    for (std::uint32_t k = 0; k < mSlices.size(); ++k)
    {
        mSlices[k].vCoord = d;
        if (k + 1 < mSlices.size())
            d += riverDistance(mSlices[k + 1].center, mSlices[k].center);
    }

    // Cleared ahead of the early returns below, so a failed or skipped build leaves null buffers,
    // which renderSurface tests before it draws the far runs.
    mLowVertexBuffer = nullptr;
    mLowPrimitiveBuffer = nullptr;
    mLowVertCount = 0;
    mLowTriangleCount = 0;
    // Each slice gives a left and a right vertex. The product is 64 bits wide so that the limit
    // test sees the true number.
    const std::uint64_t lowVerts = 2ull * mSlices.size();
    if (lowVerts > kMaxLowVertices)
    {
        Con::warnLine(
            "River::buildRenderBuffers - the river has %u slices, more than 16-bit indices reach; its "
            "far mesh is not built",
            mSlices.size());
        return;
    }
    GFXDevice* device = GFXDevice::get();
    if (!device || mSegments.empty())
        return;
    const auto vertices = std::uint32_t(lowVerts);
    const std::uint32_t triangles = 2 * mSegments.size();
    GFXVertexBufferRef vb;
    GFXPrimitiveBufferRef pb;
    vb.set(device, vertices, WaterVertex::getLayout(), sizeof(WaterVertex), StaticBuffer);
    pb.set(device, triangles * 3, triangles, StaticBuffer);
    auto* vertex = vb ? static_cast<WaterVertex*>(vb->lock(0, vertices)) : nullptr;
    std::uint16_t* index = pb ? pb->lock(0, triangles * 3) : nullptr;
    // If just one lock succeeded it has to be released here. The local references then drop both
    // buffers, and the members stay null.
    if (!vertex || !index)
    {
        if (vertex)
            vb->unlock();
        if (index)
            pb->unlock();
        return;
    }
    for (std::uint32_t k = 0; k < mSlices.size(); ++k)
    {
        const RiverSlice& s = mSlices[k];
        // The left vertex has the even index and the right one the odd. The x coordinate runs from
        // minus to plus half the width, the same edge values the near grid computes, so the
        // texture lines up where near and far runs meet.
        vertex[2 * k] = WaterVertex{s.leftTop, s.normal, Point2F(-s.width / 2.0f, s.vCoord), {0, 0, 0, 0}};
        vertex[2 * k + 1] =
            WaterVertex{s.rightTop, s.normal, Point2F(s.width / 2.0f, s.vCoord), {0, 0, 0, 0}};
    }
    for (std::uint32_t j = 0; j < mSegments.size(); ++j)
    {
        // This relies on segment j joining slices j and j + 1. Segment 3 starts at vertex 6 and
        // gives the triangles 6, 8, 9 and 6, 9, 7.
        const auto a = std::uint16_t(2 * j);
        const std::uint16_t at[6] = {a, std::uint16_t(a + 2), std::uint16_t(a + 3),
                                     a, std::uint16_t(a + 3), std::uint16_t(a + 1)};
        std::copy(at, at + 6, index + 6 * j);
    }
    vb->unlock();
    pb->unlock();
    // The members take the buffers only once both are filled and unlocked.
    mLowVertexBuffer = vb;
    mLowPrimitiveBuffer = pb;
    mLowVertCount = vertices;
    mLowTriangleCount = triangles;
}

// Sorts the segments into near and far by their distance from c and joins neighbours of the same
// kind into runs. Both ends of a run are inclusive. Near, near, far, near gives the near runs 0 to
// 1 and 3 to 3 and the far run 2 to 2.
void River::buildRenderBatches(const Point3F& c)
{
    mHighBatches.clear();
    mLowBatches.clear();
    // Room for the worst split (alternating runs) at once: the vectors grow
    // in small blocks.
    mHighBatches.reserve(mSegments.size() / 2 + 1);
    mLowBatches.reserve(mSegments.size() / 2 + 1);
    // Squared once here because the distances below are compared as squares, which saves a root
    // per segment.
    const float limit = mLowLODDistance * mLowLODDistance;
    bool runNear = false;
    for (std::uint32_t k = 0; k < mSegments.size(); ++k)
    {
        const RiverSlice& a = mSlices[mSegments[k].slice0];
        const RiverSlice& b = mSlices[mSegments[k].slice1];
        // The surface quad is measured as its two triangles and the closer one decides, so a long
        // segment counts as near even when just one corner is close.
        const float squared = std::min(MathUtils::distanceToTriangle(a.leftTop, b.leftTop, b.rightTop, c),
                                       MathUtils::distanceToTriangle(a.leftTop, b.rightTop, a.rightTop, c));
        // A segment exactly at the limit is far.
        const bool isNear = limit > squared;
        Vector<RiverRenderBatch>& list = isNear ? mHighBatches : mLowBatches;
        // The first segment has no predecessor, so it must open a run; without the k > 0 test a
        // far first segment would call last() on an empty list.
        if (k > 0 && isNear == runNear)
            list.last().endSegment = k;
        else
        {
            RiverRenderBatch batch;
            batch.startSegment = batch.endSegment = k;
            list.push_back(batch);
        }
        runNear = isNear;
    }
}

// Makes two passes over the near runs, vertices and then indices. Both visit the segments in the
// same order, and the index pass finds a segment's vertices by adding up numVerts, so that field
// must equal the number of vertices the first pass writes.
void River::buildHighDetailBuffers()
{
    std::uint64_t vertSum = 0, triangleSum = 0;
    for (const RiverRenderBatch& batch : mHighBatches)
        for (std::uint32_t k = batch.startSegment; k <= batch.endSegment; ++k)
        {
            vertSum += std::uint64_t(mSegments[k].numVerts);
            triangleSum += std::uint64_t(mSegments[k].numTriangles);
        }
    GFXDevice* device = GFXDevice::get();
    // Summed in 64 bits, so capped segment counts can't wrap below the limit. Past it, or without
    // a device, both buffers are dropped and renderSurface skips the near runs.
    if (vertSum > kMaxHighVertices || triangleSum * 3 > kMaxHighIndices || !device)
    {
        mHighVertexBuffer = nullptr;
        mHighPrimitiveBuffer = nullptr;
        return;
    }
    mHighVertCount = std::uint32_t(vertSum);
    mHighTriangleCount = std::uint32_t(triangleSum);
    // Volatile because the contents depend on the camera and are written again each time near
    // segments are drawn.
    mHighVertexBuffer.set(device, mHighVertCount, WaterVertex::getLayout(), sizeof(WaterVertex),
                          VolatileBuffer);
    mHighPrimitiveBuffer.set(device, mHighTriangleCount * 3, mHighTriangleCount, VolatileBuffer);
    auto* vertex =
        mHighVertexBuffer ? static_cast<WaterVertex*>(mHighVertexBuffer->lock(0, mHighVertCount)) : nullptr;
    std::uint16_t* index =
        mHighPrimitiveBuffer ? mHighPrimitiveBuffer->lock(0, mHighTriangleCount * 3) : nullptr;
    if (!vertex || !index)
    {
        if (vertex)
            mHighVertexBuffer->unlock();
        if (index)
            mHighPrimitiveBuffer->unlock();
        mHighVertexBuffer = nullptr;
        mHighPrimitiveBuffer = nullptr;
        return;
    }

    std::uint32_t written = 0;
    for (RiverRenderBatch& batch : mHighBatches)
    {
        batch.startVert = written;
        batch.vertCount = 0;
        // Holds the normal of the segment before this one. The start value is not used, as the
        // first segment of a run takes its own normal.
        Point3F previous(0.0f, 0.0f, 1.0f);
        for (std::uint32_t k = batch.startSegment; k <= batch.endSegment; ++k)
        {
            const RiverSegment& segment = mSegments[k];
            // The Top plane's normal points opposite to the surface normal, hence the minus sign;
            // computeWaterPlane subtracts it for the same reason.
            const Point3F n = -segment.planes[RiverSegment::Top].getNormal();
            const RiverSlice& a = mSlices[segment.slice0];
            const RiverSlice& b = mSlices[segment.slice1];
            for (std::int32_t row = 0; row <= segment.rows; ++row)
            {
                const float v = float(row) / float(segment.rows);
                const float rowWidth = (1.0f - v) * a.width + v * b.width;
                // Neighbouring segments each write the row they share. Giving the second copy the
                // earlier segment's normal makes both copies shade alike, and the change of normal
                // is spread over the first row of quads.
                const Point3F normal = row == 0 && k != batch.startSegment ? previous : n;
                const Point3F leftEdge = a.leftTop * (1.0f - v) + b.leftTop * v;
                const Point3F rightEdge = a.rightTop * (1.0f - v) + b.rightTop * v;
                for (std::int32_t column = 0; column <= segment.columns; ++column)
                {
                    const float u = float(column) / float(segment.columns);
                    // The x coordinate follows the interpolated width: between widths 10 and 6,
                    // halfway along, the row is 8 wide, and u = 0.25 gives -2.
                    vertex[written++] =
                        WaterVertex{leftEdge * (1.0f - u) + rightEdge * u,
                                    normal,
                                    Point2F((u - 0.5f) * rowWidth, a.vCoord + (b.vCoord - a.vCoord) * v),
                                    {0, 0, 0, 0}};
                    ++batch.vertCount;
                }
            }
            previous = n;
        }
    }

    std::uint32_t indices = 0;
    // Counts through all runs without a reset, so the indices are absolute positions in the buffer
    // and the draw call uses a base vertex of 0.
    std::uint32_t base = 0;
    for (RiverRenderBatch& batch : mHighBatches)
    {
        batch.startIndex = indices;
        batch.indexCount = 0;
        batch.triangleCount = 0;
        for (std::uint32_t k = batch.startSegment; k <= batch.endSegment; ++k)
        {
            const RiverSegment& segment = mSegments[k];
            const std::uint32_t stride = std::uint32_t(segment.columns) + 1;
            for (std::int32_t row = 0; row < segment.rows; ++row)
                for (std::int32_t column = 0; column < segment.columns; ++column)
                {
                    // With 3 columns the stride is 4. Base 0, row 1, column 2 gives d = 6 and the
                    // triangles 6, 10, 11 and 6, 11, 7, wound like those of the far mesh.
                    const std::uint32_t d = base + stride * std::uint32_t(row) + std::uint32_t(column);
                    const std::uint32_t at[6] = {d, d + stride, d + stride + 1, d, d + stride + 1, d + 1};
                    for (std::uint32_t i : at)
                        index[indices++] = std::uint16_t(i);
                    batch.indexCount += 6;
                    batch.triangleCount += 2;
                }
            base += std::uint32_t(segment.numVerts);
        }
    }
    mHighVertexBuffer->unlock();
    mHighPrimitiveBuffer->unlock();
}

// ---- The draw ------------------------------------------------------------------------

void River::renderSurface(SceneRenderState* state)
{
    if (!state)
        return;
    // The slices already hold world positions, so the object transform is the identity. It is
    // static because sceneData keeps a pointer to it.
    static const MatrixF identity(true);
    MaterialSceneData sceneData;
    fillWaterSceneData(sceneData, state);
    sceneData.objectToWorld = &identity;
    sceneData.wireframe = sceneData.wireframe || smWireframe;

    const std::int32_t index = currentMaterialIndex();
    if (!prepareMaterial(index) || !mMatInstances[index])
        return;
    BaseMatInstance* material = mMatInstances[index].get();
    const WaterShaderHandles handles = mHandles[index];
    // Puts the device's transforms back on whichever return ends the draw.
    GFXTransformSaver saver;
    applyShaderConstants(state, material, handles);
    buildRenderBatches(state->getCameraTransform().getPosition());
    if (!smShowRiver || (mHighBatches.empty() && mLowBatches.empty()))
        return;
    // With no near runs the buffers of an earlier frame may remain, but the near loop below then
    // has nothing to draw.
    if (!mHighBatches.empty())
        buildHighDetailBuffers();
    mMatrixSet->restoreSceneMatrices();
    mMatrixSet->setObjectToWorld(identity);

    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Each material pass draws the far runs and the near runs again with that pass's textures and
    // constants.
    while (material->nextPass(state, sceneData))
    {
        material->applySceneInfo(state, sceneData);
        material->applyTransforms(*mMatrixSet, state);
        bindWaterTextures(index, material->getCurrentPass(), handles);
        if (mLowVertexBuffer && mLowPrimitiveBuffer)
        {
            device->bindVertexBuffer(mLowVertexBuffer);
            device->bindPrimitiveBuffer(mLowPrimitiveBuffer);
            for (const RiverRenderBatch& batch : mLowBatches)
            {
                const std::uint32_t s = batch.startSegment;
                const std::uint32_t e = batch.endSegment;
                // A run of segments 2 to 4 touches slices 2 to 5: lowest vertex 4, 8 vertices,
                // first index 12 and 6 triangles.
                device->drawIndexedPrimitive(GFXTriangleList, 0, 2 * s, 2 * (e - s) + 4, 6 * s,
                                             2 * (e - s) + 2);
            }
        }
        if (mHighVertexBuffer && mHighPrimitiveBuffer)
        {
            device->bindVertexBuffer(mHighVertexBuffer);
            device->bindPrimitiveBuffer(mHighPrimitiveBuffer);
            for (const RiverRenderBatch& batch : mHighBatches)
                device->drawIndexedPrimitive(GFXTriangleList, 0, batch.startVert, batch.vertCount,
                                             batch.startIndex, batch.triangleCount);
        }
    }
}

void River::applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                                 const WaterShaderHandles& handles)
{
    // Set ahead of the parent call, so the undulation distance already matches the near and far
    // split when the parent applies its constants.
    mUndulateMaxDist = mLowLODDistance;
    Parent::applyShaderConstants(state, material, handles);
    MaterialParameters* p = material ? material->getMaterialParameters() : nullptr;
    if (!p)
        return;
    // A material whose shader lacks a constant has a null or invalid handle for it, and that value
    // is skipped.
    const auto valid = [](MaterialParameterHandle* h) { return h && h->isValid(); };
    if (valid(handles.gridElementSize))
        p->set(handles.gridElementSize, 1.0f);
    if (valid(handles.modelMat))
        p->set(handles.modelMat, MatrixF(true), GFXSCT_Float4x4);
    if (valid(handles.baseColor))
    {
        // The fog colour is stored in bytes and the shader gets 0 to 1: 255 becomes 1.0 and 51
        // becomes 0.2.
        const ColorI& c = mWaterFogData.color;
        p->set(handles.baseColor,
               ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    }
    // mWaterPos is the point found by computeWaterPlane in updateUnderwaterFog, so the height is
    // that of the river near the camera.
    if (valid(handles.reflectParams))
        p->set(handles.reflectParams, Point4F(mWaterPos.z, 0.0f, 1000.0f, cubemapSelector()));
    if (valid(handles.reflectNormal))
        p->set(handles.reflectNormal,
               Point3F(mPlaneReflector.refPlane.x, mPlaneReflector.refPlane.y, mPlaneReflector.refPlane.z));
}

// The point comes from the one segment closest to c, while the normal is the mean direction over
// the whole river. The plane therefore passes through the water near the camera but does not tilt
// with the local slope.
void River::computeWaterPlane(const Point3F& c, Plane3F& plane, Point3F& point)
{
    point = Point3F(0.0f, 0.0f, 0.0f);
    Point3F normal(0.0f, 0.0f, 0.0f);
    float best = 0.0f;
    for (std::uint32_t k = 0; k < mSegments.size(); ++k)
    {
        const RiverSegment& segment = mSegments[k];
        Point3F nearest;
        MathUtils::closestPointOnSegment(nearest, mSlices[segment.slice0].center,
                                         mSlices[segment.slice1].center, c);
        const float squared = (nearest - c).lenSquared();
        // The k == 0 test accepts the first segment, since best holds no real distance yet.
        if (k == 0 || squared < best)
        {
            best = squared;
            point = nearest;
        }
        normal -= segment.planes[RiverSegment::Top].getNormal();
    }
    if (mReflectNormalUp)
        normal = Point3F(0.0f, 0.0f, 1.0f);
    else
    {
        const float length = std::sqrt(normal.lenSquared());
        // Normals that cancel out leave a sum too short to divide by, and it is then kept as it
        // is.
        if (length > 1e-4f)
            normal /= length;
    }
    plane.setPlaneFromPointNormal(point, normal);
}

void River::updateUnderwaterFog(SceneRenderState* state)
{
    // The plane and point are refreshed before the parent works on the fog. Without a state the
    // last ones stay in use.
    if (state)
        computeWaterPlane(state->getCameraTransform().getPosition(), mWaterFogData.plane, mWaterPos);
    Parent::updateUnderwaterFog(state);
}
