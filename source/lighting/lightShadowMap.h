// Shadow maps of lights. A light that casts shadows carries a
// ShadowMapParams record: its shadow settings, their network form and its
// two maps - the static one (meshes whose materials cast shadows but not
// dynamic shadows, refreshed at the static interval) and the dynamic one
// (meshes casting dynamic shadows, at the dynamic interval). LightShadowMap
// is the base of the five kinds of map; it sizes and pools their textures,
// gates their refresh, ranks them for the shadow pass and binds them for
// the light shaders. LightShaderConstSet caches a lighting shader's
// constant handles.
//
// Contract: main thread only. Every value from the network is checked:
// unpacked settings are sanitized and shadow types above CubeMap refused. A
// kind whose texture or depth target cannot be allocated does not draw. The
// depth targets come from a pool that reflections share: an idle target of
// the asked size is handed out again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/sim/simEvents.h"
#include "core/util/str.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/lightManager.h"
#include "math/mMatrix.h"
#include "math/mPoint4.h"
#include "platform/platformTimer.h"

class BaseMatInstance;
class GFXOcclusionQuery;
class GFXShaderConstBuffer;
class LightShadowMap;
class NamedTexTarget;
class RenderPassManager;
class SceneRenderState;
class ViewFrustum;
struct LightShaderConstSet;

/// The kinds of shadow map; the values travel over the network.
enum ShadowType : std::int32_t
{
    ShadowType_Spot = 0,
    ShadowType_PSSM = 1,
    ShadowType_Paraboloid = 2,
    ShadowType_DualParaboloidSinglePass = 3,
    ShadowType_DualParaboloid = 4,
    ShadowType_CubeMap = 5,
    ShadowType_Count = 6,
};

extern GFXTexProfile ShadowMapProfile;
extern GFXTexProfile ShadowMapZProfile;
extern GFXTexProfile ShadowMapTexProfile;

/// The smallest power of two not below value (the value itself when it is
/// one); 0 stays 0.
std::uint32_t shadowSizePow2(std::uint32_t value);

/// A light's shadow settings and its two shadow maps.
class ShadowMapParams : public LightInfoEx
{
public:
    explicit ShadowMapParams(LightInfo* light);
    ~ShadowMapParams() override;

    /// The kind registered under "ShadowMapParams".
    static LightInfoExKind getKindStatic();
    LightInfoExKind getKind() const override { return getKindStatic(); }
    void copyFrom(const LightInfoEx*) override {}
    /// Sanitizes first, then writes every setting.
    void packUpdate(BitStream* stream) const override;
    /// Reads every setting; a stream cut short or a shadow type above
    /// CubeMap leaves the record as it was. Another shadow type deletes both
    /// maps.
    void unpackUpdate(BitStream* stream) override;

    /// Makes the settings fit the light's type.
    void sanitize();
    /// The static or dynamic map, made on first use; null when the light
    /// casts no shadows or its type has no kind of map.
    LightShadowMap* shadowMapFor(bool dynamic);
    LightShadowMap* getShadowMap(bool dynamic) const
    {
        return dynamic ? mDynamicMap.get() : mStaticMap.get();
    }
    /// The cookie as a 2D texture or a cubemap; null when there is none or
    /// it does not load.
    GFXTextureObject* getCookieTex();
    GFXCubemap* cookieCubemap();
    LightInfo* getLight() const { return mLight; }

    std::uint32_t texSize = 512;
    String cookie;
    Point3F attenuationRatio{0.0f, 1.0f, 1.0f};
    ShadowType shadowType = ShadowType_Spot;
    Point4F overDarkFactor{2000.0f, 1000.0f, 500.0f, 100.0f};
    float shadowDistance = 400.0f;
    float shadowSoftness = 0.15f;
    std::uint32_t numSplits = 4;
    float logWeight = 0.91f;
    float fadeStartDistance = 0.0f;
    bool lastSplitTerrainOnly = false;

private:
    std::unique_ptr<LightShadowMap> mStaticMap;
    std::unique_ptr<LightShadowMap> mDynamicMap;
    LightInfo* mLight;
    GFXTexHandle mCookieTex;
    GFXCubemapRef mCookieCubemap;
};

class LightShadowMap
{
public:
    /// Material texture kinds the light bin asks a map to bind.
    enum TextureKind : std::int32_t
    {
        ShadowMapKind = 14,
        CookieKind = 15,
        DynamicShadowMapKind = 19,
    };

    explicit LightShadowMap(LightInfo* light);
    virtual ~LightShadowMap();
    LightShadowMap(const LightShadowMap&) = delete;
    LightShadowMap& operator=(const LightShadowMap&) = delete;

