// CloudLayer: one layer of clouds overhead, lit by the scene's sun and
// ambient light. One RGBA texture holds a normal map and the cloud density;
// the shader "CloudLayerShader" samples it three times with three offsets
// that scroll independently and are advanced here, on the CPU, in diffuse
// passes. The dome of 50 x 50 vertices follows the camera and is drawn in
// the "Sky" bin. Only client copies load, build and draw; a client copy
// without the shader fails to register.
//
// Contract: main thread only. Every update carries every field; a truncated
// one changes nothing.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"

class GFXShader;
class GFXShaderConstBuffer;
class GFXShaderConstHandle;
class GFXVertexLayout;

class CloudLayer : public SceneObject
{
    using Parent = SceneObject;

public:
    static constexpr std::uint32_t SlotCount = 3;
    static constexpr std::uint32_t DomeSide = 50;
    static constexpr std::uint32_t VertexCount = DomeSide * DomeSide;
    static constexpr std::uint32_t TriangleCount = (DomeSide - 1) * (DomeSide - 1) * 2;

    enum CloudLayerMasks : std::uint32_t
    {
        CloudsUpdateMask = 1u << 4,
    };

    /// The lit dome vertex: position, normal, binormal, tangent, texture
    /// coordinate.
    struct Vertex
    {
        Point3F point;
        Point3F normal;
        Point3F binormal;
        Point3F tangent;
        Point2F texCoord;
    };
    static GFXVertexLayout* getVertexLayout();

    CloudLayer();
    ~CloudLayer() override;

    static ConcreteClassRep<CloudLayer> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Advances the offsets in a diffuse pass and submits the layer while
    /// it covers any of the sky.
    void prepareRender(SceneRenderState* state) override;

    /// Releases the texture while coverage is not above 0; otherwise loads
    /// it, or the warning texture when it has no name or does not load.
    void initTexture();
    void initBuffers();
    /// The dome for that height: VertexCount vertices.
    static void fillDome(float height, Vertex* out);
    /// Moves every offset on by seconds of scrolling, each kept within one
    /// period of the texture.
    void advanceOffsets(float seconds);

    const GFXVertexBufferRef& getVertexBuffer() const { return mVertexBuffer; }
    const GFXPrimitiveBufferRef& getPrimitiveBuffer() const { return mPrimitiveBuffer; }
    const GFXTexHandle& getTexture() const { return mTexture; }
    const Point2F& getScrollOffset(std::uint32_t slot) const { return mScrollOffset[slot]; }
    std::uint32_t getBufferBuilds() const { return mBufferBuilds; }
    std::uint32_t getTextureLoads() const { return mTextureLoads; }

    String mTextureName;
    float mTexScale[SlotCount] = {1.0f, 1.0f, 1.0f};
    Point2F mTexDirection[SlotCount] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.0f}};
    float mTexSpeed[SlotCount] = {0.005f, 0.005f, 0.005f};
    ColorF mBaseColor{0.9f, 0.9f, 0.9f, 1.0f};
    float mExposure = 1.0f;
    float mCoverage = 0.5f;
    float mWindSpeed = 1.0f;
    float mHeight = 4.0f;

private:
    void renderLayer(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    Point2F mScrollOffset[SlotCount] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    std::uint32_t mLastTime = 0;
    GFXTexHandle mTexture;
    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    StrongRef<GFXShader> mShader;
    StrongRef<GFXShaderConstBuffer> mShaderConsts;
    GFXStateBlockRef mStateBlock;
    GFXShaderConstHandle* mModelViewSC = nullptr;
    GFXShaderConstHandle* mEyePosWorldSC = nullptr;
    GFXShaderConstHandle* mSunVecSC = nullptr;
    GFXShaderConstHandle* mTexOffsetSC[SlotCount] = {};
    GFXShaderConstHandle* mTexScaleSC = nullptr;
    GFXShaderConstHandle* mAmbientColorSC = nullptr;
    GFXShaderConstHandle* mSunColorSC = nullptr;
    GFXShaderConstHandle* mCoverageSC = nullptr;
    GFXShaderConstHandle* mExposureSC = nullptr;
    GFXShaderConstHandle* mBaseColorSC = nullptr;
    GFXShaderConstHandle* mNormalHeightMapSC = nullptr;
    std::uint32_t mBufferBuilds = 0;
    std::uint32_t mTextureLoads = 0;
};
