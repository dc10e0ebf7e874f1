// AiObject: a placed object that the level's AI characters use (a bench, a
// counter, a spot to stand at), whose datablock lists up to eight
// interaction points, each an offset from the object and a facing; and
// AiObjectQel, the kind this game's levels place, whose datablock also
// names the kind of interaction ("interactiveType") the AI searches for.
//
// Contract: readiness is asked of the game map on every query and never
// kept; a point whose offset is exactly (0, 0, 0) is never defined. Both
// classes are listed in KrnRegistry under AiObject for their lifetime. Main
// thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "krn_common/krnRegistry.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "qnr/shapes/staticShape.h"

struct DelegateRenderInst;
class BaseMatInstance;
class SceneRenderState;

class AiObjectData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<AiObjectData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    static constexpr std::int32_t MaxPoints = 8;
    /// x, y, z: the offset in the object's frame; w: the facing in degrees.
    Point4F interactivePoints[MaxPoints];
};

class AiObjectQelData : public AiObjectData
{
    using Parent = AiObjectData;

public:
    static ConcreteClassRep<AiObjectQelData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Compared without case by the AI's search.
    String interactiveType = "Unknown";
};

class AiObject : public StaticShape, public virtual KrnRegistryObject
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<AiObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    AiObject();
    ~AiObject() override;

    /// False for a datablock that is not an AiObjectData. Points with an
    /// offset become defined; a later datablock never undefines one. A
    /// server copy then raises the datablock's onNewDataBlock, after the
    /// static shape's: twice in all.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;

    /// The world position of point index (0..7), turned with the object's
    /// heading; the object's position for an index out of range.
    Point3F getInteractivePointPos(std::int32_t index) const;
    /// Defined, on the map, and its tile passable under the map's testing
    /// mode now.
    bool isInteractivePointReady(std::int32_t index) const;
    /// The first ready point in index order, else the object's position.
    Point3F getReadyInteractivePointPos() const;
    bool hasAnyInteractivePointReady() const;
    /// The shape, and while the world editor is open an arrow along each
    /// defined point's facing, green when ready and red when busy.
    void prepareRender(SceneRenderState* state) override;
    bool isPointDefined(std::int32_t index) const
    {
        return index >= 0 && index < AiObjectData::MaxPoints && mPointDefined[index];
    }

protected:
    AiObjectData* mAiData = nullptr;

private:
    void renderEditorPoints(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial);

    bool mPointDefined[AiObjectData::MaxPoints] = {};
};

class AiObjectQel : public AiObject
{
    using Parent = AiObject;

public:
    static ConcreteClassRep<AiObjectQel> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    AiObjectQel();
    ~AiObjectQel() override;

    /// False for a datablock that is not an AiObjectQelData; a server copy
    /// raises the datablock's onNewDataBlock once more after the AI object's
    /// two: three times in all.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// The datablock's kind, "Unknown" without one.
    String getInteractiveType() const;

private:
    AiObjectQelData* mQelData = nullptr;
};

extern std::int32_t TypeAiObjectRef;
extern std::int32_t TypeAiObjectDataRef;
extern std::int32_t TypeAiObjectQelRef;
extern std::int32_t TypeAiObjectQelDataRef;
