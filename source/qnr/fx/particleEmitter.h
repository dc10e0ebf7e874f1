// ParticleEmitterData, the datablock of how an emitter ejects and draws its
// particles, and ParticleEmitter, the client-only object that owns, moves
// and draws them. Owners create an emitter, register it, feed it positions
// through the emit operations every frame and retire it when they go away;
// it then deletes itself once its last particle has died.
//
// Contract: an emitter never holds more than MaxPoolSize particles, so the
// 16-bit indices of the datablock's index buffer never wrap; spawns beyond
// that are skipped. A packet whose particle-id count exceeds what it holds
// is marked as an error. Every random draw comes from globalRandom. The
// drawing shares scratch arrays: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/fx/particle.h"
#include "qnr/gamebase/gameBase.h"

/// How emitted particles blend with the scene; 0 means not set.
enum ParticleBlendStyle : std::int32_t
{
    ParticleBlendUndefined = 0,
    ParticleBlendNormal = 1,
    ParticleBlendAdditive = 2,
    ParticleBlendSubtractive = 3,
    ParticleBlendPremultAlpha = 4,
};

class ParticleEmitterData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    /// Four vertices per particle must stay addressable by 16-bit indices.
    static constexpr std::uint32_t MaxPoolSize = 16384;

    ParticleEmitterData();
    ~ParticleEmitterData() override;

    static ConcreteClassRep<ParticleEmitterData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    /// Resolves the ids; on a client loads the override texture (false with
    /// "Missing particle emitter texture: %s") and builds the index buffer.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Resolves the particles text again and raises the reload signal.
    bool reload();
    /// Sizes poolSize (overrideSize when not -1, at most MaxPoolSize) and
    /// rebuilds the shared index buffer when a device exists.
    void buildIndexBuffer(std::int32_t overrideSize);

    std::int32_t ejectionPeriodMS = 100;
    std::int32_t periodVarianceMS = 0;
    float ejectionVelocity = 2.0f;
    float velocityVariance = 1.0f;
    float ejectionOffset = 0.0f;
    float ejectionOffsetVariance = 0.0f;
    float thetaMin = 0.0f;
    float thetaMax = 90.0f;
    float phiReferenceVel = 0.0f;
    float phiVariance = 360.0f;
    float softnessDistance = 1.0f;
    float ambientFactor = 0.0f;
    bool overrideAdvance = true;
    bool orientParticles = false;
    bool orientOnVelocity = true;
    /// The "particles" field; never sent, so null on clients.
    InternedString particleString;
    std::int32_t lifetimeMS = 0;
    std::int32_t lifetimeVarianceMS = 0;
    bool useEmitterSizes = false;
    bool useEmitterColors = false;
    std::int32_t blendStyle = ParticleBlendUndefined;
    bool sortParticles = false;
    bool reverseOrder = false;
    InternedString textureName;
    bool alignParticles = false;
    Point3F alignDirection{0.0f, 1.0f, 0.0f};
    bool highResOnly = true;
    bool renderReflection = true;
    bool glow = false;

    std::vector<ParticleData*> particleList;
    std::vector<std::uint32_t> particleIds;
    std::uint32_t poolSize = 0;
    GFXPrimitiveBufferRef indexBuffer;
    GFXTexHandle textureHandle;

private:
    /// Looks up every word of the particles text; returns how many it found.
    std::size_t resolveParticleNames(bool asErrors);
};

class ParticleEmitter : public GameBase
{
    using Parent = GameBase;

public:
    ParticleEmitter();
    ~ParticleEmitter() override;

    static ConcreteClassRep<ParticleEmitter> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    bool onAdd() override;
    void onRemove() override;
    /// False for a datablock that is not a ParticleEmitterData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void advanceTime(float seconds) override;
    void prepareRender(SceneRenderState* state) override;

    // ---- What owners call ---------------------------------------------------

    /// The longest span one emission call covers, in milliseconds.
    static constexpr std::uint32_t MaxEmitSpanMS = 60000;
    /// Whole milliseconds of an owner's computed span (truncated): 0 for a
    /// negative or NaN value, at most MaxEmitSpanMS. Spans scaled by
    /// datablock factors go through it, so no factor makes the conversion
    /// undefined or one call emit without end.
    static std::uint32_t emitSpanMS(double milliseconds);

