// The unit's debug drawing: the corners of its box and the last picking ray
// of the play view, each drawn by an object render instance of its own.
#include "qv/units/rtsUnit.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxStateBlock.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

// One ray serves every unit: while it is enabled, each unit that gets past the render pass check
// below queues its own draw of the same start and end.
RTSUnit::DebugRayState RTSUnit::smDebugRay;

namespace
{
/// Translucent lines over the scene, depth-tested but not written.
GFXStateBlockSpec unitDebugSpec()
{
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, false);
    desc.setCulling(GFXCullNone);
    return desc;
}
} // namespace

void RTSUnit::submitDebugInstances(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass)
        return;
    // The drawing happens later, when the pass calls the delegate. The delegate is bound to this
    // unit, so the unit has to live until the pass has been rendered.
    const auto submit = [pass](RenderDelegate delegate)
    {
        DelegateRenderInst* inst = pass->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Object);
        inst->objectIndex = -1;
        inst->renderDelegate = delegate;
        pass->addInst(inst);
    };
    // A unit without a shape would otherwise show nothing, so its corners are drawn even when
    // bounding boxes are switched off.
    if (!mShapeInstance || SceneManager::smRenderBoundingBoxes)
        submit(RenderDelegate::fromMethod<&RTSUnit::renderBoundsCorners>(this));
    if (smDebugRay.enabled)
        submit(RenderDelegate::fromMethod<&RTSUnit::renderPickingRay>(this));
}

void RTSUnit::renderBoundsCorners(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    // An override material means the pass draws with a material of its own, where these lines have
    // no place.
    if (overrideMat || !device)
        return;
    // The matrix is the identity, so the corners stay aligned to the world axes and do not turn
    // with the unit.
    device->getDrawHelper()->drawBoxCorners(unitDebugSpec(), getObjBox().getExtents(),
                                            getWorldBox().getCenter(), MatrixF(true),
                                            ColorI(255, 255, 255, 255));
}

void RTSUnit::renderPickingRay(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    if (overrideMat || !device)
        return;
    device->getDrawHelper()->drawArrow(unitDebugSpec(), smDebugRay.start, smDebugRay.end,
                                       ColorI(200, 20, 20, 128), 0.15f, 0.3f);
}
