// CustomMaterial: a material drawn with hand-written shaders that a
// ShaderData names, rather than shaders generated from its features. It
// keeps every Material field and adds the shader, a render state block, up
// to eight named texture samplers, the pixel-shader version it needs with a
// fallback material, an output target and forward lighting. Passes that swap
// in generated variants of a material leave it alone.
//
// Contract: main thread only. Registration refuses, with an error of the
// object, a "shader" that names no ShaderData, a sampler declaration without
// a name or beyond the eighth, and sampler declarations without a "shader".
#pragma once

#include <cstdint>

#include "console/sim/simObjectRef.h"
#include "core/util/str.h"
#include "materials/material.h"

class GFXStateBlockData;
class ShaderData;

class CustomMaterial : public Material
{
    using Parent = Material;

public:
    static constexpr std::uint32_t MaxTexUnits = 8;

    static ConcreteClassRep<CustomMaterial> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    CustomMaterial();

    /// Material's registration, then the shader data and the samplers.
    bool onAdd() override;
    /// Maps a non-empty "mapTo" only; warns for an unnamed material.
    void mapMaterial() override;

    ShaderData* getShaderData() const { return mShaderData; }
    /// The sampler name (with its "$") and texture bound to a slot.
    const String& getSamplerName(std::uint32_t slot) const { return mSamplerNames[slot]; }
    const String& getTexFilename(std::uint32_t slot) const { return mTexFilename[slot]; }

    float mVersion = 1.1f;
    Material* mFallback = nullptr;
    String mShaderDataName;
    GFXStateBlockData* mStateBlockData = nullptr;
    String mOutputTarget;
    bool mForwardLit = false;

private:
    String mTexFilename[MaxTexUnits];
    String mSamplerNames[MaxTexUnits];
    ShaderData* mShaderData = nullptr;
};

extern std::int32_t TypeCustomMaterialRef;
