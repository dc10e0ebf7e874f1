// Turning a mesh road's nodes into slices where the spline bends, the
// slices into segments, and on the client the segments into the three
// surface buffers; the frame's submission of those surfaces.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/sim/sim.h"
#include "environment/meshRoad.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "math/mathUtils.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "util/catmullRom.h"

namespace
{
/// The spline's control value: the node's eight floats.
struct MeshRoadSplineNode
{
    Point3F position;
    float width;
    float depth;
    Point3F normal;
};
// The node's 3 + 1 + 1 + 3 floats take 8 x 4 = 32 bytes with no padding, so the spline can work on
// the struct as a plain run of floats.
static_assert(sizeof(MeshRoadSplineNode) == 32);

/// Position, normal, tangent and one texture coordinate.
struct MeshRoadVertex
{
    // The member order has to follow the layout that getVertexLayout returns, since the buffers
    // are created from that layout together with sizeof(MeshRoadVertex).
    Point3F point;
    Point3F normal;
    Point3F tangent;
    Point2F texCoord;
};
static_assert(sizeof(MeshRoadVertex) == 44, "the mesh road's vertex is 44 bytes");

// Each component is tested alone, against about 0.01, so (0.009, 0.009, 0.009) counts as zero
// although its length is about 0.016.
bool meshRoadZero(const Point3F& v)
{
    return v.x * v.x <= 1e-4f && v.y * v.y <= 1e-4f && v.z * v.z <= 1e-4f;
}

/// Normalised when longer than 1e-4, else unchanged.
Point3F meshRoadSoftNormalised(Point3F v)
{
    // A vector that meshRoadZero accepts gets length 0 here and comes back unscaled, so callers
    // must be ready for a result that is not a unit vector.
    const float length = meshRoadZero(v) ? 0.0f : std::sqrt(v.lenSquared());
    if (length > 1e-4f)
        v /= length;
    return v;
}

Box3F meshRoadCornerBox(const MeshRoadSlice& s)
{
    Box3F box(s.leftTop, s.leftTop);
    for (const Point3F& p : {s.rightTop, s.leftBottom, s.rightBottom})
        box.extend(Box3F(p, p));
    return box;
}
} // namespace

// Both buildRenderBuffers and initMaterials take the layout from here, so a material instance and
// the buffers it draws agree on the vertex format.
GFXVertexLayout* MeshRoad::getVertexLayout()
{
    return GFXVertexLayout::getPosNormalTangentTexVertex();
}

void MeshRoad::placeWorldBox(const Box3F& box)
{
    // The transform is a pure translation, so the object box is the world box moved back.
    const Point3F origin = getTransform().getPosition();
    // The flag is up for this one call, so code reached from setObjBox can tell this placement
    // from other box changes. With the origin at x = 10, a world box from 12 to 20 is stored as 2
    // to 10.
    mPlacing = true;
    setObjBox(Box3F(box.minExtents - origin, box.maxExtents - origin));
    mPlacing = false;
}

