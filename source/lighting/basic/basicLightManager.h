// BasicLightManager: forward lighting ("Basic Lighting", id "BLM"). While it
// is active, every material pass gets up to four lights through seven shader
// constants; it registers the shader features forward-lit materials need
// and removes the two only deferred lighting supports; and its terrain
// lighting system bakes terrain light maps for scene lighting.
//
// Contract: main thread only. One manager exists for the run, made and
// deleted by the module "BasicLightManager". Constant sets are made once per
// shader and bound again when that shader is recompiled.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/util/refBase.h"
#include "lighting/lightManager.h"

class GFXShader;
class PlatformTimer;
class SceneRenderState;
class GFXShaderConstHandle;
class RenderBinManager;
class blTerrainSystem;

/// The seven forward-lighting handles of one shader.
class BasicLightConstSet
{
public:
    enum Handle : std::uint32_t
    {
        LightPosition,
        LightDiffuse,
        Ambient,
        LightInvRadiusSq,
        LightSpotDirection,
        LightSpotAngle,
        LightSpotFalloff,
        HandleCount,
    };
    /// The names the handles are looked up by, in Handle order.
    static const String* const smHandleNames[HandleCount];

    BasicLightConstSet() = default;
    /// Leaves the shader's reload signal and releases the shader.
    ~BasicLightConstSet();
    BasicLightConstSet(const BasicLightConstSet&) = delete;
    BasicLightConstSet& operator=(const BasicLightConstSet&) = delete;

    /// Looks the handles up; a new shader moves the reload subscription.
    void bind(GFXShader* shader);
    bool isInitialized() const { return mInitialized; }
    GFXShaderConstHandle* handle(Handle which) const { return mHandles[which]; }

private:
    void onShaderReload();

    bool mInitialized = false;
    StrongRef<GFXShader> mShader;
    GFXShaderConstHandle* mHandles[HandleCount] = {};
};

class BasicLightManager : public LightManager
{
public:
    BasicLightManager();
    ~BasicLightManager() override;

    /// True when the device's pixel shaders are above version 1.0.
    bool checkDeviceSupport() override;
    void activate(SceneManager* sceneManager) override;
    void deactivate() override;
    void applyPassLightConstants(ProcessedMaterial* material, const Material* definition,
                                 const MaterialSceneData& sceneData, SceneRenderState* state,
                                 std::uint32_t pass, GFXShaderConstBuffer* buffer) override;
    /// Basic lighting binds no lighting textures.
    bool bindLightTexture(const MaterialSceneData&, std::int32_t, std::uint32_t, GFXShaderConstBuffer*,
                          PassConstHandles*) override
    {
        return false;
    }
    void attachLightExtensions(LightInfo*) override {}

    /// Before each scene render: every shadow plug-in updates, then the
    /// shadows are redrawn best score first while the renders of this step
    /// took less than 5 ms.
    void updateShadowsBeforeRender(SceneManager* sceneManager, const SceneRenderState* state);
    /// The timer of the shadow budget (tests give one of their own).
    void setTimer(std::unique_ptr<PlatformTimer> timer);

    blTerrainSystem* getTerrainSystem() const { return mTerrainSystem.get(); }
    /// The pre-pass bin found at activation, or null.
    RenderBinManager* getPrePassBin() const;
    /// The constant set of a shader seen in a pass, or null.
    BasicLightConstSet* findConstSet(GFXShader* shader) const;

    /// The manager of the module, null outside its life.
    static BasicLightManager* get();

    // Script globals.
    static std::int32_t smActivePluginCount;
    static std::int32_t smShadowsUpdated;
    static std::int32_t smElapsedUpdateMs;
    static float smProjectedShadowFilterDistance;
    static float smFadeStartPixelSize;
    static float smFadeEndPixelSize;

private:
    void releaseConstSets();

    WeakRefPtr<RenderBinManager> mPrePassBin;
    std::unordered_map<GFXShader*, std::unique_ptr<BasicLightConstSet>> mConstantLookup;
    StrongRef<GFXShader> mLastShader;
    BasicLightConstSet* mLastConstants = nullptr;
    std::unique_ptr<PlatformTimer> mTimer;
    std::unique_ptr<blTerrainSystem> mTerrainSystem;
};
