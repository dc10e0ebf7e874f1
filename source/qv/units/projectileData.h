// ProjectileData: the datablock of a projectile, and Projectile, the game's
// projectile. Images and attacks store, send and resolve projectile
// datablocks by id. The datablock holds the model, the trail, explosion,
// splash, decal, sound and light references and the flight values; times
// are kept in 32 ms ticks and seen by scripts in milliseconds.
//
// A projectile exists twice, as the server object and its client ghost.
// Both move; only the ghost, carrying its own copy of the attack, looks
// ahead for its victim, collides and resolves the impact. The server object
// ends once its ghost has exploded, or at the lifetime when it has none.
//
// Contract: main thread only. On a client the references arrive as ids
// (the sound as a pending reference) and preload turns them into objects;
// ids that name nothing are reported and left empty.
#pragma once

#include <cstdint>
#include <memory>

#include "core/resource.h"
#include "krn_common/ballisticTrajectory.h"
#include "lighting/iSceneLight.h"
#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/lights/lightDescription.h"
#include "sfx/sfxTrack.h"

class AttackObject;
class CCharacter;
class DecalData;
class EngineTypeInfo;
class ExplosionData;
class LightDescription;
class ParticleEmitter;
class ParticleEmitterData;
class Projectile;
class SceneObject;
class SFXSource;
class TSShapeInstance;
class TSThread;
class SplashData;
class TSShape;

class ProjectileData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<ProjectileData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Server only: the callback "onExplode" (a host's slot first, else the
    /// script).
    void raiseOnExplode(Projectile* projectile, const Point3F& position, float fade);
    /// Server only: the callback "onCollision".
    void raiseOnCollision(Projectile* projectile, SceneObject* hit, float fade, const Point3F& position,
                          const Point3F& normal);

    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Resolves the received ids (client), loads the model and finds its
    /// "activate" and "maintain" sequences; false only for a missing model.
    bool preload(bool server, String& errorText) override;

    /// The longest time a projectile lives, in ticks.
    static constexpr std::int32_t MaxLivingTicks = 4095;
    /// Milliseconds to ticks (down) or ticks to milliseconds, clamping the
    /// ticks into 0..MaxLivingTicks with an error.
    static std::int32_t scaleValue(std::int32_t value, bool down = true);

    InternedString projectileShapeName;
    /// Has no script field; always false, but carried on the wire.
    bool faceViewer = false;
    Point3F scale{1.0f, 1.0f, 1.0f};
    float velInheritFactor = 1.0f;
    float muzzleVelocity = 50.0f;
    float impactForce = 0.0f;
    /// The projectile falls under gravity.
    bool isBallistic = false;
    float bounceElasticity = 0.999f;
    float bounceFriction = 0.3f;
    float gravityMod = 1.0f;
    std::int32_t lifetime = 625;
    std::int32_t armingDelay = 0;
    std::int32_t fadeDelay = 625;

    ExplosionData* explosion = nullptr;
    std::int32_t explosionId = 0;
    ExplosionData* waterExplosion = nullptr;
    std::int32_t waterExplosionId = 0;
    SplashData* splash = nullptr;
    std::int32_t splashId = 0;
    DecalData* decal = nullptr;
    std::int32_t decalId = 0;
    WeakRefPtr<SFXTrack> sound;
    SFXPendingReference pendingSound;
    LightDescription* lightDesc = nullptr;
    std::int32_t lightDescId = 0;

    Resource<TSShape> projectileShape;
    std::int32_t activateSeq = -1;
    std::int32_t maintainSeq = -1;

    ParticleEmitterData* particleEmitter = nullptr;
    std::int32_t particleEmitterId = 0;
    ParticleEmitterData* particleWaterEmitter = nullptr;
    std::int32_t particleWaterEmitterId = 0;

    /// Character effect slots of a hit unit: started on a damaging hit, and
    /// on every hit (-1 none).
    std::int32_t charDamageEmitterIdx = 0;
    std::int32_t charImpactEmitterIdx = -1;
};

