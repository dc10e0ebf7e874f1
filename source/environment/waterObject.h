// WaterObject: the abstract base of every body of water in a level. It
// holds what the bodies share - the physical settings moving objects read
// when they are in the water (density, viscosity, liquid type, the ambience
// heard when submerged), the look of the surface, its network update - and
// the drawing every body goes through: one of four materials, the shader
// constants, the planar reflection or the cubemap, the underwater fog and
// the basic-lighting underwater tint. A concrete body (WaterBlock,
// WaterPlane) gives its geometry, its queries and its surface plane.
//
// Contract: main thread only. The server object holds the fields; the
// client ghost draws. A ghost update that runs short is read as far as it
// goes and never reaches past the stream's end.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/sim/cubemapData.h"
#include "materials/namedTexTarget.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "postFx/postEffect.h"
#include "scene/planeReflector.h"
#include "scene/reflectorDesc.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "sfx/sfxAmbience.h"

class BaseMatInstance;
class LazyMatrixSet;
class MaterialParameterHandle;
struct DelegateRenderInst;
struct MaterialSceneData;

/// The shader constants and samplers of one water material, looked up once
/// per material instance; a handle the shader does not use is invalid.
struct WaterShaderHandles
{
    MaterialParameterHandle* rippleMat = nullptr;
    MaterialParameterHandle* rippleDir = nullptr;
    MaterialParameterHandle* rippleTexScale = nullptr;
    MaterialParameterHandle* rippleSpeed = nullptr;
    MaterialParameterHandle* rippleMagnitude = nullptr;
    MaterialParameterHandle* foamDir = nullptr;
    MaterialParameterHandle* foamTexScale = nullptr;
    MaterialParameterHandle* foamOpacity = nullptr;
    MaterialParameterHandle* foamSpeed = nullptr;
    MaterialParameterHandle* waveDir = nullptr;
    MaterialParameterHandle* waveData = nullptr;
    MaterialParameterHandle* reflectTexSize = nullptr;
    MaterialParameterHandle* baseColor = nullptr;
    MaterialParameterHandle* miscParams = nullptr;
    MaterialParameterHandle* reflectParams = nullptr;
    MaterialParameterHandle* reflectNormal = nullptr;
    MaterialParameterHandle* horizonPos = nullptr;
    MaterialParameterHandle* fogParams = nullptr;
    MaterialParameterHandle* moreFogParams = nullptr;
    MaterialParameterHandle* farPlaneDist = nullptr;
    MaterialParameterHandle* wetnessParams = nullptr;
    MaterialParameterHandle* distortionParams = nullptr;
    MaterialParameterHandle* undulateMaxDist = nullptr;
    MaterialParameterHandle* ambientColor = nullptr;
    MaterialParameterHandle* inLightVec = nullptr;
    MaterialParameterHandle* foamParams = nullptr;
    MaterialParameterHandle* gridElementSize = nullptr;
    MaterialParameterHandle* elapsedTime = nullptr;
    MaterialParameterHandle* modelMat = nullptr;
    MaterialParameterHandle* foamMap = nullptr;
    MaterialParameterHandle* bumpMap = nullptr;
    MaterialParameterHandle* skyMap = nullptr;
    MaterialParameterHandle* specularParams = nullptr;
    MaterialParameterHandle* depthGradMax = nullptr;
    MaterialParameterHandle* reflectivity = nullptr;
    MaterialParameterHandle* depthGradMap = nullptr;

    /// Looks every handle up from the instance; all null without one.
    void init(BaseMatInstance* material);
};

/// One surface point of a water mesh: 48 bytes.
struct WaterVertex
{
    Point3F point;
    Point3F normal;
    Point2F undulateData;
    float horizonFactor[4];

    /// The layout the device draws these with.
    static GFXVertexLayout* getLayout();
};
static_assert(sizeof(WaterVertex) == 48, "the water vertex is 48 bytes");

class WaterObject : public SceneObject
{
    using Parent = SceneObject;

public:
    /// Dirty bits of the ghost update, above the scene object's four.
    enum WaterMasks : std::uint32_t
    {
        WaterSettingsMask = 1u << 4,
        WaterAnimMask = 1u << 5,
        WaterMaterialsMask = 1u << 6,
        WaterTexturesMask = 1u << 7,
        WaterSoundMask = 1u << 8,
        WaterShapeMask = 1u << 9,
    };
    /// The four materials, in the order of their names.
    enum MaterialIndex : std::int32_t
    {
        WaterMat = 0,
        UnderWaterMat = 1,
        BasicWaterMat = 2,
        UnderWaterBasicMat = 3,
        NumMatTypes = 4,
    };
    static constexpr std::uint32_t MaxWaves = 3;
    static constexpr std::uint32_t MaxFoam = 2;

