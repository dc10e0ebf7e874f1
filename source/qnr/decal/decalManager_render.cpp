// The decal manager's drawing: the decals in view grow, age, fade and are
// clipped again as needed, then go in batches of one material and priority,
// each copied into one pair of pooled dynamic buffers and drawn as one mesh.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "console/sim/simEvents.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "math/mMatrix.h"
#include "math/viewFrustum.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "qnr/level/levelInfo.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "scene/zones/sceneZoneSpaceManager.h"

namespace
{
/// Decals drawn in one call, sharing material, priority and buffers.
struct DecalBatch
{
    // Index into mRenderQueue once it is sorted; the batch is the run of decalCount decals from
    // there, so the queue must not change between building the batches and copying them.
    std::uint32_t startDecal = 0;
    std::uint32_t decalCount = 0;
    std::uint32_t iCount = 0;
    std::uint32_t vCount = 0;
    std::uint8_t priority = 0;
    Material* mat = nullptr;
    BaseMatInstance* matInst = nullptr;
    // Taken from the first decal of the batch: true when that one lacks SaveDecal. It only picks
    // the sort key of the render instance.
    bool dynamic = false;
};

/// Where each batch is put together before it is copied into its buffers.
struct DecalScratch
{
    // Both arrays get their full batch size here and never grow, so the copying code must keep its
    // offsets within kMaxBatchVerts and kMaxBatchIndices itself.
    DecalScratch() : vertices(DecalManager::kMaxBatchVerts), indices(DecalManager::kMaxBatchIndices)
    {
        for (DecalVertex& vertex : vertices)
            std::memset(vertex.color, 0xFF, sizeof(vertex.color));
    }
    std::vector<DecalVertex> vertices;
    // Sixteen bits are enough because an index counts from the start of its batch, which holds at
    // most 6000 vertices.
    std::vector<std::uint16_t> indices;
};

// One scratch area, built on first use and kept for later frames. Its contents last only until the
// next batch is put together, and nothing locks it, so it relies on the main thread rule.
DecalScratch& scratch()
{
    static DecalScratch sScratch;
    return sScratch;
}

// Strict ordering for std::sort: unsaved decals first, then lower priority, then older. Saved
// decals are also grouped by material before age, which gives longer batches; unsaved ones stay in
// order of age, so a newer one follows an older one of the same priority even if that splits
// batches.
bool isBefore(const DecalInstance* a, const DecalInstance* b)
{
    const bool savedA = (a->flags & SaveDecal) != 0;
    const bool savedB = (b->flags & SaveDecal) != 0;
    if (savedA != savedB)
        return !savedA;
    const std::uint8_t priorityA = a->getRenderPriority();
    const std::uint8_t priorityB = b->getRenderPriority();
    if (priorityA != priorityB)
        return priorityA < priorityB;
    if (savedA)
    {
        Material* matA = a->dataBlock->getMaterial();
        Material* matB = b->dataBlock->getMaterial();
        // A decal without a material counts as id 0, so such decals compare equal here and end up
        // side by side.
        const SimObjectId idA = matA ? matA->getId() : 0;
        const SimObjectId idB = matB ? matB->getId() : 0;
        if (idA != idB)
            return idA < idB;
    }
    return a->createTime < b->createTime;
}
} // namespace

