// The instanced material variants of shape meshes.
#include "ts/tsShapeInstance.h"

#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialFeatureTypes.h"

namespace
{
// Registered at start-up, so that every instance keeps the hook at one index.
const MatInstanceHookKind& sInstancingHookType = InstancingMaterialHook::type();
} // namespace

const MatInstanceHookKind& InstancingMaterialHook::type()
{
    static const MatInstanceHookKind sType("Instancing");
    return sType;
}

InstancingMaterialHook::~InstancingMaterialHook()
{
    delete mInstancedMat;
}

BaseMatInstance* getInstancingMaterial(BaseMatInstance* material)
{
    if (!material)
        return nullptr;
    (void)sInstancingHookType;
    if (auto* hook = static_cast<InstancingMaterialHook*>(material->getHook(InstancingMaterialHook::type())))
        return hook->mInstancedMat;

    auto* hook = new InstancingMaterialHook();
    material->attachHook(hook);
    BaseMaterialDefinition* definition = material->getMaterial();
    BaseMatInstance* instanced = definition ? definition->createMatInstance() : nullptr;
    if (instanced)
    {
        MaterialFeatureSet features = material->getRequestedFeatures();
        features.insert(MFT_UseInstancing);
        if (!instanced->init(features, material->getVertexLayout()))
        {
            delete instanced;
            instanced = nullptr;
        }
    }
    hook->mInstancedMat = instanced;
    return instanced;
}
