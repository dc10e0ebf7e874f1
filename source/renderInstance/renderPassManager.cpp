// The render pass: per-frame object instances and their rendering.
#include "renderInstance/renderPassManager.h"

#include "console/engine/engineAPI.h"
#include "gfx/gfxDevice.h"
#include "renderInstance/renderBinManager.h"

ConcreteClassRep<RenderPassManager> RenderPassManager::sClassRep("RenderPassManager", "TypeRenderPassManager",
                                                                 &SimObject::sClassRep);

const EngineTypeInfo* RenderPassManager::staticGetType()
{
    static EngineClassTypeInfo<RenderPassManager, _Private::_ConcreteClassBase<RenderPassManager>> sType(
        "RenderPassManager", &EngineExportScope::root(),
        "@brief A grouping of render bins.\n\n@ingroup RenderBin\n", SimObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* RenderPassManager::getType() const
{
    return staticGetType();
}

Signal<void(SceneRenderState*, RenderPassManager*, bool)>& RenderPassManager::getRenderBinSignal()
{
    static Signal<void(SceneRenderState*, RenderPassManager*, bool)> sSignal;
    return sSignal;
}

RenderPassManager::RenderPassManager() = default;

RenderPassManager::~RenderPassManager() = default;

void RenderPassManager::addManager(RenderBinManager* bin)
{
    if (bin)
        mBins.emplace_back(bin);
}

ObjectRenderInst* RenderPassManager::allocObjectInst(const char* binType)
{
    ObjectRenderInst& inst = mFrameInstances.emplace_back();
    inst.binType = binType;
    return &inst;
}

void RenderPassManager::renderBins(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (device)
        device->pushWorldMatrix();
    getRenderBinSignal().notify(state, this, true);
    for (ObjectRenderInst* inst : mInstances)
        if (inst->renderDelegate)
            inst->renderDelegate(inst, state, nullptr);
    for (const std::unique_ptr<RenderBinManager>& bin : mBins)
        bin->render(state);
    getRenderBinSignal().notify(state, this, false);
    if (device)
        device->popWorldMatrix();
    mInstances.clear();
    mFrameInstances.clear();
}

ENGINE_EXPORT_CREATE(RenderPassManager);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderPassManager);
