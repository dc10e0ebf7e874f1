// RenderMeshMgr: the primary render bin. It draws the opaque mesh instances
// of a pass through their material instances, walking the sorted list in
// runs of instances that can share one material pass: each run sets the
// pass up once and then changes only transforms, per-draw scene data,
// textures and buffers; instanced materials draw a whole run in one call.
// An owner may replace every material through the base's materialOverride
// (a capture pass renders meshes with variants of their materials this way).
//
// Contract: main thread only. An empty bin touches no device state; an
// instance whose material (after the override) is null is skipped.
#pragma once

#include "gfx/gfxStateBlock.h"
#include "renderInstance/renderBinManager.h"

class RenderMeshMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderMeshMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Type "Mesh", orders 1 and 1.
    RenderMeshMgr();
    RenderMeshMgr(const RenderInstType& type, float renderOrder, float processAddOrder);

    /// Translucent instances are left to the translucent bin.
    void addElement(RenderInst* inst) override;
    void render(SceneRenderState* state) override;
    /// Builds the two state blocks (counter-clockwise and clockwise culling);
    /// the draw loop itself never binds them.
    virtual void initStateBlocks();

protected:
    GFXStateBlockRef mNormalSB;
    GFXStateBlockRef mReflectSB;
};
