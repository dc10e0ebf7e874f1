// MaterialSceneData: what a render bin tells a material instance about one
// draw - which kind of bin draws, the textures the scene supplies, lights,
// fog and the object transform. Plain data, zero-filled by its producer.
#pragma once

#include <cstdint>

#include "gfx/gfxCubemap.h"
#include "gfx/gfxTextureObject.h"
#include "math/mColor.h"
#include "math/mMatrix.h"

struct FogData;
struct LightInfo;

struct MaterialSceneData
{
    enum BinKind : std::int32_t
    {
        Regular = 0,
        Glow = 1,
        PrePass = 2,
        /// The selection bin's; materials treat it as Regular.
        Selection = 3,
    };
    static constexpr std::uint32_t MaxLights = 8;

    BinKind binKind = Regular;
    GFXTextureObject* lightMapTex = nullptr;
    GFXTextureObject* backBufferTex = nullptr;
    GFXTextureObject* reflectionTex = nullptr;
    GFXTextureObject* miscTex = nullptr;
    GFXTextureObject* accumulationTex = nullptr;
    LightInfo* lights[MaxLights] = {};
    ColorF ambientColor{0.0f, 0.0f, 0.0f, 0.0f};
    float fogDensity = 0.0f;
    float fogDensityOffset = 0.0f;
    float fogHeightFalloff = 0.0f;
    ColorF fogColor{0.0f, 0.0f, 0.0f, 0.0f};
    const MatrixF* objectToWorld = nullptr;
    GFXCubemap* dynamicCubemap = nullptr;
    float visibility = 0.0f;
    bool wireframe = false;
    std::uint64_t userData = 0;

    /// Density and offset, 1 / atmosphere height (0 for a height within
    /// 1e-6 of zero) and the colour of the scene's fog.
    void setFog(const FogData& fog);
};
