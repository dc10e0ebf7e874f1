// Interactive volumes: what they draw - the polyhedron for the level
// designer and, in play, the icon of their cursor over them.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "gfx/immediatePrim.h"
#include "krn_common/mapObjectDrawing.h"
#include "krn_common/teleportMarker.h"
#include "krn_common/virtualObjectCollision.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// One entry per cursor value, owned here until the game controller ends.
/// The list itself is never destroyed: the controller, made before the
/// first icon loads, frees the icons from its own destructor, which runs
/// after this file's statics when a fatal error ends the program.
std::vector<std::unique_ptr<BaseMatInstance>>& cursorIcons()
{
    static auto* sIcons = new std::vector<std::unique_ptr<BaseMatInstance>>;
    return *sIcons;
}

/// The share of the viewport's height an icon covers; read once, as the
/// designers set it before the first frame.
float iconScale()
{
    static const float sScale = [] {
        const char* value = Con::getVariableText("$interactiveObjectIconScale");
        return value && *value ? float(std::atof(value)) : 0.075f;
    }();
    return sScale;
}
} // namespace

void VirtualObjectCollision::loadCursorIcons()
{
    freeCursorIcons();
    std::vector<std::unique_ptr<BaseMatInstance>>& icons = cursorIcons();
    icons.resize(VcoCursorCount);
    const EnumTable* table = engineEnumType(VcoCursor{}).getEnumTable();
    MaterialManager* manager = MaterialManager::get();
    const MaterialFeatureSet features = manager ? manager->getDefaultFeatures() : MaterialFeatureSet();
    for (std::uint32_t i = 0; table && i < table->getNumValues(); ++i)
    {
        const EnumTable::Value& value = (*table)[i];
        if (value.getInt() < 0 || value.getInt() >= VcoCursorCount)
            continue;
        std::string name = "VcoIcon";
        for (const char* c = value.getName(); *c; ++c)
            if (*c != ' ')
                name += *c;
        auto* definition = dynamic_cast<BaseMaterialDefinition*>(Sim::lookupObject(name.c_str()));
        if (!definition)
            continue;
        std::unique_ptr<BaseMatInstance> instance(definition->createMatInstance());
        if (instance)
            (void)instance->init(features, GFXVertexLayout::getPosColorTexVertexFormat());
        icons[std::size_t(value.getInt())] = std::move(instance);
    }
}

void VirtualObjectCollision::freeCursorIcons()
{
    cursorIcons().clear();
}

BaseMatInstance* VirtualObjectCollision::getCursorIcon(std::int32_t cursor)
{
    const std::vector<std::unique_ptr<BaseMatInstance>>& icons = cursorIcons();
    return cursor >= 0 && std::size_t(cursor) < icons.size() ? icons[std::size_t(cursor)].get() : nullptr;
}

void VirtualObjectCollision::prepareRender(SceneRenderState* state)
{
    if (!state || !state->isDiffusePass())
        return;
    MapObjectDrawing::submitEditorDrawing(state,
                                          RenderDelegate::fromMethod<&Trigger::renderObject>(
                                              static_cast<Trigger*>(this)));

    if (!TeleportMarker::isHighlighting() || !isCollisionEnabled())
        return;
    // An out-of-range cursor keeps the icon of the last valid one. The entry
    // is taken from the table each frame, so a rebuilt table leaves no
    // volume holding a deleted instance.
    if (mCursor != mCachedCursor && mCursor >= 0 && std::size_t(mCursor) < cursorIcons().size())
        mCachedCursor = mCursor;
    RenderPassManager* pass = state->getRenderPass();
    GFXDevice* device = GFXDevice::get();
    if (!getCursorIcon(mCachedCursor) || !pass || !device || !showsIcon(*this))
        return;
    mIconMatrices->setSceneMatrices(device->getWorldMatrix(), device->getProjectionMatrix());
    mIconMatrices->restoreSceneMatrices();
    mIconMatrices->setObjectToWorld(MatrixF(true));
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_ObjectTranslucent);
    inst->objectIndex = -1;
    inst->renderDelegate = RenderDelegate::fromMethod<&VirtualObjectCollision::drawIcon>(this);
    pass->addInst(inst);
}

void VirtualObjectCollision::drawIcon(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    BaseMatInstance* material = getCursorIcon(mCachedCursor);
    if (!device || !state || !material)
        return;
    const Box3F& box = getWorldBox();
    const Point3F centre =
        getPosition() + Point3F(0.0f, 0.0f, box.maxExtents.z - box.minExtents.z + mIconHeightOffset);
    const MatrixF& camera = state->getCameraTransform();
    const float distance = (camera.getPosition() - centre).length();
    const float screenScale = state->getWorldToScreenScale().y;
    if (screenScale <= 0.0f)
        return;
    const float half = float(device->getViewport().extent.y) * iconScale() * 0.5f * distance / screenScale;
    Point3F right, up;
    camera.getColumn(0, right);
    camera.getColumn(2, up);

    struct Corner
    {
        float a, b, u, v;
    };
    static constexpr Corner kCorners[4] = {
        {-1.0f, -1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 0.0f, 1.0f}};
    GFXVertexBufferRef vertices;
    vertices.allocPosColorTexVertexBuffer(device, 4, VolatileBuffer);
    auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, 4)) : nullptr;
    if (!out)
        return;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const Point3F at = centre + right * (kCorners[i].a * half) + up * (kCorners[i].b * half);
        out[i].x = at.x;
        out[i].y = at.y;
        out[i].z = at.z;
        for (std::uint8_t& channel : out[i].color)
            channel = 255;
        out[i].u = kCorners[i].u;
        out[i].v = kCorners[i].v;
    }
    vertices->unlock();

    MaterialSceneData sceneData;
    RenderBinManager::initSceneData(sceneData, state, MaterialSceneData::Regular);
    while (material->nextPass(state, sceneData))
    {
        material->applyTransforms(*mIconMatrices, state);
        material->applySceneInfo(state, sceneData);
        material->applyBuffers(&vertices, nullptr);
        device->drawPrimitive(GFXTriangleFan, 0, 2);
    }
}