// With fewer than two nodes this returns before it touches mSlices or mSegments, so the geometry
// built last stays in place; prepareRender makes the same test and does not draw it.
void MeshRoad::buildGeometry()
{
    const std::uint32_t count = mNodes.size();
    if (count < 2)
        return;

    std::vector<MeshRoadSplineNode> controls(count);
    for (std::uint32_t i = 0; i < count; ++i)
        controls[i] = {mNodes[i].point, mNodes[i].width, mNodes[i].depth, mNodes[i].normal};
    CatmullRom<MeshRoadSplineNode> spline;
    spline.initialize(count, controls.data());

    std::vector<MeshRoadSlice> slices;
    // These two describe the last slice kept, not the last probe, so a gentle curve adds up its
    // turn over several probes until it passes mBreakAngle. A zero lastDir is replaced by the next
    // probe's direction.
    Point3F lastPos = spline.evaluate(0.0f).position;
    Point3F lastDir(0.0f, 0.0f, 0.0f);
    // Every span keeps one probe of the budget for its node.
    std::uint64_t budget = std::max<std::uint64_t>(kMaxRoadProbes, count);
    bool full = false;
    for (std::uint32_t i = 1; i < count && !full; ++i)
    {
        const float t0 = spline.getTime(i - 1);
        const float t1 = spline.getTime(i);
        const float len = spline.getLength(t0, t1);
        std::uint32_t n = 1;
        // About one probe per unit of length: 7.2 gives 8. The length is compared with the cap
        // before the cast, because converting a float too large for the integer type is undefined.
        if (len > 1.0f)
            n = len < float(kMaxSpanProbes) ? std::uint32_t(std::ceil(len)) : kMaxSpanProbes;
        // The nodes from i on are held back, so the subtraction cannot wrap and later spans still
        // get a probe. With a budget of 10 and 3 nodes, a long first span may take 10 - 2 = 8; the
        // 2 left give the second span 2 - 1 = 1.
        const std::uint64_t spare = budget - (count - i);
        n = std::uint32_t(std::max<std::uint64_t>(1, std::min<std::uint64_t>(n, spare)));
        budget -= n;
        const float step = (t1 - t0) / float(n);
        const bool lastSpan = i + 1 == count;
        // A span leaves its end point to the next span's j = 0, which avoids two slices at one
        // node. The last span has no successor and takes one probe more, which lands on t1.
        const std::uint32_t samples = lastSpan ? n + 1 : n;
        for (std::uint32_t j = 0; j < samples; ++j)
        {
            const float t = float(j) * step + t0;
            const MeshRoadSplineNode v = spline.evaluate(t);
            const Point3F dir = meshRoadSoftNormalised(v.position - lastPos);
            if (meshRoadZero(lastDir))
                lastDir = dir;
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN and a bend would go unnoticed.
            const float angle = std::acos(std::clamp(mDot(dir, lastDir), -1.0f, 1.0f)) * (180.0f / 3.1415927f);
            // A probe becomes a slice at a node, at the road's end, or where the direction has
            // turned by more than mBreakAngle. The negated comparison makes a NaN angle or limit
            // count as no bend.
            if (j != 0 && !(lastSpan && j == samples - 1) && !(angle > mBreakAngle))
                continue;
            if (slices.size() >= kMaxSlices)
            {
                Con::warnLine("MeshRoad::buildGeometry - the road bends into more than %u slices; the rest of it "
                              "from node %u on is left out",
                              kMaxSlices, i - 1);
                full = true;
                break;
            }
            MeshRoadSlice slice;
            slice.center = v.position;
            slice.width = v.width;
            slice.depth = v.depth;
            slice.normal = meshRoadZero(v.normal) ? Point3F(0.0f, 0.0f, 1.0f) : meshRoadSoftNormalised(v.normal);
            // A normal so large that its squared length overflows to infinity is divided down to
            // zero, so the result is tested once more before solidNodeFrame relies on it.
            if (meshRoadZero(slice.normal))
                slice.normal = Point3F(0.0f, 0.0f, 1.0f);
            slice.splineTime = t;
            slice.parentNode = std::int32_t(i - 1);
            slices.push_back(slice);
            lastDir = dir;
            lastPos = slice.center;
        }
    }

    // All centres must be in mSlices before the loop below, because getSliceTransform looks at the
    // slices before and after the one it is asked for.
    mSlices.setSize(std::uint32_t(slices.size()));
    std::copy(slices.begin(), slices.end(), mSlices.begin());
    for (std::uint32_t k = 0; k < mSlices.size(); ++k)
    {
        MatrixF m(true);
        getSliceTransform(k, m);
        MeshRoadSlice& s = mSlices[k];
        s.right = m.getColumn3F(0);
        s.forward = m.getColumn3F(1);
        s.up = m.getColumn3F(2);
        // The centre lies on the top surface. With width 8, depth 2 and an upright slice at height
        // 10, the top corners sit 4 to each side at height 10 and the bottom corners at height 8.
        s.leftTop = s.center - s.right * (s.width * 0.5f);
        s.rightTop = s.center + s.right * (s.width * 0.5f);
        s.leftBottom = s.leftTop - s.up * s.depth;
        s.rightBottom = s.rightTop - s.up * s.depth;
    }
    Box3F world = meshRoadCornerBox(mSlices[0]);
    for (const MeshRoadSlice& s : mSlices)
        world.extend(meshRoadCornerBox(s));
    placeWorldBox(world);
    buildSegments();
}

