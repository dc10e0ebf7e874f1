// StaticShape: a shape object that stays where it is placed (buildings,
// props with animations), always in scope on every connection, and
// StaticShapeData, its datablock. The game's placed map objects derive from
// it and call its operations before their own (the destructor after).
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simGroup.h"
#include "qnr/shapes/shapeBase.h"

class StaticShapeData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<StaticShapeData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    StaticShapeData();
    /// ShapeBaseData's part, then dynamicType as a raw 32-bit integer.
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Type-mask bits every shape of this datablock adds; only the low 24
    /// bits count.
    std::int32_t dynamicType = 0;
};

class StaticShape : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<StaticShape> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    enum : std::uint32_t
    {
        /// Set by setTransform; every update carries the transform anyway.
        PositionMask = FirstFreeBit,
        /// Where subclasses start their own bits.
        NextFreeMask = FirstFreeBit << 1,
    };
    /// The low 24 bits of a datablock's dynamicType.
    static constexpr std::uint32_t kDynamicTypeMask = 0xFFFFFF;
    /// How deep complex shapes may nest inside one another.
    static constexpr std::int32_t kMaxComplexDepth = 8;

    StaticShape();
    /// Deletes the shapes its complex shape made.
    ~StaticShape() override;
    /// False when ShapeBase refuses or no StaticShapeData is applied. Adds
    /// the datablock's dynamicType, joins the scene; on the server raises the
    /// datablock's onAdd and expands the complex shape.
    bool onAdd() override;
    /// Server: raises the datablock's onRemove; leaves the scene.
    void onRemove() override;
    /// False for a datablock that is not a StaticShapeData; on the server
    /// raises the datablock's onNewDataBlock.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// Marks PositionMask.
    void setTransform(const MatrixF& transform) override;
    /// Move triggers 0 and 1 press the triggers of image slots 0 and 1; a
    /// mounted shape follows its mount without telling clients.
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    /// ShapeBase's part, then always the transform and the scale.
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// Server only: every node of the shape whose name holds "CMN_" gets a
    /// static shape of its own at the node, with the datablock named by the
    /// rest of the node name and "Block" (roofCMN_Lamp: LampBlock). The
    /// children belong to this shape and go with it; a child that cannot be
    /// added is deleted. Nesting stops kMaxComplexDepth levels deep.
    void createCMNShapes();
    /// The children made so far; null before the first.
    SimGroup* getComplexShapeGroup() const { return mComplexShapeGroup.get(); }
    StaticShapeData* getStaticShapeData() const { return mStaticData; }

private:
    StaticShapeData* mStaticData = nullptr;
    /// Never registered; its members are deleted with it.
    std::unique_ptr<SimGroup> mComplexShapeGroup;
};

extern std::int32_t TypeStaticShapeRef;
extern std::int32_t TypeStaticShapeDataRef;
