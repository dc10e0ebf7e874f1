// ProjectileData: the datablock of a projectile, and Projectile, the game's
// projectile. Images and attacks store, send and resolve projectile
// datablocks by id. So far both carry their class records, the
// datablock's two callbacks and ballistic switch, the projectile's
// presimulate entry, the attack it carries and whether it has finished;
// the flight itself comes with the combat code.
#pragma once

#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"

class AttackObject;
class EngineTypeInfo;
class Projectile;
class SceneObject;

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

    /// The projectile falls under gravity.
    bool isBallistic = false;
};

class Projectile : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Projectile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    ~Projectile() override;

    /// Advances the projectile's position and collisions by seconds.
    virtual void presimulate(float seconds);

    /// The attack whose blow the projectile carries; not owned, and cleared
    /// by whoever ends the attack first.
    void setAttack(AttackObject* attack) { mAttack = attack; }
    AttackObject* getAttack() const { return mAttack; }
    /// Set once the projectile has hit or expired; a finished projectile
    /// no longer holds up the unit that fired it.
    bool isFinished() const { return mFinished; }
    void setFinished(bool finished) { mFinished = finished; }

private:
    AttackObject* mAttack = nullptr;
    bool mFinished = false;
};

extern std::int32_t TypeProjectileDataRef;
extern std::int32_t TypeProjectileRef;
