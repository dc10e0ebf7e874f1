// ExplosionData: the datablock of one kind of explosion (shape, particle
// burst and emitters, debris, sub-explosions, sound, camera shake and a
// fading point light). Explosion: the client-only object that waits out its
// delay, plays what its datablock describes and deletes itself when its
// lifetime is over.
//
// Contract: main thread only. An Explosion is never ghosted: each client
// makes its own, it belongs to the client's connection to the server and
// refuses registration without one. Every creator constructs it, assigns
// the datablock, sets the transform and then setInitialState, registers it
// and deletes it when registration fails.
#pragma once

#include <cstdint>
#include <memory>

#include "core/resource.h"
#include "core/util/refBase.h"
#include "lighting/iSceneLight.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "math/mRandom.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameBase.h"
#include "sfx/sfxTrack.h"

class DebrisData;
class TSShape;
class TSShapeInstance;
class TSThread;
struct LightInfo;

class ExplosionData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static constexpr std::int32_t EmitterCount = 4;
    static constexpr std::int32_t DebrisCount = 1;
    static constexpr std::int32_t SubExplosionCount = 5;
    static constexpr std::int32_t KeyCount = 4;

    ExplosionData();
    ~ExplosionData() override;

    static ConcreteClassRep<ExplosionData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Clamps every value out of range with a warning, then resolves the
    /// received ids (errors leave the pointer empty). False only when the
    /// base step fails.
    bool onAdd() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// A client resolves the sound and the burst emitter (errors only);
    /// both sides load the shape, whose absence fails the datablock.
    bool preload(bool server, String& errorText) override;

    InternedString explosionShape;
    Point3F explosionScale{1.0f, 1.0f, 1.0f};
    float playSpeed = 1.0f;
    WeakRefPtr<SFXTrack> soundProfile;
    /// The received sound reference, until preload resolves it.
    SFXPendingReference pendingSound;
    bool faceViewer = false;
    ParticleEmitterData* particleEmitter = nullptr;
    std::uint32_t particleEmitterId = 0;
    std::int32_t particleDensity = 10;
    float particleRadius = 1.0f;
    ParticleEmitterData* emitterList[EmitterCount] = {};
    std::uint32_t emitterIdList[EmitterCount] = {};
    DebrisData* debrisList[DebrisCount] = {};
    std::uint32_t debrisIdList[DebrisCount] = {};
    float debrisThetaMin = 0.0f;
    float debrisThetaMax = 90.0f;
    float debrisPhiMin = 0.0f;
    float debrisPhiMax = 360.0f;
    std::int32_t debrisNum = 1;
    std::int32_t debrisNumVariance = 0;
    float debrisVelocity = 2.0f;
    float debrisVelocityVariance = 0.0f;
    ExplosionData* explosionList[SubExplosionCount] = {};
    std::uint32_t explosionIdList[SubExplosionCount] = {};
    std::int32_t delayMS = 0;
    std::int32_t delayVariance = 0;
    std::int32_t lifetimeMS = 1000;
    std::int32_t lifetimeVariance = 0;
    float offset = 0.0f;
    float times[KeyCount] = {0.0f, 1.0f, 1.0f, 1.0f};
    Point3F sizes[KeyCount] = {Point3F(1.0f, 1.0f, 1.0f), Point3F(1.0f, 1.0f, 1.0f),
                               Point3F(1.0f, 1.0f, 1.0f), Point3F(1.0f, 1.0f, 1.0f)};
    bool shakeCamera = false;
    Point3F camShakeFreq{10.0f, 10.0f, 10.0f};
    Point3F camShakeAmp{1.0f, 1.0f, 1.0f};
    float camShakeDuration = 1.5f;
    float camShakeRadius = 10.0f;
    float camShakeFalloff = 10.0f;
    float lightStartRadius = 0.0f;
    float lightEndRadius = 0.0f;
    ColorF lightStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF lightEndColor{1.0f, 1.0f, 1.0f, 1.0f};
    float lightStartBrightness = 1.0f;
    float lightEndBrightness = 1.0f;
    float lightNormalOffset = 0.1f;

    Resource<TSShape> explosionShapeResource;
    /// The shape's "ambient" sequence, or -1.
    std::int32_t explosionAnimation = -1;

private:
    void validate();
    void clampToWireWidths();
};

class Explosion : public GameBase, public ISceneLight
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Explosion> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// How deep sub-explosions made during one registration may nest.
    static constexpr std::int32_t MaxSubExplosionDepth = 8;

    Explosion();
    ~Explosion() override;

    /// Fails without a connection to the server or without an ExplosionData;
    /// starts the effect at once when there is no delay.
    bool onAdd() override;
    void onRemove() override;
    /// Takes only an ExplosionData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void advanceTime(float seconds) override;
    void prepareRender(SceneRenderState* state) override;

    // ISceneLight
    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override { return mLight.get(); }

    /// Places the explosion at position and keeps its normal and fade.
    void setInitialState(const Point3F& position, const Point3F& normal, float fade);
    /// The type mask of what the explosion's maker struck (0 for nothing).
    void setCollisionMask(std::uint32_t mask) { mCollisionMask = mask; }
    std::uint32_t getCollisionMask() const { return mCollisionMask; }

    /// The generator of every draw the explosion makes (seeded 0xDEADBEEF).
    static MRandomLCG& random();

    /// The matrix the shape is drawn with: orientation, spin, size keys.
    MatrixF computeRenderTransform(const Point3F& cameraPosition);
    /// The part of the life that has passed, 0 .. 1 (1 without a life).
    float lifeFraction() const;

    ExplosionData* getExplosionData() const { return mExplosionData; }
    const Point3F& getInitialPosition() const { return mInitialPosition; }
    const Point3F& getInitialNormal() const { return mInitialNormal; }
    float getFade() const { return mFade; }
    bool isActive() const { return mActive; }
    std::uint32_t getCurrentMS() const { return mCurrMS; }
    std::uint32_t getEndingMS() const { return mEndingMS; }
    std::uint32_t getDelayMS() const { return mDelayMS; }
    float getSpinAngle() const { return mSpinAngle; }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }
    TSThread* getAmbientThread() const { return mAmbientThread; }
    ParticleEmitter* getEmitter(std::int32_t index) const { return mEmitterList[index].getPointer(); }
    ParticleEmitter* getBurstEmitter() const { return mMainEmitter.getPointer(); }

private:
    bool explode();
    void launchDebris(const Point3F& axis);
    void shakeCamera(GameConnection* connection);

    ExplosionData* mExplosionData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    TSThread* mAmbientThread = nullptr;
    SimObjectPtr<ParticleEmitter> mEmitterList[ExplosionData::EmitterCount];
    SimObjectPtr<ParticleEmitter> mMainEmitter;
    std::uint32_t mCurrMS = 0;
    std::uint32_t mEndingMS = 1000;
    std::uint32_t mDelayMS = 0;
    bool mActive = false;
    float mSpinAngle = 0.0f;
    std::unique_ptr<LightInfo> mLight;
    Point3F mInitialPosition{0.0f, 0.0f, 0.0f};
    Point3F mInitialNormal{0.0f, 0.0f, 1.0f};
    float mFade = 1.0f;
    std::uint32_t mCollisionMask = 0;
};

extern std::int32_t TypeExplosionDataRef;
extern std::int32_t TypeExplosionRef;

/// 1 when nothing blocks the line from pos to the object's centre, or the
/// line from 1 unit above pos; 0 otherwise. Unknown ids and client objects
/// answer 1 with a warning.
float calcExplosionCoverage(const Point3F& pos, std::int32_t id, std::uint32_t covMask);
