// ProjectileData: the datablock of a projectile an image fires. It carries
// nothing yet; images store, send and resolve references to it by id.
#pragma once

#include "qnr/gamebase/gameBase.h"

class EngineTypeInfo;

class ProjectileData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<ProjectileData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};