void DecalManager::prepareRender(SceneRenderState* state)
{
    // Growth, ageing and clipping happen only below this test, so they run in the diffuse pass
    // alone and stand still while decals are switched off.
    if (!smDecalsOn || mData.isNull() || !state || !state->isDiffusePass())
        return;

    // Spheres in view.
    mRenderQueue.clear();
    SceneManager* scene = state->getSceneManager();
    SceneZoneSpaceManager* zoneManager = scene ? scene->getZoneManager() : nullptr;
    SceneCullingContext& culling = state->getCullingContext();
    for (const std::unique_ptr<DecalSphere>& sphere : mData->getSpheres())
    {
        bool culled = false;
        // With a single zone there is nothing to look up: the sphere is tested against zone 0 and
        // its zone list is left untouched.
        if (!zoneManager || zoneManager->getNumZones() <= 1)
        {
            const std::uint32_t rootZone = 0;
            culled = culling.isCulled(sphere->worldSphere, &rootZone, 1);
        }
        else
        {
            // The list is kept in the sphere, so the box query runs only while it is empty.
            // Whatever moves or resizes a sphere, or changes the zones, has to empty it again.
            if (sphere->zones.empty())
            {
                // The cube around the whole sphere: a smaller one would miss
                // zones its decals reach into, and they would be culled
                // while those zones are in view.
                const float r = sphere->worldSphere.radius;
                const Point3F& c = sphere->worldSphere.center;
                zoneManager->collectZonesInBox(Box3F(c - Point3F(r, r, r), c + Point3F(r, r, r)),
                                               sphere->zones);
            }
            culled = culling.isCulled(sphere->worldSphere, sphere->zones.data(),
                                      std::uint32_t(sphere->zones.size()));
        }
        // The pointers are copied out first, so the loop below can re-sort or remove decals
        // without changing a sphere list that is being walked.
        if (!culled)
            mRenderQueue.insert(mRenderQueue.end(), sphere->items.begin(), sphere->items.end());
    }

    // Growth, fading by size and age, clipping.
    const std::uint32_t now = Sim::getCurrentTime();
    // A negative height is raised to 0 before the cast; as an unsigned number it would become
    // huge.
    const std::uint32_t viewportHeight =
        std::uint32_t(std::max(0, state->getCameraState().getViewport().extent.y));
    const Point3F cameraPos = state->getCameraTransform().getPosition();
    const float worldToScreenY = state->getWorldToScreenScale().y;
    // The index moves on only for a decal that stays. When one leaves, the last decal takes its
    // slot, so the same index has to be looked at again.
    for (std::size_t i = 0; i < mRenderQueue.size();)
    {
        DecalInstance* decal = mRenderQueue[i];
        DecalData* data = decal->dataBlock;
        // Fills the slot with the last entry instead of shifting the rest. The order this loses
        // does not matter, as submitBatches sorts the queue. Call it before removeDecal, so that
        // the queue never holds a pointer to a removed decal, and continue right after.
        const auto leaveQueue = [&]
        {
            mRenderQueue[i] = mRenderQueue.back();
            mRenderQueue.pop_back();
        };

        if (decal->flags & GrowingDecal)
        {
            const std::uint32_t elapsed = now - decal->createTime;
            // Linear from startSize to growSize. With startSize 1, growSize 3 and growTime 200, an
            // elapsed time of 50 gives 0.25 * 2 + 1 = 1.5. The test for a positive growTime also
            // keeps the division away from zero.
            if (data->growTime > 0 && elapsed < std::uint32_t(data->growTime))
                decal->size = float(elapsed) / float(data->growTime) * (data->growSize - decal->startSize) +
                              decal->startSize;
            else
            {
                // Reached when the time is up or there is no growTime. The exact end size is set
                // and the flag dropped, but the steps below still run once more for this last
                // change of size.
                decal->size = data->growSize;
                decal->flags &= std::uint8_t(~GrowingDecal);
            }
            if (decal->flags & SaveDecal)
                mDirty = true;
            // The spheres are sorted by where a decal is and how large it is, so a new size means
            // a new place. It is taken out first, or it could be listed twice.
            mData->removeFromSpheres(decal);
            mData->addToSpheres(decal);
            // The geometry was cut for the old size; the flag makes the clipping step further down
            // cut it again in this same pass.
            decal->flags |= ClipDecal;
        }

        const float pixels = decal->calcPixelSize(viewportHeight, cameraPos, worldToScreenY);
        // Too small to see: out of this frame's queue, but the decal itself remains. This comes
        // before ageing and clipping, so neither is done for it until it is larger on screen. The
        // largest float is let through as a size that never counts as too small.
        if (pixels != std::numeric_limits<float>::max() && pixels < data->fadeEndPixelSize)
        {
            leaveQueue();
            continue;
        }

        // Permanent and custom decals do not age.
        if (!(decal->flags & (PermanentDecal | CustomDecal)))
        {
            const std::uint32_t elapsed = now - decal->createTime;
            // Full visibility lasts up to and including lifeSpan, then falls in a straight line.
            // With lifeSpan 5000 and fadeTime 1000, an elapsed time of 5250 gives 1 - 250 / 1000 =
            // 0.75, and at 6000 the decal reaches 0 and is removed.
            if (elapsed > std::uint32_t(std::max(0, data->lifeSpan)))
            {
                // Without a fade time an expired decal goes at once.
                decal->visibility = data->fadeTime > 0
                                        ? 1.0f - float(elapsed - std::uint32_t(std::max(0, data->lifeSpan))) /
                                                     float(data->fadeTime)
                                        : 0.0f;
                if (decal->visibility <= 0.0f)
                {
                    leaveQueue();
                    removeDecal(decal);
                    continue;
                }
            }
        }

        if ((decal->flags & ClipDecal) && !(decal->flags & CustomDecal))
        {
            // Cleared before the attempt, so a decal that finds no geometry is not clipped again
            // every frame.
            decal->flags &= std::uint8_t(~ClipDecal);
            if (!clipDecal(decal))
            {
                // Nothing to lie on: an unsaved decal is removed for good, while a saved one
                // belongs to the level and is only left out of the drawing.
                leaveQueue();
                if (!(decal->flags & SaveDecal))
                    removeDecal(decal);
                continue;
            }
        }

        // Catches decals that were not clipped just now, such as a custom decal without geometry
        // or a saved one whose earlier clip found none. submitBatches copies from these arrays
        // without checking them.
        if (!decal->vertices || decal->vertexCount == 0 || decal->indexCount == 0)
        {
            leaveQueue();
            continue;
        }

        float alpha = 1.0f;
        // A permanent decal with a negative fadeStartPixelSize skips both the size fade and its
        // visibility and is drawn at full alpha.
        if (!((decal->flags & PermanentDecal) && data->fadeStartPixelSize < 0.0f))
        {
            float fade = 1.0f;
            if (pixels < data->fadeStartPixelSize)
            {
                const float range = data->fadeStartPixelSize - data->fadeEndPixelSize;
                // Falls from 1 at the start size to 0 at the end size: with start 20 and end 10,
                // 15 pixels give 1 - 5 / 10 = 0.5. Equal sizes would divide by zero, so they count
                // as fully faded.
                fade = 1.0f - std::clamp(range != 0.0f ? (data->fadeStartPixelSize - pixels) / range : 1.0f,
                                         0.0f, 1.0f);
            }
            alpha = fade * decal->visibility;
        }
        // The alpha is stored in the colour of each of the decal's own vertices, which last from
        // frame to frame, so they are rewritten only when the value differs from the one written
        // last.
        if (alpha != decal->lastAlpha)
        {
            std::uint8_t color[4] = {255, 255, 255, std::uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)};
            // Puts the four bytes into the order the device expects, once, before they are copied
            // to the vertices.
            GFXDevice::smGFXVertexColorSwizzle->applyInPlace(color, sizeof(color));
            for (std::uint32_t v = 0; v < decal->vertexCount; ++v)
                std::memcpy(decal->vertices[v].color, color, sizeof(color));
            decal->lastAlpha = alpha;
        }
        ++i;
    }

    if (!mRenderQueue.empty())
        submitBatches(state);

    // The spheres are drawn later, when the pass calls the delegate. This does not depend on the
    // queue, so they show in the editor even when no decal is drawn.
    if (smDebugRender && gEditingMission && state->getRenderPass())
    {
        DelegateRenderInst* inst = state->getRenderPass()->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Editor);
        inst->renderDelegate = RenderDelegate::fromMethod<&DecalManager::renderDecalSpheres>(this);
        state->getRenderPass()->addInst(inst);
    }
}

