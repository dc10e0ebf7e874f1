// ProcessedShaderMaterial: a Material compiled into passes whose shaders the
// shader generator writes. Per stage it decides the feature kinds, packs
// them into as many passes as the texture units and blend operations
// require, and at draw time binds textures and fills the shader constants.
// Instancing draws up to 200 copies of one mesh in one call, with the
// per-instance constants written into a second vertex stream.
//
// Contract: main thread only. A shader the generator cannot make fails the
// build; a stage without features makes no pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "materials/processedMaterial.h"

class ShaderFeature;
class ShaderFeatureConstHandles;
class ShaderMaterialParameterHandle;

/// The device handles of the constants the material itself sets, looked up
/// on one pass's shader.
struct PassConstHandles
{
    GFXShaderConstHandle* fogData = nullptr;
    GFXShaderConstHandle* fogColor = nullptr;
    GFXShaderConstHandle* oneOverFarplane = nullptr;
    GFXShaderConstHandle* accumTime = nullptr;
    GFXShaderConstHandle* specularColor = nullptr;
    GFXShaderConstHandle* specularPower = nullptr;
    GFXShaderConstHandle* specularStrength = nullptr;
    GFXShaderConstHandle* parallaxInfo = nullptr;
    GFXShaderConstHandle* minnaertConstant = nullptr;
    GFXShaderConstHandle* subSurfaceParams = nullptr;
    GFXShaderConstHandle* targetSize = nullptr;
    GFXShaderConstHandle* oneOverTargetSize = nullptr;
    GFXShaderConstHandle* detailScale = nullptr;
    GFXShaderConstHandle* detailBumpStrength = nullptr;
    GFXShaderConstHandle* imposterUVs = nullptr;
    GFXShaderConstHandle* imposterLimits = nullptr;
    GFXShaderConstHandle* diffuseColor = nullptr;
    GFXShaderConstHandle* alphaTestValue = nullptr;
    GFXShaderConstHandle* diffuseAtlasParams = nullptr;
    GFXShaderConstHandle* bumpAtlasParams = nullptr;
    GFXShaderConstHandle* diffuseAtlasTileParams = nullptr;
    GFXShaderConstHandle* bumpAtlasTileParams = nullptr;
    GFXShaderConstHandle* accuScale = nullptr;
    GFXShaderConstHandle* accuDirection = nullptr;
    GFXShaderConstHandle* accuStrength = nullptr;
    GFXShaderConstHandle* accuCoverage = nullptr;
    GFXShaderConstHandle* accuSpecular = nullptr;
    GFXShaderConstHandle* texMat = nullptr;
    GFXShaderConstHandle* modelview = nullptr;
    GFXShaderConstHandle* objTrans = nullptr;
    GFXShaderConstHandle* worldToObj = nullptr;
    GFXShaderConstHandle* worldToCamera = nullptr;
    GFXShaderConstHandle* worldViewOnly = nullptr;
    GFXShaderConstHandle* viewToObj = nullptr;
    GFXShaderConstHandle* viewProj = nullptr;
    GFXShaderConstHandle* cubeTrans = nullptr;
    GFXShaderConstHandle* vEye = nullptr;
    GFXShaderConstHandle* cubeEyePos = nullptr;
    GFXShaderConstHandle* visibility = nullptr;
    GFXShaderConstHandle* eyePosWorld = nullptr;
    GFXShaderConstHandle* eyePos = nullptr;
    GFXShaderConstHandle* eyeMat = nullptr;
    GFXShaderConstHandle* toneMap = nullptr;
    GFXShaderConstHandle* texHandles[RenderPassData::TexSlotCount] = {};
    GFXShaderConstHandle* rtParamsHandles[16] = {};

    /// Every handle above by its constant name; the texture and rtParams
    /// handles by "$rtParams%d" and nothing (callers fill them per unit).
    void init(GFXShader* shader);
};

/// True when the handle exists and its shader has the constant.
inline bool isValidHandle(const GFXShaderConstHandle* handle)
{
    return handle && handle->isValid();
}

class ShaderRenderPassData : public RenderPassData
{
public:
    ShaderRenderPassData() = default;
    /// Copies share the shader; the feature constant setters stay with the
    /// original.
    ShaderRenderPassData(const ShaderRenderPassData& other);
    ShaderRenderPassData& operator=(const ShaderRenderPassData&) = delete;
    ~ShaderRenderPassData() override;

