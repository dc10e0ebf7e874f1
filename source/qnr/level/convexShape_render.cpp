// Drawing convex shapes: the material instance made from the material name
// and the mesh instance each frame submits.
#include <memory>

#include "console/sim/sim.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/level/convexShape.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

// Keeps one material instance per shape and turns it, with the shape's buffers, into a render
// instance for the current pass. updateMaterialInstance leaves the member null when no usable
// instance can be made, and prepareRender then borrows the manager's warning instance without
// owning it. A render delegate may replace either choice or veto drawing by returning null. The
// submitted instance points at this shape's own buffer handles, so they must stay in place until
// the pass has drawn.
void ConvexShape::updateMaterialInstance()
{
    // An instance whose material name matches, ignoring case, is kept. After a fallback to
    // WarningMaterial the names differ, so the next call looks the wanted material up again and
    // picks it up if it has since appeared.
    if (mMaterialInstance)
    {
        BaseMaterialDefinition* current = mMaterialInstance->getMaterial();
        const char* name = current ? current->getName().c_str() : nullptr;
        if (String(name ? name : "").equal(mMaterialName, String::NoCase))
            return;
    }
    mMaterialInstance.reset();
    auto* material = dynamic_cast<Material*>(Sim::lookupObject(mMaterialName.c_str()));
    if (!material)
        material = dynamic_cast<Material*>(Sim::lookupObject("WarningMaterial"));
    MaterialManager* manager = MaterialManager::get();
    if (!material || !manager)
        return;
    // Held locally until init and isValid both succeed; an early return destroys it and leaves the
    // member null.
    std::unique_ptr<BaseMatInstance> instance(material->createMatInstance());
    if (!instance)
        return;
    const MaterialFeatureSet features = manager->getDefaultFeatures();
    if (!instance->init(features, getVertexLayout()) || !instance->isValid())
        return;
    mMaterialInstance = std::move(instance);
}

void ConvexShape::prepareRender(SceneRenderState* state)
{
    if (!mVertexBuffer || !state)
        return;
    BaseMatInstance* material = mMaterialInstance.get();
    if (!material)
        if (MaterialManager* manager = MaterialManager::get())
            material = manager->warningInstance();
    if (!material)
        return;
    // Runs before the lighting, translucency and sort key are read, so those follow the
    // substituted material.
    if (state->getMaterialDelegate())
        material = state->getMaterialDelegate()(material);
    RenderPassManager* pass = state->getRenderPass();
    if (!material || !pass)
        return;

    GeometryRenderInst* inst = pass->allocMeshInst();
    inst->setType(RenderPassManager::RIT_Mesh);
    inst->sortDistSquared = getWorldBox().squaredDistanceTo(state->getCameraTransform().getPosition());
    MatrixF objectToWorld = getRenderTransform();
    objectToWorld.scale(getScale());
    // The matrix comes from the pass because objectToWorld is a local that ends with this call.
    inst->objectToWorld = pass->allocMatrix(objectToWorld);
    inst->worldToCamera = pass->getMatrix(RenderPassManager::View);
    inst->projection = pass->getMatrix(RenderPassManager::Projection);
    if (material->isForwardLit())
    {
        SceneLightQuery query(4);
        query.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
        query.copyLights(inst->lights, GeometryRenderInst::MaxLights);
    }
    inst->matInst = material;
    // Overrides the RIT_Mesh type set above, so this must stay after it and before addInst.
    if (BaseMaterialDefinition* definition = material->getMaterial();
        definition && definition->isTranslucent())
    {
        inst->isTranslucent = true;
        inst->setType(RenderPassManager::RIT_Translucent);
    }
    inst->vertBuff = &mVertexBuffer;
    inst->primBuff = &mPrimitiveBuffer;
    auto* prim = pass->allocInst<GFXPrimitiveRecord>();
    prim->type = GFXTriangleList;
    prim->startVertex = 0;
    prim->minIndex = 0;
    prim->startIndex = 0;
    prim->numPrims = mPrimitiveCount;
    prim->numVertices = mVertexCount;
    inst->prim = prim;
    inst->primaryKey = material->getSortText().getHashCaseSensitive();
    // The handle's address tells this shape's buffer apart from others.
    inst->secondaryKey = std::uint32_t(reinterpret_cast<std::uintptr_t>(&mVertexBuffer));
    pass->addInst(inst);
}