class Projectile : public GameBase, public ISceneLight
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Projectile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    Projectile();
    ~Projectile() override;

    /// The block of where the flight is, sent with the first update only.
    static constexpr std::uint32_t BounceMask = 1u << 6;
    /// Ghost indices and weapon slots as the initial block carries them.
    static constexpr std::uint32_t MaxGhostIndex = 0x40000;
    static constexpr std::uint32_t MaxSourceSlot = 3;
    /// What the flight's casts may hit: terrain, static shapes, players and
    /// vehicles.
    static constexpr std::uint32_t FlightCastMask = 0x14104;
    /// The seconds of one tick of the process lists.
    static constexpr float TickSeconds = 0.032f;

    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// False without a ProjectileData. The server sets the start, velocity,
    /// time and gravity; a ghost copies its server object's attack.
    bool onAdd() override;
    /// Reports a miss of an attack that found no victim, then drops the
    /// trails, the sound and the scene.
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    float updatePriority(ScopeQuery* query, std::uint32_t mask, std::int32_t updateSkips) override;
    /// The initial block (start, target, gravity and the source's ghost)
    /// stays dirty while the source has no ghost on the connection.
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    virtual Point3F getVelocity() const { return mCurrVelocity; }
    void prepareRender(SceneRenderState* state) override;
    /// False for anything but a ProjectileData; a ghost remakes its sound.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;

    /// Resolves the attack at the impact (client ghost only); object is null
    /// for the map's virtual collision.
    virtual void onCollision(const Point3F& point, const Point3F& normal, SceneObject* object);
    /// Hides a ghost and starts its explosion and decal; once only.
    virtual void explode(const Point3F& point, const Point3F& normal, std::uint32_t collideType);
    /// Not used by this projectile: warns and returns false.
    virtual bool calculateImpact(float simTime, Point3F& pointOfImpact, float& impactTime);

    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    void advanceTime(float seconds) override;

    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override;

    /// Advances the projectile's position and collisions by seconds.
    virtual void presimulate(float seconds);
    /// One step of the flight: the removal rules, the move, and on a ghost
    /// that carries an attack the look-ahead and the collision test.
    void simulate(float seconds);

    /// Keeps a copy of the attack whose blow the projectile carries and, for
    /// a ballistic projectile, builds its arc. Null is ignored.
    void setAttack(AttackObject* attack);
    /// The projectile's own copy, or null before setAttack.
    AttackObject* getAttack() const { return mAttack.get(); }
    bool isAttackSet() const { return mAttackSet; }
    /// Set once the projectile has hit or expired; a finished projectile
    /// no longer holds up the unit that fired it.
    bool isFinished() const { return mFinished; }
    void setFinished(bool finished) { mFinished = finished; }
    bool hasExploded() const { return mHasExploded; }
    float getFadeValue() const { return mFadeValue; }
    const BallisticTrajectory& getTrajectory() const { return mTrajectory; }
    ParticleEmitter* getTrailEmitter() const;
    ParticleEmitter* getWaterTrailEmitter() const;
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }

    /// A miss for an attack that ends without any attempt result (ghost).
    void reportMissIfNoVictim();
    void updateSound();
    void emitParticles(const Point3F& from, const Point3F& to, const Point3F& velocity,
                       std::uint32_t milliseconds);
    bool pointInWater(const Point3F& point) const;

    /// The datablock as its own class; set with GameBase's.
    ProjectileData* mProjectileData = nullptr;
    Point3F mStartPosition{0.0f, 0.0f, 0.0f};
    Point3F mTargetPosition{0.0f, 0.0f, 0.0f};
    Point3F mCurrPosition{0.0f, 0.0f, 0.0f};
    Point3F mCurrVelocity{0.0f, 0.0f, 0.0f};
    /// The shooter's id (server) or ghost index (client); -1 none.
    std::int32_t mSourceObjectId = -1;
    std::int32_t mSourceObjectSlot = -1;
    std::uint32_t mStartTime = 0;
    float mGravity = 0.0f;
    float mLastFlightTime = 0.0f;
    std::uint32_t mTickCount = 0;
    SimObjectPtr<GameBase> mSourceObject;
    Point3F mDeltaBase{0.0f, 0.0f, 0.0f};
    Point3F mBackDelta{0.0f, 0.0f, 0.0f};
    /// The datablock's speed and hit-effect slots; a ghost takes them from
    /// its server object's datablock, as the client's copy lacks them.
    float mMuzzleVelocity = 50.0f;
    std::int32_t mDamageEmitterIdx = 0;
    std::int32_t mImpactEmitterIdx = -1;

private:
    // The steps of simulate and of onCollision (projectileFlight.cpp,
    // projectileImpact.cpp).
    void lookAhead(const Point3F& newPosition, double flightTime);
    void resolveVictim(CCharacter& victim, const Point3F& point, const Point3F& normal);
    void applyAreaEffects(const Point3F& point);

    SimObjectPtr<ParticleEmitter> mParticleEmitter;
    SimObjectPtr<ParticleEmitter> mParticleWaterEmitter;
    SFXSource* mSound = nullptr;
    std::unique_ptr<AttackObject> mAttack;
    bool mAttackSet = false;
    bool mHasExploded = false;
    bool mFinished = false;
    bool mTrajectoryErrorReported = false;
    BallisticTrajectory mTrajectory;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    TSThread* mActivateThread = nullptr;
    TSThread* mMaintainThread = nullptr;
    DescribedLightState mLightState;
    float mFadeValue = 1.0f;
};

extern std::int32_t TypeProjectileDataRef;
extern std::int32_t TypeProjectileRef;
