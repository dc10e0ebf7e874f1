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

bool ReflectionMatInstance::init(const FeatureSet& features, const GFXVertexLayout* vertexLayout)
{
    mFeatures = features;
    mFeatures.addFeature(MFT_ForwardShading);
    mFeatures.addFeature(MFT_Fog);
    mVertexLayout = vertexLayout;
    return MatInstance::init(mFeatures, vertexLayout);
}
