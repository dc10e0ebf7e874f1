// StaticShape: a shape object that stays where it is placed (buildings,
// props with animations), always in scope on every connection, and
// StaticShapeData, its datablock.
#pragma once

#include <memory>

#include "console/sim/simGroup.h"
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
    /// Deletes the shapes its complex shape made.
    ~StaticShape() override;
    /// False for a datablock that is not a StaticShapeData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;

    /// Server only: every node of the shape whose name holds "CMN_" gets a
    /// static shape of its own at the node, with the datablock named by the
    /// rest of the node name and "Block" (roofCMN_Lamp: LampBlock). The
    /// children belong to this shape and go with it.
    void createCMNShapes();
    /// The children made so far; null before the first.
    SimGroup* getComplexShapeGroup() const { return mComplexShapeGroup.get(); }

private:
    std::unique_ptr<SimGroup> mComplexShapeGroup;
};

extern std::int32_t TypeStaticShapeRef;
extern std::int32_t TypeStaticShapeDataRef;
