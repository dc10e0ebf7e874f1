// ProcessedFFMaterial: a material drawn without shaders, through the
// device's fixed-function pipeline - stage 0's diffuse map and, when asked
// for, the object's light map, lit by at most two device lights. Instances
// use it on devices without pixel shaders and as the last resort of a
// custom material that cannot run.
//
// Contract: main thread only. init always succeeds; every parameter handle
// is one invalid handle, so constant setters of callers do nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "materials/materialParameters.h"
#include "materials/processedMaterial.h"

struct LightInfo;

/// The one handle of a fixed-function material: never valid.
class FFMaterialParameterHandle : public MaterialParameterHandle
{
public:
    const String& getName() const override { return mName; }
    bool isValid() const override { return false; }
    std::int32_t getSamplerRegister(std::uint32_t pass) const override { return -1; }

private:
    String mName;
};

class ProcessedFFMaterial : public ProcessedMaterial
{
public:
    explicit ProcessedFFMaterial(Material& material);
    ~ProcessedFFMaterial() override;

    void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                            std::uint32_t pass) override;
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state, std::uint32_t pass) override;
    void applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData,
                        std::uint32_t pass) override;
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
              const MaterialFeaturesDelegate& featuresDelegate) override;
    bool preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                     std::uint32_t pass) override;
    MaterialParameters* allocMaterialParameters() override { return new MaterialParameters; }
    MaterialParameters* getDefaultMaterialParameters() override { return mDefaultParams.get(); }
    MaterialParameterHandle* getMaterialParameterHandle(const String& name) override
    {
        return &mSharedHandle;
    }
    std::uint32_t getNumStages() override;
    void initPassStateBlockDesc(RenderPassData* pass, GFXStateBlockSpec& desc) override;

    virtual void addPass(std::uint32_t stage, bool diffuse, bool lightMap, bool toneMap);
    virtual void reserved() {}
    /// The light in object space as device light 0 (an ambient light only
    /// sets the global ambient colour).
    virtual void setPrimaryLight(const MatrixF& objectToWorld, const LightInfo* light);
    virtual void setSecondaryLight(const MatrixF& objectToWorld, const LightInfo* light);

private:
    std::unique_ptr<MaterialParameters> mDefaultParams;
    FFMaterialParameterHandle mSharedHandle;
};
