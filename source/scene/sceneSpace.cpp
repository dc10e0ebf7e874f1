/*
 * Puts a region of space into the scene, keeps its transform and scale in step between server and
 * client, and draws its box for the editor. On the server setTransform marks a dirty bit,
 * packUpdate writes the values behind a flag, and unpackUpdate on the client reads them back in
 * the same order. Drawing takes two steps: prepareRender queues an instance with a delegate, and
 * renderObject runs later when the pass renders it. The editor material is owned by the object and
 * lives from onEditorEnable to onEditorDisable or destruction; while it exists, renderObject draws
 * nothing.
 */
#include "scene/sceneSpace.h"

#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxStateBlock.h"
#include "materials/matInstance.h"
#include "math/mathIO.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"

SceneSpace::SceneSpace()
{
    setNetFlags(getNetFlags() | Ghostable | ScopeAlways);
    setTypeMask(getTypeMask() | StaticObjectType);
    setSceneFlag(EditorVisibleFlag, true);
}

SceneSpace::~SceneSpace()
{
    delete mEditorMaterial;
}

bool SceneSpace::onAdd()
{
    if (!Parent::onAdd())
        return false;
    addToScene();
    return true;
}

void SceneSpace::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

void SceneSpace::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // The client also comes through here from unpackUpdate, and has no update of its own to send.
    if (isServerObject())
        markDirtyBits(TransformMask);
}

std::uint32_t SceneSpace::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when nothing changed, because the reader takes it unconditionally
    // and would otherwise lose its place in the stream.
    if (stream->writeFlag((mask & TransformMask) != 0))
    {
        MathIO::writeMatrixF(*stream, getTransform());
        MathIO::writePoint3F(*stream, getScale());
    }
    return retMask;
}

void SceneSpace::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    MatrixF transform;
    Point3F scale;
    // Both values are read into locals first, so a failed read leaves the object's old transform
    // and scale in place.
    if (!MathIO::readMatrixF(*stream, transform) || !MathIO::readPoint3F(*stream, scale))
        return;
    setScale(scale);
    setTransform(transform);
}

void SceneSpace::onEditorEnable()
{
    // The null test keeps a second enable from overwriting, and so leaking, the instance already
    // held.
    if (isClientObject() && !mEditorMaterial)
        mEditorMaterial = getEditorMaterial();
}

void SceneSpace::onEditorDisable()
{
    delete mEditorMaterial;
    mEditorMaterial = nullptr;
}

BaseMatInstance* SceneSpace::getEditorMaterial()
{
    const String name = String::format("Editor%sMaterial", getClassName());
    // The cast turns both a missing object and one of another type into null.
    auto* material = dynamic_cast<Material*>(Sim::lookupObject(name.c_str()));
    return material ? new MatInstance(material) : nullptr;
}

void SceneSpace::prepareRender(SceneRenderState* state)
{
    if (!gEditingMission || !state->isDiffusePass() || !state->getRenderPass())
        return;
    RenderPassManager* pass = state->getRenderPass();
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Object);
    // The delegate keeps a plain pointer to this object, so the space has to outlive the rendering
    // of the pass.
    inst->renderDelegate = RenderDelegate::fromMethod<&SceneSpace::renderObject>(this);
    pass->addInst(inst);
}

GFXStateBlockSpec SceneSpace::getEditorStateBlock()
{
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.blendOp = GFXBlendOpAdd;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = true;
    spec.zWriteEnable = false;
    return spec;
}

void SceneSpace::renderObject(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    // These exits come before the push, so the world matrix stack stays balanced.
    if (overrideMat || mEditorMaterial || !device)
        return;

    device->pushWorldMatrix();
    MatrixF objectToWorld = getTransform();
    objectToWorld.scale(getScale());
    device->multiplyWorldMatrix(objectToWorld);

    GFXStateBlockSpec spec = getEditorStateBlock();
    const Box3F& box = getObjBox();
    // The box need not be centred on the origin: extents (-1, -1, 0) to (1, 1, 4) give size (2, 2,
    // 4) and centre (0, 0, 2).
    const Point3F size = box.maxExtents - box.minExtents;
    const Point3F centre = (box.minExtents + box.maxExtents) * 0.5f;
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->drawCube(spec, size, centre, getEditorColor());
    spec.fillMode = GFXFillWireframe;
    draw->drawCube(spec, size, centre, getEditorWireColor());
    device->popWorldMatrix();
}