    /// Also releases the shader and deletes the feature constant setters.
    void reset() override;
    /// The shader's description and "\n" ahead of the base text.
    String describe() const override;

    StrongRef<GFXShader> shader;
    PassConstHandles handles;
    Vector<ShaderFeatureConstHandles*> featureConstHandles;
};

class ProcessedShaderMaterial : public ProcessedMaterial
{
public:
    static constexpr std::int32_t MaxInstances = 200;

    ProcessedShaderMaterial();
    explicit ProcessedShaderMaterial(Material& material);
    ~ProcessedShaderMaterial() override;

    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
              const MaterialFeaturesDelegate& featuresDelegate) override;
    bool preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                     std::uint32_t pass) override;
    void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                            std::uint32_t pass) override;
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state, std::uint32_t pass) override;
    void applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData,
                        std::uint32_t pass) override;
    void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) override;
    bool advanceInstance() override;
    MaterialParameters* allocMaterialParameters() override;
    MaterialParameters* getDefaultMaterialParameters() override { return mDefaultParams; }
    MaterialParameterHandle* getMaterialParameterHandle(const String& name) override;
    std::uint32_t getNumStages() override;
    void dumpMaterialInfo() override;

    /// Closes the pass under construction: generates its shader and appends
    /// a copy; false when no shader could be made.
    virtual bool addPass(ShaderRenderPassData& pass, std::uint32_t& texIndex, MaterialFeatureData& stageData,
                         std::uint32_t stage, const MaterialFeatureSet& requested);
    virtual void setPassBlendOp(ShaderFeature* feature, ShaderRenderPassData& pass, std::uint32_t& texIndex,
                                MaterialFeatureData& stageData, std::uint32_t stage,
                                const MaterialFeatureSet& requested);
    virtual bool createPasses(MaterialFeatureData& stageData, std::uint32_t stage,
                              const MaterialFeatureSet& requested);
    virtual void determineFeatures(std::uint32_t stage, MaterialFeatureData& stageData,
                                   const MaterialFeatureSet& requested);
    virtual bool passHasCubemap(std::uint32_t pass);
    virtual void setTextureTransforms(std::uint32_t pass);
    virtual void setMaterialConstants(SceneRenderState* state, const MaterialSceneData& sceneData,
                                      std::uint32_t pass);
    /// The pass's buffer in the current block, or null.
    virtual GFXShaderConstBuffer* getShaderConstBuffer(std::uint32_t pass);
    virtual PassConstHandles* getShaderConstHandles(std::uint32_t pass);
    virtual void initMaterialParameters();

    /// The shaders of every pass in order (null for a pass without one).
    Vector<GFXShader*> getPassShaders() const;
    ShaderRenderPassData* getShaderPass(std::uint32_t index) const
    {
        return static_cast<ShaderRenderPassData*>(getPass(index));
    }
    bool isInstanced() const { return mInstancing != nullptr; }
    /// Instances written into the open batch; -1 when none is open.
    std::int32_t getInstanceCount() const { return mInstancing ? mInstancing->count : -1; }

protected:
    struct InstancingState
    {
        GFXVertexLayout combinedLayout;
        GFXVertexLayout* instanceLayout = nullptr;
        std::vector<std::uint8_t> buffer;
        std::uint32_t instanceSize = 0;
        std::int32_t count = -1;
        GFXVertexBufferRef instanceBuffer;
    };

    /// A stage above 0 with textures, per-pixel specular, a tinting colour
    /// or vertex lighting.
    bool isStageActive(std::uint32_t stage) const;
    /// The texture matrix of the pass's stage animation.
    MatrixF computeTextureMatrix(std::uint32_t stage);
    /// Binds a named target's texture to the unit and sets its viewport
    /// parameters when the handle is valid.
    void bindNamedTarget(const RenderPassData& pass, std::uint32_t slot, std::uint32_t unit,
                         GFXShaderConstHandle* rtParams, GFXShaderConstBuffer* buffer);
    void deleteParameters();

    Vector<GFXShaderConstDesc> mConstDescs;
    MaterialParameters* mDefaultParams = nullptr;
    Vector<ShaderMaterialParameterHandle*> mShaderParamHandles;
    std::unique_ptr<InstancingState> mInstancing;
};
