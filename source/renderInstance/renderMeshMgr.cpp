// The mesh bin: runs of mesh instances drawn inside shared material passes.
#include "renderInstance/renderMeshMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"

namespace
{
// Draws opaque meshes in runs that share a material pass. addElement keeps translucent instances
// out, and render walks the sorted list: it picks the material of the run's first instance, then
// lets every pass of that material go over the run until an instance needs a new pass. Ordinary
// materials draw inside that walk, while instanced ones only collect there and draw once after it.
// One MaterialSceneData is reused for the whole list and refilled for each instance.
constexpr const char* kRenderMeshDoc =
    "@brief A render bin for mesh rendering.\n\nThis is the primary render bin in Quenor which does most of "
    "the work of rendering DTS shapes and arbitrary mesh geometry.  It knows how to render mesh instances "
    "using materials and supports hardware mesh instancing.\n\n@ingroup RenderBin\n";

std::int32_t gTypeRenderMeshMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderMeshMgr> gTypeRenderMeshMgrRef(&gTypeRenderMeshMgrRefId,
                                                                 "TypeRenderMeshMgrRef");
} // namespace

ConcreteClassRep<RenderMeshMgr> RenderMeshMgr::sClassRep("RenderMeshMgr", "TypeRenderMeshMgr",
                                                         &RenderBinManager::sClassRep, "", kRenderMeshDoc);

const EngineTypeInfo* RenderMeshMgr::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<RenderMeshMgr, _Private::_ConcreteClassBase<RenderMeshMgr>>>
        sType("RenderMeshMgr", &EngineExportScope::root(), kRenderMeshDoc, RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderMeshMgr::getType() const
{
    return staticGetType();
}

RenderMeshMgr::RenderMeshMgr() : RenderBinManager(RenderPassManager::RIT_Mesh, 1.0f, 1.0f) {}

RenderMeshMgr::RenderMeshMgr(const RenderInstType& type, float renderOrder, float processAddOrder)
    : RenderBinManager(type, renderOrder, processAddOrder)
{
}

void RenderMeshMgr::initStateBlocks()
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXStateBlockSpec spec;
    spec.setCulling(GFXCullCCW);
    spec.samplersDefined = true;
    spec.samplers[0] = GFXSamplerStateSpec::wrapLinearModulate();
    mNormalSB = device->acquireStateBlock(spec);
    // The same spec is used again, so the two blocks differ in culling alone.
    spec.setCulling(GFXCullCW);
    mReflectSB = device->acquireStateBlock(spec);
}

void RenderMeshMgr::addElement(RenderInst* inst)
{
    if (inst->isTranslucent)
        return;
    pushElement(inst);
}

void RenderMeshMgr::render(SceneRenderState* state)
{
    const std::uint32_t n = mElementList.size();
    GFXDevice* device = GFXDevice::get();
    // Leaves before any matrix or device state is touched.
    if (n == 0 || !device || !mRenderPass)
        return;

    GFXTransformGuard guard;
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    matrices.restoreSceneMatrices();

    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Regular);

    // These remember what was last put into sceneData, so that texture stages are applied again
    // only on a change. They live across passes and runs.
    GFXTextureObject* lastLightMap = nullptr;
    GFXCubemap* lastCubemap = nullptr;
    GFXTextureObject* lastReflectTex = nullptr;

    for (std::uint32_t j = 0; j < n;)
    {
        auto* ri = static_cast<GeometryRenderInst*>(mElementList[j].inst);
        // Filled from the run's first instance before nextPass, which is given sceneData to set up
        // the pass.
        setupSceneData(ri, sceneData);

        BaseMatInstance* mat = ri->matInst;
        // An override without a function part draws nothing.
        if (materialOverride.isSet())
            mat = materialOverride.isCallable() ? materialOverride(mat) : nullptr;
        else if (!mat)
        {
            // Reached only without an override; a set override is handed the null material itself
            // and decides what to draw.
            MaterialManager* manager = MaterialManager::get();
            mat = manager ? manager->warningInstance() : nullptr;
        }
        if (!mat)
        {
            ++j;
            continue;
        }

        // Copied out because setupSceneData works on the same sceneData for each instance of the
        // run, while the comparison below needs the value the run began with.
        GFXTextureObject* runMiscTex = sceneData.miscTex;
        std::uint32_t a = j;
        while (mat->nextPass(state, sceneData))
        {
            // Each pass starts again at j, so a multi-pass material draws the whole run once per
            // pass. Instances are compared with the first of the run, not with their neighbour.
            for (a = j; a < n; ++a)
            {
                auto* p = static_cast<GeometryRenderInst*>(mElementList[a].inst);
                if (meshNeedsNewPass(ri, p) || p->miscTex != runMiscTex)
                {
                    // Forgotten at the end of a run, so the next instance with a lightmap sets it
                    // again even if it is the same texture.
                    lastLightMap = nullptr;
                    break;
                }

                setMeshTransforms(matrices, p);
                mat->applyTransforms(matrices, state);

                setupSceneData(p, sceneData);
                mat->applySceneInfo(state, sceneData);

                if (mat->isInstanced())
                {
                    if (!mat->advanceInstance())
                    {
                        // The instance just added belongs to this run, so the end moves past it.
                        // If the run began at 4 and advanceInstance returns false at 6, a becomes
                        // 7: instances 4 to 6 are drawn together and the next run starts at 7.
                        ++a;
                        break;
                    }
                    continue;
                }

                bool dirty = false;
                if (p->lightmap && p->lightmap != lastLightMap)
                {
                    sceneData.lightMapTex = p->lightmap;
                    lastLightMap = p->lightmap;
                    dirty = true;
                }
                if (p->cubemap != lastCubemap)
                {
                    sceneData.dynamicCubemap = p->cubemap;
                    lastCubemap = p->cubemap;
                    dirty = true;
                }
                if (p->reflectTex != lastReflectTex)
                {
                    sceneData.reflectionTex = p->reflectTex;
                    lastReflectTex = p->reflectTex;
                    dirty = true;
                }
                // No last value is kept for this texture, so an instance that has one applies the
                // stages every time.
                if (p->accuTex)
                {
                    sceneData.accumulationTex = p->accuTex;
                    mat->applyTextureStages(state, sceneData);
                }
                else if (dirty)
                    mat->applyTextureStages(state, sceneData);

                mat->applyBuffers(p->vertBuff, p->primBuff);
                drawMeshPrimitive(device, p);
            }

            if (mat->isInstanced())
            {
                // The collected instances are drawn with the buffers of the run's first instance,
                // which is why the run may hold only instances that can share them.
                mat->applyBuffers(ri->vertBuff, ri->primBuff);
                drawMeshPrimitive(device, ri);
            }
        }
        // When the material gave no pass, a is still j and the step of one keeps the loop from
        // standing still. Otherwise the next run begins where the last pass stopped: j = 4 and a =
        // 7 continue at 7.
        j = a == j ? j + 1 : a;
    }
}

ENGINE_EXPORT_CREATE(RenderMeshMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderMeshMgr);
