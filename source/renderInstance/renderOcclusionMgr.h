// RenderOcclusionMgr: draws the proxy shapes (boxes and spheres) of
// occlusion queries. Light flares and reflecting shapes submit "Occluder"
// instances naming a proxy and one or two queries; the bin draws the proxy
// inside the first query with the depth test and, when there is a second,
// again without it, so that the owner can compare visible and total pixels.
// The bin never reads a result.
//
// Contract: main thread only. Its material, instance, state blocks and
// proxy buffers are made on the first render that has elements and kept.
// When the material yields no pass the bin logs one error and draws
// nothing.
#pragma once

#include <memory>

#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "renderInstance/renderBinManager.h"

#include "materials/material.h"

class RenderOcclusionMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderOcclusionMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void consoleInit();

    /// Vertices of the box proxy (12 triangles).
    static constexpr std::uint32_t BoxVertexCount = 36;

    /// Type "Occluder", orders 1 and 1.
    RenderOcclusionMgr();
    RenderOcclusionMgr(const RenderInstType& type, float renderOrder, float processAddOrder);
    ~RenderOcclusionMgr() override;

    void render(SceneRenderState* state) override;
    /// Makes the magenta material and its instance, the two state blocks and
    /// the box and sphere buffers.
    virtual void initResources();

    Material* getMaterial() const { return mMaterial; }
    BaseMatInstance* getMatInstance() const { return mMatInstance.get(); }
    std::uint32_t getSphereTriangleCount() const { return mSphereTriangleCount; }
    GFXStateBlock* getNormalStateBlock() const { return mNormalSB; }
    GFXStateBlock* getTestStateBlock() const { return mTestSB; }
    GFXVertexBuffer* getBoxBuffer() const { return mBoxBuffer; }
    GFXVertexBuffer* getSphereBuffer() const { return mSphereBuffer; }

    /// Draws the proxies visibly ("$RenderOcclusionMgr::debugRender").
    static inline bool smDebugRender = false;

protected:
    GFXStateBlockRef mNormalSB;
    GFXStateBlockRef mTestSB;
    SimObjectPtr<Material> mMaterial;
    std::unique_ptr<BaseMatInstance> mMatInstance;
    GFXVertexBufferRef mBoxBuffer;
    GFXVertexBufferRef mSphereBuffer;
    std::uint32_t mSphereTriangleCount = 0;
    /// The missing pass is reported once per bin.
    bool mReportedNoPass = false;
};
