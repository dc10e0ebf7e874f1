// The variant of a material that reflections draw with: forward shaded and
// fogged whatever the material's own lighting, with the depth states a
// mirrored pass needs. The reflection manager keeps one per material
// instance in a "Reflection" hook on that instance.
//
// Contract: main thread only; made and owned by its hook.
#pragma once

#include <memory>

#include "gfx/gfxStateBlock.h"
#include "materials/matInstance.h"
#include "materials/matInstanceHook.h"
#include "shadergen/featureSet.h"

class ReflectionMatInstance : public MatInstance
{
public:
    /// userStateBlock may be null; it is copied.
    ReflectionMatInstance(Material* material, const GFXStateBlockSpec* userStateBlock);

    /// Builds with the features given plus forward shading and fog.
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout) override;
    bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) override
    {
        return MatInstance::nextPass(state, sceneData);
    }
};

class ReflectionMaterialHook : public MatInstanceHook
{
public:
    static const MatInstanceHookKind Type;

    /// Takes the instance; null when none could be made. A hook without one
    /// may name a stand-in it does not own (the warning material's).
    explicit ReflectionMaterialHook(ReflectionMatInstance* instance, BaseMatInstance* standIn = nullptr)
        : mInstance(instance), mStandIn(standIn)
    {
    }
    const MatInstanceHookKind& getHookType() const override { return Type; }
    ReflectionMatInstance* getReflectMat() const { return mInstance.get(); }
    /// What reflections draw: the variant, else the stand-in; null for none.
    BaseMatInstance* getDrawnMat() const
    {
        return mInstance ? static_cast<BaseMatInstance*>(mInstance.get()) : mStandIn;
    }

private:
    std::unique_ptr<ReflectionMatInstance> mInstance;
    BaseMatInstance* mStandIn;
};