    WaterObject();
    ~WaterObject() override;

    static ConcreteClassRep<WaterObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    /// Registers "$pref::Water::disableTrueReflections" (each class calls it).
    static void consoleInit();

    // ---- SimObject / NetObject / SceneObject --------------------------------
    /// Refuses the base class itself; a body takes no arguments.
    bool processArguments(std::int32_t argc, const char** argv) override;
    bool onAdd() override;
    void onRemove() override;
    /// Marks everything but the material names for the ghosts.
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void prepareRender(SceneRenderState* state) override;
    SFXAmbience* getAmbience() const override;
    bool isPointInside(const Point3F& point) const override { return isPointSubmerged(point); }

    // ---- What moving objects read -------------------------------------------
    /// The render delegate of the body's render instance.
    virtual void renderWaterInstance(DelegateRenderInst* inst, SceneRenderState* state,
                                     BaseMatInstance* overrideMat);
    virtual float getViscosity() const { return mViscosity; }
    virtual float getDensity() const { return mDensity; }
    /// The surface height at a world (x, y); a bounded body answers -1 outside.
    virtual float surfaceHeightAt(const Point2F& pos) const
    {
        (void)pos;
        return 0.0f;
    }
    virtual const String& getLiquidType() const { return mLiquidType; }
    /// The fraction 0 .. 1 of the world box below the surface.
    virtual float submergedFraction(const Box3F& worldBox) const
    {
        (void)worldBox;
        return 0.0f;
    }
    /// The current's force at a world point.
    virtual Point3F flowAt(const Point3F& pos) const
    {
        (void)pos;
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    /// Hands the underwater fog to the scene while the camera is in this body.
    virtual void updateUnderwaterFog(SceneRenderState* state);
    virtual bool isPointSubmerged(const Point3F& pos) const
    {
        (void)pos;
        return false;
    }

protected:
    virtual void onWaterHook() {}
    /// Rebuilds the surface mesh; the block's.
    virtual void rebuildGeometry() {}
    /// Draws the surface: every body's own.
    virtual void renderSurface(SceneRenderState* state) { (void)state; }
    /// Binds the ripple, foam, depth-gradient and sky textures for a pass.
    virtual void bindWaterTextures(std::int32_t matIndex, std::uint32_t pass,
                                   const WaterShaderHandles& handles);
    /// The constants every body sends; bodies set the undulation limit before
    /// and add their own after.
    virtual void applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                                      const WaterShaderHandles& handles);
    /// The surface plane and a point on it for a camera position.
    virtual void computeWaterPlane(const Point3F& cameraPos, Plane3F& plane, Point3F& point)
    {
        (void)cameraPos;
        (void)plane;
        (void)point;
    }

public:
    // ---- Drawing helpers (bodies and tests) ---------------------------------
    /// Makes the instance of the index exist and be initialised; false when
    /// the name finds no material or it does not build.
    bool prepareMaterial(std::int32_t index);
    /// The index for the current lighting and camera: 2 under basic lighting,
    /// plus 1 with the camera in the water.
    std::int32_t currentMaterialIndex() const;
    /// (Re)loads the three textures and finds the cubemap.
    void loadWaterTextures();
    /// The basic-lighting full-screen tint in underwaterColor.
    void drawUnderwaterOverlay();
    /// 1 when the shader is to use the cubemap, 0 for the reflection texture.
    float cubemapSelector() const;
    /// Applies the reflector rule: registered exactly on an added ghost with
    /// fullReflect on and true reflections allowed.
    void updateReflectorRegistration();

    BaseMatInstance* getMaterialInstance(std::int32_t index) const { return mMatInstances[index].get(); }
    const String& getMaterialName(std::int32_t index) const { return mSurfMatName[index]; }
    bool isReflectorRegistered() const { return mReflectorRegistered; }
    PlaneReflector& getReflector() { return mPlaneReflector; }
    ReflectorDesc& getReflectorDesc() { return mReflectorDesc; }
    const WaterFogData& getWaterFogData() const { return mWaterFogData; }
    const Plane3F& getWaterPlane() const { return mWaterPlane; }
    bool isUnderwater() const { return mUnderwater; }
    bool isBasicLighting() const { return mBasicLighting; }
    GFXTextureObject* getRippleTexture() const { return mRippleTex.getPointer(); }
    GFXTextureObject* getDepthGradientTexture() const { return mDepthGradientTex.getPointer(); }
    GFXTextureObject* getFoamTexture() const { return mFoamTex.getPointer(); }
    CubemapData* getCubemap() const { return mCubemap.getPointer(); }
    bool getFullReflect() const { return mFullReflect; }

