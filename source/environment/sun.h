// Sun: a level's sun, the one directional light and the ambient light of
// the whole scene. Its azimuth and elevation become the light's direction;
// every frame it hands its light to the active light manager as the sun.
// The server replicates it to every client. Angles can be moved by script
// over a duration (animate), on the client copy it is called on.
//
// Contract: main thread only. Ghost updates are read within their stream; a
// truncated update changes nothing.
#pragma once

#include <cstdint>

#include "core/iTickable.h"
#include "lighting/iSceneLight.h"
#include "math/mColor.h"
#include "scene/sceneObject.h"

struct LightInfo;

class Sun : public SceneObject, public ISceneLight, public virtual ITickable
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

    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override { return mLight; }

    void interpolateTick(float) override {}
    void processTick() override {}
    /// Moves a running animation on by timeDelta seconds.
    void advanceTime(float timeDelta) override;

    /// Copies the angles and the lighting fields into the light.
    void applyToLight();
    /// Starts moving the angles from the start values to the end ones.
    void animate(float duration, float startAzimuth, float endAzimuth, float startElevation, float endElevation);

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

private:
    LightInfo* mLight;
    bool mAnimating = false;
    float mAnimDuration = 0.0f;
    float mAnimElapsed = 0.0f;
    float mStartAzimuth = 0.0f;
    float mEndAzimuth = 0.0f;
    float mStartElevation = 0.0f;
    float mEndElevation = 0.0f;
};
