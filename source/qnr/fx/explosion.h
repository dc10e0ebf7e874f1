// ExplosionData: the datablock of an explosion. What is here so far is its
// class record, so that shapes can name one and clients find it by id.
// Explosion: the client-only explosion object. So far it takes its datablock
// and starting state, registers, and removes itself at once.
#pragma once

#include <cstdint>

#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"

class ExplosionData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<ExplosionData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

class Explosion : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Explosion> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    Explosion();

    /// Fails without an ExplosionData; once added, the explosion deletes
    /// itself on the next simulation event.
    bool onAdd() override;
    /// Takes only an ExplosionData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void setInitialState(const Point3F& position, const Point3F& normal, float fade);

    ExplosionData* getExplosionData() const { return mExplosionData; }
    const Point3F& getInitialPosition() const { return mInitialPosition; }
    const Point3F& getInitialNormal() const { return mInitialNormal; }
    float getFade() const { return mFade; }

private:
    ExplosionData* mExplosionData = nullptr;
    Point3F mInitialPosition{0.0f, 0.0f, 0.0f};
    Point3F mInitialNormal{0.0f, 0.0f, 1.0f};
    float mFade = 1.0f;
};

extern std::int32_t TypeExplosionDataRef;
