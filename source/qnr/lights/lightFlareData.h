// LightFlareData: the datablock describing a lens flare - up to 20 textured
// quads ("elements") cut from one texture sheet and laid along the line from
// the light's position on screen through the centre of the projection.
// Script defines it on the server; it travels to the clients.
//
// Any object that gives off light keeps a FlareState and calls prepareRender
// from its render submission; the flare tests how visible the light is
// (occlusion queries around it, or a ray from the camera), fades in and out
// and hands its quads to the particle bin.
//
// Contract: main thread only. An element count read from the network is
// clamped to 20; a stream cut short leaves the datablock as it was. A flare
// whose texture did not load draws nothing.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/strings/stringTable.h"
#include "gfx/gfxOcclusionQuery.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mRect.h"

class SceneRenderState;
struct LightInfo;

/// One occlusion query of a flare and the last answer it gave.
struct FlareQuery
{
    GFXOcclusionQuery::OcclusionQueryStatus status = GFXOcclusionQuery::Unset;
    std::uint32_t pixels = 0;
    bool waiting = false;
    /// Made from the device on first use; owned.
    GFXOcclusionQuery* query = nullptr;
};

/// What one light showing a flare keeps between frames; owned by that light.
struct FlareState
{
    FlareState() = default;
    ~FlareState() { reset(); }
    FlareState(const FlareState&) = delete;
    FlareState& operator=(const FlareState&) = delete;

    /// Deletes both queries and releases the vertex buffer.
    void reset();

    // Filled by the owner before each prepareRender.
    float scale = 1.0f;
    float fullBrightness = 1.0f;
    MatrixF lightMat{true};
    LightInfo* lightInfo = nullptr;
    /// Set only by owners of vector lights (the sun).
    float worldRadius = -1.0f;

    // Kept by the flare.
    std::uint32_t visChangedTime = 0;
    bool visible = false;
    /// The last fade; the reflection pass reuses it.
    float occlusion = -1.0f;
    GFXVertexBufferRef vertBuffer;
    FlareQuery occlusionQuery;
    FlareQuery fullPixelQuery;
};

class LightFlareData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::uint32_t MaxElements = 20;

    LightFlareData();

    static ConcreteClassRep<LightFlareData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool preload(bool server, String& errorText) override;
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Counts the leading elements whose distance is not -1, builds the
    /// shared index buffer and, on a client, loads the texture.
    bool loadResources(bool server);
    std::uint32_t getElementCount() const { return mElementCount; }

    /// Draws the flare of one light in one render pass: hands one particle
    /// instance to the pass when anything of it shows.
    void prepareRender(SceneRenderState* state, FlareState* flareState);
    /// Whether the light counts as visible; outOcclusionFade gets the share
    /// of it that shows, outLightPosSS its position in screen pixels and
    /// outVisDelta the milliseconds since its visibility last changed.
    bool testVisibility(const SceneRenderState* state, FlareState* flareState, std::uint32_t* outVisDelta,
                        float* outOcclusionFade, Point3F* outLightPosSS);

    static constexpr std::uint32_t FadeInTimeMs = 125;
    static constexpr std::uint32_t FadeOutTimeMs = 20;
    /// Terrain, static shapes, shape bases and items stop the ray test.
    static constexpr std::uint32_t FlareRayMask = 4u | 256u | 4096u | 32768u;

    const GFXPrimitiveBufferRef& getIndexBuffer() const { return mFlarePrimBuffer; }
    const GFXTexHandle& getFlareTexture() const { return mFlareTexture; }

    float mScale = 1.0f;
    bool mFlareEnabled = true;
    InternedString mFlareTextureName;
    float mOcclusionRadius = 0.0f;
    bool mRenderReflectPass = true;
    RectF mElementRect[MaxElements];
    float mElementDist[MaxElements];
    float mElementScale[MaxElements];
    ColorF mElementTint[MaxElements];
    bool mElementRotate[MaxElements];
    bool mElementUseLightColor[MaxElements];
    std::uint32_t mElementCount = 0;
    GFXPrimitiveBufferRef mFlarePrimBuffer;
    GFXTexHandle mFlareTexture;
};

/// Console type of a LightFlareData pointer given by id or name.
extern std::int32_t TypeLightFlareDataRef;
