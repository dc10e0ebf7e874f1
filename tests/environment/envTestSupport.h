// Materials and render set-up for the sky tests: a material whose instances
// run one pass per draw and count them, and a render pass whose "Sky" bin
// keeps what is submitted.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace test
{
/// Draws in one pass; counts the passes it set up.
class OnePassMatInstance : public BaseMatInstance
{
public:
    explicit OnePassMatInstance(BaseMaterialDefinition* definition) : mDefinition(definition) {}
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* layout) override
    {
        initFeatures = features;
        initLayout = layout;
        mIsValid = true;
        return true;
    }
    void addStateBlockDesc(const GFXStateBlockSpec& desc) override { stateBlocks.push_back(desc); }
    bool nextPass(SceneRenderState*, const MaterialSceneData&) override
    {
        mInPass = !mInPass;
        if (mInPass)
            ++passes;
        return mInPass;
    }
    void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) override
    {
        GFXDevice* device = GFXDevice::get();
        if (device && vertexBuffer)
            device->bindVertexBuffer(vertexBuffer->getPointer());
        if (device && primitiveBuffer)
            device->bindPrimitiveBuffer(primitiveBuffer->getPointer());
    }
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }

    MaterialFeatureSet initFeatures;
    const GFXVertexLayout* initLayout = nullptr;
    std::vector<GFXStateBlockSpec> stateBlocks;
    std::uint32_t passes = 0;

private:
    BaseMaterialDefinition* mDefinition;
    bool mInPass = false;
};

class OnePassMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override { return new OnePassMatInstance(this); }
};

/// Keeps the instances handed to the "Sky" bin.
class KeepingSkyBin : public RenderBinManager
{
public:
    KeepingSkyBin() : RenderBinManager(RenderPassManager::RIT_Sky, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<DelegateRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<DelegateRenderInst*> kept;
};

/// A render pass with a keeping sky bin and a render state of that pass
/// kind for a camera at the origin looking along +y.
class SkyPass
{
public:
    explicit SkyPass(std::int32_t passType = SPT_Diffuse, float farDist = 100.0f) : scene(true)
    {
        pass = new RenderPassManager;
        (void)pass->addToSim();
        bin = new KeepingSkyBin;
        pass->addManager(bin);
        MatrixF camera(true);
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, farDist, camera);
        state = new SceneRenderState(&scene, passType,
                                     SceneCameraView(RectI(0, 0, 640, 480), frustum, camera, camera), pass);
    }
    ~SkyPass()
    {
        delete state;
        pass->clearFrame();
        pass->deleteObject();
    }
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    /// Draws what the bin kept.
    void drawKept()
    {
        for (DelegateRenderInst* inst : bin->kept)
            inst->renderDelegate(inst, state, nullptr);
    }

    SceneManager scene;
    ViewFrustum frustum;
    RenderPassManager* pass = nullptr;
    KeepingSkyBin* bin = nullptr;
    SceneRenderState* state = nullptr;
};
} // namespace test
