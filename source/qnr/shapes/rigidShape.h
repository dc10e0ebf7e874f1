// RigidShapeData: the datablock of a rigid-body shape: a shape datablock
// with the body's mass centre, bounce and friction, collision tolerances,
// the drag model, the physics sub-steps per tick, impact and water speeds
// with their sounds, dust and splash emitters and the camera lag.
// RigidShape: the shape whose motion is a rigid body that falls, bounces,
// slides and comes to rest against terrain, static shapes, players and
// vehicles.
//
// Contract: main thread only. On a client the sound and emitter references
// arrive as pending ids or names and are resolved by preload; preload also
// brings dragForce, vertFactor and integration into their ranges. A frozen
// shape keeps its body state untouched.
#pragma once

#include <cstdint>

#include "collision/collision.h"
#include "core/util/refBase.h"
#include "math/mPoint3.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/shapes/rigidBody.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeBaseCollision.h"
#include "sfx/sfxTrack.h"

class BitStream;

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

/// The last move and the interpolation and warp state of a rigid shape.
struct RigidShapeDelta
{
    Move lastMove = DefaultMove;
    float dt = 1.0f;
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F positionStep{0.0f, 0.0f, 0.0f};
    QuaternionF rotations[2];
    std::int32_t warpTickTotal = 0;
    std::int32_t warpTickDone = 0;
    Point3F warpStep{0.0f, 0.0f, 0.0f};
    QuaternionF warpRotations[2];
};

namespace RigidShapeWarp
{
/// The ticks of a warp over offset at distance perTick per tick, begun
/// with the fraction dt of the current tick still to show: at most dt + 3.
float warpTicks(float offset, float perTick, float dt);
/// Extends the rotation q1 at time 0 through q2 at time t to time 1.
QuaternionF extrapolate(const QuaternionF& q1, const QuaternionF& q2, float t);
} // namespace RigidShapeWarp

class RigidShape : public ShapeBase
{
    using Parent = ShapeBase;

public:
    enum : std::uint32_t
    {
        RigidMotionMask = 0x800000,
        RigidFreezeMask = 0x2000000,
        RigidSnapMask = 0x4000000,
    };
    /// What the body collides with: terrain, static shapes, players,
    /// vehicles and vehicle blockers.
    static constexpr std::uint32_t CollisionMask = 0x34104;
    /// The ticks a client predicts with the last move after an update.
    static constexpr std::int32_t PredictionTicks = 30;

    static ConcreteClassRep<RigidShape> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    RigidShape();
    ~RigidShape() override;

    bool onAdd() override;
    void onRemove() override;
    /// Moves the body too and wakes it.
    void setTransform(const MatrixF& m) override;
    Point3F getVelocity() const override { return mRigid.linearVelocity; }
    void applyImpulse(const Point3F& position, const VectorF& impulse) override;
    /// Takes only a RigidShapeData, whose mass, friction, restitution and
    /// mass centre the body takes.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void interpolateTick(float dt) override;
    void advanceTime(float seconds) override;

    // ---- Camera ------------------------------------------------------------

    /// The datablock's distances, raised by its camera offset.
    void getCameraSetup(float* min, float* max, Point3F* offset, MatrixF* rot) override;
    /// The third-person camera: behind the eye (level unless the datablock
    /// rolls it), trailing by the lag offset and pulled in before walls.
    void getViewTransform(float* pos, MatrixF* mat) override;

    // ---- Network -----------------------------------------------------------

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// A non-finite state is a packet error and leaves the body alone.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void writePacketData(GameConnection* connection, BitStream* stream) override;
    void readPacketData(GameConnection* connection, BitStream* stream) override;
    const RigidShapeDelta& getDelta() const { return mDelta; }

    // ---- Physics -----------------------------------------------------------

    /// One sub-step of dt seconds and its notifications.
    void stepPhysics(float dt);
    void accumulateForces();
    /// Gathers the contacts of the body's pose and responds; true when an
    /// impact was resolved.
    bool collideAndRespond(float dt);
    /// Rebuilds the neighbours the sub-steps of this tick test against, from
    /// the box around the body as the tick starts. A body at rest tests
    /// nothing, so its query waits until a sub-step of the tick finds it
    /// awake (most bodies of a settled pile never are).
    void refreshCollisionNeighbours(std::uint32_t mask);
    /// The waiting query, run once.
    void queryCollisionNeighbours();

    // ---- Script interface --------------------------------------------------

    void reset();
    void freezeSim(bool frozen);
    void forceClientTransform();

    RigidShapeData* getRigidData() const { return mRigidData; }
    RigidBody& getBody() { return mRigid; }
    const ContactList& getCollisions() const { return mCollisions; }
    bool isFrozen() const { return mFrozen; }
    bool isSubmerged() const { return mSubmerged; }
    std::int32_t getPredictionTicks() const { return mPredictionTicks; }
    void setPredictionTicks(std::int32_t ticks) { mPredictionTicks = ticks; }
    std::int32_t getRestSteps() const { return mRestSteps; }
    const Point3F& getCameraLagOffset() const { return mCameraLagOffset; }
    ParticleEmitter* getSplashEmitter(std::int32_t index) const
    {
        return mSplashEmitters[index].getPointer();
    }
    ParticleEmitter* getDustEmitter() const { return mDustEmitter.getPointer(); }

    /// Script callbacks, on the server.
    virtual void onEnterLiquid(float coverage, const char* liquidType);
    virtual void onLeaveLiquid(const char* liquidType);

private:
    /// Stores the transform of the pose without re-entering the body.
    void placeAt(const Point3F& position, const QuaternionF& rotation);
    void notifyServerStep(bool impact, const Point3F& startVelocity);
    void notifyClientStep(bool impact, const Point3F& startVelocity);
    void notifyOverlaps();
    void playSound(std::int32_t sound);
    /// Creates a client emitter of data; null (after the dust or splash
    /// warning) when it does not register.
    ParticleEmitter* makeEmitter(ParticleEmitterData* data, bool splash);

    RigidShapeData* mRigidData = nullptr;
    /// Reads the body state of an update or packet data into body, whose
    /// orientation is normalised; false, with body untouched, when the
    /// stream ran short or a value is not finite.
    static bool readBodyState(BitStream* stream, RigidBody& body, bool compressedPosition);
    void writeBodyState(BitStream* stream, bool compressedPosition) const;

    SimObjectPtr<ParticleEmitter> mDustTrailEmitter;
    RigidShapeDelta mDelta;
    std::int32_t mPredictionTicks = 0;
    bool mSubmerged = false;
    Point3F mCameraLagOffset{0.0f, 0.0f, 0.0f};
    bool mFrozen = false;
    ContactList mCollisions;
    ContactList mContacts;
    RigidBody mRigid;
    ShapeBaseConvex mConvex;
    std::int32_t mRestSteps = 0;
    /// The box and mask of this tick's neighbour query while it waits.
    Box3F mNeighbourBox;
    std::uint32_t mNeighbourMask = 0;
    bool mNeighboursDue = false;
    SimObjectPtr<ParticleEmitter> mDustEmitter;
    SimObjectPtr<ParticleEmitter> mSplashEmitters[RigidShapeData::SplashEmitterCount];
};

extern std::int32_t TypeRigidShapeDataRef;
extern std::int32_t TypeRigidShapeRef;
