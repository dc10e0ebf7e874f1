// AdvancedLightManager: deferred lighting ("Advanced Lighting", id
// "ADVLM"). While it is active, opaque geometry goes first into the
// pre-pass buffer, the light bin right after it draws every light into the
// light buffer, and the material shaders read that buffer back through the
// deferred features. It also drives the shadow map manager, gives every
// light its shadow and light-map records, and feeds the forward-lit passes
// their light constants and shadow textures.
//
// Contract: main thread only. One manager exists for the run, made and
// deleted by the module "AdvancedLightManager". The device must offer pixel
// shader 3.0 and R16F render targets. The light volumes and the constant
// table are filled on first use and released at deactivation.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "lighting/lightManager.h"

/// The script enumeration of ShadowType.
extern std::int32_t TypeShadowType;

class AdvancedLightBinManager;
class GFXShader;
class RenderPrePassMgr;
struct LightShaderConstSet;

class AdvancedLightManager : public LightManager
{
public:
    AdvancedLightManager();
    ~AdvancedLightManager() override;

    /// True with pixel shader 3.0 or above and R16F render targets.
    bool checkDeviceSupport() override;
    void activate(SceneManager* sceneManager) override;
    void deactivate() override;
    /// The base's, then point and spot lights go into the light bin.
    void addFrameLight(LightInfo* light, SceneObject* owner = nullptr) override;
    /// The base's, then the bin's light counts are published as
    /// "lightMetrics::activeLights" and "lightMetrics::culledLights" and the
    /// bin is emptied.
    void clearFrameLights() override;
    void applyPassLightConstants(ProcessedMaterial* material, const Material* definition,
                                 const MaterialSceneData& sceneData, SceneRenderState* state,
                                 std::uint32_t pass, GFXShaderConstBuffer* buffer) override;
    bool bindLightTexture(const MaterialSceneData& sceneData, std::int32_t kind, std::uint32_t unit,
                          GFXShaderConstBuffer* buffer, PassConstHandles* handles) override;
    /// A sanitized ShadowMapParams and a LightMapParams with their defaults.
    void attachLightExtensions(LightInfo* light) override;
    /// Adds the groups "Advanced Lighting" (the light's ShadowMapParams)
    /// and "Advanced Lighting Lightmap" (its LightMapParams) to the class
    /// that is registering its fields. The fields have no storage: they
    /// read "" and ignore writes on objects without such a record.
    static void addLightFields();

    /// The unit sphere, three white vertices per triangle; no index buffer.
    GFXVertexBuffer* getPointLightVolume(std::uint32_t& numPrims);
    /// The unit cone of 17 vertices and 30 triangles.
    GFXVertexBuffer* getSpotLightVolume(GFXPrimitiveBuffer*& primBuffer, std::uint32_t& numPrims);
    /// The constant set of the buffer's shader, made and bound on first
    /// request; null without a buffer.
    LightShaderConstSet* findLightConstants(GFXShaderConstBuffer* buffer);

    AdvancedLightBinManager* getLightBin() const;
    /// The pre-pass bin this manager made, null when it found one.
    RenderPrePassMgr* getCreatedPrePassBin() const;

    /// The manager of the module, null outside its life.
    static AdvancedLightManager* get();

private:
    void releaseLightConstants();

    SimObjectPtr<AdvancedLightBinManager> mLightBinManager;
    SimObjectPtr<RenderPrePassMgr> mPrePassRenderBin;
    std::unordered_map<GFXShader*, std::unique_ptr<LightShaderConstSet>> mConstantLookup;
    StrongRef<GFXShader> mLastShader;
    LightShaderConstSet* mLastConstants = nullptr;
    GFXVertexBufferRef mSphereGeometry;
    std::uint32_t mSphereTriCount = 0;
    GFXVertexBufferRef mConeGeometry;
    GFXPrimitiveBufferRef mConeIndices;
    std::uint32_t mConeTriCount = 0;
};
