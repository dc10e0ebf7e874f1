// Sun: a level's sun, the one directional light and the ambient light of
// the whole scene. Its azimuth and elevation become the light's direction;
// every frame it hands its light to the active light manager as the sun.
// The server replicates it to every client, where it also draws a corona
// sprite facing the camera and, with a flare datablock, a lens flare. Its
// angles follow every TimeOfDay that moves the sun, and can be moved by
// script over a duration (animate) on the client copy it is called on.
//
// Contract: main thread only. Ghost updates are read within their stream; a
// truncated update changes nothing; a flare id that names no flare leaves
// none and records the connection's error.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/str.h"
#include "lighting/iSceneLight.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class LazyMatrixSet;
class TimeOfDay;
struct LightInfo;

class Sun : public SceneObject, public ISceneLight
{
    using Parent = SceneObject;

public:
    enum SunMasks : std::uint32_t
    {
        LightMask = 1u << 0,
    };

    Sun();
    ~Sun() override;

    static ConcreteClassRep<Sun> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The corona and the flare, in diffuse and reflection passes only.
    void prepareRender(SceneRenderState* state) override;

    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override { return mLight; }

    /// Moves a running animation on by timeDelta seconds; the client list
    /// alone gives this call, so only client copies animate.
    void advanceTime(float timeDelta) override;

    /// Copies the angles and the lighting fields into the light.
    void applyToLight();
    /// Starts moving the angles from the start values to the end ones.
    void animate(float duration, float startAzimuth, float endAzimuth, float startElevation,
                 float endElevation);
    /// Client copy: makes the corona's material instance from coronaMaterial
    /// (none for an empty name or one that names no material).
    void createCoronaMaterial();

    BaseMatInstance* getCoronaMatInst() const { return mCoronaMatInst.get(); }
    const Point3F& getCoronaWorldPos() const { return mCoronaWorldPos; }
    float getCoronaWorldRadius() const { return mCoronaWorldRadius; }
    const FlareState& getFlareState() const { return mFlareState; }

    float mAzimuth = 0.0f;
    float mElevation = 35.0f;
    ColorF mColor{0.7f, 0.7f, 0.7f, 1.0f};
    ColorF mAmbient{0.3f, 0.3f, 0.3f, 1.0f};
    float mBrightness = 1.0f;
    bool mCastShadows = true;
    bool mCastStaticTypeShadows = true;
    bool mCastDynamicTypeShadows = true;
    std::int32_t mStaticRefreshFreq = 250;
    std::int32_t mDynamicRefreshFreq = 8;
    bool mCoronaEnabled = true;
    String mCoronaMaterialName;
    float mCoronaScale = 0.5f;
    ColorF mCoronaTint{1.0f, 1.0f, 1.0f, 1.0f};
    bool mCoronaUseLightColor = true;
    LightFlareData* mFlareData = nullptr;
    float mFlareScale = 1.0f;

private:
    void onSunMoved(TimeOfDay* timeOfDay, float time);
    void drawCorona(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    LightInfo* mLight;
    FlareState mFlareState;
    std::unique_ptr<BaseMatInstance> mCoronaMatInst;
    std::unique_ptr<LazyMatrixSet> mMatrixSet;
    Point3F mCoronaWorldPos{0.0f, 0.0f, 0.0f};
    float mCoronaWorldRadius = 0.0f;
    bool mAnimating = false;
    float mAnimDuration = 0.0f;
    float mAnimElapsed = 0.0f;
    float mStartAzimuth = 0.0f;
    float mEndAzimuth = 0.0f;
    float mStartElevation = 0.0f;
    float mEndElevation = 0.0f;
};
