// MatInstance: the material instance of this system. It owns the compiled
// form of its definition (a processed material chosen by material class and
// the device's pixel-shader version), hands out parameter handles and
// blocks that survive rebuilds, and runs the pass loop. It belongs to the
// material manager's list of live instances from construction to
// destruction.
//
// Contract: main thread only. A build that fails logs "Failed to initialize
// material '%s'" and leaves the instance invalid; callers fall back to the
// warning material. Blocks from allocMaterialParameters belong to the
// caller; one deleted by its owner leaves the instance's list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gfxStateBlock.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialParameters.h"

class MatInstance : public BaseMatInstance
{
public:
    /// Joins the manager's instance list when a manager exists.
    explicit MatInstance(Material* material);
    ~MatInstance() override;

    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout) override;
    bool reInit() override;
    void addStateBlockDesc(const GFXStateBlockSpec& desc) override { mUserStateBlock = desc; }
    void updateStateBlocks() override;
    void addShaderMacro(const String& name, const String& value) override;
    MatInstParameters* allocMaterialParameters() override;
    void setMaterialParameters(MatInstParameters* params) override;
    MatInstParameters* getMaterialParameters() override { return mActiveParams; }
    MaterialParameterHandle* getMaterialParameterHandle(const String& name) override;
    bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) override;
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state) override;
    void applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData) override;
    void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData) override;
    void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) override;
    bool isInstanced() const override;
    bool advanceInstance() override;
    bool isForwardLit() const override { return mForwardLit; }
    void setUserObject(void* userObject) override { mUserObject = userObject; }
    void* getUserObject() const override { return mUserObject; }
    BaseMaterialDefinition* getMaterial() override { return mMaterial; }
    bool hasGlow() const override;
    bool hasAccumulation() const override;
    std::uint32_t getCurrentPass() const override
    {
        return mCurrentPass < 0 ? 0u : static_cast<std::uint32_t>(mCurrentPass);
    }
    std::uint32_t getCurrentStage() const override;
    RenderPassData* getPass(std::uint32_t index) const override;
    const String& getSortText() const override;
    const MaterialFeatureSet& getFeatures() const override;
    const MaterialFeatureSet& getRequestedFeatures() const override { return mRequestedFeatures; }
    const GFXVertexLayout* getVertexLayout() const override { return mVertexFormat; }
    void dumpShaderInfo() const override;
    bool isCustomMaterial() const override { return mIsCustom; }
    const GFXStateBlockSpec* getUserStateBlock() const override { return &mUserStateBlock; }

    /// Picks and builds the processed material; false on failure.
    virtual bool buildProcessedMaterial();
    /// The processed material a plain Material builds with on a shader device.
    virtual ProcessedMaterial* newProcessedShaderMaterial();

    ProcessedMaterial* getProcessedMaterial() const { return mProcessedMaterial.get(); }
    /// -1 outside the pass loop.
    std::int32_t getCurrentPassIndex() const { return mCurrentPass; }
    const Vector<ShaderMacro>& getUserMacros() const { return mUserMacros; }
    /// Called by a block this instance allocated as it is deleted.
    void forgetParameters(MatInstParameters* params);

protected:
    Material* mMaterial;
    std::unique_ptr<ProcessedMaterial> mProcessedMaterial;
    MaterialFeatureSet mRequestedFeatures;
    const GFXVertexLayout* mVertexFormat = nullptr;
    bool mForwardLit = false;
    std::int32_t mCurrentPass = -1;
    GFXStateBlockSpec mUserStateBlock;
    Vector<ShaderMacro> mUserMacros;
    void* mUserObject = nullptr;
    std::vector<std::unique_ptr<MatInstanceParameterHandle>> mParamHandles;
    std::vector<MatInstParameters*> mAllocatedParams;
    MatInstParameters* mActiveParams = nullptr;
    std::unique_ptr<MatInstParameters> mDefaultParams;
    bool mIsCustom;
};
