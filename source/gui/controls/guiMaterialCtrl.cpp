// The material preview: its class record and field, the instance's life
// with the control's wake, and the quad drawn through the material's passes.
#include "gui/controls/guiMaterialCtrl.h"

#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "gfx/immediatePrim.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kMaterialCtrlDoc = "Container for GuiMaterialPreview\n\nEditor use only.";
} // namespace

ConcreteClassRep<GuiMaterialCtrl> GuiMaterialCtrl::sClassRep("GuiMaterialCtrl", "TypeGuiMaterialCtrl",
                                                             &GuiContainer::sClassRep, "Gui Editor");
// Constant-initialised, so the -1 is in place before the constructor of the type object below is
// handed its address.
std::int32_t TypeGuiMaterialCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiMaterialCtrl> gTypeGuiMaterialCtrlRef(&TypeGuiMaterialCtrlRef,
                                                                     "TypeGuiMaterialCtrlRef");

// The record is a function-local static, built on the first call. The parent's staticGetType()
// runs as part of that construction, so the GuiContainer record is there before this one.
const EngineTypeInfo* GuiMaterialCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMaterialCtrl, _Private::_ConcreteClassBase<GuiMaterialCtrl>>>
        sType("GuiMaterialCtrl", &EngineExportScope::root(), kMaterialCtrlDoc, GuiContainer::staticGetType());
    return &*sType;
}

GuiMaterialCtrl::GuiMaterialCtrl() = default;

// Defaulted here because destroying the unique_ptr needs the full BaseMatInstance type, which the
// header just forward-declares.
GuiMaterialCtrl::~GuiMaterialCtrl() = default;

// Field writes go through setMaterial, so assigning materialName on an awake control rebuilds the
// instance at once. Null data counts as an empty name and clears the material.
bool GuiMaterialCtrl::setMaterialField(void* object, const char*, const char* data)
{
    (void)static_cast<GuiMaterialCtrl*>(object)->setMaterial(data ? data : "");
    return false;
}

const char* GuiMaterialCtrl::getMaterialField(void* object, const char*)
{
    // The pointer belongs to mMaterialName; a caller must not keep it past the next change of the
    // name.
    return static_cast<GuiMaterialCtrl*>(object)->mMaterialName.c_str();
}

void GuiMaterialCtrl::registerFields()
{
    beginFieldGroup("Material");
    addStoragelessField("materialName", TypeStringFilename, &setMaterialField, &getMaterialField);
    endFieldGroup("Material");
    Parent::registerFields();
}

bool GuiMaterialCtrl::setMaterial(const String& name)
{
    // The old instance goes first, so a name that yields no material does not leave the previous
    // one showing.
    mMaterialInst.reset();
    // onWake passes mMaterialName itself, so this can be a self-assignment.
    mMaterialName = name;
    MaterialManager* manager = MaterialManager::get();
    // A sleeping control just records the name. The vertex format named here must match the buffer
    // that onRender fills.
    if (!mMaterialName.isEmpty() && isAwake() && manager)
        mMaterialInst.reset(manager->instantiateMaterial(mMaterialName, manager->getDefaultFeatures(),
                                                         GFXVertexLayout::getPosColorTexVertexFormat()));
    return true;
}

bool GuiMaterialCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    setActive(true);
    // setMaterial tests isAwake(), so this has to follow the parent's wake. It returns true for an
    // unknown name too, so a bad material does not fail the wake.
    return setMaterial(mMaterialName);
}

void GuiMaterialCtrl::onSleep()
{
    // The name stays, so the next wake can build the instance again.
    mMaterialInst.reset();
    Parent::onSleep();
}

void GuiMaterialCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GuiControl::onRender(offset, updateRect);
    GFXDevice* device = GFXDevice::get();
    if (!mMaterialInst || !device || !gClientSceneGraph)
        return;

    GFXVertexBufferRef vertices;
    vertices.allocPosColorTexVertexBuffer(device, 4, VolatileBuffer);
    auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, 4)) : nullptr;
    if (!out)
        return;
    // The offset lines pixels up with texels. With an offset of 0.5, an update rectangle at (10,
    // 20) of 100 by 50 gives left 9.5, top 19.5, right 109.5 and bottom 69.5.
    const float o = device->texelCenterOffset();
    const float left = static_cast<float>(updateRect.point.x) - o;
    const float top = static_cast<float>(updateRect.point.y) - o;
    const float right = static_cast<float>(updateRect.point.x + updateRect.extent.x) - o;
    const float bottom = static_cast<float>(updateRect.point.y + updateRect.extent.y) - o;
    // Strip order: the first three corners make one triangle and the last three the other. Texture
    // coordinates run from 0 to 1 over updateRect, not over the control's full extent.
    const float corners[4][4] = {{left, top, 0.0f, 0.0f},
                                 {right, top, 1.0f, 0.0f},
                                 {left, bottom, 0.0f, 1.0f},
                                 {right, bottom, 1.0f, 1.0f}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Resets the members not set below, which would otherwise keep whatever the locked memory
        // held.
        out[i] = ImmediatePrimVertex{};
        out[i].x = corners[i][0];
        out[i].y = corners[i][1];
        out[i].u = corners[i][2];
        out[i].v = corners[i][3];
    }
    vertices->unlock();
    device->bindVertexBuffer(vertices);

    LazyMatrixSet matrices;
    matrices.setObjectToWorld(device->getWorldMatrix());
    matrices.setWorldToCamera(device->getViewMatrix());
    matrices.setCameraToScreen(device->getProjectionMatrix());

    SceneRenderState state(gClientSceneGraph, SPT_Diffuse, SceneCameraView::fromDeviceState(),
                           gClientSceneGraph->getDiffuseRenderPass(), false);
    MaterialSceneData sceneData;
    sceneData.ambientColor = state.getAmbientLightColor();
    sceneData.visibility = 1.0f;
    // The quad is drawn once per pass, so a material with three passes draws it three times. Scene
    // info and transforms are applied afresh for each pass, before its draw call.
    while (mMaterialInst->nextPass(&state, sceneData))
    {
        mMaterialInst->applySceneInfo(&state, sceneData);
        mMaterialInst->applyTransforms(matrices, &state);
        device->drawPrimitive(GFXTriangleStrip, 0, 2);
    }
    // Keeps the material's shaders and its stage 0 texture from carrying over into whatever is
    // drawn next.
    device->unbindShaders();
    device->bindTexture(0, nullptr);
}

namespace
{
// A script method only: the engine interface has no export of it.
const ConsoleFunctionHeader kMaterialSetMaterialHeader{"bool", "( const char * materialName )", ""};
} // namespace

ENGINE_EXPORT_CREATE(GuiMaterialCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMaterialCtrl);
ConsoleMethod(GuiMaterialCtrl, setMaterial, bool, 3, 3,
              "( string materialName )Set the material to be displayed in the control.", false,
              &kMaterialSetMaterialHeader)
{
    // argv[2] is the first real argument, after the method name and the object, hence the count of
    // 3. The script gets false just when the object is not of this class; an unknown material
    // still gives true.
    auto* self = dynamic_cast<GuiMaterialCtrl*>(object);
    return self && self->setMaterial(argv[2].getText());
}
