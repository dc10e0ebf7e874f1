// Reflection material instances and their hook kind.
#include "materials/reflectionMatInstance.h"

#include "materials/materialFeatureTypes.h"

// Builds the material variant drawn in reflections by forcing two features on before the base
// class builds it.
const MatInstanceHookKind ReflectionMaterialHook::Type("Reflection");

ReflectionMatInstance::ReflectionMatInstance(Material* material, const GFXStateBlockSpec* userStateBlock)
    : MatInstance(material)
{
    // With a null spec, mUserStateBlock stays as the base constructor left it.
    if (userStateBlock)
        mUserStateBlock = *userStateBlock;
}

bool ReflectionMatInstance::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
{
    // The parameter is const, so the forced features go into a copy.
    MaterialFeatureSet reflected = features;
    reflected.setFeature(MFT_ForwardShading, true);
    reflected.setFeature(MFT_Fog, true);
    return MatInstance::init(reflected, vertexLayout);
}