void MeshRoad::getSliceTransform(std::uint32_t k, MatrixF& out) const
{
    // An index past the end leaves the caller's matrix as it was. The last slice has no successor
    // and takes its direction from the one before it.
    if (k >= mSlices.size())
        return;
    const Point3F* next = k + 1 < mSlices.size() ? &mSlices[k + 1].center : nullptr;
    const Point3F* previous = k > 0 ? &mSlices[k - 1].center : nullptr;
    solidNodeFrame(next, previous, mSlices[k].center, mSlices[k].normal, out);
}

void MeshRoad::buildSegments()
{
    mSegments.clear();
    // Room for all at once: the vector grows in small blocks.
    mSegments.reserve(mSlices.size());
    const MatrixF& toObject = getWorldTransform();
    for (std::uint32_t k = 0; k + 1 < mSlices.size(); ++k)
    {
        const MeshRoadSlice& a = mSlices[k];
        const MeshRoadSlice& b = mSlices[k + 1];
        MeshRoadSegment segment;
        segment.slice0 = k;
        segment.slice1 = k + 1;
        // The planes run left, right, first slice, second slice, top, bottom. The points are
        // ordered so that (second - first) x (third - first) points out of the segment for all
        // six; swapping two points would turn that plane round.
        planeFromPoints(segment.planes[0], a.leftBottom, a.leftTop, b.leftTop);
        planeFromPoints(segment.planes[1], b.rightBottom, b.rightTop, a.rightTop);
        planeFromPoints(segment.planes[2], a.rightBottom, a.rightTop, a.leftTop);
        planeFromPoints(segment.planes[3], b.leftTop, b.rightTop, b.rightBottom);
        planeFromPoints(segment.planes[4], b.rightTop, b.leftTop, a.leftTop);
        planeFromPoints(segment.planes[5], a.leftBottom, b.leftBottom, b.rightBottom);
        segment.worldBox = meshRoadCornerBox(a);
        segment.worldBox.extend(meshRoadCornerBox(b));
        segment.objectBox = segment.worldBox;
        toObject.mul(segment.objectBox);
        mSegments.push_back(segment);
    }
    if (isClientObject())
        buildRenderBuffers();
}

