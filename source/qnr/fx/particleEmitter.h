// ParticleEmitterData: the datablock of a particle emitter. What is here so
// far is its class record, so that other datablocks can name one and clients
// find it by id.
#pragma once

#include "qnr/gamebase/gameBase.h"

class ParticleEmitterData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<ParticleEmitterData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};
