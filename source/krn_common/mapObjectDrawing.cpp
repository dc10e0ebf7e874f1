// The map objects' editor drawing: the render instance and its state.
#include "krn_common/mapObjectDrawing.h"

#include "scene/sceneRenderState.h"
#include "scene/simPath.h"

namespace MapObjectDrawing
{
void submitEditorDrawing(SceneRenderState* state, const RenderDelegate& delegate)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    // Tested before allocating, so nothing is taken from the pass outside the editor.
    if (!gEditingMission || !pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Object);
    inst->objectIndex = -1;
    inst->renderDelegate = delegate;
    pass->addInst(inst);
}

GFXStateBlockSpec translucentSpec()
{
    GFXStateBlockSpec desc;
    // Result = colour * alpha + scene * (1 - alpha): an alpha of 100 out of 255 gives about 39%
    // colour and 61% scene.
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, false);
    desc.setCulling(GFXCullNone);
    return desc;
}
} // namespace MapObjectDrawing