void MeshRoad::buildRenderBuffers()
{
    const std::uint32_t S = mSlices.size();
    const std::uint32_t G = mSegments.size();
    if (S < 2)
        return;
    // More subdivisions than 16-bit indices can address build no top at all.
    const std::uint64_t w = std::uint64_t(std::max(mWidthSubdivisions, 0));
    // The 64-bit products cannot wrap before they are compared with kMaxVertices. Ten slices with
    // two subdivisions give the top 10 x 4 = 40 vertices and 9 x 3 x 2 = 54 triangles; the sides
    // get 40 vertices and 9 x 4 + 4 = 40 triangles, the last 4 closing the ends.
    const std::uint64_t counts[SurfaceCount] = {std::uint64_t(S) * (w + 2), std::uint64_t(S) * 2,
                                                std::uint64_t(S) * 4};
    const std::uint64_t triangles[SurfaceCount] = {std::uint64_t(G) * (w + 1) * 2, std::uint64_t(G) * 2,
                                                   std::uint64_t(G) * 4 + 4};

    // The test also turns a NaN length into the minimum. Slices 5 apart with a texture length of
    // 10 get the coordinates 0, 0.5, 1.
    const float textureLength = mTextureLength > kMinTextureLength ? mTextureLength : kMinTextureLength;
    mSlices[0].vCoord = 0.0f;
    for (std::uint32_t k = 1; k < S; ++k)
        mSlices[k].vCoord =
            mSlices[k - 1].vCoord + std::sqrt((mSlices[k].center - mSlices[k - 1].center).lenSquared()) /
                                        textureLength;

    GFXDevice* device = GFXDevice::get();
    for (std::uint32_t surface = 0; surface < SurfaceCount; ++surface)
    {
        // Cleared first, so a surface that is refused or fails below is left with null buffers,
        // which prepareRender skips while the other surfaces still draw.
        mVertexBuffers[surface] = nullptr;
        mPrimitiveBuffers[surface] = nullptr;
        mVertexCounts[surface] = 0;
        mTriangleCounts[surface] = 0;
        if (counts[surface] > kMaxVertices)
        {
            Con::warnLine("MeshRoad::buildRenderBuffers - surface %u needs %llu vertices, more than %u; it is "
                          "not built",
                          surface, static_cast<unsigned long long>(counts[surface]), kMaxVertices);
            continue;
        }
        const auto vertices = std::uint32_t(counts[surface]);
        const auto prims = std::uint32_t(triangles[surface]);
        if (!device)
            continue;
        GFXVertexBufferRef vb;
        GFXPrimitiveBufferRef pb;
        vb.set(device, vertices, getVertexLayout(), sizeof(MeshRoadVertex), StaticBuffer);
        pb.set(device, prims * 3, prims, StaticBuffer);
        auto* vertex = vb ? static_cast<MeshRoadVertex*>(vb->lock(0, vertices)) : nullptr;
        std::uint16_t* index = pb ? pb->lock(0, prims * 3) : nullptr;
        if (!vertex || !index)
        {
            // Either lock may have succeeded alone, so each is undone by itself.
            if (vertex)
                vb->unlock();
            if (index)
                pb->unlock();
            continue;
        }
        std::uint32_t at = 0;
        // Vertices are appended in call order, and the index arithmetic further down depends on
        // that order within each slice.
        const auto put = [&](const Point3F& p, const Point3F& n, const Point3F& t, float u, float v)
        {
            MeshRoadVertex& out = vertex[at++];
            out.point = p;
            out.normal = n;
            out.tangent = t;
            out.texCoord = Point2F(u, v);
        };
        for (const MeshRoadSlice& s : mSlices)
        {
            if (surface == Top)
            {
                put(s.leftTop, s.up, s.forward, 1.0f, s.vCoord);
                for (std::uint64_t c = 1; c <= w; ++c)
                {
                    const float f = float(c) / float(w + 1);
                    // One subdivision puts a single vertex halfway, at u = 0.5; u falls from 1 at
                    // the left edge to 0 at the right.
                    put(s.leftTop + (s.rightTop - s.leftTop) * f, s.up, s.forward, 1.0f - f, s.vCoord);
                }
                put(s.rightTop, s.up, s.forward, 0.0f, s.vCoord);
            }
            else if (surface == Bottom)
            {
                put(s.rightBottom, -s.up, s.forward, 0.0f, s.vCoord);
                put(s.leftBottom, -s.up, s.forward, 1.0f, s.vCoord);
            }
            else
            {
                put(s.leftTop, -s.right, s.forward, 1.0f, s.vCoord);
                put(s.rightTop, s.right, s.forward, 1.0f, s.vCoord);
                put(s.leftBottom, -s.right, s.forward, 0.0f, s.vCoord);
                put(s.rightBottom, s.right, s.forward, 0.0f, s.vCoord);
            }
        }
        std::uint32_t i = 0;
        const auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
        {
            index[i++] = std::uint16_t(a);
            index[i++] = std::uint16_t(b);
            index[i++] = std::uint16_t(c);
        };
        for (std::uint32_t k = 0; k < G; ++k)
        {
            if (surface == Top)
            {
                // A row holds w + 2 vertices, so a + r is the same column one slice on. With w =
                // 1, segment 1 and column 0 give a = 3 and the triangles 3, 6, 7 and 3, 7, 4.
                const auto r = std::uint32_t(w + 2);
                for (std::uint32_t c = 0; c <= w; ++c)
                {
                    const std::uint32_t a = k * r + c;
                    tri(a, a + r, a + r + 1);
                    tri(a, a + r + 1, a + 1);
                }
            }
            else if (surface == Bottom)
            {
                const std::uint32_t a = 2 * k;
                tri(a, a + 2, a + 3);
                tri(a, a + 3, a + 1);
            }
            else
            {
                const std::uint32_t a = 4 * k;
                tri(a + 2, a + 6, a + 4);
                tri(a + 2, a + 4, a);
                tri(a + 1, a + 5, a + 7);
                tri(a + 1, a + 7, a + 3);
            }
        }
        if (surface == Side)
        {
            // The first vertex of the last slice. The end faces reuse the side vertices and
            // therefore carry the sideways normals; they are the 4 extra triangles counted above.
            const std::uint32_t e = 4 * G;
            tri(0, 1, 3);
            tri(0, 3, 2);
            tri(e, e + 3, e + 1);
            tri(e, e + 2, e + 3);
        }
        vb->unlock();
        pb->unlock();
        // The members take the buffers only once both are filled and unlocked.
        mVertexBuffers[surface] = vb;
        mPrimitiveBuffers[surface] = pb;
        mVertexCounts[surface] = vertices;
        mTriangleCounts[surface] = prims;
    }
}

