// BasicClouds: up to three layers of scrolling cloud textures overhead,
// each a shallow dome of 50 x 50 vertices that follows the camera, drawn in
// the "Sky" bin after the sky and the sun by the shader "BasicCloudsShader",
// which scrolls each layer over time. Not lit by the scene. Only client
// copies build buffers and draw; a client copy without the shader fails to
// register.
//
// Contract: main thread only. Every update carries every layer; a truncated
// one changes nothing.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mPoint2.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"

class GFXShader;
class GFXShaderConstBuffer;
class GFXShaderConstHandle;

class BasicClouds : public SceneObject
{
    using Parent = SceneObject;

public:
    static constexpr std::uint32_t LayerCount = 3;
    /// Rows and columns of dome vertices.
    static constexpr std::uint32_t DomeSide = 50;
    static constexpr std::uint32_t VertexCount = DomeSide * DomeSide;
    static constexpr std::uint32_t TriangleCount = (DomeSide - 1) * (DomeSide - 1) * 2;

    enum BasicCloudsMasks : std::uint32_t
    {
        CloudsUpdateMask = 1u << 4,
    };

    BasicClouds();
    ~BasicClouds() override;

    static ConcreteClassRep<BasicClouds> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    /// A run says once that the clouds have no shader; tests forget it.
    static void forgetShaderMissingSaid();
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// One instance while any layer is enabled.
    void prepareRender(SceneRenderState* state) override;

    /// Loads each enabled layer's texture (the warning texture when it has
    /// none or it does not load) and releases the disabled layers'.
    void initTexture();
    /// Builds the shared index buffer and every layer's dome.
    void initBuffers();
    /// The dome of a layer of that height: VertexCount vertices of position
    /// (3 floats) and texture coordinate (2 floats).
    static void fillDome(float height, float* out);
    /// The dome's triangle list: TriangleCount * 3 indices.
    static void fillDomeIndices(std::uint16_t* out);

    const GFXVertexBufferRef& getVertexBuffer(std::uint32_t layer) const { return mVertexBuffers[layer]; }
    const GFXPrimitiveBufferRef& getPrimitiveBuffer() const { return mPrimitiveBuffer; }
    const GFXTexHandle& getTexture(std::uint32_t layer) const { return mTextures[layer]; }
    /// How often initBuffers ran.
    std::uint32_t getBufferBuilds() const { return mBufferBuilds; }

    bool mLayerEnabled[LayerCount] = {true, true, true};
    String mTexName[LayerCount];
    float mTexScale[LayerCount] = {1.0f, 1.0f, 1.0f};
    Point2F mTexDirection[LayerCount] = {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    float mTexSpeed[LayerCount] = {0.0005f, 0.001f, 0.0003f};
    Point2F mTexOffset[LayerCount] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    float mHeight[LayerCount] = {4.0f, 3.0f, 2.0f};

private:
    void renderClouds(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    GFXTexHandle mTextures[LayerCount];
    GFXVertexBufferRef mVertexBuffers[LayerCount];
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    StrongRef<GFXShader> mShader;
    StrongRef<GFXShaderConstBuffer> mShaderConsts;
    GFXStateBlockRef mStateBlock;
    GFXShaderConstHandle* mModelViewSC = nullptr;
    GFXShaderConstHandle* mTimeSC = nullptr;
    GFXShaderConstHandle* mTexScaleSC = nullptr;
    GFXShaderConstHandle* mTexDirectionSC = nullptr;
    GFXShaderConstHandle* mTexOffsetSC = nullptr;
    GFXShaderConstHandle* mDiffuseMapSC = nullptr;
    std::uint32_t mBufferBuilds = 0;
};
