// SplashData and Splash: the short-lived client effect where something
// breaks a water surface. A splash starts up to three emitters and an
// optional explosion, ejects rings of points that fly up and fall, and
// deletes itself once its lifetime and the last ring are over.
//
// Contract: a splash is a client-only object that joins the connection to
// the server, so it never outlives it; without that connection it does not
// add. A received numSegments is clamped to 0..MaxSegments, and at most
// Splash::MaxRings rings fly at once. Every random draw comes from
// globalRandom. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "core/util/refBase.h"
#include "gfx/gfxTextureObject.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"
#include "sfx/sfxTrack.h"

class ExplosionData;
class ParticleEmitter;
class ParticleEmitterData;

class SplashData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static constexpr std::int32_t NumEmitters = 3;
    static constexpr std::int32_t NumTimeKeys = 4;
    static constexpr std::int32_t NumTextures = 2;
    /// The most ring points a datablock from the network may ask for.
    static constexpr std::int32_t MaxSegments = 1000;

    SplashData();

    static ConcreteClassRep<SplashData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Resolves the received emitter and explosion ids (logging those that
    /// name nothing) and on a client loads the textures; always true.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    WeakRefPtr<SFXTrack> soundProfile;
    Point3F scale{1.0f, 1.0f, 1.0f};
    ParticleEmitterData* emitterList[NumEmitters] = {nullptr, nullptr, nullptr};
    std::int32_t delayMS = 0;
    std::int32_t delayVariance = 0;
    std::int32_t lifetimeMS = 1000;
    std::int32_t lifetimeVariance = 0;
    float width = 4.0f;
    std::int32_t numSegments = 10;
    float velocity = 5.0f;
    float height = 0.0f;
    float acceleration = 0.0f;
    float times[NumTimeKeys] = {0.0f, 1.0f, 1.0f, 1.0f};
    ColorF colors[NumTimeKeys];
    InternedString textureName[NumTextures];
    float texWrap = 1.0f;
    float texFactor = 3.0f;
    float ejectionFreq = 5.0f;
    float ejectionAngle = 45.0f;
    float ringLifetime = 1.0f;
    float startRadius = 0.5f;
    ExplosionData* explosion = nullptr;

    /// Ids as the server sent them; 0 for none.
    std::int32_t emitterIdList[NumEmitters] = {0, 0, 0};
    std::int32_t explosionId = 0;
    GFXTexHandle textureHandle[NumTextures];
};

class Splash : public GameBase
{
    using Parent = GameBase;

public:
    struct RingPoint
    {
        Point3F position;
        Point3F velocity;
    };
    struct Ring
    {
        std::vector<RingPoint> points;
        ColorF color;
        /// Seconds.
        float lifetime = 0.0f;
        float elapsed = 0.0f;
        /// Texture coordinate across the ring, fixed when it is made.
        float v = 0.0f;
    };

    Splash();
    ~Splash() override;

    static ConcreteClassRep<Splash> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Fails without a connection to the server or without a datablock.
    bool onAdd() override;
    void onRemove() override;
    /// Takes only a SplashData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void advanceTime(float seconds) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// To be called before registration.
    void setInitialState(const Point3F& position, const Point3F& velocity, float fade = 1.0f);

    SplashData* getSplashData() const { return mSplashData; }
    /// Rings alive at once at most: an ejection frequency from the network
    /// must not make a frame's work or memory unbounded.
    static constexpr std::size_t MaxRings = 1024;

    const std::list<Ring>& getRings() const { return mRings; }
    std::uint32_t getCurrentTimeMS() const { return mCurrentMS; }
    std::uint32_t getEndingTimeMS() const { return mEndingMS; }
    std::int32_t getDelayMS() const { return mDelayMS; }
    bool isDead() const { return mDead; }
    float getElapsedTime() const { return mElapsedTime; }
    ParticleEmitter* getEmitter(std::int32_t index) const;
    float getFade() const { return mFade; }

private:
    void updateColors();
    void updateRings(float seconds);
    void ejectRings(float seconds);
    Ring makeRing() const;
    void advanceRing(Ring& ring, float seconds) const;

    SplashData* mSplashData = nullptr;
    WeakRefPtr<ParticleEmitter> mEmitters[SplashData::NumEmitters];
    std::list<Ring> mRings;
    std::uint32_t mCurrentMS = 0;
    std::uint32_t mEndingMS = 1000;
    std::int32_t mDelayMS = 0;
    bool mDead = false;
    float mElapsedTime = 0.0f;
    float mEjectionAccumulator = 0.0f;
    Point3F mInitialPosition{0.0f, 0.0f, 0.0f};
    Point3F mInitialVelocity{0.0f, 0.0f, 1.0f};
    float mFade = 1.0f;
};

extern std::int32_t TypeSplashDataRef;
extern std::int32_t TypeSplashRef;
