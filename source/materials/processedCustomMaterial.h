// ProcessedCustomMaterial: a CustomMaterial drawn in one pass with the
// shader its ShaderData names. It reuses the shader material's constants,
// transforms and parameter blocks, binds textures by the shader's sampler
// registers, takes "$..." texture names for engine-supplied textures and
// "#name" for named targets, applies the material's own state block and
// fills constants from the material's dynamic fields.
//
// Contract: main thread only. No "shader": success with no passes. A
// shader that does not compile fails init.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "materials/processedShaderMaterial.h"

class CustomMaterial;

class ProcessedCustomMaterial : public ProcessedShaderMaterial
{
public:
    explicit ProcessedCustomMaterial(CustomMaterial& material);

    void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                            std::uint32_t pass) override;
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
              const MaterialFeaturesDelegate& featuresDelegate) override;
    bool preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                     std::uint32_t pass) override;
    /// The shader material's block, with the material's dynamic fields set.
    MaterialParameters* allocMaterialParameters() override;
    void loadStageTextures() override;
    void initPassStateBlockDesc(RenderPassData* pass, GFXStateBlockSpec& desc) override;
    bool passHasCubemap(std::uint32_t pass) override;

    virtual void createFirstPassStateBlocks();

    std::uint32_t getMaxTex() const { return mMaxTex; }
    const Vector<ShaderMacro>& getConditionerMacros() const { return mConditionerMacros; }

private:
    /// Sets the dynamic field of the constant's name through the handle.
    void setFromDynamicField(MaterialParameters* params, const GFXShaderConstDesc& desc);

    CustomMaterial* mCustomMaterial;
    Vector<ShaderMacro> mConditionerMacros;
    std::uint32_t mMaxTex = 0;
};