// ---- Materials and drawing -------------------------------------------------------------

Material* MeshRoad::getMaterialRef(std::uint32_t surface) const
{
    return surface < SurfaceCount ? mMaterialRefs[surface].getPointer() : nullptr;
}

void MeshRoad::initMaterials()
{
    MaterialManager* manager = MaterialManager::get();
    for (std::uint32_t surface = 0; surface < SurfaceCount; ++surface)
    {
        // Reset before anything can fail, so a surface without a usable material has no instance
        // and prepareRender passes over it.
        mMatInst[surface].reset();
        Material* material = mMaterialRefs[surface].getPointer();
        if (!material)
            material = dynamic_cast<Material*>(Sim::lookupObject("WarningMaterial"));
        if (!material || !manager)
            continue;
        std::unique_ptr<BaseMatInstance> instance(material->createMatInstance());
        if (instance && instance->init(manager->getDefaultFeatures(), getVertexLayout()))
            mMatInst[surface] = std::move(instance);
    }
}

void MeshRoad::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass || mNodes.size() < 2)
        return;
    // The surfaces are left out only when the editor is open and smShowRoad is off.
    if (smShowRoad || !smEditorOpen)
    {
        bool gathered = false;
        LightInfo* lights[GeometryRenderInst::MaxLights] = {};
        for (std::uint32_t surface = 0; surface < SurfaceCount; ++surface)
        {
            BaseMatInstance* material = mMatInst[surface].get();
            if (!material || !mVertexBuffers[surface] || !mPrimitiveBuffers[surface])
                continue;
            if (state->getMaterialDelegate())
                material = state->getMaterialDelegate()(material);
            if (!material)
                continue;
            // The lights are looked up at most once per call, for the first forward-lit surface,
            // and then handed to the later surfaces too.
            if (material->isForwardLit() && !gathered)
            {
                SceneLightQuery query(8);
                query.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
                query.copyLights(lights, GeometryRenderInst::MaxLights);
                gathered = true;
            }
            GeometryRenderInst* inst = pass->allocMeshInst();
            inst->setType(RenderPassManager::RIT_Mesh);
            // The identity is right here because the vertices were written in world space.
            inst->objectToWorld = pass->allocMatrix(MatrixF(true));
            inst->worldToCamera = pass->getMatrix(RenderPassManager::View);
            inst->projection = pass->getMatrix(RenderPassManager::Projection);
            if (gathered)
                for (std::uint32_t l = 0; l < GeometryRenderInst::MaxLights; ++l)
                    inst->lights[l] = lights[l];
            inst->matInst = material;
            // These point at the road's own members, so the buffers must stay in place until the
            // pass has drawn the instance.
            inst->vertBuff = &mVertexBuffers[surface];
            inst->primBuff = &mPrimitiveBuffers[surface];
            auto* prim = pass->allocInst<GFXPrimitiveRecord>();
            prim->type = GFXTriangleList;
            prim->startVertex = 0;
            prim->minIndex = 0;
            prim->startIndex = 0;
            prim->numPrims = mTriangleCounts[surface];
            prim->numVertices = mVertexCounts[surface];
            inst->prim = prim;
            inst->primaryKey = material->getSortText().getHashCaseSensitive();
            inst->secondaryKey = std::uint32_t(reinterpret_cast<std::uintptr_t>(&mVertexBuffers[surface]));
            pass->addInst(inst);
        }
    }
    // The editor entry is added whether or not the surfaces were submitted.
    if (smEditorOpen)
    {
        DelegateRenderInst* editor = pass->allocObjectInst();
        editor->setType(RenderPassManager::RIT_Editor);
        editor->renderDelegate = RenderDelegate::fromMethod<&MeshRoad::renderNothing>(this);
        pass->addInst(editor);
    }
}
