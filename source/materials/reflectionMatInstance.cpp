// Reflection material instances and their hook type.
#include "materials/reflectionMatInstance.h"

const MatInstanceHookType ReflectionMaterialHook::Type("Reflection");

ReflectionMatInstance::ReflectionMatInstance(Material* material, const GFXStateBlockSpec* userStateBlock)
    : MatInstance(material)
{
    if (userStateBlock)
    {
        mHasUserStateBlock = true;
        mUserStateBlock = *userStateBlock;
    }
}

bool ReflectionMatInstance::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
{
    mFeatures = features;
    mFeatures.setFeature(MFT_ForwardShading, true);
    mFeatures.setFeature(MFT_Fog, true);
    mVertexLayout = vertexLayout;
    return MatInstance::init(mFeatures, vertexLayout);
}
