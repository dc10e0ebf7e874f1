// ExplosionData: the datablock of an explosion. What is here so far is its
// class record, so that shapes can name one and clients find it by id.
#pragma once

#include <cstdint>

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

extern std::int32_t TypeExplosionDataRef;