    virtual bool hasTexture() const { return mShadowMapTex.getPointer() != nullptr; }
    /// Binds the map's texture for a material texture kind; false for the
    /// kinds it does not serve.
    virtual bool bindTextureStage(std::int32_t kind, LightShaderConstSet* constants);
    virtual void bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants) = 0;
    virtual ShadowType shadowKind() const = 0;
    /// Releases the shadow texture and leaves the in-use list.
    virtual void dropTextures();

    /// Draws the map now when its interval has passed.
    void renderIfDue(RenderPassManager* pass, const SceneRenderState* diffuseState, bool dynamic);
    /// Ranks the map for this frame's updates (and notes it as looked at).
    void computePriority(const SceneRenderState* diffuseState, SimTime now);
    /// The texture size to use: the light's size by its share of the
    /// screen, the texture scalar and the card's limit.
    std::uint32_t pickTextureSize(std::uint32_t scale) const;
    /// A pooled depth-stencil texture; empty without a device or for a
    /// size below 1.
    static GFXTexHandle _getDepthTarget(std::uint32_t width, std::uint32_t height);
    /// Sets the device projection of a spot or directional light and
    /// returns its view (light to world) in lightMatrix.
    void setupLightProjection(MatrixF& lightMatrix, const ViewFrustum& view);
    void beginOcclusionTest();
    void endOcclusionTest();
    /// The material a caster is drawn with into this map, or null to skip it.
    BaseMatInstance* shadowMaterialFor(BaseMatInstance* source) const;
    void showInNamedTarget(const String& name);

    static void dropAllTextures();
    /// Drops the textures of maps not looked at for more than 1000 ms;
    /// the number of maps still holding textures.
    static std::uint32_t dropStaleTextures();
    static const std::vector<LightShadowMap*>& getAllMaps();
    static const std::vector<LightShadowMap*>& getUsedMaps();
    /// "$pref::Shadows::textureScalar".
    static float smShadowTexScalar;

    GFXTextureObject* getTexture() const { return mShadowMapTex.getPointer(); }
    std::uint32_t getTexSize() const { return mTexSize; }
    const MatrixF& getWorldToLightProj() const { return mWorldToLightProj; }
    SimTime getLastUpdate() const { return mLastUpdate; }
    bool isViewDependent() const { return mIsViewDependent; }
    bool wasOccluded() const { return mWasOccluded; }
    float getLastScreenSize() const { return mLastScreenSize; }
    float getLastPriority() const { return mLastPriority; }
    LightInfo* getLightInfo() const { return mLight; }
    bool isDynamic() const { return mIsDynamic; }
    void setDynamic(bool dynamic) { mIsDynamic = dynamic; }
    /// The light's shadow settings; null when it has none.
    ShadowMapParams* getParams() const;

    /// For tests: the timers' elapsed times are read from these when set.
    void setTimersForTest(std::unique_ptr<PlatformTimer> staticTimer,
                          std::unique_ptr<PlatformTimer> dynamicTimer)
    {
        mStaticRefreshTimer = std::move(staticTimer);
        mDynamicRefreshTimer = std::move(dynamicTimer);
    }
    void setLastScreenSizeForTest(float size) { mLastScreenSize = size; }
    void setOccludedForTest(bool occluded) { mWasOccluded = occluded; }

protected:
    virtual void drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState) = 0;
    /// Whether lightmapped meshes draw into this light's maps.
    bool drawsLightmappedGeometry() const;
    /// A shadow-pass state for the device's current camera with the map's
    /// materials and the diffuse view's camera and scale; null without a
    /// scene.
    std::unique_ptr<SceneRenderState> makeShadowState(RenderPassManager* pass,
                                                      const SceneRenderState* diffuseState);
    /// Draws the object types of the mask, less the light's shadow-free
    /// types, for the state.
    void renderShadowState(SceneRenderState* state, std::uint32_t objectMask);
    /// Both, for the device's current camera.
    void renderSceneFromDevice(RenderPassManager* pass, const SceneRenderState* diffuseState,
                               std::uint32_t objectMask);
    /// The render states' material override: the map's shadow materials.
    BaseMatInstance* overrideMaterial(BaseMatInstance* source) { return shadowMaterialFor(source); }
    /// Colour texture (or cube face) and depth as the active target,
    /// cleared to white, depth 1 and stencil 0. Pushes the active target.
    bool beginTarget(GFXTextureObject* colour, GFXTextureObject* depth);
    void endTarget();
    /// A T x T shadow texture (made again when T changed) and a depth
    /// target for it; false when either cannot be had.
    bool prepareSquareTexture(std::uint32_t size, const char* description, GFXTexHandle& depth);
    /// One scene draw of shapes into the shadow texture, with the shadow
    /// detail settings, between target preparation and resolve.
    void drawShapesInto(RenderPassManager* pass, const SceneRenderState* diffuseState,
                        GFXTextureObject* depth);

    std::unique_ptr<NamedTexTarget> mDebugTarget;
    bool mIsViewDependent = false;
    SimTime mLastUpdate = 0;
    std::unique_ptr<PlatformTimer> mStaticRefreshTimer;
    std::unique_ptr<PlatformTimer> mDynamicRefreshTimer;
    SimTime mLastCull = 0;
    GFXOcclusionQuery* mVizQuery = nullptr;
    bool mWasOccluded = false;
    float mLastScreenSize = 0.0f;
    float mLastPriority = 0.0f;
    MatrixF mWorldToLightProj{true};
    StrongRef<GFXTextureTarget> mTarget;
    std::uint32_t mTexSize = 0;
    GFXTexHandle mShadowMapTex;
    GFXTexHandle mShadowMapDepth;
    LightInfo* mLight;
    bool mIsDynamic = false;

