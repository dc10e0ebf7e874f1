// The river editor's own drawing: the selected river's bed and walls
// inside the scene.
#include "environment/editors/guiRiverEditorCtrl.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "gfx/immediatePrim.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
const ColorI kBedColor(0, 255, 0, 255);
const ColorI kWallColor(255, 0, 0, 255);
/// Where the walls sort among the scene's editor instances.
constexpr std::uint32_t kWallsSortKey = 100;
} // namespace

void GuiRiverEditorCtrl::beforeSceneRender(SceneManager*, const SceneRenderState* state)
{
    // Queues nothing unless the editor is awake, the river editor is open and a river is selected,
    // so an idle editor adds no work to the frame.
    if (!isAwake() || !River::smEditorOpen || !mSelected.getPointer() || !state)
        return;
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Editor);
    inst->primaryKey = kWallsSortKey;
    inst->objectIndex = -1;
    // The drawing is deferred: the pass calls renderWalls later through this delegate, which holds
    // a plain pointer to the editor.
    inst->renderDelegate = RenderDelegate::fromMethod<&GuiRiverEditorCtrl::renderWalls>(this);
    pass->addInst(inst);
}

void GuiRiverEditorCtrl::renderWalls(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    River* river = mSelected.getPointer();
    GFXDevice* device = GFXDevice::get();
    // Tested again because the selection or the open flag may have changed since the instance was
    // queued.
    if (!river || !River::smEditorOpen || !device)
        return;
    GFXTransformSaver saver;
    if (mDepthOnStateBlock)
        device->setStateBlock(mDepthOnStateBlock);
    const Vector<RiverSlice>& slices = river->getSlices();
    // A stretch of bed and wall spans two neighbouring slices, so a single slice draws nothing.
    if (!River::smShowWalls || slices.size() <= 1)
        return;
    // Each stretch takes 18 vertices, 6 for the bed and 12 for the walls. Five slices make four
    // stretches, so 72 vertices are sent and the 90 asked for is an upper bound.
    ImmediatePrim::begin(GFXTriangleList, 18 * slices.size());
    for (std::uint32_t i = 0; i + 1 < slices.size(); ++i)
    {
        const RiverSlice& a = slices[i];
        const RiverSlice& b = slices[i + 1];
        ImmediatePrim::color(kBedColor);
        // The bed quad is split along the diagonal from a.leftBottom to b.rightBottom into two
        // triangles. A triangle list shares no vertices, so both corners of the diagonal appear
        // twice.
        for (const Point3F* p : {&a.leftBottom, &b.leftBottom, &b.rightBottom, &a.leftBottom, &b.rightBottom,
                                 &a.rightBottom})
            ImmediatePrim::vertex3fv(*p);
        ImmediatePrim::color(kWallColor);
        // Left wall first, then the right wall, each split into two triangles in the same way.
        for (const Point3F* p : {&a.leftBottom, &b.leftBottom, &b.leftTop, &a.leftBottom, &b.leftTop, &a.leftTop,
                                 &a.rightTop, &b.rightTop, &b.rightBottom, &a.rightTop, &b.rightBottom,
                                 &a.rightBottom})
            ImmediatePrim::vertex3fv(*p);
    }
    ImmediatePrim::end();
}
