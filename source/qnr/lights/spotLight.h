// SpotLight: a cone of light along the object's +Y axis with a range and
// inner and outer angles.
#pragma once

#include "qnr/lights/lightBase.h"

class SpotLight : public LightBase
{
    using Parent = LightBase;

public:
    SpotLight();

    static ConcreteClassRep<SpotLight> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The range becomes the scale's y and the outer angle fits the cone
    /// to its x and z.
    void setScale(const Point3F& scale) override;
    void updateLightInfo() override;
    void renderVisualization(SceneRenderState* state) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    float mRange = 10.0f;
    float mInnerConeAngle = 40.0f;
    float mOuterConeAngle = 45.0f;
};
