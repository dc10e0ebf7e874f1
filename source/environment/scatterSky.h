// ScatterSky: the sky and the sun of a level whose time of day changes. It
// keeps the sun's azimuth and elevation in degrees and follows, on client
// copies, every TimeOfDay through sunMovedSignal. From them it computes,
// with an atmospheric scattering approximation, the colours of the fog, the
// ambient light and the sun light, blended towards night colours along
// fixed curves over the day, and hands its directional light to the light
// manager as the scene's sun every frame. Client copies draw a dome that
// follows the camera with the shader "ScatterSkyShaderData", a moon sprite
// by night and a lens flare; the CloudLayer is lit by its light.
//
// Contract: main thread only. Lighting is recomputed lazily, once, in the
// next submitLights after a change. A truncated or malformed update changes
// nothing it did not read whole; a flare id that names no LightFlareData
// leaves none and records the connection's error; unknown moon materials and
// cube maps leave no moon and the plain night colour.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "lighting/iSceneLight.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "math/responseCurve.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"

#include <vector>

class BaseMatInstance;
class CubemapData;
class GFXShader;
class GFXShaderConstBuffer;
class GFXShaderConstHandle;
class LazyMatrixSet;
class TimeOfDay;
struct LightInfo;

class ScatterSky : public SceneObject, public ISceneLight
{
    using Parent = SceneObject;

public:
    enum ScatterSkyMasks : std::uint32_t
    {
        AllFieldsMask = 1u << 4,
        SunAnglesMask = 1u << 5,
    };

    static constexpr std::uint32_t DomeSide = 50;
    static constexpr std::uint32_t VertexCount = DomeSide * DomeSide;
    static constexpr std::uint32_t TriangleCount = (DomeSide - 1) * (DomeSide - 1) * 2;

    ScatterSky();
    ~ScatterSky() override;

    static ConcreteClassRep<ScatterSky> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onSelected() override {}
    void onUnselected() override {}
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The dome, the moon and the flare, in diffuse and reflection passes.
    void prepareRender(SceneRenderState* state) override;

    /// Recomputes the lighting when something changed, then hands the light
    /// to the manager as the sun.
    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override { return mLight; }

    /// Stores the elevation and derives the day phase from it; one that is
    /// not finite counts as 0.
    void setElevation(float degrees);
    void setAzimuth(float degrees);
    /// The sun and moon directions, the light and the colours.
    void updateLighting();
    /// Fog, ambient and sun colours from the current directions.
    void computeColors();
    /// The scattered colour seen towards a point given in metres from the
    /// viewer.
    ColorF scatterColor(const Point3F& point) const;
    /// Client copy: the moon's material instance from moonMat.
    void initMoon();
    /// Client copy: the night cube map named by nightCubemap, if it is one.
    void findNightCubemap();
    /// The dome's static buffers.
    void initSkyMesh();
    /// Looks the shader, state block and constants up; false while any is
    /// missing.
    bool initShader();

