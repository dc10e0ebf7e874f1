// DebrisData: the datablock of a piece of flying debris (shape, trailing
// emitters, explosion and flight behaviour). Debris: the client-only piece
// itself, which spins, falls, bounces off static geometry, trails its
// emitters, fades over its last second and deletes itself when its lifetime
// runs out.
//
// Contract: main thread only. A Debris is never ghosted: each client makes
// its own, and it belongs to the client's connection to the server, so it is
// deleted with that connection. Without such a connection it refuses
// registration.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simObject.h"
#include "core/resource.h"
#include "math/mPoint3.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameBase.h"

class BitStream;
class ExplosionData;
class TSShape;
class TSShapeInstance;

class DebrisData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static constexpr std::int32_t EmitterCount = 2;

    static ConcreteClassRep<DebrisData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    DebrisData();

    /// Resolves received emitter and explosion ids and corrects values out
    /// of range, each with a warning.
    bool onAdd() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// A client loads the shape (only from the mounted roots) and makes its
    /// materials; the server loads nothing.
    bool preload(bool server, String& errorText) override;

    InternedString textureName;
    InternedString shapeName;
    ParticleEmitterData* emitterList[EmitterCount] = {nullptr, nullptr};
    std::uint32_t emitterIdList[EmitterCount] = {0, 0};
    ExplosionData* explosion = nullptr;
    std::uint32_t explosionId = 0;
    float elasticity = 0.3f;
    float friction = 0.2f;
    std::int32_t numBounces = 0;
    std::int32_t bounceVariance = 0;
    float minSpinSpeed = 0.0f;
    float maxSpinSpeed = 0.0f;
    float gravModifier = 1.0f;
    float terminalVelocity = 0.0f;
    float velocity = 0.0f;
    float velocityVariance = 0.0f;
    float lifetime = 3.0f;
    float lifetimeVariance = 0.0f;
    bool useRadiusMass = false;
    float baseRadius = 1.0f;
    bool explodeOnMaxBounce = false;
    bool staticOnMaxBounce = false;
    bool snapOnMaxBounce = false;
    bool fade = true;
    bool ignoreWater = true;

    Resource<TSShape> shape;

private:
    void validate();
};

class Debris : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Debris> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    Debris();
    ~Debris() override;

    bool onAdd() override;
    void onRemove() override;
    /// Takes only a DebrisData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    /// Ages, spins, falls, bounces and feeds the emitters; seconds is the
    /// frame's length.
    void advanceTime(float seconds) override;
    void prepareRender(SceneRenderState* state) override;
    void setVelocity(const Point3F& v) override { mVelocity = v; }

    /// The shape's fade for the current lifetime.
    float getFade() const;

    DebrisData* getDebrisData() const { return mDebrisData; }
    Point3F getVelocity() const override { return mVelocity; }
    float getLifetime() const { return mLifetime; }
    void setLifetime(float seconds) { mLifetime = seconds; }
    std::int32_t getBouncesLeft() const { return mBouncesLeft; }
    const Point3F& getSpinRates() const { return mSpinRates; }
    float getRadius() const { return mRadius; }
    float getElasticity() const { return mElasticity; }
    float getFriction() const { return mFriction; }
    bool isStatic() const { return mIsStatic; }
    const Point3F& getLastPosition() const { return mLastPosition; }
    ParticleEmitter* getEmitter(std::int32_t index) const { return mEmitters[index].getPointer(); }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }

private:
    /// Moves towards next, bouncing off the first static surface (and water
    /// unless ignored) in the way; true on a bounce.
    bool collideAndBounce(const Point3F& next, float seconds);
    void spawnExplosion();

    std::int32_t mBouncesLeft = 0;
    float mParticleSize = 2.0f;
    Point3F mLastPosition{0.0f, 0.0f, 0.0f};
    Point3F mVelocity{0.0f, 0.0f, 4.0f};
    float mLifetime = 0.0f;
    DebrisData* mDebrisData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    Point3F mSpinRates{0.0f, 0.0f, 0.0f};
    float mRadius = 0.2f;
    float mElasticity = 0.0f;
    float mFriction = 0.0f;
    bool mIsStatic = false;
    SimObjectPtr<ParticleEmitter> mEmitters[DebrisData::EmitterCount];
};

extern std::int32_t TypeDebrisDataRef;
extern std::int32_t TypeDebrisRef;
