// The translucent bin: back-to-front meshes, object delegates and particles.
#include "renderInstance/renderTranslucentMgr.h"

#include <bit>
#include <cstdint>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kRenderTranslucentDoc =
    "@brief A render bin for rendering translucent meshes.\n\nThis bin is used to render translucent render "
    "mesh instances and render object instances. It is generally ordered late in the RenderPassManager after "
    "all opaque geometry bins.\n\n@ingroup RenderBin\n";

std::int32_t gTypeRenderTranslucentMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderTranslucentMgr>
    gTypeRenderTranslucentMgrRef(&gTypeRenderTranslucentMgrRefId, "TypeRenderTranslucentMgrRef");

// Guards the casts to GeometryRenderInst in this file: the list mixes meshes, objects and
// particles, and the type hash alone tells which struct an instance is.
bool isTranslucentMesh(const RenderInst* inst)
{
    return inst->typeHash == RenderPassManager::RIT_Translucent.getHash();
}
} // namespace

ConcreteClassRep<RenderTranslucentMgr> RenderTranslucentMgr::sClassRep("RenderTranslucentMgr",
                                                                       "TypeRenderTranslucentMgr",
                                                                       &RenderBinManager::sClassRep, "",
                                                                       kRenderTranslucentDoc);

const EngineTypeInfo* RenderTranslucentMgr::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderTranslucentMgr, _Private::_ConcreteClassBase<RenderTranslucentMgr>>>
        sType("RenderTranslucentMgr", &EngineExportScope::root(), kRenderTranslucentDoc,
              RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderTranslucentMgr::getType() const
{
    return staticGetType();
}

// One list for all three types lets objects and particles be sorted in between the meshes by
// distance; separate bins could only draw one kind after the other.
RenderTranslucentMgr::RenderTranslucentMgr()
    : RenderBinManager(RenderPassManager::RIT_Translucent, 1.0f, 1.0f)
{
    addExtraType(RenderPassManager::RIT_ObjectTranslucent);
    addExtraType(RenderPassManager::RIT_Particle);
}

RenderTranslucentMgr::~RenderTranslucentMgr() = default;

// Filters before queueing. The instance's own flag is tested for every type, the material only for
// meshes, since the cast to GeometryRenderInst would be wrong for objects and particles.
void RenderTranslucentMgr::addElement(RenderInst* inst)
{
    if (!inst->isTranslucent)
        return;
    if (isTranslucentMesh(inst))
    {
        // Without a material there is nothing that could blend.
        BaseMatInstance* mat = static_cast<GeometryRenderInst*>(inst)->matInst;
        BaseMaterialDefinition* definition = mat ? mat->getMaterial() : nullptr;
        if (!definition || !definition->isTranslucent())
            return;
    }
    // A non-negative float's bits order like its value. A negative distance
    // (never made by a sound caller) sorts as the nearest.
    // Equal distances go by the instance's own first key (a mesh's material),
    // so meshes of one material at one distance draw in one batch.
    const float distance = inst->sortDistSquared > 0.0f ? inst->sortDistSquared : 0.0f;
    // A farther instance gets the larger key: a squared distance of 4.0 has the bits 0x40800000,
    // and 1.0 has 0x3F800000. The comparison above also turns negative zero into plain zero; its
    // bits, 0x80000000, would otherwise rank above every positive distance. A NaN ends up as zero
    // in the same way.
    mElementList.push_back({inst, std::bit_cast<std::uint32_t>(distance), inst->primaryKey});
}

// The parent runs first and these three fields are cleared after it. In the other order, anything
// the parent put into them would remain.
void RenderTranslucentMgr::setupSceneData(GeometryRenderInst* inst, MaterialSceneData& data)
{
    Parent::setupSceneData(inst, data);
    data.lightMapTex = nullptr;
    data.backBufferTex = nullptr;
    data.dynamicCubemap = nullptr;
}

// The bin is found by its type, "ParticleSystem", which differs from the type "Particle" of the
// instances drawn here. The first bin of that type ends the search: if it is of another class, the
// cast gives null and no later bin is tried.
RenderParticleMgr* RenderTranslucentMgr::findParticleBin() const
{
    if (!mRenderPass)
        return nullptr;
    const std::uint32_t wanted = RenderPassManager::RIT_ParticleSystem.getHash();
    for (std::int32_t i = 0; i < mRenderPass->getManagerCount(); ++i)
    {
        RenderBinManager* bin = mRenderPass->getManager(i);
        if (bin && bin->getRenderInstType().getHash() == wanted)
            return dynamic_cast<RenderParticleMgr*>(bin);
    }
    return nullptr;
}

// Walks the sorted list once and picks the way of drawing by type. The order of the list is the
// order of blending, so instances must not be regrouped by type here.
void RenderTranslucentMgr::render(SceneRenderState* state)
{
    // The count is fixed before the loop, so an element that a delegate adds while the loop runs
    // is not reached by it.
    const std::uint32_t n = mElementList.size();
    GFXDevice* device = GFXDevice::get();
    if (n == 0 || !device || !mRenderPass)
        return;

    // The search is repeated only while no bin is known, so a particle bin added to the pass later
    // is still picked up at the next render.
    if (mParticleBin.isNull())
        mParticleBin = findParticleBin();

    GFXTransformGuard guard;
    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Regular);
    // Done before the loop, so that the first instance does not start from matrices an earlier bin
    // has left.
    mRenderPass->getMatrixSet().restoreSceneMatrices();

    const std::uint32_t objectType = RenderPassManager::RIT_ObjectTranslucent.getHash();
    const std::uint32_t particleType = RenderPassManager::RIT_Particle.getHash();
    for (std::uint32_t i = 0; i < n;)
    {
        RenderInst* inst = mElementList[i].inst;
        if (inst->typeHash == objectType)
        {
            auto* object = static_cast<DelegateRenderInst*>(inst);
            // An object without a callable delegate is passed over, but the index still advances
            // below; every branch has to move it, or the loop would not end.
            if (object->renderDelegate.isCallable())
                object->renderDelegate(object, state, nullptr);
            ++i;
        }
        else if (inst->typeHash == particleType)
        {
            // Read again: a delegate may have deleted the particle bin.
            if (RenderParticleMgr* particles = mParticleBin)
                particles->drawInstance(static_cast<ParticleRenderInst*>(inst), state);
            ++i;
        }
        else if (isTranslucentMesh(inst) && static_cast<GeometryRenderInst*>(inst)->matInst)
            i = drawMeshRun(i, static_cast<GeometryRenderInst*>(inst)->matInst, state, sceneData,
                            &isTranslucentMesh);
        else
            ++i;
    }
}

ENGINE_EXPORT_CREATE(RenderTranslucentMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderTranslucentMgr);
