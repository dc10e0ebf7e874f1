// DebrisData: the datablock of a piece of debris. What is here so far is its
// class record, so that shapes can name one and clients find it by id.
#pragma once

#include "qnr/gamebase/gameBase.h"

class DebrisData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<DebrisData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};
