// PointLight: a light radiating in all directions within its radius.
#pragma once

#include "qnr/lights/lightBase.h"

class PointLight : public LightBase
{
    using Parent = LightBase;

public:
    PointLight();

    static ConcreteClassRep<PointLight> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The radius becomes the scale's mean; the scale passed on is uniform.
    void setScale(const Point3F& scale) override;
    void updateLightInfo() override;
    void renderVisualization(SceneRenderState* state) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    float mRadius = 5.0f;
};