    float getDayPhase() const { return mDayPhase; }
    float getNightInterp() const { return mNightInterp; }
    const Point3F& getLightDir() const { return mLightDir; }
    const Point3F& getSunDir() const { return mSunDir; }
    const ColorF& getFogColor() const { return mFogColor; }
    const ColorF& getAmbientColor() const { return mAmbientColor; }
    const ColorF& getSunColor() const { return mSunColor; }
    const float* getWavelength4() const { return mWavelength4; }
    float getMieCoefficient() const { return mMieCoefficient; }
    bool isDirty() const { return mDirty; }
    BaseMatInstance* getMoonMatInst() const { return mMoonMatInst.get(); }
    CubemapData* getNightCubemap() const { return mNightCubemapData; }
    GFXShader* getShader() const { return mShader.getPointer(); }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVertexBuffer; }
    const FlareState& getFlareState() const { return mFlareState; }
    /// How often the moon's material was looked up, and the night cube map.
    std::uint32_t getMoonBuilds() const { return mMoonBuilds; }
    std::uint32_t getCubemapLookups() const { return mCubemapLookups; }

    float mSkyBrightness = 25.0f;
    float mSunSize = 1.0f;
    float mColorizeAmount = 0.0f;
    ColorF mColorize{0.0f, 0.0f, 0.0f, 1.0f};
    float mRayleighScattering = 0.0035f;
    ColorF mSunScale{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF mAmbientScale{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF mFogScale{1.0f, 1.0f, 1.0f, 1.0f};
    float mExposure = 1.0f;
    float mZOffset = 0.0f;
    float mAzimuth = 0.0f;
    float mElevation = 35.0f;
    float mMoonAzimuth = 0.0f;
    float mMoonElevation = 45.0f;
    bool mCastShadows = true;
    std::int32_t mStaticRefreshFreq = 8;
    std::int32_t mDynamicRefreshFreq = 8;
    float mBrightness = 1.0f;
    LightFlareData* mFlareData = nullptr;
    float mFlareScale = 1.0f;
    ColorF mNightColor{0.0196078f, 0.0117647f, 0.109804f, 1.0f};
    ColorF mNightFogColor{0.0196078f, 0.0117647f, 0.109804f, 1.0f};
    bool mMoonEnabled = true;
    String mMoonMatName;
    float mMoonScale = 0.2f;
    ColorF mMoonLightColor{0.192157f, 0.192157f, 0.192157f, 1.0f};
    bool mUseNightCubemap = false;
    String mNightCubemapName;

private:
    static bool setAzimuthField(void* object, const char* index, const char* data);
    static bool setElevationField(void* object, const char* index, const char* data);
    void onTimeOfDayChanged(TimeOfDay* timeOfDay, float time);
    void buildCurves();
    void renderSky(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);
    void renderMoon(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    float mRayleigh4Pi = 0.04398230f;
    float mMieCoefficient = 0.0045f;
    float mMie4Pi = 0.05654867f;
    float mMieAsymmetry = -0.75f;
    float mInnerRadius = 1.0f;
    float mOuterRadius = 1.025f;
    float mRadiusScale = 40.000038f;
    ColorF mWavelength{0.65f, 0.57f, 0.475f, 0.0f};
    float mWavelength4[3] = {0.17850625f, 0.10556001f, 0.05090664f};
    float mRayleighScaleDepth = 0.25f;
    float mMieScaleDepth = 0.1f;
    float mDayPhase = 0.0f;
    float mNightInterp = 0.0f;
    Point3F mLightDir{0.0f, 0.0f, 0.0f};
    Point3F mSunDir{0.0f, 0.0f, 0.0f};
    Point3F mMoonLightDir{0.0f, 0.0f, 0.0f};
    ColorF mAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    ColorF mSunColor{0.0f, 0.0f, 0.0f, 1.0f};
    ColorF mFogColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mDirty = true;
    std::vector<Point3F> mSkyPoints;
    LightInfo* mLight;
    FlareState mFlareState;
    std::unique_ptr<BaseMatInstance> mMoonMatInst;
    CubemapData* mNightCubemapData = nullptr;
    ResponseCurve<float> mNightCurve;
    ResponseCurve<float> mMieCurve;
    ResponseCurve<float> mBrightnessCurve;
    ResponseCurve<float> mNightBlendCurve;
    std::unique_ptr<LazyMatrixSet> mMatrixSet;

    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    StrongRef<GFXShader> mShader;
    StrongRef<GFXShaderConstBuffer> mShaderConsts;
    GFXStateBlockRef mStateBlock;
    GFXStateBlockSpec mStateBlockSpec;
    // The sky tries its shader again at every draw; each missing name is
    // reported once, not once a frame.
    bool mReportedNoShaderData = false;
    bool mReportedNoStateBlock = false;
    GFXShaderConstHandle* mModelViewSC = nullptr;
    GFXShaderConstHandle* mMiscSC = nullptr;
    GFXShaderConstHandle* mSphereRadiiSC = nullptr;
    GFXShaderConstHandle* mScatteringCoeffsSC = nullptr;
    GFXShaderConstHandle* mCamPosSC = nullptr;
    GFXShaderConstHandle* mLightDirSC = nullptr;
    GFXShaderConstHandle* mSunDirSC = nullptr;
    GFXShaderConstHandle* mNightColorSC = nullptr;
    GFXShaderConstHandle* mInvWavelengthSC = nullptr;
    GFXShaderConstHandle* mNightInterpSC = nullptr;
    GFXShaderConstHandle* mUseCubemapSC = nullptr;
    GFXShaderConstHandle* mColorizeSC = nullptr;
    std::uint32_t mMoonBuilds = 0;
    std::uint32_t mCubemapLookups = 0;
};
