// The object bin: sorted delegate calls.
#include "renderInstance/renderObjectMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Calls the delegate of each queued instance in list order and leaves the drawing to it. render
// hands over the instance itself, the scene state and mOverrideMaterial, which is null unless
// setOverrideMaterial was given one, so delegates have to expect null there.
constexpr const char* kRenderObjectDoc =
    "@brief A render bin which uses object callbacks for rendering.\n\nThis render bin gathers object render "
    "instances and calls its delegate method to perform rendering.  It is used infrequently for specialized "
    "scene objects which perform custom rendering.\n\n@ingroup RenderBin\n";

std::int32_t gTypeRenderObjectMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderObjectMgr> gTypeRenderObjectMgrRef(&gTypeRenderObjectMgrRefId,
                                                                     "TypeRenderObjectMgrRef");
} // namespace

ConcreteClassRep<RenderObjectMgr> RenderObjectMgr::sClassRep("RenderObjectMgr", "TypeRenderObjectMgr",
                                                             &RenderBinManager::sClassRep, "",
                                                             kRenderObjectDoc);

const EngineTypeInfo* RenderObjectMgr::staticGetType()
{
    // Made on the first call, after the parent's type info, which is fetched as an argument.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderObjectMgr, _Private::_ConcreteClassBase<RenderObjectMgr>>>
        sType("RenderObjectMgr", &EngineExportScope::root(), kRenderObjectDoc,
              RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderObjectMgr::getType() const
{
    return staticGetType();
}

RenderObjectMgr::RenderObjectMgr() : RenderBinManager(RenderPassManager::RIT_Object, 1.0f, 1.0f) {}

RenderObjectMgr::RenderObjectMgr(const RenderInstType& type, float renderOrder, float processAddOrder)
    : RenderBinManager(type, renderOrder, processAddOrder)
{
}

// The state is passed on unread. Nothing is set up or restored between two delegates, so device
// state left by one is what the next one meets.
void RenderObjectMgr::render(SceneRenderState* state)
{
    // Counted again each step: a delegate may add instances.
    for (std::uint32_t i = 0; i < mElementList.size(); ++i)
    {
        // Read by index at each step, since an instance added by a delegate may move the list's
        // storage. The cast relies on the bin holding only DelegateRenderInst elements.
        auto* inst = static_cast<DelegateRenderInst*>(mElementList[i].inst);
        // An object part without a function cannot be called.
        if (inst->renderDelegate.isCallable())
            inst->renderDelegate(inst, state, mOverrideMaterial);
    }
}

ENGINE_EXPORT_CREATE(RenderObjectMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderObjectMgr);
