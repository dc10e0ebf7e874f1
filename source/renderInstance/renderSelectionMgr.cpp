// The selection bin's class record and hook kind.
#include "renderInstance/renderSelectionMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kRenderSelectionDoc =
    "@brief A render bin for the selected objects pass.\n\nWhen the selection buffer PostEffect is enabled "
    "this bin gathers mesh render instances that are flagged as selected and renders them to the #selection "
    "offscreen render target.\n\nThis render target is then used by the 'SelectionPostFx' PostEffect to "
    "render the highlights and selection effects of the screen.\n\n@ingroup RenderBin\n";

/// The colour target only.
constexpr std::uint32_t kSelectionClearColour = 1;
} // namespace

// The -1 is a constant initializer, so it is in place before the constructor of the object below
// receives this variable's address; an index stored through that pointer is not overwritten later.
std::int32_t TypeRenderSelectionMgrRef = -1;

namespace
{
SimObjectRefConsoleBaseType<RenderSelectionMgr> gTypeRenderSelectionMgrRef(&TypeRenderSelectionMgrRef,
                                                                           "TypeRenderSelectionMgrRef");
} // namespace

const MatInstanceHookKind RenderSelectionMgr::SelectionMaterialHook::Type("Selection");

// Only the address of the parent's record is taken here, so the two static objects may be
// constructed in either order.
ConcreteClassRep<RenderSelectionMgr> RenderSelectionMgr::sClassRep("RenderSelectionMgr",
                                                                   "TypeRenderSelectionMgr",
                                                                   &RenderTexTargetBinManager::sClassRep, "",
                                                                   kRenderSelectionDoc);

const EngineTypeInfo* RenderSelectionMgr::staticGetType()
{
    // Built on the first call and shared by later ones. Its arguments call the parent's
    // staticGetType(), so the parent's type info exists before this one is constructed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderSelectionMgr, _Private::_ConcreteClassBase<RenderSelectionMgr>>>
        sType("RenderSelectionMgr", &EngineExportScope::root(), kRenderSelectionDoc,
              RenderTexTargetBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderSelectionMgr::getType() const
{
    return staticGetType();
}

// The bin takes RIT_Mesh instances, which the unchecked cast to GeometryRenderInst in render()
// relies on.
RenderSelectionMgr::RenderSelectionMgr()
    : RenderTexTargetBinManager(RenderPassManager::RIT_Mesh, 1.0f, 1.0f, GFXFormatR8G8B8A8, Point2I(512, 512),
                                1)
{
    // A name another target holds stays with it.
    (void)mNamedTarget.registerName(BufferName);
    setTargetSizeType(WindowSize);
}

RenderSelectionMgr::~RenderSelectionMgr()
{
    mSelectionEffect.release();
}

PostEffect* RenderSelectionMgr::findSelectionEffect()
{
    return mSelectionEffect.find();
}

bool RenderSelectionMgr::selectionEffectEnabled()
{
    return mSelectionEffect.isEnabled();
}

void RenderSelectionMgr::addElement(RenderInst* inst)
{
    // While the effect is off nothing is gathered, so the list stays empty and costs no sorting or
    // drawing.
    if (!selectionEffectEnabled())
        return;
    BaseMatInstance* material = getRenderInstMaterial(inst);
    if (material && material->needsSelectionHighlighting())
        pushElement(inst);
}

void RenderSelectionMgr::render(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    // A null state counts as a diffuse pass.
    const bool diffuse = !state || state->isDiffusePass();
    // The effect is tested again because it may have been switched off after addElement() filled
    // the list.
    if (!selectionEffectEnabled() || !diffuse || mElementList.empty() || !device || !mRenderPass)
    {
        // Each exit that draws nothing sets the skip flag, so the effect does not run on a target
        // left from an earlier frame.
        mSelectionEffect.setSkip(true);
        return;
    }

    GFXTransformGuard guard;
    mNamedTarget.setViewport(device->getViewport());
    // A target that could not be prepared is left alone: drawing into the
    // scene's own target instead would cover the frame with highlights.
    if (!_beginRender(state, true))
    {
        mSelectionEffect.setSkip(true);
        return;
    }
    // This must follow _beginRender(), so that the clear hits the bin's target and not the
    // scene's. With the colour flag alone, the 1.0 depth and 0 stencil values are not written.
    device->clear(kSelectionClearColour, ColorI(0, 0, 0, 255), 1.0f, 0);
    mRenderPass->getMatrixSet().restoreSceneMatrices();
    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Selection);
    // drawMeshRun() returns the index where the next run starts: if elements 0 to 2 form one run,
    // j goes from 0 to 3. An element without a material advances j by one, so the loop still ends.
    for (std::uint32_t j = 0; j < mElementList.size();)
    {
        BaseMatInstance* material = static_cast<GeometryRenderInst*>(mElementList[j].inst)->matInst;
        j = material ? drawMeshRun(j, material, state, sceneData) : j + 1;
    }
    _endRender();
    // Cleared only after _endRender(), once the target holds this frame's selection.
    mSelectionEffect.setSkip(false);
}

ENGINE_EXPORT_CREATE(RenderSelectionMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderSelectionMgr);
