// RigidShapeData: the datablock of a rigid-body shape: a shape datablock
// with the body's mass centre, bounce and friction, collision tolerances,
// the drag model, the physics sub-steps per tick, impact and water speeds
// with their sounds, dust and splash emitters and the camera lag.
//
// Contract: main thread only. On a client the sound and emitter references
// arrive as pending ids or names and are resolved by preload; preload also
// brings dragForce, vertFactor and integration into their ranges.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "math/mPoint3.h"
#include "qnr/shapeBase.h"
#include "sfx/sfxTrack.h"

class BitStream;
class ParticleEmitterData;

class RigidShapeData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    /// The sounds, in the order of the network form.
    enum Sound : std::int32_t
    {
        SoftImpactSound,
        HardImpactSound,
        ExitWater,
        ImpactWaterSoft,
        ImpactWaterMedium,
        ImpactWaterHard,
        WaterWake,
        SoundCount,
    };
    static constexpr std::int32_t SplashEmitterCount = 2;
    /// The most sub-steps a tick may run.
    static constexpr std::int32_t MaxIntegration = 32;

    static ConcreteClassRep<RigidShapeData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    RigidShapeData();

    bool onAdd() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Fails without a first collision detail; resolves sounds (clients
    /// only) and emitters, and corrects dragForce, vertFactor and
    /// integration with a warning each.
    bool preload(bool server, String& errorText) override;

    Point3F massCenter{0.0f, 0.0f, 0.0f};
    Point3F massBox{0.0f, 0.0f, 0.0f};
    float bodyRestitution = 1.0f;
    float bodyFriction = 0.0f;
    float minImpactSpeed = 25.0f;
    float softImpactSpeed = 25.0f;
    float hardImpactSpeed = 50.0f;
    float minRollSpeed = 0.0f;
    float maxDrag = 0.0f;
    float minDrag = 0.0f;
    std::int32_t integration = 1;
    float collisionTol = 0.1f;
    float contactTol = 0.1f;
    float dragForce = 0.0f;
    float vertFactor = 0.25f;

    ParticleEmitterData* dustEmitter = nullptr;
    std::uint32_t dustId = 0;
    float triggerDustHeight = 0.0f;
    float dustHeight = 1.0f;
    ParticleEmitterData* dustTrailEmitter = nullptr;
    std::uint32_t dustTrailId = 0;
    ParticleEmitterData* splashEmitterList[SplashEmitterCount] = {nullptr, nullptr};
    std::uint32_t splashEmitterIdList[SplashEmitterCount] = {0, 0};
    float splashFreqMod = 300.0f;
    float splashVelEpsilon = 0.5f;

    WeakRefPtr<SFXTrack> sounds[SoundCount];
    SFXPendingReference pendingSounds[SoundCount];
    float exitSplashSoundVel = 2.0f;
    float softSplashSoundVel = 1.0f;
    float medSplashSoundVel = 2.0f;
    float hardSplashSoundVel = 3.0f;

    bool cameraRoll = true;
    float cameraLag = 0.0f;
    float cameraDecay = 0.0f;
    float cameraOffset = 0.0f;
};

extern std::int32_t TypeRigidShapeDataRef;