void DecalManager::submitBatches(SceneRenderState* state)
{
    // Batches join only neighbours in the queue, so the sort decides both the drawing order and
    // how many batches there are.
    std::sort(mRenderQueue.begin(), mRenderQueue.end(), isBefore);

    // Batches of consecutive decals.
    std::vector<DecalBatch> batches;
    // Points into the vector, which may move its elements when it grows; it is therefore set anew
    // right after every push_back.
    DecalBatch* open = nullptr;
    for (std::uint32_t i = 0; i < mRenderQueue.size();)
    {
        DecalInstance* decal = mRenderQueue[i];
        DecalData* data = decal->dataBlock;
        Material* material = data->getMaterial();
        if (open)
        {
            // Both sums must stay below the limits, so joined decals fill at most 9999 indices and
            // 5999 vertices. A decal with a customTexture never joins an open batch, since a batch
            // has room for one such texture.
            if (open->iCount + decal->indexCount < kMaxBatchIndices &&
                open->vCount + decal->vertexCount < kMaxBatchVerts && material == open->mat &&
                decal->getRenderPriority() == open->priority && !decal->customTexture)
            {
                ++open->decalCount;
                open->iCount += decal->indexCount;
                open->vCount += decal->vertexCount;
                ++i;
                continue;
            }
            // Closes the batch without moving on: the same decal comes round again and, with no
            // batch open, starts the next one.
            open = nullptr;
            continue;
        }
        DecalBatch batch;
        batch.startDecal = i;
        batch.decalCount = 1;
        batch.iCount = std::min(decal->indexCount, kMaxBatchIndices);
        batch.vCount = std::min(decal->vertexCount, kMaxBatchVerts);
        batch.mat = material;
        batch.matInst = data->getMaterialInstance();
        batch.priority = decal->getRenderPriority();
        batch.dynamic = !(decal->flags & SaveDecal);
        batches.push_back(batch);
        open = &batches.back();
        ++i;
    }

    RenderPassManager* pass = state->getRenderPass();
    GFXDevice* device = GFXDevice::get();
    if (!pass || !device)
        return;

    // Shared by every batch: identity world, the pass's view, and the
    // camera's projection with the near plane pushed out by the decal bias.
    MatrixF* world = pass->allocMatrix(MatrixF(true));
    MatrixF* view = pass->allocMatrix(pass->getWorldToCamera());
    ViewFrustum biased = state->getCameraFrustum();
    // Done on a copy, so the camera's own frustum is unchanged. Decals lie in the same planes as
    // the surfaces they were cut from; the shifted depth keeps the two from competing for the same
    // value.
    biased.setNearDist(biased.getNearDist() + gDecalBias);
    MatrixF projectionMatrix(true);
    biased.getProjectionMatrix(projectionMatrix);
    MatrixF* projection = pass->allocMatrix(projectionMatrix);

    LightInfo* lights[GeometryRenderInst::MaxLights] = {};
    bool lightsGathered = false;
    DecalScratch& area = scratch();
    for (const DecalBatch& batch : batches)
    {
        std::uint32_t vOffset = 0;
        std::uint32_t iOffset = 0;
        GFXTextureObject* customTexture = nullptr;
        for (std::uint32_t d = 0; d < batch.decalCount; ++d)
        {
            const DecalInstance* decal = mRenderQueue[batch.startDecal + d];
            // Limits each copy to the room left in the scratch arrays, so a decal larger than a
            // whole batch cannot write past their end.
            const std::uint32_t vCount = std::min(decal->vertexCount, kMaxBatchVerts - vOffset);
            const std::uint32_t iCount = std::min(decal->indexCount, kMaxBatchIndices - iOffset);
            // Each decal numbers its vertices from 0, so its indices are moved up by the vertices
            // already copied. After a decal with 4 vertices, index 2 of the next one becomes 6.
            for (std::uint32_t k = 0; k < iCount; ++k)
                area.indices[iOffset + k] = std::uint16_t(decal->indices[k] + vOffset);
            std::memcpy(&area.vertices[vOffset], decal->vertices, vCount * sizeof(DecalVertex));
            vOffset += vCount;
            iOffset += iCount;
            if ((decal->flags & CustomDecal) && decal->customTexture && decal->customTexture->getPointer())
                customTexture = decal->customTexture->getPointer();
        }

        GFXVertexBufferRef vb;
        // Every pooled buffer was made at full batch size, so any of them fits any batch and no
        // search is needed.
        if (!mVertexBufferPool.empty())
        {
            vb = mVertexBufferPool.back();
            mVertexBufferPool.pop_back();
        }
        else
            vb = device->allocVertexBuffer(kMaxBatchVerts, DecalData::getVertexLayout(), sizeof(DecalVertex),
                                           DynamicBuffer);
        GFXPrimitiveBufferRef pb;
        if (!mIndexBufferPool.empty())
        {
            pb = mIndexBufferPool.back();
            mIndexBufferPool.pop_back();
        }
        else
            pb = device->allocPrimitiveBuffer(kMaxBatchIndices, 0, DynamicBuffer);
        // Without both buffers this batch is skipped; the remaining ones are still tried.
        if (!vb || !pb)
            continue;
        // Stored before the render instance is filled in, because that takes the address of the
        // stored reference. Adding to the back of a deque leaves its existing elements in place;
        // in a vector, growth would leave earlier instances with dangling pointers.
        mFrameVertexBuffers.push_back(vb);
        mFrameIndexBuffers.push_back(pb);
        if (void* vertices = vb->lock(0, vOffset))
        {
            std::memcpy(vertices, area.vertices.data(), vOffset * sizeof(DecalVertex));
            vb->unlock();
        }
        if (std::uint16_t* indices = pb->lock(0, iOffset))
        {
            std::memcpy(indices, area.indices.data(), iOffset * sizeof(std::uint16_t));
            pb->unlock();
        }

        // The query runs at most once a call, for the first batch that needs it, and covers
        // everything from the camera out to the far distance. Later batches share the result.
        if (batch.matInst && batch.matInst->isForwardLit() && !lightsGathered)
        {
            SceneLightQuery query(4);
            query.initFromSphere(state->getCameraTransform().getPosition(),
                                 state->getCameraFrustum().getFarDist());
            query.copyLights(lights, GeometryRenderInst::MaxLights);
            lightsGathered = true;
        }

        GeometryRenderInst* inst = pass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Decal);
        inst->sortDistSquared = std::numeric_limits<float>::max();
        inst->visibility = 1.0f;
        inst->objectToWorld = world;
        inst->worldToCamera = view;
        inst->projection = projection;
        inst->vertBuff = &mFrameVertexBuffers.back();
        inst->primBuff = &mFrameIndexBuffers.back();
        inst->matInst = batch.matInst;
        auto* prim = static_cast<GFXPrimitiveRecord*>(pass->allocFrame(sizeof(GFXPrimitiveRecord)));
        prim->type = GFXTriangleList;
        prim->startIndex = 0;
        prim->startVertex = 0;
        prim->minIndex = 0;
        // Three indices make a triangle: 12 indices are drawn as 4.
        prim->numPrims = iOffset / 3;
        prim->numVertices = vOffset;
        inst->prim = prim;
        inst->miscTex = customTexture;
        if (lightsGathered)
            std::copy(std::begin(lights), std::end(lights), inst->lights);
        // Saved batches use their priority, at most 255; dynamic ones share the largest key, which
        // no priority can reach.
        inst->primaryKey = batch.dynamic ? 0xFFFFFFFFu : batch.priority;
        inst->secondaryKey = 1;
        pass->addInst(inst);
    }
}

void DecalManager::renderDecalSpheres(DelegateRenderInst*, SceneRenderState* state,
                                      BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    // An override material means the caller wants geometry drawn its own way; these spheres come
    // with their own state, so they are left out.
    if (overrideMat || !device || mData.isNull() || !state)
        return;
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.zEnable = true;
    // The spheres are see-through, so they are tested against depth but do not write it and cannot
    // hide what is drawn after them.
    desc.zWriteEnable = false;
    const CullingVolume& root = state->getCullingContext().getRootVolume();
    for (const std::unique_ptr<DecalSphere>& sphere : mData->getSpheres())
    {
        // Only the root volume is tested, not the zones, so a sphere can be shown here whose
        // decals prepareRender culled by zone.
        if (!root.test(sphere->worldSphere))
            continue;
        device->getDrawHelper()->drawSphere(desc, sphere->worldSphere.radius, sphere->worldSphere.center,
                                            ColorI(0, 255, 0, 45));
    }
}
