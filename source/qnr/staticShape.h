// StaticShape: a shape object that stays where it is placed (buildings,
// props with animations), always in scope on every connection, and
// StaticShapeData, its datablock.
#pragma once

#include "qnr/shapeBase.h"

class StaticShapeData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<StaticShapeData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

class StaticShape : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<StaticShape> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    StaticShape();
    /// False for a datablock that is not a StaticShapeData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
};

extern std::int32_t TypeStaticShapeRef;
extern std::int32_t TypeStaticShapeDataRef;