private:
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);
};

/// The constant handles of one lighting shader, looked up again whenever
/// the shader is reloaded.
struct LightShaderConstSet
{
    LightShaderConstSet() = default;
    ~LightShaderConstSet();
    LightShaderConstSet(const LightShaderConstSet&) = delete;
    LightShaderConstSet& operator=(const LightShaderConstSet&) = delete;

    void bindShader(GFXShader* shader);

    StrongRef<GFXShader> mShader;
    GFXShaderConstHandle* mLightParamsSC = nullptr;
    GFXShaderConstHandle* mLightSpotParamsSC = nullptr;
    GFXShaderConstHandle* mLightPositionSC = nullptr;
    GFXShaderConstHandle* mLightDiffuseSC = nullptr;
    GFXShaderConstHandle* mLightAmbientSC = nullptr;
    GFXShaderConstHandle* mLightInvRadiusSqSC = nullptr;
    GFXShaderConstHandle* mLightSpotDirSC = nullptr;
    GFXShaderConstHandle* mLightSpotAngleSC = nullptr;
    GFXShaderConstHandle* mLightSpotFalloffSC = nullptr;
    GFXShaderConstHandle* mShadowMapSC = nullptr;
    GFXShaderConstHandle* mDynamicShadowMapSC = nullptr;
    GFXShaderConstHandle* mShadowMapSizeSC = nullptr;
    GFXShaderConstHandle* mCookieMapSC = nullptr;
    GFXShaderConstHandle* mShadowSoftnessConst = nullptr;
    GFXShaderConstHandle* mAtlasXOffsetSC = nullptr;
    GFXShaderConstHandle* mAtlasYOffsetSC = nullptr;
    GFXShaderConstHandle* mAtlasScaleSC = nullptr;
    GFXShaderConstHandle* mFadeStartLength = nullptr;
    GFXShaderConstHandle* mOverDarkFactorPSSM = nullptr;
    GFXShaderConstHandle* mTapRotationTexSC = nullptr;
    GFXShaderConstHandle* mWorldToLightProjSC = nullptr;
    GFXShaderConstHandle* mViewToLightProjSC = nullptr;
    GFXShaderConstHandle* mScaleXSC = nullptr;
    GFXShaderConstHandle* mScaleYSC = nullptr;
    GFXShaderConstHandle* mOffsetXSC = nullptr;
    GFXShaderConstHandle* mOffsetYSC = nullptr;
    GFXShaderConstHandle* mFarPlaneScalePSSM = nullptr;
    GFXShaderConstHandle* mDynamicWorldToLightProjSC = nullptr;
    GFXShaderConstHandle* mDynamicViewToLightProjSC = nullptr;
    GFXShaderConstHandle* mDynamicScaleXSC = nullptr;
    GFXShaderConstHandle* mDynamicScaleYSC = nullptr;
    GFXShaderConstHandle* mDynamicOffsetXSC = nullptr;
    GFXShaderConstHandle* mDynamicOffsetYSC = nullptr;
    GFXShaderConstHandle* mDynamicFarPlaneScalePSSM = nullptr;
    bool mInit = false;

private:
    void onShaderReload();
};

/// Binds the light's cookie to the constants' cookie sampler, as a cubemap
/// when the sampler is a cube sampler; nothing without that sampler.
void bindCookieTexture(ShadowMapParams* params, LightShaderConstSet* constants);

/// Sets the constant when its handle is valid.
template <class T>
void setShadowConstant(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, const T& value)
{
    if (buffer && handle && handle->isValid())
        buffer->set(handle, value);
}