    /// Ejects particles along start -> end at the datablock's period; axis is
    /// the unit ejection axis, inheritVelocity the owner's velocity.
    void emitAlongPath(const Point3F& start, const Point3F& end, const Point3F& axis,
                       const Point3F& inheritVelocity, std::uint32_t milliseconds);
    /// Ejects count particles at once from around center (velocity unused).
    void emitBurst(const Point3F& center, const Point3F& normal, float radius, const Point3F& velocity,
                   std::int32_t count);
    /// emitAlongPath from the last end point (or from point without one).
    void emitFromLastPosition(const Point3F& point, const Point3F& axis, const Point3F& inheritVelocity,
                              std::uint32_t milliseconds);
    /// The owner is done: the emitter deletes itself once it is empty. The
    /// owner must not touch it afterwards.
    void retireWhenEmpty();
    void setSizeKeys(const float sizes[ParticleData::KeyCount]);

    // ---- Drawing ------------------------------------------------------------

    /// Builds the quads of every live particle into the vertex buffer.
    void fillVertices(const Point3F& cameraPosition, const ColorF& ambientColor);

    // ---- State read by the drawing and by tests ------------------------------

    ParticleEmitterData* getEmitterData() const { return mEmitterData; }
    Particle* getLiveList() const { return liveList; }
    std::int32_t getLiveCount() const { return liveCount; }
    std::int32_t getPoolCapacity() const { return poolCapacity; }
    bool isDead() const { return dead; }
    bool isDeleteOnNextTick() const { return deleteOnNextTick; }
    std::uint32_t getEmitClock() const { return emitClock; }
    std::uint32_t getTimeToNextParticle() const { return timeToNextParticle; }
    std::int32_t getElapsedMS() const { return elapsedMS; }
    std::int32_t getEmitterLifetimeMS() const { return emitterLifetimeMS; }
    const Point3F& getLastEmitPosition() const { return lastEmitPosition; }
    const MatrixF& getBoundsTransform() const { return boundsTransform; }
    const GFXVertexBufferRef& getVertexBuffer() const { return vertexBuffer; }
    std::int32_t getVertexBufferParticles() const { return vertexBufferParticles; }

private:
    bool spawnParticle(const Point3F& position, const Point3F& axis, const Point3F& inheritVelocity,
                       const Point3F& thetaAxis);
    void integrate(Particle* particle, float seconds) const;
    void updateParticleKeys(Particle* particle) const;
    void updateBounds();
    void joinSceneWhenLive();
    void freeBlocks();
    void killAndDelete();
    bool emissionOver() const;

    void buildBillboardQuad(const Particle& particle, const MatrixF& camView, std::uint8_t* vertices) const;
    void buildOrientedQuad(const Particle& particle, const Point3F& cameraPosition,
                           std::uint8_t* vertices) const;
    void buildAlignedQuad(const Particle& particle, std::uint8_t* vertices) const;
    void writeColorAndUVs(const Particle& particle, std::uint8_t* vertices) const;

    bool dead = false;
    ParticleEmitterData* mEmitterData = nullptr;
    std::uint32_t emitClock = 0;
    std::uint32_t timeToNextParticle = 0;
    Point3F lastEmitPosition{0.0f, 0.0f, 0.0f};
    bool hasLastEmitPosition = false;
    MatrixF boundsTransform{true};
    bool retireWhenEmptyFlag = false;
    bool deleteOnNextTick = false;
    std::int32_t emitterLifetimeMS = 0;
    std::int32_t elapsedMS = 0;
    float emitterSizeKeys[ParticleData::KeyCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    ColorF emitterColorKeys[ParticleData::KeyCount];
    GFXVertexBufferRef vertexBuffer;
    std::vector<std::unique_ptr<Particle[]>> particleBlocks;
    Particle* freeList = nullptr;
    Particle* liveList = nullptr;
    std::int32_t poolCapacity = 0;
    std::int32_t liveCount = 0;
    std::int32_t vertexBufferParticles = 0;
    /// Ambient used by the quad builders during one fillVertices.
    ColorF mFillAmbient;
};

/// The process-wide wind velocity; the integration subtracts it, times each
/// particle datablock's windCoefficient, from the acceleration.
extern Point3F globalParticleWind;

extern std::int32_t TypeParticleEmitterDataRef;
extern std::int32_t TypeParticleEmitterRef;
extern std::int32_t TypeParticleBlendStyle;
