// Drawing a decal road: its material instance, the frame's submission of
// the visible batches to the decal bin and the editor's debug drawing.
#include <limits>
#include <memory>

#include "console/sim/sim.h"
#include "environment/decalRoad.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxStateBlock.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "math/viewFrustum.h"
#include "qnr/level/levelInfo.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

// Builds the road's material instance and turns its visible batches into render instances for each
// frame. prepareRender draws nothing until initMaterial has succeeded, because mMatInst stays
// empty on failure. Neighbouring visible batches are merged into one draw over the shared vertex
// and primitive buffers. With the editor open, a delegate instance is queued as well, through
// which debugRender is called back later to outline the batches.
void DecalRoad::initMaterial()
{
    // Dropped before the early returns, so a failed rebuild leaves no instance of the former
    // material behind.
    mMatInst.reset();
    Material* material = mMaterialRef.getPointer();
    if (!material)
        material = dynamic_cast<Material*>(Sim::lookupObject("WarningMaterial"));
    MaterialManager* manager = MaterialManager::get();
    if (!material || !manager)
        return;
    std::unique_ptr<BaseMatInstance> instance(material->createMatInstance());
    if (!instance)
        return;
    GFXStateBlockSpec desc;
    desc.setDepth(true, false);
    instance->addStateBlockDesc(desc);
    if (!instance->init(manager->getDefaultFeatures(), getVertexLayout()))
        return;
    mMatInst = std::move(instance);
}

std::uint32_t DecalRoad::getSortKey() const
{
    // Id 5 with priority 10 gives 5 * 65536 + 10 = 327690.
    return (getId() << 16) | std::uint32_t(mRenderPriority);
}

void DecalRoad::prepareRender(SceneRenderState* state)
{
    if (!state || mNodes.size() <= 1 || mBatches.empty() || !mMatInst || state->isShadowPass())
        return;
    BaseMatInstance* material = mMatInst.get();
    // The delegate may swap in another material for this pass; a null result means the road is
    // left out of it.
    if (state->getMaterialDelegate())
        material = state->getMaterialDelegate()(material);
    RenderPassManager* pass = state->getRenderPass();
    if (!material || !pass)
        return;

    if (smEditorOpen)
    {
        DelegateRenderInst* debug = pass->allocObjectInst();
        debug->setType(RenderPassManager::RIT_Editor);
        debug->renderDelegate = RenderDelegate::fromMethod<&DecalRoad::debugRender>(this);
        pass->addInst(debug);
        if (!smShowRoad)
            return;
    }

    MatrixF projection(true);
    ViewFrustum::copyAndMoveNear(gDecalBias, state->getCameraFrustum(), projection);
    // The matrices come from the pass because the instances keep pointers to them after this
    // function returns. The world matrix is identity, so the vertices are used as world positions.
    const MatrixF* world = pass->allocMatrix(MatrixF(true));
    const MatrixF* view = pass->allocMatrix(pass->getWorldToCamera());
    const MatrixF* proj = pass->allocMatrix(projection);

    LightInfo* lights[GeometryRenderInst::MaxLights] = {};
    const bool lit = material->isForwardLit();
    if (lit)
    {
        SceneLightQuery query(4);
        query.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
        query.copyLights(lights, 4);
    }

    // Consecutive visible batches draw as one range.
    ViewFrustum& frustum = state->getCullingFrustum();
    const std::uint32_t count = mBatches.size();
    std::uint32_t runStart = 0;
    bool inRun = false;
    // Runs one step past the last batch; there visible is false, which closes a run still open at
    // the end. With visibility 1, 1, 0, 1 the step i = 2 submits batches 0 to 1 and the step i = 4
    // submits batch 3.
    for (std::uint32_t i = 0; i <= count; ++i)
    {
        const bool visible = i < count && !frustum.isBoxOutside(mBatches[i].bounds);
        if (visible && !inRun)
        {
            runStart = i;
            inRun = true;
        }
        if (visible || !inRun)
            continue;
        inRun = false;
        const RoadBatch& first = mBatches[runStart];
        const RoadBatch& last = mBatches[i - 1];

        GeometryRenderInst* inst = pass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Decal);
        inst->objectToWorld = world;
        inst->worldToCamera = view;
        inst->projection = proj;
        inst->vertBuff = &mVertexBuffer;
        inst->primBuff = &mPrimitiveBuffer;
        inst->matInst = material;
        inst->sortDistSquared = std::numeric_limits<float>::max();
        inst->visibility = 1.0f;
        if (lit)
            for (std::uint32_t l = 0; l < GeometryRenderInst::MaxLights; ++l)
                inst->lights[l] = lights[l];
        auto* prim = pass->allocInst<GFXPrimitiveRecord>();
        prim->type = GFXTriangleList;
        prim->startVertex = 0;
        prim->minIndex = 0;
        prim->startIndex = first.startIndex;
        // endIndex is inclusive, hence the + 1: indices 6 to 17 are 12 indices, or 4 triangles.
        prim->numPrims = (last.endIndex - first.startIndex + 1) / 3;
        // Counted from the start of the buffer, as startVertex and minIndex are 0: an endVert of
        // 11 gives 12 vertices, even if the run itself begins later.
        prim->numVertices = last.endVert + 1;
        inst->prim = prim;
        inst->primaryKey = getSortKey();
        inst->secondaryKey = 0;
        pass->addInst(inst);
    }
}

void DecalRoad::debugRender(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    device->beginDebugEvent(ColorI(255, 0, 0, 255), "DecalRoad_debugRender");
    GFXTransformGuard guard;
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, false);
    desc.fillMode = GFXFillWireframe;
    if (smShowBatches)
    {
        GFXDrawHelper* draw = device->getDrawHelper();
        for (const RoadBatch& batch : mBatches)
            draw->drawWireCube(desc, batch.bounds.getExtents(), batch.bounds.getCenter(),
                               ColorI(255, 100, 100, 255));
    }
    device->endDebugEvent();
}
