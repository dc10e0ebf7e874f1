// ShapeBase: the base of game objects drawn with a shape (units, vehicles,
// items), and ShapeBaseData, its datablock. What is here so far is what
// shadows read: the object's fade and the datablock's shadow settings.
#pragma once

#include <cstdint>

#include "qnr/gamebase/gameBase.h"

class ShapeBaseData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<ShapeBaseData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The shadow settings travel with the rest of the datablock.
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Side of the projected shadow's texture in pixels.
    std::int32_t shadowSize = 128;
    /// How far below the object the shadow reaches, before the z scale.
    float shadowProjectionDistance = 10.0f;
    /// Scale of the shadow's bounding sphere.
    float shadowSphereAdjust = 1.0f;
};

class ShapeBase : public GameBase
{
public:
    /// 0 invisible .. 1 fully shown.
    float getFadeVal() const { return mFadeVal; }
    void setFadeVal(float fade) { mFadeVal = fade; }
    /// The datablock when it is a ShapeBaseData, else null.
    ShapeBaseData* getShapeBaseData() const { return dynamic_cast<ShapeBaseData*>(getDataBlock()); }

private:
    float mFadeVal = 1.0f;
};