    static bool smWireframe;
    static bool smDisableTrueReflections;

    // ---- Fields ---------------------------------------------------------------
    float mViscosity = 1.0f;
    String mLiquidType = "Water";
    float mFresnelBias = 0.3f;
    float mFresnelPower = 6.0f;
    float mSpecularPower = 48.0f;
    ColorF mSpecularColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool mEmissive = false;
    Point2F mWaveDir[MaxWaves];
    float mWaveSpeed[MaxWaves] = {0.0f, 0.0f, 0.0f};
    float mWaveMagnitude[MaxWaves] = {0.0f, 0.0f, 0.0f};
    float mOverallWaveMagnitude = 1.0f;
    String mRippleTexName;
    Point2F mRippleDir[MaxWaves];
    float mRippleSpeed[MaxWaves] = {0.0f, 0.0f, 0.0f};
    Point2F mRippleTexScale[MaxWaves];
    float mRippleMagnitude[MaxWaves] = {1.0f, 1.0f, 0.3f};
    float mOverallRippleMagnitude = 0.1f;
    String mFoamTexName;
    Point2F mFoamDir[MaxFoam];
    float mFoamSpeed[MaxFoam] = {0.0f, 0.0f};
    Point2F mFoamTexScale[MaxFoam];
    float mFoamOpacity[MaxFoam] = {0.0f, 0.0f};
    float mOverallFoamOpacity = 1.0f;
    float mFoamMaxDepth = 2.0f;
    float mFoamAmbientLerp = 0.5f;
    float mFoamRippleInfluence = 0.05f;
    String mCubemapName;
    float mReflectivity = 0.5f;
    bool mReflectNormalUp = true;
    float mDepthGradientMax = 50.0f;
    String mDepthGradientTexName;
    float mDistortStartDist = 0.1f;
    float mDistortEndDist = 20.0f;
    float mDistortFullDepth = 3.5f;
    float mClarity = 0.5f;
    ColorI mUnderwaterColor{9, 6, 5, 240};
    String mSurfMatName[NumMatTypes];

protected:
    friend class WaterObjectFields;

    /// The per-draw scene data of a surface: the sun, the render transform,
    /// the scene fog, the refraction and reflection textures, wireframe.
    void fillWaterSceneData(MaterialSceneData& data, SceneRenderState* state);
    /// Drops the four material instances; the next draw makes them anew.
    void releaseMaterials();
    /// Re-applies the reflector rule after the preference changed.
    void onReflectionPrefChanged();

    float mDensity = 1.0f;
    bool mFullReflect = false;
    ReflectorDesc mReflectorDesc;
    PlaneReflector mPlaneReflector;
    bool mReflectorRegistered = false;
    WaterFogData mWaterFogData;
    Plane3F mWaterPlane{0.0f, 0.0f, 1.0f, 0.0f};
    Point3F mWaterPos{0.0f, 0.0f, 0.0f};
    float mUndulateMaxDist = 50.0f;
    float mCustomFlag = 0.0f;
    std::unique_ptr<BaseMatInstance> mMatInstances[NumMatTypes];
    WaterShaderHandles mHandles[NumMatTypes];
    bool mBasicLighting = false;
    bool mUnderwater = false;
    bool mGenerateVB = true;
    GFXStateBlockRef mUnderwaterSB;
    GFXTexHandle mRippleTex;
    GFXTexHandle mDepthGradientTex;
    GFXTexHandle mFoamTex;
    WeakRefPtr<CubemapData> mCubemap;
    std::unique_ptr<LazyMatrixSet> mMatrixSet;
    WeakRefPtr<PostEffect> mUnderwaterPostFx;
    NamedTexTarget mNamedDepthGradTex;
    WeakRefPtr<SFXAmbience> mSoundAmbience;
    bool mListening = false;
};

/// Console type of a reference to a water body by name or id.
extern std::int32_t TypeWaterObjectRef;
