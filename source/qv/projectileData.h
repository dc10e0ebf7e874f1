// ProjectileData: the datablock of a projectile, and Projectile, the game's
// projectile. Images and attacks store, send and resolve projectile
// datablocks by id. So far both carry their class records, the
// datablock's two callbacks and the projectile's presimulate entry; the
// flight itself comes with the combat code.
#pragma once

#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"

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

    /// Server only: the callback "onExplode" (a host's slot first, else the
    /// script).
    void raiseOnExplode(Projectile* projectile, const Point3F& position, float fade);
    /// Server only: the callback "onCollision".
    void raiseOnCollision(Projectile* projectile, SceneObject* hit, float fade, const Point3F& position,
                          const Point3F& normal);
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
};

extern std::int32_t TypeProjectileDataRef;
extern std::int32_t TypeProjectileRef;
